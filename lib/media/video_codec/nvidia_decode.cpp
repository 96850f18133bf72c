/*
 * Decodes H.264 on an NVIDIA card through the CUDA driver and hands pictures out as I420. Open
 * loads the driver, checks cards and driver version, picks a device and builds context, lock,
 * decoder, stream and parser. Parse then feeds the stream, and the driver's parser calls back
 * OnSequence, OnDecode and OnDisplay, the last of which copies the picture to host memory.
 * CopyPicture splits that copy into planes and needs a Parse that has returned 1. The frame lock
 * guards the host buffer and the ready and error flags.
 */
#include "media/video_codec/nvidia_decode.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Process-wide switch: Open gives up at once while it is false, and clears it when a set-up step
// fails, except for a driver description without a version.
std::atomic<bool> NvidiaDecodeAllowed{true};

namespace {

std::mutex& DeviceNameLock() {
    static std::mutex lock;
    return lock;
}

char g_deviceName[256] = {};  // guarded by DeviceNameLock

}  // namespace

// Empty until CheckDevices has read a name, then the name of the card it read last.
std::string LastCudaDeviceName() {
    std::lock_guard<std::mutex> lock(DeviceNameLock());
    return g_deviceName;
}

int CoresPerMultiprocessor(int major, int minor, bool report) {
    if (major == 1 && minor >= 0 && minor <= 3) return 8;
    if (major == 2 && minor == 0) return 32;
    if (major == 2 && minor == 1) return 48;
    if (report) {
        std::printf("MapSMtoCores undefined SMversion %d.%d!\n", major, minor);
        std::fflush(stdout);
    }
    return -1;
}

