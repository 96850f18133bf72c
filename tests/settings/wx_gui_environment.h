#pragma once
// A real wxWidgets application on the X display (Xvfb under scripts/test) for
// the dialog tests, with a home folder of its own so that the process's
// profile folder lies under a temporary folder.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace settings_test {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class WxGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the dialog tests need an X display (scripts/test gives Xvfb)";
        char pattern[] = "/tmp/v7-settings-home-XXXXXX";
        m_strHome = ::mkdtemp(pattern);
        ::setenv("HOME", m_strHome.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        wxApp::SetInstance(new TestApp);
        static int argc = 1;
        static char arg0[] = "settings_window_tests";
        static char* argv[] = {arg0, nullptr};
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxImage::AddHandler(new wxXPMHandler);
        wxImage::AddHandler(new wxPNGHandler);
    }
    void TearDown() override {
        wxTheApp->OnExit();
        wxEntryCleanup();
        std::system(("rm -rf '" + m_strHome + "'").c_str());
    }

private:
    std::string m_strHome;
};

inline void RunEvents(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    } while (std::chrono::steady_clock::now() < until);
}

}  // namespace settings_test
