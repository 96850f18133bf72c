/*
 * Turns frame levels into verdicts by counting them in time windows whose starts are tick counts,
 * 0 meaning unset. A window is stamped at the first call after its reset, and the unsigned
 * subtraction of ticks stays right when the counter wraps. AdjustGain and Update test in a fixed
 * order (over-range run, quiet count, top ten), and a verdict clears the state of all three, so
 * the next one rests on new frames. Evaluate judges a separate history, but its Reset clears
 * AdjustGain's windows too.
 */
#include "media/audio/level_detectors.h"

#include <algorithm>

#include "media/audio/session_clock.h"

namespace {

constexpr int kOverRange = 10000;
constexpr int kLoudAverage = 5000;

// Sets a window start that is unset to now.
void StartIfUnset(uint32_t* start, uint32_t now) {
    // A reading of exactly 0 leaves the window unset, and the next call stamps it.
    if (*start == 0) *start = now;
}

}  // namespace

void TopTenLevels::Insert(int level) {
    if (!full) {
        levels[position++] = level;
        if (position == kSize) {
            std::sort(levels, levels + kSize);
            full = true;
        }
        return;
    }
    // The levels are ascending here. With 10, 20, 30, 40 at the low end, 35 fits at i = 2: 20 and
    // 30 move down, 10 drops out, and the end reads 20, 30, 35, 40.
    for (int i = 0; i < kSize; ++i) {
        const bool fits =
            i + 1 < kSize ? levels[i] < level && level < levels[i + 1] : levels[i] < level;
        if (!fits) continue;
        std::copy(levels + 1, levels + i + 1, levels);
        levels[i] = level;
        return;
    }
}

uint32_t TopTenLevels::Mean() const {
    uint32_t sum = 0;
    // Slots not filled since Clear count as 0: six levels of 9,000 give 5,400, five give 4,500.
    for (int level : levels) sum += uint32_t(level);
    return sum / kSize;
}

bool TopTenLevels::LoudOnAverage(int level, uint32_t now, uint32_t* start, uint32_t windowMs) {
    if (now - *start >= windowMs) {
        // The window is over: its ten decide, and the next one starts afresh.
        *start = 0;
        full = false;
        position = 0;
        // Mean reads the array alone, so resetting full and position first does not disturb it.
        // The level of this call is not kept.
        if (Mean() <= uint32_t(kLoudAverage)) {
            Clear();
            return false;
        }
        return true;
    }
    Insert(level);
    if (!full) return false;
    *start = 0;
    // The mean is cut to a whole number: a sum of 50,009 gives 5,000 and fails, 50,010 gives 5,001
    // and passes. After a fail the list stays full, so the next level is judged at once.
    if (Mean() < uint32_t(kLoudAverage + 1)) return false;
    full = false;
    position = 0;
    return true;
}

void TopTenLevels::Clear() {
    std::fill(levels, levels + kSize, 0);
    full = false;
    position = 0;
}

// Leaves m_nTestStart and the voice history alone, so a gain verdict does not restart the voice
// test.
void MicTestDetector::ClearGainWindows() {
    m_topTen.Clear();
    m_nLoudRun = 0;
    m_nQuietCount = 0;
    m_nQuietStart = 0;
    m_nTopTenStart = 0;
}

int MicTestDetector::AdjustGain(int level) {
    if (!m_bEnabled) return kLevelKeep;
    const uint32_t now = v7::media::SessionTickCount();
    StartIfUnset(&m_nTestStart, now);
    StartIfUnset(&m_nQuietStart, now);
    StartIfUnset(&m_nTopTenStart, now);

    if (level > kOverRange) {
        if (++m_nLoudRun > 1) {
            ClearGainWindows();
            return kLevelTooLoud;
        }
    } else {
        m_nLoudRun = 0;
    }

    // The quiet window, 3 s.
    if (now - m_nQuietStart >= 3000) {
        if (m_nQuietCount > 75) {
            ClearGainWindows();
            return kLevelTooQuiet;
        }
        m_nQuietCount = 0;
        m_nQuietStart = 0;
    } else {
        // Levels below 300 or from 1,501 to 3,000 neither count nor reset the count.
        if (level >= 300 && level <= 1500) {
            ++m_nQuietCount;
        } else if (level > 3000) {
            m_nQuietCount = 0;
            m_nQuietStart = 0;
        }
        if (m_nQuietCount > 75) {
            ClearGainWindows();
            return kLevelTooQuiet;
        }
    }

    // The window of the ten largest levels, 5 s.
    if (!m_topTen.LoudOnAverage(level, now, &m_nTopTenStart, 5000)) return kLevelKeep;
    ClearGainWindows();
    return kLevelLoudOnAverage;
}

