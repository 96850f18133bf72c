#include "folder_paths.h"

#include <sys/stat.h>

#include <algorithm>

#include "v7_common/program_dir.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Joins the components again with single separators: doubled separators give
// no empty component, a leading and a trailing separator stay.
std::string Rebuild(const std::string& path) {
    std::string result;
    result.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !result.empty() && result.back() == '/') continue;
        result += c;
    }
    return result;
}

// The rebuilt path without one final separator; the root stays "/".
std::string WithoutFinalSeparator(std::string path) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string ProgramBase(const std::string& programDir) {
    std::string base = programDir;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base == "/" ? std::string() : base;
}

}  // namespace

std::string NormalizeFolderPathIn(const std::string& original, const std::string& programDir) {
    std::string text = original;
    std::replace(text.begin(), text.end(), '\\', '/');

    // A network path: every run of separators after the leading pair becomes
    // one; the text is not rebuilt further and keeps a final separator.
    if (StartsWith(text, "//")) {
        std::string rest = text.substr(2);
        for (size_t at; (at = rest.find("//")) != std::string::npos;) {
            rest.erase(at, 1);
        }
        return "//" + rest;
    }

    std::string working;
    if (StartsWith(text, "/")) {
        working = text;
    } else {
        // The folder without its final separator; the root is the empty text,
        // so that "/" + rest names a folder under it.
        std::string folder = ProgramBase(programDir);
        if (StartsWith(text, "./")) {
            return folder + "/" + text.substr(2);
        }
        std::string rest = text;
        while (StartsWith(rest, "../")) {
            const size_t last = folder.rfind('/');
            if (last == std::string::npos) break;
            rest.erase(0, 3);
            folder.erase(last);
        }
        working = folder + "/" + rest;
    }
    return WithoutFinalSeparator(Rebuild(working));
}

std::string NormalizeFolderPath(const std::string& text) {
    return NormalizeFolderPathIn(text, v7::common::GetProgramDir());
}

std::string DefaultAutoSavePath(const std::string& profileDir) {
    return WithoutFinalSeparator(Rebuild(profileDir + "/autosave"));
}

std::string DefaultDownloadPath(const std::string& profileDir) {
    return WithoutFinalSeparator(Rebuild(profileDir + "/download"));
}

std::string DefaultScheduleAutoSavePath(const std::string& programDir) {
    return WithoutFinalSeparator(Rebuild(ProgramBase(programDir) + "/schedule/autosave"));
}

std::string DefaultBannerImagePath(const std::string& programDir) {
    const std::string path = Rebuild(ProgramBase(programDir) + "/template/banner.jpg");
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::string();
    return path;
}
