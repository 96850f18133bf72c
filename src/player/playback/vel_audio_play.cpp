#include "playback/vel_audio_play.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/core/log.h"
#include "platform/sound/sound_library_messages.h"

namespace {

double SteadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// PortAudio's own set-up, device list and stream opening are not safe from two threads
// at once; two play threads may start their outputs together.
std::mutex& PortAudioLock() {
    static std::mutex lock;
    return lock;
}

// Once a run: the sound libraries' own complaints are silenced in favour of this line.
void TellNoDevice() {
    static std::once_flag told;
    std::call_once(told,
                   [] { V7_LOG_WARN("player", "no sound device answers; playing without sound"); });
}

}  // namespace

CVelAudioPlay::~CVelAudioPlay() { Uninit(); }

bool CVelAudioPlay::Init(int sampleRate, int channels, int periodMs, int sampleType,
                         bool explicitFrames, int frames) {
    if (m_bSetUp) return false;
    // The mix and the callback handle 16-bit samples only: any other type would announce
    // a format that the callback never writes.
    if (sampleType != kSigned16) return false;
    // A decoder that never learnt its stream gives no rate or channels: nothing to play.
    if (sampleRate <= 0 || channels <= 0 || periodMs <= 0) return false;
    const int perBuffer =
        explicitFrames ? frames
                       : static_cast<int>(static_cast<long long>(sampleRate) * periodMs / 1000);
    // At most a second of sound per callback; the mix buffer is sized from it.
    if (perBuffer <= 0 || perBuffer > sampleRate || channels > 8) return false;
    m_nSampleRate = sampleRate;
    m_nChannels = channels;
    m_nPeriod = periodMs;
    m_nSampleType = sampleType;
    m_bExplicitFrames = explicitFrames;
    m_nFramesPerBuffer = perBuffer;
    m_bPaused = false;
    m_nMixSamples = channels * perBuffer;
    m_pMix.reset(new (std::nothrow) int16_t[m_nMixSamples]());
    if (!m_pMix) {
        m_nMixSamples = 0;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(PortAudioLock());
        v7::platform::QuietSoundLibraries();
        m_bInitialised = Pa_Initialize() == paNoError;
    }
    m_bSetUp = true;
    return true;
}

void CVelAudioPlay::Uninit() {
    std::lock_guard<std::mutex> lock(PortAudioLock());
    if (m_pStream) {
        Pa_AbortStream(m_pStream);
        Pa_CloseStream(m_pStream);
        m_pStream = nullptr;
    }
    if (m_bInitialised) {
        m_ring.Clear();
        m_bInitialised = false;
        Pa_Terminate();
    }
    m_pMix.reset();
    m_nMixSamples = 0;
    m_bSetUp = false;
}

bool CVelAudioPlay::Start() {
    if (IsActive()) return false;
    // From here until the first callback that finds sound, the output reads as full.
    m_bPriming = true;
    m_bFlowing = false;
    m_bStarving = false;
    std::lock_guard<std::mutex> lock(PortAudioLock());
    if (!m_bInitialised || !m_pMix || m_pStream) return false;
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) {
        TellNoDevice();
        return false;
    }
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (!info) return false;
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = m_nChannels;
    parameters.sampleFormat = paInt16;
    parameters.suggestedLatency = info->defaultHighOutputLatency;
    parameters.hostApiSpecificStreamInfo = nullptr;
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, nullptr, &parameters, m_nSampleRate,
                      static_cast<unsigned long>(m_nFramesPerBuffer), paNoFlag,
                      &CVelAudioPlay::StreamCallback, this) != paNoError) {
        TellNoDevice();
        return false;
    }
    m_pStream = stream;
    return Pa_StartStream(m_pStream) == paNoError;
}

bool CVelAudioPlay::Stop() {
    std::lock_guard<std::mutex> lock(PortAudioLock());
    if (!m_pStream || Pa_IsStreamActive(m_pStream) <= 0) return false;
    // Aborted, not stopped: what the device still holds is of a playback that has ended, and
    // through the sound server a stop that lets it play out takes a second and a half.
    Pa_AbortStream(m_pStream);
    Pa_CloseStream(m_pStream);
    m_pStream = nullptr;
    m_bPaused = false;
    return true;
}

bool CVelAudioPlay::IsActive() {
    std::lock_guard<std::mutex> lock(PortAudioLock());
    return m_bInitialised && m_pStream && Pa_IsStreamActive(m_pStream) > 0;
}

void CVelAudioPlay::Write(const uint8_t* data, int length) {
    // The ring takes what fits; the rest is a gap the device plays as silence.
    if (data && length > 0) (void)m_ring.Write(data, length);
}

