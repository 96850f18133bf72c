// Test mode: the test sound from a raw file or the loopback of captured frames,
// played by the playback fill instead of the mixer.

#include <cstring>
#include <fstream>
#include <new>

#include "media/audio/vel_audio_session.h"
#include "platform/core/log.h"

void CVelAudioSession::SetTestMode(bool on) {
    if (m_bTestMode.exchange(on) == on) return;
    m_nMicTestStart = 0;
    {
        std::lock_guard<std::mutex> lock(m_lockC);
        m_micTest.SetEnabled(on);
        m_micTest.Reset();
    }
    if (on) {
        m_bMicTestDone = false;
        m_fGain = 10.0f;
        m_fGainDefault = 10.0f;
        return;
    }
    m_bMicTestDone = true;
    std::lock_guard<std::mutex> lock(m_lockA);
    if (!m_bTestSoundActive) return;
    m_bTestSoundActive = false;
    if (m_bTestSoundFromFile) {
        CloseTestSound();
        if (m_pOutputTestEvent) m_pOutputTestEvent->OnTestSoundEnd(true);
    } else {
        m_loopbackFrames.clear();
    }
}

void CVelAudioSession::CloseTestSound() {
    m_testFrames.clear();
    m_nTestFrameCursor = 0;
}

// Reads the whole file, cut into frames of the session's bytes per frame (a
// trailing partial frame is left out), into `frames`.
bool CVelAudioSession::LoadTestSound(const char* path,
                                     std::vector<std::vector<uint8_t>>* frames) const {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        V7_LOG_ERROR("audio session", "cannot open the test sound %s", path);
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kMaxTestSoundBytes) {
        V7_LOG_ERROR("audio session", "the test sound %s is too large", path);
        return false;
    }
    file.seekg(0);
    const size_t frameBytes = size_t(m_nBytesPerFrame);
    try {
        frames->assign(size_t(size) / frameBytes, std::vector<uint8_t>(frameBytes));
    } catch (const std::bad_alloc&) {
        V7_LOG_ERROR("audio session", "no memory for the test sound %s", path);
        return false;
    }
    for (std::vector<uint8_t>& frame : *frames) {
        if (!file.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frameBytes))) {
            V7_LOG_ERROR("audio session", "cannot read the test sound %s", path);
            return false;
        }
    }
    return true;
}

// The file is read before lock A is taken, so the playback tick never waits for
// the disk.
bool CVelAudioSession::PlayTestSound(const char* path) {
    std::vector<std::vector<uint8_t>> frames;
    const bool loaded = path && LoadTestSound(path, &frames);
    std::lock_guard<std::mutex> lock(m_lockA);
    if (m_bTestSoundActive) return false;
    if (m_bTestSoundFromFile) {
        CloseTestSound();
    } else {
        m_loopbackFrames.clear();
    }
    if (!path) {
        m_bTestSoundFromFile = false;
        m_bTestSoundActive = true;
        return true;
    }
    if (!loaded) return false;
    m_bTestSoundFromFile = true;
    m_testFrames = std::move(frames);
    m_nTestFrameCursor = 0;
    m_bTestSoundActive = true;
    return true;
}

bool CVelAudioSession::StopTestSound() {
    std::lock_guard<std::mutex> lock(m_lockA);
    if (!m_bTestSoundActive) return false;
    m_bTestSoundActive = false;
    if (m_pOutputTestEvent) m_pOutputTestEvent->OnTestSoundEnd(true);
    return true;
}

bool CVelAudioSession::IsTestSoundActive() {
    std::lock_guard<std::mutex> lock(m_lockA);
    return m_bTestSoundActive;
}

void CVelAudioSession::KeepLoopbackFrame(const uint8_t* frame, int bytes) {
    if (!frame || bytes <= 0) return;
    std::lock_guard<std::mutex> lock(m_lockA);
    if (!m_bTestSoundActive || m_bTestSoundFromFile) return;
    try {
        while (m_loopbackFrames.size() >= kMaxLoopbackFrames) m_loopbackFrames.pop_front();
        m_loopbackFrames.emplace_back(frame, frame + bytes);
    } catch (const std::bad_alloc&) {
        // The frame is not kept: the loopback plays silence in its place.
        V7_LOG_WARN("audio", "no memory for a loopback frame of %d bytes", bytes);
    }
}

int CVelAudioSession::FillTestFrame(uint8_t* frame, int bytes, int* level) {
    *level = -1;
    std::lock_guard<std::mutex> lock(m_lockA);
    std::memset(frame, 0, size_t(bytes));
    if (!m_bTestSoundActive) return bytes;
    const std::vector<uint8_t>* source = nullptr;
    std::vector<uint8_t> loopback;
    if (m_bTestSoundFromFile) {
        if (m_testFrames.empty()) return bytes;  // nothing to play, and no end either
        if (m_nTestFrameCursor >= int(m_testFrames.size())) {
            m_nTestFrameCursor = 0;
            m_bTestSoundActive = false;
            if (m_pOutputTestEvent) m_pOutputTestEvent->OnTestSoundEnd(true);
            return 0;
        }
        source = &m_testFrames[size_t(m_nTestFrameCursor++)];
    } else {
        if (m_loopbackFrames.empty()) return bytes;
        loopback = std::move(m_loopbackFrames.front());
        m_loopbackFrames.pop_front();
        source = &loopback;
    }
    // A frame of the session's size into the device's: the smaller of the two is
    // copied, and the rest stays silence.
    const size_t copied = std::min(source->size(), size_t(bytes)) & ~size_t(1);
    std::memcpy(frame, source->data(), copied);
    *level = AverageMagnitude(reinterpret_cast<const int16_t*>(source->data()), int(copied / 2));
    return bytes;
}
