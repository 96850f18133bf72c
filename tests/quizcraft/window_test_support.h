#pragma once
// Driving the poll editor's real main window in tests: a scripted stand-in for
// its message boxes and file dialogs, and helpers that act as the user would.

#include "poll_file_test_util.h"
#include "quizcraft_frame.h"
#include "quizcraft_prompts.h"

#include <gtest/gtest.h>

#include <wx/string.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class wxStaticText;

namespace quizcraft_test {

struct PromptCall {
    wxString kind;     // "message" or "file"
    wxString text;     // message text or dialog prompt
    wxString caption;  // message caption or the dialog's default name
    long style = 0;
    bool hasParent = false;
    wxString wildcard;
};

// What the scripted user answers, in order, and what was asked.
struct PromptScript {
    std::deque<int> answers;     // wxYES, wxNO, wxCANCEL, wxOK
    std::deque<wxString> files;  // chosen paths; an empty string cancels
    std::vector<PromptCall> calls;
    std::optional<wxAboutDialogInfo> about;

    [[nodiscard]] std::vector<wxString> Messages() const {
        std::vector<wxString> texts;
        for (const PromptCall& c : calls)
            if (c.kind == "message") texts.push_back(c.text);
        return texts;
    }
};

class ScriptedPrompts : public QuizcraftPrompts {
public:
    explicit ScriptedPrompts(std::shared_ptr<PromptScript> script) : m_script(std::move(script)) {}

    int MessageBox(const wxString& text, const wxString& caption, long style,
                   wxWindow* parent) override {
        m_script->calls.push_back({"message", text, caption, style, parent != nullptr, {}});
        if (m_script->answers.empty()) {
            ADD_FAILURE() << "unexpected message box: " << text;
            return wxCANCEL;
        }
        const int answer = m_script->answers.front();
        m_script->answers.pop_front();
        return answer;
    }

    wxString ChooseFile(wxWindow* parent, const wxString& prompt, const wxString& defaultName,
                        const wxString& wildcard, long style) override {
        m_script->calls.push_back(
            {"file", prompt, defaultName, style, parent != nullptr, wildcard});
        if (m_script->files.empty()) {
            ADD_FAILURE() << "unexpected file dialog: " << prompt;
            return wxString();
        }
        const wxString path = m_script->files.front();
        m_script->files.pop_front();
        return path;
    }

    void AboutBox(const wxAboutDialogInfo& info, wxWindow*) override { m_script->about = info; }

private:
    std::shared_ptr<PromptScript> m_script;
};

// Lets the toolkit handle what is pending: events, layout, painting, deletions.
void Settle();

// The user's actions on the window.
void Command(Quizcraft* frame, int id);                     // a menu item
void ClickTool(Quizcraft* frame, int id);                   // a toolbar tool
void Type(Quizcraft* frame, int id, const wxString& text);  // replaces a text field's content
void Click(Quizcraft* frame, int id);                       // a button, radio button or check box
void ClickRow(Quizcraft* frame, long row);                  // a row of the question list
void ClickEmptyListSpace(Quizcraft* frame);
// Runs the enabling rules as the toolkit does when it is idle.
void UpdateUi(Quizcraft* frame);
[[nodiscard]] bool MenuEnabled(Quizcraft* frame, int id);
[[nodiscard]] bool ToolEnabled(Quizcraft* frame, int id);
[[nodiscard]] bool ControlEnabled(Quizcraft* frame, int id);
[[nodiscard]] bool ControlShown(Quizcraft* frame, int id);
[[nodiscard]] wxString ControlText(Quizcraft* frame, int id);
[[nodiscard]] wxStaticText* HintLabel(Quizcraft* frame);
[[nodiscard]] int RowsShown(Quizcraft* frame);
[[nodiscard]] wxString ListText(Quizcraft* frame, long row, int column);
[[nodiscard]] int ListImage(Quizcraft* frame, long row);
[[nodiscard]] long ListRows(Quizcraft* frame);

// Saves a picture of the whole screen as a build artifact and returns its path.
wxString SaveScreenshot(wxWindow* window, const wxString& name);

}  // namespace quizcraft_test
