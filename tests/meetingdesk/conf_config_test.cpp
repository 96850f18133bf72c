// The conference client's configuration: the read-only ini base, general.ini's
// conference keys, the conference-parameters file, the holder that owns them,
// the configuration and temporary paths, the random suffixes and the
// collector of a folder's contents.

#include <gtest/gtest.h>
#include <wx/dir.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "conf_test_support.h"
#include "logic/core/conf_config.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "test_temp.h"

namespace {

namespace fs = std::filesystem;
using meetingdesk::CConfigBase;
using meetingdesk::CGeneralConfig;
using meetingdesk::ConfigHolder;
using meetingdesk::CSessionConfig;

// Gives each test a folder of its own and resets the process-wide holder afterwards, so that no
// settings or files pass from one test to the next.
class ConfConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-conf-config-XXXXXX");
        // The X characters are replaced in the string itself; after the call it is the name of the
        // new folder, which m_folder takes over.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        ConfigHolder::Release();
        fs::remove_all(m_folder);
    }
    // Replaces a file of the same name, which several tests use to change a configuration between
    // reads. It doesn't create subfolders.
    wxString Write(const std::string& name, const std::string& content) {
        const fs::path path = m_folder / name;
        // The stream is a temporary, closed at the end of this statement, so the content is
        // complete on disk before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return wxString::FromUTF8(path.string());
    }
    fs::path m_folder;
};

TEST_F(ConfConfigTest, GeneralSettingsAreReadWithTheirDefaultsForMissingKeys) {
    CGeneralConfig general;
    // Before a file is read, the object already holds its defaults.
    EXPECT_EQ(general.GetRenderType(), 6);
    EXPECT_TRUE(general.GetKeepRatio());
    EXPECT_FALSE(general.GetHardwareEncode());
    EXPECT_EQ(general.GetHardwareDecodeHeight(), 240);

    // Setting the path reads nothing yet; ReadConfig does. The three bytes at the start are a
    // UTF-8 byte order mark, which must not hide the first section header.
    general.SetFilePath(
        Write("general.ini",
              "\xEF\xBB\xBF[Conference]\nRenderType=3\nKeepRatio=0\nHardwareEncode=1\n"
              "HardwareEncodeWidth=1280\nHardwareEncodeHeight=720\n"
              "[Options]\nVideo1ColorSpace=MJPG\n"));
    ASSERT_TRUE(general.ReadConfig());
    EXPECT_EQ(general.GetRenderType(), 3);
    EXPECT_FALSE(general.GetKeepRatio());
    EXPECT_TRUE(general.GetHardwareEncode());
    // HardwareDecode isn't in the file, although HardwareEncode is. Like the decode width and the
    // index interval below, it keeps its default after the read.
    EXPECT_FALSE(general.GetHardwareDecode());
    EXPECT_EQ(general.GetHardwareEncodeWidth(), 1280);
    EXPECT_EQ(general.GetHardwareEncodeHeight(), 720);
    EXPECT_EQ(general.GetHardwareDecodeWidth(), 320);
    EXPECT_EQ(general.GetVideo1ColorSpace(), "MJPG");
    EXPECT_EQ(general.GetIndexInterval(), 5);
}

TEST_F(ConfConfigTest, AGeneralFileThatCannotBeReadChangesNothing) {
    CGeneralConfig general;
    // 4 differs from the default of 6, so the check after the failed read can tell "unchanged"
    // from "reset".
    general.SetRenderType(4);
    // Neither read nor made: its folder would lie under a file.
    general.SetFilePath(Write("file.txt", "x") + "/missing.ini");
    EXPECT_FALSE(general.ReadConfig());
    EXPECT_EQ(general.GetRenderType(), 4);
    // Without a path: the profile's config/general.ini.
    general.SetFilePath(wxString());
    EXPECT_TRUE(general.GetFilePath().EndsWith("/config/general.ini")) << general.GetFilePath();
}

