/*
 * Drives the main frame's part of a conference: user actions become engine calls, and engine
 * notifications become shared state, button updates and messages. Calls go out through the
 * controller, command, media and recorder interfaces that the mediator supplies; answers come back
 * through the Ntf and On methods, and what the user sees passes through m_pPresentation.
 * ConfStateHolder and the session and general configs carry the state shared with the other
 * models, so a method usually updates them before it refreshes buttons. The presentation is
 * missing after Detach, and the methods that draw on it test for that.
 */
#include "logic/mouse_keyboard_accepter.h"
#include "logic/frame_model.h"

#include <wx/intl.h>

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstring>

#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "logic/core/engine_text.h"
#include "logic/core/message_args.h"
#include "popups/fly_message_box.h"
#include "platform/core/text_encoding.h"
#include "popups/session_log.h"
#include "logic/audio_initializer.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_mode_state.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_presentation.h"
#include "logic/screen_share.h"
#include "logic/video_device_loader.h"
#include "logic/video_panel_model.h"
#include "logic/iframe_view.h"
#include "logic/client_utils.h"
#include "popups/log_engine.h"

wxDEFINE_EVENT(EVT_CHANNEL_LOST, wxCommandEvent);
wxDEFINE_EVENT(EVT_FRAME_APP_BAR, wxCommandEvent);

namespace {

constexpr char kSource[] = "./ui_logic_layer/frame_model";

// A blocking box answers itself with OK after this long, so that a run that
// nobody watches goes on.
constexpr int kBoxAnswersItselfSeconds = 30;

// The engine interfaces are fetched anew at the point of use and may be null, so a call through
// one is preceded by a test. The mediator and the state holder are used without one.
ConfUIModelMediator* Mediator() { return ConfUIModelMediator::Instance(); }
IConferenceController* Controller() { return Mediator()->GetController(); }
IConferenceCommand* Command() { return Mediator()->GetCommand(); }
IConferenceMedia* Media() { return Mediator()->GetMedia(); }
IConferenceRecorder* Recorder() { return Mediator()->GetRecorder(); }
ConfStateHolder* State() { return ConfStateHolder::Instance(); }
meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}
meetingdesk::CGeneralConfig& General() {
    return meetingdesk::ConfigHolder::Instance()->GetGeneral();
}

// Conference parameters the session config has no member for; a missing key
// (or a file not read) gives the default.
bool SessionFlag(const wxString& key) {
    bool value = false;
    Session().ReadBool(key, &value, false);
    return value;
}

double SessionReal(const wxString& key, double def) {
    double value = def;
    Session().ReadDouble(key, &value, def);
    return value;
}

void SendToModel(int modelId, int command, int value) {
    // The arguments live on this stack frame, so the receiving model may use them during the call
    // but must not keep the pointer.
    AbsCmdArgs args(command, value);
    Mediator()->ForwardToModel(modelId, &args);
}

// The text goes in as an argument and not as the format, so a percent sign in a file path is
// printed as it is.
void ReportError(const wxString& text) { SessionInfoError("%s", text.utf8_str().data()); }

// The engine's device record: kind, identifier and name, each text cut to 511
// characters and zero-terminated.
DeviceInfoRecord MakeDeviceRecord(uint16_t kind, const wxString& id, const wxString& name) {
    DeviceInfoRecord record = AudioInitializer::MakeRecord(id, name);
    record.kind = kind;
    return record;
}

wxString DisplayName(const std::shared_ptr<IUser>& user) {
    wxString name;
    // A missing user gives an empty name, which lets the notices be put together without a test of
    // their own.
    if (user) user->GetDisplayName(name);
    return name;
}

}  // namespace

// Labels a bit rate given in kbps. The listed steps up to 768 print as plain numbers and those
// from 1024 on as megabits, so 1228 reads 1.2M. A rate between the steps, such as 500, falls
// through to the default and reads Auto.
wxString BitRateText(int kbps) {
    switch (kbps) {
        case 0:
            return wxGetTranslation("auto");
        case 32:
        case 64:
        case 96:
        case 128:
        case 192:
        case 256:
        case 384:
        case 512:
        case 768:
            return wxString::Format("%d", kbps);
        case 1024:
            return "1M";
        case 1228:
            return "1.2M";
        case 1538:
            return "1.5M";
        case 2048:
            return "2M";
        default:
            return "Auto";
    }
}

wxString SelfVideoInfoText(int width, int height, int kbps) {
    // The unit is split between the two parts: 512 gives "512" and "kbps", while 1024 gives "1M"
    // and "bps". A 640 by 480 picture at 512 therefore reads "640x480 512kbps", and 1280 by 720 at
    // 1024 reads "1280x720 1Mbps".
    return wxString::Format("%dx%d ", width, height) + BitRateText(kbps) +
           (kbps <= 1023 ? "kbps" : "bps");
}

// ---- construction -------------------------------------------------------------

FrameModel::FrameModel() {
    // These numbers are the cooperation commands that DoCooperation hands to a handler. Command 10
    // goes on into ExecuteCommand, which switches on the same number and applies a user's video
    // parameters.
    m_cooperation.Add(10, this, &FrameModel::DistributeCommandCmd);
    m_cooperation.Add(12, this, &FrameModel::ReopenSecondVideoCmd);
    m_cooperation.Add(13, this, &FrameModel::ButtonStateCmd);
    m_cooperation.Add(22, this, &FrameModel::NotifyCommandValue);
    // Registration comes last, once the handlers are in place, because the mediator can route
    // commands to this model from here on.
    Mediator()->RegisterModel(kFrameModelId, this);
}

FrameModel::~FrameModel() {
    // The repairer reports through the mediator's receiver: it ends first.
    StopRecordRepair();
    Mediator()->UnregisterModel(kFrameModelId, this);
}

// ---- IViewModel / AbsViewModel ---------------------------------------------------

void FrameModel::Detach() {
    m_strSharedDocumentPath.clear();
    m_strSecondVideoPath.clear();
    UpdateButtonState(0, 3);
    ConfStateHolder* state = State();
    state->m_nHandUpState = 3;
    if (m_pPresentation && state->IsAppShareOn() &&
        state->GetAppShareUserId() == m_pPresentation->GetSelfId())
        m_pPresentation->CloseShareView();
    state->SetAppShareUserId(0);
    state->SetAppShareOn(false);
    m_pPresentation = nullptr;
    m_strRecordingFileName.clear();
    m_bShareAfterPresenter = false;
}

// Handles commands 9 and 10 and ignores other numbers. The layout is refreshed after a mode change
// has been applied, so that it is built from the new mode.
void FrameModel::ExecuteCommand(ICmdArgs* args) {
    if (args == nullptr) return;
    ConfCommandDistributor distributor;
    switch (args->GetCommand()) {
        case 9:
            distributor.ChangeConfMode(args);
            if (m_pPresentation) m_pPresentation->RefreshLayout();
            break;
        case 10:
            distributor.ApplyUserVideoParams(args);
            break;
        default:
            break;
    }
}

void FrameModel::DoCooperation(ICmdArgs* args) { m_cooperation.Run(args); }

bool FrameModel::CheckCapability(int kind, int /*value*/) { return kind == 1; }

// Brings the frame in line with a new conference mode. An own application share ends with the mode
// it was started in, so it is closed before the menu and the buttons are set for the new one.
void FrameModel::OnModeChanged(int mode) {
    if (!m_pPresentation) return;
    if (IsOwnAppShareOn()) CloseShareViewOfFrame();
    m_pPresentation->UpdateHostControlMenu(mode);
    ConfStateHolder* state = State();
    // Buttons 3 and 2 are set in two steps: 3 removes the check mark while the medium is being
    // sent, then 5 or 4 enables or disables the button by whether the device runs.
    if (state->IsMicOn()) UpdateButtonState(3, 3);
    UpdateButtonState(3, state->IsAudioDeviceStarted() ? 5 : 4);
    if (state->IsVideoSendOn()) UpdateButtonState(2, 3);
    UpdateButtonState(2, state->IsVideoDeviceStarted() ? 5 : 4);
    ShowNotice(3, _("Switched to ") + GetConfModeName(mode));
    RelayNtf(26, mode, false);
}

// Recomputes the role-dependent buttons from the own user's present roles. In mode 3 the host role
// decides button 1 and the presenter role button 24. In the other modes a speaker or a host gets
// button 1, but button 24 needs the speaking role: a silent host ends with state 6 on button 1 and
// state 4 on button 24.
void FrameModel::OnUsersStateChanged(int /*unused*/) {
    std::shared_ptr<IUser> self = GetSelf();
    if (State()->GetConfMode() == 3) {
        UpdateButtonState(1, self->IsHost() ? 6 : 7);
        UpdateButtonState(24, self->IsPresenter() ? 5 : 4);
    } else {
        if (self->IsSpeaking() || self->IsHost()) {
            UpdateButtonState(1, 6);
            UpdateButtonState(24, self->IsSpeaking() ? 5 : 4);
        } else {
            UpdateButtonState(1, 7);
            UpdateButtonState(24, 4);
        }
        if (self->IsHost()) {
            UpdateButtonState(5, 6);
            // m_nAttentionState doubles as a button state. A 2 sets the check mark of button 5,
            // while a 1, which stands for a request still waiting, goes to SetCommandState.
            UpdateButtonState(5, State()->m_nAttentionState);
        } else {
            UpdateButtonState(5, 7);
        }
    }
    if (m_pPresentation) m_pPresentation->SendParticipantSummary();
}

