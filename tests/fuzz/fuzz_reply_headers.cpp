// The header lines of download and file-information replies: any line is
// read or ignored. The version texts read from them go back to the server in
// a request header (If-Range), so they may never hold a line break and never
// grow past their cap.

#include <cstring>

#include "fuzz_support.h"
#include "net/http/download_reply.h"
#include "net/http/http_curl.h"

namespace {

bool SafeValue(const std::string& value) {
    return value.size() <= 511 && value.find('\r') == std::string::npos &&
           value.find('\n') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(v7fuzz::Text(data, size));
    DownloadReplyInfo reply;
    HeaderInfo info;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        // libcurl hands over one line at a time, its line end included.
        std::string line = text.substr(start, end - start);
        V7_FUZZ_CHECK(ReadDownloadReplyHeader(&line[0], 1, line.size(), &reply) == line.size());
        V7_FUZZ_CHECK(ReadHeaderInfo(&line[0], 1, line.size(), &info) == line.size());
        start = end;
    }
    V7_FUZZ_CHECK(SafeValue(reply.strETag));
    V7_FUZZ_CHECK(SafeValue(reply.strLastModified));
    V7_FUZZ_CHECK(SafeValue(info.strETag));
    V7_FUZZ_CHECK(SafeValue(info.strLastModified));
    V7_FUZZ_CHECK(!reply.bHasRange || reply.nFirst <= reply.nLast);
    V7_FUZZ_CHECK(reply.nTotal >= -1);
    return 0;
}
