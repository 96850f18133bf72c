#pragma once
// EchoDelayEstimator: learns how long the loudspeaker's sound takes to come back
// into the microphone, and how loud it comes back, by matching the level peaks
// of the played frames with those of the captured ones.
//
// It works in cycles. A cycle starts with the first played frame that is not
// silent and ends 4 s after the first voice frame captured in it; when the far
// end was active (its last 2 s window held at least 60 frames above 0, two of
// them above 1,200) the peaks are matched then. A cycle still collecting answers
// kCollecting, apart from a cycle that ended without an estimate (kNothingYet), so
// that the caller can count the cycles that missed in a row. The playback tick calls
// OnPlayback, the capture tick OnCapture: one lock guards the whole state.

#include <cstdint>
#include <mutex>
#include <vector>

#include "media/audio/level_peak_list.h"

class EchoDelayEstimator {
public:
    // OnCapture's results.
    enum Result : int {
        kNothingYet = 0,   // the cycle ended without a match good enough
        kEstimated = 1,    // the cycle ended with the delay and ratio written
        kCollecting = 2,   // the cycle goes on
        kTooFewPeaks = 3,  // the far end spoke but the microphone showed too few peaks
        kNoPlayback = 5,   // nothing has been played since the last cycle
    };

    // The match window of a peak's echo, ms after it, and how far the rises of a
    // matched pair may differ.
    static constexpr int kMinDelay = 160;
    static constexpr int kMaxDelay = 320;
    static constexpr int kMaxRiseDifference = 200;

    // One played frame's level (0 for a silent one) at `time` (ms).
    void OnPlayback(int level, uint32_t time);
    // One captured voice frame's level at `time`: a Result; on kEstimated the
    // echo delay (ms) and the capture-to-playback level ratio.
    int OnCapture(int level, uint32_t time, int* delay, float* ratio);
    // Starts the next cycle afresh.
    void Reset();

    // The matching of one cycle's playback peaks `played` with its capture peaks
    // `captured` (both in time order): a Result.
    static int Match(const std::vector<LevelPeak>& played, const std::vector<LevelPeak>& captured,
                     int* delay, float* ratio, int* lastDelay);

    int LastDelay() const;

private:
    void ResetLocked();

    mutable std::mutex m_lock;  // guards everything below
    bool m_bCollecting = false;
    bool m_bFarEndActive = false;
    LevelPeakList m_playbackPeaks;
    LevelPeakList m_capturePeaks;
    int m_nNonZeroCount = 0;
    int m_nLoudCount = 0;
    int m_nLastDelay = 0;
    uint32_t m_nPlaybackWindowStart = 0;  // ticks; 0 = unset
    uint32_t m_nCaptureWindowStart = 0;
};