TEST_F(ConfConfigTest, ConferenceParametersAreReadOnceFromTheirFile) {
    const wxString path =
        Write("session.ini", "[Properties]\nHDMode=1\nModuleType=tremlux\nEncryptAV=2\n");
    CSessionConfig session;
    EXPECT_EQ(session.GetModuleType(), "dravenholtium-av");
    // Read needs an open file; before Open it is false.
    EXPECT_FALSE(session.Read());
    ASSERT_TRUE(session.Open(path));
    ASSERT_TRUE(session.Read());
    EXPECT_EQ(session.GetHDMode(), 1);
    EXPECT_EQ(session.GetModuleType(), "tremlux");
    EXPECT_EQ(session.GetEncryptAV(), 2);
    // False even though the file is open, since this base only reads.
    EXPECT_FALSE(session.Flush());

    // An open file is not loaded again.
    Write("session.ini", "[Properties]\nHDMode=0\n");
    // Open answers true but keeps what was loaded: the file now says HDMode=0, and the session
    // still gives 1. To read a changed file, use a new object or close this one first.
    EXPECT_TRUE(session.Open(path));
    ASSERT_TRUE(session.Read());
    EXPECT_EQ(session.GetHDMode(), 1);

    // Missing keys take their defaults.
    CSessionConfig bare;
    ASSERT_TRUE(bare.Open(Write("bare.ini", "[Room]\nTitle=x\n")));
    ASSERT_TRUE(bare.Read());
    EXPECT_EQ(bare.GetModuleType(), "dravenholtium-av");
    EXPECT_EQ(bare.GetEncryptAV(), 0);
}

TEST_F(ConfConfigTest, AClosedBaseAnswersFalseAndLeavesTheOutputAlone) {
    CConfigBase base;
    EXPECT_FALSE(base.Open(wxString()));
    EXPECT_FALSE(base.Open(wxString::FromUTF8((m_folder / "none.ini").string())));
    // The starting values differ from the defaults passed below, 17 against 3 and "kept" against
    // "default". An output overwritten with the default would therefore be noticed.
    long value = 17;
    wxString text = "kept";
    EXPECT_FALSE(base.ReadLong("/Properties/HDMode", &value, 3));
    EXPECT_FALSE(base.ReadString("/Room/Title", &text, "default"));
    EXPECT_FALSE(base.WriteLong("/Properties/HDMode", 1));
    EXPECT_EQ(value, 17);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(base.GetPath(), "");
    EXPECT_FALSE(base.Flush());
    // Closing a base that was never opened is allowed.
    base.Close();

    ASSERT_TRUE(base.Open(Write("some.ini", "[Room]\nTitle=Weekly\n")));
    EXPECT_TRUE(base.ReadString("/Room/Title", &text));
    EXPECT_EQ(text, "Weekly");
    // Here the file is open and only the key is missing. The result is false as before, but this
    // time the output does receive the default, 3. Callers can't tell the two cases apart by the
    // result alone.
    EXPECT_FALSE(base.ReadLong("/Room/Port", &value, 3));
    EXPECT_EQ(value, 3);
    base.Close();
    EXPECT_FALSE(base.IsOpen());
}

TEST_F(ConfConfigTest, VideoPolicyKeysAndTheirFallbacks) {
    // MaxSpeed wins when it is above 0, so 512 stands against 768. At 0 the value of
    // video_max_bps, 768, takes its place. With neither key the rate is 512. Missing rotation and
    // conference modes both become 1.
    const struct {
        const char* properties;
        int maxSpeed, rotation, mode;
    } cases[] = {
        {"MaxSpeed=512\nvideo_max_bps=768\nvideo_rotation_mode=0\nConfMode=3\n", 512, 0, 3},
        {"MaxSpeed=0\nvideo_max_bps=768\n", 768, 1, 1},  // 0: the session's maximum
        {"HDMode=0\n", 512, 1, 1},                       // neither: the rotation mode's rate
    };
    for (const auto& c : cases) {
        // A new object for each row: the file name is the same each time, and an open session
        // would keep the values of the row before.
        CSessionConfig session;
        ASSERT_TRUE(
            session.Open(Write("policy.ini", std::string("[Properties]\n") + c.properties)));
        ASSERT_TRUE(session.Read());
        EXPECT_EQ(session.GetMaxSpeed(), c.maxSpeed) << c.properties;
        EXPECT_EQ(session.GetVideoRotationMode(), c.rotation) << c.properties;
        EXPECT_EQ(session.GetConfMode(), c.mode) << c.properties;
    }
    // The custom quality decides whether the camera follows the layout.
    for (const auto& [line, autoSize] :
         std::vector<std::pair<std::string, int>>{{"", 1},
                                                  {"CustomVideoQuality=-1\n", 1},
                                                  {"CustomVideoQuality=2\n", 0},
                                                  {"CustomVideoQuality=4\n", 1}}) {
        // Of the values tried, only 2 turns the automatic size off. A missing key, -1 and 4 all
        // leave it at 1.
        CGeneralConfig general;
        general.SetFilePath(Write("general.ini", "[Conference]\nOutputVideoWidth=352\n" + line));
        ASSERT_TRUE(general.ReadConfig());
        EXPECT_EQ(general.GetVideoAutoSize(), autoSize) << line;
        EXPECT_EQ(general.GetOutputVideoWidth(), 352);
        // The capture width isn't in the file and stays 640 in each of these rows, independent of
        // the output width of 352.
        EXPECT_EQ(general.GetFixedCaptureWidth(), 640);
    }
}

