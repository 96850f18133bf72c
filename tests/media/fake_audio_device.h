#pragma once
// A device layer for the audio session's tests: it records what the session asks
// of it (Open with its values, Start, Stop, the echo and gain switches), answers
// enumerations from lists the test gives, and plays as the 20 ms playback tick
// would when the test calls Tick, or, when asked, on a thread of its own that
// ticks as fast as it can from Start to Stop.
//
// FakeDeviceMaker installs it as what CreateWinAudioDevice makes for as long as
// the maker lives. A device belongs to the session that asked for it; what it
// recorded lives on in its log, which the maker keeps.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio_signal.h"
#include "media/device/audio_device.h"

namespace v7test {

struct FakeDeviceOpen {
    bool captureGiven = false;
    bool playbackGiven = false;
    std::string captureId;
    std::string playbackId;
    int rate = 0;
    int frameMs = 0;
    bool useCapture = false;
    bool usePlayback = false;
    bool legacyMode = false;
};

// Everything one device was asked; safe to read from any thread.
class FakeDeviceLog {
public:
    std::vector<FakeDeviceOpen> Opens() const;
    void AddOpen(const FakeDeviceOpen& open);

    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::atomic<int> stopCaptures{0};
    std::atomic<int> stopPlaybacks{0};
    std::atomic<int> echoCancelCalls{0};
    std::atomic<bool> echoCancel{false};
    std::atomic<int> autoGainCalls{0};
    std::atomic<bool> autoGain{true};
    std::atomic<long> ticks{0};     // playback frames asked of the session
    std::atomic<long> captures{0};  // captured frames handed to it
    std::atomic<bool> destroyed{false};

private:
    mutable std::mutex m_lock;
    std::vector<FakeDeviceOpen> m_opens;
};

class FakeWinAudio final : public IVelWinAudio {
public:
    explicit FakeWinAudio(std::shared_ptr<FakeDeviceLog> log);
    ~FakeWinAudio() override;

    bool GetCaptureDevices(short* count, AudioDeviceInfo* records) override;
    bool GetPlaybackDevices(short* count, AudioDeviceInfo* records) override;
    bool Open(const char* captureId, const char* playbackId, int rate, int frameMs, bool useCapture,
              bool usePlayback) override;
    bool Close() override;
    bool Start() override;
    bool Stop() override;
    bool Reopen(const char* captureId, const char* playbackId) override;
    bool OnCaptureTick() override { return true; }
    bool OnPlaybackTick() override;
    bool StopCapture() override;
    bool StopPlayback() override;
    bool SetEchoCancel(bool on) override;
    bool SetAutoGain(bool on) override;
    bool IsEchoCancel() override { return m_pLog->echoCancel; }
    bool IsAutoGain() override { return m_pLog->autoGain; }

    // One playback frame of the size opened (640 bytes at 16000 Hz and 20 ms),
    // asked of the session as the tick does; `result` gets FillPlaybackFrame's result.
    Bytes Tick(int* result = nullptr);
    // One captured frame handed to the session as the capture tick does; the
    // frame as the capture chain left it.
    Samples Capture(Samples frame);
    int FrameBytes() const { return m_nFrameBytes; }

    // What the test sets before the session uses the device.
    std::vector<AudioDeviceInfo> captureDevices;
    std::vector<AudioDeviceInfo> playbackDevices;
    bool openResult = true;
    bool startResult = true;
    bool throwOnStart = false;
    bool tickThread = false;  // Start runs ticks on a thread of its own until Stop
    // With the tick thread: each of its turns also hands a captured frame of a
    // 440 Hz tone at -15 dBFS to the session, as the capture tick does.
    bool captureTicks = false;

private:
    bool Enumerate(const std::vector<AudioDeviceInfo>& devices, short* count,
                   AudioDeviceInfo* records);
    void StopTicking();

    std::shared_ptr<FakeDeviceLog> m_pLog;
    int m_nFrameBytes = 640;
    bool m_bOpen = false;
    std::atomic<bool> m_bTicking{false};
    std::thread m_ticker;
};

// Installs FakeWinAudio as the devices of new sessions while it lives.
class FakeDeviceMaker {
public:
    // `setup` prepares each new device before the session gets it.
    explicit FakeDeviceMaker(std::function<void(FakeWinAudio&)> setup = {});
    ~FakeDeviceMaker();
    FakeDeviceMaker(const FakeDeviceMaker&) = delete;
    FakeDeviceMaker& operator=(const FakeDeviceMaker&) = delete;

    // The last device made: valid while its session lives.
    FakeWinAudio* Last() const;
    // The log of the last device made, valid for as long as the maker lives.
    std::shared_ptr<FakeDeviceLog> LastLog() const;
    int Made() const;
    // False: the maker gives no device.
    void SetGives(bool gives);

private:
    std::function<void(FakeWinAudio&)> m_setup;
    mutable std::mutex m_lock;
    bool m_bGives = true;
    FakeWinAudio* m_pLast = nullptr;
    std::vector<std::shared_ptr<FakeDeviceLog>> m_logs;
};

// A device record with these texts.
AudioDeviceInfo DeviceRecord(const std::string& id, const std::string& description,
                             bool isDefault = false);

}  // namespace v7test
