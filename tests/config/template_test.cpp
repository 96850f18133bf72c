// The templates that the build lays beside the programs (bin/config/) must hold
// exactly the values each class uses when a key is missing: a first start from a
// template then behaves as a first start without any file.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "config/conf_record_config.h"
#include "config/general_config.h"
#include "config/ini_image.h"
#include "config/schedule_config.h"
#include "config/server_config.h"
#include "config/vel_public_config.h"
#include "config_test_support.h"
#include "test_paths.h"

namespace {

using Snapshot = std::vector<std::pair<std::string, std::string>>;

std::string AsText(bool value) { return value ? "true" : "false"; }
std::string AsText(int value) { return std::to_string(value); }
std::string AsText(const std::string& value) { return "\"" + value + "\""; }

#define V7_VALUE(object, getter) \
    { #getter, AsText((object).getter()) }

std::string TemplatePath(const std::string& name) {
    return v7test::ProgramDir() + "/config/" + name;
}

Snapshot GeneralValues(const CGeneralConfig& c) {
    return {
        V7_VALUE(c, GetProxyUseType),
        V7_VALUE(c, GetProxyServer),
        V7_VALUE(c, GetProxyPort),
        V7_VALUE(c, GetProxyUsername),
        V7_VALUE(c, GetProxyPassword),
        V7_VALUE(c, GetUseUDP),
        V7_VALUE(c, GetUseTCP),
        V7_VALUE(c, GetUseHTTP),
        V7_VALUE(c, GetSaveLastConnection),
        V7_VALUE(c, GetShowAVWizard),
        V7_VALUE(c, GetSyncLayout),
        V7_VALUE(c, GetRememberLastView),
        V7_VALUE(c, GetOutlook),
        V7_VALUE(c, GetHardwareEncode),
        V7_VALUE(c, GetHardwareDecode),
        V7_VALUE(c, GetKeepRatio),
        V7_VALUE(c, GetSwitchToOneVideoWhenNoChange),
        V7_VALUE(c, GetClosePPTWhenStop),
        V7_VALUE(c, GetPromptPause),
        V7_VALUE(c, GetPromptStop),
        V7_VALUE(c, GetKey1),
        V7_VALUE(c, GetKey2),
        V7_VALUE(c, GetKey3),
        V7_VALUE(c, GetKey4),
        V7_VALUE(c, GetKey5),
        V7_VALUE(c, GetKey1UseCtrl),
        V7_VALUE(c, GetKey2UseCtrl),
        V7_VALUE(c, GetKey3UseCtrl),
        V7_VALUE(c, GetKey4UseCtrl),
        V7_VALUE(c, GetKey5UseCtrl),
        V7_VALUE(c, GetKey1UseShift),
        V7_VALUE(c, GetKey2UseShift),
        V7_VALUE(c, GetKey3UseShift),
        V7_VALUE(c, GetKey4UseShift),
        V7_VALUE(c, GetKey5UseShift),
        V7_VALUE(c, GetKey1UseAlt),
        V7_VALUE(c, GetKey2UseAlt),
        V7_VALUE(c, GetKey3UseAlt),
        V7_VALUE(c, GetKey4UseAlt),
        V7_VALUE(c, GetKey5UseAlt),
        V7_VALUE(c, GetAuthor),
        V7_VALUE(c, GetTitle),
        V7_VALUE(c, GetCopyright),
        V7_VALUE(c, GetMail),
        V7_VALUE(c, GetBannerImagePath),
        V7_VALUE(c, GetAudioIndicate),
        V7_VALUE(c, GetEnableLive),
        V7_VALUE(c, GetLiveOnly),
        V7_VALUE(c, GetAutoSave),
        V7_VALUE(c, GetAutoSavePath),
        V7_VALUE(c, GetAutoRecvPath),
        V7_VALUE(c, GetPatchPath),
        V7_VALUE(c, GetAutoConfPath),
        V7_VALUE(c, GetAutoSlidePath),
        V7_VALUE(c, GetSlideAutoSave),
        V7_VALUE(c, GetShowAVSetting),
        V7_VALUE(c, GetCompressImage),
        V7_VALUE(c, GetScaleImage),
        V7_VALUE(c, GetShowSnapshotHelp),
        V7_VALUE(c, GetVideoHeight),
        V7_VALUE(c, GetVideoFrameRate),
        V7_VALUE(c, GetVideoBitRate),
        V7_VALUE(c, GetAlertDiskSpace),
    };
}

Snapshot ScheduleValues(const CScheduleConfig& c) {
    return {
        V7_VALUE(c, GetRoomID),
        V7_VALUE(c, GetEnableSchedulePublication),
        V7_VALUE(c, GetPublishStartTime),
        V7_VALUE(c, GetPublishEndTime),
        V7_VALUE(c, GetAutoSave),
        V7_VALUE(c, GetAutoPublish),
        V7_VALUE(c, GetDeleteLocaleCopy),
        V7_VALUE(c, GetDeleteWaitDays),
        V7_VALUE(c, GetName),
        V7_VALUE(c, GetDescription),
        V7_VALUE(c, GetIP),
        V7_VALUE(c, GetCompany),
        V7_VALUE(c, GetSSL),
        V7_VALUE(c, GetProxyUseType),
        V7_VALUE(c, GetProxyServer),
        V7_VALUE(c, GetProxyPort),
        V7_VALUE(c, GetProxyUsername),
        V7_VALUE(c, GetProxyPassword),
        V7_VALUE(c, GetAuthor),
        V7_VALUE(c, GetTitle),
        V7_VALUE(c, GetCopyright),
        V7_VALUE(c, GetBannerImagePath),
        V7_VALUE(c, GetAlertDiskSpace),
        V7_VALUE(c, GetIntervalOnIdle),
        V7_VALUE(c, GetIntervalOnBusy),
        V7_VALUE(c, GetEnableLive),
        V7_VALUE(c, GetAutoSavePath),
        V7_VALUE(c, GetPublishPath),
    };
}

Snapshot ConfRecordValues(const CConfRecordConfig& c) {
    return {
        V7_VALUE(c, GetRecordingMode),     V7_VALUE(c, GetEnableRecordAudio),
        V7_VALUE(c, GetEncodeAudio),       V7_VALUE(c, GetAudioCodecType),
        V7_VALUE(c, GetBitsPerSample),     V7_VALUE(c, GetSamplesPerSec),
        V7_VALUE(c, GetAudioBitRate),      V7_VALUE(c, GetAudioChannels),
        V7_VALUE(c, GetEnableRecordVideo), V7_VALUE(c, GetEncodeVideo),
        V7_VALUE(c, GetVideoCodecType),    V7_VALUE(c, GetVideoHeight),
        V7_VALUE(c, GetFrameRate),         V7_VALUE(c, GetKeyFrameRate),
        V7_VALUE(c, GetBitRate),
    };
}

Snapshot SharedValues(const CVelPublicConfig& c) {
    return {
        V7_VALUE(c, GetAutoStart),
        V7_VALUE(c, GetCheckNewVersion),
        V7_VALUE(c, GetIndexInterval),
        V7_VALUE(c, GetGainLimit),
        V7_VALUE(c, GetSwitchToOneVideoWhenNoChange),
        V7_VALUE(c, GetUseOcr),
        V7_VALUE(c, GetOcrInterval),
        V7_VALUE(c, GetOcrLanguage),
        V7_VALUE(c, GetEnableWatermark),
        V7_VALUE(c, GetWatermarkAlignType),
        V7_VALUE(c, GetWatermarkFilePath),
        V7_VALUE(c, GetWatermarkWidth),
        V7_VALUE(c, GetWatermarkOpacity),
        V7_VALUE(c, GetAutoUploaderPath),
        V7_VALUE(c, GetAuthor),
        V7_VALUE(c, GetTitle),
        V7_VALUE(c, GetCopyright),
        V7_VALUE(c, GetVideo1ColorSpace),
    };
}

#undef V7_VALUE

// Every key line's value turned into another of its type: 0 and 1 swap,
// other numbers grow by one, texts gain a letter.
std::string ChangeEveryValue(const std::string& bytes) {
    std::string out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals != std::string::npos && line[0] != ';' && line[0] != '[') {
            const std::string value = line.substr(equals + 1);
            std::string changed;
            if (value == "0" || value == "1") {
                changed = value == "0" ? "1" : "0";
            } else if (!value.empty() &&
                       value.find_first_not_of("-0123456789") == std::string::npos) {
                changed = std::to_string(std::stoi(value) + 1);
            } else if (line.compare(0, equals, "ProxyPassword") == 0) {
                // Stored scrambled: only real letters turn back into a password.
                changed = ScramblePassword("changed");
            } else {
                changed = value + "x";
            }
            line = line.substr(0, equals + 1) + changed;
        }
        out += line + "\r\n";
        start = end + 2;
    }
    return out;
}

