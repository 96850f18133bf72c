// The viewer's dialog in the test process, on a screen of the test's own:
// the page's file URL, the page as loaded, and the keys as the dialog gets them.
#include "child_process.h"
#include "sorbity_dlg.h"
#include "viewer_process.h"
#include "wx_test_app.h"
#include "x_screen.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/webview.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace sorbity_test {
namespace {

// One screen and one application object for the test process.
class ScreenEnvironment : public v7test::WxTestAppEnvironment {
public:
    ScreenEnvironment() : WxTestAppEnvironment({"sorbity_window_tests"}) {}
    void SetUp() override {
        std::string error;
        m_screen = std::make_unique<v7test::XScreen>();
        ASSERT_TRUE(m_screen->Start(error)) << error;
        ::setenv("DISPLAY", m_screen->Display().c_str(), 1);
        WxTestAppEnvironment::SetUp();
    }
    void TearDown() override {
        WxTestAppEnvironment::TearDown();
        m_screen.reset();
    }

private:
    std::unique_ptr<v7test::XScreen> m_screen;
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ScreenEnvironment);

void Settle() {
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxTheApp->ProcessIdle();
    }
}

using v7test::RunUntil;

class ViewerDialog : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_dialog) m_dialog->Destroy();
        Settle();
    }

    // Shows the page and waits for the web view's loaded event for its URL.
    void Open(const std::string& path) {
        m_dialog = new CSorbityDlg(wxString::FromUTF8(path));
        ASSERT_NE(m_dialog->GetBrowser(), nullptr);
        m_dialog->GetBrowser()->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
            m_loaded.push_back(event.GetURL());
            event.Skip();
        });
        m_dialog->GetBrowser()->Bind(wxEVT_WEBVIEW_ERROR, [this](wxWebViewEvent& event) {
            m_errors.push_back(event.GetURL() + ": " + event.GetString());
            event.Skip();
        });
        m_dialog->Start();
        const wxString url = CSorbityDlg::PageUrl(m_dialog->GetPage());
        ASSERT_TRUE(RunUntil([&] { return std::find(m_loaded.begin(), m_loaded.end(), url) != m_loaded.end(); },
                             60000))
            << "no loaded event for " << url;
    }

    void Press(int key) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.SetEventObject(m_dialog);
        m_dialog->ProcessWindowEvent(event);
    }
    void Release(int key) {
        wxKeyEvent event(wxEVT_KEY_UP);
        event.m_keyCode = key;
        event.SetEventObject(m_dialog->GetBrowser());
        m_dialog->GetBrowser()->ProcessWindowEvent(event);
    }
    // Waits until the dialog, the toolkit and the window manager all agree on
    // full screen being `on`. The toolkit's flag turns at the switch and each
    // answer of the window manager sets it again when it arrives, so a switch
    // made before the answer to the previous one is in could be undone by it.
    bool SettlesInFullScreen(bool on) {
        return RunUntil([&] {
            return m_dialog->IsInFullScreen() == on && m_dialog->IsFullScreen() == on &&
                   v7test::WindowManagerShowsFullScreen(*m_dialog) == on;
        });
    }

    v7test::TempDir m_folder;
    CSorbityDlg* m_dialog = nullptr;
    std::vector<wxString> m_loaded;
    std::vector<wxString> m_errors;
};

TEST_F(ViewerDialog, PageUrlEscapesWhatWouldNotNameTheFile) {
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"/pub/lecture.htm", "file:///pub/lecture.htm"},
        {"/pub/my talk #1.htm", "file:///pub/my%20talk%20%231.htm"},
        {"/pub/100% sure.htm", "file:///pub/100%25%20sure.htm"},
        {u8"/pub/Übung.htm", "file:///pub/%c3%9cbung.htm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSorbityDlg::PageUrl(wxString::FromUTF8(c.path)), c.url);
    }
}

TEST_F(ViewerDialog, LoadsThePageWhateverItsNameHolds) {
    const struct {
        const char* name;
        const char* title;
    } cases[] = {
        {"lecture.htm", "Lecture page"},
        {"my talk #1.htm", "Talk one"},
        {"100% sure.htm", "Percent page"},
        {u8"Übung ñ.htm", "Letters page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_loaded.clear();
        const std::string path = m_folder.Write(c.name, PageText(c.title));
        Open(path);
        EXPECT_EQ(m_dialog->GetTitle().utf8_string(), c.name);
        // The page's script may name it just after the loaded event.
        EXPECT_TRUE(RunUntil([&] { return m_dialog->GetBrowser()->GetCurrentTitle().utf8_string() == c.title; },
                             20000))
            << m_dialog->GetBrowser()->GetCurrentTitle();
        EXPECT_TRUE(m_errors.empty()) << m_errors.front();
        // The window manager places and sizes the new window a moment later;
        // the page fills what it is given.
        EXPECT_TRUE(RunUntil([&] { return m_dialog->GetBrowser()->GetSize() == m_dialog->GetClientSize(); }))
            << m_dialog->GetBrowser()->GetSize().x << " x " << m_dialog->GetBrowser()->GetSize().y << " in "
            << m_dialog->GetClientSize().x << " x " << m_dialog->GetClientSize().y;
        m_dialog->Destroy();
        m_dialog = nullptr;
        Settle();
    }
}

TEST_F(ViewerDialog, EscapeOnlyLeavesFullScreenAndNeverCloses) {
    Open(m_folder.Write("lecture.htm", PageText("Lecture page")));
    Press(WXK_ESCAPE);
    Settle();
    EXPECT_FALSE(m_dialog->IsInFullScreen());
    EXPECT_TRUE(m_dialog->IsShown());
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(m_dialog));

    // F11 switches on its release, and goes on to the page.
    Press(WXK_F11);
    Settle();
    EXPECT_FALSE(m_dialog->IsInFullScreen());
    Release(WXK_F11);
    Settle();
    EXPECT_TRUE(m_dialog->IsInFullScreen());
    ASSERT_TRUE(SettlesInFullScreen(true)) << "the window manager did not show the viewer full screen";

    // Two Escapes before the first is handled leave full screen once.
    Press(WXK_ESCAPE);
    Release(WXK_ESCAPE);
    Press(WXK_ESCAPE);
    Release(WXK_ESCAPE);
    Settle();
    EXPECT_FALSE(m_dialog->IsInFullScreen());
    EXPECT_TRUE(SettlesInFullScreen(false)) << "the window manager kept the viewer full screen";
    EXPECT_TRUE(m_dialog->IsShown());

    Release(WXK_F11);
    Release(WXK_F11);
    Settle();
    EXPECT_FALSE(m_dialog->IsInFullScreen()) << "F11 twice is full screen and back";
    EXPECT_TRUE(SettlesInFullScreen(false)) << "the window manager kept the viewer full screen";
}

TEST_F(ViewerDialog, ClosingDestroysTheWindow) {
    Open(m_folder.Write("lecture.htm", PageText("Lecture page")));
    EXPECT_TRUE(m_dialog->Close());
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(m_dialog));
    m_dialog = nullptr;
    Settle();
}

}  // namespace
}  // namespace sorbity_test
