/*
 * Checks the recording settings against real ini files in a temporary folder: the defaults for
 * absent keys, keys of one name in two groups, and the exact bytes a save writes. The settings
 * object is a single one for the process, so state could leak from case to case. OpenLoaded
 * therefore closes it before opening a new file, and the tear-down closes it again. The last case
 * relies on finding it closed.
 */
#include "config/conf_record_config.h"

#include <gtest/gtest.h>

#include <string>

#include "config/ini_image.h"
#include "config_test_support.h"

namespace {

class ConfRecordConfigTest : public TempDirTest {
protected:
    // The object lives for the whole process: each case closes and reopens it.
    CConfRecordConfig& OpenLoaded(const std::string& content) {
        CConfRecordConfig& config = *CConfRecordConfig::GetInstance();
        config.Close();
        EXPECT_TRUE(config.Open(MakeFile("conf_record.ini", content)));
        EXPECT_TRUE(config.Load());
        return config;
    }
    void TearDown() override {
        // Closed before the base class clears up, so the object does not stay open on a file of a
        // finished case.
        CConfRecordConfig::GetInstance()->Close();
        TempDirTest::TearDown();
    }
};

}  // namespace

TEST_F(ConfRecordConfigTest, DefaultsForMissingGroups) {
    // The 2 shows that the file was really read; every other value below has no line in it and
    // must come from the defaults.
    CConfRecordConfig& c = OpenLoaded("[Recording]\nRecordingMode=2\n");
    EXPECT_EQ(c.GetRecordingMode(), 2);
    EXPECT_TRUE(c.GetEnableRecordAudio());
    EXPECT_TRUE(c.GetEncodeAudio());
    EXPECT_EQ(c.GetAudioCodecType(), 0);
    EXPECT_EQ(c.GetBitsPerSample(), 16);
    EXPECT_EQ(c.GetSamplesPerSec(), 16000);
    EXPECT_EQ(c.GetAudioBitRate(), 30);
    EXPECT_EQ(c.GetAudioChannels(), 1);
    EXPECT_TRUE(c.GetEnableRecordVideo());
    EXPECT_TRUE(c.GetEncodeVideo());
    EXPECT_EQ(c.GetVideoCodecType(), 0);
    EXPECT_EQ(c.GetVideoHeight(), 480);
    EXPECT_EQ(c.GetFrameRate(), 3);
    EXPECT_EQ(c.GetKeyFrameRate(), 10);
    EXPECT_EQ(c.GetBitRate(), 256);
    // What the conference client reads from the same file.
    auto image = CIniImage::FromFile(c.GetPath());
    EXPECT_EQ(image->Read(conf_record_ini::kEnableIndexClientDefault), true);
    EXPECT_EQ(image->Read(conf_record_ini::kIndexIntervalClientDefault), 1);
    EXPECT_EQ(image->Read(conf_record_ini::kVideoWidthClientDefault), 640);
}

TEST_F(ConfRecordConfigTest, AudioAndVideoKeysOfTheSameNameStaySeparate) {
    // CodecType and BitRate appear in both groups with different values, so a lookup by key name
    // alone would return the wrong one for audio or video.
    const std::string original =
        "[Audio]\r\nCodecType=3\r\nBitRate=24\r\nEncodeAudio=0\r\n"
        "[Video]\r\nCodecType=5\r\nBitRate=512\r\nVideoWidth=800\r\n"
        "[Misc]\r\nEnableIndex=0\r\nIndexInterval=4\r\n";
    CConfRecordConfig& c = OpenLoaded(original);
    EXPECT_EQ(c.GetAudioCodecType(), 3);
    EXPECT_EQ(c.GetVideoCodecType(), 5);
    EXPECT_EQ(c.GetAudioBitRate(), 24);
    EXPECT_EQ(c.GetBitRate(), 512);
    EXPECT_FALSE(c.GetEncodeAudio());

    // Three kinds of change in one save: BitRate is replaced where it stands, FrameRate has no
    // line yet and goes to the end of [Video], and RecordingMode lacks even its group, which is
    // added at the end of the file.
    ASSERT_TRUE(c.SetBitRate(1024));
    ASSERT_TRUE(c.SetFrameRate(15));
    ASSERT_TRUE(c.SetRecordingMode(1));
    EXPECT_EQ(c.GetAudioBitRate(), 24);
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(ReadFileBytes(c.GetPath()),
              "[Audio]\r\nCodecType=3\r\nBitRate=24\r\nEncodeAudio=0\r\n"
              "[Video]\r\nCodecType=5\r\nBitRate=1024\r\nVideoWidth=800\r\nFrameRate=15\r\n"
              "[Misc]\r\nEnableIndex=0\r\nIndexInterval=4\r\n"
              "[Recording]\r\nRecordingMode=1\r\n");
    // A profile's settings file: the user's alone after every save.
    EXPECT_EQ(FileMode(c.GetPath()), 0600u);
}

TEST_F(ConfRecordConfigTest, OneObjectForTheProcess) {
    EXPECT_EQ(CConfRecordConfig::GetInstance(), CConfRecordConfig::GetInstance());
    CConfRecordConfig& c = *CConfRecordConfig::GetInstance();
    // No file is open here, so both the setter and Load have to refuse.
    EXPECT_FALSE(c.SetVideoHeight(720));
    EXPECT_FALSE(c.Load());
}
