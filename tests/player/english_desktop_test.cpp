// The player on an English desktop (LANG=en_US.UTF-8, no LANGUAGE), in-process on a screen of
// its own: the locale and the "player" catalogue of the build's program folder loaded as the
// player's start-up loads them, the frame opened on a short sample recording and playing, and
// every text its windows show read back through the toolkit: the title, the menu bar with
// every item, the tool bar, the status bar, the chapter's pages and their lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu_road_support.h"
#include "shown_texts.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_english_tests", true}));

using EnglishDesktop = menu_road::FrameRoadTest;

TEST_F(EnglishDesktop, TheFrameWithARecordingShowsNoChinese) {
    v7test::DesktopLanguage desktop("en_US.UTF-8", "player");
    ASSERT_TRUE(desktop.Ready()) << "no en_US.UTF-8 locale";
    OpenRecording(V7_SHORT_SAMPLE_RECORDING);
    const std::vector<v7test::ShownText> shown = v7test::AllShownTexts();
    // The walk reached the menu bar and the panes.
    EXPECT_GT(shown.size(), 60u);
    EXPECT_EQ(v7test::CjkTexts(shown), "");
    EXPECT_EQ(m_frame->GetTitle().utf8_string().rfind("Fiddlenark Player", 0), 0u);
    std::filesystem::create_directories(v7test::ArtifactDir("player_english"));
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        m_frame, v7test::ArtifactDir("player_english") + "/frame-en_US.png"));
}

}  // namespace
