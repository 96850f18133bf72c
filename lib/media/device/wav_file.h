#pragma once
// The header of a WAV file (RIFF, "fmt " and "data" chunks), as the file device
// reads its capture files. Other chunks are stepped over; sizes are checked
// against the bytes there before anything is read.

#include <cstddef>
#include <cstdint>

struct WavFormat {
    int formatTag = 0;  // 1: PCM
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;
    size_t dataOffset = 0;  // where the samples begin
    size_t dataBytes = 0;   // how many bytes of samples, cut to what the file holds
};

// True when `data` starts a RIFF WAVE file with a format and a data chunk.
bool ParseWavHeader(const uint8_t* data, size_t size, WavFormat* format);
