#include "config/vel_public_config.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "config/general_config.h"
#include "config/ini_image.h"
#include "config_test_support.h"
#include "recording_message_box.h"

namespace {

const char kGeneral[] =
    "[Auto]\nAutoStart=0\n[Options]\nIndexInterval=8\nUseOcr=1\nOcrLanguage=7\n"
    "Video1ColorSpace=YUY2\nWatermarkWidth=40\n[Publish]\nAuthor=General Author\nMail=a@b.example\n"
    "BannerImagePath=/g/banner.jpg\n[Player]\nPlayerVolume=30\n";
const char kSchedule[] =
    "[Auto]\nAutoStart=1\nCheckNewVersion=0\nRoomID=r1\n[Options]\nIndexInterval=3\nUseOcr=0\n"
    "OcrLanguage=12\nWatermarkOpacity=50\n[Paths]\nAutoUploaderPath=/s/up\n"
    "[Publish]\nAuthor=Schedule Author\nTitle=Sched\nMail=never@read.example\n"
    "BannerImagePath=/s/banner.jpg\n[Proxy]\nProxyPassword=abcd\n";

class VelPublicConfigTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_EQ(::mkdir(PathOf("profile").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(PathOf("schedule").c_str(), 0755), 0);
        m_strGeneral = PathOf("profile/general.ini");
        m_strSchedule = PathOf("schedule/schedule.ini");
    }
    void TearDown() override {
        CGeneralConfig::ReleaseInstance();
        TempDirTest::TearDown();
    }
    std::string m_strGeneral;
    std::string m_strSchedule;
};

}  // namespace

TEST_F(VelPublicConfigTest, WithoutGeneralIniTheValuesComeFromScheduleIni) {
    WriteFileBytes(m_strSchedule, kSchedule);
    CVelPublicConfig config;
    EXPECT_FALSE(config.LoadGeneral(m_strGeneral));
    EXPECT_FALSE(config.IsLoaded());
    ASSERT_TRUE(config.LoadSchedule(m_strSchedule, true));
    EXPECT_TRUE(config.GetAutoStart());
    EXPECT_FALSE(config.GetCheckNewVersion());
    EXPECT_EQ(config.GetIndexInterval(), 3);
    EXPECT_EQ(config.GetOcrLanguage(), 12);
    EXPECT_EQ(config.GetWatermarkOpacity(), "50");
    EXPECT_EQ(config.GetWatermarkWidth(), "25");
    EXPECT_EQ(config.GetOcrInterval(), 2);
    EXPECT_TRUE(config.GetGainLimit());
    EXPECT_EQ(config.GetAutoUploaderPath(), "/s/up");
    EXPECT_EQ(config.GetAuthor(), "Schedule Author");
    EXPECT_EQ(config.GetMail(), "");  // schedule.ini has no say in Mail
    EXPECT_EQ(config.GetBannerImagePath(), "");
    EXPECT_EQ(config.GetScheduleBannerImagePath(), "/s/banner.jpg");

    config.SetTitle("New title");
    CRecordingMessageBox messages;
    ASSERT_TRUE(config.Save());
    EXPECT_TRUE(messages.m_shown.empty());
    EXPECT_FALSE(FileExists(m_strGeneral));
    auto saved = CIniImage::FromFile(m_strSchedule);
    EXPECT_EQ(saved->ReadValue("/Publish", "Title"), "New title");
    EXPECT_EQ(saved->ReadValue("/Publish", "Mail"), "never@read.example");  // left as it was
    EXPECT_EQ(saved->ReadValue("/Auto", "RoomID"), "r1");
    EXPECT_EQ(saved->ReadValue("/Proxy", "ProxyPassword"), "abcd");
    EXPECT_EQ(FileMode(m_strSchedule), 0640u);
}

