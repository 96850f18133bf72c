#pragma once
// CH264Decoder: H.264 through FFmpeg's "h264" decoder, or on an NVIDIA card
// (CUVID) when switched on and the picture is large enough; the card's first
// failure falls back to software for the rest of the object's life.
//
// Software: the bytes of each call are added to the held input, which is cut
// into access units with FFmpeg's H.264 parser (each call's last unit counts as
// complete) and decoded. Parameter sets alone give 0 and serve the next call's
// picture. A unit the decoder refuses gives -1 and is dropped up to the next
// start code; what follows stays held for the next call, so a broken stream
// picks up again at its next key frame. The held input never passes 8 MiB (it is
// emptied instead), and the decoder refuses pictures larger than four times the
// opened area (at least 1280 × 720), which bounds its memory.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "media/codec/ffmpeg_codec.h"
#include "media/video_codec/video_decoder.h"

namespace v7::media {
class NvidiaH264Decode;
}

class CH264Decoder : public CVideoDecoder {
public:
    static constexpr size_t kMaxHeldBytes = 8u << 20;
    static constexpr size_t kInitialHeldBytes = 131072;

    CH264Decoder();

    void SetHardware(bool enable, int minWidth, int minHeight) override;
    [[nodiscard]] bool Open(int width, int height, int outputFormat) override;
    void Close() override;
    int Decode(const uint8_t* data, int length, uint8_t* output) override;
    void SetLoopFilterSkip(int level) override;

    // True while pictures are decoded on the card.
    [[nodiscard]] bool IsHardwareActive() const { return m_bHardwareActive.load(); }
    // Bytes of input held for the next call.
    [[nodiscard]] size_t HeldBytes() const { return m_nHeld; }

protected:
    ~CH264Decoder() override;

private:
    bool OpenSoftware();
    int DecodeSoftware(const uint8_t* data, int length, uint8_t* output);
    int DecodeHardware(const uint8_t* data, int length, uint8_t* output);
    // Empties the held input and forgets what was handed over without a picture.
    void DropHeld();

    v7::media::CodecContextPtr m_context;
    v7::media::FramePtr m_frame;
    v7::media::PacketPtr m_packet;
    std::vector<uint8_t> m_held;  // m_nHeld bytes, then zeroed padding
    size_t m_nHeld = 0;
    int64_t m_nUnreported = 0;  // bytes decoded since the last picture
    int m_nLoopFilterSkip = 0;

    std::atomic<bool> m_bHardwareActive{false};
    std::unique_ptr<v7::media::NvidiaH264Decode> m_hardware;
    std::vector<uint8_t> m_hardwarePicture;  // I420 for outputs other than 1
    std::mutex m_decoderLock;                // the hardware path against Close
};
