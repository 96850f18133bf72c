#pragma once
// MP4ToMP3Converter: the AAC sound track of an MP4 file as an MP3 file. The track is read
// through the MP4 layer, decoded by the media engine's FAAD2 decoder into 16-bit PCM (the
// channels of the stream's configuration, nothing down-mixed), passed through a byte ring
// and encoded by LAME, with an ID3v1 tag at the end and the LAME tag frame at the start.
// One call is one conversion, on the caller's thread; numbered events go to the notifier.
//
// Events (kind, value): 0 finished; 1 failed (error code); 2 a frame did not decode
// (FAAD2's error number; the conversion goes on); 3 progress (percent); 4 the duration
// (whole seconds); 5 channels; 6 sample rate; 7 stopped by `cancel` (value 19).
// Error codes: 0 encoder creation, 1 allocation, 2 input not opened, 3 decoder creation,
// 4 not read as MP4, 5 no AAC track, 6 no decoder configuration, 7 decoder set-up, 8 a
// channel count other than 1 or 2, 9 encoder parameters refused, 10 output not opened,
// 11 output buffer, 12 sample not read, 13 encoder error, 14 write error, 15 ID3v1 tag
// too large, 16 ID3v1 tag not written, 17 LAME tag frame size, 18 LAME tag frame not
// written.

#include <atomic>
#include <cstdint>
#include <string>

namespace v7::media {
class Mp4FileReader;
}

class IConvertNotify {
public:
    virtual ~IConvertNotify() = default;
    virtual void OnEvent(int kind, int value) = 0;
};

class MP4ToMP3Converter {
public:
    static constexpr int kOutputBufferBytes = 147456;
    static constexpr int kCancelled = 19;

    struct Settings {
        int32_t mode = 1;      // 0 constant, 1 average, 2 variable bit rate; others: LAME's default
        int32_t quality = 5;   // carried for the dialog
        int32_t bitRate = 24;  // kbit/s, the mean rate, clamped to 8 .. 320
        int32_t channelsChoice = 2;  // carried for the dialog
        uint8_t copyrightBit = 1;
        uint8_t originalBit = 1;
        uint8_t errorProtection = 0;
        // ID3v1 texts: each field is used up to its first zero byte or its full width.
        char title[30] = {};
        char artist[30] = {};
        char album[30] = {};
        char year[4] = {};
        char comment[30] = {};
        int8_t genre = -1;  // -1: none
        IConvertNotify* notify = nullptr;
        std::atomic<int32_t> cancel{0};
    };

    // Paths are UTF-8. True on success; false after event 1 (or 7).
    static bool Convert(Settings& settings, const std::string& input, const std::string& output);
    // The first sound track whose decoder configuration FAAD2 takes as an
    // AudioSpecificConfig, or -1.
    static int FindAacTrack(const v7::media::Mp4FileReader& reader);
};
