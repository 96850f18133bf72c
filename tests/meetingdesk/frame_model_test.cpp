// The frame model over the engine stand-in with a recording frame view:
// entering (devices, the buttons in their order, host menu, GPU line, the
// room's own host, the recording button), refusals, every exit reason before
// and after entry, lost channels, multicast lines, the local video line, role
// and floor changes, hands, attention and invitations.

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/richtext/richtextctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic/core/message_args.h"
#include "frame_model_fixture.h"
#include "logic/iframe_view.h"
#include "recording_frame_view.h"
#include "popup_test_env.h"
#include "popups/session_info_wnd.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/frame_presentation.h"
#include "logic/user_collection.h"
#include "logic/video_device_use_list.h"
#include "popups/log_engine.h"

namespace {

using conference_engine::SimulatedEngine;

// Gives the UTF-8 bytes as a std::string, so wx text can be joined to std::string literals,
// compared with them, and printed by gtest in failure messages.
std::string U8(const wxString& text) { return text.utf8_string(); }

using frame_test::RecordingFrameView;
using popup_test::LogText;

// Tests that walk a table often call TearDown() and SetUp() by hand at the end of a row, so both
// must be able to run several times on one test object. The closing SetUp() of the last row leaves
// a complete fixture for the TearDown() that gtest runs itself.
class FrameModelTest : public frame_test::FrameModelFixture {
protected:
    FrameModelTest() : FrameModelFixture(false) {}

    // The base class goes first because it builds what the recorders listen to. The recorders are
    // emptied last, so nothing noted during the base set-up can show up in a test's exact
    // comparison.
    void SetUp() override {
        FrameModelFixture::SetUp();
        // CreateTempFileName() also creates the file, so the name is reserved at once. Every
        // SetUp() takes a new name and overwrites the member, including the SetUp() calls inside
        // table loops.
        m_strSessionFile = wxFileName::CreateTempFileName("frame_model_session");
        m_misc.commands.clear();
        m_video.commands.clear();
        m_sink.Clear();
        m_view.m_calls.clear();
    }
    // Deletes the file made by the latest SetUp(). The name is lost when the next SetUp() replaces
    // it, so the removal has to happen before that.
    void RemoveFiles() override { wxRemoveFile(m_strSessionFile); }

    // The conference parameters of the room (an ini text).
    void UseSession(const std::string& ini) {
        {
            // The stream has a block of its own so that its destructor flushes and closes the file
            // before the session opens it. Truncation makes each call start from nothing. The text
            // follows the Title line, so "ClientID=c7" without a header lands in [Room], while
            // text starting with "[Properties]" opens its own section.
            std::ofstream out(m_strSessionFile.utf8_string(), std::ios::trunc);
            out << "[Room]\nTitle=Room\n" << ini;
        }
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        // The session belongs to the ConfigHolder singleton and may still be open from an earlier
        // call, so it is closed before the rewritten file is opened.
        session.Close();
        // A failed ASSERT in this helper records a fatal failure but returns from the helper
        // alone; the calling test carries on with its next statement.
        ASSERT_TRUE(session.Open(m_strSessionFile));
        ASSERT_TRUE(session.Read());
    }

    // The controller with the frame sink, the model bound to the view; with
    // entered, the stand-in's room has the local user (id 1, host when
    // moderator) in mode.
    SimulatedEngine& Start(bool entered = true, bool moderator = false, int mode = 1) {
        // Tests call UseSession() before Start(), so the controller and the model start with the
        // wanted configuration. What a test wants to change between start and entry, such as
        // devices or injected faults, is set on the engine returned here.
        SimulatedEngine& engine = StartController();
        if (entered) EnterRoom(engine, moderator, mode);
        ConfStateHolder::Instance()->SetConfMode(mode);
        ConfStateHolder::Instance()->SetViewId(10307);  // the layout the server ordered
        // The conference messages of the start reach the sink and are dropped.
        popup_test::RunEvents(20);
        // The user list is read again after the room has its local user and the queued messages
        // have run, and before the model exists, so the model starts with a current list.
        UserCollection::Instance()->Reload();
        // The model is built before Init() because the presentation receives its raw pointer. The
        // unique_ptr keeps ownership, so a test that destroys the model early must also detach the
        // presentation or give it another model.
        m_pModel = std::make_unique<FrameModel>();
        m_presentation.Init(&m_view, m_pModel.get());
        // Clearing the journal and the view calls is the last step: entering the room and binding
        // the model may leave entries, and the tests compare whole lists and exact counts from
        // here on.
        engine.Journal().Clear();
        m_view.m_calls.clear();
        return engine;
    }

    // Returns the index of the first occurrence, or ops.size() if op is absent. With ops {"A",
    // "B"}, "B" gives 1 and "C" gives 2. So "less than size" means the operation ran, "equal to
    // size" means it did not, and comparing two positions compares the first run of each.
    static size_t Position(const std::vector<std::string>& ops, const std::string& op) {
        return static_cast<size_t>(std::find(ops.begin(), ops.end(), op) - ops.begin());
    }
    // Text of the events log control, the lines a user can read. LogText() is a separate log, and
    // several tests check one of them and not the other.
    wxString SessionLog() const { return m_pLog->GetEventsLog()->GetValue(); }

