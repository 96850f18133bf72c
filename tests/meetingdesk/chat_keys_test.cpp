// The chat input's send keys typed on the X server (xdotool): Enter sends in
// the default mode; in Ctrl+Enter mode Enter breaks the line and Ctrl+Enter
// sends; Chinese text committed by the input method arrives as
// typed and goes to the engine unchanged. The keyboard and pointer are the
// display's, so the run lets nothing else run beside it.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "side_panel_fixture.h"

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
        Xdotool("mousemove --sync " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " click 1");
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
        for (const auto& call : engine.Journal().Calls("SendChat")) texts.push_back(call.texts.at(0));
        return texts;
    }
};

TEST_F(ChatKeys, EnterSendsInTheDefaultMode) {
    if (!Xdotool("getmouselocation")) GTEST_SKIP() << "xdotool cannot reach the display";
    SimulatedEngine& engine = Focused();
    Type("type --delay 30 hello");
    EXPECT_EQ(Chat()->GetInput()->GetValue(), "hello");
    Type("key Return");
    EXPECT_TRUE(popup_test::RunEventsUntil([&] { return engine.Journal().Count("SendChat") == 1; }, 5000));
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
    EXPECT_TRUE(popup_test::RunEventsUntil([&] { return engine.Journal().Count("SendChat") == 1; }, 5000));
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
    EXPECT_EQ(Chat()->GetInput()->GetValue().utf8_string(), "\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c");
    Type("key Return");
    EXPECT_TRUE(popup_test::RunEventsUntil([&] { return engine.Journal().Count("SendChat") == 1; }, 5000));
    EXPECT_EQ(Sent(engine), std::vector<std::u16string>{u"\u4f60\u597d\uff0c\u4e16\u754c"});
}

}  // namespace
