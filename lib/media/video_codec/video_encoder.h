#pragma once
// CVideoEncoder: camera pictures of any picture format (1-12) encoded into one
// compressed stream. CreateVideoEncoder makes one by codec id: 2 H.264 (x264,
// or the NVIDIA card's encoder when switched on and the picture is large
// enough), 3 MPEG-4 part 2 (XviD); any other id gives null. DestroyVideoEncoder
// frees what CreateVideoEncoder made.
//
// Encode returns the bytes written, 0 while nothing is coded yet, -1 for a
// library failure, -3 when the coded frame does not fit the output. The frame
// type comes back as 0 key (IDR or I), 1 P, 2 B, 3 other.
//
// One owner thread drives an encoder. No exception leaves an operation.

#include <cstdint>
#include <vector>

#include "media/picture/format_convertor.h"

class CVideoEncoder {
protected:
    virtual ~CVideoEncoder();
    friend void DestroyVideoEncoder(CVideoEncoder* encoder);

public:
    // H.264 only, for the next Open: encode on the card when `enable` and the
    // picture is wider than `minWidth` or higher than `minHeight`.
    virtual void SetHardware(bool enable, int minWidth, int minHeight);
    // H.264: the deblocking flag off turns off the loop filter, CABAC and
    // weighted prediction; the reserved values are not used. XviD: `maxBFrames`
    // is the largest run of B-frames; the deblocking flag is not used.
    [[nodiscard]] virtual bool Open(int width, int height, int bitrateKbps, int inputFormat,
                                    int frameRate, int keyIntervalSeconds, int reserved1,
                                    bool deblocking, int reserved2, int maxBFrames) = 0;
    // H.264, before Open: a VBV buffer and QP bounds for a link of fixed capacity.
    virtual void SetConstrainedRate(bool constrained);
    virtual void Close() = 0;
    virtual int Encode(const uint8_t* input, int inputLength, uint8_t* output, int outputCapacity,
                       int& frameType) = 0;
    // H.264: re-opens with these values; XviD: false.
    [[nodiscard]] virtual bool Reset(int bitrateKbps, int frameRate, int keyIntervalSeconds);
    // H.264: the sequence and picture parameter sets without start codes or
    // lengths; each length is the buffer's capacity going in and the bytes
    // written coming out. XviD: true, writing nothing.
    [[nodiscard]] virtual bool GetHeaders(uint8_t* sps, int& spsLength, uint8_t* pps,
                                          int& ppsLength);
    // H.264, before Open: storage mode codes for recording (length-prefixed
    // samples beside the live stream); main profile adds level 3.2 and CABAC.
    virtual void SetStorageOptions(bool storage, bool mainProfile);
    // H.264 in storage mode: hands over the last frame's sample (its units other
    // than parameter sets, each behind its 4-byte big-endian length) and whether
    // it is a key frame; 1 when one was there, else 0. XviD: 1, handing nothing.
    virtual int TakeStorageSample(std::vector<uint8_t>& sample, bool& keyFrame);
    // H.264, before Open: one thread and fixed partitions, the bitrate held hard.
    virtual void SetFixedAnalysis(bool fixed);
    // H.264, before Open, with the fixed analysis: the parameter sets (without start
    // codes) that the coded pictures are to be read under; the encoder takes what they
    // say of the coding tools, references, quantisers, level and VUI. Sets that do not
    // parse are not taken. XviD: nothing.
    virtual void SetTargetParameterSets(const std::vector<uint8_t>& sps,
                                        const std::vector<uint8_t>& pps);
    // H.264, before Open, with the target sets: the target stream's B-frames, a run of
    // at most `count` (0: none) in x264's pyramid mode `pyramid` (0 none, 1 strict, 2
    // normal). XviD: nothing.
    virtual void SetTargetBFrames(int count, int pyramid);
    // H.264 with B-frames: the next of the frames held back for the pictures coded
    // before them, as Encode gives a frame (so TakeStorageSample hands it over); 0 when
    // none is left. Others: 0.
    virtual int Drain(uint8_t* output, int outputCapacity, int& frameType);
    // H.264: which picture (counted from 0 since Open) the last frame given shows; -1
    // when unknown.
    [[nodiscard]] virtual int64_t LastPictureNumber() const;
    // H.264: Reset with the current values; XviD: nothing.
    virtual void ResetSame();
    // H.264: the bitrate of the frames to come; XviD: false.
    [[nodiscard]] virtual bool SetBitrate(int bitrateKbps);

