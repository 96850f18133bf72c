/*
 * Opens the CUDA and CUVID libraries at run time and fills a table of their functions, all or
 * nothing. Each DriverLibrary holds one dlopen handle; Load chains the opens and lookups, and a
 * single failure sends it through Unload, so the table ends up either full or all null. The
 * function pointers are good only while the handles stay open. Apart from that, the driver's
 * version is read from a text file whose path is process-wide state behind a mutex.
 */
#include "platform/devices/nvidia_driver.h"

#include <dlfcn.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <mutex>

namespace v7::platform {

bool DriverLibrary::Open(const char* soname) {
    // Closing first means that a failed Open leaves the object closed, even if it held a library
    // before.
    Close();
    // dlopen takes a name with a slash as a path and a null name as the program itself; both are
    // refused here.
    if (!soname || !*soname || std::strchr(soname, '/')) return false;
    // RTLD_NOW resolves every symbol at once, so a library with missing dependencies fails here
    // and not in the middle of a later call. RTLD_LOCAL keeps its symbols from resolving those of
    // libraries loaded afterwards.
    m_handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

// Addresses found earlier point nowhere after this, so their holder has to drop them too. Closing
// twice does nothing.
void DriverLibrary::Close() {
    if (m_handle) ::dlclose(m_handle);
    m_handle = nullptr;
}

void* DriverLibrary::Find(const char* name) const {
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

bool NvidiaDecodeDriver::Load() {
    Unload();
    const bool found =
        cuvid.Open(kCuvidLibrary) && cuda.Open(kCudaLibrary) && cuda.Find("cuInit", cuInit) &&
        cuda.Find("cuDeviceGetCount", cuDeviceGetCount) && cuda.Find("cuDeviceGet", cuDeviceGet) &&
        cuda.Find("cuDeviceGetName", cuDeviceGetName) &&
        cuda.Find("cuDeviceComputeCapability", cuDeviceComputeCapability) &&
        cuda.Find("cuDeviceGetAttribute", cuDeviceGetAttribute) &&
        cuda.Find("cuDeviceTotalMem_v2", cuDeviceTotalMem) &&
        cuda.Find("cuCtxCreate_v2", cuCtxCreate) && cuda.Find("cuStreamCreate", cuStreamCreate) &&
        cuda.Find("cuCtxPopCurrent_v2", cuCtxPopCurrent) &&
        cuda.Find("cuCtxPushCurrent_v2", cuCtxPushCurrent) &&
        cuda.Find("cuMemAllocHost_v2", cuMemAllocHost) &&
        cuda.Find("cuMemcpyDtoHAsync_v2", cuMemcpyDtoHAsync) &&
        cuda.Find("cuStreamDestroy_v2", cuStreamDestroy) &&
        cuda.Find("cuCtxDestroy_v2", cuCtxDestroy) && cuda.Find("cuMemFreeHost", cuMemFreeHost) &&
        cuda.Find("cuStreamSynchronize", cuStreamSynchronize) &&
        cuvid.Find("cuvidCtxLockCreate", cuvidCtxLockCreate) &&
        cuvid.Find("cuvidCtxLockDestroy", cuvidCtxLockDestroy) &&
        cuvid.Find("cuvidCreateDecoder", cuvidCreateDecoder) &&
        cuvid.Find("cuvidDecodePicture", cuvidDecodePicture) &&
        cuvid.Find("cuvidMapVideoFrame64", cuvidMapVideoFrame) &&
        cuvid.Find("cuvidUnmapVideoFrame64", cuvidUnmapVideoFrame) &&
        cuvid.Find("cuvidDestroyDecoder", cuvidDestroyDecoder) &&
        cuvid.Find("cuvidCreateVideoParser", cuvidCreateVideoParser) &&
        cuvid.Find("cuvidDestroyVideoParser", cuvidDestroyVideoParser) &&
        cuvid.Find("cuvidParseVideoData", cuvidParseVideoData);
    // The chain stops at the first miss, with the pointers before it already set; Unload clears
    // those along with the handles.
    if (!found) Unload();
    return found;
}

void NvidiaDecodeDriver::Unload() {
    // Every function pointer back to null; the libraries close last.
    cuInit = nullptr;
    cuDeviceGetCount = nullptr;
    cuDeviceGet = nullptr;
    cuDeviceGetName = nullptr;
    cuDeviceComputeCapability = nullptr;
    cuDeviceGetAttribute = nullptr;
    cuDeviceTotalMem = nullptr;
    cuCtxCreate = nullptr;
    cuStreamCreate = nullptr;
    cuCtxPopCurrent = nullptr;
    cuCtxPushCurrent = nullptr;
    cuMemAllocHost = nullptr;
    cuMemcpyDtoHAsync = nullptr;
    cuStreamDestroy = nullptr;
    cuCtxDestroy = nullptr;
    cuMemFreeHost = nullptr;
    cuStreamSynchronize = nullptr;
    cuvidCtxLockCreate = nullptr;
    cuvidCtxLockDestroy = nullptr;
    cuvidCreateDecoder = nullptr;
    cuvidDecodePicture = nullptr;
    cuvidMapVideoFrame = nullptr;
    cuvidUnmapVideoFrame = nullptr;
    cuvidDestroyDecoder = nullptr;
    cuvidCreateVideoParser = nullptr;
    cuvidDestroyVideoParser = nullptr;
    cuvidParseVideoData = nullptr;
    cuvid.Close();
    cuda.Close();
}

namespace {

// The lock and the path are function-local statics, made on first use, so they also work when
// called while other static objects are still being set up.
std::mutex& VersionFileLock() {
    static std::mutex lock;
    return lock;
}

std::string& VersionFile() {
    static std::string path = "/proc/driver/nvidia/version";
    return path;
}

}  // namespace

void SetNvidiaVersionFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(VersionFileLock());
    VersionFile() = path;
}

std::optional<std::string> NvidiaDriverDescription() {
    std::string path;
    {
        // The path is copied under the lock, so the file is read without holding it.
        std::lock_guard<std::mutex> lock(VersionFileLock());
        path = VersionFile();
    }
    std::ifstream file(path);
    if (!file) return std::nullopt;
    // "NVRM version: NVIDIA UNIX x86_64 Kernel Module  301.42  Tue Apr 24 ..."
    std::string line;
    // At most 16 lines are looked at, which bounds the work on an unexpected file.
    for (int lines = 0; lines < 16 && std::getline(file, line); ++lines) {
        const size_t module = line.find("Kernel Module");
        if (module == std::string::npos) continue;
        // In the line above, the two spaces after "Kernel Module" are skipped, digits and dots are
        // taken up to the next space, and the result is "version 301.42".
        size_t at = module + std::strlen("Kernel Module");
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        size_t end = at;
        // The number is cut at 32 characters. The casts matter because isdigit is undefined for
        // negative char values.
        while (end < line.size() && end - at < 32 &&
               (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '.'))
            ++end;
        // When something other than a digit follows the words, the search goes on with the next
        // line.
        if (end > at && std::isdigit(static_cast<unsigned char>(line[at])))
            return "version " + line.substr(at, end - at);
    }
    return std::string();
}

}  // namespace v7::platform
