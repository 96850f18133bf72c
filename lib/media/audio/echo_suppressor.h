#pragma once
// EchoSuppressor: the session's gate against the loudspeaker's echo. A captured
// frame no louder than the playback one echo delay earlier, scaled by the echo
// multiplier, is not sent.
//
// It keeps the levels of the last 30 played frames (about 600 ms), the echo delay
// learnt from the delays handed to Set, the last ratio and the multiplier made
// from it (0 or less: the gate is off). When the captured frames are clearly
// louder than the echo could be (two in a row), both ends speak: nothing is gated
// until 25 voice frames pass without such a pair, or a silent frame comes.
//
// The playback tick calls AddPlayback, the capture tick IsEcho and
// LeaveDoubleTalk, the caller's thread Set: one lock guards every field.

#include <cstdint>
#include <mutex>
#include <vector>

class EchoSuppressor {
public:
    static constexpr int kHistorySize = 30;

    // Takes one delay estimate (ms) and the capture-to-playback level ratio: the
    // delay used becomes the mean of the positive estimates so far (a delay of 0
    // or less leaves it), and the multiplier follows the ratio, from 1.5 r for a
    // loud echo path (r of 5/3 and more) to 8 r for a faint one (r below 0.1).
    // The estimates are forgotten after 200.
    void Set(int delay, float ratio);

    // One played frame's level (0 for a silent one) at `time` (ms).
    void AddPlayback(int level, uint32_t time);

    // Whether a captured voice frame of `level` at `time` is the echo of what was
    // played one delay earlier (within 30 ms).
    bool IsEcho(int level, uint32_t time);

    // A silent frame was captured: double talk is over.
    void LeaveDoubleTalk();

    int Delay() const;
    float Ratio() const;
    float Multiplier() const;
    bool IsDoubleTalk() const;

private:
    static constexpr size_t kMaxDelays = 200;

    struct Played {
        int level = 0;
        uint32_t time = 0;
    };

    mutable std::mutex m_lock;  // guards every field below
    Played m_history[kHistorySize];
    int m_nCount = 0;
    bool m_bHistoryFull = false;
    std::vector<int> m_delays;  // every delay handed to Set, oldest first
    float m_fMultiplier = 0;
    float m_fRatio = 0;
    int m_nDelay = 0;
    bool m_bDoubleTalk = false;
    int m_nRun = 0;               // frames in a row that passed the double-talk test
    int m_nDoubleTalkFrames = 0;  // frames of double talk since the last such pair
    bool m_bSuppressing = false;  // the last frames were gated
};
