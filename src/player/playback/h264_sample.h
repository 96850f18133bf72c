#pragma once
// H.264 samples of an MP4 track turned into the start-code stream the decoder takes,
// and the classification of the encoder by the settings text in the first sample.

#include <cstddef>
#include <cstdint>
#include <vector>

// Every unit of a length-prefixed sample behind 00 00 00 01, in a new malloc'd buffer,
// with `header` (start-code parameter sets, may be empty) in front. The walk goes while a
// whole length field lies inside the sample and stops at a unit whose length runs past
// the sample; bytes from there on are copied unchanged. `fieldSize` is 1, 2, 3 or 4.
// Null (nothing allocated) for another field size or when the result would not fit 32 bits.
uint8_t* ConvertToStartCodes(const uint8_t* sample, uint32_t size, int fieldSize,
                             const std::vector<uint8_t>& header, uint32_t* outSize);

// Writes each set behind 00 00 00 01 into `out`, as long as the next one fits in
// `capacity`; the bytes written.
size_t CopyHeader(const std::vector<std::vector<uint8_t>>& sets, uint8_t* out, size_t capacity);

// 0 to 4 by the x264 settings text in the first 1000 bytes of a first sample: 0 for a
// sample under 1000 bytes or without "x264" and "cabac=", 2 for "analyse=0x3:0x113", 0
// without "analyse=", 3 for "cabac=1", 4 for "core 72", else 1.
int DetectEncoderKind(const uint8_t* sample, size_t size);
