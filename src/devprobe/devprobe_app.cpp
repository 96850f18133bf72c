#include "devprobe_app.h"

#include <wx/image.h>
#include <wx/log.h>

#include "config/message_box.h"
#include "device_test.h"
#include "devprobedlg.h"
#include "platform/debug_trace.h"
#include "single_instance/single_checker.h"
#include "v7_common/assert_logger.h"
#include "v7_common/program_dir.h"
#include "v7_common/wx_message_box.h"

wxIMPLEMENT_APP(DevprobeApp);

namespace {

CWxMessageBox g_messageBox;

}  // namespace

DevprobeApp::DevprobeApp() = default;

DevprobeApp::~DevprobeApp() { DestroySingleChecker(&m_pChecker); }

bool DevprobeApp::OnInit() {
    // Deliberately not wxApp::OnInit: the program takes no arguments.
    v7::InstallReleaseAssertionLogger();
    SetMessageBox(&g_messageBox);

    bool localeReady;
    {
        wxLogNull quiet;
        m_pLocale = std::make_unique<wxLocale>();
        localeReady = m_pLocale->Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    }
    if (localeReady) {
        wxLocale::AddCatalogLookupPathPrefix(wxString::FromUTF8(v7::common::GetProgramDir() + "/lang"));
        wxLogNull quiet;  // no catalogue for the language: the English texts
        m_pLocale->AddCatalog("devprobe");
    } else {
        v7::platform::DebugTrace("Initialize wxLocale FALSE!!!");
    }

    m_pChecker = CreateSingleChecker("DEVPROBE");
    if (m_pChecker->Check(this, false)) return false;

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    auto* wizard = new devprobedlg(nullptr, ID_DEVPROBEDLG, _("Meetingdesk A/V Test"), wxDefaultPosition,
                                   wxSize(400, 300), devprobedlg::kStyle, std::make_unique<CDeviceTest>());
    m_nResult = wizard->ShowModal();
    wizard->Destroy();
    return true;
}

int DevprobeApp::OnRun() {
    // The loop ends once the destroyed wizard, the only top-level window, is gone.
    if (!wxTopLevelWindows.empty()) wxApp::OnRun();
    return m_nResult;
}

int DevprobeApp::OnExit() {
    SetMessageBox(nullptr);
    wxApp::OnExit();
    return m_nResult;
}