// Separates another user's change, which is just announced, from the own loss and the own gain,
// which change what this client may share. The presentation and the pipe are told at the end in
// the three cases alike.
void FrameModel::OnPresenterChanged(int userId, bool gained) {
    if (!m_pPresentation) return;
    ConfStateHolder* state = State();
    const bool self = userId == GetSelfId();
    if (!self) {
        std::shared_ptr<IUser> user = GetUser(userId);
        if (gained && user->IsValid())
            ShowNotice(
                1,
                DisplayName(user) +
                    _(" is the Presenter, all participants will follow his/her presentation and layout"));
    } else if (!gained) {
        m_pPresentation->OnLosePresenter();
        // The second video goes with the presenter role: the misc panel gets command 14, as it
        // does when the own user stops speaking or the conference ends.
        if (state->IsSecondVideoOn() && state->IsSecondVideoFlag())
            SendToModel(kMiscPanelModelId, 14, 0);
    } else {
        // The flag stays up across the layout work and a share that starts from here. No path
        // between this line and the reset at the end returns early, so it cannot stay set.
        state->SetPresenterChanging(true);
        m_pPresentation->OnGainPresenter();
        ShowNotice(
            1,
            DisplayName(GetSelf()) +
                _(" is the Presenter, all participants will follow your presentation and layout"));
        if (m_bShareAfterPresenter) {
            // Cleared before the retry, because ShareOtherApplication sets the flag again when it
            // still has to request the role, and clearing it afterwards would lose that request.
            m_bShareAfterPresenter = false;
            ShareOtherApplication();
        }
    }
    // The presentation may have gone while the share started.
    if (m_pPresentation) m_pPresentation->OnPresenterChanged(userId, gained);
    state->SetPresenterChanging(false);
    RelayNtf(14, userId, gained);
}

// The state number picks the setter: 2 and 3 set and remove the check mark, 6 and 7 switch the
// tool on and off, and the rest, with 4 for disabled and 5 for enabled, go to SetCommandState. A
// button that needs both a check mark and an enabled state takes two calls. With a presentation
// there, a call also refreshes the own video's info text, which asks the engine for rate and size
// while the camera runs.
void FrameModel::UpdateButtonState(int index, int state) {
    if (!m_pPresentation) return;
    if (state == 2 || state == 3)
        m_pPresentation->SetCheckState(index, state);
    else if (state == 6 || state == 7)
        m_pPresentation->UpdateToolState(index, state == 6);
    else
        m_pPresentation->SetCommandState(index, state);
    UpdateSelfVideoInfo();
}

// ---- the model's own operations ---------------------------------------------------

void FrameModel::SetPresentation(FramePresentation* presentation) {
    m_pPresentation = presentation;
}
void FrameModel::DistributeCommandCmd(ICmdArgs* args) { ExecuteCommand(args); }
void FrameModel::ReopenSecondVideoCmd(ICmdArgs* args) {
    const auto* value = dynamic_cast<const AbsCmdArgs*>(args);
    // The path is the one OpenSecondVideo stored last. Detach clears it, so nothing is reopened in
    // a later conference.
    if (value && value->GetValue() == 0 && !m_strSecondVideoPath.empty())
        OpenSecondVideo(m_strSecondVideoPath);
}
void FrameModel::ButtonStateCmd(ICmdArgs* args) {
    using TwoValues = TAbsCmdArgs<std::tuple<int, int>>;
    // A command carrying other argument types fails the cast and is ignored.
    if (const auto* values = dynamic_cast<const TwoValues*>(args))
        UpdateButtonState(values->Get<0>(), values->Get<1>());
}
// Switches the sending of the microphone in the places that track it: shared state, conference,
// media engine, a running recording and the video panel. Interfaces that are missing are skipped,
// so the result is true even without an engine. The wish is stored first, and EnterConferenceNtf
// applies it again once audio has been initialised.
bool FrameModel::EnableLocalAudio(bool on) {
    State()->SetMicOn(on);
    if (IConferenceCommand* command = Command()) command->SetLocalAudio(on ? 1 : 0, 1);
    if (IConferenceMedia* media = Media()) media->EnableLocalAudio(on ? 1 : 0);
    if (m_bRecording) SetRecorderAudio(on);
    SendToModel(kVideoPanelModelId, 18, on ? 1 : 0);
    return true;
}
bool FrameModel::EnableLocalVideo(bool on) {
    ConfStateHolder* state = State();
    state->SetVideoSendOn(on);
    // The stored wish and what is sent can differ: with on requested but GetUserFlag(-1) false,
    // the state says on while the panel and the conference get 0.
    const bool send = on && state->GetUserFlag(-1);
    TAbsCmdArgs<std::tuple<int, int>> args(19, send ? 1 : 0, 1);
    Mediator()->ForwardToModel(kVideoPanelModelId, &args);
    if (IConferenceCommand* command = Command()) command->SetLocalVideo(0, send ? 1 : 0, 1);
    return true;
}
bool FrameModel::SetSpeakerOn(bool on) {
    IConferenceMedia* media = Media();
    if (media == nullptr) return false;
    // The sign is taken from the low 16 bits of the answer, so 65535 becomes -1 and counts as a
    // failure. The stored state changes just on success, which keeps it equal to what the speaker
    // does.
    const int16_t result = static_cast<int16_t>(media->SetSpeakerMute(on ? 0 : 1));
    if (result < 0) return false;
    State()->SetSpeakerOn(on);
    return true;
}

bool FrameModel::SetSpeakerVolume(int volume) {
    IConferenceMedia* media = Media();
    // The cast turns a negative volume into a huge number, -1 becoming 4294967295, so one
    // comparison rejects both sides of the range 0 to 100. SetMicVolume uses the same test.
    if (media == nullptr || static_cast<unsigned>(volume) > 100u) return false;
    return media->SetSpeakerVolume(volume) >= 0;
}

bool FrameModel::SetMicVolume(int volume) {
    IConferenceMedia* media = Media();
    if (media == nullptr || static_cast<unsigned>(volume) > 100u) return false;
    return media->SetMicVolume(volume) >= 0;
}

bool FrameModel::SetAudioLevel(int value) {
    IConferenceMedia* media = Media();
    return media != nullptr && media->SetAudioLevel(0, value) >= 0;
}

bool FrameModel::ShowAudioDeviceSettings() {
    IConferenceMedia* media = Media();
    if (media == nullptr) return false;
    meetingdesk::CGeneralConfig& general = General();
    // Kind 0 marks an audio device; the camera's dialog below passes 1. The record names the
    // device from the general config, which need not be one that is running.
    const DeviceInfoRecord record =
        MakeDeviceRecord(0, general.GetAudioCaptureDeviceId(), general.GetAudioCaptureDeviceName());
    return media->ShowAudioDeviceSettings(&record) >= 0;
}

bool FrameModel::ShowVideoDeviceSettings(void* parentWindow) {
    IConferenceMedia* media = Media();
    if (media == nullptr) return false;
    meetingdesk::CGeneralConfig& general = General();
    const DeviceInfoRecord record =
        MakeDeviceRecord(1, general.GetVideoCaptureDeviceId(), general.GetVideoCaptureDeviceName());
    return media->ShowVideoDeviceSettings(0, &record, parentWindow) >= 0;
}

// Sharing a document needs the presenter role. A presenter goes straight to OpenSharedDocumentNow;
// another user requests the role, and the timer tries the same call later. True on that second
// path therefore means that the request went out, not that the document is open, and a failure
// after the delay is reported by OpenSharedDocumentNow.
bool FrameModel::OpenSharedDocument(const wxString& path) {
    if (GetSelf()->IsPresenter()) return OpenSharedDocumentNow(path);
    if (!RequestPresenter()) {
        ReportError(_("Failed to open app share"));
        return false;
    }
    // The document opens once the presenter role has had time to arrive; a
    // model gone by then opens nothing.
    std::weak_ptr<FrameModel*> alive = m_pAlive;
    auto* timer = new OpenFileCmdTimer(
        [alive](const wxString& document) {
            if (std::shared_ptr<FrameModel*> model = alive.lock())
                (*model)->OpenSharedDocumentNow(document);
        },
        path);
    timer->StartOnce();
    return true;
}

bool FrameModel::ShareOtherApplication() {
    // An empty path is how EnableStartingAppShareNtf tells another application from a document, so
    // one left by an earlier document share has to go before the engine is asked.
    m_strSharedDocumentPath.clear();
    if (GetSelf()->IsPresenter()) {
        IConferenceCommand* command = Command();
        if (command == nullptr || command->OpenAppShare() < 0) {
            ShowFlyMessageBox(nullptr, _("Failed to open app share"), _("Information"),
                              wxOK | wxCENTRE);
            return false;
        }
        return true;
    }
    // The role arrives by way of OnPresenterChanged, which calls this method a second time; the
    // presenter branch above then opens the share.
    if (RequestPresenter()) {
        // The share starts when the presenter role arrives.
        m_bShareAfterPresenter = true;
        return true;
    }
    ShowFlyMessageBox(nullptr, _("Failed to open app share"), _("Information"), wxOK | wxCENTRE);
    return false;
}

