// State and data files of segmented downloads.

#include "net/download/download_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "platform/files/no_inherit_file.h"

namespace {

constexpr uint64_t kMinSegment = 1048576;  // 1 MiB
constexpr size_t kMaxStateFile = 4 << 20;  // far above any real state file
constexpr size_t kMaxSegments = 100000;
// The version of the server's file travels beside the state file's text, so
// that the text stays as other readers know it: its time in seconds, then,
// when the server gave a strong ETag, a space and the ETag. Older state files
// hold the time alone. File systems without extended attributes simply do
// without the check.
constexpr char kTimeAttribute[] = "user.v7.last_modified";
constexpr size_t kMaxAttribute = 1024;

std::string FormatVersion(int64_t lastModified, const std::string& etag) {
    std::string text = std::to_string(lastModified);
    if (!etag.empty()) text += ' ' + etag;
    return text;
}

// Whether the version recorded with a state file is the one the server has
// now. Each part is compared when both sides know it; a recorded ETag that
// the server no longer gives does not match.
bool SameVersion(const std::string& stored, int64_t lastModified, const std::string& etag) {
    const size_t space = stored.find(' ');
    const std::string storedTime = stored.substr(0, space);
    const std::string storedTag =
        space == std::string::npos ? std::string() : stored.substr(space + 1);
    if (storedTime != "-1" && lastModified >= 0 && storedTime != std::to_string(lastModified))
        return false;
    if (!storedTag.empty() && storedTag != etag) return false;
    return true;
}

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

FilePtr Open(const std::string& path, const char* mode) {
    return FilePtr(v7::platform::OpenFileNoInherit(path.c_str(), mode), &std::fclose);
}

// Closes and reports whether everything written reached the file.
bool CloseChecked(FilePtr& file) {
    std::FILE* raw = file.release();
    const bool flushed = std::fflush(raw) == 0 && !std::ferror(raw);
    return std::fclose(raw) == 0 && flushed;
}

bool ParseNumber(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    if (text.size() > 1 && text[0] == '0') return false;  // never written so
    uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (result > (UINT64_MAX - digit) / 10) return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

}  // namespace

std::vector<DownloadSegment> PlanDownloadSegments(uint64_t size, int limit) {
    uint64_t n = limit > 0 ? static_cast<uint64_t>(limit) : 1;
    uint64_t part = size / n;
    while (part < kMinSegment && n > 1) {
        --n;
        part = size / n;
    }
    std::vector<DownloadSegment> segments(n);
    for (uint64_t i = 0; i < n; ++i) {
        segments[i].nIndex = static_cast<int>(i);
        segments[i].nPosition = part * i;
        segments[i].nEnd = i + 1 == n ? size : part * (i + 1);
    }
    return segments;
}

std::string FormatDownloadState(const std::string& url, uint64_t size, uint64_t bytesDone,
                                const std::vector<DownloadSegment>& segments) {
    std::string text = url;
    text += '\n';
    text += std::to_string(size) + '\n';
    text += std::to_string(bytesDone) + '\n';
    text += std::to_string(segments.size()) + '\n';
    for (const DownloadSegment& segment : segments) {
        text += std::to_string(segment.nPosition) + '-' + std::to_string(segment.nEnd) + '\n';
    }
    return text;
}

bool ParseDownloadState(const std::string& text, const std::string& url, uint64_t size,
                        int segmentLimit, uint64_t& bytesDone,
                        std::vector<DownloadSegment>& segments) {
    if (text.empty() || text.back() != '\n') return false;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 4 || lines[0] != url) return false;
    uint64_t storedSize = 0, done = 0, count = 0;
    if (!ParseNumber(lines[1], storedSize) || !ParseNumber(lines[2], done) ||
        !ParseNumber(lines[3], count)) {
        return false;
    }
    const uint64_t limit = segmentLimit > 0 ? static_cast<uint64_t>(segmentLimit) : 1;
    if (storedSize != size || done > size || count == 0 || count > kMaxSegments || count > limit ||
        lines.size() != 4 + count) {
        return false;
    }
    std::vector<DownloadSegment> loaded(count);
    for (uint64_t i = 0; i < count; ++i) {
        const std::string& line = lines[4 + i];
        const size_t dash = line.find('-');
        if (dash == std::string::npos) return false;
        uint64_t position = 0, end = 0;
        if (!ParseNumber(line.substr(0, dash), position) ||
            !ParseNumber(line.substr(dash + 1), end))
            return false;
        if (position > end || end > size) return false;
        loaded[i].nIndex = static_cast<int>(i);
        loaded[i].nPosition = position;
        loaded[i].nEnd = end;
    }
    // The ranges still to fetch may not overlap: two segments writing the same
    // bytes means the file was not written by us.
    std::vector<const DownloadSegment*> order;
    for (const DownloadSegment& segment : loaded) {
        if (segment.nPosition < segment.nEnd) order.push_back(&segment);
    }
    std::sort(order.begin(), order.end(), [](const DownloadSegment* a, const DownloadSegment* b) {
        return a->nPosition < b->nPosition;
    });
    for (size_t i = 1; i < order.size(); ++i) {
        if (order[i]->nPosition < order[i - 1]->nEnd) return false;
    }
    bytesDone = done;
    segments = std::move(loaded);
    return true;
}

