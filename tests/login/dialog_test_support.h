#pragma once
// What the dialog tests share: a real wxWidgets application on the X display
// (Xvfb under scripts/test), clicks through the dialogs' own event handlers,
// message boxes and busy windows that the tests answer, and screenshots.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/ui/login_dialog_services.h"

#include "window_snapshot.h"
#include "wx_test_app.h"
#include "test_paths.h"

namespace login_test {

class WxGuiEnvironment : public v7test::WxTestAppEnvironment {
public:
    WxGuiEnvironment() : WxTestAppEnvironment({"account_dialog_tests"}) {}
};

using v7test::RunEvents;

using v7test::RunUntil;

// A click on a button of `dialog`, handled as a real one is.
inline void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

inline void PickChoice(wxChoice* choice, int item) {
    choice->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(item);
    event.SetString(choice->GetString(item));
    choice->GetEventHandler()->ProcessEvent(event);
}

inline void PickComboItem(wxComboBox* combo, int item) {
    combo->SetSelection(item);
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    event.SetEventObject(combo);
    event.SetInt(item);
    event.SetString(combo->GetString(item));
    combo->GetEventHandler()->ProcessEvent(event);
}

// Whether the update-UI rules enable a control right now.
inline bool EnabledByRules(wxWindow* dialog, int id) {
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxWindow* window = dialog->FindWindow(id);
    return window && window->IsEnabled();
}

// Message boxes and busy windows that a test answers. The busy window can be
// the real one (windows disabled), with a check of its own while it is up.
class FakePrompts : public IAccountPrompts {
public:
    std::vector<wxString> errors;
    std::vector<wxString> busyTexts;
    bool useRealBusy = false;
    std::function<void()> whileBusy;

    void ShowError(wxWindow*, const wxString& text) override { errors.push_back(text); }
    std::unique_ptr<IBusyScope> BeginBusy(wxWindow* parent, const wxString& text) override {
        busyTexts.push_back(text);
        std::unique_ptr<IBusyScope> scope;
        if (useRealBusy) {
            scope = CWxAccountPrompts().BeginBusy(parent, text);
        } else {
            scope = std::make_unique<IBusyScope>();
        }
        if (whileBusy) whileBusy();
        return scope;
    }
};

// Saves what `window` shows as a PNG in the build folder's screenshots folder
// (for a person to look at); the path, or empty when it could not be taken.
inline std::string SaveScreenshot(wxWindow* window, const std::string& name) {
    const std::string dir = v7test::ScreenshotDir();
    const std::string path = dir + "/" + name + ".png";
    if (!wxFileName::DirExists(dir)) wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL);
    return v7test::SaveWindowSnapshot(window, path) ? path : std::string();
}

}  // namespace login_test