// Ends the application share in the engine and in the shared state. Without a controller or a
// command interface nothing is touched and the state still says that the share is on.
bool FrameModel::CloseAppShare() {
    IConferenceController* controller = Controller();
    IConferenceCommand* command = Command();
    if (controller == nullptr || command == nullptr) {
        ReportError(_("Failed to close app share"));
        return false;
    }
    // Capturing stops before the conference closes the share, so no picture is taken for a share
    // that is already gone. The state below is cleared even when the close command fails; the
    // failure is reported and returned.
    controller->StopAppShareCapture();
    const bool ok = command->CloseAppShare() >= 0;
    if (!ok) ReportError(_("Failed to close app share"));
    ConfStateHolder* state = State();
    state->SetAppShareUserId(0);
    state->SetAppShareOn(false);
    // Keys the controlling participant still held go up with the share.
    MouseKeyboardAccepterImpl::ReleaseRevokedInput();
    std::shared_ptr<IUser> self = GetSelf();
    // StartRegionShare disabled buttons 27 and 7. They come back just for a user who may share
    // again: the presenter in mode 3, a speaker or host in the other modes.
    const bool mayShare =
        state->GetConfMode() == 3 ? self->IsPresenter() : (self->IsSpeaking() || self->IsHost());
    if (mayShare) {
        UpdateButtonState(27, 5);
        UpdateButtonState(7, 5);
    }
    return ok;
}

// Starts capturing the rectangle the presentation reports and marks the share as the own user's.
// The captured size and the encoded size are worked out apart, as the engine scales between them.
// Without a presentation the rectangle is empty, so the capture branch is skipped, and its use of
// m_pPresentation depends on that. Failures of the different kinds meet in the message at the end.
bool FrameModel::StartRegionShare(bool windowMode) {
    IConferenceController* controller = Controller();
    wxRect r = m_pPresentation ? m_pPresentation->GetShareRect() : wxRect();
    bool ok = false;
    if (r.width >= 1 && r.height >= 1 && controller != nullptr) {
        if (windowMode) {
            r = m_pPresentation->GetShareWindowRect();
        } else {
            // The encoder takes sizes in steps of 4; the region keeps its centre.
            const int cutWidth = r.width % 4;
            const int cutHeight = r.height % 4;
            r.width -= cutWidth;
            r.height -= cutHeight;
            // Half of what was cut moves the origin. A region 1283 wide at x 100 loses 3 columns
            // and becomes 1280 wide at x 101, as 3 / 2 gives 1.
            r.x += cutWidth / 2;
            r.y += cutHeight / 2;
        }
        // The encoded size has three sources: FitCaptureSize for a window, scaling to the area of
        // 1280 by 720 for a large region, and FitTo19200 for the rest. A region counts as large
        // when 60 percent of its area still passes IsAboveHd; for 1600 by 900 the value tested is
        // 864000.
        int targetWidth = 1280;
        int targetHeight = 720;
        if (windowMode) {
            FitCaptureSize(r, targetWidth, targetHeight);
        } else if (UIFrameHelper::IsAtLeastHd(r.width, r.height) &&
                   UIFrameHelper::IsAboveHd(static_cast<float>(r.width) *
                                            static_cast<float>(r.height) * 0.6f)) {
            // The size is handed over in copies, so that r keeps the region that is really
            // captured.
            int w = r.width;
            int h = r.height;
            UIFrameHelper::ScaleToArea(w, h, targetWidth, targetHeight);
        } else {
            UIFrameHelper::FitTo19200(r.width, r.height, targetWidth, targetHeight);
        }
        int kbps = ScreenShareKbpsForSize(targetWidth, targetHeight);
        // Starting values: the distributor gets pointers to both and can replace them for the
        // present layout and quality.
        int fps = 2;
        ConfCommandDistributor().GetScreenShareParamsForLayout(
            State()->GetViewId(), Session().GetVideoQuality(), &kbps, &fps, IsAppBarKind1());
        meetingdesk::CGeneralConfig& general = General();
        // The top edge is passed before the left one, as in UpdateShareCapture; swapping them
        // would capture another part of the screen.
        ok = controller->StartScreenCapture(fps, kbps, 15, 0, r.y, r.x, r.width, r.height,
                                            targetWidth, targetHeight, windowMode ? 1 : 0, r.width,
                                            r.height, 0, general.GetHardwareEncodeWidth(),
                                            general.GetHardwareEncodeHeight()) >= 0;
    }
    if (ok) {
        ConfStateHolder* state = State();
        // These two fields are what IsOwnAppShareOn reads. The mode, speaker and exit
        // notifications use it to find this share and close it.
        state->SetAppShareUserId(GetSelfId());
        state->SetAppShareOn(true);
        UpdateButtonState(27, 4);
        UpdateButtonState(7, 4);
        return true;
    }
    ShowFlyMessageBox(nullptr, _("Failed to open application share"), _("Error"), wxOK | wxCENTRE);
    // The share view is taken down with the failed capture, since it would otherwise stay on
    // screen with nothing being sent.
    if (m_pPresentation) m_pPresentation->CloseShareView();
    return false;
}

// Tells the engine that the shared area moved or changed size. With fit set, the encoded size is
// kept near 800 by 600 and the full-width argument is forced to 0. Otherwise a width up to 1280 is
// rounded and a wider one is scaled to the area of 1280 by 720. The sizing works on a copy because
// FitCaptureSize takes its rectangle by reference; the caller's own width and height go along as
// the last two arguments.
bool FrameModel::UpdateShareCapture(bool fullWidth, const wxRect& rect, bool fit) {
    IConferenceController* controller = Controller();
    if (controller == nullptr) return false;
    wxRect copy = rect;
    int targetWidth = 800;
    int targetHeight = 600;
    if (fit) {
        FitCaptureSize(copy, targetWidth, targetHeight);
    } else if (copy.width <= 1280) {
        UIFrameHelper::RoundSize(copy.width, copy.height, targetWidth, targetHeight);
    } else {
        targetWidth = 1280;
        targetHeight = 720;
        UIFrameHelper::ScaleToArea(copy.width, copy.height, targetWidth, targetHeight);
    }
    return controller->SetAppShareCaptureArea(fit ? 0 : (fullWidth ? 1 : 0), copy.y, copy.x,
                                              copy.width, copy.height, targetWidth, targetHeight,
                                              fit ? 1 : 0, rect.width, rect.height) >= 0;
}

void FrameModel::StartControllerShare() { ConfCommandHelper().ControllerSlot54(); }
void FrameModel::StopControllerShare() { ConfCommandHelper().ControllerSlot55(); }

// Changes the size, rate and frame rate of the own camera's channel 0; a user who is neither host
// nor presenter is refused. The size goes to GetFrameRateForSize by pointer, so the channel gets
// what that call left in it, which may not be the argument.
bool FrameModel::ChangeViewVideo(int32_t size) {
    std::shared_ptr<IUser> self = GetSelf();
    if (Media() == nullptr || !(self->IsHost() || self->IsPresenter())) return false;
    ConfStateHolder* state = State();
    const int view = state->GetViewId();
    ConfCommandDistributor distributor;
    const int kbps = distributor.GetVideoBps(view, Session().GetVideoQuality());
    const int fps = distributor.GetFrameRateForSize(&size, kbps);
    const bool ok = distributor.SetChannelVideoParams(0, size, kbps, fps);
    if (ok) SendToModel(kVideoPanelModelId, 15, 0);
    // The result speaks for the camera channel alone. An own application share and, on a slide
    // layout, the second video are adjusted even when that channel refused the change.
    if (IsOwnAppShareOn()) distributor.ChangeAppShareEncodeParams(this, view);
    if (state->IsSecondVideoOn() && state->IsSecondVideoFlag() &&
        ConfCommandDistributor::IsSlideLayout(view))
        distributor.SetScreenShareVideoSize(view);
    return ok;
}
bool FrameModel::LeaveConference() {
    IConferenceController* controller = Controller();
    if (controller == nullptr) return false;
    controller->Leave();
    return true;
}
bool FrameModel::ToggleAttention() {
    IConferenceCommand* command = Command();
    if (command == nullptr || !GetSelf()->IsHost()) return false;
    ConfStateHolder* state = State();
    bool on = false;
    switch (state->m_nAttentionState) {
        case 1:
            return true;  // the last request is still unanswered
        case 2:
            on = false;
            break;
        default:
            on = true;
            break;
    }
    // State 1 blocks further presses until the state is set elsewhere. A request that could not be
    // sent leaves the state as it was, so the next press tries again; the result is true either
    // way.
    if (command->SetAttention(on ? 1 : 0) >= 0) state->m_nAttentionState = 1;
    return true;
}
bool FrameModel::SendHostCommand0() {
    IConferenceCommand* command = Command();
    if (command == nullptr || !GetSelf()->IsHost()) return false;
    return command->EndConferenceForAll() >= 0;
}
bool FrameModel::TransferHost(int userId) {
    IConferenceCommand* command = Command();
    if (command == nullptr || !GetUser(userId)->IsValid()) return false;
    return command->SetHost(userId) >= 0;
}
bool FrameModel::DisableLocalVideo() {
    IConferenceMedia* media = Media();
    // When the engine refuses to close the channel, the state and the buttons stay as they are,
    // since the camera may still be running. DisableLocalAudio follows the same rule.
    if (media == nullptr || !media->CloseVideoChannel(0)) return false;
    State()->SetVideoDeviceStarted(false);
    RefreshDeviceCommands();
    return true;
}

