#pragma once
// CVideoDecoder: one remote video stream decoded into pictures of a format chosen
// at Open, or later with SetOutputFormat (picture format ids of
// media/picture/picture_format.h).
//
// CreateVideoDecoder makes a decoder by codec id: 2 H.264 (FFmpeg's "h264", or
// the NVIDIA card's decoder when switched on and the picture is large enough),
// 3 MPEG-4 part 2 (XviD), 5 MJPEG; any other id gives null. DestroyVideoDecoder
// frees what CreateVideoDecoder made; a decoder is never deleted otherwise.
//
// The caller owns the output buffer, GetPictureSize(output format, width,
// height) bytes; no decoder writes more, whatever the stream says.
//
// Decode results: H.264 in software: the input bytes consumed once a picture is
// written (bytes handed over earlier without a picture included), 0 while no
// picture came, -1 for a stream error; the bytes may be cut anywhere, and a call
// without bytes ends the input (what is held comes out, one picture a call); H.264 on the card:
// width × height × 3 / 2 when a picture is written, -1 when none; XviD: the library's result (bytes
// consumed, or negative); MJPEG: the bytes written, or -1.
//
// One thread at a time drives a decoder. No exception leaves an operation.

#include <cstdint>
#include <vector>

#include "media/picture/format_convertor.h"

class CVideoDecoder {
public:
    // H.264 only, for the next Open: decode on the card when `enable` and the
    // picture is at least `minWidth` wide or `minHeight` high.
    virtual void SetHardware(bool enable, int minWidth, int minHeight);
    [[nodiscard]] virtual bool Open(int width, int height, int outputFormat) = 0;
    virtual void Close() = 0;
    virtual int Decode(const uint8_t* data, int length, uint8_t* output) = 0;
    // H.264 only: 0 loop filter everywhere, 1 skipped on non-key frames, 2 skipped
    // everywhere; takes effect on an open decoder.
    virtual void SetLoopFilterSkip(int level);
    // Pictures of an open decoder from the next Decode on in another output
    // format, the stream's state (its reference pictures) kept; false, the
    // format left as it was, for one the decoder cannot write.
    [[nodiscard]] virtual bool SetOutputFormat(int format);

    [[nodiscard]] bool IsOpen() const { return m_bOpen; }
    [[nodiscard]] int GetWidth() const { return m_nWidth; }
    [[nodiscard]] int GetHeight() const { return m_nHeight; }
    [[nodiscard]] int GetOutputFormat() const { return m_nOutputFormat; }

protected:
    CVideoDecoder() = default;
    virtual ~CVideoDecoder();
    friend void DestroyVideoDecoder(CVideoDecoder* decoder);

    // True for a size every output format can hold: even sides up to
    // kMaxPictureSide.
    static bool UsableSize(int width, int height);
    // Lays the I420 picture of the opened size, read from `planes` with
    // `strides`, out into `output` in the output format: 1 and 12 packed as
    // I420, 2 with V before U, the others through the convertor (prepared on
    // the first picture; formats 6-8 read the picture bottom-up). False when the
    // conversion cannot be prepared.
    bool WriteI420(const uint8_t* const planes[3], const int strides[3], uint8_t* output);
    void CloseConvertor();

    CFormatConvertor m_convertor;
    bool m_bOpen = false;
    bool m_bConvertorReady = false;
    int m_nMinHardwareWidth = 320;
    int m_nMinHardwareHeight = 240;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nOutputFormat = 0;
    int m_nNativeFormat = 1;
    std::vector<uint8_t> m_conversion;  // one converted picture
    bool m_bHardware = false;
};

CVideoDecoder* CreateVideoDecoder(int codecId);
void DestroyVideoDecoder(CVideoDecoder* decoder);
