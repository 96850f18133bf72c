/*
 * Reads scripts of timed steps and plays them against a SimulatedEngine. ParseScenario cuts a line
 * into words, looks the action up in a table of argument counts and checks the values, so that
 * play can convert the same texts again without handling bad ones. A ScenarioPlayer takes the
 * finished script, and from Begin on its own thread waits out a step's delay or event and turns
 * the action into engine calls. Errors from parsing and from play meet in one list and also go to
 * the sink. A new action needs a table entry, its value checks and a branch in Play.
 */
#include "conference_engine/engine_scenario.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "conference_engine/engine_texts.h"
#include "conference_engine/engine_threads.h"
#include "conference_engine/simulated_engine.h"
#include "platform/core/log.h"
#include "v7_common/program_dir.h"

namespace conference_engine {

namespace {

// What each action takes: its least and most argument count; -1 is "any".
struct ActionShape {
    int minArgs;
    int maxArgs;
};

// ParseScenario rejects a name or an argument count that does not fit this table, and
// CheckArguments and Play then index the arguments without testing how many there are. Lowering a
// minimum or raising a maximum therefore means going through both functions as well.
const std::map<std::string, ActionShape>& Actions() {
    static const std::map<std::string, ActionShape> actions = {
        {"join", {2, 3}},    {"leave", {1, 1}},     {"speak", {2, 2}},       {"hand", {2, 2}},
        {"chat", {2, 2}},    {"custom", {2, 3}},    {"share", {2, 2}},       {"control", {1, 1}},
        {"mouse", {3, 3}},   {"key", {2, 2}},       {"secondvideo", {2, 2}}, {"file", {3, 3}},
        {"vote", {2, 2}},    {"role", {2, 2}},      {"presenter", {1, 1}},   {"boss", {2, 2}},
        {"rename", {2, 2}},  {"checkin", {2, 2}},   {"banner", {2, 2}},      {"layout", {1, 1}},
        {"mode", {1, 1}},    {"rotation", {1, -1}}, {"restart", {0, 0}},     {"streamloss", {0, 0}},
        {"exit", {1, 1}},    {"refuse", {1, 1}},    {"gpu", {1, 1}},         {"crowd", {1, 3}},
        {"netloss", {3, 3}}, {"camera", {2, 2}},    {"page", {2, 2}},
    };
    return actions;
}

// Serves twice: the parser accepts a role name by it, and Play translates the name through at().
// As at() throws on a missing key, play relies on the parser having refused unknown names.
const std::map<std::string, uint16_t>& Roles() {
    static const std::map<std::string, uint16_t> roles = {{"participant", kRoleParticipant},
                                                          {"host", kRoleHost},
                                                          {"cohost", kRoleCoHost},
                                                          {"three", kRoleThree}};
    return roles;
}

// Takes a decimal number only if it uses up the whole text and lies from low to high, both
// included. For 1 to 15, "12" passes, while "12ms" stops at the m and fails. value is written only
// on success, so a failed call leaves the old number in place.
bool ParseNumber(const std::string& text, long low, long high, long& value) {
    if (text.empty()) return false;
    // strtol reports a number too large for long through errno and does not clear it on success,
    // so an older error left there would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// The three pairs mean the same for every switch: "in" works for a hand as "up" does. Matching is
// case-sensitive, and on keeps its value when the word is unknown.
bool ParseSwitch(const std::string& text, bool& on) {
    static const std::map<std::string, bool> words = {
        {"on", true}, {"off", false}, {"up", true}, {"down", false}, {"in", true}, {"out", false}};
    const auto found = words.find(text);
    if (found == words.end()) return false;
    on = found->second;
    return true;
}

// Splits a line into words; "..." keeps blanks, \" and \\ escape.
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
    std::string word;
    // Kept apart from word being empty, because "" is a real argument of no characters and must
    // still be stored.
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Whatever follows the backslash is taken as it stands, so \" does not close the text.
            // At the end of the line there is nothing left to escape, and the backslash counts as
            // text.
            if (c == '\\' && i + 1 < line.size()) {
                word += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
            continue;
        }
        // Reached only outside quotes, so "room #3" keeps its sign. It also ends the line in the
        // middle of a word: chat#x leaves chat, which is stored after the loop.
        if (c == '#') break;
        if (c == '"') {
            // An opening quote does not end the word before it: ab"c d"e becomes the one word abc
            // de.
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // The comma operators keep all three actions under the if, so a run of blanks adds no
            // empty words. Treating \r as a blank drops what CRLF line ends leave behind.
            if (inWord) words.push_back(word), word.clear(), inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "unterminated quoted text";
        return false;
    }
    if (inWord) words.push_back(word);
    return true;
}

// Checks the values that need no room to check, so that a bad line is found
// when the file is read.
bool CheckArguments(const ScenarioStep& step, std::string& error) {
    // Relies on the count having been checked against Actions(), since a[0] and the later ones are
    // read directly. The lambdas set error themselves, so a branch can return their result; where
    // they are joined with &&, the first bad value stops the rest and its message is the one kept.
    const auto& a = step.args;
    long value = 0;
    bool on = false;
    auto needId = [&](size_t i) {
        if (ParseNumber(a[i], 1, 65535, value)) return true;
        error = "participant id '" + a[i] + "' is not a number from 1 to 65535";
        return false;
    };
    auto needRange = [&](size_t i, long low, long high, const char* what) {
        if (ParseNumber(a[i], low, high, value)) return true;
        error = std::string(what) + " '" + a[i] + "' is not a number from " + std::to_string(low) +
                " to " + std::to_string(high);
        return false;
    };
    auto needSwitch = [&](size_t i) {
        if (ParseSwitch(a[i], on)) return true;
        error = "'" + a[i] + "' is not on/off, up/down or in/out";
        return false;
    };
    const std::string& act = step.action;
    if (act == "layout") return needRange(0, 1, 15, "layout");
    if (act == "mode") {
        // The range has a hole: 2 parses as a number from 0 to 4 and is still refused.
        if (ParseNumber(a[0], 0, 4, value) && value != 2) return true;
        error = "mode '" + a[0] + "' is not 0, 1, 3 or 4";
        return false;
    }
    // The limits for exit and refuse are the same ones SimulatedEngine::Exit and RefuseNextStart
    // test. They have to change together, because Play passes on a false from those two without a
    // message of its own.
    if (act == "exit") return needRange(0, 1, 12, "exit reason");
    if (act == "refuse") return needRange(0, 2, 21, "refusal");
    if (act == "gpu") return needRange(0, 0, 1, "result");
    if (act == "netloss")
        return needRange(0, 0, 100, "loss") && needRange(1, 0, 100, "loss") &&
               needRange(2, 0, 100, "loss");
    if (act == "crowd") {
        // The first id may be left out, but "cameras" counts only as the third word, so it needs
        // an id before it.
        if (!needRange(0, 1, kMaxScenarioCrowd, "count") || (a.size() >= 2 && !needId(1)))
            return false;
        if (a.size() < 3 || a[2] == "cameras") return true;
        error = "'" + a[2] + "' is not 'cameras'";
        return false;
    }
    if (act == "banner") return needSwitch(0);
    if (act == "rotation") {
        // The entry 5:0:3 splits into three parts and passes; 5:0 has only two and 5:2:3 names
        // channel 2, so both are refused. One bad entry rejects the whole line.
        for (const auto& entry : a) {
            std::vector<std::string> parts;
            std::stringstream in(entry);
            for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
            long id = 0, channel = 0, cell = 0;
            if (parts.size() != 3 || !ParseNumber(parts[0], 1, 65535, id) ||
                !ParseNumber(parts[1], 0, 1, channel) || !ParseNumber(parts[2], 1, 25, cell)) {
                error = "rotation entry '" + entry +
                        "' is not id:channel:cell (channel 0 or 1, cell 1 to 25)";
                return false;
            }
        }
        return true;
    }
    if (act == "restart" || act == "streamloss") return true;
    // Every other action names a participant first.
    if (!needId(0)) return false;
    if (act == "speak") return needRange(1, 0, 100, "level");
    if (act == "hand" || act == "share" || act == "secondvideo" || act == "boss" ||
        act == "checkin" || act == "camera")
        return needSwitch(1);
    if (act == "page") return needRange(1, 0, 7, "page");
    if (act == "custom") return needRange(1, 0, 60000, "type");
    if (act == "mouse") return needRange(1, 0, 10000, "x") && needRange(2, 0, 10000, "y");
    if (act == "key") return needRange(1, 0, 0xFFFF, "key code");
    if (act == "file") return needRange(1, 0, 1L << 30, "size");
    if (act == "vote") return needRange(1, 0, 65535, "poll");
    if (act == "role") {
        if (Roles().count(a[1]) != 0) return true;
        error = "role '" + a[1] + "' is not participant, host, cohost or three";
        return false;
    }
    if (act == "join" && a.size() == 3 && Roles().count(a[2]) == 0) {
        error = "role '" + a[2] + "' is not participant, host, cohost or three";
        return false;
    }
    // What gets here needs no check beyond the id, or has passed its role check. The texts of
    // join, chat and rename are measured by the engine when the step plays.
    return true;
}

// Reads pairs of digits up to the first pair that is not hexadecimal and keeps what came before:
// 0aff gives the bytes 10 and 255, 12zz34 only 18. A single digit left at the end is not read.
std::vector<uint8_t> ParseHexBytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        long value = 0;
        char digits[3] = {text[i], text[i + 1], '\0'};
        char* end = nullptr;
        value = std::strtol(digits, &end, 16);
        if (end != digits + 2) break;
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

}  // namespace

std::string ScenarioError::Text() const {
    return file + ":" + std::to_string(line) + ": " + message;
}

// A line that is neither blank nor a comment becomes one step or one error. A refused line is
// skipped and reading goes on; its delay goes with it, so the steps after it play that much
// earlier.
ScenarioScript ParseScenario(std::istream& in, const std::string& fileName) {
    ScenarioScript script;
    script.file = fileName;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (static_cast<size_t>(number) > kMaxScenarioLines) {
            script.errors.push_back({fileName, number,
                                     "more than " + std::to_string(kMaxScenarioLines) +
                                         " lines; the rest is not read"});
            break;
        }
        if (line.size() > kMaxScenarioLineLength) {
            script.errors.push_back(
                {fileName, number,
                 "line longer than " + std::to_string(kMaxScenarioLineLength) + " characters"});
            continue;
        }
        std::vector<std::string> words;
        std::string error;
        if (!Tokenize(line, words, error)) {
            script.errors.push_back({fileName, number, error});
            continue;
        }
        if (words.empty()) continue;
        ScenarioStep step;
        step.line = number;
        long delay = 0;
        // An event word leaves the delay at zero. Run looks at the event first and waits for one
        // or the other, not for both.
        if (words[0] == "entered" || words[0] == "started") {
            step.event = words[0];
        } else if (ParseNumber(words[0], 0, kMaxScenarioDelayMs, delay)) {
            step.delay = std::chrono::milliseconds(delay);
        } else {
            script.errors.push_back({fileName, number,
                                     "'" + words[0] + "' is neither a delay from 0 to " +
                                         std::to_string(kMaxScenarioDelayMs) +
                                         " ms nor an event (entered, started)"});
            continue;
        }
        if (words.size() < 2) {
            script.errors.push_back({fileName, number, "no action after '" + words[0] + "'"});
            continue;
        }
        step.action = words[1];
        step.args.assign(words.begin() + 2, words.end());
        const auto shape = Actions().find(step.action);
        if (shape == Actions().end()) {
            script.errors.push_back({fileName, number, "unknown action '" + step.action + "'"});
            continue;
        }
        const int count = static_cast<int>(step.args.size());
        // A negative maximum switches off the upper test, so rotation with {1, -1} takes one entry
        // or more. join has {2, 3}, and with one argument the message reads "'join' takes 2 to 3
        // arguments, not 1".
        if (count < shape->second.minArgs ||
            (shape->second.maxArgs >= 0 && count > shape->second.maxArgs)) {
            script.errors.push_back(
                {fileName, number,
                 "'" + step.action + "' takes " + std::to_string(shape->second.minArgs) +
                     (shape->second.maxArgs == shape->second.minArgs
                          ? std::string()
                          : " to " + (shape->second.maxArgs < 0
                                          ? std::string("any")
                                          : std::to_string(shape->second.maxArgs))) +
                     " arguments, not " + std::to_string(count)});
            continue;
        }
        // Has to follow the count test, because it indexes the arguments. Only after it is the
        // step moved into the script.
        if (!CheckArguments(step, error)) {
            script.errors.push_back({fileName, number, error});
            continue;
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

ScenarioScript LoadScenarioFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        ScenarioScript script;
        script.file = path;
        script.errors.push_back({path, 0, "cannot be read"});
        return script;
    }
    return ParseScenario(in, path);
}

// A file named in the environment is returned without a test that it exists, so a wrong path shows
// up later as "cannot be read". The default file is probed instead, and its absence just means
// that nothing plays.
std::string ScenarioFileFromEnvironment() {
    const char* named = std::getenv("V7_ENGINE_SCENARIO");
    if (named != nullptr) {
        const std::string path(named);
        return path == "none" ? std::string() : path;
    }
    const std::string folder = v7::common::GetProgramDir();
    if (folder.empty()) return {};
    const std::string path = folder + "/config/engine_scenario.txt";
    std::ifstream probe(path);
    return probe ? path : std::string();
}

// The engine is kept by reference and has to outlive the player. Without a sink of the caller's,
// errors go to the log.
ScenarioPlayer::ScenarioPlayer(SimulatedEngine& engine, ScenarioScript script, ErrorSink sink)
    : m_engine(engine), m_script(std::move(script)), m_sink(std::move(sink)) {
    if (!m_sink)
        m_sink = [](const ScenarioError& e) {
            V7_LOG_ERROR("engine-scenario", "%s", e.Text().c_str());
        };
    // No thread runs yet, so m_errors is filled without the lock. The sink hears these errors on
    // the constructing thread and later ones on the playing thread.
    for (const auto& error : m_script.errors) {
        m_errors.push_back(error);
        m_sink(error);
    }
}

// The thread uses this object's members, and destroying a std::thread that is still joinable
// terminates the program, so it has to be joined first.
ScenarioPlayer::~ScenarioPlayer() { Stop(); }

// Null means there is nothing to play; a file with errors still gives a player. The play does not
// start until the caller calls Begin.
std::unique_ptr<ScenarioPlayer> ScenarioPlayer::FromEnvironment(SimulatedEngine& engine) {
    const std::string path = ScenarioFileFromEnvironment();
    if (path.empty()) return nullptr;
    return std::make_unique<ScenarioPlayer>(engine, LoadScenarioFile(path));
}

// The playing thread reads m_speed without a lock, so it may change only while there is no thread.
// Refusing factors below 1 also keeps the division in Run away from zero.
void ScenarioPlayer::SetSpeed(int factor) {
    if (!m_thread.joinable() && factor >= 1) m_speed = factor;
}

// Does nothing while an earlier thread has not been joined. Stop leaves m_stop set, so a stopped
// player plays no further step.
void ScenarioPlayer::Begin() {
    if (m_thread.joinable()) return;
    m_thread = std::thread([this] { Run(); });
}

// May be called before Begin or twice in a row, as there is then nothing to join. It must not be
// called from the sink during play, where the thread would be joining itself.
void ScenarioPlayer::Stop() {
    {
        // m_stop is atomic, yet it is set under the mutex. Otherwise it could change between Run's
        // test and its going to sleep, and the notification would be lost until the delay ran out.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

// A stopped play counts as finished too, because Run sets m_finished however its loop ends. False
// means the time ran out.
bool ScenarioPlayer::WaitFinished(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_finished; });
}

std::vector<ScenarioError> ScenarioPlayer::Errors() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errors;
}

