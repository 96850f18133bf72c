#pragma once
// The PC1 cipher (Pukall Cipher 1) with a 128-bit key, in its letter form:
// every cipher byte is written as two letters "a" to "p". The player protects
// publishing values with it and the conference client reads them back.
// One object serves one thread at a time; every call starts from the key again,
// so each text is enciphered on its own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CTextCipher {
public:
    static constexpr size_t kKeyLength = 16;

    // The installation's key (GetSecretKeys).
    CTextCipher();
    // A key of exactly 16 characters; any other length keeps the installation's key.
    explicit CTextCipher(std::string_view key);

    // Two letters per byte of plain.
    std::string Encrypt(std::string_view plain);
    // One byte per pair of letters; a trailing odd letter is ignored and
    // letters outside "a" to "p" give meaningless bytes.
    std::string Decrypt(std::string_view letters);

private:
    void Reset();
    uint16_t Assemble();
    uint16_t Code();

    std::array<char, kKeyLength + 1> m_szKeyText{};
    // PC1 working state, reset by every Encrypt and Decrypt.
    std::array<uint8_t, kKeyLength> m_key{};
    std::array<uint16_t, 8> m_x1a0{};
    uint16_t m_nX1a2 = 0;
    uint16_t m_nSi = 0;
    uint16_t m_nIndex = 0;
};
