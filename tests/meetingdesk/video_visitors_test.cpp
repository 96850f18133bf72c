// The audio, video, layout, rotation and banner visitors over the engine
// stand-in: its notifications go through the receiver and the visitor chain
// to the frame model, the video panel model on a test panel and the session
// log. The meters, the remote audio of another channel, the session
// switches, the graphics card's results, the rotation layouts (out of range,
// for a presenter, with "Follow layout" unchecked), the big-conference
// view, the participant visitors' steps into the panel and the banner's
// text and switch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/core/message_args.h"
#include "logic/conf_command_distributor.h"
#include "logic/ui_frame_helper.h"
#include "video_panel_test_env.h"

namespace {

using namespace video_test;
using Ints = std::vector<int>;
using Calls = std::vector<std::string>;
using conference_engine::SimulatedEngine;

class VideoVisitorsTest : public VideoPanelTest {
protected:
    // The conference with the notifications going to the visitors.
    SimulatedEngine& Enter(bool moderator, int mode, std::initializer_list<uint16_t> ids,
                           int layout = 10307) {
        SimulatedEngine& engine = StartPanel(moderator, mode, layout, true);
        Join(engine, ids);
        Clear(engine);
        return engine;
    }
    // One notification of the engine, handled by its visitor.
    void Deliver(SimulatedEngine& engine, SimulatedEngine::Callback callback) {
        engine.Raise(SimulatedEngine::kSessionLane, std::move(callback));
        Settle(engine);
    }
    void RotationLayout(SimulatedEngine& engine, int layout, int32_t packedSize, int kbps,
                        int fps) {
        RotationLayoutInfo info{};
        info.layoutMessageId = static_cast<uint8_t>(layout);
        info.packedSize = static_cast<uint32_t>(packedSize);
        info.kbps = static_cast<uint16_t>(kbps);
        info.fps = static_cast<uint8_t>(fps);
        engine.OrderRotationLayout(info);
        Settle(engine);
    }
    // The size the policy gives an engine layout at the tier, in the
    // server's packing.
    static int32_t PolicySize(int layout) {
        return ConfCommandDistributor().GetVideoMode(
            ConfUIModelMediator::Instance()->MapLayout(layout), Session().GetVideoQuality());
    }
    Calls Pipes() const {
        Calls out;
        for (const auto& call : m_view.m_calls)
            if (call.rfind("Pipe ", 0) == 0) out.push_back(call);
        return out;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& line : m_sink.m_lines) out.push_back(line.first);
        return out;
    }
};

// ---- audio and video ----------------------------------------------------------------------------

// User 0 is the local microphone: the frame's meter and the own window move;
// another user's reading moves only that user's window.
TEST_F(VideoVisitorsTest, TheMeterOfTheLocalUserAndOfAnother) {
    SimulatedEngine& engine = Enter(true, 1, {7});
    engine.SetLocalAudio(1, 0);
    engine.SetRemoteAudio(kOwnId, 1);
    Reload(engine);
    Show(kOwnId, 1);
    Show(7, 2);
    m_view.m_calls.clear();

    Deliver(engine, [](INotificationReceiver& r) { r.OnAudioMeter(0, 4681); });
    EXPECT_TRUE(m_view.Has("Meter 4681"));
    EXPECT_EQ(Window(kOwnId)->GetMeterValue(), 100);
    EXPECT_EQ(Window(7)->GetMeterValue(), 0);

    m_view.m_calls.clear();
    Window(kOwnId)->UpdateAudioMeter(0);
    Deliver(engine, [](INotificationReceiver& r) { r.OnAudioMeter(7, 4680); });
    EXPECT_EQ(Window(7)->GetMeterValue(), 99);
    EXPECT_EQ(Window(kOwnId)->GetMeterValue(), 0);
    EXPECT_FALSE(m_view.Has("Meter 4680"));
}

