#pragma once
// Shell expressions as proxy auto-configuration scripts use them in shExpMatch
// and regExpMatch: `*`, `?`, `$` (end of subject), bracket sets, groups of
// alternatives `(a|b)`, backslash escapes and one trailing exclusion `~`.
//
// Patterns and subjects are NUL-terminated byte strings; a null pointer is an
// invalid argument (invalid pattern, no match), never a crash.
//
// Bounded work: a star or a group makes the matcher try several continuations,
// which in a plain backtracking search grows exponentially with the number of
// stars or groups. The matcher remembers the outcome of every continuation it
// has tried at a subject position (memoisation), so each is worked out once and
// the cost stays polynomial in pattern and subject length. On top of that one
// match may take at most kShellMatchStepBudget steps (a compared character, a
// continuation looked up, a copied pattern byte) and nest at most
// kShellMatchDepthLimit stars and groups; past either the match gives "no match".
//
// Nested groups are not supported: the first unescaped `)` closes a group, so a
// `(` inside a group alternative makes the pattern invalid.

#include <cstddef>

enum class ShellPatternKind { Invalid, Literal, Valid };

enum class ShellMatch { Match, NoMatch, Abort };

// Steps (pattern characters compared or continuations looked up) one match may take.
inline constexpr std::size_t kShellMatchStepBudget = std::size_t{1} << 24;
// Stars and groups one match may have open at a time.
inline constexpr std::size_t kShellMatchDepthLimit = 256;

// The steps that the last match call on this thread took, all its matchers
// together (the main part and the exclusion). Every match stays within
// kShellMatchStepBudget per matcher; tests bound the work by this count, which
// a busy machine does not change, instead of by a clock.
[[nodiscard]] std::size_t ShellMatchStepsOfLastCall();

// Invalid, literal (no special character) or valid.
[[nodiscard]] ShellPatternKind ValidateShellPattern(const char* pattern);

// True when the subject matches: the main part compares with case, an exclusion
// after the last unescaped `~` (not at the start) compares without case and
// turns a match into false.
[[nodiscard]] bool MatchShellPattern(const char* subject, const char* pattern);

// The core matcher: match, no match or abort (the subject ran out while the
// pattern still needed characters). `ignoreCase` decides how plain characters
// compare; bracket sets always compare with case.
[[nodiscard]] ShellMatch MatchShellPatternAt(const char* subject, const char* pattern,
                                             bool ignoreCase);

// Matches `pattern`, which starts at an opening parenthesis, against the subject:
// each alternative followed by the rest of the pattern after the group.
// Match or no match (an abort of an alternative counts as a failure).
[[nodiscard]] ShellMatch MatchShellAlternatives(const char* subject, const char* pattern,
                                                bool ignoreCase);
