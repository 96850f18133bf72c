// The wait window (nested waits, the time-out and its reset) and the
// full-screen attach window (lending a window, Alt+F4, the close box).
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "popup_test_env.h"
#include "popups/wait_wnd.h"
#include "window_snapshot.h"

using namespace popup_test;

namespace {

class WaitWindow : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_parent = MakeParent();
        m_wait = new wxWaitWnd(m_parent, "Please wait");
        ASSERT_EQ(GetWaitWnd(), m_wait);
    }
    void TearDown() override {
        PopupTest::TearDown();
        EXPECT_EQ(GetWaitWnd(), nullptr);
    }
    wxFrame* m_parent = nullptr;
    wxWaitWnd* m_wait = nullptr;
};

TEST_F(WaitWindow, NestedWaitsShowItOnceAndTheLastEndHidesIt) {
    WaitWndBegin("Connecting", false, 0);
    WaitWndBegin("Loading", false, 0);
    EXPECT_TRUE(m_wait->IsShown());
    EXPECT_FALSE(m_parent->IsEnabled());
    EXPECT_TRUE(m_wait->GetAnimation()->IsPlaying());
    EXPECT_EQ(m_wait->GetText(), "Loading");
    WaitWndEnd("Loaded");
    EXPECT_TRUE(m_wait->IsShown());
    WaitWndEnd("Connected");
    EXPECT_FALSE(m_wait->IsShown());
    EXPECT_TRUE(m_parent->IsEnabled());
    EXPECT_FALSE(m_wait->GetAnimation()->IsPlaying());
}

TEST_F(WaitWindow, ATimeOutOfTwentyStartsNoTimer) {
    m_wait->BeginWaiting(true, 20);
    // A timer of ten times that length, started after the wait: timers fire in
    // the order they fall due however slowly the loop runs, so a 20 ms timer of
    // the wait would have hidden the window before this one fires.
    struct Mark : wxTimer {
        bool fired = false;
        void Notify() override { fired = true; }
    } mark;
    mark.StartOnce(200);
    EXPECT_TRUE(RunEventsUntil([&] { return mark.fired; }, 30000));
    RunEvents(20);
    EXPECT_TRUE(m_wait->IsShown());
    EXPECT_FALSE(m_parent->IsEnabled());
}

TEST_F(WaitWindow, ATimeOutHidesItAndTheNextWaitShowsItAgain) {
    m_wait->BeginWaiting(true, 21);
    // The wait lasts 21 ms; the limit leaves room for an X server other test programs keep busy.
    EXPECT_TRUE(RunEventsUntil([&] { return !m_wait->IsShown(); }, 30000));
    EXPECT_TRUE(m_parent->IsEnabled());
    WaitWndBegin("Again", false, 0);
    EXPECT_TRUE(m_wait->IsShown());
    WaitWndEnd("");
    EXPECT_FALSE(m_wait->IsShown());
}

TEST_F(WaitWindow, OnlyOneWaitWindowIsMade) {
    auto* second = new wxWaitWnd(m_parent, "Another");
    EXPECT_EQ(TakeAssertions(),
              (std::vector<std::string>{"Only One Waiting Window can be Created!!!",
                                        "Create(parent, title)"}));
    EXPECT_EQ(GetWaitWnd(), m_wait);
    delete second;  // never created as a window
    EXPECT_EQ(GetWaitWnd(), m_wait);
}

TEST_F(WaitWindow, Screenshot) {
    WaitWndBegin("Connecting to the conference...", false, 0);
    EXPECT_TRUE(RunEventsUntil([&] { return m_wait->GetClientSize() == wxSize(300, 100); },
                               v7test::kWindowStateMs))
        << m_wait->GetClientSize().x << " x " << m_wait->GetClientSize().y;
    wxWindow* text = nullptr;
    for (wxWindow* child : m_wait->GetChildren().front()->GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child)) text = child;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->GetSize().x, text->GetTextExtent(m_wait->GetText()).x) << "the text is cut";
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_wait, ScreenshotPath("wait_window")));
    WaitWndEnd("");
}

// ---------------------------------------------------------------------------

class AttachWindow : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_owner = MakeParent();
        m_panel = new wxPanel(m_owner, wxID_ANY, wxPoint(5, 5), wxSize(100, 80));
        m_attach = new wxAttachWnd(nullptr, wxID_ANY, "Full screen");
    }
    void TearDown() override {
        wxAttachWnd::SetKeyStateProbe(nullptr);
        PopupTest::TearDown();
    }
    wxFrame* m_owner = nullptr;
    wxPanel* m_panel = nullptr;
    wxAttachWnd* m_attach = nullptr;
};

TEST_F(AttachWindow, AttachLendsTheWindowFullScreenOnceAndNullGivesItBack) {
    EXPECT_TRUE(m_attach->Attach(m_panel));
    EXPECT_EQ(m_panel->GetParent(), m_attach);
    EXPECT_TRUE(m_panel->IsShown());
    EXPECT_TRUE(m_attach->IsFullScreen());
    // The full-screen size comes back from the X server a moment later.
    EXPECT_TRUE(RunEventsUntil([&] { return m_panel->GetSize() == m_attach->GetClientSize(); },
                               v7test::kWindowStateMs));

    EXPECT_FALSE(m_attach->Attach(m_panel));
    EXPECT_EQ(m_attach->GetAttached(), m_panel);
    EXPECT_TRUE(m_attach->IsFullScreen());

    m_attach->Attach(nullptr);
    EXPECT_EQ(m_panel->GetParent(), m_owner);
    EXPECT_EQ(m_attach->GetAttached(), nullptr);
    EXPECT_FALSE(m_attach->IsFullScreen());
}

TEST_F(AttachWindow, AttachingAnotherWindowGivesTheFirstBack) {
    auto* other = new wxPanel(m_owner, wxID_ANY);
    m_attach->Attach(m_panel);
    m_attach->Attach(other);
    EXPECT_EQ(m_panel->GetParent(), m_owner);
    EXPECT_FALSE(m_panel->IsShown());
    EXPECT_EQ(other->GetParent(), m_attach);
    m_attach->Detach();
    EXPECT_EQ(other->GetParent(), m_owner);
}

TEST_F(AttachWindow, AltF4IsRefusedAndTheCloseBoxHides) {
    m_attach->Attach(m_panel);
    bool held = true;
    wxAttachWnd::SetKeyStateProbe(
        [&](wxKeyCode key) { return held && (key == WXK_ALT || key == WXK_F4); });
    m_attach->Close();
    EXPECT_TRUE(m_attach->IsShown());
    held = false;
    m_attach->Close();
    EXPECT_FALSE(m_attach->IsShown());
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(m_attach));
}

TEST_F(AttachWindow, ADisplayChangeRefitsTheAttachedWindow) {
    m_attach->Attach(m_panel);
    RunEvents(100);
    m_panel->SetSize(10, 10);
    wxDisplayChangedEvent changed;
    m_attach->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(m_panel->GetSize(), m_attach->GetClientSize());
    m_attach->Detach();
}

}  // namespace
