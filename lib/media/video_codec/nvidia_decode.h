#pragma once
// H.264 decoding on an NVIDIA card through CUVID, for CH264Decoder: the device
// and driver checks, the context, the CUVID decoder and parser, and the copy of
// each displayed picture into page-locked host memory.
//
// Any failure of loading, the device or driver check, the context, the decoder
// or the parser clears NvidiaDecodeAllowed for the rest of the process, so later
// decoders go straight to software; a driver description without a version
// number only refuses this open.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/devices/nvidia_driver.h"

// False once a card or driver has failed; later decoders then do not try.
extern std::atomic<bool> NvidiaDecodeAllowed;

// The name of the last CUDA device examined.
std::string LastCudaDeviceName();

// CUDA cores a multiprocessor of compute capability major.minor has: 8 for 1.0
// to 1.3, 32 for 2.0, 48 for 2.1, -1 for any other. With `report` an unknown
// capability is also printed ("MapSMtoCores undefined SMversion 3.0!").
int CoresPerMultiprocessor(int major, int minor, bool report = false);

namespace v7::media {

class NvidiaH264Decode {
public:
    NvidiaH264Decode() = default;
    ~NvidiaH264Decode() { Release(); }
    NvidiaH264Decode(const NvidiaH264Decode&) = delete;
    NvidiaH264Decode& operator=(const NvidiaH264Decode&) = delete;

    // True when pictures of width × height now decode on the card. Refused
    // without loading anything when the picture is below both minimums.
    [[nodiscard]] bool Open(int width, int height, int minWidth, int minHeight);
    // Hands the bytes to the parser: 1 when a displayed picture is there (the
    // newest so far), 0 while none has been displayed, -1 when the card failed
    // (the caller leaves hardware decoding).
    int Parse(const uint8_t* data, int length);
    // The last displayed picture as I420 (width × height × 3 / 2 bytes).
    void CopyPicture(uint8_t* i420);
    // Frees everything the open made and unloads the libraries.
    void Release();
    [[nodiscard]] bool IsOpen() const { return m_parser != nullptr; }

private:
    static int CUDAAPI OnSequence(void* user, CUVIDEOFORMAT* format);
    static int CUDAAPI OnDecode(void* user, CUVIDPICPARAMS* picture);
    static int CUDAAPI OnDisplay(void* user, CUVIDPARSERDISPINFO* display);

    bool CheckDevices(int& deviceCount, int& rememberedDevice);
    bool CheckDriver(bool& clearAllowed);
    bool ChooseDevice(int deviceCount, CUdevice& device);
    bool CreateDecoder();

    v7::platform::NvidiaDecodeDriver m_driver;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nDeviceIndex = -1;
    CUdevice m_device = 0;
    CUcontext m_context = nullptr;
    CUvideoctxlock m_contextLock = nullptr;
    CUstream m_stream = nullptr;
    CUVIDDECODECREATEINFO m_createInfo{};
    CUvideodecoder m_decoder = nullptr;
    CUvideoparser m_parser = nullptr;

    // The frame object: what the display callback leaves for the reader.
    std::mutex m_frameLock;
    uint8_t* m_host = nullptr;  // page-locked, m_hostSize bytes
    size_t m_hostSize = 0;
    unsigned int m_nPitch = 0;
    bool m_bPictureReady = false;
    bool m_bError = false;
    bool m_bFirstPicture = true;
};

}  // namespace v7::media
