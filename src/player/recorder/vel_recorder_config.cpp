/*
 * Keeps the settings of one recording and hands them out by numeric id. Both forms of Configure
 * end in the one that takes a struct, which checks first and stores afterwards; the getters then
 * serve the media flow. Texts are copied into the object, but the audio configuration and the
 * parameter sets stay in the caller's buffers. The methods take no lock, so the settings should be
 * complete before another thread reads them.
 */
#include "recorder/vel_recorder_config.h"

#include <cstring>

// Looks for the terminator within the first limit bytes only, so a longer text is cut: with a
// limit of 4, "abcdef" gives "abcd" and "ab" stays "ab". The limit counts bytes without a
// terminator, and null gives an empty string.
std::string BoundedText(const char* text, size_t limit) {
    if (text == nullptr) return std::string();
    const void* end = std::memchr(text, 0, limit);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : limit;
    return std::string(text, length);
}

// The arguments are matched by position, and many neighbours share a type, so a swapped pair still
// compiles. A new setting has to be added here, in the struct and in the other form.
bool CVelRecorderConfig::Configure(
    bool noBanner, bool video, bool checkVideo, bool audio, bool forceVideo, const char* text22,
    const char* artist, const char* copyright, int audioMode, int videoMode, const char* outputPath,
    int sampleRate, int audioBitRate, int frameRate, int videoBitRate, int encoderFormat,
    int keyInterval, int width, int height, int captureFormat, int captureWidth, int captureHeight,
    bool writeFrames, bool watermark, int watermarkPosition, const char* watermarkPath) {
    VelRecorderSettings s;
    s.noBanner = noBanner;
    s.video = video;
    s.checkVideo = checkVideo;
    s.audio = audio;
    s.forceVideo = forceVideo;
    s.text22 = text22;
    s.artist = artist;
    s.copyright = copyright;
    s.audioMode = audioMode;
    s.videoMode = videoMode;
    s.outputPath = outputPath;
    s.sampleRate = sampleRate;
    s.audioBitRate = audioBitRate;
    s.frameRate = frameRate;
    s.videoBitRate = videoBitRate;
    s.encoderFormat = encoderFormat;
    s.keyInterval = keyInterval;
    s.width = width;
    s.height = height;
    s.captureFormat = captureFormat;
    s.captureWidth = captureWidth;
    s.captureHeight = captureHeight;
    s.writeFrames = writeFrames;
    s.watermark = watermark;
    s.watermarkPosition = watermarkPosition;
    s.watermarkPath = watermarkPath;
    return Configure(s);
}

// All checks come before the first store, so a refused call leaves the former settings whole.
// Sound values are checked whenever sound is on, video values only if checkVideo asks for it; 0
// and negative numbers are refused.
bool CVelRecorderConfig::Configure(const VelRecorderSettings& s) {
    if (!s.audio && !s.video) return false;
    if (s.video && s.checkVideo) {
        for (int value : {s.frameRate, s.videoBitRate, s.encoderFormat, s.keyInterval, s.width,
                          s.height, s.captureFormat, s.captureWidth, s.captureHeight}) {
            if (value < 1) return false;
        }
    }
    if (s.audio && (s.sampleRate < 1 || s.audioBitRate < 1)) return false;

    m_bNoBanner = s.noBanner;
    // Video can be on without being asked for: with sound on, videoMode 0, forceVideo set and
    // checkVideo clear, the flag becomes true although s.video is false. The video values have
    // then not been checked.
    m_bVideo = s.video || (s.videoMode == 0 && s.forceVideo && !s.checkVideo);
    m_bAudio = s.audio;
    m_strText22 = BoundedText(s.text22, kMaxRecorderTextBytes);
    m_strArtist = BoundedText(s.artist, kMaxRecorderTextBytes);
    m_strCopyright = BoundedText(s.copyright, kMaxRecorderTextBytes);
    m_nAudioMode = s.audioMode;
    m_nVideoMode = s.videoMode;
    if (s.outputPath != nullptr) m_strOutputPath = BoundedText(s.outputPath, kMaxRecorderPathBytes);
    m_nSampleRate = s.sampleRate;
    m_nAudioBitRate = s.audioBitRate;
    m_nFrameRate = s.frameRate;
    m_nVideoBitRate = s.videoBitRate;
    m_nEncoderFormat = s.encoderFormat;
    m_nKeyInterval = s.keyInterval;
    m_nWidth = s.width;
    m_nHeight = s.height;
    m_nCaptureFormat = s.captureFormat;
    m_nCaptureWidth = s.captureWidth;
    m_nCaptureHeight = s.captureHeight;
    m_bWriteFrames = s.writeFrames;
    m_bWatermark = s.watermark;
    m_nWatermarkPosition = s.watermarkPosition;
    m_nAudioStart = 0;
    m_nVideoStart = 0;
    if (s.watermarkPath != nullptr)
        m_strWatermarkPath = BoundedText(s.watermarkPath, kMaxRecorderPathBytes);
    return true;
}

// An unknown id gives 0, which cannot be told from a stored 0, such as the two start values after
// Configure.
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

// The pointer leads into the stored string, so a later Configure can make it invalid. A known text
// that was not set gives "", an unknown id null.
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

// Null data is reported with length 0, even if a setter was given another length, so callers may
// rely on either. The length pointer may be null.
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

// Stores the pointer, not the bytes: the buffer must stay valid and unchanged until the flow's
// Init has copied it, which it does in audio mode 2. Configure leaves these fields alone, so the
// two calls may come in either order.
bool CVelRecorderConfig::SetAudioConfig(const uint8_t* data, size_t length) {
    m_pAudioConfig = data;
    m_nAudioConfigLength = length;
    return true;
}

// The same holds for both buffers here, which Init copies in video mode 2. Nothing is checked, and
// the result is always true.
bool CVelRecorderConfig::SetParameterSets(const uint8_t* sps, size_t spsLength, const uint8_t* pps,
                                          size_t ppsLength) {
    m_pSps = sps;
    m_nSpsLength = spsLength;
    m_pPps = pps;
    m_nPpsLength = ppsLength;
    return true;
}