bool FrameModel::DisableLocalAudio() {
    IConferenceMedia* media = Media();
    if (media == nullptr || !media->DisableLocalAudio()) return false;
    State()->SetAudioDeviceStarted(false);
    RefreshDeviceCommands();
    return true;
}

// Applies a camera size chosen by the user. With automatic sizing off, the size goes to the
// channel as it is and is kept as the custom quality. With it on, the size becomes the session's
// quality tier, and the layout decides what is sent. The result is that of SetCaptureSize alone,
// not of the channel change.
bool FrameModel::ChangeCaptureSize(int32_t size, int layout) {
    meetingdesk::CSessionConfig& session = Session();
    ConfStateHolder* state = State();
    const int index = UIFrameHelper::IndexFromCaptureSize(size);
    if (General().GetVideoAutoSize() == 0) {
        ChangeViewVideo(size);
        General().SetCustomVideoQuality(index);
    } else {
        session.SetVideoQuality(index);
        // The tier has to be stored before this call, which reads it back from the session to find
        // the bit rate cap.
        ApplyCameraBitRate();
        const int32_t mode = SituationVideoMode(layout, 0);
        // Zero is the fallback passed in above and means that mode 3 has no view to take a size
        // from; the channel then stays unchanged. The swap turns the packing of a mode into that
        // of a capture size.
        if (mode != 0) ChangeViewVideo(UIFrameHelper::PackedSizeSwap(mode));
    }
    if (m_pPresentation) m_pPresentation->RefreshLayout();
    IConferenceCommand* command = Command();
    const bool ok = command != nullptr && command->SetCaptureSize(size) >= 0;

    std::shared_ptr<IUser> self = GetSelf();
    // A presenter or boss may be moved to another layout that suits the new size. Other users keep
    // the layout, and for them just an own screen share gets new parameters.
    if (!self->IsPresenter() && !self->IsBoss()) {
        if (state->m_nLocalScreenShareState == 2 && state->GetScreenShareUserId() == GetSelfId()) {
            int kbps = 384;
            int fps = 5;
            ConfCommandDistributor().GetScreenShareVideoDetail(session.GetVideoQuality(), &kbps,
                                                               &fps);
            ScreenShare::ApplyParams(kbps, fps);
        }
    } else {
        const int adjusted = UIFrameHelper::AdjustLayoutForSize(size, layout);
        wxEvtHandler* sink = Mediator()->GetEventSink();
        if (adjusted != layout && sink != nullptr) {
            // As if the user had chosen the layout in the frame's menu.
            wxCommandEvent event(wxEVT_MENU, adjusted);
            sink->ProcessEvent(event);
        }
    }
    return ok;
}
// Kinds 0 and 1 are those with which InviteToPresenterNtf and InviteSpeakerNtf show the question.
// The calls are the same two that those methods make at once in modes that do not ask, so both
// ways accept alike. Other kinds stop the own screen share.
bool FrameModel::AnswerInvitation(int /*value*/, int kind) {
    switch (kind) {
        case 0:
            return ConfCommandHelper().CommandSlot11();
        case 1:
            return ConfCommandHelper().CommandSlot14();
        default:
            return m_pPresentation != nullptr && m_pPresentation->StopScreenShare();
    }
}
// Starts with action 0, pauses with 1, stops with 2 and resumes with 3. The record configuration
// is closed and read anew before the action is looked at, so StartRecording takes its options from
// the file as it is now.
bool FrameModel::Record(int action) {
    meetingdesk::RecordCfg& cfg = meetingdesk::ConfigHolder::Instance()->GetRecord();
    if (cfg.IsOpen()) cfg.Close();
    if (!cfg.Open(meetingdesk::GetConfRecordIniPath()) || !cfg.Read() || !cfg.IsValid()) {
        ShowFlyMessageBoxModal(true, kBoxAnswersItselfSeconds, ID_FLY_OK, nullptr,
                               _("Failed to load Conference record configuration file"),
                               "Dravenholtium 7", wxOK | wxICON_ERROR);
        return false;
    }
    IConferenceRecorder* recorder = Recorder();
    if (recorder == nullptr) return false;
    switch (action) {
        case 0:
            return StartRecording();
        case 1:
            return recorder->PauseRecording(1) >= 0;
        case 2:
            // m_bRecording stays set after a successful stop, because the file is not finished
            // yet; OnRecordingSaved clears both flags. After a failed stop the recording simply
            // counts as running.
            if (recorder->StopRecording() < 0) return false;
            // The recorder's next "saved" report is this recording's.
            m_bAwaitingSave = m_bRecording;
            return true;
        case 3:
            return recorder->PauseRecording(0) >= 0;
        default:
            return false;
    }
}

