// The session visitors, over the engine stand-in with a real frame model and
// presentation and a frame view that records what reaches it: the server's
// login header (its bytes read little-endian and checked for length, the
// conference parameters and state it writes, the menu commands it makes the
// frame run), channel states, entry and exit, lost channels and a broken main
// stream, multicast states, the restart order and the attendance rows; and
// that every reaction but the main stream's log lines waits for a registered
// frame model.

#include <gtest/gtest.h>
#include <wx/event.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "logic/core/message_args.h"
#include "popup_test_env.h"
#include "logic/conf_state_holder.h"
#include "logic/iframe_view.h"
#include "recording_frame_view.h"
#include "popups/session_info_wnd.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/frame_presentation.h"
#include "logic/message_visitor_imp.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"

namespace {

meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}
ConfStateHolder& State() { return *ConfStateHolder::Instance(); }

// The frame as the mediator's event sink: the menu commands it was made to
// run (id, integer), the lost channels posted to it (text, channel) and the
// session window's lines (text, type).
class MenuSink : public wxEvtHandler {
public:
    MenuSink() {
        Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            m_commands.emplace_back(event.GetId(), event.GetInt());
        });
        Bind(EVT_CHANNEL_LOST, [this](wxCommandEvent& event) {
            m_lost.emplace_back(event.GetString().utf8_string(), event.GetInt());
        });
        Bind(wxEVT_SESSION_INFO_LINE, [this](wxCommandEvent& event) {
            m_lines.emplace_back(event.GetString().utf8_string(), event.GetInt());
        });
        // As the frame does: every conference message goes into the visitors.
        Bind(wxEVT_CONF_MSG_NOTIFICATION, [](wxConfMsgNotification& event) {
            ConfUIModelMediator::Instance()->Dispatch(event.GetArgs().get());
        });
    }
    // Runs what was posted here.
    void Drain() {
        for (int i = 0; i < 1000 && Pending(); ++i) ProcessPendingEvents();
    }
    std::vector<std::pair<int, int>> m_commands;
    std::vector<std::pair<std::string, int>> m_lost;
    std::vector<std::pair<std::string, int>> m_lines;

private:
    bool Pending() {
        wxCriticalSectionLocker lock(m_pendingEventsLock);
        return m_pendingEvents != nullptr && !m_pendingEvents->IsEmpty();
    }
};

using frame_test::RecordingFrameView;

// The 24 bytes of a login header as the server sends them.
struct HeaderBytes {
    uint8_t bytes[kLoginHeaderSize] = {};
    HeaderBytes& U16(size_t at, uint16_t value) {
        bytes[at] = static_cast<uint8_t>(value);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
        return *this;
    }
    HeaderBytes& U32(size_t at, uint32_t value) {
        for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return *this;
    }
    HeaderBytes& Flag(bool on) {
        bytes[20] = on ? 1 : 0;
        return *this;
    }
    TAbsMesssageArg<LoginInfoArgs> Record() const {
        tagLoginHeader header;
        static_assert(sizeof(header) == kLoginHeaderSize);
        std::memcpy(&header, bytes, sizeof(header));
        return TAbsMesssageArg<LoginInfoArgs>(kMsgLoginInfo, LoginInfoArgs(header));
    }
};

// A header of a server that chose 1280x720 (width in the high half).
HeaderBytes TypicalHeader() {
    HeaderBytes header;
    header.U16(0, 2)
        .U16(2, 0)
        .U32(4, (1280u << 16) | 720u)
        .U16(10, 0x1234)
        .U32(12, 0xA1B2C3D4u)
        .U16(16, 6)
        .U16(18, 7);
    return header;
}

using popup_test::LogText;

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Opens the protected reaction, to hand it what the chain never would.
class OpenExitVisitor : public ExitConferenceMsgVisitor {
public:
    using ExitConferenceMsgVisitor::ExitConferenceMsgVisitor;
    using ExitConferenceMsgVisitor::OnAction;
};

class SessionVisitorsTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        State() = ConfStateHolder();
    }
    void TearDown() override {
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        meetingdesk::ConfigHolder::Release();
        State() = ConfStateHolder();
        PopupTest::TearDown();
    }
    // The frame's part: the mediator's event sink is the frame once the
    // controller started.
    void StartWithSink() { ASSERT_TRUE(ConfUIModelMediator::Instance()->StartController(&m_sink)); }
    static void Dispatch(IMessageArgs&& record) {
        ConfUIModelMediator::Instance()->Dispatch(&record);
    }

    MenuSink m_sink;
};

// The frame's triple: the model registers itself with the mediator.
class FrameVisitorsTest : public SessionVisitorsTest {
protected:
    void SetUp() override {
        SessionVisitorsTest::SetUp();
        StartWithSink();
        m_pLog = new wxSessionInfoWnd(nullptr, &m_sink);
        m_pModel = std::make_unique<FrameModel>();
        m_presentation.Init(&m_view, m_pModel.get());
    }
    void TearDown() override {
        m_presentation.Detach(0);
        m_pModel.reset();
        SessionVisitorsTest::TearDown();
    }
    void Drain() { m_sink.Drain(); }

    RecordingFrameView m_view;
    FramePresentation m_presentation;
    std::unique_ptr<FrameModel> m_pModel;
    wxSessionInfoWnd* m_pLog = nullptr;  // a top-level window, destroyed with the others
};

using conference_engine::SimulatedEngine;

ChannelConnectionPara Para(int port) {
    ChannelConnectionPara para{};
    para.port = port;
    return para;
}

TEST(LoginHeaderTest, FieldsAreReadLittleEndianAndShortHeadersRefused) {
    const HeaderBytes header = TypicalHeader().Flag(true);
    LoginHeaderFields fields;
    ASSERT_TRUE(ParseLoginHeader(header.bytes, sizeof(header.bytes), fields));
    EXPECT_EQ(fields.wRotationSource, 2);
    EXPECT_EQ(fields.wVideoRotationMode, 0);
    EXPECT_EQ(fields.dwCaptureSize, (1280u << 16) | 720u);
    EXPECT_EQ(fields.wOwnUserId, 0x1234);
    EXPECT_EQ(fields.dwLoginValue, 0xA1B2C3D4u);
    EXPECT_EQ(fields.wLayoutMessageId, 6);
    EXPECT_EQ(fields.nLoginInfoValue, 7);
    EXPECT_TRUE(fields.bCommandFlag);

    // Any non-zero flag byte counts; the login-info value is signed.
    HeaderBytes other = TypicalHeader().U16(18, 0xFFFF);
    other.bytes[20] = 0x80;
    ASSERT_TRUE(ParseLoginHeader(other.bytes, sizeof(other.bytes), fields));
    EXPECT_TRUE(fields.bCommandFlag);
    EXPECT_EQ(fields.nLoginInfoValue, -1);

    const struct {
        const uint8_t* bytes;
        size_t length;
    } refused[] = {
        {nullptr, kLoginHeaderSize}, {header.bytes, 0}, {header.bytes, kLoginHeaderSize - 1}};
    for (const auto& r : refused) {
        LoginHeaderFields untouched;
        untouched.wOwnUserId = 77;
        EXPECT_FALSE(ParseLoginHeader(r.bytes, r.length, untouched)) << r.length;
        EXPECT_EQ(untouched.wOwnUserId, 77) << r.length;
    }
}

