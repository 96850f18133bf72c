#include "media/picture/format_convertor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

#include "media/codec/codec_open_lock.h"
#include "media/picture/picture_format.h"

using v7::media::DescribePicture;

namespace {

// One row of B, G, R bytes as B, G, R, 255: what the scaler makes of a picture of the
// same size, which its own code writes with uncached stores that the next reader of
// the picture (a renderer's drawing) then has to fetch back from memory.
void PadRowPlain(const uint8_t* in, uint8_t* out, int from, int width) {
    for (int x = from; x < width; ++x) {
        out[4 * x] = in[3 * x];
        out[4 * x + 1] = in[3 * x + 1];
        out[4 * x + 2] = in[3 * x + 2];
        out[4 * x + 3] = 255;
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) void PadRowShuffled(const uint8_t* in, uint8_t* out, int width) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    int x = 0;
    // Sixteen pixels a step from four loads of sixteen bytes, each of which uses twelve:
    // the last load ends 52 bytes into the step, within the row while x + 18 <= width.
    for (; x + 18 <= width; x += 16) {
        const uint8_t* from = in + 3 * x;
        uint8_t* to = out + 4 * x;
        for (int k = 0; k < 4; ++k) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 12 * k));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * k),
                             _mm_or_si128(_mm_shuffle_epi8(bytes, spread), opaque));
        }
    }
    PadRowPlain(in, out, x, width);
}
#endif

void PadRow(const uint8_t* in, uint8_t* out, int width) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) return PadRowShuffled(in, out, width);
#endif
    PadRowPlain(in, out, 0, width);
}

}  // namespace

void CFormatConvertor::SwsFree::operator()(SwsContext* context) const { sws_freeContext(context); }
void CFormatConvertor::ContextFree::operator()(AVCodecContext* context) const {
    std::lock_guard<std::mutex> lock(CodecOpenLock());
    avcodec_free_context(&context);
}
void CFormatConvertor::FrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void CFormatConvertor::PacketFree::operator()(AVPacket* packet) const { av_packet_free(&packet); }

CFormatConvertor::CFormatConvertor() = default;

CFormatConvertor::~CFormatConvertor() { Close(); }

void CFormatConvertor::Close() {
    m_bReady = false;
    m_scaler.reset();
    m_decoder.reset();
    m_decoded.reset();
    m_packet.reset();
    m_packetBytes.clear();
    m_packetBytes.shrink_to_fit();
    m_bJpeg = false;
    m_nDecodedWidth = m_nDecodedHeight = m_nDecodedFormat = -1;
}

bool CFormatConvertor::Open(int srcWidth, int srcHeight, int srcFormat, int dstWidth, int dstHeight,
                            int dstFormat, bool flip) {
    Close();
    if (!DescribePicture(dstFormat, dstWidth, dstHeight, m_dst)) return false;
    m_nSrcFormat = srcFormat;
    if (srcFormat == kPictureMJPG) {
        if (srcWidth < 1 || srcHeight < 1 || srcWidth > kMaxPictureSide ||
            srcHeight > kMaxPictureSide)
            return false;
        m_src = v7::media::PictureLayout{};
        m_src.format = srcFormat;
        m_src.width = srcWidth;
        m_src.height = srcHeight;
        // Decoded pictures are top-down.
        m_bFlip = IsBottomUp(dstFormat) || flip;
        const AVCodec* codec = avcodec_find_decoder_by_name("mjpeg");
        if (!codec) return false;
        std::unique_ptr<AVCodecContext, ContextFree> context(avcodec_alloc_context3(codec));
        m_decoded.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        if (!context || !m_decoded || !m_packet) return false;
        // A picture's header may claim any size: keep it within what Open allows.
        context->max_pixels = int64_t(kMaxPictureSide) * kMaxPictureSide;
        int opened = 0;
        {
            std::lock_guard<std::mutex> lock(CodecOpenLock());
            opened = avcodec_open2(context.get(), codec, nullptr);
        }
        if (opened < 0) return false;
        m_decoder = std::move(context);
        m_bJpeg = true;
        return true;
    }
    if (!DescribePicture(srcFormat, srcWidth, srcHeight, m_src)) return false;
    m_bFlip = IsBottomUp(srcFormat) != IsBottomUp(dstFormat) || flip;
    return MakeScaler(srcWidth, srcHeight, m_src.pixelFormat);
}

bool CFormatConvertor::MakeScaler(int srcWidth, int srcHeight, int srcPixelFormat) {
    m_bReady = false;
    m_scaler.reset();
    const auto srcFormat = static_cast<AVPixelFormat>(srcPixelFormat);
    if (!sws_isSupportedInput(srcFormat)) return false;
    m_scaler.reset(sws_getContext(srcWidth, srcHeight, srcFormat, m_dst.width, m_dst.height,
                                  m_dst.pixelFormat, SWS_BILINEAR, nullptr, nullptr, nullptr));
    m_bReady = m_scaler != nullptr;
    return m_bReady;
}

