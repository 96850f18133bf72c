/*
 * Works out from levels, manifest entries and the disk what an update must bring. IsUpToDate looks
 * at levels alone, through CompareLevel; SelectFiles puts entries through the product flags, the
 * refusal, the target path and last the disk, so stat runs only for those that got that far. No
 * state is kept, and results are appended to the caller's selection.
 */
#include "patch_selection.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace {

// The product index of each flag, as version.ini orders them.
enum ProductIndex { kLumora = 0, kScheduler = 1, kConference = 2, kLive = 3, kViewer = 4 };

// An empty text is not decimal, nor is one with a dot or a sign: "1.10" and "1.9" compare as
// texts, and "1.10" comes first.
bool IsDecimal(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One installed product among the flagged ones is enough; an entry without a flag is never chosen.
bool BelongsToInstalled(const PatchFile& file, const ProductVersions& installed) {
    return (file.bConf && installed[kConference].IsInstalled()) ||
           (file.bLumo && installed[kLumora].IsInstalled()) ||
           (file.bSche && installed[kScheduler].IsInstalled()) ||
           (file.bLive && installed[kLive].IsInstalled()) ||
           (file.bViewer && installed[kViewer].IsInstalled());
}

bool NeedsFile(const PatchFile& file, const std::string& target) {
    struct stat info {};
    // Any stat failure counts as missing. A missing zel.exe is not brought in, but one already
    // there is checked like other files.
    if (::stat(target.c_str(), &info) != 0) return file.strName != "zel.exe";
    if (static_cast<uint64_t>(info.st_size) != file.nSize) return true;
    if (!file.lastModification.bValid) return false;  // an unreadable time never selects
    const int64_t onDisk =
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    // A file exactly 60000 ms older than the manifest stays, one 60001 ms older is taken; a newer
    // one gives a negative difference and stays.
    return file.lastModification.nMillis - onDisk > kSelectSlackMillis;
}

}  // namespace

int CompareLevel(const std::string& left, const std::string& right) {
    if (IsDecimal(left) && IsDecimal(right)) {
        // By digits, so that no length of number can overflow.
        const std::string a = left.substr(std::min(left.find_first_not_of('0'), left.size() - 1));
        const std::string b =
            right.substr(std::min(right.find_first_not_of('0'), right.size() - 1));
        // Without leading zeros the longer number is the greater: "007" against "10" becomes "7"
        // against "10", hence -1. An all-zero text keeps its last digit, so "000" equals "0".
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        const int order = a.compare(b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    const int order = left.compare(right);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool IsUpToDate(const ProductVersions& installed, const ProductVersions& announced) {
    for (size_t i = 0; i < installed.size(); ++i) {
        const ProductVersion& have = installed[i];
        const ProductVersion& offered = announced[i];
        if (!have.IsInstalled()) continue;
        // Another version is passed over, not counted as behind: with 7/2/5 installed, 7/2/6 gives
        // false but 8/0/0 gives true.
        if (CompareLevel(offered.strVersion, have.strVersion) != 0) continue;
        const int load = CompareLevel(offered.strLoad, have.strLoad);
        if (load > 0 || (load == 0 && CompareLevel(offered.strPatch, have.strPatch) > 0))
            return false;
    }
    return true;
}

size_t SelectFiles(const std::vector<PatchFile>& all, const ProductVersions& installed,
                   const std::string& programDir, const std::function<bool()>& stop,
                   PatchSelection& selection) {
    size_t looked = 0;
    for (const PatchFile& file : all) {
        // Asked before counting, so a result below all.size() means the choosing was stopped.
        if (stop && stop()) break;
        ++looked;
        if (!BelongsToInstalled(file, installed)) continue;
        if (file.IsRefused()) {
            selection.files.push_back(file);
            continue;
        }
        const std::string target = PatchTargetPath(programDir, file);
        if (target.empty()) {
            PatchFile refused = file;
            refused.strRefusal = "the target lies outside the program folder";
            selection.files.push_back(refused);
            continue;
        }
        if (!NeedsFile(file, target)) continue;
        selection.files.push_back(file);
        if (EndsWith(file.strName, ".exe")) selection.executables.push_back(file);
    }
    return looked;
}
