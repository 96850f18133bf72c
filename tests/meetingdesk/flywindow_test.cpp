// The fly-window family: fake dialogs that look modal, the delayed hide, the
// top-most switch, the animation timer and the countdown that answers a popup.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <memory>

#include "popups/fly_message_box.h"
#include "popups/flywindow.h"
#include "popup_test_env.h"

using namespace popup_test;

namespace {

wxFakeDialog* MakeFakeDialog(wxWindow* parent, const wxString& title = "Question") {
    auto* dialog = new wxFakeDialog;
    EXPECT_TRUE(dialog->Create(parent, wxID_ANY, title, wxDefaultPosition, wxSize(200, 100)));
    return dialog;
}

bool Gone(wxWindow* window) { return wxTheApp->IsScheduledForDestruction(window); }

class FakeDialog : public PopupTest {
protected:
    // What the frozen count comes back to, read from a window: a dialog over a
    // fresh parent disables it, and its dismissal gives the parent back.
    void ExpectTheNextParentFrozenAndThawed() {
        wxFrame* parent = MakeParent();
        wxFakeDialog* dialog = MakeFakeDialog(parent);
        ASSERT_TRUE(dialog->Show(true)) << "a dialog is still counted as shown";
        EXPECT_FALSE(parent->IsEnabled());
        dialog->Dismiss();
        EXPECT_TRUE(parent->IsEnabled()) << "a dialog is still counted over a parent";
    }
};

TEST_F(FakeDialog, OneAtATimeAndTheParentIsDisabledUntilTheFirstIsDismissed) {
    wxFrame* parent = MakeParent();
    int refusals = 0;
    parent->Bind(wxEVT_FAKE_DIALOG_REFUSED, [&](wxCommandEvent&) { ++refusals; });

    wxFakeDialog* first = MakeFakeDialog(parent);
    wxFakeDialog* second = MakeFakeDialog(parent);
    EXPECT_TRUE(first->Show(true));
    EXPECT_FALSE(parent->IsEnabled());
    EXPECT_FALSE(second->Show(true));
    EXPECT_FALSE(second->IsShown());
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(Gone(second)) << "a refused dialog stays behind hidden";
    EXPECT_EQ(ShownFakeDialogs(), 1);
    EXPECT_EQ(wxFakeDialog::GetCurrent(), first);
    RunEvents(20);
    EXPECT_FALSE(parent->IsEnabled()) << "the refused dialog enabled the parent";

    EXPECT_TRUE(first->Dismiss());
    EXPECT_TRUE(parent->IsEnabled());
    EXPECT_EQ(ShownFakeDialogs(), 0);
    EXPECT_EQ(wxFakeDialog::GetCurrent(), nullptr);
    ExpectTheNextParentFrozenAndThawed();
}

TEST_F(FakeDialog, WithoutAParentItStaysOnTopAndDisablesNothing) {
    wxFrame* other = MakeParent();
    wxFrame* another = MakeParent();
    wxFakeDialog* dialog = MakeFakeDialog(nullptr);
    EXPECT_NE(dialog->GetWindowStyleFlag() & wxSTAY_ON_TOP, 0);
    EXPECT_EQ(dialog->GetWindowStyleFlag() & wxFRAME_FLOAT_ON_PARENT, 0);
    EXPECT_TRUE(dialog->Show(true));
    // Shown, it freezes no window: every window on the screen, itself too,
    // still takes input, at once and after the events of the show.
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_TRUE(another->IsEnabled());
    const auto disabled = [] {
        int count = 0;
        for (wxWindow* window : wxTopLevelWindows) count += !window->IsEnabled();
        return count;
    };
    EXPECT_EQ(disabled(), 0);
    RunEvents(20);
    EXPECT_EQ(disabled(), 0);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_TRUE(CloseCurrentFakeDialog());
    EXPECT_FALSE(CloseCurrentFakeDialog());
    ExpectTheNextParentFrozenAndThawed();
}

TEST_F(FakeDialog, WithAParentItFloatsOnItAndNotOnEverything) {
    wxFakeDialog* dialog = MakeFakeDialog(MakeParent());
    EXPECT_EQ(dialog->GetWindowStyleFlag() & wxSTAY_ON_TOP, 0);
    EXPECT_NE(dialog->GetWindowStyleFlag() & wxFRAME_FLOAT_ON_PARENT, 0);
}

TEST_F(FakeDialog, ARefusedBoxNeitherAnswersNorStays) {
    wxFrame* parent = MakeParent();
    wxFMMsgDlg* shown = ShowFlyMessageBox(parent, "first", "Info", wxOK);
    // A countdown of 0 would click Yes at once on a box nobody sees.
    EXPECT_EQ(
        ShowFlyMessageBoxModal(true, 0, ID_FLY_YES, parent, "second", "Question", wxYES | wxNO), 0);
    EXPECT_EQ(wxFakeDialog::GetCurrent(), shown);
    EXPECT_TRUE(shown->IsShown());
    RunEvents(20);
    int boxes = 0;
    for (wxWindow* window : wxTopLevelWindows)
        boxes += dynamic_cast<wxFMMsgDlg*>(window) != nullptr;
    EXPECT_EQ(boxes, 1) << "the refused box piles up";
    EXPECT_FALSE(parent->IsEnabled());
}

TEST_F(FakeDialog, DestroyedWithItsParentWhileShownItGivesItsCountBack) {
    wxFrame* parent = MakeParent();
    MakeFakeDialog(parent)->Show(true);
    EXPECT_EQ(ShownFakeDialogs(), 1);
    parent->Destroy();
    RunEvents(20);
    EXPECT_EQ(ShownFakeDialogs(), 0);
    ExpectTheNextParentFrozenAndThawed();
    EXPECT_TRUE(MakeFakeDialog(nullptr)->Show(true)) << "the next dialog is refused";
}

// ---------------------------------------------------------------------------

class FlyWindow : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_window = new wxFlyWindow;
        ASSERT_TRUE(m_window->Create(nullptr, wxID_ANY, "Fly", wxPoint(120, 140), wxSize(220, 160),
                                     wxCAPTION | wxFRAME_TOOL_WINDOW));
    }
    wxFlyWindow* m_window = nullptr;
};

