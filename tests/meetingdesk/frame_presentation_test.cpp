// The frame presentation's delayed start and reconnection spread: no timer for
// zero seconds, one start after the delay, pending starts stopped when the
// presentation is detached or destroyed, the random range and the delay of
// large rooms.

#include <gtest/gtest.h>
#include <wx/intl.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <set>
#include <vector>

#include "conference_engine/engine_records.h"
#include "logic/iframe_view.h"
#include "recording_frame_view.h"
#include "logic/conf_state_holder.h"
#include "popups/log_engine.h"
#include "popup_test_env.h"
#include "logic/frame_model.h"
#include "logic/frame_presentation.h"
#include "frame_presentation_test_access.h"

namespace {

using frame_test::RecordingFrameView;

class FramePresentationTest : public popup_test::PopupTest {};

// The delayed starts count seconds of this length here: their order and
// number are what the cases look at, not a real second each.
constexpr int kSecondMs = 100;

TEST_F(FramePresentationTest, NoDelayStartsNothing) {
    RecordingFrameView view;
    FramePresentation presentation;
    presentation.Init(&view);
    for (int seconds : {0, -1}) {
        EXPECT_FALSE(presentation.StartOprDelayed(seconds, 7));
        EXPECT_EQ(FramePresentationTestAccess::PendingStartCount(presentation), 0u);
    }
    popup_test::RunEvents(200);
    EXPECT_TRUE(view.m_starts.empty());
}

TEST_F(FramePresentationTest, DelayedStartFiresOnceAfterItsSeconds) {
    RecordingFrameView view;
    FramePresentation presentation;
    presentation.Init(&view);
    presentation.SetDelaySecond(kSecondMs);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(presentation.StartOprDelayed(3, 9));
    EXPECT_EQ(FramePresentationTestAccess::PendingStartCount(presentation), 1u);
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return !view.m_starts.empty(); }, 10000));
    // A timer never fires early, however busy the machine.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3 * kSecondMs))
        << "fired before its three seconds";
    popup_test::RunEvents(kSecondMs * 7 / 2);
    EXPECT_EQ(view.m_starts, std::vector<int>{9});
    EXPECT_EQ(FramePresentationTestAccess::PendingStartCount(presentation), 0u);
}

// A pending start must not reach a frame that was detached or a presentation
// that was destroyed.
TEST_F(FramePresentationTest, PendingStartsStopWithDetachAndDestruction) {
    RecordingFrameView view;
    {
        FramePresentation detached;
        detached.Init(&view);
        detached.SetDelaySecond(kSecondMs);
        detached.StartOprDelayed(1, 1);
        detached.StartOprDelayed(1, 2);
        detached.Detach(0);
        EXPECT_EQ(FramePresentationTestAccess::PendingStartCount(detached), 0u);
    }
    {
        auto destroyed = std::make_unique<FramePresentation>();
        destroyed->Init(&view);
        destroyed->SetDelaySecond(kSecondMs);
        destroyed->StartOprDelayed(1, 3);
        destroyed.reset();
    }
    popup_test::RunEvents(kSecondMs * 5 / 2);
    EXPECT_TRUE(view.m_starts.empty());
}

using popup_test::LogText;

