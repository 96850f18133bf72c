/*
 * Brings up an X screen and the toolkit before the first test, and holds the helpers the window
 * tests share. The toolkit's failed checks are collected in a list that a test can take, and the
 * scripted logic records whether the settings file existed when the devices stopped. Waiting is
 * done by running the event loop between checks, so these helpers belong on the GUI thread.
 */
#include "window_test_env.h"

#include <sys/stat.h>
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "child_process.h"
#include "config/config_paths.h"
#include "test_paths.h"
#include "v7_common/profile_dir.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace devprobe_test {

namespace {

std::vector<std::string> g_assertions;  // GUI thread only

// The condition as written in the source, without the quotes the toolkit's checks add.
void RecordAssertion(const wxString&, int, const wxString&, const wxString& condition,
                     const wxString&) {
    std::string text = condition.utf8_string();
    // The length check keeps a text that is one lone quote from counting as both the opening and
    // the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    g_assertions.push_back(text);
}

class WizardEnvironment : public v7test::WxTestAppEnvironment {
public:
    WizardEnvironment() : WxTestAppEnvironment({"devprobe_window_tests", true}) {}

protected:
    // Replaces the toolkit's own handling of a failed check, so the failure is noted and the test
    // runs on.
    void Started() override { wxSetAssertHandler(&RecordAssertion); }
};

// The screen first: environments end in reverse order, so the toolkit lets go
// of the display before the screen goes.
[[maybe_unused]] auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager()));
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WizardEnvironment);

}  // namespace

int DeviceScript::Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call ? 1 : 0;
    return n;
}

void ScriptedDeviceLogic::StopDevices() {
    Note("StopDevices");
    struct stat info {};
    m_script->settingsFileAtStop = ::stat(GeneralIniPath().c_str(), &info) == 0;
}

Wizard::Wizard(std::shared_ptr<DeviceScript> script, bool show) : m_script(std::move(script)) {
    // Uses the member, because the parameter has been moved from. The logic gets a share of the
    // script, so a test can read the notes while the dialog lives.
    m_pDialog = new devprobedlg(nullptr, ID_DEVPROBEDLG, _("Meetingdesk A/V Test"),
                                wxDefaultPosition, wxSize(400, 300), devprobedlg::kStyle,
                                std::make_unique<ScriptedDeviceLogic>(m_script));
    if (show) {
        m_pDialog->Show();
        Settle(m_pDialog);
    }
}

Wizard::~Wizard() {
    m_pDialog->Destroy();
    // Runs the deletion that Destroy put off, so the next test starts without this window.
    wxTheApp->ProcessIdle();
}

std::string GeneralIniPath() { return ProfileConfigPath("general.ini"); }

std::string ReadGeneralIni() { return v7test::ReadFileText(GeneralIniPath()); }

void WriteGeneralIni(const std::string& text) {
    ::mkdir(GetPellinord7ProfileDir().c_str(), 0700);
    ::mkdir((GetPellinord7ProfileDir() + "/config").c_str(), 0700);
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // dialog reads it.
    std::ofstream(GeneralIniPath(), std::ios::binary | std::ios::trunc) << text;
}

void RemoveProfileConfig() {
    std::system(("rm -rf '" + GetPellinord7ProfileDir() + "/config'").c_str());
}

bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) {
    return v7test::WaitFor(
        [&] {
            wxTheApp->Yield(true);
            return ready();
        },
        timeoutMs);
}

void Settle(wxWindow* window) {
    window->Update();
    WaitUntil([window] { return window->IsShownOnScreen(); }, 2000);
    v7test::RunEvents(50);
}

std::vector<std::string> TakeAssertions() {
    std::vector<std::string> taken;
    // Hands over the list and leaves it empty, so a later call returns only what was noted since.
    taken.swap(g_assertions);
    return taken;
}

std::string ArtifactPath(const std::string& name) {
    const std::string folder = v7test::ArtifactDir("devprobe");
    std::system(("mkdir -p '" + folder + "'").c_str());
    return folder + "/" + name;
}

}  // namespace devprobe_test
