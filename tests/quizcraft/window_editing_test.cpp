/*
 * Drives the editor's main window through its question list, answer rows, toolbar and menus, and
 * compares what the controls show with the records from GetQuestions. Every test begins with the
 * empty window that the fixture opens. Edits to the question on screen are looked up in the
 * records only after a new question is started, another row is selected or the selection is
 * cleared, because those steps store them. Enabled states are read after UpdateUi, which brings
 * them up to date.
 */
#include "window_fixture.h"

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>

namespace {

using namespace quizcraft_test;
using Texts = std::vector<wxString>;

class Editing : public EditorWindow {};

// Hidden rows are skipped and a visible empty row adds an empty string, so the length of the
// result is the number of rows on screen. {"A", "B", ""} therefore means two answers followed by
// one blank row.
Texts RowTexts(Quizcraft* frame) {
    Texts texts;
    for (int n = 0; n < AnswerRows::kRows; ++n)
        if (ControlShown(frame, ID_ANSWER_TEXT + n))
            texts.push_back(ControlText(frame, ID_ANSWER_TEXT + n));
    return texts;
}

TEST_F(Editing, ANewQuestionShowsOneEmptyRowAndTheDefaults) {
    ClickTool(m_frame, ID_NEW);
    EXPECT_EQ(ListRows(m_frame), 1);
    EXPECT_EQ(ListText(m_frame, 0, 1), "Q1:");
    // The tests expect three image indexes: 2 for a question just created, 0 for a stored complete
    // one and 1 for a stored one that lacks something.
    EXPECT_EQ(ListImage(m_frame, 0), 2);
    EXPECT_EQ(m_frame->SelectedRow(), 0);
    // This is a list holding one empty string, not an empty list: a row must be visible.
    EXPECT_EQ(RowTexts(m_frame), Texts{""});
    EXPECT_TRUE(ShowsPictures(false));
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(m_frame->FindWindow(ID_MULTIPLE_ANSWERS))->GetValue());
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(m_frame->FindWindow(ID_IDENTIFY_RESPONDENT))->GetValue());
    EXPECT_EQ(ControlText(m_frame, ID_HINT), "");
    EXPECT_TRUE(m_frame->IsModified());
    UpdateUi(m_frame);
    for (int id : {ID_QUESTION_TEXT, ID_SINGLE_ANSWER, ID_MULTIPLE_ANSWERS, ID_IDENTIFY_RESPONDENT,
                   ID_ANSWER_TEXT})
        EXPECT_TRUE(ControlEnabled(m_frame, id)) << id;
}

TEST_F(Editing, TypingIntoARowRevealsTheNextUpToTheTenth) {
    ClickTool(m_frame, ID_NEW);
    // Before row n is filled, rows 0 to n are visible: one row at n = 0, ten at n = 9. Filling the
    // tenth has nothing further to reveal, so the count after the loop is still 10.
    for (int n = 0; n < AnswerRows::kRows; ++n) {
        EXPECT_EQ(RowsShown(m_frame), n + 1);
        Type(m_frame, ID_ANSWER_TEXT + n, wxString::Format("answer %d", n));
    }
    EXPECT_EQ(RowsShown(m_frame), 10);
    // Emptying a row hides nothing.
    Type(m_frame, ID_ANSWER_TEXT + 4, "");
    EXPECT_EQ(RowsShown(m_frame), 10);
}

TEST_F(Editing, TheHintLineSaysWhatTheQuestionLacks) {
    ClickTool(m_frame, ID_NEW);
    Type(m_frame, ID_ANSWER_TEXT, "A");
    // Both the question and a second answer are missing here, and the missing question is the one
    // reported.
    EXPECT_EQ(ControlText(m_frame, ID_HINT), "Please provide question.");
    Type(m_frame, ID_QUESTION_TEXT, "Which one?");
    EXPECT_EQ(ControlText(m_frame, ID_HINT), "Please provide at least 2 answers.");
    Type(m_frame, ID_ANSWER_TEXT + 1, "B");
    EXPECT_EQ(ControlText(m_frame, ID_HINT), "");
    Type(m_frame, ID_ANSWER_TEXT + 2, "A");
    EXPECT_EQ(ControlText(m_frame, ID_HINT), "Duplicated answers.");
    // Rows 0 and 2 still both hold "A", so this shows that a missing question also takes
    // precedence over duplicated answers.
    Type(m_frame, ID_QUESTION_TEXT, "");
    EXPECT_EQ(ControlText(m_frame, ID_HINT), "Please provide question.");
    Type(m_frame, ID_QUESTION_TEXT, "Which one?");
    Type(m_frame, ID_ANSWER_TEXT + 2, "a");  // case matters
    EXPECT_EQ(ControlText(m_frame, ID_HINT), "");
}

