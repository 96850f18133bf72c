/*
 * Extends the user panel with a request toolbar and two counters, built by its own Create and
 * CreateControls in place of the base class's. Tool pictures come from two strips, one for the
 * normal and one for the checked look, and a tool's place in them follows from its id. CheckTool
 * swaps pictures, while ShowTool moves tools between the toolbar and m_HiddenTools; whichever
 * holds a tool owns it. Searching stays with the base class, which works on the report and search
 * box made here. UpdateCounts reads the list its caller passes, whatever the search shows.
 */
#include "participant_list/user_panel_ex.h"

#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "participant_list/report_ctrl.h"
#include "participant_list/search_panel.h"
#include "popups/bitmap_buttons.h"
#include "logic/core/conf_config.h"
#include "logic/user_collection.h"
#include "popups/program_folder.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxUserPanelEx, wxUserPanel);

namespace {

void Assert(const char* function, const char* condition) {
    wxOnAssert(__FILE__, __LINE__, function, condition, static_cast<const char*>(nullptr));
}

// A missing file gives an invalid bitmap without an attempt to load it. Callers cope with that:
// CutImageStrip refuses it, and addCounter checks IsOk before asking for its size.
wxBitmap LoadPicture(const char* relative) {
    const wxString file = GetConferenceImageFolder() + relative;
    wxBitmap picture;
    if (wxFileName::FileExists(file)) picture.LoadFile(file, wxBITMAP_TYPE_PNG);
    return picture;
}

// Any index outside the list, as when a strip could not be loaded and the list is empty, gives the
// null bitmap.
wxBitmap ImageAt(const wxImageList& images, int index) {
    return index >= 0 && index < images.GetImageCount() ? images.GetBitmap(index) : wxNullBitmap;
}

}  // namespace

wxUserPanelEx::wxUserPanelEx(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name) {
    Create(parent, id, pos, size, style, name);
}

wxUserPanelEx::~wxUserPanelEx() {
    // Tools taken out of the toolbar are no longer the toolbar's to free.
    for (auto& [id, tool] : m_HiddenTools) delete tool;
    m_HiddenTools.clear();
}

bool wxUserPanelEx::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name) {
    // Calls wxPanel::Create and not wxUserPanel::Create, which would build a second report and
    // search box. The inherited members are not reset here and rely on their initializers.
    if (!wxPanel::Create(parent, id, pos, size, style, name)) {
        Assert("wxUserPanelEx::Create", "wxPanel::Create(parent, id, pos, size, style, name)");
        return false;
    }
    CreateControls();
    Bind(wxEVT_SEARCH_PANEL, &wxUserPanelEx::OnSearch, this);
    return true;
}

