#pragma once
// The connection thread: asks the stream-server core which stream server to
// use, hands the engine the transports to try and then the start record. It
// talks to the connection window only through what it posts and through the
// flags both share; the settings are gathered on the GUI thread before it
// starts, and the engine's controller is handed over with them. Every wait
// looks at the thread's end flag, and the owner joins it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conn_start_record.h"

class IConferenceController;
namespace meetingdesk {
class COPRCore;
}

// One progress report of the thread. Texts are untranslated keys; the window
// translates them on the GUI thread (a key with "%d" is filled with number).
struct ConnStatus {
    enum Kind {
        kButtons = 0,  // value: enable, extra: 1 "Cancel", 0 "Close"
        kLog = 1,      // text with message type in value
        kOverwriteMark = 2,
        kClear = 3,
        kFinished = 4,          // value: the outcome
        kProxyAuth = 5,         // the proxy wants credentials: the frame asks for them
        kStartModeCleared = 6,  // started as host: the conference parameter StartMode is 0 now
    };
    int kind = kLog;
    int value = 0;
    int extra = 0;
    int number = 0;
    std::string text;
};

// The flags the window and its thread share, under one lock: stop (the
// stream-server step's waits end), proxy wait (the thread waits for the
// proxy's credentials) and end (the thread itself ends).
class ConnFlags {
public:
    void SetStop(bool on) { Set(&m_bStop, on); }
    void SetProxyWait(bool on) { Set(&m_bProxyWait, on); }
    void SetEnd(bool on) { Set(&m_bEnd, on); }
    [[nodiscard]] bool IsStop() const { return Get(m_bStop); }
    [[nodiscard]] bool IsProxyWait() const { return Get(m_bProxyWait); }
    [[nodiscard]] bool IsEnd() const { return Get(m_bEnd); }
    // Waits until `done` holds (asked under the lock) or the time is up; true
    // when it holds.
    bool WaitFor(std::chrono::milliseconds time, const std::function<bool()>& done);

    // For the waits' conditions, under the lock WaitFor holds.
    bool StopLocked() const { return m_bStop; }
    bool ProxyWaitLocked() const { return m_bProxyWait; }
    bool EndLocked() const { return m_bEnd; }

private:
    void Set(bool* flag, bool on);
    bool Get(const bool& flag) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bStop = false;
    bool m_bProxyWait = false;
    bool m_bEnd = false;
};

// The stream-server cores of past and present runs, newest last. A run that
// finds more than three drops the oldest before adding its own, so at most
// four live at once (a core's probe threads may still be finishing). Safe
// from any thread.
std::vector<std::weak_ptr<meetingdesk::COPRCore>> PendingOprCores();
// Stops and drops every pending core (the frame calls it when it exits); a
// core still in use by a run goes when that run lets go of it.
void ClearPendingConnRequests();
// The process-wide state of the sequence: true until the first stream-server
// step, and whether that step may use the streams the conference parameters
// name. Reset puts both back as at program start (tests).
bool IsFirstOprRun();
bool IsReuseSessionStreams();
void ResetConnSequenceState();

class wxConnThread {
public:
    enum Outcome {
        kRunning = 0,
        kStopped,            // the end flag ended it
        kInvalidParameters,  // no transports, or the engine gave no connection interface
        kNoController,       // the engine's controller was gone
        kStartRefused,       // the engine refused the start
        kStarted,            // the engine accepted the start or restart
    };
    enum { kRetrySeconds = 30, kWaitMessages = 5 };
    using Poster = std::function<void(const ConnStatus&)>;
    using NowFn = std::function<std::chrono::milliseconds()>;
    using SleepFn = std::function<void(std::chrono::milliseconds)>;

    explicit wxConnThread(Poster poster,
                          std::shared_ptr<ConnFlags> flags = std::make_shared<ConnFlags>());
    ~wxConnThread();  // ends and joins
    wxConnThread(const wxConnThread&) = delete;
    wxConnThread& operator=(const wxConnThread&) = delete;

    // False while a run is in progress; otherwise starts a run. silent: a
    // silent restart, which shows only "Entering new conference session...".
    // controller: the engine's, read by the caller on the GUI thread (none:
    // nothing reaches an engine).
    bool Start(const ConnectionSettings& settings, bool startAsHost, bool reconnect, bool silent,
               IConferenceController* controller);
    // Ends the run: its waits end at once, posting stops.
    void RequestEnd();
    // Waits for the run to end (it ends within moments once ended).
    void Join();
    [[nodiscard]] bool IsRunning() const { return m_bRunning.load(); }
    [[nodiscard]] Outcome GetOutcome() const { return static_cast<Outcome>(m_nOutcome.load()); }
    // The pause before the first step (1000 ms unless set); tests shorten it.
    void SetStartDelay(std::chrono::milliseconds delay) { m_startDelay = delay; }
    // The clock of the retries and pauses; tests hand in a fake one whose
    // sleep only moves its time on. Set while no run is in progress.
    void SetClock(NowFn now, SleepFn sleep);
    ConnFlags& Flags() { return *m_pFlags; }

private:
    void Entry(ConnectionSettings settings, bool startAsHost, bool reconnect, bool silent);
    // 1: go on to the start; 0: give up (a reconnection still restarts); 2: again.
    int Prepare(ConnectionSettings& settings, bool startAsHost, bool reconnect, bool silent);
    bool RunOpr(ConnectionSettings& settings, bool reconnect, bool silent);
    bool WaitProxyCredentials(int& status, meetingdesk::COPRCore& core);
    bool SendConnectionCandidates(const ConnectionSettings& settings);
    bool StartConference(const ConnectionSettings& settings, bool reconnect, bool silent);
    // True when the run was ended before the time was up.
    bool Pause(std::chrono::milliseconds time);
    std::chrono::milliseconds Now() const;
    bool TestDestroy() const { return m_pFlags->IsEnd(); }
    void RequestStop() { m_pFlags->SetStop(true); }
    void PostButtons(bool enable, bool cancel);
    void PostLog(const char* text, int type, int number = 0);
    void PostOverwriteMark(bool mark);
    void Post(const ConnStatus& status);

    Poster m_poster;
    std::shared_ptr<ConnFlags> m_pFlags;
    std::chrono::milliseconds m_startDelay{1000};
    NowFn m_fnNow;
    SleepFn m_fnSleep;
    IConferenceController* m_pController = nullptr;  // the run's, handed over at its start
    std::shared_ptr<meetingdesk::COPRCore> m_pCore;  // the run's; guarded by m_coreMutex
    std::mutex m_coreMutex;
    std::thread m_thread;
    std::atomic<bool> m_bRunning{false};
    std::atomic<int> m_nOutcome{kRunning};
};
