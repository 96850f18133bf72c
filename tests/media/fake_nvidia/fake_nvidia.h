#pragma once
// The stand-in NVIDIA driver of the hardware video tests: libcuda.so.1,
// libnvcuvid.so.1 and libnvcuvenc.so.1 built from these sources, found by soname
// through the test's library path. Each call is written to a journal (its name
// and the values that matter, one line each) and answers as the script says.
// The script and the journal live in libcuda.so.1; the test reaches them with
// dlsym on its own handle of that library, which also keeps them alive while
// the coders load and unload the driver.

#include <stdint.h>

extern "C" {

struct FakeNvDevice {
    char name[64];
    int major;
    int minor;
    int tcc;              // attribute 35
    int multiprocessors;  // attribute 16
    int clockRate;        // attribute 13
};

struct FakeNvScript {
    int deviceCount;
    FakeNvDevice devices[4];
    // Decoding.
    int parseFails;   // cuvidParseVideoData answers an error
    int display;      // each parse displays a picture
    int codedWidth;   // the stream's size as the sequence callback sees it; 0: the decoder's
    int codedHeight;
    int pitch;        // of the mapped picture
    // Encoding.
    int encodeCaps;   // NVGetHWEncodeCaps
    int frameDone;    // the end-frame callback comes
    int codedBytes;   // bytes of each coded frame
    int pictureType;  // handed to the begin-frame callback
    int gpuCount;
    FakeNvDevice gpus[4];
    int highestOffload;
};

typedef void FakeNvResetFunction(const FakeNvScript* script);
// The journal since the last reset, one call a line.
typedef const char* FakeNvJournalFunction(void);
// The NV12 picture the card "decodes": rows of `pitch` bytes, luma then chroma.
typedef void FakeNvSetPictureFunction(const uint8_t* nv12, int bytes);

// Shared between the three libraries.
void FakeNvReset(const FakeNvScript* script);
const char* FakeNvJournal(void);
void FakeNvSetPicture(const uint8_t* nv12, int bytes);
void FakeNvLog(const char* line);
FakeNvScript* FakeNvCurrentScript(void);
const uint8_t* FakeNvPicture(int* bytes);
}
