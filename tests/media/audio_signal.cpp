/*
 * Synthesises sine tones and measures 16-bit samples, either in the time domain from sums of
 * squares or in the frequency domain through a windowed FFT. The spectral measures first cut their
 * range to a power of two, then window and transform it, and read only bins below n / 2, because
 * the spectrum of real samples mirrors itself above that. Comparisons of two signals divide the
 * reference's energy by the energy of the difference. No state survives a call, so the functions
 * can be used in any order.
 */
#include "audio_signal.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>

namespace v7test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Transforms in place and without scaling by the length, which must be a power of two: the index
// reversal and the halving passes both depend on it.
void Fft(std::vector<std::complex<double>>& values) {
    const size_t n = values.size();
    // Here j tracks i with its bits reversed, by adding one from the top bit downwards. For n = 8,
    // i = 1, 2, 3 gives j = 4, 2, 6.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Swapping only when i < j exchanges each pair once; a second swap would undo the first.
        if (i < j) std::swap(values[i], values[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * kPi / static_cast<double>(length));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = values[start + k];
                const std::complex<double> odd = values[start + k + length / 2] * w;
                values[start + k] = even + odd;
                values[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

double Energy(const Samples& samples, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return sum;
}

// The Hann-windowed spectrum of samples[from, from + n), n a power of two.
std::vector<std::complex<double>> WindowedSpectrum(const Samples& samples, size_t from, size_t n) {
    std::vector<std::complex<double>> values(n);
    for (size_t i = 0; i < n; ++i) {
        // The window falls to zero at both ends, which limits leakage from a tone that does not
        // fit a whole number of cycles. It needs n > 1, which the callers' minimum of 64 ensures.
        const double window = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n - 1));
        values[i] = window * samples[from + i];
    }
    Fft(values);
    return values;
}

// The largest power of two within `count` samples from `from`.
size_t PowerOfTwoWithin(const Samples& samples, size_t from, size_t count) {
    // Comparing before subtracting keeps the unsigned difference from wrapping when `from` lies
    // past the end.
    count = std::min(count, samples.size() > from ? samples.size() - from : 0);
    // The result is 1 even for an empty range, so callers must reject small sizes before reading
    // samples. A count of 1000 gives 512.
    size_t n = 1;
    while (n * 2 <= count) n *= 2;
    return n;
}

}  // namespace

Samples Tone(double hz, double dbfs, double seconds, int rate, double phase) {
    const double peak = 32767.0 * std::pow(10.0, dbfs / 20.0);
    Samples samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(
            std::lround(peak * std::sin(2 * kPi * hz * double(i) / rate + phase)));
    }
    return samples;
}

double LevelDbfs(const Samples& samples, size_t from, size_t count) {
    count = std::min(count, samples.size() > from ? samples.size() - from : 0);
    if (count == 0) return -std::numeric_limits<double>::infinity();
    const double rms = std::sqrt(Energy(samples, from, count) / double(count));
    // The factor sqrt(2) turns a sine's RMS into its peak. All-zero samples give minus infinity.
    return 20 * std::log10(rms * std::sqrt(2.0) / 32767.0);
}

double MedianBlockLevelDbfs(const Samples& samples, size_t from, size_t count, size_t block) {
    std::vector<double> levels;
    // Only whole blocks count: 1000 samples in blocks of 300 give three levels, and the last 100
    // are ignored.
    for (size_t at = from; block > 0 && at + block <= from + count && at + block <= samples.size();
         at += block)
        levels.push_back(LevelDbfs(samples, at, block));
    if (levels.empty()) return -std::numeric_limits<double>::infinity();
    // With an even number of levels this picks the upper of the two middle ones, not their mean.
    std::nth_element(levels.begin(), levels.begin() + long(levels.size() / 2), levels.end());
    return levels[levels.size() / 2];
}

