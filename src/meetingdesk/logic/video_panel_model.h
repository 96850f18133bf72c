#pragma once
// The video panel's model (model id 2) and presentation. The model keeps
// which window shows which user's channel, binds and unbinds the engine's
// renderers to the windows, keeps the windows' buttons, titles and meters up
// to date, applies the engine's rotation lists and layout changes through the
// conference-mode object and accepts cooperation commands of the other
// models. The presentation joins it to the panel through IVideoView. The
// windows belong to the panel (their parent); the model's pool and lists
// only point at them, so the model goes before the panel's windows do.
// Every engine call is skipped while its interface is null, every call into
// the presentation while there is none. GUI thread only.

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "conference_engine/engine_records.h"
#include "logic/view_model.h"
#include "logic/video_wnd_list.h"

class AbsConfMode;
class IClientVideoRotation;
class IConferenceCommand;
class VideoPanelPresentation;
class VideoWnd;

// The panel as the presentation drives it; the operations keep their order.
class IVideoView {
public:
    virtual ~IVideoView() = default;
    // A new hidden window of the panel named "VideoWnd".
    virtual VideoWnd* CreateVideoWnd(int id) = 0;  // 1
    // Adds the window to the panel and gives it a cell (the last free one
    // when its own position is out of range).
    virtual bool AttachVideoWnd(VideoWnd* window) = 0;  // 2
    // `next` (when not null) takes the vector slot of the attached `old`,
    // keeping its own cell position; false when `old` is not attached.
    virtual bool ReplaceWndEvent(VideoWnd* next, VideoWnd* old) = 0;  // 3
    // False when the panel does not hold the window.
    virtual bool DetachVideoWnd(VideoWnd* window) = 0;  // 4
    // Hides and removes every window.
    virtual void DetachAll() = 0;  // 5
    // The cells of the current layout.
    virtual int GetCellCount() = 0;  // 6
    // Puts the window in the place of the panel's first one at its cell
    // position and returns that one; null when the position is negative, not
    // below the window count, or held by no window.
    virtual VideoWnd* MoveToCell(VideoWnd* window) = 0;  // 7
    // Orders the windows by cell position and lays them out again.
    virtual void SortByCell() = 0;            // 8
    virtual void SetViewHint(int value) = 0;  // 9
};

// Spare hidden windows; it owns the windows it holds.
class VideoWndPool {
public:
    VideoWndPool() = default;
    ~VideoWndPool() { DestroyAll(); }
    VideoWndPool(const VideoWndPool&) = delete;
    VideoWndPool& operator=(const VideoWndPool&) = delete;

    // Keeps the window as unused (reset, hidden); null: nothing.
    void Put(VideoWnd* window);
    // The window put last, or null.
    VideoWnd* Take();
    void DestroyAll();
    size_t GetCount() const { return m_windows.size(); }
    bool Holds(const VideoWnd* window) const;

private:
    std::vector<VideoWnd*> m_windows;
};

class VideoPanelModel : public AbsViewModel {
public:
    // The model's cooperation commands.
    enum Command : int {
        kSwitchModeCmd = 9,
        kToggleLockCmd = 11,
        kRefreshSelfCmd = 15,
        kAudioStateCmd = 18,
        kVideoStateCmd = 19,
    };

    // (user id << 16) | channel.
    static int32_t Key(int userId, int channel) {
        return static_cast<int32_t>((static_cast<uint32_t>(userId) << 16) |
                                    (static_cast<uint32_t>(channel) & 0xFFFFu));
    }

    VideoPanelModel();
    ~VideoPanelModel() override;
    VideoPanelModel(const VideoPanelModel&) = delete;
    VideoPanelModel& operator=(const VideoPanelModel&) = delete;

    // ---- IViewModel / AbsViewModel ------------------------------------------
    void Detach() override;
    void DoCooperation(ICmdArgs* args) override { m_cooperation.Run(args); }
    bool CheckCapability(int kind, int value) override;
    // Unless the local user is the host who made it: the mode's handler.
    void OnModeChanged(int mode) override;
    void OnUsersStateChanged(int unused) override;
    void OnPresenterChanged(int userId, bool gained) override;

