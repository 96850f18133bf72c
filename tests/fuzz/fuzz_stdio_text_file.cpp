// The invitation templates' line reader: any file, UTF-16 with its mark or
// bytes in a code page, reads to its end in lines of well-formed UTF-8, and
// never yields more lines than the file has bytes.

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/core/text_encoding.h"
#include "stdio_file_ex.h"

namespace {

// One file for the whole run, rewritten for every input.
const std::string& FilePath() {
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern =
            std::string(folder && *folder ? folder : "/tmp") + "/v7-fuzz-stdio-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) v7fuzz::Fail("mkstemp");
        ::close(fd);
        std::atexit([] { ::unlink(FilePath().c_str()); });
        return pattern;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses text or binary mode and the code page.
    if (size == 0) return 0;
    const bool binary = data[0] & 1;
    const unsigned codePage = (data[0] & 2) ? 1251 : 1252;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    {
        FILE* file = std::fopen(FilePath().c_str(), "wb");
        if (!file) v7fuzz::Fail("fopen");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    CStdioFileEx reader(codePage);
    V7_FUZZ_CHECK(reader.Open(
        FilePath(),
        CStdioFileEx::modeRead | (binary ? CStdioFileEx::typeBinary : CStdioFileEx::typeText)));
    std::string line;
    size_t lines = 0;
    while (reader.ReadString(line)) {
        ++lines;
        V7_FUZZ_CHECK(lines <= bytes.size());
        const auto again = v7::platform::Utf16ToUtf8(v7::platform::Utf8ToUtf16(line));
        V7_FUZZ_CHECK(again && *again == line);
    }
    return 0;
}
