#include "updater_app.h"

#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/process/child_program.h"
#include "single_instance/single_checker.h"
#include "updater_services.h"
#include "updater_startup.h"
#include "v7_common/assert_logger.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"
#include "v7_common/trace_log.h"
#include "v7_common/wx_message_box.h"

wxIMPLEMENT_APP_NO_MAIN(UpdaterApp);

namespace {
// The run's status; the toolkit ends an OnInit that returns false with -1.
int g_nStatus = kUpdaterOk;
}  // namespace

int main(int argc, char** argv) {
    // What the updater creates in the profile (downloads, the server list) is
    // the user's alone; the program folder's files and folders get their modes
    // explicitly, and the programs it starts again begin with the user's mask.
    v7::platform::SetStartedProgramUmask(::umask(077));
    v7::InstallReleaseAssertionLogger();
    // The toolkit's status is not the program's: the run sets g_nStatus.
    (void)wxEntry(argc, argv);
    return g_nStatus;
}

UpdaterApp::~UpdaterApp() { DestroySingleChecker(&m_pChecker); }

bool UpdaterApp::OnInit() {
    // Deliberately not wxApp::OnInit: the options are the updater's own, and
    // anything else on the command line is ignored, not refused.
    v7::common::StartTraceLog("updater");
    static CWxMessageBox s_messageBox;
    SetMessageBox(&s_messageBox);

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i].utf8_string());

    const std::string programDir = v7::common::GetProgramDir();
    const UpdaterFolders folders{programDir, GetPellinord7ProfileDir()};
    CUpdaterServices services(*this, m_locale, m_pChecker, programDir, folders.strProfileDir);
    // The run's end is told through g_nStatus and the program's exit.
    (void)RunUpdaterStartup(args, folders, services, &g_nStatus);

    // The name is given up here rather than with the application object: the
    // toolkit frees the checker's sockets only while it still cleans up.
    DestroySingleChecker(&m_pChecker);
    SetMessageBox(nullptr);
    // Every road ends here: there is no event loop to run. The status says how
    // the run went (main returns it).
    return false;
}
