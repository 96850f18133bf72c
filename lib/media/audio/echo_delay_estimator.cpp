#include "media/audio/echo_delay_estimator.h"

#include <cstdlib>
#include <map>

#include "media/audio/session_clock.h"

namespace {

constexpr uint32_t kPlaybackWindowMs = 2000;
constexpr uint32_t kCaptureWindowMs = 4000;
constexpr int kLoudPlayback = 1200;
constexpr int kMaxPlaybackPeaks = 500;
// The frames' time step, and how far a pair's delay may lie from the agreed one.
constexpr int kDelayStep = 20;

}  // namespace

void EchoDelayEstimator::OnPlayback(int level, uint32_t time) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (level != 0) {
        m_bCollecting = true;
        m_playbackPeaks.Add(level, int(time));
    }
    const uint32_t now = v7::media::SessionTickCount();
    if (m_nPlaybackWindowStart == 0) m_nPlaybackWindowStart = now;
    if (now - m_nPlaybackWindowStart > kPlaybackWindowMs) {
        m_bFarEndActive = m_nLoudCount >= 2 && m_nNonZeroCount >= 60;
        m_nNonZeroCount = 0;
        m_nLoudCount = 0;
        m_nPlaybackWindowStart = 0;
    } else if (level > 0) {
        ++m_nNonZeroCount;
        if (level > kLoudPlayback) ++m_nLoudCount;
    }
    // Ten seconds of sound without a cycle's end: start the list again.
    if (m_playbackPeaks.CountNonZero() >= kMaxPlaybackPeaks) m_playbackPeaks.Clear();
}

int EchoDelayEstimator::OnCapture(int level, uint32_t time, int* delay, float* ratio) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bCollecting) return kNoPlayback;
    const uint32_t now = v7::media::SessionTickCount();
    if (m_nCaptureWindowStart == 0) m_nCaptureWindowStart = now;
    if (level != 0) m_capturePeaks.Add(level, int(time));
    if (now - m_nCaptureWindowStart <= kCaptureWindowMs) return kCollecting;

    int result = kNothingYet;
    if (m_bFarEndActive) {
        m_playbackPeaks.MarkPeaks();
        m_playbackPeaks.MarkValleys();
        m_playbackPeaks.MeasurePeaks(kLoudPlayback);
        m_capturePeaks.MarkPeaks();
        m_capturePeaks.MarkValleys();
        m_capturePeaks.MeasurePeaks(0);
        const std::vector<LevelPeak> played = m_playbackPeaks.CollectPeaks(0, 0);
        if (!played.empty()) {
            const std::vector<LevelPeak> captured =
                m_capturePeaks.CollectPeaks(0, played.front().time + 100);
            result = Match(played, captured, delay, ratio, &m_nLastDelay);
        }
    }
    ResetLocked();
    return result;
}

int EchoDelayEstimator::Match(const std::vector<LevelPeak>& played,
                              const std::vector<LevelPeak>& captured, int* delay, float* ratio,
                              int* lastDelay) {
    std::vector<const LevelPeak*> rising;  // the played peaks that rose from their valley
    for (const LevelPeak& peak : played) {
        if (peak.ratio > 1.0f) rising.push_back(&peak);
    }
    if (captured.empty()) return kTooFewPeaks;
    std::vector<const LevelPeak*> echoes;  // the captured peaks that may be echoes
    for (const LevelPeak& peak : captured) {
        if (peak.ratio > 0.5f) echoes.push_back(&peak);
    }
    if (echoes.size() <= 3) return kTooFewPeaks;
    // Nothing rose on the far end: no pair can be found, and no share of them.
    if (rising.empty()) return kNothingYet;

    // The delay most pairs agree on: a far-end peak may have the echo of an
    // earlier peak within the window before its own (syllables come 150 to
    // 250 ms apart), and the first echo found after each peak would pull a long
    // delay short. Every pair that could match votes for its delay; each peak
    // then takes the first echo near the delay that won.
    const auto couldMatch = [](const LevelPeak& a, const LevelPeak& b) {
        const int apart = b.time - a.time;
        const int riseDifference = a.rise > b.rise ? a.rise - b.rise : b.rise - a.rise;
        return apart >= kMinDelay && apart <= kMaxDelay && riseDifference <= kMaxRiseDifference;
    };
    std::map<int, int> votes;  // delay in steps of kDelayStep -> pairs
    for (const LevelPeak* a : rising) {
        for (const LevelPeak* b : echoes) {
            if (couldMatch(*a, *b)) ++votes[(b->time - a->time + kDelayStep / 2) / kDelayStep];
        }
    }
    int winner = 0;
    int most = 0;
    for (const auto& [step, count] : votes) {
        if (count > most) {
            most = count;
            winner = step * kDelayStep;
        }
    }

    struct Pair {
        int playedLevel;
        int capturedLevel;
        int delay;
    };
    std::vector<Pair> pairs;
    size_t start = 0;
    for (const LevelPeak* a : rising) {
        for (size_t j = start; j < echoes.size(); ++j) {
            const LevelPeak* b = echoes[j];
            const int apart = b->time - a->time;
            if (couldMatch(*a, *b) && std::abs(apart - winner) <= kDelayStep) {
                pairs.push_back({a->level, b->level, apart});
                start = j + 1;
                break;
            }
        }
    }
    if (double(pairs.size()) / double(rising.size()) < 0.45) return kNothingYet;

    // Every pair lies within the match window, which this mean window holds.
    int inWindow = 0;
    long long delaySum = 0;
    uint64_t playedSum = 0;
    uint64_t capturedSum = 0;
    for (const Pair& pair : pairs) {
        if (pair.delay < 150 || pair.delay > 330) continue;
        ++inWindow;
        delaySum += pair.delay;
        playedSum += uint32_t(pair.playedLevel);
        capturedSum += uint32_t(pair.capturedLevel);
    }
    const float found =
        playedSum != 0 && capturedSum != 0 ? float(double(capturedSum) / double(playedSum)) : 0.0f;
    const int meanDelay = inWindow > 0 ? int(delaySum / inWindow) : 0;
    if (inWindow > 0 && lastDelay) *lastDelay = meanDelay;
    if (double(inWindow) / double(pairs.size()) < 0.7) return kNothingYet;
    if (delay) *delay = meanDelay;
    if (ratio) *ratio = found;
    return kEstimated;
}

void EchoDelayEstimator::Reset() {
    std::lock_guard<std::mutex> lock(m_lock);
    ResetLocked();
}

void EchoDelayEstimator::ResetLocked() {
    m_bCollecting = false;
    m_bFarEndActive = false;
    m_nNonZeroCount = 0;
    m_nLoudCount = 0;
    m_nCaptureWindowStart = 0;
    m_playbackPeaks.Clear();
    m_capturePeaks.Clear();
}

int EchoDelayEstimator::LastDelay() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nLastDelay;
}
