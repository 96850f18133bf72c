#include <gtest/gtest.h>

#include "net/http/http_curl.h"
#include "net/http/url_check.h"

namespace {

struct CheckUrlCase {
    const char* input;
    bool verdict;
    const char* normalised;
};

void PrintTo(const CheckUrlCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class CheckUrlTable : public ::testing::TestWithParam<CheckUrlCase> {};

TEST_P(CheckUrlTable, GivesVerdictAndNormalForm) {
    const auto& c = GetParam();
    std::string url = c.input;
    EXPECT_EQ(CheckUrl(url), c.verdict) << c.input;
    EXPECT_EQ(url, c.normalised) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, CheckUrlTable,
    ::testing::Values(CheckUrlCase{"", false, ""},
                      CheckUrlCase{"http://example.com/a", true, "http://example.com/a"},
                      CheckUrlCase{"HTTPS://Example.com/A", true, "HTTPS://Example.com/A"},
                      CheckUrlCase{"file:///tmp/x", true, "file:///tmp/x"},
                      CheckUrlCase{"ftp://example.com/", false, "ftp://example.com/"},
                      // A host with a port looks like a scheme to the check.
                      CheckUrlCase{"example.com:8080/a", false, "example.com:8080/a"},
                      CheckUrlCase{"example.com/path/x", true, "http://example.com/path/x"},
                      CheckUrlCase{"//example.com/x", true, "http://example.com/x"},
                      CheckUrlCase{"/example.com/x", true, "http://example.com/x"},
                      CheckUrlCase{"   http://example.com/  ", true, "http://example.com/"},
                      CheckUrlCase{"http:\\\\host\\dir\\f.txt", true, "http://host/dir/f.txt"},
                      CheckUrlCase{"host\\dir", true, "http://host/dir"},
                      // Only blanks are trimmed, not tabs.
                      CheckUrlCase{"\thttp://a/", false, "\thttp://a/"},
                      CheckUrlCase{"httpx://a/", true, "httpx://a/"},
                      CheckUrlCase{"    ", true, "http://"}));

struct SchemeCase {
    const char* input;
    const char* scheme;
};

void PrintTo(const SchemeCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class GetUrlSchemeTable : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(GetUrlSchemeTable, GivesLowerCaseScheme) {
    EXPECT_EQ(GetUrlScheme(GetParam().input), GetParam().scheme) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(Urls, GetUrlSchemeTable,
                         ::testing::Values(SchemeCase{"", ""}, SchemeCase{"http://a/", "http://"},
                                           SchemeCase{"  HTTPS://a/", "https://"},
                                           SchemeCase{"File:///x", "file://"},
                                           SchemeCase{"example.com/x", ""},
                                           SchemeCase{":nothing", ""},
                                           SchemeCase{"host:8080", "host://"}));

TEST(TrimBlanks, RemovesOnlyBlanksAtBothEnds) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"   ", ""}, {"  a b  ", "a b"}, {"\ta\t", "\ta\t"}, {"x", "x"}};
    for (const auto& c : cases) {
        std::string s = c.in;
        TrimBlanks(s);
        EXPECT_EQ(s, c.out) << '"' << c.in << '"';
    }
}

TEST(UrlEncode, EncodesEveryByteButLettersAndDigits) {
    struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"abcXYZ019", "abcXYZ019"},
        {"a b", "a+b"},
        {"a&b=c", "a%26b%3Dc"},
        {"-_.~/?", "%2D%5F%2E%7E%2F%3F"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},
        {std::string("\x00\x7F\x80\xFF", 4), "%00%7F%80%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpCurl::UrlEncode(c.in), c.out) << c.in;
}

TEST(UrlEncode, EncodesLongInputWhole) {
    // Far past any fixed buffer: every byte must come out encoded.
    std::string in(5000, '&');
    in += "end";
    const std::string out = HttpCurl::UrlEncode(in);
    ASSERT_EQ(out.size(), 5000u * 3 + 3);
    EXPECT_EQ(out.substr(0, 6), "%26%26");
    EXPECT_EQ(out.substr(out.size() - 6), "%26end");
}

}  // namespace
