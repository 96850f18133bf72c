#pragma once
// CXVIDDecoder: MPEG-4 part 2 through XviD 1.3. The picture size comes from the
// stream's video object layer; a layer larger than the opened size (or of odd
// sides) is refused with -1, so no call writes more than the caller's buffer.
// Outputs 1 and 2 are written by the library; the others are converted from
// its I420 picture.

#include <vector>

#include "media/video_codec/video_decoder.h"

class CXVIDDecoder : public CVideoDecoder {
public:
    [[nodiscard]] bool Open(int width, int height, int outputFormat) override;
    void Close() override;
    int Decode(const uint8_t* data, int length, uint8_t* output) override;

protected:
    ~CXVIDDecoder() override;

private:
    int DecodeOnce(const uint8_t* data, int length, uint8_t* output, bool& newLayer, bool& picture);

    void* m_handle = nullptr;
    int m_nOpenWidth = 0;
    int m_nOpenHeight = 0;
    std::vector<uint8_t> m_input;
    // A layer too large for the caller's buffer: decoded into m_refused until
    // a layer that fits comes.
    bool m_bRefused = false;
    int m_nRefusedWidth = 0;
    int m_nRefusedHeight = 0;
    std::vector<uint8_t> m_refused;  // the call's bytes with zeroed padding the library may read
};
