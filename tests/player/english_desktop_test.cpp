// The player on an English desktop (LANG=en_US.UTF-8, no LANGUAGE), in-process on a screen of
// its own: the locale and the "player" catalogue of the build's program folder loaded as the
// player's start-up loads them, the frame opened on a short sample recording and playing, and
// every text its windows show read back through the toolkit: the title, the menu bar with
// every item, the tool bar, the status bar, the chapter's pages and their lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostile_catalogue.h"
#include "menu_road_support.h"
#include "shown_texts.h"
#include "test_temp.h"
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

// A "player" catalogue whose translations of the texts the player formats ask for other
// arguments (24 strings, a %n, numbers for strings), as an unsigned update could once install
// one: the frame opens and plays, and each of those texts is its original.
TEST_F(EnglishDesktop, ACatalogueThatAsksForOtherArgumentsCostsOnlyThoseTranslations) {
    std::string folder = v7test::RunTempPath("v7-hostile-catalogue-XXXXXX");
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string source = R"po(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

msgid "Chapter %d"
msgstr "Kapitel %d"

msgid "Chapter %d: Duration %s"
msgstr "Kapitel %d: Dauer %s"

msgid "Version: %s (Load: %s, Patch: %s)"
msgstr "Version: %s (Stand: %s, Patch: %s)"

msgid "The %s file is not existent"
msgstr "Die Datei %s fehlt"
)po";
    std::vector<std::string> formats;
    ASSERT_TRUE(v7test::WriteHostileCatalogue(source, folder + "/lang", "en", "player", &formats));
    ASSERT_EQ(formats.size(), 4u);
    {
        v7test::DesktopLanguage desktop("en_US.UTF-8", "player", folder);
        ASSERT_TRUE(desktop.HasCatalogue());
        for (const std::string& original : formats)
            EXPECT_EQ(wxGetTranslation(wxString::FromUTF8(original)).utf8_string(), original);
        OpenRecording(V7_SHORT_SAMPLE_RECORDING);
        const std::vector<v7test::ShownText> shown = v7test::AllShownTexts();
        EXPECT_GT(shown.size(), 60u);
        for (const v7test::ShownText& text : shown)
            EXPECT_EQ(text.text.Find("(null)"), wxNOT_FOUND)
                << text.where << ": " << text.text.utf8_string();
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
