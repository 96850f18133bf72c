// MP4 files from outside, through our own box walk: every box found lies inside the
// input and inside its parent, its payload inside itself; the movie facts (time scale,
// track names, edit-list starts) read from the same bytes on disk never fail loudly; the
// first bytes read as an AudioSpecificConfig give a channel count of 0..7.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "media/mp4/mp4_boxes.h"
#include "media/mp4/mp4_file_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<v7::media::Mp4Box> boxes = v7::media::WalkMp4Boxes(data, size);
    for (const v7::media::Mp4Box& box : boxes) {
        V7_FUZZ_CHECK(box.nOffset + box.nSize <= size);
        V7_FUZZ_CHECK(box.nPayload >= box.nOffset + 8 && box.nPayload <= box.nOffset + box.nSize);
        // The box's own type, as the path holds it (up to a NUL), read from the
        // input: a type may hold '/' itself, so the path's last '/' need not be
        // where the parent's path ends.
        const std::string type(reinterpret_cast<const char*>(data + box.nOffset + 4),
                               strnlen(reinterpret_cast<const char*>(data + box.nOffset + 4), 4));
        if (box.strPath == type) continue;  // a top-level box
        V7_FUZZ_CHECK(box.strPath.size() > type.size() + 1);
        const size_t end = box.strPath.size() - type.size() - 1;
        V7_FUZZ_CHECK(box.strPath.compare(end, std::string::npos, "/" + type) == 0);
        const std::string parentPath = box.strPath.substr(0, end);
        const v7::media::Mp4Box* parent = nullptr;
        for (const v7::media::Mp4Box& other : boxes) {
            if (other.strPath == parentPath && other.nOffset <= box.nOffset &&
                box.nOffset + box.nSize <= other.nOffset + other.nSize)
                parent = &other;
        }
        V7_FUZZ_CHECK(parent != nullptr);
    }

    char path[] = "/tmp/fuzz_mp4_boxes_XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) {
        const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
        close(fd);
        if (written) {
            v7::media::Mp4MovieFacts facts;
            v7::media::ReadMovieFacts(path, &facts);
            for (const std::string& name : facts.trackNames)
                V7_FUZZ_CHECK(name.size() < (64u << 20));
        }
        unlink(path);
    }

    // The same facts from the bytes in memory: one edit-list start for every track.
    v7::media::Mp4MovieFacts inMemory;
    v7::media::ReadMovieFacts(data, size, &inMemory);
    V7_FUZZ_CHECK(inMemory.trackStarts.size() == inMemory.trackNames.size());
    // Composition offsets: runs in sample order, never more than the box's bytes hold.
    V7_FUZZ_CHECK(inMemory.trackOffsets.size() == inMemory.trackNames.size());
    for (const auto& runs : inMemory.trackOffsets) {
        V7_FUZZ_CHECK(runs.size() <= size / 8);
        for (size_t i = 1; i < runs.size(); ++i)
            V7_FUZZ_CHECK(runs[i - 1].nFirstSample < runs[i].nFirstSample);
    }

    const std::vector<uint8_t> config(data, data + (size < 8 ? size : 8));
    const int channels = v7::media::AacConfigChannels(config);
    V7_FUZZ_CHECK(channels >= 0 && channels <= 7);
    return 0;
}
