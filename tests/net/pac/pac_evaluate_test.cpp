/*
 * Runs small PAC scripts through EvaluatePacScript and checks the text it returns, or the error
 * and printed report when it fails. Tests share one fixture, which installs a resolver with set
 * answers before each test and clears it afterwards; Eval folds the result and the error into one
 * string so that a single comparison covers both outcomes. Larger groups are tables: a struct
 * holds one row, a TEST_P body builds or runs a script from it, and the instantiation supplies the
 * rows. The resolver and the clock are replaced through setters whose effect lasts beyond one
 * evaluation, so a test that changes the clock has to restore it itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "net/pac/pac_evaluate.h"
#include "net/pac/pac_host_lookup.h"
#include "net/pac/pac_limits.h"
#include "net/pac/pac_time.h"

namespace {

// Names the tests answer themselves; everything else does not resolve.
std::optional<std::string> TestResolver(const std::string& host) {
    // Built on the first call and only read afterwards. The match is exact, so a name in other
    // letter case, with a port, or written as an address is not found unless it is listed here.
    static const std::map<std::string, std::string> kHosts = {
        {"intranet", "10.1.2.3"},          {"intranet.example.com", "10.1.2.3"},
        {"www.example.com", "192.0.2.10"}, {"localhost", "127.0.0.1"},
        {"printer.lan", "192.168.5.20"},
    };
    auto it = kHosts.find(host);
    if (it == kHosts.end()) return std::nullopt;
    return it->second;
}

class PacEvaluate : public ::testing::Test {
protected:
    // Tests that count lookups install their own resolver in the body, which replaces this one.
    void SetUp() override { SetPacResolver(&TestResolver); }
    void TearDown() override {
        // A test may leave behind a resolver that refers to its own locals, as
        // RepeatedLookupsComeFromTheCache does with its counter. That resolver must not be called
        // once the body has returned, so it is dropped here.
        SetPacResolver(nullptr);
        SetPacTimeLimit(std::chrono::milliseconds(0));
    }

    // The answer of FindProxyForURL, or "error: <text>" when the evaluation fails.
    static std::string Eval(const std::string& url, const std::string& script) {
        std::string result;
        std::string error;
        // Empty input fails without touching error, so it would come out here as a bare "error: ".
        // Tests that care whether result or error was written call EvaluatePacScript directly.
        if (!EvaluatePacScript(url, script, result, error)) return "error: " + error;
        return result;
    }
};

TEST_F(PacEvaluate, ReturnsTheAnswerOfFindProxyForUrl) {
    EXPECT_EQ(Eval("http://www.example.com/x",
                   "function FindProxyForURL(url, host) { return 'PROXY p:8080; DIRECT'; }"),
              "PROXY p:8080; DIRECT");
    // An answer that is not a string is turned into its JavaScript text instead of failing: 42
    // gives "42", and a function that returns nothing gives "undefined".
    EXPECT_EQ(Eval("http://a/", "function FindProxyForURL(url, host) { return 42; }"), "42");
    EXPECT_EQ(Eval("http://a/", "function FindProxyForURL(url, host) { }"), "undefined");
}

TEST_F(PacEvaluate, EmptyInputsFailAndLeaveTheErrorAlone) {
    // Both strings start with a recognisable value, so a call that cleared or overwrote one of
    // them would show up below.
    std::string result = "r";
    std::string error = "before";
    EXPECT_FALSE(EvaluatePacScript("", "function FindProxyForURL(u, h) { return 'DIRECT'; }",
                                   result, error));
    EXPECT_FALSE(EvaluatePacScript("http://a/", "", result, error));
    EXPECT_EQ(error, "before");
    EXPECT_EQ(result, "r");
}

struct HostCase {
    const char* url;
    const char* expected;  // "url|host" as the script sees them
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside the
// struct. It makes a failing row show readable text; without it the struct's raw bytes would be
// printed.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.url; }

// The parameter is added in a derived class, so the fixture's setup and Eval are kept while
// PacEvaluate itself stays usable with TEST_F, where there is no parameter to read.
class PacEvaluateHost : public PacEvaluate, public ::testing::WithParamInterface<HostCase> {};

// The script hands back both of its arguments joined by a bar, so one comparison checks the URL
// and the host together.
TEST_P(PacEvaluateHost, PassesNormalisedUrlAndHost) {
    EXPECT_EQ(
        Eval(GetParam().url, "function FindProxyForURL(url, host) { return url + '|' + host; }"),
        GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, PacEvaluateHost,
    ::testing::Values(HostCase{"http://www.example.com:8080/a/b?c",
                               "http://www.example.com:8080/a/b?c|www.example.com:8080"},
                      HostCase{"https://user:pw@host.example",
                               "https://user:pw@host.example|user:pw@host.example"},
                      HostCase{"  www.example.com/x  ", "http://www.example.com/x|www.example.com"},
                      HostCase{"http:\\\\host\\dir", "http://host/dir|host"},
                      // No "://": there is no host to give.
                      HostCase{"mailto:someone", "mailto:someone|"},
                      // Outside input reaches the function as it is, whatever it holds.
                      HostCase{"http://a/\"+'x'+\"", "http://a/\"+'x'+\"|a"},
                      HostCase{"http://a/');}//", "http://a/');}//|a"},
                      HostCase{"http://a/\\\"\n", "http://a//\"\n|a"}));

// One expression per row, evaluated inside FindProxyForURL with the test resolver.
struct ExpressionCase {
    const char* expression;
    const char* value;
};

void PrintTo(const ExpressionCase& c, std::ostream* os) { *os << c.expression; }

class PacFunctionTable : public PacEvaluate,
                         public ::testing::WithParamInterface<ExpressionCase> {};

// String() converts inside the script, so a boolean or null is compared as text such as "true" or
// "null". It uses only its first argument, so a row with several values has to join them in an
// array, and one with a comma operator needs its own parentheses.
TEST_P(PacFunctionTable, GivesValue) {
    const std::string script = std::string("function FindProxyForURL(url, host) { return String(") +
                               GetParam().expression + "); }";
    EXPECT_EQ(Eval("http://www.example.com/", script), GetParam().value) << GetParam().expression;
}

INSTANTIATE_TEST_SUITE_P(
    Functions, PacFunctionTable,
    ::testing::Values(
        ExpressionCase{"isPlainHostName('intranet')", "true"},
        ExpressionCase{"isPlainHostName('a.b')", "false"},
        ExpressionCase{"isPlainHostName(5)", "false"}, ExpressionCase{"isPlainHostName()", "false"},
        ExpressionCase{"dnsDomainLevels('a.b.c')", "2"},
        ExpressionCase{"dnsDomainLevels('abc')", "0"}, ExpressionCase{"dnsDomainLevels()", "0"},
        ExpressionCase{"dnsDomainIs('www.Example.COM', '.example.com')", "true"},
        ExpressionCase{"dnsDomainIs('wwwexample.com', 'example.com')", "true"},
        ExpressionCase{"dnsDomainIs('com', '.example.com')", "false"},
        ExpressionCase{"dnsDomainIs('a')", "false"},
        ExpressionCase{"localHostOrDomainIs('WWW', 'www.example.com')", "true"},
        ExpressionCase{"localHostOrDomainIs('ww', 'www.example.com')", "false"},
        ExpressionCase{"localHostOrDomainIs('wwww', 'www.example.com')", "false"},
        ExpressionCase{"localHostOrDomainIs('www.example.com', 'WWW.example.com')", "true"},
        ExpressionCase{"localHostOrDomainIs('www.example.org', 'www.example.com')", "false"},
        ExpressionCase{"localHostOrDomainIs('www', 'www')", "true"},
        ExpressionCase{"isResolvable('intranet')", "true"},
        ExpressionCase{"isResolvable('nowhere.test')", "false"},
        // Addresses are not looked up by dnsResolve, but isResolvable asks afresh.
        ExpressionCase{"isResolvable('10.0.0.1')", "false"},
        ExpressionCase{"dnsResolve('10.0.0.1')", "10.0.0.1"},
        ExpressionCase{"dnsResolve('www.example.com')", "192.0.2.10"},
        ExpressionCase{"dnsResolve('')", ""}, ExpressionCase{"dnsResolve('nowhere.test')", "null"},
        ExpressionCase{"dnsResolve(1)", "null"},
        ExpressionCase{"isInNet('intranet', '10.0.0.0', '255.0.0.0')", "true"},
        ExpressionCase{"isInNet('www.example.com', '10.0.0.0', '255.0.0.0')", "false"},
        ExpressionCase{"isInNet('nowhere.test', '0.0.0.0', '0.0.0.0')", "false"},
        ExpressionCase{"isInNet('192.168.5.20', '192.168.0.0', '255.255.0.0')", "true"},
        ExpressionCase{"isInNet('192.168.5.20', '192.168.4.0', '255.255.255.0')", "false"},
        ExpressionCase{"isInNet('192.168.5.20', '192.168.0.0')", "false"},
        ExpressionCase{"shExpMatch('www.example.com', '*.example.com')", "true"},
        ExpressionCase{"shExpMatch('example.com', '*.example.com')", "false"},
        ExpressionCase{"shExpMatch('a.example.com', '(a|b).example.com')", "true"},
        ExpressionCase{"shExpMatch('a', '(a)')", "false"},
        ExpressionCase{"shExpMatch('a')", "false"},
        ExpressionCase{"regExpMatch('www.example.com', '*.example.*')", "true"},
        ExpressionCase{"regExpMatch('www.example.com', '.*example.*')", "false"},
        // Standard classes are there, named or enumerated.
        ExpressionCase{
            "[typeof Math, typeof JSON, typeof Date, typeof Array.isArray, /a+/.test('caab'),"
            " Object.getOwnPropertyNames(this).indexOf('Number') >= 0].join()",
            "object,object,function,function,true,true"},
        // The PAC functions are the global's own, not enumerable; one deleted stays deleted.
        ExpressionCase{
            "['shExpMatch' in this, this.hasOwnProperty('isInNet'), Object.keys(this).indexOf('dnsResolve'),"
            " Object.getOwnPropertyNames(this).filter(function (n) {"
            " return n == 'dnsResolve' || n == 'myIpAddress' || n == 'isInNet'; }).sort().join('+')].join()",
            "true,true,-1,dnsResolve+isInNet+myIpAddress"},
        ExpressionCase{"(delete shExpMatch, [typeof shExpMatch, 'shExpMatch' in this,"
                       " Object.getOwnPropertyNames(this).indexOf('shExpMatch')].join())",
                       "undefined,false,-1"},
        ExpressionCase{
            "[weekdayRange.length, dateRange.length, timeRange.length, isPlainHostName.length,"
            " dnsDomainLevels.length, dnsDomainIs.length, localHostOrDomainIs.length,"
            " isResolvable.length, dnsResolve.length, isInNet.length, myIpAddress.length,"
            " regExpMatch.length, shExpMatch.length].join()",
            "3,7,7,1,1,2,2,1,1,3,0,2,2"}));

// The local address is settled once per process; SetPacResolver starts it afresh.
TEST_F(PacEvaluate, MyIpAddressResolvesTheHostNameOnce) {
    char name[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte still ends the string if
    // the name is cut short.
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    // Only the first label is expected to be looked up. Without a dot, find returns npos and
    // substr keeps the whole name.
    const std::string local = std::string(name).substr(0, std::string(name).find('.'));
    std::atomic<int> lookups{0};
    // The return type is spelled out because the branches return a nullopt and a string literal,
    // from which no common type can be deduced. Other names get no answer, so asking for the full
    // host name would give "null" instead of the address.
    SetPacResolver([&](const std::string& host) -> std::optional<std::string> {
        if (host != local) return std::nullopt;
        ++lookups;
        return "10.9.8.7";
    });
    const std::string script =
        "function FindProxyForURL(u, h) { return myIpAddress() + ' ' + myIpAddress(); }";
    EXPECT_EQ(Eval("http://a/", script), "10.9.8.7 10.9.8.7");
    EXPECT_EQ(Eval("http://a/", script), "10.9.8.7 10.9.8.7");
    // Four calls in two evaluations lead to one lookup, so the address is kept between evaluations
    // and not just within one.
    EXPECT_EQ(lookups.load(), 1);

    SetPacResolver([](const std::string&) { return std::optional<std::string>(); });
    EXPECT_EQ(Eval("http://a/", script), "null null");
}

// A script that asks about the same host several times looks it up once.
TEST_F(PacEvaluate, RepeatedLookupsComeFromTheCache) {
    std::atomic<int> lookups{0};
    // Lookups of every host are counted, so an extra one for the URL's own host would fail the
    // test too.
    SetPacResolver([&](const std::string& host) {
        ++lookups;
        return TestResolver(host);
    });
    EXPECT_EQ(Eval("http://a/",
                   "function FindProxyForURL(u, h) {"
                   "  return [dnsResolve('intranet'), isInNet('intranet', '10.0.0.0', '255.0.0.0'),"
                   "          dnsResolve('intranet')].join(); }"),
              "10.1.2.3,true,10.1.2.3");
    // isInNet shares the cached answer with dnsResolve: three uses of 'intranet', one lookup.
    EXPECT_EQ(lookups.load(), 1);
}

TEST_F(PacEvaluate, TimeConditionsReadTheReplaceableClock) {
    // Static storage lets the lambda below read the value without a capture.
    static std::atomic<std::int64_t> now{0};
    now = 1772452800;  // Monday 2026-03-02 12:00:00 UTC
    const PacClockFn previous = SetPacClock([] { return now.load(); });
    const std::string script =
        "function FindProxyForURL(u, h) {"
        "  return [weekdayRange('MON', 'FRI', 'GMT'), timeRange(12, 13, 'GMT'), timeRange(13, 14, 'GMT'),"
        "          dateRange(2, 'MAR', 2026, 'GMT'), dateRange('DEC', 'JAN', 'GMT')].join(); }";
    EXPECT_EQ(Eval("http://a/", script), "true,true,false,true,false");
    // Five days and one hour later it is 2026-03-07, 13:00. timeRange(12, 13) is now false and
    // timeRange(13, 14) true, so the end hour is excluded when only hours are given. The range
    // from DEC to JAN wraps round the year's end and leaves March out both times.
    now = 1772452800 + 5 * 86400 + 3600;  // Saturday 13:00
    EXPECT_EQ(Eval("http://a/", script), "false,false,true,false,false");
    // TearDown does not restore the clock. The checks above are EXPECTs, which carry on after a
    // failure, so this line is still reached.
    SetPacClock(previous);
}

TEST_F(PacEvaluate, ScriptEndingInALineCommentStillAnswers) {
    // The call of FindProxyForURL must start on a new line after the script; on the same line it
    // would become part of the trailing comment.
    EXPECT_EQ(Eval("http://a/", "function FindProxyForURL(u, h) { return 'DIRECT'; } // the end"),
              "DIRECT");
    // A new line does not end a block comment, so this script stays unfinished and fails as a
    // syntax error.
    EXPECT_EQ(Eval("http://a/", "function FindProxyForURL(u, h) { return 'DIRECT'; } /* open"),
              "error: Evaluate JS script error");
}

// Scripts saved in a single-byte encoding run as well; texts travel as UTF-8.
TEST_F(PacEvaluate, NonAsciiScriptsAndUrls) {
    // A lone E9 byte is not valid UTF-8, so the script is read as one character per byte. The
    // answer comes back as UTF-8, where that character takes the two bytes C3 A9.
    EXPECT_EQ(
        Eval("http://a/", "// caf\xe9\nfunction FindProxyForURL(u, h) { return 'PROXY \xe9:1'; }"),
        "PROXY \xc3\xa9:1");
    // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
    // of "cher" is one. The length of 14 counts characters; the host has 15 bytes.
    EXPECT_EQ(Eval("http://b\xc3\xbc"
                   "cher.example/",
                   "function FindProxyForURL(u, h) { return h + ' ' + h.length; }"),
              "b\xc3\xbc"
              "cher.example 14");
}

// Bytes that are not UTF-8 as the standard defines it (an encoded surrogate, a
// value past U+10FFFF, overlong forms) reach the script one character per byte,
// and the script's answer is used.
TEST_F(PacEvaluate, UrlBytesThatAreNotUtf8ReachTheScriptAsLatin1) {
    // The answer lists the host's character codes in hex, which shows how the bytes were decoded
    // without sending them back through another conversion.
    const std::string script =
        "function FindProxyForURL(u, h) {"
        "  var codes = [];"
        "  for (var i = 0; i < h.length; i++) codes.push(h.charCodeAt(i).toString(16));"
        "  return 'PROXY p:1 ' + codes.join(' '); }";
    // A lenient decoder would turn C0 AF into the single code 2f, whereas the row expects c0 and
    // af separately. The last row is the counterpart: C3 BC is valid and must arrive as the one
    // character fc, not as two.
    const struct {
        const char* host;
        const char* codes;
    } cases[] = {
        {"a\xED\xA0\x80", "61 ed a0 80"},         // U+D800, a surrogate
        {"a\xF4\x90\x80\x80", "61 f4 90 80 80"},  // past U+10FFFF
        {"a\xC0\xAF", "61 c0 af"},                // "/" in two bytes
        {"a\xE0\x80\xAF", "61 e0 80 af"},         // "/" in three bytes
        {"a\xC3\xBC", "61 fc"},                   // valid UTF-8 stays UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(std::string("http://") + c.host + "/", script),
                  std::string("PROXY p:1 ") + c.codes)
            << c.codes;
    }
}

// Every evaluation runs on a global of its own, on the same thread's engine and
// with the same compiled script: what one script changes, the next never sees.
TEST_F(PacEvaluate, NothingOfOneEvaluationReachesTheNext) {
    // On a fresh global this answers run:1. A value left by an earlier run would be counted on and
    // give run:2.
    const std::string counter =
        "var runs = (typeof runs == 'number' ? runs : 0) + 1;"
        "function FindProxyForURL(u, h) { return 'PROXY run:' + runs; }";
    const std::string changer =
        "shExpMatch = function () { return true; };"
        "String.prototype.indexOf = function () { return 42; };"
        "Object.prototype.leaked = 'yes';"
        "Math.leaked = 1;"
        "function FindProxyForURL(u, h) { return String(shExpMatch(h, 'x')); }";
    // join() writes undefined elements as nothing, hence the two empty places for the leaked
    // properties, while typeof gives the word "undefined".
    const std::string reader =
        "function FindProxyForURL(u, h) {"
        "  return [shExpMatch(h, 'x'), 'abc'.indexOf('c'), ({}).leaked, Math.leaked,"
        "          typeof runs, typeof changed].join(); }";
    // More than one round is needed: "changed" is set by the last evaluation of a round, so only
    // the reader of the following round can notice it.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Eval("http://a/", counter), "PROXY run:1");
        EXPECT_EQ(Eval("http://a/", changer), "true");
        EXPECT_EQ(Eval("http://a/", reader), "false,2,,,undefined,undefined");
        // Shows that the counter does pick up an existing value when there is one, 7 + 1 = 8;
        // otherwise the run:1 results would prove little.
        EXPECT_EQ(Eval("http://a/", "var changed = 1; globalThis.runs = 7;" + counter),
                  "PROXY run:8");
    }
    // On another thread as well, whose engine is its own.
    std::string onOtherThread;
    // join() returns only after the thread has finished, so the string can be read below without a
    // lock.
    std::thread([&] { onOtherThread = Eval("http://a/", reader); }).join();
    EXPECT_EQ(onOtherThread, "false,2,,,undefined,undefined");
}

// What one evaluation leaves behind (a global it writes, a PAC function or a
// built-in it replaces, removes or pins, state the engine keeps per global such
// as the last regular expression match) against what the next script reads.
struct LeftoverCase {
    const char* name;
    const char* top;     // run at the writing script's top level
    const char* call;    // run in its FindProxyForURL
    const char* reader;  // the expression the next script's FindProxyForURL answers
    const char* fresh;   // its value on a fresh global
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

class PacLeftover : public PacEvaluate, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(PacLeftover, NextEvaluationSeesAFreshGlobal) {
    const LeftoverCase& c = GetParam();
    const std::string writer = std::string(c.top) + ";\nfunction FindProxyForURL(u, h) {\n" +
                               c.call + ";\nreturn 'PROXY written:1'; }";
    const std::string reader =
        std::string("function FindProxyForURL(u, h) { return String(") + c.reader + "); }";
    // Checks the expected value before any writer of this row has run. If the expression itself is
    // wrong, the test stops here instead of blaming a leftover.
    ASSERT_EQ(Eval("http://a/", reader), c.fresh);
    for (int round = 0; round < 2; ++round) {
        // The answer also proves that the writer ran to its end. Its URL contains "secret", so the
        // regular expression row really matches and leaves a capture that the reader could see.
        EXPECT_EQ(Eval("http://secret.example/", writer), "PROXY written:1");
        EXPECT_EQ(Eval("http://a/", reader), c.fresh) << "round " << round;
    }
}

// Some rows leave a state that tidying up a shared global could not undo. A top-level let is not a
// property of the global object, so deleting properties would miss it. The pinned function is
// neither writable nor configurable, so it can be neither reassigned nor deleted. An object closed
// by preventExtensions cannot be opened again, and adding to it here would silently do nothing,
// giving "undefined" instead of "1".
INSTANTIATE_TEST_SUITE_P(
    Scripts, PacLeftover,
    ::testing::Values(
        LeftoverCase{"undeclared global", "", "written = 'yes'", "typeof written", "undefined"},
        LeftoverCase{"global through this", "this.written = 'yes'", "", "typeof written",
                     "undefined"},
        LeftoverCase{"lexical declaration", "let lexical = 1", "lexical = 2", "typeof lexical",
                     "undefined"},
        LeftoverCase{"PAC function replaced", "isInNet = function () { return true; }", "",
                     "isInNet('10.1.2.3', '192.168.0.0', '255.255.0.0')", "false"},
        LeftoverCase{"PAC function deleted", "", "delete dnsDomainIs",
                     "dnsDomainIs('www.example.com', '.example.com')", "true"},
        LeftoverCase{
            "PAC function pinned",
            "Object.defineProperty(this, 'isPlainHostName', {value: function () { return 'pinned'; },"
            " writable: false, configurable: false})",
            "", "isPlainHostName('intranet')", "true"},
        LeftoverCase{"built-in method replaced",
                     "Array.prototype.join = function () { return 'replaced'; }", "",
                     "[1, 2].join('-')", "1-2"},
        LeftoverCase{"prototype closed", "", "Object.preventExtensions(Object.prototype)",
                     "(Object.prototype.added = 1, ({}).added)", "1"},
        LeftoverCase{"last match of a regular expression", "", "/(secret)/.test(u)", "RegExp.$1",
                     ""}));

TEST_F(PacEvaluate, FunctionDeclaredInAnyFormIsFound) {
    // A top-level let creates no property on the global object, so the function has to be found by
    // name as a script would refer to it, not by reading a property.
    EXPECT_EQ(Eval("http://a/", "let FindProxyForURL = (u, h) => 'PROXY let:1';"), "PROXY let:1");
    EXPECT_EQ(Eval("http://a/", "var FindProxyForURL = function(u, h) { return 'PROXY var:1'; };"),
              "PROXY var:1");
}

struct FailureCase {
    const char* name;
    const char* script;
    const char* printed;  // part of what the reporter prints
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PacScriptFailure : public PacEvaluate, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PacScriptFailure, GivesEvaluateErrorAndPrintsTheReport) {
    ::testing::internal::CaptureStdout();
    std::string result = "kept";
    std::string error;
    // EXPECT rather than ASSERT: leaving the test here would skip the call below that ends the
    // capture of standard output.
    EXPECT_FALSE(EvaluatePacScript("http://a/", GetParam().script, result, error));
    // The capture ends before the remaining checks, so that their failure messages reach the real
    // output.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "Evaluate JS script error");
    EXPECT_EQ(result, "kept");
    EXPECT_NE(printed.find("JS Error: "), std::string::npos) << printed;
    EXPECT_NE(printed.find(GetParam().printed), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PacScriptFailure,
    ::testing::Values(FailureCase{"syntax", "function FindProxyForURL(u, h) {\n return 'DIRECT';\n",
                                  "File: script:"},
                      FailureCase{"syntax line",
                                  "\n\nfunction FindProxyForURL(u, h) { return ; ; }}",
                                  "File: script:3\n"},
                      FailureCase{"missing function", "var x = 1;\n",
                                  "FindProxyForURL is not defined\nFile: script:3\n"},
                      FailureCase{"not a function", "var FindProxyForURL = 5;", "File: script:2\n"},
                      FailureCase{"exception",
                                  "function FindProxyForURL(u, h) { throw new Error('boom'); }",
                                  "boom"},
                      FailureCase{"exception at load", "null.x;", "File: script:1\n"}));

}  // namespace
