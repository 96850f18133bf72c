#pragma once
// The conference-mode objects: the video panel model hands every decision
// about opening, showing and closing the participants' videos to the object
// of the conference's mode. It asks the engine to open and close video
// channels and render targets, moves windows between the model's lists,
// keeps the frame's own camera and microphone buttons in step and, in
// Boss/Secretary, sizes the own camera when roles or views change. The
// object keeps no state of its own; the model owns it. GUI thread only.

class IConferenceCommand;
class VideoPanelModel;
class VideoWnd;

class AbsConfMode {
public:
    // The frame model's buttons these objects keep in step.
    enum FrameButton : int { kCameraButton = 2, kMicrophoneButton = 3 };

    explicit AbsConfMode(VideoPanelModel* model) : m_pModel(model) {}
    virtual ~AbsConfMode() = default;
    AbsConfMode(const AbsConfMode&) = delete;
    AbsConfMode& operator=(const AbsConfMode&) = delete;

    // A window for the user's channel in the waiting list at the cell
    // position; a video that has a window already only moves.
    virtual void OpenVideo(int userId, int channel, int position);
    // The window of the user's channel closes and goes back to the pool.
    virtual void CloseVideo(int userId, int channel);
    // Hidden and back to the pool.
    virtual void ReleaseWindow(VideoWnd* window);
    // The rotation opens what waits.
    virtual void Relayout();
    // The local media this mode permits, to the engine and the model.
    virtual void ApplyMediaPolicy();
    virtual void OnParticipantEnter(int /*userId*/) {}
    virtual void OnParticipantExit(int userId);
    virtual void OnSpeakerChanged(int /*userId*/, bool /*granted*/) {}
    virtual void OnPresenterChanged(int /*userId*/, bool /*isPresenter*/) {}
    // The mode is left: another one is installed, or the panel detaches.
    virtual void OnLeave() {}
    virtual int GetCurrentMode() const = 0;
    // Opens the window's channel and binds its render area; false without a
    // window or when the engine does not open the channel.
    virtual bool OpenVideoChannel(VideoWnd* window);
    // Unbinds the window's rendering and, with notifyEngine, closes its
    // channel; the window is hidden in every case. False when the engine
    // refuses.
    virtual bool Close(VideoWnd* window, bool notifyEngine);
    // Told of each channel this client opens (1) or closes (0) for another
    // participant; no mode acts on it.
    virtual void OnUserChannel(IConferenceCommand* /*command*/, int /*userId*/, int /*channel*/,
                               int /*open*/) {}

protected:
    // The frame's camera or microphone button: enabled (5) while the session
    // allows the medium and its device runs, else disabled (4).
    void UpdateVideoButton(bool enabled);
    void UpdateAudioButton(bool enabled);
    // Command 13 (button, state) to the frame model.
    static void SendButtonState(int button, int state);
    // Whether the user is the local one.
    bool IsSelf(int userId) const;

    VideoPanelModel* const m_pModel;  // not owned
};

// Host Control (mode 0): the floor decides who sends.
class HostControlImpl : public AbsConfMode {
public:
    using AbsConfMode::AbsConfMode;
    void OnSpeakerChanged(int userId, bool granted) override;
    int GetCurrentMode() const override { return 0; }
};

// Interactive (mode 1): everybody may send.
class FreeControlImpl : public AbsConfMode {
public:
    using AbsConfMode::AbsConfMode;
    void OpenVideo(int userId, int channel, int position) override;
    void OnSpeakerChanged(int userId, bool granted) override;
    int GetCurrentMode() const override { return 1; }
};

// Video Conference (mode 4): a video stays until its participant leaves.
class VideoConfModeImpl : public AbsConfMode {
public:
    using AbsConfMode::AbsConfMode;
    void CloseVideo(int /*userId*/, int /*channel*/) override {}
    void OnParticipantExit(int userId) override;
    void OnSpeakerChanged(int userId, bool granted) override;
    void OnLeave() override;
    int GetCurrentMode() const override { return 4; }
};

// Boss/Secretary (mode 3): the boss keeps every video; the own camera is
// sized by role and view.
class BigConfModelImpl : public AbsConfMode {
public:
    using AbsConfMode::AbsConfMode;
    void CloseVideo(int userId, int channel) override;
    void OnParticipantExit(int userId) override;
    bool OpenVideoChannel(VideoWnd* window) override;
    void OnSpeakerChanged(int userId, bool granted) override;
    void OnPresenterChanged(int userId, bool isPresenter) override;
    void OnLeave() override;
    int GetCurrentMode() const override { return 3; }
    // The own user is watched by the boss in the engine layout, or no more.
    virtual void OnMonitoredView(int userId, int layout);
    virtual void OnMonitoredCleared(int /*userId*/) {}

private:
    void BossHandler(int userId, bool granted);
    void ParticipantHandler(int userId, bool granted);
    // The own camera's size, bit rate and frame rate for a layout; the bit
    // rate may come from another layout.
    static void ApplyLayoutVideo(int sizeLayout, int bpsLayout);
};

// The object of a mode; null for any other mode than 0, 1, 3 and 4.
AbsConfMode* CreateConfMode(int mode, VideoPanelModel* model);