    // ---- the model's own operations -------------------------------------------
    // Keeps the presentation when it is the video panel's; makes the rotation
    // when there is none; the mode object leaves.
    virtual void SetPresentation(IViewPresentation* presentation);
    virtual void SpeakerChangedNtf(int userId, bool granted);
    // userId 0 is the local user.
    virtual void AudioMeterNtf(int userId, int channel, int level);
    virtual void VideoBpsNtf(int userId, int channel, const wxString& text);
    virtual void PlaceUserVideo(int userId, int channel, bool relayout, int cell);
    // A rotation list of the engine (cells count from 1); count entries are read.
    virtual void RotationVideoNtf(const tagRotationVideoPosition* entries, int count);
    virtual void CloseVideoChannelNtf(int userId, int channel, bool relayout);
    // The mode object of the configured conference mode.
    virtual void CreateHostControlNtf();
    virtual void ParticipantEnterNtf(int userId);
    virtual void ParticipantExitNtf(int userId);
    virtual void ActiveSpeakerNtf(int userId);
    virtual bool LocalVideoNtf(int userId, int channel, bool show);
    virtual void LocalAudioNtf(int userId);
    virtual void MonitoredParticipantNtf(int userId, bool flag, int value);
    virtual void BossChangedNtf(int userId, bool isBoss);
    // An engine layout number (1-15).
    virtual void LayoutChangedNtf(int layout);
    virtual void RotationLayoutNtf(int layout);
    virtual void RemoteVideoNtf(int userId, int channel, bool on);
    virtual void RemoteAudioNtf(int userId, bool on);
    virtual void ActivateVideoNtf(int userId, int channel);
    // The banner switch: the name tags' colours and mode, then every shown
    // window's tag again.
    virtual void EnableBannerNtf(const tag_BannerInfo& banner);
    virtual void SetBannerNtf(int userId, const wxString& text);
    virtual void Relayout();
    virtual void PrepareForEntryNtf();
    // The panel switched to the layout: the shown windows it can hold go
    // back into it.
    virtual void OnLayoutSwitched(int layoutId);
    // The cooperation commands take the arguments as they come and read them
    // only in the form they expect.
    void SwitchModeCmd(ICmdArgs* args);
    void ToggleLockCmd(ICmdArgs* args);
    void RefreshSelfCmd(ICmdArgs* args);
    void AudioStateCmd(ICmdArgs* args);
    void VideoStateCmd(ICmdArgs* args);
    virtual bool OpenUserVideo(int channel, int userId, bool flag);
    virtual bool CloseUserVideo(int channel, int userId);
    // Binds the window's render area; the local user's before the camera runs
    // does nothing and succeeds.
    virtual bool ShowVideRender(int channel, int userId, VideoWnd* window);
    virtual bool HideVideoRender(int channel, int userId);
    // A null handle detaches the rendering.
    virtual bool BindRender(int userId, int channel, void* handle);
    virtual bool DetachWindow(VideoWnd* window);
    virtual void ReplaceWindow(VideoWnd* a, VideoWnd* b);
    virtual bool OpenVideoChannel(VideoWnd* window);
    virtual bool CloseWindow(VideoWnd* window, bool notify);
    // Shows the window in a free cell.
    virtual bool AttachWindow(VideoWnd* window);
    // Shows the window at its cell position; the window displaced from it, or null.
    virtual VideoWnd* PlaceWindow(VideoWnd* window);
    virtual int GetCellCount();
    // The old object leaves and goes.
    virtual void SetModeObject(AbsConfMode* mode);
    virtual void SetRotation(IClientVideoRotation* rotation);
    virtual void ClearAllWindows();
    // What the mode policy permits the own user; no mode acts on them here.
    virtual void OnAudioPermission(IConferenceCommand* /*command*/, bool /*audio*/,
                                   int /*unused*/) {}
    virtual void OnVideoPermission(IConferenceCommand* /*command*/, int /*channel*/, bool /*video*/,
                                   int /*unused*/) {}

    // ---- used by the modes, the rotation and other models -----------------------
    bool HasWindowFor(int userId, int channel) const;
    void ClearAudioMeters();
    void RetitleSelfWindow();
    void RefreshSelfWindow();
    void OnRenderStateChanged(int /*userId*/, bool /*flag*/) {}
    void PreallocateWindows(int count);
    // The mode object's release, or straight into the pool without one.
    void ReleaseWindow(VideoWnd* window);
    // The window of the key in the main, the third or the second list.
    VideoWnd* FindWindow(int32_t key) const;
    void SwitchMode(int mode, bool byThisClient);

