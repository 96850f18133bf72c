// scripts/format on a checkout of the test's own (a git repository with the script, the
// tree's .clang-format and a few sources): --check lists exactly the tracked sources of our
// folders that differ, whole names one a line also when many batches run at once; a run
// without an argument lays them out and leaves everything else alone; the result passes the
// check and a second run changes nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/child_program.h"
#include "test_paths.h"
#include "test_temp.h"

namespace {

namespace fs = std::filesystem;

// Laid out as .clang-format says, and not.
const char kGood[] = "int Answer() { return 42; }\n";
const char kBad[] = "int  Answer( ){return 42;}\n";

v7::platform::ProgramOutput RunFor(const std::vector<std::string>& argv) {
    const std::optional<v7::platform::ProgramOutput> output =
        v7::platform::RunProgramForOutput(argv, std::chrono::seconds(120), 1 << 20);
    return output ? *output : v7::platform::ProgramOutput{};
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class FormatScript : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-format-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "scripts");
        fs::copy_file(v7test::SourceDir() + "/scripts/format", m_root / "scripts/format");
        fs::copy_file(v7test::SourceDir() + "/.clang-format", m_root / ".clang-format");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Makes the folder a repository that tracks everything written so far.
    void Track() {
        const v7::platform::ProgramOutput git =
            RunFor({"/bin/sh", "-c",
                    "cd \"$1\" && git init -q && git add -A && "
                    "git -c user.name=t -c user.email=t@t commit -qm files",
                    "sh", m_root.string()});
        ASSERT_EQ(git.nExitCode, 0);
    }

    // The script with its argument, JOBS batches at once.
    v7::platform::ProgramOutput Format(const std::string& argument, int jobs = 2) {
        return RunFor({"/bin/sh", "-c", "JOBS=$2 \"$1\"/scripts/format $3", "sh", m_root.string(),
                       std::to_string(jobs), argument});
    }

    fs::path m_root;
};

TEST_F(FormatScript, ChecksAndLaysOutOnlyTheTrackedSourcesOfOurFolders) {
    // Each of our folders and endings, laid out badly; beside them what the script leaves.
    const std::vector<std::string> ours = {"bench/b/bad.c", "include/i/bad.hpp", "lib/l/bad.h",
                                           "src/s/bad.cpp", "tests/t/bad.cc"};
    for (const std::string& name : ours) Write(m_root / name, kBad);
    Write(m_root / "src/s/good.cpp", kGood);
    Write(m_root / "docs/bad.cpp", kBad);     // not a folder of sources
    Write(m_root / "src/s/notes.txt", kBad);  // not a source
    Track();
    Write(m_root / "src/s/untracked.cpp", kBad);  // not tracked

    v7::platform::ProgramOutput check = Format("--check");
    EXPECT_EQ(check.nExitCode, 1);
    std::string listed;
    for (const std::string& name : ours) listed += name + "\n";
    EXPECT_EQ(check.strOut, listed);

    ASSERT_EQ(Format("").nExitCode, 0);
    for (const std::string& name : ours) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(m_root / name), kGood);
    }
    for (const char* name : {"docs/bad.cpp", "src/s/notes.txt", "src/s/untracked.cpp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(m_root / name), kBad);
    }

    check = Format("--check");
    EXPECT_EQ(check.nExitCode, 0);
    EXPECT_EQ(check.strOut, "");
    // A second run finds nothing to change.
    ASSERT_EQ(Format("").nExitCode, 0);
    for (const std::string& name : ours) EXPECT_EQ(Read(m_root / name), kGood) << name;

    EXPECT_EQ(Format("--fix").nExitCode, 2);
}

TEST_F(FormatScript, ListsWholeNamesWhenManyBatchesRunAtOnce) {
    // Long names in many batches of the formatter at once: their reports, written side by
    // side, must still come out as whole names, each once.
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) {
        std::ostringstream name;
        name << "src/" << std::string(60, 'a' + i % 26) << "/file_" << i << ".cpp";
        names.push_back(name.str());
        Write(m_root / names.back(), std::string(kBad) + kBad + kBad);
    }
    Track();
    std::sort(names.begin(), names.end());
    std::string listed;
    for (const std::string& name : names) listed += name + "\n";

    const v7::platform::ProgramOutput check = Format("--check", 8);
    EXPECT_EQ(check.nExitCode, 1);
    EXPECT_EQ(check.strOut, listed);
}

}  // namespace
