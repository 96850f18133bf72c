// Our evaluator against a well-known PAC evaluator (pacparser) on the same
// scripts and URLs. Wherever our rules deliberately differ from that evaluator,
// the case is listed below with the rule that makes the difference; every other
// case must give the same answer. A listed difference that no longer differs
// fails as well, so the list stays true.
//
// No case needs the network: host look-ups are made only of dotted addresses,
// "localhost" and this machine's own name. Our side answers those through the
// test resolver; pacparser resolves "localhost" and dotted addresses itself and
// is told our local address with pacparser_setmyip.
//
// Time conditions: pacparser reads the real clock, so those cases are built at
// run time around the present moment, both evaluators run within the same
// second, and the run waits for the next minute when less than twenty seconds are left of this one.

#include <gtest/gtest.h>
#include <pacparser.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/pac/pac_evaluate.h"
#include "net/pac/pac_host_lookup.h"

namespace {

constexpr const char* kLocalAddress = "10.20.30.40";

std::string LocalHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    const std::string host(name);
    return host.substr(0, host.find('.'));
}

std::optional<std::string> CompareResolver(const std::string& host) {
    if (host == "localhost") return "127.0.0.1";
    if (!host.empty() && host == LocalHostName()) return kLocalAddress;
    if (!host.empty() && host.find_first_not_of("0123456789.") == std::string::npos) return host;
    return std::nullopt;
}

#if defined(__SANITIZE_ADDRESS__)
using LeakCheckPause = __lsan::ScopedDisabler;
#else
struct LeakCheckPause {};
#endif

int QuietPrinter(const char*, va_list) { return 0; }

// The host as both evaluators get it: after "://" up to the next "/".
std::string HostOf(const std::string& url) {
    const auto start = url.find("://") + 3;
    const auto slash = url.find('/', start);
    return url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
}

std::string Ours(const std::string& script, const std::string& url) {
    std::string result;
    std::string error;
    if (!EvaluatePacScript(url, script, result, error)) return "<error>";
    return result;
}

// One pacparser session per script, since it keeps one script at a time.
std::vector<std::string> Reference(const std::string& script,
                                   const std::vector<std::string>& urls) {
    // pacparser keeps some of its working copies for good; they are its own and
    // not what these tests look for.
    [[maybe_unused]] const LeakCheckPause pause;
    std::vector<std::string> answers;
    pacparser_set_error_printer(&QuietPrinter);
    if (!pacparser_init()) return std::vector<std::string>(urls.size(), "<no engine>");
    pacparser_setmyip(kLocalAddress);
    const bool parsed = pacparser_parse_pac_string(script.c_str()) != 0;
    for (const auto& url : urls) {
        const char* answer =
            parsed ? pacparser_find_proxy(url.c_str(), HostOf(url).c_str()) : nullptr;
        answers.push_back(answer ? answer : "<error>");
    }
    pacparser_cleanup();
    return answers;
}

class PacCompare : public ::testing::Test {
protected:
    void SetUp() override { SetPacResolver(&CompareResolver); }
    void TearDown() override { SetPacResolver(nullptr); }
};

// ---------------------------------------------------------------------------
// Whole scripts over a set of URLs: these must all agree.

const std::vector<std::string> kUrls = {
    "http://www.example.com/index.html",
    "https://secure.example.com/login?next=/home",
    "http://intranet/",
    "http://wiki.intranet.example/page",
    "http://www.example.org/",
    "http://www.example.org:81/Mixed",
    "http://a.b.c.example.net/x",
    "http://10.1.2.3/",
    "http://192.168.1.5:8080/admin",
    "http://8.8.8.8/dns",
    "http://127.0.0.1/",
    "http://localhost/",
    "ftp://files.example.com/pub/file.iso",
    "http://host.example.com:8443",
};

