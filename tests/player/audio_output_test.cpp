// The sound output's callback driven directly (no device), the AAC decoder's frame
// period and configuration rules, the volume's saturation, and the player's handle holder.

#include <gtest/gtest.h>
#include <wx/debug.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio_fixtures.h"
#include "lumora_player_utility.h"
#include "media/audio/sample_gain.h"
#include "platform/sound/sound_library_messages.h"
#include "playback/aac_decoder.h"
#include "playback/mp4_file_context.h"
#include "playback/vel_audio_play.h"

// Calls the sound output's PortAudio callback by hand, so that what it plays, buffers and counts
// can be checked exactly with no stream running. The struct below sets two private flags directly,
// a global environment holds PortAudio for the whole run, and Ramp and Callback make the input and
// collect the output of the callback tests. The later tests leave the output and run an AAC
// decoder over configurations and a real track, then check the gain function and the scoped
// handle. Each case builds its own output or decoder, so no ring content or total carries over
// between cases.
struct CVelAudioPlayTestAccess {
    static void SetPaused(CVelAudioPlay& play, bool paused) { play.m_bPaused = paused; }
    static void SetPriming(CVelAudioPlay& play, bool priming) { play.m_bPriming = priming; }
};

namespace {

// PortAudio counts its users: held for the whole program, it looks for devices once
// rather than at every output's set-up below.
class PortAudioEnvironment : public ::testing::Environment {
public:
    // The variable has to be set before Pa_Initialize, because that call is what searches the
    // host's sound systems.
    void SetUp() override {
        // PortAudio also looks for a JACK server: never start one for the test.
        setenv("JACK_NO_START_SERVER", "1", 1);
        // As the player does: a failure's report is not lost among the sound libraries' notes.
        v7::platform::QuietSoundLibraries();
        m_bHeld = Pa_Initialize() == paNoError;
    }
    void TearDown() override {
        if (m_bHeld) Pa_Terminate();
    }

private:
    // True only after a successful Pa_Initialize, since PortAudio wants Pa_Terminate matched to
    // successful initializations alone.
    bool m_bHeld = false;
};
::testing::Environment* const g_portAudio =
    ::testing::AddGlobalTestEnvironment(new PortAudioEnvironment);

// Counts from 1 so that no sample equals the zero of silence. The longest ramp here is 4096 stereo
// frames, 8192 samples, which stays well inside 16 bits.
std::vector<int16_t> Ramp(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = int16_t(i + 1);
    return samples;
}

// One callback asking for `frames`; the output is prefilled with a pattern that no row
// expects, so untouched samples show.
std::vector<int16_t> Callback(CVelAudioPlay& play, int channels, unsigned long frames) {
    // Samples are interleaved, so 1024 stereo frames need 2048 elements. The callback gets no
    // input buffer and no timing, and must cope with both being null.
    std::vector<int16_t> output(frames * size_t(channels), int16_t(0x5A5A));
    EXPECT_EQ(CVelAudioPlay::StreamCallback(nullptr, output.data(), frames, nullptr, 0, &play),
              paContinue);
    return output;
}

// One row of the callback table. Lengths are in frames, so the test multiplies them by the channel
// count wherever it handles samples.
struct CallbackCase {
    const char* name;
    int channels;
    size_t writtenFrames;  // a ramp written before the callback
    bool paused;
    unsigned long askedFrames;  // the buffer holds 1024
    size_t playedFrames;        // of the ramp; the rest of the output is zeros
};

// Runs three callbacks per row after a single write. The first must play the start of the ramp and
// fill up with zeros: with 4096 stereo frames written and 3000 asked, 1024 frames sound and the
// other 1976 are silent.
TEST(VelAudioPlayCallback, CopiesTheRingIntoTheOutputAndCountsThePeriod) {
    const CallbackCase cases[] = {
        {"mono, a full buffer", 1, 1024, false, 1024, 1024},
        {"stereo, a full buffer", 2, 1024, false, 1024, 1024},
        {"stereo, less than a buffer: the rest is silence", 2, 300, false, 1024, 300},
        {"mono, an empty ring plays zeros", 1, 0, false, 1024, 0},
        {"stereo, an empty ring plays zeros", 2, 0, false, 1024, 0},
        {"stereo, paused plays zeros", 2, 1024, true, 1024, 0},
        {"stereo, more frames asked than a buffer holds", 2, 4096, false, 3000, 1024},
        {"mono, fewer frames asked than a buffer holds", 1, 1024, false, 100, 100},
    };
    for (const CallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVelAudioPlay play;
        ASSERT_TRUE(play.Init(44100, c.channels, 23, CVelAudioPlay::kSigned16, true, 1024));
        const std::vector<int16_t> ramp = Ramp(c.writtenFrames * size_t(c.channels));
        // Write takes a length in bytes, hence two per sample. The rows with an empty ring pass a
        // length of 0, and possibly a null pointer, as an empty vector's data() may be null.
        play.Write(reinterpret_cast<const uint8_t*>(ramp.data()), int(ramp.size() * 2));
        CVelAudioPlayTestAccess::SetPaused(play, c.paused);
        for (int round = 1; round <= 3; ++round) {
            const std::vector<int16_t> output = Callback(play, c.channels, c.askedFrames);
            // Counted in samples, not frames. After the first round nothing of the ramp is
            // expected, which holds where that round emptied the ring or where the output is
            // paused.
            const size_t played = round == 1 ? c.playedFrames * size_t(c.channels) : 0;
            std::vector<int16_t> expected(output.size(), 0);
            // Later rounds play what the first left, when the ring held more.
            if (round == 1) std::copy(ramp.begin(), ramp.begin() + played, expected.begin());
            // Rounds 2 and 3 are compared only where silence is certain. In the row with 1024
            // frames written and 100 asked, 924 remain in the ring, so its later rounds are left
            // out.
            if (round == 1 || c.writtenFrames <= c.playedFrames || c.paused) {
                EXPECT_EQ(output, expected) << "round " << round;
            }
            // The total grows by one period of 23 ms per callback, whatever was asked or played:
            // paused, empty and 100-frame callbacks all count the same.
            EXPECT_EQ(play.GetTotal(), 23 * round);
        }
    }
}

TEST(VelAudioPlayCallback, PendingSoundIsTheRingAndWhatTheDeviceStillHolds) {
    CVelAudioPlay play;
    ASSERT_TRUE(play.Init(16000, 1, 64, CVelAudioPlay::kSigned16, true, 1024));
    EXPECT_EQ(play.GetPendingMs(), 0) << "nothing is known before the first callback";
    // A buffer of 1024 frames (64 ms) that reaches the converter 100 ms after the callback,
    // and 2 × 64 ms more in the ring.
    std::vector<int16_t> output(1024, 0);
    PaStreamCallbackTimeInfo timing{};
    // PortAudio's times are in seconds, so these two put the buffer 100 ms ahead of the callback.
    timing.currentTime = 50.0;
    timing.outputBufferDacTime = 50.1;
    EXPECT_EQ(CVelAudioPlay::StreamCallback(nullptr, output.data(), 1024, &timing, 0, &play),
              paContinue);
    const std::vector<int16_t> sound(2048, 1);
    // Written after the callback, so all of it is still in the ring: 2048 mono samples at 16000 Hz
    // are 128 ms. With the 100 ms delay and the 64 ms buffer the upper bound is 292 ms, and the
    // estimate shrinks as real time passes.
    play.Write(reinterpret_cast<const uint8_t*>(sound.data()), int(sound.size() * 2));
    const int pending = play.GetPendingMs();
    EXPECT_LE(pending, 100 + 64 + 128);
    EXPECT_GE(pending, 100 + 64 + 128 - 50) << "a loaded machine may take a while to get here";
    // The observer sees each buffer with its delay.
    double seen = 0;
    unsigned long frames = 0;
    // The observer may capture locals by reference because the callback below is called directly
    // and has finished before they are read.
    play.SetRenderObserver(
        [&](const int16_t*, unsigned long count, int channels, int rate, double delay) {
            seen = delay, frames = count;
            EXPECT_EQ(channels, 1);
            EXPECT_EQ(rate, 16000);
        });
    EXPECT_EQ(CVelAudioPlay::StreamCallback(nullptr, output.data(), 1024, &timing, 0, &play),
              paContinue);
    // A tolerance is needed because 50.1 - 50.0 is not exactly 0.1 in binary floating point.
    EXPECT_NEAR(seen, 0.1, 1e-9);
    EXPECT_EQ(frames, 1024u);
}

// Both callbacks must still return paContinue. The output keeps its 7s, so nothing is written to
// it, not even silence, and the total stays at 0.
TEST(VelAudioPlayCallback, WithoutSetUpOrObjectTheOutputStaysAsItWas) {
    CVelAudioPlay play;  // no Init: no mix buffer
    std::vector<int16_t> output(2048, 7);
    EXPECT_EQ(CVelAudioPlay::StreamCallback(nullptr, output.data(), 1024, nullptr, 0, &play),
              paContinue);
    EXPECT_EQ(CVelAudioPlay::StreamCallback(nullptr, output.data(), 1024, nullptr, 0, nullptr),
              paContinue);
    EXPECT_EQ(output, std::vector<int16_t>(2048, 7));
    EXPECT_EQ(play.GetTotal(), 0);
}

TEST(VelAudioPlay, BufferingSetUpAndSampleTypes) {
    const std::vector<uint8_t> chunk(4096, 1);
    {
        SCOPED_TRACE("WriteIfRoom writes with twice the length buffered, refuses with three times");
        CVelAudioPlay play;
        ASSERT_TRUE(play.Init(44100, 2, 23, 2, true, 1024));
        EXPECT_TRUE(play.WriteIfRoom(chunk.data(), 4096));
        EXPECT_TRUE(play.WriteIfRoom(chunk.data(), 4096));
        EXPECT_EQ(play.GetBufferedBytes(), 8192);
        // The ring holds 8192 bytes here, exactly twice the length, and the write still goes in.
        // At 12288, three times the length, the next one is refused and the ring is unchanged.
        EXPECT_TRUE(play.WriteIfRoom(chunk.data(), 4096));
        EXPECT_EQ(play.GetBufferedBytes(), 12288);
        EXPECT_FALSE(play.WriteIfRoom(chunk.data(), 4096));
        EXPECT_EQ(play.GetBufferedBytes(), 12288);
        // A null pointer or a zero length reports success although the same ring has just refused
        // a real chunk, and so does not look like a full ring to the caller.
        EXPECT_TRUE(play.WriteIfRoom(nullptr, 4096));
        EXPECT_TRUE(play.WriteIfRoom(chunk.data(), 0));
    }
    {
        SCOPED_TRACE("priming reads as a full ring until a callback finds sound");
        CVelAudioPlay play;
        ASSERT_TRUE(play.Init(16000, 1, 64, 2, true, 1024));
        CVelAudioPlayTestAccess::SetPriming(play, true);
        EXPECT_EQ(play.GetBufferedBytes(), 65536);
        (void)Callback(play, 1, 1024);  // nothing to find
        EXPECT_EQ(play.GetBufferedBytes(), 65536);
        // Writing alone does not end priming; the next callback does. It takes 1024 mono frames,
        // 2048 bytes, and the true count of 952 shows from then on.
        play.Write(chunk.data(), 3000);
        EXPECT_EQ(play.GetBufferedBytes(), 65536);
        (void)Callback(play, 1, 1024);
        EXPECT_EQ(play.GetBufferedBytes(), 3000 - 2048);
    }
    {
        SCOPED_TRACE("Init twice");
        CVelAudioPlay play;
        EXPECT_TRUE(play.Init(44100, 2, 23, 2, true, 1024));
        // A second Init without Uninit fails and must leave the first set-up's buffer length and
        // period untouched.
        EXPECT_FALSE(play.Init(16000, 1, 64, 2, true, 512));
        EXPECT_EQ(play.GetFramesPerBuffer(), 1024);
        EXPECT_EQ(play.GetPeriod(), 23);
        play.Uninit();
        EXPECT_TRUE(play.Init(16000, 1, 64, 2, false, 0));
        EXPECT_EQ(play.GetFramesPerBuffer(), 1024);  // 16000 × 64 ÷ 1000
    }
    for (int type : {0, 1, 3, 4, 5, 6, -1}) {
        SCOPED_TRACE(type);
        CVelAudioPlay play;
        // The refusal must leave the object unset, so that the valid Init on the next line still
        // succeeds.
        EXPECT_FALSE(play.Init(44100, 2, 23, type, true, 1024));
        EXPECT_TRUE(play.Init(44100, 2, 23, 2, true, 1024));
    }
    // Each row has one unusable value among otherwise plausible ones. Zero frames is refused here
    // with the fifth argument true, while the earlier Init that passes false with zero frames
    // derives the length from the period.
    for (auto [rate, channels, frames] : {std::tuple{0, 2, 1024},
                                          {44100, 0, 1024},
                                          {44100, 2, 0},
                                          {44100, 9, 1024},
                                          {8000, 1, 100000}}) {
        SCOPED_TRACE(testing::Message()
                     << rate << " Hz, " << channels << " channels, " << frames << " frames");
        CVelAudioPlay play;
        EXPECT_FALSE(play.Init(rate, channels, 20, 2, true, frames));
    }
    {
        SCOPED_TRACE("no stream: Start's siblings refuse");
        CVelAudioPlay play;
        EXPECT_FALSE(play.Pause());
        EXPECT_FALSE(play.Resume());
        EXPECT_FALSE(play.Stop());
        EXPECT_FALSE(play.IsActive());
        EXPECT_EQ(play.GetTotal(), 0);
    }
}

// The period is the frame length times 1000 over the rate, in whole milliseconds: 1024 at 44100 is
// 23.2 and gives 23. A rate of zero or below gives 20, as does a decoder that was never opened.
TEST(AACDecoder, FramePeriodIsTheFrameLengthAtTheRate) {
    struct {
        int frameLength, rate, ms;
    } const cases[] = {{1024, 44100, 23}, {1024, 16000, 64}, {960, 48000, 20}, {2048, 44100, 46},
                       {1024, 0, 20},     {1024, -1, 20},    {1024, 48000, 21}};
    for (const auto& c : cases) {
        EXPECT_EQ(AACDecoder::FramePeriod(c.frameLength, c.rate), c.ms)
            << c.frameLength << " at " << c.rate;
    }
    AACDecoder closed;
    EXPECT_EQ(closed.FramePeriod(), 20);
    EXPECT_EQ(closed.GetFrameLength(), 1024);
    // Starts as some non-null address, never read through, so that the null expected below shows
    // that a failed Decode clears the pointer.
    uint8_t* pcm = reinterpret_cast<uint8_t*>(&closed);
    const uint8_t unit[8] = {0x21, 0x10, 0x05, 0x00, 0xA0, 0x19, 0x33, 0x87};
    EXPECT_EQ(closed.Decode(unit, 8, &pcm), -1);
    EXPECT_EQ(pcm, nullptr);
}

TEST(AACDecoder, TheConfigurationGivesRateChannelsAndFrameLength) {
    struct {
        const char* name;
        std::vector<uint8_t> config;
        bool opens;
        int rate, channels, frameLength;
    } const cases[] = {
        // object type 2 (LC), rate index 4 (44100), 2 channels
        {"LC stereo", {0x12, 0x10}, true, 44100, 2, 1024},
        // rate index 8 (16000), 1 channel: one channel although FAAD2 reports two
        {"LC mono", {0x14, 0x08}, true, 16000, 1, 1024},
        // the frame-length flag: 960 samples
        {"LC 960", {0x11, 0x94}, true, 48000, 2, 960},
        // object type 5 (SBR) over a 24 kHz core, 48 kHz out, then LC
        {"explicit SBR", {0x2B, 0x11, 0x88, 0x00}, true, 48000, 2, 2048},
        {"a refused configuration", {0xFF, 0xFF}, false, 0, 0, 1024},
        {"no bytes", {}, false, 0, 0, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AACDecoder decoder;
        // A refused or empty configuration must leave rate and channels at 0 and the frame length
        // at its default of 1024, which the getters below check even when Init fails.
        EXPECT_EQ(decoder.Init(c.config.data(), int(c.config.size())), c.opens);
        EXPECT_EQ(decoder.GetSampleRate(), c.rate);
        EXPECT_EQ(decoder.GetChannels(), c.channels);
        EXPECT_EQ(decoder.GetFrameLength(), c.frameLength);
    }
}

TEST(AACDecoder, DecodesAnFfmpegTrackLikeFfmpeg) {
    for (auto [rate, channels] : {std::pair{44100, 2}, {16000, 1}}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels << " channels");
        const std::string path = player_audio_test::MakeToneMp4(rate, channels, 1.0);
        ASSERT_FALSE(path.empty());
        MP4FileContext file;
        ASSERT_TRUE(file.Open(path));
        std::vector<uint8_t> config;
        ASSERT_TRUE(file.GetAudioConfig(&config));
        AACDecoder decoder;
        ASSERT_TRUE(decoder.Init(config.data(), int(config.size())));
        EXPECT_EQ(decoder.GetSampleRate(), rate);
        EXPECT_EQ(decoder.GetChannels(), channels);
        std::vector<int16_t> ours;
        // Sample ids start at 1 and the last one equals the count.
        for (uint32_t id = 1; id <= file.GetAudioSampleCount(); ++id) {
            MP4SampleRead sample;
            ASSERT_TRUE(file.ReadAudioSample(id, &sample));
            uint8_t* pcm = nullptr;
            const int bytes = decoder.Decode(sample.pBytes, int(sample.nSize), &pcm);
            // The sample's bytes belong to the caller and are freed before the sound is used,
            // which works because the decoded sound does not lie in them. The pcm pointer is not
            // freed here.
            std::free(sample.pBytes);
            // A packet that yields no sound adds nothing to the count; an error is passed over in
            // the same way.
            if (bytes <= 0) continue;
            EXPECT_EQ(bytes, 1024 * channels * 2);
            const auto* samples = reinterpret_cast<const int16_t*>(pcm);
            ours.insert(ours.end(), samples, samples + bytes / 2);
        }
        const std::vector<int16_t> theirs = player_audio_test::FfmpegPcm(path);
        // Only the totals are compared, not the sample values. The sizes are cast to signed first,
        // since an unsigned difference would wrap when ours is the shorter. For stereo the
        // allowance is 2048 interleaved samples.
        ASSERT_FALSE(theirs.empty());
        // Within one frame of ffmpeg's count (ffmpeg drops the encoder's delay).
        EXPECT_LE(std::abs(long(ours.size()) - long(theirs.size())), 1024L * channels);
    }
}

// 30000 x 1.5 is 45000 and is held at 32767 instead of wrapping negative. Truncation goes toward
// zero: -1.5 becomes -1, where rounding down would give -2.
TEST(Volume, TheProductIsTruncatedAndSaturated) {
    struct {
        int16_t sample;
        double volume;
        int16_t expected;
    } const cases[] = {{30000, 1.5, 32767}, {-30000, 1.5, -32768}, {3, 0.5, 1},   {-3, 0.5, -1},
                       {20000, 0.5, 10000}, {-32768, 1.0, -32768}, {1000, 0.0, 0}};
    for (const auto& c : cases) {
        // A copy, because ApplyGain changes the sample in place and the table is const.
        int16_t sample = c.sample;
        ApplyGain(2, &sample, static_cast<float>(c.volume));
        EXPECT_EQ(sample, c.expected) << c.sample << " x " << c.volume;
    }
}

// Sums the released handle values rather than counting calls: releasing handle 5 twice would give
// 10.
int g_released = 0;
void CountRelease(int handle) { g_released += handle; }

TEST(ScopedHandle, ReleasesAHeldHandleOnceAndNeverTheEmptyOne) {
    // Reset here because the global outlives the test, which may run more than once in a process.
    g_released = 0;
    { scoped_handle<int> held(5, &CountRelease, 0); }
    EXPECT_EQ(g_released, 5);
    { scoped_handle<int> empty(0, &CountRelease, 0); }
    EXPECT_EQ(g_released, 5);
    {
        scoped_handle<int> given(7, &CountRelease, 0);
        // release() hands the value back and gives up ownership, so the destructor must not
        // release it; otherwise the total would reach 12.
        EXPECT_EQ(given.release(), 7);
    }
    EXPECT_EQ(g_released, 5);
    {
        scoped_handle<void*> memory(std::malloc(16), &std::free, nullptr);
        EXPECT_FALSE(memory.empty());
    }  // freed: AddressSanitizer reports a leak otherwise
    int asserted = 0;
    // The assert handler is a plain function pointer, so the lambda cannot capture. A static
    // pointer gives it a way to the local counter.
    static int* s_asserted = nullptr;
    s_asserted = &asserted;
    wxAssertHandler_t previous =
        wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&,
                              const wxString&) { ++*s_asserted; });
    { scoped_handle<int> broken(3, nullptr, 0); }
    // Restored before the test returns, because the handler writes through a pointer to a local.
    wxSetAssertHandler(previous);
    EXPECT_EQ(asserted, 2);  // at construction and at the release
}

}  // namespace
