/*
 * Walks the chunks of a WAV image in memory and stops at the data chunk. The format chunk has to
 * come first, and the caller's struct is written only on success. Numbers are put together byte by
 * byte from little-endian order, so the input needs no alignment.
 */
#include "media/device/wav_file.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

bool ParseWavHeader(const uint8_t* data, size_t size, WavFormat* format) {
    if (!data || !format || size < 12) return false;
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    WavFormat found;
    bool haveFormat = false;
    size_t at = 12;
    // The offset never passes size, so this subtraction cannot wrap.
    while (size - at >= 8) {
        const uint8_t* chunk = data + at;
        const size_t chunkBytes = Le32(chunk + 4);
        const size_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkBytes < 16 || size - body < 16) return false;
            found.formatTag = Le16(data + body);
            found.channels = Le16(data + body + 2);
            // Dropping the top bit keeps the rate from turning negative as an int.
            found.rate = int(Le32(data + body + 4) & 0x7FFFFFFF);
            found.bitsPerSample = Le16(data + body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return false;
            found.dataOffset = body;
            // A header that claims 1000 bytes with 600 left in the buffer yields 600.
            found.dataBytes = std::min(chunkBytes, size - body);
            *format = found;
            return true;
        }
        // Chunks are padded to even sizes; a size past the end ends the walk.
        const size_t step = chunkBytes + (chunkBytes & 1);
        if (step > size - body) return false;
        at = body + step;
    }
    return false;
}