    wxString m_strSessionFile;
};

// ---- Construction and the cooperation store ------------------------------------

TEST_F(FrameModelTest, RegistersItselfAndRunsItsCooperationCommands) {
    Start(false);
    EXPECT_EQ(ConfUIModelMediator::Instance()->GetModel(kFrameModelId), m_pModel.get());
    EXPECT_EQ(m_pModel->GetCooperationCommandCount(), 4u);
    EXPECT_EQ(m_pModel->GetPresentation(), &m_presentation);
    // The first argument is the command id and the rest is its payload. Id 13 with (7, 5) becomes
    // "Command 7 5", and id 22 with 41 becomes "Pipe 65 41 0". The null pointer and the unknown id
    // 99 sent below must be ignored, which the exact list of two calls proves.
    TAbsCmdArgs<std::tuple<int, int>> button(13, 7, 5);
    ConfUIModelMediator::Instance()->ForwardToModel(kFrameModelId, &button);
    AbsCmdArgs value(22, 41);
    ConfUIModelMediator::Instance()->ForwardToModel(kFrameModelId, &value);
    ConfUIModelMediator::Instance()->ForwardToModel(kFrameModelId, nullptr);
    AbsCmdArgs unknown(99, 1);
    ConfUIModelMediator::Instance()->ForwardToModel(kFrameModelId, &unknown);
    EXPECT_EQ(m_view.m_calls, (std::vector<std::string>{"Command 7 5", "Pipe 65 41 0"}));
    EXPECT_TRUE(m_pModel->CheckCapability(1, 0));
    EXPECT_FALSE(m_pModel->CheckCapability(2, 0));
    // The presentation answers for itself here: the same arguments that the model accepts are
    // refused by it.
    EXPECT_FALSE(m_presentation.CheckCapability(1, 0));

    // The address is kept for comparison and is not dereferenced after the reset. Destroying the
    // model must take its entry out of the mediator, so the lookup gives null and not a stale
    // pointer.
    FrameModel* model = m_pModel.get();
    m_pModel.reset();
    EXPECT_NE(ConfUIModelMediator::Instance()->GetModel(kFrameModelId), model);
    EXPECT_EQ(ConfUIModelMediator::Instance()->GetModel(kFrameModelId), nullptr);
    // The presentation was bound to the model just destroyed. Binding it to null drops that
    // pointer before the fixture is torn down.
    m_presentation.Init(&m_view, nullptr);
}

// The state value picks the kind of view call: 0, 4 and 5 go out as "Command" with the value
// unchanged, 2 and 3 as "Check", while 6 and 7 become "Tool" with 1 and 0. Once the presentation
// is detached, neither button updates nor an exit may reach the view.
TEST_F(FrameModelTest, ButtonStatesChooseTheirLookAndNeedAPresentation) {
    Start(false);
    for (int state : {0, 2, 3, 4, 5, 6, 7}) m_pModel->UpdateButtonState(9, state);
    EXPECT_EQ(m_view.m_calls,
              (std::vector<std::string>{"Command 9 0", "Check 9 2", "Check 9 3", "Command 9 4",
                                        "Command 9 5", "Tool 9 1", "Tool 9 0"}));
    // This counter is kept apart from m_calls and Start() does not clear it. Exactly 7 therefore
    // means one refresh for each of the seven states and none caused by binding the model.
    EXPECT_EQ(m_view.m_videoInfoCount, 7) << "the local video line follows every button";
    m_presentation.Detach(0);
    // Detaching makes view calls of its own, so the list is emptied after Detach() and not before
    // it.
    m_view.m_calls.clear();
    m_pModel->UpdateButtonState(9, 5);
    m_pModel->ExitConferenceNtf(4);
    EXPECT_TRUE(m_view.m_calls.empty());
    EXPECT_EQ(m_pModel->GetPresentation(), nullptr);
}

// ---- Entering -------------------------------------------------------------------------

TEST_F(FrameModelTest, EntryOpensTheDevicesAndSetsTheButtonsInOrder) {
    // A row holds just what differs between entries: the calls at the head and the state of the
    // recording button at the end. The stretch in between is the same for all rows and is appended
    // in the loop.
    struct Case {
        bool moderator;
        int mode;
        const char* allowAllRecord;
        std::vector<std::string> head;  // what comes before the device states
        const char* recordButton;
    };
    // The host gets the host menu and a layout refresh, others get "Command 5 4" instead. Button
    // 30 ends in state 5 for the host, and also for the third row, which is no host but has
    // AllowAllRecord=1; the second row has neither and gets 4.
    const Case cases[] = {
        {true,
         1,
         "0",
         {"CaptureMenu", "LocalWnds 1", "HostMenu 1", "RefreshLayout"},
         "Command 30 5"},
        {false, 1, "0", {"CaptureMenu", "LocalWnds 1", "Command 5 4"}, "Command 30 4"},
        {false, 4, "1", {"CaptureMenu", "LocalWnds 1", "Command 5 4"}, "Command 30 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.moderator) + " mode " + std::to_string(c.mode));
        UseSession(std::string("[Properties]\nAllowAllRecord=") + c.allowAllRecord + "\n");
        SimulatedEngine& engine = Start(true, c.moderator, c.mode);
        // The first argument says whether entry succeeded and the second is the refusal code, 0
        // here. The model receives a pointer to this local record.
        const EnterConferenceMsgArg record(true, 0, 7);
        ASSERT_TRUE(m_pModel->EnterConferenceNtf(&record));

        std::vector<std::string> expected = c.head;
        for (const char* call : {"SpeakerMute 0", "SpeakerVolume 50", "MicVolume 50", "Check 3 3",
                                 "Command 3 5", "Check 2 3", "Command 2 5", "Command 27 5",
                                 "Command 4 5", "Entered 1 ", c.recordButton})
            expected.push_back(call);
        // Comparing the whole vector checks the order and also that no further call was made. The
        // local video text is stored separately in the view, so it is checked on its own.
        EXPECT_EQ(m_view.m_calls, expected);
        EXPECT_EQ(m_view.m_videoInfo, "|640x480 384kbps");

        const auto ops = engine.Journal().Operations();
        for (const char* op :
             {"SetCameraBitRate", "SetIntelligentControl", "SetLocalAudio", "EnableLocalAudio",
              "OpenChannel", "SetLocalVideo", "ReportDeviceState"})
            EXPECT_LT(Position(ops, op), ops.size()) << op;
        // The order matters as well as the presence: intelligent control is set before local audio
        // starts, audio starts before the channel opens, and the device state is reported after
        // that, when the outcome is known.
        EXPECT_LT(Position(ops, "SetIntelligentControl"), Position(ops, "SetLocalAudio"));
        EXPECT_LT(Position(ops, "SetLocalAudio"), Position(ops, "OpenChannel"));
        EXPECT_LT(Position(ops, "OpenChannel"), Position(ops, "ReportDeviceState"));
        // The middle value tells whether the camera started: it is 1 here and 0 in the test where
        // the camera is unavailable.
        EXPECT_EQ(engine.Journal().ValuesOf("ReportDeviceState"),
                  (std::vector<std::vector<int64_t>>{{1, 1, 0}}));
        EXPECT_EQ(engine.Journal().ValuesOf("SetLocalAudio"),
                  (std::vector<std::vector<int64_t>>{{1, 1}}));
        EXPECT_EQ(engine.Journal().ValuesOf("SetLocalVideo"),
                  (std::vector<std::vector<int64_t>>{{0, 1, 1}}));
        // Neither operation belongs to a plain entry. GPU encoding needs the hardware setting, and
        // host control needs the client's own id to equal the room's host id; no row here provides
        // either.
        EXPECT_EQ(engine.Journal().Count("ActivateGpuEncoding"), 0u);
        EXPECT_EQ(engine.Journal().Count("SetHost"), 0u);
        EXPECT_TRUE(ConfStateHolder::Instance()->IsAudioDeviceStarted());
        EXPECT_TRUE(ConfStateHolder::Instance()->IsVideoDeviceStarted());
        EXPECT_TRUE(ConfStateHolder::Instance()->IsSpeakerOn())
            << "an unmuted speaker is not shown muted";
        EXPECT_EQ(m_video.commands, (std::vector<std::string>{"18 1", "19"}));
        ASSERT_NE(m_pModel->GetRepairStatus(), nullptr);
        // Each row gets a fresh controller, model and session file, so device flags and journal
        // entries of one entry cannot satisfy the checks of the next.
        TearDown();
        SetUp();
    }
}

TEST_F(FrameModelTest, GpuEncodingLineFollowsTheEnginesAnswer) {
    for (bool fails : {false, true}) {
        SimulatedEngine& engine = Start(true, true);
        // The setting is changed after the start and before the entry, because the entry is what
        // asks the engine for GPU encoding.
        meetingdesk::ConfigHolder::Instance()->GetGeneral().SetHardwareEncode(true);
        // An injected failure changes the engine's answer but not the journal: the attempt is
        // recorded in both rounds with the same values, so the log line is what tells them apart.
        if (fails) engine.Faults().FailOperation("ActivateGpuEncoding");
        const EnterConferenceMsgArg record(true, 0, 0);
        ASSERT_TRUE(m_pModel->EnterConferenceNtf(&record));
        EXPECT_EQ(engine.Journal().ValuesOf("ActivateGpuEncoding"),
                  (std::vector<std::vector<int64_t>>{{1, 0}}));
        const wxString log = SessionLog();
        // Both lines are looked for in both rounds, so exactly one must appear. The failure text
        // says "activate GPU encoding" without the capital and the s, so it cannot match the
        // search for the success line.
        const bool activated = log.Contains("Activates GPU encoding for local video");
        const bool failed =
            log.Contains("Failed to activate GPU encoding for local video, use CPU to encode");
        EXPECT_EQ(activated, !fails);
        EXPECT_EQ(failed, fails);
        TearDown();
        SetUp();
    }
}

TEST_F(FrameModelTest, TheRoomsOwnHostTakesHostControlAndRaisesHisHand) {
    // The expected numbers are counts of engine operations. restartHost defaults to null, so the
    // rows without a restart can leave it out.
    struct Case {
        const char* ids;
        bool moderator;
        int mode;
        size_t setHost;
        size_t raiseHand;
        const char* restartHost = nullptr;  // the host id a restart order left in memory
    };
    // Host control is requested when both ids are present and equal, byte for byte, and the user
    // is not host yet. The first row gives one SetHost and one RaiseHand. When already host, the
    // hand is still raised but SetHost is skipped; in mode 3 it is the other way round.
    const Case cases[] = {
        {"ClientID=c7\nHostID=c7\n", false, 1, 1, 1},
        {"ClientID=c7\nHostID=c7\n", true, 1, 0, 1},   // already host
        {"ClientID=c7\nHostID=c7\n", false, 3, 1, 0},  // Boss/Secretary raises no hand
        {"ClientID=c7\nHostID=C7\n", false, 1, 0, 0},  // compared with case
        {"ClientID=c7\nHostID=h1\n", false, 1, 0, 0},
        {"", false, 1, 0, 0},                                // two missing ids are nobody
        {"ClientID=c7\nHostID=h1\n", false, 1, 1, 1, "c7"},  // the restart made this client host
        {"ClientID=c7\nHostID=c7\n", false, 1, 0, 0, "h1"},  // ...or made another one host
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ids) + " mode " + std::to_string(c.mode));
        UseSession(c.ids);
        // Set after UseSession() so that it replaces the HostID read from the file. In the last
        // row the file says c7 but memory says h1, and the client must not take host control: the
        // value in memory wins.
        if (c.restartHost)
            meetingdesk::ConfigHolder::Instance()->GetSession().SetHostID(c.restartHost);
        SimulatedEngine& engine = Start(true, c.moderator, c.mode);
        const EnterConferenceMsgArg record(true, 0, 0);
        ASSERT_TRUE(m_pModel->EnterConferenceNtf(&record));
        EXPECT_EQ(engine.Journal().Count("SetHost"), c.setHost);
        EXPECT_EQ(engine.Journal().Count("RaiseHand"), c.raiseHand);
        // The guard keeps front() from being called on an empty vector in the rows that expect no
        // request. The value 1 is the local user's id.
        if (c.setHost) {
            EXPECT_EQ(engine.Journal().ValuesOf("SetHost").front(), std::vector<int64_t>{1});
        }
        TearDown();
        SetUp();
    }
}

