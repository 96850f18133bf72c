/*
 * Turns a path given as text into one that stays below a folder. ConfinedRelativePath refuses by
 * spelling alone, without touching the disk; ResolveConfined then resolves links and checks the
 * result with IsInsideFolder.
 */
#include "platform/files/confined_path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace v7::platform {

std::optional<std::string> ConfinedRelativePath(const std::string& text) {
    std::string slashed = text;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (slashed.empty() || slashed.front() == '/') return std::nullopt;
    // Refuses "C:/x" and "C:x" alike. The cast is needed because isalpha is undefined for negative
    // values.
    if (slashed.size() >= 2 && std::isalpha(static_cast<unsigned char>(slashed[0])) &&
        slashed[1] == ':') {
        return std::nullopt;
    }
    std::string path;
    std::size_t start = 0;
    while (start <= slashed.size()) {
        std::size_t end = slashed.find('/', start);
        if (end == std::string::npos) end = slashed.size();
        const std::string segment = slashed.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".") continue;
        // Refused even where it would stay inside, as in "a/../b". By contrast "a//./b\c" becomes
        // "a/b/c".
        if (segment == "..") return std::nullopt;
        if (!path.empty()) path += '/';
        path += segment;
    }
    if (path.empty()) return std::nullopt;
    return path;
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
    if (path == folder) return true;
    std::string outer = folder;
    // The closing slash keeps "/data/ab" from counting as inside "/data/a".
    if (outer.empty() || outer.back() != '/') outer += '/';
    return path.compare(0, outer.size(), outer) == 0;
}

std::optional<std::string> ResolveConfined(const std::string& folder, const std::string& relative) {
    const std::optional<std::string> inside = ConfinedRelativePath(relative);
    if (!inside) return std::nullopt;
    std::error_code error;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    if (error || root.empty()) return std::nullopt;
    // Links in the part that exists are resolved here, so a link leading out of the folder shows
    // in the comparison below.
    const std::filesystem::path full = std::filesystem::weakly_canonical(root / *inside, error);
    if (error) return std::nullopt;
    const std::string text = full.string();
    if (text == root.string() || !IsInsideFolder(text, root.string())) return std::nullopt;
    return text;
}

}  // namespace v7::platform
