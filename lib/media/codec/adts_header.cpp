/*
 * Builds the 7-byte ADTS header by packing the rate index, channel count and total frame length
 * into bit fields that cross byte borders.
 */
#include "media/codec/adts_header.h"

namespace v7::media {

namespace {

// The position in this table is the value written to the stream, so entries must not be reordered.
constexpr int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                          22050, 16000, 12000, 11025, 8000,  7350};
constexpr int kObjectTypeLC = 2;

}  // namespace

int AdtsRateIndex(int sampleRate) {
    for (int i = 0; i < static_cast<int>(sizeof(kRates) / sizeof(kRates[0])); ++i) {
        if (kRates[i] == sampleRate) return i;
    }
    return -1;
}

bool WriteAdtsHeader(uint8_t* out, int sampleRate, int channels, int payloadBytes) {
    const int rateIndex = AdtsRateIndex(sampleRate);
    const int frameBytes = kAdtsHeaderBytes + payloadBytes;
    // The limits match the field widths: three bits for channels, 13 for the length.
    if (rateIndex < 0 || channels < 1 || channels > 7 || payloadBytes < 0 ||
        payloadBytes > kAdtsMaxFrameBytes - kAdtsHeaderBytes) {
        return false;
    }
    const int profile = kObjectTypeLC - 1;
    constexpr int kFullnessUnknown = 0x7FF;  // a variable bit rate
    // Sync word 0xFFF, MPEG-4, layer 0, no CRC.
    out[0] = 0xFF;
    out[1] = 0xF1;
    // For 44100 Hz stereo the profile is 1, the index 4 and the channels 2, giving 0x50 here and
    // 0x80 in the top bits of the next byte.
    out[2] = static_cast<uint8_t>((profile << 6) | (rateIndex << 2) | (channels >> 2));
    out[3] = static_cast<uint8_t>(((channels & 3) << 6) | (frameBytes >> 11));
    // The length includes the header: a 200-byte payload gives 207, stored as 0, then 25, then 7
    // in the top three bits of out[5].
    out[4] = static_cast<uint8_t>((frameBytes >> 3) & 0xFF);
    out[5] = static_cast<uint8_t>(((frameBytes & 7) << 5) | (kFullnessUnknown >> 6));
    out[6] = static_cast<uint8_t>((kFullnessUnknown & 0x3F) << 2);  // one raw data block
    return true;
}

}  // namespace v7::media