    [[nodiscard]] bool IsOpen() const { return m_bOpen; }
    [[nodiscard]] int GetBitrate() const { return m_nBitrate; }
    // The values of the last Open.
    [[nodiscard]] int GetWidth() const { return m_nWidth; }
    [[nodiscard]] int GetHeight() const { return m_nHeight; }
    [[nodiscard]] int GetInputFormat() const { return m_nInputFormat; }
    [[nodiscard]] int GetFrameRate() const { return m_nFrameRate; }
    [[nodiscard]] int GetKeyInterval() const { return m_nKeyInterval; }

    // An I420 picture (width × height × 3 / 2 bytes) that overwrites the top-left corner
    // of every picture before it is coded, clipped to the picture; null or an empty size
    // takes it away. H.264 only.
    void SetBanner(const uint8_t* picture, int width, int height);
    [[nodiscard]] bool HasBanner() const { return !m_banner.empty(); }
    [[nodiscard]] bool IsHardwareActive() const { return m_bHardwareActive; }

protected:
    static constexpr int kMaxBitrate = 1000000;  // kbit/s
    static constexpr int kMaxFrameRate = 240;
    static constexpr int kMaxKeyInterval = 3600;

    CVideoEncoder() = default;
    // The settings of an Open kept when they are in range: even sides of 2 to
    // kMaxPictureSide, a known input format and the bounds above; false, with
    // nothing kept, otherwise.
    bool TakeSettings(int width, int height, int bitrateKbps, int inputFormat, int frameRate,
                      int keyIntervalSeconds);
    // The input picture as I420 or YV12: the input itself when it comes so (and
    // holds a whole picture), else converted, with `swapChroma` as YV12; null
    // when it cannot be had.
    const uint8_t* InputPicture(const uint8_t* input, int inputLength, bool swapChroma);
    // The input picture as I420 (or, with `swapChroma`, as YV12) in the
    // conversion buffer; false when it cannot be converted.
    bool ConvertInput(const uint8_t* input, int inputLength, bool swapChroma);
    bool PrepareConvertor();
    void CloseConvertor();
    // Stamps the banner into an I420 picture of the opened size given by its Y, U and V
    // planes.
    void StampBanner(uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
                     int vStride) const;

    bool m_bOpen = false;
    int m_nMinHardwareWidth = 320;
    int m_nMinHardwareHeight = 240;
    int m_nWidth = 320;
    int m_nHeight = 240;
    int m_nBitrate = 128;
    int m_nFrameRate = 25;
    int m_nKeyInterval = 2;
    int m_nInputFormat = 1;
    int m_nNativeFormat = 1;
    bool m_bStorage = false;
    bool m_bMainProfile = false;
    bool m_bFixedAnalysis = false;
    bool m_bLastKey = false;
    std::vector<uint8_t> m_conversion;
    CFormatConvertor m_convertor;
    bool m_bConvertorReady = false;
    bool m_bHardware = false;
    bool m_bHardwareActive = false;
    bool m_bConstrainedRate = false;
    std::vector<uint8_t> m_banner;
    int m_nBannerWidth = 0;
    int m_nBannerHeight = 0;
};

CVideoEncoder* CreateVideoEncoder(int codecId);
void DestroyVideoEncoder(CVideoEncoder* encoder);
