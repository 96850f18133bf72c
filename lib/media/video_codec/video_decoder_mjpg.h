#pragma once
// CMJPGDecoder: one JPEG picture a call, decoded by the picture convertor's
// MJPEG path (FFmpeg's "mjpeg") straight into the output format at the opened
// size: a picture of another size is scaled to it, so no call writes more than
// GetPictureSize(output format, opened size). Outputs 1-11; 12 is refused.

#include "media/video_codec/video_decoder.h"

class CMJPGDecoder : public CVideoDecoder {
public:
    [[nodiscard]] bool Open(int width, int height, int outputFormat) override;
    void Close() override;
    int Decode(const uint8_t* data, int length, uint8_t* output) override;
    [[nodiscard]] bool SetOutputFormat(int format) override;

protected:
    ~CMJPGDecoder() override;
};
