/*
 * Exercises the common base of the settings classes through a small class with one text and one
 * number key. Open reads a file into an image in memory, Load copies values from the image into
 * members, setters change image and member, and only Save touches the disk. The cases follow that
 * path and then disturb it with vanished folders, failed writes, a killed process, links, file
 * modes and oversized files. What they hold to throughout is that a failed or interrupted save
 * leaves the old file whole.
 */
#include "config/config_base.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/general_config.h"
#include "config/ini_image.h"
#include "config_test_support.h"

namespace {

using v7::platform::FilePrivacy;

// A settings class of two keys, as the real ones are built.
class CTestConfig : public CConfigBase {
public:
    explicit CTestConfig(FilePrivacy privacy = FilePrivacy::kKeepMode) : CConfigBase(privacy) {}
    // Without an open image the members keep what they had. Keys absent from the file give the
    // default of their key constant.
    bool Load() override {
        if (Image() == nullptr) {
            return false;
        }
        m_strName = Image()->Read(kName);
        m_nSize = Image()->Read(kSize);
        return true;
    }
    // The member is handed over to be updated with the image, so it shows the new value without
    // another Load. A refused call leaves it as it was.
    bool SetName(const std::string& value) { return SetText(kName, value, m_strName); }
    bool SetSize(int value) { return SetInt(kSize, value, m_nSize); }

    // Group, key and default. Names are matched without regard to case, so this key also finds
    // ProxyUserName under [PROXY].
    static constexpr TextKey kName{"/Proxy", "ProxyUsername", "nobody"};
    static constexpr IntKey kSize{"/Proxy", "ProxyPort", 3};
    std::string m_strName;
    int m_nSize = 0;
};

// The names come in the order the system returns them, unsorted. A folder that cannot be opened
// gives an empty list, the same as an empty one.
std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(d);
    }
    return names;
}

class ConfigBaseTest : public TempDirTest {};

}  // namespace

TEST_F(ConfigBaseTest, OpenOfAMissingFileFailsAndCreatesNothing) {
    CTestConfig config;
    EXPECT_FALSE(config.Open(PathOf("general.ini")));
    EXPECT_FALSE(config.IsOpen());
    EXPECT_TRUE(config.GetPath().empty());
    EXPECT_FALSE(FileExists(PathOf("general.ini")));
    EXPECT_FALSE(config.Open(""));
    EXPECT_FALSE(config.Open(m_strDir));  // a folder is no settings file
    // After a failed Open the object stays closed, and each later step has to fail without
    // creating a file.
    EXPECT_FALSE(config.Load());
    EXPECT_FALSE(config.SetName("x"));
    EXPECT_FALSE(config.Save());
    EXPECT_TRUE(FolderEntries(m_strDir).empty());
}

TEST_F(ConfigBaseTest, SecondOpenKeepsTheFirstImage) {
    const std::string path = MakeFile("a.ini", "[Proxy]\nProxyUsername=first\n");
    CTestConfig config;
    ASSERT_TRUE(config.Open(path));
    // Changing the file behind the object's back shows where Load reads from: it still finds
    // "first", from the image taken at Open.
    WriteFileBytes(path, "[Proxy]\nProxyUsername=second\n");
    // This file does not exist, yet the call succeeds, because an object that is already open
    // keeps its image and path.
    EXPECT_TRUE(config.Open(PathOf("other.ini")));
    EXPECT_EQ(config.GetPath(), path);
    ASSERT_TRUE(config.Load());
    EXPECT_EQ(config.m_strName, "first");
    EXPECT_EQ(config.m_nSize, 3);
}

TEST_F(ConfigBaseTest, NothingReachesTheDiskBeforeSave) {
    const std::string original = "[Proxy]\r\nProxyUserName=bob\r\n";
    const std::string path = MakeFile("a.ini", original);
    CTestConfig config;
    ASSERT_TRUE(config.Open(path));
    ASSERT_TRUE(config.SetName("alice"));
    // Close throws away the image with the unsaved change. The member and the path outlive it,
    // which the checks below rely on.
    config.Close();
    EXPECT_EQ(ReadFileBytes(path), original);
    EXPECT_FALSE(config.Save());
    EXPECT_FALSE(config.SetName("carol"));
    EXPECT_EQ(config.m_strName, "alice");
    EXPECT_EQ(ReadFileBytes(path), original);
    EXPECT_EQ(config.GetPath(), path);
}

TEST_F(ConfigBaseTest, SaveWritesTheFilesSpellingUtf8AndCrLf) {
    const std::string path =
        MakeFile("a.ini", Utf16LeWithBom("; other program\n[PROXY]\nProxyUserName=bob\nOther=1\n"));
    CTestConfig config;
    ASSERT_TRUE(config.Open(path));
    ASSERT_TRUE(config.Load());
    EXPECT_EQ(config.m_strName, "bob");
    // The literal is split because a hex escape takes in all hex digits that follow: in one piece,
    // the c and e of "ce" would become part of \xad.
    ASSERT_TRUE(
        config.SetName("al\xc3\xad"
                       "ce"));
    ASSERT_TRUE(config.SetSize(8080));
    ASSERT_TRUE(config.Save());
    // The UTF-16 input comes out as UTF-8 without a byte order mark, and bare line feeds become CR
    // LF. Group and key keep the file's spelling, while the new ProxyPort is written as the class
    // spells it, after the last line of its group.
    EXPECT_EQ(ReadFileBytes(path),
              "; other program\r\n[PROXY]\r\nProxyUserName=al\xc3\xad"
              "ce\r\nOther=1\r\nProxyPort=8080\r\n");
}

