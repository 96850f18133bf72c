#include <gtest/gtest.h>

#include <string>

#include "net/pac/shell_pattern.h"

namespace {

struct ValidityCase {
    const char* pattern;
    ShellPatternKind kind;
};

void PrintTo(const ValidityCase& c, std::ostream* os) { *os << '"' << c.pattern << '"'; }

class ShellPatternValidity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(ShellPatternValidity, GivesVerdict) {
    EXPECT_EQ(ValidateShellPattern(GetParam().pattern), GetParam().kind) << GetParam().pattern;
}

using K = ShellPatternKind;

INSTANTIATE_TEST_SUITE_P(
    Patterns, ShellPatternValidity,
    ::testing::Values(ValidityCase{"", K::Literal}, ValidityCase{"www.example.com", K::Literal},
                      // The backslash escapes but does not make a pattern special.
                      ValidityCase{"a\\*b", K::Literal}, ValidityCase{"*.example.com", K::Valid},
                      ValidityCase{"a?c", K::Valid}, ValidityCase{"abc$", K::Valid},
                      ValidityCase{"^abc", K::Valid}, ValidityCase{"[a-z]x", K::Valid},
                      ValidityCase{"[^]", K::Valid}, ValidityCase{"[\\]]", K::Valid},
                      ValidityCase{"(a|b)", K::Valid}, ValidityCase{"(|www.)example.com", K::Valid},
                      ValidityCase{"(a||b)", K::Valid}, ValidityCase{"(a\\)|b)", K::Valid},
                      ValidityCase{"*.com~*.example.com", K::Valid},
                      ValidityCase{"(a~b|c)", K::Valid},
                      // Invalid forms.
                      ValidityCase{"(a)", K::Invalid}, ValidityCase{"()", K::Invalid},
                      ValidityCase{"(a|)", K::Invalid}, ValidityCase{"(a|b", K::Invalid},
                      ValidityCase{"(a\\|b)", K::Invalid}, ValidityCase{"[abc", K::Invalid},
                      ValidityCase{"[]", K::Invalid}, ValidityCase{"[a\\]", K::Invalid},
                      ValidityCase{"a)", K::Invalid}, ValidityCase{"a]", K::Invalid},
                      ValidityCase{"a~b~c", K::Invalid}, ValidityCase{"abc\\", K::Invalid},
                      // The first ')' would close the outer group, so nesting is refused.
                      ValidityCase{"((a|b)|c)", K::Invalid}));

TEST(ShellPatternValidity, NullPatternIsInvalid) {
    EXPECT_EQ(ValidateShellPattern(nullptr), K::Invalid);
}

struct MatchCase {
    const char* subject;
    const char* pattern;
    bool match;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << '"' << c.subject << "\" ~ \"" << c.pattern << '"';
}

class ShellPatternMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ShellPatternMatch, AnswersLikeAProxyScriptExpects) {
    const auto& c = GetParam();
    EXPECT_EQ(MatchShellPattern(c.subject, c.pattern), c.match) << c.subject << " ~ " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ShellPatternMatch,
    ::testing::Values(
        // A star before ".domain" wants at least that dot.
        MatchCase{"www.example.com", "*.example.com", true},
        MatchCase{"a.b.example.com", "*.example.com", true},
        MatchCase{"example.com", "*.example.com", false},
        MatchCase{"www.example.org", "*.example.com", false},
        // The main part compares with case, the exclusion without.
        MatchCase{"WWW.EXAMPLE.COM", "*.example.com", false},
        MatchCase{"intra.example.com", "*.example.com~intra.*", false},
        MatchCase{"INTRA.example.com", "*.example.com~intra.*", false},
        MatchCase{"www.example.com", "*.example.com~intra.*", true},
        // A '~' in front never splits; an escaped one is a plain character.
        MatchCase{"~abc", "~abc", true}, MatchCase{"a~b", "a\\~b", true},
        // '$' only at the end of the subject.
        MatchCase{"abc", "*c$", true}, MatchCase{"abcd", "*c$", false},
        MatchCase{"abc", "ab$c", false}, MatchCase{"abc", "abc$", true}, MatchCase{"", "$", true},
        MatchCase{"", "*$", true},
        // A star at the end takes an empty rest; a pattern that still needs characters aborts.
        MatchCase{"abc", "abc*", true}, MatchCase{"ab", "abc", false},
        MatchCase{"ab", "ab?", false}, MatchCase{"", "*", true}, MatchCase{"", "?", false},
        MatchCase{"abc", "a*b*c*", true}, MatchCase{"abc", "?b?", true},
        MatchCase{"abc", "a**c", true},
        // Bracket sets: ranges need one character on each side; other sets list characters.
        MatchCase{"m", "[a-z]", true}, MatchCase{"M", "[a-z]", false},
        MatchCase{"-", "[a-z]", false}, MatchCase{"5", "[0-9]", true},
        MatchCase{"x", "[^a-c]", true}, MatchCase{"b", "[^a-c]", false},
        MatchCase{"b", "[abc]", true}, MatchCase{"d", "[abc]", false},
        MatchCase{"-", "[a-bc]", true}, MatchCase{"^", "[^]", true},
        MatchCase{"host7", "host[0-9]", true},
        // Bracket sets keep case even in the exclusion.
        MatchCase{"Ax", "*x~[a-z]x", true}, MatchCase{"ax", "*x~[a-z]x", false},
        // Groups: the first alternative that matches, each followed by the rest.
        MatchCase{"www.example.com", "(www|ftp).example.com", true},
        MatchCase{"ftp.example.com", "(www|ftp).example.com", true},
        MatchCase{"mail.example.com", "(www|ftp).example.com", false},
        MatchCase{"example.com", "(|www.)example.com", true},
        MatchCase{"www.example.com", "(|www.)example.com", true},
        MatchCase{"a|b", "(a\\|b|c)", true}, MatchCase{"abxy", "ab(x|z)*", true},
        // Escapes make special characters plain.
        MatchCase{"a*b", "a\\*b", true}, MatchCase{"axb", "a\\*b", false},
        MatchCase{"a?", "a\\?", true},
        // Without special characters the whole subject compares with case.
        MatchCase{"Example.com", "example.com", false},
        MatchCase{"example.com", "example.com", true}));