TEST_F(Editing, StoringDropsEmptyRowsAndMarksTheListRow) {
    AddQuestion("Q", {"A", "middle", "B"});
    // This leaves a blank row between "A" and "B" on screen. The gap is closed when the question
    // is stored, not while it is being edited.
    Type(m_frame, ID_ANSWER_TEXT + 1, "");
    AddQuestion("", {"only"});  // storing the first question on the way
    const PollQuestions& poll = m_frame->GetQuestions();
    ASSERT_EQ(poll.size(), 2u);
    EXPECT_EQ(poll[0].answers, (Texts{"A", "B"}));
    EXPECT_EQ(ListImage(m_frame, 0), 0);
    EXPECT_EQ(ListText(m_frame, 0, 2), "Q");
    // Leaving the second question stores it. It has no text and a single answer, so its image
    // becomes 1.
    ClickRow(m_frame, 0);
    EXPECT_EQ(ListImage(m_frame, 1), 1);
    // Shown again, the first question has its two answers and one empty row.
    EXPECT_EQ(RowTexts(m_frame), (Texts{"A", "B", ""}));
}

TEST_F(Editing, RemovingAnAnswerMovesTheOthersUp) {
    AddQuestion("Q", {"A", "B"});
    EXPECT_EQ(RowTexts(m_frame), (Texts{"A", "B", ""}));
    // "B" moves from row 1 to row 0, and the three visible rows become two, the second of them
    // blank.
    Click(m_frame, ID_ANSWER_REMOVE + 0);
    EXPECT_EQ(RowTexts(m_frame), (Texts{"B", ""}));
    // The empty last row is only emptied.
    Click(m_frame, ID_ANSWER_REMOVE + 1);
    EXPECT_EQ(RowTexts(m_frame), (Texts{"B", ""}));

    Texts ten;
    for (int n = 0; n < 10; ++n) ten.push_back(wxString::Format("%d", n));
    AddQuestion("Ten", ten);
    // With ten answers there is no blank row at the end. Removing index 3 shifts "4" to "9" into
    // rows 3 to 8 and leaves row 9 visible but empty, which is the list built below.
    Click(m_frame, ID_ANSWER_REMOVE + 3);
    Texts after = ten;
    after.erase(after.begin() + 3);
    after.push_back("");
    EXPECT_EQ(RowTexts(m_frame), after);
}

TEST_F(Editing, TheAnswerModeChangesThePicturesAtOnceAndTheRecordOnStore) {
    AddQuestion("Q", {"A", "B"});
    Click(m_frame, ID_SINGLE_ANSWER);
    EXPECT_TRUE(ShowsPictures(true));
    // The record still has the value for several answers (1). It turns to 0 for a single answer
    // once the question is stored.
    EXPECT_EQ(m_frame->GetQuestions()[0].AnswerMode, 1);
    // The box starts ticked in a new question and Click toggles it, so this clears it. The stored
    // VoteMode is then expected to be 1.
    Click(m_frame, ID_IDENTIFY_RESPONDENT);
    ClickTool(m_frame, ID_NEW);
    EXPECT_EQ(m_frame->GetQuestions()[0].AnswerMode, 0);
    EXPECT_EQ(m_frame->GetQuestions()[0].VoteMode, 1);
    EXPECT_TRUE(ShowsPictures(false));  // the new question allows several answers
    // Selecting the row again must load both settings from the record, replacing the defaults that
    // the new question put into the controls.
    ClickRow(m_frame, 0);
    EXPECT_TRUE(ShowsPictures(true));
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(m_frame->FindWindow(ID_SINGLE_ANSWER))->GetValue());
    EXPECT_FALSE(
        dynamic_cast<wxCheckBox*>(m_frame->FindWindow(ID_IDENTIFY_RESPONDENT))->GetValue());
}

