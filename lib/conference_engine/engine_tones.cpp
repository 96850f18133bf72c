/*
 * Plays a sine for each voice in m_voices by coding it in packets and handing them to an audio
 * session. Set records a level and opens the session and the thread when first needed; from then
 * on Run wakes once a packet, reads the levels and feeds the session. The voices, their phases and
 * the start and stop flags are shared under m_lock, which Run gives up only while it waits.
 */
#include "conference_engine/engine_tones.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "conference_engine/engine_threads.h"
#include "media/audio/audio_session.h"
#include "media/codec/audio_codec.h"
#include "platform/core/log.h"

namespace conference_engine {

namespace {

constexpr int kFrameMs = 20;
constexpr int kSpeexWideband = 17;  // the session's own codec, for a capture it never makes

}  // namespace

// Adding 11 instead of subtracting 1 keeps the remainder right for id 0 too: id 1 gives 12 % 12 =
// 0 and 500 Hz, id 12 gives 23 % 12 = 11 and 1600 Hz, and id 0 gives 11 and 1600 Hz as well.
double ToneOutput::FrequencyOf(uint16_t id) { return 400.0 + 100.0 * (((id + 11) % 12) + 1); }

double ToneOutput::PeakOf(int level) {
    const int clamped = level < 0 ? 0 : (level > 100 ? 100 : level);
    return kFullPeak * clamped / 100.0;
}

ToneOutput::ToneOutput() = default;

ToneOutput::~ToneOutput() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread is joined before the session goes, because Run uses m_session without testing it.
    if (m_thread.joinable()) m_thread.join();
    if (m_session != nullptr) {
        m_session->Stop();
        DestroyWinAudioSession(m_session);
    }
}

// Needs m_lock held by the caller. A first failure is kept in m_failed, so later calls return
// false without trying the device again.
bool ToneOutput::StartLocked() {
    if (m_session != nullptr) return true;
    if (m_failed) return false;
    IVelAudioSession* session = CreateWinAudioSession();
    const bool made = session != nullptr && session->Init(false, false, false, kSpeexWideband,
                                                          kFrameMs, kFrameMs, kRate, 2, 0, 0, 0);
    // The outputs are listed first, as any caller of a session does; the
    // system's default plays (a record with an empty id stands for it).
    constexpr short kMaxOutputs = 64;
    short count = 0;
    std::vector<AudioDeviceInfo> outputs;
    // The first call, without a list, only asks for the count; the second fills at most 64
    // records, and the list is then cut to the count it reports.
    if (made && session->GetPlaybackDevices(&count, nullptr) && count > 0) {
        count = std::min(count, kMaxOutputs);
        outputs.resize(static_cast<size_t>(count));
        if (!session->GetPlaybackDevices(&count, outputs.data())) count = 0;
        outputs.resize(static_cast<size_t>(std::max<short>(count, 0)));
    }
    AudioDeviceInfo output{};
    for (const AudioDeviceInfo& device : outputs)
        if (device.isDefault != 0) output = device;
    if (!made || outputs.empty() || !session->Start(nullptr, &output, false, true)) {
        // Once: the conference goes on without its sound.
        V7_LOG_WARN("engine", "%s",
                    made ? "the sound device cannot be opened; the room stays silent"
                         : "no audio session; the room stays silent");
        DestroyWinAudioSession(session);
        m_failed = true;
        return false;
    }
    m_session = session;
    // Started after m_session is set, as Run relies on it. The new thread then waits for m_lock
    // until the caller lets go of it.
    m_thread = std::thread([this] { Run(); });
    return true;
}

bool ToneOutput::Set(uint16_t id, int level) {
    std::lock_guard<std::mutex> lock(m_lock);
    // An existing voice keeps its phase and its stream; only the level changes.
    m_voices[id].level = level < 0 ? 0 : (level > 100 ? 100 : level);
    // Silence never opens the device, so level 0 succeeds even after a failed start.
    return level <= 0 || StartLocked();
}

void ToneOutput::Remove(uint16_t id) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_voices.find(id);
    if (found == m_voices.end()) return;
    if (found->second.added && m_session != nullptr) m_session->RemoveStream(id);
    m_voices.erase(found);
}

void ToneOutput::RemoveAll() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_session != nullptr) m_session->RemoveAllStreams();
    // Dropping the voices also drops their added flags, so an id set again later gets a new
    // stream.
    m_voices.clear();
}

void ToneOutput::Run() {
    NameEngineThread("engine-tones");
    using Clock = std::chrono::steady_clock;
    std::map<uint16_t, AudioCodecPtr> coders;
    std::vector<int16_t> samples(kPacketSamples);
    std::vector<uint8_t> coded(kPacketSamples * 2);
    auto next = Clock::now();
    std::unique_lock<std::mutex> lock(m_lock);
    // The wait returns false when the packet is due, which runs the body, and true on stop, which
    // ends the loop.
    while (!m_wake.wait_until(lock, next, [this] { return m_stop; })) {
        // Counted from the planned time and not from now, so delays do not add up: a late round is
        // followed by shorter waits until the pace is regained.
        next += std::chrono::milliseconds(kFrameMs);
        for (auto& [id, voice] : m_voices) {
            if (voice.level <= 0) continue;
            if (!voice.added) {
                voice.added = m_session->AddStream(id, kAudioCodecG711U, nullptr, 0);
                // A new stream starts with a new coder, so nothing carries over from an earlier
                // stream of the same id.
                coders.erase(id);
            }
            AudioCodecPtr& coder = coders[id];
            if (!coder) {
                coder.reset(CreateAudioCodec(kAudioCodecG711U));
                if (!coder || !coder->Open()) continue;
            }
            // Phase advance for one sample: at 500 Hz and 16000 samples a second a cycle takes 32
            // samples, so a packet of 320 holds 10 cycles.
            const double step = 2 * M_PI * FrequencyOf(id) / kRate;
            const double peak = PeakOf(voice.level);
            for (int16_t& sample : samples) {
                sample = static_cast<int16_t>(std::lround(peak * std::sin(voice.phase)));
                // The phase lives on in the voice, so the next packet continues the wave where
                // this one ends; fmod keeps it from growing without bound.
                voice.phase = std::fmod(voice.phase + step, 2 * M_PI);
            }
            const int length = coder->Encode(reinterpret_cast<const uint8_t*>(samples.data()),
                                             static_cast<int>(samples.size() * sizeof(int16_t)),
                                             coded.data(), static_cast<int>(coded.size()));
            if (length > 0) m_session->ReceiveStreamData(id, coded.data(), length);
        }
    }
}

}  // namespace conference_engine