TEST_F(VelPublicConfigTest, WithBothFilesTheBannersStaySeparate) {
    WriteFileBytes(m_strGeneral, kGeneral);
    WriteFileBytes(m_strSchedule, kSchedule);
    CVelPublicConfig config;
    ASSERT_TRUE(config.LoadGeneral(m_strGeneral));
    ASSERT_TRUE(config.LoadSchedule(m_strSchedule, false));
    EXPECT_FALSE(config.GetAutoStart());
    EXPECT_EQ(config.GetIndexInterval(), 8);
    EXPECT_EQ(config.GetAuthor(), "General Author");
    EXPECT_EQ(config.GetMail(), "a@b.example");
    EXPECT_EQ(config.GetBannerImagePath(), "/g/banner.jpg");
    EXPECT_EQ(config.GetScheduleBannerImagePath(), "/s/banner.jpg");
    // A second load reads nothing again.
    WriteFileBytes(m_strGeneral, "[Publish]\nAuthor=Changed\n");
    EXPECT_TRUE(config.LoadGeneral(m_strGeneral));
    EXPECT_EQ(config.GetAuthor(), "General Author");
}

TEST_F(VelPublicConfigTest, SaveWritesTheSetIntoBothFiles) {
    WriteFileBytes(m_strGeneral, kGeneral);
    WriteFileBytes(m_strSchedule, kSchedule);
    CVelPublicConfig config;
    ASSERT_TRUE(config.LoadGeneral(m_strGeneral));
    ASSERT_TRUE(config.LoadSchedule(m_strSchedule, false));
    config.SetVideo1ColorSpace("RGB24");
    config.SetCopyright("(c) Us");
    config.SetScheduleBannerImagePath("/s/new.jpg");
    config.SetMail("m@example.org");
    ASSERT_TRUE(config.Save());

    auto general = CIniImage::FromFile(m_strGeneral);
    auto schedule = CIniImage::FromFile(m_strSchedule);
    ASSERT_NE(general, nullptr);
    ASSERT_NE(schedule, nullptr);
    for (const CIniImage* image : {general.get(), schedule.get()}) {
        EXPECT_EQ(image->ReadValue("/Options", "Video1ColorSpace"), "RGB24");
        EXPECT_EQ(image->ReadValue("/Options", "Video2ColorSpace"), "RGB24");
        EXPECT_EQ(image->ReadValue("/Options", "IndexInterval"), "8");
        EXPECT_EQ(image->ReadValue("/Options", "OcrLanguage"), "7");
        EXPECT_EQ(image->ReadValue("/Auto", "AutoStart"), "0");
        EXPECT_EQ(image->ReadValue("/Publish", "Author"), "General Author");
        EXPECT_EQ(image->ReadValue("/Publish", "Copyright"), "(c) Us");
        EXPECT_EQ(image->ReadValue("/Paths", "AutoUploaderPath"), "");
    }
    EXPECT_EQ(general->ReadValue("/Publish", "Mail"), "m@example.org");
    EXPECT_EQ(general->ReadValue("/Publish", "BannerImagePath"), "/g/banner.jpg");
    EXPECT_EQ(general->ReadValue("/Player", "PlayerVolume"), "30");
    EXPECT_EQ(schedule->ReadValue("/Publish", "Mail"), "never@read.example");
    EXPECT_EQ(schedule->ReadValue("/Publish", "BannerImagePath"), "/s/new.jpg");
    EXPECT_EQ(FileMode(m_strGeneral), 0600u);
    // The general file's /Publish keys in the writing order, Mail before the banner.
    const std::string bytes = ReadFileBytes(m_strGeneral);
    EXPECT_NE(bytes.find("[Publish]\r\nAuthor=General Author\r\nMail=m@example.org\r\n"
                         "BannerImagePath=/g/banner.jpg\r\nTitle=\r\nCopyright=(c) Us\r\n"),
              std::string::npos)
        << bytes;
}

