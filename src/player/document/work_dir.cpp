#include "document/work_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "document/random_string_helper.h"
#include "platform/confined_path.h"
#include "v7_common/profile_dir.h"

namespace player {

namespace fs = std::filesystem;

namespace {

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

}  // namespace

wxString GetPlayerFolder() { return wxString::FromUTF8(GetPellinord7ProfileDir()) + "/player"; }

wxString MakeWorkDirName() {
    return GetPlayerFolder() + "/" +
           CRandomStringHelper::GetInstance()->GetRandomString(kRandomNameLength);
}

bool MakePrivateFolder(const wxString& folder) {
    const fs::path path = fs::path(Utf8(folder)).lexically_normal();
    std::error_code error;
    if (fs::is_directory(path, error)) return true;
    // Parents first, each made 0700 when missing.
    fs::path made;
    for (const fs::path& part : path) {
        made /= part;
        if (part.empty() || part == "/") continue;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(path, error);
}

bool CreateNewWorkDir(wxString& folder) {
    if (!MakePrivateFolder(GetPlayerFolder())) return false;
    for (int attempt = 0; attempt < kFreshNameAttempts; ++attempt) {
        const wxString name = MakeWorkDirName();
        if (::mkdir(name.utf8_str(), 0700) == 0) {
            folder = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

std::optional<wxString> WorkDirToRemove(const wxString& folder) {
    fs::path path(Utf8(folder));
    if (!path.is_absolute()) return std::nullopt;
    for (const fs::path& part : path) {
        if (part == "..") return std::nullopt;
    }
    path = path.lexically_normal();
    if (!path.has_filename()) path = path.parent_path();  // a trailing "/"
    if (!path.has_filename() || path.filename() == ".") return std::nullopt;
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(path.parent_path(), error);
    if (error) return std::nullopt;
    const fs::path root = fs::weakly_canonical(Utf8(GetPlayerFolder()), error);
    if (error) return std::nullopt;
    if (!v7::platform::IsInsideFolder(parent.string(), root.string())) return std::nullopt;
    return wxString::FromUTF8((parent / path.filename()).string());
}

std::optional<wxString> ResolveInWorkDir(const wxString& workDir, const wxString& relative) {
    if (workDir.empty()) return std::nullopt;
    const std::optional<std::string> full =
        v7::platform::ResolveConfined(Utf8(workDir), Utf8(relative));
    if (!full) return std::nullopt;
    return wxString::FromUTF8(*full);
}

}  // namespace player