TEST_F(ConfigBaseTest, SaveIntoAFolderThatCannotBeWrittenFailsAndKeepsTheImage) {
    // Tests run as root, which may write into any folder whatever its mode; a
    // folder that has turned into a file stops root as well (ENOTDIR).
    const std::string folder = PathOf("config");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/a.ini";
    WriteFileBytes(path, "[Proxy]\nProxyUsername=bob\n");
    CTestConfig config;
    ASSERT_TRUE(config.Open(path));
    ASSERT_TRUE(config.SetName("alice"));

    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    WriteFileBytes(folder, "now a file");
    // The failed saves must not cost the unsaved change: the image still holds "alice" when the
    // folder is back, and the third try writes it to a file that no longer existed.
    EXPECT_FALSE(config.Save());
    EXPECT_EQ(ReadFileBytes(folder), "now a file");

    ASSERT_EQ(::unlink(folder.c_str()), 0);
    EXPECT_FALSE(config.Save());  // the folder is gone

    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    EXPECT_TRUE(config.Save());
    EXPECT_EQ(ReadFileBytes(path), "[Proxy]\r\nProxyUsername=alice\r\n");

    if (::geteuid() != 0) {
        // Mode 0555 stops an ordinary user from creating files in the folder. The mode is put back
        // afterwards so that the folder can be emptied again.
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        EXPECT_FALSE(config.Save());
        ::chmod(folder.c_str(), 0755);
    }
}

TEST_F(ConfigBaseTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    // A file-size limit in a child process makes the write fail as a full disk does.
    const std::string original = "[Proxy]\nProxyUsername=bob\n";
    const std::string path = MakeFile("a.ini", original);
    // The size limit and the ignored signal apply to a whole process, so they are set in a child
    // and end with it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Going over the limit raises SIGXFSZ, which would kill the child; ignored, it lets the write
    // return an error that Save can report. The child leaves by _exit so that it does not run the
    // test program's own exit work. Its code is 0 when Save failed as wanted, 1 when it succeeded
    // and 2 when the preparation went wrong.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        CTestConfig config;
        if (!config.Open(path) || !config.SetName(std::string(4096, 'x'))) {
            ::_exit(2);
        }
        // Sixteen bytes are far less than the 4096-character name needs, so the write cannot
        // complete.
        rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(config.Save() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "Save should have reported the failed write";
    EXPECT_EQ(ReadFileBytes(path), original);
    EXPECT_EQ(FolderEntries(m_strDir), std::vector<std::string>{"a.ini"});
}

TEST_F(ConfigBaseTest, ASaveKilledHalfWayLeavesAReadableFile) {
    // The child saves over and over; the parent kills it the moment a save
    // creates its temporary file (so while it writes), and in the last rounds
    // at a moment of the clock's choosing. Every round must leave either the
    // old or a new file, whole.
    std::string original = "[Proxy]\nProxyUsername=old\n[Big]\n";
    // About 54 kB of further lines make each save last long enough to be caught in the middle.
    // Key799 is the last line, so finding it whole later shows that the end of the file is there.
    for (int i = 0; i < 800; ++i) {
        original += "Key" + std::to_string(i) + "=" + std::string(60, 'o') + "\n";
    }
    const std::string path = MakeFile("a.ini", original);
    int killedWhileWriting = 0;
    for (int round = 0; round < 8; ++round) {
        // The watch is set before the fork, so the child's first temporary file cannot slip by
        // unseen. A new one in each round keeps events of the last round out.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, m_strDir.c_str(), IN_CREATE), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CTestConfig config;
            if (!config.Open(path)) {
                ::_exit(2);
            }
            // This loop has no end of its own; the child runs until it is killed.
            for (int n = 0;; ++n) {
                (void)config.SetName("new" + std::to_string(n));
                (void)config.Save();
            }
        }
        // Rounds 0 to 5 block until a file is created in the folder. Rounds 6 and 7 wait 120 and
        // 180 ms instead and so may hit any stage of a save.
        if (round < 6) {
            alignas(inotify_event) char events[4096];
            (void)::read(watch, events, sizeof(events));  // the first temporary file
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(60 * (round - 4)));
        }
        ::kill(child, SIGKILL);
        ::close(watch);
        int status = 0;
        // Once the child has been reaped it can no longer change the folder, so the checks below
        // see a settled state.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        // Anything beside a.ini is a temporary file that its save did not get to finish. It is
        // removed so that the next round counts only its own.
        for (const std::string& name : FolderEntries(m_strDir)) {
            if (name != "a.ini") {
                ++killedWhileWriting;
                ::unlink(PathOf(name).c_str());  // what the killed save left behind
            }
        }
        auto image = CIniImage::FromFile(path);
        ASSERT_NE(image, nullptr) << round;
        const std::string name = image->ReadValue("/Proxy", "ProxyUsername").value_or("");
        // A name starting with "new" may stem from this round or an earlier one, since the file is
        // carried over from round to round.
        EXPECT_TRUE(name == "old" || name.rfind("new", 0) == 0) << name;
        EXPECT_EQ(image->ReadValue("/Big", "Key799"), std::string(60, 'o')) << round;
    }
    RecordProperty("KilledWhileWriting", killedWhileWriting);
    // With no leftover in any round the kills would all have missed the writing, and the rounds
    // would have shown nothing about it.
    EXPECT_GT(killedWhileWriting, 0);
}

