#include "window_fixture.h"

#include "poll_file.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include "hostile_catalogue.h"
#include "shown_texts.h"
#include "test_paths.h"
#include "wx_test_app.h"

namespace {

using namespace quizcraft_test;
using Texts = std::vector<wxString>;

const wxString kFilter = "Poll files(*.pol)|*.pol|All Files(*.*)|*.*";

class Document : public EditorWindow {
protected:
    wxString Path(const char* name) const { return (m_folder / name).string(); }

    // A poll on disk with `count` complete questions.
    wxString PollOnDisk(const char* name, int count) {
        PollQuestions poll;
        for (int i = 0; i < count; ++i) {
            PollQuestion q;
            q.question = wxString::Format("stored %d", i + 1);
            q.answers = {"yes", "no"};
            poll.push_back(q);
        }
        EXPECT_TRUE(SavePollFile(poll, Path(name)));
        return Path(name);
    }

    void ExpectFileDialog(size_t index, const wxString& prompt, const wxString& name, long style) {
        ASSERT_LT(index, m_script->calls.size());
        const PromptCall& call = m_script->calls[index];
        EXPECT_EQ(call.kind, "file");
        EXPECT_EQ(call.text, prompt);
        EXPECT_EQ(call.caption, name);
        EXPECT_EQ(call.style, style);
        EXPECT_EQ(call.wildcard, kFilter);
        EXPECT_TRUE(call.hasParent);
    }

    [[nodiscard]] bool SaveEnabled() {
        UpdateUi(m_frame);
        return ToolEnabled(m_frame, ID_SAVE);
    }
};

TEST_F(Document, TheFirstSaveAsksForANameAndLaterSavesDoNot) {
    AddQuestion("Q", {"A", "B"});
    const wxString path = Path("first.pol");
    m_script->files = {path};
    ClickTool(m_frame, ID_SAVE);
    ExpectFileDialog(0, "Please provide a name for POL file", "poll.pol",
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(m_frame->GetTitle(), "Quizcraft - " + path);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(), path);
    EXPECT_FALSE(m_frame->IsModified());
    EXPECT_FALSE(SaveEnabled());
    PollQuestions read;
    ASSERT_TRUE(LoadPollFile(path, read));
    EXPECT_EQ(read, m_frame->GetQuestions());

    Type(m_frame, ID_ANSWER_TEXT + 2, "C");
    ASSERT_TRUE(SaveEnabled());
    Command(m_frame, ID_SAVE);
    EXPECT_EQ(m_script->calls.size(), 1u);  // no second dialog
    ASSERT_TRUE(LoadPollFile(path, read));
    EXPECT_EQ(read.at(0).answers, (Texts{"A", "B", "C"}));
}

TEST_F(Document, CancellingTheSaveDialogWritesNothing) {
    AddQuestion("Q", {"A", "B"});
    m_script->files = {""};
    ClickTool(m_frame, ID_SAVE);
    EXPECT_TRUE(m_frame->IsModified());
    EXPECT_EQ(m_frame->GetFileName(), "");
    EXPECT_EQ(m_frame->GetTitle(), "Quizcraft");
}

TEST_F(Document, AnIncompleteQuestionBlocksTheSaveAndIsSelected) {
    AddQuestion("", {"A", "B"});
    AddQuestion("two", {"A", "B"});
    AddQuestion("three", {});
    ClickRow(m_frame, 1);
    m_script->answers = {wxOK};
    ClickTool(m_frame, ID_SAVE);
    ExpectMessage(0, "Cannot save, please complete the quesion and answers.", "Error",
                  wxOK | wxICON_ERROR, false);
    EXPECT_EQ(m_frame->SelectedRow(), 2);  // the last incomplete one
    EXPECT_EQ(ListImage(m_frame, 0), 1);
    EXPECT_EQ(ListImage(m_frame, 1), 0);
    EXPECT_EQ(ListImage(m_frame, 2), 1);
    EXPECT_EQ(ControlText(m_frame, ID_HINT), "Please provide at least 2 answers.");
    EXPECT_EQ(m_script->calls.size(), 1u);  // no file dialog
}

TEST_F(Document, AFailedWriteKeepsTheNameAndTheModifiedFlag) {
    AddQuestion("Q", {"A", "B"});
    const wxString path = Path("missing/poll.pol");
    m_script->files = {path};
    m_script->answers = {wxOK, wxOK};
    ClickTool(m_frame, ID_SAVE);
    ExpectMessage(1, "Failed to save.", "Error", wxOK | wxICON_ERROR, false);
    EXPECT_TRUE(m_frame->IsModified());
    EXPECT_EQ(m_frame->GetFileName(), path);
    EXPECT_EQ(m_frame->GetTitle(), "Quizcraft");
    // The next save tries the same file again, without a dialog.
    ClickTool(m_frame, ID_SAVE);
    ASSERT_EQ(m_script->calls.size(), 3u);
    EXPECT_EQ(m_script->calls[2].text, "Failed to save.");
}

TEST_F(Document, OpeningAPollShowsItsFirstQuestion) {
    const wxString path = PollOnDisk("two.pol", 2);
    m_script->files = {path};
    ClickTool(m_frame, ID_OPEN);
    ExpectFileDialog(0, "Please choose a POL file", "", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    EXPECT_EQ(m_frame->GetTitle(), "Quizcraft - " + path);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(), path);
    ASSERT_EQ(ListRows(m_frame), 2);
    EXPECT_EQ(ListText(m_frame, 1, 1), "Q2: ");
    EXPECT_EQ(ListText(m_frame, 1, 2), "stored 2");
    EXPECT_EQ(ListImage(m_frame, 1), 0);
    EXPECT_EQ(m_frame->SelectedRow(), 0);
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT), "stored 1");
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(Document, AnInvalidFileIsRefusedAndThePreviousPollStays) {
    AddQuestion("kept", {"A", "B"});
    m_script->answers = {wxNO, wxOK};
    m_script->files = {(std::filesystem::path(v7test::TestDataDir()) / "not-xml.pol").string()};
    Command(m_frame, ID_OPEN);
    ExpectMessage(0, "Modification has not been saved. Save?", "Confirm",
                  wxYES_NO | wxICON_QUESTION, true);
    ExpectMessage(2, "Failed to open, invalid poll file.", "Error", wxOK | wxICON_ERROR, false);
    ASSERT_EQ(ListRows(m_frame), 1);
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT), "kept");
    EXPECT_EQ(m_frame->GetFileName(), "");
    // The edits are still protected.
    EXPECT_TRUE(m_frame->IsModified());
}