bool FrameModel::ShowNameTag(int on, int b, int c, int d) {
    IConferenceCommand* command = Command();
    return command != nullptr && command->ShowNameTags(on, c, b, d) != 0;
}
bool FrameModel::CanClose(int /*value*/) { return true; }
void FrameModel::RelayNtf(int kind, int value, int flag) {
    if (m_pPresentation) m_pPresentation->NotifyPipe(kind, value, flag);
}
// Another user's change is just relayed. For the own user, gaining the floor enables the sharing
// buttons 28 and 29, while losing it ends the shares that depended on it.
void FrameModel::SpeakerChangedNtf(int userId, bool speaking) {
    if (userId == GetSelfId()) {
        ConfStateHolder* state = State();
        const int mode = state->GetConfMode();
        if (m_bRecording) SetRecorderAudio(speaking);
        if (speaking) {
            UpdateButtonState(0, 2);
            // The check mark is set first and state 0 follows through SetCommandState, the same
            // pair as in HandUpStatusChangedNtf. m_nHandUpState keeps the matching 2 or 3.
            UpdateButtonState(0, 0);
            UpdateButtonState(28, 5);
            UpdateButtonState(29, 5);
            state->m_nHandUpState = 2;
        } else {
            if (GetSpeakingUserCount() <= 1 && mode == 1) {
                if (IConferenceController* controller = Controller())
                    controller->SetMonitoredUser(userId, 0);
            }
            std::shared_ptr<IUser> self = GetSelf();
            // A host who presents keeps the floor's shares.
            const bool keepsFloor = self->IsHost() && self->IsPresenter();
            UpdateButtonState(0, 3);
            UpdateButtonState(0, 0);
            state->m_nHandUpState = 3;
            if (state->IsSecondVideoOn() && state->IsSecondVideoFlag() && !keepsFloor)
                SendToModel(kMiscPanelModelId, 14, 0);
            if (state->m_nLocalScreenShareState == 2 && !keepsFloor && m_pPresentation &&
                m_pPresentation->GetSelf()->IsSharingScreen())
                m_pPresentation->StopScreenShare();
            // In mode 3 a host keeps the application share even without the presenter role; the
            // screen share above has no such exception.
            if (IsOwnAppShareOn() && !keepsFloor && !(mode == 3 && self->IsHost()))
                CloseShareViewOfFrame();
            // Mode 3 leaves sharing open to users who do not speak, so 28 and 29 stay enabled
            // there.
            UpdateButtonState(28, mode == 3 ? 5 : 4);
            UpdateButtonState(29, mode == 3 ? 5 : 4);
        }
    }
    RelayNtf(15, userId, speaking);
}
void FrameModel::HandUpStatusChangedNtf(int userId, bool raised) {
    if (userId != GetSelfId()) return;
    UpdateButtonState(0, raised ? 2 : 3);
    UpdateButtonState(0, 0);
    State()->m_nHandUpState = raised ? 2 : 3;
}
// Announces a change of host and adjusts the own menus and the recording button. In mode 3 the
// same role is shown as secretary.
void FrameModel::ModeratorChangedNtf(int userId, bool gained) {
    if (!m_pPresentation) return;
    ConfStateHolder* state = State();
    const bool bossMode = state->GetConfMode() == 3;
    const wxString role = bossMode ? _("secretary") : _("host");
    if (userId != GetSelfId()) {
        const wxString name = DisplayName(GetUser(userId));
        ShowNotice(0, gained ? name + _(" is ") + role : name + _(" lost ") + role);
    } else if (gained) {
        m_pPresentation->OnGainHost();
        ShowNotice(0, DisplayName(GetSelf()) + _(" is ") + role);
        // With m_bModeratorOption set, neither gaining nor losing the role touches button 30.
        // Otherwise a new host may record, and a former host may go on when the conference allows
        // it to everybody or when EnableButton30 granted it.
        if (!state->m_bModeratorOption) UpdateButtonState(30, 5);
    } else {
        m_pPresentation->OnLoseHost();
        if (!SessionFlag(wxT("/Properties/AllowAllRecord")) && !state->m_bRecordingAllowed &&
            !state->m_bModeratorOption)
            UpdateButtonState(30, 4);
    }
    // The pointer is tested again, because the callbacks above run code of the presentation that
    // may have detached it.
    if (m_pPresentation && bossMode) m_pPresentation->RefreshModeMenu();
    RelayNtf(12, userId, gained);
}
void FrameModel::ChannelConnectionNtf(const ConnectionParaAdvisor& channel) {
    if (m_pPresentation) m_pPresentation->ShowConnectStatus(channel);
}
// Takes the client into the conference in a fixed order: camera rate, audio, video, the report of
// both devices, the buttons, the success message and last the host role. A device that fails to
// start does not fail the entry. False comes back just for a missing record or a refusal by the
// server.
bool FrameModel::EnterConferenceNtf(const EnterConferenceMsgArg* record) {
    ConfStateHolder* state = State();
    state->SetSilentRestart(false);
    // StartRecordRepair passes this status on and reads it, so it has to exist first. The repair
    // starts even when the entry is refused further down.
    if (!m_pRepairStatus) m_pRepairStatus = std::make_shared<RecordRepairStatus>();
    StartRecordRepair();

    if (record == nullptr) {
        if (m_pPresentation)
            m_pPresentation->ShowExitMessage(_("Failed to enter conference, invalid parameters"));
        HxLogWrite(kHxLogExit, kSource, 476, "%s", "Exit8: 参数不正确无法进会");
        return false;
    }
    if (!record->IsSuccess()) {
        if (m_pPresentation)
            m_pPresentation->OnEnterConferenceResult(
                false, GetEnterConferenceErrorText(record->GetErrorCode()));
        return false;
    }

    meetingdesk::CSessionConfig& session = Session();
    IConferenceMedia* media = Media();
    ConfCommandDistributor distributor;
    if (media) {
        const int tier = session.GetVideoQuality();
        const int cap = distributor.GetVideoBps(Mediator()->MapLayout(6), tier);
        // The session's speed after RaiseBitRate is limited by the cap for its quality: a raised
        // 1024 with a cap of 768 sets 768. This happens before InitVideo, so the rate is known
        // when the camera starts.
        const int kbps = std::min(distributor.RaiseBitRate(session.GetMaxSpeed()), cap);
        media->SetCameraBitRate(
            kbps, static_cast<float>(SessionReal(wxT("/Properties/VideoQualityFactor"), 1.0)));
        media->SetIntelligentControl(General().GetIntelligentControl() ? 1 : 0);
    }

    const bool audio = InitAudio();
    state->SetAudioDeviceStarted(audio);
    // The stored wish is applied now that the initialisation has run; it is passed on even when no
    // audio device started.
    EnableLocalAudio(state->IsMicOn());

    bool video = false;
    if (!General().GetVideoDisabled()) {
        video = InitVideo();
        if (video) {
            state->SetVideoDeviceStarted(true);
            EnableLocalVideo(state->IsVideoSendOn());
        } else {
            ConfCommandDistributor::ResetSizeCache();
            state->SetVideoDeviceStarted(false);
            // This also stores false as the wish to send, so button 2 gets its check mark below.
            // The branch for a camera switched off in the settings leaves the stored wish alone.
            EnableLocalVideo(false);
            ReportError(_("Video device is not available"));
        }
    } else {
        // A camera switched off in the settings is a camera that did not start.
        state->SetVideoDeviceStarted(false);
    }

    // The devices' states go to the engine; with the video panel there, the
    // mode's rule also tells it which media the own user may send.
    IConferenceCommand* command = Command();
    ConfModeStateContext modeState;
    // The mode's rule is used when the mode has a state object and the video panel is registered;
    // otherwise the plain device report takes its place, so the engine gets one of the two.
    modeState.SetMode(state->GetConfMode());
    auto* videoPanel = dynamic_cast<VideoPanelModel*>(Mediator()->GetModel(kVideoPanelModelId));
    if (command && videoPanel && modeState.GetState() != nullptr)
        modeState.ApplyMediaPolicy(true, videoPanel);
    else if (command)
        command->ReportDeviceState(audio ? 1 : 0, video ? 1 : 0, 0);
    if (m_pPresentation && video) {
        m_pPresentation->ShowLocalWnds(true);
        UpdateSelfVideoInfo();
    }
    std::shared_ptr<IUser> self = GetSelf();
    if (self->IsHost()) {
        if (m_pPresentation) m_pPresentation->UpdateHostControlMenu(state->GetConfMode());
    } else {
        UpdateButtonState(5, 4);
    }
    if (media) {
        // The engine answers 1 for a speaker that plays; the frame's kind 1
        // takes the mute state, so a playing speaker must not show muted.
        AudioDeviceNtf(1, media->GetSpeakerState() != 0 ? 0 : 1);
        AudioDeviceNtf(3, media->GetMicState() != 0 ? 1 : 0);
        AudioDeviceNtf(0, media->GetSpeakerVolume());
        AudioDeviceNtf(2, media->GetMicVolume());
    }
    // The check marks stand for muting: a medium that is being sent gets 3, unchecked, and one
    // held back gets 2. The second call enables the button by whether the device started.
    UpdateButtonState(3, state->IsMicOn() ? 3 : 2);
    UpdateButtonState(3, audio ? 5 : 4);
    UpdateButtonState(2, state->IsVideoSendOn() ? 3 : 2);
    UpdateButtonState(2, video ? 5 : 4);
    UpdateButtonState(27, 5);
    UpdateButtonState(4, state->IsAudioReady() ? 5 : 4);
    // Hardware encoding is tried just for a running camera. A refusal is written to the session
    // information and the entry goes on.
    if (video && media && General().GetHardwareEncode()) {
        SessionInfoAddLine(
            media->ActivateGpuEncoding(GetSelfId(), 0)
                ? _("Activates GPU encoding for local video")
                : _("Failed to activate GPU encoding for local video, use CPU to encode"),
            0);
    }
    if (m_pPresentation) m_pPresentation->OnEnterConferenceResult(true, wxString());

    // The room's own host takes the host role on entry. Two missing ids are
    // not the same person: without both nobody is made host.
    // The ids as held in memory: a restart order replaces the host id there.
    const wxString clientId = Session().GetClientID();
    const wxString hostId = Session().GetHostID();
    if (!clientId.empty() && clientId == hostId) {
        if (!GetSelf()->IsHost()) TakeHostControl();
        // In mode 3 the host does not ask for the floor; in the other modes the hand goes up
        // together with the host role.
        if (state->GetConfMode() != 3) RaiseHand();
    }
    // Judged by the role held at this moment. When the host role requested above arrives later,
    // ModeratorChangedNtf enables the button then.
    UpdateButtonState(
        30, GetSelf()->IsHost() || SessionFlag(wxT("/Properties/AllowAllRecord")) ? 5 : 4);
    return true;
}

// Reports a lost channel to the log and to the frame. A channel number outside 1 to 4 leaves the
// name empty, but the event is still sent with that number; loss of the control channel gets a log
// line of its own.
void FrameModel::DisconnectedNtf(int channel) {
    wxString name;
    switch (channel) {
        case 1:
            name = _("Control");
            break;
        case 2:
            name = _("Audio");
            break;
        case 3:
            name = _("Video");
            break;
        case 4:
            name = _("Screen");
            break;
        default:
            break;
    }
    const wxString text = name + _(" channel disconnected.\r\n");
    if (channel == 1) HxLogWrite(kHxLogChannelLost, kSource, 669, "%s", "控制通道断线退会");
    HxLogWriteText(kHxLogConnection, kSource, 671, text);
    if (wxEvtHandler* sink = Mediator()->GetEventSink()) {
        // The event is queued, so the frame handles it from its event loop after this notification
        // has returned. wxQueueEvent takes ownership, which is why the event is created with new
        // and not deleted here.
        auto* event = new wxCommandEvent(EVT_CHANNEL_LOST, -1);
        event->SetString(text);
        event->SetInt(channel);
        wxQueueEvent(sink, event);
    }
}

namespace {

// How an exit reason is logged and shown.
struct ExitReason {
    int line;
    const char* log;
    const char* text;
    bool byExitRule;  // AutoClose may end quietly
    bool withText;    // the log line carries the shown text
};

// Reasons 1, 2 and 5 depend on how far the session got. Before entry they mean that the server
// could not be reached. After entry they leave the switch and end, with unknown numbers, as a
// communication error. Reason 2 therefore shows its message in the first case, but may close
// quietly under AutoClose in the second.
ExitReason ExitReasonFor(int reason, bool entered) {
    switch (reason) {
        case 1:
        case 2:
        case 5:
            if (!entered)
                return {905, "Exit19: 无法连接服务器",
                        wxTRANSLATE("Failed to connect conference server"), false, false};
            break;
        case 3:
            return {750, "Exit9: 被主席踢出会议",
                    wxTRANSLATE("Your session has been terminated by the host"), true, false};
        case 4:
            return {764, "Exit10: 会议正常结束", wxTRANSLATE("Conference ended"), true, false};
        case 6:
            return {775, "Exit12: 无法启会", wxTRANSLATE("Failed to start conference"), false,
                    false};
        case 7:
            return {784, "Exit11: 无法入会", wxTRANSLATE("Failed to join conference"), false,
                    false};
        case 8:
            return {793, "Exit13: 已经在会议室了", wxTRANSLATE("Conference is already in session"),
                    false, false};
        case 9:
            return {804, "Exit14: 会议异常结束", wxTRANSLATE("Conference ended"), false, false};
        case 10:
            return {814, "Exit15: ", wxTRANSLATE("Exceeded the maximum sessions"), false, true};
        case 11:
            return {823, "Exit16: ", wxTRANSLATE("Exceeded the maximum concurrent connections"),
                    false, true};
        case 12:
            return {831, "Exit17: 版本不匹配",
                    wxTRANSLATE("Incompatible version, cannot join the conference"), false, false};
        default:
            break;
    }
    return {838, "Exit18: 通信错误", wxTRANSLATE("Communication Error"), true, false};
}

}  // namespace

