/*
 * Opens, closes and re-lays the participants' video windows by rules that differ with the
 * conference mode, and keeps the local camera and microphone buttons in step. OpenVideo takes a
 * window from the pool, or a new one, into the waiting list; OpenVideoChannel later opens its
 * channel and binds its render area. Closing undoes the binding, hides the window and returns it
 * to the pool. The modes override the steps where their rules differ, and call
 * AbsConfMode::CloseVideo by its full name where their own override would keep the video.
 */
#include "logic/abs_conf_mode.h"

#include <wx/debug.h>
#include <wx/intl.h>

#include <tuple>

#include "video_panel/video_wnd.h"
#include "logic/core/conf_config.h"
#include "popups/session_log.h"
#include "logic/cmd_args.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_mode_state.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/video_panel_model.h"
#include "logic/video_rotation.h"

namespace {

ConfUIModelMediator* Mediator() { return ConfUIModelMediator::Instance(); }
ConfStateHolder* State() { return ConfStateHolder::Instance(); }
meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}

// The text goes in as an argument and not as the format, so a percent sign in a translation does
// no harm. The UTF-8 buffer lives until the call returns.
void ReportError(const wxString& text) { SessionInfoError("%s", text.utf8_str().data()); }

// The button states the frame model takes.
constexpr int kChecked = 2;
constexpr int kUnchecked = 3;
constexpr int kDisabled = 4;
constexpr int kEnabled = 5;

// The views in which a boss who presents sends the "2 Video" size.
bool IsBossWideView(int view) {
    switch (view) {
        case 10307:
        case 10308:
        case 10309:
        case 10310:
        case 10313:
        case 10302:
            return true;
        default:
            return false;
    }
}

// Narrower than IsBossWideView: 10307 to 10310 inclusive, without 10302 and 10313.
bool IsGridView(int view) { return view >= 10307 && view <= 10310; }

}  // namespace

// ---- AbsConfMode ------------------------------------------------------------------------

void AbsConfMode::SendButtonState(int button, int state) {
    TAbsCmdArgs<std::tuple<int, int>> args(13, button, state);
    Mediator()->ForwardToModel(kFrameModelId, &args);
}

// The argument is only a request: true still gives 4 when the session forbids video or the device
// is not running, while false gives 4 in every case.
void AbsConfMode::UpdateVideoButton(bool enabled) {
    const ConfStateHolder* state = State();
    SendButtonState(kCameraButton,
                    enabled && state->m_bSessionVideoEnabled && state->IsVideoDeviceStarted()
                        ? kEnabled
                        : kDisabled);
}

void AbsConfMode::UpdateAudioButton(bool enabled) {
    const ConfStateHolder* state = State();
    SendButtonState(kMicrophoneButton,
                    enabled && state->m_bSessionAudioEnabled && state->IsAudioDeviceStarted()
                        ? kEnabled
                        : kDisabled);
}

// Id 0 never counts as the local user, even while the model's own id is 0.
bool AbsConfMode::IsSelf(int userId) const {
    return userId != 0 && userId == m_pModel->GetSelfId();
}

