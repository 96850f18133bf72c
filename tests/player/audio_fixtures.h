#pragma once
// What the player's sound tests share: sound-only MP4 files of a sine that ffmpeg makes
// in the test, ffmpeg's own decoding of them, a track's packets queued as the extraction
// thread queues them, and a sound output that only records what it is given.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "playback/av_packet_queue.h"
#include "playback/mp4_file_context.h"
#include "playback/vel_audio_play.h"

namespace player_audio_test {

// An MP4 with one AAC track: a sine of `hz` at ffmpeg's default level (an eighth of full
// scale), `seconds` long; made once per set of arguments, empty when ffmpeg failed.
std::string MakeToneMp4(int rate, int channels, double seconds, int hz = 1000);

// ffmpeg's decoding of the file: interleaved 16-bit samples at the file's rate and channels.
std::vector<int16_t> FfmpegPcm(const std::string& path);

// Every packet of the file's sound track, then the end of the track, as the extraction
// thread queues them. The packet count.
size_t QueueTrack(MP4FileContext* file, AVPacketQueue* queue);

// An output without a device: it takes every write and counts what it was given. Held, a
// write waits for a permit, so that a test paces the thread that plays into it by what it
// did rather than by the machine's speed.
class RecordingOutput : public IVelAudioPlayInterface {
public:
    void HoldWrites();
    void PermitWrites(int count);
    // Every write from now on goes through at once.
    void ReleaseWrites();

    bool Init(int sampleRate, int channels, int periodMs, int sampleType, bool, int) override;
    void Uninit() override {}
    bool Start() override { return m_bStarted = true; }
    bool Stop() override { return !(m_bStarted = false); }
    bool IsActive() override { return m_bStarted; }
    void Write(const uint8_t* data, int length) override;
    bool WriteIfRoom(const uint8_t* data, int length) override;
    int GetTotal() override { return 0; }
    bool Pause() override { return m_bPaused = true; }
    bool Resume() override { return !(m_bPaused = false); }
    bool IsPaused() override { return m_bPaused; }
    int GetBufferedBytes() override { return 0; }

    std::vector<int16_t> Samples() const;
    size_t WrittenBytes() const;
    std::atomic<int> m_nRate{0}, m_nChannels{0}, m_nPeriod{0}, m_nSampleType{-1};

private:
    void WaitForPermit();

    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bPaused{false};
    mutable std::mutex m_mutex;  // guards m_samples
    std::vector<int16_t> m_samples;
    std::mutex m_gateMutex;  // guards the two below
    std::condition_variable m_gateChanged;
    bool m_bHeld = false;
    int m_nPermits = 0;
};

// What a thread gets in place of its output: it forwards to a recording output that the
// test keeps, so that the record outlives the thread's release of its output.
class ForwardingOutput : public IVelAudioPlayInterface {
public:
    explicit ForwardingOutput(std::shared_ptr<IVelAudioPlayInterface> target)
        : m_target(std::move(target)) {}
    bool Init(int a, int b, int c, int d, bool e, int f) override {
        return m_target->Init(a, b, c, d, e, f);
    }
    void Uninit() override { m_target->Uninit(); }
    bool Start() override { return m_target->Start(); }
    bool Stop() override { return m_target->Stop(); }
    bool IsActive() override { return m_target->IsActive(); }
    void Write(const uint8_t* data, int length) override { m_target->Write(data, length); }
    bool WriteIfRoom(const uint8_t* data, int length) override {
        return m_target->WriteIfRoom(data, length);
    }
    int GetTotal() override { return m_target->GetTotal(); }
    bool Pause() override { return m_target->Pause(); }
    bool Resume() override { return m_target->Resume(); }
    bool IsPaused() override { return m_target->IsPaused(); }
    int GetBufferedBytes() override { return m_target->GetBufferedBytes(); }

private:
    std::shared_ptr<IVelAudioPlayInterface> m_target;
};

}  // namespace player_audio_test
