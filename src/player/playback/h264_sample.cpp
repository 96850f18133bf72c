/*
 * Rewrites length-prefixed H.264 units into start-code form, writes parameter sets the same way,
 * and classifies a sample by the encoder text in it. No state is kept between calls. The converted
 * buffer comes from malloc and belongs to the caller.
 */
#include "playback/h264_sample.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

constexpr uint8_t kStartCode[] = {0, 0, 0, 1};

// Big-endian: the bytes 0, 0, 1, 2 give 258.
uint32_t ReadLength(const uint8_t* field, int size) {
    uint32_t length = 0;
    for (int i = 0; i < size; ++i) length = (length << 8) | field[i];
    return length;
}

}  // namespace

uint8_t* ConvertToStartCodes(const uint8_t* sample, uint32_t size, int fieldSize,
                             const std::vector<uint8_t>& header, uint32_t* outSize) {
    *outSize = 0;
    if (fieldSize < 1 || fieldSize > 4) return nullptr;
    // First pass: where the walk stops, and how many units it rewrites.
    size_t position = 0;
    size_t units = 0;
    while (position + fieldSize < size) {
        const uint32_t length = ReadLength(sample + position, fieldSize);
        // A length that runs past the end stops the walk; the rest is later copied unchanged. The
        // loop condition keeps this subtraction above zero.
        if (length > size - position - fieldSize) break;
        position += fieldSize + length;
        ++units;
    }
    // Each unit grows by 4 - fieldSize bytes: a 30-byte header and a 100-byte sample of two units
    // with 2-byte fields need 134.
    const uint64_t total = uint64_t(header.size()) + size + uint64_t(units) * (4 - fieldSize);
    if (total > std::numeric_limits<uint32_t>::max()) return nullptr;
    auto* out = static_cast<uint8_t*>(std::malloc(total == 0 ? 1 : size_t(total)));
    if (out == nullptr) return nullptr;
    uint8_t* write = out;
    if (!header.empty()) {
        std::memcpy(write, header.data(), header.size());
        write += header.size();
    }
    size_t read = 0;
    // Needs no bounds checks, as the first pass has already measured these units.
    for (size_t i = 0; i < units; ++i) {
        const uint32_t length = ReadLength(sample + read, fieldSize);
        std::memcpy(write, kStartCode, 4);
        std::memcpy(write + 4, sample + read + fieldSize, length);
        write += 4 + length;
        read += fieldSize + length;
    }
    if (read < size) std::memcpy(write, sample + read, size - read);
    *outSize = uint32_t(total);
    return out;
}

size_t CopyHeader(const std::vector<std::vector<uint8_t>>& sets, uint8_t* out, size_t capacity) {
    size_t written = 0;
    for (const std::vector<uint8_t>& set : sets) {
        // The first set that does not fit ends the copy, even if a later one would fit. written
        // stays within capacity, so the subtraction cannot wrap.
        if (set.size() + 4 > capacity - written) break;
        std::memcpy(out + written, kStartCode, 4);
        std::memcpy(out + written + 4, set.data(), set.size());
        written += 4 + set.size();
    }
    return written;
}

int DetectEncoderKind(const uint8_t* sample, size_t size) {
    constexpr size_t kSearched = 1000;
    if (sample == nullptr || size < kSearched) return 0;
    const std::string_view text(reinterpret_cast<const char*>(sample), kSearched);
    auto has = [&](std::string_view what) { return text.find(what) != std::string_view::npos; };
    if (!has("x264") || !has("cabac=")) return 0;
    // The order decides: this text gives 2 even with cabac=1. Any other analyse= value gives 3
    // with cabac=1, otherwise 4 or 1 depending on "core 72".
    if (has("analyse=0x3:0x113")) return 2;
    if (!has("analyse=")) return 0;
    if (has("cabac=1")) return 3;
    return has("core 72") ? 4 : 1;
}
