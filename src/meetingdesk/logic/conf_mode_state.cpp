/*
 * Gives each conference mode its behaviour: which menu items are usable, whether the own camera
 * and microphone may send, and which videos survive a mode change. ConfModeStateContext holds the
 * state object for the current mode and forwards menu and media calls to it; the state also
 * creates the matching handler. A handler reacts only to its own mode number, installs the new
 * mode object in the video panel model and then closes cameras. The own user's rights are mostly
 * read through the frame model, while changes are applied to the video panel model, so both have
 * to be registered with the mediator.
 */
#include "logic/conf_mode_state.h"

#include <wx/event.h>
#include <wx/menu.h>

#include <algorithm>
#include <vector>

#include "logic/core/conf_config.h"
#include "logic/abs_conf_mode.h"
#include "logic/cmd_args.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/ui_frame_helper.h"
#include "logic/user_collection.h"
#include "logic/video_panel_model.h"
#include "logic/video_rotation.h"
#include "logic/video_wnd_list.h"

namespace {

ConfUIModelMediator* Mediator() { return ConfUIModelMediator::Instance(); }
ConfStateHolder* State() { return ConfStateHolder::Instance(); }

// The items that AbsConfModeState::UpdateMenu enables for a host and greys out for others.
constexpr int kModeItems[] = {kMenuHostControl, kMenuInteractive, kMenuBossSecretary,
                              kMenuVideoConference};

// The frame model, through which the own user is looked at.
IViewModel* FrameModelOf() { return Mediator()->GetModel(kFrameModelId); }

// The own user as the frame model sees it; the empty user without one.
std::shared_ptr<IUser> Self() {
    // Callers dereference the result without a check, so a fresh UserImp stands in when the frame
    // model or its user is missing.
    IViewModel* frame = FrameModelOf();
    std::shared_ptr<IUser> self = frame != nullptr ? frame->GetSelf() : nullptr;
    return self ? self : std::make_shared<UserImp>();
}

// A null menu or an absent item counts as off, so callers can ask about items that may not be in
// the menu.
bool IsItemOn(wxMenu* menu, int id) {
    wxMenuItem* item = menu != nullptr ? menu->FindItem(id) : nullptr;
    return item != nullptr && item->IsEnabled();
}

// Menus may hold only some of these ids, and wxMenu::Enable asserts on an id it cannot find, hence
// the lookup first. The menu itself must not be null.
void DisableItems(wxMenu* menu, std::initializer_list<int> ids) {
    for (int id : ids)
        if (menu->FindItem(id) != nullptr) menu->Enable(id, false);
}

// The frame model's own-tool state (index 5): 6 shows, 7 hides.
void SendToolState(int state) {
    // Does nothing when the frame model is missing or is not an AbsViewModel.
    if (auto* frame = dynamic_cast<AbsViewModel*>(FrameModelOf()))
        frame->UpdateButtonState(5, state);
}

}  // namespace

// The numbers are the keys of the factories in ConfModeStateContext. Host control has no case of
// its own: it gets 0 from the default, as does an unknown id.
int ConfModeFromMenuId(int menuId) {
    switch (menuId) {
        case kMenuInteractive:
            return 1;
        case kMenuVideoConference:
            return 4;
        case kMenuBossSecretary:
            return 3;
        default:
            return 0;
    }
}

// Returns the zero-based place among the menu's direct entries, separators counted and submenus
// not searched. An id in the third entry gives 2; a null menu or an absent id gives -1.
int FindMenuItemPosition(wxMenu* menu, int id) {
    if (menu == nullptr) return -1;
    const wxMenuItemList& items = menu->GetMenuItems();
    int position = 0;
    for (const wxMenuItem* item : items) {
        if (item->GetId() == id) return position;
        ++position;
    }
    return -1;
}

// ---- handlers ---------------------------------------------------------------------------

