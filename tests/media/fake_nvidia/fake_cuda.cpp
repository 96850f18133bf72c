// libcuda.so.1 of the stand-in driver: devices, contexts, streams and memory,
// and the script and journal the three libraries share.

#include <cstdlib>
#include <cstring>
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

__attribute__((visibility("default"))) const uint8_t* FakeNvPicture(int* bytes) {
    *bytes = int(g_picture.size());
    return g_picture.data();
}

#define FAKE_EXPORT __attribute__((visibility("default")))

FAKE_EXPORT CUresult cuInit(unsigned int) {
    FakeNvLog("cuInit");
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceGetCount(int* count) {
    FakeNvLog("cuDeviceGetCount");
    *count = g_script.deviceCount;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceGet(CUdevice* device, int ordinal) {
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

FAKE_EXPORT CUresult cuDeviceGetAttribute(int* value, CUdevice_attribute attribute, CUdevice device) {
    const FakeNvDevice& d = g_script.devices[device];
    const int number = static_cast<int>(attribute);
    std::string line = "cuDeviceGetAttribute " + std::to_string(number);
    FakeNvLog(line.c_str());
    switch (number) {
        case 13: *value = d.clockRate; break;
        case 16: *value = d.multiprocessors; break;
        case 35: *value = d.tcc; break;
        default: *value = 0; break;
    }
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceTotalMem_v2(size_t* bytes, CUdevice) {
    *bytes = size_t(1) << 30;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuCtxCreate_v2(CUcontext* context, unsigned int flags, CUdevice device) {
    FakeNvLog(("cuCtxCreate " + std::to_string(flags) + " " + std::to_string(device)).c_str());
    *context = reinterpret_cast<CUcontext>(new int(++g_contexts));
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuCtxDestroy_v2(CUcontext context) {
    FakeNvLog("cuCtxDestroy");
    delete reinterpret_cast<int*>(context);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuCtxPushCurrent_v2(CUcontext) { return CUDA_SUCCESS; }
FAKE_EXPORT CUresult cuCtxPopCurrent_v2(CUcontext* context) {
    if (context) *context = nullptr;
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
FAKE_EXPORT CUresult cuMemAllocPitch_v2(CUdeviceptr*, size_t*, size_t, size_t, unsigned int) { return CUresult(1); }
FAKE_EXPORT CUresult cuMemFree_v2(CUdeviceptr) { return CUDA_SUCCESS; }
FAKE_EXPORT CUresult cuMemcpy2D_v2(const void*) { return CUDA_SUCCESS; }

}  // extern "C"