void CFormatConvertor::SourcePlanes(const uint8_t* src, bool swapChroma, const uint8_t* planes[4],
                                    int strides[4]) const {
    for (int p = 0; p < 4; ++p) {
        planes[p] = nullptr;
        strides[p] = 0;
    }
    for (int p = 0; p < m_src.planes; ++p) {
        planes[p] = src + m_src.offset[p];
        strides[p] = m_src.stride[p];
    }
    if (swapChroma && m_src.planes == 3) {
        std::swap(planes[1], planes[2]);
        std::swap(strides[1], strides[2]);
    }
}

void CFormatConvertor::DestinationPlanes(uint8_t* dst, uint8_t* planes[4], int strides[4]) const {
    for (int p = 0; p < 4; ++p) {
        planes[p] = nullptr;
        strides[p] = 0;
    }
    for (int p = 0; p < m_dst.planes; ++p) {
        uint8_t* start = dst + m_dst.offset[p];
        int stride = m_dst.stride[p];
        if (m_bFlip) {
            // The rows are turned over on the way out: the scaler writes from the
            // last row upwards, and its dithering and chroma siting stay those of
            // a picture read top to bottom.
            start += int64_t(m_dst.rows[p] - 1) * stride;
            stride = -stride;
        }
        planes[p] = start;
        strides[p] = stride;
    }
}

bool CFormatConvertor::DecodeJpeg(const uint8_t* src, int srcLength) {
    if (!m_decoder || srcLength <= 0 ||
        srcLength > GetPictureSize(kPictureMJPG, m_src.width, m_src.height))
        return false;
    // The decoder reads up to its padding past the end; the copy has it zeroed.
    const size_t padded = size_t(srcLength) + AV_INPUT_BUFFER_PADDING_SIZE;
    if (m_packetBytes.size() < padded) m_packetBytes.resize(padded);
    std::memcpy(m_packetBytes.data(), src, size_t(srcLength));
    std::memset(m_packetBytes.data() + srcLength, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    av_packet_unref(m_packet.get());
    m_packet->data = m_packetBytes.data();
    m_packet->size = srcLength;
    if (avcodec_send_packet(m_decoder.get(), m_packet.get()) < 0) return false;
    av_frame_unref(m_decoded.get());
    if (avcodec_receive_frame(m_decoder.get(), m_decoded.get()) < 0) return false;
    const AVFrame& frame = *m_decoded;
    if (frame.width < 1 || frame.height < 1) return false;
    if (frame.width != m_nDecodedWidth || frame.height != m_nDecodedHeight ||
        frame.format != m_nDecodedFormat) {
        // The first picture, or one of another size or pixel format.
        m_nDecodedWidth = frame.width;
        m_nDecodedHeight = frame.height;
        m_nDecodedFormat = frame.format;
        if (!MakeScaler(frame.width, frame.height, frame.format)) {
            m_nDecodedFormat = -1;  // the next picture tries again
            return false;
        }
    }
    return m_bReady;
}

bool CFormatConvertor::Convert(const uint8_t* src, int srcLength, uint8_t* dst, bool swapChroma,
                               const PicturePlanes* srcPlanes, const PicturePlanes* dstPlanes) {
    const uint8_t* inPlanes[4];
    int inStrides[4];
    uint8_t* outPlanes[4];
    int outStrides[4];
    int inHeight = m_src.height;
    if (m_bJpeg) {
        if (!src || !dst || !DecodeJpeg(src, srcLength)) return false;
        const AVFrame& frame = *m_decoded;
        const int planeCount = av_pix_fmt_count_planes(static_cast<AVPixelFormat>(frame.format));
        inHeight = frame.height;
        for (int p = 0; p < 4; ++p) {
            inPlanes[p] = p < planeCount ? frame.data[p] : nullptr;
            inStrides[p] = p < planeCount ? frame.linesize[p] : 0;
        }
        if (swapChroma && planeCount >= 3) {
            std::swap(inPlanes[1], inPlanes[2]);
            std::swap(inStrides[1], inStrides[2]);
        }
        DestinationPlanes(dst, outPlanes, outStrides);
    } else if (srcPlanes && dstPlanes) {
        if (!m_bReady) return false;
        for (int p = 0; p < 4; ++p) {
            inPlanes[p] = srcPlanes->data[p];
            inStrides[p] = srcPlanes->stride[p];
            outPlanes[p] = dstPlanes->data[p];
            outStrides[p] = dstPlanes->stride[p];
        }
        if (swapChroma) {
            std::swap(inPlanes[1], inPlanes[2]);
            std::swap(inStrides[1], inStrides[2]);
        }
    } else {
        if (!m_bReady || !src || !dst || srcLength < m_src.size) return false;
        SourcePlanes(src, swapChroma, inPlanes, inStrides);
        DestinationPlanes(dst, outPlanes, outStrides);
        return Scale(inPlanes, inStrides, inHeight, outPlanes, outStrides, true);
    }
    if (!m_bReady) return false;
    // A decoder's planes, and those a caller lays out, carry their padding.
    return Scale(inPlanes, inStrides, inHeight, outPlanes, outStrides, false);
}

// The scaler's vector code also reads a little past the end of each source row: inside the
// picture that is the next row, but after the last row of the last plane it is past the end of
// the caller's buffer, which may be the end of readable memory (a picture of whole pages). The
// last rows are then scaled as a second slice, from a copy with room after each plane.
int CFormatConvertor::ScaleRows(const uint8_t* const inPlanes[4], const int inStrides[4],
                                int inHeight, uint8_t* const outPlanes[4], const int outStrides[4],
                                bool stageTail) {
    if (!stageTail)
        return sws_scale(m_scaler.get(), inPlanes, inStrides, 0, inHeight, outPlanes, outStrides);
    constexpr size_t kReadRoom = 256;
    const AVPixFmtDescriptor* described =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(m_src.pixelFormat));
    const AVPixFmtDescriptor* made = av_pix_fmt_desc_get(m_dst.pixelFormat);
    const int chromaShift = described ? described->log2_chroma_h : 1;
    // A slice starts on a whole row of every plane, of the source's and of the picture made.
    const int step = std::max(2, 1 << std::max(chromaShift, made ? int(made->log2_chroma_h) : 1));
    const int body = (inHeight - 1) / step * step;
    const uint8_t* tailPlanes[4] = {};
    size_t offsets[4] = {};
    size_t total = 0;
    for (int p = 0; p < m_src.planes; ++p) {
        const int first = (p == 1 || p == 2) ? body >> chromaShift : body;
        offsets[p] = total;
        total +=
            size_t(std::max(0, m_src.rows[p] - first)) * size_t(std::abs(inStrides[p])) + kReadRoom;
    }
    if (m_tail.size() < total) m_tail.assign(total, 0);
    for (int p = 0; p < m_src.planes; ++p) {
        const int first = (p == 1 || p == 2) ? body >> chromaShift : body;
        const size_t bytes =
            size_t(std::max(0, m_src.rows[p] - first)) * size_t(std::abs(inStrides[p]));
        std::memcpy(m_tail.data() + offsets[p], inPlanes[p] + int64_t(first) * inStrides[p], bytes);
        tailPlanes[p] = m_tail.data() + offsets[p];
    }
    int rows = 0;
    if (body > 0) {
        rows = sws_scale(m_scaler.get(), inPlanes, inStrides, 0, body, outPlanes, outStrides);
        if (rows < 0) return rows;
    }
    const int rest = sws_scale(m_scaler.get(), tailPlanes, inStrides, body, inHeight - body,
                               outPlanes, outStrides);
    return rest < 0 ? rest : rows + rest;
}

