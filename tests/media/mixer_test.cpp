// The mixer of received streams: saturation, empty and full streams, the stream
// table's limits, codec changes, and streams whose decoded frames do not line up
// with the playback frame, which play every decoded byte but a last partial
// frame: a tone through MP3, AAC and Speex comes out at its frequency without a
// click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "audio_signal.h"
#include "media/audio/audio_session.h"
#include "media/audio/audio_session_mixer.h"
#include "media/codec/audio_codec.h"
#include "media/codec/g711.h"
#include "media_tools.h"

namespace {

using v7test::Bytes;
using v7test::Samples;

constexpr int kFrameBytes = 640;  // 20 ms at 16000 Hz, as the device asks
constexpr int kRate = 16000;

// A G.711 A-law packet that decodes to `count` samples of `value` (as A-law
// carries it; `carried` gets that value).
Bytes AlawPacket(int16_t value, size_t count, int16_t* carried = nullptr) {
    const uint8_t code = v7::media::LinearToAlaw(value);
    if (carried) *carried = v7::media::AlawToLinear(code);
    return Bytes(count, code);
}

// One mixed frame as samples; empty when MixStreams gave no bytes.
Samples Mix(CVelAudioSessionMixer& mixer, int bytes = kFrameBytes, int* result = nullptr) {
    Bytes out(size_t(bytes), 0xEE);
    const int n = mixer.MixStreams(out.data(), bytes);
    if (result) *result = n;
    if (n <= 0) return {};
    return v7test::ToSamples(out.data(), size_t(n));
}

void Receive(CVelAudioSessionMixer& mixer, uint16_t id, const Bytes& packet) {
    mixer.ReceiveStreamData(id, packet.data(), int(packet.size()));
}

class LevelRecorder : public IVelAudioSessionVolumeEvent {
public:
    void OnLevel(int streamId, int level, bool captureSide) override {
        levels.push_back({streamId, level, captureSide});
    }
    struct Level {
        int streamId;
        int level;
        bool captureSide;
        bool operator==(const Level& o) const {
            return streamId == o.streamId && level == o.level && captureSide == o.captureSide;
        }
    };
    std::vector<Level> levels;
};

// The samples as A-law carries them (30,000 comes out as 30,208) still pass the
// 16-bit range together.
TEST(AudioMixer, SumsSaturateAtSixteenBits) {
    const struct {
        int16_t first;
        int16_t second;
        int16_t mixed;
    } rows[] = {
        {30000, 10000, 32767},
        {-30000, -10000, -32768},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.first) + " + " + std::to_string(row.second));
        CVelAudioSessionMixer mixer;
        ASSERT_TRUE(mixer.AddStream(kAudioCodecG711A, 1, nullptr, 0));
        ASSERT_TRUE(mixer.AddStream(kAudioCodecG711A, 2, nullptr, 0));
        int16_t first = 0;
        int16_t second = 0;
        Receive(mixer, 1, AlawPacket(row.first, kFrameBytes / 2, &first));
        Receive(mixer, 2, AlawPacket(row.second, kFrameBytes / 2, &second));
        EXPECT_EQ(Mix(mixer), Samples(kFrameBytes / 2, row.mixed))
            << "carried as " << first << " and " << second;
    }
}

