#include "app/lumra_player_app.h"

#include <wx/image.h>
#include <wx/log.h>

#include <cstdlib>
#include <vector>

#include "account/ui/login_dialog_ui.h"
#include "app/lumora_player_frame.h"
#include "app/navigator_chapter_source.h"
#include "util/player_ids.h"
#include "document/extract_files_thread.h"
#include "document/main_frame_helper.h"
#include "document/work_dir.h"
#include "media/codec/ffmpeg_log.h"
#include "media/render/video_render_factory.h"
#include "net/http/http_curl.h"
#include "playback/video_encoder_kind.h"
#include "trim/video_trim_dialog.h"
#include "util/lms_session.h"
#include "util/player_log.h"
#include "v7_common/checked_catalogue.h"
#include "v7_common/program_dir.h"
#include "v7_common/wx_message_box.h"

wxIMPLEMENT_APP(LumraPlayerApp);

namespace {

// The boxes of the libraries and of ShowMessage.
CWxMessageBox g_messageBox;
NavigatorChapterSource g_chapterSource;
VideoTrimming g_trimming;

}  // namespace

LumraPlayerApp::LumraPlayerApp() {
    // GDK makes itself ready for OpenGL contexts of its own as it opens the display,
    // loading the system's GL driver (on a screen without a graphics card Mesa's
    // software rasteriser and its compiler, some 50 MiB). The player draws nothing
    // through GDK's OpenGL: its renderers make their GLX contexts themselves. GDK is
    // told to leave OpenGL alone unless the user's environment says otherwise.
    setenv("GDK_GL", "disable", 0);
}

bool LumraPlayerApp::OnInit() {
    // Deliberately not wxApp::OnInit: the command line is the frame's (MainFrameHelper).
    // The libraries' trace lines go into the player's own log.
    player::StartLog();
    v7::media::RouteFfmpegLog();
    SetMessageBox(&g_messageBox);

    // A failure here shows when a request is made.
    m_bHttpReady = HttpCurl::GlobalInit();

    bool localeReady;
    {
        wxLogNull quiet;
        m_pLocale = std::make_unique<wxLocale>();
        localeReady = m_pLocale->Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    }
    if (localeReady) {
        wxLogNull quiet;  // no catalogue for the language: the English texts
        // Without a catalogue the program speaks English, which is no error.
        (void)v7::common::LoadProgramCatalogue(v7::common::GetProgramDir(), "player");
        m_strLocaleName = m_pLocale->GetCanonicalName();
    }

    // A publication to the server logs the author in through the login dialog.
    InstallLoginDialogUi();
    // What a player that was killed left in the profile goes before this one makes its own.
    // The number of folders removed is only for the tests.
    (void)player::RemoveStaleWorkDirs();

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    // The frame reads the arguments after the program: a recording to open, an LMS session.
    std::vector<wxString> arguments;
    for (int index = 1; index < argc; ++index) arguments.push_back(argv[index]);
    LumoraPlayerFrame::SetCommandLine(std::move(arguments));
    m_pMainFrame =
        new LumoraPlayerFrame(nullptr, ID_LUMORAPLAYERFRAME, _("Fiddlenark Player"),
                              wxDefaultPosition, wxSize(600, 500), LumoraPlayerFrame::kStyle);
    if (!m_pMainFrame || !m_pMainFrame->GetHandle()) return false;
    m_pMainFrame->SetChapterSource(&g_chapterSource);
    m_pMainFrame->SetTrimming(&g_trimming);
    player::SetMainFrameHandler(m_pMainFrame);
    // The render manager's hidden parking window is a top-level window too, and would
    // keep the event loop running after the frame is gone.
    m_pMainFrame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == m_pMainFrame) {
            // A recording still being unpacked posts to the frame: it ends before the frame goes.
            player::StopAllExtractions();
            player::SetMainFrameHandler(nullptr);
            m_pMainFrame = nullptr;
            CallAfter([this] { ExitMainLoop(); });
        }
        event.Skip();
    });

    m_bRenderManager = true;
    // Without the manager each window draws on its own thread, as before there was one.
    (void)StartVideoRenderManager(3);
    m_pMainFrame->EnsureSettings();
    m_pMainFrame->Show(true);
    return true;
}

int LumraPlayerApp::OnExit() {
    if (m_bHttpReady) HttpCurl::GlobalCleanup();
    m_bHttpReady = false;
    if (m_bRenderManager) ReleaseVideoRenderManager();
    m_bRenderManager = false;
    delete wxLog::SetActiveTarget(nullptr);
    SetMessageBox(nullptr);
    wxApp::OnExit();
    return 0;
}

bool LumraPlayerApp::IsLmsSession() const { return ::IsLmsSession(); }
void LumraPlayerApp::SetLmsSession(bool session) { ::SetLmsSession(session); }
wxString LumraPlayerApp::GetLmsSessionPath() const { return ::GetLmsSessionPath(); }
void LumraPlayerApp::SetLmsSessionPath(const wxString& path) { ::SetLmsSessionPath(path); }
int LumraPlayerApp::GetVideoEncoderKind() const { return ::GetVideoEncoderKind(); }
void LumraPlayerApp::SetVideoEncoderKind(int kind) { ::SetVideoEncoderKind(kind); }
