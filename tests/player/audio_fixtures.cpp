/*
 * Makes tone recordings and reference samples with the ffmpeg tool, and gives the audio tests an
 * output that keeps samples in memory. A write to that output first passes a gate, which a test
 * can hold, open for a number of writes or release, and then appends its samples. The gate and the
 * samples have separate mutexes, so what has arrived can be read while a writer waits.
 */
#include "audio_fixtures.h"

#include <chrono>
#include <cstring>
#include <map>
#include <sstream>

#include "media_tools.h"
#include "playback/mp4_file_iterator.h"
#include "fake_playback_clock.h"

namespace player_audio_test {

std::string MakeToneMp4(int rate, int channels, double seconds, int hz) {
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    std::ostringstream name;
    name << "tone_" << hz << "_" << rate << "_" << channels << "_" << seconds;
    // Held while ffmpeg runs, so that two threads asking for the same tone do not both write its
    // file.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = made.find(name.str());
    if (found != made.end()) return found->second;
    const std::string path = v7test::TempPath(name.str() + ".mp4");
    std::ostringstream length;
    length << seconds;
    const bool ok = v7test::RunTool(
        {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
         "sine=frequency=" + std::to_string(hz) + ":sample_rate=" + std::to_string(rate), "-t",
         length.str(), "-c:a", "aac", "-ar", std::to_string(rate), "-ac", std::to_string(channels),
         path});
    // A failure is kept too, as an empty path: later calls with the same arguments return it
    // without another try.
    made[name.str()] = ok ? path : std::string();
    return made[name.str()];
}

std::vector<int16_t> FfmpegPcm(const std::string& path) {
    const std::string out = v7test::TempPath("ffmpeg_pcm.raw");
    if (!v7test::RunTool({"ffmpeg", "-v", "error", "-y", "-i", path, "-f", "s16le", out}))
        return {};
    const v7test::Bytes bytes = v7test::ReadBytes(out);
    return v7test::ToSamples(bytes);
}

size_t QueueTrack(MP4FileContext* file, AVPacketQueue* queue) {
    // Declared before the iterator, which is given its address, so that it is destroyed after it.
    FakePlaybackClock clock;
    AudioIterator iterator(file, queue, &clock);
    size_t count = 0;
    while (iterator.HasMore()) {
        (void)iterator.GetNextSample();
        ++count;
    }
    return count;
}

bool RecordingOutput::Init(int sampleRate, int channels, int periodMs, int sampleType, bool, int) {
    m_nRate = sampleRate;
    m_nChannels = channels;
    m_nPeriod = periodMs;
    m_nSampleType = sampleType;
    return true;
}

void RecordingOutput::HoldWrites() {
    std::lock_guard<std::mutex> lock(m_gateMutex);
    m_bHeld = true;
}

void RecordingOutput::PermitWrites(int count) {
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        // Permits add up and stay until held writes use them: two given before HoldWrites let the
        // next two held writes through.
        m_nPermits += count;
    }
    m_gateChanged.notify_all();
}

void RecordingOutput::ReleaseWrites() {
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_bHeld = false;
    }
    m_gateChanged.notify_all();
}

void RecordingOutput::WaitForPermit() {
    std::unique_lock<std::mutex> lock(m_gateMutex);
    // Bounded, so that a test that fails before it lets go does not leave the thread blocked.
    m_gateChanged.wait_for(lock, std::chrono::seconds(30),
                           [this] { return !m_bHeld || m_nPermits > 0; });
    // After a timeout there is no permit to take, so the count stays at zero and the write goes
    // ahead.
    if (m_bHeld && m_nPermits > 0) --m_nPermits;
}

void RecordingOutput::Write(const uint8_t* data, int length) {
    if (!data || length <= 0) return;
    WaitForPermit();
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t at = m_samples.size();
    // Whole samples only: 5 bytes add 2 samples and the last byte is dropped.
    m_samples.resize(at + size_t(length) / 2);
    std::memcpy(m_samples.data() + at, data, size_t(length) / 2 * 2);
}

// Never refuses for lack of room, but waits at the gate as Write does.
bool RecordingOutput::WriteIfRoom(const uint8_t* data, int length) {
    Write(data, length);
    return true;
}

std::vector<int16_t> RecordingOutput::Samples() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_samples;
}

size_t RecordingOutput::WrittenBytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_samples.size() * 2;
}

}  // namespace player_audio_test