TEST(AudioMixer, EmptyStreamsAddNothing) {
    CVelAudioSessionMixer mixer;
    int result = 0;
    EXPECT_TRUE(Mix(mixer, kFrameBytes, &result).empty());
    EXPECT_EQ(result, -1);  // no streams at all
    ASSERT_TRUE(mixer.AddStream(kAudioCodecG711U, 7, nullptr, 0));
    ASSERT_TRUE(mixer.AddStream(kAudioCodecG711U, 8, nullptr, 0));
    EXPECT_TRUE(Mix(mixer, kFrameBytes, &result).empty());
    EXPECT_EQ(result, 0);  // streams, none holding a frame
    Bytes packet(kFrameBytes / 2);
    for (size_t i = 0; i < packet.size(); ++i) packet[i] = uint8_t(i * 7);
    Receive(mixer, 8, packet);
    AudioCodecPtr reference(CreateAudioCodec(kAudioCodecG711U));
    EXPECT_EQ(Mix(mixer), v7test::ToSamples(v7test::DecodePackets(*reference, {packet})));
    // Sizes out of range mix nothing.
    EXPECT_EQ(mixer.MixStreams(nullptr, kFrameBytes), -1);
    Bytes out(CVelAudioSessionMixer::kMaxMixBytes + 2);
    EXPECT_EQ(mixer.MixStreams(out.data(), 0), -1);
    EXPECT_EQ(mixer.MixStreams(out.data(), CVelAudioSessionMixer::kMaxMixBytes + 2), -1);
}

TEST(AudioMixer, StreamTableKeepsItsLimitsAndItsStreams) {
    CVelAudioSessionMixer mixer;
    for (int id = 0; id < CVelAudioSessionMixer::kMaxStreams; ++id) {
        ASSERT_TRUE(mixer.AddStream(kAudioCodecG711A, uint16_t(id * 3), nullptr, 0)) << id;
    }
    EXPECT_FALSE(mixer.AddStream(kAudioCodecG711A, 60000, nullptr, 0));  // the 1,025th
    EXPECT_EQ(mixer.StreamCount(), size_t(CVelAudioSessionMixer::kMaxStreams));
    ASSERT_TRUE(mixer.RemoveStream(3));
    EXPECT_FALSE(mixer.RemoveStream(3));
    EXPECT_FALSE(mixer.AddStream(kAudioCodecG711A, 0, nullptr, 0));  // id present
    EXPECT_FALSE(mixer.AddStream(3, 60000, nullptr, 0));             // no codec 3
    mixer.RemoveAllStreams();
    EXPECT_EQ(mixer.StreamCount(), 0u);

    // A repeated id keeps the old stream and its decoder.
    ASSERT_TRUE(mixer.AddStream(kAudioCodecG711A, 5, nullptr, 0));
    EXPECT_FALSE(mixer.AddStream(kAudioCodecMP3, 5, nullptr, 0));
    int16_t carried = 0;
    Receive(mixer, 5, AlawPacket(1000, kFrameBytes / 2, &carried));
    EXPECT_EQ(Mix(mixer), Samples(kFrameBytes / 2, carried));
}

TEST(AudioMixer, AFullStreamQueueRejectsFramesUntilMixingDrainsIt) {
    CVelAudioSessionMixer mixer;
    ASSERT_TRUE(mixer.AddStream(kAudioCodecG711A, 1, nullptr, 0));
    // Each 640-byte frame costs 644 bytes of the 128 KiB queue: 203 fit.
    const int fit = CVelAudioSessionMixer::kStreamQueueBytes / (kFrameBytes + 4);
    for (int i = 0; i < fit + 5; ++i)
        Receive(mixer, 1, AlawPacket(int16_t(i * 100), kFrameBytes / 2));
    EXPECT_EQ(mixer.StreamBacklog(1), fit * kFrameBytes);
    ASSERT_EQ(Mix(mixer).size(), size_t(kFrameBytes / 2));
    int16_t carried = 0;
    Receive(mixer, 1, AlawPacket(-20000, kFrameBytes / 2, &carried));
    EXPECT_EQ(mixer.StreamBacklog(1), fit * kFrameBytes);
    // The frames play in order; the last is the one let in after the drain.
    Samples last;
    for (int i = 1; i < fit + 1; ++i) last = Mix(mixer);
    EXPECT_EQ(last, Samples(kFrameBytes / 2, carried));
    EXPECT_EQ(mixer.StreamBacklog(1), 0);
}