void AbsConfMode::OpenVideo(int userId, int channel, int position) {
    VideoPanelPresentation* presentation = m_pModel->GetPresentation();
    if (presentation == nullptr) {
        ReportError(_("Occur exception when open video"));
        return;
    }
    const int32_t key = VideoPanelModel::Key(userId, channel);
    // All three lists are searched so that one key never gets a second window. A hit only changes
    // the cell and returns, which also skips the button updates below.
    for (VideoWndList* list :
         {&m_pModel->GetWaitingList(), &m_pModel->GetOpenedList(), &m_pModel->GetShownList()}) {
        if (VideoWnd* window = list->FindByUser(key)) {
            window->SetCellPos(position);
            return;
        }
    }
    // A pooled window is reused first; the presentation creates one only when the pool gives none.
    VideoWnd* window = m_pModel->GetPool().Take();
    if (window == nullptr) window = presentation->CreateWindow(userId + channel);
    if (window == nullptr) {
        ReportError(_("Cannot create video window"));
        return;
    }
    window->SetCellPos(position);
    window->SetRenderId(key);
    window->SetSelf(IsSelf(userId));
    // The window joins the list after its cell, key and self mark are set, so a reader of the list
    // finds it complete. Its channel is not opened yet.
    m_pModel->GetWaitingList().Add(window);

    if (!IsSelf(userId) || Mediator()->GetCommand() == nullptr) return;
    const ConfStateHolder* state = State();
    // Unchecked goes with a sending camera. When the device runs and the session allows video but
    // nothing is sent, the button stays as it is.
    if (state->IsVideoDeviceStarted()) {
        if (!state->m_bSessionVideoEnabled)
            SendButtonState(kCameraButton, kDisabled);
        else if (state->IsVideoSendOn())
            SendButtonState(kCameraButton, kUnchecked);
    } else {
        // Checked and disabled are separate states, so it takes two messages to leave the button
        // both checked and greyed.
        SendButtonState(kCameraButton, kChecked);
        SendButtonState(kCameraButton, kDisabled);
    }
}

void AbsConfMode::CloseVideo(int userId, int channel) {
    VideoPanelPresentation* presentation = m_pModel->GetPresentation();
    if (presentation == nullptr) return;
    const int32_t key = VideoPanelModel::Key(userId, channel);
    VideoWndList& shown = m_pModel->GetShownList();
    // A shown window leaves its list whatever Close returns, because the presentation has already
    // taken it off the display.
    if (VideoWnd* window = shown.FindByUser(key)) {
        presentation->HideWindow(window);
        Close(window, true);
        shown.Remove(window);
        ReleaseWindow(window);
        return;
    }
    for (VideoWndList* list : {&m_pModel->GetOpenedList(), &m_pModel->GetWaitingList()}) {
        if (VideoWnd* window = list->FindByUser(key)) {
            // Here a refusal by the engine keeps the window in its list, hidden. It reaches the
            // pool only after Remove succeeds, so it cannot be in a list and in the pool at once.
            if (Close(window, true) && list->Remove(window)) ReleaseWindow(window);
            return;
        }
    }
}

void AbsConfMode::ReleaseWindow(VideoWnd* window) {
    if (window == nullptr) return;
    window->Hide();
    m_pModel->GetPool().Put(window);
}

void AbsConfMode::Relayout() {
    if (IClientVideoRotation* rotation = m_pModel->GetRotation()) rotation->Refill();
}

void AbsConfMode::ApplyMediaPolicy() {
    ConfModeStateContext context;
    // GetCurrentMode is virtual, so this one body applies the policy of whichever mode object it
    // runs in.
    context.SetMode(GetCurrentMode());
    context.ApplyMediaPolicy(true, m_pModel);
}

// The base leaves the closing of channel 0 to the model; modes 3 and 4 override this and close the
// window themselves, then lay out again.
void AbsConfMode::OnParticipantExit(int userId) { m_pModel->CloseVideoChannelNtf(userId, 0, true); }

bool AbsConfMode::OpenVideoChannel(VideoWnd* window) {
    if (window == nullptr) return false;
    IConferenceCommand* command = Mediator()->GetCommand();
    // Without a command interface nothing is opened or bound, yet the result is true.
    if (command == nullptr) return true;
    const int userId = window->GetUserId();
    const int channel = window->GetChannel();
    if (!IsSelf(userId)) OnUserChannel(command, userId, channel, 1);
    // A channel the engine does not open leaves the window waiting.
    const bool opened = m_pModel->OpenUserVideo(channel, userId, true);
    // The render area is bound whatever OpenUserVideo returned; only the return value tells the
    // caller that the channel did not open.
    m_pModel->BindRender(userId, channel, window->GetRenderHandle());
    return opened;
}

