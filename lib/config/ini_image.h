#pragma once
// The in-memory copy of one whole settings file, read at once, changed key by
// key and written back whole. The ini syntax is wxFileConfig's.
//
// Reading detects the encoding (see ini_text.h: a byte-order mark, UTF-16 told
// by its NUL bytes, otherwise UTF-8 with Windows-1252 for the bytes that are
// not valid UTF-8) and keeps every line, also after a NUL byte. Writing gives UTF-8 without a
// byte-order mark and CR LF line ends; a group that nothing changed keeps the file's own bytes (its
// line ends, its Windows-1252 bytes) when the file was read as UTF-8. Comments, blank lines and
// unknown groups and keys stay where they are; group and key names match without regard to letter
// case, and a key that exists keeps the file's spelling. Booleans are written as 1 and 0.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files/atomic_file.h"
#include "config/ini_keys.h"

class wxFileConfig;

class CIniImage {
public:
    ~CIniImage();
    CIniImage(const CIniImage&) = delete;
    CIniImage& operator=(const CIniImage&) = delete;

    // Files larger than this are refused unread: settings are a few kilobytes,
    // and the parser takes minutes and gigabytes for a file of many megabytes.
    static constexpr size_t kDefaultMaxFileSize = 4u << 20;
    static void SetMaxFileSize(size_t bytes);
    static size_t MaxFileSize();

    // Null when the path names no regular file, or the file is too large,
    // cannot be read or cannot be decoded; `error` then says which, for the user.
    static std::unique_ptr<CIniImage> FromFile(const std::string& path,
                                               std::string* error = nullptr);
    // Null when the bytes cannot be decoded.
    static std::unique_ptr<CIniImage> FromBytes(std::string_view bytes);

    // The raw (unescaped) value of a key; std::nullopt when it is missing.
    std::optional<std::string> ReadValue(std::string_view group, std::string_view key) const;
    // A whole decimal number within 32 bits; std::nullopt when missing or not a number.
    std::optional<int> ReadNumber(std::string_view group, std::string_view key) const;

    std::string Read(const TextKey& key) const;
    int Read(const IntKey& key) const;
    // True for any non-zero number; a value that is not a number is the default.
    bool Read(const BoolKey& key) const;

    [[nodiscard]] bool WriteText(std::string_view group, std::string_view key,
                                 const std::string& value);
    [[nodiscard]] bool WriteInt(std::string_view group, std::string_view key, int value);
    [[nodiscard]] bool WriteBool(std::string_view group, std::string_view key, bool value);

    bool HasGroup(std::string_view group) const;
    bool DeleteGroup(std::string_view group);
    // Names of the top-level groups, as the file spells them, without the slash.
    std::vector<std::string> GroupNames() const;

    // The whole image as the file gets it.
    std::string ToBytes() const;
    // False, with the reason in `error`, when the file cannot be written (also
    // when its owner made it read-only).
    [[nodiscard]] bool SaveTo(const std::string& path, v7::platform::FilePrivacy privacy,
                              std::string* error = nullptr) const;

private:
    explicit CIniImage(std::unique_ptr<wxFileConfig> config);

    // The parser's lines as it would save them now.
    std::string SavedLines() const;
    // Notes, for each group the file holds once, its own bytes and the bytes
    // the image would write for it; the group is written as it was for as long
    // as the image would write the same.
    void KeepSections(std::string_view fileBytes);

    struct KeptSection {
        std::string encoded;  // as the image wrote it when it was read
        std::string source;   // as the file held it
    };

    std::unique_ptr<wxFileConfig> m_pConfig;
    std::unordered_map<std::string, KeptSection> m_kept;  // by the group's lower-case path
    static std::atomic<size_t> s_maxFileSize;
};