template <typename Drop>
void AbsConfModeHandler::CloseFirstCameras(Drop drop) {
    // The predicate decides per user, and only channel 0 is closed, so a second video is left
    // alone. The model is not tested here; callers must have one.
    UserPtrVector users;
    m_pModel->GetAllUsers(users);
    for (IUser* user : users)
        if (drop(*user)) m_pModel->CloseVideoChannelNtf(user->GetId(), 0, false);
}

// A call for another mode is ignored. The order is fixed: preparation, new mode object, closing of
// videos, then the final step, with the overridable parts supplied by the mode's handler.
void AbsConfModeHandler::OnModeChanged(int mode, bool byThisClient) {
    if (mode != GetMode() || m_pModel == nullptr) return;
    BeforeInstall();
    // Installed before the videos are closed, so the closings run on a model that is already in
    // the new mode.
    m_pModel->SetModeObject(CreateConfMode(mode, m_pModel));
    // The client that made the change and the clients that are merely told about it close
    // different cameras.
    if (byThisClient)
        CloseVideosOnEnter();
    else
        CloseVideosOnNotify();
    AfterClose();
}

void AbsConfModeHandler::AfterClose() { SendToolState(6); }

// The layout is not switched here: its id travels as the command id of a menu event, which the
// sink handles later from the event queue. wxQueueEvent takes ownership, so the event must be on
// the heap and is not deleted here.
void AbsConfModeHandler::OnLayoutChanged(int layoutId, int* /*cellState*/) {
    wxEvtHandler* sink = Mediator()->GetEventSink();
    if (sink == nullptr) return;
    auto* event = new wxCommandEvent(wxEVT_MENU, layoutId);
    event->SetInt(100);
    wxQueueEvent(sink, event);
}

void AbsConfModeHandler::CloseVideosOnEnter() {
    // On the client that made the change only the own camera stays. With users 5, 7 and 9 and own
    // id 7, the cameras of 5 and 9 are closed.
    const int self = m_pModel->GetSelfId();
    CloseFirstCameras([self](const IUser& user) { return user.GetId() != self; });
}

// On a notified client only the host's camera stays, so the own one is closed too unless the local
// user is host.
void AbsConfModeHandler::CloseVideosOnNotify() {
    CloseFirstCameras([](const IUser& user) { return !user.IsHost(); });
}

// This mode closes nobody's camera on entry; the windows are only arranged again.
void VideoConfModeHandler::CloseVideosOnEnter() { m_pModel->Relayout(); }

// No camera is closed here either. A local user who is speaking keeps his state; anyone else is
// given video permission and loses audio permission.
void VideoConfModeHandler::CloseVideosOnNotify() {
    IConferenceCommand* command = Mediator()->GetCommand();
    if (command == nullptr || m_pModel->GetSelf()->IsSpeaking()) return;
    m_pModel->OnVideoPermission(command, 0, true, 1);
    m_pModel->OnAudioPermission(command, false, 1);
}

// Runs before the new mode object is installed, as OnModeChanged calls it first.
void BigConfModeHandler::BeforeInstall() { SendToolState(7); }

void BigConfModeHandler::CloseVideosOnEnter() {
    // The new rotation works on the same three lists as this handler and is in place before the
    // closings change them.
    m_pModel->SetRotation(new GlobalRotation(m_pWaiting, m_pShown, m_pOpened, m_pModel));
    CloseFirstCameras([](const IUser&) { return true; });
    // Whoever has no video left is announced again, so that the boss's panel fills anew.
    UserPtrVector users;
    m_pModel->GetAllUsers(users);
    for (IUser* user : users) {
        // The key combines the user with channel 0. A user found in neither the shown nor the
        // waiting list has no first camera left and is announced; one found in either is not
        // announced twice.
        const int32_t key = VideoPanelModel::Key(user->GetId(), 0);
        if (m_pShown->FindByUser(key) == nullptr && m_pWaiting->FindByUser(key) == nullptr)
            m_pModel->ParticipantEnterNtf(user->GetId());
    }
}