bool CVelAudioPlay::WriteIfRoom(const uint8_t* data, int length) {
    if (!data || length <= 0) return true;
    if (m_ring.GetDataSize() / length > 2) return false;
    Write(data, length);
    return true;
}

int CVelAudioPlay::GetTotal() {
    std::lock_guard<std::mutex> lock(m_counterLock);
    return m_nPlayedTotal;
}

bool CVelAudioPlay::Pause() {
    std::lock_guard<std::mutex> lock(PortAudioLock());
    if (!m_pStream) return false;
    m_ring.Clear();
    m_bPaused = true;
    return true;
}

bool CVelAudioPlay::Resume() {
    std::lock_guard<std::mutex> lock(PortAudioLock());
    if (!m_pStream) return false;
    m_bPaused = false;
    return true;
}

bool CVelAudioPlay::IsPaused() { return m_bPaused; }

int CVelAudioPlay::GetPendingMs() {
    const double drainedAt = m_fDeviceDrainedAt;
    const int bytesPerMs = m_nSampleRate * m_nChannels * 2 / 1000;
    if (drainedAt <= 0.0 || bytesPerMs <= 0 || m_bPriming) return 0;
    const double device = std::max(0.0, drainedAt - SteadyMs());
    return int(device) + m_ring.GetDataSize() / bytesPerMs;
}

int CVelAudioPlay::GetBufferedBytes() {
    return m_bPriming ? CByteRingBuffer::kCapacity : m_ring.GetDataSize();
}

int CVelAudioPlay::StreamCallback(const void*, void* output, unsigned long frameCount,
                                  const PaStreamCallbackTimeInfo* timeInfo,
                                  PaStreamCallbackFlags statusFlags, void* userData) {
    try {
        auto* play = static_cast<CVelAudioPlay*>(userData);
        if (play && (statusFlags & paOutputUnderflow)) ++play->m_nStarvedGaps;
        if (play && output) {
            play->Render(static_cast<int16_t*>(output), frameCount);
            const double delay =
                timeInfo ? timeInfo->outputBufferDacTime - timeInfo->currentTime : 0.0;
            if (play->m_nSampleRate > 0) {
                play->m_fDeviceDrainedAt = SteadyMs() + (delay > 0 ? delay * 1000.0 : 0.0) +
                                           double(frameCount) * 1000.0 / play->m_nSampleRate;
            }
            if (play->m_renderObserver) {
                play->m_renderObserver(static_cast<const int16_t*>(output), frameCount,
                                       play->m_nChannels, play->m_nSampleRate, delay);
            }
        }
    } catch (const std::exception& error) {
        // Nothing may cross the sound library's C callback; the next period is asked for all the
        // same.
        V7_LOG_ERROR("player", "a sound period was not rendered: %s", error.what());
    } catch (...) {
        V7_LOG_ERROR("player", "a sound period was not rendered: an exception of no known type");
    }
    return paContinue;
}

void CVelAudioPlay::Render(int16_t* output, unsigned long frameCount) {
    if (!m_pMix) return;
    // PortAudio may ask for more frames than a buffer holds: the rest is silence.
    const unsigned long frames =
        std::min<unsigned long>(frameCount, static_cast<unsigned long>(m_nFramesPerBuffer));
    const int bytes = static_cast<int>(frames) * m_nChannels * 2;
    auto* mix = reinterpret_cast<uint8_t*>(m_pMix.get());
    if (m_bPaused) {
        std::memset(mix, 0, static_cast<size_t>(bytes));
        m_bFlowing = false;
        m_bStarving = false;
    } else {
        if (m_ring.GetDataSize() > 0) m_bPriming = false;
        const int read = m_ring.Read(mix, bytes);
        std::memset(mix + read, 0, static_cast<size_t>(bytes - read));
        // A ring that runs dry while sound flows, and gets sound again, is a gap the
        // writer left: it was not scheduled in time.
        if (read < bytes && m_bFlowing) {
            m_bFlowing = false;
            m_bStarving = true;
        } else if (read > 0) {
            if (m_bStarving) ++m_nStarvedGaps;
            m_bStarving = false;
            m_bFlowing = read == bytes;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_counterLock);
        m_nPlayedTotal += m_nPeriod;
    }
    // The mix is interleaved like the output, whatever the channel count.
    std::memset(output, 0, static_cast<size_t>(frameCount) * static_cast<size_t>(m_nChannels) * 2);
    std::memcpy(output, mix, static_cast<size_t>(bytes));
}

IVelAudioPlayInterface* CreateAudioPlay() { return new (std::nothrow) CVelAudioPlay(); }

void ReleaseAudioPlay(IVelAudioPlayInterface* play) { delete play; }
