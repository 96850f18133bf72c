#include "media/video_codec/video_decoder_h264.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

#include "media/picture/picture_format.h"
#include "media/video_codec/nvidia_decode.h"

namespace {

struct ParserClose {
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};

AVDiscard DiscardLevel(int level) {
    switch (level) {
        case 1: return AVDISCARD_NONKEY;
        case 2: return AVDISCARD_ALL;
        default: return AVDISCARD_NONE;
    }
}

// The offset of the first start code (00 00 01) at or after `from`, or `size`.
size_t NextStartCode(const uint8_t* data, size_t size, size_t from) {
    for (size_t at = from; at + 3 <= size; ++at) {
        if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1) return at;
    }
    return size;
}

// True when the unit holds a slice (NAL types 1 to 5) behind a start code.
bool HasSlice(const uint8_t* data, size_t size) {
    for (size_t at = NextStartCode(data, size, 0); at + 3 < size; at = NextStartCode(data, size, at + 3)) {
        const int type = data[at + 3] & 0x1F;
        if (type >= 1 && type <= 5) return true;
    }
    return false;
}

}  // namespace

CH264Decoder::CH264Decoder() = default;

CH264Decoder::~CH264Decoder() { Close(); }

void CH264Decoder::SetHardware(bool enable, int minWidth, int minHeight) {
    m_bHardware = enable;
    m_nMinHardwareWidth = minWidth;
    m_nMinHardwareHeight = minHeight;
}

void CH264Decoder::SetLoopFilterSkip(int level) {
    m_nLoopFilterSkip = level;
    if (m_context) m_context->skip_loop_filter = DiscardLevel(level);
}

void CH264Decoder::DropHeld() {
    m_nHeld = 0;
    m_nUnreported = 0;
}

bool CH264Decoder::OpenSoftware() {
    DropHeld();
    m_held.clear();
    m_held.reserve(kInitialHeldBytes + AV_INPUT_BUFFER_PADDING_SIZE);
    const int64_t area = int64_t(m_nWidth) * m_nHeight;
    m_context = v7::media::OpenCodecContext(avcodec_find_decoder_by_name("h264"), [&](AVCodecContext& context) {
        // One thread: a picture comes out of the call that brought its bytes.
        context.thread_count = 1;
        context.max_pixels = std::max<int64_t>(4 * area, 1280 * 720);
        context.skip_loop_filter = DiscardLevel(m_nLoopFilterSkip);
    });
    if (!m_context) return false;
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    return m_frame && m_packet;
}

bool CH264Decoder::Open(int width, int height, int outputFormat) {
    try {
        Close();
        if (!UsableSize(width, height) || outputFormat < 1 || outputFormat > kPictureMJPG) return false;
        m_nWidth = width;
        m_nHeight = height;
        m_nOutputFormat = outputFormat;
        if (m_bHardware) {
            auto hardware = std::make_unique<v7::media::NvidiaH264Decode>();
            std::lock_guard<std::mutex> lock(m_decoderLock);
            if (hardware->Open(width, height, m_nMinHardwareWidth, m_nMinHardwareHeight)) {
                m_hardware = std::move(hardware);
                m_bHardwareActive = true;
                m_bOpen = true;
                return true;
            }
        }
        if (!OpenSoftware()) {
            Close();
            return false;
        }
        m_bOpen = true;
        return true;
    } catch (const std::exception&) {
        Close();
        return false;
    }
}

void CH264Decoder::Close() {
    {
        std::lock_guard<std::mutex> lock(m_decoderLock);
        if (m_hardware) m_hardware->Release();
        m_hardware.reset();
        m_bHardwareActive = false;
    }
    m_hardwarePicture.clear();
    m_hardwarePicture.shrink_to_fit();
    CloseConvertor();
    m_context.reset();
    m_frame.reset();
    m_packet.reset();
    m_held.clear();
    m_held.shrink_to_fit();
    DropHeld();
    m_bOpen = false;
}

int CH264Decoder::Decode(const uint8_t* data, int length, uint8_t* output) {
    if (!m_bOpen || !output || length < 0 || (length > 0 && !data)) return -1;
    try {
        if (m_bHardwareActive) return DecodeHardware(data, length, output);
        return DecodeSoftware(data, length, output);
    } catch (const std::exception&) {
        DropHeld();
        return -1;
    }
}

int CH264Decoder::DecodeHardware(const uint8_t* data, int length, uint8_t* output) {
    {
        std::lock_guard<std::mutex> lock(m_decoderLock);
        if (m_hardware) {
            const int parsed = m_hardware->Parse(data, length);
            if (parsed == 0) return -1;
            if (parsed > 0) {
                const size_t bytes = size_t(m_nWidth) * m_nHeight * 3 / 2;
                if (m_nOutputFormat == kPictureI420) {
                    m_hardware->CopyPicture(output);
                } else {
                    if (m_hardwarePicture.size() != bytes) m_hardwarePicture.assign(bytes, 0);
                    m_hardware->CopyPicture(m_hardwarePicture.data());
                    const uint8_t* y = m_hardwarePicture.data();
                    const uint8_t* planes[3] = {y, y + size_t(m_nWidth) * m_nHeight,
                                                y + size_t(m_nWidth) * m_nHeight * 5 / 4};
                    const int strides[3] = {m_nWidth, m_nWidth / 2, m_nWidth / 2};
                    if (!WriteI420(planes, strides, output)) return -1;
                }
                return int(bytes);
            }
            // The card failed: software from here on, starting with these bytes.
            m_hardware->Release();
            m_hardware.reset();
            m_bHardwareActive = false;
        }
    }
    m_bHardware = false;
    m_hardwarePicture.clear();
    if (!OpenSoftware()) {
        m_bOpen = false;
        return -1;
    }
    return DecodeSoftware(data, length, output);
}

