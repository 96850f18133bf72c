// The machine-value files (registry.ini): any text parses, and a value read
// back is found again under the key path spelt in another letter case.

#include <algorithm>
#include <cctype>

#include "fuzz_support.h"
#include "platform/files/machine_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [text, query] = v7fuzz::SplitAtNul(v7fuzz::Text(data, size));
    const v7::platform::CMachineValuesFile file = v7::platform::CMachineValuesFile::Parse(text);
    // The part after a NUL names a key path and a value, split at the first '|'.
    const size_t bar = query.find('|');
    const std::string keyPath = query.substr(0, bar);
    const std::string valueName = bar == std::string::npos ? std::string() : query.substr(bar + 1);
    const std::optional<std::string> value = file.ReadText(keyPath, valueName);
    if (value) {
        V7_FUZZ_CHECK(file.HasKey(keyPath));
        std::string upper = keyPath;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        V7_FUZZ_CHECK(file.ReadText(upper, valueName) == value);
    }
    return 0;
}
