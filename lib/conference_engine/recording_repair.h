#pragma once
// The recorder's repair of a recording cut off before it was saved. While it
// records, the recorder's working folder holds the media file "<base>.mp4"
// (its media data growing, its index not yet written), two copies of the index
// written in turn, "<base>.tmp1" and "<base>.tmp2", and "<base>.rev" naming the
// copy written last, once that copy was whole on disk. The repair joins that
// index to the media data, as the recorder's own end would have joined the
// final one, and puts the movie at the output path.
//
// Everything in the folder is outside input: a damaged or hostile folder is
// refused, never followed out of the folder, never allowed to make the repair
// allocate or loop beyond the bounds below.

#include <cstddef>
#include <cstdint>
#include <string>

namespace conference_engine {

// The largest index copy read (a recording of many hours holds a few tens of MB).
inline constexpr size_t kMaxRepairIndexBytes = size_t{256} << 20;
// Folder entries looked at when the recording's files are searched for.
inline constexpr size_t kMaxRepairFolderEntries = 4096;

struct RepairOutcome {
    bool repaired = false;
    std::string why;       // what made the repair fail, for the log
    uint64_t samples = 0;  // in the repaired movie, every track together
};

// Repairs the recording in `folder` into `output`. On success the movie is at
// `output` (written to a new file beside it first, never over a file that is
// already there) and the folder is used up as a saved recording's is: the
// recorder's files and the client's trace (tmp.ini) go, and the folder with
// them when nothing else is left in it. On failure nothing is at `output` and
// the folder is as it was.
RepairOutcome RepairRecordingFolder(const std::string& folder, const std::string& output);

// Uses the working folder up, as saving the recording does: the recorder's files of
// `base` (none when it is empty) and the client's trace go, then the folder itself when
// nothing else is left in it. Nothing is followed out of the folder.
void UseUpRecordingFolder(const std::string& folder, const std::string& base);

}  // namespace conference_engine
