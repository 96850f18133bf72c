#pragma once
// The NVIDIA driver's libraries, loaded at run time when a video coder asks for
// the card: the CUDA driver interface ("libcuda.so.1") and CUVID video decoding
// and context locks ("libnvcuvid.so.1"); the hardware encoder over the driver's
// encoder interface is in nvidia_encoder.h. Nothing here is linked: each library
// is opened by its soname (the loader's search path, never a path of ours) and
// each function is looked up by name; a missing library or function leaves the
// table unloaded.
//
// The record layouts of the CUDA and CUVID calls are those of Debian's
// ffnvcodec headers.
//
// The driver's description, which the decoder checks against driver versions
// known to fail, comes from the kernel module's version text.

extern "C" {
#include <ffnvcodec/dynlink_cuda.h>
#include <ffnvcodec/dynlink_nvcuvid.h>
}

#include <optional>
#include <string>

namespace v7::platform {

inline constexpr const char* kCudaLibrary = "libcuda.so.1";
inline constexpr const char* kCuvidLibrary = "libnvcuvid.so.1";

// One shared library opened by soname; closed with the object.
class DriverLibrary {
public:
    DriverLibrary() = default;
    ~DriverLibrary() { Close(); }
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    // False for a name with a '/' (only the loader's search path is used) and
    // for a library the loader does not find.
    [[nodiscard]] bool Open(const char* soname);
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_handle != nullptr; }
    // The function's address, or null.
    [[nodiscard]] void* Find(const char* name) const;

    template <typename Function>
    [[nodiscard]] bool Find(const char* name, Function*& function) const {
        function = reinterpret_cast<Function*>(Find(name));
        return function != nullptr;
    }

private:
    void* m_handle = nullptr;
};

// Calls the ffnvcodec headers do not declare.
typedef CUresult CUDAAPI tcuDeviceTotalMem_v2(size_t* bytes, CUdevice device);
typedef CUresult CUDAAPI tcuMemAllocHost_v2(void** pointer, size_t bytes);
typedef CUresult CUDAAPI tcuMemFreeHost(void* pointer);

// What a hardware H.264 decoder calls, in the order it looks them up. The
// versioned names (cuCtxCreate_v2 and the like) are the 64-bit interface.
struct NvidiaDecodeDriver {
    DriverLibrary cuvid;
    DriverLibrary cuda;
    tcuInit* cuInit = nullptr;
    tcuDeviceGetCount* cuDeviceGetCount = nullptr;
    tcuDeviceGet* cuDeviceGet = nullptr;
    tcuDeviceGetName* cuDeviceGetName = nullptr;
    tcuDeviceComputeCapability* cuDeviceComputeCapability = nullptr;
    tcuDeviceGetAttribute* cuDeviceGetAttribute = nullptr;
    tcuDeviceTotalMem_v2* cuDeviceTotalMem = nullptr;
    tcuCtxCreate_v2* cuCtxCreate = nullptr;
    tcuStreamCreate* cuStreamCreate = nullptr;
    tcuCtxPopCurrent_v2* cuCtxPopCurrent = nullptr;
    tcuCtxPushCurrent_v2* cuCtxPushCurrent = nullptr;
    tcuMemAllocHost_v2* cuMemAllocHost = nullptr;
    tcuMemcpyDtoHAsync_v2* cuMemcpyDtoHAsync = nullptr;
    tcuStreamDestroy_v2* cuStreamDestroy = nullptr;
    tcuCtxDestroy_v2* cuCtxDestroy = nullptr;
    tcuMemFreeHost* cuMemFreeHost = nullptr;
    // Waits for the copy of a displayed picture before the host reads it.
    tcuStreamSynchronize* cuStreamSynchronize = nullptr;
    tcuvidCtxLockCreate* cuvidCtxLockCreate = nullptr;
    tcuvidCtxLockDestroy* cuvidCtxLockDestroy = nullptr;
    tcuvidCreateDecoder* cuvidCreateDecoder = nullptr;
    tcuvidDecodePicture* cuvidDecodePicture = nullptr;
    tcuvidMapVideoFrame64* cuvidMapVideoFrame = nullptr;
    tcuvidUnmapVideoFrame64* cuvidUnmapVideoFrame = nullptr;
    tcuvidDestroyDecoder* cuvidDestroyDecoder = nullptr;
    tcuvidCreateVideoParser* cuvidCreateVideoParser = nullptr;
    tcuvidDestroyVideoParser* cuvidDestroyVideoParser = nullptr;
    tcuvidParseVideoData* cuvidParseVideoData = nullptr;

    // Opens both libraries and finds every function; false (and nothing kept)
    // when one is missing.
    [[nodiscard]] bool Load();
    // Forgets the functions and closes the libraries.
    void Unload();
};

// The driver's description: "version " and the kernel module's version number
// from its version text (by default "/proc/driver/nvidia/version"); an empty text
// when the version text names no number; none when it cannot be read.
std::optional<std::string> NvidiaDriverDescription();

// Where the version text is read from; tests point it at their own file.
void SetNvidiaVersionFile(const std::string& path);

}  // namespace v7::platform