bool AbsConfMode::Close(VideoWnd* window, bool notifyEngine) {
    if (window == nullptr) return false;
    const int userId = window->GetUserId();
    const int channel = window->GetChannel();
    if (IConferenceCommand* command = Mediator()->GetCommand();
        command != nullptr && !IsSelf(userId))
        OnUserChannel(command, userId, channel, 0);
    // The render target is unbound before the channel closes and the window is hidden, so the
    // window does not go back to the pool with a binding left.
    m_pModel->BindRender(userId, channel, nullptr);
    bool result = true;
    // With notifyEngine false the channel is not closed and the result stays true. A refusal
    // raises an assertion and gives false, but the window is still hidden below.
    if (notifyEngine && !m_pModel->CloseUserVideo(channel, userId)) {
        wxOnAssert(__FILE__, __LINE__, "AbsConfMode::Close", "bResult",
                   static_cast<const char*>(nullptr));
        result = false;
    }
    window->Hide();
    return result;
}

// ---- Host Control -----------------------------------------------------------------------

void HostControlImpl::OnSpeakerChanged(int userId, bool granted) {
    const bool self = IsSelf(userId);
    if (self) {
        UpdateVideoButton(granted);
        UpdateAudioButton(granted);
    }
    // This applies to whoever loses the floor, while the buttons follow the local user alone. A
    // grant opens no window here.
    if (!granted) CloseVideo(userId, 0);
}

// ---- Interactive ------------------------------------------------------------------------

void FreeControlImpl::OpenVideo(int userId, int channel, int position) {
    // The base call may only move an existing window or fail; the microphone button is updated
    // after it in either case.
    AbsConfMode::OpenVideo(userId, channel, position);
    if (!IsSelf(userId) || Mediator()->GetCommand() == nullptr) return;
    const ConfStateHolder* state = State();
    if (state->IsAudioDeviceStarted()) {
        if (state->m_bSessionAudioEnabled && state->IsMicOn())
            SendButtonState(kMicrophoneButton, kUnchecked);
    } else {
        SendButtonState(kMicrophoneButton, kChecked);
        SendButtonState(kMicrophoneButton, kDisabled);
    }
}

void FreeControlImpl::OnSpeakerChanged(int userId, bool granted) {
    const bool self = IsSelf(userId);
    if (!granted) {
        CloseVideo(userId, 0);
        // The second video goes with the floor once nobody else holds it.
        if (m_pModel->GetSpeakingUserCount() <= 1 && Session().GetThirdVideo())
            CloseVideo(userId, 1);
        if (self) {
            UpdateAudioButton(false);
            UpdateVideoButton(false);
        }
        return;
    }
    if (!self) return;
    // Without a running audio device the microphone button is left alone, whereas the camera
    // button is sent 4 when its own device is stopped.
    if (State()->IsAudioDeviceStarted()) UpdateAudioButton(true);
    UpdateVideoButton(true);
}

// ---- Video Conference -------------------------------------------------------------------

void VideoConfModeImpl::OnParticipantExit(int userId) {
    // The qualified call is needed because this class's CloseVideo does nothing; a plain call
    // would leave the departed participant's window in place. The relayout then fills the gap.
    AbsConfMode::CloseVideo(userId, 0);
    Relayout();
}

void VideoConfModeImpl::OnSpeakerChanged(int userId, bool granted) {
    if (!IsSelf(userId) || Mediator()->GetCommand() == nullptr) return;
    UpdateAudioButton(granted);
    if (!granted) m_pModel->AudioMeterNtf(userId, 0, 0);
}

void VideoConfModeImpl::OnLeave() {
    UserPtrVector users;
    m_pModel->GetAllUsers(users);
    if (users.empty()) return;
    // Only users without the floor lose their window; those who speak keep theirs for whatever
    // follows this mode.
    for (IUser* user : users)
        if (!user->IsSpeaking()) AbsConfMode::CloseVideo(user->GetId(), 0);
    Relayout();
}

