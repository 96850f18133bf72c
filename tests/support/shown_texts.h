#pragma once
// What a program's windows show a user, read back through the toolkit: a window's title or
// label and tooltip, a book's page names, a list's items, a status bar's fields, a tool bar's
// tools, a frame's menu bar with every item and its help, and the same of every child.
// And a desktop of a given language for the process: its environment as a login sets it, and
// the toolkit's locale with a program's catalogue from the build's program folder, as the
// programs' start-up loads them.
#include <wx/bookctrl.h>
#include <wx/ctrlsub.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/tooltip.h>
#include <wx/window.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_paths.h"
#include "v7_common/checked_catalogue.h"

namespace v7test {

struct ShownText {
    std::string where;  // the window's class and name, or the menu path
    wxString text;
};

// Whether the text holds a Chinese, Japanese or Korean character (or a full-width form).
inline bool HasCjk(const wxString& text) {
    for (wxUniChar c : text) {
        const unsigned long code = c.GetValue();
        if ((code >= 0x2e80 && code <= 0x9fff) || (code >= 0xf900 && code <= 0xfaff) ||
            (code >= 0xfe30 && code <= 0xfe4f) || (code >= 0xff00 && code <= 0xffef) ||
            (code >= 0xac00 && code <= 0xd7af))
            return true;
    }
    return false;
}

inline void AddShown(std::vector<ShownText>& out, const std::string& where, const wxString& text) {
    if (!text.empty()) out.push_back({where, text});
}

inline void CollectMenuTexts(const wxMenu* menu, const std::string& where,
                             std::vector<ShownText>& out) {
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) continue;
        const std::string path = where + " > " + std::to_string(item->GetId());
        AddShown(out, path, item->GetItemLabel());
        AddShown(out, path + " (help)", item->GetHelp());
        if (const wxMenu* sub = item->GetSubMenu()) CollectMenuTexts(sub, path, out);
    }
}

inline void CollectMenuBarTexts(const wxMenuBar* bar, std::vector<ShownText>& out) {
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const std::string where = "menu " + std::to_string(i);
        AddShown(out, where, bar->GetMenuLabel(i));
        CollectMenuTexts(bar->GetMenu(i), where, out);
    }
}

// The texts of the window and of everything inside it.
inline void CollectShownTexts(wxWindow* window, std::vector<ShownText>& out) {
    const std::string where = wxString(window->GetClassInfo()->GetClassName()).utf8_string() +
                              " \"" + window->GetName().utf8_string() + "\"";
    AddShown(out, where, window->GetLabel());
    AddShown(out, where + " (tooltip)", window->GetToolTipText());
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        AddShown(out, where + " (text)", text->GetValue());
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(window))
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            AddShown(out, where + " (page)", book->GetPageText(i));
    if (auto* items = dynamic_cast<wxItemContainerImmutable*>(window))
        for (unsigned i = 0; i < items->GetCount(); ++i)
            AddShown(out, where + " (item)", items->GetString(i));
    if (auto* list = dynamic_cast<wxListCtrl*>(window); list && list->InReportView()) {
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            wxListItem heading;
            heading.SetMask(wxLIST_MASK_TEXT);
            if (list->GetColumn(column, heading))
                AddShown(out, where + " (heading)", heading.GetText());
            for (long row = 0; row < list->GetItemCount(); ++row)
                AddShown(out, where + " (cell)", list->GetItemText(row, column));
        }
    }
    if (auto* status = dynamic_cast<wxStatusBar*>(window))
        for (int i = 0; i < status->GetFieldsCount(); ++i)
            AddShown(out, where + " (field)", status->GetStatusText(i));
    if (auto* tools = dynamic_cast<wxToolBar*>(window)) {
        for (size_t i = 0; i < tools->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
            AddShown(out, where + " (tool)", tool->GetLabel());
            AddShown(out, where + " (tool help)", tool->GetShortHelp());
        }
    }
    if (auto* frame = dynamic_cast<wxFrame*>(window); frame && frame->GetMenuBar())
        CollectMenuBarTexts(frame->GetMenuBar(), out);
    for (wxWindow* child : window->GetChildren()) CollectShownTexts(child, out);
}

// The texts of every top-level window of the process.
inline std::vector<ShownText> AllShownTexts() {
    std::vector<ShownText> out;
    for (wxWindow* window : wxTopLevelWindows) CollectShownTexts(window, out);
    return out;
}

// The texts among `shown` that hold CJK characters, one per line.
inline std::string CjkTexts(const std::vector<ShownText>& shown) {
    std::string found;
    for (const ShownText& text : shown)
        if (HasCjk(text.text)) found += text.where + ": " + text.text.utf8_string() + "\n";
    return found;
}

// LANG set to `lang` without LANGUAGE, LC_ALL and LC_MESSAGES, the locale of that language and
// the catalogue `domain` of the program folder's lang/ (the build's unless another is given),
// loaded as the programs load it; all of it undone at the end.
class DesktopLanguage {
public:
    DesktopLanguage(const char* lang, const char* domain,
                    const std::string& programDir = ProgramDir()) {
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("LANG", lang, 1);
        wxLogNull quiet;
        m_locale = std::make_unique<wxLocale>();
        m_bReady = m_locale->Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
        if (m_bReady) {
            m_bCatalogue = v7::common::LoadProgramCatalogue(programDir, domain);
        }
    }
    ~DesktopLanguage() {
        m_locale.reset();
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    DesktopLanguage(const DesktopLanguage&) = delete;
    DesktopLanguage& operator=(const DesktopLanguage&) = delete;

    bool Ready() const { return m_bReady; }
    bool HasCatalogue() const { return m_bCatalogue; }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    std::unique_ptr<wxLocale> m_locale;
    bool m_bReady = false;
    bool m_bCatalogue = false;
};

}  // namespace v7test