// The header's values reach the conference parameters and the state holder,
// the capture size as its quality index (raising the ceiling only upwards);
// with the flag clear the login-info value is stored, also without a frame
// model, and no menu command runs.
TEST_F(SessionVisitorsTest, LoginHeaderWritesParametersAndState) {
    StartWithSink();
    const struct {
        uint32_t size;  // width in the high half
        int quality, power;
    } cases[] = {
        {(1280u << 16) | 720u, 3, 3},
        {(640u << 16) | 480u, 0, 1},
        {(1024u << 16) | 768u, 1, 1},
    };
    for (const auto& c : cases) {
        meetingdesk::ConfigHolder::Release();
        State() = ConfStateHolder();
        Session().SetVideoRotationMode(1);
        Dispatch(TypicalHeader().U32(4, c.size).Record());
        EXPECT_EQ(Session().GetRotationSource(), 2) << c.size;
        EXPECT_EQ(Session().GetVideoRotationMode(), 0) << c.size;
        EXPECT_EQ(Session().GetVideoQuality(), c.quality) << c.size;
        EXPECT_EQ(Session().GetQualityPower(), c.power) << c.size;
        EXPECT_EQ(State().m_nOwnUserId, 0x1234) << c.size;
        EXPECT_EQ(State().m_nLoginValue, static_cast<int32_t>(0xA1B2C3D4u)) << c.size;
        EXPECT_EQ(State().GetLoginInfoValue(), 7) << c.size;
    }
    EXPECT_TRUE(m_sink.m_commands.empty());
}

// With the command flag set the frame runs the mode's and the custom
// session's commands, in order, and the login-info value stays as it was.
TEST_F(SessionVisitorsTest, LoginHeaderWithTheFlagRunsTheMenuCommandsInOrder) {
    StartWithSink();
    using Commands = std::vector<std::pair<int, int>>;
    const struct {
        int mode;
        const char* custom;
        int configuredMode;
        Commands commands;
    } cases[] = {
        {3, "ZEL  ", 0, {{11004, 0}, {10301, 0}, {13105, 99}}},
        {3, "", 0, {{11004, 0}}},
        {1, "ZEL", 1, {{13105, 99}}},
        {4, "ZEL", 0, {{10301, 0}, {13105, 99}}},
        {0, "ZELX", 0, {}},
    };
    for (const auto& c : cases) {
        m_sink.m_commands.clear();
        State() = ConfStateHolder();
        State().SetConfMode(c.mode);
        Session().SetCustomSession(c.custom);
        Session().SetConfMode(c.configuredMode);
        Dispatch(TypicalHeader().Flag(true).Record());
        EXPECT_EQ(m_sink.m_commands, c.commands)
            << c.mode << " '" << c.custom << "' " << c.configuredMode;
        EXPECT_EQ(State().GetLoginInfoValue(), -1) << c.mode;
        EXPECT_EQ(State().m_nOwnUserId, 0x1234) << c.mode;
    }
}

// Without a frame (no event sink) the flagged header sends nothing and still
// stores what it carries.
TEST_F(SessionVisitorsTest, LoginHeaderWithoutAFrameSendsNothing) {
    State().SetConfMode(3);
    Session().SetCustomSession("ZEL");
    Dispatch(TypicalHeader().Flag(true).Record());
    EXPECT_TRUE(m_sink.m_commands.empty());
    EXPECT_EQ(State().m_nOwnUserId, 0x1234);
    EXPECT_EQ(Session().GetQualityPower(), 3);
}

TEST_F(SessionVisitorsTest, RestartReplacesTheRoomAndRestartsSilently) {
    Session().SetSessionID("old");
    Session().SetHostID("old-host");
    Session().SetTitle("Old room");
    const size_t before = Count(LogText(), "转到新会议:");
    Dispatch(TAbsMesssageArg<RestartArgs>(
        kMsgRestartConference, RestartArgs("s-42", "h-7", wxString::FromUTF8("Räum 2"), 0)));
    EXPECT_EQ(Session().GetSessionID(), "s-42");
    EXPECT_EQ(Session().GetSessionIDNarrow(), "s-42");
    EXPECT_EQ(Session().GetHostID(), "h-7");
    EXPECT_EQ(Session().GetTitle(), wxString::FromUTF8("Räum 2"));
    EXPECT_TRUE(State().IsSilentRestart());
    const std::string log = LogText();
    EXPECT_EQ(Count(log, "转到新会议:"), before + 1);
    EXPECT_NE(log.find("转到新会议:[SessionID=s-42 HostID=h-7 RoomTitle=Räum 2]"),
              std::string::npos);
}