// ---- Boss/Secretary ---------------------------------------------------------------------

void BigConfModelImpl::CloseVideo(int userId, int channel) {
    // A boss keeps every video.
    if (m_pModel->GetSelf()->IsBoss()) return;
    AbsConfMode::CloseVideo(userId, channel);
}

void BigConfModelImpl::OnParticipantExit(int userId) {
    // Bypasses the boss check in this class's CloseVideo, so a participant who has left is removed
    // even from a boss's panel.
    AbsConfMode::CloseVideo(userId, 0);
    Relayout();
}

bool BigConfModelImpl::OpenVideoChannel(VideoWnd* window) {
    if (window == nullptr) return false;
    const int userId = window->GetUserId();
    const int channel = window->GetChannel();
    // Unlike in the base, a missing command interface does not end the method: only the request
    // for the remote channel is skipped, and the model still opens and binds.
    IConferenceCommand* command = Mediator()->GetCommand();
    if (command != nullptr && !IsSelf(userId)) command->OpenVideoChannel(userId, channel, 1);
    const bool opened = m_pModel->OpenUserVideo(channel, userId, true);
    m_pModel->BindRender(userId, channel, window->GetRenderHandle());
    return opened;
}

// Size and bit rate may come from different layouts but use the same quality tier. The frame rate
// is derived from both, so it must be computed last. The values apply to channel 0.
void BigConfModelImpl::ApplyLayoutVideo(int sizeLayout, int bpsLayout) {
    ConfCommandDistributor distributor;
    const int tier = Session().GetVideoQuality();
    const int32_t size =
        ConfCommandDistributor::SwapPacking(distributor.GetVideoMode(sizeLayout, tier));
    const int kbps = distributor.GetVideoBps(bpsLayout, tier);
    const int fps = distributor.GetFrameRateForSize(&size, kbps);
    distributor.SetChannelVideoParams(0, size, kbps, fps);
}

void BigConfModelImpl::OnSpeakerChanged(int userId, bool granted) {
    if (Mediator()->GetCommand() == nullptr || !IsSelf(userId)) return;
    if (m_pModel->GetSelf()->IsBoss())
        BossHandler(userId, granted);
    else
        ParticipantHandler(userId, granted);
}

void BigConfModelImpl::BossHandler(int /*userId*/, bool granted) {
    const ConfStateHolder* state = State();
    // Losing the floor only disables the buttons; the boss's windows and camera parameters stay. A
    // button whose device is not running is not touched.
    if (!granted) {
        if (state->IsAudioDeviceStarted()) UpdateAudioButton(false);
        if (state->IsVideoDeviceStarted()) UpdateVideoButton(false);
        return;
    }
    if (state->IsAudioDeviceStarted()) UpdateAudioButton(true);
    if (state->IsVideoDeviceStarted()) UpdateVideoButton(true);
    const int view = state->GetViewId();
    const int second = state->GetBigConfViewSecond();
    if (m_pModel->GetSelf()->IsPresenter()) {
        // With view 10308 and second 0, size and bit rate both come from 10306; with a positive
        // second the size comes from its mapped layout and the rate still from 10306. A view
        // outside the set, such as 10305, supplies both itself.
        if (IsBossWideView(view))
            ApplyLayoutVideo(second > 0 ? Mediator()->MapLayout(second) : 10306, 10306);
        else
            ApplyLayoutVideo(view, view);
        return;
    }
    // A boss who does not present is sized by the second view alone. A mapping of zero or less
    // raises an assertion and leaves the camera parameters unchanged.
    const int layout = Mediator()->MapLayout(second);
    if (layout <= 0) {
        wxOnAssert(__FILE__, __LINE__, "BigConfModelImpl::BossHandler", "0",
                   static_cast<const char*>(nullptr));
        return;
    }
    ApplyLayoutVideo(layout, layout);
}

