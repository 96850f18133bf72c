#pragma once
// The voice activity detector of the audio session and its mixer, and the mean
// magnitude that the level events report.
//
// The detector follows the energy of the differentiated signal in chunks of 80
// samples (5 ms at 16000 Hz) against a noise floor that follows the quietest
// energy down at once and rises 1 dB per 24,000 samples (1.5 s); a chunk more than
// the threshold above the floor is voice, and voice lasts 8,000 samples (0.5 s)
// past the last loud chunk. Its state is one for the whole process: every
// CVADObject (the session holds one, each mixer another) reads and moves the same
// values, behind one lock, so the captured frames of every session and the
// received AAC frames of every mixer feed one detector.

#include <cstdint>

// The mean absolute value of `count` 16-bit samples (integer division); 0 for no
// samples or a count of 0 or less.
int AverageMagnitude(const int16_t* samples, int count);

// The detector's values, as a copy for whoever wants to look at them.
struct VoiceDetectorState {
    bool enabled = true;
    uint32_t energy = 10000;   // running energy of the differentiated signal
    bool rising = true;        // the last energy change was positive
    int16_t previous = 0;      // last sample of the last chunk; 0 at start, never reset
    float floorDb = -74.0f;    // noise floor
    int floorHold = 24000;     // samples left before the floor may rise
    float thresholdDb = 5.0f;  // margin above the floor that counts as voice
    int hangover = 8000;       // samples that still count as voice
    int state = 2;             // 1 voice, 0 silence, 2 not yet decided
    int transitions = 0;       // changes between voice and silence
};

class CVADObject {
public:
    // The threshold a reset takes is the caller's, clamped to these.
    static constexpr int kMinThresholdDb = 10;
    static constexpr int kMaxThresholdDb = 20;

    // Whether `count` samples hold voice: true when any chunk of 80 does. `levelDb`
    // (when given) gets the last chunk's peak energy in dB below full scale. A
    // disabled detector calls everything voice and leaves the level as it was;
    // a count of 0 or less, or no samples, is silence.
    bool DetectVoice(int count, const int16_t* samples, float* levelDb);

    // Puts the detector back to its start values (all but the previous sample)
    // with the threshold `thresholdDb` clamped to 10..20 dB.
    void ResetVoiceDetector(int thresholdDb);

    // Switches the detector on or off for the whole process.
    void SetEnabled(bool enabled);

    static VoiceDetectorState State();
};
