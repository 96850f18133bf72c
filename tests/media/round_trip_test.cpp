// A 1 kHz tone at -10 dBFS, 2 s at 16000 Hz, through every Speex id, MP3, and the
// AAC encoder into the AAC decoder, handed over in 20 ms calls as the session
// does: the decoded tone keeps its frequency and level. And the packet sizes of
// the Speex ids on speech.

#include <gtest/gtest.h>
#include <speex/speex.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <set>

#include "audio_signal.h"
#include "media/codec/audio_codec.h"
#include "media_tools.h"

namespace {

using v7test::Bytes;
using v7test::Samples;

constexpr int kRate = 16000;
constexpr int kCallBytes = 640;  // 20 ms at 16000 Hz

// The decoded PCM of `pcm` through encoder `encoderId` and a second codec as the
// receiving side: the same id, or the AAC decoder set up from the first header.
Samples RoundTrip(int encoderId, const Samples& pcm, std::vector<Bytes>* packetsOut = nullptr) {
    AudioCodecPtr encoder(CreateAudioCodec(encoderId));
    std::vector<Bytes> packets = v7test::EncodePackets(*encoder, v7test::ToBytes(pcm), kCallBytes);
    if (packetsOut) *packetsOut = packets;
    if (encoderId != kAudioCodecAACEncoder) {
        AudioCodecPtr decoder(CreateAudioCodec(encoderId));
        return v7test::ToSamples(v7test::DecodePackets(*decoder, packets));
    }
    Bytes stream;
    for (const Bytes& packet : packets) stream.insert(stream.end(), packet.begin(), packet.end());
    Bytes config;
    const std::vector<Bytes> units = v7test::AdtsAccessUnits(stream, &config);
    AudioCodecPtr decoder(CreateAudioCodec(kAudioCodecAACDecoder));
    decoder->SetCodecConfig(config.data(), int(config.size()));
    return v7test::ToSamples(v7test::DecodePackets(*decoder, units));
}

// A tone straight through libspeex with the codecs' settings, frame by frame at
// the mode's own rate: the reference for the ids whose modes do not carry a tone.
Samples LibspeexRoundTrip(int mode, int bitRate, bool vbr, const Samples& pcm) {
    const SpeexMode* speexMode = speex_lib_get_mode(mode);
    void* encoder = speex_encoder_init(speexMode);
    void* decoder = speex_decoder_init(speexMode);
    spx_int32_t frameSize = 0;
    spx_int32_t quality = 8, complexity = 3, on = 1, rate = mode == SPEEX_MODEID_NB ? 8000 : 16000,
                target = bitRate;
    speex_encoder_ctl(encoder, SPEEX_GET_FRAME_SIZE, &frameSize);
    speex_encoder_ctl(encoder, SPEEX_SET_QUALITY, &quality);
    speex_encoder_ctl(encoder, SPEEX_SET_COMPLEXITY, &complexity);
    speex_encoder_ctl(encoder, SPEEX_SET_SAMPLING_RATE, &rate);
    speex_encoder_ctl(encoder, SPEEX_SET_BITRATE, &target);
    if (vbr) {
        speex_encoder_ctl(encoder, SPEEX_SET_VBR, &on);
        speex_encoder_ctl(encoder, SPEEX_SET_VBR_MAX_BITRATE, &target);
    }
    speex_decoder_ctl(decoder, SPEEX_SET_ENH, &on);
    speex_decoder_ctl(decoder, SPEEX_SET_SAMPLING_RATE, &rate);
    SpeexBits bits;
    speex_bits_init(&bits);
    Samples out;
    Samples frame(static_cast<size_t>(frameSize));
    Samples decoded(static_cast<size_t>(frameSize));
    char packet[2000];
    for (size_t at = 0; at + size_t(frameSize) <= pcm.size(); at += size_t(frameSize)) {
        std::copy(pcm.begin() + long(at), pcm.begin() + long(at) + frameSize, frame.begin());
        speex_bits_reset(&bits);
        speex_encode_int(encoder, frame.data(), &bits);
        speex_bits_insert_terminator(&bits);
        const int n = speex_bits_write(&bits, packet, sizeof packet);
        speex_bits_read_from(&bits, packet, n);
        speex_decode_int(decoder, &bits, decoded.data());
        out.insert(out.end(), decoded.begin(), decoded.end());
    }
    speex_bits_destroy(&bits);
    speex_encoder_destroy(encoder);
    speex_decoder_destroy(decoder);
    return out;
}

// Speex codes a steady tone in the variable ids (14, 20) with its noise mode, and
// in the 8000 bit/s wideband id (15) with a mode too coarse for it: libspeex
// itself, with these settings, gives back some 1200 Hz about 15 dB down. For
// those ids our decoding is libspeex's own, sample for sample; every other id
// keeps the tone's frequency and level.
TEST(AudioCodecRoundTrip, ToneKeepsItsFrequencyAndLevelThroughEveryCodec) {
    const Samples tone = v7test::Tone(1000, -10, 2.0, kRate);
    const double inputLevel = v7test::LevelDbfs(tone, 0, tone.size());
    std::printf("  id  decoded samples  frequency (Hz)  level (dB vs input)\n");
    for (int id : {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}) {
        SCOPED_TRACE(id);
        const Samples decoded = RoundTrip(id, tone);
        // Past the codec's delay and start-up, short of the end that the coder holds back.
        const size_t from = kRate / 4;
        const size_t count =
            decoded.size() > from + kRate / 10 ? decoded.size() - from - kRate / 10 : 0;
        ASSERT_GT(count, size_t(kRate)) << "decoded " << decoded.size() << " samples";
        const double frequency = v7test::PeakFrequency(decoded, from, count, kRate);
        const double level = v7test::LevelDbfs(decoded, from, count) - inputLevel;
        const bool toneMode = id != kAudioCodecSpeexNB16kVbr && id != kAudioCodecSpeexWB8k &&
                              id != kAudioCodecSpeexWB24kVbr;
        std::printf("  %2d  %15zu  %14.2f  %+19.2f%s\n", id, decoded.size(), frequency, level,
                    toneMode ? "" : "  (libspeex's own result)");
        if (toneMode) {
            EXPECT_NEAR(frequency, 1000, 2);
            EXPECT_NEAR(level, 0, 1.5);
            continue;
        }
        if (id == kAudioCodecSpeexNB16kVbr) {
            // The narrowband codec halves the caller's rate and doubles it back:
            // every other decoded sample is the coder's own.
            Samples halved(tone.size() / 2);
            for (size_t i = 0; i < halved.size(); ++i)
                halved[i] = Samples::value_type((tone[2 * i] + tone[2 * i + 1]) / 2);
            const Samples reference = LibspeexRoundTrip(SPEEX_MODEID_NB, 16000, true, halved);
            Samples even(decoded.size() / 2);
            for (size_t i = 0; i < even.size(); ++i) even[i] = decoded[2 * i];
            EXPECT_EQ(even, reference);
        } else {
            EXPECT_EQ(decoded,
                      LibspeexRoundTrip(SPEEX_MODEID_WB, id == kAudioCodecSpeexWB8k ? 8000 : 24000,
                                        id == kAudioCodecSpeexWB24kVbr, tone));
        }
    }
}

// Bytes of one frame at `bitRate` as libspeex reports it for the mode at its own rate.
int ReportedFrameBytes(int mode, int bitRate) {
    void* state = speex_encoder_init(speex_lib_get_mode(mode));
    spx_int32_t frameSize = 0;
    spx_int32_t rate = mode == SPEEX_MODEID_NB ? 8000 : 16000;
    spx_int32_t target = bitRate;
    spx_int32_t reported = 0;
    speex_encoder_ctl(state, SPEEX_GET_FRAME_SIZE, &frameSize);
    speex_encoder_ctl(state, SPEEX_SET_SAMPLING_RATE, &rate);
    speex_encoder_ctl(state, SPEEX_SET_BITRATE, &target);
    speex_encoder_ctl(state, SPEEX_GET_BITRATE, &reported);
    speex_encoder_destroy(state);
    const int bits = int(std::lround(double(reported) * frameSize / rate));
    return (bits + 7) / 8;
}

// On speech: a constant-rate id gives every 20 ms frame the size libspeex reports
// for its bit rate (a narrowband id too, though its caller hands in 16000 Hz); the
// variable ids give frames of several sizes, none above their ceiling. Every id
// gives the speech back at its level.
TEST(AudioCodecRoundTrip, SpeexFramesHaveTheSizeOfTheirBitRate) {
    const Samples& speech = v7test::Speech16k();
    ASSERT_GT(speech.size(), size_t(kRate));
    const struct {
        int id;
        int mode;
        int bitRate;
        bool vbr;
    } rows[] = {
        {11, SPEEX_MODEID_NB, 8000, false},  {12, SPEEX_MODEID_NB, 12000, false},
        {13, SPEEX_MODEID_NB, 16000, false}, {14, SPEEX_MODEID_NB, 16000, true},
        {15, SPEEX_MODEID_WB, 8000, false},  {16, SPEEX_MODEID_WB, 12000, false},
        {17, SPEEX_MODEID_WB, 16000, false}, {18, SPEEX_MODEID_WB, 20000, false},
        {19, SPEEX_MODEID_WB, 24000, false}, {20, SPEEX_MODEID_WB, 24000, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        std::vector<Bytes> packets;
        const Samples decoded = RoundTrip(row.id, speech, &packets);
        EXPECT_EQ(packets.size(), speech.size() * 2 / kCallBytes);  // one frame per 20 ms call
        EXPECT_EQ(decoded.size(), packets.size() * kCallBytes / 2);
        std::set<size_t> sizes;
        for (const Bytes& packet : packets) sizes.insert(packet.size());
        const int expected = ReportedFrameBytes(row.mode, row.bitRate);
        const double level = v7test::LevelDbfs(decoded, 0, decoded.size()) -
                             v7test::LevelDbfs(speech, 0, speech.size());
        std::printf(
            "  Speex id %d: frames of %zu to %zu bytes (libspeex: %d bytes at %d bit/s), speech %+.2f dB\n",
            row.id, *sizes.begin(), *sizes.rbegin(), expected, row.bitRate, level);
        EXPECT_NEAR(level, 0, 1.5);
        if (row.vbr) {
            EXPECT_GE(sizes.size(), 3u);
            EXPECT_LE(int(*sizes.rbegin()), expected);
        } else {
            EXPECT_EQ(sizes, std::set<size_t>{size_t(expected)});
        }
    }
}

}  // namespace
