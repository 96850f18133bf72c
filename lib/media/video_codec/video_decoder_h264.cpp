#include "media/video_codec/video_decoder_h264.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

#include "media/picture/picture_format.h"
#include "media/video_codec/nvidia_decode.h"
#include "platform/core/log.h"

namespace {

AVDiscard DiscardLevel(int level) {
    switch (level) {
        case 1:
            return AVDISCARD_NONKEY;
        case 2:
            return AVDISCARD_ALL;
        default:
            return AVDISCARD_NONE;
    }
}

// The offset of the first start code (00 00 01) at or after `from`, or `size`.
size_t NextStartCode(const uint8_t* data, size_t size, size_t from) {
    for (size_t at = from; at + 3 <= size; ++at) {
        if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1) return at;
    }
    return size;
}

// The zero bytes (up to two) that end data[0, end).
size_t TrailingZeros(const uint8_t* data, size_t end) {
    size_t zeros = 0;
    while (zeros < 2 && zeros < end && data[end - 1 - zeros] == 0) ++zeros;
    return zeros;
}

// H.264 holds at most 16 pictures back; a few more cover packets that gave none.
constexpr size_t kKeptPacketTimes = 64;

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
    m_nFed = 0;
    m_nResume = 0;
    m_bPendingSlice = false;
    m_nUnreported = 0;
    m_bTailTaken = false;
    m_bSkipToStartCode = false;
    m_bFromStart = false;
}

bool CH264Decoder::OpenContext() {
    const int64_t area = int64_t(m_nWidth) * m_nHeight;
    m_context = v7::media::OpenCodecContext(
        avcodec_find_decoder_by_name("h264"), [&](AVCodecContext& context) {
            // One thread: a picture comes out of the call that brought its bytes.
            context.thread_count = 1;
            context.max_pixels = std::max<int64_t>(4 * area, 1280 * 720);
            context.skip_loop_filter = DiscardLevel(m_nLoopFilterSkip);
        });
    return m_context != nullptr;
}

bool CH264Decoder::OpenSoftware() {
    DropHeld();
    m_bFromStart = true;
    m_bCutInput = false;
    m_bDraining = false;
    m_nTailZeros = 0;
    m_nLastPicturePts = AV_NOPTS_VALUE;
    m_packetTimes.clear();
    m_held.clear();
    m_held.reserve(kInitialHeldBytes + AV_INPUT_BUFFER_PADDING_SIZE);
    if (!OpenContext()) return false;
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    return m_frame && m_packet;
}

