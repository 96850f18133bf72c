// The real text prompt of the message-box layer, answered as a user would.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "v7_common/wx_message_box.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "test_paths.h"

namespace {

// Opens the real text box through CWxMessageBox and answers it from a timer, since AskText does
// not return before the box is closed. The answerer must therefore exist before the call. The wx
// environment is registered while globals are initialised, before the tests run.
const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new v7test::WxTestAppEnvironment({"updater_window_tests"}));

// The open text-entry box, once it is on the screen.
wxTextEntryDialog* OpenPrompt() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = wxDynamicCast(window, wxTextEntryDialog);
            dialog != nullptr && dialog->IsShown()) {
            return dialog;
        }
    }
    return nullptr;
}

// Runs `answer` on the prompt from inside its modal loop.
class CPromptAnswerer : public wxTimer {
public:
    // The timer starts at once, but its ticks arrive only when an event loop runs, here the
    // prompt's own.
    explicit CPromptAnswerer(std::function<void(wxTextEntryDialog&)> answer)
        : m_answer(std::move(answer)) {
        Start(50);
    }
    void Notify() override {
        // A picture of the prompt waits until it is laid out.
        wxTextEntryDialog* dialog = OpenPrompt();
        // With no prompt on the screen yet, the timer keeps running and looks again 50 ms later.
        if (dialog == nullptr) return;
        // Stopped first, so that a tick arriving while the answer runs cannot start it twice.
        Stop();
        m_answer(*dialog);
    }

private:
    std::function<void(wxTextEntryDialog&)> m_answer;
};

TEST(ServerPromptTest, TheRealPromptReturnsTheTypedTextOnOk) {
    CWxMessageBox box;
    // Filled in by the answer; it stays empty if the prompt never opened, and the last check then
    // fails.
    std::string shot;
    CPromptAnswerer answerer([&](wxTextEntryDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "updater");
        EXPECT_EQ(dialog.GetValue(), "");
        std::filesystem::create_directories(v7test::ArtifactDir("updater"));
        shot = v7test::ArtifactDir("updater") + "/server_prompt.png";
        EXPECT_TRUE(v7test::SaveWindowSnapshot(&dialog, shot));
        // The spaces around the text must come back untouched: the prompt does not trim.
        dialog.SetValue("  typed.example  ");
        dialog.EndModal(wxID_OK);
    });
    const auto answer = box.AskText("Please input server hostname or IP", "updater", "");
    EXPECT_EQ(answer, std::optional<std::string>("  typed.example  "));
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(ServerPromptTest, CancelGivesNoText) {
    CWxMessageBox box;
    CPromptAnswerer answerer([](wxTextEntryDialog& dialog) {
        // Text is typed before Cancel, so nullopt shows that it was dropped, not that the box was
        // empty.
        dialog.SetValue("ignored.example");
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(box.AskText("Please input server hostname or IP", "updater", ""), std::nullopt);
}

}  // namespace
