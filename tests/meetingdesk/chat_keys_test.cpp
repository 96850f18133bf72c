// The chat input's send keys typed on the X server (xdotool): Enter sends in
// the default mode; in Ctrl+Enter mode Enter breaks the line and Ctrl+Enter
// sends; Chinese text committed by the input method arrives as
// typed and goes to the engine unchanged; the emoticon picker's hover frame
// as the screen shows it. The keyboard, the pointer and the screen's pixels
// are the display's, so the run lets nothing else run beside it.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "frame/side_panel/face_sel_popup.h"
#include "side_panel_fixture.h"
#include "window_grab.h"

using namespace side_panel_test;

namespace {

bool Xdotool(const std::string& arguments) {
    return std::system(("timeout 10 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

class ChatKeys : public SidePanelTest {
protected:
    // The room, the panel and the input focused under the pointer.
    SimulatedEngine& Focused() {
        SimulatedEngine& engine = Room({{7, "Grace"}});
        m_pWindow->Raise();
        popup_test::RunEvents(100);
        wxChatInputRich* input = Chat()->GetInput();
        const wxPoint centre = input->GetScreenRect().GetPosition() + wxPoint(20, 10);
        Xdotool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) +
                " click 1");
        input->SetFocus();
        EXPECT_TRUE(popup_test::RunEventsUntil([input] { return input->AreSendKeysLive(); }, 5000));
        return engine;
    }
    // Types on the display and lets the toolkit take it.
    void Type(const std::string& arguments) {
        ASSERT_TRUE(Xdotool(arguments));
        popup_test::RunEvents(200);
    }
    std::vector<std::u16string> Sent(SimulatedEngine& engine) {
        Settle(engine);
        std::vector<std::u16string> texts;
        for (const auto& call : engine.Journal().Calls("SendChat"))
            texts.push_back(call.texts.at(0));
        return texts;
    }
};

TEST_F(ChatKeys, EnterSendsInTheDefaultMode) {
    if (!Xdotool("getmouselocation")) GTEST_SKIP() << "xdotool cannot reach the display";
    SimulatedEngine& engine = Focused();
    Type("type --delay 30 hello");
    EXPECT_EQ(Chat()->GetInput()->GetValue(), "hello");
    Type("key Return");
    EXPECT_TRUE(
        popup_test::RunEventsUntil([&] { return engine.Journal().Count("SendChat") == 1; }, 5000));
    EXPECT_EQ(Sent(engine), std::vector<std::u16string>{u"hello"});
    EXPECT_TRUE(Chat()->GetInput()->GetValue().empty());
    EXPECT_EQ(History()->GetHistoryText().utf8_string(), "[Local User] hello\r\n");
    // Enter on an empty input sends and shows nothing.
    Type("key Return");
    EXPECT_EQ(Sent(engine).size(), 1u);
    EXPECT_EQ(History()->GetHistoryText().utf8_string(), "[Local User] hello\r\n");
}

TEST_F(ChatKeys, InCtrlEnterModeEnterBreaksTheLineAndCtrlEnterSends) {
    if (!Xdotool("getmouselocation")) GTEST_SKIP() << "xdotool cannot reach the display";
    SimulatedEngine& engine = Focused();
    wxCommandEvent mode(wxEVT_MENU, ID_CHAT_MODE_CTRL_ENTER);
    Chat()->GetEventHandler()->ProcessEvent(mode);
    ASSERT_TRUE(Chat()->GetInput()->GetSendMode());
    EXPECT_TRUE(Chat()->GetSendModeMenu().IsChecked(ID_CHAT_MODE_CTRL_ENTER));
    Type("type --delay 30 one");
    Type("key Return");
    Type("type --delay 30 two");
    EXPECT_EQ(engine.Journal().Count("SendChat"), 0u);
    EXPECT_EQ(Chat()->GetInput()->GetValue(), "one\ntwo");
    Type("key ctrl+Return");
    EXPECT_TRUE(
        popup_test::RunEventsUntil([&] { return engine.Journal().Count("SendChat") == 1; }, 5000));
    EXPECT_EQ(Sent(engine), std::vector<std::u16string>{u"one\ntwo"});
}

TEST_F(ChatKeys, ChineseTextArrivesIntactAndIsSentAsTyped) {
    if (!Xdotool("getmouselocation")) GTEST_SKIP() << "xdotool cannot reach the display";
    SimulatedEngine& engine = Focused();
    // The input method commits its composition to the input's context as
    // UTF-8, as a pinyin method does when the user picks the characters.
    GtkIMContext* method = Chat()->GetInput()->m_imContext;
    ASSERT_NE(method, nullptr);
    g_signal_emit_by_name(method, "commit", "\xe4\xbd\xa0\xe5\xa5\xbd");
    g_signal_emit_by_name(method, "commit", "\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c");
    popup_test::RunEvents(100);
    EXPECT_EQ(Chat()->GetInput()->GetValue().utf8_string(),
              "\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c");
    Type("key Return");
    EXPECT_TRUE(
        popup_test::RunEventsUntil([&] { return engine.Journal().Count("SendChat") == 1; }, 5000));
    EXPECT_EQ(Sent(engine), std::vector<std::u16string>{u"\u4f60\u597d\uff0c\u4e16\u754c"});
}

TEST_F(ChatKeys, HoveringFramesTheCellInBlueOnePixelOutsideAndLeavingClearsIt) {
    MakePanel();
    wxFaceSelPopup* picker = Chat()->GetFacePicker();
    picker->Position(wxPoint(200, 200), wxSize(0, 0));
    picker->Popup();
    popup_test::RunEvents(150);
    wxAnimationCtrl* cell = picker->GetCell(12);
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetEventObject(cell);
    cell->GetEventHandler()->ProcessEvent(motion);
    const wxRect expected = cell->GetRect().Inflate(1);
    EXPECT_EQ(picker->GetHoverFrame(), expected);
    picker->GetInnerPanel()->Update();
    popup_test::RunEvents(150);
    auto isBlue = [](const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] > 200; };
    {
        const v7test::ScreenGrab grab = v7test::GrabWindow(picker->GetInnerPanel());
        if (grab.width == 0) GTEST_SKIP() << "the display cannot be read";
        // The frame's four sides, and the grey just outside it.
        EXPECT_TRUE(isBlue(grab.At(expected.x, expected.y + expected.height / 2)));
        EXPECT_TRUE(isBlue(grab.At(expected.GetRight(), expected.y + expected.height / 2)));
        EXPECT_TRUE(isBlue(grab.At(expected.x + expected.width / 2, expected.y)));
        EXPECT_TRUE(isBlue(grab.At(expected.x + expected.width / 2, expected.GetBottom())));
        const uint8_t* outside = grab.At(expected.x - 1, expected.y + expected.height / 2);
        EXPECT_EQ(std::vector<int>({outside[0], outside[1], outside[2]}),
                  std::vector<int>({192, 192, 192}));
        EXPECT_TRUE(v7test::SaveRgbPng(grab.rgb, grab.width, grab.height,
                                       popup_test::ScreenshotPath("chat-emoticons")));
    }
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    leave.SetEventObject(picker);
    picker->GetEventHandler()->ProcessEvent(leave);
    EXPECT_TRUE(picker->GetHoverFrame().IsEmpty());
    picker->GetInnerPanel()->Update();
    popup_test::RunEvents(150);
    const v7test::ScreenGrab after = v7test::GrabWindow(picker->GetInnerPanel());
    EXPECT_FALSE(isBlue(after.At(expected.x, expected.y + expected.height / 2)));
    picker->Dismiss();
}

}  // namespace