// The room's ids come from the file; the session id keeps its UTF-8 copy
// through a later replacement; the quality raises its ceiling only upwards.
TEST_F(ConfConfigTest, RoomIdsAndTheCaptureQualityUpdate) {
    CSessionConfig session;
    ASSERT_TRUE(session.Open(Write(
        "room.ini",
        "[Room]\nClientID=c-7\nHostID=h-9\nSessionID=s-1\nTitle=Weekly\n[Properties]\nQualityPower=2\n")));
    ASSERT_TRUE(session.Read());
    EXPECT_EQ(session.GetClientID(), "c-7");
    EXPECT_EQ(session.GetHostID(), "h-9");
    EXPECT_EQ(session.GetSessionID(), "s-1");
    // The narrow copy is filled by Read too, not just by the setter.
    EXPECT_EQ(session.GetSessionIDNarrow(), "s-1");
    // The setter has to renew both forms. The a with diaeresis takes two bytes in UTF-8, c3 a4, so
    // a copy made in another encoding would differ.
    session.SetSessionID(wxString::FromUTF8("r\xc3\xa4um-2"));
    EXPECT_EQ(session.GetSessionIDNarrow(), "r\xc3\xa4um-2");

    // The steps run on one session and depend on their order. The file sets the ceiling to 2.
    // Index 1 lowers the quality but not the ceiling, index 4 raises both to 4, and index 0 brings
    // the quality to 0 while the ceiling stays at 4.
    const struct { int index, quality, power; } cases[] = {{1, 1, 2}, {4, 4, 4}, {0, 0, 4}};
    for (const auto& c : cases) {
        session.UpdateCurrentAndMax(c.index);
        EXPECT_EQ(session.GetVideoQuality(), c.quality) << c.index;
        EXPECT_EQ(session.GetQualityPower(), c.power) << c.index;
    }
}

TEST_F(ConfConfigTest, TheChosenCameraIsWrittenBackKeepingTheRest) {
    CGeneralConfig general;
    const wxString path =
        Write("general.ini", "[Conference]\nRenderType=3\nVideoCaptureDeviceName=Old\n");
    general.SetFilePath(path);
    ASSERT_TRUE(general.ReadConfig());
    EXPECT_EQ(general.GetVideoCaptureDeviceName(), "Old");
    // The file had a name but no id; both are set together, so that they describe the same camera.
    general.SetVideoCaptureDevice("cam-1", "USB Camera");
    ASSERT_TRUE(general.SaveVideoCaptureDevice());
    // A second object reads the file, so the values checked below come from the disk and not from
    // the memory of the first.
    CGeneralConfig again;
    again.SetFilePath(path);
    ASSERT_TRUE(again.ReadConfig());
    EXPECT_EQ(again.GetVideoCaptureDeviceId(), "cam-1");
    EXPECT_EQ(again.GetVideoCaptureDeviceName(), "USB Camera");
    EXPECT_EQ(again.GetRenderType(), 3);
    // No temporary file may be left beside the settings after a successful save.
    EXPECT_FALSE(fs::exists(m_folder / "general.ini.tmp"));
}

TEST_F(ConfConfigTest, TheHolderIsOneUntilReleasedAndThenFresh) {
    ConfigHolder* holder = ConfigHolder::Instance();
    EXPECT_EQ(ConfigHolder::Instance(), holder);
    // The render type and quality are moved off their defaults and the session is opened, so that
    // a holder which survived the release would be recognised below.
    holder->GetGeneral().SetRenderType(1);
    holder->GetSession().SetVideoQuality(3);
    ASSERT_TRUE(holder->GetSession().Open(Write("session.ini", "[Room]\nTitle=x\n")));
    EXPECT_TRUE(ConfigHolder::GetDefaultSessionPath().EndsWith("/.morvanex/config/session.ini"))
        << ConfigHolder::GetDefaultSessionPath();
    ConfigHolder::Release();
    // A second release, with no holder left, must do no harm.
    ConfigHolder::Release();
    // The new holder could get the old one's address, so its values are compared and not the
    // pointers. References taken from the old holder are no longer valid.
    holder = ConfigHolder::Instance();
    EXPECT_EQ(holder->GetGeneral().GetRenderType(), 6);
    EXPECT_EQ(holder->GetSession().GetVideoQuality(), 0);
    EXPECT_FALSE(holder->GetSession().IsOpen());
    EXPECT_EQ(holder->GetVersion().GetConfVersion(), "7.0");
    EXPECT_FALSE(holder->GetRecord().IsValid());
}

