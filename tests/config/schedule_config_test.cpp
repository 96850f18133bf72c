/*
 * Tests the single shared object that caches the values of schedule.ini. Most tests write a file,
 * open and load it through the fixture, change values with the setters, save, and then look at the
 * bytes or at a freshly read image. The object outlives a test, so the fixture releases it before
 * a new file is opened and again at the end.
 */
#include "config/schedule_config.h"

#include <gtest/gtest.h>

#include <string>

#include "account/secret/text_scrambler.h"
#include "config/config_paths.h"
#include "config/ini_image.h"
#include "config_test_support.h"
#include "v7_common/program_dir.h"

namespace {

class ScheduleConfigTest : public TempDirTest {
protected:
    void TearDown() override {
        CScheduleConfig::ReleaseInstance();
        TempDirTest::TearDown();
    }
    // Releasing first gives a new object without values from an earlier call, and ends the life of
    // references returned before. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    CScheduleConfig& OpenLoaded(const std::string& content) {
        CScheduleConfig::ReleaseInstance();
        CScheduleConfig& config = *CScheduleConfig::GetInstance();
        EXPECT_TRUE(config.Open(MakeFile("schedule.ini", content)));
        EXPECT_TRUE(config.Load());
        return config;
    }
};

}  // namespace

TEST_F(ScheduleConfigTest, DefaultsOfAnEmptyFile) {
    CScheduleConfig& c = OpenLoaded("");
    EXPECT_EQ(c.GetRoomID(), "");
    EXPECT_TRUE(c.GetEnableSchedulePublication());
    EXPECT_TRUE(c.GetAutoSave());
    EXPECT_TRUE(c.GetAutoPublish());
    EXPECT_TRUE(c.GetDeleteLocaleCopy());
    EXPECT_EQ(c.GetDeleteWaitDays(), 7);
    EXPECT_FALSE(c.GetSSL());
    EXPECT_EQ(c.GetProxyUseType(), 0);
    EXPECT_EQ(c.GetProxyPort(), 0);
    EXPECT_EQ(c.GetProxyPassword(), "");
    EXPECT_EQ(c.GetAlertDiskSpace(), 5000);
    EXPECT_EQ(c.GetIntervalOnIdle(), 60);
    EXPECT_EQ(c.GetIntervalOnBusy(), 60);
    EXPECT_TRUE(c.GetEnableLive());
    EXPECT_EQ(c.GetPublishPath(), "");
}

// A stored 30 loads as 60, and so does text that is no number, but a save must leave the user's
// own text in the file.
TEST_F(ScheduleConfigTest, IntervalsAreClampedInTheCacheOnly) {
    struct Case {
        const char* stored;
        int loaded;
    } cases[] = {{"30", 60}, {"59", 60}, {"60", 60}, {"90", 90}, {"-5", 60}, {"soon", 60}};
    for (const Case& k : cases) {
        CScheduleConfig& c = OpenLoaded(std::string("[Options]\nIntervalOnIdle=") + k.stored +
                                        "\nIntervalOnBusy=" + k.stored + "\n");
        EXPECT_EQ(c.GetIntervalOnIdle(), k.loaded) << k.stored;
        EXPECT_EQ(c.GetIntervalOnBusy(), k.loaded) << k.stored;
        // An unrelated key of the file is changed, so the saved text is checked after a real edit.
        ASSERT_TRUE(c.SetAlertDiskSpace(100));
        ASSERT_TRUE(c.Save());
        auto saved = CIniImage::FromFile(PathOf("schedule.ini"));
        EXPECT_EQ(saved->ReadValue("/Options", "IntervalOnIdle"), k.stored);
        EXPECT_EQ(saved->ReadValue("/Options", "IntervalOnBusy"), k.stored);
    }
}

TEST_F(ScheduleConfigTest, ProxyPasswordIsScrambledAndTheFileKeptFromOthers) {
    CScheduleConfig& c = OpenLoaded("[proxy]\nproxyserver=p.example\n");
    ASSERT_TRUE(c.SetProxyPassword("hunter2"));
    ASSERT_TRUE(c.Save());
    const std::string bytes = ReadFileBytes(PathOf("schedule.ini"));
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
    // The file had the group and its key in lower case; the new key is written in the object's own
    // spelling, with CR LF because its group changed.
    EXPECT_NE(bytes.find("ProxyPassword=" + ScramblePassword("hunter2") + "\r\n"),
              std::string::npos);
    EXPECT_EQ(FileMode(PathOf("schedule.ini")), 0640u);

    CScheduleConfig& again = OpenLoaded(bytes);
    EXPECT_EQ(again.GetProxyPassword(), "hunter2");
    EXPECT_EQ(again.GetProxyServer(), "p.example");
    // An empty password is stored as an empty value, not as scrambled text, and the key stays.
    ASSERT_TRUE(again.SetProxyPassword(""));
    ASSERT_TRUE(again.Save());
    EXPECT_NE(ReadFileBytes(PathOf("schedule.ini")).find("ProxyPassword=\r\n"), std::string::npos);

    // Letters that do not unscramble load as no password, and Load still succeeds.
    CScheduleConfig& damaged = OpenLoaded("[Proxy]\nProxyPassword=qqqqqqqq\n");
    EXPECT_EQ(damaged.GetProxyPassword(), "");
}

TEST_F(ScheduleConfigTest, RoomTestSetsTheServerAndSavesAtOnce) {
    CScheduleConfig& c =
        OpenLoaded("; machine settings\n[Server]\nName=Keep\nSSL=1\n[Publish]\nAuthor=A\n");
    EXPECT_TRUE(c.GetSSL());
    ASSERT_TRUE(c.SetIP("rec.example.org"));
    ASSERT_TRUE(c.SetSSL(false));
    ASSERT_TRUE(c.SetCompany("acme"));
    ASSERT_TRUE(c.SetRoomID("room-7"));
    ASSERT_TRUE(c.Save());
    // Changed groups are rewritten with CR LF: SSL keeps its place, and IP and Company follow in
    // the order they were set. [Publish] was not touched and keeps its LF ends; [Auto] is new and
    // goes last.
    EXPECT_EQ(ReadFileBytes(PathOf("schedule.ini")),
              "; machine settings\n[Server]\r\nName=Keep\r\nSSL=0\r\nIP=rec.example.org\r\n"
              "Company=acme\r\n[Publish]\nAuthor=A\n[Auto]\r\nRoomID=room-7\r\n");
    EXPECT_EQ(c.GetIP(), "rec.example.org");
    EXPECT_FALSE(c.GetSSL());
}

TEST_F(ScheduleConfigTest, SettersBeforeOpenFail) {
    // The fixture released any earlier object, so this one has no file behind it.
    CScheduleConfig& c = *CScheduleConfig::GetInstance();
    EXPECT_FALSE(c.SetRoomID("x"));
    EXPECT_FALSE(c.SetProxyPassword("x"));
    EXPECT_EQ(c.GetRoomID(), "");
    EXPECT_FALSE(c.Save());
}

TEST(ConfigPaths, ScheduleFileLiesUnderTheProgramFolder) {
    v7::common::SetProgramDir("/opt/pellinord/");
    EXPECT_EQ(ScheduleConfigPath(), "/opt/pellinord/schedule/config/schedule.ini");
    // An empty folder name takes the setting back, and a non-empty default is used again.
    v7::common::SetProgramDir("");
    EXPECT_NE(v7::common::GetProgramDir(), "/opt/pellinord");
    EXPECT_FALSE(v7::common::GetProgramDir().empty());
}