void wxUserPanelEx::CreateControls() {
    CutImageStrip(LoadPicture("toolbar/upx_tb1.png"), kStripImages, m_ToolItemBaseImg);
    CutImageStrip(LoadPicture("toolbar/upx_tb2.png"), kStripImages, m_ToolItemCheckedImg);

    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pToolBar = new wxToolBar(this, ID_TOOLBAR, wxDefaultPosition, wxDefaultSize,
                               wxTB_HORIZONTAL | wxTB_TEXT | wxBORDER_NONE, wxT("toolbar"));
    if (!(m_ToolItemBaseImg.GetImageCount() > 0))
        Assert("wxUserPanelEx::CreateControls", "m_ToolItemBaseImg.GetImageCount() > 0");

    struct ToolEntry {
        int id;
        wxString label;
        wxString tip;
    };
    std::vector<ToolEntry> tools = {{ID_TOOL_SPEAK, _("SPK"), _("Request to speak")},
                                    {ID_TOOL_PRESENT, _("PRES"), _("Request to present")},
                                    {ID_TOOL_ATTENTION, _("ATTN"), _("Call attention")}};
    // Outside such a session the mode tool is not made, so CheckTool, EnableTool and ShowTool find
    // nothing under ID_TOOL_MODE and change no tool.
    if (meetingdesk::ConfigHolder::Instance()->GetSession().IsZELSession())
        tools.push_back({ID_TOOL_MODE, _("MODE"), _("Change Conference Mode")});
    for (const ToolEntry& tool : tools) {
        // Ids and pictures run in step: ID_TOOL_ATTENTION, 13104, gives 3, so its normal picture
        // is frame 3 and its disabled one frame 8. Counting the loop's passes instead would give
        // 2, as no tool is added for 13103.
        const int image = tool.id - ID_TOOL_SPEAK;
        m_pToolBar->AddTool(tool.id, tool.label, ImageAt(m_ToolItemBaseImg, image),
                            ImageAt(m_ToolItemBaseImg, image + 5), wxITEM_NORMAL, tool.tip,
                            wxEmptyString, nullptr);
    }
    // Realize must follow the last AddTool for the tools to be laid out, and it comes before Fit
    // measures the toolbar.
    m_pToolBar->Realize();
    m_pSizer->Add(m_pToolBar, 0, wxEXPAND | wxBOTTOM, 2);

    m_pReport = new velReportCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxBORDER_SIMPLE | wxTAB_TRAVERSAL, wxT("velReportCtrl"));
    m_pSizer->Add(m_pReport, 1, wxEXPAND | wxALL, 1);

    m_pBottomSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pSearch = new wxSearchPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxBORDER_SIMPLE | wxTAB_TRAVERSAL, wxT("wxSearchPanel"));
    m_pBottomSizer->Add(m_pSearch, 1, wxEXPAND | wxLEFT | wxRIGHT, 1);

    // Icon and counter are handed back through references to the member pointers. Both icons get
    // the same ID_COUNT_ICON, so only the members tell them apart, not the id.
    auto addCounter = [this](const char* picture, const wxString& tip, wxStaticBitmap*& icon,
                             wxStaticText*& counter) {
        const wxBitmap bitmap = LoadPicture(picture);
        icon = new wxStaticBitmap(this, ID_COUNT_ICON, bitmap, wxDefaultPosition,
                                  bitmap.IsOk() ? bitmap.GetSize() : wxDefaultSize, 0,
                                  wxT("staticBitmap"));
        icon->SetToolTip(tip);
        m_pBottomSizer->Add(icon, 0, wxEXPAND | wxLEFT | wxRIGHT, 1);
        // The size is fixed and autoresize off, so a change from "9" to "10" does not resize the
        // label and the row needs no new layout.
        counter =
            new wxStaticText(this, wxID_ANY, wxT("0"), wxDefaultPosition, wxSize(40, 20),
                             wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, wxT("staticText"));
        counter->SetToolTip(tip);
        m_pBottomSizer->Add(counter, 0, wxLEFT | wxRIGHT | wxTOP | wxALIGN_BOTTOM, 1);
    };
    addCounter("icon/allcount.png", _("Total participants"), m_pTotalIcon, m_pTotalCount);
    addCounter("icon/handcount.png", _("Request to speak"), m_pRequestIcon, m_pRequestCount);

    m_pSizer->Add(m_pBottomSizer, 0, wxEXPAND | wxTOP | wxBOTTOM, 1);
    SetSizer(m_pSizer);
    m_pSizer->Fit(this);
}

// The sender check only reports a mismatch; the search runs either way. SetUserList passes it
// because it gives its event the search box's id.
void wxUserPanelEx::OnSearch(wxCommandEvent& event) {
    if (m_pSearch == nullptr || event.GetId() != m_pSearch->GetId())
        Assert("wxUserPanelEx::OnSearch", "id == m_pSearch->GetId()");
    wxUserPanel::OnSearch(event);
}

wxToolBarToolBase* wxUserPanelEx::GetHiddenTool(int id) const {
    // Uses find, because operator[] would add a null entry for an id that is not hidden.
    const auto found = m_HiddenTools.find(id);
    return found == m_HiddenTools.end() ? nullptr : found->second;
}

