// The recording options: conf_record.ini read into the holder, a recording
// folder's tmp.ini written once and read back, and the flat record the
// recorder takes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "conf_test_support.h"
#include "logic/core/conf_config.h"

namespace {

using conf_test::ModeOf;
using conf_test::ReadBytes;
using conf_test::Wx;
using meetingdesk::ConfigHolder;
using meetingdesk::RecordCfg;
using meetingdesk::RecordOption;
using meetingdesk::RecordTraceCfg;
using meetingdesk::RecordTraceOption;

// Options with no value at its default, so that each one shows.
RecordTraceOption Distinct() {
    RecordTraceOption o;
    o.HasAudio = false;
    o.EncodeAudio = false;
    o.AudioCodecID = 3;
    o.AudioSampleFmt = 4;
    o.AudioSampleRate = 44100;
    o.AudioBitRate = 64000;
    o.AudioChannels = 2;
    o.HasVideo = false;
    o.EncodeVideo = false;
    o.VideoCodecID = 5;
    o.VideoFmt = 6;
    o.VideoFrameRate = 25;
    o.VideoKeyRate = 50;
    o.VideoBitRate = 1500;
    o.VideoWidth = 1280;
    o.VideoHeight = 720;
    o.HasIndex = false;
    o.IndexInterval = 9;
    o.RecordType = 2;
    o.GenerateMP4 = false;
    o.MP4Folder = u"/data/conf";
    o.SaveDestFolder = u"/home/u/Pellinord/conf_temp/2015_02_14_09_05_07_aB3xZ";
    o.BannerImagePathName = u"/opt/p7/template/banner \u00e4.jpg";
    return o;
}

void ExpectSame(const RecordTraceOption& a, const RecordTraceOption& b) {
    EXPECT_EQ(a.HasAudio, b.HasAudio);
    EXPECT_EQ(a.EncodeAudio, b.EncodeAudio);
    EXPECT_EQ(a.AudioCodecID, b.AudioCodecID);
    EXPECT_EQ(a.AudioSampleFmt, b.AudioSampleFmt);
    EXPECT_EQ(a.AudioSampleRate, b.AudioSampleRate);
    EXPECT_EQ(a.AudioBitRate, b.AudioBitRate);
    EXPECT_EQ(a.AudioChannels, b.AudioChannels);
    EXPECT_EQ(a.HasVideo, b.HasVideo);
    EXPECT_EQ(a.EncodeVideo, b.EncodeVideo);
    EXPECT_EQ(a.VideoCodecID, b.VideoCodecID);
    EXPECT_EQ(a.VideoFmt, b.VideoFmt);
    EXPECT_EQ(a.VideoFrameRate, b.VideoFrameRate);
    EXPECT_EQ(a.VideoKeyRate, b.VideoKeyRate);
    EXPECT_EQ(a.VideoBitRate, b.VideoBitRate);
    EXPECT_EQ(a.VideoWidth, b.VideoWidth);
    EXPECT_EQ(a.VideoHeight, b.VideoHeight);
    EXPECT_EQ(a.HasIndex, b.HasIndex);
    EXPECT_EQ(a.IndexInterval, b.IndexInterval);
    EXPECT_EQ(a.RecordType, b.RecordType);
    EXPECT_EQ(a.GenerateMP4, b.GenerateMP4);
    EXPECT_EQ(a.MP4Folder, b.MP4Folder);
    EXPECT_EQ(a.SaveDestFolder, b.SaveDestFolder);
    EXPECT_EQ(a.BannerImagePathName, b.BannerImagePathName);
}

// Distinct() as tmp.ini holds it, in the order of its keys.
const char kDistinctTmpIni[] =
    "[Option]\r\n"
    "IndexInterval=9\r\n"
    "HasIndex=0\r\n"
    "HasAudio=0\r\n"
    "AudioSampleRate=44100\r\n"
    "AudioChannels=2\r\n"
    "AudioCodecID=3\r\n"
    "AudioBitRate=64000\r\n"
    "AudioSampleFmt=4\r\n"
    "EncodeAudio=0\r\n"
    "HasVideo=0\r\n"
    "EncodeVideo=0\r\n"
    "VideoBitRate=1500\r\n"
    "VideoCodecID=5\r\n"
    "VideoFrameRate=25\r\n"
    "VideoKeyRate=50\r\n"
    "VideoFmt=6\r\n"
    "VideoWidth=1280\r\n"
    "VideoHeight=720\r\n"
    "GenerateMP4=0\r\n"
    "MP4Folder=/data/conf\r\n"
    "BannerImagePathName=/opt/p7/template/banner \xc3\xa4.jpg\r\n"
    "SaveDestFolder=/home/u/Pellinord/conf_temp/2015_02_14_09_05_07_aB3xZ\r\n"
    "RecordType=2\r\n";

using RecordConfigTest = conf_test::ConfTest;

TEST_F(RecordConfigTest, TheProfilesRecordingOptionsWithTheirFixedValues) {
    ConfigHolder::Instance()->GetGeneral().SetAutoConfPath(wxT("/data/conf"));
    RecordCfg& record = ConfigHolder::Instance()->GetRecord();
    EXPECT_FALSE(record.Read());
    EXPECT_FALSE(record.IsValid());
    ASSERT_TRUE(record.Open(
        Wx(Write("conf_record.ini",
                 "[Audio]\r\nBitRate=30\r\nBitsPerSample=16\r\nSamplesPerSec=22050\r\n"
                 "[Video]\r\nVideoWidth=800\r\nEncodeVideo=0\r\n[Misc]\r\nEnableIndex=0\r\n"))));
    ASSERT_TRUE(record.Read());
    const RecordOption& o = record.GetOption();
    EXPECT_EQ(o.AudioBitRate, 16000);
    EXPECT_EQ(o.AudioSampleRate, 22050);
    EXPECT_EQ(o.AudioChannels, 1);
    EXPECT_EQ(o.IndexInterval, 1);
    EXPECT_FALSE(o.HasIndex);
    EXPECT_EQ(o.VideoBitRate, 256);
    EXPECT_EQ(o.VideoWidth, 800);
    EXPECT_EQ(o.VideoHeight, 480);
    EXPECT_EQ(o.VideoFrameRate, 3);
    EXPECT_FALSE(o.EncodeVideo);
    EXPECT_EQ(o.AudioSampleFmt, 2);
    EXPECT_EQ(o.VideoFmt, 7);
    EXPECT_TRUE(o.GenerateMP4);
    EXPECT_EQ(o.RecordType, 1);
    EXPECT_EQ(o.MP4Folder, u"/data/conf");
    // The holder's release closes the file.
    ConfigHolder::Release();
    EXPECT_FALSE(ConfigHolder::Instance()->GetRecord().IsOpen());
}

TEST_F(RecordConfigTest, ATmpIniIsWrittenOnceInItsKeysOrder) {
    const std::string path = Path("rec/tmp.ini");
    RecordTraceCfg writer;
    EXPECT_FALSE(writer.Save(Wx(path), Distinct())) << "its folder is missing";
    EXPECT_FALSE(std::filesystem::exists(Path("rec")));
    std::filesystem::create_directory(Path("rec"));
    ASSERT_TRUE(writer.Save(Wx(path), Distinct()));
    EXPECT_EQ(ReadBytes(path), kDistinctTmpIni);
    EXPECT_EQ(ModeOf(path), 0600u);

    // Never twice: the second save is refused and the first bytes stay.
    EXPECT_FALSE(RecordTraceCfg().Save(Wx(path), RecordTraceOption()));
    EXPECT_EQ(ReadBytes(path), kDistinctTmpIni);
    EXPECT_FALSE(writer.Save(wxString(), Distinct()));

    RecordTraceCfg reader;
    ASSERT_TRUE(reader.Load(Wx(path)));
    ExpectSame(reader.GetOption(), Distinct());
}

TEST_F(RecordConfigTest, ATmpIniReadsWhatItHoldsAndTheDefaultsForTheRest) {
    const std::string distinct = kDistinctTmpIni;
    const struct {
        const char* name;
        std::string bytes;
        int indexInterval, videoBitRate, videoHeight;
        bool hasIndex;
        std::u16string saveDestFolder;
    } cases[] = {
        {"empty", "", 5, 192, 480, true, u""},
        {"cut inside VideoBitRate", distinct.substr(0, distinct.find("VideoBitRate=15") + 14), 9, 1,
         480, false, u""},
        {"binary", std::string(1, '\x7f') + "ELF\x02\x01" + std::string(58, '\0') + "\x03>", 5, 192,
         480, true, u""},
        {"not numbers", "[Option]\r\nIndexInterval=five\r\nVideoBitRate=\r\nHasIndex=yes\r\n", 5,
         192, 480, true, u""},
        // The recorder's texts end at a zero: so does one read from the file.
        {"NUL in a text",
         std::string("[Option]\r\nSaveDestFolder=/rec\0/x\r\nVideoHeight=720\r\n", 51), 5, 192, 720,
         true, u"/rec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordTraceCfg cfg;
        ASSERT_TRUE(cfg.Load(Wx(Write("tmp.ini", c.bytes))));
        EXPECT_EQ(cfg.GetOption().IndexInterval, c.indexInterval);
        EXPECT_EQ(cfg.GetOption().VideoBitRate, c.videoBitRate);
        EXPECT_EQ(cfg.GetOption().VideoHeight, c.videoHeight);
        EXPECT_EQ(cfg.GetOption().HasIndex, c.hasIndex);
        EXPECT_EQ(cfg.GetOption().SaveDestFolder, c.saveDestFolder);
    }

    // A missing file: false, and what was read before stays.
    RecordTraceCfg cfg;
    ASSERT_TRUE(cfg.Load(Wx(Write("full.ini", kDistinctTmpIni))));
    EXPECT_FALSE(cfg.Load(Wx(Path("none/tmp.ini"))));
    EXPECT_FALSE(cfg.Load(wxString()));
    ExpectSame(cfg.GetOption(), Distinct());
}

TEST_F(RecordConfigTest, TheFlatRecordCarriesEveryValue) {
    const RecordTraceOption source = Distinct();
    RecordTraceParams flat;
    std::memset(&flat, 0xEE, sizeof flat);
    source.ExportFlat(&flat);
    EXPECT_EQ(flat.reserved2[0], 0);
    EXPECT_EQ(flat.reserved69[2], 0);
    EXPECT_EQ(flat.MP4Folder, source.MP4Folder.c_str());
    EXPECT_EQ(flat.VideoWidth, 1280);
    RecordTraceOption copy;
    copy.ImportFlat(flat);
    ExpectSame(copy, source);
    EXPECT_NE(copy.MP4Folder.c_str(), flat.MP4Folder) << "the texts are copied";

    // Empty texts are empty texts, never null; null ones read as empty.
    const RecordTraceOption empty;
    empty.ExportFlat(&flat);
    ASSERT_NE(flat.SaveDestFolder, nullptr);
    ASSERT_NE(flat.BannerImagePathName, nullptr);
    EXPECT_EQ(flat.SaveDestFolder[0], u'\0');
    EXPECT_EQ(flat.HasAudio, 1);
    flat.MP4Folder = nullptr;
    copy.ImportFlat(flat);
    EXPECT_EQ(copy.MP4Folder, u"");
}

}  // namespace
