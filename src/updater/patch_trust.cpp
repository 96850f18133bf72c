/*
 * Decides whether a list of a given trust may install an entry, and gives the reason as text when
 * it may not. FindUntrustedFile asks PatchTrustRefusal entry by entry; that one first applies the
 * rule for formats, scripts and pages, then the rule of the list's own trust. The helpers judge by
 * flags, folders and names in any letter case, and IsCodeFile also by the installed file's mode,
 * the one look at the disk.
 */
#include "patch_trust.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A name that is nothing but the suffix does not match. `text` must already be in lower case.
bool EndsWith(const std::string& text, const char* suffix) {
    const std::string tail = suffix;
    return text.size() > tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "name.so" and "name.so.1.2": what the loader takes as a shared library.
bool IsSharedObjectName(const std::string& lower) {
    if (EndsWith(lower, ".so")) return true;
    // "libx.so.1.2" passes, since only digits and dots follow the last ".so."; "libx.so.conf" does
    // not.
    const size_t at = lower.rfind(".so.");
    if (at == std::string::npos || at == 0) return false;
    for (size_t i = at + 4; i < lower.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(lower[i])) && lower[i] != '.') return false;
    }
    return true;
}

const char* DataKindOf(const std::string& lower) {
    // The last extension decides: "a.txt.exe" is looked up as ".exe" and finds nothing. In ".txt"
    // the dot starts the name, so it has no kind.
    const size_t dot = lower.rfind('.');
    if (dot == std::string::npos || dot == 0) return nullptr;
    const std::string extension = lower.substr(dot);
    for (const PatchDataKind& kind : kDataKinds) {
        if (extension == kind.szExtension) return kind.szKind;
    }
    return nullptr;
}

bool HasFolder(const PatchFile& file, const char* name) {
    for (const std::string& folder : file.folders) {
        // Whole folder names are compared, at any depth: "Config" matches "config", "config2" does
        // not.
        if (::strcasecmp(folder.c_str(), name) == 0) return true;
    }
    return false;
}

bool IsTrustFile(const std::string& relative) {
    for (const char* path : kTrustFiles) {
        if (::strcasecmp(relative.c_str(), path) == 0) return true;
    }
    return false;
}

// A format, a script or a page: below one of kSignedOnlyFolders, or of one of
// kSignedOnlyExtensions.
bool IsSignedOnly(const std::string& relative) {
    const std::string lower = Lower(relative);
    for (const char* folder : kSignedOnlyFolders) {
        // The added slash keeps "language/a.txt" from matching "lang". The folder is lowered as
        // well, since "slide/Template" has a capital.
        if (lower.rfind(Lower(folder) + "/", 0) == 0) return true;
    }
    // The folder list finds html only at the top; this finds it deeper, as in "slide/html/a.png".
    if (lower.find("/html/") != std::string::npos) return true;
    for (const char* extension : kSignedOnlyExtensions) {
        if (EndsWith(lower, extension)) return true;
    }
    return false;
}

// Why an unsigned list over plain http may not install the file; null when it may.
const char* PlainHttpRefusal(const PatchFile& file, const std::string& programDir) {
    // The order only settles which reason is named. The last test goes by what is allowed, so an
    // unknown extension is refused.
    if (IsCodeFile(file, programDir)) return "a program or a library";
    if (HasFolder(file, "config")) return "a file below a config folder";
    if (HasFolder(file, "html"))
        return "a page below an html folder, which the web views run with their bridge";
    if (DataKindOf(Lower(file.strName)) == nullptr) return "not one of the kinds of data";
    return nullptr;
}

}  // namespace

bool IsProgramOrLibrary(const PatchFile& file) {
    // A flag is enough, whatever the name. Without one, a name with no dot counts as a program, so
    // "README" does too.
    if (file.bComponent || file.bExe || file.bService || file.bDll) return true;
    const std::string name = Lower(file.strName);
    if (name.find('.') == std::string::npos) return true;
    return EndsWith(name, ".exe") || EndsWith(name, ".dll") || EndsWith(name, ".ocx") ||
           IsSharedObjectName(name);
}

bool IsCodeFile(const PatchFile& file, const std::string& programDir) {
    if (IsProgramOrLibrary(file)) return true;
    const std::string target = PatchTargetPath(programDir, file);
    struct stat info {};
    // Any execute bit counts: "notes.txt" is code when the installed one has mode 0755, but not
    // with 0644. Without a target or an installed file, flags and name alone decide.
    return !target.empty() && ::stat(target.c_str(), &info) == 0 && (info.st_mode & 0111) != 0;
}

std::optional<std::string> PatchTrustRefusal(const PatchFile& file, PatchListTrust trust,
                                             const std::string& programDir) {
    // An entry refused already has no target anywhere and fails on its own.
    const std::string relative = PatchRelativePath(file);
    if (relative.empty()) return std::nullopt;
    const bool signedList =
        trust == PatchListTrust::kSigned || trust == PatchListTrust::kSignedPlainHttp;
    // Stands before the switch because it binds https lists too. A signed list that passes here
    // still has to meet its own case below.
    if (IsSignedOnly(relative)) {
        if (!signedList) {
            return relative +
                   " is read by the programs as a format, a script or a page (a catalogue, a template, "
                   "a page), which only a list signed with the installed key installs";
        }
        if (trust == PatchListTrust::kSignedPlainHttp && file.strSha256.empty()) {
            return "the signed list came over http and gives no SHA-256 for " + relative +
                   ", which the programs read as a format, a script or a page";
        }
    }
    switch (trust) {
        case PatchListTrust::kPlainHttp:
            if (const char* why = PlainHttpRefusal(file, programDir)) {
                return "the list came over http without a signature, and " + relative + " is " +
                       why + "; such a list installs only data";
            }
            break;
        case PatchListTrust::kHttps:
            // The .ini and .pem paths of kTrustFiles are not caught by the rule above, so https
            // needs this check. Programs pass here without a digest.
            if (IsTrustFile(relative)) {
                return relative +
                       " is the update key or one of the updater's own settings, which only a list "
                       "signed with the installed key replaces";
            }
            break;
        case PatchListTrust::kSignedPlainHttp:
        case PatchListTrust::kSigned:
            // The digest is tested first, so the disk is asked only when it is missing.
            if (file.strSha256.empty() && IsCodeFile(file, programDir)) {
                return "the signed list gives no SHA-256 for " + relative +
                       ", a program or a library";
            }
            break;
    }
    return std::nullopt;
}

std::optional<std::string> FindUntrustedFile(const std::vector<PatchFile>& files,
                                             PatchListTrust trust, const std::string& programDir) {
    // Stops at the first refusal in list order; an empty list has none.
    for (const PatchFile& file : files) {
        if (auto refusal = PatchTrustRefusal(file, trust, programDir)) return refusal;
    }
    return std::nullopt;
}
