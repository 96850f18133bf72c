// The audio tuning the engine reports: what the client last gave it.
#include <mutex>

#include "conference_engine/simulated_engine.h"

namespace conference_engine {

// Copies the factor under m_room and journals it after the lock is released. The journal holds
// whole thousandths with the rest cut off: 1.5 becomes 1500.
float SimulatedEngine::GetAgcFactor() {
    float factor = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        factor = m_audioTuning.agcFactor;
    }
    Note("media", 36, "GetAgcFactor", {static_cast<int64_t>(factor * 1000)});
    return factor;
}

bool SimulatedEngine::GetAudioTuning(float* agcFactor, float* agcDefault, int32_t* audioDelay,
                                     float* aecRatio) {
    // A single null pointer fails the whole call before anything is written.
    if (agcFactor == nullptr || agcDefault == nullptr || audioDelay == nullptr ||
        aecRatio == nullptr)
        return Note("media", 37, "GetAudioTuning", {}, -1) >= 0;
    AudioTuning tuning;
    {
        std::lock_guard<std::mutex> lock(m_room);
        // One copy under one lock keeps the four values from the same setting. The outputs are
        // filled only after the failure check, so a failed call leaves them untouched.
        tuning = m_audioTuning;
    }
    if (Note("media", 37, "GetAudioTuning", {}, Failing("GetAudioTuning") ? -1 : 0) < 0)
        return false;
    *agcFactor = tuning.agcFactor;
    *agcDefault = tuning.agcDefault;
    *audioDelay = tuning.audioDelay;
    *aecRatio = tuning.aecRatio;
    return true;
}

}  // namespace conference_engine
