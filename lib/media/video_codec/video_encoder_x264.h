#pragma once
// CX264Encoder: H.264 by x264, tuned for live conferencing (preset "superfast",
// or "faster" in storage mode, with tune "zerolatency"), or on an NVIDIA card
// when switched on and the picture is large enough; a frame the card never
// finishes moves the encoder to x264 for good.
//
// Storage mode has x264 write length-prefixed units: the live output gets start
// codes in their place (4 bytes for the parameter sets and the frame's first
// unit, 3 for the later ones) and TakeStorageSample hands over the frame's
// units other than parameter sets with their 4-byte lengths, as MP4 keeps them.

#include <cstdint>

extern "C" {
#include <x264.h>
}

#include <memory>
#include <vector>

#include "media/video_codec/h264_parameter_sets.h"
#include "media/video_codec/video_encoder.h"

namespace v7::media {
class NvidiaH264Encode;
}

class CX264Encoder : public CVideoEncoder {
public:
    CX264Encoder();

    void SetHardware(bool enable, int minWidth, int minHeight) override;
    [[nodiscard]] bool Open(int width, int height, int bitrateKbps, int inputFormat, int frameRate,
                            int keyIntervalSeconds, int reserved1, bool deblocking, int reserved2,
                            int maxBFrames) override;
    void Close() override;
    int Encode(const uint8_t* input, int inputLength, uint8_t* output, int outputCapacity,
               int& frameType) override;
    [[nodiscard]] bool Reset(int bitrateKbps, int frameRate, int keyIntervalSeconds) override;
    [[nodiscard]] bool GetHeaders(uint8_t* sps, int& spsLength, uint8_t* pps,
                                  int& ppsLength) override;
    int TakeStorageSample(std::vector<uint8_t>& sample, bool& keyFrame) override;
    void SetTargetParameterSets(const std::vector<uint8_t>& sps,
                                const std::vector<uint8_t>& pps) override;
    void SetTargetBFrames(int count, int pyramid) override;
    int Drain(uint8_t* output, int outputCapacity, int& frameType) override;
    [[nodiscard]] int64_t LastPictureNumber() const override { return m_nLastPictureNumber; }
    void ResetSame() override;
    [[nodiscard]] bool SetBitrate(int bitrateKbps) override;

    // The parameters given to x264 at the last open or re-configuration, and
    // those x264 encodes with (after its own checks); false without a handle.
    [[nodiscard]] const x264_param_t& GivenParameters() const { return m_param; }
    [[nodiscard]] bool EncoderParameters(x264_param_t& parameters);

protected:
    ~CX264Encoder() override;

private:
    bool Configure();    // the parameter record from the stored values
    void FitToTarget();  // the record told what the target parameter sets say
    bool OpenLibrary();  // x264 over the record, the input picture once
    int EncodeSoftware(const uint8_t* input, int inputLength, uint8_t* output, int outputCapacity,
                       int& frameType);
    // x264's frame for `picture` (null: one held back) written out as Encode gives it.
    int EncodePicture(x264_picture_t* picture, uint8_t* output, int outputCapacity, int& frameType);
    int EncodeHardware(const uint8_t* input, int inputLength, uint8_t* output, int outputCapacity,
                       int& frameType);

    x264_param_t m_param{};
    x264_t* m_handle = nullptr;
    x264_picture_t m_picture{};
    bool m_bPictureAllocated = false;
    x264_picture_t m_output{};
    bool m_bDeblocking = true;
    bool m_bHasTarget = false;
    v7::media::H264Sps m_targetSps;
    v7::media::H264Pps m_targetPps;
    int64_t m_nPts = 0;
    int64_t m_nLastPictureNumber = -1;
    int m_nTargetBFrames = 0;
    int m_nTargetPyramid = 0;
    std::vector<uint8_t> m_storage;  // the frame's sample until taken
    bool m_bStorageKey = false;
    std::unique_ptr<v7::media::NvidiaH264Encode> m_hardware;
    std::vector<uint8_t> m_hardwareInput;  // the converted picture for the card
};
