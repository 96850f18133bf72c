#include "net/pac/shell_pattern.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"

namespace {

// ---------------------------------------------------------------------------
// Validity

class Validator {
public:
    explicit Validator(const char* pattern) : m_pPattern(pattern) {}

    ShellPatternKind Run() {
        const std::size_t end = Scan(0, '\0', '\0', false);
        if (m_bInvalid || m_pPattern[end] != '\0') return ShellPatternKind::Invalid;
        return m_nSpecials == 0 ? ShellPatternKind::Literal : ShellPatternKind::Valid;
    }

private:
    // Scans from `x` up to an unescaped stop character or the end and returns
    // where it stopped; sets m_bInvalid on a rule breach.
    std::size_t Scan(std::size_t x, char stop1, char stop2, bool inGroup) {
        int tildes = 0;
        for (; m_pPattern[x] != '\0' && m_pPattern[x] != stop1 && m_pPattern[x] != stop2; ++x) {
            switch (m_pPattern[x]) {
                case '~':
                    if (tildes++ > 0) return Fail(x);
                    ++m_nSpecials;
                    break;
                case '*':
                case '?':
                case '^':
                case '$':
                    ++m_nSpecials;
                    break;
                case '[':
                    ++m_nSpecials;
                    ++x;
                    if (m_pPattern[x] == '\0' || m_pPattern[x] == ']') return Fail(x);
                    for (; m_pPattern[x] != '\0' && m_pPattern[x] != ']'; ++x) {
                        if (m_pPattern[x] == '\\' && m_pPattern[++x] == '\0') return Fail(x);
                    }
                    if (m_pPattern[x] == '\0') return Fail(x);
                    break;
                case '(':
                    ++m_nSpecials;
                    if (inGroup) return Fail(x);  // the first ')' would close the outer group
                    x = ScanGroup(x + 1);
                    if (m_bInvalid) return x;
                    break;  // x stands on the closing ')'
                case ')':
                case ']':
                    return Fail(x);
                case '\\':
                    if (m_pPattern[++x] == '\0') return Fail(x);
                    break;
                default:
                    break;
            }
        }
        return x;
    }

    // Scans the alternatives of a group starting after its '('; returns the
    // position of the closing ')'.
    std::size_t ScanGroup(std::size_t x) {
        int bars = 0;
        for (;;) {
            if (m_pPattern[x] == ')') return Fail(x);  // empty group or empty last alternative
            x = Scan(x, '|', ')', true);
            if (m_bInvalid) return x;
            if (m_pPattern[x] == '\0') return Fail(x);
            if (m_pPattern[x] == ')') break;
            ++bars;
            ++x;
        }
        if (bars == 0) return Fail(x);
        return x;
    }

    std::size_t Fail(std::size_t x) {
        m_bInvalid = true;
        return x;
    }

    const char* m_pPattern;
    int m_nSpecials = 0;
    bool m_bInvalid = false;
};

// ---------------------------------------------------------------------------
// Matching

unsigned char Upper(char c) {
    return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
}

// One match of one subject. Patterns met on the way (the caller's and the
// candidates built for groups) are interned so that continuations can be
// remembered by (pattern, pattern position, subject position).
// Steps of the matchers of the last public call on this thread.
thread_local std::size_t t_nCallSteps = 0;

class Matcher {
public:
    Matcher(std::string_view subject, bool ignoreCase)
        : m_strSubject(subject), m_bIgnoreCase(ignoreCase) {}
    ~Matcher() { t_nCallSteps += m_nSteps; }
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    ShellMatch Match(const char* pattern) { return Finish(Core(Intern(pattern), 0, 0, 0)); }

    ShellMatch Alternatives(const char* pattern) {
        const ShellMatch result = Group(Intern(pattern), 0, 0, 0);
        return m_bExhausted ? ShellMatch::NoMatch : result;
    }

private:
    // A run of subject positions [first, last] from which the star search of one
    // continuation gives the same answer.
    struct Run {
        std::size_t last;
        bool found;
    };

    ShellMatch Finish(ShellMatch result) const {
        return m_bExhausted ? ShellMatch::NoMatch : result;
    }

    std::uint32_t Intern(std::string text) {
        auto it = m_patternIds.find(text);
        if (it != m_patternIds.end()) return it->second;
        const auto id = static_cast<std::uint32_t>(m_patterns.size());
        m_patterns.push_back(text);
        m_patternIds.emplace(std::move(text), id);
        return id;
    }

    bool Spend(std::size_t steps = 1) {
        if (m_bExhausted) return false;
        m_nSteps += steps;
        if (m_nSteps > kShellMatchStepBudget) m_bExhausted = true;
        return !m_bExhausted;
    }

