// scripts/count-tests, which gives each test stage of scripts/test its summary
// line: cases, programs, failures and skips from the programs' results, and the
// programs that ctest saw fail but that wrote no results (crashed or killed).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/child_program.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

class CountTests : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/v7-count-tests-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_build = pattern;
        fs::create_directories(m_build / "test-results");
        fs::create_directories(m_build / "Testing" / "Temporary");
    }
    void TearDown() override { fs::remove_all(m_build); }

    void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    // Moves a file's modification time to an hour before now.
    void Age(const fs::path& path) {
        const timeval old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimes(path.c_str(), old), 0);
    }
    // What the script printed, counting results written in the last ten minutes.
    std::string Count() {
        const auto result = v7::platform::RunProgramForOutput(
            {v7test::SourceDir() + "/scripts/count-tests", (m_build / "test-results").string(), "stage",
             std::to_string(::time(nullptr) - 600)},
            std::chrono::seconds(60), 1 << 20);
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
    Write(m_build / "Testing" / "Temporary" / "LastTestsFailed.log", "3:first_tests\n7:crashed_tests\n");
    EXPECT_EQ(Count(),
              "stage: 3 test cases in 1 test programs, 1 failed, 1 skipped; 1 failed programs wrote no results\n"
              "  no results from crashed_tests: it failed before its end (see its output above)\n"
              "  skipped A.Skips: no device\n");

    // A failure list of an earlier run names nobody in this one.
    Age(m_build / "Testing" / "Temporary" / "LastTestsFailed.log");
    EXPECT_EQ(Count(), "stage: 3 test cases in 1 test programs, 1 failed, 1 skipped\n  skipped A.Skips: no device\n");
}

}  // namespace
