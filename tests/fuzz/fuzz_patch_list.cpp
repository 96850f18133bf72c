// The update manifest: any reply parses or is refused, and no entry it
// accepts can name a place outside the program or patch folder. Each input
// has a time budget that grows with its size alone: a reply whose cost grows
// faster (a long token read again and again, attributes appended one after
// the other) runs out of it.

#include <chrono>
#include <string>

#include "fuzz_support.h"
#include "patch_file.h"

namespace {

// A second for any input, and a microsecond more for each of its bytes: a
// 32 MiB list, the largest taken, has about half a minute even under the
// sanitizers.
std::chrono::microseconds Budget(size_t size) {
    return std::chrono::seconds(1) + std::chrono::microseconds(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PatchList list;
    const auto start = std::chrono::steady_clock::now();
    const PatchListResult result = ParsePatchList(std::string(v7fuzz::Text(data, size)), list);
    V7_FUZZ_CHECK(std::chrono::steady_clock::now() - start < Budget(size));
    if (result != PatchListResult::kOk) {
        V7_FUZZ_CHECK(list.files.empty());
        return 0;
    }
    V7_FUZZ_CHECK(list.files.size() <= kMaxPatchFiles);
    for (const PatchFile& file : list.files) {
        for (const std::string base : {"/opt/suite", "/home/u/Pellinord/patch"}) {
            const std::string target = PatchTargetPath(base, file);
            if (file.IsRefused()) V7_FUZZ_CHECK(target.empty());
            if (target.empty()) continue;
            V7_FUZZ_CHECK(target.compare(0, base.size() + 1, base + "/") == 0);
            V7_FUZZ_CHECK(target.find("/../") == std::string::npos);
            V7_FUZZ_CHECK(target.find("/./") == std::string::npos);
            V7_FUZZ_CHECK(target.find("//") == std::string::npos);
            V7_FUZZ_CHECK(target.find('\\') == std::string::npos);
            V7_FUZZ_CHECK(target.find(':') == std::string::npos);
            V7_FUZZ_CHECK(target.size() > base.size() + 1);
        }
        if (!file.strSha256.empty()) V7_FUZZ_CHECK(file.strSha256.size() == 64);
    }
    return 0;
}
