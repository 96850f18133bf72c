/*
 * Connects the frame's model to the mediator: the constructor fills a table of numbered commands
 * and registers the model under kFrameModelId, and the destructor takes it out again. Commands
 * that come in through DoCooperation are run from that table. Most of the other operations and
 * notifications take no action here and give a fixed answer where they return something. The file
 * also holds short accessors to the shared mediator, state and configuration objects, and the
 * functions that word the local video's size and bit rate.
 */
#include "ui_logic_layer/frame_model.h"

#include <wx/intl.h>

#include <chrono>
#include <thread>

#include "core/conf_config.h"
#include "core/message_args.h"
#include "session_info_wnd.h"
#include "ui_logic_layer/audio_initializer.h"
#include "ui_logic_layer/conf_command_distributor.h"
#include "ui_logic_layer/conf_command_helper.h"
#include "ui_logic_layer/conf_state_holder.h"
#include "ui_logic_layer/conf_ui_model_mediator.h"
#include "ui_logic_layer/frame_presentation.h"
#include "ui_logic_layer/video_device_loader.h"
#include "iframe_view.h"
#include "util/client_utils.h"
#include "util/log_engine.h"

// Each definition reserves a new event type number while the program starts. The number can differ
// between builds, so handlers must bind to the name, and the definition may stand in one source
// file only.
wxDEFINE_EVENT(EVT_CHANNEL_LOST, wxCommandEvent);
wxDEFINE_EVENT(EVT_FRAME_APP_BAR, wxCommandEvent);

namespace {

constexpr char kSource[] = "./ui_logic_layer/frame_model";

// The accessors ask the singleton anew on every call and keep no pointer, so a controller or
// command object that the mediator exchanges is picked up at the next use.
ConfUIModelMediator* Mediator() { return ConfUIModelMediator::Instance(); }
IConferenceController* Controller() { return Mediator()->GetController(); }
IConferenceCommand* Command() { return Mediator()->GetCommand(); }
IConferenceMedia* Media() { return Mediator()->GetMedia(); }
IConferenceRecorder* Recorder() { return Mediator()->GetRecorder(); }
ConfStateHolder* State() { return ConfStateHolder::Instance(); }
meetingdesk::CSessionConfig& Session() { return meetingdesk::ConfigHolder::Instance()->GetSession(); }
meetingdesk::CGeneralConfig& General() { return meetingdesk::ConfigHolder::Instance()->GetGeneral(); }

// Conference parameters the session config has no member for; a missing key
// (or a file not read) gives the default.
bool SessionFlag(const wxString& key) {
    // The variable starts at the same default that is passed to the read, and the read's own
    // result is not looked at. The two helpers below work in the same way.
    bool value = false;
    Session().ReadBool(key, &value, false);
    return value;
}

wxString SessionText(const wxString& key) {
    wxString value;
    Session().ReadString(key, &value, wxString());
    return value;
}

double SessionReal(const wxString& key, double def) {
    // Starts at the caller's default, not at zero, so the result is def even if the read leaves
    // the variable untouched.
    double value = def;
    Session().ReadDouble(key, &value, def);
    return value;
}

void SendToModel(int modelId, int command, int value) {
    // The arguments live on this function's stack, so a receiving model must not keep the pointer
    // after ForwardToModel returns.
    AbsCmdArgs args(command, value);
    Mediator()->ForwardToModel(modelId, &args);
}

// The UTF-8 buffer is a temporary that lasts until the end of this statement, long enough for the
// call but not to be stored. Passing it through "%s" keeps a percent sign in the text from being
// read as a format.
void ReportError(const wxString& text) { SessionInfoError("%s", text.utf8_str().data()); }

// A null user gives an empty name, so callers need no check of their own.
wxString DisplayName(const std::shared_ptr<IUser>& user) {
    wxString name;
    if (user) user->GetDisplayName(name);
    return name;
}

}  // namespace

wxString BitRateText(int kbps) {
    // The match is exact, with no rounding to a near rate: 512 gives "512", 1024 gives "1M", and a
    // value not listed, such as 500, gives "Auto". Only the text for 0 goes through the
    // translation catalogue.
    switch (kbps) {
        case 0: return wxGetTranslation("auto");
        case 32: case 64: case 96: case 128: case 192: case 256: case 384: case 512: case 768:
            return wxString::Format("%d", kbps);
        case 1024: return "1M";
        case 1228: return "1.2M";
        case 1538: return "1.5M";
        case 2048: return "2M";
        default: return "Auto";
    }
}

