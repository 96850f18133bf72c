/*
 * Loads the installed Ed25519 key and checks detached signatures with it. LoadUpdateKey passes the
 * file's bytes to FromPem, ParsePatchSignature turns the .sig text into 64 bytes, and Verify takes
 * that signature with the signed bytes. OpenSSL objects sit in unique_ptrs with their own
 * deleters, so early returns free them; failures end in false or a null key.
 */
#include "patch_signature.h"

#include <sys/stat.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <optional>

#include "platform/files/small_file.h"

namespace {

// The value of a base64 character, -1 for one outside the alphabet.
int Base64Value(char c) {
    // '=' is not in the alphabet, so padding among the first 86 letters is refused.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

// Bytes are written to `signature` while decoding, so it may be partly filled when the result is
// false.
bool ParsePatchSignature(std::string_view text, PatchSignature& signature) {
    if (text.size() > kMaxSignatureBytes) return false;
    std::string letters;
    for (const char c : text) {
        if (!IsBlank(c)) letters.push_back(c);
    }
    // 64 bytes are 86 characters and two of padding.
    if (letters.size() != 88 || letters[86] != '=' || letters[87] != '=') return false;
    uint32_t bits = 0;
    int count = 0;
    size_t written = 0;
    // 86 letters carry 516 bits: 64 bytes and four bits over. Older bits fall off the top of the
    // unsigned `bits`; only the lowest `count` are still wanted.
    for (size_t i = 0; i < 86; ++i) {
        const int value = Base64Value(letters[i]);
        if (value < 0) return false;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            if (written == signature.size()) return false;
            signature[written++] = static_cast<uint8_t>((bits >> count) & 0xFF);
        }
    }
    // The four bits left over must be zero, so that one signature has one text.
    return written == signature.size() && (bits & ((1u << count) - 1)) == 0;
}

struct CUpdateKey::Key {
    std::unique_ptr<EVP_PKEY, KeyDeleter> pKey;
};

CUpdateKey::CUpdateKey(std::unique_ptr<Key> key) : m_pKey(std::move(key)) {}
// Defined here because deleting a Key needs its full type, which the header only declares.
CUpdateKey::~CUpdateKey() = default;

std::unique_ptr<CUpdateKey> CUpdateKey::FromPem(std::string_view pem, std::string& error) {
    if (pem.size() > kMaxKeyFileBytes) {
        error = "the key file is too large";
        return nullptr;
    }
    // The BIO reads `pem` in place, and the size limit above keeps the cast to int in range.
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) {
        error = "out of memory";
        return nullptr;
    }
    auto key = std::make_unique<Key>();
    key->pKey.reset(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key->pKey) {
        error = "not a public key in PEM form";
        return nullptr;
    }
    // PEM_read_bio_PUBKEY takes other kinds of key too, such as RSA.
    if (EVP_PKEY_id(key->pKey.get()) != EVP_PKEY_ED25519) {
        error = "not an Ed25519 key";
        return nullptr;
    }
    return std::unique_ptr<CUpdateKey>(new CUpdateKey(std::move(key)));
}

bool CUpdateKey::Verify(std::string_view data, const PatchSignature& signature) const {
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!context) return false;
    // Ed25519 hashes the message itself: no digest is named.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, m_pKey->pKey.get()) != 1)
        return false;
    // 1 is a match, 0 a mismatch and a negative number an error, so the result is compared with 1
    // and not taken as a truth value.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

UpdateKeyState LoadUpdateKey(const std::string& programDir) {
    UpdateKeyState state;
    const std::string path = programDir + "/" + kUpdateKeyPath;
    struct stat info {};
    // Only ENOENT means that there is no key. lstat does not follow links, so a dangling link
    // counts as present, as does a path that may not be searched; neither turns the installation
    // into one without a key.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) return state;
    state.bPresent = true;
    const std::optional<std::string> bytes =
        v7::platform::ReadSmallFile(path, {kMaxKeyFileBytes, false, false});
    if (!bytes) {
        state.strError = path + " is not a readable key file";
        return state;
    }
    std::string error;
    state.pKey = CUpdateKey::FromPem(*bytes, error);
    if (!state.pKey) state.strError = path + ": " + error;
    return state;
}
