// scripts/count-tests, which gives each test stage of scripts/test its summary
// line: cases, programs, failures and skips from the programs' results, and the
// programs that ctest saw fail but that wrote no results (crashed or killed); and
// the digest of what failed that closes a refused run's output.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/process/child_program.h"
#include "test_paths.h"
#include "test_temp.h"

namespace {

namespace fs = std::filesystem;

class CountTests : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-count-tests-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_build = pattern;
        fs::create_directories(m_build / "test-results");
        fs::create_directories(m_build / "Testing" / "Temporary");
    }
    void TearDown() override { fs::remove_all(m_build); }

    void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Moves a file's modification time to an hour before now.
    void Age(const fs::path& path) {
        const timeval old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimes(path.c_str(), old), 0);
    }
    // What the script printed, counting results written in the last ten minutes.
    std::string Count(const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv{v7test::SourceDir() + "/scripts/count-tests",
                                      (m_build / "test-results").string(), "stage",
                                      std::to_string(::time(nullptr) - 600)};
        argv.insert(argv.end(), options.begin(), options.end());
        const auto result =
            v7::platform::RunProgramForOutput(argv, std::chrono::seconds(60), 1 << 20);
        return result ? result->strOut : std::string();
    }
    fs::path m_build;
};

const char kOneProgram[] = R"({"testsuites": [{"name": "A", "testsuite": [
  {"name": "Passes", "status": "RUN", "result": "COMPLETED"},
  {"name": "Fails", "status": "RUN", "result": "COMPLETED", "failures": [{"failure": "x"}]},
  {"name": "Skips", "status": "RUN", "result": "SKIPPED", "skip_reason": "no device"},
  {"name": "DISABLED_Off", "status": "NOTRUN"}]}]})";

TEST_F(CountTests, CountsTheResultsAndNamesAFailedProgramThatWroteNone) {
    Write(m_build / "test-results" / "first_tests.json", kOneProgram);
    Write(m_build / "test-results" / "older_tests.json", kOneProgram);
    Age(m_build / "test-results" / "older_tests.json");
    // ctest's list: the program with results, and one that crashed before writing any.
    Write(m_build / "Testing" / "Temporary" / "LastTestsFailed.log",
          "3:first_tests\n7:crashed_tests\n");
    EXPECT_EQ(
        Count(),
        "stage: 3 test cases in 1 test programs, 1 failed, 1 skipped; 1 failed programs wrote no results\n"
        "  no results from crashed_tests: it failed before its end (Failed)\n"
        "  skipped A.Skips: no device\n");

    // A failure list of an earlier run names nobody in this one.
    Age(m_build / "Testing" / "Temporary" / "LastTestsFailed.log");
    EXPECT_EQ(
        Count(),
        "stage: 3 test cases in 1 test programs, 1 failed, 1 skipped\n  skipped A.Skips: no device\n");
}

// A refused run's digest: each failed case with the place and the first lines of its first
// failed assertion (not the rest), and for a program that crashed or hung, how ctest saw it end,
// the case it was in and its output's last 30 lines (not the lines before); a program that
// passed is not in it. Each program's whole output lands in a file of its own.
TEST_F(CountTests, TheDigestNamesEachFailureWhereItHappenedAndACrashsLastLines) {
    const std::string failure =
        v7test::SourceDir() +
        "/tests/x/a_test.cpp:120\\nthe test server did not report its port\\n"
        "line 2\\nline 3\\nline 4\\nline 5 is past the digest's share";
    Write(m_build / "test-results" / "failing_tests.json",
          R"({"testsuites": [{"name": "Proxies", "testsuite": [
             {"name": "Count", "status": "RUN", "result": "COMPLETED", "failures": [{"failure": ")" +
              failure +
              R"("}, {"failure": "a second failure of the case"}]},
             {"name": "Passes", "status": "RUN", "result": "COMPLETED"}]}]})");
    Write(m_build / "test-results" / "passing_tests.json", kOneProgram);
    // ctest's report of the programs' outputs, and its closing list with how each failed.
    std::string crashOutput =
        "[ RUN      ] Screen.Done\n[       OK ] Screen.Done\n[ RUN      ] Screen.Hangs\n";
    for (int i = 1; i <= 40; ++i) crashOutput += "output line " + std::to_string(i) + "\n";
    Write(
        m_build / "junit.xml",
        "<?xml version=\"1.0\"?><testsuite><testcase name=\"crashed_tests\" status=\"fail\"><system-out>" +
            crashOutput +
            "</system-out></testcase><testcase name=\"failing_tests\" status=\"fail\"><system-out>[ RUN "
            "     ] Proxies.Count\n</system-out></testcase><testcase name=\"passing_tests\" status=\"run\">"
            "<system-out>all &lt;fine&gt;\n</system-out></testcase></testsuite>");
    Write(m_build / "ctest.log",
          "1/3 Test #1: crashed_tests ...\n\nThe following tests FAILED:\n"
          "\t  1 - crashed_tests (SEGFAULT)\n\t  2 - failing_tests (Failed)\n"
          "Errors while running CTest\n");
    const fs::path digest = m_build / "digest.txt";
    const fs::path outputs = m_build / "outputs";
    const std::string summary =
        Count({"--junit", (m_build / "junit.xml").string(), "--outputs", outputs.string(),
               "--ctest-log", (m_build / "ctest.log").string(), "--digest", digest.string()});
    EXPECT_EQ(
        summary.substr(0, summary.find('\n')),
        "stage: 5 test cases in 2 test programs, 2 failed, 1 skipped; 1 failed programs wrote no results");

    EXPECT_EQ(Read(outputs / "crashed_tests.log"), crashOutput);
    EXPECT_EQ(Read(outputs / "passing_tests.log"), "all <fine>\n");
    std::string expected =
        "FAILED stage: crashed_tests ended in Screen.Hangs (SEGFAULT); the last 30 lines of its "
        "output (" +
        (outputs / "crashed_tests.log").string() + "):\n";
    for (int i = 11; i <= 40; ++i) expected += "    output line " + std::to_string(i) + "\n";
    expected +=
        "FAILED stage: failing_tests (Failed; its whole output: " +
        (outputs / "failing_tests.log").string() +
        ")\n  Proxies.Count\n    tests/x/a_test.cpp:120\n    the test server did not report its port\n"
        "    line 2\n    line 3\n    line 4\n    (and 1 more lines)\n";
    EXPECT_EQ(Read(digest), expected);
}

}  // namespace