// The scaler's vector code writes whole blocks of pixels: a row whose length is not a multiple
// of its block gets a few pixels more, written over the start of the row after it (or, turned
// over, of the row before it) and past the end of the last one. Such a picture is scaled into
// rows of room enough and copied into the caller's.
bool CFormatConvertor::Scale(const uint8_t* const inPlanes[4], const int inStrides[4], int inHeight,
                             uint8_t* const outPlanes[4], const int outStrides[4], bool stageTail) {
    if (!m_bJpeg && m_src.pixelFormat == AV_PIX_FMT_BGR24 && m_dst.pixelFormat == AV_PIX_FMT_BGRA &&
        m_src.width == m_dst.width && m_src.height == m_dst.height && inHeight == m_dst.height) {
        // Each pixel only gains its fourth byte; the strides turn the rows over where asked.
        for (int row = 0; row < m_dst.height; ++row)
            PadRow(inPlanes[0] + int64_t(row) * inStrides[0],
                   outPlanes[0] + int64_t(row) * outStrides[0], m_dst.width);
        return true;
    }
    constexpr int kBlock = 64;
    bool direct = true;
    for (int p = 0; p < m_dst.planes; ++p) direct = direct && std::abs(outStrides[p]) % kBlock == 0;
    if (direct)
        return ScaleRows(inPlanes, inStrides, inHeight, outPlanes, outStrides, stageTail) > 0;
    uint8_t* roomy[4] = {};
    int roomyStrides[4] = {};
    size_t total = 0;
    size_t offsets[3] = {};
    for (int p = 0; p < m_dst.planes; ++p) {
        roomyStrides[p] = (m_dst.stride[p] + 2 * kBlock - 1) / kBlock * kBlock;
        offsets[p] = total;
        total += size_t(roomyStrides[p]) * size_t(m_dst.rows[p]);
    }
    if (m_roomy.size() < total) m_roomy.resize(total);
    for (int p = 0; p < m_dst.planes; ++p) roomy[p] = m_roomy.data() + offsets[p];
    if (ScaleRows(inPlanes, inStrides, inHeight, roomy, roomyStrides, stageTail) <= 0) return false;
    for (int p = 0; p < m_dst.planes; ++p) {
        for (int row = 0; row < m_dst.rows[p]; ++row)
            std::memcpy(outPlanes[p] + int64_t(row) * outStrides[p],
                        roomy[p] + int64_t(row) * roomyStrides[p], size_t(m_dst.stride[p]));
    }
    return true;
}