// Remote audio of the second channel reaches the frame model but leaves the
// video window alone; the first channel's sets its button and meter.
TEST_F(VideoVisitorsTest, RemoteAudioOfAnotherChannelReachesOnlyTheFrame) {
    SimulatedEngine& engine = Enter(true, 1, {7});
    Show(7, 1);
    VideoWnd* window = Window(7);
    window->UpdateAudioMeter(32767);
    m_view.m_calls.clear();

    Deliver(engine, [](INotificationReceiver& r) { r.OnRemoteAudio(7, 1, false); });
    EXPECT_EQ(Pipes(), Calls{"Pipe 56 7 0"});
    EXPECT_FALSE(window->IsToolPressed(VideoWnd::ID_TOOL_AUDIO));
    EXPECT_EQ(window->GetMeterValue(), 100);
    // The own user's remote audio also sets the recorder's sound.
    Deliver(engine, [](INotificationReceiver& r) { r.OnRemoteAudio(kOwnId, 1, true); });
    EXPECT_EQ(engine.Journal().ValuesOf("SetRecorderAudio"), (Values{{1}}));

    m_view.m_calls.clear();
    Deliver(engine, [](INotificationReceiver& r) { r.OnRemoteAudio(7, 0, false); });
    EXPECT_EQ(Pipes(), Calls{"Pipe 56 7 0"});
    EXPECT_TRUE(window->IsToolPressed(VideoWnd::ID_TOOL_AUDIO));
    EXPECT_EQ(window->GetMeterValue(), 0);
}