// Ends the own shares first, while the conference state still says whose they are, then logs the
// reason and lets the presentation finish. The log line is written even when there is no
// presentation to show a message.
void FrameModel::ExitConferenceNtf(int reason) {
    ConfStateHolder* state = State();
    if (IsOwnAppShareOn()) CloseShareViewOfFrame();
    if (state->IsSecondVideoOn() && state->IsSecondVideoFlag())
        SendToModel(kMiscPanelModelId, 14, 0);
    // The misc panel gets 16 when the screen share is the own user's and 17 when it is somebody
    // else's.
    if (state->m_nLocalScreenShareState == 2)
        SendToModel(kMiscPanelModelId, state->GetScreenShareUserId() == GetSelfId() ? 16 : 17, 0);

    const ExitReason exit = ExitReasonFor(reason, state->HasEnteredConference());
    if (reason == 3) LeaveConference();
    // The reasons hold untranslated texts that wxTRANSLATE merely marks for the catalogue; the
    // lookup in the current language happens here.
    const wxString text = wxGetTranslation(exit.text);
    if (exit.withText)
        HxLogWrite(kHxLogExit, kSource, exit.line, "%s%s", exit.log, text.utf8_str().data());
    else
        HxLogWrite(kHxLogExit, kSource, exit.line, "%s", exit.log);
    if (!m_pPresentation) return;
    if (exit.byExitRule && SessionFlag(wxT("/Properties/AutoClose")))
        m_pPresentation->ExitQuietly();
    else
        m_pPresentation->ShowExitMessage(text);
}
namespace {

// Modes that ask the user first; Boss/Secretary accepts at once.
bool AsksBeforeAccepting(int mode) { return mode == 0 || mode == 1 || mode == 4; }

}  // namespace

void FrameModel::InviteToPresenterNtf() {
    // In a mode that does not ask, the invitation is accepted even without a presentation; in one
    // that asks, it is dropped when nobody can show it.
    if (!AsksBeforeAccepting(State()->GetConfMode())) {
        ConfCommandHelper().CommandSlot11();
    } else if (m_pPresentation) {
        m_pPresentation->ShowInvitation(0, wxString(), 0);
    }
}

void FrameModel::InviteSpeakerNtf() {
    if (!AsksBeforeAccepting(State()->GetConfMode())) {
        ConfCommandHelper().CommandSlot14();
    } else if (m_pPresentation) {
        m_pPresentation->ShowInvitation(1, wxString(), 0);
    }
}
void FrameModel::ParticipantEnterNtf(int userId) {
    const int self = GetSelfId();
    // One client has to speak for the conference, and that is the host's, as long as its view flag
    // is set. The host's own entry needs no such message.
    if (userId == self || !GetSelf()->IsHost() || !m_pPresentation ||
        !m_pPresentation->IsViewFlagSet())
        return;
    // A newcomer learns that the host's second video is on.
    if (IConferenceCommand* command = Command()) command->SetSecondVideoHost(self, 1);
}

void FrameModel::ParticipantExitNtf(int userId) { RelayNtf(7, userId, false); }

void FrameModel::AudioMeterNtf(int level) {
    if (m_pPresentation) m_pPresentation->UpdateAudioMeter(level);
}

void FrameModel::ParticipantCheckNtf(int userId, const wxString& name, bool checkedIn) {
    if (!m_pPresentation) return;
    const wxString text = SplitAfterDoubleBar(name);
    if (checkedIn)
        m_pPresentation->ParticipantEnter(userId, text);
    else
        m_pPresentation->ParticipantLeave(userId, text);
}

void FrameModel::AudioDeviceNtf(int kind, int value) {
    if (m_pPresentation) m_pPresentation->SetAudioState(kind, value);
}

// Without a controller the seven outputs keep what the caller put in them, so the caller has to
// initialise them.
void FrameModel::GetNetworkInfo(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e,
                                int32_t* f, int32_t* g) {
    if (IConferenceController* controller = Controller())
        controller->GetNetworkInfo(a, b, c, d, e, f, g);
}
// Second half of opening an application share: OpenAppShare asked the engine, and this is the
// answer. The path stored by then decides what is opened, a document when it is set and another
// application when it is empty. A refusal and a missing presentation end in the same message.
void FrameModel::EnableStartingAppShareNtf(bool allowed) {
    if (!allowed || !m_pPresentation) {
        ShowFlyMessageBox(nullptr, _("Failed to open application share"), _("Error"),
                          wxOK | wxCENTRE);
        return;
    }
    if (m_strSharedDocumentPath.empty())
        HxLogWrite(kHxLogAction, kSource, 2251, "%s", "启动其他应用共享");
    else
        HxLogWrite(kHxLogAction, kSource, 2247, "启动PPT共享[%s]",
                   m_strSharedDocumentPath.utf8_str().data());
    if (m_pPresentation->OpenShareView(m_strSharedDocumentPath)) {
        if (!General().GetTipWnd()) m_strSharedDocumentPath.clear();
        return;
    }
    HxLogWrite(kHxLogAction, kSource, 2256, "共享%s失败",
               m_strSharedDocumentPath.utf8_str().data());
    ShowFlyMessageBox(nullptr, _("Failed to open application share"), _("Error"), wxOK | wxCENTRE);
}

// ---- helpers -----------------------------------------------------------------

void FrameModel::NotifyCommandValue(ICmdArgs* args) {
    // Relayed as kind 65, the same kind that ApplyShareOwnerMode uses, so both look alike at the
    // other end of the pipe.
    if (const auto* value = dynamic_cast<const AbsCmdArgs*>(args))
        RelayNtf(65, value->GetValue(), false);
}

void FrameModel::ShowNotice(int /*kind*/, const wxString& text) {
    if (m_pPresentation) m_pPresentation->ShowNotice(text);
}
void FrameModel::OnMulticastState(const tag_MulticastConnInfo& state) {
    const wxString address = EngineUtf8Text(state.address);
    wxString text;
    switch (state.value0) {
        case 0:
            text = wxString::Format(_("Try receiving audio/video from multicast : %s port %d"),
                                    address, state.value1);
            break;
        case 1:
            text = _("Failed to join multicast group");
            break;
        case 2:
            text = wxString::Format(_("Begin receiving audio/video from multicast : %s port %d"),
                                    address, state.value1);
            break;
        case 3:
            text = _("Switched to connect directly to server from multicast connection");
            break;
        default:
            // A state outside 0 to 3 writes no line.
            return;
    }
    SessionInfoAddLine(text, 0);
}

void FrameModel::OnRemoteAudioState(int userId, bool on) {
    if (userId == GetSelfId()) SetRecorderAudio(on);
}

bool FrameModel::InitAudio() {
    AudioInitializer initializer;
    return initializer.Init();
}

bool FrameModel::InitVideo() {
    VideoInitializer initializer(m_pPresentation);
    return initializer.Run();
}
// Publishes the device states after one of them changed. It reads them from the state holder, so
// the caller has to update that first, as DisableLocalVideo and DisableLocalAudio do. In contrast
// to the entry, the device report goes out in addition to the mode's rule.
void FrameModel::RefreshDeviceCommands() {
    ConfStateHolder* state = State();
    ConfModeStateContext modeState;
    modeState.SetMode(state->GetConfMode());
    auto* videoPanel = dynamic_cast<VideoPanelModel*>(Mediator()->GetModel(kVideoPanelModelId));
    if (videoPanel != nullptr && modeState.GetState() != nullptr)
        modeState.ApplyMediaPolicy(true, videoPanel);
    const bool audio = state->IsAudioDeviceStarted();
    const bool video = state->IsVideoDeviceStarted();
    if (IConferenceCommand* command = Command())
        command->ReportDeviceState(audio ? 1 : 0, video ? 1 : 0, 0);
    UpdateButtonState(3, audio ? 5 : 4);
    UpdateButtonState(2, video ? 5 : 4);
}
bool FrameModel::SetRecorderAudio(bool on) {
    if (IConferenceController* controller = Controller()) controller->SetRecorderAudio(on ? 1 : 0);
    return true;
}

void FrameModel::EnableButton30(bool flag) {
    // Remembered for ModeratorChangedNtf: a user who was allowed to record keeps button 30 when
    // the host role is lost.
    State()->m_bRecordingAllowed = flag;
    UpdateButtonState(30, flag ? 5 : 4);
}

void FrameModel::CheckButton31(bool flag) { UpdateButtonState(31, flag ? 2 : 3); }

void FrameModel::EnableButton32ForUser(int userId, bool flag) {
    // A report about another user disables the button even when its flag is set.
    UpdateButtonState(32, userId == GetSelfId() && flag ? 5 : 4);
    if (m_pPresentation) m_pPresentation->RefreshModeMenu();
}