TEST_F(FlyWindow, HideAfterTwentyOrLessHidesAtOnce) {
    m_window->Show(true);
    EXPECT_TRUE(m_window->HideAfter(20));
    EXPECT_FALSE(m_window->IsShown());
    EXPECT_FALSE(m_window->IsHideTimerRunning());
}

TEST_F(FlyWindow, HideAfterTwentyOneWaitsForTheTimer) {
    m_window->Show(true);
    EXPECT_TRUE(m_window->HideAfter(21));
    EXPECT_TRUE(m_window->IsShown());
    EXPECT_TRUE(m_window->IsHideTimerRunning());
    EXPECT_TRUE(RunEventsUntil([&] { return !m_window->IsShown(); }, 5000));
}

// A hide that comes before the X server's notice of the show has been read (a wait that
// times out at once, a delayed hide on a busy display): the late notice must not mark the
// hidden window shown, or the next show would do nothing.
TEST_F(FlyWindow, AHideBeforeTheServerReportedTheShowStaysHiddenAndTheNextShowShows) {
    m_window->Show(true);
    m_window->Show(false);
    gdk_display_sync(gdk_display_get_default());  // the map and unmap notices are queued
    RunEvents(50);
    EXPECT_FALSE(m_window->IsShown());
    EXPECT_FALSE(m_window->IsIconized());
    EXPECT_TRUE(m_window->Show(true));
    EXPECT_TRUE(
        RunEventsUntil([&] { return m_window->IsShownOnScreen() && !m_window->IsIconized(); },
                       v7test::kWindowStateMs));
}

TEST_F(FlyWindow, HideAfterOnAHiddenWindowStartsNothing) {
    EXPECT_FALSE(m_window->HideAfter(500));
    EXPECT_FALSE(m_window->IsHideTimerRunning());
}

TEST_F(FlyWindow, ASecondHideAfterRestartsTheDelay) {
    m_window->Show(true);
    m_window->HideAfter(100);
    // A timer of twice the first delay, started after it: once it has fired,
    // the first delay is over however slowly the loop ran.
    wxTimer pastTheFirst;
    bool past = false;
    pastTheFirst.Bind(wxEVT_TIMER, [&past](wxTimerEvent&) { past = true; });
    pastTheFirst.StartOnce(200);
    m_window->HideAfter(60000);
    ASSERT_TRUE(RunEventsUntil([&] { return past; }, v7test::kWindowStateMs));
    EXPECT_TRUE(m_window->IsShown());
    EXPECT_TRUE(m_window->IsHideTimerRunning());
}

TEST_F(FlyWindow, TheCloseBoxHides) {
    m_window->Show(true);
    RunEvents(50);
    EXPECT_TRUE(m_window->Close());
    RunEvents(10);
    EXPECT_FALSE(m_window->IsShown());
    EXPECT_FALSE(Gone(m_window));
}

