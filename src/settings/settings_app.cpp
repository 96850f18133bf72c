#include "settings_app.h"

#include <wx/image.h>
#include <wx/log.h>

#include <string>
#include <vector>

#include "platform/core/debug_trace.h"
#include "settings_dialog.h"
#include "settings_startup.h"
#include "v7_common/assert_logger.h"
#include "v7_common/checked_catalogue.h"
#include "v7_common/program_dir.h"
#include "v7_common/trace_log.h"
#include "v7_common/wx_message_box.h"

wxIMPLEMENT_APP(SettingsApp);

namespace {

CWxMessageBox g_messageBox;

}  // namespace

bool SettingsApp::OnInit() {
    // Deliberately not wxApp::OnInit: the switches are found inside the joined
    // command line, and the toolkit's own parser would refuse them.
    v7::InstallReleaseAssertionLogger();
    v7::common::StartTraceLog("settings");
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i].utf8_str());
    const SettingsCommandLine commandLine = ReadSettingsCommandLine(JoinArguments(arguments));
    m_bHeadless = commandLine.bHeadless;
    m_bNoScheduler = commandLine.bNoScheduler;
    // A headless run has nobody to answer a box: its messages go to the trace
    // (the configuration library's presenter without one) and the toolkit's
    // log to standard error.
    if (m_bHeadless) {
        delete wxLog::SetActiveTarget(new wxLogStderr);
    } else {
        SetMessageBox(&g_messageBox);
    }

    if (!m_bHeadless) {
        bool localeReady;
        {
            wxLogNull quiet;
            localeReady = m_locale.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
        }
        if (localeReady) {
            // Without a catalogue the program speaks English, which is no error.
            (void)v7::common::LoadProgramCatalogue(v7::common::GetProgramDir(), "settings");
        } else {
            v7::platform::DebugTrace("Initialize wxLocale Failed.");
        }
        m_pChecker = MakeSettingsInstanceCheck();
        if (m_pChecker->AnotherIsRunning(this)) return false;
    }

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    if (!InitSettings(commandLine, CurrentSettingsLocations())) return false;

    CSettingsDialog* dialog = CreateSettingsDialog();
    FillDefaultPaths(*dialog);
    m_nModalResult = dialog->ShowModal();
    delete dialog;
    ReleaseSettingsConfigs();
    return true;
}

int SettingsApp::OnRun() {
    // The dialog has already ended; a main loop without windows would never end.
    if (!wxTopLevelWindows.empty()) wxApp::OnRun();
    return m_nModalResult;
}

int SettingsApp::OnExit() {
    SetMessageBox(nullptr);
    delete wxLog::SetActiveTarget(nullptr);
    m_pChecker.reset();
    wxApp::OnExit();
    return 0;
}