bool DownloadTask::SaveState(const CHttpDownload& downloader, const std::string& path) {
    if (segments.empty()) {
        segments = PlanDownloadSegments(nSize, downloader.GetMaxSegments());
        nSegmentCount = static_cast<int>(segments.size());
    }
    const std::string text = FormatDownloadState(strUrl, nSize, nBytesDone, segments);
    // Written beside and then renamed over the old one, so that a process
    // killed in the middle leaves the previous state whole.
    const std::string temporary = path + ".tmp";
    FilePtr file = Open(temporary, "wb+");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    if (nLastModified >= 0 || !strETag.empty()) {
        const std::string version = FormatVersion(nLastModified, strETag);
        if (version.size() < kMaxAttribute) {
            // Without extended attributes the state keeps no version: the next
            // run then resumes without checking the server's file against it.
            (void)fsetxattr(fileno(file.get()), kTimeAttribute, version.data(), version.size(), 0);
        }
    }
    if (!CloseChecked(file) || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool DownloadTask::LoadState(const std::string& path, int segmentLimit) {
    FilePtr file = Open(path, "rb");
    if (!file) return false;
    std::string text;
    char buffer[8192];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
        text.append(buffer, got);
        if (text.size() > kMaxStateFile) return false;
    }
    if (std::ferror(file.get())) return false;
    {
        char stored[kMaxAttribute] = {0};
        const ssize_t length =
            fgetxattr(fileno(file.get()), kTimeAttribute, stored, sizeof(stored) - 1);
        if (length > 0 && !SameVersion(std::string(stored, static_cast<size_t>(length)),
                                       nLastModified, strETag)) {
            return false;  // the server's file changed since this state was written
        }
    }
    uint64_t done = 0;
    std::vector<DownloadSegment> loaded;
    if (!ParseDownloadState(text, strUrl, nSize, segmentLimit, done, loaded)) return false;
    segments = std::move(loaded);
    nSegmentCount = static_cast<int>(segments.size());
    nBytesDone = done;
    return true;
}

bool CreateDataFile(const std::string& path, uint64_t size) {
    // The size comes from the server: a file larger than the free space could
    // never be finished, and filling it would take the disk from everything
    // else on the machine.
    if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
    FilePtr file = Open(path, "wb");
    if (!file) {
        const std::string parent = CHttpDownload::GetParentFolder(path);
        std::error_code ec;
        if (parent == path || std::filesystem::is_directory(parent, ec)) return false;
        std::filesystem::create_directories(parent, ec);
        if (ec) return false;
        file = Open(path, "wb");
        if (!file) return false;
    }
    const int fd = fileno(file.get());
    struct statvfs fs {};
    bool ok = ::fstatvfs(fd, &fs) == 0;
    if (ok) {
        const unsigned long long blockSize = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
        const unsigned long long blocks = static_cast<unsigned long long>(fs.f_bavail);
        const unsigned long long free =
            blockSize != 0 && blocks > std::numeric_limits<unsigned long long>::max() / blockSize
                ? std::numeric_limits<unsigned long long>::max()
                : blocks * blockSize;
        ok = size <= free;
    }
    // Neither way writes anything, so it takes no time whatever the size. The
    // space is reserved where the file system can (the download cannot run
    // out of disk later, and the segments' writes into reserved blocks cost
    // less than into holes); elsewhere the file is sparse until filled.
    ok = ok && (size == 0 || ::fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0 ||
                ::ftruncate(fd, static_cast<off_t>(size)) == 0);
    if (!CloseChecked(file) || !ok) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}
