// patchrunner's command line: any arguments (split at NUL bytes) parse
// without a crash, a name that passes is bare, and a time that parses is one
// that prints back the same way.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "patchrunner_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    size_t start = 0;
    while (start <= bytes.size() && args.size() < 64) {
        const size_t end = bytes.find('\0', start);
        args.push_back(
            bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const PatchrunnerOptions options = ParsePatchrunnerOptions(args);
    if (IsBareFileName(options.strName) &&
        options.strName.find_first_of("/\\") != std::string::npos)
        std::abort();
    for (const std::string* text :
         {&options.strCreation, &options.strModification, &options.strAccess}) {
        const auto seconds = ParseHandOffTime(*text);
        if (!seconds) continue;
        const std::time_t local = static_cast<std::time_t>(*seconds + 8 * 3600);
        std::tm parts{};
        if (::gmtime_r(&local, &parts) == nullptr) std::abort();
        char back[32];
        std::strftime(back, sizeof(back), "%Y-%m-%d %H:%M:%S", &parts);
        if (*text != back) std::abort();
    }
    return 0;
}
