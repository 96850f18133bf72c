// The .zyph container: unpacked into a work folder as the standard unzip unpacks it,
// bad containers refused with their messages and nothing written outside, and the
// work folder packed again, stored, written beside the old container and swapped in.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "document/player_events.h"
#include "document/remove_dir_traverser.h"
#include "document/unzip_archive_wrap.h"
#include "document/work_dir.h"
#include "document/zyph_packer.h"
#include "player_test_support.h"
#include "zip_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace player;
using player_test::EventRecorder;
using player_test::Listing;
using player_test::RandomBytes;
using player_test::ReadFile;
using player_test::RunCommand;
using player_test::TempFolder;
using player_test::WriteFile;
using v7test::PatchZipEntry;
using v7test::WriteZipFixture;
using v7test::ZipFixtureEntry;
using v7test::ZipFixturePatch;

// Copies the UTF-8 bytes into a std::string, since utf8_str() hands out a temporary buffer; paths,
// shell commands and ReadFile in these tests take the result.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// getline drops the line ends, so a final newline adds no empty last element and empty output
// gives an empty list. The counts below rely on that: one element per line a tool printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The files of a small recording under root.
void WriteRecording(const fs::path& root, const std::string& infoFolder = "") {
    // An empty infoFolder adds nothing but a separator, so info.xml lands directly in root; "sub"
    // puts it in root/sub.
    WriteFile(root / infoFolder / "info.xml",
              "<?xml version=\"1.0\"?>\n<Info><Recording/></Info>\n");
    WriteFile(root / "media/a.mp4", RandomBytes(300000));
    // A run of one letter next to RandomBytes content gives the compressing methods both a file
    // that shrinks a lot and others of a different kind.
    WriteFile(root / "media/b.mp4", std::string(100000, 'b'));
    WriteFile(root / "index/1.jpg", RandomBytes(5000));
    WriteFile(root / "index/deep/2.jpg", RandomBytes(7000));
    WriteFile(root / "README", "a file without an extension");
    WriteFile(root / ".hidden", "h");
    // Keeps the folder in use once info.xml has been moved out of it, so the comparison with unzip
    // still has a file to find there.
    if (!infoFolder.empty()) WriteFile(root / infoFolder / "extra.jpg", "x");
}

// Work folders are made outside m_dir, so whichever helper makes one must add it to m_workDirs.
// TearDown then removes them, also after a failed ASSERT has ended the test body.
class ContainerTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const wxString& folder : m_workDirs) RemoveFolderTree(folder);
    }

    // Unpacks as the player opens a container: info.xml alone first, then the rest on
    // a thread of its own, whose events are delivered here. The work folder.
    wxString Open(const std::string& path, EventRecorder& recorder) {
        wxString work;
        {
            // The block destroys this first reader before the second one opens the same container;
            // the folder's name is all that passes from one to the other.
            UnzipArchiveWrap info(wxString::FromUTF8(path));
            EXPECT_TRUE(info.ExtractNamedFile("info.xml"));
            work = info.GetWorkDir();
        }
        // Recorded before the thread starts, so that the folder is cleaned up whatever happens in
        // the second pass.
        m_workDirs.push_back(work);
        bool bExtracted = false;
        // The thread writes bExtracted and reads path and work by reference. All three outlive it
        // because join() comes before the result is read.
        std::thread worker([&] {
            UnzipArchiveWrap all(wxString::FromUTF8(path), &recorder);
            // Must come before ExtractAllFiles: the remaining files have to join info.xml in the
            // folder the first pass made. Without it the reader uses a folder of its own, as in
            // ExtractAll.
            all.SetWorkDir(work);
            // The argument names the entry to leave out, which the first pass has already written.
            bExtracted = all.ExtractAllFiles("info.xml");
        });
        worker.join();
        // Deliver runs on the test's thread after the join, so the recorder's list is complete
        // before a test looks at it.
        recorder.Deliver();
        EXPECT_TRUE(bExtracted);
        return work;
    }

    // Unpacks everything but info.xml at once, as the thread does; the last event.
    EventRecorder::Record ExtractAll(const std::string& path, wxString& work,
                                     UnzipArchiveWrap::FreeSpaceProbe probe = nullptr) {
        EventRecorder recorder;
        UnzipArchiveWrap wrap(wxString::FromUTF8(path), &recorder);
        // Without a probe the reader keeps its own way of measuring free space.
        if (probe) wrap.SetFreeSpaceProbe(probe);
        wrap.ExtractAllFiles("info.xml");
        work = wrap.GetWorkDir();
        // The name stays empty when the container was refused before a folder was made; there is
        // then nothing to remove.
        if (!work.empty()) m_workDirs.push_back(work);
        recorder.Deliver();
        EXPECT_FALSE(recorder.m_records.empty());
        // ASSERT_ macros need a function returning void, so an empty list is reported by the
        // EXPECT above and answered with a default record; back() on an empty vector would be
        // undefined.
        return recorder.m_records.empty() ? EventRecorder::Record{} : recorder.m_records.back();
    }

    TempFolder m_dir;
    std::vector<wxString> m_workDirs;
};

