// The sharer's replay of remote input through the X server's test extension,
// on a screen of the program's own (the keyboard focus and the pointer of the
// run's shared display do not stay with one test): a replayed click lands
// where it was sent and typed keys reach the window under the pointer.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/window.h>

#include <memory>
#include <vector>

#include "platform/input_injection.h"
#include "ui_logic_layer/mouse_keyboard_accepter.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

// The screen first: environments end in reverse order, so the toolkit lets go
// of the display before the screen goes.
[[maybe_unused]] auto* const g_screen =
    ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager()));
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new v7test::WxTestAppEnvironment({"meetingdesk_remote_input_tests", true}));

TEST(RemoteInputThroughXTest, ClickAndKeysReachAWindowAtTheExpectedPlace) {
    std::unique_ptr<v7::platform::IInputInjector> xtest = v7::platform::MakeXTestInputInjector();
    int width = 0, height = 0;
    ASSERT_TRUE(xtest->ScreenSize(width, height)) << "the screen offers the XTest extension";
    std::unique_ptr<v7::platform::IInputInjector> previous = v7::platform::InstallInputInjector(std::move(xtest));
    MouseKeyboardAccepterImpl::PendingPress().clear();

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Remote input", wxPoint(200, 150), wxSize(400, 300));
    auto* target = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(), wxWANTS_CHARS);
    std::vector<wxPoint> clicks;
    std::vector<int> keys;
    target->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) {
        clicks.push_back(e.GetPosition());
        e.Skip();
    });
    target->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) { keys.push_back(e.GetKeyCode()); });
    frame->Show();
    ASSERT_TRUE(v7test::RunUntil([&] { return target->IsShownOnScreen() && target->GetScreenPosition().x > 0; }));
    v7test::RunEvents(100);

    const wxPoint at = target->ClientToScreen(wxPoint(120, 80));
    {
        ScreenSharingMouseKeyboardAccepter accepter;
        ASSERT_EQ(accepter.GetScreenWidth(), width);
        const auto x = static_cast<uint16_t>(at.x);
        const auto y = static_cast<uint16_t>(at.y);
        EXPECT_EQ(accepter.SendInputMsg(tag_MouseMsg{512, x, y, 0, 0}), 1u);
        EXPECT_EQ(accepter.SendInputMsg(tag_MouseMsg{513, x, y, 0, 0}), 0u) << "held for its release";
        EXPECT_EQ(accepter.SendInputMsg(tag_MouseMsg{514, x, y, 0, 0}), 2u);
    }
    ASSERT_TRUE(v7test::RunUntil([&] { return !clicks.empty(); }));
    EXPECT_NEAR(clicks[0].x, 120, 1);
    EXPECT_NEAR(clicks[0].y, 80, 1);

    target->SetFocus();
    v7test::RunEvents(50);
    const tag_KeyboardMsg typed[] = {{256, 0, 'H', 1, 0}, {257, 0, 'H', 1, 0}, {256, 0, 'I', 1, 0}, {257, 0, 'I', 1, 0}};
    {
        ScreenSharingMouseKeyboardAccepter accepter;
        EXPECT_EQ(accepter.ReplayKeyEvents(typed, 4), 4u);
    }
    ASSERT_TRUE(v7test::RunUntil([&] { return keys.size() >= 2; }));
    EXPECT_EQ(keys, (std::vector<int>{'H', 'I'}));

    frame->Destroy();
    v7test::RunEvents(20);
    v7::platform::InstallInputInjector(std::move(previous));
}

}  // namespace
