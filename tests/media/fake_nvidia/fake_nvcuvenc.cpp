// libnvcuvenc.so.1 of the stand-in driver: the hardware encoder interface. Each
// frame runs the callbacks on a thread of the encoder's own, as the card's do.

#include <cstring>
#include <string>
#include <thread>

#include "fake_nvidia.h"
#include "platform/nvidia_driver.h"

// Plays a hardware encoder whose answers come from the current script and whose calls go to the
// journal. NVCreateEncoder makes the state behind the handle, NVRegisterCB stores the callbacks
// and user pointer in it, and NVEncodeFrame hands them a made-up coded frame. NVRegisterCB has to
// come before the first NVEncodeFrame, which calls the callbacks without checking them. Settings
// passed to NVSetParamValue are only journalled and change no later answer.
#define FAKE_EXPORT __attribute__((visibility("default")))

using v7::platform::NvEncodeCallbacks;
using v7::platform::NvEncodeFrameRecord;
using v7::platform::NvEncodeGpuAttributes;

namespace {

struct FakeEncoder {
    NvEncodeCallbacks callbacks{};
    void* user = nullptr;
};

// How many ints NVSetParamValue reads behind the value pointer for a parameter, so that the
// journal shows them whole. An id not listed counts as one int.
int ValuesOf(unsigned int id) {
    switch (id) {
        case 1:
        case 21:
        case 13: return 2;
        case 2: return 3;
        default: return 1;
    }
}

}  // namespace

extern "C" {

FAKE_EXPORT int NVGetHWEncodeCaps(void) {
    FakeNvLog("NVGetHWEncodeCaps");
    return FakeNvCurrentScript()->encodeCaps;
}
FAKE_EXPORT int NVCreateEncoder(void** encoder) {
    FakeNvLog("NVCreateEncoder");
    *encoder = new FakeEncoder;
    return 0;
}
FAKE_EXPORT int NVDestroyEncoder(void* encoder) {
    FakeNvLog("NVDestroyEncoder");
    delete static_cast<FakeEncoder*>(encoder);
    return 0;
}
FAKE_EXPORT int NVSetCodec(void*, unsigned int codec) {
    FakeNvLog(("NVSetCodec " + std::to_string(codec)).c_str());
    return 0;
}
FAKE_EXPORT int NVGetParamValue(void*, unsigned int id, void* value) {
    const FakeNvScript& script = *FakeNvCurrentScript();
    FakeNvLog(("NVGetParamValue " + std::to_string(id)).c_str());
    if (id == 41) {
        *static_cast<int*>(value) = script.gpuCount;
    } else if (id == 42) {
        auto* attributes = static_cast<NvEncodeGpuAttributes*>(value);
        // The caller sets index before the call to choose the card. The bound is the fixed 4 and
        // not gpuCount, so index 3 is answered even if the script counts one card, while 4 gives
        // -1 and leaves the record as it was.
        if (attributes->index < 0 || attributes->index >= 4) return -1;
        const FakeNvDevice& gpu = script.gpus[attributes->index];
        attributes->clockRate = gpu.clockRate;
        attributes->multiprocessors = gpu.multiprocessors;
        attributes->major = gpu.major;
        attributes->minor = gpu.minor;
    } else if (id == 39) {
        *static_cast<int*>(value) = script.highestOffload;
    } else {
        return -1;
    }
    return 0;
}
FAKE_EXPORT int NVSetParamValue(void*, unsigned int id, void* value) {
    std::string line = "NVSetParamValue " + std::to_string(id);
    const int* values = static_cast<const int*>(value);
    // The caller's value must hold at least ValuesOf(id) ints: id 2 reads three and journals
    // "NVSetParamValue 2 a b c".
    for (int i = 0; i < ValuesOf(id); ++i) line += " " + std::to_string(values[i]);
    FakeNvLog(line.c_str());
    return 0;
}
FAKE_EXPORT void NVRegisterCB(void* encoder, NvEncodeCallbacks callbacks, void* user) {
    FakeNvLog("NVRegisterCB");
    static_cast<FakeEncoder*>(encoder)->callbacks = callbacks;
    static_cast<FakeEncoder*>(encoder)->user = user;
}
FAKE_EXPORT int NVCreateHWEncoder(void*) {
    FakeNvLog("NVCreateHWEncoder");
    return 0;
}
// [00 04][67 42 00 1e][00 03][68 ce 38]
FAKE_EXPORT int NVGetSPSPPS(void*, unsigned char* buffer, int capacity, int* length) {
    FakeNvLog("NVGetSPSPPS");
    static const unsigned char kHeaders[] = {0, 4, 0x67, 0x42, 0x00, 0x1e, 0, 3, 0x68, 0xce, 0x38};
    // Two length bytes and 4 bytes of unit, then two more and 3 bytes, make 11. A smaller capacity
    // gets -1 with buffer and length untouched.
    if (capacity < int(sizeof kHeaders)) return -1;
    std::memcpy(buffer, kHeaders, sizeof kHeaders);
    *length = int(sizeof kHeaders);
    return 0;
}
FAKE_EXPORT int NVEncodeFrame(void* handle, NvEncodeFrameRecord* frame, unsigned int flags, void*) {
    FakeNvLog(("NVEncodeFrame " + std::to_string(frame->width) + "x" + std::to_string(frame->height) + " pitch " +
               std::to_string(frame->pitch) + " surface " + std::to_string(frame->surfaceFormat) + " structure " +
               std::to_string(frame->pictureStructure) + " flags " + std::to_string(flags))
                  .c_str());
    auto* encoder = static_cast<FakeEncoder*>(handle);
    // Copied rather than referenced, so a callback that changes the script cannot alter the frame
    // being delivered.
    const FakeNvScript script = *FakeNvCurrentScript();
    const unsigned char first = frame->picture ? frame->picture[0] : 0;
    // The join below means that every callback has returned before NVEncodeFrame does, so a caller
    // that holds a lock its callbacks also take would deadlock.
    std::thread([encoder, script, first] {
        int size = 0;
        unsigned char* bitstream = encoder->callbacks.acquireBitstream(&size, encoder->user);
        // Writing stops at the size the callback reported; if it leaves size at 0, nothing is
        // written. With 8 coded bytes, enough room and a first luma byte of 0x50, the buffer gets
        // 00 00 00 01 65 50 50 50.
        const int bytes = script.codedBytes < size ? script.codedBytes : size;
        // A start code, an IDR unit, then the first luma byte of the picture over and over.
        for (int i = 0; i < bytes; ++i) bitstream[i] = i < 3 ? 0 : i == 3 ? 1 : i == 4 ? 0x65 : first;
        encoder->callbacks.beginFrame(script.pictureType, encoder->user);
        encoder->callbacks.releaseBitstream(script.codedBytes, bitstream, encoder->user);
        if (script.frameDone) encoder->callbacks.endFrame(script.pictureType, encoder->user);
    }).join();
    return 0;
}

}  // extern "C"
