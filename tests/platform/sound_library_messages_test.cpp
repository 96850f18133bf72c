// The sound libraries' own complaints about missing devices: once silenced,
// neither ALSA nor PortAudio (looking through ALSA and the JACK client it
// brings along) prints a line on standard error.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <functional>
#include <string>

#include "caught_stderr.h"
#include "child_process.h"
#include "platform/sound/sound_library_messages.h"

namespace {

TEST(SoundLibraries, NoDeviceAndNoSoundServerLeaveStandardErrorEmpty) {
    v7test::TempDir dir;
    v7::platform::QuietSoundLibraries();
    const struct {
        const char* name;
        std::function<void()> use;
    } cases[] = {
        {"ALSA opening a device that does not exist",
         [] {
             snd_pcm_t* pcm = nullptr;
             if (snd_pcm_open(&pcm, "v7-no-such-device", SND_PCM_STREAM_PLAYBACK,
                              SND_PCM_NONBLOCK) == 0) {
                 snd_pcm_close(pcm);
             }
         }},
        {"ALSA listing its devices",
         [] {
             void** hints = nullptr;
             if (snd_device_name_hint(-1, "pcm", &hints) == 0) snd_device_name_free_hint(hints);
         }},
        // PortAudio stays set up to the program's end, as in the player: its
        // end unloads ALSA's plugins with what their constructors keep.
        {"PortAudio looking for its devices",
         [] {
             if (Pa_Initialize() == paNoError) (void)Pa_GetDefaultOutputDevice();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        v7test::CaughtStandardError error(dir.Path() + "/stderr.txt");
        c.use();
        EXPECT_EQ(error.Text(), "");
    }
}

}  // namespace