    static std::uint64_t Key(std::uint32_t id, std::size_t p) {
        return (std::uint64_t{id} << 32) | p;
    }

    ShellMatch Core(std::uint32_t id, std::size_t p, std::size_t s, std::size_t depth) {
        const std::string& pat = m_patterns[id];
        const std::size_t n = m_strSubject.size();
        for (;; ++p, ++s) {
            if (!Spend()) return ShellMatch::Abort;
            const char c = pat[p];
            if (c == '\0') return s == n ? ShellMatch::Match : ShellMatch::NoMatch;
            if (s == n && c != '(' && c != '$' && c != '*') return ShellMatch::Abort;
            switch (c) {
                case '$':
                    if (s != n) return ShellMatch::NoMatch;
                    --s;  // consumes nothing
                    break;
                case '?':
                    break;
                case '*': {
                    while (pat[p] == '*') ++p;
                    if (pat[p] == '\0') return ShellMatch::Match;
                    if (depth >= kShellMatchDepthLimit) {
                        m_bExhausted = true;
                        return ShellMatch::Abort;
                    }
                    if (StarSearch(id, p, s, depth + 1)) return ShellMatch::Match;
                    return std::strcmp(pat.c_str() + p, "$") == 0 && !m_bExhausted
                               ? ShellMatch::Match
                               : ShellMatch::Abort;
                }
                case '[':
                    if (!BracketSet(pat, p, static_cast<unsigned char>(m_strSubject[s])))
                        return ShellMatch::NoMatch;
                    break;
                case '(':
                    if (depth >= kShellMatchDepthLimit) {
                        m_bExhausted = true;
                        return ShellMatch::Abort;
                    }
                    return Group(id, p, s, depth + 1);
                case '\\':
                    ++p;
                    [[fallthrough]];
                default:
                    if (m_bIgnoreCase ? Upper(pat[p]) != Upper(m_strSubject[s])
                                      : pat[p] != m_strSubject[s]) {
                        return ShellMatch::NoMatch;
                    }
                    if (pat[p] == '\0') return ShellMatch::NoMatch;  // a trailing backslash
                    break;
            }
        }
    }

    // Matches one subject byte against the set at pat[p] == '['; leaves p on
    // the set's closing ']'. A set without one matches nothing.
    static bool BracketSet(const std::string& pat, std::size_t& p, unsigned char ch) {
        ++p;
        const bool negated = pat[p] == '^' && pat[p + 1] != ']';
        if (negated) ++p;
        const auto isAlnum = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0;
        };
        // Each test reads at most one byte past the previous one, so none runs past the NUL.
        if (isAlnum(pat[p]) && pat[p + 1] == '-' && isAlnum(pat[p + 2]) && pat[p + 3] == ']') {
            const auto first = static_cast<unsigned char>(pat[p]);
            const auto last = static_cast<unsigned char>(pat[p + 2]);
            p += 3;
            const bool inside = ch >= first && ch <= last;
            return inside != negated;
        }
        bool listed = false;
        for (; pat[p] != ']'; ++p) {
            if (pat[p] == '\0') return false;
            listed |= static_cast<unsigned char>(pat[p]) == ch;
        }
        return listed != negated;
    }

    // True when the continuation at (id, p) matches from some position at or
    // after s before the subject ends, with no abort in between.
    bool StarSearch(std::uint32_t id, std::size_t p, std::size_t s, std::size_t depth) {
        auto& runs = m_starRuns[Key(id, static_cast<std::uint32_t>(p))];
        const std::size_t n = m_strSubject.size();
        std::size_t i = s;
        bool found = false;
        auto next = runs.upper_bound(i);  // first run starting after i
        if (next != runs.begin()) {
            auto prev = std::prev(next);
            if (prev->second.last >= i) return prev->second.found;
        }
        const std::size_t nextStart = next == runs.end() ? n + 1 : next->first;
        for (;; ++i) {
            if (!Spend()) return false;
            if (i == nextStart) {
                found = next->second.found;
                break;
            }
            if (i >= n) break;
            const ShellMatch r = Core(id, p, i, depth);
            if (m_bExhausted) return false;
            if (r == ShellMatch::Match) {
                found = true;
                break;
            }
            if (r == ShellMatch::Abort) break;
        }
        runs[s] = Run{i, found};
        return found;
    }

    ShellMatch Group(std::uint32_t id, std::size_t p, std::size_t s, std::size_t depth) {
        const std::vector<std::uint32_t>& candidates = Candidates(id, p);
        // Elements of the unordered maps keep their address while the nested calls add more.
        for (const std::uint32_t candidate : candidates) {
            if (!Spend()) return ShellMatch::Abort;
            const std::uint64_t key = (std::uint64_t{candidate} << 40) ^ s;
            ShellMatch r;
            auto it = m_candidateOutcomes.find(key);
            if (it != m_candidateOutcomes.end() && it->second.first == s) {
                r = it->second.second;
            } else {
                r = Core(candidate, 0, s, depth);
                if (m_bExhausted) return ShellMatch::Abort;
                m_candidateOutcomes[key] = {s, r};
            }
            if (r == ShellMatch::Match) return ShellMatch::Match;
        }
        return ShellMatch::NoMatch;
    }

