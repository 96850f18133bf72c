#pragma once
// One question of a poll, as the editor keeps it and as the poll file stores it.

#include <wx/string.h>

#include <vector>

struct PollQuestion {
    // 1: respondents are not identified; any other value: they are.
    int VoteMode = 0;
    // 1: several answers may be chosen; any other value: exactly one.
    int AnswerMode = 1;
    wxString question;
    std::vector<wxString> answers;

    bool operator==(const PollQuestion& other) const {
        return VoteMode == other.VoteMode && AnswerMode == other.AnswerMode &&
               question == other.question && answers == other.answers;
    }
    bool operator!=(const PollQuestion& other) const { return !(*this == other); }
};

using PollQuestions = std::vector<PollQuestion>;
