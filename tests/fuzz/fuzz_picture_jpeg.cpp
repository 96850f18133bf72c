// JPEG pictures from a camera or the network through the picture convertor:
// any bytes convert into the destination or give false, never a write past
// the destination (a guard region checks it) nor a read past the input (the
// sanitizers), also when pictures change size or chroma mid-stream.
//
// Input: byte 0 picks the destination format and size, then pictures, each
// behind a two-byte length (little-endian; cut at the end).

#include "fuzz_support.h"
#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"

namespace {

constexpr int kFormats[] = {kPictureI420, kPictureYUY2, kPictureRGB24, kPictureRGB32,
                            kPictureYUV444P};
constexpr int kSides[][2] = {{64, 48}, {16, 16}, {320, 240}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int format = kFormats[data[0] % 5];
    const int* side = kSides[(data[0] / 5) % 3];
    CFormatConvertor convertor;
    V7_FUZZ_CHECK(
        convertor.Open(side[0], side[1], kPictureMJPG, side[0], side[1], format, data[0] & 0x80));
    v7fuzz::GuardedBuffer out(size_t(GetPictureSize(format, side[0], side[1])));
    v7fuzz::ForEachPacket(data, size, 1, [&](const uint8_t* picture, size_t length) {
        (void)convertor.Convert(picture, int(length), out.data());
        V7_FUZZ_CHECK(out.Intact());
    });
    return 0;
}
