#include "updater_app.h"

#include <string>
#include <vector>

#include "single_instance/single_checker.h"
#include "updater_services.h"
#include "updater_startup.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"
#include "v7_common/wx_message_box.h"

wxIMPLEMENT_APP(UpdaterApp);

UpdaterApp::~UpdaterApp() { DestroySingleChecker(&m_pChecker); }

bool UpdaterApp::OnInit() {
    // Deliberately not wxApp::OnInit: the options are the updater's own, and
    // anything else on the command line is ignored, not refused.
    static CWxMessageBox s_messageBox;
    SetMessageBox(&s_messageBox);

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i].utf8_string());

    const std::string programDir = v7::common::GetProgramDir();
    const UpdaterFolders folders{programDir, GetPellinord7ProfileDir()};
    CUpdaterServices services(*this, m_locale, m_pChecker, programDir, folders.strProfileDir);
    (void)RunUpdaterStartup(args, folders, services);

    // The name is given up here rather than with the application object: the
    // toolkit frees the checker's sockets only while it still cleans up.
    DestroySingleChecker(&m_pChecker);
    SetMessageBox(nullptr);
    // Every road ends here, with the same status: there is no event loop to run.
    return false;
}
