#pragma once
// The frame presentation's delayed start of the conference connection and the
// random spread of reconnections. The presentation keeps every pending
// delayed-start timer and stops them when it is detached or destroyed, so a
// timer never fires into a frame or model that is gone. GUI thread only.

#include <wx/string.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class IFrameView;
class FramePresentation;
struct ChannelConnectionPara;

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

class FramePresentation {
public:
    FramePresentation() = default;
    FramePresentation(const FramePresentation&) = delete;
    FramePresentation& operator=(const FramePresentation&) = delete;
    virtual ~FramePresentation();

    void Init(IFrameView* view) { m_pView = view; }
    // Stops the pending delayed starts and lets go of the view.
    virtual void Detach(int flag);

    // seconds <= 0: nothing, false. Otherwise a one-shot timer of seconds that
    // then starts the connection with value; true.
    bool StartOprDelayed(int seconds, int value);
    // The delayed start for a room of participantCount (ReconnectDelaySeconds).
    bool StartOprAfterReconnectDelay(int participantCount, int value);
    size_t GetPendingStartCount() const { return m_pendingTimers.size(); }

    // The frame starts or restarts the conference connection.
    void StartConnection(int value);

    // What the conference session shows in the frame. Each does nothing
    // without a view; the role changes and the entry result are logged first.
    void ShowNotice(const wxString& text);
    void ShowConnectStatus(const ChannelConnectionPara& channel);
    void ShowExitMessage(const wxString& text);
    void ExitQuietly();
    void ParticipantEnter(int userId, const wxString& text);
    void ParticipantLeave(int userId, const wxString& text);
    void OnEnterConferenceResult(bool ok, const wxString& text);
    virtual void OnGainPresenter();
    virtual void OnLosePresenter();
    void OnGainHost();
    void OnLoseHost();
    void RefreshLayout();
    // The host-control menu for mode, then the layout again.
    void UpdateHostControlMenu(int mode);
    // kind 0 speaker volume, 1 speaker mute (value 1 mutes; the conference
    // state's speaker flag follows), 2 microphone volume; others nothing.
    void SetAudioState(int kind, int value);

private:
    friend class DelayStartOprTimer;
    void OnDelayedStart(DelayStartOprTimer* timer);
    void StopPendingTimers();

    IFrameView* m_pView = nullptr;
    std::vector<std::unique_ptr<DelayStartOprTimer>> m_pendingTimers;
};