// 1,000 decoded bytes with 640-byte playback frames: 640 play now, and the 360
// left over lead the next frame.
TEST(AudioMixer, DecodedBytesBeyondAFrameLeadTheNextFrame) {
    CVelAudioSessionMixer mixer;
    LevelRecorder levels;
    mixer.SetVolumeEvent(&levels);
    ASSERT_TRUE(mixer.AddStream(kAudioCodecG711A, 9, nullptr, 0));
    Bytes first(500);
    Bytes second(500);
    for (size_t i = 0; i < 500; ++i) {
        first[i] = uint8_t(i);
        second[i] = uint8_t(255 - i % 256);
    }
    AudioCodecPtr decoder(CreateAudioCodec(kAudioCodecG711A));
    const Samples decoded = v7test::ToSamples(v7test::DecodePackets(*decoder, {first, second}));
    ASSERT_EQ(decoded.size(), 1000u);

    Receive(mixer, 9, first);
    ASSERT_EQ(levels.levels.size(), 1u);
    EXPECT_EQ(levels.levels[0],
              (LevelRecorder::Level{9, AverageMagnitude(decoded.data(), 500), true}));
    EXPECT_EQ(Mix(mixer), Samples(decoded.begin(), decoded.begin() + 320));
    EXPECT_EQ(mixer.StreamBacklog(9), 360);
    EXPECT_TRUE(Mix(mixer).empty());  // 360 bytes wait for more
    Receive(mixer, 9, second);
    EXPECT_EQ(Mix(mixer), Samples(decoded.begin() + 320, decoded.begin() + 640));
    EXPECT_EQ(Mix(mixer), Samples(decoded.begin() + 640, decoded.begin() + 960));
    EXPECT_EQ(mixer.StreamBacklog(9), 80);
}

