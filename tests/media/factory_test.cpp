// Making and freeing codecs by id: the table of ids, the ids that make nothing,
// and a free of every codec (LeakSanitizer checks that nothing stays behind).

#include <gtest/gtest.h>

#include "media/codec/audio_codec.h"

namespace {

struct IdRow {
    int id;
    int codecRate;
    int callerRate;
    int bitRate;
};

// Every id with the rates it is made with.
const IdRow kIds[] = {
    {1, 16000, 16000, 128000}, {2, 16000, 16000, 128000}, {9, 8000, 8000, 15200},
    {10, 8000, 8000, 13333},   {11, 8000, 16000, 8000},   {12, 8000, 16000, 12000},
    {13, 8000, 16000, 16000},  {14, 8000, 16000, 16000},  {15, 16000, 16000, 8000},
    {16, 16000, 16000, 12000}, {17, 16000, 16000, 16000}, {18, 16000, 16000, 20000},
    {19, 16000, 16000, 24000}, {20, 16000, 16000, 24000}, {21, 16000, 16000, 32000},
    {22, 16000, 16000, 16000}, {23, 16000, 16000, 16000},
};

TEST(AudioCodecFactory, MakesEveryIdOfTheTableWithItsRates) {
    for (const IdRow& row : kIds) {
        SCOPED_TRACE(row.id);
        AudioCodecPtr codec(CreateAudioCodec(row.id));
        ASSERT_NE(codec, nullptr);
        EXPECT_EQ(codec->CodecId(), row.id);
        EXPECT_EQ(codec->CodecRate(), row.codecRate);
        EXPECT_EQ(codec->CallerRate(), row.callerRate);
        EXPECT_EQ(codec->BitRate(), row.bitRate);
        EXPECT_EQ(codec->Channels(), 1);
    }
}

TEST(AudioCodecFactory, OtherIdsMakeNothingAndNullIsNotFreed) {
    for (int id : {0, -1, 3, 4, 5, 6, 7, 8, 24, 25, 1000}) {
        CAudioCodec* codec = CreateAudioCodec(id);
        EXPECT_EQ(codec, nullptr) << id;
        DestroyAudioCodec(codec);
    }
    DestroyAudioCodec(nullptr);
}

// Each codec freed closed, open, and open after coding: the leak check at the end
// of the program finds what a free left behind.
TEST(AudioCodecFactory, FreesEveryCodecClosedOpenAndAfterUse) {
    const uint8_t config[] = {0x14, 0x08};  // AAC-LC, 16000 Hz, one channel
    uint8_t pcm[4096] = {};
    uint8_t out[65536];
    for (const IdRow& row : kIds) {
        SCOPED_TRACE(row.id);
        DestroyAudioCodec(CreateAudioCodec(row.id));
        CAudioCodec* opened = CreateAudioCodec(row.id);
        opened->SetCodecConfig(config, sizeof config);
        EXPECT_TRUE(opened->Open());
        DestroyAudioCodec(opened);
        CAudioCodec* used = CreateAudioCodec(row.id);
        used->SetCodecConfig(config, sizeof config);
        (void)used->Encode(pcm, sizeof pcm, out, sizeof out);
        (void)used->Decode(pcm, 100, out, sizeof out);
        used->Close();
        EXPECT_TRUE(used->Open());
        (void)used->Encode(pcm, 300, out, sizeof out);
        DestroyAudioCodec(used);
    }
}

TEST(AudioCodecFactory, CodecConfigKeepsAtMostItsCapacityAndZeroesTheRest) {
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecAACDecoder));
    std::vector<uint8_t> big(1500, 0x5A);
    codec->SetCodecConfig(big.data(), int(big.size()));
    EXPECT_EQ(codec->CodecConfig().length, AudioCodecConfig::kCapacity);
    EXPECT_EQ(codec->CodecConfig().bytes[AudioCodecConfig::kCapacity - 1], 0x5A);
    const uint8_t small[] = {1, 2, 3};
    codec->SetCodecConfig(small, 3);
    EXPECT_EQ(codec->CodecConfig().length, 3);
    EXPECT_EQ(codec->CodecConfig().bytes[2], 3);
    EXPECT_EQ(codec->CodecConfig().bytes[3], 0);
    codec->SetCodecConfig(nullptr, 5);
    EXPECT_EQ(codec->CodecConfig().length, 0);
}

TEST(AudioCodecFactory, CallerRateChangesOnlyWhileClosed) {
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecSpeexWB16k));
    EXPECT_FALSE(codec->SetCallerRate(0));
    EXPECT_TRUE(codec->SetCallerRate(8000));
    ASSERT_TRUE(codec->Open());
    EXPECT_FALSE(codec->SetCallerRate(16000));
    EXPECT_EQ(codec->CallerRate(), 8000);
    codec->Close();
    EXPECT_TRUE(codec->SetCallerRate(16000));
}

}  // namespace
