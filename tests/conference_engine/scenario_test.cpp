// Scenario files: the default one plays; bad lines give errors with their
// line numbers and the rest still plays.

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <thread>

#include "conference_engine/engine_scenario.h"
#include "engine_fixture.h"
#include "v7_common/program_dir.h"
#include "test_paths.h"
#include "test_temp.h"

using conference_engine::LoadScenarioFile;
using conference_engine::ParseScenario;
using conference_engine::ScenarioError;
using conference_engine::ScenarioPlayer;

namespace {

// Every script parsed here goes under the name test.txt, which is why the expected messages start
// with "test.txt:" and a line number counted from 1 within the text.
conference_engine::ScenarioScript Parse(const std::string& text) {
    std::istringstream in(text);
    return ParseScenario(in, "test.txt");
}

// Turning the errors into their printed form lets one EXPECT_EQ check wording, line numbers, order
// and count together.
std::vector<std::string> Texts(const std::vector<ScenarioError>& errors) {
    std::vector<std::string> texts;
    for (const auto& error : errors) texts.push_back(error.Text());
    return texts;
}

}  // namespace

// Errors reach the tests through a callback that may run while the test thread is reading, so both
// sides go through m_mutex. The engine owns the player once it plays; a test holds only a
// reference to it.
class ScenarioTest : public EngineTest {
protected:
    // Plays the script quickly against a started engine; returns the player.
    ScenarioPlayer& Play(conference_engine::ScenarioScript script) {
        // The callback keeps a pointer to this fixture, so the player must not report anything
        // after the fixture is gone.
        auto player = std::make_unique<ScenarioPlayer>(
            *m_engine, std::move(script), [this](const ScenarioError& e) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_reported.push_back(e.Text());
            });
        player->SetSpeed(50);
        // Taken before the move, because the unique_ptr is empty afterwards. The player itself
        // stays where it is, so the reference remains good for as long as the engine keeps the
        // player.
        ScenarioPlayer& ref = *player;
        m_engine->PlayScenario(std::move(player));
        return ref;
    }
    // Returns a copy made under the lock, so that the caller can go through it while the callback
    // may still be adding to the original.
    std::vector<std::string> Reported() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reported;
    }

    std::mutex m_mutex;
    std::vector<std::string> m_reported;  // guarded by m_mutex
};

// The figures below follow the content of config/engine_scenario.txt: adding a participant, a
// camera or a share to that file means changing them here too.
TEST_F(ScenarioTest, TheDefaultScenarioPlays) {
    const auto script = LoadScenarioFile(v7test::SourceDir() + "/config/engine_scenario.txt");
    // The message after << is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(script.errors.empty()) << Texts(script.errors).front();
    const size_t steps = script.steps.size();
    ASSERT_GT(steps, 10u);
    ASSERT_EQ(StartController(), 0);
    // The script is const, so Play gets a copy and moves only that.
    ScenarioPlayer& player = Play(script);
    // The first steps wait for the start; the conference starts after them.
    ASSERT_TRUE(
        m_engine->WaitForEvent("started", std::atomic<bool>{false}, std::chrono::seconds(20)));
    const auto params = MakeStartParams();
    ASSERT_EQ(m_controller->StartConference(&params), 0);
    ASSERT_TRUE(player.WaitFinished(std::chrono::seconds(60)));
    ASSERT_TRUE(Idle());

    EXPECT_TRUE(Reported().empty()) << Reported().front();
    // Holds only if the player counts every step of the file as played, including those that
    // waited for an event.
    EXPECT_EQ(player.StepsPlayed(), steps);
    EXPECT_GE(m_receiver.Count("OnParticipantEnter"), 3u);
    EXPECT_GE(m_receiver.Count("OnChat"), 3u);
    EXPECT_EQ(m_receiver.Count("OnStartScreenSharing"), 1u);
    EXPECT_EQ(m_receiver.Count("OnParticipantExit"), 1u);
    EXPECT_GE(m_receiver.Count("OnAudioMeter"), 3u);
    EXPECT_EQ(m_receiver.Count("OnOpenVideoChannel"), 3u);  // three cameras
    // at(0) throws when the event never came, which fails the test, where [0] would read past the
    // end of an empty list.
    EXPECT_EQ(m_receiver.Named("OnPresenterTabItemChanged").at(0).values,
              (std::vector<int64_t>{2}));
    EXPECT_EQ(m_engine->Snapshot().users.size(), 3u);  // us, Ada and Chen; Bruno left
    // The snapshot tells the state at the end, not the history: three channels were opened during
    // the play, but two cameras are still on.
    EXPECT_EQ(m_engine->Snapshot().camerasOn, (std::set<uint16_t>{2, 4}));
}

