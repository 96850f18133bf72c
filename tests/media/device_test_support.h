#pragma once
// What the device layer's tests share: a frame sink that records captured
// frames and plays given samples, waits on conditions, and a private PulseAudio
// server with a null sink.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio_signal.h"
#include "media/device/audio_device.h"
#include "wait_until.h"

namespace v7test {

// Takes a device's frames in place of a session: keeps every captured frame and
// plays `toPlay` (then silence), keeping what it gave.
class FrameRecorder final : public IAudioFrameSink {
public:
    explicit FrameRecorder(Samples toPlay = {}) : m_toPlay(std::move(toPlay)) {}

    void OnCaptureFrame(uint8_t* frame, int bytes) override;
    int OnPlaybackFrame(uint8_t* frame, int bytes) override;

    size_t CapturedFrames() const;
    size_t PlayedFrames() const;
    std::vector<Bytes> Captured() const;
    Samples CapturedSamples() const;
    Bytes Played() const;
    // Steady-clock times of the first captured frame above `dbfs`, and of the
    // played frame that holds sample `index` of `toPlay` (none yet: the epoch).
    std::chrono::steady_clock::time_point PlayedAt(size_t index) const;
    std::chrono::steady_clock::time_point FirstCapturedAbove(double dbfs) const;

private:
    mutable std::mutex m_lock;
    Samples m_toPlay;
    size_t m_nPlayCursor = 0;
    size_t m_frameSamples = 1;  // of the frames played
    std::vector<Bytes> m_captured;
    std::vector<std::chrono::steady_clock::time_point> m_capturedAt;
    Bytes m_played;
    std::vector<std::chrono::steady_clock::time_point> m_playedAt;  // one per frame played
};

// A PulseAudio server of this test program's own: a private runtime folder, a
// socket in it, and one null sink "v7null" ("V7 Null Sink") as the default.
// PULSE_SERVER points at it while it lives.
class PulseTestServer {
public:
    PulseTestServer();
    ~PulseTestServer();
    bool Running() const { return m_pid > 0 && m_bReady; }
    const std::string& Error() const { return m_error; }
    // pactl against this server; its output, or false.
    bool Pactl(const std::vector<std::string>& args, std::string* out = nullptr) const;
    // How many times so far a playback stream ran dry inside the server: its data came
    // late, so the sink played silence in its place. The server's own word for what a
    // client may never hear of (its underflow notice can cross a write).
    int Underruns() const;

private:
    std::string m_dir;
    std::string m_socket;
    pid_t m_pid = -1;
    bool m_bReady = false;
    std::string m_error;
};

// parecord on the null sink's monitor of the PulseTestServer, at a rate and a channel
// count, into a file of the test program's own.
class MonitorRecording {
public:
    MonitorRecording(int rate, int channels);
    ~MonitorRecording() { (void)Finish(); }
    bool Started() const { return m_pid > 0; }
    // The frames recorded so far.
    long Frames() const;
    // Waits until `frames` more frames than now have been recorded.
    bool WaitFrames(long frames) const;
    // Ends the recording: its first channel.
    std::vector<int16_t> Finish();

private:
    static inline int s_count = 0;
    [[maybe_unused]] int m_nRate;
    int m_nChannels;
    std::string m_path, m_error;
    pid_t m_pid = -1;
};

}  // namespace v7test
