// The conference client's configuration: general.ini's conference keys, the
// conference-parameters file and the holder that owns both.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/conf_config.h"
#include "ui_logic_layer/conf_ui_model_mediator.h"
#include "ui_logic_layer/user_collection.h"

namespace {

namespace fs = std::filesystem;
using meetingdesk::CConfigBase;
using meetingdesk::CGeneralConfig;
using meetingdesk::ConfigHolder;
using meetingdesk::CSessionConfig;

class ConfConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/v7-conf-config-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        ConfigHolder::Release();
        fs::remove_all(m_folder);
    }
    wxString Write(const std::string& name, const std::string& content) {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return wxString::FromUTF8(path.string());
    }
    fs::path m_folder;
};

TEST_F(ConfConfigTest, GeneralSettingsAreReadWithTheirDefaultsForMissingKeys) {
    CGeneralConfig general;
    EXPECT_EQ(general.GetRenderType(), 6);
    EXPECT_TRUE(general.GetKeepRatio());
    EXPECT_FALSE(general.GetHardwareEncode());
    EXPECT_EQ(general.GetHardwareDecodeHeight(), 240);

    general.SetFilePath(Write("general.ini",
                              "\xEF\xBB\xBF[Conference]\nRenderType=3\nKeepRatio=0\nHardwareEncode=1\n"
                              "HardwareEncodeWidth=1280\nHardwareEncodeHeight=720\n"
                              "[Options]\nVideo1ColorSpace=MJPG\n"));
    ASSERT_TRUE(general.ReadConfig());
    EXPECT_EQ(general.GetRenderType(), 3);
    EXPECT_FALSE(general.GetKeepRatio());
    EXPECT_TRUE(general.GetHardwareEncode());
    EXPECT_FALSE(general.GetHardwareDecode());
    EXPECT_EQ(general.GetHardwareEncodeWidth(), 1280);
    EXPECT_EQ(general.GetHardwareEncodeHeight(), 720);
    EXPECT_EQ(general.GetHardwareDecodeWidth(), 320);
    EXPECT_EQ(general.GetVideo1ColorSpace(), "MJPG");
    EXPECT_EQ(general.GetIndexInterval(), 5);
}

TEST_F(ConfConfigTest, AGeneralFileThatCannotBeReadChangesNothing) {
    CGeneralConfig general;
    general.SetRenderType(4);
    general.SetFilePath(wxString::FromUTF8((m_folder / "missing.ini").string()));
    EXPECT_FALSE(general.ReadConfig());
    EXPECT_EQ(general.GetRenderType(), 4);
    // Without a path: the profile's config/general.ini.
    general.SetFilePath(wxString());
    EXPECT_TRUE(general.GetFilePath().EndsWith("/config/general.ini")) << general.GetFilePath();
}

TEST_F(ConfConfigTest, ConferenceParametersAreReadOnceFromTheirFile) {
    const wxString path = Write("session.ini", "[Properties]\nHDMode=1\nModuleType=tremlux\nEncryptAV=2\n");
    CSessionConfig session;
    EXPECT_EQ(session.GetModuleType(), "dravenholtium-av");
    EXPECT_FALSE(session.Read());
    ASSERT_TRUE(session.Open(path));
    ASSERT_TRUE(session.Read());
    EXPECT_EQ(session.GetHDMode(), 1);
    EXPECT_EQ(session.GetModuleType(), "tremlux");
    EXPECT_EQ(session.GetEncryptAV(), 2);
    EXPECT_FALSE(session.Flush());

    // An open file is not loaded again.
    Write("session.ini", "[Properties]\nHDMode=0\n");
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
    long value = 17;
    wxString text = "kept";
    EXPECT_FALSE(base.ReadLong("/Properties/HDMode", &value, 3));
    EXPECT_FALSE(base.ReadString("/Room/Title", &text, "default"));
    EXPECT_FALSE(base.WriteLong("/Properties/HDMode", 1));
    EXPECT_EQ(value, 17);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(base.GetPath(), "");
    EXPECT_FALSE(base.Flush());
    base.Close();

    ASSERT_TRUE(base.Open(Write("some.ini", "[Room]\nTitle=Weekly\n")));
    EXPECT_TRUE(base.ReadString("/Room/Title", &text));
    EXPECT_EQ(text, "Weekly");
    EXPECT_FALSE(base.ReadLong("/Room/Port", &value, 3));
    EXPECT_EQ(value, 3);
    base.Close();
    EXPECT_FALSE(base.IsOpen());
}