void BigConfModeHandler::CloseVideosOnNotify() {
    // Unlike the base version this spares nobody, neither the host nor the local user.
    CloseFirstCameras([](const IUser&) { return true; });
    TAbsCmdArgs<std::tuple<int, int>> disable(13, AbsConfMode::kCameraButton, 4);
    Mediator()->ForwardToModel(kFrameModelId, &disable);
    Mediator()->ForwardToModel(kFrameModelId, &disable);
}

// Keeps the boss and whoever is speaking; a secretary who does not speak loses the first camera.
void BigConfModeHandler::RefreshVideos() {
    CloseFirstCameras([](const IUser& user) { return !user.IsBoss() && !user.IsSpeaking(); });
}

// ---- states -----------------------------------------------------------------------------

int AbsConfModeState::UpdateMenu(wxMenu* menu, IViewSelPopup* /*popup*/, int phase) {
    // Only phase 0 concerns the mode items. Without a frame model the own user's role is unknown,
    // so the items stay as they are; 0 means nothing was done, 1 that the items were set.
    if (phase != 0 || menu == nullptr || FrameModelOf() == nullptr) return 0;
    const bool host = Self()->IsHost();
    for (int id : kModeItems)
        if (menu->FindItem(id) != nullptr) menu->Enable(id, host);
    return 1;
}

int AbsConfModeState::CheckOwnItem(wxMenu* menu, IViewSelPopup* popup, int phase, int itemId) {
    // The qualified name bypasses the virtual call. The derived UpdateMenu methods come through
    // here, so an unqualified call would lead back to them and never end.
    const int result = AbsConfModeState::UpdateMenu(menu, popup, phase);
    // The mark shows the current mode and does not depend on the result above, so it is set even
    // for a user who may not change the mode.
    if (phase == 0 && menu != nullptr && menu->FindItem(itemId) != nullptr)
        menu->Check(itemId, true);
    return result;
}

// The common frame for the media policies: the mode supplies only the decision, made from the own
// user and the two device states, and this method reports the devices and applies the flags in the
// chosen order.
template <typename Decide>
void AbsConfModeState::ApplyPolicy(bool apply, VideoPanelModel* model, Decide decide) {
    IConferenceCommand* command = Mediator()->GetCommand();
    if (!apply || command == nullptr || model == nullptr) return;
    const ConfStateHolder* state = State();
    const bool audio = state->IsAudioDeviceStarted();
    const bool video = state->IsVideoDeviceStarted();
    // The engine hears which devices are started before the permissions are applied, whatever the
    // policy then decides.
    command->ReportDeviceState(audio ? 1 : 0, video ? 1 : 0, 0);
    const std::shared_ptr<IUser> self = Self();
    const MediaFlags flags = decide(*self, audio, video);
    // Exactly one of the two audio calls runs. With audioFirst the audio change precedes the video
    // change, otherwise it follows it.
    if (flags.audioFirst) model->OnAudioPermission(command, flags.audio, 1);
    model->OnVideoPermission(command, 0, flags.video, 1);
    if (!flags.audioFirst) model->OnAudioPermission(command, flags.audio, 1);
}

namespace {

// All three must hold. A started camera that is open locally but remotely off gives false.
bool PermittedVideo(const IUser& self, bool started) {
    return started && self.IsVideoOpen(0) && self.IsRemoteVideoOn(0);
}
bool PermittedAudio(const IUser& self, bool started) {
    return started && self.IsAudioOpen(0) && self.IsRemoteAudioOn(0);
}

}  // namespace

int HostControlStae::UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase) {
    return CheckOwnItem(menu, popup, phase, kMenuHostControl);
}

void HostControlStae::ApplyMediaPolicy(bool apply, VideoPanelModel* model) {
    ApplyPolicy(apply, model, [](const IUser& self, bool audio, bool video) {
        // A participant who is neither host nor speaking sends nothing, even with both devices
        // started and open.
        const bool may = self.IsHost() || self.IsSpeaking();
        return MediaFlags{may && PermittedVideo(self, video), may && PermittedAudio(self, audio),
                          false};
    });
}

