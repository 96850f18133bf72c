// Decoding of coded audio from the network: µ-law (id 2), iLBC (9), Speex
// wideband (17), MP3 (21) and AAC (23, set up by a valid configuration). Any
// bytes give PCM within the room or a negative result, never a write past the
// room (a guard region checks it) nor a read past the input (the sanitizers).
//
// Input: byte 0 picks the codec (and for AAC its configuration), byte 1 the room,
// then packets, each behind a two-byte length (little-endian; cut at the end).

#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "media/codec/audio_codec.h"

namespace {

constexpr int kCodecs[] = {kAudioCodecG711U, kAudioCodecILBC20, kAudioCodecSpeexWB16k,
                           kAudioCodecMP3, kAudioCodecAACDecoder};
constexpr int kRooms[] = {0, 1, 319, 320, 639, 640, 2047, 2048, 4096, 11520, 65536, 262144};
// AAC-LC at 16000 Hz mono, at 44100 Hz stereo, at 48000 Hz stereo.
const std::vector<std::vector<uint8_t>> kAacConfigs = {{0x14, 0x08}, {0x12, 0x10}, {0x11, 0x90}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t pick = data[0] % (sizeof(kCodecs) / sizeof(kCodecs[0]));
    const int room = kRooms[data[1] % (sizeof(kRooms) / sizeof(kRooms[0]))];
    AudioCodecPtr codec(CreateAudioCodec(kCodecs[pick]));
    V7_FUZZ_CHECK(codec != nullptr);
    const std::vector<uint8_t>& config = kAacConfigs[(data[0] / 5) % kAacConfigs.size()];
    codec->SetCodecConfig(config.data(), static_cast<int>(config.size()));
    v7fuzz::GuardedBuffer out(static_cast<size_t>(room));
    size_t at = 2;
    while (at < size) {
        size_t length = data[at];
        if (at + 1 < size) length |= static_cast<size_t>(data[at + 1]) << 8;
        at += 2;
        length = std::min(length, size > at ? size - at : 0);
        // The packet in a buffer of its own size, so that a read past it is caught.
        std::vector<uint8_t> packet(data + at, data + at + length);
        const int n = codec->Decode(packet.empty() ? nullptr : packet.data(),
                                    static_cast<int>(packet.size()), out.data(), room);
        V7_FUZZ_CHECK(n >= kAudioCodecNoDecoder && n <= room);
        V7_FUZZ_CHECK(out.Intact());
        at += length;
    }
    return 0;
}
