#include "devprobe_app.h"

#include <wx/image.h>
#include <wx/log.h>

#include <cstdlib>
#include <cstring>

#include "config/message_box.h"
#include "device_test.h"
#include "devprobedlg.h"
#include "media/capture/capture_nodes.h"
#include "media/codec/ffmpeg_log.h"
#include "media/render/video_render_manager.h"
#include "platform/core/debug_trace.h"
#include "single_instance/single_checker.h"
#include "v7_common/assert_logger.h"
#include "v7_common/checked_catalogue.h"
#include "v7_common/program_dir.h"
#include "v7_common/trace_log.h"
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
    v7::common::StartTraceLog("devprobe");
    v7::media::RouteFfmpegLog();
    SetMessageBox(&g_messageBox);

    bool localeReady;
    {
        wxLogNull quiet;
        m_pLocale = std::make_unique<wxLocale>();
        localeReady = m_pLocale->Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    }
    if (localeReady) {
        wxLogNull quiet;  // no catalogue for the language: the English texts
        (void)v7::common::LoadProgramCatalogue(v7::common::GetProgramDir(), "devprobe");
    } else {
        v7::platform::DebugTrace("Initialize wxLocale FALSE!!!");
    }

    m_pChecker = CreateSingleChecker("DEVPROBE");
    if (m_pChecker->Check(this, false)) return false;

    // A machine without a camera (CI) lists the engine's test pattern camera,
    // as V7_AUDIO_BACKEND=file gives it sound devices.
    if (const char* testCamera = std::getenv("V7_TEST_CAMERA");
        testCamera && std::strcmp(testCamera, "1") == 0) {
        v7::media::SetTestCameraEnabled(true);
    }

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    auto* wizard =
        new devprobedlg(nullptr, ID_DEVPROBEDLG, _("Meetingdesk A/V Test"), wxDefaultPosition,
                        wxSize(400, 300), devprobedlg::kStyle, std::make_unique<CDeviceTest>());
    m_nResult = wizard->ShowModal();
    // The media engine's render manager keeps a hidden frame of its own for the
    // life of the process, so the loop is ended by the wizard's deletion rather
    // than by the last window's.
    wizard->Bind(wxEVT_DESTROY, [this, wizard](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == wizard) CallAfter([this] { ExitMainLoop(); });
        event.Skip();
    });
    wizard->Destroy();
    return true;
}

int DevprobeApp::OnRun() {
    wxApp::OnRun();
    return m_nResult;
}

int DevprobeApp::OnExit() {
    // The render manager lives as long as a reference to it: its renderers'
    // drawing threads are stopped here, before the toolkit deletes the
    // remaining windows (its parking frame among them).
    while (CVideoRenderManagerImp* manager = CVideoRenderManagerImp::Current()) {
        if (manager->Release() == 0) delete manager;
    }
    SetMessageBox(nullptr);
    wxApp::OnExit();
    return m_nResult;
}