// Each call makes a new handler, which works on the caller's lists and model, not on copies.
std::shared_ptr<AbsConfModeHandler> HostControlStae::CreateHandler(VideoWndList* waiting,
                                                                   VideoWndList* shown,
                                                                   VideoWndList* opened,
                                                                   VideoPanelModel* model) {
    return std::make_shared<HostControlModeHandler>(waiting, shown, opened, model);
}

int FreeSpeakingState::UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase) {
    return CheckOwnItem(menu, popup, phase, kMenuInteractive);
}

void FreeSpeakingState::ApplyMediaPolicy(bool apply, VideoPanelModel* model) {
    ApplyPolicy(apply, model, [](const IUser& self, bool audio, bool video) {
        // With user id 0 the permission flags are not consulted: video follows the device alone
        // and audio stays off.
        if (self.GetId() == 0) return MediaFlags{video, false, false};
        return MediaFlags{PermittedVideo(self, video), PermittedAudio(self, audio), false};
    });
}

std::shared_ptr<AbsConfModeHandler> FreeSpeakingState::CreateHandler(VideoWndList* waiting,
                                                                     VideoWndList* shown,
                                                                     VideoWndList* opened,
                                                                     VideoPanelModel* model) {
    return std::make_shared<FreeSpeakingModeHandler>(waiting, shown, opened, model);
}

int VideoConfModeState::UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase) {
    return CheckOwnItem(menu, popup, phase, kMenuVideoConference);
}

void VideoConfModeState::ApplyMediaPolicy(bool apply, VideoPanelModel* model) {
    ApplyPolicy(apply, model, [](const IUser& self, bool audio, bool video) {
        if (self.GetId() == 0) return MediaFlags{video, false, false};
        // The role limits only the sound. A participant without one of these roles but with camera
        // and microphone permitted gets video true and audio false.
        const bool talks = self.IsHost() || self.IsSpeaking() || self.IsPresenter();
        return MediaFlags{PermittedVideo(self, video), talks && PermittedAudio(self, audio), false};
    });
}

std::shared_ptr<AbsConfModeHandler> VideoConfModeState::CreateHandler(VideoWndList* waiting,
                                                                      VideoWndList* shown,
                                                                      VideoWndList* opened,
                                                                      VideoPanelModel* model) {
    return std::make_shared<VideoConfModeHandler>(waiting, shown, opened, model);
}

int BigConfModeState::UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase) {
    // Phase 0 handles the mode items as in the other modes; phase 1, which the others answer with
    // 0, handles the layout items.
    if (phase == 0) return CheckOwnItem(menu, popup, phase, kMenuBossSecretary);
    if (phase != 1 || menu == nullptr) return 0;
    // The reload has to come first: RestrictLayouts disables items in this menu and reads which
    // ones are enabled.
    UIFrameHelper::ReloadConfLayoutMenu(menu, popup);
    RestrictLayouts(menu, popup);
    return 1;
}

