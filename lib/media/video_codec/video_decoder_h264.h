#pragma once
// CH264Decoder: H.264 through FFmpeg's "h264" decoder, or on an NVIDIA card
// (CUVID) when switched on and the picture is large enough; the card's first
// failure falls back to software for the rest of the object's life.
//
// Software: the bytes of each call are added to the held input, which is cut
// into NAL units at its start codes; one stream's units go to one FFmpeg decoder
// whatever the calls' sizes, and a call gives at most one picture, what follows
// it staying held for the next call. The last unit of a call counts as whole
// while every call began at a unit's start (whole samples or packets); once a
// call goes on inside a unit, it waits for the start code after it. A call
// without bytes ends the input: the held units are decoded as whole, then the
// pictures the decoder holds back come, one a call, until 0. Parameter sets
// alone give 0 and serve the next call's picture. A packet the decoder refuses
// gives -1; a broken stream picks up again at its next key frame. The held
// input never passes 8 MiB (it is emptied instead), and the decoder refuses
// pictures larger than four times the opened area (at least 1280 × 720), which
// bounds its memory. A null output decodes the picture without writing it out
// (the result as with one): a stream nobody watches keeps its reference pictures.

#include <atomic>
#include <deque>
#include <utility>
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

    // A time carried through the decoder's reordering (B-frames come out in the order they
    // are shown, not the order they arrive): the next call's bytes carry `time`, in any
    // unit the caller keeps, and the picture a call writes carries the time of the call
    // that brought its bytes (GetPictureTime, after a positive result).
    void SetInputTime(int64_t time) { m_nInputTime = time; }
    [[nodiscard]] int64_t GetPictureTime() const { return m_nPictureTime; }
    // Forgets the input held and the pictures held back, as a seek must: the next call
    // starts at a key frame of a new place in the stream.
    void Discard();
    // The stream puts pictures out of their decoding order (B-frames): the decoder holds
    // pictures back, so a call may write none while it takes bytes.
    [[nodiscard]] bool HoldsPicturesBack() const;

protected:
    ~CH264Decoder() override;

private:
    bool OpenSoftware();
    bool OpenContext();
    bool RestartContext();
    int DecodeSoftware(const uint8_t* data, int length, uint8_t* output);
    int DecodeHardware(const uint8_t* data, int length, uint8_t* output);
    int ContinuesAtUnitStart(const uint8_t* data, size_t size) const;
    bool Hold(const uint8_t* data, size_t size, int prepend);
    int FeedUnits(uint8_t* output, bool lastIsWhole, bool inPieces);
    int SendPacket(const uint8_t* bytes, size_t size, uint8_t* output, bool inPieces);
    int ReceivePicture(uint8_t* output);
    int Drain(uint8_t* output);
    // Empties the held input and forgets what was handed over without a picture.
    void DropHeld();

    v7::media::CodecContextPtr m_context;
    v7::media::FramePtr m_frame;
    v7::media::PacketPtr m_packet;
    std::vector<uint8_t> m_held;  // m_nHeld bytes, then zeroed padding
    size_t m_nHeld = 0;
    size_t m_nFed = 0;                // the held bytes the decoder has taken
    size_t m_nResume = 0;             // where the next unit's start code is looked for
    bool m_bPendingSlice = false;     // the access unit from m_nFed on has a slice
    int64_t m_nUnreported = 0;        // bytes handed over since the last picture
    bool m_bFromStart = true;         // the stream's first call(s): every byte since Open is held
    bool m_bCutInput = false;         // a call went on inside a unit
    bool m_bTailTaken = false;        // the last call's last unit went to the decoder as whole
    size_t m_nTailZeros = 0;          // the zero bytes (up to two) that ended the last call's bytes
    bool m_bSkipToStartCode = false;  // the rest of a unit taken short is dropped
    bool m_bDraining = false;         // the input ended: held-back pictures come
    int64_t m_nPacketCount = 0;       // the time stamp of each packet
    int64_t m_nLastPicturePts = 0;    // the time stamp of the last picture written
    int m_nLoopFilterSkip = 0;
    int64_t m_nInputTime = 0;    // the time of the current call's bytes
    int64_t m_nUnitTime = 0;     // the time of the access unit being gathered
    int64_t m_nPictureTime = 0;  // the time of the last picture written
    // The times of the packets handed to the decoder, by their time stamps; a picture
    // comes out within a few packets of its own, so the latest few are kept.
    std::deque<std::pair<int64_t, int64_t>> m_packetTimes;

    std::atomic<bool> m_bHardwareActive{false};
    std::unique_ptr<v7::media::NvidiaH264Decode> m_hardware;
    std::vector<uint8_t> m_hardwarePicture;  // I420 for outputs other than 1
    std::mutex m_decoderLock;                // the hardware path against Close
};