TEST_F(VelPublicConfigTest, ReloadThenSaveKeepsTheOtherClassesChanges) {
    WriteFileBytes(m_strGeneral, kGeneral);
    CGeneralConfig& general = *CGeneralConfig::GetInstance();
    ASSERT_TRUE(general.Open(m_strGeneral));
    ASSERT_TRUE(general.Load());
    CVelPublicConfig config;
    EXPECT_FALSE(config.Reload());
    ASSERT_TRUE(config.LoadGeneral(m_strGeneral));

    // The settings program's order: the other classes save, then Reload, then Save.
    ASSERT_TRUE(general.SetProxyServer("proxy.example"));
    ASSERT_TRUE(general.Save());
    ASSERT_TRUE(config.Reload());
    config.SetAuthor("Reloaded Author");
    ASSERT_TRUE(config.Save());
    auto saved = CIniImage::FromFile(m_strGeneral);
    EXPECT_EQ(saved->ReadValue("/Proxy", "ProxyServer"), "proxy.example");
    EXPECT_EQ(saved->ReadValue("/Publish", "Author"), "Reloaded Author");

    // Saving the older image afterwards drops the shared change: the order matters.
    ASSERT_TRUE(general.Save());
    saved = CIniImage::FromFile(m_strGeneral);
    EXPECT_EQ(saved->ReadValue("/Publish", "Author"), "General Author");
}

TEST_F(VelPublicConfigTest, NothingHappensBeforeALoad) {
    CVelPublicConfig config;
    CRecordingMessageBox messages;
    EXPECT_FALSE(config.Reload());
    EXPECT_FALSE(config.Save());
    EXPECT_TRUE(messages.m_shown.empty());
    EXPECT_FALSE(config.LoadSchedule("", true));
    EXPECT_EQ(CVelPublicConfig::GetInstance(), CVelPublicConfig::GetInstance());
}

TEST_F(VelPublicConfigTest, AFileThatCannotBeCreatedIsReportedAndTheOtherStillWritten) {
    struct Case {
        const char* name;
        bool breakSchedule;
        const char* text;
    } cases[] = {
        {"schedule.ini", true, "Save Schedule.ini error"},
        {"general.ini", false, "Save general.ini error"},
    };
    for (const Case& c : cases) {
        WriteFileBytes(m_strGeneral, kGeneral);
        WriteFileBytes(m_strSchedule, kSchedule);
        CVelPublicConfig config;
        ASSERT_TRUE(config.LoadGeneral(m_strGeneral));
        ASSERT_TRUE(config.LoadSchedule(m_strSchedule, false));
        config.SetTitle("Both");
        // Its folder turns into a file: the new file cannot be created, even by root.
        const std::string folder = PathOf(c.breakSchedule ? "schedule" : "profile");
        const std::string path = c.breakSchedule ? m_strSchedule : m_strGeneral;
        const std::string other = c.breakSchedule ? m_strGeneral : m_strSchedule;
        ASSERT_EQ(::unlink(path.c_str()), 0);
        ASSERT_EQ(::rmdir(folder.c_str()), 0);
        WriteFileBytes(folder, "in the way");

        CRecordingMessageBox messages;
        EXPECT_FALSE(config.Save()) << c.name;
        EXPECT_EQ(messages.m_shown, (std::vector<CRecordingMessageBox::Shown>{{c.text, "Message"}}))
            << c.name;
        EXPECT_EQ(CIniImage::FromFile(other)->ReadValue("/Publish", "Title"), "Both") << c.name;

        ASSERT_EQ(::unlink(folder.c_str()), 0);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
}

TEST_F(VelPublicConfigTest, AFileThatCannotBeWrittenIsReportedTheSameWay) {
    // A file-size limit in a child process makes the writes fail as a full disk does.
    WriteFileBytes(m_strGeneral, kGeneral);
    WriteFileBytes(m_strSchedule, kSchedule);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        CVelPublicConfig config;
        if (!config.LoadGeneral(m_strGeneral) || !config.LoadSchedule(m_strSchedule, false)) {
            ::_exit(10);
        }
        rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CRecordingMessageBox messages;
        const bool saved = config.Save();
        const std::vector<CRecordingMessageBox::Shown> expected = {
            {"Save Schedule.ini error", "Message"}, {"Save general.ini error", "Message"}};
        ::_exit(saved ? 11 : (messages.m_shown == expected ? 0 : 12));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileBytes(m_strGeneral), kGeneral);
    EXPECT_EQ(ReadFileBytes(m_strSchedule), kSchedule);
}