void BigConfModelImpl::ParticipantHandler(int userId, bool granted) {
    UpdateVideoButton(granted);
    UpdateAudioButton(granted);
    const ConfStateHolder* state = State();
    if (granted) {
        ApplyLayoutVideo(state->GetViewId(), state->GetViewId());
        return;
    }
    // The override lets this through, since this handler runs only when the local user is not a
    // boss.
    CloseVideo(userId, 0);
    const int main = state->GetBigConfViewMain();
    // A negative main view leaves the camera parameters as they were; 0 is still mapped.
    if (main < 0) return;
    const int layout = Mediator()->MapLayout(main);
    ApplyLayoutVideo(layout, layout);
}

void BigConfModelImpl::OnPresenterChanged(int userId, bool isPresenter) {
    std::shared_ptr<IUser> self = m_pModel->GetSelf();
    // Acts only when the local user is a boss who has the floor and has just become presenter;
    // losing the role changes nothing here.
    if (!self->IsBoss() || !IsSelf(userId) || !isPresenter || !self->IsSpeaking()) return;
    if (!IsGridView(State()->GetViewId())) return;
    // With one speaker the layout is 10305, with two or more 10304.
    const int layout = m_pModel->GetSpeakingUserCount() < 2 ? 10305 : 10304;
    ApplyLayoutVideo(layout, layout);
}

void BigConfModelImpl::OnMonitoredView(int userId, int layout) {
    IConferenceCommand* command = Mediator()->GetCommand();
    std::shared_ptr<IUser> self = m_pModel->GetSelf();
    // A user with the floor is skipped, because ParticipantHandler has already sized that camera
    // from the view.
    if (self->IsBoss() || command == nullptr || !IsSelf(userId) || self->IsSpeaking()) return;
    ConfCommandDistributor distributor;
    // The fallback for engine layouts outside 2 to 13: layout 1 or 14 keeps 320 by 240, while
    // layout 2 is mapped and takes the size of its quality tier.
    int32_t size = ConfCommandDistributor::CaptureSize(320, 240);
    if (layout >= 2 && layout <= 13)
        size = ConfCommandDistributor::SwapPacking(
            distributor.GetVideoMode(Mediator()->MapLayout(layout), Session().GetVideoQuality()));
    int kbps = 128;
    int fps = 15;
    // All three values are passed by address and may be adjusted, so this must come before they
    // are sent.
    distributor.FitVideoSize(&size, &kbps, &fps);
    distributor.SetChannelVideoParams(0, size, kbps, fps);
    m_pModel->OnVideoPermission(command, 0, self->IsSpeaking(), 1);
}

void BigConfModelImpl::OnLeave() {
    UserPtrVector users;
    m_pModel->GetAllUsers(users);
    if (users.empty()) return;
    // The qualified call makes a boss give up the videos too, which this class's CloseVideo would
    // refuse.
    for (IUser* user : users) AbsConfMode::CloseVideo(user->GetId(), 0);
    // The replacement rotation works on the same three lists and is installed after the windows
    // are closed. An empty user list returns earlier and keeps the old rotation.
    m_pModel->SetRotation(new GlobalRotation(&m_pModel->GetWaitingList(), &m_pModel->GetShownList(),
                                             &m_pModel->GetOpenedList(), m_pModel));
    if (m_pModel->GetSelf()->IsPresenter()) {
        AbsCmdArgs view(10, State()->GetViewId());
        ConfCommandDistributor().ApplyUserVideoParams(&view);
    }
    SendButtonState(1, 6);
}

// Each number equals what the created class returns from GetCurrentMode, which ApplyMediaPolicy
// passes on, so the two must change together.
AbsConfMode* CreateConfMode(int mode, VideoPanelModel* model) {
    switch (mode) {
        case 0:
            return new HostControlImpl(model);
        case 1:
            return new FreeControlImpl(model);
        case 3:
            return new BigConfModelImpl(model);
        case 4:
            return new VideoConfModeImpl(model);
        default:
            return nullptr;
    }
}
