// The download state file: any text is read or refused; what is read writes
// back to a text that reads the same.

#include <cinttypes>

#include "fuzz_support.h"
#include "net/download/download_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(v7fuzz::Text(data, size));
    // The URL and size that the reader is asked for come from the text's first
    // two lines, so that the fuzzer can reach the segment lines.
    const size_t first = text.find('\n');
    const std::string url = text.substr(0, first);
    uint64_t fileSize = 0;
    if (first != std::string::npos) {
        fileSize = std::strtoull(text.c_str() + first + 1, nullptr, 10);
    }
    // The downloader's own segment limit: a state file may list up to 10.
    constexpr int kSegmentLimit = 10;
    uint64_t done = 0;
    std::vector<DownloadSegment> segments;
    if (!ParseDownloadState(text, url, fileSize, kSegmentLimit, done, segments)) return 0;
    const std::string again = FormatDownloadState(url, fileSize, done, segments);
    uint64_t doneAgain = 0;
    std::vector<DownloadSegment> segmentsAgain;
    V7_FUZZ_CHECK(
        ParseDownloadState(again, url, fileSize, kSegmentLimit, doneAgain, segmentsAgain));
    V7_FUZZ_CHECK(doneAgain == done);
    V7_FUZZ_CHECK(segmentsAgain.size() == segments.size());
    (void)PlanDownloadSegments(fileSize, static_cast<int>(size % 64));
    return 0;
}