TEST_F(FlyWindow, SetTopMostKeepsPositionAndSize) {
    m_window->Show(true);
    RunEvents(100);
    const wxRect before = m_window->GetScreenRect();
    EXPECT_TRUE(m_window->SetTopMost(true));
    EXPECT_NE(m_window->GetWindowStyleFlag() & wxSTAY_ON_TOP, 0);
    RunEvents(50);
    EXPECT_TRUE(m_window->SetTopMost(false));
    EXPECT_EQ(m_window->GetWindowStyleFlag() & wxSTAY_ON_TOP, 0);
    // The window's place as the X server reports it back.
    EXPECT_TRUE(RunEventsUntil([&] { return m_window->GetScreenRect() == before; },
                               v7test::kWindowStateMs));
}

// ---------------------------------------------------------------------------

class CountingAniWindow : public wxAniWindow {
public:
    void OnAniTimer() override { ++steps; }
    int steps = 0;
    int State() const { return m_iState; }
    int ShowDelay() const { return m_iShowDelay; }
    int HideCountdown() const { return m_iHideCountdown; }
};

using AniWindow = PopupTest;

TEST_F(AniWindow, TheAnimationTimerStepsUntilStopped) {
    auto* window = new CountingAniWindow;
    ASSERT_TRUE(window->Create(nullptr, wxID_ANY, "Panel", wxDefaultPosition, wxSize(100, 50)));
    EXPECT_EQ(window->State(), 2);
    EXPECT_EQ(window->ShowDelay(), 500);
    EXPECT_EQ(window->HideCountdown(), 500);
    EXPECT_TRUE(window->EnableAnimation(true, 20));
    EXPECT_TRUE(RunEventsUntil([&] { return window->steps >= 3; }, 5000));
    EXPECT_TRUE(window->EnableAnimation(false, 20));
    const int steps = window->steps;
    RunEvents(100);
    EXPECT_EQ(window->steps, steps);
}

// ---------------------------------------------------------------------------

class AutoCloseTimer : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_window = new wxFlyWindow;
        ASSERT_TRUE(
            m_window->Create(nullptr, wxID_ANY, "Notice", wxDefaultPosition, wxSize(200, 100)));
        m_window->Show(true);
        m_window->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            clicks.push_back(event.GetId());
            automatic = event.GetExtraLong() == 1 && event.GetEventObject() == m_window;
        });
    }
    static wxString Countdown(const wxString& title, int seconds) {
        return title + wxString::Format(wxString::FromUTF8("(%d秒后自动终止)"), seconds);
    }
    wxFlyWindow* m_window = nullptr;
    std::vector<int> clicks;
    bool automatic = false;
};

TEST_F(AutoCloseTimer, CountsDownInTheTitleAndClicksOnTheTickAfterOne) {
    HxAutoCloseTimer timer(m_window, 3, ID_FLY_OK);
    EXPECT_EQ(m_window->GetLabel(), Countdown("Notice", 3));
    timer.Notify();
    EXPECT_EQ(m_window->GetLabel(), Countdown("Notice", 2));
    timer.Notify();
    EXPECT_EQ(m_window->GetLabel(), Countdown("Notice", 1));
    EXPECT_TRUE(clicks.empty());
    timer.Notify();
    EXPECT_EQ(clicks, std::vector<int>{ID_FLY_OK});
    EXPECT_TRUE(automatic);
    EXPECT_FALSE(timer.IsRunning());
    timer.Notify();
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(AutoCloseTimer, HidingOrClosingTheWindowEndsItWithoutAClick) {
    {
        HxAutoCloseTimer timer(m_window, 5, ID_FLY_YES);
        m_window->Show(false);
        EXPECT_TRUE(timer.IsFinished());
        EXPECT_FALSE(timer.IsRunning());
    }
    m_window->Show(true);
    {
        HxAutoCloseTimer timer(m_window, 5, ID_FLY_YES);
        m_window->Close();
        EXPECT_TRUE(timer.IsFinished());
        timer.Notify();
    }
    EXPECT_TRUE(clicks.empty());
}

TEST_F(AutoCloseTimer, ZeroClicksAtOnceAndBelowZeroOnlyStops) {
    {
        HxAutoCloseTimer timer(m_window, 0, ID_FLY_NO);
        EXPECT_EQ(clicks, std::vector<int>{ID_FLY_NO});
    }
    {
        HxAutoCloseTimer timer(m_window, -1, ID_FLY_NO);
        EXPECT_TRUE(timer.IsFinished());
    }
    EXPECT_EQ(clicks.size(), 1u);
}

}  // namespace