    // The candidate patterns of the group at pat[p] == '(': each alternative
    // followed by what comes after the closing ')'. None when it never closes.
    const std::vector<std::uint32_t>& Candidates(std::uint32_t id, std::size_t p) {
        const std::uint64_t key = Key(id, static_cast<std::uint32_t>(p));
        auto it = m_groupCandidates.find(key);
        if (it != m_groupCandidates.end()) return it->second;

        const std::string pat = m_patterns[id];  // copy: interning may grow the store
        std::vector<std::string> alternatives(1);
        std::size_t x = p + 1;
        bool closed = false;
        for (; x < pat.size(); ++x) {
            const char c = pat[x];
            if (c == ')') {
                closed = true;
                break;
            }
            if (c == '|') {
                alternatives.emplace_back();
            } else if (c == '\\' && x + 1 < pat.size()) {
                alternatives.back() += c;
                alternatives.back() += pat[++x];
            } else {
                alternatives.back() += c;
            }
        }
        std::vector<std::uint32_t> ids;
        // Each candidate copies the rest of the pattern: that work counts too, so
        // that a long pattern of many groups cannot fill memory.
        if (closed && Spend((pat.size() - x) * alternatives.size())) {
            const std::string rest = pat.substr(x + 1);
            for (auto& alternative : alternatives) ids.push_back(Intern(alternative + rest));
        }
        return m_groupCandidates[key] = std::move(ids);
    }

    std::string_view m_strSubject;
    bool m_bIgnoreCase;
    std::deque<std::string> m_patterns;
    std::unordered_map<std::string, std::uint32_t> m_patternIds;
    // (pattern, position) -> runs of subject positions keyed by their first position.
    std::unordered_map<std::uint64_t, std::map<std::size_t, Run>> m_starRuns;
    // (pattern, group position) -> candidate patterns.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_groupCandidates;
    // candidate and subject position -> outcome (the position is kept to rule out key clashes).
    std::unordered_map<std::uint64_t, std::pair<std::size_t, ShellMatch>> m_candidateOutcomes;
    std::size_t m_nSteps = 0;
    bool m_bExhausted = false;
};

}  // namespace

ShellPatternKind ValidateShellPattern(const char* pattern) {
    if (pattern == nullptr) return ShellPatternKind::Invalid;
    return Validator(pattern).Run();
}

namespace {

// The matcher's working memory may run out: that is a no match, never an exception.
ShellMatch MatchAt(const char* subject, const char* pattern, bool ignoreCase) {
    if (subject == nullptr || pattern == nullptr) return ShellMatch::NoMatch;
    try {
        return Matcher(subject, ignoreCase).Match(pattern);
    } catch (const std::bad_alloc&) {
        V7_LOG_ERROR("pac", "no memory to match a shell pattern: taken as no match");
        return ShellMatch::NoMatch;
    }
}

}  // namespace

std::size_t ShellMatchStepsOfLastCall() { return t_nCallSteps; }

ShellMatch MatchShellPatternAt(const char* subject, const char* pattern, bool ignoreCase) {
    t_nCallSteps = 0;
    return MatchAt(subject, pattern, ignoreCase);
}

ShellMatch MatchShellAlternatives(const char* subject, const char* pattern, bool ignoreCase) {
    t_nCallSteps = 0;
    if (subject == nullptr || pattern == nullptr || pattern[0] != '(') return ShellMatch::NoMatch;
    try {
        return Matcher(subject, ignoreCase).Alternatives(pattern);
    } catch (const std::bad_alloc&) {
        return ShellMatch::NoMatch;
    }
}

bool MatchShellPattern(const char* subject, const char* pattern) {
    t_nCallSteps = 0;
    if (subject == nullptr || pattern == nullptr) return false;
    try {
        std::string main = pattern;
        // The exclusion starts at the last unescaped '~'; one in front never splits.
        for (std::size_t i = main.size(); i-- > 1;) {
            if (main[i] == '~' && main[i - 1] != '\\') {
                const std::string exclusion = main.substr(i + 1);
                main.resize(i);
                if (MatchAt(subject, exclusion.c_str(), true) == ShellMatch::Match) return false;
                break;
            }
        }
        return MatchAt(subject, main.c_str(), false) == ShellMatch::Match;
    } catch (const std::bad_alloc&) {
        return false;  // no working copy of the pattern
    }
}