// Loads `path` with a fresh singleton of T and returns what its getters give.
template <typename T, typename Values>
Snapshot LoadedValues(const std::string& path, Values values) {
    T& config = *T::GetInstance();
    EXPECT_TRUE(config.Open(path)) << path;
    EXPECT_TRUE(config.Load()) << path;
    Snapshot snapshot = values(config);
    config.Close();
    return snapshot;
}

class TemplateTest : public TempDirTest {
protected:
    void TearDown() override {
        CGeneralConfig::ReleaseInstance();
        CScheduleConfig::ReleaseInstance();
        CServerConfig::ReleaseInstance();
        CConfRecordConfig::GetInstance()->Close();
        TempDirTest::TearDown();
    }

    // Every value of the template equals the value of an empty file. A key
    // missing from the template would pass that comparison, so the template
    // with every value changed must change every value the class gives.
    template <typename T, typename Values>
    void ExpectDefaults(const std::string& name, Values values, void (*release)()) {
        const Snapshot defaults = LoadedValues<T>(MakeFile(name, ""), values);
        release();
        const Snapshot fromTemplate = LoadedValues<T>(TemplatePath(name), values);
        release();
        const std::string changedPath =
            MakeFile("changed_" + name, ChangeEveryValue(ReadFileBytes(TemplatePath(name))));
        const Snapshot changed = LoadedValues<T>(changedPath, values);
        release();
        ASSERT_EQ(fromTemplate.size(), defaults.size());
        ASSERT_EQ(changed.size(), defaults.size());
        for (size_t i = 0; i < defaults.size(); ++i) {
            EXPECT_EQ(fromTemplate[i].second, defaults[i].second)
                << name << ": " << defaults[i].first;
            EXPECT_NE(changed[i].second, defaults[i].second)
                << name << ": the template has no key for " << defaults[i].first;
        }
    }
};

