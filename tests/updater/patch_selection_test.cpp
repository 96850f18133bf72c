// Choosing the files to update, and whether anything is behind, run under
// several time zones: the verdicts may not depend on where the machine is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "patch_selection.h"
#include "updater_test_support.h"

namespace {

using updater_test::CTempDir;
using updater_test::WriteFile;

// Sets TZ for one scope and puts the old one back.
class CZone {
public:
    // The old value has to be copied before setenv runs, because the pointer from getenv may stop
    // being valid once the environment changes. m_bHadOld keeps an unset TZ apart from an empty
    // one, so the destructor can unset it again. tzset follows both changes so that the C library
    // picks up the zone.
    explicit CZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_strOld = old, m_bHadOld = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~CZone() {
        if (m_bHadOld) {
            ::setenv("TZ", m_strOld.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::string m_strOld;
    bool m_bHadOld = false;
};

// The manifest text of an instant, as the server writes it (UTC+8).
std::string ServerText(int64_t millis) {
    // The eight hours are added to the instant and the sum is formatted with gmtime_r, so TZ plays
    // no part in the text. 1772953200000 (07:00 UTC) becomes "2026-03-08 15:00:00". Milliseconds
    // are cut off, as the text has whole seconds.
    const time_t seconds = static_cast<time_t>(millis / 1000 + 8 * 3600);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Sets access and modification time alike, down to the millisecond: an instant ending in 939999
// gives a nanosecond part of 999000000. The 60001 ms case below depends on that precision. A
// failed ASSERT_EQ returns from this helper but does not end the calling test.
void SetModified(const std::string& path, int64_t millis) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(millis / 1000);
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(millis % 1000) * 1000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// An entry of the conference product in the program folder itself. The time goes through
// ServerText and then ParsePatchTime, so the tests compare the disk against a parsed manifest text
// and not against the original number.
PatchFile ConfFile(const std::string& name, uint64_t size, int64_t modifiedMillis) {
    PatchFile file;
    file.strName = name;
    file.strPath = ".";
    file.nSize = size;
    file.bConf = true;
    file.lastModification.strText = ServerText(modifiedMillis);
    file.lastModification.bValid =
        ParsePatchTime(file.lastModification.strText, file.lastModification.nMillis);
    return file;
}

// The other products keep default-constructed versions, which the tests count as not installed.
ProductVersions Installed(int product, ProductVersion version) {
    ProductVersions products;
    products[static_cast<size_t>(product)] = std::move(version);
    return products;
}

// Indexes into ProductVersions; they must match the product order that the selection code uses.
constexpr int kConference = 2;
constexpr int kLive = 3;

std::vector<std::string> Names(const std::vector<PatchFile>& files) {
    std::vector<std::string> names;
    for (const PatchFile& file : files) names.push_back(file.strName);
    return names;
}

const char* const kZones[] = {"UTC", "Asia/Shanghai", "Asia/Tokyo", "America/New_York"};
// Instants on both sides of New York's change to summer time (2026-03-08
// 07:00 UTC) and in its summer.
const int64_t kInstants[] = {1772953200000 - 3600000, 1772953200000 + 3600000, 1783000000000};

TEST(SelectFiles, SizeAndTimeVerdictsInEveryZone) {
    struct Case {
        const char* name;
        // Negative means the file on disk is older than the manifest says.
        int64_t diskOffsetMillis;  // the file on disk against the manifest time
        uint64_t diskSize;         // the manifest says 10
        bool selected;
    };
    // With equal sizes, a file may be up to 60000 ms older and still be kept; 60001 ms selects it.
    // A different size selects it whatever the time: bigger.dll is newer and smaller.dll is just
    // inside the tolerance, so size alone explains their verdicts.
    const Case cases[] = {
        {"newer.dll", +5000, 10, false},        {"same.dll", 0, 10, false},
        {"older60000.dll", -60000, 10, false},  {"older60001.dll", -60001, 10, true},
        {"bigger.dll", +5000, 11, true},        {"smaller.dll", -60000, 9, true},
        {"mucholder.dll", -86400000, 10, true},
    };
    for (const char* zone : kZones) {
        const CZone inZone(zone);
        for (const int64_t instant : kInstants) {
            // A fresh folder for each instant, so no file of an earlier round can affect the
            // result.
            CTempDir program;
            std::vector<PatchFile> all;
            std::vector<std::string> expected;
            for (const Case& c : cases) {
                const std::string path = program.Path() + "/" + c.name;
                WriteFile(path, std::string(c.diskSize, 'x'));
                SetModified(path, instant + c.diskOffsetMillis);
                all.push_back(ConfFile(c.name, 10, instant));
                if (c.selected) expected.push_back(c.name);
            }
            PatchSelection selection;
            // The return value counts the entries looked at, not those chosen: 7 here, of which 4
            // are selected. The selection must also keep the manifest's order, since the names are
            // compared as a sequence.
            EXPECT_EQ(SelectFiles(all, Installed(kConference, {"8", "1", "1"}), program.Path(), {},
                                  selection),
                      all.size());
            EXPECT_EQ(Names(selection.files), expected) << zone << " at " << instant;
        }
    }
}

TEST(SelectFiles, MissingFilesProductsAndUnreadableTimes) {
    for (const char* zone : kZones) {
        const CZone inZone(zone);
        CTempDir program;
        const int64_t now = 1772953200000;
        std::vector<PatchFile> all = {
            ConfFile("zel.exe", 1, now),     ConfFile("Zel.exe", 1, now),
            ConfFile("new.dll", 1, now),     ConfFile("live.dll", 1, now),
            ConfFile("undated.dll", 1, now), ConfFile("tool.exe", 1, now)};
        // This entry now belongs to the live product alone, which the first selection does not
        // have installed.
        all[3].bConf = false;
        all[3].bLive = true;
        // The file exists with the right size and a 1970 time, so the unreadable manifest time is
        // the one thing in question. It must not cause a selection.
        all[4].lastModification = PatchTime{"last week", false, 0};
        WriteFile(program.Path() + "/undated.dll", "x");
        SetModified(program.Path() + "/undated.dll", 0);
        all[5].strPath = ".\\bin";

        PatchSelection selection;
        (void)SelectFiles(all, Installed(kConference, {"8", "1", "1"}), program.Path(), {},
                          selection);
        // Of the two names that differ only in case, just the later one is expected. The missing
        // files of the installed product are taken, and the executables among them are listed a
        // second time in their own list.
        EXPECT_EQ(Names(selection.files),
                  (std::vector<std::string>{"Zel.exe", "new.dll", "tool.exe"}))
            << zone;
        EXPECT_EQ(Names(selection.executables), (std::vector<std::string>{"Zel.exe", "tool.exe"}))
            << zone;

        // With the live product installed its file is taken too.
        ProductVersions both = Installed(kConference, {"8", "1", "1"});
        both[kLive] = {"8", "1", "1"};
        PatchSelection withLive;
        (void)SelectFiles(all, both, program.Path(), {}, withLive);
        EXPECT_EQ(Names(withLive.files),
                  (std::vector<std::string>{"Zel.exe", "new.dll", "live.dll", "tool.exe"}));
    }
}

TEST(SelectFiles, RefusedEntriesAreListedNeverLookedUp) {
    CTempDir program;
    PatchFile hostile = ConfFile("x", 1, 0);
    hostile.strPath = "..\\..\\x";
    hostile.strRefusal = "the folder has an empty, \".\" or \"..\" component";
    // Both entries are refused, but this one belongs to a product that is not installed, so it is
    // left out and one entry remains.
    PatchFile other = hostile;
    other.bConf = false;
    other.bLumo = true;  // the recording product is not installed
    PatchSelection selection;
    (void)SelectFiles({hostile, other}, Installed(kConference, {"8", "1", "1"}), program.Path(), {},
                      selection);
    // Fatal on purpose, because the next line indexes the first element.
    ASSERT_EQ(selection.files.size(), 1u);
    EXPECT_TRUE(selection.files[0].IsRefused());
    EXPECT_TRUE(selection.executables.empty());
}

TEST(SelectFiles, StopEndsTheChoosingAtTheNextFile) {
    CTempDir program;
    std::vector<PatchFile> all;
    for (int i = 0; i < 10; ++i) all.push_back(ConfFile("f" + std::to_string(i) + ".dll", 1, 0));
    int asked = 0;
    PatchSelection selection;
    // The callback is asked before each file. It answers false three times and true on the fourth
    // call, so three files are looked at, and all three are selected because none exists on disk.
    const size_t looked = SelectFiles(
        all, Installed(kConference, {"8", "1", "1"}), program.Path(), [&] { return ++asked > 3; },
        selection);
    EXPECT_EQ(looked, 3u);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(selection.files.size(), 3u);
}

TEST(IsUpToDate, LevelsOfTheInstalledProducts) {
    struct Case {
        const char* label;
        ProductVersion installed;
        ProductVersion announced;
        bool upToDate;
    };
    // Load is compared first and patch only when loads are equal; a different version number never
    // counts as behind. Digits compare by value at any length: the long loads exceed 64 bits, and
    // "000" equals "0", leaving patch 0 against 1 to decide.
    const Case cases[] = {
        {"same level", {"8", "2", "5"}, {"8", "2", "5"}, true},
        {"higher patch", {"8", "2", "5"}, {"8", "2", "6"}, false},
        {"higher load", {"8", "2", "5"}, {"8", "3", "0"}, false},
        {"lower load, higher patch", {"8", "3", "1"}, {"8", "2", "9"}, true},
        {"installed 7, announced 8", {"7", "1", "1"}, {"8", "9", "9"}, true},
        {"installed 8, announced 7", {"8", "1", "1"}, {"7", "9", "9"}, true},
        {"load 9 to 10", {"8", "9", "0"}, {"8", "10", "0"}, false},
        {"patch 9 to 10", {"8", "1", "9"}, {"8", "1", "10"}, false},
        {"load 10 to 9", {"8", "10", "0"}, {"8", "9", "0"}, true},
        {"version 08 is 8", {"08", "1", "1"}, {"8", "1", "2"}, false},
        {"texts compared as texts", {"8", "1b", "0"}, {"8", "1c", "0"}, false},
        {"empty manifest level", {"8", "1", "1"}, {"", "", ""}, true},
        {"long numbers",
         {"8", "99999999999999999999", "0"},
         {"8", "100000000000000000000", "0"},
         false},
        {"zeros", {"0", "000", "0"}, {"00", "0", "1"}, false},
    };
    for (const Case& c : cases) {
        ProductVersions announced;
        // Every product gets the same announced level, although only the conference one is
        // installed.
        announced.fill(c.announced);
        EXPECT_EQ(IsUpToDate(Installed(kConference, c.installed), announced), c.upToDate)
            << c.label;
    }
    ProductVersions announced;
    announced.fill({"8", "10", "0"});
    EXPECT_TRUE(IsUpToDate(ProductVersions(), announced)) << "nothing installed";
}

}  // namespace
