// Staging of partial frames and the sizes of results: what is held between calls,
// the 32,000-byte limit, and output room one byte short for every codec.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "audio_signal.h"
#include "media/codec/audio_codec.h"
#include "media/codec/audio_staging.h"
#include "media_tools.h"

namespace {

using v7test::Bytes;
using v7test::Samples;

const Bytes& TonePcm() {
    static const Bytes pcm = v7test::ToBytes(v7test::Tone(1000, -10, 0.5, 16000));
    return pcm;
}

// One row of the table: a call on a fresh codec and what it must give.
struct StagingRow {
    const char* what;
    int id;
    int heldBefore;  // bytes staged by a first Encode (with room for anything)
    int bytes;       // then an Encode of this many bytes
    int room;
    int result;  // -9: a positive result
    int heldAfter;
};

TEST(AudioCodecStaging, HoldsPartialFramesUpToItsLimit) {
    const StagingRow rows[] = {
        {"narrowband Speex, 16 kHz in: 640 bytes are one frame", 11, 0, 640, 4096, 20, 0},
        {"narrowband Speex: 300 bytes are held", 11, 0, 300, 4096, 0, 300},
        {"and 340 more make the frame", 11, 300, 340, 4096, 20, 0},
        {"wideband Speex: 700 bytes are a frame and 60 held", 17, 0, 700, 4096, -9, 60},
        {"held and new bytes above 32,000: -2, the held bytes stay", 11, 300, 31701, 65536, -2,
         300},
        {"held and new bytes of exactly 32,000 are taken", 11, 300, 31700, 65536, -9, 0},
        {"AAC: 2,000 held and 30,001 more: -2", 22, 2000, 30001, 65536, -2, 2000},
        {"MP3: 1,000 bytes are less than its 576-sample frame", 21, 0, 1000, 65536, 0, 1000},
        {"G.711 of 320 bytes into 100: -1", 1, 0, 320, 100, -1, 0},
    };
    for (const StagingRow& row : rows) {
        SCOPED_TRACE(row.what);
        AudioCodecPtr codec(CreateAudioCodec(row.id));
        Bytes pcm(40000);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(i * 7);
        Bytes out(size_t(std::max(row.room, 65536)));
        if (row.heldBefore > 0) {
            ASSERT_EQ(codec->Encode(pcm.data(), row.heldBefore, out.data(), int(out.size())), 0);
            ASSERT_EQ(codec->EncodeHeld(), row.heldBefore);
        }
        const int result = codec->Encode(pcm.data(), row.bytes, out.data(), row.room);
        if (row.result == -9) {
            EXPECT_GT(result, 0);
        } else {
            EXPECT_EQ(result, row.result);
        }
        EXPECT_EQ(codec->EncodeHeld(), row.heldAfter);
    }
}

TEST(AudioCodecStaging, ABufferHolding31900BytesRefuses200MoreUnchanged) {
    v7::media::StagingBuffer staging;
    ASSERT_TRUE(staging.Allocate());
    Bytes held(31900);
    for (size_t i = 0; i < held.size(); ++i) held[i] = uint8_t(i);
    staging.Keep(held.data(), int(held.size()));
    const Bytes more(200, 0xEE);
    const uint8_t* begin = nullptr;
    int total = 0;
    EXPECT_EQ(staging.Take(more.data(), int(more.size()), &begin, &total), kAudioCodecStagingFull);
    EXPECT_EQ(staging.Held(), 31900);
    // The held bytes are what they were: 100 more fit, behind them.
    ASSERT_EQ(staging.Take(more.data(), 100, &begin, &total), 0);
    ASSERT_EQ(total, 32000);
    EXPECT_EQ(Bytes(begin, begin + 31900), held);
    EXPECT_EQ(begin[31900], 0xEE);
}

// The input of each codec's Encode or Decode, made by its own encoder where it has
// one; `primer` is handed to a fresh codec first (the AAC decoder gives no samples
// for its first unit).
struct SizeRow {
    int id;
    bool decode;
    int shortResult;  // what a room one byte short gives
};

struct SizeInput {
    Bytes primer;
    Bytes input;
};

SizeInput InputFor(const SizeRow& row) {
    if (!row.decode) return {{}, TonePcm()};
    if (row.id == kAudioCodecILBC20 || row.id == kAudioCodecILBC30) {
        std::mt19937 random(7);
        Bytes frames(row.id == kAudioCodecILBC20 ? 76 : 100);
        for (uint8_t& byte : frames) byte = uint8_t(random());
        return {{}, frames};
    }
    const int encoderId = row.id == kAudioCodecAACDecoder ? int(kAudioCodecAACEncoder) : row.id;
    AudioCodecPtr encoder(CreateAudioCodec(encoderId));
    Bytes coded;
    for (const Bytes& packet : v7test::EncodePackets(*encoder, TonePcm(), 1280)) {
        coded.insert(coded.end(), packet.begin(), packet.end());
    }
    if (row.id != kAudioCodecAACDecoder) return {{}, coded};
    const std::vector<Bytes> units = v7test::AdtsAccessUnits(coded, nullptr);
    if (units.size() < 3) return {};
    return {units[1], units[2]};
}

AudioCodecPtr FreshCodec(int id, bool decode, const Bytes& primer) {
    AudioCodecPtr codec(CreateAudioCodec(id));
    const uint8_t config[] = {0x14, 0x08};  // AAC-LC, 16000 Hz, one channel
    codec->SetCodecConfig(config, sizeof config);
    if (decode && !primer.empty()) {
        Bytes out(65536);
        EXPECT_EQ(codec->Decode(primer.data(), int(primer.size()), out.data(), int(out.size())), 0);
    }
    return codec;
}

int CodeOnce(CAudioCodec& codec, bool decode, const Bytes& input, v7test::GuardedOutput& out) {
    return decode ? codec.Decode(input.data(), int(input.size()), out.data(), out.capacity())
                  : codec.Encode(input.data(), int(input.size()), out.data(), out.capacity());
}

// The room a call asks for: what it writes, except for MP3 encoding, which asks
// for LAME's worst case over the call's whole 576-sample frames (1.25 bytes a
// sample and 7,200) before LAME sees them, since LAME cannot give back samples
// whose coded bytes did not fit.
int RoomFor(const SizeRow& row, const Bytes& input, int written) {
    if (row.id != kAudioCodecMP3 || row.decode) return written;
    const int frames = int(input.size()) / (576 * 2);
    return (frames * 576 * 5 + 3) / 4 + 7200;
}

// Every codec, given one byte less than the room it asks for, fails without
// writing past the room it was given.
TEST(AudioCodecStaging, RoomOneByteShortFailsWithoutWritingPastIt) {
    std::vector<SizeRow> rows = {{1, false, -1},  {2, false, -1}, {1, true, -1},   {2, true, -1},
                                 {9, true, -3},   {10, true, -3}, {21, false, -1}, {21, true, -1},
                                 {22, false, -1}, {23, true, -1}};
    for (int id = 11; id <= 20; ++id) {
        rows.push_back({id, false, -1});
        rows.push_back({id, true, -1});
    }
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + (row.decode ? " Decode" : " Encode"));
        const SizeInput input = InputFor(row);
        ASSERT_FALSE(input.input.empty());
        v7test::GuardedOutput roomy(262144);
        const int needed =
            CodeOnce(*FreshCodec(row.id, row.decode, input.primer), row.decode, input.input, roomy);
        ASSERT_GT(needed, 0);
        const int room = RoomFor(row, input.input, needed);
        v7test::GuardedOutput exact(room);
        EXPECT_EQ(
            CodeOnce(*FreshCodec(row.id, row.decode, input.primer), row.decode, input.input, exact),
            needed);
        EXPECT_TRUE(exact.GuardIntact());
        v7test::GuardedOutput tight(room - 1);
        EXPECT_EQ(
            CodeOnce(*FreshCodec(row.id, row.decode, input.primer), row.decode, input.input, tight),
            row.shortResult);
        EXPECT_TRUE(tight.GuardIntact());
    }
}

}  // namespace