// Shows the own name and, while the camera runs, the size and rate the engine really sends on
// channel 0. With the camera stopped the text is emptied, so that old figures do not stay on
// screen.
void FrameModel::UpdateSelfVideoInfo() {
    IConferenceMedia* media = Media();
    if (media == nullptr || m_pPresentation == nullptr) return;
    const wxString name = DisplayName(GetSelf());
    if (!State()->IsVideoDeviceStarted()) {
        m_pPresentation->SetVideoInfo(name, wxString());
        return;
    }
    const int kbps = media->GetSendVideoBps(0);
    const uint32_t size = media->GetSendVideoSize(0);  // capture packing
    // The width is in the low 16 bits and the height in the high ones: 640 by 480 arrives as 480 *
    // 65536 + 640, which is 31457920.
    m_pPresentation->SetVideoInfo(name, SelfVideoInfoText(static_cast<int>(size & 0xFFFF),
                                                          static_cast<int>(size >> 16), kbps));
}
// Makes a capture size the current one. With automatic sizing it becomes the session's quality,
// from which the layout and mode derive what is sent; otherwise it is kept as the custom quality.
// In both branches the bit rate is set before the channel, and FollowCaptureSize comes last, so
// that the shares are fitted to the new values.
void FrameModel::ApplyCaptureSize(int width, int height) {
    IConferenceMedia* media = Media();
    if (media == nullptr) return;
    const int32_t size = ConfCommandDistributor::CaptureSize(width, height);
    const int index = UIFrameHelper::IndexFromCaptureSize(size);
    meetingdesk::CSessionConfig& session = Session();
    ConfStateHolder* state = State();
    ConfCommandDistributor distributor;
    const int view = state->GetViewId();
    if (General().GetVideoAutoSize() != 0) {
        session.SetVideoQuality(index);
        const int cap = ApplyCameraBitRate();
        // The stored maximum is raised to the cap but not lowered: with a cap of 768, 512 becomes
        // 768 and 1024 stays.
        if (session.GetVideoMaxBps() < cap) session.SetVideoMaxBps(cap);
        // The fallback of 320 by 240 serves mode 3 when no view is set there; the other modes take
        // their size from the layout.
        const int32_t mode = SituationVideoMode(view, ConfCommandDistributor::ModeSize(320, 240));
        int32_t capture = UIFrameHelper::PackedSizeSwap(mode);
        // Starting values for FitVideoSize in mode 3. In the other modes both are replaced below.
        int kbps = 128;
        int fps = 15;
        if (state->GetConfMode() == 3) {
            distributor.FitVideoSize(&capture, &kbps, &fps);
        } else {
            kbps = distributor.GetVideoBps(view, session.GetVideoQuality());
            fps = distributor.GetFrameRateForSize(&capture, kbps);
        }
        distributor.SetChannelVideoParams(0, capture, kbps, fps);
        UIFrameHelper::CheckCaptureSizeItem(size, this);
        if (m_pPresentation) m_pPresentation->RefreshLayout();
        FollowCaptureSize();
        RelayNtf(75, width, height);
        return;
    }
    General().SetCustomVideoQuality(index);
    ApplyCameraBitRate();
    int32_t capture =
        UIFrameHelper::PackedSizeSwap(distributor.GetVideoMode(view, session.GetVideoQuality()));
    const int kbps = distributor.GetVideoBps(view, session.GetVideoQuality());
    const int fps = distributor.GetFrameRateForSize(&capture, kbps);
    if (distributor.SetChannelVideoParams(0, capture, kbps, fps))
        SendToModel(kVideoPanelModelId, 15, 0);
    FollowCaptureSize();
}

// Finds an encoded size for a captured rectangle. One that lies within 800 by 600 is just rounded;
// a larger one is scaled by area, which can leave a wide shape with more pixels than wanted and
// needs the correction below.
void FrameModel::FitCaptureSize(wxRect& rect, int& width, int& height) {
    if (rect.width <= 800 && rect.height <= 600) {
        UIFrameHelper::RoundSize(rect.width, rect.height, width, height);
        return;
    }
    width = 800;
    height = 600;
    UIFrameHelper::ScaleToArea(rect.width, rect.height, width, height);
    // 800 by 600 has 480000 pixels, and a result above that is set to width 800 with its height
    // cut to a multiple of 16. A result of 900 by 600 gives 533 and then 528. The product is
    // formed in long long so that it cannot overflow, and the width test keeps the division from
    // zero.
    if (static_cast<long long>(width) * height >= 480001 && width > 0) {
        height = (800 * height / width) & ~15;
        width = 800;
    }
}

wxRect FrameModel::GetVideoRect() {
    return m_pPresentation ? m_pPresentation->GetShareWindowRect() : wxRect(0, 0, 800, 600);
}
void FrameModel::ShowMappedCommand(int messageId) {
    if (m_pPresentation) m_pPresentation->SetViewCommand(Mediator()->MapLayout(messageId));
}

bool FrameModel::IsAppBarKind1() {
    IFrameView* view = m_pPresentation ? m_pPresentation->GetView() : nullptr;
    return view != nullptr && view->IsAppBarKind1();
}

void FrameModel::RebuildCaptureSizeMenu() {
    if (IFrameView* view = m_pPresentation ? m_pPresentation->GetView() : nullptr)
        view->RebuildCaptureSizeMenu();
}

void FrameModel::OnConferenceRestart() {
    if (IFrameView* view = m_pPresentation ? m_pPresentation->GetView() : nullptr)
        view->RestartConference();
}

bool FrameModel::IsFollowLayout() {
    IFrameView* view = m_pPresentation ? m_pPresentation->GetView() : nullptr;
    // Without a view the layout counts as followed.
    return view == nullptr || view->IsFollowLayout();
}
// Matters to a user who shares an application without being presenter. A kind other than 1 starts
// the controller's share; kind 1 stops it on a slide layout and leaves it alone on other layouts.
// The kind is relayed in either case.
void FrameModel::ApplyShareOwnerMode(int kind) {
    ConfStateHolder* state = State();
    if (IsOwnAppShareOn() && !GetSelf()->IsPresenter()) {
        if (kind != 1)
            StartControllerShare();
        else if (ConfCommandDistributor::IsSlideLayout(state->GetViewId()))
            StopControllerShare();
    }
    RelayNtf(65, kind, false);
}

void FrameModel::OnOpenFileResult(const wxString& path, bool ok) {
    if (!ok) ReportError(wxString::Format(_("Open file %s failed!"), path));
}

bool FrameModel::OpenSharedDocumentNow(const wxString& path) {
    IConferenceCommand* command = Command();
    if (command != nullptr && command->OpenAppShare() >= 0) {
        // Stored after the engine accepted the request, for EnableStartingAppShareNtf to open.
        // After a refusal the earlier path stays.
        m_strSharedDocumentPath = path;
        return true;
    }
    ReportError(_("Failed to Open file ") + path);
    return false;
}

// Plays a file as the second video. It needs the presenter role, which is requested but not waited
// for: the start command follows at once, and the engine's answer to it decides the result.
bool FrameModel::OpenSecondVideo(const wxString& path) {
    ConfStateHolder* state = State();
    // An own screen share gives way first, by command 16 to the misc panel.
    if (state->m_nLocalScreenShareState == 2 && state->GetScreenShareUserId() == GetSelfId())
        SendToModel(kMiscPanelModelId, 16, 0);
    IConferenceCommand* command = Command();
    if (command == nullptr) {
        ReportError(_("Failed to Open file ") + path);
        return false;
    }
    std::shared_ptr<IUser> self = GetSelf();
    if (self->IsValid() && !self->IsPresenter() && command->RequestPresenter(1) < 0) {
        ReportError(_("Failed to open second video"));
        return false;
    }
    // Kept even when the start below fails, so that ReopenSecondVideoCmd can try the same file
    // again.
    m_strSecondVideoPath = path;
    auto record = std::make_unique<SecondVideoStartParams>();
    // The copy below writes no terminator, so the zeroing supplies it, along with the fields that
    // are not set here. A path of 600 units is cut to 511.
    std::memset(record.get(), 0, sizeof(SecondVideoStartParams));
    record->kind = 1;
    const std::u16string wide = v7::platform::Utf8ToUtf16(path.utf8_string());
    const size_t units = std::min<size_t>(wide.size(), 511);
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(units), record->video.id);
    record->hwEncodeCaps = state->GetHwEncodeCaps();
    // Size, rate and frame rate are starting values that the distributor can replace for the
    // current slide layout.
    int32_t size = ConfCommandDistributor::CaptureSize(640, 480);
    int kbps = 384;
    int fps = 15;
    ConfCommandDistributor().GetCurrentSlideLayoutVideoParams(&size, &kbps, &fps);
    record->width = ConfCommandDistributor::SizeWidth(size);
    record->height = ConfCommandDistributor::SizeHeight(size);
    record->kbps = kbps;
    record->fps = fps;
    record->fixed16 = 16;
    if (command->StartSecondVideo(record.get()) >= 0) return true;
    ReportError(_("Failed to Open file ") + path);
    return false;
}

void FrameModel::OnRecordingSaved() {
    m_bRecording = false;
    m_bAwaitingSave = false;
    if (IFrameView* view = m_pPresentation ? m_pPresentation->GetView() : nullptr)
        view->ShowRecordNotice(true, true);
}

// Handles the repairer's codes 2 and 3 while a result is pending. Folders that failed are listed
// in a box for either code. Without failures, code 2 shows the record notice and code 3 ends
// silently.
void FrameModel::OnRecordRepairDone(int code) {
    if ((code != 2 && code != 3) || !m_pRepairStatus || !m_pRepairStatus->IsPending()) return;
    const std::vector<wxString> failed = m_pRepairStatus->GetFailed();
    // Taken before the box: its event loop may deliver the next report.
    m_pRepairStatus->ClearResult();
    if (!failed.empty()) {
        wxString text = _("The following conference recording cannot be recovered:") + "\r\n";
        for (const wxString& folder : failed) text += folder + "\r\n";
        ShowFlyMessageBoxModal(true, kBoxAnswersItselfSeconds, ID_FLY_OK,
                               wxTheApp ? wxTheApp->GetTopWindow() : nullptr, text,
                               _("Repair conference record error"), wxOK | wxCENTRE);
    } else if (code == 2) {
        if (IFrameView* view = m_pPresentation ? m_pPresentation->GetView() : nullptr)
            view->ShowRecordNotice(false, true);
    }
}

