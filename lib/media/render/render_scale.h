#pragma once
// The picture scaled into a rectangle of 32-bit rows in one pass, as the cairo back
// ends show it: the same samples as cairo's bilinear filter (pixman's): each target
// pixel's centre mapped into the picture, the four pixels around it weighted in
// 128ths, the picture's edge pixels repeating past its edges. It reads 24-bit rows
// as they come, so that a picture needs no 32-bit copy of its own size first.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace v7::media {

// A picture's rows in memory: `pixelBytes` (3 or 4) a pixel, bytes B, G, R (and one
// ignored), the first row at `rows` the picture's bottom when `bottomUp`.
struct ScaleSource {
    const uint8_t* rows = nullptr;
    size_t stride = 0;
    int width = 0;
    int height = 0;
    int pixelBytes = 4;
    bool bottomUp = false;
};

class BilinearScaler {
public:
    // Scales `source` over `width` × `height` pixels of 32-bit rows at `target`,
    // `targetStride` bytes apart; the fourth byte of each pixel becomes 0xff.
    // False, writing nothing, for a source or target without pixels.
    bool Scale(const ScaleSource& source, uint8_t* target, size_t targetStride, int width,
               int height);

private:
    // Per target column: the offset of its first source sample (the second is the
    // pixel after it) and the two weights, four times over, as one multiply-add takes them.
    std::vector<int32_t> m_columns;
    std::vector<int16_t> m_columnWeights;
    int m_nSourceWidth = 0, m_nTargetWidth = 0, m_nPixelBytes = 0;
    // One source row pair weighted together, 15 bits a channel, with room for a whole
    // 4-channel read at its last pixel.
    std::vector<uint16_t> m_line;
};

}  // namespace v7::media
