// The WAV header of a capture file given to the file device: any bytes give a
// format whose samples lie inside the input, or false, never a read past it.

#include <cstdlib>

#include "media/device/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WavFormat format;
    if (ParseWavHeader(data, size, &format)) {
        if (format.dataOffset > size || format.dataBytes > size - format.dataOffset) std::abort();
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < format.dataBytes; ++i)
            sum = uint8_t(sum + data[format.dataOffset + i]);
    }
    return 0;
}