void wxUserPanelEx::SetToolImages(int id, bool checked, wxToolBarToolBase* hidden) {
    const wxImageList& images = checked ? m_ToolItemCheckedImg : m_ToolItemBaseImg;
    // The id must lie within 13101 to 13105. 13106 would give 5, which ImageAt accepts although it
    // is the disabled picture of 13101, so CheckTool tests the range first.
    const int index = id - ID_TOOL_SPEAK;
    const wxBitmap normal = ImageAt(images, index);
    const wxBitmap disabled = ImageAt(images, index + 5);
    // A hidden tool is not in the toolbar and cannot be reached there by id, so its own bitmaps
    // are set; they appear once ShowTool puts it back.
    if (hidden != nullptr) {
        hidden->SetNormalBitmap(normal);
        hidden->SetDisabledBitmap(disabled);
        return;
    }
    m_pToolBar->SetToolNormalBitmap(id, normal);
    m_pToolBar->SetToolDisabledBitmap(id, disabled);
}

// The tools are plain wxITEM_NORMAL ones, so being checked is purely a matter of pictures: the
// toolbar holds no toggle state that could be asked for.
void wxUserPanelEx::CheckTool(int id, bool checked) {
    if (m_pToolBar == nullptr) {
        Assert("wxUserPanelEx::CheckTool", "m_pToolBar");
        return;
    }
    if (m_pToolBar->FindById(id) != nullptr) {
        if (id >= ID_TOOL_SPEAK && id <= ID_TOOL_MODE) SetToolImages(id, checked, nullptr);
        return;
    }
    // A hidden attention tool keeps its state for when it is shown again.
    if (id == ID_TOOL_ATTENTION) {
        if (wxToolBarToolBase* hidden = GetHiddenTool(id)) SetToolImages(id, checked, hidden);
    }
}

void wxUserPanelEx::EnableTool(int id, bool enable) {
    if (m_pToolBar != nullptr && m_pToolBar->FindById(id) != nullptr)
        m_pToolBar->EnableTool(id, enable);
}

void wxUserPanelEx::ShowTool(int id, bool show) {
    if (m_pToolBar == nullptr) return;
    if (show) {
        const auto found = m_HiddenTools.find(id);
        if (m_pToolBar->FindById(id) == nullptr && found != m_HiddenTools.end()) {
            // The tool comes back at the end, not in its old place: hiding and showing SPK turns
            // SPK, PRES, ATTN into PRES, ATTN, SPK. The toolbar owns it again, so the map entry
            // must go, or the destructor would delete the tool as well.
            m_pToolBar->InsertTool(m_pToolBar->GetToolsCount(), found->second);
            m_HiddenTools.erase(found);
        }
    } else if (m_pToolBar->FindById(id) != nullptr) {
        // RemoveTool, unlike DeleteTool, takes the tool out without freeing it, so from here the
        // map has to own it.
        if (wxToolBarToolBase* tool = m_pToolBar->RemoveTool(id)) {
            // A second hide of the same id cannot happen while it is out, but
            // a tool must never leak or be freed twice.
            delete GetHiddenTool(id);
            m_HiddenTools[id] = tool;
        }
    }
    m_pToolBar->Realize();
}

void wxUserPanelEx::UpdateCounts(const std::vector<IUser*>* list) {
    int total = 0;
    int requests = 0;
    if (list != nullptr) {
        // Null entries count towards the total but not towards the requests: four entries, one of
        // them null and two asking to speak, give 4 and 2.
        total = static_cast<int>(list->size());
        for (const IUser* pUser : *list)
            if (pUser != nullptr && pUser->IsRequestingToSpeak()) ++requests;
    }
    if (m_pTotalCount != nullptr) m_pTotalCount->SetLabel(wxString::Format(wxT("%d"), total));
    if (m_pRequestCount != nullptr)
        m_pRequestCount->SetLabel(wxString::Format(wxT("%d"), requests));
}
