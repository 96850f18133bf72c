#include "sorbity_app.h"

#include "sorbity_dlg.h"
#include "sorbity_page.h"
#include "platform/core/log.h"
#include "v7_common/assert_logger.h"
#include "v7_common/trace_log.h"

#include <wx/filename.h>
#include <wx/strconv.h>
#include <wx/webview.h>

#include <vector>

namespace {

// Arguments are UTF-8 as everywhere on this system; bytes that are not fall
// back to the locale's reading rather than being lost.
wxString ArgumentText(const char* argument) {
    const wxString text = wxString::FromUTF8(argument);
    if (!text.empty() || argument[0] == '\0') return text;
    return wxString(argument, wxConvLibc);
}

}  // namespace

bool CSorbityApp::OnInit() {
    // Deliberately not wxApp::OnInit: the viewer has no options of its own and
    // must not refuse a page whose name looks like one.
    v7::common::StartTraceLog("sorbity");
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
        V7_LOG_ERROR("sorbity", "this system has no web view to show pages with");
        return false;
    }
    auto* dialog = new CSorbityDlg(m_strPage);
    dialog->Start();
    // The program ends when its dialog has gone.
    return true;
}

int RunSorbity(int argc, char** argv) {
    std::vector<wxString> args;
    for (int i = 1; i < argc; ++i) args.push_back(ArgumentText(argv[i]));

    // The running executable, whatever name this copy was given.
    const wxFileName program(sorbity::ExecutablePath());
    const wxString page = sorbity::PagePathInProgramFolder(
        sorbity::PageNameFromArguments(args, program.GetFullPath()), program.GetPath());
    if (!sorbity::IsShowablePage(page)) {
        V7_LOG_ERROR("sorbity", "no page to show at %s", static_cast<const char*>(page.utf8_str()));
        return 1;
    }
    v7::InstallReleaseAssertionLogger();
    wxApp::SetInstance(new CSorbityApp(page));
    return wxEntry(argc, argv);
}