// The host switches session video and audio: the own buttons by mode, role
// and device, the session buttons, and the state kept.
TEST_F(VideoVisitorsTest, TheSessionSwitchesSetTheOwnAndTheSessionButtons) {
    const struct {
        const char* name;
        int mode;
        bool speaking;
        bool video;  // the switch is for video, else audio
        bool on;
        Calls buttons;
        size_t mediaCalls;  // SetUserVideoState
    } cases[] = {
        {"video on in Video Conference, not speaking",
         4,
         false,
         true,
         true,
         {"Command 2 5", "Check 2 3", "Check 10 3"},
         1},
        {"video on in Interactive, not speaking",
         1,
         false,
         true,
         true,
         {"Command 2 4", "Check 2 3", "Check 10 3"},
         1},
        {"video off", 4, true, true, false, {"Command 2 4", "Check 10 2"}, 0},
        {"audio on, speaking", 1, true, false, true, {"Command 3 5", "Check 11 3"}, 0},
        {"audio on, not speaking", 1, false, false, true, {"Command 3 4", "Check 11 3"}, 0},
        {"audio off", 1, true, false, false, {"Command 3 4", "Check 11 2"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedEngine& engine = Enter(false, c.mode, {5});
        if (c.speaking) engine.SetSpeaking(kOwnId, 1);
        Reload(engine);
        State().SetVideoSendOn(true);
        State().m_bSessionVideoEnabled = State().m_bSessionAudioEnabled = !c.on;
        Clear(engine);
        if (c.video)
            engine.EnableSessionVideo(c.on ? 1 : 0);
        else
            engine.EnableSessionAudio(c.on ? 1 : 0);
        Settle(engine);
        EXPECT_EQ(m_view.Buttons(), c.buttons);
        EXPECT_EQ(engine.Journal().Count("SetUserVideoState"), c.mediaCalls);
        if (c.mediaCalls > 0) {
            EXPECT_EQ(engine.Journal().ValuesOf("SetUserVideoState"), (Values{{kOwnId, 0, 0, 0}}));
        }
        EXPECT_EQ(c.video ? State().m_bSessionVideoEnabled : State().m_bSessionAudioEnabled, c.on);
        TearDown();
        SetUp();
    }
}

// The graphics card's coding results as session-log lines; the combinations
// without a text write none.
TEST_F(VideoVisitorsTest, TheGraphicsCardsResultsAsSessionLines) {
    const struct {
        int target;
        int operation;
        bool ok;
        std::string line;  // empty: none
    } cases[] = {
        {2, 1, true, "Activates GPU decoding for second video"},
        {2, 1, false, "Failed to activate GPU decoding for second video, use CPU to decode"},
        {1, 0, true, "Activates GPU encoding for document share"},
        {1, 0, false, "Failed to activate GPU encoding for document share, use CPU to encode"},
        {1, 1, true, "Activates GPU decoding for document share"},
        {1, 1, false, "Failed to activate GPU decoding for document share, use CPU to decode"},
        {0, 1, true, "Activates GPU decoding for User 7 's video"},
        {0, 1, false, "Failed to activate GPU decoding for User 7 's video, use CPU to decode"},
        {0, 0, true, ""},
        {2, 0, false, ""},
        {3, 1, true, ""},
    };
    SimulatedEngine& engine = Enter(true, 1, {7});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " " + std::to_string(c.operation) +
                     (c.ok ? " ok" : " failed"));
        m_sink.m_lines.clear();
        // The engine names the user last.
        engine.GpuResult(c.target, c.operation, c.ok, 0, 7);
        Settle(engine);
        EXPECT_EQ(Lines(),
                  c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
}

// ---- layouts and rotation -----------------------------------------------------------------------

// A participant's rotation layouts: the server's parameters hold while its
// size is the policy's; layout 0 is taken as 2, anything else outside 1-14
// is dropped; a presenter in Interactive takes none of it.
TEST_F(VideoVisitorsTest, RotationLayoutsAreCheckedAndTakenAsTheServerSends) {
    SimulatedEngine& engine = Enter(false, 1, {5});
    // Without the camera's list of sizes and under a high cap the values
    // reach the engine as the visitor chose them.
    engine.Faults().FailOperation("GetCaptureSizes");
    Session().SetMaxSpeed(4096);
    const int32_t size = PolicySize(2);

    RotationLayout(engine, 2, size, 200, 12);
    ASSERT_EQ(engine.Journal().Count("SetChannelVideoParams"), 1u);
    const std::vector<int64_t> sent = engine.Journal().ValuesOf("SetChannelVideoParams")[0];
    EXPECT_EQ(sent[2], 200);
    EXPECT_EQ(sent[3], 12);
    EXPECT_EQ(Pipes(), Calls{"Pipe 66 2 0"});
    EXPECT_EQ(m_pVideo->GetPendingLayouts(), Ints{2});
    EXPECT_TRUE(popup_test::TakeAssertions().empty());

    // Layout 0: reported, then the same as layout 2.
    Clear(engine);
    RotationLayout(engine, 0, size, 200, 12);
    EXPECT_EQ(popup_test::TakeAssertions(), std::vector<std::string>{"0"});
    EXPECT_EQ(engine.Journal().ValuesOf("SetChannelVideoParams"), (Values{sent}));
    EXPECT_EQ(Pipes(), Calls{"Pipe 66 2 0"});
    EXPECT_EQ(m_pVideo->GetPendingLayouts(), (Ints{2, 2}));

    // A size the policy does not give the layout: the policy's size and bit
    // rate ("Lecture" at the first tier: 128 kbps).
    Clear(engine);
    RotationLayout(engine, 2, size + 16, 200, 12);
    ASSERT_EQ(engine.Journal().Count("SetChannelVideoParams"), 1u);
    EXPECT_EQ(engine.Journal().ValuesOf("SetChannelVideoParams")[0][1], sent[1]);
    EXPECT_EQ(engine.Journal().ValuesOf("SetChannelVideoParams")[0][2], 128);

    // Out of range: reported and dropped. The engine's byte cannot say -1,
    // so that record comes straight to the chain.
    Clear(engine);
    const Ints pending = m_pVideo->GetPendingLayouts();
    ASSERT_EQ(pending.size(), 3u);
    RotationLayout(engine, 15, size, 200, 12);
    Dispatch(TAbsMesssageArg<RotationLayoutArgs>(kMsgRotationLayout,
                                                 RotationLayoutArgs(-1, size, 0, 200, 12)));
    EXPECT_EQ(popup_test::TakeAssertions(), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(engine.Journal().Count("SetChannelVideoParams"), 0u);
    EXPECT_TRUE(Pipes().empty());
    EXPECT_EQ(m_pVideo->GetPendingLayouts(), pending);
}

TEST_F(VideoVisitorsTest, APresentersRotationLayoutInInteractiveChangesNothing) {
    SimulatedEngine& engine = Enter(true, 1, {5});  // the local user presents
    RotationLayout(engine, 7, PolicySize(7), 200, 12);
    EXPECT_EQ(engine.Journal().Count("SetChannelVideoParams"), 0u);
    EXPECT_TRUE(Pipes().empty());
    EXPECT_TRUE(m_pVideo->GetPendingLayouts().empty());
}

// In a ZEL Boss/Secretary conference the participant who unchecked "Follow
// layout" keeps his layout: neither layouts nor rotation layouts change it.
TEST_F(VideoVisitorsTest, FollowLayoutUncheckedInAZelBossSecretaryConference) {
    const struct {
        const char* name;
        int mode;
        bool zel;
        bool follow;
        bool changes;
    } cases[] = {
        {"ZEL, Boss/Secretary, unchecked", 3, true, false, false},
        {"ZEL, Boss/Secretary, checked", 3, true, true, true},
        {"Boss/Secretary, unchecked", 3, false, false, true},
        {"ZEL, Interactive, unchecked", 1, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedEngine& engine = Enter(false, c.mode, {5});
        Session().SetCustomSession(c.zel ? "ZEL" : "");
        m_view.m_bFollowLayout = c.follow;
        engine.OrderLayout(8);
        Settle(engine);
        m_sink.Drain();
        EXPECT_EQ(m_sink.m_commands, c.changes ? (std::vector<MenuCommand>{{10307, 100, 0}})
                                               : std::vector<MenuCommand>{});
        RotationLayout(engine, 7, PolicySize(7), 200, 12);
        EXPECT_EQ(Pipes().empty(), !c.changes);
        TearDown();
        SetUp();
    }
}

// The big-conference view: a speaker sends for the second view when he is
// seen already or is the boss, else for the main view; both views are kept.
TEST_F(VideoVisitorsTest, TheBigConferenceViewBySpeakerWindowAndBoss) {
    // The engine's "1 Video" and "9 Video" layouts send different sizes.
    constexpr int kMain = 6;
    constexpr int kSecond = 9;
    struct Local {
        bool speaking, window, boss;
    };
    auto sentFor = [&](int main, int second, Local local) {
        SimulatedEngine& engine = Enter(false, 3, {5});
        // The views' own sizes reach the engine unfitted.
        engine.Faults().FailOperation("GetCaptureSizes");
        Session().SetVideoQuality(0);
        Session().SetMaxSpeed(4096);
        State().SetBigConfViewMain(main);
        State().SetBigConfViewSecond(second);
        if (local.boss) {
            EXPECT_TRUE(engine.MakeBoss(kOwnId, true));
        }
        if (local.speaking) engine.SetSpeaking(kOwnId, 1);
        Reload(engine);
        if (local.window) m_pVideo->PlaceUserVideo(kOwnId, 0, false, 1);
        Clear(engine);
        engine.Raise(SimulatedEngine::kSessionLane, [main, second](INotificationReceiver& r) {
            r.OnBigConfViewChanged(main, second);
        });
        Settle(engine);
        EXPECT_EQ(State().GetBigConfViewMain(), main);
        EXPECT_EQ(State().GetBigConfViewSecond(), second);
        const Values sent = engine.Journal().ValuesOf("SetChannelVideoParams");
        EXPECT_EQ(sent.size(), 1u);
        TearDown();
        SetUp();
        return sent;
    };
    const struct {
        const char* name;
        Local local;
        bool second;
    } cases[] = {
        {"a speaker without a window", {true, false, false}, false},
        {"a speaker with a window", {true, true, false}, true},
        {"a speaking boss without a window", {true, false, true}, true},
        {"a boss who does not speak", {false, true, true}, false},
    };
    // What each view sends when both views are the same.
    const Values asMain = sentFor(kMain, kMain, {false, false, false});
    const Values asSecond = sentFor(kSecond, kSecond, {false, false, false});
    ASSERT_NE(asMain, asSecond);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sentFor(kMain, kSecond, c.local), c.second ? asSecond : asMain);
    }
}

// ---- the earlier visitors' steps into the panel -------------------------------------------------

// The speaker, the boss and the watched participant reach the video panel
// through the participant visitors.
TEST_F(VideoVisitorsTest, TheParticipantVisitorsReachThePanel) {
    SimulatedEngine& engine = Enter(false, 3, {5, 6});
    engine.Faults().FailOperation("GetCaptureSizes");
    Session().SetMaxSpeed(4096);
    EXPECT_TRUE(engine.MakeBoss(kOwnId, true));
    engine.SetSpeaking(5, 1);
    Reload(engine);
    Show(5, 1);
    Show(6, 2);

    // The active speaker's window and its title are marked.
    Deliver(engine, [](INotificationReceiver& r) { r.OnActiveSpeaker(6); });
    EXPECT_TRUE(Window(6)->IsActiveSpeaker());
    EXPECT_TRUE(Window(6)->IsTitleMarked());
    EXPECT_FALSE(Window(5)->IsActiveSpeaker());

    // The own boss flag goes: the videos of those who neither lead nor
    // speak close.
    Clear(engine);
    EXPECT_TRUE(engine.MakeBoss(kOwnId, false));
    Settle(engine);
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), (Values{{6, 0}}));
    EXPECT_EQ(Shown(), Ints{5});

    // Watched by the boss in "2 Video" while not speaking: the own camera
    // takes that layout's size at 128 kbps and 15 frames a second.
    Clear(engine);
    Deliver(engine, [](INotificationReceiver& r) { r.OnMonitoredParticipant(kOwnId, true, 7); });
    ASSERT_EQ(engine.Journal().Count("SetChannelVideoParams"), 1u);
    const std::vector<int64_t> sent = engine.Journal().ValuesOf("SetChannelVideoParams")[0];
    EXPECT_EQ(sent[1], UIFrameHelper::PackedSizeSwap(PolicySize(7)));
    EXPECT_EQ(sent[2], 128);
    EXPECT_EQ(sent[3], 15);
    // Another participant watched, or the watch cleared: nothing.
    Clear(engine);
    Deliver(engine, [](INotificationReceiver& r) { r.OnMonitoredParticipant(5, true, 7); });
    Deliver(engine, [](INotificationReceiver& r) { r.OnMonitoredParticipant(kOwnId, false, 7); });
    EXPECT_EQ(engine.Journal().Count("SetChannelVideoParams"), 0u);
}