size_t ScenarioPlayer::StepsPlayed() const { return m_played.load(); }

void ScenarioPlayer::Report(int line, const std::string& message) {
    ScenarioError error{m_script.file, line, message};
    {
        // The lock ends before the sink is called, so a sink may call Errors, which takes the same
        // mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors.push_back(error);
    }
    m_sink(error);
}

void ScenarioPlayer::Run() {
    NameEngineThread("engine-scenario");
    constexpr auto kEventWait = std::chrono::seconds(120);
    for (const auto& step : m_script.steps) {
        if (m_stop) break;
        if (!step.event.empty()) {
            // m_stop is handed over so that the wait can take a stop into account. If the event
            // has not come after 120 seconds, this step's action is left out, the step is not
            // counted in m_played, and the next one follows.
            if (!m_engine.WaitForEvent(step.event, m_stop, kEventWait)) {
                if (!m_stop) Report(step.line, "the event '" + step.event + "' did not come");
                continue;
            }
        } else if (step.delay.count() > 0) {
            std::unique_lock<std::mutex> lock(m_mutex);
            // wait_for returns the predicate's value: true is a stop, false means the delay has
            // passed. The division is in whole milliseconds, so at speed 10 a delay of 500 becomes
            // 50 and one of 5 becomes 0.
            if (m_changed.wait_for(lock, step.delay / m_speed, [this] { return m_stop.load(); }))
                break;
        }
        std::string error;
        if (!Play(step, error)) Report(step.line, error);
        // Steps whose action failed are counted as well.
        ++m_played;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

bool ScenarioPlayer::Play(const ScenarioStep& step, std::string& error) {
    const auto& a = step.args;
    const std::string& act = step.action;
    long value = 0;
    bool on = false;
    // The converters ignore whether parsing worked, because CheckArguments has accepted the same
    // texts before. A step built without that check would silently reuse the last number in value.
    auto id = [&](size_t i) {
        ParseNumber(a[i], 1, 65535, value);
        return static_cast<uint16_t>(value);
    };
    auto number = [&](size_t i) {
        ParseNumber(a[i], -(1L << 31), (1L << 31) - 1, value);
        return static_cast<int32_t>(value);
    };
    auto flag = [&](size_t i) {
        ParseSwitch(a[i], on);
        return on;
    };
    // Returns false so that a branch can write the engine call, then || and this: the message is
    // set only when the call has failed.
    auto unknown = [&](uint16_t who) {
        error = "unknown participant " + std::to_string(who);
        return false;
    };
    // The comma operator gives calls that return nothing a result of true.
    if (act == "layout") return m_engine.OrderLayout(number(0)), true;
    if (act == "mode") return m_engine.OrderMode(number(0)), true;
    if (act == "exit") return m_engine.Exit(number(0));
    if (act == "refuse") return m_engine.RefuseNextStart(number(0));
    if (act == "gpu") return m_engine.GpuResult(0, 0, number(0) != 0, 0, 0), true;
    if (act == "netloss") return m_engine.SetNetworkLoss(number(0), number(1), number(2)), true;
    if (act == "restart") return m_engine.OrderRestart("", "", "", 0), true;
    if (act == "streamloss") return m_engine.LoseMainStream(), true;
    if (act == "banner") return m_engine.Banner(a[1], flag(0)), true;
    if (act == "rotation") {
        std::vector<tagRotationVideoPosition> entries;
        for (const auto& entry : a) {
            unsigned id16 = 0, channel = 0, cell = 0;
            // The casts below lose nothing, as parsing held the parts to at most 65535, 1 and 25.
            std::sscanf(entry.c_str(), "%u:%u:%u", &id16, &channel, &cell);
            entries.push_back({static_cast<uint16_t>(id16), static_cast<uint16_t>(channel),
                               static_cast<uint16_t>(cell)});
        }
        m_engine.OrderRotationList(0, entries);
        return true;
    }
    if (act == "crowd") {
        const int32_t count = number(0);
        const uint16_t first = a.size() > 1 ? id(1) : 200;
        const bool cameras = a.size() > 2;
        int joined = 0;
        // The sum is an int, so the loop ends after 65535 and does not wrap to 0. With 10 guests
        // from id 65530 on, six ids are tried and at most 6 of 10 join. A taken id is passed over
        // and no later one replaces it.
        for (int32_t i = 0; i < count && first + i <= 65535; ++i) {
            const auto guest = static_cast<uint16_t>(first + i);
            if (!m_engine.Join(guest, "Guest " + std::to_string(guest))) continue;
            ++joined;
            if (cameras) m_engine.Camera(guest, true);
        }
        if (joined == count) return true;
        error = "only " + std::to_string(joined) + " of " + std::to_string(count) +
                " joined (ids taken or room full)";
        return false;
    }
    const uint16_t who = id(0);
    // join stands before the test for a known participant, because its id must not be in the room
    // yet.
    if (act == "join") {
        const uint16_t role = a.size() > 2 ? Roles().at(a[2]) : uint16_t{kRoleParticipant};
        if (m_engine.Join(who, a[1], role)) return true;
        error = "participant " + std::to_string(who) +
                " cannot join (already there, or the room is full)";
        return false;
    }
    // Covers the actions below in one place. Custom does not look its sender up, so this test is
    // what ties a custom message to somebody in the room.
    if (!m_engine.User(who)) return unknown(who);
    if (act == "leave") return m_engine.Leave(who) || unknown(who);
    if (act == "speak") return m_engine.Speak(who, number(1)) || unknown(who);
    if (act == "hand") return m_engine.Hand(who, flag(1)) || unknown(who);
    if (act == "chat") return m_engine.Chat(who, FromUtf8(a[1])) || unknown(who);
    if (act == "custom") {
        const auto type = static_cast<uint16_t>(number(1));
        return m_engine.Custom(who, type,
                               a.size() > 2 ? ParseHexBytes(a[2]) : std::vector<uint8_t>{}) ||
               unknown(who);
    }
    // A participant's share is announced as the room shows it to everybody,
    // with the full-screen flag: the client opens its viewer only for that.
    if (act == "share") return m_engine.Share(who, flag(1), true) || unknown(who);
    if (act == "control") return m_engine.AskControl(who) || unknown(who);
    if (act == "mouse") {
        tag_MouseMsg move{512, static_cast<uint16_t>(number(1)), static_cast<uint16_t>(number(2)),
                          0, 0};
        return m_engine.RemoteMouse(who, {move}) || unknown(who);
    }
    if (act == "key") {
        const int32_t code = number(1);
        // Both records travel in one call, so the receiver gets them as a single list, 256 before
        // 257, for the same code.
        return m_engine.RemoteKeys(who, {{256, 0, code, 1, 0}, {257, 0, code, 1, 0}}) ||
               unknown(who);
    }
    if (act == "secondvideo") return m_engine.SecondVideo(who, flag(1)) || unknown(who);
    if (act == "camera") return m_engine.Camera(who, flag(1)) || unknown(who);
    if (act == "page") return m_engine.PresenterPage(who, number(1)) || unknown(who);
    if (act == "file") return m_engine.SendFile(who, FromUtf8(a[2]), number(1)) || unknown(who);
    if (act == "vote") return m_engine.Vote(who, static_cast<uint16_t>(number(1))) || unknown(who);
    if (act == "role") return m_engine.GiveRole(who, Roles().at(a[1])) || unknown(who);
    if (act == "presenter") return m_engine.MakePresenter(who) || unknown(who);
    if (act == "boss") return m_engine.MakeBoss(who, flag(1)) || unknown(who);
    if (act == "rename") {
        if (m_engine.Rename(who, a[1])) return true;
        error = "the name for participant " + std::to_string(who) + " is empty or too long";
        return false;
    }
    if (act == "checkin") return m_engine.CheckIn(who, flag(1)) || unknown(who);
    // Reached only by a name that is listed in Actions() and has no branch above.
    error = "unknown action '" + act + "'";
    return false;
}

}  // namespace conference_engine