using ConfPathsTest = conf_test::ConfTest;

TEST_F(ConfPathsTest, ConfigurationAndTemplatePaths) {
    // Two roots are told apart here: the user's profile, where the files in use and the temporary
    // folders lie, and the program folder with the defaults and templates.
    const std::string profile = GetPellinord7ProfileDir();
    const std::string program = Path("program");
    const struct {
        wxString path;
        std::string expected;
    } cases[] = {
        {meetingdesk::GetConfRecordIniPath(), profile + "/config/conf_record.ini"},
        {meetingdesk::GetDefaultConfRecordIniPath(), program + "/config/conf_record.ini"},
        {meetingdesk::GetDefaultBannerPath(), program + "/template/banner.jpg"},
        {meetingdesk::GetConfTempDir(), profile + "/conf_temp"},
        {meetingdesk::GetAutoConfPath(), profile + "/autosave"},
        {ConfigHolder::Instance()->GetGeneral().GetDefaultPath(), profile + "/config/general.ini"},
        {ConfigHolder::Instance()->GetGeneral().GetTemplatePath(), program + "/config/general.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.path.utf8_string(), c.expected);
    // A path set in the general settings replaces the profile's autosave folder and is returned as
    // it stands.
    ConfigHolder::Instance()->GetGeneral().SetAutoConfPath(wxT("/data/conf"));
    EXPECT_EQ(meetingdesk::GetAutoConfPath(), "/data/conf");
}

TEST_F(ConfPathsTest, TemporaryFolderNamesCarryTheTimeAndFiveRandomCharacters) {
    std::tm time{};
    time.tm_year = 2015 - 1900;
    // Months count from 0 in std::tm, so 1 is February and gives "02" in the name. The one-digit
    // values are padded the same way: 9:05:07 becomes 09_05_07.
    time.tm_mon = 1;
    time.tm_mday = 14;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    const std::regex suffix("[a-zA-Z0-9]{5}");
    // With or without a slash at its end, the profile must give the same name, with no doubled
    // slash.
    for (const char* profile : {"/home/u/Pellinord", "/home/u/Pellinord/"}) {
        const std::string name =
            meetingdesk::MakeConfTempFolderName(wxString::FromUTF8(profile), time).utf8_string();
        const std::string stem = "/home/u/Pellinord/conf_temp/2015_02_14_09_05_07_";
        // The length is asserted first, because substr throws when its start lies beyond the end
        // of the string. The 5 is the random suffix.
        ASSERT_EQ(name.size(), stem.size() + 5) << name;
        EXPECT_EQ(name.substr(0, stem.size()), stem);
        EXPECT_TRUE(std::regex_match(name.substr(stem.size()), suffix)) << name;
    }
    // Two recordings started in one second get folders of their own.
    const wxString first = meetingdesk::MakeConfTempFolderName(wxT("/p"), time);
    // The same time is passed to both calls, so only the random suffix can make the names differ.
    EXPECT_NE(first, meetingdesk::MakeConfTempFolderName(wxT("/p"), time));
    // The profile's folder and the local time.
    const std::string now = meetingdesk::MakeConfTempFolderName().utf8_string();
    const std::string folder = GetPellinord7ProfileDir() + "/conf_temp/";
    ASSERT_EQ(now.substr(0, folder.size()), folder);
    EXPECT_TRUE(std::regex_match(now.substr(folder.size()),
                                 std::regex("\\d{4}(_\\d{2}){5}_[a-zA-Z0-9]{5}")))
        << now;
}

TEST_F(ConfPathsTest, RandomStringsAndTheRepeatableGenerator) {
    const meetingdesk::CRandomStringHelper helper;
    // 0 and 62 are the limits of what is accepted. 62 is also the number of letters and digits: 26
    // + 26 + 10.
    for (size_t length : {size_t{0}, size_t{5}, size_t{62}}) {
        const wxString text = helper.GetRandomString(length);
        EXPECT_EQ(text.length(), length);
        const auto letterOrDigit = [](wxUniChar c) {
            // The ASCII test has to come first: std::isalnum is only defined for values that fit
            // an unsigned char, and a wide character can be larger.
            return c.IsAscii() && std::isalnum(static_cast<int>(c.GetValue())) != 0;
        };
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), letterOrDigit)) << text;
    }
    // One more than the limit gives an empty string, not one cut to 62.
    EXPECT_EQ(helper.GetRandomString(63), "");
    // For a start other than 0 the step is in * 16807 modulo 2147483647: 1 gives 16807, and 16807
    // gives 282475249. The largest start, 2147483646, counts as -1 and gives 2147483647 - 16807 =
    // 2147466840. Multiplying 0 would stay at 0 for good, so it has a result of its own.
    const struct {
        int32_t in, out;
    } steps[] = {{0, 520932930}, {1, 16807}, {2147483646, 2147466840}, {16807, 282475249}};
    for (const auto& s : steps)
        EXPECT_EQ(meetingdesk::CRandomStringHelper::NextRandom(s.in), s.out) << s.in;
}

