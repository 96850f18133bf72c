#pragma once
// Measures of 16-bit PCM for the codec tests: test tones, a tone's frequency and
// level, the signal-to-noise ratio against a reference, and byte views of sample
// vectors.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace v7test {

using Samples = std::vector<int16_t>;
using Bytes = std::vector<uint8_t>;

// A sine of `hz` whose peak is `dbfs` below full scale, `seconds` long, starting
// `phase` radians into its cycle.
Samples Tone(double hz, double dbfs, double seconds, int rate, double phase = 0);

// The level of samples[from, from + count) in dB below a full-scale sine (a sine
// with its peak at -10 dBFS measures -10).
double LevelDbfs(const Samples& samples, size_t from, size_t count);

// The median of the levels of the `block`-sample blocks that fill samples[from,
// from + count): a steady tone's level, which a moment of silence where a busy
// machine starved a live stream lowers in a few blocks but not in the median.
double MedianBlockLevelDbfs(const Samples& samples, size_t from, size_t count, size_t block);

// The frequency of the strongest component of samples[from, from + count), in Hz:
// the peak of a Hann-windowed spectrum over the largest power of two that fits,
// refined between its neighbouring bins.
double PeakFrequency(const Samples& samples, size_t from, size_t count, int rate);

// The power of samples[from, from + count) between `loHz` and `hiHz`, in dB of
// an arbitrary reference that is the same for every call of one length: the
// Hann-windowed spectrum over the largest power of two that fits.
double BandPowerDb(const Samples& samples, size_t from, size_t count, int rate, double loHz,
                   double hiHz);

struct Alignment {
    int lag = 0;       // test[i + lag] lines up with reference[i]
    double snrDb = 0;  // over the samples both cover, at that lag
};

// The lag within [-maxLag, maxLag] at which `test` matches `reference` best (by
// their cross-correlation over up to 16,384 samples of the middle of the
// reference) and the SNR over all the samples both cover at that lag.
Alignment Align(const Samples& reference, const Samples& test, int maxLag);

// The SNR of `test` against `reference`, sample for sample over the shorter one.
double SnrDb(const Samples& reference, const Samples& test);

Bytes ToBytes(const Samples& samples);
Samples ToSamples(const Bytes& bytes);
Samples ToSamples(const uint8_t* bytes, size_t size);

}  // namespace v7test
