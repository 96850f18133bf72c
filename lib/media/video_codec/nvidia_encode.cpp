/*
 * Encodes single 4:2:0 pictures on the card, with the driver's callbacks handing the coded bytes
 * back. Open loads the driver and Create builds the encoder; Encode then submits a picture and
 * polls until OnEndFrame raises the done flag. In between, the other callbacks leave the length,
 * bytes and picture type for Encode to copy out. Open, Encode, Reconfigure, GetHeaders and Release
 * hold m_encoderLock throughout and take m_resultLock inside it. The callbacks take m_resultLock
 * at most, so they can run on another thread while Encode waits.
 */
#include "media/video_codec/nvidia_encode.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "media/video_codec/nvidia_decode.h"

namespace v7::media {

namespace {

// kCodecH264 goes to NVSetCodec and the next five are parameter ids for reading and setting
// values; kGpuLimit bounds how many cards ChooseGpu examines.
constexpr unsigned int kCodecH264 = 4;
constexpr unsigned int kGpuCount = 41;
constexpr unsigned int kGpuAttributes = 42;
constexpr unsigned int kForceGpu = 43;
constexpr unsigned int kOffloadLevel = 38;
constexpr unsigned int kHighestOffloadLevel = 39;
constexpr int kGpuLimit = 64;

}  // namespace

// Lends out m_bitstream without a lock: Create sizes it before registering the callbacks, and
// Release clears it only after the encoder is destroyed.
unsigned char* NvidiaH264Encode::OnAcquireBitstream(int* size, void* user) {
    auto* self = static_cast<NvidiaH264Encode*>(user);
    if (size) *size = kBitstreamBytes;
    return self->m_bitstream.data();
}

void NvidiaH264Encode::OnReleaseBitstream(int bytes, unsigned char* data, void* user) {
    auto* self = static_cast<NvidiaH264Encode*>(user);
    std::lock_guard<std::mutex> lock(self->m_resultLock);
    // The length is the card's: never more than the buffer it was given.
    bytes = std::clamp(bytes, 0, kBitstreamBytes);
    // The full length is kept even when the copy below is cut to m_coded, so Encode can tell. At
    // 320 × 240 m_coded holds 115200 bytes; a frame of 120000 stores 120000, copies 115200, and
    // Encode answers -3.
    self->m_nCodedLength = bytes;
    if (data && bytes > 0)
        std::memcpy(self->m_coded.data(), data,
                    size_t(std::min<int>(bytes, int(self->m_coded.size()))));
}

// Shifts the driver's types 1, 2 and 3 down to 0, 1 and 2, with 3 for anything else; Encode passes
// the result on as frameType.
void NvidiaH264Encode::OnBeginFrame(int pictureType, void* user) {
    auto* self = static_cast<NvidiaH264Encode*>(user);
    std::lock_guard<std::mutex> lock(self->m_resultLock);
    switch (pictureType) {
        case 1:
            self->m_nPictureType = 0;
            break;
        case 2:
            self->m_nPictureType = 1;
            break;
        case 3:
            self->m_nPictureType = 2;
            break;
        default:
            self->m_nPictureType = 3;
            break;
    }
}

// The flag is atomic, so no lock is needed. Encode reads the result as soon as it is set, so the
// bytes must have been released before this call.
void NvidiaH264Encode::OnEndFrame(int, void* user) {
    static_cast<NvidiaH264Encode*>(user)->m_bFrameDone = true;
}

// Forces the card with the highest clock × multiprocessors × cores. At equal clocks, 2
// multiprocessors of 32 cores (64) beat 4 of 8 (32). An unknown capability counts -1 core, so its
// score never beats the starting -1; with no better card, index 0 is forced. Ties keep the lower
// index.
bool NvidiaH264Encode::ChooseGpu() {
    int count = 0;
    if (m_driver.NVGetParamValue(m_encoder, kGpuCount, &count) < 0) return false;
    count = std::clamp(count, 0, kGpuLimit);
    int best = 0;
    long long bestScore = -1;
    for (int index = 0; index < count; ++index) {
        v7::platform::NvEncodeGpuAttributes attributes;
        attributes.index = index;
        if (m_driver.NVGetParamValue(m_encoder, kGpuAttributes, &attributes) < 0) return false;
        const long long score = (long long)attributes.clockRate * attributes.multiprocessors *
                                CoresPerMultiprocessor(attributes.major, attributes.minor, true);
        if (score > bestScore) {
            bestScore = score;
            best = index;
        }
    }
    return m_driver.NVSetParamValue(m_encoder, kForceGpu, &best) >= 0;
}

bool NvidiaH264Encode::SetParameters() {
    const NvidiaEncodeSettings& s = m_settings;
    int highest = 0;
    if (m_driver.NVGetParamValue(m_encoder, kHighestOffloadLevel, &highest) < 0) return false;
    // The level is capped at 16, or lower when the card reports a lower maximum.
    int offload = std::min(16, highest);
    if (m_driver.NVSetParamValue(m_encoder, kOffloadLevel, &offload) < 0) return false;

    int outputSize[2] = {s.width, s.height};
    int inputSize[2] = {s.width, s.height};
    int aspect[3] = {s.width, s.height, 0};
    int fieldMode = 0;
    int pInterval = 1;
    // Counted in frames: 25 per second with a key interval of 2 seconds gives 50.
    int idrPeriod = s.frameRate * s.keyIntervalSeconds;
    int dynamicGop = 0;
    int rateControl = 1;
    // Average and peak lie at 90% and 130% of the configured rate, in bits: 2000 kbps gives
    // 1800000 and 2600000.
    int averageBitrate = s.bitrateKbps * 900;
    int peakBitrate = s.bitrateKbps * 1300;
    int quantI = 25;
    int quantP = 28;
    int quantB = 31;
    int frameRate[2] = {s.frameRate * 1000, 1000};
    int deblocking = s.deblocking ? 1 : 0;
    int profileLevel = 0xFF4D;
    int forceIntra = 0;
    int forceIdr = 0;
    int clearStatistics = 0;
    int deinterlace = 1;
    int preset = 2;
    int cabacOff = 0;
    int nalFraming = 0;
    int parameterSetsOff = 0;
    // Each id is paired with the address of a local above, arrays passing their first element. The
    // driver takes them in this order, and the first refusal ends the setup.
    const std::pair<unsigned int, void*> parameters[] = {
        {1, outputSize},        {21, inputSize},    {2, aspect},
        {3, &fieldMode},        {4, &pInterval},    {5, &idrPeriod},
        {6, &dynamicGop},       {7, &rateControl},  {8, &averageBitrate},
        {9, &peakBitrate},      {10, &quantI},      {11, &quantP},
        {12, &quantB},          {13, frameRate},    {14, &deblocking},
        {15, &profileLevel},    {16, &forceIntra},  {17, &forceIdr},
        {18, &clearStatistics}, {19, &deinterlace}, {20, &preset},
        {34, &cabacOff},        {35, &nalFraming},  {36, &parameterSetsOff},
    };
    for (const auto& [id, value] : parameters) {
        if (m_driver.NVSetParamValue(m_encoder, id, value) < 0) return false;
    }
    return true;
}

// Needs a loaded driver and m_encoderLock. A failure can leave a partly built encoder in
// m_encoder; both callers then run DestroyEncoder.
bool NvidiaH264Encode::Create() {
    if (m_driver.NVGetHWEncodeCaps() < 0) return false;
    if (m_driver.NVCreateEncoder(&m_encoder) < 0 || !m_encoder) {
        m_encoder = nullptr;
        return false;
    }
    if (m_driver.NVSetCodec(m_encoder, kCodecH264) < 0) return false;
    if (!ChooseGpu()) return false;
    if (m_bitstream.size() != size_t(kBitstreamBytes))
        m_bitstream.assign(size_t(kBitstreamBytes), 0);
    if (!SetParameters()) return false;
    // One 4:2:0 picture, 12 bits a pixel: 640 × 360 gives 345600 bytes. Buffers already of the
    // right size are kept when Reconfigure comes through here.
    const size_t pictureBytes = size_t(m_settings.width) * m_settings.height * 12 / 8;
    if (m_picture.size() != pictureBytes) m_picture.assign(pictureBytes, 0);
    {
        std::lock_guard<std::mutex> lock(m_resultLock);
        if (m_coded.size() != pictureBytes) m_coded.assign(pictureBytes, 0);
    }
    v7::platform::NvEncodeCallbacks callbacks;
    callbacks.acquireBitstream = &NvidiaH264Encode::OnAcquireBitstream;
    callbacks.releaseBitstream = &NvidiaH264Encode::OnReleaseBitstream;
    callbacks.beginFrame = &NvidiaH264Encode::OnBeginFrame;
    callbacks.endFrame = &NvidiaH264Encode::OnEndFrame;
    m_driver.NVRegisterCB(m_encoder, callbacks, this);
    if (m_driver.NVCreateHWEncoder(m_encoder) < 0) return false;
    // The headers are dropped here; fetching them only proves that the encoder answers before it
    // is marked active.
    unsigned char headers[256] = {};
    int length = 0;
    if (m_driver.NVGetSPSPPS(m_encoder, headers, int(sizeof headers), &length) < 0) return false;
    m_bActive = true;
    return true;
}

// Leaves the buffers and the library alone, so Reconfigure can call Create straight afterwards.
// Repeating it is harmless, since the handle is null by then.
void NvidiaH264Encode::DestroyEncoder() {
    m_bActive = false;
    m_bFrameDone = false;
    if (m_encoder && m_driver.IsLoaded())
        (void)m_driver.NVDestroyEncoder(m_encoder);  // gone whatever it answers
    m_encoder = nullptr;
}

bool NvidiaH264Encode::Open(const NvidiaEncodeSettings& settings, int minWidth, int minHeight) {
    std::lock_guard<std::mutex> lock(m_encoderLock);
    if (m_encoder) return false;
    // Both sides must be at or below their minimums to refuse: with 320 × 240, a 320 × 200 picture
    // is refused and 640 × 200 goes on.
    if (settings.width <= minWidth && settings.height <= minHeight) return false;
    if (settings.width < 2 || settings.height < 2 || settings.width % 2 || settings.height % 2)
        return false;
    m_settings = settings;
    if (m_driver.Load() && Create()) return true;
    // The encoder has to go before the library whose functions destroy it.
    DestroyEncoder();
    m_driver.Unload();
    return false;
}

// Takes over only bitrate, frame rate and key interval; the picture size stays, so the buffers
// still fit. After a failure the driver remains loaded and Encode returns -1, but another
// Reconfigure may succeed.
bool NvidiaH264Encode::Reconfigure(const NvidiaEncodeSettings& settings) {
    std::lock_guard<std::mutex> lock(m_encoderLock);
    if (!m_driver.IsLoaded()) return false;
    DestroyEncoder();
    m_settings.bitrateKbps = settings.bitrateKbps;
    m_settings.frameRate = settings.frameRate;
    m_settings.keyIntervalSeconds = settings.keyIntervalSeconds;
    if (Create()) return true;
    DestroyEncoder();
    return false;
}

int NvidiaH264Encode::Encode(const uint8_t* picture, bool yv12, uint8_t* output, int capacity,
                             int& frameType) {
    std::unique_lock<std::mutex> lock(m_encoderLock);
    if (!m_encoder || !m_bActive) return -1;
    // Reads width × height × 3 / 2 bytes from the caller, whatever format `yv12` selects.
    std::memcpy(m_picture.data(), picture, m_picture.size());
    v7::platform::NvEncodeFrameRecord frame;
    frame.width = m_settings.width;
    frame.height = m_settings.height;
    frame.pitch = m_settings.width;
    frame.surfaceFormat = yv12 ? 2 : 4;
    frame.pictureStructure = 3;
    frame.picture = m_picture.data();
    // Cleared before the submission because the end callback may come before NVEncodeFrame
    // returns; clearing it later could lose the signal and wait until the timeout.
    m_bFrameDone = false;
    if (m_driver.NVEncodeFrame(m_encoder, &frame, 0, nullptr) < 0) return 0;
    int waits = 0;
    while (!m_bFrameDone.load()) {
        // Gives up after 2000 sleeps of at least 1 ms, so about two seconds or more, during which
        // m_encoderLock blocks the other operations.
        if (++waits > kFrameWaits) return kTimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard<std::mutex> result(m_resultLock);
    if (!m_bActive) return -1;
    if (m_nCodedLength > capacity || m_nCodedLength > int(m_coded.size())) return -3;
    std::memcpy(output, m_coded.data(), size_t(m_nCodedLength));
    frameType = m_nPictureType;
    return m_nCodedLength;
}

// On entry the two lengths are the capacities of the buffers, on success the sizes written. On
// failure nothing is changed.
bool NvidiaH264Encode::GetHeaders(uint8_t* sps, int& spsLength, uint8_t* pps, int& ppsLength) {
    std::lock_guard<std::mutex> lock(m_encoderLock);
    if (!m_encoder) return false;
    unsigned char headers[256] = {};
    int length = 0;
    if (m_driver.NVGetSPSPPS(m_encoder, headers, int(sizeof headers), &length) < 0) return false;
    length = std::clamp(length, 0, int(sizeof headers));
    // [16-bit big-endian length][SPS][16-bit big-endian length][PPS]
    if (length < 2) return false;
    const int spsBytes = (headers[0] << 8) | headers[1];
    // Makes sure the second length field lies within the received bytes before it is read. With an
    // SPS of 10 bytes and a PPS of 4, the whole block needs 4 + 10 + 4 = 18.
    if (2 + spsBytes + 2 > length) return false;
    const int ppsBytes = (headers[2 + spsBytes] << 8) | headers[3 + spsBytes];
    if (4 + spsBytes + ppsBytes > length || spsBytes > spsLength || ppsBytes > ppsLength)
        return false;
    std::memcpy(sps, headers + 2, size_t(spsBytes));
    std::memcpy(pps, headers + 4 + spsBytes, size_t(ppsBytes));
    spsLength = spsBytes;
    ppsLength = ppsBytes;
    return true;
}

// The encoder goes first, as it may still hold the m_bitstream pointer, and the library last.
// Calling it again finds nothing left to free.
void NvidiaH264Encode::Release() {
    std::lock_guard<std::mutex> lock(m_encoderLock);
    DestroyEncoder();
    m_bitstream.clear();
    m_picture.clear();
    {
        std::lock_guard<std::mutex> result(m_resultLock);
        m_coded.clear();
        m_nCodedLength = 0;
    }
    m_driver.Unload();
}

}  // namespace v7::media
