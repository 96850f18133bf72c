/*
 * Loads a small WAV file into memory and plays it through ALSA on a thread of the player's own.
 * Load checks and parses the file, PlayAsync starts the thread, and Stop raises a flag that Play
 * polls, then joins. Load and PlayAsync both stop the running sound first, because Play reads
 * m_sound without a lock. In fake mode PlayAsync only counts plays per path, in a table shared by
 * all players.
 */
#include "platform/sound/sound_player.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/core/log.h"
#include "platform/sound/sound_library_messages.h"

namespace v7::platform {
namespace {

// Each byte goes through uint8_t because a signed char would spread its sign bit over the higher
// bytes. The bytes 44 AC 00 00 (hex) give 44100. The caller makes sure that four bytes are there.
uint32_t Le32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t Le16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

std::atomic<bool> g_bFake{false};
std::mutex g_fakeLock;
std::map<std::string, int> g_fakePlays;

// The period of one write, in frames: how long a stop may wait.
constexpr snd_pcm_uframes_t kChunkFrames = 1024;

}  // namespace

// Walks the chunks after the 12-byte header until the first data chunk, skipping unknown ones.
// With a 16-byte "fmt " chunk at 12, its body starts at 20, the next chunk at 36 and that one's
// body at 44.
std::optional<WavSound> ParseWav(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return std::nullopt;
    WavSound sound;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        const uint64_t size = Le32(bytes, at + 4);
        const size_t body = at + 8;
        // The loop condition keeps `body` within the input, so this subtraction cannot wrap;
        // adding `size` to `body` instead could, where size_t has 32 bits.
        if (size > bytes.size() - body) {
            // A data chunk cut short (a file still being written) keeps what is there.
            if (id != "data") return std::nullopt;
        }
        const size_t length = static_cast<size_t>(std::min<uint64_t>(size, bytes.size() - body));
        if (id == "fmt ") {
            if (length < 16) return std::nullopt;
            const uint16_t format = Le16(bytes, body);
            sound.nChannels = Le16(bytes, body + 2);
            sound.nRate = static_cast<int>(Le32(bytes, body + 4));
            sound.nBits = Le16(bytes, body + 14);
            // Only uncompressed PCM (format 1) in mono or stereo with 8 or 16 bits passes. Play
            // relies on this: it picks between two sample formats and divides by the frame size.
            if (format != 1 || sound.nChannels < 1 || sound.nChannels > 2 || sound.nRate < 1000 ||
                sound.nRate > 192000 || (sound.nBits != 8 && sound.nBits != 16))
                return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            // The frame size comes from the format, so a data chunk ahead of "fmt " is refused.
            if (!haveFormat || length > kMaxWavSamples) return std::nullopt;
            const size_t frame = static_cast<size_t>(sound.nChannels * sound.nBits / 8);
            // Cuts a partial frame off the end: 16-bit stereo has 4 bytes a frame, so 1003 bytes
            // become 1000.
            const size_t whole = length - length % frame;
            sound.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(body + whole));
            return sound;
        }
        // Chunks are padded to an even size.
        at = body + length + (length & 1);
    }
    return std::nullopt;
}

SoundPlayer::~SoundPlayer() { Stop(); }

bool SoundPlayer::Load(const std::string& path) {
    // The playing thread holds a reference into m_sound, so it must have ended before the reset
    // below.
    Stop();
    m_path = path;
    m_sound.reset();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes;
    char buffer[65536];
    // The last, shorter read fails but still delivers bytes, which is why gcount is asked as well.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        // Bounds the memory a huge file can take; the extra 65536 bytes leave room for headers and
        // other chunks. m_sound is still empty on this return.
        if (bytes.size() > kMaxWavSamples + 65536) return false;
    }
    m_sound = ParseWav(bytes);
    return m_sound.has_value();
}

