/*
 * Carries out the user's actions and the conference's notifications for one panel: screen share,
 * second video, application share, file transfer, remote input and an external marker tool.
 * Requests leave through the mediator's command interface, and answers come back through the Ntf
 * and result methods, which pass them to the presentation or its view. Starting a share or a video
 * thus takes two steps, a request and a later result that completes it. What is running is kept in
 * ConfStateHolder, which methods consult before acting. SetPresentation attaches the panel and
 * Detach releases it; without a panel the model still keeps the state up to date.
 */
#include "logic/mouse_keyboard_accepter.h"
#include "logic/misc_panel_model.h"

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <mutex>

#include "logic/core/conf_config.h"
#include "popups/fly_message_box.h"
#include "platform/process/named_pulse_event.h"
#include "popups/session_log.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/desktop.h"
#include "logic/marker_process.h"
#include "logic/misc_panel_presentation.h"
#include "logic/ui_frame_helper.h"
#include "logic/video_device_use_list.h"
#include "popups/log_engine.h"
#include "v7_common/program_dir.h"

// Shared with the other programs that look the event up by name, so a change of even one character
// would hide a running conference from them.
const char* const kConferenceRunningEventName = "Global\\Morv@nex_Conference_20140930";

namespace {

constexpr char kSource[] = "ui_logic_layer\\misc_panel_model";
// Handed to wxOnAssert where the macros would put __FILE__, so assertion reports show this fixed
// text.
constexpr char kAssertSource[] = ".\\ui_logic_layer\\misc_panel_model";

// The frame's menu command that brings it back to the front after a share.
constexpr int kRestoreFrameCommand = 5206;
// The layout "2 Video + Slide", which the second video needs.
constexpr int kSecondVideoLayout = 10304;

// These shortcuts fetch their object on every call and keep no pointer. The command and the
// controller can be null, so callers test them before use.
ConfUIModelMediator* Mediator() { return ConfUIModelMediator::Instance(); }
IConferenceCommand* Command() { return Mediator()->GetCommand(); }
IConferenceController* Controller() { return Mediator()->GetController(); }
ConfStateHolder* State() { return ConfStateHolder::Instance(); }

// The frame (the mediator's event sink) runs a menu command now; nothing
// without a sink.
void RunMenuCommand(int commandId) {
    // Also reached from replayed commands, when the frame may already have withdrawn its sink.
    wxEvtHandler* sink = Mediator()->GetEventSink();
    if (sink == nullptr) return;
    wxCommandEvent event(wxEVT_MENU, commandId);
    // Synchronous: the frame's handler has finished when this returns and may have called back
    // into this model meanwhile. State that the command depends on must therefore be set before
    // RunMenuCommand is called.
    sink->ProcessEvent(event);
}

// Guards the pointer inside RunningEvent, not the event itself; hold it for as long as the
// returned reference is in use.
std::mutex g_eventMutex;
std::unique_ptr<v7::platform::CNamedPulseEvent>& RunningEvent() {
    // Held to the process end: other programs of the suite look for it.
    static auto* s_event = new std::unique_ptr<v7::platform::CNamedPulseEvent>();
    // The holder is allocated once and not deleted, so no static destructor closes the event
    // during shutdown.
    return *s_event;
}

// Called for each new model, but an event that is already open is kept. If an earlier attempt left
// the pointer empty, the next model tries again.
void OpenRunningEvent() {
    std::lock_guard<std::mutex> lock(g_eventMutex);
    if (!RunningEvent())
        RunningEvent() = v7::platform::CNamedPulseEvent::Open(kConferenceRunningEventName);
}

// A missing user gives an empty text, so callers can join the result to a message without a check
// of their own.
wxString DisplayName(const std::shared_ptr<IUser>& user) {
    wxString name;
    if (user) user->GetDisplayName(name);
    return name;
}

// The engine's 2-byte texts.
std::u16string ToU16(const wxString& text) {
    // Code points below 0x10000 become one unit, higher ones a surrogate pair. For U+1F600 the
    // remainder is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower ten, 0x200, give
    // 0xDE00.
    std::u16string out;
    for (const wxUniChar c : text) {
        const uint32_t code = c.GetValue();
        if (code < 0x10000) {
            out.push_back(static_cast<char16_t>(code));
        } else {
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

// The state is 0 without a share, 1 while a local start waits for its result and 2 while a share
// is shown. StartShareFor also sets 2 for another user's share, so compare the sharer's id where
// the difference matters.
bool ScreenShareShown() { return State()->m_nLocalScreenShareState == 2; }

// Null without an application object, without a top window, or when the top window is of another
// kind; the caller has to allow for that.
wxTopLevelWindow* MainFrame() {
    return wxTheApp != nullptr ? dynamic_cast<wxTopLevelWindow*>(wxTheApp->GetTopWindow())
                               : nullptr;
}

}  // namespace

// ---- The file-transfer list's timer ------------------------------------------------------

void UpdateFileTransferUserListTimer::Notify() {
    // Above kLargeRoom users each tick rebuilds the list and leaves one rebuild owed. When the
    // room shrinks to the limit or below, the next tick pays that debt, 1 to 0, so the list ends
    // up correct; later ticks do nothing.
    if (m_pModel == nullptr) return;
    const unsigned users = UserCollection::Instance()->GetUserCount();
    if (users <= kLargeRoom) {
        if (m_nPending > 0) {
            --m_nPending;
            m_pModel->RebuildFileTransferUsers();
        }
        return;
    }
    m_pModel->RebuildFileTransferUsers();
    m_nPending = 1;
}

// ---- Construction ------------------------------------------------------------------------

MiscPanelModel::MiscPanelModel() {
    // Registration makes the model reachable for forwarded commands. The numbers added below are
    // the command ids that DoCooperation dispatches to the four handlers.
    Mediator()->RegisterModel(kMiscPanelModelId, this);
    m_cooperation.Add(14, this, &MiscPanelModel::Cooperation14);
    m_cooperation.Add(16, this, &MiscPanelModel::Cooperation16);
    m_cooperation.Add(17, this, &MiscPanelModel::Cooperation17);
    m_cooperation.Add(21, this, &MiscPanelModel::Cooperation21);
    OpenRunningEvent();
}

MiscPanelModel::~MiscPanelModel() {
    // Comes first, so that commands are no longer forwarded to a model that is being taken apart.
    Mediator()->UnregisterModel(kMiscPanelModelId, this);
    m_pending.CancelAll();
    // The timer holds a plain pointer to this model and must not tick again.
    if (m_pFileTransferTimer) m_pFileTransferTimer->Stop();
    DeleteDesktop(m_desktop);
    // The tool may outlive the model: it hears nothing of it from now on, and
    // its process object stays alive until the tool's end is reported.
    if (m_pMarker) {
        m_pMarker->ForgetModel();
        if (!m_pMarker->IsEnded()) m_pMarker->KeepAliveUntilEnd(m_pMarker);
    }
}

// Tells whether this process has the conference event open; it takes the same lock as the opening,
// so it does not see a half-made change.
bool MiscPanelModel::HoldsSessionEvent() {
    std::lock_guard<std::mutex> lock(g_eventMutex);
    return RunningEvent() != nullptr;
}

// Null without a presentation or while the presentation has no view. Callers test the result each
// time and do not store it.
IMiscView* MiscPanelModel::View() const {
    return m_pPresentation != nullptr ? m_pPresentation->GetView() : nullptr;
}

// Reading clears the value, so one pending grant cannot be given out twice.
int MiscPanelModel::TakePendingGrant() {
    const int grant = m_nPendingGrant;
    m_nPendingGrant = 0;
    return grant;
}

// Sends the frame command 13 with a button and its state. A local start sends (7,1); success
// follows with (7,2), (7,4) and (27,4); a completed stop sends (7,0) and (27,5).
void MiscPanelModel::SendButtonState(int button, int state) {
    TAbsCmdArgs<std::tuple<int, int>> args(13, button, state);
    Mediator()->ForwardToModel(kFrameModelId, &args);
}

// ---- The common model's operations ----------------------------------------------------------

void MiscPanelModel::Detach() {
    // Has to run while m_pPresentation is still set, because stopping the share tells the
    // presentation about it.
    if (GetSelf()->IsSharingScreen()) StopScreenShare();
    ConfStateHolder* state = State();
    state->SetSecondVideoOn(false);
    state->SetSecondVideoFlag(false);
    state->SetSecondVideoUserId(0);
    m_pPresentation = nullptr;
    // After the stop above the share state is 0 and FlushCommandCache returns at once; it does
    // real work for a share that was being watched. The presentation is already null here, so the
    // flush leaves the panel alone.
    if (m_bScreenShareDrawn) FlushCommandCache();
    m_bScreenShareDrawn = false;
    TakePendingGrant();
    m_pShareDescription.reset();
    if (m_pFileTransferTimer) m_pFileTransferTimer->Stop();
    // Destroyed and not just stopped, because SetPresentation starts a timer only when none
    // exists.
    m_pFileTransferTimer.reset();
}

void MiscPanelModel::DoCooperation(ICmdArgs* args) { m_cooperation.Run(args); }

void MiscPanelModel::OnModeChanged(int mode) {
    if (IMiscView* view = View()) view->OnConfModeChanged(mode);
}

void MiscPanelModel::OnPresenterChanged(int userId, bool gained) {
    // Role changes of other participants are ignored, and so are all of them while no panel is
    // attached.
    if (m_pPresentation == nullptr || userId != GetSelfId()) return;
    if (gained) {
        m_pPresentation->OnGainPresenter();
        return;
    }
    m_pPresentation->OnLosePresenter();
    // Losing the role ends one's own share; another's share stays on.
    if (ScreenShareShown() && State()->GetScreenShareUserId() == GetSelfId()) StopScreenShare();
}

void MiscPanelModel::UpdateButtonState(int /*index*/, int /*state*/) {
    // This model sends button states and takes none, so any call is reported as an assertion
    // failure.
    wxOnAssert(kAssertSource, __LINE__, "MiscPanelModel::UpdateButtonState", "0",
               static_cast<const char*>(nullptr));
}

void MiscPanelModel::SetPresentation(MiscPanelPresentation* presentation) {
    // The pointer is lent. Detach must run before the presentation goes away, or the notifications
    // below would use a dead object. A later call just swaps the pointer, and the running timer
    // carries on.
    m_pPresentation = presentation;
    if (!m_pFileTransferTimer) {
        m_pFileTransferTimer = std::make_unique<UpdateFileTransferUserListTimer>(this);
        m_pFileTransferTimer->Start(UpdateFileTransferUserListTimer::kPeriodMs, wxTIMER_CONTINUOUS);
    }
}

// ---- Notifications ------------------------------------------------------------------------------

void MiscPanelModel::ParticipantEnterNtf(int userId) {
    // The local user is left out, here as in RebuildFileTransferUsers, since the list offers
    // receivers for a file.
    if (m_pPresentation != nullptr && userId != GetSelfId())
        m_pPresentation->AddFileTransferUser(userId);
}

void MiscPanelModel::ParticipantExitNtf(int userId) {
    if (m_pPresentation != nullptr && userId != GetSelfId())
        m_pPresentation->RemoveFileTransferUser(userId);
}

void MiscPanelModel::ParticipantsStateChangedNtf() {
    if (m_pPresentation != nullptr) m_pPresentation->OnUsersChanged();
}

void MiscPanelModel::FileTransNtf(int userId, int fileId, const wxString& fileName, int size,
                                  const wxString& url) {
    if (m_pPresentation != nullptr)
        m_pPresentation->ReceiveFileEvent(userId, fileId, fileName, size, url);
}

void MiscPanelModel::FileTransProgressNtf(int first, int second, int userId, int third) {
    if (m_pPresentation != nullptr)
        m_pPresentation->FileProgressEvent(first, second, userId, third);
}

void MiscPanelModel::CancelFileTransNtf(int userId, int fileId) {
    if (m_pPresentation != nullptr) m_pPresentation->FileCancelledEvent(userId, fileId);
}

void MiscPanelModel::SetSecondEyeDuration(int a, int seconds) {
    if (IMiscView* view = View()) view->SetSecondVideoDuration(a, seconds);
}

void MiscPanelModel::SetSecondEyeDurationText(const wxString& text) {
    if (IMiscView* view = View()) view->SetSecondVideoDurationText(text);
}

bool MiscPanelModel::RenderSecondEyeVideoNtf(const tagSecondEyeVideoData* frame) {
    // Frames that still arrive after the second video was stopped are refused here. The result is
    // true only when the view has drawn the frame.
    const bool on = State()->IsSecondVideoOn();
    if (!on) return on;
    IMiscView* view = View();
    return view != nullptr && view->RenderSecondVideo(frame);
}

void MiscPanelModel::SecondEyePlayingProgressNtf(int seconds) {
    if (IMiscView* view = View()) view->SetSecondVideoProgress(seconds);
}

void MiscPanelModel::SecondEyeAudioMeterNtf(float level) {
    if (m_pPresentation != nullptr) m_pPresentation->SetSecondVideoMeter(level);
}

void MiscPanelModel::SecondEyeSpeakerVolumeNtf(int volume) {
    if (IMiscView* view = View()) view->SetSecondVideoSpeakerVolume(volume);
}

void MiscPanelModel::PresenterTabItemChangedNtf(int item) {
    if (m_pPresentation != nullptr) m_pPresentation->OnTabItemChanged(item);
}

void MiscPanelModel::DrawScreenShareVideoNtf(const void* picture, int length, int first,
                                             int second) {
    // Pictures count only while a share is shown; late ones are dropped. The flag set below is
    // what later makes Detach flush the share.
    if (m_pPresentation == nullptr || !ScreenShareShown()) return;
    m_bScreenShareDrawn = true;
    m_pPresentation->DrawScreenShare(picture, length, first, second);
}

// Keeps one user id, the latest, until OnScreenShareResult takes it; 0 means that nobody is
// waiting for control.
void MiscPanelModel::SetPendingGrant(int userId) { m_nPendingGrant = userId; }

void MiscPanelModel::ScreenHolderChangedNtf(int userId, bool flag) {
    // While the local user is sharing, the change is ignored; otherwise only a change that names
    // the local user matters.
    if (m_pPresentation == nullptr || GetSelf()->IsSharingScreen() || userId != GetSelfId()) return;
    m_pPresentation->OnScreenHolderChanged(flag);
}

void MiscPanelModel::EnableStartingAppShareNtf(bool allowed) {
    // A refusal changes nothing on the panel; only permission brings up the slide page.
    if (allowed && m_pPresentation != nullptr) m_pPresentation->ShowSlidePage();
}

void MiscPanelModel::ShowAppShareViewerNtf(int /*value*/) {
    if (m_pPresentation != nullptr) m_pPresentation->ShowSlidePage();
}

void MiscPanelModel::FullAppShareViewNtf(bool flag) {
    if (m_pPresentation != nullptr) m_pPresentation->SetFullAppShareView(flag);
}

void MiscPanelModel::RestoreScreenShareEncodingSizeNtf() {
    wxOnAssert(kAssertSource, __LINE__, "MiscPanelModel::RestoreScreenShareEncodingSizeNtf", "0",
               static_cast<const char*>(nullptr));
}

void MiscPanelModel::ModeratorChangedNtf(int userId, bool isHost) {
    if (m_pPresentation != nullptr) m_pPresentation->OnModeratorChanged(userId, isHost);
}

// ---- Entry, polls
// ----------------------------------------------------------------------------------

void MiscPanelModel::OnEnterConference(int value) {
    // Stored before the view is asked, so the value is kept even if no view exists yet.
    State()->SetEnterInfoValue(value);
    if (IMiscView* view = View()) view->LoadWebBrowserEvent(value);
}

void MiscPanelModel::ShowPoll(int voterId, int pollId) {
    if (m_pPresentation != nullptr) m_pPresentation->PollVoteEvent(voterId, pollId);
}

bool MiscPanelModel::SendPollRefresh(int pollId) {
    IConferenceCommand* command = Command();
    // The pattern of the command wrappers in this model: a missing command object or a negative
    // result gives false, anything from 0 up gives true.
    return command != nullptr && command->RefreshPoll(pollId) >= 0;
}

// ---- The local screen share
// --------------------------------------------------------------------------

bool MiscPanelModel::StartScreenShare() {
    // A second video that this client started, marked by the flag, is stopped before the share
    // begins. One that is merely watched has the flag cleared and is left running.
    ConfStateHolder* state = State();
    if (state->IsSecondVideoOn() && state->IsSecondVideoFlag())
        if (IMiscView* view = View()) view->StopSecondVideoOnPanel();
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;

    const std::shared_ptr<IUser> self = GetSelf();
    // An id of 0 means there is no local user in the conference yet. A user who is not the
    // presenter has to be given that role first, and a refusal ends the attempt with the message
    // below.
    bool mayShare = self->GetId() != 0;
    if (mayShare && !self->IsPresenter()) mayShare = command->RequestPresenter(1) >= 0;
    if (!mayShare) {
        // The share cannot start: say so in the share's own words.
        SessionInfoError("%s", _("Screen share failed").utf8_str().data());
        return false;
    }

    const wxSize display = wxGetDisplaySize();
    const int screenWidth = display.GetWidth();
    const int screenHeight = display.GetHeight();
    int width = screenWidth;
    int height = screenHeight;
    // Large screens are scaled down before encoding. A screen of 1920 by 1080 has 2,073,600
    // pixels, so IsAboveHd is asked about 60 percent of that, 1,244,160. Multiplying in double
    // keeps a very large screen from overflowing int.
    if (UIFrameHelper::IsAtLeastHd(width, height) &&
        UIFrameHelper::IsAboveHd(static_cast<float>(static_cast<double>(width) * height * 0.6))) {
        // 1280 by 720 goes in as the starting size, and whatever ScaleToArea leaves in the two
        // variables becomes the encoded size.
        int outWidth = 1280;
        int outHeight = 720;
        UIFrameHelper::ScaleToArea(width, height, outWidth, outHeight);
        width = outWidth;
        height = outHeight;
    } else {
        int outWidth = width;
        int outHeight = height;
        // A false result keeps the screen's own size.
        if (UIFrameHelper::FitTo19200(width, height, outWidth, outHeight)) {
            width = outWidth;
            height = outHeight;
        }
    }

    // Starting values for the call below, which may replace them according to the configured video
    // quality.
    int kbps = 384;
    int fps = 3;
    ConfCommandDistributor().GetScreenShareVideoDetail(
        meetingdesk::ConfigHolder::Instance()->GetSession().GetVideoQuality(), &kbps, &fps);

    // Filled by position, so the order must follow the struct's members: the encoded size comes
    // before the real screen size, and swapping the pairs would compile unnoticed.
    ScreenShareStruct description{1,   2,     fps,    kbps,        15,
                                  100, width, height, screenWidth, screenHeight};
    // The capture is set up before the conference is asked, so a machine that cannot capture never
    // announces a share. Both failure exits leave the share state as it was.
    if (!ScreenShare::ConfigureCapture(description)) {
        HxLogWrite(kHxLogAction, kSource, __LINE__, "无法开启共享服务[w=%d,h=%d,ScrW=%d,ScrH=%d]",
                   width, height, screenWidth, screenHeight);
        return false;
    }
    if (command->StartScreenShare(&description) < 0) {
        HxLogWrite(kHxLogAction, kSource, __LINE__, "无法开启屏幕共享[w=%d,h=%d,ScrW=%d,ScrH=%d]",
                   width, height, screenWidth, screenHeight);
        return false;
    }
    // Only a request so far: nothing is captured until OnScreenShareResult reports success and
    // moves the state from 1 to 2.
    state->m_nLocalScreenShareState = 1;
    SendButtonState(7, 1);
    HxLogWrite(kHxLogAction, kSource, __LINE__, "开启屏幕共享[w=%d,h=%d,ScrW=%d,ScrH=%d]", width,
               height, screenWidth, screenHeight);
    return true;
}

void MiscPanelModel::OnScreenShareResult(const ScreenShareStruct& /*description*/, bool ok) {
    // Taken before the result is looked at, so a failed start uses up the grant and it cannot slip
    // into a later share.
    const int grant = TakePendingGrant();
    ConfStateHolder* state = State();
    if (!ok) {
        SessionInfoError("%s", _("Screen share failed").utf8_str().data());
        state->m_nLocalScreenShareState = 0;
        return;
    }
    // The conference has already accepted the share at this point, so a failed capture needs the
    // full stop, which also withdraws it there.
    if (!ScreenShare::StartCapture(0)) {
        StopScreenShare();
        return;
    }
    state->m_nLocalScreenShareState = 2;
    SendButtonState(7, 2);
    SendButtonState(7, 4);
    if (m_pPresentation != nullptr) {
        m_pPresentation->OnScreenShareStarted();
        m_pPresentation->OnScreenShareStartedAfter();
        // Control is handed over once the capture runs and the panel knows of the share; asking
        // earlier would grant control of a share that does not exist yet.
        if (grant != 0) GrantScreenControl(grant);
    }
    SendButtonState(27, 4);
    if (m_pPresentation != nullptr) m_pPresentation->ShowScreenSharePage();
    wxTopLevelWindow* frame = MainFrame();
    // Read before the desktop is minimised below, so that minimising is not mistaken for the
    // user's own choice. StopScreenShare uses it to decide whether to bring the frame back.
    m_bMinimizedAtShareStart = frame != nullptr && frame->IsIconized();
    ReplaceDesktop(m_desktop);
    MinimizeDesktop(m_desktop);
}

bool MiscPanelModel::StopScreenShare() {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    // Capture, panel and state are wound up before the conference is told, so the screen is no
    // longer captured even if the command below fails. Only a missing command object prevents the
    // stop altogether.
    ScreenShare::StopCapture(0);
    DeleteDesktop(m_desktop);
    if (m_pPresentation != nullptr) {
        m_pPresentation->OnScreenShareStopped();
        m_pPresentation->OnScreenShareStoppedAfter();
    }
    ConfStateHolder* state = State();
    state->m_nLocalScreenShareState = 0;
    state->SetScreenShareUserId(0);
    // Keys the controlling participant still held go up with the share.
    MouseKeyboardAccepterImpl::ReleaseRevokedInput();
    SendButtonState(7, 0);
    // The frame comes back unless the user had it minimised before.
    if (wxEvtHandler* sink = Mediator()->GetEventSink();
        sink != nullptr && !m_bMinimizedAtShareStart)
        wxQueueEvent(sink, new wxCommandEvent(wxEVT_MENU, kRestoreFrameCommand));
    // The local side is already undone here; a refusal skips the remaining steps and is reported
    // as false. The restore command queued above runs later from the event loop, after this method
    // has returned.
    if (command->StopScreenShare() < 0) return false;
    SendButtonState(27, 5);
    if (GetSelf()->IsPresenter() && m_pPresentation != nullptr) m_pPresentation->ShowDefaultPage();
    if (m_pMarker) StopMarker();
    HxLogWrite(kHxLogAction, kSource, __LINE__, "%s", "终止屏幕共享");
    return true;
}

// Takes one cached command per call. The result says whether one was cached, so it is also true
// for an id of 0, which is removed but not run.
bool MiscPanelModel::ReplayCachedCommand() {
    ConfCommandCache* cache = ConfCommandCache::Instance();
    if (!cache->HasCommands()) return false;
    const int id = cache->Pop();
    if (id != 0) RunMenuCommand(id);
    return true;
}

void MiscPanelModel::FlushCommandCache() {
    // Ends a shown share locally, without sending a stop to the conference, as opposed to
    // StopScreenShare. If no share is shown, cached commands stay where they are.
    if (!ScreenShareShown()) return;
    ScreenShare::StopCapture(0);
    ConfStateHolder* state = State();
    state->SetScreenShareUserId(0);
    state->m_nLocalScreenShareState = 0;
    MouseKeyboardAccepterImpl::ReleaseRevokedInput();
    if (m_pPresentation != nullptr) m_pPresentation->OnScreenShareFlushed();
    SendButtonState(7, 0);
    m_bScreenShareDrawn = false;
    m_pShareDescription.reset();
    TakePendingGrant();
    SendButtonState(27, 5);
    // Placed after the share state is cleared, because the replayed command runs at once and must
    // not find the old share still active.
    ReplayCachedCommand();
    if (m_pPresentation != nullptr) {
        m_pPresentation->OnShareFlushed();
        if (GetSelf()->IsPresenter()) m_pPresentation->ShowDefaultPage();
    }
}

void MiscPanelModel::StartShareFor(const ScreenShareStruct& description, int sharerId) {
    ConfStateHolder* state = State();
    if (state->IsSecondVideoOn() && state->IsSecondVideoFlag())
        if (IMiscView* view = View()) view->StopSecondVideoOnPanel();
    // The second video has already been stopped at this point, but showing another user's share
    // needs the panel's window.
    if (m_pPresentation == nullptr) return;
    // On the host's client the participant list gets command 20 with the sharer's id before the
    // viewer starts.
    if (GetSelf()->IsHost()) {
        AbsCmdArgs promote(20, sharerId);
        Mediator()->ForwardToModel(kParticipantListModelId, &promote);
    }
    // The caller's description is just a reference, so the model keeps its own copy and gives that
    // one to the viewer.
    m_pShareDescription = std::make_unique<ScreenShareStruct>(description);
    // Goes straight to 2: the share comes from someone else, so there is no local request whose
    // result could still be awaited.
    state->m_nLocalScreenShareState = 2;
    ScreenShare::StartViewer(m_pPresentation->GetScreenShareRenderWindow(), *m_pShareDescription,
                             state->GetHwEncodeCaps());
    SendButtonState(7, 2);
    m_pPresentation->ShowScreenSharePage();
    m_pPresentation->ShowRemoteShare();
}

bool MiscPanelModel::GrantScreenControl(int userId) {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    const std::shared_ptr<IUser> user = GetUser(userId);
    // An id of 0 marks a user who is not there. Someone who already has control counts as success
    // without a second command.
    if (user->GetId() == 0) return false;
    if (user->HasScreenControl()) return true;
    return command->SetScreenControl(user->GetId(), 1) >= 0;
}

bool MiscPanelModel::CommandSlot25ForSelf() { return ConfCommandHelper().CommandSlot25ForSelf(); }
bool MiscPanelModel::CommandSlot26On() { return ConfCommandHelper().CommandSlot26On(); }
bool MiscPanelModel::CommandSlot26Off() { return ConfCommandHelper().CommandSlot26Off(); }
bool MiscPanelModel::CommandSlot69(int value) { return ConfCommandHelper().CommandSlot69(value); }

// ---- File transfer
// ------------------------------------------------------------------------------------------

bool MiscPanelModel::CommandSlot59(int userId, const wxString& fileName, int value,
                                   const wxString& url, const std::vector<uint16_t>& receivers) {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    // The converted texts are locals because the command gets raw pointers into them; they must
    // live until the call returns.
    const std::u16string name = ToU16(fileName);
    const std::u16string address = ToU16(url);
    return command->OfferFile(userId, name.c_str(), value, address.c_str(),
                              static_cast<int32_t>(receivers.size()),
                              receivers.empty() ? nullptr : receivers.data()) >= 0;
}

bool MiscPanelModel::CommandSlot60(int a, int b, int c) {
    IConferenceCommand* command = Command();
    return command != nullptr && command->AnswerFileOffer(a, b, c) >= 0;
}

bool MiscPanelModel::CancelFileTransfer(int userId, int fileId) {
    IConferenceCommand* command = Command();
    return command != nullptr && command->CancelFileTransfer(userId, fileId) >= 0;
}

void MiscPanelModel::RebuildFileTransferUsers() {
    UserCollection* users = UserCollection::Instance();
    const int self = GetSelfId();
    std::vector<FileTransferUser> entries;
    const unsigned count = users->GetUserCount();
    for (unsigned i = 0; i < count; ++i) {
        const std::shared_ptr<IUser> user = users->GetUserAt(static_cast<int>(i));
        // Empty places, users without an id and the local user are skipped: three users including
        // oneself give two entries. An empty result is not passed on to the presentation at all.
        if (!user || user->GetId() == 0 || user->GetId() == self) continue;
        entries.emplace_back(user->GetId(), DisplayName(user));
    }
    if (!entries.empty() && m_pPresentation != nullptr)
        m_pPresentation->SetFileTransferUsers(entries);
}

// ---- Second video
// -------------------------------------------------------------------------------------------

void MiscPanelModel::EnableStartSecondEyeNtf(bool ok, int a, int b, int /*c*/, int /*d*/) {
    // The answer to a request to start a second video. A refusal is only reported, as nothing has
    // been opened yet.
    if (!ok) {
        SessionInfoError("%s", _("Faild to start second video.").utf8_str().data());
        return;
    }
    ConfStateHolder* state = State();
    bool pageShown = false;
    // Outside a slide layout the frame is switched to layout 10304, with the page shown first. The
    // flag then keeps the page from being shown a second time below.
    if (!ConfCommandDistributor::IsSlideLayout(state->GetViewId())) {
        if (m_pPresentation != nullptr) m_pPresentation->ShowSecondVideoPage();
        pageShown = true;
        RunMenuCommand(kSecondVideoLayout);
    }
    IConferenceController* controller = Controller();
    if (m_pPresentation != nullptr) {
        if (!pageShown) m_pPresentation->ShowSecondVideoPage();
        if (controller != nullptr)
            controller->OpenSecondVideoRender(state->GetHwEncodeCaps(),
                                              m_pPresentation->GetSecondVideoRenderWindow());
        m_pPresentation->ShowSecondVideo(a, b, 1);
    }
    if (IConferenceCommand* command = Command()) {
        // Rendering begins before the file is started, so the renderer is ready for the first
        // frames.
        if (controller != nullptr) controller->SecondVideoRenderBegin();
        if (command->StartSecondVideoFile() >= 0) {
            if (controller != nullptr)
                SessionInfoAddLine(
                    controller->IsSecondVideoGpuEncoding()
                        ? _("Activates GPU encoding for second video")
                        : _("Failed to activate GPU encoding for second video, use CPU to encode"),
                    0);
            // Set only after the start was accepted. The flag marks the video as this client's
            // own, which is what makes a later screen share stop it.
            state->SetSecondVideoOn(true);
            state->SetSecondVideoFlag(true);
            state->SetSecondVideoUserId(GetSelfId());
            return;
        }
    }
    // Reached both without a command object and after a refused start; the stop below ends the
    // rendering that was begun.
    SessionInfoError("%s", _("Faild to start second video.").utf8_str().data());
    StopSecondVideo();
}

void MiscPanelModel::OpenSecondEyeViewSideNtf(int userId, int a, int b, int /*c*/, int /*d*/) {
    ConfStateHolder* state = State();
    IConferenceController* controller = Controller();
    if (m_pPresentation != nullptr) {
        if (controller != nullptr)
            controller->OpenSecondVideoRender(state->GetHwEncodeCaps(),
                                              m_pPresentation->GetSecondVideoRenderWindow());
        m_pPresentation->ShowSecondVideo(a, b, 0);
        m_pPresentation->ShowSecondVideoPage();
    }
    state->SetSecondVideoOn(true);
    // Somebody else's video: the flag stays off, so a starting screen share does not try to stop
    // it here.
    state->SetSecondVideoFlag(false);
    state->SetSecondVideoUserId(userId);
    if (controller != nullptr) controller->SecondVideoRenderBegin();
}

void MiscPanelModel::StopSecondEyeViewSideNtf(int value) {
    // Rendering ends before the state is cleared, and from then on RenderSecondEyeVideoNtf turns
    // late frames away.
    if (IConferenceController* controller = Controller()) controller->SecondVideoRenderEnd();
    State()->SetSecondVideoOn(false);
    if (m_pPresentation != nullptr) m_pPresentation->OnSecondVideoStopped(value);
    // Last, so that a command which waited for the video to end finds it off.
    ReplayCachedCommand();
}

bool MiscPanelModel::SetCommand31(bool on) {
    IConferenceCommand* command = Command();
    // The playback controls from here to SetSecondVideoVolume need a running second video, and
    // give false without sending anything if there is none.
    if (!State()->IsSecondVideoOn() || command == nullptr) return false;
    return command->SetSecondVideoPlaying(on ? 1 : 0) >= 0;
}

bool MiscPanelModel::CommandSlot36(float position) {
    IConferenceCommand* command = Command();
    if (!State()->IsSecondVideoOn() || command == nullptr) return false;
    return command->SeekSecondVideo(position) >= 0;
}

bool MiscPanelModel::CommandSlot34(bool on) {
    IConferenceCommand* command = Command();
    if (!State()->IsSecondVideoOn() || command == nullptr) return false;
    return command->SetSecondVideoRepeat(on ? 1 : 0) >= 0;
}

bool MiscPanelModel::CommandSlot33(bool on) {
    IConferenceCommand* command = Command();
    if (!State()->IsSecondVideoOn() || command == nullptr) return false;
    return command->SetSecondVideoMute(on ? 1 : 0) >= 0;
}

bool MiscPanelModel::SetSecondVideoVolume(float volume) {
    ConfStateHolder* state = State();
    if (!state->IsSecondVideoOn()) return false;
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    // The command is told whether the volume belongs to the user's own video (1) or to one being
    // watched (0).
    const int own = state->GetSecondVideoUserId() == GetSelfId() ? 1 : 0;
    return command->SetSecondVideoVolume(volume, own) >= 0;
}

bool MiscPanelModel::StopSecondVideo() {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    if (IConferenceController* controller = Controller()) controller->SecondVideoRenderEnd();
    const bool stopped = command->StopSecondVideo() >= 0;
    // A refused stop leaves the state alone, so the video still counts as running; the device use
    // entry below is removed either way.
    if (stopped) {
        ConfStateHolder* state = State();
        state->SetSecondVideoFlag(false);
        state->SetSecondVideoOn(false);
        state->SetSecondVideoUserId(0);
    }
    VideoDeviceUseList::Instance()->RemoveKind(1);
    return stopped;
}

void MiscPanelModel::PostFrameCommand12() {
    AbsCmdArgs args(12, 0);
    Mediator()->ForwardToModel(kFrameModelId, &args);
}

// ---- Application share
// ------------------------------------------------------------------------------------------

void MiscPanelModel::OpenAppShareViewerNtf(int userId) {
    // Logged before the viewer is tried, so the line appears even when opening fails.
    SessionInfoAddLine(DisplayName(GetUser(userId)) + _(" launch application share"), 0);
    IConferenceController* controller = Controller();
    void* window = m_pPresentation != nullptr ? m_pPresentation->GetSlideRenderWindow() : nullptr;
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    // The checks run from left to right, so the viewer is only called with both a controller and a
    // window. Any failure shows the message and leaves the application share marked as off.
    if (controller == nullptr || window == nullptr ||
        controller->AppShareViewer(window, 800, 600, 0, general.GetHardwareDecodeWidth(),
                                   general.GetHardwareDecodeHeight()) < 0) {
        ShowFlyMessageBox(nullptr, _("Failed to open application share viewer"), _("Error"),
                          wxOK | wxCENTRE, -1, -1);
        return;
    }
    State()->SetAppShareUserId(userId);
    State()->SetAppShareOn(true);
}

// In mode 3 the presenter role alone decides; in other modes it is enough to be speaking or to be
// the host.
bool MiscPanelModel::LocalUserLeads() {
    const std::shared_ptr<IUser> self = GetSelf();
    if (State()->GetConfMode() == 3) return self->IsPresenter();
    return self->IsSpeaking() || self->IsHost();
}

void MiscPanelModel::CloseAppShareViewerNtf(int userId) {
    if (m_pPresentation != nullptr) m_pPresentation->CloseAppShareView(userId);
    ConfStateHolder* state = State();
    // Cleared before any cached command runs below, so that command does not see the share as
    // still open.
    state->SetAppShareUserId(0);
    state->SetAppShareOn(false);
    SessionInfoAddLine(DisplayName(GetUser(userId)) + _(" close application share"), 0);
    if (LocalUserLeads()) {
        SendButtonState(7, 0);
        SendButtonState(27, 5);
    }
    // The same call that opens the viewer, here with no window and 1 in place of 0.
    if (IConferenceController* controller = Controller())
        controller->AppShareViewer(nullptr, 800, 600, 1, 320, 240);
    // A waiting command takes precedence over the default page: with one cached, the page is not
    // shown even if its id is 0.
    ConfCommandCache* cache = ConfCommandCache::Instance();
    if (cache->HasCommands()) {
        const int id = cache->Pop();
        if (id != 0) {
            // A cached command may need the presenter role, so it is requested first if the local
            // user lacks it.
            if (!GetSelf()->IsPresenter()) RequestPresenter();
            RunMenuCommand(id);
        }
    } else if (GetSelf()->IsPresenter() && m_pPresentation != nullptr) {
        m_pPresentation->ShowDefaultPage();
    }
    // In mode 3 the presenter's client reapplies the video parameters for the current view once
    // the share is gone.
    if (state->GetConfMode() == 3 && GetSelf()->IsPresenter()) {
        AbsCmdArgs args(10, state->GetViewId());
        ConfCommandDistributor().ApplyUserVideoParams(&args);
    }
}

bool MiscPanelModel::SetPresenterMode(int mode) {
    ConfStateHolder* state = State();
    // Only the owner of the application share adjusts it. A mode other than 1 always triggers slot
    // 54; mode 1 triggers slot 55, but only in a slide layout.
    if (state->IsAppShareOn() && state->GetAppShareUserId() == GetSelfId()) {
        if (mode != 1)
            ConfCommandHelper().ControllerSlot54();
        else if (ConfCommandDistributor::IsSlideLayout(state->GetViewId()))
            ConfCommandHelper().ControllerSlot55();
    }
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    const bool ok = command->SetShareOwnerMode(mode) >= 0;
    // The frame hears of the mode even if the command was refused; the caller learns of the
    // refusal from the result.
    AbsCmdArgs args(22, mode);
    Mediator()->ForwardToModel(kFrameModelId, &args);
    return ok;
}

// ---- Remote control
// ---------------------------------------------------------------------------------------------

namespace {

// The participant remote input goes to: the own application share's viewer
// when the local presenter shares an application, else the screen's sharer
// while the local user controls it; 0 for nobody.
int RemoteInputTarget(MiscPanelModel& model) {
    ConfStateHolder* state = State();
    const std::shared_ptr<IUser> self = model.GetSelf();
    // An open application share takes precedence: while it is on, screen control is not
    // considered, and a local user who is not presenter has no target.
    if (state->IsAppShareOn()) return self->IsPresenter() ? state->GetAppShareUserId() : 0;
    if (!self->HasScreenControl()) return 0;
    const std::shared_ptr<IUser> sharer = UserCollection::Instance()->GetScreenSharer();
    return sharer ? sharer->GetId() : 0;
}

}  // namespace

bool MiscPanelModel::SendMouseMessage(const tag_MouseMsg& record, int value) {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    const int target = RemoteInputTarget(*this);
    // With target 0 nothing is sent and the result is false, which callers cannot tell from a
    // failed command. SendKeyMessage follows the same rule.
    return target != 0 && command->SendRemoteMouse(target, &record, value) >= 0;
}

bool MiscPanelModel::SendKeyMessage(const tag_KeyboardMsg& record, int value) {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    const int target = RemoteInputTarget(*this);
    return target != 0 && command->SendRemoteKeys(target, &record, value) >= 0;
}

bool MiscPanelModel::ToTenThousandths(const wxPoint& point, const wxSize& size, wxPoint& out) {
    // A view without an area counts as one pixel wide or high: no division by zero.
    const float width = size.GetWidth() != 0 ? static_cast<float>(size.GetWidth()) : 1.0f;
    const float height = size.GetHeight() != 0 ? static_cast<float>(size.GetHeight()) : 1.0f;
    // Positions become ten-thousandths of the view, independent of its size: (320, 120) in a view
    // of 640 by 480 gives (5000, 2500). Fractions are cut off, and a point outside the view gives
    // a value below 0 or above 10000, as nothing is clamped.
    out.x = static_cast<int>(static_cast<float>(point.x) / width * 10000.0f);
    out.y = static_cast<int>(static_cast<float>(point.y) / height * 10000.0f);
    return true;
}

namespace {

bool ShareObjectArea(int slot, int32_t (&record)[4]) {
    IConferenceController* controller = Controller();
    if (controller == nullptr) return false;
    // Starts as null and is checked along with the result, so a call that succeeds without
    // delivering an object counts as a failure too.
    IScreenShareObject* viewer = nullptr;
    if (controller->GetScreenShareObject(&viewer, 1) < 0 || viewer == nullptr) return false;
    const int32_t result =
        slot == 8 ? viewer->GetCaptureArea(&record[0], &record[1], &record[2], &record[3])
                  : viewer->GetViewArea(&record[0], &record[1], &record[2], &record[3]);
    return result >= 0;
}

}  // namespace

bool MiscPanelModel::ScreenShareObjectOp1(int32_t (&record)[4]) {
    return ShareObjectArea(8, record);
}
bool MiscPanelModel::ScreenShareObjectOp2(int32_t (&record)[4]) {
    return ShareObjectArea(9, record);
}

bool MiscPanelModel::ControllerSlot56(int32_t (&record)[4]) {
    IConferenceController* controller = Controller();
    return controller != nullptr &&
           controller->ShareAreaOp56(&record[0], &record[1], &record[2], &record[3]) >= 0;
}

bool MiscPanelModel::ControllerSlot57(int32_t (&record)[4]) {
    IConferenceController* controller = Controller();
    return controller != nullptr &&
           controller->ShareAreaOp57(&record[0], &record[1], &record[2], &record[3]) >= 0;
}

// ---- The screen marker
// -------------------------------------------------------------------------------------------

wxString MiscPanelModel::GetMarkerPath() {
    // The tool is expected beside the program. The directory is decoded as UTF-8, so names outside
    // ASCII survive.
    return wxString::FromUTF8(v7::common::GetProgramDir()) + wxFILE_SEP_PATH + "marker";
}

bool MiscPanelModel::MarkerRuns() const {
    // A tool that never started has no process: pid 0 would name this
    // client's own process group, which is no tool of ours.
    return m_pMarker && !m_pMarker->IsEnded() && m_pMarker->GetPid() > 0 &&
           wxProcess::Exists(m_pMarker->GetPid());
}

void MiscPanelModel::StartMarker() {
    const wxString path = GetMarkerPath();
    // The tool is optional: without its file the call ends quietly.
    if (!wxFileName::FileExists(path)) return;
    if (MarkerRuns()) return;
    // Replaces the object of an earlier tool that has ended. It is made before the launch because
    // wxExecute needs it to report the tool's end.
    m_pMarker = std::make_shared<MarkerProcess>(this);
    // An argument vector: the path goes to the tool as it is, never through a shell.
    const wxScopedCharBuffer tool = path.utf8_str();
    // The array points into the buffer above, which must live until wxExecute returns; the null
    // pointer ends the argument list.
    const char* argv[] = {tool.data(), "-f", nullptr};
    if (wxExecute(argv, wxEXEC_ASYNC, m_pMarker.get()) <= 0) {
        HxLogWrite(kHxLogConnection, kSource, __LINE__, "%s", "the screen marker did not start");
        // Without a process object MarkerRuns gives false, so the next call can try again.
        m_pMarker.reset();
    }
}

void MiscPanelModel::StopMarker() {
    if (!MarkerRuns()) return;
    // Comes before the signal, so the end caused here is not reported back as if the user had
    // closed the tool.
    m_pMarker->ForgetModel();
    // The signal asks the tool to finish and does not wait, so it may still be running when this
    // returns. Its own child processes are not signalled.
    wxKill(m_pMarker->GetPid(), wxSIGTERM, nullptr, wxKILL_NOCHILDREN);
}

void MiscPanelModel::OnMarkerEnded() {
    if (IMiscView* view = View()) view->OnMarkerEnded();
}

// ---- Host changes
// -------------------------------------------------------------------------------------------------

void MiscPanelModel::ForwardHostChangedCmd(ICmdArgs* args) { Cooperation21(args); }

void MiscPanelModel::Cooperation14(AbsCmdArgs* args) {
    if (args == nullptr) return;
    if (IMiscView* view = View()) view->StopSecondVideoOnPanel();
}

void MiscPanelModel::Cooperation16(AbsCmdArgs* args) {
    // An older grant is dropped first, so null arguments or a value of 0 leave no grant pending.
    TakePendingGrant();
    if (args != nullptr && args->GetValue() != 0) SetPendingGrant(args->GetValue());
    // Works as a switch on the share state: 2 stops, 0 starts, and 1 does neither.
    switch (State()->m_nLocalScreenShareState) {
        case 2:
            StopScreenShare();
            break;
        case 0:
            StartScreenShare();
            break;
        default:
            break;  // a start is under way: the grant waits for its result
    }
}

void MiscPanelModel::Cooperation17(AbsCmdArgs* /*args*/) { FlushCommandCache(); }

void MiscPanelModel::Cooperation21(ICmdArgs* args) {
    // The cast gives null for null arguments and for any other argument type, so a command of the
    // wrong shape is ignored.
    const auto* change = dynamic_cast<const TAbsCmdArgs<std::tuple<int, bool>>*>(args);
    if (change == nullptr) return;
    const int userId = change->Get<0>();
    const bool isHost = change->Get<1>();
    ModeratorChangedNtf(userId, isHost);
    wxLogDebug("<-----------ForwardHostChangedCmd : User id = %d, is host  = %d-------------->",
               userId, isHost ? 1 : 0);
}