// Each case zips the same recording with the zip tool, unpacks it once through Open and once with
// unzip, and compares the two folders. The unzip result serves as the reference.
TEST_F(ContainerTest, UnpacksContainersOfEveryMethodAsUnzipDoesWithInfoXmlAtTheTop) {
    struct Case {
        std::string name;
        const char* zipOptions;
        const char* infoFolder;
    };
    const Case cases[] = {
        {"stored", "-0", ""},
        {"deflate", "-9", ""},
        {"bzip2", "-Z bzip2", ""},
        {"info.xml in a folder", "-6", "sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = m_dir.Path() / c.name;
        WriteRecording(source, c.infoFolder);
        const std::string container = m_dir / (std::string(c.name) + ".zyph");
        // The first thing named to zip: info.xml itself, or the whole folder holding it, which
        // brings extra.jpg along.
        const std::string top = *c.infoFolder ? c.infoFolder : "info.xml";
        // The cd makes zip store names relative to the recording. The quotes are needed because a
        // case name, and so its paths, may contain spaces.
        const auto made = RunCommand("cd '" + source.string() + "' && zip -q -r " + c.zipOptions +
                                     " '" + container + "' " + top + " media index README .hidden");
        ASSERT_EQ(made.nStatus, 0) << made.strOutput;

        EventRecorder recorder;
        const wxString work = Open(container, recorder);
        struct stat status;
        ASSERT_EQ(::stat(work.utf8_str(), &status), 0);
        // The mask removes the file type bits from st_mode; what is left must give access to the
        // owner alone.
        EXPECT_EQ(status.st_mode & 0777, 0700u);

        // The events: after each unpacked entry its index x 100 / count (folder entries
        // and info.xml count, but post nothing), then 100, each with the work folder.
        const std::vector<std::string> entries =
            Lines(RunCommand("zipinfo -1 '" + container + "'").strOutput);
        // The expected values are worked out from zipinfo's list, in the container's own order,
        // because the order in which zip walks a folder is not fixed.
        std::vector<int> expected;
        bool bSkipped = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            // The first entry whose last path component is info.xml is the one left out, in
            // whatever folder it lies. A second one would count as an ordinary file.
            const bool bInfo = !bSkipped && fs::path(entries[i]).filename() == "info.xml";
            bSkipped = bSkipped || bInfo;
            if (entries[i].back() == '/' || bInfo) continue;
            // Integer division truncates: with 10 entries the one at index 3 gives 3 * 100 / 10 =
            // 30 and the last, at index 9, gives 90. The loop can't reach 100, so the closing 100
            // is an event of its own.
            expected.push_back(static_cast<int>(i * 100 / entries.size()));
        }
        expected.push_back(100);
        EXPECT_EQ(recorder.Values(kExtractProgressEventId), expected);
        for (const EventRecorder::Record& record : recorder.m_records)
            EXPECT_EQ(record.strData, work);

        const std::string reference = m_dir / (std::string(c.name) + "-unzip");
        ASSERT_EQ(RunCommand("unzip -q '" + container + "' -d '" + reference + "'").nStatus, 0);
        // The player puts info.xml at the top of the work folder while unzip leaves it in "sub".
        // The reference is changed to match before the two are compared.
        if (*c.infoFolder)
            fs::rename(fs::path(reference) / c.infoFolder / "info.xml",
                       fs::path(reference) / "info.xml");
        // diff -r also reports files found on one side alone, so a missing or an extra file fails
        // here just as different bytes do.
        const auto diff = RunCommand("diff -r '" + reference + "' '" + Utf8(work) + "'");
        EXPECT_EQ(diff.nStatus, 0) << diff.strOutput;
        EXPECT_EQ(diff.strOutput, "");
    }
}

