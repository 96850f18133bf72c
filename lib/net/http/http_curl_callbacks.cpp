// libcurl callbacks shared by the requests, the downloads and the uploads.

#include <cctype>
#include <cstring>
#include <new>
#include <stdexcept>

#include "net/http/http_curl.h"
#include "platform/core/log.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True when `line` begins with `name` (which ends in a colon) in any letter
// case; `pos` is then the first character after the blanks that follow it.
// HTTP/2 replies come with lower-case names, HTTP/1 ones in any case.
bool HeaderNameIs(const char* line, size_t length, const char* name, size_t& pos) {
    const size_t nameLength = std::strlen(name);
    if (length < nameLength) return false;
    for (size_t i = 0; i < nameLength; ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    }
    pos = nameLength;
    while (pos < length && IsBlank(line[pos])) ++pos;
    return true;
}

// Reads decimal digits at `pos` into `value`; false when there are none or
// the number does not fit.
bool ReadNumber(const char* line, size_t length, size_t& pos, uint64_t& value) {
    const size_t start = pos;
    value = 0;
    while (pos < length && line[pos] >= '0' && line[pos] <= '9') {
        const uint64_t digit = static_cast<uint64_t>(line[pos] - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
        ++pos;
    }
    return pos > start;
}

enum class RangeTotal { None, Valid, TooLarge };

// "bytes first-last/total": the total, when the line has that form. A total
// that does not fit a signed 64-bit size is TooLarge.
RangeTotal ParseContentRangeTotal(const char* line, size_t length, size_t pos, uint64_t& total) {
    static const char kUnit[] = "bytes";
    for (size_t i = 0; i < sizeof kUnit - 1; ++i, ++pos) {
        if (pos >= length || std::tolower(static_cast<unsigned char>(line[pos])) != kUnit[i]) {
            return RangeTotal::None;
        }
    }
    while (pos < length && IsBlank(line[pos])) ++pos;
    uint64_t ignored = 0;
    if (!ReadNumber(line, length, pos, ignored) || pos >= length || line[pos++] != '-')
        return RangeTotal::None;
    if (!ReadNumber(line, length, pos, ignored) || pos >= length || line[pos++] != '/')
        return RangeTotal::None;
    if (pos >= length || line[pos] < '0' || line[pos] > '9')
        return RangeTotal::None;  // "*": unknown
    if (!ReadNumber(line, length, pos, total) || total > static_cast<uint64_t>(INT64_MAX)) {
        return RangeTotal::TooLarge;
    }
    return RangeTotal::Valid;
}

}  // namespace

size_t WriteToBuffer(char* data, size_t size, size_t count, void* bodyBuffer) {
    auto* buffer = static_cast<BodyBuffer*>(bodyBuffer);
    const size_t bytes = size * count;
    if (bytes > buffer->nLimit || buffer->nLength > buffer->nLimit - bytes) {
        // A server chooses the size of its reply; what is kept in memory may
        // not grow past the limit, whatever it sends.
        buffer->bTooLarge = true;
        return 0;
    }
    try {
        // std::string keeps the zero byte after the last body byte.
        buffer->strData.append(data, bytes);
    } catch (const std::bad_alloc&) {
        V7_LOG_ERROR("http", "no memory for a reply of %zu bytes", buffer->nLength + bytes);
        // Returning less than was handed over makes libcurl fail the transfer
        // (CURLE_WRITE_ERROR) instead of going on with bytes missing.
        buffer->bFailed = true;
        return 0;
    } catch (const std::length_error&) {
        V7_LOG_ERROR("http", "a reply of %zu bytes is longer than a string holds",
                     buffer->nLength + bytes);
        buffer->bFailed = true;
        return 0;
    }
    buffer->nLength += bytes;
    return bytes;
}

size_t ReadHeaderInfo(char* data, size_t size, size_t count, void* headerInfo) {
    auto* info = static_cast<HeaderInfo*>(headerInfo);
    const size_t length = size * count;
    size_t pos = 0;
    if (HeaderNameIs(data, length, "content-range:", pos)) {
        uint64_t total = 0;
        switch (ParseContentRangeTotal(data, length, pos, total)) {
            case RangeTotal::Valid:
                info->nTotalLength = total;
                break;
            case RangeTotal::TooLarge:
                info->nTotalLength = 0;
                info->bBadTotal = true;
                break;
            case RangeTotal::None:
                break;
        }
    } else if (HeaderNameIs(data, length, "last-modified:", pos)) {
        size_t end = pos;
        while (end < length && data[end] != '\r' && data[end] != '\n' && end - pos < 511) ++end;
        if (end > pos) info->strLastModified.assign(data + pos, end - pos);
    } else if (HeaderNameIs(data, length, "etag:", pos)) {
        size_t end = pos;
        while (end < length && data[end] != '\r' && data[end] != '\n' && end - pos < 511) ++end;
        while (end > pos && IsBlank(data[end - 1])) --end;
        if (end > pos) info->strETag.assign(data + pos, end - pos);
    }
    return length;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

int ForwardDownloadProgress(void* forward, double dlTotal, double dlNow, double, double) {
    const auto* record = static_cast<const ProgressForward*>(forward);
    if (record == nullptr) return 0;
    if (record->pOwner != nullptr && record->pOwner->AbortRequested()) return 1;
    if (record->fnProgress == nullptr) return 0;
    const double base = static_cast<double>(record->nBaseOffset);
    return record->fnProgress(dlTotal + base, dlNow + base);
}

int ForwardUploadProgress(void* forward, double, double, double ulTotal, double ulNow) {
    const auto* record = static_cast<const ProgressForward*>(forward);
    if (record == nullptr) return 0;
    if (record->pOwner != nullptr && record->pOwner->AbortRequested()) return 1;
    if (record->fnProgress == nullptr) return 0;
    const double base = static_cast<double>(record->nBaseOffset);
    return record->fnProgress(ulTotal + base, ulNow + base);
}

int ForwardDownloadXferInfo(void* forward, int64_t dlTotal, int64_t dlNow, int64_t ulTotal,
                            int64_t ulNow) {
    return ForwardDownloadProgress(forward, static_cast<double>(dlTotal),
                                   static_cast<double>(dlNow), static_cast<double>(ulTotal),
                                   static_cast<double>(ulNow));
}

int ForwardUploadXferInfo(void* forward, int64_t dlTotal, int64_t dlNow, int64_t ulTotal,
                          int64_t ulNow) {
    return ForwardUploadProgress(forward, static_cast<double>(dlTotal), static_cast<double>(dlNow),
                                 static_cast<double>(ulTotal), static_cast<double>(ulNow));
}
