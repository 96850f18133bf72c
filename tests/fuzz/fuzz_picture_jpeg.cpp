// JPEG pictures from a camera or the network through the picture convertor:
// any bytes convert into the destination or give false, never a write past
// the destination (a guard region checks it) nor a read past the input (the
// sanitizers), also when pictures change size or chroma mid-stream.
//
// Input: byte 0 picks the destination format and size, then pictures, each
// behind a two-byte length (little-endian; cut at the end).

#include <vector>

#include "fuzz_support.h"
#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"

namespace {

constexpr int kFormats[] = {kPictureI420, kPictureYUY2, kPictureRGB24, kPictureRGB32, kPictureYUV444P};
constexpr int kSides[][2] = {{64, 48}, {16, 16}, {320, 240}};
constexpr int kGuardBytes = 64;
constexpr uint8_t kGuard = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int format = kFormats[data[0] % 5];
    const int* side = kSides[(data[0] / 5) % 3];
    CFormatConvertor convertor;
    V7_FUZZ_CHECK(convertor.Open(side[0], side[1], kPictureMJPG, side[0], side[1], format, data[0] & 0x80));
    const size_t room = size_t(GetPictureSize(format, side[0], side[1]));
    std::vector<uint8_t> out(room + kGuardBytes, kGuard);
    size_t at = 1;
    while (at < size) {
        size_t length = data[at];
        if (at + 1 < size) length |= size_t(data[at + 1]) << 8;
        at += 2;
        if (at > size) break;
        if (length > size - at) length = size - at;
        (void)convertor.Convert(data + at, int(length), out.data());
        for (size_t i = room; i < out.size(); ++i) V7_FUZZ_CHECK(out[i] == kGuard);
        at += length;
    }
    return 0;
}