TEST_F(ScenarioTest, BadLinesGiveLineNumberedErrorsAndTheRestPlays) {
    const auto script = Parse(
        "# a comment\n"
        "0 join 5 Ada\n"                  // 2: fine
        "soon join 6 Bruno\n"             // 3: no delay or event
        "0 dance 5\n"                     // 4: unknown action
        "0 speak 5\n"                     // 5: too few arguments
        "0 speak 5 400\n"                 // 6: level out of range
        "0 join 70000 Zed\n"              // 7: id out of range
        "0 chat 5 \"unterminated\n"       // 8: open quote
        "0 crowd 100000\n"                // 9: absurd count
        "999999999 layout 3\n"            // 10: absurd delay
        "0 chat 9 \"nobody is 9\"\n"      // 11: unknown participant, found while playing
        "0 layout 99\n"                   // 12: no such layout
        "0\n"                             // 13: no action
        "0 camera 5 maybe\n"              // 14: no switch
        "0 page 5 8\n"                    // 15: no such page
        "0 crowd 3 300 lights\n"          // 16: crowds bring cameras or nothing
        "0 chat 5 \"still playing\"\n");  // 17: fine
    EXPECT_EQ(
        Texts(script.errors),
        (std::vector<std::string>{
            "test.txt:3: 'soon' is neither a delay from 0 to 600000 ms nor an event (entered, started)",
            "test.txt:4: unknown action 'dance'", "test.txt:5: 'speak' takes 2 arguments, not 1",
            "test.txt:6: level '400' is not a number from 0 to 100",
            "test.txt:7: participant id '70000' is not a number from 1 to 65535",
            "test.txt:8: unterminated quoted text",
            "test.txt:9: count '100000' is not a number from 1 to 500",
            "test.txt:10: '999999999' is neither a delay from 0 to 600000 ms nor an event (entered, started)",
            "test.txt:12: layout '99' is not a number from 1 to 15",
            "test.txt:13: no action after '0'",
            "test.txt:14: 'maybe' is not on/off, up/down or in/out",
            "test.txt:15: page '8' is not a number from 0 to 7",
            "test.txt:16: 'lights' is not 'cameras'"}));
    ASSERT_EQ(script.steps.size(), 3u);

    Enter();
    // Drops the events of the entry itself, so that what is counted below comes from the script.
    m_receiver.Clear();
    ScenarioPlayer& player = Play(script);
    ASSERT_TRUE(player.WaitFinished(std::chrono::seconds(20)));
    ASSERT_TRUE(Idle());
    const auto reported = Reported();
    ASSERT_EQ(reported.size(),
              14u);  // the thirteen found while reading, then one found while playing
    EXPECT_EQ(reported.back(), "test.txt:11: unknown participant 9");
    const auto chats = m_receiver.Named("OnChat");
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].text, u"still playing");
    EXPECT_TRUE(m_engine->User(5).has_value());
}

TEST_F(ScenarioTest, AFileThatCannotBeReadIsAnError) {
    const auto script = LoadScenarioFile("/nonexistent/engine_scenario.txt");
    EXPECT_EQ(Texts(script.errors),
              (std::vector<std::string>{"/nonexistent/engine_scenario.txt:0: cannot be read"}));
    EXPECT_TRUE(script.steps.empty());
}

TEST_F(ScenarioTest, TheEnvironmentNamesTheFile) {
    setenv("V7_ENGINE_SCENARIO", "/some/where.txt", 1);
    EXPECT_EQ(conference_engine::ScenarioFileFromEnvironment(), "/some/where.txt");
    // The word none gives an empty file name, not a file called "none". The variable keeps this
    // value for the tests that run later in the same process.
    setenv("V7_ENGINE_SCENARIO", "none", 1);
    EXPECT_EQ(conference_engine::ScenarioFileFromEnvironment(), "");
}

