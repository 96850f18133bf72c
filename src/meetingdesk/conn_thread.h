#pragma once
// The connection thread: hands the engine the transports to try and then the
// start record. It talks to the connection window only through what it posts;
// the settings are gathered on the GUI thread before it starts, so it reads no
// configuration. Every wait looks at the stop flag, and the owner joins it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "conn_start_record.h"

// One progress report of the thread. Texts are untranslated keys; the window
// translates them on the GUI thread.
struct ConnStatus {
    enum Kind {
        kButtons = 0,  // value: enable, extra: 1 "Cancel", 0 "Close"
        kLog = 1,      // text with message type in value
        kOverwriteMark = 2,
        kClear = 3,
        kFinished = 4,  // value: the outcome
    };
    int kind = kLog;
    int value = 0;
    int extra = 0;
    std::string text;
};

class wxConnThread {
public:
    enum Outcome {
        kRunning = 0,
        kStopped,            // the stop flag ended it
        kInvalidParameters,  // no transports, or the engine gave no connection interface
        kNoController,       // the engine's controller was gone
        kStartRefused,       // the engine refused the start
        kStarted,            // the engine accepted the start or restart
    };
    using Poster = std::function<void(const ConnStatus&)>;

    explicit wxConnThread(Poster poster);
    ~wxConnThread();  // stops and joins
    wxConnThread(const wxConnThread&) = delete;
    wxConnThread& operator=(const wxConnThread&) = delete;

    // False while a run is in progress; otherwise starts a run. silent: a
    // silent restart, which shows only "Entering new conference session...".
    bool Start(const ConnectionSettings& settings, bool startAsHost, bool reconnect, bool silent);
    // The run's waits end at once; posting stops.
    void RequestStop();
    // Waits for the run to end (it ends within moments once stopped).
    void Join();
    [[nodiscard]] bool IsRunning() const { return m_bRunning.load(); }
    [[nodiscard]] Outcome GetOutcome() const { return static_cast<Outcome>(m_nOutcome.load()); }
    // The pause before the first step (1000 ms unless set); tests shorten it.
    void SetStartDelay(std::chrono::milliseconds delay) { m_startDelay = delay; }

private:
    void Entry(ConnectionSettings settings, bool startAsHost, bool reconnect, bool silent);
    bool SendConnectionCandidates(const ConnectionSettings& settings);
    bool StartConference(const ConnectionSettings& settings, bool reconnect, bool silent);
    // True when the stop flag was set before the time was up.
    bool WaitStopped(std::chrono::milliseconds time);
    bool TestDestroy() const { return m_bStop.load(); }
    void PostButtons(bool enable, bool cancel);
    void PostLog(const char* text, int type);
    void Post(const ConnStatus& status);

    Poster m_poster;
    std::chrono::milliseconds m_startDelay{1000};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_stopChanged;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
    std::atomic<int> m_nOutcome{kRunning};
};