double PeakFrequency(const Samples& samples, size_t from, size_t count, int rate) {
    const size_t n = PowerOfTwoWithin(samples, from, count);
    if (n < 64) return 0;
    const std::vector<std::complex<double>> values = WindowedSpectrum(samples, from, n);
    // Starting at bin 1 leaves out the constant offset and guarantees that the peak has a
    // neighbour on both sides.
    size_t peak = 1;
    for (size_t k = 1; k < n / 2; ++k) {
        if (std::abs(values[k]) > std::abs(values[peak])) peak = k;
    }
    // A parabola through the log magnitudes of the peak and its neighbours.
    const double a = std::log(std::abs(values[peak - 1]) + 1e-12);
    const double b = std::log(std::abs(values[peak]) + 1e-12);
    const double c = std::log(std::abs(values[peak + 1]) + 1e-12);
    // The shift is in bins, towards the larger neighbour: a = 1, b = 3, c = 2 gives about +0.17.
    const double shift = 0.5 * (a - c) / (a - 2 * b + c);
    return (double(peak) + shift) * rate / double(n);
}

double BandPowerDb(const Samples& samples, size_t from, size_t count, int rate, double loHz,
                   double hiHz) {
    const size_t n = PowerOfTwoWithin(samples, from, count);
    if (n < 64) return -std::numeric_limits<double>::infinity();
    const std::vector<std::complex<double>> values = WindowedSpectrum(samples, from, n);
    double power = 0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double hz = double(k) * rate / double(n);
        if (hz >= loHz && hz <= hiHz) power += std::norm(values[k]);
    }
    // The small addend makes a band without power read -120 dB instead of minus infinity.
    return 10 * std::log10(power + 1e-12);
}

Alignment Align(const Samples& reference, const Samples& test, int maxLag) {
    // Up to a second of the middle of the reference, away from both ends' start-up
    // and tail.
    const long count = std::min(long(reference.size()) / 2, 16384L);
    // A reference of 40000 samples is correlated over 16384 of them, starting at 11808.
    const long from = (long(reference.size()) - count) / 2;
    Alignment best;
    double bestCorrelation = -std::numeric_limits<double>::infinity();
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double correlation = 0;
        for (long i = from; i < from + count; ++i) {
            const long j = i + lag;
            if (j >= 0 && j < long(test.size()))
                correlation += double(reference[size_t(i)]) * test[size_t(j)];
        }
        // The strict comparison keeps the lowest lag among equals, so an all-zero signal yields
        // -maxLag.
        if (correlation > bestCorrelation) {
            bestCorrelation = correlation;
            best.lag = lag;
        }
    }
    double signal = 0;
    double noise = 0;
    for (long i = 0; i < long(reference.size()); ++i) {
        const long j = i + best.lag;
        if (j < 0 || j >= long(test.size())) continue;
        const double r = reference[size_t(i)];
        signal += r * r;
        noise += (r - test[size_t(j)]) * (r - test[size_t(j)]);
    }
    // The floor under the noise keeps the ratio finite when the overlapping samples are identical.
    best.snrDb = 10 * std::log10(signal / std::max(noise, 1e-9));
    return best;
}

double SnrDb(const Samples& reference, const Samples& test) {
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < std::min(reference.size(), test.size()); ++i) {
        const double r = reference[i];
        signal += r * r;
        noise += (r - test[i]) * (r - test[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

Bytes ToBytes(const Samples& samples) {
    Bytes bytes(samples.size() * 2);
    // Samples are copied in the machine's own byte order. The check avoids handing memcpy the
    // possibly null pointer of an empty vector.
    if (!samples.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

Samples ToSamples(const uint8_t* bytes, size_t size) {
    // An odd trailing byte is dropped: 5 bytes make 2 samples.
    Samples samples(size / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes, samples.size() * 2);
    return samples;
}

Samples ToSamples(const Bytes& bytes) { return ToSamples(bytes.data(), bytes.size()); }

}  // namespace v7test