// All containers are built first and then run through one loop. Each row expects either a message
// or, when the message is empty, a complete unpacking.
TEST_F(ContainerTest, BadContainersAreRefusedWithTheirMessageAndNothingWrittenOutside) {
    const fs::path player(Utf8(GetPlayerFolder()));
    ASSERT_TRUE(MakePrivateFolder(GetPlayerFolder()));
    // Work folders lie directly below the player folder, so "../x" and "a/../../x" taken literally
    // would overwrite this file. Its text is checked after every case.
    WriteFile(player / "x", "canary");
    // An absolute entry name aims at a folder of the test's own, never at a shared one.
    const fs::path absolute = m_dir.Path() / "elsewhere" / "x";
    // The parent has to exist: otherwise a write to the absolute name would fail for want of a
    // folder and the check below would prove nothing.
    fs::create_directories(absolute.parent_path());

    const std::string info = "<Info/>";
    const std::string picture = RandomBytes(4000);
    auto archive = [this](const std::string& name, const std::vector<ZipFixtureEntry>& entries) {
        const std::string path = m_dir / name;
        EXPECT_TRUE(WriteZipFixture(path, entries));
        return path;
    };
    const std::string text = m_dir / "text.zyph";
    WriteFile(text, "Just a note, not a recording.\n");
    const std::string cut =
        archive("cut.zyph", {{"info.xml", info}, {"index/1.jpg", picture, true}});
    const std::string whole = ReadFile(cut);
    // A zip ends with its end-of-central-directory record, at least 22 bytes long. Dropping 30
    // bytes cuts into it but leaves the start intact, so this is refused with another message than
    // the plain text file.
    WriteFile(cut, whole.substr(0, whole.size() - 30));
    const std::string crc =
        archive("crc.zyph", {{"info.xml", info}, {"index/1.jpg", picture, true}});
    ASSERT_TRUE(PatchZipEntry(crc, "index/1.jpg", ZipFixturePatch::FlipCrc));
    // A MiB of zero bytes whose declared size is then patched to 10. What is unpacked must be held
    // against the declared size, which is also the figure the space check adds up.
    const std::string bomb =
        archive("bomb.zyph", {{"info.xml", info}, {"big", std::string(1 << 20, '\0'), true}});
    ASSERT_TRUE(PatchZipEntry(bomb, "big", ZipFixturePatch::DeclaredSize, 10));
    // Here 7 + 4000 = 4007 bytes. info.xml counts although ExtractAll leaves it out, so a probe
    // giving 4006 refuses and one giving 4007 is just enough.
    const std::uint64_t total = info.size() + picture.size();
    // Makes a probe that reports a fixed amount for whatever folder it is asked about; the inner
    // lambda holds its own copy of bytes.
    auto freeSpace = [](std::uint64_t bytes) { return [bytes](const wxString&) { return bytes; }; };

    struct Case {
        std::string name;
        std::string path;
        UnzipArchiveWrap::FreeSpaceProbe probe;
        std::string message;  // empty: opens
    };
    // A probe returning 0 is refused like a full disk. A wrong CRC is no reason to refuse: that
    // row has an empty message and its picture must still come out byte for byte.
    std::vector<Case> cases = {
        {"a text file", text, nullptr, "Unrecognized file Format!"},
        {"a truncated archive", cut, nullptr, "cannot open file!"},
        {"free space below the total", crc, freeSpace(total - 1),
         "Not enough free disk space to open the file!"},
        {"free space unknown", crc, freeSpace(0), "Not enough free disk space to open the file!"},
        {"a flipped CRC with just enough space", crc, freeSpace(total), ""},
        {"an entry inflating past its size", bomb, nullptr, "Can not extract file : big"},
    };
    // Parent steps, an absolute path, a drive letter and backslashes as separators. The message
    // shows just the part after the last separator of either kind, so all of these rows expect
    // "x".
    for (const std::string& name :
         {std::string("../x"), absolute.string(), std::string("a/../../x"), std::string("C:\\x"),
          std::string("..\\x")}) {
        // The number keeps the file names apart as the list grows: six cases exist before the
        // loop, so it starts with unsafe-6.zyph. The entry's own name could not be used as a file
        // name here.
        const std::string file = "unsafe-" + std::to_string(cases.size()) + ".zyph";
        cases.push_back({name, archive(file, {{"info.xml", info}, {name, "written outside"}}),
                         nullptr, "Can not extract file : x"});
    }
    // The entry's name is harmless; its content, "../x", is the link's target. Entries of this
    // kind are refused as such, and the loop checks that no link is left.
    cases.push_back({"a link entry",
                     archive("link.zyph", {{"info.xml", info}, {"lnk", "../x", false, true}}),
                     nullptr, "Can not extract file : lnk"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxString work;
        const EventRecorder::Record last = ExtractAll(c.path, work, c.probe);
        if (c.message.empty()) {
            EXPECT_EQ(last.nValue, 100);
            EXPECT_EQ(ReadFile(Utf8(work) + "/index/1.jpg"), picture);
        } else {
            // A failure ends with -1, the message and no folder name, while the events of a
            // successful run carry the work folder.
            EXPECT_EQ(last.nValue, -1);
            EXPECT_EQ(last.strText, c.message);
            EXPECT_EQ(last.strData, "");
            // No file stays from a refused entry, and none at all when the space was short.
            if (!work.empty()) {
                // The iterator does not follow folder links, and symlink_status looks at the link
                // itself, so a link would be seen here and not its target.
                for (const auto& entry : fs::recursive_directory_iterator(Utf8(work))) {
                    EXPECT_FALSE(fs::is_symlink(entry.symlink_status())) << entry.path();
                    if (fs::is_regular_file(entry.symlink_status())) {
                        // Ten bytes is the size declared for "big". A partly written picture of
                        // 4000 bytes or an unchecked MiB would exceed it.
                        EXPECT_LE(fs::file_size(entry.path()), 10u) << entry.path();
                    }
                }
            }
        }
        EXPECT_EQ(ReadFile(player / "x"), "canary");
        // symlink_status also notices a link that points nowhere, which a plain exists() would
        // report as absent.
        EXPECT_FALSE(fs::exists(fs::symlink_status(absolute)));
    }
    // The player folder is shared with other tests and is not part of m_dir, so the file has to be
    // taken away by hand.
    fs::remove(player / "x");
}

TEST_F(ContainerTest, InfoXmlAloneNeedsTheEntryAndTheSpaceSumNeedsSixtyFourBits) {
    const fs::path player(Utf8(GetPlayerFolder()));
    ASSERT_TRUE(MakePrivateFolder(GetPlayerFolder()));
    const std::string none = m_dir / "none.zyph";
    ASSERT_TRUE(WriteZipFixture(none, {{"media/a.mp4", "m"}}));
    const std::string text = m_dir / "text.zyph";
    WriteFile(text, "<Info/>");
    // Other folders may already be there, so the test compares the listing before and after
    // instead of expecting an empty folder.
    const std::set<std::string> before = Listing(player);
    // Three ways to fail: a zip without the entry, a path with no file, and a file that is no zip.
    // None may leave a work folder or even its name behind.
    for (const std::string& path : {none, m_dir / "missing.zyph", text}) {
        UnzipArchiveWrap wrap(wxString::FromUTF8(path));
        EXPECT_FALSE(wrap.ExtractNamedFile("info.xml")) << path;
        EXPECT_EQ(wrap.GetWorkDir(), "") << path;
    }
    EXPECT_EQ(Listing(player), before);  // no work folder was made

    // Two entries declaring 3 GiB each: 6 GiB together, which a 32-bit sum would miss.
    const std::string large = m_dir / "large.zyph";
    ASSERT_TRUE(WriteZipFixture(large, {{"info.xml", "<Info/>"}, {"a", "a"}, {"b", "b"}}));
    // 3,221,225,472 still fits an unsigned 32-bit field, but twice that is 6,442,450,944, which
    // would wrap to 2,147,483,648.
    const std::uint32_t threeGiB = 3u << 30;
    ASSERT_TRUE(PatchZipEntry(large, "a", ZipFixturePatch::DeclaredSize, threeGiB));
    ASSERT_TRUE(PatchZipEntry(large, "b", ZipFixturePatch::DeclaredSize, threeGiB));
    UnzipArchiveWrap wrap(wxString::FromUTF8(large));
    EXPECT_TRUE(wrap.HasEnoughSpace("/"));  // nothing open yet
    // This opens the container and keeps it open in wrap; the space checks that follow add up its
    // entries.
    ASSERT_TRUE(wrap.ExtractNamedFile("info.xml"));
    m_workDirs.push_back(wrap.GetWorkDir());
    EXPECT_EQ(ReadFile(Utf8(wrap.GetWorkDir()) + "/info.xml"), "<Info/>");
    // 2ull makes the product 64 bits wide. The 7 is the length of "<Info/>", the sizes of all
    // three entries being added. Exactly this much passes and one byte less does not.
    const std::uint64_t needed = 2ull * threeGiB + 7;
    wrap.SetFreeSpaceProbe([&](const wxString&) { return needed - 1; });
    EXPECT_FALSE(wrap.HasEnoughSpace(wrap.GetWorkDir()));
    wrap.SetFreeSpaceProbe([&](const wxString&) { return needed; });
    EXPECT_TRUE(wrap.HasEnoughSpace(wrap.GetWorkDir()));
}

// Adds a filled work folder for the save tests. It is made outside m_dir, so a listing of m_dir
// shows just what a save wrote.
class SaveTest : public ContainerTest {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on an
        // unnamed folder.
        ASSERT_TRUE(CreateNewWorkDir(m_work));
        m_workDirs.push_back(m_work);
        m_workPath = Utf8(m_work);
        WriteRecording(m_workPath);
        // Folders without files are part of a recording too and must come back as entries of their
        // own.
        fs::create_directories(m_workPath / "empty/nested");
    }

    wxString m_work;
    fs::path m_workPath;
};

