// The docked bar's way in flips the window manager's show-desktop switch when
// the local user presents, on a screen of the program's own under openbox
// (the switch hides every window of the display): another program's window
// goes out of the way, a desktop shown already comes back, and a user who
// does not present leaves the desktop as it was.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "frame/app_bar.h"
#include "logic/core/conf_config.h"
#include "frame/main_frame.h"
#include "platform/x11/show_desktop.h"
#include "test_paths.h"
#include "test_temp.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "v7_common/program_dir.h"
#include "wx_test_app.h"
#include "x_screen.h"

// Last: Xlib's macros (None, Status) would rename the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

// The screen first: environments end in reverse order, so the toolkit lets go
// of the display before the screen goes.
[[maybe_unused]] auto* const g_screen =
    ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());

class FrameEnvironment : public v7test::WxTestAppEnvironment {
public:
    FrameEnvironment() : WxTestAppEnvironment({"meetingdesk_show_desktop_tests", true}) {}

protected:
    void Started() override { v7::common::SetProgramDir(v7test::ProgramDir()); }
};
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new FrameEnvironment);

// What the X server shows, through a connection of the test's own.
class ServerView {
public:
    ServerView() : m_pDisplay(XOpenDisplay(nullptr)) {}
    ~ServerView() {
        if (m_pDisplay != nullptr) XCloseDisplay(m_pDisplay);
    }
    ServerView(const ServerView&) = delete;
    ServerView& operator=(const ServerView&) = delete;

    [[nodiscard]] bool Open() const { return m_pDisplay != nullptr; }
    // The root window's _NET_SHOWING_DESKTOP: 0 or 1, -1 while the window manager has not set it.
    [[nodiscard]] int ShowingDesktop() const {
        const Atom showing = XInternAtom(m_pDisplay, "_NET_SHOWING_DESKTOP", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        int value = -1;
        if (XGetWindowProperty(m_pDisplay, DefaultRootWindow(m_pDisplay), showing, 0, 1, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data != nullptr && format == 32 && count == 1)
            value = *reinterpret_cast<const long*>(data) != 0 ? 1 : 0;
        if (data != nullptr) XFree(data);
        return value;
    }
    [[nodiscard]] bool Viewable(wxWindow* window) const {
        GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
        if (gdk == nullptr) return false;
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_pDisplay, gdk_x11_window_get_xid(gdk), &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

private:
    Display* m_pDisplay;
};

class PresentingFrame : public CMainFrame {
public:
    bool presenter = false;

protected:
    std::shared_ptr<IUser> LocalUser() override {
        UserRecord record{};
        record.id = 1;
        record.presenter = presenter ? 1 : 0;
        return std::make_shared<UserImp>(record);
    }
};

class FrameShowDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        *ConfStateHolder::Instance() = ConfStateHolder();
        ASSERT_TRUE(m_server.Open());
        ASSERT_TRUE(v7test::RunUntil([&] { return m_server.ShowingDesktop() == 0; }))
            << "openbox did not come up";
        std::string folder = v7test::RunTempPath("v7-frame-desktop-XXXXXX");
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        m_strFolder = folder;
        CMainFrame::SetCommandSocketPath(m_strFolder + "/dravenholtium7");
        m_pFrame = new PresentingFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - Desktop",
                                     wxPoint(20, 20), wxSize(1000, 700), wxDEFAULT_FRAME_STYLE));
        m_pFrame->StopStatisticsTimer();
        ASSERT_TRUE(v7test::ShowUntilMapped(*m_pFrame));
    }
    // Another program's window on the same desktop, new for each case: once the
    // window manager has hidden it, only the user brings it back.
    void NewBystander() {
        if (m_pBystander != nullptr) m_pBystander->Destroy();
        m_pBystander =
            new wxFrame(nullptr, wxID_ANY, "Bystander", wxPoint(600, 500), wxSize(300, 200));
        ASSERT_TRUE(v7test::ShowUntilMapped(*m_pBystander));
        ASSERT_TRUE(v7test::RunUntil([&] { return m_server.Viewable(m_pBystander); }));
    }
    void TearDown() override {
        if (m_pFrame != nullptr) {
            if (m_pFrame->GetAppBarWindow() != nullptr && m_pFrame->GetAppBarWindow()->IsShown())
                m_pFrame->ShowAppBar(false);
            m_pFrame->Destroy();
        }
        if (m_pBystander != nullptr) m_pBystander->Destroy();
        v7test::RunEvents(100);
        // The next case begins on a desktop that shows its windows.
        if (m_server.ShowingDesktop() == 1) {
            EXPECT_EQ(v7::platform::ToggleShowingDesktop(
                          std::chrono::milliseconds(v7test::kWindowStateMs)),
                      v7::platform::DesktopToggle::kAnswered);
        }
        CMainFrame::SetCommandSocketPath("");
        if (!m_strFolder.empty()) std::filesystem::remove_all(m_strFolder);
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
    }

    ServerView m_server;
    PresentingFrame* m_pFrame = nullptr;
    wxFrame* m_pBystander = nullptr;
    std::string m_strFolder;
};

TEST_F(FrameShowDesktop, ThePresenterFlipsTheSwitchAndOthersLeaveIt) {
    struct Case {
        const char* name;
        bool presenter;
        bool shownBefore;    // the desktop shown already when the bar comes
        int showingAfter;    // the window manager's state once the bar is in
        bool bystanderSeen;  // the other program's window on the screen then
    };
    const Case cases[] = {
        {"the presenter hides the desktop's windows", true, false, 1, false},
        {"the presenter's switch brings a shown desktop back", true, true, 0, true},
        {"a listener leaves the desktop as it was", false, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBystander();
        m_pFrame->presenter = c.presenter;
        if (c.shownBefore) {
            ASSERT_EQ(v7::platform::ToggleShowingDesktop(
                          std::chrono::milliseconds(v7test::kWindowStateMs)),
                      v7::platform::DesktopToggle::kAnswered);
            ASSERT_TRUE(v7test::RunUntil([&] { return !m_server.Viewable(m_pBystander); }));
        }
        m_pFrame->ShowAppBar(true);
        wxAppBar* bar = m_pFrame->GetAppBarWindow();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(v7test::RunUntil([&] { return m_server.Viewable(bar); }))
            << "the bar is not on the screen";
        EXPECT_TRUE(v7test::RunUntil([&] { return m_server.ShowingDesktop() == c.showingAfter; }))
            << m_server.ShowingDesktop();
        EXPECT_TRUE(
            v7test::RunUntil([&] { return m_server.Viewable(m_pBystander) == c.bystanderSeen; }));
        // Leaving the bar brings the frame back; openbox leaves a shown desktop for it.
        m_pFrame->ShowAppBar(false);
        ASSERT_TRUE(v7test::RunUntil([&] { return m_server.Viewable(m_pFrame); }));
        ASSERT_TRUE(v7test::RunUntil([&] { return m_server.ShowingDesktop() == 0; }));
    }
}

}  // namespace
