#pragma once
// The 7-byte ADTS header (no CRC) that puts one AAC-LC frame into a stream a
// decoder can pick up anywhere.

#include <cstdint>

namespace v7::media {

constexpr int kAdtsHeaderBytes = 7;
// The longest frame a header can announce, header included (13 bits).
constexpr int kAdtsMaxFrameBytes = 8191;

// The ADTS index of a sample rate, or -1 for a rate ADTS cannot name.
int AdtsRateIndex(int sampleRate);

// Writes the header of a frame of `payloadBytes` after it into `out`; false (and
// nothing written) for a rate without an index, a channel count outside 1..7 or a
// frame longer than a header can announce.
bool WriteAdtsHeader(uint8_t* out, int sampleRate, int channels, int payloadBytes);

}  // namespace v7::media