TEST_F(SaveTest, TheSavedContainerStoresEveryFileOfTheWorkFolderUnderItsRelativeName) {
    const std::string target = m_dir / "rec.zyph";
    EventRecorder recorder;
    ZipZyphCallback callback;
    callback.SetTarget(&recorder, kSaveProgressEventId);
    wxString error;
    ASSERT_TRUE(SaveZyphContainer(m_work, wxString::FromUTF8(target), &callback, &error)) << error;
    recorder.Deliver();
    const std::vector<int> progress = recorder.Values(kSaveProgressEventId);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    // Equal neighbours are allowed, since several steps may truncate to the same percentage; going
    // back is not.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]);

    const std::vector<std::string> names =
        Lines(RunCommand("zipinfo -1 '" + target + "'").strOutput);
    const std::set<std::string> expected = {".hidden",       "README",           "empty/",
                                            "empty/nested/", "index/",           "index/1.jpg",
                                            "index/deep/",   "index/deep/2.jpg", "info.xml",
                                            "media/",        "media/a.mp4",      "media/b.mp4"};
    // Compared as sets because the order in which a folder is read is not fixed.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    const std::string details = RunCommand("zipinfo -v '" + target + "'").strOutput;
    size_t methods = 0;
    for (const std::string& line : Lines(details)) {
        if (line.find("compression method:") == std::string::npos) continue;
        ++methods;
        EXPECT_NE(line.find("none (stored)"), std::string::npos) << line;
    }
    // zipinfo -v prints one such line per entry, so this makes 12 for the 12 names. It would also
    // catch an entry stored twice, which the set above hides.
    EXPECT_EQ(methods, expected.size());

    const std::string out = m_dir / "unzipped";
    ASSERT_EQ(RunCommand("unzip -q '" + target + "' -d '" + out + "'").nStatus, 0);
    const auto diff = RunCommand("diff -r '" + m_workPath.string() + "' '" + out + "'");
    EXPECT_EQ(diff.nStatus, 0) << diff.strOutput;
    // "unzipped" is the test's own; any other name would be a leftover of the save.
    EXPECT_EQ(Listing(m_dir.Path()), (std::set<std::string>{"rec.zyph", "unzipped"}));
}

