/*
 * Checks RandomText by the length and alphabet of its results, then by drawing many names and
 * counting repeats and characters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/core/random_text.h"

namespace {

using v7::platform::kRandomTextAlphabet;
using v7::platform::RandomText;

TEST(RandomText, HasTheLengthAskedForAndOnlyLettersAndDigits) {
    for (std::size_t count : {0u, 1u, 15u, 63u, 1000u}) {
        const std::string text = RandomText(count);
        ASSERT_EQ(text.size(), count);
        for (char c : text) EXPECT_NE(std::strchr(kRandomTextAlphabet, c), nullptr) << c;
    }
}

TEST(RandomText, NamesDoNotRepeatAndEveryCharacterIsDrawn) {
    std::set<std::string> names;
    std::map<char, int> counts;
    for (int i = 0; i < 10000; ++i) {
        const std::string name = RandomText(15);
        names.insert(name);
        for (char c : name) ++counts[c];
    }
    // With 62 characters in 15 places there are about 7.7e26 names, so a repeat among 10,000
    // points to a broken generator, not bad luck.
    EXPECT_EQ(names.size(), 10000u);
    // 150,000 characters over 62: about 2,419 each; a biased draw (byte % 62 without
    // redrawing) would give the first eight characters a fifth more.
    ASSERT_EQ(counts.size(), 62u);
    for (const auto& [c, n] : counts) {
        // Both limits lie over six standard deviations (about 49) from the mean.
        EXPECT_GT(n, 2100) << c;
        EXPECT_LT(n, 2750) << c;
    }
}

}  // namespace
