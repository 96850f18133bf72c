#include "conference_engine/recording_repair.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "media/mp4/mp4_file_reader.h"
#include "platform/files/atomic_file.h"

namespace conference_engine {

namespace {

// Top-level boxes looked at before the media data; the recorder writes two.
constexpr int kMaxBoxesBeforeMedia = 64;
constexpr size_t kCopyBlock = size_t{1} << 20;

// What the client leaves in a recording folder beside the recorder's files.
constexpr char kTraceName[] = "tmp.ini";

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBigEndian32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void PutBigEndian64(uint8_t* p, uint64_t value) {
    PutBigEndian32(p, static_cast<uint32_t>(value >> 32));
    PutBigEndian32(p + 4, static_cast<uint32_t>(value));
}

// A regular file of the folder, opened without following a link; its size in `size`.
int OpenRegular(const std::string& path, uint64_t* size) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    *size = static_cast<uint64_t>(info.st_size);
    return fd.release();
}

bool ReadAllAt(int fd, void* buffer, size_t size, uint64_t offset) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool CopyRange(int from, int to, uint64_t offset, uint64_t length, std::vector<uint8_t>& buffer) {
    while (length > 0) {
        const size_t step = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
        if (!ReadAllAt(from, buffer.data(), step, offset) || !WriteAll(to, buffer.data(), step))
            return false;
        offset += step;
        length -= step;
    }
    return true;
}

// The recording's ".rev" in the folder: the first in name order of at most
// kMaxRepairFolderEntries entries. Empty when there is none.
std::string FindRevision(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) return std::string();
    std::vector<std::string> found;
    size_t entries = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (++entries > kMaxRepairFolderEntries) break;
        const std::string name = entry->d_name;
        if (name.size() > 4 && EndsWith(name, ".rev")) found.push_back(name);
    }
    if (found.empty()) return std::string();
    return *std::min_element(found.begin(), found.end());
}

// Where the media data begin: the offset of the "mdat" box and its header's
// length, and the box just before it (for the room a 64-bit size needs).
struct MediaBox {
    uint64_t offset = 0;
    uint64_t header = 0;
    uint64_t previousOffset = 0;
    uint64_t previousSize = 0;
    bool previousFree = false;
};

bool FindMediaBox(int fd, uint64_t fileSize, MediaBox* media, std::string* why) {
    uint64_t at = 0;
    for (int box = 0; box < kMaxBoxesBeforeMedia; ++box) {
        uint8_t header[16] = {};
        if (fileSize < 8 || at > fileSize - 8 || !ReadAllAt(fd, header, 8, at)) break;
        uint64_t size = BigEndian32(header);
        uint64_t headerSize = 8;
        if (size == 1) {
            if (at > fileSize - 16 || !ReadAllAt(fd, header + 8, 8, at + 8)) break;
            size = uint64_t(BigEndian32(header + 8)) << 32 | BigEndian32(header + 12);
            headerSize = 16;
        }
        if (std::memcmp(header + 4, "mdat", 4) == 0) {
            media->offset = at;
            media->header = headerSize;
            return true;
        }
        // Only the media data may run to the end of the file.
        if (size < headerSize || size > fileSize - at) break;
        media->previousOffset = at;
        media->previousSize = size;
        media->previousFree = std::memcmp(header + 4, "free", 4) == 0;
        at += size;
    }
    *why = "the media file has no media data";
    return false;
}

// The index the ".rev" names, read whole: a "moov" box of at most
// kMaxRepairIndexBytes. The name must be one of the recording's two copies in
// the folder itself.
bool ReadIndex(const std::string& folder, const std::string& base, std::vector<uint8_t>* moov,
               std::string* why) {
    const std::string revPath = folder + "/" + base + ".rev";
    uint64_t revSize = 0;
    Fd rev(OpenRegular(revPath, &revSize));
    if (rev.get() < 0 || revSize == 0 || revSize > 4096) {
        *why = "no readable " + base + ".rev";
        return false;
    }
    std::string named(static_cast<size_t>(revSize), '\0');
    if (!ReadAllAt(rev.get(), named.data(), named.size(), 0)) {
        *why = "no readable " + base + ".rev";
        return false;
    }
    const size_t slash = named.rfind('/');
    const std::string name = slash == std::string::npos ? named : named.substr(slash + 1);
    if (name != base + ".tmp1" && name != base + ".tmp2") {
        *why = base + ".rev names no index copy of the recording";
        return false;
    }
    uint64_t size = 0;
    Fd copy(OpenRegular(folder + "/" + name, &size));
    uint8_t header[8] = {};
    if (copy.get() < 0 || size < 8 || !ReadAllAt(copy.get(), header, 8, 0) ||
        std::memcmp(header + 4, "moov", 4) != 0) {
        *why = name + " holds no index";
        return false;
    }
    const uint32_t boxSize = BigEndian32(header);
    if (boxSize < 8 || boxSize > size || boxSize > kMaxRepairIndexBytes) {
        *why = name + " holds no whole index";
        return false;
    }
    moov->resize(boxSize);
    if (!ReadAllAt(copy.get(), moov->data(), moov->size(), 0)) {
        *why = name + " cannot be read";
        return false;
    }
    return true;
}