TEST(ShellPatternMatch, CoreMatcherReportsAbortWhenSubjectRunsOut) {
    EXPECT_EQ(MatchShellPatternAt("ab", "abc", false), ShellMatch::Abort);
    EXPECT_EQ(MatchShellPatternAt("abd", "abc", false), ShellMatch::NoMatch);
    EXPECT_EQ(MatchShellPatternAt("ABC", "abc", true), ShellMatch::Match);
    EXPECT_EQ(MatchShellPatternAt("ABC", "abc", false), ShellMatch::NoMatch);
    EXPECT_EQ(MatchShellAlternatives("b.x", "(a|b).x", false), ShellMatch::Match);
    EXPECT_EQ(MatchShellAlternatives("", "(a|b)", false), ShellMatch::NoMatch);
}

TEST(ShellPatternMatch, InvalidArgumentsGiveNoMatch) {
    EXPECT_FALSE(MatchShellPattern(nullptr, "*"));
    EXPECT_FALSE(MatchShellPattern("a", nullptr));
    EXPECT_EQ(MatchShellPatternAt(nullptr, "*", false), ShellMatch::NoMatch);
    EXPECT_EQ(MatchShellAlternatives("a", "a|b)", false), ShellMatch::NoMatch);
    // Patterns that never went through the validity check must not read past their end.
    EXPECT_FALSE(MatchShellPattern("a", "[abc"));
    EXPECT_FALSE(MatchShellPattern("a", "(a|b"));
    EXPECT_FALSE(MatchShellPattern("a\\", "a\\"));
    EXPECT_FALSE(MatchShellPattern("a", "[a-"));
}

// Many stars or groups against a long subject must not search exponentially.
TEST(ShellPatternMatch, PathologicalPatternsFinishQuickly) {
    const std::string subject(4000, 'a');
    std::string stars;
    for (int i = 0; i < 40; ++i) stars += "*a";
    std::string groups;
    for (int i = 0; i < 40; ++i) groups += "(a|aa|)";

    const struct {
        std::string subject;
        std::string pattern;
        bool match;
    } cases[] = {
        {subject, stars + "*b", false},        {subject, stars + "*", true},
        {subject, stars + "$", true},          {subject.substr(0, 60) + "c", groups + "b", false},
        {subject.substr(0, 60), groups, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(MatchShellPattern(c.subject.c_str(), c.pattern.c_str()), c.match);
        // Worked out in polynomial steps, far inside the budget: an answer
        // that the budget cut short would be no answer at all.
        const std::size_t steps = ShellMatchStepsOfLastCall();
        EXPECT_GT(steps, 0u);
        EXPECT_LT(steps, kShellMatchStepBudget / 4);
    }
}

// Every group copies the rest of the pattern for its candidates; with thousands
// of groups that copying is what the budget has to stop.
TEST(ShellPatternMatch, LongPatternsOfManyGroupsStayBounded) {
    std::string pattern;
    std::string subject;
    for (int i = 0; i < 20000; ++i) {
        pattern += "(a|b)";
        subject += i % 2 ? "b" : "a";
    }
    ASSERT_EQ(ValidateShellPattern(pattern.c_str()), ShellPatternKind::Valid);
    EXPECT_FALSE(
        MatchShellPattern(subject.c_str(), pattern.c_str()));  // given up, not searched to the end
    // The budget stopped it: the work done is the budget and the last charge
    // that went past it (the rest of the pattern copied for both
    // alternatives), not a copy of the pattern for every group.
    const std::size_t steps = ShellMatchStepsOfLastCall();
    EXPECT_GT(steps, kShellMatchStepBudget / 2);
    EXPECT_LE(steps, kShellMatchStepBudget + 2 * pattern.size());
    // A few groups are matched for real.
    EXPECT_TRUE(MatchShellPattern("abba", "(a|b)(a|b)(a|b)(a|b)"));
    EXPECT_LT(ShellMatchStepsOfLastCall(), 1000u);
}

// Past the depth limit a match gives up instead of running the stack dry.
TEST(ShellPatternMatch, DeepPatternsGiveUpSafely) {
    std::string pattern;
    for (std::size_t i = 0; i < kShellMatchDepthLimit + 10; ++i) pattern += "?*";
    const std::string subject(kShellMatchDepthLimit + 20, 'x');
    EXPECT_FALSE(MatchShellPattern(subject.c_str(), pattern.c_str()));
    // Shallow enough, the same shape matches.
    EXPECT_TRUE(MatchShellPattern(subject.c_str(), "?*?*?*"));
}

}  // namespace
