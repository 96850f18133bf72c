// Notification sounds: the WAV reader over hand-made files (formats it plays,
// files it refuses, a chunk of odd size, data cut short), a missing file
// staying silent, the counting fake, and the playing thread on ALSA's null
// device answering a stop and the player's end.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/sound/sound_player.h"
#include "test_temp.h"

using v7::platform::ParseWav;
using v7::platform::SoundPlayer;

namespace {

// Low byte first, as WAV stores its numbers: 3000 is 0x0BB8 and is written as B8 0B.
void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
// Also low byte first: a size of 400 (0x190) becomes 90 01 00 00.
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A RIFF chunk is its id, the body's size and the body. An odd body is followed by a zero byte
// that the size does not count: "abc" gives size 3 but takes 12 bytes in all, and a reader that
// forgets the pad looks for the next chunk one byte early.
std::string Chunk(const std::string& id, const std::string& body, bool pad = true) {
    std::string out = id;
    Put32(out, static_cast<uint32_t>(body.size()));
    out += body;
    if (pad && (body.size() & 1)) out += '\0';
    return out;
}

// The byte rate and the frame size follow from the other values: 22050 Hz, mono, 16 bits gives
// 44100 bytes a second and 2 bytes a frame.
std::string Format(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::string body;
    Put16(body, format);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * channels * bits / 8);
    Put16(body, static_cast<uint16_t>(channels * bits / 8));
    Put16(body, bits);
    return Chunk("fmt ", body);
}

// The size counts the four bytes of "WAVE" and the chunks, but not "RIFF" or the size itself.
std::string Riff(const std::string& chunks) {
    std::string out = "RIFF";
    Put32(out, static_cast<uint32_t>(4 + chunks.size()));
    return out + "WAVE" + chunks;
}

TEST(WavReader, ReadsWhatItPlaysAndRefusesTheRest) {
    const std::string samples(400, '\x10');
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        int channels, bits;
        size_t size;
    };
    // Sizes are the bytes kept. A stereo 16-bit frame has 4 bytes, so 398 bytes hold 99 whole
    // frames and 396 remain. The overlong chunk declares 65535 bytes but 400 follow, and those 400
    // are played; its size string is given a length of 4 because it holds zero bytes.
    const Case cases[] = {
        {"mono 16-bit", Riff(Format(1, 1, 22050, 16) + Chunk("data", samples)), true, 1, 16, 400},
        {"stereo 8-bit", Riff(Format(1, 2, 8000, 8) + Chunk("data", samples)), true, 2, 8, 400},
        {"an odd chunk before the data",
         Riff(Format(1, 1, 8000, 16) + Chunk("LIST", "abc") + Chunk("data", samples)), true, 1, 16,
         400},
        {"a frame cut in half",
         Riff(Format(1, 2, 8000, 16) + Chunk("data", samples.substr(0, 398))), true, 2, 16, 396},
        {"data declared longer than the file",
         Riff(Format(1, 1, 8000, 16)) + "data" + std::string("\xff\xff\x00\x00", 4) + samples, true,
         1, 16, 400},
        {"float samples", Riff(Format(3, 1, 22050, 32) + Chunk("data", samples)), false, 0, 0, 0},
        {"24-bit samples", Riff(Format(1, 1, 22050, 24) + Chunk("data", samples)), false, 0, 0, 0},
        {"six channels", Riff(Format(1, 6, 22050, 16) + Chunk("data", samples)), false, 0, 0, 0},
        {"data before the format", Riff(Chunk("data", samples) + Format(1, 1, 22050, 16)), false, 0,
         0, 0},
        {"no data", Riff(Format(1, 1, 22050, 16)), false, 0, 0, 0},
        {"not RIFF", "RIFX" + Riff("").substr(4), false, 0, 0, 0},
        {"empty", "", false, 0, 0, 0},
        {"a format chunk too short", Riff(Chunk("fmt ", "abcd") + Chunk("data", samples)), false, 0,
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sound = ParseWav(c.bytes);
        ASSERT_EQ(sound.has_value(), c.ok);
        // A refused file has no sound to look at, so the zeros in its row are never compared.
        if (!sound) continue;
        EXPECT_EQ(sound->nChannels, c.channels);
        EXPECT_EQ(sound->nBits, c.bits);
        EXPECT_EQ(sound->samples.size(), c.size);
    }
}

// Writes a one-second tone into a folder of its own and clears the fake's counts. The fake is
// switched by free functions, not per player, so TearDown turns it off and clears it again for the
// next test.
class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("sound_player_XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_wav = m_dir + "/tone.wav";
        std::string samples;
        // A square wave, 20 samples up and 20 down, which is 200 Hz at 8000 samples a second. The
        // cast keeps the two's complement bits: -3000 becomes 0xF448.
        for (int i = 0; i < 8000; ++i)
            Put16(samples, static_cast<uint16_t>((i % 40) < 20 ? 3000 : -3000));
        std::ofstream(m_wav, std::ios::binary)
            << Riff(Format(1, 1, 8000, 16) + Chunk("data", samples));
        v7::platform::ResetFakeSound();
    }
    void TearDown() override {
        v7::platform::UseFakeSound(false);
        v7::platform::ResetFakeSound();
        // The files go first because rmdir removes only an empty folder. Only one test writes
        // asound.conf; for the others this remove simply fails.
        std::remove(m_wav.c_str());
        std::remove((m_dir + "/asound.conf").c_str());
        ::rmdir(m_dir.c_str());
    }
    std::string m_dir, m_wav;
};

TEST_F(SoundPlayerTest, TheFakeCountsEachPlayByFile) {
    v7::platform::UseFakeSound(true);
    SoundPlayer tone, missing;
    ASSERT_TRUE(tone.Load(m_wav));
    EXPECT_FALSE(missing.Load(m_dir + "/none.wav"));
    EXPECT_FALSE(missing.IsLoaded());
    tone.PlayAsync();
    tone.PlayAsync();
    missing.PlayAsync();
    EXPECT_EQ(v7::platform::FakeSoundPlays(m_wav), 2);
    EXPECT_EQ(v7::platform::FakeSoundPlays(m_dir + "/none.wav"), 0);
    // Without a file name the count is the sum over all files, here 2 and 0.
    EXPECT_EQ(v7::platform::FakeSoundPlays(), 2);
}

TEST_F(SoundPlayerTest, PlayingOnTheNullDeviceAnswersStopAndTheEnd) {
    // ALSA's default device is the null plugin for this process.
    std::ofstream(m_dir + "/asound.conf")
        << "pcm.!default { type null }\nctl.!default { type hw card 0 }\n";
    ::setenv("ALSA_CONFIG_PATH", (m_dir + "/asound.conf").c_str(), 1);
    // With the fake off, the plays go to ALSA. The variable is set before the first of them
    // because ALSA looks at it when it loads its configuration.
    v7::platform::UseFakeSound(false);
    {
        // The inner block ends the player while ALSA_CONFIG_PATH is still set and before the count
        // is read.
        SoundPlayer tone;
        ASSERT_TRUE(tone.Load(m_wav));
        tone.PlayAsync();
        // Nothing waits between play and stop, so the stop may arrive before the thread has opened
        // the device.
        tone.Stop();
        tone.PlayAsync();
        tone.PlayAsync();  // cuts the first one off
    }                      // the end waits for the thread
    // Zero shows that none of these plays went through the fake.
    EXPECT_EQ(v7::platform::FakeSoundPlays(), 0);
    ::unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
