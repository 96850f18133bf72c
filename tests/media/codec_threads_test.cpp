// Codecs on several threads at once, as the audio session's capture and its mixer
// and the video session use them: each codec belongs to one thread, the FFmpeg
// contexts of all of them open and close in turn under CodecOpenLock, and every
// thread's result is the one a single thread gets.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "audio_signal.h"
#include "media/codec/audio_codec.h"
#include "media/codec/codec_open_lock.h"
#include "media_tools.h"

namespace {

using v7test::Bytes;

// Everything one round of a thread makes: the AAC encoder's stream, the iLBC
// decoder's PCM of fixed frames, and the Speex stream of the same tone.
struct RoundResult {
    Bytes aac;
    Bytes ilbc;
    Bytes speex;
    bool operator==(const RoundResult& other) const {
        return aac == other.aac && ilbc == other.ilbc && speex == other.speex;
    }
};

Bytes Joined(const std::vector<Bytes>& packets) {
    Bytes all;
    for (const Bytes& packet : packets) all.insert(all.end(), packet.begin(), packet.end());
    return all;
}

RoundResult OneRound(const Bytes& pcm, const Bytes& frames) {
    RoundResult result;
    AudioCodecPtr aac(CreateAudioCodec(kAudioCodecAACEncoder));
    result.aac = Joined(v7test::EncodePackets(*aac, pcm, 640));
    AudioCodecPtr ilbc(CreateAudioCodec(kAudioCodecILBC20));
    result.ilbc = v7test::DecodePackets(*ilbc, {frames});
    AudioCodecPtr speex(CreateAudioCodec(kAudioCodecSpeexWB16k));
    result.speex = Joined(v7test::EncodePackets(*speex, pcm, 640));
    return result;
}

TEST(AudioCodecThreads, CodecsOfSeveralThreadsCodeAsOneThreadDoes) {
    const Bytes pcm = v7test::ToBytes(v7test::Tone(1000, -10, 0.25, 16000));
    Bytes frames(38 * 10);
    std::mt19937 random(9);
    for (uint8_t& byte : frames) byte = uint8_t(random());
    const RoundResult reference = OneRound(pcm, frames);
    ASSERT_FALSE(reference.aac.empty());
    ASSERT_EQ(reference.ilbc.size(), 10u * 320);

    constexpr int kThreads = 4;
    constexpr int kRounds = 8;
    std::atomic<int> same{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                if (OneRound(pcm, frames) == reference) ++same;
            }
        });
    }
    // Meanwhile this thread takes the lock as a video decoder would, round after round.
    for (int i = 0; i < 200; ++i) {
        std::lock_guard<std::mutex> lock(CodecOpenLock());
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(same.load(), kThreads * kRounds);
}

}  // namespace
