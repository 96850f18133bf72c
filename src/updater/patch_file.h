#pragma once
// The update manifest patch.xml: the announced level and one record per file,
// read from the server's reply. The manifest comes from the network, so every
// name and folder is checked before it may name a place on this machine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "product_version.h"

// Where the server keeps the manifest, under its host.
inline constexpr char kPatchListPath[] = "/morvanex-idm/patch/patch.xml";
// Replies larger than this are refused before they are read.
inline constexpr std::size_t kMaxPatchListBytes = std::size_t{32} << 20;
// More "file" elements than this make the whole manifest unreadable.
inline constexpr std::size_t kMaxPatchFiles = 100000;
// The longest name of an element or attribute a list may use: its longest,
// "last_modification", has 17 bytes.
inline constexpr std::size_t kMaxPatchNameBytes = 64;
// The longest attribute value: a list's longest values are a file's path and
// name, which name a file of a Windows installation and so fit its 260
// characters (MAX_PATH), under 800 bytes of UTF-8 at three a character; a
// digest has 64.
inline constexpr std::size_t kMaxPatchValueBytes = 1024;
// Attributes of one element: a "file" carries at most the 15 a list defines
// (name, path, size, the two times, the five products, exe, dll, service,
// component, sha256).
inline constexpr std::size_t kMaxPatchAttributes = 32;

// A time of the manifest: a wall-clock time of UTC+8 as the server writes it.
struct PatchTime {
    std::string strText;  // as written
    bool bValid = false;  // false: the text could not be read
    int64_t nMillis = 0;  // the instant, milliseconds since 1970-01-01 UTC
};

struct PatchFile {
    std::string strName;  // as written
    std::string strPath;  // as written, e.g. ".\sub\dir"
    uint64_t nSize = 0;
    PatchTime lastModification;
    PatchTime creation;
    bool bLumo = false;
    bool bSche = false;
    bool bLive = false;
    bool bConf = false;
    bool bViewer = false;
    bool bExe = false;
    bool bDll = false;
    bool bService = false;
    bool bComponent = false;
    // Lower-case hex of the file's SHA-256 when the manifest gives one; the
    // download and the installation check it.
    std::string strSha256;
    // The checked folders below the program (or patch) folder, outermost first.
    std::vector<std::string> folders;
    // Why the entry may not be fetched or written; empty for an accepted entry.
    std::string strRefusal;

    bool IsRefused() const { return !strRefusal.empty(); }
};

// What a manifest announces and lists, in document order.
struct PatchList {
    ProductVersion announced;
    std::vector<PatchFile> files;
};

enum class PatchListResult {
    kOk = 0,
    kNotXml = 1,     // not readable XML (or a document type declaration, too large, or beyond the
                     // bounds above)
    kWrongRoot = 2,  // the root element is not "filelist"
};

[[nodiscard]] PatchListResult ParsePatchList(const std::string& text, PatchList& list);

// "%Y-%m-%d %H:%M:%S" (a "T" in place of the blank is taken too), read as a
// wall-clock time of UTC+8 whatever this machine's zone; false when the text is
// not such a time.
[[nodiscard]] bool ParsePatchTime(const std::string& text, int64_t& millis);

// A bare file name: not empty, not "." or "..", no "\", "/", ":" or control character.
[[nodiscard]] bool IsPatchFileName(const std::string& name);
// The folders of a manifest path: empty, ".", or an optional ".\" and
// components separated by "\" or "/" (a trailing separator is ignored), none
// of them empty, "." or "..", and no drive, root or leading "\\". False with
// the reason when the path is refused.
[[nodiscard]] bool SplitPatchFolders(const std::string& path, std::vector<std::string>& folders,
                                     std::string& reason);

// `base` + "/" + folders + "/" + name, the one rule for the program folder and
// the patch folder alike; empty for a refused entry or when the result would
// not lie inside `base`.
[[nodiscard]] std::string PatchTargetPath(const std::string& base, const PatchFile& file);
// folders + "/" + name, relative, with "/" separators; empty for a refused entry.
[[nodiscard]] std::string PatchRelativePath(const PatchFile& file);