TEST_F(SessionVisitorsTest, ABrokenMainStreamIsLoggedTwiceWithoutAFrameModel) {
    const std::string line = "./ui_logic_layer/message_visitor_imp(";
    const std::string before = LogText();
    Dispatch(TAbsMesssageArg<IntArgs>(kMsgMainStreamBreaked, IntArgs(0)));
    const std::string log = LogText();
    EXPECT_EQ(Count(log, "主AS断线"), Count(before, "主AS断线") + 2);
    EXPECT_EQ(Count(log, line), Count(before, line) + 2);
}

// The exit marks the participants stale before it looks at the record.
TEST_F(SessionVisitorsTest, ExitInvalidatesTheParticipantsEvenForANullRecord) {
    StartWithSink();
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    conference_engine::SimulatedEngine& engine = *conference_engine::SimulationOf(controller);
    ASSERT_TRUE(engine.Join(5, "Ann"));
    ASSERT_TRUE(engine.WaitIdle());
    UserCollection* users = UserCollection::Instance();
    users->SetController(controller);
    for (bool null : {true, false}) {
        ASSERT_TRUE(users->Reload());
        ASSERT_TRUE(users->IsLoaded());
        if (null) {
            OpenExitVisitor visitor(ConfUIModelMediator::Instance(), kMsgExitConference);
            visitor.OnAction(nullptr);
        } else {
            Dispatch(AbsMessageArgs(kMsgExitConference, 4));
        }
        EXPECT_FALSE(users->IsLoaded()) << null;
    }
}

// Channel states and the attendance rows reach the frame as they came; the
// shown name is the part after the separators.
TEST_F(FrameVisitorsTest, ChannelStatesAndAttendanceReachTheFrame) {
    const ChannelConnectionPara para = Para(8443);
    const struct {
        std::shared_ptr<IMessageArgs> record;
        std::string call;
    } cases[] = {
        {std::make_shared<ChannelConnectionMsgArg>(ConnectionParaAdvisor(2, &para, 1)),
         "Connect 2 1 :8443"},
        {std::make_shared<ChannelConnectionMsgArg>(ConnectionParaAdvisor(0, nullptr, 3)),
         "Connect 0 3 :0"},
        {std::make_shared<AbsMessageArgs>(kMsgParticipantCheckIn, 5, "Ann"), "Enter 5 Ann"},
        {std::make_shared<AbsMessageArgs>(kMsgParticipantCheckIn, 6, "u-6||Bob"), "Enter 6 Bob"},
        {std::make_shared<AbsMessageArgs>(kMsgParticipantCheckOut, 5, "Ann"), "Leave 5 Ann"},
    };
    for (const auto& c : cases) {
        m_view.m_calls.clear();
        ConfUIModelMediator::Instance()->Dispatch(c.record.get());
        EXPECT_EQ(m_view.m_calls, std::vector<std::string>{c.call}) << c.call;
    }
}

// A refused entry shows its text and leaves the entered flag alone; an
// entry without a misc panel model still marks the conference entered.
TEST_F(FrameVisitorsTest, EntryMarksTheConferenceEnteredOnlyWhenItSucceeded) {
    Dispatch(EnterConferenceMsgArg(false, 2, 0));
    EXPECT_TRUE(m_view.Has("Entered 0 " + GetEnterConferenceErrorText(2).utf8_string()))
        << m_view.m_calls.size();
    EXPECT_FALSE(State().HasEnteredConference());

    ASSERT_EQ(ConfUIModelMediator::Instance()->GetModel(kMiscPanelModelId), nullptr);
    State().SetViewId(10307);  // the layout the server ordered before the entry
    m_view.m_calls.clear();
    Dispatch(EnterConferenceMsgArg(true, 0, 3));
    EXPECT_TRUE(m_view.Has("Entered 1 "));
    EXPECT_TRUE(State().HasEnteredConference());
}

