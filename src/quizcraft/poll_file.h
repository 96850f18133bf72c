#pragma once
// Reading and writing poll files (".pol"): the XML document that the conference
// client imports. Neither call shows a message; the caller reports failures.

#include "poll_question.h"

#include <cstddef>
#include <string>
#include <string_view>

// Deeper element nesting is refused before a tree is built.
inline constexpr int kMaxPollFileDepth = 64;
// A poll of a few hundred questions is some kilobytes; larger files are refused unread.
inline constexpr std::size_t kMaxPollFileSize = 16u << 20;
// The longest question or answer text a poll may hold, in characters. The editor
// shows a question in a box of three lines (some 200 characters) and an answer in a
// one-line field, and the conference client shows them side by side on its poll
// page: real polls hold a sentence or two (the sample's longest question has 43
// characters, its longest answer 21). The toolkit lays out a long text without
// blanks at a cost that grows faster than its length (a word of 30 KiB took 3 s to
// show, 100 KiB most of a minute, while 4 Ki characters cost nothing to notice), so
// a file holding a longer text is refused whole rather than shown or stored back cut.
inline constexpr std::size_t kMaxPollTextLength = 4096;

// The exact bytes of the file that SavePollFile writes for these questions.
[[nodiscard]] std::string FormatPollFile(const PollQuestions& questions);

// The position of the first question whose text, or one of whose answers, is longer
// than kMaxPollTextLength, or -1 when every text fits.
[[nodiscard]] long FirstQuestionTooLong(const PollQuestions& questions);

// Writes the poll to a temporary file beside `path` and renames it over `path`,
// so a failed save leaves an earlier file whole. False when anything fails, and
// without writing for a poll with a text LoadPollFile would refuse.
[[nodiscard]] bool SavePollFile(const PollQuestions& questions, const wxString& path);

// Replaces `questions` with the poll read from `path`. On failure (the file cannot
// be read, is too large, nests elements too deep, is not well-formed XML, has no
// root element or holds a question or answer text longer than kMaxPollTextLength)
// returns false and leaves `questions` exactly as it was.
[[nodiscard]] bool LoadPollFile(const wxString& path, PollQuestions& questions);

// The same for the file's bytes.
[[nodiscard]] bool ParsePollFile(std::string_view bytes, PollQuestions& questions);