void BigConfModeState::RestrictLayouts(wxMenu* menu, IViewSelPopup* popup) {
    const std::shared_ptr<IUser> self = Self();
    std::vector<int> offered;
    std::vector<int> candidates;
    // The boss test comes first, so a boss who is also host and presenter gets the boss's list.
    if (self->IsBoss()) {
        DisableItems(menu, {10303, 10311, 10312});
        offered = {1, 2, 5, 4, 13, 6, 7};
        // Entries 8 and 9 are offered only while their menu items are present and enabled, which
        // keeps the popup in step with the menu.
        if (IsItemOn(menu, 10308)) offered.push_back(8);
        if (IsItemOn(menu, 10309)) offered.push_back(9);
        candidates = {1, 5, 6, 9};
    } else if (self->IsHost() && self->IsPresenter()) {
        // A host who is also presenter gets a shorter, fixed list that does not depend on the
        // state of the menu.
        DisableItems(menu, {10300, 10302, 10307, 10308, 10309, 10310, 10303, 10311, 10312, 10313});
        offered = {5, 4, 6, 1};
        candidates = {1, 4, 5, 6};
    } else {
        // For everyone else the menu stays as reloaded and the popup is not touched.
        return;
    }
    // The menu is already restricted at this point, so a missing popup only skips the popup's
    // lists.
    if (popup == nullptr) return;
    popup->SetAvailableViews(offered);
    if (!meetingdesk::ConfigHolder::Instance()->GetSession().IsZELSession()) return;
    // The custom session's second list: the entries the first one leaves out.
    std::vector<int> second;
    // For a boss, 1, 5 and 6 are already offered, so the second list is {9} when item 10309 is off
    // and empty when it is on. For the presenting host all four candidates are offered, so it is
    // empty.
    for (int position : candidates)
        if (std::find(offered.begin(), offered.end(), position) == offered.end())
            second.push_back(position);
    // An empty list is not passed on, so the popup then keeps whatever it had.
    if (!second.empty()) popup->SetHitCounts(second);
}

// Three cases: user id 0 follows both devices, a speaker needs the usual permissions, and a silent
// user sends video only if GetFlag30 is set. In the last case audio is switched off before video
// is applied.
void BigConfModeState::ApplyMediaPolicy(bool apply, VideoPanelModel* model) {
    ApplyPolicy(apply, model, [](const IUser& self, bool audio, bool video) {
        if (self.GetId() == 0) return MediaFlags{video, audio, false};
        if (self.IsSpeaking())
            return MediaFlags{PermittedVideo(self, video), PermittedAudio(self, audio), false};
        // A secretary who does not speak is watched by the boss without sound.
        return MediaFlags{video && self.GetFlag30(), false, true};
    });
}

std::shared_ptr<AbsConfModeHandler> BigConfModeState::CreateHandler(VideoWndList* waiting,
                                                                    VideoWndList* shown,
                                                                    VideoWndList* opened,
                                                                    VideoPanelModel* model) {
    return std::make_shared<BigConfModeHandler>(waiting, shown, opened, model);
}

// ---- context ----------------------------------------------------------------------------

ConfModeStateContext::ConfModeStateContext() {
    // Mode 2 has no entry. Factories rather than ready objects are stored, so each switch starts
    // with a fresh state.
    m_factories[0] = [] { return std::make_unique<HostControlStae>(); };
    m_factories[1] = [] { return std::make_unique<FreeSpeakingState>(); };
    m_factories[3] = [] { return std::make_unique<BigConfModeState>(); };
    m_factories[4] = [] { return std::make_unique<VideoConfModeState>(); };
}

void ConfModeStateContext::SetMode(int mode) {
    const auto factory = m_factories.find(mode);
    // An unknown mode leaves the previous state in force instead of clearing it.
    if (factory == m_factories.end()) return;
    m_pState = factory->second();
}

int ConfModeStateContext::UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase) {
    // Before the first successful SetMode there is no state, and the answer is 0, the same as for
    // a menu phase that is not handled.
    return m_pState ? m_pState->UpdateMenu(menu, popup, phase) : 0;
}

void ConfModeStateContext::ApplyMediaPolicy(bool apply, VideoPanelModel* model) {
    if (m_pState) m_pState->ApplyMediaPolicy(apply, model);
}

std::shared_ptr<AbsConfModeHandler> ConfModeStateContext::CreateHandler(VideoWndList* waiting,
                                                                        VideoWndList* shown,
                                                                        VideoWndList* opened,
                                                                        VideoPanelModel* model) {
    // Returns null while no mode has been set, so the caller must test the handler before use.
    return m_pState ? m_pState->CreateHandler(waiting, shown, opened, model) : nullptr;
}