// ---- banner
// ---------------------------------------------------------------------------------------

// The banner text of a user tags that user's video; the local user's own
// name as text stores no banner text of its own.
TEST_F(VideoVisitorsTest, ABannerTextTagsTheVideoAndTheOwnNameStoresNone) {
    UseSession("ClientDisplayName=Ada\n");
    SimulatedEngine& engine = Enter(true, 1, {5});
    Show(kOwnId, 1);
    Show(5, 2);
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    general.SetBannerText(wxT("old"));
    auto banner = [&](uint16_t userId, std::string text) {
        engine.Raise(SimulatedEngine::kSessionLane, [userId, text](INotificationReceiver& r) {
            r.OnSetBanner(userId, text.data(), static_cast<int32_t>(text.size()));
        });
        Settle(engine);
    };
    banner(kOwnId, "Ada");
    EXPECT_TRUE(general.GetBannerText().empty());
    EXPECT_EQ(Window(kOwnId)->GetNameTag(), wxT("Ada"));
    banner(kOwnId, "ada");  // compared with case
    EXPECT_EQ(general.GetBannerText(), wxT("ada"));
    banner(5, "Guest desk");
    EXPECT_EQ(general.GetBannerText(), wxT("ada"));
    EXPECT_EQ(Window(5)->GetNameTag(), wxT("Guest desk"));
}

