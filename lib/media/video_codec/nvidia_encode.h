#pragma once
// H.264 encoding on an NVIDIA card for CX264Encoder, through the hardware
// encoder of platform/nvidia_encoder.h (the driver's "libnvidia-encode.so.1").
// Any failure to open leaves the caller to encode with x264. There is no card
// on the machines that build this: the path runs against the tests' stand-in
// of the driver.
//
// The encoder's callbacks may come on a thread of its own: the coded bytes are
// taken under the result lock, the frame-done flag is polled every millisecond.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/devices/nvidia_encoder.h"

namespace v7::media {

struct NvidiaEncodeSettings {
    int width = 0;
    int height = 0;
    int bitrateKbps = 0;
    int inputFormat = 1;
    int frameRate = 25;
    int keyIntervalSeconds = 2;
    bool deblocking = true;
};

class NvidiaH264Encode {
public:
    static constexpr int kBitstreamBytes = 1048576;
    static constexpr int kFrameWaits = 2000;
    // Encode's result when the frame never finished: the caller encodes in software.
    static constexpr int kTimedOut = -4;

    NvidiaH264Encode() = default;
    ~NvidiaH264Encode() { Release(); }
    NvidiaH264Encode(const NvidiaH264Encode&) = delete;
    NvidiaH264Encode& operator=(const NvidiaH264Encode&) = delete;

    // True when the card encodes pictures of these settings. Refused without
    // loading anything when the picture is at most both minimums.
    [[nodiscard]] bool Open(const NvidiaEncodeSettings& settings, int minWidth, int minHeight);
    // The encoder made again with new settings (its buffers stay); false leaves
    // it released.
    [[nodiscard]] bool Reconfigure(const NvidiaEncodeSettings& settings);
    // Encodes one 4:2:0 picture (width × height × 3 / 2 bytes; `yv12` when V
    // comes before U): the coded bytes, 0 when the encoder refused the picture,
    // -1 when it stopped, -3 when the coded frame does not fit `capacity`,
    // kTimedOut when the frame never finished.
    int Encode(const uint8_t* picture, bool yv12, uint8_t* output, int capacity, int& frameType);
    // The parameter sets without their lengths; false when the encoder gives none
    // or they do not fit.
    [[nodiscard]] bool GetHeaders(uint8_t* sps, int& spsLength, uint8_t* pps, int& ppsLength);
    void Release();
    [[nodiscard]] bool IsLoaded() const { return m_encoder != nullptr; }

private:
    static unsigned char* OnAcquireBitstream(int* size, void* user);
    static void OnReleaseBitstream(int bytes, unsigned char* data, void* user);
    static void OnBeginFrame(int pictureType, void* user);
    static void OnEndFrame(int pictureType, void* user);

    bool Create();  // encoder, codec, GPU, parameters, callbacks
    bool SetParameters();
    bool ChooseGpu();
    void DestroyEncoder();

    std::mutex m_encoderLock;  // open, encode, reconfigure, release
    v7::platform::NvidiaEncodeDriver m_driver;
    v7::platform::NvEncoderHandle m_encoder = nullptr;
    NvidiaEncodeSettings m_settings;
    std::vector<unsigned char> m_bitstream;
    std::vector<unsigned char> m_picture;

    std::mutex m_resultLock;             // the coded bytes below
    std::vector<unsigned char> m_coded;  // one raw picture's worth
    int m_nCodedLength = 0;
    int m_nPictureType = 3;
    std::atomic<bool> m_bFrameDone{false};
    std::atomic<bool> m_bActive{false};
};

}  // namespace v7::media
