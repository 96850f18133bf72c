#include "media/codec/g711.h"

namespace v7::media {

namespace {

constexpr int kSignBit = 0x80;
constexpr int kQuantMask = 0x0F;
constexpr int kSegShift = 4;
constexpr int kSegMask = 0x70;

// The largest magnitude of each of the eight segments.
constexpr int kAlawSegmentEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr int kUlawSegmentEnd[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
constexpr int kUlawBias = 0x84;  // in 16-bit units; 33 in the 14-bit magnitude
constexpr int kUlawClip = 8159;

int Segment(int magnitude, const int (&ends)[8]) {
    for (int segment = 0; segment < 8; ++segment) {
        if (magnitude <= ends[segment]) return segment;
    }
    return 8;
}

}  // namespace

uint8_t LinearToAlaw(int16_t sample) {
    int value = sample >> 3;  // the 13 most significant bits
    int mask = 0xD5;          // positive: the sign bit set, even bits inverted
    if (value < 0) {
        mask = 0x55;
        value = -value - 1;
    }
    const int segment = Segment(value, kAlawSegmentEnd);
    if (segment >= 8) return static_cast<uint8_t>(0x7F ^ mask);
    int code = segment << kSegShift;
    code |= segment < 2 ? (value >> 1) & kQuantMask : (value >> segment) & kQuantMask;
    return static_cast<uint8_t>(code ^ mask);
}

int16_t AlawToLinear(uint8_t code) {
    const int value = code ^ 0x55;
    int magnitude = (value & kQuantMask) << 4;
    const int segment = (value & kSegMask) >> kSegShift;
    if (segment == 0) {
        magnitude += 8;
    } else {
        magnitude += 0x108;
        magnitude <<= segment - 1;
    }
    return static_cast<int16_t>((value & kSignBit) ? magnitude : -magnitude);
}

uint8_t LinearToUlaw(int16_t sample) {
    int value = sample >> 2;  // the 14 most significant bits
    int mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    if (value > kUlawClip) value = kUlawClip;
    value += kUlawBias >> 2;
    const int segment = Segment(value, kUlawSegmentEnd);
    if (segment >= 8) return static_cast<uint8_t>(0x7F ^ mask);
    const int code = (segment << kSegShift) | ((value >> (segment + 1)) & kQuantMask);
    return static_cast<uint8_t>(code ^ mask);
}

int16_t UlawToLinear(uint8_t code) {
    const int value = ~code & 0xFF;
    int magnitude = ((value & kQuantMask) << 3) + kUlawBias;
    magnitude <<= (value & kSegMask) >> kSegShift;
    return static_cast<int16_t>((value & kSignBit) ? kUlawBias - magnitude : magnitude - kUlawBias);
}

}  // namespace v7::media
