#include "media/audio/echo_suppressor.h"

#include <algorithm>
#include <cstdlib>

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

// Levels above this take part in the double-talk test; below it a frame is
// gated whenever the far end could account for it.
constexpr int kQuietLevel = 500;
// While gating, frames up to this level stay gated.
constexpr int kSuppressingLevel = 800;
constexpr int kCandidateWindowMs = 30;
constexpr int kDoubleTalkFrames = 25;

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

void EchoSuppressor::AddPlayback(int level, uint32_t time) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bHistoryFull) {
        m_history[m_nCount++] = {level, time};
        if (m_nCount == kHistorySize) m_bHistoryFull = true;
        return;
    }
    std::copy(m_history + 1, m_history + kHistorySize, m_history);
    m_history[kHistorySize - 1] = {level, time};
}

bool EchoSuppressor::IsEcho(int level, uint32_t time) {
    std::lock_guard<std::mutex> lock(m_lock);
    // The played frames one delay before this one.
    const uint32_t echoOf = time - uint32_t(m_nDelay);
    int loudest = -1;
    for (int i = 0; i < m_nCount; ++i) {
        const Played& played = m_history[i];
        const auto apart = int32_t(echoOf - played.time);
        if (played.level > 0 && std::abs(apart) <= kCandidateWindowMs)
            loudest = std::max(loudest, played.level);
    }
    if (loudest < 0) return false;
    const int bound = m_fMultiplier > 0 ? int(m_fMultiplier * float(loudest)) : 0;

    if (m_bDoubleTalk) {
        if (level >= bound && bound > 0 && level > kQuietLevel) {
            ++m_nRun;
        } else {
            m_nRun = 0;
        }
        // A renewed loud pair counts the frames again from the next one on, as
        // the pair that began double talk does.
        if (m_nRun == 2) {
            m_nDoubleTalkFrames = 0;
            m_nRun = 0;
            return false;
        }
        if (m_nDoubleTalkFrames++ >= kDoubleTalkFrames) {
            m_bDoubleTalk = false;
            m_nDoubleTalkFrames = 0;
            m_nRun = 0;
        }
        return false;
    }
    if (m_bSuppressing) {
        if (level <= kSuppressingLevel) return true;
        m_bSuppressing = false;
    }
    if (level < 2 * bound && m_fMultiplier > 0) {
        m_nRun = 0;
        m_bSuppressing = true;
        return true;
    }
    if (bound == 0 || m_fMultiplier <= 0) return false;
    if (level <= kQuietLevel || level <= int(2.0 * double(bound))) {
        m_nRun = 0;
        m_bSuppressing = true;
        return true;
    }
    if (++m_nRun < 2) return false;
    m_nRun = 0;
    m_bDoubleTalk = true;
    m_bSuppressing = false;
    return false;
}

void EchoSuppressor::LeaveDoubleTalk() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bDoubleTalk = false;
    m_nRun = 0;
    m_nDoubleTalkFrames = 0;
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

bool EchoSuppressor::IsDoubleTalk() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bDoubleTalk;
}