namespace v7::media {

namespace {

constexpr int kTccDriverAttribute = 35;
constexpr int kMultiprocessorAttribute = 16;
constexpr int kClockRateAttribute = 13;

}  // namespace

// Every card has to answer and have a compute capability of at least 1.1; one that does not fails
// the whole check. The name of the last card is what CheckDriver reads, so this has to run first.
bool NvidiaH264Decode::CheckDevices(int& deviceCount, int& rememberedDevice) {
    deviceCount = 0;
    if (m_driver.cuInit(0) != CUDA_SUCCESS) return false;
    if (m_driver.cuDeviceGetCount(&deviceCount) != CUDA_SUCCESS || deviceCount < 1) return false;
    // A count from the driver, capped before it drives the loops below.
    deviceCount = std::min(deviceCount, 64);
    for (int index = 0; index < deviceCount; ++index) {
        CUdevice device = 0;
        if (m_driver.cuDeviceGet(&device, index) != CUDA_SUCCESS) return false;
        char name[256] = {};
        if (m_driver.cuDeviceGetName(name, int(sizeof name) - 1, device) != CUDA_SUCCESS)
            return false;
        {
            std::lock_guard<std::mutex> lock(DeviceNameLock());
            std::memcpy(g_deviceName, name, sizeof g_deviceName);
            g_deviceName[sizeof g_deviceName - 1] = '\0';
        }
        int major = 0;
        int minor = 0;
        if (m_driver.cuDeviceComputeCapability(&major, &minor, device) != CUDA_SUCCESS)
            return false;
        if (!(major > 1 || (major == 1 && minor > 0))) return false;
        int tcc = 0;
        if (m_driver.cuDeviceGetAttribute(&tcc, CUdevice_attribute(kTccDriverAttribute), device) !=
            CUDA_SUCCESS)
            return false;
        if (tcc == 0) rememberedDevice = index;
    }
    return true;
}

// Drivers from 296.10 to 301.42 fail on the 200 and 300 series cards.
bool NvidiaH264Decode::CheckDriver(bool& clearAllowed) {
    // Tells Open whether a false return should also clear NvidiaDecodeAllowed: yes without a
    // description or with a driver in the bad range, no when the description names no version, so
    // a later Open may try again.
    clearAllowed = false;
    const std::optional<std::string> description = v7::platform::NvidiaDriverDescription();
    if (!description) {
        clearAllowed = true;
        return false;
    }
    std::string text = description->substr(0, 255);
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    size_t at = text.find("version");
    if (at == std::string::npos) return false;
    at += std::strlen("version");
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::string number = text.substr(at);
    while (!number.empty() &&
           (number.back() == ' ' || number.back() == '\t' || number.back() == '\n'))
        number.pop_back();
    // strtod stops at the first character that is no part of a number. "Version 296.10" gives
    // 296.1, the same double as the lower bound below; text without a number gives 0, which lies
    // outside the range.
    const double version = std::strtod(number.c_str(), nullptr);
    const std::string name = LastCudaDeviceName();
    // The first digit in the card's name is taken for its series: "GeForce GTX 260" gives 2 and
    // counts as old, "GeForce GTX 560" gives 5 and does not.
    const auto digit =
        std::find_if(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool oldSeries = digit != name.end() && (*digit == '2' || *digit == '3');
    if (oldSeries && version >= 296.1 && version <= 301.42) {
        clearAllowed = true;
        return false;
    }
    return true;
}

bool NvidiaH264Decode::ChooseDevice(int deviceCount, CUdevice& chosen) {
    struct Candidate {
        int index;
        int major;
        long long score;
    };
    std::vector<Candidate> candidates;
    int highestMajor = 0;
    for (int index = 0; index < deviceCount; ++index) {
        CUdevice device = 0;
        int major = 0;
        int minor = 0;
        int multiprocessors = 0;
        int clock = 0;
        if (m_driver.cuDeviceGet(&device, index) != CUDA_SUCCESS ||
            m_driver.cuDeviceComputeCapability(&major, &minor, device) != CUDA_SUCCESS ||
            m_driver.cuDeviceGetAttribute(&multiprocessors,
                                          CUdevice_attribute(kMultiprocessorAttribute),
                                          device) != CUDA_SUCCESS ||
            m_driver.cuDeviceGetAttribute(&clock, CUdevice_attribute(kClockRateAttribute),
                                          device) != CUDA_SUCCESS)
            return false;
        const int cores =
            (major == 9999 && minor == 9999) ? 1 : CoresPerMultiprocessor(major, minor);
        candidates.push_back({index, major, (long long)multiprocessors * cores * clock});
        highestMajor = std::max(highestMajor, major);
    }
    int best = -1;
    long long bestScore = 0;
    for (const Candidate& candidate : candidates) {
        // From capability 3 on, only the highest major present competes: of 2, 3 and 5 just the 5
        // is considered. With 2 as the highest, 1.x and 2.x cards are compared by score.
        if (highestMajor >= 3 && candidate.major != highestMajor) continue;
        if (best < 0 || candidate.score > bestScore) {
            best = candidate.index;
            bestScore = candidate.score;
        }
    }
    if (best < 0) return false;
    m_nDeviceIndex = best;
    return m_driver.cuDeviceGet(&chosen, best) == CUDA_SUCCESS;
}

// Needs the context current on this thread, as cuCtxCreate leaves it, and takes it off at the end,
// so OnDisplay pushes it again. After a failure, what was already made is left to Release.
bool NvidiaH264Decode::CreateDecoder() {
    m_createInfo = CUVIDDECODECREATEINFO{};
    m_createInfo.ulWidth = (unsigned long)m_nWidth;
    m_createInfo.ulHeight = (unsigned long)m_nHeight;
    unsigned long surfaces = 3;
    // Takes the largest count from 3 down whose surfaces hold at most 16777216 pixels together,
    // but at least one: 1920x1080 keeps 3 (6220800), 3840x2160 gets 2 (16588800), 4096x2304 gets
    // 1.
    while (surfaces > 1 && (unsigned long long)m_nWidth * m_nHeight * surfaces > 16777216ULL)
        --surfaces;
    m_createInfo.ulNumDecodeSurfaces = surfaces;
    m_createInfo.CodecType = cudaVideoCodec_H264;
    m_createInfo.ChromaFormat = cudaVideoChromaFormat_420;
    m_createInfo.ulCreationFlags = cudaVideoCreate_PreferCUVID;
    m_createInfo.OutputFormat = cudaVideoSurfaceFormat_NV12;
    m_createInfo.DeinterlaceMode = cudaVideoDeinterlaceMode_Adaptive;
    m_createInfo.ulTargetWidth = (unsigned long)m_nWidth;
    m_createInfo.ulTargetHeight = (unsigned long)m_nHeight;
    m_createInfo.ulNumOutputSurfaces = 2;
    m_createInfo.vidLock = m_contextLock;
    if (m_driver.cuvidCreateDecoder(&m_decoder, &m_createInfo) != CUDA_SUCCESS) {
        m_decoder = nullptr;
        return false;
    }
    if (m_driver.cuStreamCreate(&m_stream, 0) != CUDA_SUCCESS) {
        m_stream = nullptr;
        return false;
    }
    CUVIDPARSERPARAMS parser{};
    parser.CodecType = cudaVideoCodec_H264;
    parser.ulMaxNumDecodeSurfaces = (unsigned int)surfaces;
    parser.ulMaxDisplayDelay = 1;
    // Comes back as `user` in the callbacks, so this object must stay at its address while the
    // parser exists.
    parser.pUserData = this;
    parser.pfnSequenceCallback = &NvidiaH264Decode::OnSequence;
    parser.pfnDecodePicture = &NvidiaH264Decode::OnDecode;
    parser.pfnDisplayPicture = &NvidiaH264Decode::OnDisplay;
    if (m_driver.cuvidCreateVideoParser(&m_parser, &parser) != CUDA_SUCCESS) {
        m_parser = nullptr;
        return false;
    }
    CUcontext popped = nullptr;
    return m_driver.cuCtxPopCurrent(&popped) == CUDA_SUCCESS;
}

bool NvidiaH264Decode::Open(int width, int height, int minWidth, int minHeight) {
    if (IsOpen()) return false;
    if (width < minWidth && height < minHeight) return false;
    if (!NvidiaDecodeAllowed.load()) return false;
    m_nWidth = width;
    m_nHeight = height;
    bool opened = false;
    // True for the steps whose failure turns decoding off for the process. CheckDriver sets it for
    // its own failures and leaves it false on success, hence the reset behind that call.
    bool clearAllowed = true;
    do {
        if (!m_driver.Load()) break;
        int deviceCount = 0;
        int remembered = -1;
        if (!CheckDevices(deviceCount, remembered)) break;
        if (!CheckDriver(clearAllowed)) break;
        clearAllowed = true;
        if (!ChooseDevice(deviceCount, m_device)) break;
        if (!m_context && m_driver.cuCtxCreate(&m_context, 4, m_device) != CUDA_SUCCESS) {
            m_context = nullptr;
            break;
        }
        if (m_driver.cuvidCtxLockCreate(&m_contextLock, m_context) != CUDA_SUCCESS) {
            m_contextLock = nullptr;
            break;
        }
        if (!CreateDecoder()) break;
        opened = true;
    } while (false);
    if (!opened) {
        if (clearAllowed) NvidiaDecodeAllowed.store(false);
        Release();
        return false;
    }
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_bPictureReady = false;
    m_bError = false;
    m_bFirstPicture = true;
    return true;
}

// Called by the parser for the stream's format. The decoder is built for the size given to Open,
// and the coded size has to equal it: a 1080-line video coded as 1088 lines matches only an Open
// with 1088.
int CUDAAPI NvidiaH264Decode::OnSequence(void* user, CUVIDEOFORMAT* format) {
    auto* self = static_cast<NvidiaH264Decode*>(user);
    const CUVIDDECODECREATEINFO& info = self->m_createInfo;
    if (format && format->codec == info.CodecType && format->coded_width == info.ulWidth &&
        format->coded_height == info.ulHeight && format->chroma_format == info.ChromaFormat)
        return 1;
    std::lock_guard<std::mutex> lock(self->m_frameLock);
    // Parse checks this flag before the ready flag, so it goes on returning -1 even if later
    // pictures decode.
    self->m_bError = true;
    return 0;
}

int CUDAAPI NvidiaH264Decode::OnDecode(void* user, CUVIDPICPARAMS* picture) {
    auto* self = static_cast<NvidiaH264Decode*>(user);
    if (picture && self->m_driver.cuvidDecodePicture(self->m_decoder, picture) == CUDA_SUCCESS)
        return 1;
    std::lock_guard<std::mutex> lock(self->m_frameLock);
    self->m_bError = true;
    return 0;
}

int CUDAAPI NvidiaH264Decode::OnDisplay(void* user, CUVIDPARSERDISPINFO* display) {
    auto* self = static_cast<NvidiaH264Decode*>(user);
    auto& driver = self->m_driver;
    std::lock_guard<std::mutex> lock(self->m_frameLock);
    bool ok = display && driver.cuCtxPushCurrent(self->m_context) == CUDA_SUCCESS;
    if (!ok) {
        self->m_bError = true;
        return 0;
    }
    CUVIDPROCPARAMS params{};
    params.progressive_frame = 1;
    params.top_field_first = display->top_field_first;
    unsigned long long device = 0;
    unsigned int pitch = 0;
    ok = driver.cuvidMapVideoFrame(self->m_decoder, display->picture_index, &device, &pitch,
                                   &params) == CUDA_SUCCESS;
    if (ok) {
        // NV12 is `height` rows of luma and half as many of interleaved chroma, all `pitch` bytes
        // long: 1080 rows at a pitch of 2048 take 3317760 bytes.
        const size_t size = size_t(self->m_nHeight) * pitch * 3 / 2;
        // The pitch is the card's; a picture that would not fit the host
        // buffer of the first one is refused rather than written past it.
        if (pitch < unsigned(self->m_nWidth)) ok = false;
        if (ok && self->m_bFirstPicture) {
            void* host = nullptr;
            ok = driver.cuMemAllocHost(&host, size) == CUDA_SUCCESS && host;
            if (ok) {
                self->m_host = static_cast<uint8_t*>(host);
                self->m_hostSize = size;
                self->m_bFirstPicture = false;
            }
        }
        // cuMemcpyDtoHAsync may only queue the copy; waiting for the stream completes the host
        // buffer before the surface is unmapped and the picture reported.
        ok = ok && size <= self->m_hostSize &&
             driver.cuMemcpyDtoHAsync(self->m_host, device, size, self->m_stream) == CUDA_SUCCESS &&
             driver.cuStreamSynchronize(self->m_stream) == CUDA_SUCCESS;
        // Runs even when the copy failed: a surface left mapped would use up one of the two output
        // surfaces asked for in CreateDecoder.
        if (driver.cuvidUnmapVideoFrame(self->m_decoder, device) != CUDA_SUCCESS) ok = false;
    }
    CUcontext popped = nullptr;
    if (driver.cuCtxPopCurrent(&popped) != CUDA_SUCCESS) ok = false;
    if (!ok) {
        self->m_bError = true;
        return 0;
    }
    self->m_nPitch = pitch;
    self->m_bPictureReady = true;
    return 1;
}

// Returns -1 for an error, 1 when the host buffer holds a picture and 0 when it has none yet. A 1
// does not say that this packet brought a new picture.
int NvidiaH264Decode::Parse(const uint8_t* data, int length) {
    if (!IsOpen()) return -1;
    CUVIDSOURCEDATAPACKET packet{};
    packet.flags = 0;
    packet.payload_size = (unsigned long)std::max(length, 0);
    packet.payload = data;
    packet.timestamp = 0;
    const CUresult parsed = m_driver.cuvidParseVideoData(m_parser, &packet);
    // Taken only after the parse call: the callbacks run inside it and take the same lock, so
    // holding it across the call would block this thread on itself.
    std::lock_guard<std::mutex> lock(m_frameLock);
    if (parsed != CUDA_SUCCESS || m_bError) return -1;
    return m_bPictureReady ? 1 : 0;
}

// `i420` needs room for width x height plus two quarter-size planes, 460800 bytes for 640x480.
// Luma goes row by row because the card's pitch may exceed the width.
void NvidiaH264Decode::CopyPicture(uint8_t* i420) {
    std::lock_guard<std::mutex> lock(m_frameLock);
    const int width = m_nWidth;
    const int height = m_nHeight;
    const size_t pitch = m_nPitch;
    uint8_t* y = i420;
    uint8_t* u = i420 + size_t(width) * height;
    uint8_t* v = u + size_t(width / 2) * (height / 2);
    for (int row = 0; row < height; ++row)
        std::memcpy(y + size_t(row) * width, m_host + row * pitch, size_t(width));
    // Chroma starts after `height` rows of the full pitch. Its bytes alternate U and V, so sample
    // x is at 2x and 2x + 1.
    const uint8_t* chroma = m_host + size_t(height) * pitch;
    for (int row = 0; row < height / 2; ++row) {
        const uint8_t* line = chroma + row * pitch;
        for (int x = 0; x < width / 2; ++x) {
            u[size_t(row) * (width / 2) + x] = line[2 * x];
            v[size_t(row) * (width / 2) + x] = line[2 * x + 1];
        }
    }
}

void NvidiaH264Decode::Release() {
    // A teardown goes on whatever the driver answers: nothing of it is used again.
    if (m_driver.cuInit) {
        if (m_context && m_driver.cuCtxPushCurrent(m_context) == CUDA_SUCCESS) {
            CUcontext popped = nullptr;
            (void)m_driver.cuCtxPopCurrent(&popped);
        }
        // The parser goes first, as its callbacks use the decoder and the host buffer; the context
        // goes last. Null handles are skipped, so this also undoes an Open that stopped halfway.
        if (m_parser) (void)m_driver.cuvidDestroyVideoParser(m_parser);
        {
            std::lock_guard<std::mutex> lock(m_frameLock);
            if (m_host) (void)m_driver.cuMemFreeHost(m_host);
            m_host = nullptr;
            m_hostSize = 0;
            m_bPictureReady = false;
            m_bFirstPicture = true;
        }
        if (m_decoder) (void)m_driver.cuvidDestroyDecoder(m_decoder);
        if (m_stream) (void)m_driver.cuStreamDestroy(m_stream);
        if (m_contextLock) (void)m_driver.cuvidCtxLockDestroy(m_contextLock);
        if (m_context) (void)m_driver.cuCtxDestroy(m_context);
    }
    m_parser = nullptr;
    m_decoder = nullptr;
    m_stream = nullptr;
    m_contextLock = nullptr;
    m_context = nullptr;
    // Comes last because the destroy calls above go through the loaded driver.
    m_driver.Unload();
}

}  // namespace v7::media
