/*
 * Holds a question's answers in a fixed number of editing rows and judges whether they are usable.
 * Show fills the rows and sets the surplus aside in m_kept, SetText opens rows as text arrives,
 * Remove closes gaps, and Collect joins rows and surplus into one list again. Rows from m_nInUse
 * on are not collected.
 */
#include "answer_rows.h"

#include <algorithm>
#include <unordered_set>

namespace {

struct WxStringHash {
    size_t operator()(const wxString& s) const {
        return std::hash<std::wstring>()(s.ToStdWstring());
    }
};

// Empty answers are ignored, and the first failing check decides: "A" with an empty answer is
// TooFewAnswers, "A" twice is Duplicated. The comparison is case-sensitive.
AnswerHint JudgeTexts(const wxString& question, const std::vector<wxString>& answers) {
    std::unordered_set<wxString, WxStringHash> seen;
    size_t count = 0;
    bool duplicate = false;
    for (const wxString& a : answers) {
        if (a.empty()) continue;
        if (!seen.insert(a).second) duplicate = true;
        ++count;
    }
    if (question.empty()) return AnswerHint::NoQuestion;
    if (count < 2) return AnswerHint::TooFewAnswers;
    if (duplicate) return AnswerHint::Duplicated;
    return AnswerHint::None;
}

}  // namespace

AnswerHint JudgeAnswers(const wxString& question, const std::vector<wxString>& answers) {
    return JudgeTexts(question, answers);
}

bool IsQuestionComplete(const PollQuestion& question) {
    // A stored record counts every answer it holds; the editor drops empty ones
    // when it stores a question, so only a record read from a file can have them.
    if (question.question.empty() || question.answers.size() < 2) return false;
    // A set drops repeats, so equal sizes mean that all answers differ.
    std::unordered_set<wxString, WxStringHash> seen(question.answers.begin(),
                                                    question.answers.end());
    return seen.size() == question.answers.size();
}

void AnswerRows::Show(const std::vector<wxString>& answers) {
    const size_t shown = std::min<size_t>(answers.size(), kRows);
    for (int n = 0; n < kRows; ++n)
        m_texts[n] = static_cast<size_t>(n) < shown ? answers[n] : wxString();
    m_kept.assign(answers.begin() + static_cast<std::ptrdiff_t>(shown), answers.end());
    // One empty row stays open after the answers while there is room: two answers give three rows
    // in use.
    m_nInUse = shown < static_cast<size_t>(kRows) ? static_cast<int>(shown) + 1 : kRows;
}

void AnswerRows::Reset() {
    for (wxString& t : m_texts) t.clear();
    m_kept.clear();
    m_nInUse = 0;
}

// Returns true only when a new row was opened.
bool AnswerRows::SetText(int n, const wxString& text) {
    if (n < 0 || n >= kRows) return false;
    m_texts[n] = text;
    // Emptying a row never hides one; typing into the last row in use opens the next.
    if (!text.empty() && n < kRows - 1 && m_nInUse == n + 1) {
        m_nInUse = n + 2;
        m_texts[n + 1].clear();
        return true;
    }
    return false;
}

void AnswerRows::Remove(int n) {
    if (n < 0 || n >= m_nInUse) return;
    const int last = m_nInUse - 1;
    // Full means no empty row is open at the end. The shift then frees the last row for the first
    // kept answer, or leaves it open for typing. Otherwise the count drops: A, B, empty without A
    // becomes B, empty.
    const bool full = last == kRows - 1 && !m_texts[last].empty();
    for (int r = n; r < last; ++r) m_texts[r] = m_texts[r + 1];
    m_texts[last].clear();
    if (last == n) return;  // the last row in use is only emptied
    if (full) {
        if (!m_kept.empty()) {
            m_texts[last] = m_kept.front();
            m_kept.erase(m_kept.begin());
        }
        return;
    }
    --m_nInUse;
}

std::vector<wxString> AnswerRows::Collect() const {
    std::vector<wxString> answers;
    for (int n = 0; n < m_nInUse; ++n)
        if (!m_texts[n].empty()) answers.push_back(m_texts[n]);
    // Kept answers come last, which preserves the order Show was given.
    answers.insert(answers.end(), m_kept.begin(), m_kept.end());
    return answers;
}

AnswerHint AnswerRows::Judge(const wxString& question) const {
    return JudgeAnswers(question, Collect());
}

// Looks only at the last row in use; an emptied row further up is not reported.
int AnswerRows::EmptyRow() const {
    if (m_nInUse == 0) return -1;
    const int last = m_nInUse - 1;
    return m_texts[last].empty() ? last : -1;
}
