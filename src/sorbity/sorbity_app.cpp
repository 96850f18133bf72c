#include "sorbity_app.h"

#include "sorbity_dlg.h"
#include "sorbity_page.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/webview.h>

#include <cstdio>
#include <vector>

wxIMPLEMENT_APP(CSorbityApp);

bool CSorbityApp::OnInit() {
    // Deliberately not wxApp::OnInit: the viewer has no options of its own and
    // must not refuse a page whose name looks like one.
    std::vector<wxString> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);

    // The running executable, whatever name this copy was given.
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    const wxString page = sorbity::PagePathInProgramFolder(
        sorbity::PageNameFromArguments(args, program.GetFullPath()), program.GetPath());
    if (!sorbity::IsShowablePage(page)) {
        std::fprintf(stderr, "%s: no page to show at %s\n",
                     static_cast<const char*>(program.GetFullName().utf8_str()),
                     static_cast<const char*>(page.utf8_str()));
        return true;  // OnRun ends the program without a window
    }
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
        std::fprintf(stderr, "Sorbity: this system has no web view to show pages with\n");
        return true;
    }

    auto* dialog = new CSorbityDlg(page);
    dialog->Start();
    m_bShowing = true;
    return true;
}

int CSorbityApp::OnRun() {
    if (!m_bShowing) return 1;
    // The program ends when its dialog has gone.
    return wxApp::OnRun();
}