wxString SelfVideoInfoText(int width, int height, int kbps) {
    // From 1024 up the rate text already ends in "M", so only "bps" follows. 640 x 480 at 512
    // gives "640x480 512kbps", and 1280 x 720 at 2048 gives "1280x720 2Mbps". A new rate in
    // BitRateText has to keep to this split at 1023.
    return wxString::Format("%dx%d ", width, height) + BitRateText(kbps) + (kbps <= 1023 ? "kbps" : "bps");
}

// ---- construction -------------------------------------------------------------

FrameModel::FrameModel() {
    // Pairs command numbers with the handlers that DoCooperation runs. The numbers are a contract
    // with the senders, so changing one here means changing it there too.
    m_cooperation.Add(10, this, &FrameModel::DistributeCommandCmd);
    m_cooperation.Add(12, this, &FrameModel::ReopenSecondVideoCmd);
    m_cooperation.Add(13, this, &FrameModel::ButtonStateCmd);
    m_cooperation.Add(22, this, &FrameModel::NotifyCommandValue);
    // Registered last, so the command table is complete before the mediator can pass anything to
    // this model.
    Mediator()->RegisterModel(kFrameModelId, this);
}

FrameModel::~FrameModel() {
    // Done before the wait below: the mediator must not keep a pointer to a model that is going
    // away, least of all for as long as a second.
    Mediator()->UnregisterModel(kFrameModelId, this);
    if (m_pRepairStatus && m_pRepairStatus->m_bStarted) {
        // The repairer is not joined: wait a second at most for it to finish.
        for (int step = 0; step < 10 && !m_pRepairStatus->m_bFinished; ++step)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// ---- IViewModel / AbsViewModel ---------------------------------------------------

void FrameModel::Detach() {}
void FrameModel::ExecuteCommand(ICmdArgs* /*args*/) {}
void FrameModel::DoCooperation(ICmdArgs* args) { m_cooperation.Run(args); }
// Only kind 1 is claimed, and the value plays no part: kind 1 gives true with any value, kind 0 or
// 2 gives false.
bool FrameModel::CheckCapability(int kind, int /*value*/) { return kind == 1; }
void FrameModel::OnModeChanged(int /*mode*/) {}
void FrameModel::OnUsersStateChanged(int /*unused*/) {}
void FrameModel::OnPresenterChanged(int /*userId*/, bool /*gained*/) {}
void FrameModel::UpdateButtonState(int /*index*/, int /*state*/) {}

// ---- the model's own operations ---------------------------------------------------

void FrameModel::SetPresentation(FramePresentation* presentation) { m_pPresentation = presentation; }
// Command 10 takes the same path as a direct ExecuteCommand call, so both ways in behave alike.
void FrameModel::DistributeCommandCmd(ICmdArgs* args) { ExecuteCommand(args); }
void FrameModel::ReopenSecondVideoCmd(ICmdArgs* /*args*/) {}
void FrameModel::ButtonStateCmd(ICmdArgs* /*args*/) {}
bool FrameModel::EnableLocalAudio(bool /*on*/) { return false; }
bool FrameModel::EnableLocalVideo(bool /*on*/) { return false; }
bool FrameModel::SetSpeakerOn(bool /*on*/) { return false; }
bool FrameModel::SetSpeakerVolume(int /*volume*/) { return false; }
bool FrameModel::SetMicVolume(int /*volume*/) { return false; }
bool FrameModel::SetAudioLevel(int /*value*/) { return false; }
bool FrameModel::ShowAudioDeviceSettings() { return false; }
bool FrameModel::ShowVideoDeviceSettings(void* /*parentWindow*/) { return false; }
bool FrameModel::OpenSharedDocument(const wxString& /*path*/) { return false; }
bool FrameModel::ShareOtherApplication() { return false; }
bool FrameModel::CloseAppShare() { return false; }
bool FrameModel::StartRegionShare(bool /*windowMode*/) { return false; }
bool FrameModel::UpdateShareCapture(bool /*fullWidth*/, const wxRect& /*rect*/, bool /*fit*/) { return false; }
void FrameModel::StartControllerShare() {}
void FrameModel::StopControllerShare() {}
bool FrameModel::ChangeViewVideo(int32_t /*size*/) { return false; }
bool FrameModel::LeaveConference() { return false; }
bool FrameModel::ToggleAttention() { return false; }
bool FrameModel::SendHostCommand0() { return false; }
bool FrameModel::TransferHost(int /*userId*/) { return false; }
bool FrameModel::DisableLocalVideo() { return false; }
bool FrameModel::DisableLocalAudio() { return false; }
bool FrameModel::ChangeCaptureSize(int32_t /*size*/, int /*layout*/) { return false; }
bool FrameModel::AnswerInvitation(int /*value*/, int /*kind*/) { return false; }
bool FrameModel::Record(int /*action*/) { return false; }
bool FrameModel::ShowNameTag(int /*on*/, int /*b*/, int /*c*/, int /*d*/) { return false; }
// True for every value, even while IsRepairPending would say true; the wait for a running repair
// belongs to the destructor.
bool FrameModel::CanClose(int /*value*/) { return true; }
void FrameModel::RelayNtf(int /*kind*/, int /*value*/, bool /*flag*/) {}
void FrameModel::SpeakerChangedNtf(int /*userId*/, bool /*speaking*/) {}
void FrameModel::HandUpStatusChangedNtf(int /*userId*/, bool /*raised*/) {}
void FrameModel::ModeratorChangedNtf(int /*userId*/, bool /*gained*/) {}
void FrameModel::ChannelConnectionNtf(const ConnectionParaAdvisor& /*channel*/) {}
bool FrameModel::EnterConferenceNtf(const EnterConferenceMsgArg* /*record*/) { return false; }
void FrameModel::DisconnectedNtf(int /*channel*/) {}
void FrameModel::ExitConferenceNtf(int /*reason*/) {}
void FrameModel::InviteToPresenterNtf() {}
void FrameModel::InviteSpeakerNtf() {}
void FrameModel::ParticipantEnterNtf(int /*userId*/) {}
void FrameModel::ParticipantExitNtf(int /*userId*/) {}
void FrameModel::AudioMeterNtf(int /*level*/) {}
void FrameModel::ParticipantCheckNtf(int /*userId*/, const wxString& /*name*/, bool /*checkedIn*/) {}
void FrameModel::AudioDeviceNtf(int /*kind*/, int /*value*/) {}
void FrameModel::GetNetworkInfo(int32_t* /*a*/, int32_t* /*b*/, int32_t* /*c*/, int32_t* /*d*/, int32_t* /*e*/,
                                int32_t* /*f*/, int32_t* /*g*/) {}
void FrameModel::EnableStartingAppShareNtf(bool /*allowed*/) {}

// ---- helpers -----------------------------------------------------------------

void FrameModel::NotifyCommandValue(ICmdArgs* /*args*/) {}
void FrameModel::ShowNotice(int /*kind*/, const wxString& /*text*/) {}
void FrameModel::OnMulticastState(const tag_MulticastConnInfo& /*state*/) {}
void FrameModel::OnRemoteAudioState(int /*userId*/, bool /*on*/) {}
bool FrameModel::InitAudio() { return false; }
bool FrameModel::InitVideo() { return false; }
void FrameModel::RefreshDeviceCommands() {}
bool FrameModel::SetRecorderAudio(bool /*on*/) { return true; }
void FrameModel::EnableButton30(bool /*flag*/) {}
void FrameModel::CheckButton31(bool /*flag*/) {}
void FrameModel::EnableButton32ForUser(int /*userId*/, bool /*flag*/) {}
void FrameModel::UpdateSelfVideoInfo() {}
void FrameModel::ApplyCaptureSize(int /*width*/, int /*height*/) {}
void FrameModel::FitCaptureSize(wxRect& /*rect*/, int& /*width*/, int& /*height*/) {}
// A constant rectangle at the origin, independent of the real window's size and position.
wxRect FrameModel::GetVideoRect() { return wxRect(0, 0, 800, 600); }
void FrameModel::ShowMappedCommand(int /*messageId*/) {}
bool FrameModel::IsAppBarKind1() { return false; }
void FrameModel::RebuildCaptureSizeMenu() {}
void FrameModel::OnConferenceRestart() {}
bool FrameModel::IsFollowLayout() { return true; }
void FrameModel::ApplyShareOwnerMode(int /*kind*/) {}
void FrameModel::OnOpenFileResult(const wxString& /*path*/, bool /*ok*/) {}
bool FrameModel::OpenSharedDocumentNow(const wxString& /*path*/) { return false; }
bool FrameModel::OpenSecondVideo(const wxString& /*path*/) { return false; }
void FrameModel::OnRecordingSaved() {}
void FrameModel::OnRecordRepairDone(int /*code*/) {}
// The status object may be absent, and the pointer is tested first, so no status counts as nothing
// pending.
bool FrameModel::IsRepairPending() const { return m_pRepairStatus && m_pRepairStatus->m_bPending; }
// Copies both parts into the caller's strings, overwriting what they held. The result is true even
// when both are empty, so a caller has to look at the strings to learn whether a recording has
// been named.
bool FrameModel::GetRecordingPath(wxString& folder, wxString& name) const {
    folder = m_strRecordingFolder;
    name = m_strRecordingFileName;
    return true;
}
bool FrameModel::QueryRecorderState() { return true; }
void FrameModel::StartRecordRepair() {}
void FrameModel::CloseShareViewOfFrame() {}
bool FrameModel::IsOwnAppShareOn() { return false; }
