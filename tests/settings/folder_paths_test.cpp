// The one form of folder paths in the settings dialog and its default folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "folder_paths.h"
#include "v7_common/program_dir.h"
#include "test_temp.h"

namespace {

// Feeds folder texts to the path functions and compares the results as exact strings, so a changed
// separator or blank fails. The table runs NormalizeFolderPathIn with the program folder
// /opt/suite, and the tests after it vary that base or take it from the process-wide program
// folder. The default-folder tests build on plain strings, except the banner test, which needs a
// real temporary folder because its result depends on what exists on disk.
struct PathCase {
    const char* szText;
    const char* szExpected;
};

// Found by GoogleTest through the parameter's namespace; without it a failing row would be shown
// as the raw bytes of two pointers.
void PrintTo(const PathCase& c, std::ostream* out) { *out << '"' << c.szText << '"'; }

class NormalizeFolder : public ::testing::TestWithParam<PathCase> {};

TEST_P(NormalizeFolder, GivesTheDialogsFormBesideTheProgramFolder) {
    EXPECT_EQ(NormalizeFolderPathIn(GetParam().szText, "/opt/suite"), GetParam().szExpected)
        << "text: \"" << GetParam().szText << "\"";
}

// A leading ".." takes one folder off the base: "../../../data" uses up suite and opt, and the
// third ".." has nothing left to remove, so it stays in "/../data". A lone ".." with no separator
// after it is appended as a name.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizeFolder,
    ::testing::Values(PathCase{"", "/opt/suite"}, PathCase{"/srv/", "/srv"}, PathCase{"/", "/"},
                      PathCase{"\\", "/"}, PathCase{"autosave", "/opt/suite/autosave"},
                      PathCase{".\\schedule\\images", "/opt/suite/schedule/images"},
                      PathCase{"./schedule\\images", "/opt/suite/schedule/images"},
                      PathCase{"../data", "/opt/data"}, PathCase{"..\\data", "/opt/data"},
                      PathCase{"../../data", "/data"}, PathCase{"../../../data", "/../data"},
                      PathCase{"./x\\", "/opt/suite/x/"}, PathCase{"sub/dir", "/opt/suite/sub/dir"},
                      PathCase{"sub//dir///", "/opt/suite/sub/dir"}, PathCase{"\\Work", "/Work"},
                      PathCase{"/srv//media///rec/", "/srv/media/rec"},
                      PathCase{"..", "/opt/suite/.."},
                      // The network form: runs of separators after the leading pair shrink to
                      // one, and the final separator stays.
                      PathCase{"\\\\server\\\\share\\\\\\\\dir\\", "//server/share/dir/"},
                      PathCase{"//server//share////dir/", "//server/share/dir/"},
                      PathCase{"//", "//"},
                      // Blanks and letters beyond ASCII are kept as they are.
                      PathCase{"Meine Aufnahmen/Größe 2", "/opt/suite/Meine Aufnahmen/Größe 2"},
                      PathCase{"/home/zoë/录音 文件/", "/home/zoë/录音 文件"},
                      PathCase{" lead and trail ", "/opt/suite/ lead and trail "}));

TEST(NormalizeFolderBase, TakesTheProgramFolderWithOrWithoutItsFinalSeparator) {
    EXPECT_EQ(NormalizeFolderPathIn("data", "/opt/suite/"), "/opt/suite/data");
    EXPECT_EQ(NormalizeFolderPathIn("data", "/"), "/data");
    // The root has no folder to take off, so the ".." stays; this matches the table's third climb.
    EXPECT_EQ(NormalizeFolderPathIn("../data", "/"), "/../data");
    EXPECT_EQ(NormalizeFolderPathIn("", "/"), "/");
}

TEST(NormalizeFolderBase, UsesTheRunningProgramsFolder) {
    // The program folder is shared by the whole process, so it is set back at the end; EXPECT_EQ
    // does not leave the test, so that line runs after a mismatch too.
    v7::common::SetProgramDir("/opt/other");
    EXPECT_EQ(NormalizeFolderPath("autosave"), "/opt/other/autosave");
    v7::common::SetProgramDir("");
}

TEST(DefaultFolders, AreBuiltFromTheProfileAndTheProgramFolder) {
    EXPECT_EQ(DefaultAutoSavePath("/home/u/Documents/Pellinord"),
              "/home/u/Documents/Pellinord/autosave");
    EXPECT_EQ(DefaultDownloadPath("/home/u/Documents/Pellinord/"),
              "/home/u/Documents/Pellinord/download");
    EXPECT_EQ(DefaultScheduleAutoSavePath("/opt/suite"), "/opt/suite/schedule/autosave");
    EXPECT_EQ(DefaultScheduleAutoSavePath("/opt/suite/"), "/opt/suite/schedule/autosave");
}

TEST(DefaultFolders, NameTheBannerOnlyWhenItExists) {
    std::string pattern = v7test::RunTempPath("v7-settings-banner-XXXXXX");
    const std::string program = ::mkdtemp(pattern.data());
    EXPECT_EQ(DefaultBannerImagePath(program), "");
    ::mkdir((program + "/template").c_str(), 0755);
    ::mkdir((program + "/template/banner.jpg").c_str(), 0755);  // a folder is no banner
    EXPECT_EQ(DefaultBannerImagePath(program), "");
    ::rmdir((program + "/template/banner.jpg").c_str());
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the next check.
    std::ofstream(program + "/template/banner.jpg") << "jpeg";
    EXPECT_EQ(DefaultBannerImagePath(program), program + "/template/banner.jpg");
    std::system(("rm -rf '" + program + "'").c_str());
}

}  // namespace
