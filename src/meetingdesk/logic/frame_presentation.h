#pragma once
// Between the main frame (the view) and the frame model: the frame calls it
// for every conference command of the user, the model calls it to change
// what the frame shows. Most operations forward one call; those that stand
// for a user action write a log line first. It also owns the delayed start
// of the conference connection and the random spread of reconnections: it
// keeps every pending delayed-start timer and stops them when it is detached
// or destroyed, so a timer never fires into a frame or model that is gone.
// View and model are not owned. GUI thread only.

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "logic/video_device_loader.h"
#include "logic/view_model.h"

class IFrameView;
class FrameModel;
class FramePresentation;
class ConnectionParaAdvisor;

// A uniform float in [low, high). One generator per process, seeded once from
// the system's random source so that many clients do not draw the same
// sequence and reconnect in lock-step. GUI thread only.
float RandomFloat(float low, float high);

// The seconds to wait before the frame starts or restarts the connection in a
// room of `participantCount`: 2 up to 50 participants; above that 2 plus
// trunc((count div 50) * RandomFloat(0.1, 1.0)).
int ReconnectDelaySeconds(int participantCount);

// A one-shot timer that asks its presentation to start the connection with
// its value, then is dropped by the presentation.
class DelayStartOprTimer : public wxTimer {
public:
    DelayStartOprTimer(FramePresentation* owner, int value) : m_pOwner(owner), m_nValue(value) {}
    void Notify() override;
    int GetValue() const { return m_nValue; }

private:
    FramePresentation* m_pOwner;
    int m_nValue;
};

class FramePresentation : public IViewPresentation, public IVideoInitializerReport {
public:
    FramePresentation() = default;
    FramePresentation(const FramePresentation&) = delete;
    FramePresentation& operator=(const FramePresentation&) = delete;
    ~FramePresentation() override;

    // ---- IViewPresentation ----------------------------------------------
    // Stops the pending delayed starts; the view loses the presenter and host
    // looks, the model is detached; then both are forgotten.
    void Detach(int flag) override;
    void ExecuteCommand(ICmdArgs* args) override;
    int GetSelfId() override;
    std::shared_ptr<IUser> GetSelf() override;
    std::shared_ptr<IUser> GetUser(int userId) override;
    std::shared_ptr<IUser> GetPresenter() override;
    std::shared_ptr<IUser> GetHost() override;
    // Asks the model, then answers false whatever it said.
    bool CheckCapability(int kind, int value) override;
    bool RefreshUsers(std::vector<IUser*>& users) override;
    void OnGainPresenter() override;
    void OnLosePresenter() override;