// The exit reason reaches the frame; a lost channel and a broken main stream
// post the lost channel to the frame.
TEST_F(FrameVisitorsTest, ExitsAndLostChannelsReachTheFrame) {
    Dispatch(AbsMessageArgs(kMsgExitConference, 4));
    EXPECT_TRUE(m_view.Has("Exit Conference ended"));

    Dispatch(AbsMessageArgs(kMsgDisconnected, 2));
    Dispatch(TAbsMesssageArg<IntArgs>(kMsgMainStreamBreaked, IntArgs(0)));
    Drain();
    const std::vector<std::pair<std::string, int>> lost = {
        {"Audio channel disconnected.\r\n", 2}, {"Control channel disconnected.\r\n", 1}};
    EXPECT_EQ(m_sink.m_lost, lost);
}

// The header's capture size checks its menu item and rebuilds the menu; the
// layout message reaches the frame only without the command flag.
TEST_F(FrameVisitorsTest, LoginHeaderSetsTheCaptureMenuAndTheLayout) {
    const int layoutCommand = ConfUIModelMediator::Instance()->MapLayout(6);
    ASSERT_NE(layoutCommand, 0);
    for (bool flagged : {false, true}) {
        m_view.m_calls.clear();
        Dispatch(TypicalHeader().Flag(flagged).Record());
        EXPECT_TRUE(m_view.Has("RebuildCaptureMenu")) << flagged;
        EXPECT_TRUE(m_view.Has("Check 21 2")) << flagged;  // 1280x720
        EXPECT_EQ(m_view.Has("ViewCommand " + std::to_string(layoutCommand)), !flagged) << flagged;
    }
}

// The multicast record's state, port and address reach the session window;
// a state the client does not know writes nothing.
TEST_F(FrameVisitorsTest, MulticastStatesReachTheSessionWindow) {
    const struct {
        int state;
        std::string line;
    } cases[] = {
        {0, "Try receiving audio/video from multicast : 239.1.2.3 port 5004"},
        {1, "Failed to join multicast group"},
        {2, "Begin receiving audio/video from multicast : 239.1.2.3 port 5004"},
        {3, "Switched to connect directly to server from multicast connection"},
        {4, ""},
    };
    for (const auto& c : cases) {
        m_sink.m_lines.clear();
        tag_MulticastConnInfo info{c.state, 5004, "239.1.2.3"};
        Dispatch(TAbsMesssageArg<MulticastArgs>(kMsgMulticastConnInfo, MulticastArgs(info)));
        if (c.line.empty()) {
            EXPECT_TRUE(m_sink.m_lines.empty()) << c.state;
        } else {
            EXPECT_EQ(m_sink.m_lines, (std::vector<std::pair<std::string, int>>{{c.line, 0}}))
                << c.state;
        }
    }
}

TEST_F(FrameVisitorsTest, RestartShowsTheNewRoomInTheFrame) {
    Dispatch(TAbsMesssageArg<RestartArgs>(kMsgRestartConference,
                                          RestartArgs("s-2", "h-2", "Room 2", 0)));
    EXPECT_EQ(m_view.m_calls, std::vector<std::string>{"Restart"});
    EXPECT_EQ(Session().GetTitle(), "Room 2");
    EXPECT_TRUE(State().IsSilentRestart());
}