TEST_F(FrameModelTest, ACameraThatCannotStartGivesItsErrorAndTheVideoButtonsOff) {
    SimulatedEngine& engine = Start(true, false);
    // The camera is taken away after the start and before the entry, so the model meets the
    // failure while it opens the devices.
    engine.SetDevices(kDeviceCamera, false, {});
    const EnterConferenceMsgArg record(true, 0, 0);
    ASSERT_TRUE(m_pModel->EnterConferenceNtf(&record));
    EXPECT_TRUE(SessionLog().Contains("Video device is not available"));
    EXPECT_EQ(engine.Journal().ValuesOf("ReportDeviceState"),
              (std::vector<std::vector<int64_t>>{{1, 0, 0}}));
    EXPECT_FALSE(m_view.Has("LocalWnds 1"));
    // Against a normal participant's entry just the video pair differs: "Check 2 2" and "Command 2
    // 4" replace "Check 2 3" and "Command 2 5". The audio buttons keep their usual states, and the
    // entry as a whole still succeeds.
    EXPECT_EQ(m_view.Buttons(), (std::vector<std::string>{
                                    "Command 5 4", "Check 3 3", "Command 3 5", "Check 2 2",
                                    "Command 2 4", "Command 27 5", "Command 4 5", "Command 30 4"}));
    EXPECT_FALSE(ConfStateHolder::Instance()->IsVideoDeviceStarted());
    EXPECT_FALSE(ConfStateHolder::Instance()->IsVideoSendOn());
    EXPECT_EQ(m_view.m_videoInfo, "|") << "no size without a camera";
    EXPECT_TRUE(m_view.Has("Entered 1 "));
}

TEST_F(FrameModelTest, ANullRecordAndEveryRefusalShowTheirTextsAndOpenNothing) {
    SimulatedEngine& engine = Start(true);
    // The log keeps growing during the test, so its length is noted first and the checks search
    // only the text after that point. Otherwise an older line could satisfy a later check.
    const size_t before = LogText().size();
    // A missing record is reported through the view's "Exit" call, while a record that carries a
    // refusal goes through "Entered 0" with its text.
    EXPECT_FALSE(m_pModel->EnterConferenceNtf(nullptr));
    EXPECT_EQ(m_view.m_calls,
              std::vector<std::string>{"Exit Failed to enter conference, invalid parameters"});
    std::string log = LogText().substr(before);
    // Log lines carry a source name and a number. The number is part of the expected output here
    // and in the exit table, so a change to it in the logging call makes these tests fail.
    EXPECT_NE(log.find("frame_model(476)"), std::string::npos);
    EXPECT_NE(log.find("Exit8: 参数不正确无法进会"), std::string::npos);

    for (int code = 2; code <= 21; ++code) {
        SCOPED_TRACE(code);
        m_view.m_calls.clear();
        const size_t start = LogText().size();
        const EnterConferenceMsgArg refused(false, code, 0);
        EXPECT_FALSE(m_pModel->EnterConferenceNtf(&refused));
        // The expected text comes from the same lookup function and is not spelled out, so the
        // loop checks that every code from 2 to 21 has a text and that it reaches both the view
        // and the log unchanged.
        const std::string text = U8(GetEnterConferenceErrorText(code));
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(m_view.m_calls, std::vector<std::string>{"Entered 0 " + text});
        log = LogText().substr(start);
        EXPECT_NE(log.find("frame_presentation(445)"), std::string::npos);
        EXPECT_NE(log.find("进入会议[Fail " + text + "]"), std::string::npos);
    }
    // The journal has not been cleared since Start(), so this covers the null record and all
    // twenty refusals together: none of them may touch a device, a channel or the device report.
    const auto ops = engine.Journal().Operations();
    for (const char* op : {"ReportDeviceState", "OpenChannel", "SetLocalAudio", "SetCameraBitRate"})
        EXPECT_EQ(Position(ops, op), ops.size()) << op;
}

