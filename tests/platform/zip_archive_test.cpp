/*
 * Checks ZipArchive and the two path functions it relies on to keep entry names inside a folder,
 * using real files and links on disk. Archives come from fixture helpers, which can also patch a
 * header afterwards, so that damaged or lying archives go through the same open, list, read and
 * extract calls as good ones. The writing tests go the other way: Create, AddFolder and Commit
 * build an archive, which is then read back and compared. Outcomes are judged by what is left in
 * the file system as well as by return values.
 */
#include "platform/files/zip_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/confined_path.h"
#include "zip_fixture.h"
#include "test_temp.h"

namespace {

namespace fs = std::filesystem;
using v7::platform::ConfinedRelativePath;
using v7::platform::ResolveConfined;
using v7::platform::ZipArchive;
using v7::platform::ZipEntryInfo;
using v7::platform::ZipPathMode;
using v7test::PatchZipEntry;
using v7test::ReadFixtureBytes;
using v7test::WriteZipFixture;
using v7test::ZipFixturePatch;

// Gives each test a new directory of its own, so fixed names such as "a.zip" or "out" cannot
// collide between tests.
class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string, and m_dir may take it only after the call.
        std::string pattern = v7test::RunTempPath("v7-zip-test-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the links that
    // tests place here cost nothing beyond this directory.
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

TEST(ConfinedRelativePath, KeepsNamesInsideAndRefusesEveryWayOut) {
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    // Backslashes count as separators and the result uses "/" only; "." and empty parts vanish, so
    // "./index//1.jpg" gives "index/1.jpg". Dots inside a longer part are ordinary characters
    // ("a..b/..c" stays), while a part that is exactly ".." is refused, even in "a/..", which
    // would not climb above the folder. A name that reduces to nothing, such as "./", gives
    // nullopt rather than an empty string.
    const Case cases[] = {
        {"info.xml", "info.xml"},
        {"media/a.mp4", "media/a.mp4"},
        {"media\\a.mp4", "media/a.mp4"},
        {"./index//1.jpg", "index/1.jpg"},
        {"a..b/..c", "a..b/..c"},
        {"", std::nullopt},
        {"./", std::nullopt},
        {"/tmp/x", std::nullopt},
        {"\\tmp\\x", std::nullopt},
        {"C:\\x", std::nullopt},
        {"c:x", std::nullopt},
        {"../x", std::nullopt},
        {"..\\x", std::nullopt},
        {"a/../../x", std::nullopt},
        {"a/..", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ConfinedRelativePath(c.name), c.expected) << c.name;
}

TEST_F(ZipArchiveTest, ResolvedPathsStayInsideTheFolderOnceLinksAreFollowed) {
    fs::create_directories(m_dir / "work/media");
    fs::create_directories(m_dir / "outside");
    // By its text "escape/secret" lies inside work; only following this link shows that it ends in
    // the sibling folder.
    fs::create_directory_symlink(m_dir / "outside", m_dir / "work/escape");
    const std::string work = Path("work");
    EXPECT_EQ(ResolveConfined(work, "media\\a.mp4"), Path("work/media/a.mp4"));
    // None of these folders exist yet: a path must resolve before anything is created, because
    // extraction makes the missing folders later.
    EXPECT_EQ(ResolveConfined(work, "not/yet/made.mp3"), Path("work/not/yet/made.mp3"));
    EXPECT_EQ(ResolveConfined(work, "escape/secret"), std::nullopt);
    // "." names the folder itself, which is no place for a file.
    EXPECT_EQ(ResolveConfined(work, "."), std::nullopt);
    EXPECT_EQ(ResolveConfined(work, "../outside/x"), std::nullopt);
}

TEST_F(ZipArchiveTest, RecognisesArchivesAlsoDamagedOnesButNotOtherFiles) {
    ASSERT_TRUE(WriteZipFixture(Path("good.zip"), {{"info.xml", "<Info/>"}}));
    const std::string good = ReadFixtureBytes(Path("good.zip"));
    // The first half keeps the header at the start but loses the central directory, which a zip
    // holds at its end. The file is therefore still recognised as an archive, although opening it
    // below has to fail.
    v7test::WriteFixtureBytes(Path("cut.zip"), good.substr(0, good.size() / 2));
    v7test::WriteFixtureBytes(Path("text.txt"), "not an archive at all, only a line of text\n");
    // An archive without entries is just the end record: a 4-byte signature and 18 zero bytes, 22
    // in all. It starts differently from an archive with entries, so recognition has to accept
    // both beginnings.
    v7test::WriteFixtureBytes(Path("empty.zip"),
                              std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    // Two bytes are fewer than the four of a signature, so a short read must count as "no
    // archive".
    v7test::WriteFixtureBytes(Path("tiny"), "PK");
    EXPECT_TRUE(ZipArchive::IsZipArchive(Path("good.zip")));
    EXPECT_TRUE(ZipArchive::IsZipArchive(Path("cut.zip")));
    EXPECT_TRUE(ZipArchive::IsZipArchive(Path("empty.zip")));
    EXPECT_FALSE(ZipArchive::IsZipArchive(Path("text.txt")));
    EXPECT_FALSE(ZipArchive::IsZipArchive(Path("tiny")));
    EXPECT_FALSE(ZipArchive::IsZipArchive(Path("missing.zip")));

    ZipArchive archive;
    EXPECT_TRUE(archive.OpenReadOnly(Path("good.zip")));
    EXPECT_FALSE(archive.OpenReadOnly(Path("cut.zip")));
    EXPECT_FALSE(archive.GetLastError().empty());
}

TEST_F(ZipArchiveTest, ListsEntriesAndFindsThemByWholeNameOrFileNameAlone) {
    // Entries keep this order, so their indexes are 0 to 3. The third field asks for compression,
    // the fourth makes the entry a symbolic link whose content is its target.
    ASSERT_TRUE(WriteZipFixture(Path("a.zip"), {{"sub/", ""},
                                                {"sub/info.xml", "<Info/>", true},
                                                {"media/a.mp4", std::string(70000, 'm'), true},
                                                {"lnk", "media/a.mp4", false, true}}));
    ZipArchive archive;
    ASSERT_TRUE(archive.OpenReadOnly(Path("a.zip")));
    ASSERT_EQ(archive.GetCount(), 4u);
    ZipEntryInfo info;
    ASSERT_TRUE(archive.GetEntry(0, info));
    EXPECT_TRUE(info.bDirectory);
    ASSERT_TRUE(archive.GetEntry(2, info));
    EXPECT_EQ(info.strName, "media/a.mp4");
    // The size is that of the unpacked data, although this entry is compressed.
    EXPECT_EQ(info.nSize, 70000u);
    EXPECT_FALSE(info.bDirectory || info.bSymlink);
    ASSERT_TRUE(archive.GetEntry(3, info));
    EXPECT_TRUE(info.bSymlink);
    // With four entries the last index is 3, so 4 is the first one out of range.
    EXPECT_FALSE(archive.GetEntry(4, info));

    // FileNameOnly compares just the part after the last "/", so "info.xml" finds "sub/info.xml"
    // at index 1; WholePath needs the full name. Both return the index that GetEntry and ReadEntry
    // take.
    EXPECT_EQ(archive.FindEntry("info.xml", ZipPathMode::FileNameOnly), 1u);
    EXPECT_EQ(archive.FindEntry("info.xml", ZipPathMode::WholePath), std::nullopt);
    EXPECT_EQ(archive.FindEntry("sub/info.xml", ZipPathMode::WholePath), 1u);
    EXPECT_EQ(archive.FindEntry("sub", ZipPathMode::FileNameOnly),
              std::nullopt);  // folders are no files
    EXPECT_EQ(archive.FindEntry("Info.xml", ZipPathMode::FileNameOnly), std::nullopt);
}

// The data libzip hands over is checked against what the archive declares: a wrong
// CRC alone keeps the bytes, an entry that runs on past its size is cut off and fails.
TEST_F(ZipArchiveTest, ReadingKeepsBytesWithAWrongCrcAndCutsOffAnEntryPastItsDeclaredSize) {
    const std::string text = "scene picture bytes";
    ASSERT_TRUE(WriteZipFixture(Path("crc.zip"), {{"a.jpg", text, true}}));
    ASSERT_TRUE(PatchZipEntry(Path("crc.zip"), "a.jpg", ZipFixturePatch::FlipCrc));
    ASSERT_TRUE(WriteZipFixture(Path("bomb.zip"), {{"big", std::string(1 << 20, '\0'), true}}));
    // The entry really unpacks to 1 MiB, but its header now promises 10 bytes.
    ASSERT_TRUE(PatchZipEntry(Path("bomb.zip"), "big", ZipFixturePatch::DeclaredSize, 10));

    ZipArchive archive;
    std::string bytes;
    auto collect = [&bytes](const char* data, std::size_t size) {
        bytes.append(data, size);
        return true;
    };
    ASSERT_TRUE(archive.OpenReadOnly(Path("crc.zip")));
    EXPECT_TRUE(archive.ReadEntry(0, collect)) << archive.GetLastError();
    EXPECT_EQ(bytes, text);

    // collect appends, and the 19 bytes of the first read would already break the limit of 10
    // checked below.
    bytes.clear();
    ASSERT_TRUE(archive.OpenReadOnly(Path("bomb.zip")));
    EXPECT_FALSE(archive.ReadEntry(0, collect));
    // Bytes may reach the callback before the overrun is noticed, so a caller has to discard what
    // it received when ReadEntry returns false.
    EXPECT_LE(bytes.size(), 10u);
    EXPECT_NE(archive.GetLastError().find("more than its declared 10 bytes"), std::string::npos)
        << archive.GetLastError();
    ASSERT_TRUE(fs::create_directory(m_dir / "out"));
    EXPECT_FALSE(archive.ExtractEntry(0, Path("out"), ZipPathMode::WholePath));
    EXPECT_TRUE(fs::is_empty(m_dir / "out"));  // the cut-off file is not left behind
}

TEST_F(ZipArchiveTest, ExtractionReplacesAFileOrLinkAndNeverWritesThroughALink) {
    ASSERT_TRUE(WriteZipFixture(Path("a.zip"),
                                {{"sub/info.xml", "<Info/>"}, {"media/a.mp4", "new bytes"}}));
    fs::create_directories(m_dir / "out/media");
    std::ofstream(m_dir / "victim") << "outside";
    // The link sits exactly where the entry will be extracted; opening that path for writing would
    // change victim instead.
    fs::create_symlink(m_dir / "victim", m_dir / "out/media/a.mp4");
    std::ofstream(m_dir / "out/info.xml") << "old";

    ZipArchive archive;
    ASSERT_TRUE(archive.OpenReadOnly(Path("a.zip")));
    // FileNameOnly drops "sub/", so the entry replaces out/info.xml and no out/sub appears.
    ASSERT_TRUE(archive.ExtractEntry(0, Path("out"), ZipPathMode::FileNameOnly))
        << archive.GetLastError();
    ASSERT_TRUE(archive.ExtractEntry(1, Path("out"), ZipPathMode::WholePath))
        << archive.GetLastError();
    EXPECT_EQ(ReadFixtureBytes(Path("out/info.xml")), "<Info/>");
    EXPECT_FALSE(fs::exists(m_dir / "out/sub"));
    EXPECT_FALSE(fs::is_symlink(m_dir / "out/media/a.mp4"));
    EXPECT_EQ(ReadFixtureBytes(Path("out/media/a.mp4")), "new bytes");
    EXPECT_EQ(ReadFixtureBytes(Path("victim")), "outside");

    // A sub-folder that is a link out of the folder is refused after it is
    // resolved, before any folder is made through it.
    fs::remove_all(m_dir / "out/media");
    fs::create_directory(m_dir / "elsewhere");
    fs::create_directory_symlink(m_dir / "elsewhere", m_dir / "out/media");
    EXPECT_FALSE(archive.ExtractEntry(1, Path("out"), ZipPathMode::WholePath));
    // Two folders are missing below "media" here. If they were made before the check, "deeper"
    // would turn up in elsewhere even though the extraction fails.
    ASSERT_TRUE(WriteZipFixture(Path("deeper.zip"), {{"media/deeper/still/b.mp4", "bytes"}}));
    ZipArchive deeper;
    ASSERT_TRUE(deeper.OpenReadOnly(Path("deeper.zip")));
    EXPECT_FALSE(deeper.ExtractEntry(0, Path("out"), ZipPathMode::WholePath));
    EXPECT_TRUE(fs::is_empty(m_dir / "elsewhere"));
    // A link that stays inside the folder leads to a folder of its own.
    fs::remove(m_dir / "out/media");
    fs::create_directory(m_dir / "out/real");
    fs::create_directory_symlink(m_dir / "out/real", m_dir / "out/media");
    EXPECT_TRUE(deeper.ExtractEntry(0, Path("out"), ZipPathMode::WholePath))
        << deeper.GetLastError();
    EXPECT_EQ(ReadFixtureBytes(Path("out/real/deeper/still/b.mp4")), "bytes");
}

TEST_F(ZipArchiveTest, AFolderIsAddedStoredInNameOrderWithoutLinksAndReportsItsProgress) {
    const fs::path work = m_dir / "work";
    fs::create_directories(work / "media");
    fs::create_directories(work / "empty");
    std::ofstream(work / "info.xml") << "<Info/>";
    std::ofstream(work / "media/a.mp4") << std::string(200000, 'v');
    std::ofstream(work / "README") << "no extension";
    std::ofstream(m_dir / "secret") << "not part of it";
    fs::create_symlink(m_dir / "secret", work / "link");
    // This link leads to the parent of work, so following it would pack "secret" and come back to
    // work itself.
    fs::create_directory_symlink(m_dir, work / "dirlink");

    // Declared outside the block because the archive's callback holds a reference to it.
    std::vector<double> progress;
    {
        ZipArchive archive;
        archive.SetProgress([&progress](double fraction) { progress.push_back(fraction); });
        ASSERT_TRUE(archive.Create(Path("new.zip")));
        EXPECT_FALSE(fs::exists(m_dir / "new.zip"));  // nothing before the commit
        ASSERT_TRUE(archive.AddFolder(work.string())) << archive.GetLastError();
        ASSERT_TRUE(archive.Commit()) << archive.GetLastError();
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]);

    ZipArchive archive;
    ASSERT_TRUE(archive.OpenReadOnly(Path("new.zip")));
    std::vector<std::string> names;
    ZipEntryInfo info;
    for (std::uint64_t i = 0; i < archive.GetCount(); ++i) {
        ASSERT_TRUE(archive.GetEntry(i, info));
        names.push_back(info.strName);
    }
    // Names sort by byte value, so capitals come before small letters, and a folder's entry
    // precedes its contents. The empty folder has an entry of its own, and both links are absent.
    EXPECT_EQ(names,
              (std::vector<std::string>{"README", "empty/", "info.xml", "media/", "media/a.mp4"}));

    // A path that exists is not written over, and an archive without entries is no archive.
    ZipArchive again;
    EXPECT_FALSE(again.Create(Path("new.zip")));
    // Create succeeds for a new path; the lack of entries shows only at Commit, which must then
    // leave no file.
    ASSERT_TRUE(again.Create(Path("none.zip")));
    EXPECT_FALSE(again.Commit());
    EXPECT_FALSE(fs::exists(m_dir / "none.zip"));
}

TEST_F(ZipArchiveTest, PackingAnUnchangedFolderAgainGivesTheSameBytes) {
    // An interrupted upload resumes only into the very package it began with, which is
    // packed again from the same folder later on.
    const fs::path work = m_dir / "work";
    fs::create_directories(work / "index");
    std::ofstream(work / "info.xml") << "<Info/>";
    std::ofstream(work / "index/1.jpg") << "jpeg";
    const std::time_t past = 1600000000;  // even: a zip time counts in two seconds
    const struct timespec times[2] = {{past, 0}, {past, 0}};
    // Times are set after all files are written, since creating a file in a folder changes that
    // folder's own time. Folders are included because they become entries with a time too.
    for (const char* name : {"work", "work/index", "work/info.xml", "work/index/1.jpg"})
        ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), times, 0), 0) << name;

    for (const char* name : {"a.zip", "b.zip"}) {
        ZipArchive archive;
        ASSERT_TRUE(archive.Create(Path(name)));
        ASSERT_TRUE(archive.AddFolder(work.string())) << archive.GetLastError();
        ASSERT_TRUE(archive.Commit()) << archive.GetLastError();
    }
    // Compares headers as well as data, so entry order and stored times must match, not just the
    // contents.
    EXPECT_EQ(ReadFixtureBytes(Path("a.zip")), ReadFixtureBytes(Path("b.zip")));

    // Read with libzip directly. Two archives packed within the same two seconds could be equal
    // even if they stored the current time, so each entry is also checked against the time set on
    // the files.
    int error = 0;
    zip_t* zip = zip_open(Path("a.zip").c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat), 0);
        EXPECT_EQ(stat.mtime, past) << stat.name;
    }
    zip_close(zip);
}

}  // namespace
