#include "account/secret/secret_keys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "account/secret/text_cipher.h"
#include "account/secret/text_scrambler.h"
#include "v7_common/program_dir.h"
#include "test_temp.h"

namespace {

std::string MakeTempDir() {
    std::string pattern = v7test::RunTempPath("v7-keys-XXXXXX");
    const char* dir = ::mkdtemp(pattern.data());
    return dir != nullptr ? dir : "";
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(SecretKeys, SettingsReplaceTheStandardKeysOnlyWhenValid) {
    const std::string dir = MakeTempDir();
    const SecretKeys standard = DefaultSecretKeys();
    EXPECT_EQ(standard.strPasswordKey, "Qv7#pLx$2z");
    EXPECT_EQ(standard.strCipherKey, "7A2C90E4F1B8D605");

    struct Case {
        const char* content;
        const char* passwordKey;
        const char* cipherKey;
    } cases[] = {
        {"[Keys]\r\nPasswordKey=site-key\r\nCipherKey=FEDCBA9876543210\r\n", "site-key",
         "FEDCBA9876543210"},
        {"[keys]\npasswordkey=lower\n", "lower", "7A2C90E4F1B8D605"},
        {"[Keys]\nPasswordKey=\nCipherKey=TOOSHORT\n", "Qv7#pLx$2z", "7A2C90E4F1B8D605"},
        {"; nothing here\n", "Qv7#pLx$2z", "7A2C90E4F1B8D605"},
    };
    for (const Case& c : cases) {
        WriteFile(dir + "/security.ini", c.content);
        const SecretKeys keys = LoadSecretKeys(dir + "/security.ini");
        EXPECT_EQ(keys.strPasswordKey, c.passwordKey) << c.content;
        EXPECT_EQ(keys.strCipherKey, c.cipherKey) << c.content;
    }
    EXPECT_EQ(LoadSecretKeys(dir + "/missing.ini").strPasswordKey, standard.strPasswordKey);
    std::system(("rm -rf " + dir).c_str());
}

// The process reads the program folder's setting once, at the first use: a child process,
// which has read nothing yet, shows it whatever ran before in this one.
TEST(SecretKeys, ProgramFolderSettingIsUsedByThePasswordFunctions) {
    const std::string dir = MakeTempDir();
    ::mkdir((dir + "/config").c_str(), 0755);
    WriteFile(dir + "/config/security.ini",
              "[Keys]\nPasswordKey=installation\nCipherKey=0011223344556677\n");
    EXPECT_EXIT(
        {
            v7::common::SetProgramDir(dir);
            const SecretKeys& keys = GetSecretKeys();
            v7::common::SetProgramDir("");
            const bool read = keys.strPasswordKey == "installation";
            const bool scrambled =
                ScramblePassword("secret") == ScramblePasswordWithKey("secret", "installation");
            const bool notWithTheStandardKey =
                UnscramblePasswordWithKey(ScramblePassword("secret"), "Qv7#pLx$2z").empty();
            const bool ciphered =
                CTextCipher().Encrypt("x") == CTextCipher("0011223344556677").Encrypt("x");
            std::fprintf(stderr, "read %d scrambled %d not with the standard key %d ciphered %d\n",
                         read, scrambled, notWithTheStandardKey, ciphered);
            std::exit(read && scrambled && notWithTheStandardKey && ciphered ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "read 1 scrambled 1 not with the standard key 1 ciphered 1");
    std::system(("rm -rf " + dir).c_str());
}
