#include "quizcraft_app.h"

#include "platform/core/debug_trace.h"
#include "quizcraft_images.h"
#include "quizcraft_startup.h"
#include "v7_common/assert_logger.h"
#include "v7_common/checked_catalogue.h"
#include "v7_common/trace_log.h"

#include <wx/config.h>
#include <wx/image.h>
#include <wx/log.h>

#include <vector>

wxIMPLEMENT_APP(QuizcraftApp);

bool QuizcraftApp::OnInit() {
    v7::InstallReleaseAssertionLogger();
    v7::common::StartTraceLog("quizcraft");
    // Deliberately not wxApp::OnInit: the program has no options of its own
    // beyond the one file, and must not refuse a path that looks like one.
    bool localeReady;
    {
        // A language the system cannot set is reported to the developer only;
        // the program then runs with its English texts.
        wxLogNull quiet;
        localeReady = m_locale.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    }
    if (localeReady) {
        // Without a catalogue the program speaks English, which is no error.
        (void)v7::common::LoadProgramCatalogue(QuizcraftProgramFolder().utf8_string(), "quizcraft");
    } else {
        v7::platform::DebugTrace("Initialize wxLocale Failed.");
    }

    std::vector<wxString> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    StartQuizcraft(args, std::make_unique<DialogPrompts>());
    return true;
}

int QuizcraftApp::OnExit() {
    delete wxConfigBase::Set(nullptr);
    wxApp::OnExit();
    return 0;
}
