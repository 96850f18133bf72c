#include "account/secret/text_cipher.h"

#include <gtest/gtest.h>

#include <string>

// Values worked out with an independent implementation of PC1 with a 128-bit key.
TEST(CTextCipher, KnownAnswersWithTheStandardKey) {
    struct Case {
        const char* plain;
        const char* letters;
    } cases[] = {
        {"", ""},
        {"hello", "nijnedfjhj"},
        {"Pass word 123", "oapgipagijalpklljaibhlacmg"},
    };
    for (const Case& c : cases) {
        CTextCipher cipher("7A2C90E4F1B8D605");
        EXPECT_EQ(cipher.Encrypt(c.plain), c.letters);
        EXPECT_EQ(cipher.Decrypt(c.letters), c.plain);
    }
}

TEST(CTextCipher, RoundTripsAndStartsAfreshOnEveryCall) {
    CTextCipher cipher;
    std::string plain;
    for (int i = 0; i < 300; ++i) {
        plain += static_cast<char>(i % 256);
    }
    const std::string letters = cipher.Encrypt(plain);
    ASSERT_EQ(letters.size(), 2 * plain.size());
    for (char c : letters) {
        EXPECT_TRUE(c >= 'a' && c <= 'p');
    }
    EXPECT_EQ(cipher.Encrypt(plain), letters);
    EXPECT_EQ(cipher.Decrypt(letters), plain);
    EXPECT_EQ(CTextCipher().Decrypt(letters), plain);
}

TEST(CTextCipher, KeyMattersAndBadLettersDoNotCrash) {
    CTextCipher standard;
    CTextCipher other("0123456789ABCDEF");
    EXPECT_NE(standard.Encrypt("access"), other.Encrypt("access"));
    EXPECT_NE(other.Decrypt(standard.Encrypt("access")), "access");
    // A key of the wrong length keeps the installation's key.
    EXPECT_EQ(CTextCipher("short").Encrypt("access"), standard.Encrypt("access"));
    // Letters outside "a".."p" and an odd count give meaningless bytes, no failure.
    EXPECT_EQ(standard.Decrypt("zz!~a").size(), 2u);
}
