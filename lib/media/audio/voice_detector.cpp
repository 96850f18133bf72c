/*
 * Decides whether 16-bit audio holds voice by comparing its energy with a tracked noise floor.
 * DetectVoice cuts a buffer into chunks, and DetectChunk moves the shared state on by one chunk:
 * energy first, then floor, then the decision, which uses the floor just updated. The state
 * carries over between calls, so a result depends on what was fed in before.
 */
#include "media/audio/voice_detector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

constexpr int kChunkSamples = 80;
constexpr int kFloorHoldSamples = 24000;
constexpr int kHangoverSamples = 8000;
// 10·log10 of a full-scale energy: the energy's dB below full scale.
constexpr double kFullScaleDb = 93.32;

std::mutex& DetectorLock() {
    static std::mutex lock;
    return lock;
}

// The one detector of the process, guarded by DetectorLock().
VoiceDetectorState& Detector() {
    static VoiceDetectorState state;
    return state;
}

// Energy 0 is taken as 1, since log10(0) is minus infinity. The start energy 10000 gives 40 -
// 93.32 = -53.32 dB.
double EnergyDb(uint32_t energy) {
    return 10.0 * std::log10(double(std::max<uint32_t>(energy, 1))) - kFullScaleDb;
}

// One chunk of `n` samples: whether it is voice; `levelDb` gets its peak energy.
bool DetectChunk(VoiceDetectorState& s, const int16_t* samples, int n, float* levelDb) {
    uint32_t minEnergy = s.energy;
    uint32_t maxEnergy = s.energy;
    for (int i = 0; i < n; ++i) {
        // The difference wraps as 16-bit arithmetic does.
        const auto d = int16_t(uint16_t(samples[i]) - uint16_t(s.previous));
        s.previous = samples[i];
        const int32_t square = int32_t(d) * d;
        // A rise takes in 1/32 of the square, a fall 1/256, so energy climbs fast and fades
        // slowly. Both settle near twice the square: the largest, 2^30, leads to about 2^31, which
        // fits uint32_t. Below 512 the falling shift yields 0, so the fade on zero samples stops
        // at 511.
        const int64_t change = s.rising ? int64_t(square >> 5) - int64_t(s.energy >> 6)
                                        : int64_t(square >> 8) - int64_t(s.energy >> 9);
        s.energy = uint32_t(int64_t(s.energy) + change);
        s.rising = change > 0;
        if (s.energy > maxEnergy) {
            maxEnergy = s.energy;
        } else if (s.energy < minEnergy) {
            minEnergy = s.energy;
        }
    }
    const double minDb = EnergyDb(minEnergy);
    const double maxDb = EnergyDb(maxEnergy);
    if (s.floorDb >= minDb) {
        s.floorDb = float(minDb);
        s.floorHold = kFloorHoldSamples;
    } else if (s.floorHold >= n) {
        s.floorHold -= n;
    } else {
        s.floorDb += 1.0f;
        // The remainder carries over: 30 left and a chunk of 80 give 30 + 24000 - 80 = 23950,
        // which keeps the rises 24000 samples apart.
        s.floorHold += kFloorHoldSamples - n;
    }
    *levelDb = float(maxDb);
    const int before = s.state;
    bool voice = true;
    if (maxDb > double(s.floorDb) + double(s.thresholdDb)) {
        s.hangover = kHangoverSamples;
        s.state = 1;
    } else if (s.hangover >= n) {
        // With chunks of 80, 8000 covers 100 quiet chunks; the 101st is silence.
        s.hangover -= n;
    } else {
        s.hangover = 0;
        s.state = 0;
        voice = false;
    }
    if (s.state != before) ++s.transitions;
    return voice;
}

}  // namespace

int AverageMagnitude(const int16_t* samples, int count) {
    if (!samples || count <= 0) return 0;
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += std::abs(int(samples[i]));
    return int(sum / count);
}

bool CVADObject::DetectVoice(int count, const int16_t* samples, float* levelDb) {
    std::lock_guard<std::mutex> lock(DetectorLock());
    VoiceDetectorState& s = Detector();
    if (!s.enabled) return true;
    if (count <= 0 || !samples) return false;
    bool voice = false;
    float level = 0;
    for (int at = 0; at < count; at += kChunkSamples) {
        // The loop goes on after the first voice, because later chunks must still move the energy
        // and the floor.
        if (DetectChunk(s, samples + at, std::min(kChunkSamples, count - at), &level)) voice = true;
    }
    if (levelDb) *levelDb = level;
    return voice;
}

void CVADObject::ResetVoiceDetector(int thresholdDb) {
    std::lock_guard<std::mutex> lock(DetectorLock());
    VoiceDetectorState& s = Detector();
    const int16_t previous = s.previous;
    // This also switches a disabled detector on again, as enabled starts out true.
    s = VoiceDetectorState{};
    s.previous = previous;
    s.thresholdDb = float(std::clamp(thresholdDb, kMinThresholdDb, kMaxThresholdDb));
}

void CVADObject::SetEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(DetectorLock());
    Detector().enabled = enabled;
}

VoiceDetectorState CVADObject::State() {
    std::lock_guard<std::mutex> lock(DetectorLock());
    return Detector();
}