TEST_F(Document, OpeningAnEmptyPollEmptiesTheListAndLeavesTheControls) {
    AddQuestion("before", {"A", "B"});
    m_script->answers = {wxNO};
    m_script->files = {
        (std::filesystem::path(v7test::TestDataDir()) / "no-questions.pol").string()};
    ClickTool(m_frame, ID_OPEN);
    EXPECT_EQ(ListRows(m_frame), 0);
    EXPECT_FALSE(m_frame->IsModified());
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT), "before");
    UpdateUi(m_frame);
    EXPECT_FALSE(ControlEnabled(m_frame, ID_QUESTION_TEXT));
    EXPECT_FALSE(ControlEnabled(m_frame, ID_IDENTIFY_RESPONDENT));
    // With the flag clear and no questions, closing asks nothing.
    CloseBox();
    EXPECT_TRUE(Closed());
}

TEST_F(Document, DecliningToSaveKeepsTheEditsProtectedUntilAnotherPollIsLoaded) {
    AddQuestion("unsaved", {"A", "B"});
    m_script->answers = {wxNO};
    m_script->files = {""};
    ClickTool(m_frame, ID_OPEN);
    EXPECT_TRUE(m_frame->IsModified());
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT), "unsaved");
    // Closing still asks.
    m_script->answers = {wxCANCEL};
    CloseBox();
    EXPECT_FALSE(Closed());
    ExpectMessage(2, "Save changes?", "Confirm", wxYES_NO | wxCANCEL | wxCENTRE, true);
}