TEST_F(ConfigBaseTest, FileModesAfterSave) {
    // A privacy setting only takes permissions away. The owner-and-group setting turns 0666 into
    // 0660, but 0644 into 0640, without giving the group the right to write.
    struct Case {
        FilePrivacy privacy;
        unsigned before;
        unsigned after;
    } cases[] = {
        {FilePrivacy::kKeepMode, 0644, 0644},      {FilePrivacy::kKeepMode, 0664, 0664},
        {FilePrivacy::kOwnerOnly, 0644, 0600},     {FilePrivacy::kOwnerAndGroup, 0666, 0660},
        {FilePrivacy::kOwnerAndGroup, 0644, 0640},
    };
    for (const Case& c : cases) {
        const std::string path = MakeFile("m.ini", "[Proxy]\n");
        // All cases use the same file name, so the mode is set explicitly each time and depends
        // neither on the umask nor on the case before.
        ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        CTestConfig config(c.privacy);
        ASSERT_TRUE(config.Open(path));
        // No value was changed, yet the save still has to bring the mode into line.
        ASSERT_TRUE(config.Save());
        EXPECT_EQ(FileMode(path), c.after) << std::oct << c.before;
    }
}

TEST_F(ConfigBaseTest, SaveThroughASymbolicLinkReplacesItsTarget) {
    const std::string target = MakeFile("real.ini", "[Proxy]\n");
    const std::string link = PathOf("link.ini");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    CTestConfig config;
    ASSERT_TRUE(config.Open(link));
    ASSERT_TRUE(config.SetName("x"));
    ASSERT_TRUE(config.Save());
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it. A save that renamed its new file
    // over the link would leave a regular file here.
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFileBytes(target), "[Proxy]\r\nProxyUsername=x\r\n");
}

TEST(ConfigSingleton, OneObjectUntilReleasedAlsoUnderConcurrentFirstCalls) {
    // Another test in the same process may already have created the object, and then the threads
    // would not be making a first call.
    CGeneralConfig::ReleaseInstance();
    std::vector<CGeneralConfig*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes only its own element and the vector keeps its size, so no lock is
        // needed; the joins make the results visible here.
        threads.emplace_back([&seen, i] { seen[i] = CGeneralConfig::GetInstance(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(std::set<CGeneralConfig*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(CGeneralConfig::GetInstance(), seen[0]);
    CGeneralConfig::ReleaseInstance();
    // From the release on, the pointers in `seen` must no longer be used. The new object may even
    // have the same address, so comparing pointers would prove nothing.
    CGeneralConfig* fresh = CGeneralConfig::GetInstance();
    EXPECT_FALSE(fresh->IsOpen());
    CGeneralConfig::ReleaseInstance();
}

TEST_F(ConfigBaseTest, UnreadableAndReadOnlyFilesFailWithTheirReason) {
    const std::string readOnly = MakeFile("read_only.ini", "[Proxy]\r\nProxyPort=1\r\n");
    // Replacing a file by a rename needs write permission on its folder, not on the file, and root
    // is not held back by modes at all. The refusal therefore has to come from Save looking at the
    // file's mode.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    CTestConfig config;
    ASSERT_TRUE(config.Open(readOnly));
    ASSERT_TRUE(config.SetSize(2));
    EXPECT_FALSE(config.Save());
    EXPECT_NE(config.GetLastError().find("read-only"), std::string::npos) << config.GetLastError();
    EXPECT_EQ(ReadFileBytes(readOnly), "[Proxy]\r\nProxyPort=1\r\n");
    config.Close();

    // Larger than the cap: refused unread, and never saved over.
    const std::string large = MakeFile("large.ini", std::string(CIniImage::MaxFileSize() + 1, ';'));
    CTestConfig other;
    EXPECT_FALSE(other.Open(large));
    EXPECT_FALSE(other.IsOpen());
    EXPECT_NE(other.GetLastError().find("larger than 4 MiB"), std::string::npos)
        << other.GetLastError();
    EXPECT_FALSE(other.Save());
    EXPECT_EQ(FileMode(large), 0644u);
    EXPECT_EQ(ReadFileBytes(large).size(), CIniImage::MaxFileSize() + 1);
}
