// iLBC decoding beside ffmpeg's reading of the same frames, its sizes and its
// room check; encoding is not available and says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "audio_signal.h"
#include "media/codec/audio_codec.h"
#include "media_tools.h"

namespace {

using v7test::Bytes;

Bytes RandomFrames(int frames, int frameBytes, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size_t(frames * frameBytes));
    for (uint8_t& byte : bytes) byte = uint8_t(random());
    return bytes;
}

TEST(ILBC, TwoFramesDecodeToTheirSamplesOrToNoRoom) {
    struct Case {
        int id;
        int bytes;
        int room;
        int result;
    };
    const Case cases[] = {
        {kAudioCodecILBC20, 76, 640, 640},
        {kAudioCodecILBC20, 76, 300, kAudioCodecNoRoom},
        {kAudioCodecILBC20, 76, 639, kAudioCodecNoRoom},
        {kAudioCodecILBC30, 100, 960, 960},
        {kAudioCodecILBC30, 100, 959, kAudioCodecNoRoom},
        {kAudioCodecILBC20, 57, 640, 320},  // a frame and a half: the half is held
        {kAudioCodecILBC30, 49, 960, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + ": " + std::to_string(c.bytes) + " bytes into " +
                     std::to_string(c.room));
        AudioCodecPtr codec(CreateAudioCodec(c.id));
        const Bytes frames = RandomFrames(2, 50, 11);
        v7test::GuardedOutput out(c.room);
        EXPECT_EQ(codec->Decode(frames.data(), c.bytes, out.data(), out.capacity()), c.result);
        EXPECT_TRUE(out.GuardIntact());
        const int frameBytes = c.id == kAudioCodecILBC20 ? 38 : 50;
        // Nothing is taken when the room is short; what is not a whole frame is held.
        EXPECT_EQ(codec->DecodeHeld(), c.result == kAudioCodecNoRoom ? 0 : c.bytes % frameBytes);
    }
}

// Our decoding of frames is ffmpeg's reading of them as an iLBC file, sample for
// sample, in both modes, frames handed over in pieces that cut frames apart.
TEST(ILBC, DecodesFramesAsFfmpegReadsThem) {
    for (int id : {kAudioCodecILBC20, kAudioCodecILBC30}) {
        SCOPED_TRACE(id);
        const int frameBytes = id == kAudioCodecILBC20 ? 38 : 50;
        const Bytes frames = RandomFrames(50, frameBytes, 5);
        const std::string header = id == kAudioCodecILBC20 ? "#!iLBC20\n" : "#!iLBC30\n";
        Bytes file(header.size() + frames.size());
        std::copy(header.begin(), header.end(), file.begin());
        std::copy(frames.begin(), frames.end(), file.begin() + header.size());
        const std::string path = v7test::TempPath("frames" + std::to_string(id) + ".lbc");
        ASSERT_TRUE(v7test::WriteBytes(path, file));
        const v7test::Samples theirs = v7test::FfmpegDecode(path);

        AudioCodecPtr codec(CreateAudioCodec(id));
        const std::vector<Bytes> pieces = v7test::Pieces(frames, 97);
        const Bytes ours = v7test::DecodePackets(*codec, pieces);
        EXPECT_EQ(ours.size(), size_t(50 * (frameBytes == 38 ? 320 : 480)));
        EXPECT_EQ(v7test::ToSamples(ours), theirs);
    }
}

TEST(ILBC, RandomFramesNeverCrashAndEncodingIsRefused) {
    for (int id : {kAudioCodecILBC20, kAudioCodecILBC30}) {
        AudioCodecPtr codec(CreateAudioCodec(id));
        const int frameBytes = id == kAudioCodecILBC20 ? 38 : 50;
        std::mt19937 random(3);
        uint8_t out[2048];
        for (int i = 0; i < 300; ++i) {
            const Bytes bytes = RandomFrames(1 + int(random() % 3), frameBytes, random());
            const int length = int(random() % bytes.size()) + 1;
            const int n = codec->Decode(bytes.data(), length, out, sizeof out);
            EXPECT_TRUE(n == kAudioCodecFailed ||
                        (n >= 0 && n % (frameBytes == 38 ? 320 : 480) == 0))
                << n;
        }
        const Bytes pcm(3200, 0);
        EXPECT_EQ(codec->Encode(pcm.data(), int(pcm.size()), out, sizeof out), kAudioCodecFailed);
        EXPECT_EQ(codec->Encode(pcm.data(), int(pcm.size()), out, sizeof out), kAudioCodecFailed);
    }
}

}  // namespace