TEST_F(SaveTest, SavingOverTheOpenContainerReplacesItWhole) {
    const std::string target = m_dir / "rec.zyph";
    ASSERT_TRUE(SaveZyphContainer(m_work, wxString::FromUTF8(target), nullptr));
    WriteFile(m_workPath / "info.xml", "<Info><Course/></Info>");
    // Removed so that the second save has fewer files than the first: an entry surviving from the
    // old container would show up after reopening.
    fs::remove_all(m_workPath / "media");
    ASSERT_TRUE(SaveZyphContainer(m_work, wxString::FromUTF8(target), nullptr));
    EXPECT_EQ(Listing(m_dir.Path()), std::set<std::string>{"rec.zyph"});

    EventRecorder recorder;
    const wxString reopened = Open(target, recorder);
    EXPECT_EQ(ReadFile(Utf8(reopened) + "/info.xml"), "<Info><Course/></Info>");
    EXPECT_FALSE(fs::exists(Utf8(reopened) + "/media"));
    EXPECT_EQ(recorder.Values(kExtractProgressEventId).back(), 100);
}

TEST_F(SaveTest, WithoutItsWorkFolderASaveWritesNothing) {
    const std::string target = m_dir / "rec.zyph";
    // The target need not be a container for this test; any change to the text shows that the save
    // touched it.
    WriteFile(target, "the old container");
    RemoveFolderTree(m_work);
    EXPECT_FALSE(SaveZyphContainer(m_work, wxString::FromUTF8(target), nullptr));
    EXPECT_EQ(ReadFile(target), "the old container");
    EXPECT_EQ(Listing(m_dir.Path()), std::set<std::string>{"rec.zyph"});
}

