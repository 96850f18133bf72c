#include "media/render/render_scale.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace v7::media {

namespace {

constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;

// Where the centre of target pixel `index` falls in the source, 16.16 fixed point,
// less half a pixel: the integer part is the first of the two pixels sampled, the
// top 7 bits of the fraction the weight of the second.
int64_t SamplePoint(int index, int64_t step) {
    return ((2 * int64_t(index) + 1) * step) / 2 - 0x8000;
}

int Clamp(int64_t value, int last) { return int(std::clamp<int64_t>(value, 0, last)); }

int WeightOf(int64_t point) { return int((point >> (16 - kWeightBits)) & (kWeightOne - 1)); }

// line[i] = top[i] * (128 - w) + bottom[i] * w over `count` bytes.
void BlendRows(const uint8_t* top, const uint8_t* bottom, int w, uint16_t* line, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wt = _mm_set1_epi16(int16_t(kWeightOne - w));
    const __m128i wb = _mm_set1_epi16(int16_t(w));
    for (; i + 16 <= count; i += 16) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wt),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wt),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i + 8), hi);
    }
#endif
    for (; i < count; ++i) line[i] = uint16_t(top[i] * (kWeightOne - w) + bottom[i] * w);
}

}  // namespace

bool BilinearScaler::Scale(const ScaleSource& source, uint8_t* target, size_t targetStride,
                           int width, int height) {
    if (!source.rows || !target || source.width <= 0 || source.height <= 0 || width <= 0 ||
        height <= 0 || (source.pixelBytes != 3 && source.pixelBytes != 4))
        return false;
    const int bytes = source.pixelBytes;
    if (width == source.width && height == source.height) {
        // Every centre falls on a pixel's: the rows are only turned over and widened.
        for (int y = 0; y < height; ++y) {
            const uint8_t* from =
                source.rows + size_t(source.bottomUp ? height - 1 - y : y) * source.stride;
            uint8_t* to = target + size_t(y) * targetStride;
            for (int x = 0; x < width; ++x, from += bytes, to += 4) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                to[3] = 0xff;
            }
        }
        return true;
    }
    const int64_t stepX = (int64_t(source.width) * 65536 + width / 2) / width;
    const int64_t stepY = (int64_t(source.height) * 65536 + height / 2) / height;
    if (m_nSourceWidth != source.width || m_nTargetWidth != width || m_nPixelBytes != bytes) {
        m_columns.resize(size_t(width));
        m_columnWeights.resize(size_t(width) * 8);
        for (int x = 0; x < width; ++x) {
            const int64_t point = SamplePoint(x, stepX);
            const int first = Clamp(point >> 16, source.width - 1);
            const int second = Clamp((point >> 16) + 1, source.width - 1);
            m_columns[size_t(x)] = first * bytes;
            // Past an edge both samples are the edge pixel: all the weight goes to the first.
            const int w = second == first ? 0 : WeightOf(point);
            for (int k = 0; k < 8; k += 2) {
                m_columnWeights[size_t(x) * 8 + size_t(k)] = int16_t(kWeightOne - w);
                m_columnWeights[size_t(x) * 8 + size_t(k) + 1] = int16_t(w);
            }
        }
        m_nSourceWidth = source.width;
        m_nTargetWidth = width;
        m_nPixelBytes = bytes;
    }
    const size_t rowBytes = size_t(source.width) * size_t(bytes);
    // A pixel's read takes eight channels from its first sample on.
    m_line.resize(rowBytes + 8);
    uint16_t* line = m_line.data();
    const int32_t* columns = m_columns.data();
    const int16_t* weights = m_columnWeights.data();
    for (int y = 0; y < height; ++y) {
        // Rows in memory: a bottom-up picture's target row y samples from its end.
        const int64_t point = source.bottomUp
                                  ? int64_t(source.height) * 65536 - SamplePoint(y, stepY) - 0x10000
                                  : SamplePoint(y, stepY);
        const int64_t first = point >> 16;
        const int w = WeightOf(point);
        const uint8_t* top = source.rows + size_t(Clamp(first, source.height - 1)) * source.stride;
        const uint8_t* bottom =
            source.rows + size_t(Clamp(first + 1, source.height - 1)) * source.stride;
        BlendRows(top, bottom, w, line, rowBytes);
        uint8_t* out = target + size_t(y) * targetStride;
        int x = 0;
#if defined(__SSE2__)
        // The two samples of a pixel are neighbours in the row: one read holds both,
        // their channels are paired and meet their weights in one multiply-add.
        const __m128i alpha = _mm_set1_epi32(int32_t(0xff000000u));
        auto pixel = [&](int at) {
            const __m128i samples =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + columns[at]));
            const __m128i second =
                bytes == 3 ? _mm_srli_si128(samples, 6) : _mm_srli_si128(samples, 8);
            const __m128i pairs = _mm_unpacklo_epi16(samples, second);
            const __m128i weight =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + size_t(at) * 8));
            return _mm_srli_epi32(_mm_madd_epi16(pairs, weight), 2 * kWeightBits);
        };
        for (; x + 4 <= width; x += 4) {
            const __m128i low = _mm_packs_epi32(pixel(x), pixel(x + 1));
            const __m128i high = _mm_packs_epi32(pixel(x + 2), pixel(x + 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4),
                             _mm_or_si128(_mm_packus_epi16(low, high), alpha));
        }
#endif
        for (; x < width; ++x) {
            const uint16_t* a = line + columns[x];
            const uint16_t* b = a + bytes;
            const int16_t* pair = weights + size_t(x) * 8;
            uint8_t* to = out + size_t(x) * 4;
            for (int k = 0; k < 3; ++k)
                to[k] = uint8_t(
                    (uint32_t(a[k]) * uint32_t(pair[0]) + uint32_t(b[k]) * uint32_t(pair[1])) >>
                    (2 * kWeightBits));
            to[3] = 0xff;
        }
    }
    return true;
}

}  // namespace v7::media