// With the model out of the registry nothing reaches the frame; the state
// and the parameters are still written, and the broken main stream is still
// logged.
TEST_F(FrameVisitorsTest, WithoutARegisteredFrameModelNothingReachesTheFrame) {
    ConfUIModelMediator::Instance()->UnregisterModel(kFrameModelId, m_pModel.get());
    const ChannelConnectionPara para = Para(1);
    const std::string before = LogText();
    std::vector<std::shared_ptr<IMessageArgs>> records = {
        std::make_shared<ChannelConnectionMsgArg>(ConnectionParaAdvisor(0, &para, 1)),
        std::make_shared<EnterConferenceMsgArg>(true, 0, 0),
        std::make_shared<AbsMessageArgs>(kMsgDisconnected, 1),
        std::make_shared<AbsMessageArgs>(kMsgExitConference, 4),
        std::make_shared<TAbsMesssageArg<LoginInfoArgs>>(TypicalHeader().Record()),
        std::make_shared<TAbsMesssageArg<IntArgs>>(kMsgMainStreamBreaked, IntArgs(0)),
        std::make_shared<TAbsMesssageArg<MulticastArgs>>(
            kMsgMulticastConnInfo, MulticastArgs(tag_MulticastConnInfo{1, 0, ""})),
        std::make_shared<TAbsMesssageArg<RestartArgs>>(kMsgRestartConference,
                                                       RestartArgs("s", "h", "t", 0)),
        std::make_shared<AbsMessageArgs>(kMsgParticipantCheckIn, 5, "Ann"),
        std::make_shared<AbsMessageArgs>(kMsgParticipantCheckOut, 5, "Ann"),
    };
    for (const auto& record : records) ConfUIModelMediator::Instance()->Dispatch(record.get());
    Drain();
    EXPECT_TRUE(m_view.m_calls.empty()) << m_view.m_calls.size();
    EXPECT_TRUE(m_sink.m_lost.empty());
    EXPECT_TRUE(m_sink.m_lines.empty());
    EXPECT_FALSE(State().HasEnteredConference());
    EXPECT_EQ(State().GetLoginInfoValue(), 7);
    EXPECT_EQ(Session().GetTitle(), "t");
    EXPECT_EQ(Count(LogText(), "主AS断线"), Count(before, "主AS断线") + 2);
}

// The whole road: the stand-in's notifications, queued by the receiver for
// the frame, reach the visitors and through the model the frame's view.
TEST_F(FrameVisitorsTest, TheStandInsSessionNotificationsReachTheFrame) {
    SimulatedEngine& engine =
        *conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
    ASSERT_TRUE(engine.Join(5, "Ann"));
    ASSERT_TRUE(engine.WaitIdle());
    Drain();
    m_view.m_calls.clear();
    m_sink.m_lines.clear();

    ASSERT_TRUE(engine.CheckIn(5, true));
    ASSERT_TRUE(engine.CheckIn(5, false));
    engine.Multicast(tag_MulticastConnInfo{1, 0, ""});
    engine.OrderRestart("s-9", "h-9", "Room 9", 0);
    engine.LoseMainStream();
    ASSERT_TRUE(engine.Exit(4));
    ASSERT_TRUE(engine.WaitIdle());
    Drain();

    const std::vector<std::string> attendance = {"Enter 5 Ann", "Leave 5 Ann"};
    std::vector<std::string> rows, session;
    for (const std::string& call : m_view.m_calls)
        (call.rfind("Enter ", 0) == 0 || call.rfind("Leave ", 0) == 0 ? rows : session)
            .push_back(call);
    EXPECT_EQ(rows, attendance);
    EXPECT_EQ(session, (std::vector<std::string>{"Restart", "Exit Conference ended"}));
    EXPECT_EQ(m_sink.m_lines,
              (std::vector<std::pair<std::string, int>>{{"Failed to join multicast group", 0}}));
    EXPECT_EQ(m_sink.m_lost,
              (std::vector<std::pair<std::string, int>>{{"Control channel disconnected.\r\n", 1}}));
    EXPECT_EQ(Session().GetHostID(), "h-9");
}

}  // namespace
