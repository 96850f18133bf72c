// Video packets from the network or a file through the three decoders (H.264,
// MPEG-4 part 2, MJPEG): any bytes decode into the output or give 0 or a
// negative result, never a write past GetPictureSize of the opened size (a
// guard region checks it) nor a read past the input (the sanitizers), and the
// H.264 decoder's held input never passes its 8 MiB bound, and its end of input
// (calls without bytes, until no picture comes) ends.
//
// Input: byte 0 picks the decoder (0-2: H.264, XviD, MJPEG) and the output
// format (by 3s); byte 1 the opened size; then packets, each behind a two-byte
// length (little-endian; cut at the end).

#include "fuzz_support.h"
#include "media/picture/picture_format.h"
#include "media/video_codec/video_decoder.h"
#include "media/video_codec/video_decoder_h264.h"

namespace {

constexpr int kCodecs[] = {2, 3, 5};
constexpr int kFormats[] = {kPictureI420,  kPictureYV12,    kPictureYUY2,
                            kPictureRGB24, kPictureRGB32,   kPictureRGB16,
                            kPictureRGB,   kPictureYUV422P, kPictureYUV444P};
constexpr int kSides[][2] = {{64, 48}, {16, 16}, {320, 240}, {176, 144}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int codec = kCodecs[data[0] % 3];
    const int format = kFormats[(data[0] / 3) % 9];
    const int* side = kSides[data[1] % 4];
    CVideoDecoder* decoder = CreateVideoDecoder(codec);
    V7_FUZZ_CHECK(decoder != nullptr);
    V7_FUZZ_CHECK(decoder->Open(side[0], side[1], format));
    v7fuzz::GuardedBuffer out(size_t(GetPictureSize(format, side[0], side[1])));
    v7fuzz::ForEachPacket(data, size, 2, [&](const uint8_t* packet, size_t length) {
        (void)decoder->Decode(packet, int(length), out.data());
        V7_FUZZ_CHECK(out.Intact());
        if (codec == 2)
            V7_FUZZ_CHECK(static_cast<CH264Decoder*>(decoder)->HeldBytes() <=
                          CH264Decoder::kMaxHeldBytes);
    });
    if (codec == 2) {
        // The decoder holds back at most 16 pictures; what it held of the input
        // gives at most one a packet of it.
        int pictures = 0;
        while (decoder->Decode(nullptr, 0, out.data()) > 0) {
            V7_FUZZ_CHECK(out.Intact());
            V7_FUZZ_CHECK(++pictures <= 16 + int(size));
        }
    }
    DestroyVideoDecoder(decoder);
    return 0;
}