TEST_F(ConfConfigTest, VideoPolicyKeysAndTheirFallbacks) {
    const struct {
        const char* properties;
        int maxSpeed, rotation, mode;
    } cases[] = {
        {"MaxSpeed=512\nvideo_max_bps=768\nvideo_rotation_mode=0\nConfMode=3\n", 512, 0, 3},
        {"MaxSpeed=0\nvideo_max_bps=768\n", 768, 1, 1},  // 0: the session's maximum
        {"HDMode=0\n", 2048, 1, 1},
    };
    for (const auto& c : cases) {
        CSessionConfig session;
        ASSERT_TRUE(session.Open(Write("policy.ini", std::string("[Properties]\n") + c.properties)));
        ASSERT_TRUE(session.Read());
        EXPECT_EQ(session.GetMaxSpeed(), c.maxSpeed) << c.properties;
        EXPECT_EQ(session.GetVideoRotationMode(), c.rotation) << c.properties;
        EXPECT_EQ(session.GetConfMode(), c.mode) << c.properties;
    }
    // The custom quality decides whether the camera follows the layout.
    for (const auto& [line, autoSize] : std::vector<std::pair<std::string, int>>{
             {"", 1}, {"CustomVideoQuality=-1\n", 1}, {"CustomVideoQuality=2\n", 0}, {"CustomVideoQuality=4\n", 1}}) {
        CGeneralConfig general;
        general.SetFilePath(Write("general.ini", "[Conference]\nOutputVideoWidth=352\n" + line));
        ASSERT_TRUE(general.ReadConfig());
        EXPECT_EQ(general.GetVideoAutoSize(), autoSize) << line;
        EXPECT_EQ(general.GetOutputVideoWidth(), 352);
        EXPECT_EQ(general.GetFixedCaptureWidth(), 640);
    }
}

// The room's ids come from the file; the session id keeps its UTF-8 copy
// through a later replacement; the quality raises its ceiling only upwards.
TEST_F(ConfConfigTest, RoomIdsAndTheCaptureQualityUpdate) {
    CSessionConfig session;
    ASSERT_TRUE(session.Open(
        Write("room.ini", "[Room]\nClientID=c-7\nHostID=h-9\nSessionID=s-1\nTitle=Weekly\n[Properties]\nQualityPower=2\n")));
    ASSERT_TRUE(session.Read());
    EXPECT_EQ(session.GetClientID(), "c-7");
    EXPECT_EQ(session.GetHostID(), "h-9");
    EXPECT_EQ(session.GetSessionID(), "s-1");
    EXPECT_EQ(session.GetSessionIDNarrow(), "s-1");
    session.SetSessionID(wxString::FromUTF8("r\xc3\xa4um-2"));
    EXPECT_EQ(session.GetSessionIDNarrow(), "r\xc3\xa4um-2");

    const struct {
        int index, quality, power;
    } cases[] = {{1, 1, 2}, {4, 4, 4}, {0, 0, 4}};
    for (const auto& c : cases) {
        session.UpdateCurrentAndMax(c.index);
        EXPECT_EQ(session.GetVideoQuality(), c.quality) << c.index;
        EXPECT_EQ(session.GetQualityPower(), c.power) << c.index;
    }
}

TEST_F(ConfConfigTest, TheChosenCameraIsWrittenBackKeepingTheRest) {
    CGeneralConfig general;
    const wxString path = Write("general.ini", "[Conference]\nRenderType=3\nVideoCaptureDeviceName=Old\n");
    general.SetFilePath(path);
    ASSERT_TRUE(general.ReadConfig());
    EXPECT_EQ(general.GetVideoCaptureDeviceName(), "Old");
    general.SetVideoCaptureDevice("cam-1", "USB Camera");
    ASSERT_TRUE(general.SaveVideoCaptureDevice());
    CGeneralConfig again;
    again.SetFilePath(path);
    ASSERT_TRUE(again.ReadConfig());
    EXPECT_EQ(again.GetVideoCaptureDeviceId(), "cam-1");
    EXPECT_EQ(again.GetVideoCaptureDeviceName(), "USB Camera");
    EXPECT_EQ(again.GetRenderType(), 3);
    EXPECT_FALSE(fs::exists(m_folder / "general.ini.tmp"));
}

TEST_F(ConfConfigTest, TheHolderIsOneUntilReleasedAndThenFresh) {
    ConfigHolder* holder = ConfigHolder::Instance();
    EXPECT_EQ(ConfigHolder::Instance(), holder);
    holder->GetGeneral().SetRenderType(1);
    EXPECT_TRUE(ConfigHolder::GetDefaultSessionPath().EndsWith("/.morvanex/config/session.ini"))
        << ConfigHolder::GetDefaultSessionPath();
    ConfigHolder::Release();
    ConfigHolder::Release();
    EXPECT_EQ(ConfigHolder::Instance()->GetGeneral().GetRenderType(), 6);
}

// The process-wide objects are made once however many threads ask first.
TEST(SingletonTest, FirstUseFromManyThreadsMakesOneOfEach) {
    constexpr int kThreads = 8;
    std::vector<ConfUIModelMediator*> mediators(kThreads);
    std::vector<UserCollection*> collections(kThreads);
    std::vector<ConfigHolder*> holders(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            mediators[i] = ConfUIModelMediator::Instance();
            collections[i] = UserCollection::Instance();
            holders[i] = ConfigHolder::Instance();
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    for (int i = 1; i < kThreads; ++i) {
        EXPECT_EQ(mediators[i], mediators[0]);
        EXPECT_EQ(collections[i], collections[0]);
        EXPECT_EQ(holders[i], holders[0]);
    }
    ConfUIModelMediator::Release();
    UserCollectionHolder::Release();
    ConfigHolder::Release();
}

}  // namespace