TEST_F(Document, OpeningGoesOnAfterYesOnlyWhenTheSaveSucceeded) {
    AddQuestion("incomplete", {"A"});
    const wxString other = PollOnDisk("other.pol", 1);
    m_script->answers = {wxYES, wxOK};
    ClickTool(m_frame, ID_OPEN);
    EXPECT_EQ(m_script->Messages(),
              (Texts{"Modification has not been saved. Save?",
                     "Cannot save, please complete the quesion and answers."}));
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT),
              "incomplete");  // no open dialog, nothing replaced

    Type(m_frame, ID_ANSWER_TEXT + 1, "B");
    const wxString saved = Path("saved.pol");
    m_script->answers = {wxYES};
    m_script->files = {saved, other};
    ClickTool(m_frame, ID_OPEN);
    PollQuestions read;
    ASSERT_TRUE(LoadPollFile(saved, read));
    EXPECT_EQ(read.at(0).question, "incomplete");
    EXPECT_EQ(m_frame->GetFileName(), other);
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT), "stored 1");
}

TEST_F(Document, ClosingAsksAndClosesOnlyWhenThePollIsSafe) {
    AddQuestion("incomplete", {"A"});
    // Cancel keeps the window open and modified.
    m_script->answers = {wxCANCEL};
    CloseBox();
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(m_frame->IsModified());
    // Yes with an incomplete question shows the error and keeps the window open.
    m_script->answers = {wxYES, wxOK};
    Command(m_frame, ID_EXIT);
    EXPECT_FALSE(Closed());
    EXPECT_EQ(m_script->Messages().back(), "Cannot save, please complete the quesion and answers.");
    // Yes, then a cancelled save dialog: still open.
    Type(m_frame, ID_ANSWER_TEXT + 1, "B");
    m_script->answers = {wxYES};
    m_script->files = {""};
    CloseBox();
    EXPECT_FALSE(Closed());
    // Yes with a successful save closes.
    const wxString path = Path("closing.pol");
    m_script->answers = {wxYES};
    m_script->files = {path};
    CloseBox();
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(wxFileName::FileExists(path));
}

TEST_F(Document, NoClosesWithoutSaving) {
    AddQuestion("gone", {"A", "B"});
    m_script->answers = {wxNO};
    CloseBox();
    EXPECT_TRUE(Closed());
}

// A German catalogue whose plural translation of the hint asks for other arguments (24
// strings, a %n), as an unsigned update could once install one: the hint shows its original,
// counted.
TEST_F(Document, ACatalogueThatAsksForOtherArgumentsShowsTheOriginalHint) {
    const std::string lang = (m_folder / "program" / "lang").string();
    std::vector<std::string> formats;
    std::vector<std::string> kept;
    ASSERT_TRUE(v7test::WriteHostileCatalogue(
        v7test::ReadSourcePo(v7test::SourceDir() + "/lang/quizcraft/de.po"), lang, "de",
        "quizcraft", &formats, &kept));
    ASSERT_FALSE(formats.empty());
    v7test::DesktopLanguage desktop("de_DE.UTF-8", "quizcraft", (m_folder / "program").string());
    ASSERT_TRUE(desktop.HasCatalogue());
    ASSERT_FALSE(kept.empty());
    EXPECT_NE(wxGetTranslation(wxString::FromUTF8(kept[0])).utf8_string(), kept[0])
        << "the catalogue is taken";
    PollQuestion many;
    many.question = "many";
    for (int n = 0; n < 12; ++n) many.answers.push_back(wxString::Format("answer %d", n + 1));
    const wxString path = Path("many.pol");
    ASSERT_TRUE(SavePollFile({many}, path));
    Stop();
    Start({path});
    EXPECT_EQ(ControlText(m_frame, ID_HINT),
              "Only ten answers can be edited; 2 more answers are kept as they are.");
}

