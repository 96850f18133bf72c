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
int64_t SamplePoint(int index, int64_t step) { return ((2 * int64_t(index) + 1) * step) / 2 - 0x8000; }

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

bool BilinearScaler::Scale(const ScaleSource& source, uint8_t* target, size_t targetStride, int width,
                           int height) {
    if (!source.rows || !target || source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0 ||
        (source.pixelBytes != 3 && source.pixelBytes != 4))
        return false;
    const int bytes = source.pixelBytes;
    const int64_t stepX = (int64_t(source.width) * 65536 + width / 2) / width;
    const int64_t stepY = (int64_t(source.height) * 65536 + height / 2) / height;
    if (m_nSourceWidth != source.width || m_nTargetWidth != width || m_nPixelBytes != bytes) {
        m_columns.resize(size_t(width) * 2);
        m_columnWeights.resize(size_t(width));
        for (int x = 0; x < width; ++x) {
            const int64_t point = SamplePoint(x, stepX);
            const int64_t first = point >> 16;
            m_columns[size_t(x) * 2] = Clamp(first, source.width - 1) * bytes;
            m_columns[size_t(x) * 2 + 1] = Clamp(first + 1, source.width - 1) * bytes;
            m_columnWeights[size_t(x)] = uint8_t(WeightOf(point));
        }
        m_nSourceWidth = source.width;
        m_nTargetWidth = width;
        m_nPixelBytes = bytes;
    }
    const size_t rowBytes = size_t(source.width) * size_t(bytes);
    m_line.resize(rowBytes + 4);
    uint16_t* line = m_line.data();
    for (int y = 0; y < height; ++y) {
        // Rows in memory: a bottom-up picture's target row y samples from its end.
        const int64_t point = source.bottomUp ? int64_t(source.height) * 65536 - SamplePoint(y, stepY) - 0x10000
                                              : SamplePoint(y, stepY);
        const int64_t first = point >> 16;
        const int w = WeightOf(point);
        const uint8_t* top = source.rows + size_t(Clamp(first, source.height - 1)) * source.stride;
        const uint8_t* bottom = source.rows + size_t(Clamp(first + 1, source.height - 1)) * source.stride;
        BlendRows(top, bottom, w, line, rowBytes);
        uint8_t* out = target + size_t(y) * targetStride;
        int x = 0;
#if defined(__SSE2__)
        // Two target pixels a step: each channel's pair of samples meets its pair of weights in one multiply-add.
        const __m128i alpha = _mm_set1_epi32(int32_t(0xff000000u));
        for (; x + 2 <= width; x += 2) {
            const int32_t* c = &m_columns[size_t(x) * 2];
            const __m128i a0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + c[0]));
            const __m128i b0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + c[1]));
            const __m128i a1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + c[2]));
            const __m128i b1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + c[3]));
            const int w0 = m_columnWeights[size_t(x)], w1 = m_columnWeights[size_t(x) + 1];
            const __m128i s0 = _mm_madd_epi16(_mm_unpacklo_epi16(a0, b0),
                                              _mm_set1_epi32(int32_t(uint32_t(w0) << 16 | uint32_t(kWeightOne - w0))));
            const __m128i s1 = _mm_madd_epi16(_mm_unpacklo_epi16(a1, b1),
                                              _mm_set1_epi32(int32_t(uint32_t(w1) << 16 | uint32_t(kWeightOne - w1))));
            const __m128i words = _mm_packs_epi32(_mm_srli_epi32(s0, 2 * kWeightBits), _mm_srli_epi32(s1, 2 * kWeightBits));
            const __m128i pixels = _mm_or_si128(_mm_packus_epi16(words, words), alpha);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(x) * 4), pixels);
        }
#endif
        for (; x < width; ++x) {
            const uint16_t* a = line + m_columns[size_t(x) * 2];
            const uint16_t* b = line + m_columns[size_t(x) * 2 + 1];
            const int w = m_columnWeights[size_t(x)];
            uint8_t* pixel = out + size_t(x) * 4;
            for (int k = 0; k < 3; ++k)
                pixel[k] = uint8_t((uint32_t(a[k]) * uint32_t(kWeightOne - w) + uint32_t(b[k]) * uint32_t(w)) >>
                                   (2 * kWeightBits));
            pixel[3] = 0xff;
        }
    }
    return true;
}

}  // namespace v7::media
