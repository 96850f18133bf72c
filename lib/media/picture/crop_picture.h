#pragma once
// CVelCropPicture cuts a rectangle out of a picture; FillBlackPicture paints a
// picture buffer black.

#include <cstdint>
#include <vector>

class CVelCropPicture {
public:
    // Copies the rectangle at (`left`, `top`) of `cropWidth` × `cropHeight` out of
    // a `format` (1-11) picture of `srcWidth` × `srcHeight`, packed in the same
    // format, into `dst`. A crop size of 0 × 0 takes the rest of the picture
    // right of `left` and below `top` (rows as the buffer stores them); with
    // neither an offset nor a crop size nothing is written and the result is true.
    //
    // False, writing nothing: null buffers, sizes of 0 or less, negative offsets
    // or crop sizes, a rectangle reaching past the picture, a format outside 1-11,
    // a source shorter than its picture, a destination shorter than the cut, and
    // a cut whose width (or for 4:2:0 height, or for packed 4:2:2 left edge) its
    // chroma cannot halve.
    [[nodiscard]] bool Crop(uint8_t* dst, int dstSize, const uint8_t* src, int srcSize,
                            int srcWidth, int srcHeight, int format, int top, int left,
                            int cropWidth, int cropHeight);

private:
    // Bytes of the last cut, kept while the cut size stays the same.
    std::vector<uint8_t> m_target;
    int m_nTargetWidth = 0;
    int m_nTargetHeight = 0;
};

// Black is luma 0 and chroma 127 (RGB formats all 0); `size` must equal the
// picture size of `format` at width × height, else nothing is written. Format 12
// (a JPEG), ids outside 1-12 and a null buffer are left alone.
void FillBlackPicture(uint8_t* buffer, int size, int format, int width, int height);