bool FrameModel::IsRepairPending() const { return m_pRepairStatus && m_pRepairStatus->IsPending(); }
bool FrameModel::GetRecordingPath(wxString& folder, wxString& name) const {
    folder = m_strRecordingFolder;
    name = m_strRecordingFileName;
    return true;
}
// True means that there is nothing running to pause: the recorder is paused, or there is none.
bool FrameModel::QueryRecorderState() {
    IConferenceRecorder* recorder = Recorder();
    // The recorder answers 1 while it records and 2 while it is paused.
    return recorder == nullptr || recorder->QueryState() == 2;
}

// Leaves a repair alone that is still at work and otherwise replaces the old repairer. When
// CollectFolders gives false, the method ends without one, because the old one has already been
// stopped. An empty m_strRepairRoot stands for the conference temp folder.
void FrameModel::StartRecordRepair() {
    if (m_pRepairer && m_pRepairer->IsRunning() && !m_pRepairStatus->IsFinished()) return;
    StopRecordRepair();
    auto repairer = RecordRepairer::Create(m_pRepairStatus, Mediator()->GetReceiver(), Recorder());
    repairer->SetOutputFolder(meetingdesk::GetAutoConfPath());
    repairer->SetPauseMs(m_nRepairPauseMs);
    if (!repairer->CollectFolders(m_strRepairRoot.empty() ? meetingdesk::GetConfTempDir()
                                                          : m_strRepairRoot))
        return;
    // The member is set before the start, so that IsRunning and Stop can reach the repairer as
    // soon as it works.
    m_pRepairer = std::move(repairer);
    m_pRepairer->Start();
}

void FrameModel::StopRecordRepair() {
    // The repairer is stopped while it still exists and destroyed afterwards. Calling this with
    // none does nothing.
    if (m_pRepairer) m_pRepairer->Stop();
    m_pRepairer.reset();
}

// Gathers the options, prepares a working folder and an output folder, and hands the recorder a
// flat structure. A failure up to and including the start command returns false without setting
// m_bRecording.
bool FrameModel::StartRecording() {
    IConferenceRecorder* recorder = Recorder();
    // The options as the settings program left them, read fresh.
    meetingdesk::CGeneralConfig general;
    general.SetFilePath(wxString());
    // When the file cannot be read, the interval comes from the general config already held in
    // memory.
    const int indexInterval =
        general.ReadConfig() ? general.GetIndexInterval() : General().GetIndexInterval();
    meetingdesk::RecordTraceOption option;
    // The cast assigns the base part alone; what RecordTraceOption adds keeps its initial value.
    static_cast<meetingdesk::RecordOption&>(option) =
        meetingdesk::ConfigHolder::Instance()->GetRecord().GetOption();
    ScaleWidthToDisplay(option.VideoWidth, option.VideoHeight);
    option.IndexInterval = indexInterval;

    const wxString confTemp = meetingdesk::GetConfTempDir();
    const wxString temp = meetingdesk::MakeConfTempFolderName();
    // A leftover folder is emptied and a missing one created, so the recorder starts with an empty
    // folder in both cases.
    if (wxFileName::DirExists(temp) || wxFileName::Exists(temp)) {
        // Only a working folder of our own is emptied.
        if (!ClearConfTempFolder(temp, confTemp)) return false;
    } else if (!wxFileName::Mkdir(temp, 0700, wxPATH_MKDIR_FULL)) {
        return false;
    }
    const wxString output = meetingdesk::GetAutoConfPath();
    if (output.empty() ||
        (!wxFileName::DirExists(output) && !wxFileName::Mkdir(output, 0777, wxPATH_MKDIR_FULL)))
        return false;
    m_strRecordingFolder = output;
    m_strRecordingFileName = wxDateTime::Now().Format("%Y-%m-%d %H-%M-%S") + ".zyph";
    const wxString outputFile = wxFileName(output, m_strRecordingFileName).GetFullPath();
    option.MP4Folder = v7::platform::Utf8ToUtf16(temp.utf8_string());
    option.SaveDestFolder = v7::platform::Utf8ToUtf16(outputFile.utf8_string());
    option.BannerImagePathName =
        v7::platform::Utf8ToUtf16(meetingdesk::GetDefaultBannerPath().utf8_string());
    // The flat structure holds bare pointers, while option is a local that ends with this method.
    // The three strings are therefore copied into members and the pointers set to those after
    // ExportFlat, which would otherwise leave them aimed at the local's text. Assigning these
    // members again invalidates the pointers in m_lastStart.
    m_strStartTemp = option.MP4Folder;
    m_strStartOutput = option.SaveDestFolder;
    m_strStartBanner = option.BannerImagePathName;
    option.ExportFlat(&m_lastStart);
    m_lastStart.MP4Folder = m_strStartTemp.c_str();
    m_lastStart.SaveDestFolder = m_strStartOutput.c_str();
    m_lastStart.BannerImagePathName = m_strStartBanner.c_str();
    if (recorder->StartRecording(&m_lastStart) < 0) return false;
    m_bRecording = true;
    meetingdesk::RecordTraceCfg trace;
    // The options are written into the working folder for a later repair. The recording already
    // runs at this point, so a failed write is logged and does not stop it.
    if (!trace.Save(wxFileName(temp, "tmp.ini").GetFullPath(), option))
        HxLogWrite(kHxLogConnection, kSource, 1290, "%s",
                   "tmp.ini not written; this recording cannot be repaired");
    return true;
}

// Picks the camera size for the present situation, in the packing of a mode. Mode 3 ignores the
// layout and goes by role: a speaker who is not the boss gets the second view, others the main
// one. The other modes go by the layout, with a size of its own for a presenter on 10311. The
// fallback is returned just in mode 3, when no view is set.
int32_t FrameModel::SituationVideoMode(int layout, int32_t fallback) {
    ConfStateHolder* state = State();
    ConfCommandDistributor distributor;
    const int tier = Session().GetVideoQuality();
    std::shared_ptr<IUser> self = GetSelf();
    if (state->GetConfMode() == 3) {
        const bool second = self->IsSpeaking() && !self->IsBoss();
        int view = second ? state->GetBigConfViewSecond() : state->GetBigConfViewMain();
        // View 10305 counts while the own camera's window is open; otherwise the main view decides
        // the size.
        if (view == 10305 && !distributor.IsVideoWindowOpen(GetSelfId(), 0))
            view = state->GetBigConfViewMain();
        if (view < 1) return fallback;
        return distributor.GetVideoMode(view, tier);
    }
    if (layout == 10311 && self->IsPresenter()) return distributor.Get5Plus1ViewMaxVideoSize(tier);
    return distributor.GetVideoMode(layout, tier);
}

// Sets the camera's bit rate from the session's speed, limited by the quality's cap, and returns
// the cap and not the rate. With a raised speed of 512 and a cap of 768 it sets 512 and returns
// 768, which ApplyCaptureSize uses to lift the stored maximum. Without a media interface the cap
// is still worked out.
int FrameModel::ApplyCameraBitRate() {
    meetingdesk::CSessionConfig& session = Session();
    ConfCommandDistributor distributor;
    const int cap = distributor.GetVideoBps(Mediator()->MapLayout(6), session.GetVideoQuality());
    if (IConferenceMedia* media = Media()) {
        const int kbps = std::min(distributor.RaiseBitRate(session.GetMaxSpeed()), cap);
        media->SetCameraBitRate(
            kbps, static_cast<float>(SessionReal(wxT("/Properties/VideoQualityFactor"), 1.0)));
    }
    return cap;
}

// Fits what the own user sends besides the camera to the new quality: application share, screen
// share and, on a slide layout, the second video. Shares of other users are left alone, and the
// quality has to be stored before the call.
void FrameModel::FollowCaptureSize() {
    ConfStateHolder* state = State();
    ConfCommandDistributor distributor;
    const int view = state->GetViewId();
    if (IsOwnAppShareOn()) distributor.ChangeAppShareEncodeParams(this, view);
    if (state->m_nLocalScreenShareState == 2 && state->GetScreenShareUserId() == GetSelfId()) {
        int kbps = 384;
        int fps = 5;
        distributor.GetScreenShareVideoDetail(Session().GetVideoQuality(), &kbps, &fps);
        ScreenShare::ApplyParams(kbps, fps);
    }
    if (state->IsSecondVideoOn() && state->IsSecondVideoFlag() &&
        ConfCommandDistributor::IsSlideLayout(view))
        distributor.SetScreenShareVideoSize(view);
}

void FrameModel::CloseShareViewOfFrame() {
    wxEvtHandler* sink = Mediator()->GetEventSink();
    if (sink == nullptr) return;
    // The frame owns the share view, so it is asked by an event with the value 2. ProcessEvent
    // runs the handler before it returns, so the callers go on after the frame has dealt with the
    // request. Without a sink nothing is closed.
    wxCommandEvent event(EVT_FRAME_APP_BAR);
    event.SetInt(2);
    sink->ProcessEvent(event);
}

bool FrameModel::IsOwnAppShareOn() {
    ConfStateHolder* state = State();
    // The flag says that a share is on but not whose it is, so the user id is compared as well.
    return state->IsAppShareOn() && state->GetAppShareUserId() == GetSelfId();
}