// The session's calls reach the frame in order; the role changes and the
// entry result leave their log lines; without a view nothing is called.
TEST_F(FramePresentationTest, SessionCallsReachTheFrameAndRolesAreLogged) {
    RecordingFrameView view;
    FramePresentation presentation;
    presentation.Init(&view);
    const ConnectionParaAdvisor channel(ConnectionParaAdvisor::kConnecting, nullptr, 1);
    presentation.ShowConnectStatus(channel);
    presentation.OnEnterConferenceResult(true, "room-17");
    presentation.OnGainHost();
    presentation.OnGainPresenter();
    presentation.UpdateHostControlMenu(3);
    presentation.ParticipantEnter(5, "Ann");
    presentation.ShowNotice("hello");
    presentation.SetAudioState(0, 40);
    presentation.SetAudioState(1, 1);
    EXPECT_FALSE(ConfStateHolder::Instance()->IsSpeakerOn());
    presentation.SetAudioState(1, 0);
    EXPECT_TRUE(ConfStateHolder::Instance()->IsSpeakerOn());
    presentation.SetAudioState(2, 60);
    presentation.SetAudioState(3, 1);
    presentation.ParticipantLeave(5, "Ann");
    presentation.OnLosePresenter();
    presentation.OnLoseHost();
    presentation.ShowExitMessage("bye");
    presentation.ExitQuietly();
    EXPECT_EQ(view.m_calls,
              (std::vector<std::string>{
                  "Connect 2 1 :0", "Entered 1 room-17", "GainHost", "GainPresenter", "HostMenu 3",
                  "RefreshLayout", "Enter 5 Ann", "Notice hello", "SpeakerVolume 40",
                  "SpeakerMute 1", "SpeakerMute 0", "MicVolume 60", "Leave 5 Ann", "LosePresenter",
                  "LoseHost", "Exit bye", "ExitQuietly"}));
    const std::string log = LogText();
    for (const char* line :
         {"frame_presentation(445)", "进入会议[OK room-17]", "frame_presentation(591)",
          "获得主席权限", "frame_presentation(519)", "获得主讲人权限", "frame_presentation(534)",
          "丢失主讲人权限", "frame_presentation(598)", "丢失主席权限"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    presentation.Detach(0);
    view.m_calls.clear();
    presentation.OnEnterConferenceResult(false, "refused");
    presentation.UpdateHostControlMenu(1);
    presentation.SetAudioState(1, 1);
    presentation.ExitQuietly();
    EXPECT_TRUE(view.m_calls.empty());
    EXPECT_NE(LogText().find("进入会议[Fail refused]"), std::string::npos);
    ConfStateHolder::Instance()->SetSpeakerOn(true);
}

TEST(RandomFloatTest, MillionDrawsLieInTheRange) {
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 1000000; ++i) {
        float r = RandomFloat(0.1f, 1.0f);
        ASSERT_GE(r, 0.1f);
        ASSERT_LT(r, 1.0f);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    // The draws cover the range rather than clustering.
    EXPECT_LT(lowest, 0.11f);
    EXPECT_GT(highest, 0.99f);
}

TEST(ReconnectDelayTest, RoomsUpToFiftyWaitTwoSecondsLargerOnesSpread) {
    for (int count : {0, 1, 50}) EXPECT_EQ(ReconnectDelaySeconds(count), 2) << count;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int seconds = ReconnectDelaySeconds(120);
        ASSERT_TRUE(seconds == 2 || seconds == 3) << seconds;
        seen.insert(seconds);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3}));
    for (int i = 0; i < 200; ++i) {
        int seconds = ReconnectDelaySeconds(1000);  // 20 * [0.1, 1.0)
        ASSERT_GE(seconds, 4);
        ASSERT_LE(seconds, 21);
    }
}

}  // namespace

namespace {

TEST(BitRateTextTest, MenuRatesAndTheLocalVideoLine) {
    struct Case {
        int kbps;
        const char* rate;
        const char* line;
    };
    const wxString autoText = wxGetTranslation("auto");
    const Case cases[] = {
        {32, "32", "640x480 32kbps"},      {512, "512", "640x480 512kbps"},
        {768, "768", "640x480 768kbps"},   {1024, "1M", "640x480 1Mbps"},
        {1228, "1.2M", "640x480 1.2Mbps"}, {1538, "1.5M", "640x480 1.5Mbps"},
        {2048, "2M", "640x480 2Mbps"},     {300, "Auto", "640x480 Autokbps"},
        {4000, "Auto", "640x480 Autobps"}, {-5, "Auto", "640x480 Autokbps"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitRateText(c.kbps), c.rate) << c.kbps;
        EXPECT_EQ(SelfVideoInfoText(640, 480, c.kbps), c.line) << c.kbps;
    }
    EXPECT_EQ(BitRateText(0), autoText);
    EXPECT_EQ(SelfVideoInfoText(320, 240, 0), "320x240 " + autoText + "kbps");
}

}  // namespace
