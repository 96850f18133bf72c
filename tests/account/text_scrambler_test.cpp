#include "account/secret/text_scrambler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kKey = "Qv7#pLx$2z";

std::string Scramble(const std::string& text, const std::string& key = kKey) {
    std::string out(2 * text.size() + 2, '\0');
    const int rc =
        ScrambleText(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size(), key.data(), key.size());
    EXPECT_EQ(rc, kScrambleOk);
    return out;
}

int Unscramble(const std::string& letters, std::string& plain, const std::string& key = kKey) {
    std::vector<unsigned char> out(letters.size() + 1, 0);
    const int rc = UnscrambleText(out.data(), out.size(), letters.data(), letters.size(),
                                  key.data(), key.size());
    plain.assign(reinterpret_cast<const char*>(out.data()),
                 letters.size() < 2 ? 0 : (letters.size() - 2) / 2);
    return rc;
}

bool AllIn(const std::string& text, char first, char last) {
    for (char c : text) {
        if (c < first || c > last) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Values worked out with an independent implementation (block digests over
// "<n><i><key><i+1>", the fixed table, the check byte from the MD5 of the input).
TEST(ScrambleText, KnownAnswers) {
    struct Case {
        std::string plain;
        const char* letters;
    } cases[] = {
        {"", "ej"},
        {"secret", "apkfhpmocdhogm"},
        {std::string(15, 'x'), "lkcjppdkebjghpngnmkhjfplaojoapcd"},
        {std::string(16, 'y'), "ynkqvlqltroozqsystrqsqpluxosplplhn"},
        {std::string(31, 'z'), "zyyowmpzxytxqqkowmqrttympvkxrnxlzlvnsywnktxrnumxkvqlrplryskppsfd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Scramble(c.plain), c.letters) << c.plain;
        EXPECT_EQ(ScramblePasswordWithKey(c.plain, kKey), c.letters) << c.plain;
    }
    EXPECT_EQ(Scramble("secret", "another"), "gkknkkjgmjaigm");
}

TEST(ScrambleText, AlphabetFollowsLengthAndCheckLettersStayLow) {
    struct Case {
        size_t length;
        char first;
        char last;
    } cases[] = {{15, 'a', 'p'}, {16, 'k', 'z'},  {31, 'k', 'z'},
                 {32, 'a', 'p'}, {300, 'a', 'p'}, {48, 'k', 'z'}};
    for (const Case& c : cases) {
        std::string plain;
        for (size_t i = 0; i < c.length; ++i) {
            plain += static_cast<char>('!' + i % 90);
        }
        const std::string letters = Scramble(plain);
        ASSERT_EQ(letters.size(), 2 * c.length + 2);
        EXPECT_TRUE(AllIn(letters.substr(0, 2 * c.length), c.first, c.last)) << c.length;
        EXPECT_TRUE(AllIn(letters.substr(2 * c.length), 'a', 'p')) << c.length;
        std::string back;
        EXPECT_EQ(Unscramble(letters, back), kScrambleOk) << c.length;
        EXPECT_EQ(back, plain) << c.length;
    }
}

TEST(ScrambleText, SecondBlockUsesItsOwnDigest) {
    // 300 bytes: positions 256 and on are mixed with the digest of block 1, so
    // the same byte at position 0 and 256 scrambles differently.
    const std::string plain(300, 'q');
    const std::string letters = Scramble(plain);
    EXPECT_NE(letters.substr(0, 2), letters.substr(512, 2));
    std::string back;
    EXPECT_EQ(Unscramble(letters, back), kScrambleOk);
    EXPECT_EQ(back, plain);
}

TEST(ScrambleText, WritesExactlyItsLetters) {
    std::string out(20, '#');
    const unsigned char in[] = {'a', 'b', 'c'};
    ASSERT_EQ(ScrambleText(out.data(), 8, in, 3, kKey.data(), kKey.size()), kScrambleOk);
    EXPECT_EQ(out.substr(8), std::string(12, '#'));
}

TEST(ScrambleText, EveryErrorCode) {
    const unsigned char in[] = {'a', 'b', 'c'};
    char out[64] = {};
    unsigned char plain[64] = {};
    EXPECT_EQ(ScrambleText(out, sizeof(out), in, 3, kKey.data(), 0), -1);
    EXPECT_EQ(ScrambleText(out, sizeof(out), in, 3, nullptr, 4), -1);
    EXPECT_EQ(ScrambleText(out, 7, in, 3, kKey.data(), kKey.size()), -2);
    EXPECT_EQ(ScrambleText(out, 8, in, 3, kKey.data(), kKey.size()), 0);

    const std::string good = Scramble("abc");                 // 3 bytes: letters "a".."p"
    const std::string high = Scramble(std::string(16, 'h'));  // 16 bytes: letters "k".."z"
    struct Case {
        std::string letters;
        size_t capacity;
        size_t keyLength;
        int expected;
    } cases[] = {
        {good, 64, 0, -3},
        {"ab", 64, kKey.size(), -4},
        {"", 64, kKey.size(), -4},
        {"abc", 64, kKey.size(), -5},
        {good, 2, kKey.size(), -6},
        {"z" + good.substr(1), 64, kKey.size(), -7},
        {good.substr(0, 1) + "z" + good.substr(2), 64, kKey.size(), -8},
        {"a" + high.substr(1), 64, kKey.size(), -9},
        {high.substr(0, 1) + "a" + high.substr(2), 64, kKey.size(), -10},
        {good.substr(0, 6) + "z" + good.substr(7), 64, kKey.size(), -11},
        {good.substr(0, 7) + "z", 64, kKey.size(), -12},
        {good, 64, 5, -13},
        {good, 3, kKey.size(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnscrambleText(plain, c.capacity, c.letters.data(), c.letters.size(), kKey.data(),
                                 c.keyLength),
                  c.expected)
            << c.letters;
    }
}

TEST(ScrambleText, TamperedLetterIsDetected) {
    const std::string letters = Scramble("password");
    for (size_t i = 0; i < letters.size(); ++i) {
        for (char replacement : {'a', 'f', 'p'}) {
            if (letters[i] == replacement) {
                continue;
            }
            std::string tampered = letters;
            tampered[i] = replacement;
            std::string back;
            EXPECT_EQ(Unscramble(tampered, back), kUnscrambleCheckMismatch) << i << replacement;
        }
    }
    std::string tampered = letters;
    tampered[3] = 'x';
    std::string back;
    EXPECT_EQ(Unscramble(tampered, back), kUnscrambleBadSecondLow);
}

TEST(ScramblePassword, RoundTripsAndRefusesWhatItCannotRead) {
    for (const std::string& password :
         {std::string("a"), std::string(15, 'p'), std::string(16, 'p'), std::string(31, 'p'),
          std::string(300, 'p'), std::string("pa ss=;[w]rd#\\\"")}) {
        const std::string letters = ScramblePassword(password);
        EXPECT_EQ(letters.size(), 2 * password.size() + 2);
        EXPECT_EQ(UnscramblePassword(letters), password);
    }
    // An empty password gives the check letters alone, which cannot be turned back.
    EXPECT_EQ(ScramblePassword("").size(), 2u);
    EXPECT_EQ(UnscramblePassword(ScramblePassword("")), "");
    EXPECT_EQ(UnscramblePassword(""), "");
    EXPECT_EQ(UnscramblePassword("abc"), "");
    // Another key or a damaged letter reads as empty.
    EXPECT_EQ(UnscramblePasswordWithKey(ScramblePasswordWithKey("secret", "one"), "two"), "");
    std::string damaged = ScramblePassword("secret");
    damaged[0] = damaged[0] == 'a' ? 'b' : 'a';
    EXPECT_EQ(UnscramblePassword(damaged), "");
    EXPECT_EQ(UnscramblePassword("\xc3\xa9\xc3\xa9kk"), "");
}

TEST(ScramblePassword, CharactersOutsideAsciiBecomeUnderscores) {
    // "é" and "€" are one character each, "\xff" is a stray byte.
    EXPECT_EQ(UnscramblePassword(ScramblePassword("caf\xc3\xa9 \xe2\x82\xac\xff!")), "caf_ __!");
}
