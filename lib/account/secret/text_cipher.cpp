/*
 * Enciphers bytes into letter pairs and back with a generator whose key changes with every plain
 * byte. Both directions call Reset, then for each byte Assemble, which runs Code eight times and
 * leaves a 16-bit value to be folded into one mask byte. Because the state depends on all earlier
 * plain bytes, a text can only be processed from its start and in order.
 */
#include "account/secret/text_cipher.h"

#include <algorithm>

#include "account/secret/secret_keys.h"

CTextCipher::CTextCipher() : CTextCipher(std::string_view(GetSecretKeys().strCipherKey)) {}

CTextCipher::CTextCipher(std::string_view key) {
    if (key.size() != kKeyLength) {
        key = GetSecretKeys().strCipherKey;
    }
    std::copy_n(key.data(), std::min(key.size(), kKeyLength), m_szKeyText.begin());
    m_szKeyText[kKeyLength] = '\0';
}

// m_key is altered while a text is processed, so it is restored here from m_szKeyText, which stays
// as the constructor left it.
void CTextCipher::Reset() {
    for (size_t i = 0; i < kKeyLength; ++i) {
        m_key[i] = static_cast<uint8_t>(m_szKeyText[i]);
    }
    m_x1a0.fill(0);
    m_nX1a2 = 0;
    m_nSi = 0;
    m_nIndex = 0;
}

// One round of PC1's 16-bit generator over the working word at m_nIndex. All
// products are taken modulo 2^16, as the 16-bit registers of the original do.
uint16_t CTextCipher::Code() {
    // With x the word at m_nIndex and d = m_nX1a2 + m_nIndex, the swaps below amount to: new
    // m_nX1a2 = m_nSi + d * 0x4e35 + x * 0x015a, new word = x * 0x4e35 + 1, new m_nSi = x *
    // 0x015a. From a zero state with x = 1, the word becomes 0x4e36, m_nX1a2 becomes 0x015a and
    // the result is 0x4f6c.
    uint32_t dx = static_cast<uint16_t>(m_nX1a2 + m_nIndex);
    uint32_t ax = m_x1a0[m_nIndex];
    uint32_t cx = 0x015a;
    const uint32_t bx = 0x4e35;

    uint32_t tmp = ax;
    ax = m_nSi;
    uint32_t si = tmp;

    tmp = ax;
    ax = dx;
    dx = tmp;

    if (ax != 0) {
        ax = (ax * bx) & 0xffff;
    }

    tmp = ax;
    ax = cx;
    cx = tmp;

    if (ax != 0) {
        ax = (ax * si) & 0xffff;
        cx = (ax + cx) & 0xffff;
    }

    tmp = ax;
    ax = si;
    si = tmp;
    ax = (ax * bx) & 0xffff;
    dx = (cx + dx) & 0xffff;

    ax = (ax + 1) & 0xffff;

    m_nX1a2 = static_cast<uint16_t>(dx);
    m_x1a0[m_nIndex] = static_cast<uint16_t>(ax);
    m_nSi = static_cast<uint16_t>(si);
    m_nIndex = static_cast<uint16_t>(m_nIndex + 1);
    return static_cast<uint16_t>(ax ^ dx);
}

// Runs Code over the key taken as eight big-endian 16-bit words.
uint16_t CTextCipher::Assemble() {
    m_x1a0[0] = static_cast<uint16_t>(m_key[0] * 256 + m_key[1]);
    uint16_t inter = Code();
    for (size_t w = 1; w < 8; ++w) {
        // Uses the previous word as Code has just rewritten it, so the Code call for w - 1 must
        // come first.
        m_x1a0[w] = static_cast<uint16_t>(m_x1a0[w - 1] ^ (m_key[2 * w] * 256 + m_key[2 * w + 1]));
        inter = static_cast<uint16_t>(inter ^ Code());
    }
    // Code has moved the index to 8; without this the next call would reach past the eight words.
    // m_nX1a2 and m_nSi carry over to the next byte on purpose of the chaining.
    m_nIndex = 0;
    return inter;
}

std::string CTextCipher::Encrypt(std::string_view plain) {
    Reset();
    std::string letters;
    letters.reserve(plain.size() * 2);
    for (char ch : plain) {
        const uint8_t c = static_cast<uint8_t>(ch);
        const uint16_t inter = Assemble();
        // Folds the two halves together: 0x4f6c gives 0x4f ^ 0x6c = 0x23.
        const uint8_t k = static_cast<uint8_t>((inter >> 8) ^ (inter & 0xff));
        for (uint8_t& keyByte : m_key) {
            keyByte = static_cast<uint8_t>(keyByte ^ c);
        }
        const uint8_t cipher = static_cast<uint8_t>(c ^ k);
        // High half first: 0x23 becomes "cd".
        letters += static_cast<char>('a' + (cipher >> 4));
        letters += static_cast<char>('a' + (cipher & 0x0f));
    }
    return letters;
}

std::string CTextCipher::Decrypt(std::string_view letters) {
    Reset();
    std::string plain;
    plain.reserve(letters.size() / 2);
    for (size_t i = 0; i + 1 < letters.size(); i += 2) {
        const int value = (letters[i] - 'a') * 16 + (letters[i + 1] - 'a');
        const uint8_t cipher = static_cast<uint8_t>(value & 0xff);
        const uint16_t inter = Assemble();
        const uint8_t k = static_cast<uint8_t>((inter >> 8) ^ (inter & 0xff));
        const uint8_t c = static_cast<uint8_t>(cipher ^ k);
        // The recovered plain byte, not the cipher byte, goes into the key, just as in Encrypt;
        // otherwise everything after the first byte would differ.
        for (uint8_t& keyByte : m_key) {
            keyByte = static_cast<uint8_t>(keyByte ^ c);
        }
        plain += static_cast<char>(c);
    }
    return plain;
}
