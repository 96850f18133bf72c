// libcuda.so.1 of the stand-in driver: devices, contexts, streams and memory,
// and the script, journal and counts of what is held that the three libraries
// share. "Device" memory is host memory here; the calls that need a current
// context refuse without one.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <ffnvcodec/dynlink_cuda.h>
}

#include "fake_nvidia.h"

namespace {

std::mutex g_lock;
FakeNvScript g_script{};
std::string g_journal;
std::string g_journalCopy;
std::vector<uint8_t> g_picture;
int g_contexts = 0;
// Kept across resets: what a coder holds it still holds.
std::map<std::string, int> g_held;
std::string g_heldCopy;
std::map<CUdeviceptr, size_t> g_device;  // allocations: start, bytes
// Contexts made current and not yet popped (one thread uses them at a time here).
int g_current = 0;

constexpr CUresult kRefused = CUresult(999);
constexpr CUresult kInvalidContext = CUresult(201);

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void FakeNvReset(const FakeNvScript* script) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_script = script ? *script : FakeNvScript{};
    g_journal.clear();
}

__attribute__((visibility("default"))) const char* FakeNvJournal(void) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_journalCopy = g_journal;
    return g_journalCopy.c_str();
}

__attribute__((visibility("default"))) void FakeNvSetPicture(const uint8_t* nv12, int bytes) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_picture.assign(nv12, nv12 + bytes);
}

__attribute__((visibility("default"))) void FakeNvLog(const char* line) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_journal += line;
    g_journal += '\n';
}

__attribute__((visibility("default"))) FakeNvScript* FakeNvCurrentScript(void) { return &g_script; }

__attribute__((visibility("default"))) int FakeNvRefuses(const char* call) {
    if (std::strncmp(g_script.refuse, call, sizeof g_script.refuse) != 0) return 0;
    FakeNvLog((std::string(call) + " refused").c_str());
    return 1;
}

__attribute__((visibility("default"))) void FakeNvHold(const char* kind, int change) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_held[kind] += change;
}

__attribute__((visibility("default"))) const char* FakeNvHeld(void) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_heldCopy.clear();
    for (const auto& [kind, count] : g_held)
        if (count != 0) g_heldCopy += kind + " " + std::to_string(count) + "\n";
    return g_heldCopy.c_str();
}

__attribute__((visibility("default"))) size_t FakeNvDeviceSpan(uint64_t pointer) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_device.upper_bound(CUdeviceptr(pointer));
    if (it == g_device.begin()) return 0;
    --it;
    const CUdeviceptr end = it->first + it->second;
    return pointer >= it->first && pointer < end ? size_t(end - pointer) : 0;
}

__attribute__((visibility("default"))) const uint8_t* FakeNvPicture(int* bytes) {
    *bytes = int(g_picture.size());
    return g_picture.data();
}

#define FAKE_EXPORT __attribute__((visibility("default")))

