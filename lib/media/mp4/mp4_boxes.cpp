/*
 * Flattens the box tree of an MP4 file into a list of paths, offsets and sizes, and reads movie
 * facts from that list. Walk records a parent before its children, and ReadMovieFacts depends on
 * that order: a trak box opens a new entry and the boxes after it fill the last one. The overload
 * for a path steps over top-level boxes on disk, loads moov together with its header and hands it
 * to the overload for memory, so the box paths begin with moov.
 */
#include "media/mp4/mp4_boxes.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace v7::media {

namespace {

// Both limits bound the work that a malformed file can cause. A box at depth 15 is still recorded
// but not entered, and the walk ends once the list holds a million boxes.
constexpr int kMaxDepth = 16;
constexpr size_t kMaxBoxes = 1000000;

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint64_t BigEndian64(const uint8_t* p) {
    return uint64_t(BigEndian32(p)) << 32 | BigEndian32(p + 4);
}

// Only these types have their payload walked as boxes. stsd is not among them, so its sample
// entries do not show up in the list.
bool IsContainer(const char* type) {
    static const char* const kContainers[] = {"moov", "trak", "mdia", "minf", "stbl",
                                              "dinf", "udta", "edts", "mvex", "moof",
                                              "traf", "hnti", "meta", "ilst"};
    for (const char* container : kContainers) {
        if (std::memcmp(type, container, 4) == 0) return true;
    }
    return false;
}

// These types have a version byte and three flag bytes ahead of the payload. meta is in both
// lists, so its children are looked for after those 4 bytes.
bool IsFullBox(const char* type) {
    static const char* const kFull[] = {"mvhd", "tkhd", "mdhd", "hdlr", "vmhd", "smhd", "dref",
                                        "stsd", "stts", "stss", "stsc", "stsz", "stco", "co64",
                                        "iods", "esds", "elst", "meta", "ctts"};
    for (const char* full : kFull) {
        if (std::memcmp(type, full, 4) == 0) return true;
    }
    return false;
}

void Walk(const uint8_t* bytes, uint64_t begin, uint64_t end, const std::string& parent, int depth,
          std::vector<Mp4Box>* boxes) {
    uint64_t at = begin;
    while (at + 8 <= end && boxes->size() < kMaxBoxes) {
        uint64_t size = BigEndian32(bytes + at);
        char type[5] = {};
        std::memcpy(type, bytes + at + 4, 4);
        uint64_t header = 8;
        // A size of 1 means that a 64-bit size follows the type; a size of 0 means that the box
        // fills the rest of the enclosing range.
        if (size == 1) {
            if (at + 16 > end) return;
            size = BigEndian64(bytes + at + 8);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        // A size below the header could keep the walk from advancing, so the rest of this range is
        // dropped and the boxes found so far stay. Comparing with end - at avoids a sum that might
        // wrap for a 64-bit size.
        if (size < header || size > end - at) return;
        if (std::memcmp(type, "uuid", 4) == 0) header += 16;
        const bool full = IsFullBox(type);
        Mp4Box box;
        box.strPath = parent.empty() ? std::string(type) : parent + "/" + type;
        box.nOffset = at;
        box.nSize = size;
        // An mvhd at offset 8 with a 32-bit size has its payload at 8 + 8 + 4 = 20.
        box.nPayload = at + header + (full ? 4 : 0);
        if (box.nPayload > at + size) return;
        boxes->push_back(box);
        if (IsContainer(type) && depth + 1 < kMaxDepth) {
            Walk(bytes, box.nPayload, at + size, box.strPath, depth + 1, boxes);
        }
        at += size;
    }
}

}  // namespace

std::vector<Mp4Box> WalkMp4Boxes(const uint8_t* bytes, size_t size) {
    std::vector<Mp4Box> boxes;
    if (bytes != nullptr) Walk(bytes, 0, size, std::string(), 0, &boxes);
    return boxes;
}

// With several tracks this finds the first match only. The pointer leads into the given vector and
// is valid only as long as its elements stay in place.
const Mp4Box* FindMp4Box(const std::vector<Mp4Box>& boxes, const std::string& path) {
    for (const Mp4Box& box : boxes) {
        if (box.strPath == path) return &box;
    }
    return nullptr;
}

void ReadMovieFacts(const uint8_t* moov, size_t size, Mp4MovieFacts* facts) {
    *facts = Mp4MovieFacts();
    struct Edit {
        uint32_t nTrackScale = 0;
        uint64_t nEmpty = 0;  // movie ticks
        int64_t nSkip = 0;    // track ticks
    };
    std::vector<Edit> edits;
    auto inside = [&](const Mp4Box& box, uint64_t at, uint64_t bytes) {
        return at + bytes <= box.nOffset + box.nSize && at + bytes <= size;
    };
    for (const Mp4Box& box : WalkMp4Boxes(moov, size)) {
        if (box.nPayload < 4 || box.nPayload > size) continue;
        // For full boxes this is the version byte. For the others it is a byte of the box header,
        // and their branches do not use it.
        const uint8_t version = moov[static_cast<size_t>(box.nPayload - 4)];
        if (box.strPath == "moov/mvhd") {
            // Two times precede the scale, 4 bytes each in version 0 and 8 bytes each in version
            // 1.
            const uint64_t scaleAt = box.nPayload + (version == 1 ? 16 : 8);
            if (inside(box, scaleAt, 4)) facts->nTimeScale = BigEndian32(moov + scaleAt);
        } else if (box.strPath == "moov/trak") {
            // The three lists grow together, so one index means the same track in all of them.
            facts->trackNames.emplace_back();
            facts->trackOffsets.emplace_back();
            edits.emplace_back();
        } else if (box.strPath == "moov/trak/udta/name" && !facts->trackNames.empty()) {
            facts->trackNames.back().assign(moov + box.nPayload, moov + box.nOffset + box.nSize);
        } else if (box.strPath == "moov/trak/mdia/mdhd" && !edits.empty()) {
            const uint64_t scaleAt = box.nPayload + (version == 1 ? 16 : 8);
            if (inside(box, scaleAt, 4)) edits.back().nTrackScale = BigEndian32(moov + scaleAt);
        } else if (box.strPath == "moov/trak/mdia/minf/stbl/ctts" && !facts->trackOffsets.empty() &&
                   facts->trackOffsets.back().empty() && inside(box, box.nPayload, 4)) {
            // The runs the box holds, no more than its bytes carry: a claimed count is not trusted.
            const uint32_t count = BigEndian32(moov + box.nPayload);
            std::vector<Mp4OffsetRun>& runs = facts->trackOffsets.back();
            uint64_t first = 1;
            uint64_t at = box.nPayload + 4;
            for (uint32_t i = 0; i < count && inside(box, at, 8) && first <= UINT32_MAX;
                 ++i, at += 8) {
                const uint32_t samples = BigEndian32(moov + at);
                if (samples == 0) continue;
                const auto offset = static_cast<int32_t>(BigEndian32(moov + at + 4));
                // Neighbouring runs with equal offsets merge. Entries of 3 samples at 0, 2 at 0
                // and 4 at 512 become two runs, starting at sample 1 with offset 0 and at sample 6
                // with offset 512.
                if (runs.empty() || runs.back().nOffset != offset)
                    runs.push_back(Mp4OffsetRun{static_cast<uint32_t>(first), offset});
                first += samples;
            }
            // Offsets that are all 0 say nothing.
            if (runs.size() == 1 && runs[0].nOffset == 0) runs.clear();
        } else if (box.strPath == "moov/trak/edts/elst" && !edits.empty() &&
                   inside(box, box.nPayload, 4)) {
            const uint32_t count = BigEndian32(moov + box.nPayload);
            const uint64_t entryBytes = version == 1 ? 20 : 12;
            uint64_t at = box.nPayload + 4;
            // Two entries are enough for an optional empty edit and the first real one after it;
            // later edits have no effect on the start.
            for (uint32_t i = 0; i < count && i < 2 && inside(box, at, entryBytes);
                 ++i, at += entryBytes) {
                const uint64_t duration =
                    version == 1 ? BigEndian64(moov + at) : BigEndian32(moov + at);
                const int64_t mediaTime = version == 1
                                              ? static_cast<int64_t>(BigEndian64(moov + at + 8))
                                              : static_cast<int32_t>(BigEndian32(moov + at + 4));
                // A media time of -1 marks an empty edit, which delays the track. It counts only
                // as the first entry.
                if (mediaTime == -1) {
                    if (i == 0) edits.back().nEmpty = duration;
                    continue;
                }
                if (mediaTime >= 0) edits.back().nSkip = mediaTime;
                break;
            }
        }
    }
    // The conversion waits for the end of the walk because mvhd may come after a trak. With a
    // movie scale of 1000, a track scale of 48000, an empty edit of 500 and a skip of 1024, the
    // start is -1024 + 500 * 48000 / 1000 = 22976 track ticks. The product is taken in 128 bits
    // since it can exceed 64.
    for (const Edit& edit : edits) {
        int64_t start = -edit.nSkip;
        // A delay beyond a day is taken for a broken list, not a wait.
        if (edit.nEmpty > 0 && facts->nTimeScale > 0 && edit.nTrackScale > 0 &&
            edit.nEmpty / facts->nTimeScale < 86400)
            start += static_cast<int64_t>(static_cast<unsigned __int128>(edit.nEmpty) *
                                          edit.nTrackScale / facts->nTimeScale);
        facts->trackStarts.push_back(start);
    }
}

bool ReadMovieFacts(const std::string& path, Mp4MovieFacts* facts) {
    *facts = Mp4MovieFacts();
    // Walks the top-level boxes on disk, reading only the moov box.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"),
                                                         std::fclose);
    if (!file) return false;
    uint64_t at = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        uint8_t header[16];
        if (fseeko(file.get(), static_cast<off_t>(at), SEEK_SET) != 0 ||
            std::fread(header, 1, 8, file.get()) != 8)
            return false;
        uint64_t size = BigEndian32(header);
        if (size == 1) {
            if (std::fread(header + 8, 1, 8, file.get()) != 8) return false;
            size = BigEndian64(header + 8);
        }
        // Size 0: the box runs to the end of the file; no moov box follows it.
        if (size < 8) return false;
        if (std::memcmp(header + 4, "moov", 4) != 0) {
            at += size;
            continue;
        }
        // The size comes from the file, so it is capped at 64 MiB before memory is allocated for
        // it.
        if (size > (64u << 20)) return false;
        std::vector<uint8_t> moov(static_cast<size_t>(size));
        if (fseeko(file.get(), static_cast<off_t>(at), SEEK_SET) != 0 ||
            std::fread(moov.data(), 1, moov.size(), file.get()) != moov.size())
            return false;
        ReadMovieFacts(moov.data(), moov.size(), facts);
        return true;
    }
    return false;
}

// Returns 0 both when the file cannot be read and when its moov box gives no time scale.
uint32_t ReadMovieTimeScale(const std::string& path) {
    Mp4MovieFacts facts;
    return ReadMovieFacts(path, &facts) ? facts.nTimeScale : 0;
}

}  // namespace v7::media
