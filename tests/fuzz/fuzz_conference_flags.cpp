// The per-user flags that other participants send: any list of words is read
// (within the holder's limit), and what is read exports to words that read
// the same again.

#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "logic/conf_state_holder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    ConfStateHolder holder;
    holder.m_nOwnUserId = data[0] | (data[1] << 8);
    std::vector<uint32_t> words((size - 2) / 4);
    if (!words.empty()) std::memcpy(words.data(), data + 2, words.size() * 4);
    holder.ImportUserFlags(words.data(), static_cast<int>(words.size()));
    std::vector<uint32_t> exported;
    const int count = holder.ExportUserFlags(exported);
    V7_FUZZ_CHECK(count == static_cast<int>(exported.size()));
    V7_FUZZ_CHECK(count >= 1);
    ConfStateHolder again;
    again.m_nOwnUserId = holder.m_nOwnUserId;
    again.ImportUserFlags(exported.data(), count);
    std::vector<uint32_t> second;
    again.ExportUserFlags(second);
    V7_FUZZ_CHECK(second == exported);
    for (const uint32_t word : words) {
        const int id = static_cast<int>(word >> 16);
        V7_FUZZ_CHECK(holder.GetUserFlag(id) == again.GetUserFlag(id));
    }
    return 0;
}