TEST_F(ConfPathsTest, TheRemovalListHoldsEveryFileAndFolderOnceAndStaysInside) {
    Write("tree/a.txt", "a");
    Write("tree/sub/b.txt", "b");
    Write("tree/sub/deeper/.hidden", "c");
    std::filesystem::create_directory(Path("tree/empty"));
    Write("outside/keep.txt", "k");
    // A link inside the tree to a folder outside it. A removal that followed it would delete
    // keep.txt.
    std::filesystem::create_directory_symlink(Path("outside"), Path("tree/link"));

    wxArrayString folders;
    wxArrayString files;
    meetingdesk::RemoveDirTraverser traverser(folders, files);
    wxDir tree(conf_test::Wx(Path("tree")));
    ASSERT_TRUE(tree.IsOpened());
    // The default flags include hidden files, so .hidden is found. With wxDIR_NO_FOLLOW the link
    // is listed as a file and not entered: the link itself can be removed while its target stays.
    tree.Traverse(traverser, wxString(), wxDIR_DEFAULT | wxDIR_NO_FOLLOW);
    // Cuts the test folder and its slash off each path, leaving names such as "tree/a.txt", and
    // sorts them, because a folder's entries come in no fixed order.
    auto sorted = [this](const wxArrayString& list) {
        std::vector<std::string> names;
        for (const wxString& name : list)
            names.push_back(name.utf8_string().substr(m_strDir.size() + 1));
        std::sort(names.begin(), names.end());
        return names;
    };
    // The starting folder "tree" isn't in the list; a caller that wants it gone has to remove it
    // separately.
    EXPECT_EQ(sorted(folders),
              (std::vector<std::string>{"tree/empty", "tree/sub", "tree/sub/deeper"}));
    EXPECT_EQ(sorted(files), (std::vector<std::string>{"tree/a.txt", "tree/link", "tree/sub/b.txt",
                                                       "tree/sub/deeper/.hidden"}));
}

// The process-wide objects are made once however many threads ask first.
TEST(SingletonTest, FirstUseFromManyThreadsMakesOneOfEach) {
    constexpr int kThreads = 8;
    std::vector<ConfUIModelMediator*> mediators(kThreads);
    std::vector<UserCollection*> collections(kThreads);
    std::vector<ConfigHolder*> holders(kThreads);
    // Holds the threads back until all of them exist. Without it the first could be done before
    // the last starts, and the first calls would hardly overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // its own element of the vectors, so they need no lock.
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            mediators[i] = ConfUIModelMediator::Instance();
            collections[i] = UserCollection::Instance();
            holders[i] = ConfigHolder::Instance();
        });
    }
    go = true;
    // All threads must have finished before their results are read.
    for (auto& thread : threads) thread.join();
    for (int i = 1; i < kThreads; ++i) {
        EXPECT_EQ(mediators[i], mediators[0]);
        EXPECT_EQ(collections[i], collections[0]);
        EXPECT_EQ(holders[i], holders[0]);
    }
    // The objects were made for this test alone and are released, so that later tests in the same
    // process start with fresh ones.
    ConfUIModelMediator::Release();
    UserCollectionHolder::Release();
    ConfigHolder::Release();
}

}  // namespace