int CH264Decoder::DecodeSoftware(const uint8_t* data, int length, uint8_t* output) {
    if (!m_context) return -1;
    if (m_nHeld + size_t(length) > kMaxHeldBytes) {
        // A stream that never gives a picture does not take the memory with it.
        DropHeld();
        if (size_t(length) > kMaxHeldBytes) return -1;
    }
    const size_t needed = m_nHeld + size_t(length) + AV_INPUT_BUFFER_PADDING_SIZE;
    if (m_held.size() < needed) m_held.resize(needed);
    if (length > 0) std::memcpy(m_held.data() + m_nHeld, data, size_t(length));
    m_nHeld += size_t(length);
    std::memset(m_held.data() + m_nHeld, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    if (m_nHeld == 0) return 0;

    std::unique_ptr<AVCodecParserContext, ParserClose> parser(av_parser_init(AV_CODEC_ID_H264));
    if (!parser) return -1;
    const uint8_t* held = m_held.data();
    size_t parsed = 0;     // bytes the parser has taken
    size_t unitStart = 0;  // where the unit being collected began
    bool picture = false;
    bool failed = false;
    while (!failed) {
        const bool flush = parsed >= m_nHeld;
        uint8_t* unit = nullptr;
        int unitSize = 0;
        const int remaining = flush ? 0 : int(std::min<size_t>(m_nHeld - parsed, INT_MAX));
        const int used = av_parser_parse2(parser.get(), m_context.get(), &unit, &unitSize,
                                          flush ? nullptr : held + parsed, remaining, AV_NOPTS_VALUE,
                                          AV_NOPTS_VALUE, 0);
        if (used < 0) {
            failed = true;
            break;
        }
        parsed += size_t(used);
        if (unitSize > 0 && flush && !HasSlice(unit, size_t(unitSize))) {
            // Parameter sets (or other units) without a picture: the decoder
            // takes them with the next call's slices.
            const size_t kept = m_nHeld - unitStart;
            std::memmove(m_held.data(), held + unitStart, kept);
            const int64_t sent = int64_t(unitStart);
            m_nHeld = kept;
            if (picture) {
                const int64_t reported = std::min<int64_t>(m_nUnreported + sent, INT_MAX);
                m_nUnreported = 0;
                return int(reported);
            }
            m_nUnreported = std::min<int64_t>(m_nUnreported + sent, INT_MAX);
            return 0;
        }
        if (unitSize > 0) {
            const size_t unitEnd = flush ? m_nHeld : parsed;
            av_packet_unref(m_packet.get());
            m_packet->data = unit;
            m_packet->size = unitSize;
            int sent = avcodec_send_packet(m_context.get(), m_packet.get());
            while (sent == AVERROR(EAGAIN)) {
                // The decoder has pictures to give first.
                if (avcodec_receive_frame(m_context.get(), m_frame.get()) < 0) break;
                av_frame_unref(m_frame.get());
                sent = avcodec_send_packet(m_context.get(), m_packet.get());
            }
            if (sent < 0) {
                failed = true;
                break;
            }
            for (;;) {
                const int received = avcodec_receive_frame(m_context.get(), m_frame.get());
                if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
                if (received < 0) {
                    failed = true;
                    break;
                }
                const AVFrame& frame = *m_frame;
                if (frame.width == m_nWidth && frame.height == m_nHeight &&
                    (frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P)) {
                    const uint8_t* planes[3] = {frame.data[0], frame.data[1], frame.data[2]};
                    const int strides[3] = {frame.linesize[0], frame.linesize[1], frame.linesize[2]};
                    if (!WriteI420(planes, strides, output)) {
                        av_frame_unref(m_frame.get());
                        DropHeld();
                        return -1;
                    }
                    picture = true;
                }
                av_frame_unref(m_frame.get());
            }
            if (failed) break;
            unitStart = unitEnd;
        }
        if (flush) break;
    }

    if (failed) {
        // Drop the unit that broke up to the next start code after its own; the
        // rest is tried again with the next call's bytes.
        const size_t resume = NextStartCode(held, m_nHeld, std::min(unitStart + 3, m_nHeld));
        const size_t kept = m_nHeld - resume;
        std::memmove(m_held.data(), held + resume, kept);
        m_nHeld = kept;
        m_nUnreported = 0;
        return -1;
    }
    const int64_t consumed = int64_t(m_nHeld);
    m_nHeld = 0;
    if (!picture) {
        m_nUnreported = std::min<int64_t>(m_nUnreported + consumed, INT_MAX);
        return 0;
    }
    const int64_t reported = std::min<int64_t>(m_nUnreported + consumed, INT_MAX);
    m_nUnreported = 0;
    return int(reported);
}