FAKE_EXPORT CUresult cuInit(unsigned int) {
    FakeNvLog("cuInit");
    if (FakeNvRefuses("cuInit")) return kRefused;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceGetCount(int* count) {
    FakeNvLog("cuDeviceGetCount");
    if (FakeNvRefuses("cuDeviceGetCount")) return kRefused;
    *count = g_script.deviceCount;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceGet(CUdevice* device, int ordinal) {
    if (FakeNvRefuses("cuDeviceGet")) return kRefused;
    if (ordinal < 0 || ordinal >= g_script.deviceCount || ordinal >= 4) return CUresult(101);
    *device = ordinal;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceGetName(char* name, int length, CUdevice device) {
    std::snprintf(name, size_t(length), "%s", g_script.devices[device].name);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceComputeCapability(int* major, int* minor, CUdevice device) {
    *major = g_script.devices[device].major;
    *minor = g_script.devices[device].minor;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceGetAttribute(int* value, CUdevice_attribute attribute,
                                          CUdevice device) {
    const FakeNvDevice& d = g_script.devices[device];
    const int number = static_cast<int>(attribute);
    std::string line = "cuDeviceGetAttribute " + std::to_string(number);
    FakeNvLog(line.c_str());
    if (FakeNvRefuses("cuDeviceGetAttribute")) return kRefused;
    switch (number) {
        case 13:
            *value = d.clockRate;
            break;
        case 16:
            *value = d.multiprocessors;
            break;
        case 35:
            *value = d.tcc;
            break;
        case 75:
            *value = d.major;
            break;
        case 76:
            *value = d.minor;
            break;
        default:
            *value = 0;
            break;
    }
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceTotalMem_v2(size_t* bytes, CUdevice) {
    *bytes = size_t(1) << 30;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuCtxCreate_v2(CUcontext* context, unsigned int flags, CUdevice device) {
    FakeNvLog(("cuCtxCreate " + std::to_string(flags) + " " + std::to_string(device)).c_str());
    if (FakeNvRefuses("cuCtxCreate_v2")) return kRefused;
    *context = reinterpret_cast<CUcontext>(new int(++g_contexts));
    FakeNvHold("context", 1);
    ++g_current;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuCtxDestroy_v2(CUcontext context) {
    FakeNvLog("cuCtxDestroy");
    delete reinterpret_cast<int*>(context);
    FakeNvHold("context", -1);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuCtxPushCurrent_v2(CUcontext context) {
    if (!context || FakeNvRefuses("cuCtxPushCurrent_v2")) return kRefused;
    ++g_current;
    return CUDA_SUCCESS;
}
FAKE_EXPORT CUresult cuCtxPopCurrent_v2(CUcontext* context) {
    if (context) *context = nullptr;
    if (g_current == 0) return kInvalidContext;
    --g_current;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuStreamCreate(CUstream* stream, unsigned int) {
    *stream = reinterpret_cast<CUstream>(new int(0));
    return CUDA_SUCCESS;
}
FAKE_EXPORT CUresult cuStreamDestroy_v2(CUstream stream) {
    delete reinterpret_cast<int*>(stream);
    return CUDA_SUCCESS;
}
FAKE_EXPORT CUresult cuStreamSynchronize(CUstream) { return CUDA_SUCCESS; }

FAKE_EXPORT CUresult cuMemAllocHost_v2(void** pointer, size_t bytes) {
    *pointer = std::malloc(bytes);
    return *pointer ? CUDA_SUCCESS : CUresult(2);
}
FAKE_EXPORT CUresult cuMemFreeHost(void* pointer) {
    std::free(pointer);
    return CUDA_SUCCESS;
}
FAKE_EXPORT CUresult cuMemcpyDtoHAsync_v2(void* host, CUdeviceptr device, size_t bytes, CUstream) {
    std::memcpy(host, reinterpret_cast<const void*>(device), bytes);
    return CUDA_SUCCESS;
}
// Rows of the width rounded up to 64 bytes.
FAKE_EXPORT CUresult cuMemAllocPitch_v2(CUdeviceptr* pointer, size_t* pitch, size_t width,
                                        size_t height, unsigned int) {
    FakeNvLog(("cuMemAllocPitch " + std::to_string(width) + "x" + std::to_string(height)).c_str());
    if (FakeNvRefuses("cuMemAllocPitch_v2")) return kRefused;
    if (g_current == 0) return kInvalidContext;
    *pitch = (width + 63) / 64 * 64;
    void* memory = std::calloc(*pitch * height, 1);
    if (!memory) return CUresult(2);
    *pointer = reinterpret_cast<CUdeviceptr>(memory);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_device[*pointer] = *pitch * height;
    }
    FakeNvHold("device memory", 1);
    return CUDA_SUCCESS;
}
FAKE_EXPORT CUresult cuMemFree_v2(CUdeviceptr pointer) {
    FakeNvLog("cuMemFree");
    if (g_current == 0) return kInvalidContext;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_device.erase(pointer) == 0) return CUresult(1);
    }
    std::free(reinterpret_cast<void*>(pointer));
    FakeNvHold("device memory", -1);
    return CUDA_SUCCESS;
}
// Host to device only, and only inside one allocation.
FAKE_EXPORT CUresult cuMemcpy2D_v2(const CUDA_MEMCPY2D* copy) {
    FakeNvLog(("cuMemcpy2D " + std::to_string(copy->WidthInBytes) + "x" +
               std::to_string(copy->Height) + " pitch " + std::to_string(copy->srcPitch) + " to " +
               std::to_string(copy->dstPitch))
                  .c_str());
    if (FakeNvRefuses("cuMemcpy2D_v2")) return kRefused;
    if (g_current == 0) return kInvalidContext;
    if (copy->srcMemoryType != CU_MEMORYTYPE_HOST || copy->dstMemoryType != CU_MEMORYTYPE_DEVICE ||
        !copy->srcHost || copy->Height == 0 || copy->WidthInBytes > copy->dstPitch ||
        copy->WidthInBytes > copy->srcPitch)
        return CUresult(1);
    const size_t span = (copy->Height - 1) * copy->dstPitch + copy->WidthInBytes;
    if (FakeNvDeviceSpan(copy->dstDevice) < span) return CUresult(1);
    auto* target = reinterpret_cast<uint8_t*>(copy->dstDevice);
    const auto* source = static_cast<const uint8_t*>(copy->srcHost);
    for (size_t row = 0; row < copy->Height; ++row)
        std::memcpy(target + row * copy->dstPitch, source + row * copy->srcPitch,
                    copy->WidthInBytes);
    return CUDA_SUCCESS;
}

}  // extern "C"