// AAC access units of the tone and their AudioSpecificConfig, by our encoder.
std::vector<Bytes> AacUnits(const Samples& tone, Bytes* config) {
    AudioCodecPtr encoder(CreateAudioCodec(kAudioCodecAACEncoder));
    Bytes stream;
    for (const Bytes& packet :
         v7test::EncodePackets(*encoder, v7test::ToBytes(tone), kFrameBytes)) {
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    return v7test::AdtsAccessUnits(stream, config);
}

TEST(AudioMixer, AnAacStreamWithoutItsConfigDecodesNothing) {
    Bytes config;
    const std::vector<Bytes> units = AacUnits(v7test::Tone(1000, -10, 0.5, kRate), &config);
    ASSERT_GT(units.size(), 4u);
    CVelAudioSessionMixer mixer;
    ASSERT_TRUE(mixer.AddStream(kAudioCodecSpeexWB16k, 4, nullptr, 0));
    Mix(mixer);
    ASSERT_TRUE(mixer.SetStreamCodec(4, kAudioCodecAACDecoder));
    for (const Bytes& unit : units) Receive(mixer, 4, unit);
    EXPECT_EQ(mixer.StreamBacklog(4), 0);
    EXPECT_FALSE(mixer.SetStreamCodec(77, kAudioCodecAACDecoder));  // no such stream
    EXPECT_FALSE(mixer.SetStreamCodec(4, 3));  // no such codec: the stream goes
    EXPECT_EQ(mixer.StreamBacklog(4), -1);

    ASSERT_TRUE(mixer.AddStream(kAudioCodecAACDecoder, 4, config.data(), int(config.size())));
    for (const Bytes& unit : units) Receive(mixer, 4, unit);
    EXPECT_GT(mixer.StreamBacklog(4), 2048 * 3);
}

// The largest step between neighbouring samples of samples[from, to).
int LargestStep(const Samples& samples, size_t from, size_t to) {
    int largest = 0;
    for (size_t i = from + 1; i < to; ++i)
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

int Peak(const Samples& samples, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

struct StreamCase {
    const char* name;
    int decoderId;
    int frameBytes;  // of the decoder's frames
    bool tone;       // the packets carry the 1 kHz tone
};

// The packets of one case and the stream's set-up bytes.
std::vector<Bytes> CasePackets(const StreamCase& row, const Samples& tone, Bytes* config) {
    if (row.decoderId == kAudioCodecAACDecoder) return AacUnits(tone, config);
    if (row.decoderId == kAudioCodecILBC30) {
        // No iLBC encoder exists here: frames of random bits decode all the same.
        std::mt19937 random(3);
        std::vector<Bytes> packets(120, Bytes(50));
        for (Bytes& packet : packets) {
            for (uint8_t& byte : packet) byte = uint8_t(random());
        }
        return packets;
    }
    AudioCodecPtr encoder(CreateAudioCodec(row.decoderId));
    return v7test::EncodePackets(*encoder, v7test::ToBytes(tone), kFrameBytes);
}

// Packets arrive while the device plays: before each playback frame the stream
// gets packets until it holds a frame, as long as there are any; the mixing ends
// when less than a frame is left.
TEST(AudioMixer, StreamsPlayEveryDecodedByteButALastPartialFrame) {
    const StreamCase rows[] = {
        {"MP3", kAudioCodecMP3, 1152, true},
        {"AAC", kAudioCodecAACDecoder, 2048, true},
        {"Speex wideband", kAudioCodecSpeexWB16k, 640, true},
        {"iLBC 30 ms at 8 kHz", kAudioCodecILBC30, 480, false},
    };
    const Samples tone = v7test::Tone(1000, -10, 1.5, kRate);
    std::printf(
        "  stream            decoded  played  frequency (Hz)  largest step  tone's own step\n");
    for (const StreamCase& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes config;
        const std::vector<Bytes> packets = CasePackets(row, tone, &config);
        ASSERT_FALSE(packets.empty());
        AudioCodecPtr reference(CreateAudioCodec(row.decoderId));
        if (!config.empty()) reference->SetCodecConfig(config.data(), int(config.size()));
        const Bytes decoded = v7test::DecodePackets(*reference, packets);
        ASSERT_GT(decoded.size(), size_t(kFrameBytes) * 20);

        CVelAudioSessionMixer mixer;
        ASSERT_TRUE(mixer.AddStream(row.decoderId, 1, config.data(), int(config.size())));
        Mix(mixer);  // the device plays before the first packet comes
        Bytes played;
        size_t next = 0;
        for (;;) {
            while (mixer.StreamBacklog(1) < kFrameBytes && next < packets.size())
                Receive(mixer, 1, packets[next++]);
            if (next == 1) {
                EXPECT_EQ(mixer.StreamBacklog(1) % row.frameBytes, 0)
                    << "frames of the decoder's size";
            }
            Bytes frame(kFrameBytes);
            const int n = mixer.MixStreams(frame.data(), kFrameBytes);
            if (n <= 0) break;
            ASSERT_EQ(n, kFrameBytes);
            played.insert(played.end(), frame.begin(), frame.end());
        }
        EXPECT_EQ(next, packets.size());
        EXPECT_EQ(played.size(), decoded.size() / kFrameBytes * kFrameBytes);
        EXPECT_TRUE(std::equal(played.begin(), played.end(), decoded.begin()))
            << "played as decoded, in order";
        EXPECT_EQ(mixer.StreamBacklog(1), int(decoded.size() % kFrameBytes));

        const Samples out = v7test::ToSamples(played);
        if (!row.tone) {
            std::printf("  %-16s %8zu %7zu\n", row.name, decoded.size(), played.size());
            continue;
        }
        // Past the codec's start-up, short of the end it holds back.
        const size_t from = kRate / 4;
        const size_t to = out.size() - kRate / 10;
        const double frequency = v7test::PeakFrequency(out, from, to - from, kRate);
        const int step = LargestStep(out, from, to);
        const double ownStep = 2 * Peak(out, from, to) * std::sin(3.14159265358979 * 1000 / kRate);
        std::printf("  %-16s %8zu %7zu %15.2f %13d %16.0f\n", row.name, decoded.size(),
                    played.size(), frequency, step, ownStep);
        EXPECT_NEAR(frequency, 1000, 2);
        EXPECT_LE(step, ownStep * 1.05) << "no sample jumps further than the tone itself";
    }
}

}  // namespace
