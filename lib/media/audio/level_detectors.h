#pragma once
// The capture chain's two judges of the speaker's level, fed the mean magnitude
// of each voice frame after the gain:
//   MicTestDetector  in test mode: whether the gain is too high or too low for the
//                    microphone test, and whether a voice was heard at all;
//   GainLevelDetector out of it: whether the conference gain should fall or rise,
//                    and when the speaker has been loud for long.
// Both keep the ten largest levels of a window (TopTenLevels). Neither locks: the
// capture chain alone calls them, and the session resets the microphone test's
// detector under its own lock.

#include <cstdint>

#include "media/audio/level_peak_list.h"

// The ten largest levels of a window: the first ten are kept as they come and
// then sorted ascending; after that a level goes in at the first place i with
// levels[i] < level < levels[i + 1] (or above the last), pushing the smaller ones
// down and the smallest out. A level not above the smallest, or equal to the one
// after its place, is not kept.
struct TopTenLevels {
    static constexpr int kSize = 10;

    void Insert(int level);
    // The mean of the ten (unsigned sum / 10).
    uint32_t Mean() const;
    // Forgets the levels and starts filling again.
    void Clear();
    // One level of a window of `windowMs` that began at `*start` (ticks; the caller
    // sets it when unset, this resets it to 0 when the window ends): whether the
    // ten largest levels average above 5,000. At the window's end the ten kept
    // decide; within it the level is kept, and ten levels kept decide at once.
    bool LoudOnAverage(int level, uint32_t now, uint32_t* start, uint32_t windowMs);

    int levels[kSize] = {};
    bool full = false;
    int position = 0;
};

// What AdjustGain and Update answer.
enum LevelVerdict : int {
    kLevelKeep = 0,
    kLevelTooLoud = 1,
    kLevelTooQuiet = 2,
    kLevelLoudOnAverage = 3,
};

class MicTestDetector {
public:
    // What Evaluate answers.
    enum Result : int { kUndecided = 0, kVoiceHeard = 1, kNoVoice = 2 };

    static constexpr int kHistorySize = 100;

    // A voice frame's level: whether the test's gain should change (LevelVerdict).
    // Two frames above 10,000 in a row are too loud; more than 75 frames of 300 to
    // 1,500 within 3 s too quiet; ten largest levels of 5 s averaging above 5,000
    // loud on average.
    int AdjustGain(int level);
    // Each frame's level (0 for silence): voice heard when, in the test's first
    // 5 s, the last 100 levels showed more than 4 peaks above 1,600 (answered at
    // the first frame after 5 s); no voice at 10 s. The test then starts again.
    int Evaluate(int level);
    // Everything back to its start; the enabled flag stays.
    void Reset();
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    bool VoiceFound() const { return m_bVoiceFound; }

private:
    // Clears the gain judgement's counters, windows and levels.
    void ClearGainWindows();
    // Whether the 100 levels of the history hold more than 4 peaks above 1,600.
    void Analyse();

    bool m_bEnabled = false;
    bool m_bVoiceFound = false;
    bool m_bHistoryFull = false;
    int m_nLoudRun = 0;
    int m_nQuietCount = 0;
    int m_nHistoryCount = 0;
    uint32_t m_nQuietStart = 0;  // ticks; 0 = unset
    uint32_t m_nTopTenStart = 0;
    uint32_t m_nTestStart = 0;
    LevelPeakList m_peaks;
    TopTenLevels m_topTen;
    int m_history[kHistorySize] = {};
};

class GainLevelDetector {
public:
    // Update's `event` when the speaker was loud for long: 250 frames of 1,500 or
    // more within 30 s.
    static constexpr int kLoudForLong = 4;

    // A voice frame's level: a LevelVerdict. Two frames above 10,000 in a row are
    // too loud; more than 74 frames between 300 and 1,500 within 5 s too quiet;
    // ten largest levels of 10 s averaging above 5,000 loud on average.
    int Update(int level, int* event);

private:
    void Clear();

    int m_nQuietCount = 0;
    int m_nOverRangeRun = 0;
    int m_nLoudCount = 0;
    TopTenLevels m_topTen;
    uint32_t m_nQuietStart = 0;  // ticks; 0 = unset
    uint32_t m_nTopTenStart = 0;
    uint32_t m_nLoudStart = 0;
};