TEST_F(Document, AQuestionWithMoreThanTenAnswersKeepsThemAll) {
    PollQuestion many;
    many.question = "many";
    for (int n = 0; n < 12; ++n) many.answers.push_back(wxString::Format("answer %d", n + 1));
    const wxString path = Path("many.pol");
    ASSERT_TRUE(SavePollFile({many}, path));
    Stop();
    Start({path});
    EXPECT_EQ(RowsShown(m_frame), 10);
    EXPECT_EQ(ControlText(m_frame, ID_HINT),
              "Only ten answers can be edited; 2 more answers are kept as they are.");
    Type(m_frame, ID_ANSWER_TEXT + 0, "first, edited");
    ClickTool(m_frame, ID_SAVE);
    PollQuestions read;
    ASSERT_TRUE(LoadPollFile(path, read));
    ASSERT_EQ(read.at(0).answers.size(), 12u);
    EXPECT_EQ(read[0].answers[0], "first, edited");
    EXPECT_EQ(read[0].answers[11], "answer 12");
}

TEST_F(Document, StartUpOpensOneQuotedPathAndIgnoresTheRest) {
    const wxString path = PollOnDisk("start.pol", 2);
    struct Case {
        std::vector<wxString> args;
        long rows;
    };
    const Case cases[] = {
        {{"\"" + path + "\""}, 2},
        {{path, path}, 0},
        {{Path("missing.pol")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        Stop();
        Start(c.args);
        EXPECT_EQ(ListRows(m_frame), c.rows);
        EXPECT_EQ(m_frame->GetTitle(), c.rows ? "Quizcraft - " + path : wxString("Quizcraft"));
    }
    // A start-up file that is no poll: the message, and an empty editor without a file.
    Stop();
    m_script->answers = {wxOK};
    Start({(std::filesystem::path(v7test::TestDataDir()) / "not-xml.pol").string()});
    EXPECT_EQ(m_script->Messages().back(), "Failed to open, invalid poll file.");
    EXPECT_EQ(ListRows(m_frame), 0);
    EXPECT_EQ(m_frame->GetFileName(), "");
}

TEST_F(Document, APollMadeInTheWindowIsTheSameAfterARestart) {
    // Typed, answers added and checked, moved and deleted.
    AddQuestion("Which day suits you?", {"Monday", "Tuesday", "Wednesday"});
    Click(m_frame, ID_SINGLE_ANSWER);
    AddQuestion("To be removed", {"x", "y"});
    AddQuestion("Bring a guest?", {"Yes", "No"});
    Click(m_frame, ID_IDENTIFY_RESPONDENT);
    ClickTool(m_frame, ID_MOVE_UP);
    ClickRow(m_frame, 2);
    m_script->answers = {wxOK};
    ClickTool(m_frame, ID_DELETE);
    ASSERT_EQ(ListRows(m_frame), 2);
    const wxString path = Path("made.pol");
    m_script->files = {path};
    ClickTool(m_frame, ID_SAVE);
    EXPECT_FALSE(m_frame->IsModified());
    EXPECT_TRUE(XmllintAccepts(path.ToStdString()));
    const PollQuestions made = m_frame->GetQuestions();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].question, "Which day suits you?");
    EXPECT_EQ(made[0].AnswerMode, 0);
    EXPECT_EQ(made[1].question, "Bring a guest?");
    EXPECT_EQ(made[1].VoteMode, 1);
    EXPECT_EQ(made[1].answers, (Texts{"Yes", "No"}));

    Stop();
    Start({path});
    EXPECT_EQ(m_frame->GetQuestions(), made);
    ASSERT_EQ(ListRows(m_frame), 2);
    EXPECT_EQ(ListText(m_frame, 0, 2), "Which day suits you?");
    EXPECT_EQ(ListText(m_frame, 1, 2), "Bring a guest?");
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT), "Which day suits you?");
    EXPECT_EQ(RowsShown(m_frame), 4);
    EXPECT_TRUE(ShowsPictures(true));
    EXPECT_EQ(m_frame->GetTitle(), "Quizcraft - " + path);
    // Shown again, the poll counts as changed, so closing asks.
    m_script->answers = {wxNO};
    CloseBox();
    EXPECT_TRUE(Closed());
}

