#pragma once
// Short notification sounds: a WAV file (PCM, 8 or 16 bits, mono or stereo)
// read once and played on a thread of its own, so that the caller never
// waits on the sound device. A process-wide counting fake stands in for the
// device in tests and on machines without sound.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace v7::platform {

struct WavSound {
    int nChannels = 0;
    int nRate = 0;
    int nBits = 0;                 // 8 or 16
    std::vector<uint8_t> samples;  // interleaved, as in the file
};

// The largest sample data a notification sound may hold.
constexpr size_t kMaxWavSamples = 8u << 20;

// The PCM sound of a WAV file's bytes; nothing for any other file, a format
// this layer cannot play, or sample data above kMaxWavSamples.
std::optional<WavSound> ParseWav(std::string_view bytes);

class SoundPlayer {
public:
    SoundPlayer() = default;
    // Stops a sound that is still playing and waits for its thread.
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Reads the file; false (and silent from then on) when it is missing or
    // not a sound this layer plays.
    bool Load(const std::string& path);
    [[nodiscard]] bool IsLoaded() const { return m_sound.has_value(); }
    [[nodiscard]] const std::string& GetPath() const { return m_path; }
    // Returns at once. A sound of this player still playing is cut off first.
    // Nothing without a loaded sound.
    void PlayAsync();
    // Cuts the sound off and waits for its thread (within the device's period).
    void Stop();

private:
    void Play();

    std::string m_path;
    std::optional<WavSound> m_sound;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
};

// The counting fake: while it is on, PlayAsync counts instead of playing.
void UseFakeSound(bool on);
[[nodiscard]] bool IsFakeSound();
// How often the fake was asked to play the file (by its path); every file
// for an empty path.
[[nodiscard]] int FakeSoundPlays(const std::string& path = {});
void ResetFakeSound();

}  // namespace v7::platform
