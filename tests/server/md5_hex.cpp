/*
 * Computes MD5 digests with OpenSSL and writes them as lower-case hexadecimal text; a file is fed
 * through in blocks, a text is hashed in one call.
 */
#include "md5_hex.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace v7test {
namespace {

// Two characters a byte, high half first: 0xa7 gives "a7" and 0x05 gives "05", so the 16 bytes of
// an MD5 become 32 characters.
std::string Hex(const unsigned char* digest, unsigned length) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

}  // namespace

std::string FileMd5(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    // Cannot be mistaken for a digest: a file with no bytes still gives 32 characters.
    if (!file) return std::string();
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
    // Blocks of 1 MiB keep the memory use the same however large the file is.
    std::vector<char> buffer(1 << 20);
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
        EVP_DigestUpdate(context.get(), buffer.data(), got);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return Hex(digest, length);
}

std::string TextMd5(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    return Hex(digest, length);
}

}  // namespace v7test
