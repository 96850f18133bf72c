#pragma once
// The answer rows of the editing panel without their controls: which rows are in
// use, what they hold, and the rules for revealing, removing, collecting and
// judging answers. The window mirrors this state in its ten rows of controls.

#include "poll_question.h"

#include <array>
#include <vector>

// What the shown question still lacks, in the order in which the hint line
// reports it: a missing question text outranks too few answers, and too few
// answers outrank a duplicate.
enum class AnswerHint { None, NoQuestion, TooFewAnswers, Duplicated };

// Judges a question text and its answers. Empty answers do not count; answers
// are equal only when they are exactly the same text.
[[nodiscard]] AnswerHint JudgeAnswers(const wxString& question,
                                      const std::vector<wxString>& answers);

// Whether a stored question may be saved: a text, at least two answers, no two equal.
[[nodiscard]] bool IsQuestionComplete(const PollQuestion& question);

class AnswerRows {
public:
    static constexpr int kRows = 10;

    // Fills the rows with the answers of a question: one answer per row, then one
    // empty row for the next answer while there is room. Answers beyond the ten
    // rows are kept aside, unedited, and come back when the question is stored.
    void Show(const std::vector<wxString>& answers);
    // All rows hidden and empty, nothing kept aside.
    void Reset();

    // The user or the editor wrote `text` into row n. Returns true when that
    // revealed the next row.
    bool SetText(int n, const wxString& text);
    // Removes the answer of row n: the answers below move up by one row and the
    // last row in use is hidden, unless all ten rows were full, in which case
    // row 9 stays as the empty row (or takes the first answer kept aside).
    void Remove(int n);

    // The answers as the question will store them: the non-empty texts of the
    // rows in use, in row order, then the answers kept aside.
    [[nodiscard]] std::vector<wxString> Collect() const;
    [[nodiscard]] AnswerHint Judge(const wxString& question) const;

    [[nodiscard]] int InUse() const { return m_nInUse; }
    [[nodiscard]] bool IsInUse(int n) const { return n >= 0 && n < m_nInUse; }
    [[nodiscard]] const wxString& Text(int n) const { return m_texts.at(n); }
    [[nodiscard]] const std::vector<wxString>& KeptAside() const { return m_kept; }
    // The row that waits for the next answer, or -1 when every row holds one.
    [[nodiscard]] int EmptyRow() const;

private:
    std::array<wxString, kRows> m_texts;
    int m_nInUse = 0;  // rows 0 .. m_nInUse-1 are shown
    std::vector<wxString> m_kept;
};