// Pastes `text` at the end of a field's text through the clipboard, as the user's
// Ctrl+V does, and lets the toolkit deliver it; false when the field took nothing.
bool PasteAtEnd(Quizcraft* frame, int id, const wxString& text) {
    auto* field = dynamic_cast<wxTextCtrl*>(frame->FindWindow(id));
    if (!field) return false;
    field->SetFocus();
    field->SetInsertionPointEnd();
    {
        wxClipboardLocker open;
        if (!open || !wxTheClipboard->SetData(new wxTextDataObject(text))) return false;
    }
    const wxString before = field->GetValue();
    field->Paste();
    // The toolkit asks the clipboard's owner, this program, through the X server.
    const bool pasted = v7test::RunUntil([&] { return field->GetValue() != before; });
    // Given back while this program still owns the clipboard: its data is freed at once. The
    // test programs share one X display, and a clipboard taken by another after the last
    // events ran would keep the data to the end, where it counts as a leak.
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    return pasted;
}

// The question's and the answers' fields take no more than a poll file holds: a text
// typed or pasted over the bound is cut to it (its first part kept, the caret after
// it), a text at the bound stays whole, and the saved poll opens with the reader.
TEST_F(Document, TheFieldsHoldNoLongerTextThanAPollAndTheSavedPollOpens) {
    const size_t bound = kMaxPollTextLength;
    const wxString over = "head" + wxString('w', bound);
    const wxString atBound(wxUniChar(0x4E2D), bound);  // three bytes a character in the file
    enum Way { kTyped, kPasted };
    struct Case {
        const char* name;
        int field;   // the control
        int answer;  // the answer it stores, -1 for the question
        Way way;
        wxString text;
        wxString kept;
    } cases[] = {
        {"question typed over", ID_QUESTION_TEXT, -1, kTyped, over, over.Left(bound)},
        {"question pasted over", ID_QUESTION_TEXT, -1, kPasted, over, "Q" + over.Left(bound - 1)},
        {"question at the bound", ID_QUESTION_TEXT, -1, kTyped, atBound, atBound},
        {"first answer typed over", ID_ANSWER_TEXT, 0, kTyped, over, over.Left(bound)},
        {"second answer pasted over", ID_ANSWER_TEXT + 1, 1, kPasted, over,
         "B" + over.Left(bound - 1)},
        {"first answer pasted at the bound", ID_ANSWER_TEXT, 0, kPasted, atBound.Left(bound - 1),
         "A" + atBound.Left(bound - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddQuestion("Q", {"A", "B"});
        if (c.way == kTyped) {
            Type(m_frame, c.field, c.text);
        } else {
            ASSERT_TRUE(PasteAtEnd(m_frame, c.field, c.text));
        }
        EXPECT_EQ(ControlText(m_frame, c.field), c.kept);
        if (c.way == kPasted) {
            const auto* field = dynamic_cast<wxTextCtrl*>(m_frame->FindWindow(c.field));
            EXPECT_EQ(field->GetInsertionPoint(), static_cast<long>(c.kept.length()));
        }
    }
    const wxString path = Path("long.pol");
    m_script->files = {path};
    ClickTool(m_frame, ID_SAVE);
    EXPECT_TRUE(m_script->Messages().empty());
    PollQuestions read;
    ASSERT_TRUE(LoadPollFile(path, read));
    ASSERT_EQ(read.size(), std::size(cases));
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PollQuestion& q = read[i];
        ASSERT_EQ(q.answers.size(), 2u);
        const wxString& stored =
            cases[i].answer < 0 ? q.question : q.answers[static_cast<size_t>(cases[i].answer)];
        EXPECT_EQ(stored, cases[i].kept);
    }
}

TEST_F(Document, SavesScreenshotsWithTheSamplePoll) {
    Stop();
    Start({wxString(v7test::SourceDir() + "/samples/sample.pol")});
    ASSERT_EQ(ListRows(m_frame), 3);
    m_frame->Raise();
    // The toolkit draws without state animations here, and the picture waits
    // until the window is laid out.
    Settle();
    const wxString first = SaveScreenshot(m_frame, "main-window-sample");
    ClickRow(m_frame, 1);
    Type(m_frame, ID_QUESTION_TEXT, "");
    Settle();
    const wxString second = SaveScreenshot(m_frame, "main-window-hint");
    EXPECT_TRUE(wxFileName::FileExists(first));
    EXPECT_TRUE(wxFileName::FileExists(second));
    m_script->answers = {wxNO};
    CloseBox();
}

}  // namespace
