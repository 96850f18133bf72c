#include "recorder/vel_recorder_config.h"

#include <cstring>

std::string BoundedText(const char* text, size_t limit) {
    if (text == nullptr) return std::string();
    const void* end = std::memchr(text, 0, limit);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : limit;
    return std::string(text, length);
}

bool CVelRecorderConfig::Configure(
    bool noBanner, bool video, bool checkVideo, bool audio, bool forceVideo, const char* text22,
    const char* artist, const char* copyright, int audioMode, int videoMode, const char* outputPath,
    int sampleRate, int audioBitRate, int frameRate, int videoBitRate, int encoderFormat,
    int keyInterval, int width, int height, int captureFormat, int captureWidth, int captureHeight,
    bool writeFrames, bool watermark, int watermarkPosition, const char* watermarkPath) {
    if (!audio && !video) return false;
    if (video && checkVideo) {
        for (int value : {frameRate, videoBitRate, encoderFormat, keyInterval, width, height,
                          captureFormat, captureWidth, captureHeight}) {
            if (value < 1) return false;
        }
    }
    if (audio && (sampleRate < 1 || audioBitRate < 1)) return false;

    m_bNoBanner = noBanner;
    m_bVideo = video || (videoMode == 0 && forceVideo && !checkVideo);
    m_bAudio = audio;
    m_strText22 = BoundedText(text22, kMaxRecorderTextBytes);
    m_strArtist = BoundedText(artist, kMaxRecorderTextBytes);
    m_strCopyright = BoundedText(copyright, kMaxRecorderTextBytes);
    m_nAudioMode = audioMode;
    m_nVideoMode = videoMode;
    if (outputPath != nullptr) m_strOutputPath = BoundedText(outputPath, kMaxRecorderPathBytes);
    m_nSampleRate = sampleRate;
    m_nAudioBitRate = audioBitRate;
    m_nFrameRate = frameRate;
    m_nVideoBitRate = videoBitRate;
    m_nEncoderFormat = encoderFormat;
    m_nKeyInterval = keyInterval;
    m_nWidth = width;
    m_nHeight = height;
    m_nCaptureFormat = captureFormat;
    m_nCaptureWidth = captureWidth;
    m_nCaptureHeight = captureHeight;
    m_bWriteFrames = writeFrames;
    m_bWatermark = watermark;
    m_nWatermarkPosition = watermarkPosition;
    m_nAudioStart = 0;
    m_nVideoStart = 0;
    if (watermarkPath != nullptr)
        m_strWatermarkPath = BoundedText(watermarkPath, kMaxRecorderPathBytes);
    return true;
}

bool CVelRecorderConfig::Configure(const VelRecorderSettings& s) {
    return Configure(s.noBanner, s.video, s.checkVideo, s.audio, s.forceVideo, s.text22, s.artist,
                     s.copyright, s.audioMode, s.videoMode, s.outputPath, s.sampleRate,
                     s.audioBitRate, s.frameRate, s.videoBitRate, s.encoderFormat, s.keyInterval,
                     s.width, s.height, s.captureFormat, s.captureWidth, s.captureHeight,
                     s.writeFrames, s.watermark, s.watermarkPosition, s.watermarkPath);
}

int32_t CVelRecorderConfig::GetValue(int id) const {
    switch (id) {
        case kCfgFrameRate:
            return m_nFrameRate;
        case kCfgVideoBitRate:
            return m_nVideoBitRate;
        case kCfgWidth:
            return m_nWidth;
        case kCfgHeight:
            return m_nHeight;
        case kCfgSampleRate:
            return m_nSampleRate;
        case kCfgAudioBitRate:
            return m_nAudioBitRate;
        case kCfgEncoderFormat:
            return m_nEncoderFormat;
        case kCfgKeyInterval:
            return m_nKeyInterval;
        case kCfgCaptureFormat:
            return m_nCaptureFormat;
        case kCfgCaptureWidth:
            return m_nCaptureWidth;
        case kCfgAudioStart:
            return m_nAudioStart;
        case kCfgVideoStart:
            return m_nVideoStart;
        case kCfgCaptureHeight:
            return m_nCaptureHeight;
        case kCfgAudioMode:
            return m_nAudioMode;
        case kCfgVideoMode:
            return m_nVideoMode;
        case kCfgWatermarkPosition:
            return m_nWatermarkPosition;
        default:
            return 0;
    }
}

const char* CVelRecorderConfig::GetText(int id) const {
    switch (id) {
        case kCfgOutputPath:
            return m_strOutputPath.c_str();
        case kCfgText22:
            return m_strText22.c_str();
        case kCfgArtist:
            return m_strArtist.c_str();
        case kCfgCopyright:
            return m_strCopyright.c_str();
        case kCfgWatermarkPath:
            return m_strWatermarkPath.c_str();
        default:
            return nullptr;
    }
}

bool CVelRecorderConfig::GetFlag(int id) const {
    switch (id) {
        case kCfgAudio:
            return m_bAudio;
        case kCfgVideo:
            return m_bVideo;
        case kCfgText:
            return m_bText;
        case kCfgNoBanner:
            return m_bNoBanner;
        case kCfgWriteFrames:
            return m_bWriteFrames;
        case kCfgWatermark:
            return m_bWatermark;
        default:
            return false;
    }
}

const uint8_t* CVelRecorderConfig::GetData(int id, size_t* length) const {
    const uint8_t* data = nullptr;
    size_t size = 0;
    switch (id) {
        case kCfgAudioConfig:
            data = m_pAudioConfig;
            size = m_nAudioConfigLength;
            break;
        case kCfgSps:
            data = m_pSps;
            size = m_nSpsLength;
            break;
        case kCfgPps:
            data = m_pPps;
            size = m_nPpsLength;
            break;
        default:
            break;
    }
    if (data == nullptr) size = 0;
    if (length != nullptr) *length = size;
    return data;
}

bool CVelRecorderConfig::SetAudioConfig(const uint8_t* data, size_t length) {
    m_pAudioConfig = data;
    m_nAudioConfigLength = length;
    return true;
}

bool CVelRecorderConfig::SetParameterSets(const uint8_t* sps, size_t spsLength, const uint8_t* pps,
                                          size_t ppsLength) {
    m_pSps = sps;
    m_nSpsLength = spsLength;
    m_pPps = pps;
    m_nPpsLength = ppsLength;
    return true;
}