// The banner switch: its button, then every shown video's tag in the
// banner's colours, or the engine's plain tag once it is off.
TEST_F(VideoVisitorsTest, TheBannerSwitchTagsEveryShownVideo) {
    SimulatedEngine& engine = Enter(true, 1, {5});
    Show(kOwnId, 1);
    Show(5, 2);
    auto banner = [&](uint8_t on, int32_t opaque) {
        const tag_BannerInfo info{{10, 20, 30}, {40, 50, 60}, on, 0, opaque};
        engine.Raise(SimulatedEngine::kSessionLane,
                     [info](INotificationReceiver& r) { r.OnEnableBanner(&info); });
        Settle(engine);
    };
    Clear(engine);
    banner(1, 1);
    EXPECT_EQ(m_view.Buttons(), Calls{"Check 31 2"});
    // "4 Video" has room for the large tag.
    EXPECT_EQ(engine.Journal().ValuesOf("SetNameTag"),
              (Values{{kOwnId, 0, 1, 10, 20, 30, 40, 50, 60, 255},
                      {5, 0, 1, 10, 20, 30, 40, 50, 60, 255}}));
    EXPECT_EQ(engine.Snapshot().nameTags.at(5), "User 5");
    Clear(engine);
    banner(1, 0);
    EXPECT_EQ(engine.Journal().ValuesOf("SetNameTag")[0].back(), 0);
    Clear(engine);
    banner(0, 1);
    EXPECT_EQ(m_view.Buttons(), Calls{"Check 31 3"});
    EXPECT_EQ(engine.Journal().Count("SetNameTag"), 0u);
    EXPECT_EQ(engine.Journal().ValuesOf("ClearNameTag"), (Values{{kOwnId, 0}, {5, 0}}));
}

}  // namespace