bool CH264Decoder::Open(int width, int height, int outputFormat) {
    try {
        Close();
        if (!UsableSize(width, height) || outputFormat < 1 || outputFormat > kPictureMJPG)
            return false;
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
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CH264Decoder::Open failed: %s", e.what());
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
    if (!m_bOpen || length < 0 || (length > 0 && !data)) return -1;
    try {
        if (m_bHardwareActive) return DecodeHardware(data, length, output);
        return DecodeSoftware(data, length, output);
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CH264Decoder::Decode failed: %s", e.what());
        DropHeld();
        return -1;
    }
}

void CH264Decoder::Discard() {
    DropHeld();
    m_packetTimes.clear();
    m_nLastPicturePts = AV_NOPTS_VALUE;
    m_bDraining = false;
    if (m_context) avcodec_flush_buffers(m_context.get());
}

bool CH264Decoder::HoldsPicturesBack() const {
    return !m_bHardwareActive && m_context && m_context->has_b_frames > 0;
}

int CH264Decoder::DecodeHardware(const uint8_t* data, int length, uint8_t* output) {
    m_nPictureTime = m_nInputTime;  // the card's path shows pictures as they come
    {
        std::lock_guard<std::mutex> lock(m_decoderLock);
        if (m_hardware) {
            const int parsed = m_hardware->Parse(data, length);
            if (parsed == 0) return -1;
            if (parsed > 0) {
                const size_t bytes = size_t(m_nWidth) * m_nHeight * 3 / 2;
                if (output == nullptr) {
                    // Decoded, not written out.
                } else if (m_nOutputFormat == kPictureI420) {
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

// The bytes a call hands over are cut into NAL units at their start codes and
// the units gathered into access units, one picture each: an access unit ends
// where the first unit of the next one begins (a slice starting at macroblock 0,
// or parameter sets, SEI or a delimiter after a slice), and goes to the decoder
// as one packet. Callers that hand over whole access units (a sample of a file, a
// packet of the network) would get each picture only with the next call's bytes,
// though: as long as every call began where a unit begins, a call's last access
// unit is taken as whole at once. A call that goes on inside a unit shows the
// input to be cut anywhere: from then on the last access unit waits for the next
// one's start, and when the one taken too early was the stream's first, the
// decoder starts again from the first byte (the first is taken in pieces, so a
// short one leaves no picture behind it).
int CH264Decoder::DecodeSoftware(const uint8_t* data, int length, uint8_t* output) {
    if (!m_context) return -1;
    if (length == 0) return Drain(output);
    if (!m_bPendingSlice) m_nUnitTime = m_nInputTime;
    if (size_t(length) > kMaxHeldBytes) {
        DropHeld();
        return -1;
    }
    if (m_bDraining) {
        // Input after the end: the decoder takes a new stream.
        avcodec_flush_buffers(m_context.get());
        m_bDraining = false;
    }
    int prepend = 0;
    if (!m_bCutInput) {
        const int zeros = ContinuesAtUnitStart(data, size_t(length));
        if (zeros < 0) {
            // This call goes on inside a unit: the input is cut anywhere.
            m_bCutInput = true;
            if (m_bTailTaken && m_bFromStart) {
                if (!RestartContext()) return -1;
                m_nFed = 0;
                m_nResume = 0;
                m_bPendingSlice = false;
            } else if (m_bTailTaken) {
                m_bSkipToStartCode = true;  // the rest of a unit decoded short
            }
        } else if (m_bTailTaken) {
            // The bytes taken ended a unit: the start code may have begun in them.
            prepend = zeros;
        }
    }
    if (m_bTailTaken || m_bCutInput) m_bFromStart = false;  // nothing taken is decoded again
    m_bTailTaken = false;
    m_nTailZeros = length >= 2 ? TrailingZeros(data, size_t(length))
                               : (data[0] == 0 ? std::min<size_t>(m_nTailZeros + 1, 2) : 0);
    if (m_bSkipToStartCode) {
        const size_t next = NextStartCode(data, size_t(length), 0);
        if (next + 3 > size_t(length)) {
            m_nUnreported = std::min<int64_t>(m_nUnreported + length, INT_MAX);
            return 0;
        }
        m_bSkipToStartCode = false;
        m_nUnreported = std::min<int64_t>(m_nUnreported + int64_t(next), INT_MAX);
        data += next;
        length -= int(next);
    }
    if (!Hold(data, size_t(length), prepend)) return -1;
    m_nUnreported = std::min<int64_t>(m_nUnreported + length, INT_MAX);
    return FeedUnits(output, !m_bCutInput, m_bFromStart);
}

// The zero bytes to put in front of `data` to make the start code it begins with
// (the bytes before it may have ended inside one), or -1 when `data` goes on
// inside a unit.
int CH264Decoder::ContinuesAtUnitStart(const uint8_t* data, size_t size) const {
    uint8_t joined[7] = {};
    const size_t before = std::min<size_t>(m_nTailZeros, 2);
    for (size_t i = 0; i < before; ++i) joined[i] = 0;
    const size_t after = std::min<size_t>(size, 4);
    std::memcpy(joined + before, data, after);
    const size_t total = before + after;
    // A start code that begins within the zeros before `data` or at its start
    // (00 00 00 01 counts from its second byte).
    for (size_t at = 0; at <= before + 1 && at + 3 <= total; ++at) {
        bool zeros = true;
        for (size_t i = before; i < at; ++i) zeros = zeros && joined[i] == 0;
        if (zeros && joined[at] == 0 && joined[at + 1] == 0 && joined[at + 2] == 1) {
            return at < before ? int(before - at) : 0;
        }
    }
    return -1;
}

bool CH264Decoder::Hold(const uint8_t* data, size_t size, int prepend) {
    const size_t adding = size + size_t(prepend);
    if (m_bFromStart && m_nHeld + adding > kMaxHeldBytes)
        m_bFromStart = false;  // too much to decode again
    if (!m_bFromStart && m_nFed > 0) {
        // What the decoder took goes: only what it has not taken stays held.
        std::memmove(m_held.data(), m_held.data() + m_nFed, m_nHeld - m_nFed);
        m_nHeld -= m_nFed;
        m_nResume -= m_nFed;
        m_nFed = 0;
    }
    if (m_nHeld + adding > kMaxHeldBytes) {
        // A stream that never gives a picture does not take the memory with it.
        DropHeld();
        if (adding > kMaxHeldBytes) return false;
    }
    const size_t needed = m_nHeld + adding + AV_INPUT_BUFFER_PADDING_SIZE;
    if (m_held.size() < needed) m_held.resize(needed);
    for (int i = 0; i < prepend; ++i) m_held[m_nHeld++] = 0;
    if (size > 0) std::memcpy(m_held.data() + m_nHeld, data, size);
    m_nHeld += size;
    std::memset(m_held.data() + m_nHeld, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return true;
}

bool CH264Decoder::RestartContext() {
    m_context.reset();
    return OpenContext();
}

// Hands each whole access unit held to the decoder until a picture comes, and
// the last one too when `lastIsWhole` (in pieces, as the first one of a stream is
// taken, when `inPieces`). The picture goes to `output`; what follows it stays
// held for the next call.
int CH264Decoder::FeedUnits(uint8_t* output, bool lastIsWhole, bool inPieces) {
    const uint8_t* held = m_held.data();
    if (m_nResume <= m_nFed && !m_bPendingSlice) {
        // Bytes before the first start code belong to no unit.
        const size_t first = NextStartCode(held, m_nHeld, m_nFed);
        m_nFed = first < m_nHeld ? first : std::max(m_nFed, m_nHeld > 2 ? m_nHeld - 2 : 0);
        m_nResume = m_nFed;
    }
    for (;;) {
        const size_t unit = NextStartCode(held, m_nHeld, m_nResume);
        if (unit + 4 >= m_nHeld) {
            // The next unit's first bytes are not here yet.
            m_nResume = unit < m_nHeld ? unit : std::max(m_nResume, m_nHeld > 2 ? m_nHeld - 2 : 0);
            break;
        }
        const int type = held[unit + 3] & 0x1F;
        const bool slice = type >= 1 && type <= 5;
        const bool firstSlice =
            (type == 1 || type == 2 || type == 5) && (held[unit + 4] & 0x80) != 0;
        const bool beginsUnit =
            (type >= 6 && type <= 9) || (type >= 14 && type <= 18) || firstSlice;
        m_nResume = unit + 3;
        if (m_bPendingSlice && beginsUnit) {
            const int result = SendPacket(held + m_nFed, unit - m_nFed, output, false);
            m_nUnitTime = m_nInputTime;  // the next unit begins in this call's bytes
            m_nFed = unit;
            m_bPendingSlice = false;
            if (slice) m_bPendingSlice = true;
            if (result != 0) return result;
            continue;
        }
        if (slice) m_bPendingSlice = true;
    }
    if (!lastIsWhole || !m_bPendingSlice) return 0;
    const int result = SendPacket(held + m_nFed, m_nHeld - m_nFed, output, inPieces);
    m_nFed = m_nHeld;
    m_nResume = m_nHeld;
    m_bPendingSlice = false;
    m_bTailTaken = true;
    return result;
}

// One packet to the decoder; a picture it gives goes to `output`. The reported
// count when a picture came, 0 when none, -1 when the decoder refused the packet.
int CH264Decoder::SendPacket(const uint8_t* bytes, size_t size, uint8_t* output, bool inPieces) {
    if (size == 0) return 0;
    // In pieces, the decoder finishes a picture once its slices cover it, and a
    // short one waits; otherwise each packet is a picture, and a damaged one
    // does not hold up the next.
    if (inPieces) {
        m_context->flags2 |= AV_CODEC_FLAG2_CHUNKS;
    } else {
        m_context->flags2 &= ~AV_CODEC_FLAG2_CHUNKS;
    }
    // What the decoder says of a stream's first access unit taken early is a
    // detail: when it was cut short, the stream is decoded again from its start.
    m_context->log_level_offset = inPieces ? AV_LOG_DEBUG - AV_LOG_ERROR : 0;
    av_packet_unref(m_packet.get());
    m_packet->data = const_cast<uint8_t*>(bytes);
    m_packet->size = int(std::min<size_t>(size, INT_MAX));
    m_packet->pts = ++m_nPacketCount;
    m_packetTimes.emplace_back(m_nPacketCount, m_nUnitTime);
    if (m_packetTimes.size() > kKeptPacketTimes) m_packetTimes.pop_front();
    const int sent = avcodec_send_packet(m_context.get(), m_packet.get());
    m_packet->data = nullptr;
    m_packet->size = 0;
    const int picture = ReceivePicture(output);
    if (picture != 0) return picture;
    return sent < 0 && sent != AVERROR(EAGAIN) ? -1 : 0;
}

// The picture the decoder has ready, written to `output`: the reported count, 0
// when there is none (or one of another size), -1 when it cannot be laid out.
int CH264Decoder::ReceivePicture(uint8_t* output) {
    const int received = avcodec_receive_frame(m_context.get(), m_frame.get());
    if (received < 0) return 0;
    const AVFrame& frame = *m_frame;
    const bool fits = frame.width == m_nWidth && frame.height == m_nHeight &&
                      (frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P);
    // A picture finished twice (a packet without a slice after it) comes once.
    const bool again = frame.pts != AV_NOPTS_VALUE && frame.pts == m_nLastPicturePts;
    if (!fits || again) {
        av_frame_unref(m_frame.get());
        return 0;
    }
    m_nLastPicturePts = frame.pts;
    m_nPictureTime = m_nInputTime;
    for (const auto& [stamp, time] : m_packetTimes) {
        if (stamp == frame.pts) m_nPictureTime = time;
    }
    const uint8_t* planes[3] = {frame.data[0], frame.data[1], frame.data[2]};
    const int strides[3] = {frame.linesize[0], frame.linesize[1], frame.linesize[2]};
    const bool written = output == nullptr || WriteI420(planes, strides, output);
    av_frame_unref(m_frame.get());
    if (!written) {
        DropHeld();
        return -1;
    }
    // From the first picture on, the units taken are not decoded again.
    m_bFromStart = false;
    const int64_t reported = std::max<int64_t>(1, std::min<int64_t>(m_nUnreported, INT_MAX));
    m_nUnreported = 0;
    return int(reported);
}

// A call without bytes: the input has ended. What is held is decoded as whole,
// then the pictures the decoder holds back come, one a call.
int CH264Decoder::Drain(uint8_t* output) {
    if (!m_bDraining) {
        m_bTailTaken = false;
        const int result = FeedUnits(output, true, false);
        if (result != 0) return result;
        DropHeld();
        if (m_context->has_b_frames <= 0)
            return 0;  // nothing held back: the decoder stays as it is
        if (avcodec_send_packet(m_context.get(), nullptr) < 0) return 0;
        m_bDraining = true;
    }
    const int picture = ReceivePicture(output);
    if (picture == 0) {
        avcodec_flush_buffers(m_context.get());
        m_bDraining = false;
    }
    return picture;
}