struct ScriptCase {
    const char* name;
    const char* script;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class PacCompareScripts : public PacCompare, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(PacCompareScripts, SameAnswersForEveryUrl) {
    const std::vector<std::string> reference = Reference(GetParam().script, kUrls);
    for (std::size_t i = 0; i < kUrls.size(); ++i) {
        EXPECT_EQ(Ours(GetParam().script, kUrls[i]), reference[i])
            << GetParam().name << " for " << kUrls[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, PacCompareScripts,
    ::testing::Values(
        ScriptCase{
            "host and domain rules",
            "function FindProxyForURL(url, host) {\n"
            "  if (isPlainHostName(host) || dnsDomainIs(host, '.intranet.example')) return 'DIRECT';\n"
            "  if (shExpMatch(url, 'https:*')) return 'PROXY secure.example.com:8443';\n"
            "  if (shExpMatch(host, '*.example.com')) return 'PROXY proxy1.example.com:8080; DIRECT';\n"
            "  if (localHostOrDomainIs(host, 'www.example.org')) return 'PROXY special:3128';\n"
            "  if (dnsDomainLevels(host) > 2) return 'PROXY deep:' + dnsDomainLevels(host);\n"
            "  return 'PROXY default:8080; SOCKS socks:1080';\n"
            "}\n"},
        ScriptCase{
            "networks",
            "function FindProxyForURL(url, host) {\n"
            "  var h = host.split(':')[0];\n"
            "  if (/^[0-9.]+$/.test(h)) {\n"
            "    if (isInNet(h, '10.0.0.0', '255.0.0.0') || isInNet(h, '192.168.0.0', '255.255.0.0'))\n"
            "      return 'DIRECT';\n"
            "    if (isInNet(h, '127.0.0.0', '255.0.0.0')) return 'DIRECT; PROXY loop:1';\n"
            "    return 'PROXY public:8080 ' + dnsResolve(h);\n"
            "  }\n"
            "  if (h == 'localhost' && isInNet(dnsResolve(h), '127.0.0.0', '255.0.0.0')) return 'DIRECT local';\n"
            "  if (isResolvable('localhost') && isInNet(myIpAddress(), '10.20.0.0', '255.255.0.0'))\n"
            "    return 'PROXY office:8080';\n"
            "  return 'PROXY named:8080';\n"
            "}\n"},
        ScriptCase{"patterns",
                   "function FindProxyForURL(url, host) {\n"
                   "  if (shExpMatch(url, '*/admin*')) return 'PROXY admin:1';\n"
                   "  if (shExpMatch(host, '*.*.*.example.*')) return 'PROXY four:1';\n"
                   "  if (shExpMatch(url, 'http://www.example.c?m/*')) return 'PROXY three:1';\n"
                   "  if (shExpMatch(host, '*example*')) return 'PROXY some:1';\n"
                   "  return 'DIRECT';\n"
                   "}\n"},
        ScriptCase{
            "ends in a line comment",
            "function FindProxyForURL(url, host) { return 'PROXY c:1; ' + host.length; } // last line"},
        ScriptCase{
            "standard classes and helpers",
            "var table = {'www.example.com': 'PROXY w:1'};\n"
            "function pick(host) { return table[host] || null; }\n"
            "function FindProxyForURL(url, host) {\n"
            "  var p = pick(host);\n"
            "  if (p) return p;\n"
            "  if (url.substring(0, 4) == 'ftp:') return 'PROXY ftp:21';\n"
            "  return ['PROXY', host.toLowerCase().replace(/[^a-z]/g, '') + ':80'].join(' ');\n"
            "}\n"}));

// ---------------------------------------------------------------------------
// Single expressions: they agree unless a rule is given.

struct ExpressionCase {
    std::string expression;
    std::string rule;  // empty: both must agree; otherwise why ours differs
    std::string ours;  // our answer, where a difference is listed
};

std::string Wrap(const std::string& expression) {
    return "function FindProxyForURL(url, host) { return String(" + expression + "); }";
}

void CompareExpressions(const std::vector<ExpressionCase>& cases) {
    for (const auto& c : cases) {
        const std::string script = Wrap(c.expression);
        const std::string url = "http://www.example.com/";
        const std::string reference = Reference(script, {url})[0];
        const std::string ours = Ours(script, url);
        if (c.rule.empty()) {
            EXPECT_EQ(ours, reference) << c.expression;
        } else {
            EXPECT_NE(ours, reference) << c.expression << " is listed as a difference (" << c.rule
                                       << ") but both answer " << ours;
            EXPECT_EQ(ours, c.ours) << c.expression;
        }
    }
}

TEST_F(PacCompare, FunctionsGiveTheSameValues) {
    CompareExpressions({
        {"isPlainHostName('www')", "", ""},
        {"isPlainHostName('www.example.com')", "", ""},
        {"dnsDomainLevels('www.example.com')", "", ""},
        {"dnsDomainLevels('www')", "", ""},
        {"dnsDomainIs('www.example.com', '.example.com')", "", ""},
        {"dnsDomainIs('www.example.com', '.example.org')", "", ""},
        {"dnsDomainIs('example.com', '.example.com')", "", ""},
        {"localHostOrDomainIs('www', 'www.example.com')", "", ""},
        {"localHostOrDomainIs('www.example.com', 'www.example.com')", "", ""},
        {"localHostOrDomainIs('www.other.com', 'www.example.com')", "", ""},
        {"localHostOrDomainIs('ww', 'www.example.com')", "", ""},
        {"isResolvable('localhost')", "", ""},
        {"dnsResolve('localhost')", "", ""},
        {"dnsResolve('10.1.2.3')", "", ""},
        {"myIpAddress()", "", ""},
        {"isInNet('10.1.2.3', '10.0.0.0', '255.0.0.0')", "", ""},
        {"isInNet('10.1.2.3', '10.1.3.0', '255.255.255.0')", "", ""},
        {"isInNet('localhost', '127.0.0.0', '255.0.0.0')", "", ""},
        {"isInNet(myIpAddress(), '10.20.0.0', '255.255.0.0')", "", ""},
        {"shExpMatch('www.example.com', '*.example.com')", "", ""},
        {"shExpMatch('example.com', '*.example.com')", "", ""},
        {"shExpMatch('WWW.EXAMPLE.COM', '*.example.com')", "", ""},
        {"shExpMatch('http://www.example.com/a/b.html', '*/a/*')", "", ""},
        {"shExpMatch('www.example.com', 'www.*.com')", "", ""},
        {"shExpMatch('abc', 'a?c')", "", ""},
        {"shExpMatch('abc', 'a?')", "", ""},
        {"shExpMatch('a.example.com', '(a|b).example.com')", "", ""},
        {"shExpMatch('x.example.com', '*.example.com~x.*')", "", ""},
        {"shExpMatch('X.example.com', '*.example.com~x.*')", "", ""},
        {"shExpMatch('host7', 'host[0-9]')", "", ""},
        {"shExpMatch('http://www.example.com/?q=a.b', '*?q=a.b')", "", ""},
        // Deliberate differences.
        {"shExpMatch('a*b', 'a\\\\*b')", "a backslash makes the next pattern character plain",
         "true"},
        {"shExpMatch('ab', 'a[b-c]')", "", ""},
        {"regExpMatch('www.example.com', '*.example.com')",
         "regExpMatch is defined, with the same shell expressions as shExpMatch", "true"},
        {"dnsDomainIs('www.EXAMPLE.com', '.example.com')",
         "dnsDomainIs compares without ASCII letter case", "true"},
        {"localHostOrDomainIs('WWW', 'www.example.com')",
         "localHostOrDomainIs compares without ASCII letter case", "true"},
        {"localHostOrDomainIs('www.EXAMPLE.com', 'www.example.com')",
         "localHostOrDomainIs compares without ASCII letter case", "true"},
    });
}

// ---------------------------------------------------------------------------
// Time conditions around the present moment.

const char* const kDays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string Q(const char* text) { return std::string("'") + text + "'"; }
std::string Lower(const char* text) {
    std::string quoted = Q(text);
    for (auto& c : quoted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return quoted;
}
std::string N(int number) { return std::to_string(number); }

TEST_F(PacCompare, TimeConditionsAroundNow) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (local.tm_sec >= 40) {
        std::this_thread::sleep_for(std::chrono::seconds(62 - local.tm_sec));
        now = std::time(nullptr);
        localtime_r(&now, &local);
    }
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int wd = local.tm_wday, h = local.tm_hour, m = local.tm_min, d = local.tm_mday,
              mon = local.tm_mon;
    const int y = local.tm_year + 1900;
    const int minuteNow = h * 60 + m;
    const auto hm = [](int minutes) { return N(minutes / 60) + ", " + N(minutes % 60); };

    std::vector<ExpressionCase> cases = {
        {"weekdayRange(" + Q(kDays[wd]) + ")", "", ""},
        {"weekdayRange(" + Q(kDays[(wd + 1) % 7]) + ")", "", ""},
        {"weekdayRange(" + Q(kDays[(wd + 1) % 7]) + ", " + Q(kDays[(wd + 6) % 7]) + ")", "", ""},
        {"weekdayRange(" + Q(kDays[utc.tm_wday]) + ", 'GMT')", "", ""},
        {"weekdayRange(" + Q(kDays[(wd + 6) % 7]) + ", 'XYZ')", "", ""},
        {"weekdayRange('XYZ', " + Q(kDays[(wd + 1) % 7]) + ")", "", ""},
        {"timeRange(" + N(h) + ")", "", ""},
        {"timeRange(" + N((h + 1) % 24) + ")", "", ""},
        {"timeRange(" + N(h) + ", " + N(h + 1) + ")", "", ""},
        {"timeRange(" + N(utc.tm_hour) + ", 'GMT')", "", ""},
        {"dateRange(" + N(d) + ")", "", ""},
        {"dateRange(" + Q(kMonths[mon]) + ")", "", ""},
        {"dateRange(" + Q(kMonths[(mon + 1) % 12]) + ")", "", ""},
        {"dateRange(" + N(y) + ")", "", ""},
        {"dateRange(" + N(y + 1) + ")", "", ""},
        {"dateRange(" + N(d) + ", " + Q(kMonths[mon]) + ", " + N(y) + ")", "", ""},
        {"dateRange(" + N(y - 1) + ", " + N(y + 1) + ")", "", ""},
        {"dateRange(" + N(utc.tm_mday) + ", 'GMT')", "", ""},
        // Deliberate differences.
        {"weekdayRange(" + Lower(kDays[wd]) + ")",
         "weekday names compare without ASCII letter case", "true"},
        {"dateRange(" + Lower(kMonths[mon]) + ")", "month names compare without ASCII letter case",
         "true"},
        {"timeRange(" + N(utc.tm_hour) + ", 'gmt')", "\"GMT\" is recognised in any letter case",
         "true"},
    };
    // Ranges start a minute early: pacparser builds its start from a second reading
    // of the clock, so a start at the present minute depends on the milliseconds.
    if (minuteNow > 0 && minuteNow < 24 * 60 - 2) {
        const int start = minuteNow - 1, end = minuteNow + 2;
        cases.push_back({"timeRange(" + hm(start) + ", " + hm(end) + ")", "", ""});
        cases.push_back({"timeRange(" + hm(start) + ", 0, " + hm(end) + ", 59)", "", ""});
        cases.push_back({"timeRange(" + hm(start - 1) + ", " + hm(start) + ")", "", ""});
    }
    // The end minute of a four-number timeRange is excluded.
    if (minuteNow > 0) {
        cases.push_back({"timeRange(" + hm(minuteNow - 1) + ", " + hm(minuteNow) + ")",
                         "the end of a timeRange is excluded, to the minute", "false"});
    }
    // A weekday range whose start lies after its end wraps over the week end (from
    // yesterday to tomorrow does on Saturdays and Sundays).
    const int yesterday = (wd + 6) % 7, tomorrow = (wd + 1) % 7;
    cases.push_back({"weekdayRange(" + Q(kDays[yesterday]) + ", " + Q(kDays[tomorrow]) + ")",
                     yesterday > tomorrow ? "a range of weekdays wraps over the week end" : "",
                     "true"});
    // A month range whose start lies after its end wraps over the year end.
    const int before = (mon + 11) % 12, after = (mon + 1) % 12;
    cases.push_back(
        {"dateRange(" + Q(kMonths[before]) + ", " + Q(kMonths[after]) + ")",
         before > after ? "a range of months without years wraps over the year end" : "", "true"});
    cases.push_back({"dateRange(" + Q(kMonths[after]) + ", " + Q(kMonths[mon]) + ")",
                     after > mon ? "a range of months without years wraps over the year end" : "",
                     "true"});
    CompareExpressions(cases);
}

}  // namespace
