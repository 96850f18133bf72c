#include "config/general_config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "account/secret/text_scrambler.h"
#include "config/general_keys.h"
#include "config/ini_image.h"
#include "config_test_support.h"

namespace {

class GeneralConfigTest : public TempDirTest {
protected:
    void TearDown() override {
        CGeneralConfig::ReleaseInstance();
        TempDirTest::TearDown();
    }
    CGeneralConfig& OpenLoaded(const std::string& content) {
        const std::string path = MakeFile("general.ini", content);
        CGeneralConfig& config = *CGeneralConfig::GetInstance();
        EXPECT_TRUE(config.Open(path));
        EXPECT_TRUE(config.Load());
        return config;
    }
};

}  // namespace

TEST_F(GeneralConfigTest, EveryKeyHasItsDefaultInAnEmptyFile) {
    CGeneralConfig& c = OpenLoaded("");
    struct IntCase {
        const char* name;
        int value;
        int expected;
    } ints[] = {
        {"ProxyUseType", c.GetProxyUseType(), 1},   {"ProxyPort", c.GetProxyPort(), 0},
        {"VideoHeight", c.GetVideoHeight(), 600},   {"VideoFrameRate", c.GetVideoFrameRate(), 3},
        {"VideoBitRate", c.GetVideoBitRate(), 256}, {"AlertDiskSpace", c.GetAlertDiskSpace(), 5000},
    };
    for (const IntCase& k : ints) {
        EXPECT_EQ(k.value, k.expected) << k.name;
    }
    struct BoolCase {
        const char* name;
        bool value;
        bool expected;
    } bools[] = {
        {"UseUDP", c.GetUseUDP(), true},
        {"UseTCP", c.GetUseTCP(), true},
        {"UseHTTP", c.GetUseHTTP(), true},
        {"SaveLastConnection", c.GetSaveLastConnection(), true},
        {"ShowAVWizard", c.GetShowAVWizard(), true},
        {"SyncLayout", c.GetSyncLayout(), true},
        {"RememberLastView", c.GetRememberLastView(), true},
        {"Outlook", c.GetOutlook(), true},
        {"HardwareEncode", c.GetHardwareEncode(), false},
        {"HardwareDecode", c.GetHardwareDecode(), false},
        {"KeepRatio", c.GetKeepRatio(), true},
        {"SwitchToOneVideoWhenNoChange", c.GetSwitchToOneVideoWhenNoChange(), false},
        {"ClosePPTWhenStop", c.GetClosePPTWhenStop(), true},
        {"PromptPause", c.GetPromptPause(), false},
        {"PromptStop", c.GetPromptStop(), false},
        {"Key1UseCtrl", c.GetKey1UseCtrl(), false},
        {"Key5UseCtrl", c.GetKey5UseCtrl(), false},
        {"Key3UseShift", c.GetKey3UseShift(), false},
        {"Key4UseAlt", c.GetKey4UseAlt(), false},
        {"AudioIndicate", c.GetAudioIndicate(), true},
        {"EnableLive", c.GetEnableLive(), false},
        {"LiveOnly", c.GetLiveOnly(), true},
        {"Lumora AutoSave", c.GetAutoSave(), false},
        {"Slide AutoSave", c.GetSlideAutoSave(), true},
        {"ShowAVSetting", c.GetShowAVSetting(), true},
        {"CompressImage", c.GetCompressImage(), true},
        {"ScaleImage", c.GetScaleImage(), true},
        {"ShowSnapshotHelp", c.GetShowSnapshotHelp(), true},
    };
    for (const BoolCase& k : bools) {
        EXPECT_EQ(k.value, k.expected) << k.name;
    }
    struct TextCase {
        const char* name;
        std::string value;
        const char* expected;
    } texts[] = {
        {"ProxyServer", c.GetProxyServer(), ""},
        {"ProxyUsername", c.GetProxyUsername(), ""},
        {"ProxyPassword", c.GetProxyPassword(), ""},
        {"Key1", c.GetKey1(), ""},
        {"Key4", c.GetKey4(), ""},
        {"Key5", c.GetKey5(), "F9"},
        {"Author", c.GetAuthor(), ""},
        {"Title", c.GetTitle(), ""},
        {"Copyright", c.GetCopyright(), ""},
        {"Mail", c.GetMail(), ""},
        {"BannerImagePath", c.GetBannerImagePath(), ""},
        {"AutoSavePath", c.GetAutoSavePath(), ""},
        {"AutoRecvPath", c.GetAutoRecvPath(), ""},
        {"PatchPath", c.GetPatchPath(), ""},
        {"AutoConfPath", c.GetAutoConfPath(), ""},
        {"AutoSlidePath", c.GetAutoSlidePath(), ""},
    };
    for (const TextCase& k : texts) {
        EXPECT_EQ(k.value, k.expected) << k.name;
    }
    // Reading writes no default into the file.
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(ReadFileBytes(c.GetPath()), "");
}

