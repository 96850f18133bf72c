#pragma once
// The hardware H.264 encoder of an NVIDIA card, as the video encoder calls it:
// a handle per encoder, parameters set by number, four callbacks per frame and
// the parameter sets in a length-prefixed layout. Underneath is the driver's
// encoder interface, "libnvidia-encode.so.1" (its records from Debian's
// ffnvcodec header nvEncodeAPI.h), on a CUDA context of its own
// ("libcuda.so.1"). Both are opened by soname at run time and nothing is
// linked; a missing library, a missing function or any refusing call gives a
// negative result, and the caller encodes in software.
//
// clang-format off
// Parameters, each a row of ints:
//   1 output size (width, height)   21 input size (the same: the card does not scale)
//   2 aspect ratio (width, height, 0)   3 field mode (0: frames only)
//   4 P interval (1: no B-frames)   5 IDR period in frames   6 dynamic GOP (scene-cut key frames)
//   7 rate control (0 constant QP, 1 VBR, 2 CBR)   8 average, 9 peak bitrate (bit/s)
//   10, 11, 12 quantiser of I, P, B pictures   13 frame rate (numerator, denominator)
//   14 deblocking (1 on)   15 profile and level (profile_idc | level_idc << 8, level 0xFF: the card's)
//   16 force intra, 17 force IDR (the next frame, once)   18 clear statistics, 19 deinterlacing
//   20 preset (0..6: the card's presets P1..P7)   34 CABAC off   35 NAL framing (0: start codes)
//   36 parameter sets off (0: repeated before every IDR picture)
//   38 offload level, 39 highest offload level (16): kept, with no effect, since the card
//      always does the whole encode
//   41 GPU count, 42 a GPU's attributes (NvEncodeGpuAttributes, by index): CUDA's devices
//   43 the CUDA device the encoder opens on (0 by default)
// clang-format on
// Parameters 18 and 19 are kept too: the card keeps no statistics to clear, and
// it is given progressive frames.
//
// The card encodes each frame before NVEncodeFrame returns (the interface's
// synchronous mode, the only one on Linux); the callbacks are called from
// there, on the caller's thread.

#include <memory>
#include <vector>

#include "platform/devices/nvidia_driver.h"

namespace v7::platform {

inline constexpr const char* kNvEncodeLibrary = "libnvidia-encode.so.1";

using NvEncoderHandle = void*;

// One picture handed to NVEncodeFrame: a 4:2:0 picture of three planes, the
// chroma planes of pitch / 2.
struct NvEncodeFrameRecord {
    int width = 0;
    int height = 0;
    int pitch = 0;
    int surfaceFormat = 0;     // 2 YV12 (V before U), 4 IYUV
    int pictureStructure = 0;  // 3 frame
    int topFieldFirst = 0;
    int repeatFirstField = 0;
    int progressive = 0;
    int last = 0;
    unsigned char* picture = nullptr;
};

// The calls back for each coded frame, in this order: acquire the buffer the
// coded bytes go into (its size), begin frame (the picture type: 1 I or IDR,
// 2 P, 3 B, 0 other), release the buffer (the bytes written), end frame.
struct NvEncodeCallbacks {
    unsigned char* (*acquireBitstream)(int* size, void* user) = nullptr;
    void (*releaseBitstream)(int bytes, unsigned char* data, void* user) = nullptr;
    void (*beginFrame)(int pictureType, void* user) = nullptr;
    void (*endFrame)(int pictureType, void* user) = nullptr;
};

// What parameter 42 gives for the GPU of `index` (set by the caller).
struct NvEncodeGpuAttributes {
    int index = 0;
    int clockRate = 0;  // kHz
    int multiprocessors = 0;
    int major = 0;
    int minor = 0;
};

// The encoder interface and the CUDA calls under it. Every call but Load and
// Unload takes a handle from NVCreateEncoder; results are 0 for success and
// negative for a failure.
class NvidiaEncodeDriver {
public:
    NvidiaEncodeDriver();
    ~NvidiaEncodeDriver();
    NvidiaEncodeDriver(const NvidiaEncodeDriver&) = delete;
    NvidiaEncodeDriver& operator=(const NvidiaEncodeDriver&) = delete;

    // Opens both libraries and finds every function, those of the encoder
    // through NvEncodeAPICreateInstance; false (and nothing kept) when one is
    // missing or the interface refuses.
    [[nodiscard]] bool Load();
    // Destroys the encoders still made, forgets the functions and closes the libraries.
    void Unload();
    [[nodiscard]] bool IsLoaded() const { return m_loaded; }

    // 0 when CUDA starts, sees a device, and the driver's encoder interface is
    // at least the version of our records.
    int NVGetHWEncodeCaps();
    int NVCreateEncoder(NvEncoderHandle* encoder);
    // 4 is H.264, the only codec taken.
    int NVSetCodec(NvEncoderHandle encoder, unsigned int codec);
    int NVGetParamValue(NvEncoderHandle encoder, unsigned int id, void* value);
    int NVSetParamValue(NvEncoderHandle encoder, unsigned int id, void* value);
    void NVRegisterCB(NvEncoderHandle encoder, NvEncodeCallbacks callbacks, void* user);
    // Opens the card's encoder with the parameters set so far: the context on
    // the chosen device, the encode session, its settings, the input surface
    // and the bitstream buffer. A failure leaves none of them.
    int NVCreateHWEncoder(NvEncoderHandle encoder);
    // [16-bit big-endian length][sequence parameter set][16-bit big-endian
    // length][picture parameter set] into `buffer`; `length` the bytes written.
    int NVGetSPSPPS(NvEncoderHandle encoder, unsigned char* buffer, int capacity, int* length);
    // Copies the picture to the card and encodes it: 0 once the card has taken
    // it, and then the callbacks with its coded bytes, unless they cannot be
    // had (the card fails to hand them over, or they are larger than the
    // buffer acquired): then no callback comes, and the caller's wait for the
    // end of the frame runs out. No flag is defined (0) and no device pointer
    // is taken: the picture is the host's.
    int NVEncodeFrame(NvEncoderHandle encoder, NvEncodeFrameRecord* frame, unsigned int flags,
                      void* devicePointer);
    int NVDestroyEncoder(NvEncoderHandle encoder);

private:
    struct Api;      // the encoder interface's function list
    struct Session;  // one handle's parameters and card objects

    [[nodiscard]] Session* Find(NvEncoderHandle encoder) const;
    bool OpenSession(Session& session);
    void CloseSession(Session& session);
    bool CopyPicture(Session& session, const NvEncodeFrameRecord& frame);

    bool m_loaded = false;
    DriverLibrary m_encode;
    DriverLibrary m_cuda;
    std::unique_ptr<Api> m_api;
    std::vector<std::unique_ptr<Session>> m_sessions;

    tcuInit* cuInit = nullptr;
    tcuDeviceGetCount* cuDeviceGetCount = nullptr;
    tcuDeviceGet* cuDeviceGet = nullptr;
    tcuDeviceGetAttribute* cuDeviceGetAttribute = nullptr;
    tcuCtxCreate_v2* cuCtxCreate = nullptr;
    tcuCtxPushCurrent_v2* cuCtxPushCurrent = nullptr;
    tcuCtxPopCurrent_v2* cuCtxPopCurrent = nullptr;
    tcuCtxDestroy_v2* cuCtxDestroy = nullptr;
    tcuMemAllocPitch_v2* cuMemAllocPitch = nullptr;
    tcuMemFree_v2* cuMemFree = nullptr;
    tcuMemcpy2D_v2* cuMemcpy2D = nullptr;
};

}  // namespace v7::platform
