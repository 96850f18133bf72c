/*
 * Keeps the conference's video windows in step with the engine's notifications and the user's
 * commands. Windows are spread over the shown, opened and waiting lists and are found by a key of
 * user and channel; released ones can rest in a pool. Opening, closing and laying out go through
 * the mode object, drawing goes through the presentation, and either may be null for a time.
 * RotationVideoNtf is the main path: it drops windows no entry names, applies a pending layout,
 * places the entries and then fits the own camera's size. VideoPanelPresentation carries calls
 * between model and view.
 */
#include "logic/video_panel_model.h"

#include <wx/debug.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "video_panel/video_wnd.h"
#include "logic/core/conf_config.h"
#include "logic/abs_conf_mode.h"
#include "logic/black_list.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_mode_state.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/video_rotation.h"

namespace {

ConfUIModelMediator* Mediator() { return ConfUIModelMediator::Instance(); }
ConfStateHolder* State() { return ConfStateHolder::Instance(); }
meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}

// A null or invalid user gives an empty name, so callers can pass the result of a user lookup
// straight in.
wxString DisplayName(const std::shared_ptr<IUser>& user) {
    wxString name;
    if (user && user->IsValid()) user->GetDisplayName(name);
    return name;
}

// The engine's "1 + N" and "1 + 5" layouts, whose first cell is large.
constexpr int kOnePlusNLayout = 12;
constexpr int kOnePlusFiveLayout = 13;
// The own camera's start values when its size is fitted anew.
constexpr int kFitKbps = 128;
constexpr int kFitFps = 15;

}  // namespace

// ---- VideoWndPool -------------------------------------------------------------------

void VideoWndPool::Put(VideoWnd* window) {
    // A window put in twice would be handed out to two users and destroyed twice, so a second Put
    // is ignored.
    if (window == nullptr || Holds(window)) return;
    window->Reset();
    window->Hide();
    m_windows.push_back(window);
}

// Hands out the window put in last. An empty pool gives null and creates nothing;
// PreallocateWindows is what fills it.
VideoWnd* VideoWndPool::Take() {
    if (m_windows.empty()) return nullptr;
    VideoWnd* window = m_windows.back();
    m_windows.pop_back();
    return window;
}

void VideoWndPool::DestroyAll() {
    for (VideoWnd* window : m_windows) window->Destroy();
    m_windows.clear();
}

