#include "meetingdesk_app.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/link.h>
#include <wx/log.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "logic/core/conf_config.h"
#include "frame/dialogs/exit_dialog.h"
#include "frame/dialogs/frame_dialogs.h"
#include "popups/fly_message_box.h"
#include "frame/main_frame.h"
#include "frame/meetingdesk_startup.h"
#include "net/http/http_curl.h"
#include "platform/files/instance_lock.h"
#include "platform/net/local_address.h"
#include "platform/core/timer_period.h"
#include "logic/ptz/ptz_config_store.h"
#include "popups/log_engine.h"
#include "popups/program_folder.h"
#include "v7_common/assert_logger.h"
#include "v7_common/checked_catalogue.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"
#include "v7_common/wx_message_box.h"

wxIMPLEMENT_APP_NO_MAIN(MeetingdeskApp);
// The PTZ settings dialog and the attendance report panel are created by their class names
// only: keep them in the program.
wxFORCE_LINK_MODULE(ptz_config_dialog);
wxFORCE_LINK_MODULE(sign_in_table);

namespace {

constexpr char kSource[] = "./meetingdesk";
int g_nTimerPeriod = 0;  // 0: none begun

}  // namespace

bool EndOtherInstance(int holderPid) {
    if (v7::platform::EndOtherCopy(static_cast<pid_t>(holderPid))) return true;
    const wxFileName exe(wxString::FromUTF8(v7::common::GetProgramDir()), wxT("meetingdesk"));
    HxLogWrite(kHxLogDetail, kSource, __LINE__, "无法结束进程[%s]",
               exe.GetFullName().utf8_string().c_str());
    return false;
}

MeetingdeskApp::MeetingdeskApp() { wxHandleFatalExceptions(true); }

MeetingdeskApp::~MeetingdeskApp() = default;

bool MeetingdeskApp::OnInit() {
    static CWxMessageBox s_messageBox;
    SetMessageBox(&s_messageBox);

    // 1. No toolkit log windows or boxes; the libraries' lines go into the
    // day's log among the client's own (the engine is the process's log sink).
    wxLog::EnableLogging(false);
    HxLogTakeLibraryLines();
    // 2. The catalogue.
    if (m_locale.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT)) {
        // Without a catalogue the program speaks its own language, which is no error.
        (void)v7::common::LoadProgramCatalogue(GetProgramFolder().utf8_string(), "meetingdesk");
    }
    // 3. One copy per user.
    m_pChecker = std::make_unique<v7::platform::CInstanceLock>("MEETINGDESK");
    if (m_pChecker->IsAnotherRunning()) {
        const int answer = ShowFlyMessageBoxModal(
            true, 10, ID_FLY_YES, nullptr,
            wxGetTranslation(wxString::FromUTF8("检查到有会议程序正在运行! 是否终止它？")),
            wxGetTranslation(wxT("Information")), wxYES_NO);
        if (answer != ID_FLY_YES) {
            m_pChecker.reset();
            SetMessageBox(nullptr);
            return false;
        }
        EndOtherInstance(m_pChecker->GetHolderPid());
        // The lock is free now: take it, so that a third start finds this copy.
        m_pChecker = std::make_unique<v7::platform::CInstanceLock>("MEETINGDESK");
    }
    // 4. and 5.
    g_nTimerPeriod = v7::platform::BeginTimerPeriod();
    wxInitAllImageHandlers();
    if (!HttpCurl::GlobalInit())
        HxLogWrite(4, kSource, __LINE__, "%s",
                   "libcurl did not initialise: the next transfer tries again");
    // 6. The conference parameters.
    const wxString path = argc > 1 ? argv[1] : wxString();
    if (!LoadSessionCfg(path)) {
        ReleaseResources();
        return false;
    }
    // 7. general.ini and the wizard.
    if (!LoadGeneralCfg(wxString())) {
        ReleaseResources();
        return false;
    }
    // 8. to 10. The first log line.
    meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
    const std::string user = meetingdesk_startup::MakeLogUserText(session.GetClientDisplayName(),
                                                                  v7::platform::GetLocalAddress());
    // Reading the parameters handed their log server to the log.
    HxLogInit(HxLogGetServerHost().c_str(), HxLogGetServerPort(), user.c_str());
    // 11. and 12.: their messages have told the user already.
    (void)LoadVersionCfg(wxString());
    (void)LoadRecordCfg(wxString());
    // 13. The main frame.
    auto* frame = new CMainFrame();
    // The frame adds the room's title to the prefix itself.
    if (!frame->Create(nullptr, wxID_ANY, CMainFrame::BaseTitle(), wxDefaultPosition,
                       wxSize(800, 600), wxDEFAULT_FRAME_STYLE | wxMAXIMIZE | wxTAB_TRAVERSAL)) {
        delete frame;
        ReleaseResources();
        return false;
    }
    m_pMainFrame = frame;
    frame->SetDialogs(std::make_unique<MeetingdeskFrameDialogs>());
    // The frame's close asks through the exit dialog, whose choices the frame carries out.
    InstallExitDialog();
    frame->Show();
    frame->Maximize();
    SetTopWindow(frame);
    frame->StartConference(false, 0);
    HxLogEngine::Instance().StartTimer();
    return true;
}

int MeetingdeskApp::OnExit() {
    // The process ends without running static destructors: the PTZ settings
    // store is saved here or not at all.
    PtzConfigStore::ReleaseInstance();
    HxLogFlush();
    ReleaseResources();
    std::fflush(nullptr);
    ::_exit(0);
}

void MeetingdeskApp::ReleaseResources() {
    m_pChecker.reset();
    meetingdesk::ConfigHolder::Release();
    HttpCurl::GlobalCleanup();
    if (g_nTimerPeriod != 0) {
        v7::platform::EndTimerPeriod(g_nTimerPeriod);
        g_nTimerPeriod = 0;
    }
}

void MeetingdeskApp::OnFatalException() {
    meetingdesk_startup::ArmCrashDeadline(meetingdesk_startup::kCrashArchiveSeconds);
    HxLogWriteCrash(kSource, __LINE__, "Exit1: 程序崩溃");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    meetingdesk_startup::WriteCrashArchive(GetPellinord7ProfileDir() + "/Dump", local);
}

bool MeetingdeskApp::OnExceptionInMainLoop() {
    OnFatalException();
    return false;
}

void MeetingdeskApp::OnUnhandledException() { OnFatalException(); }

int MeetingdeskApp::FilterEvent(wxEvent& event) {
    if (FilterKeyForFrame(m_pMainFrame, event)) return Event_Processed;
    return Event_Skip;
}

bool MeetingdeskApp::LoadSessionCfg(const wxString& path) {
    return meetingdesk_startup::LoadSessionCfg(path);
}

bool MeetingdeskApp::LoadGeneralCfg(const wxString& path) {
    return meetingdesk_startup::LoadGeneralCfg(path, v7::common::GetProgramDir());
}

bool MeetingdeskApp::LoadVersionCfg(const wxString& path) {
    return meetingdesk_startup::LoadVersionCfg(path);
}

bool MeetingdeskApp::LoadRecordCfg(const wxString& path) {
    return meetingdesk_startup::LoadRecordCfg(path);
}

int main(int argc, char** argv) {
    // A failed assertion is a line in the trace, never a box: the code goes on
    // with its fallback values.
    v7::InstallAssertionLogger();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