TEST_F(GeneralConfigTest, ValuesAreReadWithoutRegardToCase) {
    CGeneralConfig& c = OpenLoaded(
        "[PROXY]\nproxyusetype=2\nPROXYSERVER=proxy.example\nProxyUserName=bob\nproxyport=abc\n"
        "[conference]\nuseudp=0\nOUTLOOK=0\n[lumora]\nkey2=F2\nKEY2USECTRL=1\nkey5=\n"
        "[slide]\nvideoheight=720\n[options]\nliveonly=1\nalertdiskspace=  \n"
        "[publish]\nauthor=Ann\nbannerimagepath=/tmp/b.jpg\n[paths]\npatchpath=/p\n");
    EXPECT_EQ(c.GetProxyUseType(), 2);
    EXPECT_EQ(c.GetProxyServer(), "proxy.example");
    EXPECT_EQ(c.GetProxyUsername(), "bob");
    EXPECT_EQ(c.GetProxyPort(), 0);
    EXPECT_FALSE(c.GetUseUDP());
    EXPECT_FALSE(c.GetOutlook());
    EXPECT_EQ(c.GetKey2(), "F2");
    EXPECT_TRUE(c.GetKey2UseCtrl());
    EXPECT_EQ(c.GetKey5(), "");  // present but empty: not the default
    EXPECT_EQ(c.GetVideoHeight(), 720);
    EXPECT_FALSE(c.GetLiveOnly());
    EXPECT_EQ(c.GetAlertDiskSpace(), 5000);
    EXPECT_EQ(c.GetAuthor(), "Ann");
    EXPECT_EQ(c.GetBannerImagePath(), "/tmp/b.jpg");
    EXPECT_EQ(c.GetPatchPath(), "/p");
}

TEST_F(GeneralConfigTest, ProxyPasswordIsStoredScrambled) {
    CGeneralConfig& c = OpenLoaded("[Proxy]\nProxyUserName=bob\n");
    ASSERT_TRUE(c.SetProxyPassword("s3cret"));
    ASSERT_TRUE(c.SetProxyUsername("carol"));
    EXPECT_EQ(c.GetProxyPassword(), "s3cret");
    ASSERT_TRUE(c.Save());
    const std::string path = c.GetPath();
    auto image = CIniImage::FromFile(path);
    ASSERT_NE(image, nullptr);
    const std::string stored = image->ReadValue("/Proxy", "ProxyPassword").value_or("");
    EXPECT_EQ(stored, ScramblePassword("s3cret"));
    EXPECT_EQ(ReadFileBytes(path).find("s3cret"), std::string::npos);
    EXPECT_NE(ReadFileBytes(path).find("ProxyUserName=carol"), std::string::npos);
    EXPECT_EQ(FileMode(path), 0600u);

    CGeneralConfig::ReleaseInstance();
    CGeneralConfig& again = *CGeneralConfig::GetInstance();
    ASSERT_TRUE(again.Open(path));
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetProxyPassword(), "s3cret");
    ASSERT_TRUE(again.SetProxyPassword(""));
    ASSERT_TRUE(again.Save());
    EXPECT_NE(ReadFileBytes(path).find("ProxyPassword=\r\n"), std::string::npos);
}

TEST_F(GeneralConfigTest, DamagedPasswordLettersReadAsEmpty) {
    std::string letters = ScramblePassword("s3cret");
    letters[2] = letters[2] == 'b' ? 'c' : 'b';
    for (const std::string& stored :
         {letters, std::string("zz"), std::string("not letters!"), std::string(5000, 'q')}) {
        CGeneralConfig& c = OpenLoaded("[Proxy]\nProxyPassword=" + stored + "\n");
        EXPECT_EQ(c.GetProxyPassword(), "") << stored;
        CGeneralConfig::ReleaseInstance();
    }
}

TEST_F(GeneralConfigTest, LiveOnlyKeepsValuesItDoesNotKnow) {
    struct Case {
        const char* content;
        bool loaded;
        bool set;
        const char* written;
    } cases[] = {
        {"", true, false, "LiveOnly=0"},
        {"[Options]\nLiveOnly=2\n", true, false, "LiveOnly=0"},
        {"[Options]\nLiveOnly=1\n", false, false, "LiveOnly=1"},
        {"[Options]\nLiveOnly=1\n", false, true, "LiveOnly=2"},
        {"[Options]\nLiveOnly=7\n", false, false, "LiveOnly=7"},
    };
    for (const Case& k : cases) {
        CGeneralConfig& c = OpenLoaded(k.content);
        EXPECT_EQ(c.GetLiveOnly(), k.loaded) << k.content;
        ASSERT_TRUE(c.SetLiveOnly(k.set));
        EXPECT_EQ(c.GetLiveOnly(), k.set);
        ASSERT_TRUE(c.Save());
        EXPECT_NE(ReadFileBytes(c.GetPath()).find(k.written), std::string::npos) << k.content;
        CGeneralConfig::ReleaseInstance();
    }
}