// A tmpfs mounted for this test program alone: the test's own mount namespace keeps it
// from everybody else and takes it away when the program ends.
class SmallTmpfs {
public:
    // Either the mount succeeds and m_strWhyNot stays empty, or the text gives the reason and
    // nothing is to be unmounted. The test asks WhyNot() first and skips itself if there is one.
    SmallTmpfs(const fs::path& folder, const char* size) : m_folder(folder) {
        if (::geteuid() != 0) {
            m_strWhyNot = "mounting a tmpfs needs root";
            return;
        }
        const std::string options = std::string("size=") + size + ",mode=0700";
        // The order matters, and || stops at the first failure: a new mount namespace, then every
        // mount in it made private so that nothing spreads back, and only then the tmpfs. The
        // process stays in that namespace afterwards.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_strWhyNot = std::string("no tmpfs could be mounted: ") + std::strerror(errno);
            // The namespace's mounts are made private from "/", which must be a mount point:
            // in a chroot it is not, and a tmpfs mounted without that would show outside.
            if (errno == EINVAL && !RootIsAMountPoint())
                m_strWhyNot += " (the root folder is no mount point: a chroot)";
            return;
        }
        m_bMounted = true;
    }
    ~SmallTmpfs() {
        // MNT_DETACH takes the mount out of the tree even while a file on it is still open. The
        // object is local to the test, so this runs before the fixture's m_dir is destroyed.
        if (m_bMounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    const std::string& WhyNot() const { return m_strWhyNot; }

private:
    static bool RootIsAMountPoint() {
        std::ifstream mounts("/proc/self/mountinfo");
        std::string line;
        while (std::getline(mounts, line)) {
            std::istringstream fields(line);
            std::string id, parent, device, root, mountPoint;
            // The first five fields of a mountinfo line are the mount's id, its parent's id, the
            // device, the root within the file system and the mount point. In "36 35 98:0 / / rw"
            // the second slash is the one compared.
            if (fields >> id >> parent >> device >> root >> mountPoint && mountPoint == "/")
                return true;
        }
        return false;
    }

    fs::path m_folder;
    bool m_bMounted = false;
    std::string m_strWhyNot;
};

TEST_F(SaveTest, ASaveThatDoesNotFitLeavesTheOldContainerAsItWasAndNothingBesideIt) {
    const fs::path disk = m_dir.Path() / "disk";
    fs::create_directory(disk);
    // 256k is 262,144 bytes. The old container of 100,000 fits, but the recording is stored
    // uncompressed and its media alone take 400,000, so the save must run out of room.
    SmallTmpfs tmpfs(disk, "256k");
    if (!tmpfs.WhyNot().empty()) GTEST_SKIP() << tmpfs.WhyNot();
    const std::string target = (disk / "rec.zyph").string();
    const std::string old = RandomBytes(100000);
    WriteFile(target, old);

    wxString error;
    EXPECT_FALSE(SaveZyphContainer(m_work, wxString::FromUTF8(target), nullptr, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(target), old);
    // The unfinished new container has to be gone as well, not just kept apart from the old one.
    EXPECT_EQ(Listing(disk), std::set<std::string>{"rec.zyph"});
}

TEST(ZipZyphCallback, PostsTruncatedPercentagesAndTheLastStretchAsDone) {
    EventRecorder recorder;
    ZipZyphCallback callback;
    EXPECT_TRUE(callback.Callback(0.5));  // no target yet: nothing posted
    callback.SetTarget(&recorder, kSaveProgressEventId);
    // 0.129 gives 12 and 0.979 gives 97, so values are cut and not rounded, while 0.98 already
    // counts as 100. The call made before SetTarget adds nothing to the list.
    for (double fraction : {0.0, 0.129, 0.5, 0.979, 0.98, 1.0})
        EXPECT_TRUE(callback.Callback(fraction));
    recorder.Deliver();
    EXPECT_EQ(recorder.Values(kSaveProgressEventId), (std::vector<int>{0, 12, 50, 97, 100, 100}));
}

}  // namespace
