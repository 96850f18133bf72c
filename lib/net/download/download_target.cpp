// Local names of downloads.

#include "net/download/download_target.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/files/no_inherit_file.h"

namespace {

// Bounds the search in ChooseDownloadTarget, where each name tried costs several file system
// calls; the last candidate for "report.pdf" is "report(20000).pdf".
constexpr int kMaxNumberedNames = 20000;

enum class Kind { Missing, Regular, Other };

// Looks at the link itself first, so a link whose target is gone counts as Other and its name is
// passed over, not taken as free. For a link to a regular file, `st` ends up describing the
// target, so size and time are those of the real file.
Kind PathKind(const std::string& path, struct stat& st) {
    if (::lstat(path.c_str(), &st) != 0) return Kind::Missing;
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return Kind::Other;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

bool Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace

std::string NumberedDownloadName(const std::string& localPath, int n) {
    if (n <= 1) return localPath;
    const size_t slash = localPath.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = localPath.rfind('.');
    // A dot in a folder name is no extension: "v1.2/data" gives "v1.2/data(2)". Only the last dot
    // of the name counts, so "a.tar.gz" becomes "a.tar(2).gz".
    if (dot == std::string::npos || dot < nameStart) dot = localPath.size();
    const std::string base = localPath.substr(0, dot);
    const std::string extension = localPath.substr(dot);
    return base + "(" + std::to_string(n) + ")" + extension;
}

void SetDownloadModificationTime(const std::string& path, int64_t seconds) {
    struct timeval times[2];
    // Entry 0 is the access time and entry 1 the modification time; ChooseDownloadTarget compares
    // the second with the server's.
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_usec = 0;
    times[1] = times[0];
    ::utimes(path.c_str(), times);  // the file is complete either way
}

// An empty state file reads as success with an empty word, so callers must still compare the word
// with their URL. When the file cannot be opened, `firstWord` keeps its old content.
bool ReadStateFileUrl(const std::string& statePath, std::string& firstWord) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        v7::platform::OpenFileNoInherit(statePath.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    firstWord.clear();
    int c = 0;
    // URLs are short; a first word of more than 64 KiB is no URL of ours.
    while ((c = std::fgetc(file.get())) != EOF && !std::isspace(c)) {
        if (firstWord.size() >= 65536) return false;
        firstWord.push_back(static_cast<char>(c));
    }
    // End of file and a read error both end the loop as EOF; only the error makes the word
    // unusable.
    return !std::ferror(file.get());
}

// Tries the numbered names in order and returns at the first one that is free, already holds the
// file, or can be resumed or replaced. Besides choosing, it deletes leftovers, so on New the old
// data file has been unlinked where possible before the caller creates its own.
TargetDecision ChooseDownloadTarget(const std::string& localPath, const std::string& url,
                                    uint64_t size, int64_t lastModified, bool replace) {
    TargetDecision decision;
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const std::string candidate = NumberedDownloadName(localPath, n);
        const std::string statePath = candidate + ".cfg";
        const std::string dataPath = candidate + ".dwn";
        struct stat st {};
        struct stat stateSt {};
        const Kind candidateKind = PathKind(candidate, st);
        const Kind stateKind = PathKind(statePath, stateSt);

        if (candidateKind == Kind::Other) continue;  // a folder or device of that name
        if (candidateKind != Kind::Regular && stateKind != Kind::Regular) {
            ::unlink(dataPath.c_str());  // a failure still takes the name
            decision.kind = TargetChoice::New;
            decision.strPath = candidate;
            return decision;
        }
        if (candidateKind == Kind::Regular) {
            const uint64_t existingSize = static_cast<uint64_t>(st.st_size);
            const int64_t mtime = static_cast<int64_t>(st.st_mtime);
            // One second of slack covers file systems that store times coarsely: with equal sizes,
            // a file stamped 1000 matches a server time of 1001 but not 1002.
            if (lastModified >= 0 && existingSize == size &&
                std::llabs(mtime - lastModified) <= 1) {
                // A run stopped between moving the finished data into place and
                // removing its state leaves the state of this URL behind.
                std::string firstWord;
                if (stateKind == Kind::Regular && ReadStateFileUrl(statePath, firstWord) &&
                    firstWord == url)
                    ::unlink(statePath.c_str());
                decision.kind = TargetChoice::AlreadyThere;
                decision.strPath = candidate;
                decision.nExistingSize = existingSize;
                return decision;
            }
            // Without `replace`, a different file under this name is left alone and the next
            // number is tried.
            if (!replace) continue;
            if (Remove(candidate)) {
                ::unlink(dataPath.c_str());
                ::unlink(statePath.c_str());
                decision.kind = TargetChoice::New;
                decision.strPath = candidate;
                return decision;
            }
            // The old file could not be removed. Without a state file nothing more can be done
            // here; with one, the `replace` branch below tries once more.
            if (stateKind != Kind::Regular) continue;
        }
        // From here on a regular state file exists, and the target is either missing or resisted
        // removal.
        std::string firstWord;
        const bool readable = ReadStateFileUrl(statePath, firstWord);
        // The target must be absent: a state file beside a finished file does not describe a
        // download to continue.
        if (readable && firstWord == url && candidateKind != Kind::Regular) {
            decision.kind = TargetChoice::Resume;
            decision.strPath = candidate;
            return decision;
        }
        if (replace) {
            // The order matters: the state file is deleted only once the target is gone, so a
            // target that stays keeps its state, and the loop moves to the next number.
            const bool removed =
                (candidateKind != Kind::Regular || Remove(candidate)) && Remove(statePath);
            if (removed) {
                ::unlink(dataPath.c_str());
                decision.kind = TargetChoice::New;
                decision.strPath = candidate;
                return decision;
            }
        }
    }
    // Reached only when no candidate was usable; the path is the one asked for, unnumbered, and is
    // not free to write to.
    decision.kind = TargetChoice::NoName;
    decision.strPath = localPath;
    return decision;
}
