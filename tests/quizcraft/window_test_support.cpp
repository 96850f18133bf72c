/*
 * Turns a test's steps into toolkit events on the real window and reads the controls back.
 * ClickTool, Type and Click first run UpdateUi and then refuse a disabled target, while Command
 * sends its event without that check. Events are handled before the helper returns, so prompt
 * answers must already be queued. The reading helpers do not refresh anything, so UpdateUi has to
 * run before enabled states are read.
 */
#include "window_test_support.h"

#include "quizcraft_images.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "test_paths.h"

namespace {

// One application object for the whole test run, on the display that
// scripts/test gives it (Xvfb when there is no desktop).
class WxGuiEnvironment : public v7test::WxTestAppEnvironment {
public:
    WxGuiEnvironment() : WxTestAppEnvironment({"quizcraft_window_tests"}) {}

protected:
    void Started() override { SetQuizcraftProgramFolder(v7test::ProgramDir()); }
};

// The initialiser registers the environment before main runs, and googletest then owns and deletes
// it. The variable exists only to make that call happen.
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);

// The cast gives null both for a missing control and for one of another type. ASSERT cannot be
// used in a function that returns a value, so the failure is recorded and null is returned.
template <class T>
T* Find(Quizcraft* frame, int id) {
    T* window = dynamic_cast<T*>(frame->FindWindow(id));
    EXPECT_NE(window, nullptr) << "no control " << id;
    return window;
}

wxListCtrl* List(Quizcraft* frame) { return Find<wxListCtrl>(frame, ID_QUESTION_LIST); }

}  // namespace

namespace quizcraft_test {

void Settle() {
    // Handling one round can queue more work, such as an idle handler posting an event, so there
    // are several passes. The number is fixed; the loop does not wait for the queue to be empty.
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxTheApp->ProcessIdle();
    }
}

void Command(Quizcraft* frame, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

void ClickTool(Quizcraft* frame, int id) {
    UpdateUi(frame);
    wxToolBar* bar = frame->GetToolBar();
    // On failure this returns from the helper only, so no event is sent but the test continues.
    ASSERT_TRUE(bar->GetToolEnabled(id)) << "tool " << id << " is disabled";
    wxCommandEvent event(wxEVT_TOOL, id);
    event.SetEventObject(bar);
    // The event starts at the toolbar and, being a command event, travels up to the frame if the
    // toolbar does not handle it.
    bar->ProcessWindowEvent(event);
}

void Type(Quizcraft* frame, int id, const wxString& text) {
    UpdateUi(frame);
    auto* control = Find<wxTextCtrl>(frame, id);
    // Answer fields must really be visible, parents included. The question field is exempt from
    // this check.
    ASSERT_TRUE(control->IsShownOnScreen() || id == ID_QUESTION_TEXT)
        << "text " << id << " is hidden";
    ASSERT_TRUE(control->IsEnabled()) << "text " << id << " is disabled";
    control->SetValue(text);  // reports a change as typing does
}

void Click(Quizcraft* frame, int id) {
    UpdateUi(frame);
    wxWindow* window = frame->FindWindow(id);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsEnabled()) << "control " << id << " is disabled";
    if (auto* radio = dynamic_cast<wxRadioButton*>(window)) {
        // Setting the value from code sends no event, so one is built by hand. The value is set
        // first so that a handler reading the button sees the new state.
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, id);
        event.SetEventObject(radio);
        event.SetInt(1);
        radio->ProcessWindowEvent(event);
    } else if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
        // Each call flips the box, so two clicks restore it.
        check->SetValue(!check->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(check);
        event.SetInt(check->GetValue());
        check->ProcessWindowEvent(event);
    } else {
        // Any other control is treated as a button. ID_ANSWER_REMOVE + 3, for example, reaches the
        // handler as the button of row 3.
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    }
}

void ClickRow(Quizcraft* frame, long row) {
    // The list control reports these changes as it reports clicks: the old
    // row's deselection first, then the new row's selection.
    wxListCtrl* list = List(frame);
    const long old = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // Choosing the selected row again changes nothing and so sends no events.
    if (old == row) return;
    // GetNextItem returns -1 when no row is selected, and then there is nothing to deselect.
    if (old >= 0) list->SetItemState(old, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

void ClickEmptyListSpace(Quizcraft* frame) {
    wxListCtrl* list = List(frame);
    const long old = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (old >= 0) list->SetItemState(old, 0, wxLIST_STATE_SELECTED);
}

void UpdateUi(Quizcraft* frame) {
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // Menu items are not child windows, so the recursion above does not reach them.
    if (frame->GetMenuBar()) frame->GetMenuBar()->UpdateMenus();
}

bool MenuEnabled(Quizcraft* frame, int id) { return frame->GetMenuBar()->IsEnabled(id); }
bool ToolEnabled(Quizcraft* frame, int id) { return frame->GetToolBar()->GetToolEnabled(id); }
bool ControlEnabled(Quizcraft* frame, int id) { return frame->FindWindow(id)->IsEnabled(); }
// This reads the control's own flag and ignores whether its parents are visible.
bool ControlShown(Quizcraft* frame, int id) { return frame->FindWindow(id)->IsShown(); }

wxStaticText* HintLabel(Quizcraft* frame) {
    // The hint shares the toolkit's static-text identifier with the labels; it is
    // the last of them on the editing panel.
    wxStaticText* hint = nullptr;
    // There is no break, so the last match wins.
    for (wxWindow* child : frame->FindWindow(ID_EDIT_PANEL)->GetChildren())
        if (child->GetId() == ID_HINT) hint = dynamic_cast<wxStaticText*>(child);
    EXPECT_NE(hint, nullptr);
    return hint;
}

wxString ControlText(Quizcraft* frame, int id) {
    wxWindow* window = id == ID_HINT ? HintLabel(frame) : frame->FindWindow(id);
    // The content of a text field comes from GetValue; the other controls carry their text as a
    // label.
    if (auto* text = dynamic_cast<wxTextCtrl*>(window)) return text->GetValue();
    return window->GetLabel();
}

// The text field decides whether a row counts, and the picture and remove button must agree with
// it. A mismatch is recorded as a failure without stopping the count.
int RowsShown(Quizcraft* frame) {
    int shown = 0;
    for (int n = 0; n < AnswerRows::kRows; ++n) {
        const bool text = ControlShown(frame, ID_ANSWER_TEXT + n);
        EXPECT_EQ(ControlShown(frame, ID_ANSWER_PICTURE + n), text) << "row " << n;
        EXPECT_EQ(ControlShown(frame, ID_ANSWER_REMOVE + n), text) << "row " << n;
        if (text) ++shown;
    }
    return shown;
}

wxString ListText(Quizcraft* frame, long row, int column) {
    return List(frame)->GetItemText(row, column);
}

int ListImage(Quizcraft* frame, long row) {
    wxListItem item;
    item.SetId(row);
    // GetItem fills in only what the mask names. The item's column stays at its default, 0, where
    // the image is.
    item.SetMask(wxLIST_MASK_IMAGE);
    EXPECT_TRUE(List(frame)->GetItem(item));
    return item.GetImage();
}

long ListRows(Quizcraft* frame) { return List(frame)->GetItemCount(); }

wxString SaveScreenshot(wxWindow* window, const wxString& name) {
    const wxString folder = v7test::ArtifactDir("quizcraft");
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = folder + "/" + name + ".png";
    // An empty path tells the caller that no picture was saved.
    if (!v7test::SaveWindowSnapshot(window, path.utf8_string())) return wxString();
    return path;
}

}  // namespace quizcraft_test