void SoundPlayer::Stop() {
    m_bStop = true;
    // A thread whose sound ended by itself stays joinable until this join, and assigning a new
    // std::thread over a joinable one would terminate the program. The flag is lowered only
    // afterwards, so the old thread cannot miss it and the next one does not start stopped.
    if (m_thread.joinable()) m_thread.join();
    m_bStop = false;
}

void SoundPlayer::PlayAsync() {
    if (!m_sound) return;
    // Comes after the check for a loaded sound, so a file that failed to load is not counted in
    // fake mode either.
    if (g_bFake) {
        std::lock_guard<std::mutex> lock(g_fakeLock);
        ++g_fakePlays[m_path];
        return;
    }
    Stop();
    m_thread = std::thread([this] { Play(); });
}

void SoundPlayer::Play() {
    snd_pcm_t* pcm = nullptr;
    QuietSoundLibraries();
    // Opened without waiting for a device another program holds.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        static std::once_flag told;
        std::call_once(told, [] {
            V7_LOG_WARN("sound", "no ALSA device answers; notification sounds are not played");
        });
        return;
    }
    const WavSound& sound = *m_sound;
    const snd_pcm_format_t format = sound.nBits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // The 1 lets ALSA resample when the device lacks this rate; 200000 is the wanted latency in
    // microseconds, 0.2 s.
    if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED,
                           static_cast<unsigned>(sound.nChannels),
                           static_cast<unsigned>(sound.nRate), 1, 200000) < 0) {
        snd_pcm_close(pcm);
        return;
    }
    const size_t frameBytes = static_cast<size_t>(sound.nChannels * sound.nBits / 8);
    const size_t frames = sound.samples.size() / frameBytes;
    size_t done = 0;
    int idleRounds = 0;
    while (done < frames && !m_bStop) {
        const snd_pcm_uframes_t count = std::min<snd_pcm_uframes_t>(kChunkFrames, frames - done);
        const snd_pcm_sframes_t written =
            snd_pcm_writei(pcm, sound.samples.data() + done * frameBytes, count);
        if (written == -EAGAIN) {
            // The device's buffer is full: wait for room, a stop looks in every 50 ms.
            snd_pcm_wait(pcm, 50);
            // A device that never takes anything (a stalled server) ends the sound.
            if (++idleRounds > 100) break;
            continue;
        }
        if (written < 0) {
            // Recovers from an underrun or a suspend. `done` has not moved, so the same frames are
            // offered again; an error that cannot be recovered ends the sound.
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) break;
            continue;
        }
        idleRounds = 0;
        // A write may take fewer frames than offered, so progress follows what the device
        // accepted.
        done += static_cast<size_t>(written);
    }
    if (m_bStop) {
        snd_pcm_drop(pcm);
    } else {
        // Let the end of the sound play out, still answering a stop.
        snd_pcm_sframes_t delay = 0;
        // Waits for the queued frames at most 150 times 20 ms, about 3 s, so a device whose delay
        // never falls cannot hold the thread.
        for (int i = 0; i < 150 && !m_bStop && snd_pcm_delay(pcm, &delay) == 0 && delay > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        snd_pcm_drop(pcm);
    }
    snd_pcm_close(pcm);
}

// Affects later PlayAsync calls only; a sound that is already playing goes on.
void UseFakeSound(bool on) { g_bFake = on; }
bool IsFakeSound() { return g_bFake; }

int FakeSoundPlays(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_fakeLock);
    // An empty path asks for the total: two plays of one file and one of another give 3.
    if (!path.empty()) {
        const auto found = g_fakePlays.find(path);
        return found == g_fakePlays.end() ? 0 : found->second;
    }
    int total = 0;
    for (const auto& entry : g_fakePlays) total += entry.second;
    return total;
}

void ResetFakeSound() {
    std::lock_guard<std::mutex> lock(g_fakeLock);
    // Clears the counts but leaves fake mode as it is.
    g_fakePlays.clear();
}

}  // namespace v7::platform
