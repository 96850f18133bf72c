// The notification sounds' WAV reader: any bytes parse or are refused, and a
// parsed sound holds whole frames within the cap.

#include "fuzz_support.h"
#include "platform/sound/sound_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto sound = v7::platform::ParseWav(v7fuzz::Text(data, size));
    if (sound) {
        V7_FUZZ_CHECK(sound->nChannels == 1 || sound->nChannels == 2);
        V7_FUZZ_CHECK(sound->nBits == 8 || sound->nBits == 16);
        V7_FUZZ_CHECK(sound->samples.size() <= v7::platform::kMaxWavSamples);
        V7_FUZZ_CHECK(
            sound->samples.size() % static_cast<size_t>(sound->nChannels * sound->nBits / 8) == 0);
    }
    return 0;
}