TEST_F(ScenarioTest, StoppingAWaitingScenarioEndsItSoon) {
    ASSERT_EQ(StartController(), 0);
    // The controller is started but no conference is entered, so the player stays at its first
    // step, waiting for "entered". The second step's delay is the longest the parser takes. This
    // player belongs to the test and is begun directly, not through PlayScenario.
    auto player = std::make_unique<ScenarioPlayer>(
        *m_engine, Parse("entered join 5 Ada\n600000 leave 5\n"), [](const ScenarioError&) {});
    player->Begin();
    player->Stop();  // waits for nothing longer than the stop flag's check
    EXPECT_EQ(player->StepsPlayed(), 0u);
}

TEST_F(ScenarioTest, ACrowdAndRotationFromAScript) {
    Enter();
    // A crowd of 40 from id 300 takes the ids 300 to 339. The rotation's entries read
    // participant:channel:cell, so 301:0:2 puts 301 with channel 0 in cell 2.
    ScenarioPlayer& player = Play(Parse("0 crowd 40 300\n0 rotation 300:0:1 301:0:2\n0 mode 4\n"));
    ASSERT_TRUE(player.WaitFinished(std::chrono::seconds(20)));
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Reported().empty());
    // The crowd of 40 and the local user.
    EXPECT_EQ(m_engine->Snapshot().users.size(), 41u);
    EXPECT_EQ(m_receiver.Named("OnRotationVideo").at(0).values, (std::vector<int64_t>{0, 2}));
    EXPECT_EQ(m_receiver.Named("OnConfModeChanged").at(0).values, (std::vector<int64_t>{4}));
}

// Cameras open their channels with a rotation that places each in a cell of
// its own, delivered after the entry and channel of the camera it adds; a
// window opened for a camera is announced active, one for a participant
// without a camera is not; the presenter's page reaches the client.
TEST_F(ScenarioTest, CamerasOpenTheirChannelsAndThePresenterTurnsThePage) {
    Enter();
    m_receiver.Clear();
    ScenarioPlayer& player = Play(
        Parse("0 join 5 Ada\n0 camera 5 on\n0 page 5 2\n0 crowd 3 300 cameras\n0 camera 5 off\n"));
    ASSERT_TRUE(player.WaitFinished(std::chrono::seconds(20)));
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Reported().empty());
    // One channel for participant 5 and three for the crowd 300 to 302; closing a camera does not
    // lower this count.
    EXPECT_EQ(m_receiver.Count("OnOpenVideoChannel"), 4u);
    // Each rotation names only participants whose entry and channel came
    // before it; the last one places the cameras still open, in joining order.
    const std::vector<ReceivedEvent> events = m_receiver.Events();
    // Looks only at the events ahead of index end, so a match proves the order of delivery and not
    // merely that the event came at some time.
    auto before = [&](size_t end, const std::string& name, const std::vector<int64_t>& values) {
        for (size_t i = 0; i < end; ++i)
            if (events[i].name == name && events[i].values == values) return true;
        return false;
    };
    // Declared outside the loop so that it still holds the last rotation when the loop is done; it
    // stays empty, and fails the comparison below, if none came.
    std::vector<tagRotationVideoPosition> last;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].name != "OnRotationVideo") continue;
        // The number of entries comes from the size of the payload. The bytes are copied into real
        // structs because a byte buffer promises no alignment for them.
        last.assign(events[i].bytes.size() / sizeof(tagRotationVideoPosition), {});
        std::memcpy(last.data(), events[i].bytes.data(),
                    last.size() * sizeof(tagRotationVideoPosition));
        for (const tagRotationVideoPosition& entry : last) {
            EXPECT_TRUE(before(i, "OnParticipantEnter", {entry.userId})) << entry.userId;
            EXPECT_TRUE(before(i, "OnOpenVideoChannel", {entry.userId, 0})) << entry.userId;
        }
    }
    std::vector<std::vector<int>> placed;
    for (const tagRotationVideoPosition& entry : last)
        placed.push_back({entry.userId, entry.channel, entry.cell});
    // Participant 5 joined first, but its camera goes off in the last step, so the others close
    // up: 300 is in cell 1, not in cell 2.
    EXPECT_EQ(placed, (std::vector<std::vector<int>>{{300, 0, 1}, {301, 0, 2}, {302, 0, 3}}));
    EXPECT_EQ(m_receiver.Named("OnCloseVideoChannel").at(0).values, (std::vector<int64_t>{5, 0}));
    EXPECT_EQ(m_receiver.Named("OnPresenterTabItemChanged").at(0).values,
              (std::vector<int64_t>{2}));
    EXPECT_EQ(m_engine->Snapshot().camerasOn, (std::set<uint16_t>{300, 301, 302}));

    m_receiver.Clear();
    EXPECT_TRUE(m_controller->OpenVideoPanel(301, 0, 0, 1));
    // Participant 5 is still in the conference with its camera off: opening the window succeeds,
    // but only 301 is announced active.
    EXPECT_TRUE(m_controller->OpenVideoPanel(5, 0, 0, 1));
    ASSERT_TRUE(Idle());
    const auto active = m_receiver.Named("OnActivateVideo");
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].values, (std::vector<int64_t>{301, 0}));
    EXPECT_FALSE(m_engine->Camera(1, true));  // the local camera is the client's to open
    // Page 8 is the first beyond the range 0 to 7, so the engine keeps the same limit for direct
    // calls as the parser does for scripts.
    EXPECT_FALSE(m_engine->PresenterPage(5, 8));
}

