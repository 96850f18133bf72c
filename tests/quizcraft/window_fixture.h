/*
 * Opens a Quizcraft frame whose prompts are answered from a shared PromptScript, and gives tests
 * steps and checks built on the window helpers. A test queues its answers in m_script before the
 * action that prompts for them, then examines the recorded calls. TearDown fails the test if
 * queued answers or files were never asked for.
 */
#pragma once
// A started editor with a scripted user, removed again after each test.

#include "poll_file_test_util.h"
#include "quizcraft_images.h"
#include "quizcraft_startup.h"
#include "window_test_support.h"

#include <wx/app.h>
#include <wx/statbmp.h>

namespace quizcraft_test {

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }
    void TearDown() override {
        Stop();
        EXPECT_TRUE(m_script->answers.empty()) << "unused answers";
        EXPECT_TRUE(m_script->files.empty()) << "unused file choices";
    }

    void Start(const std::vector<wxString>& args) {
        // The script is created once, so a test that calls Stop and Start again keeps its queued
        // answers and recorded calls.
        if (!m_script) m_script = std::make_shared<PromptScript>();
        m_frame = StartQuizcraft(args, std::make_unique<ScriptedPrompts>(m_script));
        Settle();
    }
    // Destroy only schedules a top-level window for deletion, and Settle lets the toolkit carry it
    // out. The pointer is cleared last, so a further Stop, such as the one in TearDown, leaves it
    // alone.
    void Stop() {
        if (m_frame && !Closed()) m_frame->Destroy();
        Settle();
        m_frame = nullptr;
    }
    // Asks the window to close as the close box does.
    void CloseBox() { m_frame->Close(false); }
    [[nodiscard]] bool Closed() const { return wxTheApp->IsScheduledForDestruction(m_frame); }

    // Adds a question through the window as the user would.
    void AddQuestion(const wxString& text, const std::vector<wxString>& answers) {
        ClickTool(m_frame, ID_NEW);
        Type(m_frame, ID_QUESTION_TEXT, text);
        // The order matters: Type rejects a hidden row, and filling one row is what reveals the
        // next.
        for (size_t n = 0; n < answers.size(); ++n)
            Type(m_frame, ID_ANSWER_TEXT + static_cast<int>(n), answers[n]);
    }

    [[nodiscard]] bool ShowsPictures(bool single) const {
        const QuizcraftImages images = LoadQuizcraftImages();
        for (int n = 0; n < AnswerRows::kRows; ++n) {
            auto* picture =
                dynamic_cast<wxStaticBitmap*>(m_frame->FindWindow(ID_ANSWER_PICTURE + n));
            const wxImage shown = picture->GetBitmap().ConvertToImage();
            const wxImage expected =
                (single ? images.singleAnswer[n] : images.multipleAnswers[n]).ConvertToImage();
            // Sizes are compared first so that memcmp stays within both buffers. A wxImage holds
            // three bytes per pixel, and transparency is not compared.
            if (shown.GetSize() != expected.GetSize() ||
                memcmp(shown.GetData(), expected.GetData(),
                       3u * shown.GetWidth() * shown.GetHeight()) != 0)
                return false;
        }
        return true;
    }

    void ExpectMessage(size_t index, const wxString& text, const wxString& caption, long style,
                       bool parent) {
        // A failed ASSERT leaves only this helper, before the index is used. The calling test goes
        // on.
        ASSERT_LT(index, m_script->calls.size());
        const PromptCall& call = m_script->calls[index];
        EXPECT_EQ(call.kind, "message");
        EXPECT_EQ(call.text, text);
        EXPECT_EQ(call.caption, caption);
        EXPECT_EQ(call.style, style);
        EXPECT_EQ(call.hasParent, parent);
    }

    std::shared_ptr<PromptScript> m_script;
    Quizcraft* m_frame = nullptr;
    TempFolder m_folder;
};

}  // namespace quizcraft_test
