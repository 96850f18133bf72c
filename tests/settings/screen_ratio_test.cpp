// The Conference page's video width on a screen of a given size: the build
// runs this suite once per screen (V7_TEST_SCREEN_WIDTH, V7_TEST_SCREEN_HEIGHT,
// V7_TEST_CONFERENCE_WIDTH), each on an X server of its own with that screen.
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

#include "page_conference.h"
#include "page_fields.h"
#include "x_screen.h"
#include "settings_dialog.h"
#include "settings_provisioning.h"
#include "settings_test_support.h"
#include "wx_gui_environment.h"
#include "test_paths.h"

using namespace settings_test;

namespace {

// Sets up a private X screen and then the toolkit, and checks the video size the Conference page
// shows for that screen. Googletest starts environments in the order of registration and ends them
// in reverse, so the screen must be registered first: the toolkit needs a display when it starts
// and while it shuts down. The test then provisions a profile, opens its files and builds the
// dialog without showing it.
[[maybe_unused]] auto* const g_screen =
    ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment(
        v7test::ScreenWithoutWindowManager(V7_TEST_SCREEN_WIDTH, V7_TEST_SCREEN_HEIGHT)));
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);

class ScreenRatio : public SettingsFoldersTest {};

TEST_F(ScreenRatio, GivesTheConferenceWidthOfTheDefaultHeight) {
    LayTemplates();
    WriteFile(m_where.Template("conf_record.ini"),
              ReadFile(v7test::SourceDir() + "/config/conf_record.ini"));
    // The mode comes first because the provisioning and the opening of the files both take it.
    GetSettingsMode() = ReadSettingsCommandLine("-c").mode;
    ProvisionProfile(GetSettingsMode(), false, m_where);
    ASSERT_TRUE(OpenSettingsFiles(GetSettingsMode(), m_where));
    auto dialog =
        std::make_unique<CSettingsDialog>(nullptr, kIdSettingsDialog, "Settings", wxDefaultPosition,
                                          wxDefaultSize, kSettingsDialogStyle);
    auto* height = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(kIdConfVideoHeight));
    auto* width = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(kIdConfVideoWidth));
    ASSERT_NE(height, nullptr);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(height->GetValue(), "480");
    // The build supplies the expected width, so the ratio is not worked out a second time here.
    EXPECT_EQ(width->GetValue(), std::to_string(V7_TEST_CONFERENCE_WIDTH))
        << "screen " << V7_TEST_SCREEN_WIDTH << "x" << V7_TEST_SCREEN_HEIGHT;
    EXPECT_GT(GetScreenHeightToWidthRatio(), 0.0);
}

}  // namespace
