// A small program with a frame that keeps a single instance, for the tests.
// It reports on standard output, one line each: "first" or "second" after the
// check (a second copy then ends with status 3), "iconized" when its frame is
// minimised, "active iconized=N" when its frame is activated.
//   single_instance_probe [--instance NAME] [--quiet] [--iconize] [--go-file PATH]
// With --go-file it reports "ready" and checks only once PATH exists, so that
// copies started one after another check at the same moment.
//   single_instance_probe --poke SOCKET TOPIC   prints delivered, refused or unreachable
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <csignal>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "single_instance/checker_client.h"
#include "single_instance/single_checker.h"

namespace {

int g_nSecondCopy = 0;                   // set to 3 when the check found another copy
volatile std::sig_atomic_t g_bQuit = 0;  // set by SIGTERM: close the frame and end normally

void Report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

class ProbeApp : public wxApp {
public:
    bool OnInit() override {
        std::string name = "PROBE";
        bool quiet = false;
        bool iconize = false;
        std::string goFile;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i].utf8_string();
            if (arg == "--instance" && i + 1 < argc) name = argv[++i].utf8_string();
            if (arg == "--quiet") quiet = true;
            if (arg == "--iconize") iconize = true;
            if (arg == "--go-file" && i + 1 < argc) goFile = argv[++i].utf8_string();
        }
        if (!goFile.empty()) {
            Report("ready");
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (::access(goFile.c_str(), F_OK) != 0 &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        m_pChecker = CreateSingleChecker(name);
        if (m_pChecker->Check(this, quiet)) {
            Report("second");
            g_nSecondCopy = 3;
            return false;
        }
        auto* frame = new wxFrame(nullptr, wxID_ANY, "probe", wxDefaultPosition, wxSize(300, 200));
        frame->Bind(wxEVT_ICONIZE, [frame](wxIconizeEvent& event) {
            if (frame->IsIconized()) Report("iconized");
            event.Skip();
        });
        frame->Bind(wxEVT_ACTIVATE, [frame](wxActivateEvent& event) {
            if (event.GetActive())
                Report(frame->IsIconized() ? "active iconized=1" : "active iconized=0");
            event.Skip();
        });
        // SIGTERM ends the program the ordinary way, so that its clean-up
        // (and the leak check of the sanitizer build) runs.
        std::signal(SIGTERM, [](int) { g_bQuit = 1; });
        m_quitTimer.Bind(wxEVT_TIMER, [frame](wxTimerEvent&) {
            if (g_bQuit != 0) frame->Destroy();
        });
        m_quitTimer.Start(50);
        SetTopWindow(frame);
        frame->Show();
        if (iconize) frame->Iconize(true);
        Report("first");
        return true;
    }
    int OnExit() override {
        m_quitTimer.Stop();
        DestroySingleChecker(&m_pChecker);
        return wxApp::OnExit();
    }
    // OnExit is not called when OnInit fails; the destructor always is.
    ~ProbeApp() override { DestroySingleChecker(&m_pChecker); }

private:
    IVelSingleChecker* m_pChecker = nullptr;
    wxTimer m_quitTimer;
};

wxDECLARE_APP(ProbeApp);
wxIMPLEMENT_APP_NO_MAIN(ProbeApp);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--poke") == 0) {
        const auto result = v7::single_instance::CCheckerClient(3000).Poke(argv[2], argv[3]);
        Report(result == v7::single_instance::PokeResult::Delivered ? "delivered"
               : result == v7::single_instance::PokeResult::Refused ? "refused"
                                                                    : "unreachable");
        return 0;
    }
    const int status = wxEntry(argc, argv);
    return g_nSecondCopy != 0 ? g_nSecondCopy : status;
}
