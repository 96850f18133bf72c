#pragma once
// CFormatConvertor: one picture of one format and size into another format and
// size (scaling, colour-space conversion, plane order, vertical flipping), and
// JPEG pictures (format 12) decoded first.
//
// Each side keeps its own orientation (formats 6-8 bottom-up, the rest
// top-down), so a conversion between a bottom-up and a top-down format turns the
// rows over; the flip option has them turned over in any case. Scaling is bilinear.
//
// A JPEG source is decoded from exactly the bytes given (one packet is one
// picture); the scaler is made from the first decoded picture, and a picture of
// another decoded size or pixel format makes it anew, into the same destination.
//
// A convertor belongs to one thread at a time. Convert allocates nothing, except
// when a larger JPEG picture than any before needs a larger input copy.

#include <cstdint>
#include <memory>
#include <vector>

#include "media/picture/picture_layout.h"

struct SwsContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Planes of a picture that a caller lays out itself.
struct PicturePlanes {
    uint8_t* data[4] = {};
    int stride[4] = {};
};

class CFormatConvertor {
public:
    CFormatConvertor();
    ~CFormatConvertor();
    CFormatConvertor(const CFormatConvertor&) = delete;
    CFormatConvertor& operator=(const CFormatConvertor&) = delete;

    // Prepares conversions from source pictures (format 1-12) to destination
    // pictures (format 1-11). Sides above kMaxPictureSide, of 0 or less, or odd
    // where the format halves its chroma give false. Re-opening replaces the
    // scaler. For a JPEG source only the decoder opens here.
    [[nodiscard]] bool Open(int srcWidth, int srcHeight, int srcFormat, int dstWidth, int dstHeight,
                            int dstFormat, bool flip);

    // Converts one picture into `dst`, which holds GetPictureSize of the
    // destination. A source shorter than its picture size is refused (a JPEG of 0
    // bytes, or longer than its 32-bit sizing, too). `swapChroma` reads the
    // source's U and V planes in swapped order. With both plane sets given (not
    // for a JPEG source) the scaler reads and writes those planes, and `src`,
    // `srcLength` and `dst` are not used. False, writing nothing, when the
    // convertor is not ready or the JPEG gives no picture.
    [[nodiscard]] bool Convert(const uint8_t* src, int srcLength, uint8_t* dst,
                               bool swapChroma = false, const PicturePlanes* srcPlanes = nullptr,
                               const PicturePlanes* dstPlanes = nullptr);

    // Frees the decoder, its picture and the scaler; safe when closed.
    void Close();

    [[nodiscard]] bool IsReady() const { return m_bReady; }

private:
    struct SwsFree {
        void operator()(SwsContext* context) const;
    };
    struct ContextFree {
        void operator()(AVCodecContext* context) const;
    };
    struct FrameFree {
        void operator()(AVFrame* frame) const;
    };
    struct PacketFree {
        void operator()(AVPacket* packet) const;
    };

    bool MakeScaler(int srcWidth, int srcHeight, int srcPixelFormat);
    bool DecodeJpeg(const uint8_t* src, int srcLength);
    void SourcePlanes(const uint8_t* src, bool swapChroma, const uint8_t* planes[4],
                      int strides[4]) const;
    void DestinationPlanes(uint8_t* dst, uint8_t* planes[4], int strides[4]) const;
    // stageTail: the source is the caller's buffer, which may end right after its last row.
    bool Scale(const uint8_t* const inPlanes[4], const int inStrides[4], int inHeight,
               uint8_t* const outPlanes[4], const int outStrides[4], bool stageTail);
    int ScaleRows(const uint8_t* const inPlanes[4], const int inStrides[4], int inHeight,
                  uint8_t* const outPlanes[4], const int outStrides[4], bool stageTail);

    std::unique_ptr<SwsContext, SwsFree> m_scaler;
    bool m_bReady = false;
    bool m_bFlip = false;
    v7::media::PictureLayout m_src;  // for a JPEG source only width and height are set
    v7::media::PictureLayout m_dst;
    int m_nSrcFormat = 0;

    // A JPEG source: the decoder, its last picture, and the size and pixel format
    // the scaler was made for (-1 until the first picture).
    bool m_bJpeg = false;
    std::unique_ptr<AVCodecContext, ContextFree> m_decoder;
    std::unique_ptr<AVFrame, FrameFree> m_decoded;
    std::unique_ptr<AVPacket, PacketFree> m_packet;
    std::vector<uint8_t> m_packetBytes;  // the JPEG with the decoder's zeroed padding
    std::vector<uint8_t> m_roomy;        // rows with room for the scaler's blocks (Scale)
    std::vector<uint8_t> m_tail;         // a source's last rows with room after them (ScaleRows)
    int m_nDecodedWidth = -1;
    int m_nDecodedHeight = -1;
    int m_nDecodedFormat = -1;
};
