#pragma once
// The choice of the local name for a download: the queued path, or the first
// free numbered form of it ("report(2).pdf"), or the one whose state file
// belongs to the same URL so that the download continues.

#include <cstdint>
#include <string>

enum class TargetChoice {
    New,           // a fresh download into the path
    Resume,        // a state file of the same URL is there
    AlreadyThere,  // the path holds the file already (same size and time)
    NoName,        // every numbered name is taken
};

struct TargetDecision {
    TargetChoice kind = TargetChoice::NoName;
    std::string strPath;
    uint64_t nExistingSize = 0;
};

// The N-th candidate for a local path: the path itself for 1, else the base,
// "(N)" and the extension of the file-name part.
std::string NumberedDownloadName(const std::string& localPath, int n);

// `size` is the size the server reports (0 for a whole-file download);
// `lastModified` its time in seconds since 1970, or -1 when unknown, in which
// case an existing file is never taken for the download. With `replace`,
// existing targets and state files of other URLs are deleted instead of avoided.
TargetDecision ChooseDownloadTarget(const std::string& localPath, const std::string& url,
                                    uint64_t size, int64_t lastModified, bool replace);

// Gives a finished download the server's time (seconds since 1970), by which a later
// run knows the file for the one it was asked for.
void SetDownloadModificationTime(const std::string& path, int64_t seconds);

// The first word of a state file (its URL line up to the first white space);
// false when the file cannot be read.
bool ReadStateFileUrl(const std::string& statePath, std::string& firstWord);
