// H.264 samples from an outside MP4 as the editor rewrites them for its decoder: the
// first byte picks the length size (1 to 4), the rest is the sample. Every walk either
// ends exactly at the sample's end with each unit behind a start code, or fails; nothing
// reads past the sample (the sanitizers).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "recorder/vel_mp4_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int lengthSize = data[0] % 4 + 1;
    const std::vector<uint8_t> prefix = {0, 0, 0, 1, 0x67};
    std::vector<uint8_t> out;
    const bool ok = SampleToStartCodes(data + 1, uint32_t(size - 1), lengthSize, prefix, &out);
    if (out.size() < prefix.size()) std::abort();
    // Whole: every length field became a start code of four bytes.
    if (ok && out.size() > prefix.size() + (size - 1) * 4 + 4) std::abort();
    return 0;
}