TEST_F(ScenarioTest, AScriptRaisesTheNetworkLossThatTheFigureCallAnswers) {
    EXPECT_EQ(Texts(Parse("0 netloss 5 101 0\n").errors),
              (std::vector<std::string>{"test.txt:1: loss '101' is not a number from 0 to 100"}));
    Enter();
    int32_t f[7] = {};
    m_controller->GetNetworkInfo(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]);
    // The last three figures before the script runs. They are what netloss replaces; the first
    // four must come through unchanged, as the second call checks.
    EXPECT_EQ(std::vector<int32_t>(f + 4, f + 7), (std::vector<int32_t>{14, 15, 16}));
    ScenarioPlayer& player = Play(Parse("0 netloss 25 70 40\n"));
    ASSERT_TRUE(player.WaitFinished(std::chrono::seconds(20)));
    EXPECT_TRUE(Reported().empty());
    m_controller->GetNetworkInfo(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]);
    EXPECT_EQ(std::vector<int32_t>(f, f + 7), (std::vector<int32_t>{10, 11, 12, 13, 25, 70, 40}));
}

// Uses no fixture, because the choice of file is made in the controller's Start and each case
// needs a controller of its own.
TEST(ScenarioStartTest, TheStartPlaysTheNamedFileElseTheProgramFoldersDefault) {
    // A program folder of our own, with a default scenario in its config/.
    std::string folder = v7test::RunTempPath("v7_engine_scenario_XXXXXX");
    // mkdtemp writes the real name over the X's in place, so the paths below can be built only
    // after it.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string config = std::string(folder) + "/config";
    ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
    { std::ofstream(config + "/engine_scenario.txt") << "started join 5 \"From the default\"\n"; }
    const std::string named = std::string(folder) + "/named.txt";
    { std::ofstream(named) << "started join 6 \"From the named file\"\n"; }
    // Set before any controller starts. The two files let different ids join, 5 and 6, so the
    // participant who appears tells which file was played.
    v7::common::SetProgramDir(folder);

    struct Case {
        const char* environment;  // null: not set
        uint16_t joiner;
    };
    for (const Case& c : {Case{nullptr, 5}, Case{named.c_str(), 6}}) {
        if (c.environment != nullptr)
            setenv("V7_ENGINE_SCENARIO", c.environment, 1);
        else
            unsetenv("V7_ENGINE_SCENARIO");
        // Declared ahead of the controller and released after it, since the controller is given
        // its address in Start.
        RecordingReceiver receiver;
        IConferenceController* controller = CreateConferenceController();
        auto* engine = conference_engine::SimulationOf(controller);
        IConferenceMedia* media = nullptr;
        IConferenceCommand* command = nullptr;
        IConferenceExtra* fourth = nullptr;
        IConferenceRecorder* recorder = nullptr;
        ASSERT_EQ(controller->Start(&receiver, &media, &command, &fourth, &recorder, 0), 0);
        // The scenario plays on its own time, so the participant is polled for, up to 400 times 10
        // ms or about 4 seconds, leaving as soon as it is there.
        for (int i = 0; i < 400 && !engine->User(c.joiner); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(engine->User(c.joiner).has_value()) << c.joiner;
        ReleaseConferenceController(controller);
    }
    // The program folder and the environment belong to the whole process. They are set back so
    // that later tests neither look into the removed folder nor start a scenario unasked.
    v7::common::SetProgramDir("");
    setenv("V7_ENGINE_SCENARIO", "none", 1);
    std::filesystem::remove_all(folder);
}
