#include "fake_audio_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace v7test {

std::vector<FakeDeviceOpen> FakeDeviceLog::Opens() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_opens;
}

void FakeDeviceLog::AddOpen(const FakeDeviceOpen& open) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_opens.push_back(open);
}

FakeWinAudio::FakeWinAudio(std::shared_ptr<FakeDeviceLog> log) : m_pLog(std::move(log)) {}

FakeWinAudio::~FakeWinAudio() {
    StopTicking();
    m_pLog->destroyed = true;
}

bool FakeWinAudio::Enumerate(const std::vector<AudioDeviceInfo>& devices, short* count,
                             AudioDeviceInfo* records) {
    if (!count) return false;
    if (records) {
        const size_t given = *count > 0 ? size_t(*count) : 0;
        std::copy_n(devices.begin(), std::min(given, devices.size()), records);
    }
    *count = short(std::min<size_t>(devices.size(), 100));
    return true;
}

bool FakeWinAudio::GetCaptureDevices(short* count, AudioDeviceInfo* records) {
    return Enumerate(captureDevices, count, records);
}

bool FakeWinAudio::GetPlaybackDevices(short* count, AudioDeviceInfo* records) {
    return Enumerate(playbackDevices, count, records);
}

bool FakeWinAudio::Open(const char* captureId, const char* playbackId, int rate, int frameMs,
                        bool useCapture, bool usePlayback) {
    FakeDeviceOpen open;
    open.captureGiven = captureId != nullptr;
    open.playbackGiven = playbackId != nullptr;
    open.captureId = captureId ? captureId : "";
    open.playbackId = playbackId ? playbackId : "";
    open.rate = rate;
    open.frameMs = frameMs;
    open.useCapture = useCapture;
    open.usePlayback = usePlayback;
    open.legacyMode = IsLegacyMode();
    m_pLog->AddOpen(open);
    if (!openResult) return false;
    m_nFrameBytes = IsLegacyMode() ? 1024 * 2 : rate / 1000 * frameMs * 2;
    m_bOpen = true;
    return true;
}

bool FakeWinAudio::Close() {
    Stop();
    m_bOpen = false;
    return true;
}

bool FakeWinAudio::Start() {
    ++m_pLog->starts;
    if (throwOnStart) throw std::runtime_error("the fake device was told to fail");
    if (!startResult || !m_bOpen) return false;
    if (tickThread && !m_ticker.joinable()) {
        m_bTicking = true;
        m_ticker = std::thread([this] {
            Samples frame(size_t(m_nFrameBytes / 2));
            for (long n = 0; m_bTicking; ++n) {
                OnPlaybackTick();
                if (captureTicks) {
                    for (size_t i = 0; i < frame.size(); ++i) {
                        const double t = double(n * long(frame.size()) + long(i)) / 16000.0;
                        frame[i] = int16_t(6000 * std::sin(2 * M_PI * 440 * t));
                    }
                    Capture(frame);
                }
                std::this_thread::yield();
            }
        });
    }
    return true;
}

void FakeWinAudio::StopTicking() {
    m_bTicking = false;
    if (m_ticker.joinable()) m_ticker.join();
}

bool FakeWinAudio::Stop() {
    ++m_pLog->stops;
    StopTicking();
    return true;
}

bool FakeWinAudio::Reopen(const char* captureId, const char* playbackId) {
    return Close() && Open(captureId, playbackId, 16000, 20, true, true) && Start();
}

bool FakeWinAudio::OnPlaybackTick() {
    Tick();
    return true;
}

Bytes FakeWinAudio::Tick(int* result) {
    Bytes frame(size_t(m_nFrameBytes), 0xEE);  // not silence, so that a fill that skips bytes shows
    const int filled = PlaybackFrameFromSession(frame.data(), m_nFrameBytes);
    ++m_pLog->ticks;
    if (result) *result = filled;
    return frame;
}

Samples FakeWinAudio::Capture(Samples frame) {
    CaptureFrameToSession(reinterpret_cast<uint8_t*>(frame.data()), int(frame.size() * 2));
    ++m_pLog->captures;
    return frame;
}

bool FakeWinAudio::StopCapture() {
    ++m_pLog->stopCaptures;
    return true;
}

bool FakeWinAudio::StopPlayback() {
    ++m_pLog->stopPlaybacks;
    return true;
}

bool FakeWinAudio::SetEchoCancel(bool on) {
    ++m_pLog->echoCancelCalls;
    m_pLog->echoCancel = on;
    return true;
}

bool FakeWinAudio::SetAutoGain(bool on) {
    ++m_pLog->autoGainCalls;
    m_pLog->autoGain = on;
    return true;
}

FakeDeviceMaker::FakeDeviceMaker(std::function<void(FakeWinAudio&)> setup)
    : m_setup(std::move(setup)) {
    SetWinAudioDeviceMaker([this]() -> IVelWinAudio* {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_bGives) return nullptr;
        m_logs.push_back(std::make_shared<FakeDeviceLog>());
        auto* device = new FakeWinAudio(m_logs.back());
        if (m_setup) m_setup(*device);
        m_pLast = device;
        return device;
    });
}

FakeDeviceMaker::~FakeDeviceMaker() { SetWinAudioDeviceMaker({}); }

FakeWinAudio* FakeDeviceMaker::Last() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pLast;
}

std::shared_ptr<FakeDeviceLog> FakeDeviceMaker::LastLog() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_logs.empty() ? nullptr : m_logs.back();
}

int FakeDeviceMaker::Made() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_logs.size());
}

void FakeDeviceMaker::SetGives(bool gives) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bGives = gives;
}

AudioDeviceInfo DeviceRecord(const std::string& id, const std::string& description,
                             bool isDefault) {
    AudioDeviceInfo record;
    std::strncpy(record.id, id.c_str(), sizeof(record.id) - 1);
    std::strncpy(record.description, description.c_str(), sizeof(record.description) - 1);
    record.isDefault = isDefault ? 1 : 0;
    return record;
}

}  // namespace v7test
