/*
 * Checks how AnswerRows spreads a question's answers over at most ten rows, and how JudgeAnswers,
 * IsQuestionComplete and StartupFileArgument decide on plain values. The row tests call Show
 * first, since SetText, Remove and Collect then work on the rows it laid out. RowsInUse reads the
 * visible rows and KeptAside the answers beyond them. Collect joins both, so comparing it with the
 * input shows that no answer got lost.
 */
#include <gtest/gtest.h>

#include "answer_rows.h"
#include "startup_args.h"

namespace {

using Texts = std::vector<wxString>;

// The trailing empty row is included, so expected lists end in "" unless ten answers fill the
// rows. Answers kept aside do not appear here.
Texts RowsInUse(const AnswerRows& rows) {
    Texts texts;
    for (int n = 0; n < rows.InUse(); ++n) texts.push_back(rows.Text(n));
    return texts;
}

TEST(AnswerRows, ShowingAQuestionAddsOneEmptyRowWhileThereIsRoom) {
    AnswerRows rows;
    rows.Show({});
    EXPECT_EQ(RowsInUse(rows), Texts{""});
    EXPECT_EQ(rows.EmptyRow(), 0);

    rows.Show({"a", "b"});
    // The parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(RowsInUse(rows), (Texts{"a", "b", ""}));
    EXPECT_EQ(rows.EmptyRow(), 2);

    Texts ten;
    for (int n = 0; n < 10; ++n) ten.push_back(wxString::Format("%d", n));
    rows.Show(ten);
    EXPECT_EQ(RowsInUse(rows), ten);
    // Ten answers leave no row to type into, hence -1, yet they still fit without any being kept
    // aside.
    EXPECT_EQ(rows.EmptyRow(), -1);
    EXPECT_TRUE(rows.KeptAside().empty());
}

TEST(AnswerRows, TypingIntoTheLastRowRevealsTheNextUpToTen) {
    AnswerRows rows;
    rows.Show({});
    for (int n = 0; n < 9; ++n) {
        // True means a new row appeared: filling row 0 gives two rows, filling row 8 gives ten.
        EXPECT_TRUE(rows.SetText(n, "x"));
        EXPECT_EQ(rows.InUse(), n + 2);
    }
    EXPECT_FALSE(rows.SetText(9, "x"));
    EXPECT_EQ(rows.InUse(), 10);

    // Emptying a row hides nothing; typing again into a row above reveals nothing.
    rows.Show({"a", "b"});
    EXPECT_FALSE(rows.SetText(1, ""));
    EXPECT_FALSE(rows.SetText(0, "c"));
    EXPECT_EQ(rows.InUse(), 3);
}

TEST(AnswerRows, CollectDropsEmptyRows) {
    AnswerRows rows;
    rows.Show({"A", "", "B"});
    EXPECT_EQ(rows.Collect(), (Texts{"A", "B"}));
}

TEST(AnswerRows, RemovingMovesTheAnswersBelowUp) {
    struct Case {
        const char* name;
        Texts answers;
        int remove;
        Texts after;
    };
    Texts ten, tenAfter;
    for (int n = 0; n < 10; ++n) ten.push_back(wxString::Format("%d", n));
    tenAfter = ten;
    // Leaves 0, 1, 2, 4 to 9; the "" added next keeps the count at ten.
    tenAfter.erase(tenAfter.begin() + 3);
    tenAfter.push_back("");
    const Case cases[] = {
        {"first of two", {"A", "B"}, 0, {"B", ""}},
        {"middle", {"A", "B", "C"}, 1, {"A", "C", ""}},
        // The empty last row is only emptied, and stays.
        {"empty last row", {"A", "B"}, 2, {"A", "B", ""}},
        // Ten full rows: row 9 stays as the new empty row.
        {"ten full rows", ten, 3, tenAfter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerRows rows;
        rows.Show(c.answers);
        rows.Remove(c.remove);
        EXPECT_EQ(RowsInUse(rows), c.after);
    }
}

TEST(AnswerRows, AnswersBeyondTenAreKeptAndMoveUpWhenRoomIsMade) {
    Texts many;
    for (int n = 0; n < 12; ++n) many.push_back(wxString::Format("%d", n));
    AnswerRows rows;
    rows.Show(many);
    EXPECT_EQ(rows.InUse(), 10);
    EXPECT_EQ(rows.KeptAside(), (Texts{"10", "11"}));
    EXPECT_EQ(rows.Collect(), many);

    rows.Remove(0);
    // Row 9 takes the first answer kept aside instead of becoming empty, so the order of the
    // answers holds.
    EXPECT_EQ(rows.Text(9), "10");
    EXPECT_EQ(rows.KeptAside(), Texts{"11"});
    Texts expected(many.begin() + 1, many.end());
    EXPECT_EQ(rows.Collect(), expected);
}

TEST(AnswerRows, HintsRankQuestionThenCountThenDuplicates) {
    struct Case {
        const char* question;
        Texts answers;
        AnswerHint hint;
    };
    // The first rule broken wins: no question hides the duplicate in {"a", "a"}. Empty answers do
    // not count, so {"a", "", ""} has one. Duplicates must match exactly, including case and
    // trailing blanks.
    const Case cases[] = {
        {"", {"a", "b"}, AnswerHint::NoQuestion},
        {"", {"a", "a"}, AnswerHint::NoQuestion},
        {"q", {"a"}, AnswerHint::TooFewAnswers},
        {"q", {"a", "", ""}, AnswerHint::TooFewAnswers},
        {"q", {"a", "b", "a"}, AnswerHint::Duplicated},
        {"q", {"Yes", "yes"}, AnswerHint::None},
        {"q", {"a", "a "}, AnswerHint::None},
        {"q", {"a", "", "b"}, AnswerHint::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        EXPECT_EQ(JudgeAnswers(c.question, c.answers), c.hint);
    }
}

TEST(AnswerRows, AStoredQuestionIsCompleteWithTextTwoAnswersAndNoDuplicate) {
    PollQuestion q;
    q.question = "q";
    q.answers = {"a", "b"};
    EXPECT_TRUE(IsQuestionComplete(q));
    q.answers = {"a", "a"};
    EXPECT_FALSE(IsQuestionComplete(q));
    q.answers = {"a"};
    EXPECT_FALSE(IsQuestionComplete(q));
    // Valid answers are put back so that only the cleared question can make the check fail.
    q.answers = {"a", "b"};
    q.question.clear();
    EXPECT_FALSE(IsQuestionComplete(q));
}

TEST(StartupArguments, OneArgumentNamesTheFileWithoutQuotes) {
    EXPECT_EQ(StartupFileArgument({}), "");
    EXPECT_EQ(StartupFileArgument({"a.pol", "b.pol"}), "");
    EXPECT_EQ(StartupFileArgument({"/tmp/my poll.pol"}), "/tmp/my poll.pol");
    // Only the surrounding quotes go; the blank inside the path stays.
    EXPECT_EQ(StartupFileArgument({"\"/tmp/my poll.pol\""}), "/tmp/my poll.pol");
}

}  // namespace
