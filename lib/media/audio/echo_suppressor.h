#pragma once
// EchoSuppressor: the session's gate against the loudspeaker's echo. A captured
// frame no louder than the playback one echo delay earlier, scaled by the echo
// multiplier, is not sent. This part holds what the session's tuning reads and
// writes: the echo delay learnt from the delays handed in, the last ratio, and
// the multiplier made from it (0 or less: the gate is off).

#include <mutex>
#include <vector>

class EchoSuppressor {
public:
    // Takes one delay estimate (ms) and the capture-to-playback level ratio: the
    // delay used becomes the mean of the positive estimates so far (a delay of 0
    // or less leaves it), and the multiplier follows the ratio, from 1.5 r for a
    // loud echo path (r of 5/3 and more) to 8 r for a faint one (r below 0.1).
    // The estimates are forgotten after 200.
    void Set(int delay, float ratio);

    int Delay() const;
    float Ratio() const;
    float Multiplier() const;

private:
    static constexpr size_t kMaxDelays = 200;

    mutable std::mutex m_lock;  // guards every field below
    std::vector<int> m_delays;  // every delay handed to Set, oldest first
    float m_fMultiplier = 0;
    float m_fRatio = 0;
    int m_nDelay = 0;
};