    // ---- the frame presentation's own operations ------------------------
    // Stores both and hands this presentation to the model.
    virtual void Init(IFrameView* view, FrameModel* model);
    void Init(IFrameView* view) { Init(view, nullptr); }
    virtual void ShowNotice(const wxString& text);
    virtual void ShowConnectStatus(const ConnectionParaAdvisor& channel);
    virtual void* GetPreviewRenderHandle();
    virtual unsigned GetUserCount();
    virtual void UpdateToolState(int index, int flag);
    virtual void SetCheckState(int index, int state);
    virtual void SetCommandState(int index, int state);
    virtual void ShowLocalWnds(bool show);
    virtual void SetVideoInfo(const wxString& title, const wxString& detail);
    virtual void ShowQuality(const wxString& text);
    virtual void ShowExitMessage(const wxString& text);
    virtual void ExitQuietly();
    // The host-control menu for mode, then the layout again.
    virtual void UpdateHostControlMenu(int mode);
    virtual void UpdateAudioMeter(int level);
    virtual void ParticipantEnter(int userId, const wxString& text);
    virtual void ParticipantLeave(int userId, const wxString& text);
    // kind 0 speaker volume, 1 speaker mute (value 1 mutes; the conference
    // state's speaker flag follows), 2 microphone volume; others nothing.
    virtual void SetAudioState(int kind, int value);
    virtual void OnEnterConferenceResult(bool ok, const wxString& text);
    virtual void OnGainHost();
    virtual void OnLoseHost();
    virtual void RefreshLayout();
    virtual void ExitBigConferenceView();
    virtual void RefreshModeMenu();
    virtual void SetViewCommand(int commandId);
    virtual void ShowInvitation(int kind, const wxString& text, int extra);
    virtual bool AnswerInvitation(int value);
    // Zeroes the seven values, then asks the model.
    virtual void GetNetworkInfo(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e,
                                int32_t* f, int32_t* g);
    virtual bool OpenShareView(const wxString& path);
    virtual bool CloseShareView();
    virtual wxRect GetShareRect();
    virtual wxRect GetShareWindowRect();
    virtual void OnPresenterChanged(int userId, bool gained);
    virtual bool StartRecording();
    virtual bool PauseRecording();
    virtual bool StopRecording();
    virtual bool ResumeRecording();
    virtual bool EnableLocalAudio(bool on);
    virtual bool EnableLocalVideo(bool on);
    virtual bool ShowAudioDeviceSettings();
    virtual bool ShowVideoDeviceSettings(void* parentWindow);
    virtual bool SetSpeakerOn(bool on);
    virtual bool SetSpeakerVolume(int volume);
    virtual bool SetMicVolume(int volume);
    virtual bool SetAudioLevel(int value);
    // A document (by its extension) is shared, a media file played as the
    // second video; each only in its own mode.
    virtual void OpenSharedFile(const wxString& path, bool asVideo);
    virtual bool ConfirmSecondVideoReplace();
    virtual bool ShareOtherApplication();
    virtual bool CloseAppShare();
    virtual bool UpdateShareCapture(bool fullWidth, const wxRect& rect, bool fit);
    virtual void StartControllerShare();
    virtual void StopControllerShare();
    virtual bool ChangeViewVideo(int32_t size);
    virtual bool ChangeCaptureSize(int32_t size, int layout);
    virtual bool LeaveConference();
    virtual bool ToggleHand();
    virtual bool RequestPresenter();
    virtual bool ToggleAttention();
    virtual bool StopScreenShare();
    virtual bool GrantRemoteControl(int userId);
    virtual bool SendHostCommand0();
    virtual bool TransferHost(int userId);
    // Ends the conference for everyone when the local user is host; nothing otherwise.
    bool EndConference();
    virtual bool TakeHostControl();
    virtual bool EnableVideoSession(bool on);
    virtual bool EnableAudioSession(bool on);
    virtual bool DisableLocalVideo();
    virtual bool DisableLocalAudio();
    virtual bool StartLocalVideo(bool send);
    virtual bool StartLocalAudio(bool send);
    virtual bool ShowNameTag(int on, int b, int c, int d);
    virtual bool CanClose(int value);
    virtual void NotifyPipe(int kind, int value, int flag);

    // ---- IVideoInitializerReport: the camera chosen at entry ------------
    void* GetPreviewRenderWindow() override { return GetPreviewRenderHandle(); }
    // The frame rebuilds its capture-size menu; the enable flags and the
    // chosen rate and size go to four frame operations it does not act on.
    void BuildCaptureSizeMenu(const std::vector<uint32_t>& sizes) override;
    void SetVideoDeviceEnabled(int enabled) override;
    void SetCaptureSizeEnabled(int enabled) override;
    void SetChosenBitRate(int kbps) override;
    void SetChosenSize(int32_t size) override;

    // ---- used by the frame and the model --------------------------------
    bool IsRecording();
    bool QueryRecorderState();
    bool GetRecordingPath(wxString& folder, wxString& name);
    bool StartRegionShare(bool windowMode);
    std::shared_ptr<IUser> GetUserByName(const wxString& name);
    void SendParticipantSummary();
    bool IsViewFlagSet();
    void SetViewPair(bool a, bool b);

    // seconds <= 0: nothing, false. Otherwise a one-shot timer of seconds that
    // then starts the connection with value; true.
    bool StartOprDelayed(int seconds, int value);
    // How long one second of the delayed starts lasts: kDelaySecondMs unless
    // a test shortens it (below 1 keeps it); timers already running keep theirs.
    void SetDelaySecond(int milliseconds);
    static constexpr int kDelaySecondMs = 1000;
    // The delayed start for a room of participantCount (ReconnectDelaySeconds).
    bool StartOprAfterReconnectDelay(int participantCount, int value);
    // The frame starts or restarts the conference connection.
    void StartConnection(int value);

    IFrameView* GetView() const { return m_pView; }
    FrameModel* GetModel() const { return m_pModel; }

private:
    friend class DelayStartOprTimer;
    // Tests read the pending starts and their seconds, which no window shows.
    friend struct FramePresentationTestAccess;
    void OnDelayedStart(DelayStartOprTimer* timer);
    void StopPendingTimers();

    IFrameView* m_pView = nullptr;
    FrameModel* m_pModel = nullptr;
    std::vector<std::unique_ptr<DelayStartOprTimer>> m_pendingTimers;
    int m_nDelaySecondMs = kDelaySecondMs;
};
