#pragma once
// CXVIDEncoder: MPEG-4 part 2 by XviD 1.3, single-pass rate control, closed
// groups of pictures. The library writes each frame into a buffer of the
// encoder's own (it takes no capacity), from which the frame is copied to the
// caller's output, or -3 when it does not fit.

#include <vector>

#include "media/video_codec/video_encoder.h"

class CXVIDEncoder : public CVideoEncoder {
public:
    [[nodiscard]] bool Open(int width, int height, int bitrateKbps, int inputFormat, int frameRate,
                            int keyIntervalSeconds, int reserved1, bool deblocking, int reserved2,
                            int maxBFrames) override;
    void Close() override;
    int Encode(const uint8_t* input, int inputLength, uint8_t* output, int outputCapacity,
               int& frameType) override;

protected:
    ~CXVIDEncoder() override;

private:
    void* m_handle = nullptr;
    std::vector<uint8_t> m_bitstream;
};
