/*
 * Runs the toolkit's event loop by hand for the popup tests and turns its assertions into test
 * failures. An environment registered at static initialization installs a handler that appends to
 * one list shared by the whole process. The fixture empties that list before each test and reports
 * what is left in it afterwards, so a test that expects an assertion has to take it out itself.
 * The helpers pump events on the calling thread, and windows appear, close and get deleted only
 * while they do.
 */
#include "popup_test_env.h"

#include <wx/app.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "popups/flywindow.h"
#include "popups/log_engine.h"
#include "v7_common/program_dir.h"
#include "wx_test_app.h"
#include "test_paths.h"

namespace popup_test {

namespace {

// Takes the place of the toolkit's own assertion dialog, so the test runs on. An assertion without
// a message is recorded by its condition, such as "x > 0".
void RecordAssertion(const wxString& file, int line, const wxString& function,
                     const wxString& condition, const wxString& message) {
    (void)file;
    (void)line;
    (void)function;
    Assertions().push_back(message.empty() ? condition.utf8_string() : message.utf8_string());
}

class PopupEnvironment : public v7test::WxTestAppEnvironment {
public:
    PopupEnvironment() : WxTestAppEnvironment({"meetingdesk_popup_tests", true}) {}

protected:
    void Started() override {
        v7::common::SetProgramDir(v7test::ProgramDir());
        wxSetAssertHandler(&RecordAssertion);
    }
};

[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PopupEnvironment);

}  // namespace

// A local static is built on first use, so the list exists however early an assertion comes.
std::vector<std::string>& Assertions() {
    static std::vector<std::string> s_assertions;
    return s_assertions;
}

// The swap hands over the entries and leaves the shared list empty in one step.
std::vector<std::string> TakeAssertions() {
    std::vector<std::string> taken;
    taken.swap(Assertions());
    return taken;
}

// The loop tests the time last, so even 0 milliseconds gives one full pass.
void RunEvents(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (std::chrono::steady_clock::now() < until);
}

bool RunEventsUntil(const std::function<bool()>& done, int limitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    }
    return true;
}

// `opened` is asked after the menu has closed again, so it must remember that the menu came up,
// not tell whether it is up now. An open menu holds the call, which can therefore outlast
// `limitMs`.
bool RightClickUntilOpened(wxWindow* target, const std::function<bool()>& opened, int limitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!opened() && std::chrono::steady_clock::now() < until) {
        wxMouseEvent right(wxEVT_RIGHT_DOWN);
        right.SetEventObject(target);
        // Returns once the menu has closed, or at once when it could not come up.
        target->GetEventHandler()->ProcessEvent(right);
        if (!opened()) RunEvents(250);
    }
    return opened();
}

std::string ScreenshotPath(const std::string& name) {
    ::mkdir(v7test::ScreenshotDir().c_str(), 0777);
    return v7test::ScreenshotDir() + "/" + name + ".png";
}

void PopupTest::SetUp() { TakeAssertions(); }

void PopupTest::TearDown() {
    // Destroy on a top-level window only queues the deletion; the event run that follows carries
    // it out. Assertions are taken after that, so those raised by destructors count too.
    for (wxWindow* window : wxTopLevelWindows) window->Destroy();
    RunEvents(20);
    m_frames.clear();
    EXPECT_TRUE(wxTopLevelWindows.empty()) << "windows left over";
    const std::vector<std::string> left = TakeAssertions();
    for (const std::string& text : left) ADD_FAILURE() << "unexpected assertion: " << text;
}

wxFrame* PopupTest::MakeParent() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main", wxPoint(50, 50), wxSize(400, 300));
    frame->Show(true);
    // The toolkit owns the frame; the list holds plain pointers, which TearDown drops once the
    // windows are gone.
    m_frames.push_back(frame);
    RunEvents(10);
    return frame;
}

int ShownFakeDialogs() {
    int shown = 0;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxFakeDialog*>(window);
        // Adds 1 for a shown fake dialog and 0 for a hidden one or a window of another kind.
        shown += dialog != nullptr && dialog->IsShown();
    }
    return shown;
}

std::string LogText() {
    HxLogFlush();
    // A log that cannot be opened gives an empty string, not an error.
    std::ifstream in(HxLogEngine::Instance().GetFilePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace popup_test