// Every sample of the joined movie lies in its media data; their count in `samples`.
bool SamplesInsideMedia(const std::string& path, uint64_t begin, uint64_t end, uint64_t* samples,
                        std::string* why) {
    v7::media::Mp4FileReader reader;
    std::string error;
    if (!reader.Open(path, &error)) {
        *why = "the joined movie does not open: " + error;
        return false;
    }
    *samples = 0;
    for (int track = 0; track < reader.TrackCount(); ++track) {
        const uint32_t count = reader.Track(track)->nSampleCount;
        for (uint32_t id = 1; id <= count; ++id) {
            v7::media::Mp4SampleInfo info;
            if (!reader.GetSampleInfo(track, id, &info) || info.nPosition < 0 ||
                static_cast<uint64_t>(info.nPosition) < begin || info.nSize > end ||
                static_cast<uint64_t>(info.nPosition) > end - info.nSize) {
                *why = "the index names data outside the media file";
                return false;
            }
        }
        *samples += count;
    }
    if (*samples == 0) {
        *why = "the index holds no sample";
        return false;
    }
    return true;
}

void RemoveIfThere(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace

RepairOutcome RepairRecordingFolder(const std::string& folder, const std::string& output) {
    RepairOutcome outcome;
    struct stat info {};
    if (folder.empty() || output.empty() || ::lstat(folder.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        outcome.why = "no recording folder";
        return outcome;
    }
    if (::lstat(output.c_str(), &info) == 0 || errno != ENOENT) {
        outcome.why = "something is at the output path already";
        return outcome;
    }
    const std::string rev = FindRevision(folder);
    if (rev.empty()) {
        outcome.why = "no .rev in the folder";
        return outcome;
    }
    const std::string base = rev.substr(0, rev.size() - 4);
    std::vector<uint8_t> moov;
    if (!ReadIndex(folder, base, &moov, &outcome.why)) return outcome;

    uint64_t mediaSize = 0;
    Fd media(OpenRegular(folder + "/" + base + ".mp4", &mediaSize));
    if (media.get() < 0) {
        outcome.why = "no media file " + base + ".mp4";
        return outcome;
    }
    MediaBox box;
    if (!FindMediaBox(media.get(), mediaSize, &box, &outcome.why)) return outcome;

    // The media data run to the end of the file; their box says so in 32 bits, or
    // in 64 bits over the 8-byte "free" box the muxer keeps before it for that.
    const uint64_t mediaLength = mediaSize - box.offset;
    uint64_t headerAt = box.offset;
    std::vector<uint8_t> header;
    if (box.header == 16) {
        header.resize(16);
        PutBigEndian32(header.data(), 1);
        std::memcpy(header.data() + 4, "mdat", 4);
        PutBigEndian64(header.data() + 8, mediaLength);
    } else if (mediaLength <= std::numeric_limits<uint32_t>::max()) {
        header.resize(8);
        PutBigEndian32(header.data(), static_cast<uint32_t>(mediaLength));
        std::memcpy(header.data() + 4, "mdat", 4);
    } else if (box.previousFree && box.previousSize == 8 && box.previousOffset + 8 == box.offset) {
        headerAt = box.previousOffset;
        header.resize(16);
        PutBigEndian32(header.data(), 1);
        std::memcpy(header.data() + 4, "mdat", 4);
        PutBigEndian64(header.data() + 8, mediaLength + 8);
    } else {
        outcome.why = "the media data are too long for their box";
        return outcome;
    }

    // The movie is made under a name of its own beside the output and takes the
    // output's name only when it is whole and checked.
    v7::platform::CAtomicFile out;
    if (!out.Create(output + ".XXXXXX")) {
        outcome.why = "the output cannot be written";
        return outcome;
    }
    std::vector<uint8_t> buffer(kCopyBlock);
    const uint64_t payload = box.offset + box.header;
    const bool written = CopyRange(media.get(), out.Fd(), 0, headerAt, buffer) &&
                         WriteAll(out.Fd(), header.data(), header.size()) &&
                         CopyRange(media.get(), out.Fd(), payload, mediaSize - payload, buffer) &&
                         WriteAll(out.Fd(), moov.data(), moov.size()) && out.Flush(true) &&
                         out.Close();
    if (!written) {
        outcome.why = "the output cannot be written";
        return outcome;
    }
    if (!SamplesInsideMedia(out.TemporaryPath(), payload, mediaSize, &outcome.samples,
                            &outcome.why)) {
        return outcome;
    }
    // Never replaces a file that appeared at the output meanwhile.
    if (!out.PlaceNew(output)) {
        outcome.why = "the output cannot be written";
        return outcome;
    }

    // With the client's trace gone, no later repair takes the folder again.
    UseUpRecordingFolder(folder, base);
    outcome.repaired = true;
    return outcome;
}

void UseUpRecordingFolder(const std::string& folder, const std::string& base) {
    if (folder.empty()) return;
    if (!base.empty()) {
        for (const char* end : {".mp4", ".rev", ".tmp1", ".tmp2"})
            RemoveIfThere(folder + "/" + base + end);
    }
    RemoveIfThere(folder + "/" + kTraceName);
    // Only an empty folder goes: whatever else is in it stays where it is.
    ::rmdir(folder.c_str());
}

}  // namespace conference_engine
