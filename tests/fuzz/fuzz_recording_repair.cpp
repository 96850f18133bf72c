// A recording folder from outside, as the recorder's repair finds it: byte 0 picks the
// index copy ".rev" names (bit 0) and whether the client's trace is there (bit 1);
// bytes 1..4 (big-endian) the length of the media file, which follows; the rest is
// the index copy. The repair either gives a movie whose samples all lie in its media
// data and uses the folder up, or leaves the folder as it was and nothing at the output.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "conference_engine/recording_repair.h"
#include "fuzz_support.h"
#include "media/mp4/mp4_file_reader.h"

namespace {

const std::string& Base() { return v7fuzz::TempFolder(); }

bool Put(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) names.insert(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint8_t flags = data[0];
    const size_t mediaSize = std::min<size_t>(
        size - 5, size_t(data[1]) << 24 | size_t(data[2]) << 16 | size_t(data[3]) << 8 | data[4]);
    const std::string folder = Base() + "/rec";
    const std::string output = Base() + "/out.mp4";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove(output, ignored);
    if (::mkdir(folder.c_str(), 0700) != 0) v7fuzz::Fail("no recording folder");
    const std::string copy = folder + ((flags & 1) ? "/rec.tmp2" : "/rec.tmp1");
    const std::string named = copy;
    const bool written =
        Put(folder + "/rec.mp4", data + 5, mediaSize) &&
        Put(copy, data + 5 + mediaSize, size - 5 - mediaSize) &&
        Put(folder + "/rec.rev", reinterpret_cast<const uint8_t*>(named.data()), named.size()) &&
        (!(flags & 2) || Put(folder + "/tmp.ini", reinterpret_cast<const uint8_t*>("[x]\n"), 4));
    if (!written) v7fuzz::Fail("the folder cannot be written");
    const std::set<std::string> before = Names(folder);

    const conference_engine::RepairOutcome outcome =
        conference_engine::RepairRecordingFolder(folder, output);
    struct stat status {};
    if (outcome.repaired) {
        V7_FUZZ_CHECK(outcome.samples > 0);
        V7_FUZZ_CHECK(::lstat(folder.c_str(), &status) != 0);
        v7::media::Mp4FileReader reader;
        V7_FUZZ_CHECK(reader.Open(output));
        uint64_t samples = 0;
        for (int track = 0; track < reader.TrackCount(); ++track)
            samples += reader.Track(track)->nSampleCount;
        V7_FUZZ_CHECK(samples == outcome.samples);
    } else {
        V7_FUZZ_CHECK(!outcome.why.empty());
        V7_FUZZ_CHECK(::lstat(output.c_str(), &status) != 0);
        V7_FUZZ_CHECK(Names(folder) == before);
    }
    // Nothing but the folder and the output, never a half-made movie beside it.
    for (const std::string& name : Names(Base()))
        V7_FUZZ_CHECK(name == "." || name == ".." || name == "rec" || name == "out.mp4");
    return 0;
}
