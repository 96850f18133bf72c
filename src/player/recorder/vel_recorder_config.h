#pragma once
// CVelRecorderConfig: every setting of one recording, read by numeric ids. A client
// fills it with one Configure call (and the data setters); the media flow and the MP4
// recorder read it.
//
// Ids: values 1 frame rate, 2 video bit rate, 3 width, 4 height, 5 sample rate,
// 6 audio bit rate (per channel), 11 encoder pixel format, 12 key-frame interval (s),
// 13 capture pixel format, 14 capture width, 15 capture height, 17 audio mode (0 or 1
// encode, 2 ready-encoded AAC), 18 video mode (0, 1 or 3 encode, 2 ready-encoded
// H.264), 27 watermark position, 29 the first sound sample's start; texts 7 output
// path, 22, 23 (artist), 24 (copyright), 28 watermark picture; flags 8 audio, 9 video,
// 10 text, 16 no banner, 25 write frames, 26 watermark; data 19 AudioSpecificConfig,
// 20 SPS, 21 PPS (not owned). Any other id gives 0, no text, false or no data.

#include <cstddef>
#include <cstdint>
#include <string>

enum VelRecorderId : int {
    kCfgFrameRate = 1,
    kCfgVideoBitRate = 2,
    kCfgWidth = 3,
    kCfgHeight = 4,
    kCfgSampleRate = 5,
    kCfgAudioBitRate = 6,
    kCfgOutputPath = 7,
    kCfgAudio = 8,
    kCfgVideo = 9,
    kCfgText = 10,
    kCfgEncoderFormat = 11,
    kCfgKeyInterval = 12,
    kCfgCaptureFormat = 13,
    kCfgCaptureWidth = 14,
    kCfgCaptureHeight = 15,
    kCfgNoBanner = 16,
    kCfgAudioMode = 17,
    kCfgVideoMode = 18,
    kCfgAudioConfig = 19,
    kCfgSps = 20,
    kCfgPps = 21,
    kCfgText22 = 22,
    kCfgArtist = 23,
    kCfgCopyright = 24,
    kCfgWriteFrames = 25,
    kCfgWatermark = 26,
    kCfgWatermarkPosition = 27,
    kCfgWatermarkPath = 28,
    // Where the first ready-encoded sound sample is presented, in samples: negative
    // for the priming samples of the encoder that made them (written as the sound
    // track's edit list); 0 unless SetAudioStart set it.
    kCfgAudioStart = 29,
    // Where the first ready-encoded picture is presented, in video ticks: negative when
    // the pictures carry composition offsets (B-frames), whose smallest is hidden by the
    // video track's edit list; 0 unless SetVideoStart set it.
    kCfgVideoStart = 30,
};

// The longest output or watermark path kept (a terminator follows in the file formats
// that store it), and the longest of the three texts.
constexpr size_t kMaxRecorderPathBytes = 1023;
constexpr size_t kMaxRecorderTextBytes = 255;

// What Configure takes, read by name; its positional form fills one of these.
struct VelRecorderSettings {
    bool noBanner = false;
    bool video = true;
    bool checkVideo = false;  // with video: every video value must be at least 1
    bool audio = true;
    bool forceVideo = false;  // with video mode 0 and checkVideo clear: video on
    const char* text22 = nullptr;
    const char* artist = nullptr;
    const char* copyright = nullptr;
    int audioMode = 0;
    int videoMode = 0;
    const char* outputPath = nullptr;
    int sampleRate = 16000;
    int audioBitRate = 16000;
    int frameRate = 15;
    int videoBitRate = 512;
    int encoderFormat = 1;
    int keyInterval = 2;
    int width = 800;
    int height = 500;
    int captureFormat = 6;
    int captureWidth = 1440;
    int captureHeight = 900;
    bool writeFrames = true;
    bool watermark = false;
    int watermarkPosition = 0;
    const char* watermarkPath = nullptr;
};

class CVelRecorderConfig {
public:
    CVelRecorderConfig() = default;
    virtual ~CVelRecorderConfig() = default;

    // False, with nothing changed, when audio and video are both off; when video is on
    // with checkVideo and a video value is below 1; when audio is on and the sample
    // rate or the audio bit rate is below 1. Texts are copied up to their terminator,
    // at most 255 bytes; paths (when given) at most 1023 bytes.
    virtual bool Configure(bool noBanner, bool video, bool checkVideo, bool audio, bool forceVideo,
                           const char* text22, const char* artist, const char* copyright,
                           int audioMode, int videoMode, const char* outputPath, int sampleRate,
                           int audioBitRate, int frameRate, int videoBitRate, int encoderFormat,
                           int keyInterval, int width, int height, int captureFormat,
                           int captureWidth, int captureHeight, bool writeFrames, bool watermark,
                           int watermarkPosition, const char* watermarkPath);
    bool Configure(const VelRecorderSettings& settings);

    virtual int32_t GetValue(int id) const;
    // The text, or null for an id that is not a text.
    virtual const char* GetText(int id) const;
    virtual bool GetFlag(int id) const;
    // The data and its length, or null (length 0) when none is set or the id is not data.
    virtual const uint8_t* GetData(int id, size_t* length) const;
    virtual bool SetAudioConfig(const uint8_t* data, size_t length);
    virtual bool SetParameterSets(const uint8_t* sps, size_t spsLength, const uint8_t* pps,
                                  size_t ppsLength);
    virtual void SetAudioStart(int32_t samples) { m_nAudioStart = samples; }
    virtual void SetVideoStart(int32_t ticks) { m_nVideoStart = ticks; }
    virtual void SetCaptureFormat(int format) { m_nCaptureFormat = format; }
    virtual void SetCaptureWidth(int width) { m_nCaptureWidth = width; }
    virtual void SetCaptureHeight(int height) { m_nCaptureHeight = height; }

private:
    int32_t m_nFrameRate = 15;
    int32_t m_nVideoBitRate = 512;
    int32_t m_nWidth = 800;
    int32_t m_nHeight = 500;
    int32_t m_nSampleRate = 16000;
    int32_t m_nAudioBitRate = 16000;
    int32_t m_nEncoderFormat = 1;
    int32_t m_nKeyInterval = 2;
    int32_t m_nCaptureFormat = 6;
    int32_t m_nCaptureWidth = 1440;
    int32_t m_nCaptureHeight = 900;
    int32_t m_nAudioMode = 0;
    int32_t m_nVideoMode = 0;
    int32_t m_nWatermarkPosition = 0;
    int32_t m_nAudioStart = 0;
    int32_t m_nVideoStart = 0;
    std::string m_strOutputPath;
    std::string m_strText22;
    std::string m_strArtist;
    std::string m_strCopyright;
    std::string m_strWatermarkPath;
    bool m_bAudio = true;
    bool m_bVideo = true;
    bool m_bText = false;
    bool m_bNoBanner = false;
    bool m_bWriteFrames = false;
    bool m_bWatermark = false;
    const uint8_t* m_pAudioConfig = nullptr;
    size_t m_nAudioConfigLength = 0;
    const uint8_t* m_pSps = nullptr;
    size_t m_nSpsLength = 0;
    const uint8_t* m_pPps = nullptr;
    size_t m_nPpsLength = 0;
};

// At most `limit` bytes of `text`, up to its terminator; empty for null.
std::string BoundedText(const char* text, size_t limit);