// ---- Leaving --------------------------------------------------------------------------

TEST_F(FrameModelTest, EveryExitReasonBeforeAndAfterEntry) {
    // line and log are the number and text expected in the log, text is what the view shows, and
    // quietWithAutoClose marks the reasons whose message is dropped when AutoClose is on.
    struct Case {
        int reason;
        bool entered;
        int line;
        const char* log;
        const char* text;
        bool quietWithAutoClose;
    };
    // Reasons 1, 2 and 5 appear twice because their meaning depends on the entry: before it the
    // server could not be reached, after it the communication broke. Reasons 13 and 0 share the
    // communication text. Failures to start or join are never quiet, so the user sees them even
    // with AutoClose.
    const Case cases[] = {
        {1, false, 905, "Exit19: 无法连接服务器", "Failed to connect conference server", false},
        {2, false, 905, "Exit19: 无法连接服务器", "Failed to connect conference server", false},
        {5, false, 905, "Exit19: 无法连接服务器", "Failed to connect conference server", false},
        {1, true, 838, "Exit18: 通信错误", "Communication Error", true},
        {2, true, 838, "Exit18: 通信错误", "Communication Error", true},
        {5, true, 838, "Exit18: 通信错误", "Communication Error", true},
        {3, true, 750, "Exit9: 被主席踢出会议", "Your session has been terminated by the host",
         true},
        {4, false, 764, "Exit10: 会议正常结束", "Conference ended", true},
        {6, false, 775, "Exit12: 无法启会", "Failed to start conference", false},
        {7, true, 784, "Exit11: 无法入会", "Failed to join conference", false},
        {8, false, 793, "Exit13: 已经在会议室了", "Conference is already in session", false},
        {9, true, 804, "Exit14: 会议异常结束", "Conference ended", false},
        {10, false, 814, "Exit15: Exceeded the maximum sessions", "Exceeded the maximum sessions",
         false},
        {11, true, 823, "Exit16: Exceeded the maximum concurrent connections",
         "Exceeded the maximum concurrent connections", false},
        {12, false, 831, "Exit17: 版本不匹配", "Incompatible version, cannot join the conference",
         false},
        {13, true, 838, "Exit18: 通信错误", "Communication Error", true},
        {0, false, 838, "Exit18: 通信错误", "Communication Error", true},
    };
    for (bool autoClose : {false, true}) {
        UseSession(std::string("[Properties]\nAutoClose=") + (autoClose ? "1" : "0") + "\n");
        SimulatedEngine& engine = Start(true);
        for (const Case& c : cases) {
            SCOPED_TRACE("reason " + std::to_string(c.reason) + (c.entered ? " entered" : "") +
                         (autoClose ? " AutoClose" : ""));
            // The flag is forced for each row because all rows of one round share the same engine
            // and model, and it alone decides between the two texts for reasons 1, 2 and 5.
            ConfStateHolder::Instance()->SetEnteredConference(c.entered);
            m_view.m_calls.clear();
            engine.Journal().Clear();
            const size_t start = LogText().size();
            m_pModel->ExitConferenceNtf(c.reason);
            const std::string log = LogText().substr(start);
            EXPECT_NE(log.find("frame_model(" + std::to_string(c.line) + ")"), std::string::npos)
                << log;
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
            // With AutoClose=1, reason 4 gives "ExitQuietly", while reason 6 still gives "Exit
            // Failed to start conference". The log line is required in both cases.
            const std::string shown =
                autoClose && c.quietWithAutoClose ? "ExitQuietly" : std::string("Exit ") + c.text;
            EXPECT_EQ(m_view.m_calls, std::vector<std::string>{shown});
            // Being removed by the host, reason 3, is the one exit after which the model itself
            // tells the engine to leave.
            EXPECT_EQ(engine.Journal().Count("Leave"), c.reason == 3 ? 1u : 0u);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(FrameModelTest, ExitClosesTheOwnSharesFirstAndLogsWithoutAPresentation) {
    Start(true);
    ConfStateHolder* state = ConfStateHolder::Instance();
    // All three kinds of sharing are made to look as if they belong to the local user, whose id is
    // 1: the application share, the second video and the screen share. No real share is started;
    // the model decides from these flags and ids.
    state->SetAppShareOn(true);
    state->SetAppShareUserId(1);
    state->SetSecondVideoOn(true);
    state->SetSecondVideoFlag(true);
    state->m_nLocalScreenShareState = 2;
    state->SetScreenShareUserId(1);
    m_pModel->ExitConferenceNtf(4);
    EXPECT_EQ(m_sink.m_appBar, std::vector<int>{2});
    EXPECT_EQ(m_misc.commands, (std::vector<std::string>{"14 0", "16 0"}));
    // Now the screen share belongs to user 9, so the exit is expected to send "17 0" where it sent
    // "16 0" for the own share. The second video is still flagged as running, so "14 0" is
    // expected again.
    state->SetScreenShareUserId(9);
    m_misc.commands.clear();
    m_presentation.Detach(0);
    m_view.m_calls.clear();
    const size_t start = LogText().size();
    // Without a presentation the shares are still closed and the reason is still logged; just the
    // view stays untouched.
    m_pModel->ExitConferenceNtf(6);
    EXPECT_EQ(m_misc.commands, (std::vector<std::string>{"14 0", "17 0"}));
    EXPECT_TRUE(m_view.m_calls.empty());
    EXPECT_NE(LogText().substr(start).find("Exit12: 无法启会"), std::string::npos);
}

TEST_F(FrameModelTest, ALostChannelIsPostedToTheFrameWithItsName) {
    Start(false);
    struct Case {
        int channel;
        const char* text;
    };
    // Channels 1 to 4 have names. For 5 and 0 the name is empty, so the text begins with the blank
    // that would follow it.
    const Case cases[] = {
        {1, "Control channel disconnected.\r\n"}, {2, "Audio channel disconnected.\r\n"},
        {3, "Video channel disconnected.\r\n"},   {4, "Screen channel disconnected.\r\n"},
        {5, " channel disconnected.\r\n"},        {0, " channel disconnected.\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        m_sink.m_lost.clear();
        const size_t start = LogText().size();
        m_pModel->DisconnectedNtf(c.channel);
        EXPECT_TRUE(m_sink.m_lost.empty()) << "posted, not sent at once";
        // The notice waits in the event queue, so the sink sees it once events are run. A receiver
        // therefore handles it after DisconnectedNtf() has returned.
        popup_test::RunEvents(20);
        EXPECT_EQ(m_sink.m_lost, std::vector<std::string>{"-1 " + std::to_string(c.channel) + " [" +
                                                          c.text + "]"});
        const std::string log = LogText().substr(start);
        // Losing channel 1 also logs the exit caused by the broken control channel; the loss of
        // the others must not write that line.
        EXPECT_EQ(log.find("控制通道断线退会") != std::string::npos, c.channel == 1);
        // The log keeps the text's line end inside its one line, escaped.
        std::string logged = c.text;
        logged.replace(logged.find("\r\n"), 2, "\\r\\n");
        EXPECT_NE(log.find(logged), std::string::npos) << log;
    }
}

// ---- Session notices --------------------------------------------------------------

TEST_F(FrameModelTest, ChannelStatesParticipantsAndMeterReachTheFrame) {
    Start(true);
    // The braces zero the whole structure, so the two characters written to the server field are
    // followed by a terminator and read as "h1".
    ChannelConnectionPara para{};
    para.port = 8443;
    para.server[0] = u'h';
    para.server[1] = u'1';
    m_pModel->ChannelConnectionNtf(ConnectionParaAdvisor(ConnectionParaAdvisor::kFailed, &para, 3));
    // The name shown is the part after "^$#", so this string gives "Ann Lee". A string without
    // that mark, like "Bob" below, is used whole. The last argument selects between an "Enter" and
    // a "Leave" call.
    m_pModel->ParticipantCheckNtf(5, "C5||Ann^$#Ann Lee", true);
    m_pModel->ParticipantCheckNtf(5, "Bob", false);
    m_pModel->AudioMeterNtf(33);
    m_pModel->ParticipantExitNtf(5);
    // This notice must leave no trace at the view: the six notifications give five calls, and the
    // 5 in the closing "Pipe 7 5 0" is the user id passed to ParticipantExitNtf().
    m_pModel->AudioDeviceNtf(3, 1);
    EXPECT_EQ(m_view.m_calls, (std::vector<std::string>{"Connect 1 3 h1:8443", "Enter 5 Ann Lee",
                                                        "Leave 5 Bob", "Meter 33", "Pipe 7 5 0"}));
}

TEST_F(FrameModelTest, MulticastStatesWriteTheirLines) {
    Start(false);
    struct Case {
        int state;
        const char* line;
    };
    const Case cases[] = {
        {0, "Try receiving audio/video from multicast : 239.1.2.3 port 5004"},
        {1, "Failed to join multicast group"},
        {2, "Begin receiving audio/video from multicast : 239.1.2.3 port 5004"},
        {3, "Switched to connect directly to server from multicast connection"},
        {4, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The earlier text is measured first so that Mid() below leaves just what this state
        // added. For states 4 and -1 that remainder must be completely empty, not merely lack a
        // known line.
        const wxString before = SessionLog();
        m_pModel->OnMulticastState(tag_MulticastConnInfo{c.state, 5004, "239.1.2.3"});
        const wxString added = SessionLog().Mid(before.length());
        if (c.line)
            EXPECT_TRUE(added.Contains(wxString::FromUTF8(c.line))) << U8(added);
        else
            EXPECT_TRUE(added.empty()) << U8(added);
    }
}

TEST_F(FrameModelTest, TheLocalVideoLineShowsSizeAndRateOrNothingWithoutACamera) {
    Start(true);
    // The flag is set by hand without opening a camera, which shows that the line depends on the
    // recorded device state. Clearing it must remove an already shown size and rate, leaving the
    // bare "|".
    ConfStateHolder::Instance()->SetVideoDeviceStarted(true);
    m_pModel->UpdateSelfVideoInfo();
    EXPECT_EQ(m_view.m_videoInfo, "|640x480 384kbps");
    ConfStateHolder::Instance()->SetVideoDeviceStarted(false);
    m_pModel->UpdateSelfVideoInfo();
    EXPECT_EQ(m_view.m_videoInfo, "|");
}

// ---- Roles, the floor, hands, attention, invitations ---------------------------

TEST_F(FrameModelTest, HostChangesTellTheFrameAndTheRecordingButton) {
    struct Case {
        int mode;
        int userId;
        bool gained;
        bool allowed;  // recording allowed by the host
        std::vector<std::string> calls;
    };
    // A remote user's change gives a notice and a pipe call but leaves the local buttons alone.
    // The local user has an empty name, hence the two blanks in "Notice  is host", and gets no
    // notice on losing the role. With recording allowed by the host, losing the role leaves button
    // 30 as it is. Mode 3 adds the mode menu and says "secretary".
    const Case cases[] = {
        {1, 2, true, false, {"Notice Bea is host", "Pipe 12 2 1"}},
        {1, 2, false, false, {"Notice Bea lost host", "Pipe 12 2 0"}},
        {3, 2, true, false, {"Notice Bea is secretary", "ModeMenu", "Pipe 12 2 1"}},
        {1, 1, true, false, {"GainHost", "Notice  is host", "Command 30 5", "Pipe 12 1 1"}},
        {1, 1, false, false, {"LoseHost", "Command 30 4", "Pipe 12 1 0"}},
        {1, 1, false, true, {"LoseHost", "Pipe 12 1 0"}},
        {3, 1, false, false, {"LoseHost", "Command 30 4", "ModeMenu", "Pipe 12 1 0"}},
    };
    SimulatedEngine& engine = Start(true);
    ASSERT_TRUE(engine.Join(2, "Bea"));
    // Joining is finished by the engine in its own time. Waiting until it is idle before reloading
    // the user list makes sure the name "Bea" is there when the notices are built.
    ASSERT_TRUE(engine.WaitIdle());
    UserCollection::Instance()->Reload();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.userId) + " " +
                     std::to_string(c.gained));
        ConfStateHolder::Instance()->SetConfMode(c.mode);
        ConfStateHolder::Instance()->m_bRecordingAllowed = c.allowed;
        m_view.m_calls.clear();
        m_pModel->ModeratorChangedNtf(c.userId, c.gained);
        EXPECT_EQ(m_view.m_calls, c.calls);
    }
}

TEST_F(FrameModelTest, PresenterChangesShowTheirNotices) {
    SimulatedEngine& engine = Start(true);
    ASSERT_TRUE(engine.Join(2, "Bea"));
    ASSERT_TRUE(engine.WaitIdle());
    UserCollection::Instance()->Reload();
    ConfStateHolder* state = ConfStateHolder::Instance();
    m_pModel->OnPresenterChanged(2, true);
    EXPECT_EQ(
        m_view.m_calls,
        (std::vector<std::string>{
            "Notice Bea is the Presenter, all participants will follow his/her presentation and layout",
            "PresenterChanged 2 1", "Pipe 14 2 1"}));
    m_view.m_calls.clear();
    // The local user gets "your presentation" where others are told "his/her presentation", and
    // "GainPresenter" comes before the notice.
    m_pModel->OnPresenterChanged(1, true);
    EXPECT_EQ(
        m_view.m_calls,
        (std::vector<std::string>{
            "GainPresenter",
            "Notice  is the Presenter, all participants will follow your presentation and layout",
            "PresenterChanged 1 1", "Pipe 14 1 1"}));
    EXPECT_FALSE(state->IsPresenterChanging());
    m_view.m_calls.clear();
    // A running second video of the local user has to stop when the presenter role is lost. The
    // one "14 0" also shows that neither of the two gains above sent such a command.
    state->SetSecondVideoOn(true);
    state->SetSecondVideoFlag(true);
    m_pModel->OnPresenterChanged(1, false);
    EXPECT_EQ(m_view.m_calls,
              (std::vector<std::string>{"LosePresenter", "PresenterChanged 1 0", "Pipe 14 1 0"}));
    EXPECT_EQ(m_misc.commands, std::vector<std::string>{"14 0"});
}

TEST_F(FrameModelTest, GainingAndLosingTheFloor) {
    struct Case {
        int mode;
        bool ownAppShare;
        size_t monitored;  // the engine stops monitoring the last speaker in Interactive
        std::vector<int> appBar;
        std::vector<std::string> buttons;
    };
    // Losing the floor always resets button 0 and stops the second video. The rest depends on the
    // row: buttons 28 and 29 go to 4 except in mode 3, where they stay at 5; the application bar
    // is told just when the share is the user's own; monitoring stops in mode 1 alone.
    const Case cases[] = {
        {1, false, 1, {}, {"Check 0 3", "Command 0 0", "Command 28 4", "Command 29 4"}},
        {1, true, 1, {2}, {"Check 0 3", "Command 0 0", "Command 28 4", "Command 29 4"}},
        {4, true, 0, {2}, {"Check 0 3", "Command 0 0", "Command 28 4", "Command 29 4"}},
        {3, false, 0, {}, {"Check 0 3", "Command 0 0", "Command 28 5", "Command 29 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.ownAppShare ? " sharing" : ""));
        SimulatedEngine& engine = Start(true, false, c.mode);
        ConfStateHolder* state = ConfStateHolder::Instance();
        // The floor is gained first so that the loss below starts from a real holder with hand
        // state 2, and the change to 3 can be seen.
        m_pModel->SpeakerChangedNtf(1, true);
        EXPECT_EQ(m_view.Buttons(), (std::vector<std::string>{"Check 0 2", "Command 0 0",
                                                              "Command 28 5", "Command 29 5"}));
        EXPECT_EQ(state->m_nHandUpState, 2);
        m_view.m_calls.clear();
        state->SetAppShareOn(c.ownAppShare);
        state->SetAppShareUserId(c.ownAppShare ? 1 : 0);
        state->SetSecondVideoOn(true);
        state->SetSecondVideoFlag(true);
        m_pModel->SpeakerChangedNtf(1, false);
        EXPECT_EQ(m_view.Buttons(), c.buttons);
        EXPECT_EQ(m_view.m_calls.back(), "Pipe 15 1 0");
        EXPECT_EQ(state->m_nHandUpState, 3);
        // The journal is not cleared between gain and loss, so the count covers both; the gain
        // must not add a monitoring request of its own.
        EXPECT_EQ(engine.Journal().Count("SetMonitoredUser"), c.monitored);
        EXPECT_EQ(m_sink.m_appBar, c.appBar);
        EXPECT_EQ(m_misc.commands, std::vector<std::string>{"14 0"}) << "the second video stops";
        m_view.m_calls.clear();
        // Another user's floor change is passed to the pipe and must not alter any local button.
        m_pModel->SpeakerChangedNtf(7, true);
        EXPECT_EQ(m_view.m_calls, std::vector<std::string>{"Pipe 15 7 1"});
        TearDown();
        SetUp();
    }
}

TEST_F(FrameModelTest, HandsOfTheLocalUserOnly) {
    Start(true);
    ConfStateHolder* state = ConfStateHolder::Instance();
    struct Case {
        int userId;
        bool raised;
        std::vector<std::string> buttons;
        int handState;
    };
    // The rows build on each other: the 3 expected for user 4 is what the second row left behind,
    // which shows that a stranger's hand does not change the local state.
    const Case cases[] = {
        {1, true, {"Check 0 2", "Command 0 0"}, 2},
        {1, false, {"Check 0 3", "Command 0 0"}, 3},
        {4, true, {}, 3},
    };
    for (const Case& c : cases) {
        m_view.m_calls.clear();
        m_pModel->HandUpStatusChangedNtf(c.userId, c.raised);
        EXPECT_EQ(m_view.Buttons(), c.buttons);
        EXPECT_EQ(state->m_nHandUpState, c.handState);
    }
}

TEST_F(FrameModelTest, AttentionIsSentByTheHostUnlessARequestIsPending) {
    struct Case {
        int state;
        std::vector<std::vector<int64_t>> sent;
    };
    // From state 0 or 3 the request sends 1, from 2 it sends 0. State 1 means a request is
    // pending: nothing is sent, yet the call still returns true. After each row the state is 1.
    const Case cases[] = {{0, {{1}}}, {3, {{1}}}, {2, {{0}}}, {1, {}}};
    SimulatedEngine& engine = Start(true, true);
    ConfStateHolder* state = ConfStateHolder::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        engine.Journal().Clear();
        state->m_nAttentionState = c.state;
        EXPECT_TRUE(m_pModel->ToggleAttention());
        EXPECT_EQ(engine.Journal().ValuesOf("SetAttention"), c.sent);
        EXPECT_EQ(state->m_nAttentionState, 1);
    }
    // When the engine refuses, the state must stay at 0. Were it set to 1, later toggles would
    // count as pending and would never send anything.
    engine.Faults().FailOperation("SetAttention");
    state->m_nAttentionState = 0;
    EXPECT_TRUE(m_pModel->ToggleAttention());
    EXPECT_EQ(state->m_nAttentionState, 0) << "a refused request is not pending";
}

TEST_F(FrameModelTest, AttentionLeaveAndHostCommandsNeedTheirRights) {
    SimulatedEngine& engine = Start(true, false);
    EXPECT_FALSE(m_pModel->ToggleAttention());
    EXPECT_FALSE(m_pModel->SendHostCommand0());
    // The transfer depends on whether the id is found in the room: 42 is not there, while 1 is the
    // local user, and is accepted although this user is no host.
    EXPECT_FALSE(m_pModel->TransferHost(42)) << "nobody of that id";
    EXPECT_TRUE(m_pModel->TransferHost(1));
    EXPECT_TRUE(m_pModel->LeaveConference());
    // Leave must be the last operation, and the two counts below show that the refused commands
    // did not reach the engine.
    EXPECT_EQ(engine.Journal().Operations().back(), "Leave");
    EXPECT_EQ(engine.Journal().Count("SetAttention"), 0u);
    EXPECT_EQ(engine.Journal().Count("EndConferenceForAll"), 0u);
}

TEST_F(FrameModelTest, InvitationsAreAskedExceptInBossSecretaryMode) {
    struct Case {
        int mode;
        bool asks;
    };
    const Case cases[] = {{0, true}, {1, true}, {4, true}, {3, false}};
    SimulatedEngine& engine = Start(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ConfStateHolder::Instance()->SetConfMode(c.mode);
        engine.Journal().Clear();
        m_view.m_calls.clear();
        m_pModel->InviteToPresenterNtf();
        m_pModel->InviteSpeakerNtf();
        if (c.asks) {
            EXPECT_EQ(m_view.m_calls, (std::vector<std::string>{"Invitation 0", "Invitation 1"}));
            // In the modes that ask, nothing may be sent before the user answers. In mode 3 both
            // invitations are accepted at once and the view is not involved.
            EXPECT_EQ(engine.Journal().Size(), 0u);
        } else {
            EXPECT_TRUE(m_view.m_calls.empty());
            EXPECT_EQ(
                engine.Journal().Operations(),
                (std::vector<std::string>{"AcceptPresenterInvitation", "AcceptSpeakInvitation"}));
        }
    }
    engine.Journal().Clear();
    // The second argument is the kind of invitation: 0 accepts the presenter role, 1 accepts to
    // speak, and 2 falls to the remaining branch. The commands were not cleared in the loop, so
    // the single "16 0" also shows that the invitations sent none.
    EXPECT_TRUE(m_pModel->AnswerInvitation(5, 0));
    EXPECT_TRUE(m_pModel->AnswerInvitation(5, 1));
    EXPECT_TRUE(m_pModel->AnswerInvitation(5, 2));
    EXPECT_EQ(engine.Journal().Operations(),
              (std::vector<std::string>{"AcceptPresenterInvitation", "AcceptSpeakInvitation"}));
    EXPECT_EQ(m_misc.commands, std::vector<std::string>{"16 0"})
        << "any other kind stops the screen share";
}

TEST_F(FrameModelTest, ModeChangeRefreshesMenusButtonsAndTellsThePipe) {
    Start(true, true, 1);
    ConfStateHolder* state = ConfStateHolder::Instance();
    // Audio is running with the microphone on and video is not started, so the refresh gives
    // button 3 its check and its command, while button 2 gets just "Command 2 4".
    state->SetAudioDeviceStarted(true);
    state->SetVideoDeviceStarted(false);
    state->SetMicOn(true);
    state->SetVideoSendOn(false);
    m_pModel->OnModeChanged(4);
    EXPECT_EQ(m_view.m_calls,
              (std::vector<std::string>{"HostMenu 4", "RefreshLayout", "Check 3 3", "Command 3 5",
                                        "Command 2 4", "Notice Switched to Video Conference",
                                        "Pipe 26 4 0"}));
}

TEST_F(FrameModelTest, TheFrameViewsPassStraightThrough) {
    Start(false);
    m_pModel->RebuildCaptureSizeMenu();
    m_pModel->OnConferenceRestart();
    // The expected text runs the same number through MapLayout(), so the test checks that the
    // mapped value is passed on, not what the mapping yields.
    m_pModel->ShowMappedCommand(6);
    EXPECT_FALSE(m_pModel->IsFollowLayout());
    EXPECT_EQ(m_view.m_calls,
              (std::vector<std::string>{
                  "RebuildCaptureMenu", "Restart",
                  "ViewCommand " + std::to_string(ConfUIModelMediator::Instance()->MapLayout(6))}));
    // With no presentation to ask, the model falls back to fixed answers: true for following the
    // layout, although the view has just said false, and false for the application bar.
    m_presentation.Detach(0);
    EXPECT_TRUE(m_pModel->IsFollowLayout());
    EXPECT_FALSE(m_pModel->IsAppBarKind1());
}

// ---- Detaching, newcomers, the recorder's audio, network figures --------------

TEST_F(FrameModelTest, DetachClosesTheOwnShareAndForgetsThePresentation) {
    Start(true);
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->SetAppShareOn(true);
    state->SetAppShareUserId(1);
    state->m_nHandUpState = 2;
    // Detaching gives up the roles, lowers the raised hand (2 becomes 3) and closes the own share
    // while the view can still be called. The share flag and its owner are reset too, so nothing
    // later takes the share for a running one.
    m_presentation.Detach(0);
    EXPECT_EQ(m_view.m_calls, (std::vector<std::string>{"LosePresenter", "LoseHost", "Check 0 3",
                                                        "CloseShareView"}));
    EXPECT_EQ(state->m_nHandUpState, 3);
    EXPECT_FALSE(state->IsAppShareOn());
    EXPECT_EQ(state->GetAppShareUserId(), 0);
    EXPECT_EQ(m_pModel->GetPresentation(), nullptr);
    EXPECT_TRUE(m_pModel->IsSecondVideoPathEmpty());
}

TEST_F(FrameModelTest, NewcomersRemoteAudioAndNetworkFigures) {
    struct Case {
        bool host;
        bool viewFlag;
        int userId;
        size_t sent;
    };
    // All three conditions must hold: the local user is host, the view's flag is set, and the
    // newcomer is someone else. Each of the last three rows breaks exactly one of them.
    const Case cases[] = {
        {true, true, 2, 1}, {true, false, 2, 0}, {false, true, 2, 0}, {true, true, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.host) + std::to_string(c.viewFlag) + " user " +
                     std::to_string(c.userId));
        SimulatedEngine& engine = Start(true, c.host);
        m_view.m_bViewFlag = c.viewFlag;
        m_pModel->ParticipantEnterNtf(c.userId);
        EXPECT_EQ(engine.Journal().Count("SetSecondVideoHost"), c.sent);
        if (c.sent) {
            EXPECT_EQ(engine.Journal().ValuesOf("SetSecondVideoHost").front(),
                      (std::vector<int64_t>{1, 1}));
        }
        TearDown();
        SetUp();
    }
    SimulatedEngine& engine = Start(true);
    // User 3 is remote and must not cause a recorder request; the local user's change to off does,
    // with the value 0.
    m_pModel->OnRemoteAudioState(3, true);
    m_pModel->OnRemoteAudioState(1, false);
    EXPECT_EQ(engine.Journal().ValuesOf("SetRecorderAudio"),
              std::vector<std::vector<int64_t>>{{0}});
    // Each figure needs a place to be written, so the seven slots are filled beforehand. One call
    // of the presentation must lead to exactly one engine request.
    int32_t v[7] = {9, 9, 9, 9, 9, 9, 9};
    m_presentation.GetNetworkInfo(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
    EXPECT_EQ(engine.Journal().Count("GetNetworkInfo"), 1u);
}

// ---- The presentation's user commands ---------------------------------------------

// Records the model operations the presentation asks for.
class RecordingFrameModel : public FrameModel {
public:
    // The overrides note the request and answer true without doing the work, so a false result in
    // the test below comes from the presentation's own check.
    std::vector<std::string> m_asked;
    bool OpenSharedDocument(const wxString& path) override {
        m_asked.push_back("document " + U8(path));
        return true;
    }
    bool OpenSecondVideo(const wxString& path) override {
        m_asked.push_back("video " + U8(path));
        return true;
    }
    bool TransferHost(int userId) override {
        m_asked.push_back("transfer " + std::to_string(userId));
        return true;
    }
};

TEST_F(FrameModelTest, SharedFilesGoByTheirKindAndTransferNeedsAUser) {
    Start(true);
    // The first model is detached and destroyed before the second is built. Both register under
    // the same id, and a late destructor of the first could disturb the entry of the second.
    m_presentation.Detach(0);
    m_pModel.reset();
    RecordingFrameModel model;
    m_presentation.Init(&m_view, &model);
    struct Case {
        const char* path;
        bool asVideo;
        const char* asked;
    };
    // The flag and the file extension must agree. A PPTX opens as a document whatever the case of
    // its letters; an mp4 is refused as a document and a pdf as a video.
    const Case cases[] = {{"/tmp/a.PPTX", false, "document /tmp/a.PPTX"},
                          {"/tmp/a.mp4", false, nullptr},
                          {"/tmp/movie.avi", true, "video /tmp/movie.avi"},
                          {"/tmp/notes.pdf", true, nullptr},
                          {"", false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        model.m_asked.clear();
        const size_t start = LogText().size();
        m_presentation.OpenSharedFile(c.path, c.asVideo);
        EXPECT_EQ(model.m_asked,
                  c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
        const std::string log = LogText().substr(start);
        // The attempt is logged for every path that is not empty, also for those whose kind is
        // refused afterwards.
        EXPECT_EQ(log.find(std::string("打开共享文件:") + c.path) != std::string::npos,
                  *c.path != '\0');
    }
    model.m_asked.clear();
    size_t start = LogText().size();
    // Id 0 means no user: the presentation refuses it before asking the model and before writing
    // the log line.
    EXPECT_FALSE(m_presentation.TransferHost(0));
    EXPECT_TRUE(model.m_asked.empty());
    EXPECT_EQ(LogText().substr(start).find("转移主席权限给"), std::string::npos);
    EXPECT_TRUE(m_presentation.TransferHost(1));
    EXPECT_EQ(model.m_asked, std::vector<std::string>{"transfer 1"});
    EXPECT_NE(LogText().substr(start).find("frame_presentation(554)"), std::string::npos);
    // The model is a local of this test and is gone before the fixture's TearDown(), so the
    // presentation has to let go of it here.
    m_presentation.Detach(0);
}

TEST_F(FrameModelTest, HandAndPresenterRequestsFromTheFrame) {
    SimulatedEngine& engine = Start(true);
    const size_t start = LogText().size();
    EXPECT_TRUE(m_presentation.ToggleHand());
    EXPECT_EQ(engine.Journal().ValuesOf("RaiseHand"), std::vector<std::vector<int64_t>>{{1}});
    EXPECT_TRUE(m_presentation.RequestPresenter());
    EXPECT_EQ(engine.Journal().ValuesOf("RequestPresenter"),
              std::vector<std::vector<int64_t>>{{1}});
    EXPECT_NE(LogText().substr(start).find("获取主讲人权限"), std::string::npos);
    m_presentation.Detach(0);
    // Without a model the hand cannot be toggled, but the frame may still be closed.
    EXPECT_FALSE(m_presentation.ToggleHand()) << "no model";
    EXPECT_TRUE(m_presentation.CanClose(0));
}

// ---- Users' state and the model's commands -------------------------------------

TEST_F(FrameModelTest, UsersStateSetsTheFloorAndAttentionTools) {
    struct Case {
        int mode;
        bool host;
        std::vector<std::string> buttons;
    };
    // Mode 3 leaves out button 5 entirely. In mode 1 the host gets "Tool 5 1" and "Command 5 1",
    // where the 1 repeats the attention state set below, and anyone else gets "Tool 5 0".
    const Case cases[] = {
        {3, true, {"Tool 1 1", "Command 24 5"}},  // the host of the room presents at entry
        {3, false, {"Tool 1 0", "Command 24 4"}},
        {1, true, {"Tool 1 1", "Command 24 4", "Tool 5 1", "Command 5 1"}},
        {1, false, {"Tool 1 0", "Command 24 4", "Tool 5 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.host ? " host" : ""));
        Start(true, c.host, c.mode);
        ConfStateHolder::Instance()->m_nAttentionState = 1;
        m_pModel->OnUsersStateChanged(0);
        EXPECT_EQ(m_view.Buttons(), c.buttons);
        EXPECT_EQ(m_view.m_calls.back(), "Summary");
        TearDown();
        SetUp();
    }
}

TEST_F(FrameModelTest, ModeAndLayoutCommandsGoThroughTheDistributor) {
    SimulatedEngine& engine = Start(true, true);
    // Command 9 carries the new mode: the engine gets the request, the view refreshes its layout
    // and the video side receives "9 4". Id 11 and a null command must do nothing at all, so the
    // recorders are emptied before they are tried.
    AbsCmdArgs mode(9, 4);
    m_pModel->ExecuteCommand(&mode);
    EXPECT_EQ(engine.Journal().ValuesOf("SetConfMode"), std::vector<std::vector<int64_t>>{{4}});
    EXPECT_EQ(m_view.m_calls, std::vector<std::string>{"RefreshLayout"});
    EXPECT_EQ(m_video.commands, std::vector<std::string>{"9 4"});
    AbsCmdArgs other(11, 4);
    m_view.m_calls.clear();
    engine.Journal().Clear();
    m_pModel->ExecuteCommand(&other);
    m_pModel->ExecuteCommand(nullptr);
    EXPECT_TRUE(m_view.m_calls.empty());
    EXPECT_EQ(engine.Journal().Size(), 0u);
}

}  // namespace
