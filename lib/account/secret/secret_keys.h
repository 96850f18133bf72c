#pragma once
// The keys of the password scrambler and of the publishing cipher. Each
// installation may set its own in the program folder's config/security.ini:
//
//   [Keys]
//   PasswordKey=...     (at least one character)
//   CipherKey=...       (exactly 16 characters)
//
// A missing file or key keeps the suite's standard key, so that files written by
// other installations with the standard keys stay readable.

#include <string>

struct SecretKeys {
    std::string strPasswordKey;
    std::string strCipherKey;
};

// The standard keys.
SecretKeys DefaultSecretKeys();

// Reads the keys from an ini file; a missing file, a missing key or a key of
// the wrong length keeps the standard value.
SecretKeys LoadSecretKeys(const std::string& iniPath);

// The keys of this process: read once from config/security.ini of the program
// folder on the first call, then kept.
const SecretKeys& GetSecretKeys();