void KeepConfRecord() { CConfRecordConfig::GetInstance()->Close(); }

}  // namespace

TEST_F(TemplateTest, EveryTemplateHoldsItsClassDefaults) {
    ExpectDefaults<CGeneralConfig>("general.ini", GeneralValues, &CGeneralConfig::ReleaseInstance);
    ExpectDefaults<CScheduleConfig>("schedule.ini", ScheduleValues,
                                    &CScheduleConfig::ReleaseInstance);
    ExpectDefaults<CConfRecordConfig>("conf_record.ini", ConfRecordValues, &KeepConfRecord);
}

TEST_F(TemplateTest, SharedKeysOfBothTemplatesAreTheirDefaults) {
    CVelPublicConfig defaults;
    ASSERT_TRUE(defaults.LoadGeneral(MakeFile("general.ini", "")));
    ASSERT_TRUE(defaults.LoadSchedule(MakeFile("schedule.ini", ""), true));

    CVelPublicConfig fromGeneral;
    ASSERT_TRUE(fromGeneral.LoadGeneral(TemplatePath("general.ini")));
    CVelPublicConfig fromSchedule;
    ASSERT_TRUE(fromSchedule.LoadSchedule(TemplatePath("schedule.ini"), true));
    EXPECT_EQ(SharedValues(fromGeneral), SharedValues(defaults));
    EXPECT_EQ(SharedValues(fromSchedule), SharedValues(defaults));
    EXPECT_EQ(fromGeneral.GetMail(), "");
    EXPECT_EQ(fromGeneral.GetBannerImagePath(), "");
    EXPECT_EQ(fromSchedule.GetScheduleBannerImagePath(), "");
}

TEST_F(TemplateTest, ServerTemplateIsAnEmptyList) {
    CServerConfig& servers = *CServerConfig::GetInstance();
    ASSERT_TRUE(servers.Open(TemplatePath("server.ini")));
    ASSERT_TRUE(servers.Load());
    EXPECT_EQ(servers.GetCount(), 0);
    EXPECT_EQ(servers.GetDefault(), 0);
    EXPECT_TRUE(servers.GetServerList().empty());
}

// Every group of the key tables, and the bytes as the suite's own writer gives them, so that the
// first save of a copied template changes nothing.
TEST_F(TemplateTest, TemplatesAreInTheWritersForm) {
    struct Case {
        const char* file;
        std::vector<std::string> groups;
    } cases[] = {
        {"general.ini",
         {"Proxy", "Conference", "Lumora", "Slide", "Publish", "Options", "Auto", "Paths",
          "Player"}},
        {"schedule.ini", {"Auto", "Server", "Proxy", "Publish", "Options", "Paths"}},
        {"conf_record.ini", {"Recording", "Audio", "Video", "Misc"}},
        {"server.ini", {"Servers"}},
    };
    for (Case& c : cases) {
        std::unique_ptr<CIniImage> image = CIniImage::FromFile(TemplatePath(c.file));
        ASSERT_TRUE(image) << c.file;
        std::vector<std::string> groups = image->GroupNames();
        std::sort(groups.begin(), groups.end());
        std::sort(c.groups.begin(), c.groups.end());
        EXPECT_EQ(groups, c.groups) << c.file;
        // Written by the suite's own writer: saving changes nothing.
        EXPECT_EQ(image->ToBytes(), ReadFileBytes(TemplatePath(c.file))) << c.file;
    }
}