int MicTestDetector::Evaluate(int level) {
    if (!m_bEnabled) return kUndecided;
    const uint32_t now = v7::media::SessionTickCount();
    StartIfUnset(&m_nTestStart, now);
    const uint32_t elapsed = now - m_nTestStart;
    if (elapsed > 9999) {
        Reset();
        return kNoVoice;
    }
    if (elapsed >= 5000) {
        // The history is no longer fed after 5 s; a test without a voice waits here for the 10 s
        // answer.
        if (!m_bVoiceFound) return kUndecided;
        Reset();
        return kVoiceHeard;
    }
    if (m_bVoiceFound) return kUndecided;
    if (!m_bHistoryFull) {
        m_history[m_nHistoryCount] = level;
        if (++m_nHistoryCount == kHistorySize) {
            m_nHistoryCount = 0;
            m_bHistoryFull = true;
        }
        if (!m_bHistoryFull) return kUndecided;
    } else {
        // Once full, the history slides by one level and is analysed anew at each frame until a
        // voice is found.
        std::copy(m_history + 1, m_history + kHistorySize, m_history);
        m_history[kHistorySize - 1] = level;
    }
    Analyse();
    return kUndecided;
}

void MicTestDetector::Analyse() {
    for (int level : m_history) {
        // Dropping faint levels joins their neighbours: 900, 1700, 50, 1800, 900 becomes one rise
        // with a single peak at 1800, not two.
        if (level >= 100) m_peaks.Add(level, 0);
    }
    m_peaks.MarkPeaks();
    m_peaks.MarkValleys();
    if (m_peaks.CollectPeaks(1600, 0).size() > 4) m_bVoiceFound = true;
    m_peaks.Clear();
}

void MicTestDetector::Reset() {
    ClearGainWindows();
    m_bVoiceFound = false;
    m_bHistoryFull = false;
    m_nHistoryCount = 0;
    m_nTestStart = 0;
    m_peaks.Clear();
    std::fill(m_history, m_history + kHistorySize, 0);
}

// Leaves the loud window's start and count alone, so its 30 s run on across verdicts.
void GainLevelDetector::Clear() {
    m_topTen.Clear();
    m_nQuietCount = 0;
    m_nOverRangeRun = 0;
    m_nQuietStart = 0;
    m_nTopTenStart = 0;
}

int GainLevelDetector::Update(int level, int* event) {
    const uint32_t now = v7::media::SessionTickCount();
    StartIfUnset(&m_nQuietStart, now);
    StartIfUnset(&m_nTopTenStart, now);
    StartIfUnset(&m_nLoudStart, now);
    int loudEvent = 0;

    // The loud window, 30 s.
    if (now - m_nLoudStart > 29999) {
        m_nLoudStart = 0;
        if (m_nLoudCount >= 250) loudEvent = kLoudForLong;
        m_nLoudCount = 0;
    } else if (level >= 1500 && ++m_nLoudCount >= 250) {
        // Only the count restarts, not the window, so another 250 loud frames in the same 30 s
        // report again.
        m_nLoudCount = 0;
        loudEvent = kLoudForLong;
    }
    // Written before the early returns below, so an event and a verdict can come from the same
    // call.
    if (event) *event = loudEvent;

    if (level > kOverRange) {
        if (++m_nOverRangeRun > 1) {
            Clear();
            return kLevelTooLoud;
        }
    } else {
        m_nOverRangeRun = 0;
    }

    // The quiet window, 5 s.
    if (now - m_nQuietStart > 4999) {
        m_nQuietStart = 0;
        if (m_nQuietCount > 74) {
            Clear();
            return kLevelTooQuiet;
        }
        m_nQuietCount = 0;
    } else {
        // Both bounds are excluded here and the 75th frame answers; AdjustGain includes them and
        // answers at the 76th.
        if (level > 300 && level < 1500) {
            ++m_nQuietCount;
        } else if (level > 3000) {
            m_nQuietCount = 0;
            m_nQuietStart = 0;
        }
        if (m_nQuietCount > 74) {
            Clear();
            return kLevelTooQuiet;
        }
    }

    // The window of the ten largest levels, 10 s.
    if (!m_topTen.LoudOnAverage(level, now, &m_nTopTenStart, 10000)) return kLevelKeep;
    Clear();
    return kLevelLoudOnAverage;
}
