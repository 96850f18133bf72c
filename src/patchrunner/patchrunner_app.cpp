#include "patchrunner_app.h"

#include <wx/config.h>
#include <wx/utils.h>

#include <string>
#include <vector>

#include "patchrunner_run.h"
#include "platform/process/process_list.h"
#include "platform/process/program_launcher.h"
#include "single_instance/single_checker.h"
#include "v7_common/assert_logger.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"
#include "v7_common/trace_log.h"
#include "v7_common/wx_message_box.h"

wxIMPLEMENT_APP_NO_MAIN(PatchrunnerApp);

namespace {
// The pass's status; the toolkit ends an OnInit that returns false with -1.
int g_nStatus = 0;
}  // namespace

int main(int argc, char** argv) {
    v7::InstallReleaseAssertionLogger();
    // The toolkit's status is not the program's: the run sets g_nStatus.
    (void)wxEntry(argc, argv);
    return g_nStatus;
}

PatchrunnerApp::~PatchrunnerApp() { DestroySingleChecker(&m_pChecker); }

bool PatchrunnerApp::OnInit() {
    v7::common::StartTraceLog("patchrunner");
    // Silent: patchrunner has no window for a later copy to bring forward.
    m_pChecker = CreateSingleChecker("PATCHRUNNER");
    if (m_pChecker->Check(this, true)) return false;

    static CWxMessageBox s_messageBox;
    SetMessageBox(&s_messageBox);

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i].utf8_string());
    const PatchrunnerOptions options = ParsePatchrunnerOptions(args);

    v7::platform::CSystemProcessTable processes;
    v7::platform::CProgramLauncher launcher;
    PatchrunnerContext context;
    context.strProgramDir = v7::common::GetProgramDir();
    context.strPatchDir = GetPellinord7ProfileDir() + "/patch";
    context.pProcesses = &processes;
    context.pLauncher = &launcher;
    context.fnSleep = [](int millis) { wxMilliSleep(static_cast<unsigned long>(millis)); };
    context.nWaitLimitMillis = LoadPatchrunnerWaitLimit(context.strProgramDir);
    m_nStatus = RunPatchrunner(options, context);
    g_nStatus = m_nStatus;
    SetMessageBox(nullptr);
    // Given up here rather than with the application object: the toolkit
    // frees the checker's sockets only while it still cleans up.
    DestroySingleChecker(&m_pChecker);
    // OnInit returning false ends the program without an event loop.
    return false;
}

int PatchrunnerApp::OnExit() {
    delete wxConfigBase::Set(nullptr);
    return m_nStatus;
}
