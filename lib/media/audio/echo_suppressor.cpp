#include "media/audio/echo_suppressor.h"

namespace {

// The echo multiplier for a capture-to-playback level ratio r: the fainter the
// echo path, the larger the margin over it.
float MultiplierFor(float r) {
    if (3 * r >= 5) return 1.5f * r;
    if (r >= 1) return 2 * r;
    if (r >= 0.6f) return 3 * r;
    if (r >= 0.4f) return 4 * r;
    if (r >= 0.3f) return 5 * r;
    if (r >= 0.2f) return 6 * r;
    if (r >= 0.1f) return 7 * r;
    return 8 * r;
}

}  // namespace

void EchoSuppressor::Set(int delay, float ratio) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_delays.push_back(delay);
    if (delay > 0) {
        long long sum = 0;
        long long count = 0;
        for (int d : m_delays) {
            if (d > 0) {
                sum += d;
                ++count;
            }
        }
        m_nDelay = int(sum / count);
    }
    if (m_delays.size() > kMaxDelays) m_delays.clear();
    m_fRatio = ratio;
    m_fMultiplier = MultiplierFor(ratio);
}

int EchoSuppressor::Delay() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nDelay;
}

float EchoSuppressor::Ratio() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fRatio;
}

float EchoSuppressor::Multiplier() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fMultiplier;
}