bool VideoWndPool::Holds(const VideoWnd* window) const {
    return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

// ---- VideoPanelModel: construction and the base's operations --------------------------

VideoPanelModel::VideoPanelModel() {
    Mediator()->RegisterModel(kVideoPanelModelId, this);
    m_cooperation.Add(kSwitchModeCmd, this, &VideoPanelModel::SwitchModeCmd);
    m_cooperation.Add(kToggleLockCmd, this, &VideoPanelModel::ToggleLockCmd);
    m_cooperation.Add(kRefreshSelfCmd, this, &VideoPanelModel::RefreshSelfCmd);
    m_cooperation.Add(kAudioStateCmd, this, &VideoPanelModel::AudioStateCmd);
    m_cooperation.Add(kVideoStateCmd, this, &VideoPanelModel::VideoStateCmd);
}

// Leaves the mediator first, so that no call arrives during teardown. The mode and the rotation
// end here in the body, while the window lists they work on still exist.
VideoPanelModel::~VideoPanelModel() {
    Mediator()->UnregisterModel(kVideoPanelModelId, this);
    if (m_pMode) m_pMode->OnLeave();
    m_pMode.reset();
    m_pRotation.reset();
}

void VideoPanelModel::Detach() {
    // Cleared before the windows close, so that nothing below reaches the view through this model
    // any more.
    m_pPresentation = nullptr;
    m_nLayoutCellState = 0;
    // Must come before the mode is reset: CloseWindow works through m_pMode and does nothing
    // without one. It also gathers the windows in m_waiting, where they are destroyed at the end.
    ClearAllWindows();
    if (m_pMode) m_pMode->OnLeave();
    m_pMode.reset();
    if (IConferenceMedia* media = Mediator()->GetMedia()) {
        media->CloseVideoChannel(0);
        media->Shutdown();
        media->DisableLocalAudio();
    }
    // Every list's windows went into the second one above.
    m_shown.DestroyAll();
    m_waiting.DestroyAll();
    m_opened.DestroyAll();
}

bool VideoPanelModel::CheckCapability(int kind, int value) {
    IViewModel* frame = Mediator()->GetModel(kFrameModelId);
    return frame != nullptr && frame->CheckCapability(kind, value);
}

void VideoPanelModel::OnModeChanged(int mode) {
    // The host who chose the mode has switched already.
    std::shared_ptr<IUser> self = GetSelf();
    if (self && self->IsValid() && self->IsHost()) return;
    SwitchMode(mode, false);
}

void VideoPanelModel::OnUsersStateChanged(int /*unused*/) {
    std::shared_ptr<IUser> local = GetSelf();
    UserPtrVector users;
    GetAllUsers(users);
    for (IUser* user : users) {
        VideoWnd* window = m_shown.FindByUser(Key(user->GetId(), 0));
        if (window == nullptr) continue;
        // Both conditions must hold for a moving meter; otherwise it is set to zero so that the
        // last level does not stay on display.
        if (!(user->IsRemoteAudioOn(0) && user->IsAudioOpen(0))) window->UpdateAudioMeter(0);
        RefreshButtons(*local, *window, *user);
    }
}

void VideoPanelModel::OnPresenterChanged(int userId, bool gained) {
    // The buttons depend on the local user's rights, so a change for this client touches every
    // shown window, while another user's change goes to the mode alone.
    if (userId == GetSelfId()) {
        std::shared_ptr<IUser> local = GetSelf();
        for (auto it = m_shown.Begin(); it != m_shown.End(); ++it) {
            std::shared_ptr<IUser> user = GetUser((*it)->GetUserId());
            RefreshButtons(*local, **it, *user);
        }
    }
    if (m_pMode) m_pMode->OnPresenterChanged(userId, gained);
}

// ---- notifications ------------------------------------------------------------------

void VideoPanelModel::SetPresentation(IViewPresentation* presentation) {
    // A presentation of another type becomes null here, and the null tests in this class then skip
    // the drawing.
    m_pPresentation = dynamic_cast<VideoPanelPresentation*>(presentation);
    // Made once and kept when the presentation changes, whereas the mode is dropped each time.
    // CreateHostControlNtf sets the next mode; until then, placing and closing do nothing.
    if (!m_pRotation)
        SetRotation(RotationFactory(&m_waiting, &m_shown, &m_opened, this).CreateGlobalRotation(1));
    if (m_pMode) m_pMode->OnLeave();
    m_pMode.reset();
}

void VideoPanelModel::SpeakerChangedNtf(int userId, bool granted) {
    if (m_pMode) m_pMode->OnSpeakerChanged(userId, granted);
}

void VideoPanelModel::AudioMeterNtf(int userId, int channel, int level) {
    // The engine reports the local user as 0, so a call with (0, 0, 40) moves the meter of the own
    // window.
    const int id = userId == 0 ? GetSelfId() : userId;
    VideoWnd* window = m_shown.FindByUser(Key(id, channel));
    std::shared_ptr<IUser> user = GetUser(id);
    // In mode 4 a user who is not speaking gets a zero meter, whatever level was reported.
    if (State()->GetConfMode() == 4 && !user->IsSpeaking()) {
        if (window != nullptr) window->UpdateAudioMeter(0);
        return;
    }
    if (window == nullptr) return;
    bool keep = user->IsRemoteAudioOn(0) && user->IsAudioOpen(0) && State()->m_bSessionAudioEnabled;
    // While attention is on only the presenter's and the host's voices move.
    if (keep && State()->m_nAttentionState == 2) keep = user->IsPresenter() || user->IsHost();
    window->UpdateAudioMeter(keep ? level : 0);
}

void VideoPanelModel::VideoBpsNtf(int userId, int channel, const wxString& text) {
    // Searches all three lists, so a window that is not on display gets its text as well.
    VideoWnd* window = FindWindow(Key(userId, channel));
    if (window == nullptr) return;
    std::shared_ptr<IUser> user = GetUser(userId);
    if (!user || !user->IsValid()) {
        window->UpdateBps(text);
        return;
    }
    // A channel above 0 puts a "2" between name and text: "Room" with " 128" becomes "Room2 128".
    // An unknown user gets the bare text.
    window->UpdateBps(DisplayName(user) + (channel <= 0 ? wxString() : wxString("2")) + text);
}

void VideoPanelModel::PlaceUserVideo(int userId, int channel, bool relayout, int cell) {
    // Outside mode 3 the presenter's own layout counts, so layouts queued by notifications are
    // thrown away.
    if (State()->GetConfMode() != 3 && GetSelf()->IsPresenter()) m_pendingLayouts.clear();
    if (!m_pendingLayouts.empty()) {
        // A layout still pending is applied before the video opens, so that the video meets the
        // new arrangement.
        const int newest = m_pendingLayouts.back();
        m_pendingLayouts.pop_back();
        LayoutChangedNtf(newest);
    }
    if (!m_pMode) return;
    // Cells count from 1 here and from 0 in the mode: cell 3 is passed on as 2.
    m_pMode->OpenVideo(userId, channel, cell - 1);
    if (relayout) m_pMode->Relayout();
}

// Appends users until the list has as many entries as cells: first others who are speaking, then
// locked videos, then a random pick. Entries already present stay in front, and their users are
// not added again on another channel. The own user does not count as speaking but can still come
// in as locked or by chance.
void VideoPanelModel::FillUpEntries(std::vector<tagRotationVideoPosition>& entries, int cells) {
    const int self = GetSelfId();
    UserPtrVector users;
    GetAllUsers(users);
    std::vector<int> speaking, locked, others;
    for (IUser* user : users) {
        const int id = user->GetId();
        const bool listed =
            std::any_of(entries.begin(), entries.end(),
                        [id](const tagRotationVideoPosition& e) { return e.userId == id; });
        if (listed) continue;
        if (user->IsSpeaking() && id != self)
            speaking.push_back(id);
        else if (user->IsVideoLocked())
            locked.push_back(id);
        else
            others.push_back(id);
    }
    auto add = [&](int id) {
        // The size is read before the push, so the first entry in an empty list gets cell 1 and
        // the next one cell 2.
        entries.push_back(
            {static_cast<uint16_t>(id), 0, static_cast<uint16_t>(entries.size() + 1)});
    };
    for (const std::vector<int>* group : {&speaking, &locked})
        for (int id : *group)
            if (static_cast<int>(entries.size()) < cells) add(id);
    std::mt19937 random(
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    // Stops when the cells are full or nobody is left, which also keeps the modulo away from zero.
    while (static_cast<int>(entries.size()) < cells && !others.empty()) {
        const size_t index = random() % others.size();
        // Swapping the pick to the end makes its removal cheap and prevents a second draw. From
        // {5, 7, 9} with index 0 the list becomes {9, 7, 5}; 5 is added and popped.
        std::swap(others[index], others.back());
        add(others.back());
        others.pop_back();
    }
}

// The window leaves the view, is closed by the mode, then leaves the lists and is released last.
// Released earlier, it could be handed out again while a list still held it. A null window is
// ignored, so callers can pass the result of FindWindow directly.
void VideoPanelModel::RemoveWindow(VideoWnd* window, bool hide) {
    if (window == nullptr) return;
    if (hide && m_pPresentation) m_pPresentation->HideWindow(window);
    CloseWindow(window, true);
    m_shown.Remove(window);
    m_opened.Remove(window);
    m_waiting.Remove(window);
    ReleaseWindow(window);
}

void VideoPanelModel::RotationVideoNtf(const tagRotationVideoPosition* entries, int count) {
    // A null array or a negative count is treated as an empty list, which keeps the pointer
    // arithmetic below valid.
    if (entries == nullptr || count < 0) count = 0;
    ConfStateHolder* state = State();
    const int mode = state->GetConfMode();
    std::shared_ptr<IUser> self = GetSelf();
    if (mode != 3 && self->IsPresenter()) m_pendingLayouts.clear();

    // Worked on as a copy because entries may be added and cells renumbered, while the caller's
    // array is const.
    std::vector<tagRotationVideoPosition> list(entries, entries + count);
    bool copied = false;
    if (mode == 3 && self->IsBoss()) {
        BlackList* blackList = BlackList::Instance();
        blackList->Stop();
        // In mode 3 an empty notification makes the boss's client fill the panel itself; with no
        // users to add, the list stays empty.
        if (list.empty()) {
            FillUpEntries(list, GetCellCount());
            copied = !list.empty();
        } else if (blackList->GetCount() > 0) {
            copied = true;
            // Looks at the last entry to notice a gap. Cells 1, 2, 4 in a list of three fail,
            // since 4 is not 3, and become 1, 2, 3. The stable sort keeps entries with equal cells
            // in their given order.
            if (list.back().cell != list.size()) {
                std::stable_sort(list.begin(), list.end(),
                                 [](const auto& a, const auto& b) { return a.cell < b.cell; });
                for (size_t i = 0; i < list.size(); ++i)
                    list[i].cell = static_cast<uint16_t>(i + 1);
            }
        }
    }
    count = static_cast<int>(list.size());

    // Every window that no entry names goes.
    VideoWndList rest;
    rest.Assign(m_shown);
    rest.Assign(m_opened);
    rest.Assign(m_waiting);
    // Named windows are taken out of rest and so survive dropRest. They are hidden until the
    // placing step shows them in their new cell.
    auto keepEntries = [&] {
        for (const auto& entry : list) {
            if (VideoWnd* window = rest.FindByUser(Key(entry.userId, entry.channel))) {
                window->Hide();
                rest.Remove(window);
            }
        }
    };
    auto dropRest = [&](bool hide) {
        std::vector<VideoWnd*> windows(rest.Begin(), rest.End());
        for (VideoWnd* window : windows) RemoveWindow(window, hide);
    };
    if (m_pendingLayouts.empty()) {
        keepEntries();
        dropRest(true);
    } else {
        // Returns without clearing the queue, so the pending layout waits for a notification that
        // brings entries.
        if (count == 0 && !copied) return;
        keepEntries();
        const int newest = m_pendingLayouts.back();
        // With two users in layout 2 or 6 outside mode 3, the own window is kept although no entry
        // may name it.
        if (mode != 3 && (newest == 2 || newest == 6) && GetUserCount() == 2)
            rest.Remove(rest.FindByUser(Key(GetSelfId(), 0)));
        // The layout change that follows lays the panel out anew.
        dropRest(false);
        LayoutChangedNtf(newest);
        m_pendingLayouts.clear();
    }

    // Stays 0 when no placed entry has cell 1; ApplyOneToFiveVideo then treats the own camera as
    // not being in the large cell.
    int firstUser = 0;
    if (m_pMode) {
        const int cells = GetCellCount();
        const int n = std::min(count, cells);
        // An entry's cell counts from 1; one at 0 or beyond the panel's cells
        // has no cell here and its window goes.
        std::vector<tagRotationVideoPosition> placed;
        // If the cells suffice for the entries, they are placed in list order. Otherwise the cell
        // number decides: with six entries and four cells, those with cells 5 and 6 lose their
        // windows, and each of the rest goes to its own slot.
        if (count == n) {
            for (const auto& entry : list) {
                if (entry.cell >= 1)
                    placed.push_back(entry);
                else
                    RemoveWindow(FindWindow(Key(entry.userId, entry.channel)), true);
            }
        } else {
            // Slots that no entry claims keep user 0, which the placing loop skips.
            placed.assign(static_cast<size_t>(n), tagRotationVideoPosition{0, 0, 0});
            for (const auto& entry : list) {
                if (entry.cell >= 1 && entry.cell <= n)
                    placed[entry.cell - 1] = entry;
                else
                    RemoveWindow(FindWindow(Key(entry.userId, entry.channel)), true);
            }
        }
        bool shownAgain = false;
        for (const auto& entry : placed) {
            if (entry.userId == 0 || entry.cell == 0) continue;
            // A window already shown just moves to its cell; for a user without one the mode opens
            // a video.
            if (VideoWnd* window = m_shown.FindByUser(Key(entry.userId, entry.channel))) {
                window->SetCellPos(entry.cell - 1);
                window->Show();
                shownAgain = true;
            } else {
                m_pMode->OpenVideo(entry.userId, entry.channel, entry.cell - 1);
            }
            if (entry.cell == 1) firstUser = entry.userId;
        }
        m_pMode->Relayout();
        // Moving windows changes their cell numbers but not their order in the view, so the view
        // is sorted after the layout.
        if ((shownAgain || copied) && m_pPresentation) m_pPresentation->SortWindows();
    }

    ApplyOneToFiveVideo(firstUser, count);
    // A speaker in mode 3 gets a camera size for the second big-conference view, sent after the
    // one-to-five fit and therefore the one that lasts. A view that maps to 0 or less changes
    // nothing.
    if (mode == 3 && self->IsSpeaking()) {
        ConfCommandDistributor distributor;
        const int view = Mediator()->MapLayout(state->GetBigConfViewSecond());
        if (view > 0) {
            int32_t size = ConfCommandDistributor::SwapPacking(
                distributor.GetVideoMode(view, Session().GetVideoQuality()));
            int kbps = kFitKbps;
            int fps = kFitFps;
            distributor.FitVideoSize(&size, &kbps, &fps);
            distributor.SetChannelVideoParams(0, size, kbps, fps);
        }
    }
    const int loginInfo = state->GetLoginInfoValue();
    // A value above 0 is used as the user id of the active speaker. It is applied only now, when
    // the windows exist that can carry the mark, and then set to -1 so that this happens once.
    if (loginInfo > 0) {
        ActiveSpeakerNtf(loginInfo);
        state->SetLoginInfoValue(-1);
    }
}

void VideoPanelModel::ApplyOneToFiveVideo(int firstUser, int count) {
    ConfUIModelMediator* mediator = Mediator();
    const int view = State()->GetViewId();
    // The view id is compared with mapped layout numbers, so the constants must pass through
    // MapLayout first. For other layouts the camera is left alone.
    if (view != mediator->MapLayout(kOnePlusFiveLayout) &&
        view != mediator->MapLayout(kOnePlusNLayout))
        return;
    ConfCommandDistributor distributor;
    meetingdesk::CSessionConfig& session = Session();
    const int tier = session.GetVideoQuality();
    int kbps = kFitKbps;
    int fps = kFitFps;
    if (firstUser != 0 && firstUser == GetSelfId()) {
        // The large cell's camera: its size is the largest the tier allows,
        // sent without the high-definition mode.
        int32_t size =
            ConfCommandDistributor::SwapPacking(distributor.Get5Plus1ViewMaxVideoSize(tier));
        const int hd = session.GetHDMode();
        IConferenceMedia* media = mediator->GetMedia();
        // High definition is switched off in both the session and the engine, because the size fit
        // in between must run without it. Both are restored from hd afterwards; a return added in
        // between would leave it off.
        if (hd != 0) {
            session.SetHDMode(0);
            if (media) media->SetHDMode(0);
        }
        distributor.FitVideoSize(&size, &kbps, &fps);
        distributor.SetChannelVideoParams(0, size, kbps, fps);
        if (hd != 0) {
            session.SetHDMode(hd);
            if (media) media->SetHDMode(hd);
        }
        return;
    }
    // With up to two entries the own camera may use the tier's largest size; from three on it gets
    // the layout's normal one.
    const int32_t mode = count > 2 ? distributor.GetVideoMode(view, tier)
                                   : distributor.Get5Plus1ViewMaxVideoSize(tier);
    int32_t size = ConfCommandDistributor::SwapPacking(mode);
    distributor.FitVideoSize(&size, &kbps, &fps);
    distributor.SetChannelVideoParams(0, size, kbps, fps);
}

void VideoPanelModel::CloseVideoChannelNtf(int userId, int channel, bool relayout) {
    if (!m_pMode) return;
    m_pMode->CloseVideo(userId, channel);
    if (relayout) m_pMode->Relayout();
}

void VideoPanelModel::CreateHostControlNtf() {
    SetModeObject(CreateConfMode(Session().GetConfMode(), this));
}

void VideoPanelModel::ParticipantEnterNtf(int userId) {
    if (m_pMode) m_pMode->OnParticipantEnter(userId);
    // Done after the mode's handler, so that a window opened there gets its name tag too.
    if (VideoWnd* window = FindWindow(Key(userId, 0)))
        GlobalRotation::ApplyVideoTag(window, DisplayName(GetUser(userId)));
}

void VideoPanelModel::ParticipantExitNtf(int userId) {
    if (m_pMode) m_pMode->OnParticipantExit(userId);
    if (IConferenceController* controller = Mediator()->GetController())
        controller->ReleaseVideoPanel(userId, 0);
}

void VideoPanelModel::ActiveSpeakerNtf(int userId) {
    if (m_pPresentation) m_pPresentation->SetViewHint(userId);
    const int32_t key = Key(userId, 0);
    // Goes through all three lists and sets the mark on or off on each window, which also removes
    // it from the previous speaker. A window still waiting keeps its mark, and CopySpeakerMark
    // brings it to the title when the window is shown.
    for (VideoWndList* list : {&m_shown, &m_waiting, &m_opened}) {
        for (auto it = list->Begin(); it != list->End(); ++it) {
            const bool speaker = (*it)->GetRenderId() == key;
            (*it)->SetActiveSpeaker(speaker);
            (*it)->SetTitleMarked(speaker);
        }
    }
}

bool VideoPanelModel::LocalVideoNtf(int userId, int channel, bool show) {
    // The own user is refused here, as is a user without a window on that channel.
    if (userId == GetSelfId() || !HasWindowFor(userId, channel)) return false;
    IConferenceMedia* media = Mediator()->GetMedia();
    if (media == nullptr) return false;
    // The two engine calls answer differently: ShowRender with a number that is good from 0 up,
    // HideRender with a bool.
    return show ? media->ShowRender(channel, userId) >= 0 : media->HideRender(channel, userId);
}

void VideoPanelModel::LocalAudioNtf(int userId) {
    if (userId == GetSelfId()) return;
    if (VideoWnd* window = m_shown.FindByUser(Key(userId, 0))) window->UpdateAudioMeter(0);
}

void VideoPanelModel::MonitoredParticipantNtf(int userId, bool flag, int value) {
    if (State()->GetConfMode() != 3) return;
    auto* big = dynamic_cast<BigConfModelImpl*>(m_pMode.get());
    // A mode object of another class gives null here, and the notification is dropped.
    if (big == nullptr) return;
    if (flag)
        big->OnMonitoredView(userId, value);
    else
        big->OnMonitoredCleared(userId);
}

void VideoPanelModel::BossChangedNtf(int userId, bool isBoss) {
    if (userId != GetSelfId() || State()->GetConfMode() != 3) return;
    BigConfModeHandler handler(&m_waiting, &m_shown, &m_opened, this);
    if (!isBoss) handler.RefreshVideos();
}

void VideoPanelModel::LayoutChangedNtf(int layout) {
    ConfModeStateContext context;
    context.SetMode(State()->GetConfMode());
    // The handler is made for the current mode on each call and works directly on this model's
    // lists. m_nLayoutCellState goes in by address, so what the handler stores there is still
    // present at the next layout change.
    std::shared_ptr<AbsConfModeHandler> handler =
        context.CreateHandler(&m_waiting, &m_shown, &m_opened, this);
    if (handler) handler->OnLayoutChanged(Mediator()->MapLayout(layout), &m_nLayoutCellState);
}

void VideoPanelModel::RotationLayoutNtf(int layout) {
    // Layout 4 takes effect at once. Others are queued until RotationVideoNtf or PlaceUserVideo
    // applies the newest, so that layout and windows change together; outside mode 3 the presenter
    // ignores them.
    if (layout == 4) {
        LayoutChangedNtf(layout);
        return;
    }
    if (State()->GetConfMode() != 3 && GetSelf()->IsPresenter()) return;
    m_pendingLayouts.push_back(layout);
}

void VideoPanelModel::RemoteVideoNtf(int userId, int channel, bool on) {
    ConfCommandHelper().ShowUserVideo(userId, channel, on);
    // The button sits on the user's channel 0 window, whichever channel changed. Its state is the
    // reverse of on: a video switched off shows the button as set.
    if (VideoWnd* window = FindWindow(Key(userId, 0)))
        window->SetToolState(!on, VideoWnd::ID_TOOL_VIDEO);
}

void VideoPanelModel::RemoteAudioNtf(int userId, bool on) {
    VideoWnd* window = FindWindow(Key(userId, 0));
    if (window == nullptr) return;
    window->SetToolState(!on, VideoWnd::ID_TOOL_AUDIO);
    window->UpdateAudioMeter(0);
}

void VideoPanelModel::ActivateVideoNtf(int userId, int channel) {
    if (m_pRotation) m_pRotation->OnActivateVideo(userId, channel);
}

void VideoPanelModel::EnableBannerNtf(const tag_BannerInfo& banner) {
    ConfStateHolder* state = State();
    if (banner.on != 0) {
        state->SetNameTagColourMode(1);
        // The value only chooses between opaque and fully transparent: 0 gives 0, anything else
        // gives 255.
        state->SetTagAlpha(banner.value != 0 ? 255 : 0);
        state->SetTagTextColour(
            wxColour(banner.colour1[0], banner.colour1[1], banner.colour1[2], 255));
        state->SetTagColour(wxColour(banner.colour2[0], banner.colour2[1], banner.colour2[2], 255));
    } else {
        state->SetNameTagColourMode(0);
    }
    // The new colours show only once a tag is applied again, so each shown window gets its tag
    // anew.
    for (auto it = m_shown.Begin(); it != m_shown.End(); ++it)
        GlobalRotation::ApplyVideoTag(*it, DisplayName(GetUser((*it)->GetUserId())));
}

void VideoPanelModel::SetBannerNtf(int userId, const wxString& text) {
    if (VideoWnd* window = FindWindow(Key(userId, 0))) GlobalRotation::ApplyVideoTag(window, text);
}

void VideoPanelModel::Relayout() {
    if (m_pMode) m_pMode->Relayout();
}

void VideoPanelModel::OnLayoutSwitched(int /*layoutId*/) {
    if (m_pPresentation == nullptr) return;
    // Loops over a snapshot, so that changes to m_shown during attaching cannot disturb the
    // iteration.
    std::vector<VideoWnd*> shown(m_shown.Begin(), m_shown.End());
    for (VideoWnd* window : shown) AttachWindow(window);
    Relayout();
}

void VideoPanelModel::PrepareForEntryNtf() {
    if (m_pPresentation) m_pPresentation->ClearView();
}

// ---- cooperation commands -------------------------------------------------------------

void VideoPanelModel::SwitchModeCmd(ICmdArgs* args) {
    // Null arguments or arguments of another type make the cast fail, and the command is ignored.
    // The true marks a switch made by this client; OnModeChanged passes false.
    if (const auto* mode = dynamic_cast<const AbsCmdArgs*>(args))
        SwitchMode(mode->GetValue(), true);
}

void VideoPanelModel::ToggleLockCmd(ICmdArgs* args) {
    const auto* user = dynamic_cast<const AbsCmdArgs*>(args);
    if (user == nullptr) return;
    const int userId = user->GetValue();
    ConfCommandHelper helper;
    if (VideoWnd* window = m_shown.FindByUser(Key(userId, 0))) {
        // The button and the engine take the new state of the window's lock.
        const bool locked = !window->IsRenderLocked();
        window->SetRenderLocked(locked);
        window->SetToolState(locked, VideoWnd::ID_TOOL_LOCK);
        helper.CommandSlot66(userId, locked);
        return;
    }
    // A locked video that is not shown takes the first shown one's place.
    helper.CommandSlot66(userId, true);
    // Applies only when the rotation has no free cell left and a window is shown; otherwise the
    // newly locked video needs nobody's place.
    if (m_pRotation && m_pRotation->FreeCells() <= 0 && m_shown.GetCount() > 0) {
        VideoWnd* first = *m_shown.Begin();
        first->SetRenderLocked(false);
        first->SetToolState(false, VideoWnd::ID_TOOL_LOCK);
        helper.CommandSlot66(first->GetUserId(), false);
    }
}

void VideoPanelModel::RefreshSelfCmd(ICmdArgs* args) {
    const auto* flag = dynamic_cast<const AbsCmdArgs*>(args);
    if (flag != nullptr && flag->GetValue() != 0) RefreshSelfWindow();
}

void VideoPanelModel::AudioStateCmd(ICmdArgs* /*args*/) {}

void VideoPanelModel::VideoStateCmd(ICmdArgs* args) {
    using VideoState = TAbsCmdArgs<std::tuple<int, int>>;
    // The command must carry exactly a pair of ints, of which the first is the on/off state of the
    // own video.
    const auto* state = dynamic_cast<const VideoState*>(args);
    if (state == nullptr || Mediator()->GetEventSink() == nullptr) return;
    ConfCommandHelper().ShowUserVideo(GetSelfId(), 0, state->Get<0>() != 0);
}

// ---- engine calls and windows -----------------------------------------------------------

bool VideoPanelModel::OpenUserVideo(int channel, int userId, bool flag) {
    IConferenceController* controller = Mediator()->GetController();
    if (controller == nullptr) return false;
    // The controller takes the user before the channel, the reverse of this method's parameters.
    // The third argument is 1 for the own video.
    return controller->OpenVideoPanel(userId, channel, userId == GetSelfId() ? 1 : 0, flag ? 1 : 0);
}

bool VideoPanelModel::CloseUserVideo(int channel, int userId) {
    IConferenceController* controller = Mediator()->GetController();
    return controller != nullptr && controller->CloseVideoPanel(userId, channel);
}

bool VideoPanelModel::ShowVideRender(int channel, int userId, VideoWnd* window) {
    // With the own camera not started there is nothing to bind, and this counts as success.
    if (userId == GetSelfId() && !State()->IsVideoDeviceStarted()) return true;
    if (window == nullptr) {
        wxOnAssert(__FILE__, __LINE__, "VideoPanelModel::ShowVideRender", "pWnd",
                   static_cast<const char*>(nullptr));
        return false;
    }
    // The result tells about the binding alone; the command to show the video is sent even when
    // the binding failed.
    const bool result = BindRender(userId, channel, window->GetRenderHandle());
    ConfCommandHelper().ShowUserVideo(userId, channel, true);
    return result;
}

bool VideoPanelModel::HideVideoRender(int channel, int userId) {
    IConferenceMedia* media = Mediator()->GetMedia();
    if (media == nullptr) return false;
    const bool result = media->HideRender(channel, userId);
    if (!result)
        wxOnAssert(__FILE__, __LINE__, "VideoPanelModel::HideVideoRender", "bRetVal",
                   static_cast<const char*>(nullptr));
    return result;
}

bool VideoPanelModel::BindRender(int userId, int channel, void* handle) {
    IConferenceMedia* media = Mediator()->GetMedia();
    if (media == nullptr) return false;
    const bool result = media->BindRender(userId, channel, handle);
    // The local video stays dark for the others while the session allows no video.
    if (result && !State()->m_bSessionVideoEnabled && userId == GetSelfId())
        media->SetUserVideoState(GetSelfId(), 0, 1, 0);
    return result;
}

bool VideoPanelModel::DetachWindow(VideoWnd* window) {
    return m_pPresentation != nullptr && m_pPresentation->HideWindow(window);
}

void VideoPanelModel::ReplaceWindow(VideoWnd* a, VideoWnd* b) {
    if (m_pPresentation) m_pPresentation->ReplaceWindow(a, b);
}

bool VideoPanelModel::OpenVideoChannel(VideoWnd* window) {
    return m_pMode && m_pMode->OpenVideoChannel(window);
}

bool VideoPanelModel::CloseWindow(VideoWnd* window, bool notify) {
    return m_pMode && m_pMode->Close(window, notify);
}

// The window must already carry its user id and channel, because the buttons and the render
// binding are derived from them.
void VideoPanelModel::PrepareToShow(VideoWnd& window) {
    std::shared_ptr<IUser> local = GetSelf();
    std::shared_ptr<IUser> user = GetUser(window.GetUserId());
    RefreshButtons(*local, window, *user);
    ShowVideRender(window.GetChannel(), window.GetUserId(), &window);
}

bool VideoPanelModel::AttachWindow(VideoWnd* window) {
    if (window == nullptr || m_pPresentation == nullptr) return false;
    PrepareToShow(*window);
    return m_pPresentation->ShowWindow(window);
}

// Differs from AttachWindow in its result: the caller gets back the window that MoveToCell
// returned, or null, and has to deal with it.
VideoWnd* VideoPanelModel::PlaceWindow(VideoWnd* window) {
    if (window == nullptr || m_pPresentation == nullptr) return nullptr;
    PrepareToShow(*window);
    return m_pPresentation->PlaceWindow(window);
}

int VideoPanelModel::GetCellCount() {
    return m_pPresentation != nullptr ? m_pPresentation->GetCellCount() : 0;
}

// Takes ownership of the mode; null leaves the panel without one. The old mode hears OnLeave
// before it is deleted.
void VideoPanelModel::SetModeObject(AbsConfMode* mode) {
    if (m_pMode) m_pMode->OnLeave();
    m_pMode.reset(mode);
}

void VideoPanelModel::SetRotation(IClientVideoRotation* rotation) { m_pRotation.reset(rotation); }

void VideoPanelModel::ClearAllWindows() {
    for (VideoWndList* list : {&m_shown, &m_opened, &m_waiting}) {
        // A copy, because closing a window through the mode may change the list being walked.
        std::vector<VideoWnd*> windows(list->Begin(), list->End());
        for (VideoWnd* window : windows) CloseWindow(window, false);
    }
    // The windows are neither destroyed nor put in the pool. They end up in m_waiting, and the
    // other two lists are emptied so that no window is listed twice.
    m_waiting.Assign(m_shown);
    m_waiting.Assign(m_opened);
    m_shown.Clear();
    m_opened.Clear();
}

// The tool states show the user's condition, while the enable flags follow the local user's
// rights. A presenter may lock, and may use video and audio if the user has them; a host gets
// fourth, the close button.
void VideoPanelModel::RefreshButtons(IUser& local, VideoWnd& window, IUser& user) {
    bool video = false;
    bool audio = false;
    bool lock = false;
    bool fourth = false;
    if (local.IsPresenter()) {
        video = user.HasVideo(0);
        audio = user.HasAudio(0);
        lock = true;
    }
    if (local.IsHost()) fourth = true;
    const int mode = State()->GetConfMode();
    // Mode 3 replaces the presenter's rights. A host who is not the boss gets video, audio and
    // close for a speaking user but no lock; a boss who is not host gets lock and close only.
    if (mode == 3) {
        lock = local.IsBoss();
        video = audio = local.IsHost() && user.IsSpeaking();
        if (local.IsBoss())
            fourth = true;
        else if (!user.IsSpeaking())
            fourth = false;
    }
    if (mode == 4 && !user.IsSpeaking()) fourth = false;
    window.SetToolState(user.IsVideoLocked(), VideoWnd::ID_TOOL_LOCK);
    window.SetToolState(!user.IsRemoteVideoOn(0), VideoWnd::ID_TOOL_VIDEO);
    window.SetToolState(!user.IsRemoteAudioOn(0), VideoWnd::ID_TOOL_AUDIO);
    window.EnableTool(video, VideoWnd::ID_TOOL_VIDEO);
    window.EnableTool(lock, VideoWnd::ID_TOOL_LOCK);
    window.EnableTool(audio, VideoWnd::ID_TOOL_AUDIO);
    window.EnableTool(fourth, VideoWnd::ID_TOOL_CLOSE);
}

// ---- helpers for the modes, the rotation and other models -----------------------------------

VideoWnd* VideoPanelModel::FindWindow(int32_t key) const {
    // The shown list comes first, so a visible window wins if the same key is in two lists.
    for (const VideoWndList* list : {&m_shown, &m_opened, &m_waiting})
        if (VideoWnd* window = list->FindByUser(key)) return window;
    return nullptr;
}

bool VideoPanelModel::HasWindowFor(int userId, int channel) const {
    return FindWindow(Key(userId, channel)) != nullptr;
}

void VideoPanelModel::ClearAudioMeters() {
    for (auto it = m_shown.Begin(); it != m_shown.End(); ++it) (*it)->UpdateAudioMeter(0);
}

void VideoPanelModel::RetitleSelfWindow() {
    if (VideoWnd* window = FindWindow(Key(GetSelfId(), 0)))
        GlobalRotation::ApplyVideoTag(window, DisplayName(GetSelf()));
}

void VideoPanelModel::RefreshSelfWindow() {
    const int self = GetSelfId();
    VideoWnd* window = FindWindow(Key(self, 0));
    if (window == nullptr) return;
    // Binds directly instead of through ShowVideRender, whose test for a started camera would skip
    // the own window.
    BindRender(self, 0, window->GetRenderHandle());
    ConfCommandHelper().ShowUserVideo(self, 0, true);
    RetitleSelfWindow();
}

void VideoPanelModel::PreallocateWindows(int count) {
    if (m_pPresentation == nullptr) return;
    // Put ignores null, so a view that creates no window adds nothing to the pool. Ids run from 0
    // to count - 1.
    for (int id = 0; id < count; ++id) m_pool.Put(m_pPresentation->CreateWindow(id));
}

void VideoPanelModel::ReleaseWindow(VideoWnd* window) {
    // The mode in force decides where a released window goes; without one it returns to the pool
    // for reuse.
    if (m_pMode)
        m_pMode->ReleaseWindow(window);
    else
        m_pool.Put(window);
}

void VideoPanelModel::SwitchMode(int mode, bool byThisClient) {
    ConfModeStateContext context;
    context.SetMode(mode);
    std::shared_ptr<AbsConfModeHandler> handler =
        context.CreateHandler(&m_waiting, &m_shown, &m_opened, this);
    // A mode without a handler changes nothing. byThisClient lets the handler tell the local
    // command from a change reported by the engine.
    if (handler) handler->OnModeChanged(mode, byThisClient);
}

// ---- VideoPanelPresentation ------------------------------------------------------------

VideoPanelPresentation::~VideoPanelPresentation() {
    // The model refers to this object by pointer, so it is told before the object goes.
    if (VideoPanelModel* model = GetModel()) model->ForgetPresentation(this);
}

void VideoPanelPresentation::DetachView(int /*flag*/) { GetView()->DetachAll(); }

void VideoPanelPresentation::ClearView() {
    if (IVideoView* view = GetView()) view->DetachAll();
}

bool VideoPanelPresentation::HideWindow(VideoWnd* window) {
    IVideoView* view = GetView();
    if (view == nullptr || window == nullptr) return false;
    // Hidden before it is detached, so the window does not stay visible after the view has let go
    // of it.
    window->Hide();
    return view->DetachVideoWnd(window);
}

void VideoPanelPresentation::ReplaceWindow(VideoWnd* a, VideoWnd* window) {
    IVideoView* view = GetView();
    if (view == nullptr || window == nullptr) return;
    window->Hide();
    view->ReplaceWndEvent(a, window);
}

void VideoPanelPresentation::CopySpeakerMark(VideoWnd* window) {
    // Sets the title mark but does not clear it; ActiveSpeakerNtf does the clearing.
    if (window != nullptr && window->IsActiveSpeaker()) window->SetTitleMarked(true);
}

bool VideoPanelPresentation::ShowWindow(VideoWnd* window) {
    IVideoView* view = GetView();
    if (view == nullptr || window == nullptr) return false;
    std::shared_ptr<IUser> user = GetUser(window->GetUserId());
    // Shows the lock sign for a locked user; for others the sign is left as it is.
    if (user && user->IsVideoLocked()) window->ShowTool(true, VideoWnd::ID_TOOL_LOCKED);
    const bool shown = view->AttachVideoWnd(window);
    CopySpeakerMark(window);
    return shown;
}

VideoWnd* VideoPanelPresentation::CreateWindow(int id) {
    IVideoView* view = GetView();
    return view != nullptr ? view->CreateVideoWnd(id) : nullptr;
}

int VideoPanelPresentation::GetCellCount() {
    IVideoView* view = GetView();
    return view != nullptr ? view->GetCellCount() : 0;
}

VideoWnd* VideoPanelPresentation::PlaceWindow(VideoWnd* window) {
    IVideoView* view = GetView();
    if (view == nullptr || window == nullptr) return nullptr;
    // The window that had to give way is returned up to PlaceWindow's caller in the model.
    VideoWnd* displaced = view->MoveToCell(window);
    CopySpeakerMark(window);
    return displaced;
}

void VideoPanelPresentation::SortWindows() {
    if (IVideoView* view = GetView()) view->SortByCell();
}

void VideoPanelPresentation::SetViewHint(int value) {
    if (IVideoView* view = GetView()) view->SetViewHint(value);
}

void VideoPanelPresentation::EndLayoutSwitch(int layoutId) {
    // Leads back to the model, which attaches each shown window again and then lays out the panel.
    if (VideoPanelModel* model = GetModel()) model->OnLayoutSwitched(layoutId);
}

void VideoPanelPresentation::ClearAllWindows() {
    if (VideoPanelModel* model = GetModel()) model->ClearAllWindows();
}

bool VideoPanelPresentation::SetRemoteVideo(int userId, bool on) {
    return ConfCommandHelper().CommandSlot48(userId, on);
}

bool VideoPanelPresentation::SetRemoteAudio(int userId, bool on) {
    return ConfCommandHelper().CommandSlot47(userId, on ? 1 : 0);
}

bool VideoPanelPresentation::TakeFloor(int userId) {
    return ConfCommandHelper().CommandSlot4Checked(userId);
}

bool VideoPanelPresentation::SendCustomMessage(int receiver, int action, int selector) {
    return ConfCommandHelper().SendCustomMessage(receiver, action, selector);
}

bool VideoPanelPresentation::LockVideo(int userId, bool locked) {
    return ConfCommandHelper().CommandSlot66(userId, locked);
}

bool VideoPanelPresentation::CloseSecondVideo(int userId) {
    return ConfCommandHelper().CommandSlot80(userId, 0);
}

bool VideoPanelPresentation::HideVideo(int userId, int channel, bool hide) {
    IConferenceMedia* media = Mediator()->GetMedia();
    // The engine answers with a number; 0 and above count as success, and no media interface
    // counts as failure.
    return media != nullptr && media->HideUserVideo(userId, channel, hide ? 1 : 0, 0) >= 0;
}

void VideoPanelPresentation::PreallocateWindows(int count) {
    // The call returns here through the model: it asks this presentation's CreateWindow for each
    // window and stores the results in its pool.
    if (VideoPanelModel* model = GetModel()) model->PreallocateWindows(count);
}
