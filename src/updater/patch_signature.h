#pragma once
// Signed patch lists. An installation whose program folder holds
// "config/update_key.pem" (an Ed25519 public key in PEM form) takes a patch
// list only together with its detached signature, served beside it under the
// list's address with ".sig" appended: the base64 text of the 64-byte
// Ed25519 signature of the list's bytes exactly as they arrived. Without the
// key nothing is checked, and a list that came over plain http may not
// install programs or components (see patch_trust.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Where the key lies below the program folder.
inline constexpr char kUpdateKeyPath[] = "config/update_key.pem";
// What is appended to the list's address for its signature.
inline constexpr char kSignatureSuffix[] = ".sig";
// Signature files larger than this are not read; a key file neither.
inline constexpr std::size_t kMaxSignatureBytes = 1024;
inline constexpr std::size_t kMaxKeyFileBytes = 16 * 1024;

using PatchSignature = std::array<uint8_t, 64>;

// The signature in a .sig file's text: base64 (the standard alphabet, with
// its padding), blanks and line ends allowed around and between its lines,
// decoding to exactly 64 bytes. False for anything else.
[[nodiscard]] bool ParsePatchSignature(std::string_view text, PatchSignature& signature);

// An Ed25519 public key from the program folder.
class CUpdateKey {
public:
    ~CUpdateKey();
    CUpdateKey(const CUpdateKey&) = delete;
    CUpdateKey& operator=(const CUpdateKey&) = delete;

    // The key of a PEM text; null with the reason when it is not one Ed25519
    // public key.
    static std::unique_ptr<CUpdateKey> FromPem(std::string_view pem, std::string& error);

    // True when `signature` is this key's signature of `data` (EVP_DigestVerify).
    [[nodiscard]] bool Verify(std::string_view data, const PatchSignature& signature) const;

private:
    struct Key;
    explicit CUpdateKey(std::unique_ptr<Key> key);
    std::unique_ptr<Key> m_pKey;
};

// What the program folder says about signatures.
struct UpdateKeyState {
    bool bPresent = false;             // the key file exists
    std::unique_ptr<CUpdateKey> pKey;  // null when absent or unreadable
    std::string strError;              // why a present key cannot be used
};

// Looks for the key below `programDir`. A key file that is there but cannot
// be read as a key is present and has no key: nothing can be verified, and
// nothing is installed.
[[nodiscard]] UpdateKeyState LoadUpdateKey(const std::string& programDir);
