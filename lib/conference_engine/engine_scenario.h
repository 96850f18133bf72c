#pragma once
// Scenario files: what the other participants and the server do while
// meetingdesk runs against the engine on this machine, by hand or in window
// tests. One step per line:
//
//     <when> <action> <arguments...>
//
// where <when> is a delay in milliseconds after the previous step ("500") or
// an event to wait for ("entered": the local user is in the room; "started":
// the controller was started). '#' starts a comment. Texts that hold blanks
// are written in double quotes. A file is outside input: a bad line gives an
// error naming the file and the line, and the other lines still play.
//
// The file is named by the environment variable V7_ENGINE_SCENARIO ("none"
// plays nothing); without it, the program folder's config/engine_scenario.txt
// plays when it exists.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace conference_engine {

class SimulatedEngine;

struct ScenarioError {
    std::string file;
    int line = 0;
    std::string message;
    // "file:line: message"
    std::string Text() const;
};

struct ScenarioStep {
    int line = 0;
    std::chrono::milliseconds delay{0};
    std::string event;  // empty: wait for the delay
    std::string action;
    std::vector<std::string> args;
};

struct ScenarioScript {
    std::string file;
    std::vector<ScenarioStep> steps;
    std::vector<ScenarioError> errors;
};

// Limits a script's values are held to before anything acts on them.
constexpr long kMaxScenarioDelayMs = 600000;
constexpr long kMaxScenarioCrowd = 500;
constexpr size_t kMaxScenarioLines = 10000;
constexpr size_t kMaxScenarioLineLength = 4096;

ScenarioScript ParseScenario(std::istream& in, const std::string& fileName);
ScenarioScript LoadScenarioFile(const std::string& path);
// The file a run plays: V7_ENGINE_SCENARIO, or the default in the program
// folder; empty when nothing is to play.
std::string ScenarioFileFromEnvironment();

// Plays one script on its own thread against an engine.
class ScenarioPlayer {
public:
    using ErrorSink = std::function<void(const ScenarioError&)>;

    // Errors go to the sink as they are found; by default to standard error.
    ScenarioPlayer(SimulatedEngine& engine, ScenarioScript script, ErrorSink sink = nullptr);
    ~ScenarioPlayer();  // stops the play and joins its thread
    ScenarioPlayer(const ScenarioPlayer&) = delete;
    ScenarioPlayer& operator=(const ScenarioPlayer&) = delete;

    static std::unique_ptr<ScenarioPlayer> FromEnvironment(SimulatedEngine& engine);

    // Plays the delays this many times faster (tests); call before Begin.
    void SetSpeed(int factor);
    void Begin();
    void Stop();
    // True when every step has played (or failed) within the time.
    bool WaitFinished(std::chrono::milliseconds timeout);
    std::vector<ScenarioError> Errors() const;
    size_t StepsPlayed() const;

private:
    void Run();
    bool Play(const ScenarioStep& step, std::string& error);
    void Report(int line, const std::string& message);

    SimulatedEngine& m_engine;
    const ScenarioScript m_script;
    ErrorSink m_sink;
    int m_speed = 1;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_played{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;    // stop asked, or the play ended
    bool m_finished = false;              // guarded by m_mutex
    std::vector<ScenarioError> m_errors;  // guarded by m_mutex
    std::thread m_thread;
};

}  // namespace conference_engine