    VideoPanelPresentation* GetPresentation() const { return m_pPresentation; }
    // A presentation that goes is no longer called.
    void ForgetPresentation(const VideoPanelPresentation* presentation) {
        if (m_pPresentation == presentation) m_pPresentation = nullptr;
    }
    VideoWndPool& GetPool() { return m_pool; }
    VideoWndList& GetShownList() { return m_shown; }
    VideoWndList& GetWaitingList() { return m_waiting; }
    VideoWndList& GetOpenedList() { return m_opened; }
    AbsConfMode* GetModeObject() const { return m_pMode.get(); }
    IClientVideoRotation* GetRotation() const { return m_pRotation.get(); }
    const std::vector<int>& GetPendingLayouts() const { return m_pendingLayouts; }
    size_t GetCooperationCommandCount() const { return m_cooperation.Size(); }

    // The rotation list's entries the fill-up chooses for `cells` cells of
    // the boss's panel, appended to `entries`: speaking others first, then
    // locked videos, the rest at random.
    void FillUpEntries(std::vector<tagRotationVideoPosition>& entries, int cells);

private:
    void RefreshButtons(IUser& local, VideoWnd& window, IUser& user);
    // Before a window is shown: its buttons for the local user's role and
    // its rendering bound.
    void PrepareToShow(VideoWnd& window);
    // Out of the panel, closed, out of the lists and released.
    void RemoveWindow(VideoWnd* window, bool hide);
    void ApplyOneToFiveVideo(int firstUser, int count);

    VideoWndPool m_pool;
    VideoPanelPresentation* m_pPresentation = nullptr;  // not owned
    VideoWndList m_shown;                               // main list: windows in a cell
    VideoWndList m_waiting;  // second list: a video whose channel is not open yet
    VideoWndList m_opened;   // third list: channel open, no cell yet
    std::unique_ptr<IClientVideoRotation> m_pRotation;
    int m_nLayoutCellState = 0;
    CooperationCommandStore m_cooperation;
    std::unique_ptr<AbsConfMode> m_pMode;
    // Used as a stack: the newest entry first.
    std::vector<int> m_pendingLayouts;
};

class VideoPanelPresentation : public TViewPresentation<IVideoView, VideoPanelModel> {
public:
    VideoPanelPresentation() = default;
    ~VideoPanelPresentation() override;
    VideoPanelPresentation(const VideoPanelPresentation&) = delete;
    VideoPanelPresentation& operator=(const VideoPanelPresentation&) = delete;

    void OnGainPresenter() override {}
    void OnLosePresenter() override {}

    virtual void ClearView();
    // Hides the window and takes it out of the panel; false without a view.
    virtual bool HideWindow(VideoWnd* window);
    virtual void ReplaceWindow(VideoWnd* a, VideoWnd* window);
    virtual bool ShowWindow(VideoWnd* window);
    virtual VideoWnd* CreateWindow(int id);
    virtual int GetCellCount();
    virtual int GetDefaultLayout() { return 10300; }
    virtual VideoWnd* PlaceWindow(VideoWnd* window);
    virtual void SortWindows();
    virtual void SetViewHint(int value);
    // A layout switch of the panel begins (its windows leave) and ends.
    virtual void BeginLayoutSwitch() {}
    virtual void EndLayoutSwitch(int layoutId);

    // ---- the commands of the panel's windows, each one call; true when the
    // engine took it ------------------------------------------------------------
    void ClearAllWindows();
    // The user's first camera on or off for this client, then its rendering.
    bool SetRemoteVideo(int userId, bool on);
    bool SetRemoteAudio(int userId, bool on);
    // The window closes with the user's floor.
    bool TakeFloor(int userId);
    bool SendCustomMessage(int receiver, int action, int selector);
    bool LockVideo(int userId, bool locked);
    bool CloseSecondVideo(int userId);
    // The engine stops or resumes drawing the user's channel; false without
    // the media interface.
    bool HideVideo(int userId, int channel, bool hide);
    void PreallocateWindows(int count);

protected:
    void DetachView(int flag) override;

private:
    // The window's title row carries its speaker mark.
    static void CopySpeakerMark(VideoWnd* window);
};