TEST_F(Editing, MovingDownAndUpAgainRestoresTheOrder) {
    AddQuestion("one", {"a", "b"});
    AddQuestion("two", {"c", "d"});
    AddQuestion("three", {"e", "f"});
    ClickRow(m_frame, 0);
    ClickTool(m_frame, ID_MOVE_DOWN);
    // The selection follows the moved question, so repeated moves keep acting on the same one.
    EXPECT_EQ(m_frame->SelectedRow(), 1);
    EXPECT_EQ(m_frame->GetQuestions()[1].question, "one");
    EXPECT_EQ(ListText(m_frame, 1, 2), "one");
    // The numbers belong to positions, not to questions: "one" is now labelled Q2. The labels
    // expected here end in a space, unlike the "Q1:" of a question just created.
    EXPECT_EQ(ListText(m_frame, 0, 1), "Q1: ");
    EXPECT_EQ(ListText(m_frame, 1, 1), "Q2: ");
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT), "one");
    // The way back goes through the menu command, so one test covers both the tool and the menu
    // item.
    Command(m_frame, ID_MOVE_UP);
    Texts order;
    for (const PollQuestion& q : m_frame->GetQuestions()) order.push_back(q.question);
    EXPECT_EQ(order, (Texts{"one", "two", "three"}));
    EXPECT_EQ(m_frame->SelectedRow(), 0);
    EXPECT_TRUE(m_frame->IsModified());
}

TEST_F(Editing, MenuItemsAndToolsFollowTheSameRules) {
    const int ids[] = {ID_SAVE, ID_DELETE, ID_MOVE_UP, ID_MOVE_DOWN};
    // Menu and toolbar are refreshed once and then held against the same expected values, so a
    // rule applied to just one of them fails with the id printed.
    auto expect = [&](bool save, bool del, bool up, bool down) {
        UpdateUi(m_frame);
        const bool wanted[] = {save, del, up, down};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(MenuEnabled(m_frame, ids[i]), wanted[i]) << ids[i];
            EXPECT_EQ(ToolEnabled(m_frame, ids[i]), wanted[i]) << ids[i];
        }
    };
    expect(false, false, false, false);
    AddQuestion("one", {"a", "b"});
    expect(true, true, false, false);
    AddQuestion("two", {"a", "b"});
    // A new question is added at the end and selected, so it can move up but not down.
    expect(true, true, true, false);
    ClickRow(m_frame, 0);
    expect(true, true, false, true);
    ClickEmptyListSpace(m_frame);
    // Saving concerns the whole poll and needs no selected row, while the other three act on the
    // selected one.
    expect(true, false, false, false);
}

TEST_F(Editing, WithoutASelectedRowTheEditingControlsAreDisabledAndNothingIsLost) {
    AddQuestion("one", {"a", "b"});
    AddQuestion("two", {"c", "d"});
    ClickEmptyListSpace(m_frame);
    UpdateUi(m_frame);
    for (int id : {ID_QUESTION_TEXT, ID_SINGLE_ANSWER, ID_MULTIPLE_ANSWERS, ID_IDENTIFY_RESPONDENT,
                   ID_ANSWER_TEXT, ID_ANSWER_REMOVE})
        EXPECT_FALSE(ControlEnabled(m_frame, id)) << id;
    // What was typed before the deselection reached the record.
    EXPECT_EQ(m_frame->GetQuestions()[1].answers, (Texts{"c", "d"}));
    ClickRow(m_frame, 0);
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT), "one");
    ClickRow(m_frame, 1);
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT), "two");
    EXPECT_EQ(RowTexts(m_frame), (Texts{"c", "d", ""}));
}

TEST_F(Editing, DeletingAsksAndSelectsTheRowAbove) {
    AddQuestion("one", {"a", "b"});
    AddQuestion("two", {"c", "d"});
    // The answer has to be queued before the click, because the message box takes it while the
    // click is being handled.
    m_script->answers = {wxCANCEL};
    ClickTool(m_frame, ID_DELETE);
    EXPECT_EQ(ListRows(m_frame), 2);
    ExpectMessage(0, "Delete the selected question?", "Confirm", wxOK | wxCANCEL | wxICON_QUESTION,
                  true);

    m_script->answers = {wxOK};
    Command(m_frame, ID_DELETE);
    ASSERT_EQ(ListRows(m_frame), 1);
    // Row 1 was deleted, so the selection falls to row 0 and the panel shows that question.
    EXPECT_EQ(m_frame->SelectedRow(), 0);
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT), "one");

    // Deleting the last question empties the panel and clears the modified flag.
    m_script->answers = {wxOK};
    ClickTool(m_frame, ID_DELETE);
    EXPECT_EQ(ListRows(m_frame), 0);
    EXPECT_TRUE(m_frame->GetQuestions().empty());
    EXPECT_FALSE(m_frame->IsModified());
    EXPECT_EQ(RowsShown(m_frame), 0);
    EXPECT_EQ(ControlText(m_frame, ID_QUESTION_TEXT), "");
    UpdateUi(m_frame);
    EXPECT_FALSE(ToolEnabled(m_frame, ID_SAVE));
    EXPECT_FALSE(ControlEnabled(m_frame, ID_QUESTION_TEXT));
}

}  // namespace
