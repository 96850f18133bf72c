#pragma once
// The stand-in NVIDIA driver of the hardware video tests: libcuda.so.1,
// libnvcuvid.so.1 and libnvidia-encode.so.1 built from these sources, found by
// soname through the test's library path. Each call is written to a journal
// (its name and the values that matter, one line each) and answers as the
// script says. What the coders make and must give back (contexts, device
// memory, encode sessions and their buffers) is counted while it is held. The
// script, the journal and the counts live in libcuda.so.1; the test reaches
// them with dlsym on its own handle of that library, which also keeps them
// alive while the coders load and unload the driver.

#include <stddef.h>
#include <stdint.h>

extern "C" {

struct FakeNvDevice {
    char name[64];
    int major;            // also attribute 75
    int minor;            // also attribute 76
    int tcc;              // attribute 35
    int multiprocessors;  // attribute 16
    int clockRate;        // attribute 13
};

struct FakeNvScript {
    int deviceCount;
    FakeNvDevice devices[4];
    // Decoding.
    int parseFails;  // cuvidParseVideoData answers an error
    int display;     // each parse displays a picture
    int codedWidth;  // the stream's size as the sequence callback sees it; 0: the decoder's
    int codedHeight;
    int pitch;  // of the mapped picture
    // Encoding.
    unsigned int encodeVersion;  // what NvEncodeAPIGetMaxSupportedVersion reports
    char refuse[48];   // the call that answers an error (a CUDA or an encoder call, by name)
    char missing[48];  // the encoder call NvEncodeAPICreateInstance leaves out of its list
    int codedBytes;    // bytes of each coded frame
    int pictureType;   // of each coded frame (NV_ENC_PIC_TYPE), unless an IDR picture is forced
};

typedef void FakeNvResetFunction(const FakeNvScript* script);
// The journal since the last reset, one call a line.
typedef const char* FakeNvJournalFunction(void);
// The NV12 picture the card "decodes": rows of `pitch` bytes, luma then chroma.
typedef void FakeNvSetPictureFunction(const uint8_t* nv12, int bytes);
// What is held now, "kind count" a line for each kind held; empty when nothing is.
typedef const char* FakeNvHeldFunction(void);

// Shared between the three libraries.
void FakeNvReset(const FakeNvScript* script);
const char* FakeNvJournal(void);
void FakeNvSetPicture(const uint8_t* nv12, int bytes);
void FakeNvLog(const char* line);
FakeNvScript* FakeNvCurrentScript(void);
const uint8_t* FakeNvPicture(int* bytes);
// True (and journalled as "<call> refused") when the script refuses `call`.
int FakeNvRefuses(const char* call);
// Counts what a coder holds of `kind` up or down.
void FakeNvHold(const char* kind, int change);
const char* FakeNvHeld(void);
// The span of "device" memory from `pointer` to the end of its allocation; 0
// for a pointer into none.
size_t FakeNvDeviceSpan(uint64_t pointer);
}
