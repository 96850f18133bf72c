// Shell patterns of proxy scripts: the subject, a NUL byte, then the pattern.

#include "fuzz_support.h"
#include "net/pac/shell_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [subject, pattern] = v7fuzz::SplitAtNul(v7fuzz::Text(data, size));
    (void)ValidateShellPattern(pattern.c_str());
    (void)MatchShellPattern(subject.c_str(), pattern.c_str());
    (void)MatchShellPatternAt(subject.c_str(), pattern.c_str(), false);
    (void)MatchShellPatternAt(subject.c_str(), pattern.c_str(), true);
    (void)MatchShellAlternatives(subject.c_str(), pattern.c_str(), true);
    // A pattern without any special character matches exactly itself.
    if (subject.find_first_of("*?[]()|$~\\") == std::string::npos && !subject.empty()) {
        V7_FUZZ_CHECK(MatchShellPattern(subject.c_str(), subject.c_str()));
    }
    return 0;
}