TEST_F(GeneralConfigTest, SettersWriteTheirKeysAndKeepOtherProgramsKeys) {
    const std::string original =
        "[Player]\r\nPlayerVolume=40\r\n[Conference]\r\nLastView=2\r\n[Lumora]\r\nKey4=F4\r\n";
    CGeneralConfig& c = OpenLoaded(original);
    c.SetUseUDP(false);
    c.SetKeepRatio(false);
    EXPECT_TRUE(c.SetAutoSave(true));
    EXPECT_TRUE(c.SetSlideAutoSave(false));
    EXPECT_TRUE(c.SetKey1("F1"));
    EXPECT_TRUE(c.SetKey5UseCtrl(true));
    EXPECT_TRUE(c.SetVideoBitRate(512));
    EXPECT_TRUE(c.SetAutoSavePath("/home/u/rec"));
    EXPECT_TRUE(c.SetProxyPort(3128));
    EXPECT_FALSE(c.GetUseUDP());
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(ReadFileBytes(c.GetPath()),
              "[Player]\r\nPlayerVolume=40\r\n"
              "[Conference]\r\nLastView=2\r\nUseUDP=0\r\nKeepRatio=0\r\n"
              "[Lumora]\r\nKey4=F4\r\nAutoSave=1\r\nKey1=F1\r\nKey5UseCtrl=1\r\n"
              "[Slide]\r\nAutoSave=0\r\nVideoBitRate=512\r\n"
              "[Paths]\r\nAutoSavePath=/home/u/rec\r\n"
              "[Proxy]\r\nProxyPort=3128\r\n");
}

// A save rewrites only the groups it wrote to: the others keep their line ends
// (LF, CR, none at the end) and their bytes that are not UTF-8, whatever else
// the save changed, also across saves.
TEST_F(GeneralConfigTest, ASaveKeepsTheGroupsNothingWroteToByteForByte) {
    const std::string top = "; kept by another program\n";
    const std::string player = "[Player]\nPlayerVolume=40\nTitle=5\x80 \xe9t\xe9\n";
    const std::string other = "[Other]\rName=Ren\xe9\r";
    const std::string conference = "[Conference]\nLastView=2\n";
    const std::string last =
        "[Lumora]\r\nKey4=F\xe9"
        "4";
    CGeneralConfig& c = OpenLoaded(top + player + other + conference + last);
    c.SetUseUDP(false);
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(ReadFileBytes(c.GetPath()),
              top + player + other + "[Conference]\r\nLastView=2\r\nUseUDP=0\r\n" + last);
    EXPECT_TRUE(c.SetProxyPort(3128));
    EXPECT_TRUE(c.SetKey1("F1"));
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(ReadFileBytes(c.GetPath()), top + player + other +
                                              "[Conference]\r\nLastView=2\r\nUseUDP=0\r\n" +
                                              "[Lumora]\r\nKey4=F\xc3\xa9"
                                              "4\r\nKey1=F1\r\n" +
                                              "[Proxy]\r\nProxyPort=3128\r\n");
}

TEST_F(GeneralConfigTest, SettersBeforeOpenChangeNothing) {
    CGeneralConfig& c = *CGeneralConfig::GetInstance();
    c.SetShowAVWizard(true);
    EXPECT_FALSE(c.GetShowAVWizard());
    EXPECT_FALSE(c.SetProxyPassword("x"));
    EXPECT_EQ(c.GetProxyPassword(), "");
    EXPECT_FALSE(c.SetLiveOnly(true));
    EXPECT_FALSE(c.GetLiveOnly());
    EXPECT_FALSE(c.Load());
}

TEST(GeneralKeys, FamiliesAndReaderDefaults) {
    EXPECT_EQ(general_ini::ViewHitFreqName(13), "ViewHitFreq13");
    EXPECT_EQ(general_ini::FmrpName(0), "FMRP0");
    EXPECT_EQ(general_ini::HotKeyUseAltName(4), "Key4UseAlt");
    auto image = CIniImage::FromBytes("");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Read(general_ini::kLastConType), -1);
    EXPECT_EQ(image->Read(general_ini::kTagNameBackClr), 16777215);
    EXPECT_EQ(image->Read(general_ini::kAGCFactor), "1.0");
    EXPECT_EQ(image->Read(general_ini::kWatermarkWidth), "25");
    EXPECT_EQ(image->Read(general_ini::kOcrLanguage), 9);
    EXPECT_EQ(image->Read(general_ini::kAuthType), 2);
    EXPECT_EQ(image->Read(general_ini::kPlayerVolume), 100);
}
