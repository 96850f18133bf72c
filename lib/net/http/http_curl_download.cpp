// Downloads of one URL into a local file or a caller's writer: resume from the
// file's size, explicit byte ranges, a stall limit in place of a total time
// limit, progress forwarding, and the caller's stop flag that forbids further
// attempts once data has been delivered.

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "net/http/download_reply.h"
#include "net/http/http_curl.h"
#include "platform/files/no_inherit_file.h"

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool IsFileUrl(const std::string& url) {
    static const char kFile[] = "file://";
    if (url.size() < sizeof(kFile) - 1) return false;
    for (size_t i = 0; i + 1 < sizeof(kFile); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kFile[i]) return false;
    }
    return true;
}

// The body sink for a local file. It looks at the status of the reply before
// the first byte is stored: only a 200 or 206 reply (or the answer of a local
// file, which has no status) reaches the file, so an error page, a redirect's
// body or a refused range never becomes part of the download. Write failures
// (a full disk) end the transfer.
struct FileSink {
    std::FILE* file = nullptr;
    CURL* curl = nullptr;
    bool bFileUrl = false;
    bool bChecked = false;
    bool bAccepted = false;
    bool bWriteFailed = false;
};

bool IsAcceptedBodyStatus(long code, bool fileUrl) {
    return code == 200 || code == 206 || (fileUrl && code == 0);
}

size_t WriteCheckedToFile(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<FileSink*>(context);
    const size_t bytes = size * count;
    if (!sink->bChecked) {
        long code = -1;
        if (curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) code = -1;
        sink->bAccepted = IsAcceptedBodyStatus(code, sink->bFileUrl);
        sink->bChecked = true;
    }
    if (!sink->bAccepted) return bytes;  // read and dropped
    if (bytes == 0) return 0;
    if (std::fwrite(data, 1, bytes, sink->file) != bytes) {
        sink->bWriteFailed = true;
        return 0;
    }
    return bytes;
}

// A Content-Range value: "bytes first-last/total", "bytes first-last/*" or
// "bytes */total". Numbers are plain digits; a total above 2^63-1 makes the
// whole line unusable (it is never read as an unknown total).
struct ContentRange {
    bool bUnsatisfied = false;  // "*/total"
    uint64_t nFirst = 0;
    uint64_t nLast = 0;
    int64_t nTotal = -1;  // -1 for "*"
};

bool ReadDigits(const std::string& text, size_t& pos, uint64_t& value) {
    const size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        const uint64_t digit = static_cast<uint64_t>(text[pos] - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
        ++pos;
    }
    return pos > start;
}

bool ReadTotal(const std::string& text, size_t& pos, int64_t& total) {
    uint64_t value = 0;
    if (!ReadDigits(text, pos, value) || value > static_cast<uint64_t>(INT64_MAX)) return false;
    total = static_cast<int64_t>(value);
    return true;
}

bool ParseContentRange(const std::string& line, size_t pos, ContentRange& range) {
    auto skipBlanks = [&] {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    };
    skipBlanks();
    static const char kUnit[] = "bytes";
    for (size_t i = 0; i + 1 < sizeof(kUnit); ++i, ++pos) {
        if (pos >= line.size() || std::tolower(static_cast<unsigned char>(line[pos])) != kUnit[i])
            return false;
    }
    skipBlanks();
    if (pos < line.size() && line[pos] == '*') {
        ++pos;
        if (pos >= line.size() || line[pos++] != '/') return false;
        range.bUnsatisfied = true;
        return ReadTotal(line, pos, range.nTotal);
    }
    if (!ReadDigits(line, pos, range.nFirst) || pos >= line.size() || line[pos++] != '-')
        return false;
    if (!ReadDigits(line, pos, range.nLast) || pos >= line.size() || line[pos++] != '/')
        return false;
    if (pos < line.size() && line[pos] == '*') {
        range.nTotal = -1;
        return true;
    }
    return ReadTotal(line, pos, range.nTotal);
}

thread_local const DownloadReplyInfo* t_currentReply = nullptr;

// Makes the reply visible to writers for the duration of one transfer.
class CurrentReplyScope {
public:
    explicit CurrentReplyScope(const DownloadReplyInfo* reply) : m_previous(t_currentReply) {
        t_currentReply = reply;
    }
    ~CurrentReplyScope() { t_currentReply = m_previous; }
    CurrentReplyScope(const CurrentReplyScope&) = delete;
    CurrentReplyScope& operator=(const CurrentReplyScope&) = delete;

private:
    const DownloadReplyInfo* m_previous;
};

bool RegularFileSize(const std::string& path, uint64_t& size, bool& exists) {
    struct stat st {};
    exists = false;
    size = 0;
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
    if (!S_ISREG(st.st_mode)) return true;
    exists = true;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

void RemoveFile(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());  // a failure to delete is ignored
}

}  // namespace

const DownloadReplyInfo* CurrentDownloadReply() { return t_currentReply; }

size_t ReadDownloadReplyHeader(char* data, size_t size, size_t count, void* context) {
    auto* info = static_cast<DownloadReplyInfo*>(context);
    const size_t bytes = size * count;
    const std::string line(data, bytes);
    auto startsWithNoCase = [&line](const char* prefix) {
        const size_t length = std::strlen(prefix);
        if (line.size() < length) return false;
        for (size_t i = 0; i < length; ++i) {
            if (std::tolower(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
        }
        return true;
    };
    if (startsWithNoCase("http/")) {
        *info = DownloadReplyInfo();
        const size_t blank = line.find(' ');
        if (blank != std::string::npos)
            info->nStatus = std::strtol(line.c_str() + blank + 1, nullptr, 10);
        return bytes;
    }
    // A header value without the line end and the blanks around it, at most
    // 511 characters (a server chooses how long its lines are).
    auto valueAfter = [&line](size_t pos) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        size_t end = pos;
        while (end < line.size() && line[end] != '\r' && line[end] != '\n' && end - pos < 511)
            ++end;
        while (end > pos && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
        return line.substr(pos, end - pos);
    };
    if (startsWithNoCase("etag:")) {
        info->strETag = valueAfter(5);
        return bytes;
    }
    if (startsWithNoCase("last-modified:")) {
        info->strLastModified = valueAfter(14);
        return bytes;
    }
    static const char kName[] = "content-range:";
    if (!startsWithNoCase(kName)) return bytes;
    ContentRange range;
    if (!ParseContentRange(line, sizeof(kName) - 1, range)) return bytes;
    if (range.bUnsatisfied) {
        info->nUnsatisfiedTotal = range.nTotal;
    } else {
        info->bHasRange = range.nFirst <= range.nLast;
        info->nFirst = range.nFirst;
        info->nLast = range.nLast;
        info->nTotal = range.nTotal;
    }
    return bytes;
}

bool HttpCurl::DownloadFile(const std::string& url, const std::string& localPath, bool resume,
                            int& status, std::string& error, int timeout,
                            TransferProgressFn progress, const std::string& proxy,
                            const std::string& proxyUserPwd) {
    static const char kNoFurtherAttempt = 1;
    return DownloadEx(url, localPath, resume, status, error, timeout, progress, proxy, proxyUserPwd,
                      m_nProxyType, nullptr, nullptr, nullptr, std::string(), 0,
                      &kNoFurtherAttempt);
}

bool HttpCurl::DownloadEx(const std::string& url, const std::string& localPath, bool resume,
                          int& status, std::string& error, int timeout, TransferProgressFn progress,
                          const std::string& proxy, const std::string& proxyUserPwd, long proxyType,
                          const std::vector<std::string>* headers, CurlWriteFn writer,
                          void* writerData, const std::string& range, int bufferSize,
                          const char* stopFlag) {
    DownloadOptions options;
    options.strUrl = url;
    options.strLocalPath = localPath;
    options.bResume = resume;
    options.nTimeout = timeout;
    options.fnProgress = progress;
    options.strProxy = proxy;
    options.strProxyUserPwd = proxyUserPwd;
    options.nProxyType = proxyType;
    options.pHeaders = headers;
    options.fnWriter = writer;
    options.pWriterData = writerData;
    options.strRange = range;
    options.nBufferSize = bufferSize;
    options.pStopFlag = stopFlag;
    return Download(options, status, error);
}

bool HttpCurl::Download(const DownloadOptions& options, int& status, std::string& error) {
    // A proxy script's answer shortens it for this transfer and every attempt made from it.
    int timeout = options.nTimeout;
    const bool useWriter = options.fnWriter != nullptr && options.pWriterData != nullptr;
    if (options.strUrl.empty() || (options.strLocalPath.empty() && !useWriter)) {
        error = "URL or local path is empty";
        return false;
    }
    std::string checkedUrl;
    std::string workingUrl;
    if (!PrepareUrl(options.strUrl, "URL protocol is error", checkedUrl, workingUrl, error))
        return false;
    const bool fileUrl = IsFileUrl(checkedUrl);
    const bool fileSink = !useWriter;

    // Without a writer the body goes to the local file: continued from its size
    // with resume, started afresh without.
    uint64_t resumeOffset = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, &std::fclose);
    if (fileSink) {
        uint64_t existingSize = 0;
        bool exists = false;
        if (RegularFileSize(options.strLocalPath, existingSize, exists) && exists) {
            if (options.bResume) {
                resumeOffset = existingSize;
            } else {
                RemoveFile(options.strLocalPath);
            }
        }
        file.reset(v7::platform::OpenFileNoInherit(options.strLocalPath.c_str(), "ab+"));
        if (!file) {
            error = "Local file cannot be created";
            return false;
        }
    }

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        file.reset();
        if (fileSink && resumeOffset == 0) RemoveFile(options.strLocalPath);
        error += "Download is failed:";
        error += curl_easy_strerror(CURLE_OUT_OF_MEMORY);
        return false;
    }
    CURL* handle = curl.get();
    ApplyTransferBasics(handle, workingUrl);
    AttachConnections(handle);
    ProgressForward forward;
    forward.fnProgress = options.fnProgress;
    forward.nBaseOffset = resumeOffset;
    ApplyTransferLimits(handle, timeout, forward);
    // The download's own time-out is its stall time as well.
    if (timeout > 0) curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeout));
    curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeOffset));

    FileSink sink;
    if (useWriter) {
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, options.fnWriter);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, options.pWriterData);
    } else {
        sink.file = file.get();
        sink.curl = handle;
        sink.bFileUrl = fileUrl;
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteCheckedToFile);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    }
    DownloadReplyInfo rangeReply;
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &ReadDownloadReplyHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &rangeReply);
    if (!options.strRange.empty())
        curl_easy_setopt(handle, CURLOPT_RANGE, options.strRange.c_str());
    if (options.nBufferSize > 0) {
        curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(options.nBufferSize));
    }

    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    if (options.pHeaders != nullptr) {
        for (const std::string& line : *options.pHeaders) {
            curl_slist* grown = curl_slist_append(headerList.get(), line.c_str());
            if (grown == nullptr) break;
            headerList.release();
            headerList.reset(grown);
        }
        if (headerList) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    }

    ProxyChoice choice =
        ApplyProxyChoice(handle, checkedUrl, options.strProxy, options.strProxyUserPwd,
                         options.nProxyType, timeout, error);
    if (choice.nConnectTimeout != timeout) {
        // A script answer is in use: its shorter limit holds for the stall time
        // of this transfer too, and for every attempt made from it.
        timeout = choice.nConnectTimeout;
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, EffectiveConnectTimeout(timeout));
    }
    const std::string& credentials =
        choice.strCredentials.empty() ? options.strProxyUserPwd : choice.strCredentials;

    CURLcode result = CURLE_OK;
    {
        CurrentReplyScope replyScope(&rangeReply);
        result = curl_easy_perform(handle);
    }

    // Every byte must be on the disk before the outcome counts.
    bool localWriteFailed = sink.bWriteFailed;
    if (fileSink) {
        std::FILE* raw = file.release();
        if (std::fflush(raw) != 0) localWriteFailed = true;
        if (std::fclose(raw) != 0) localWriteFailed = true;
    }
    if (localWriteFailed && result == CURLE_OK) result = CURLE_WRITE_ERROR;

    const bool noFurtherAttempt =
        (options.pStopFlag != nullptr && *options.pStopFlag != 0) || AbortRequested();
    auto removeLocal = [&]() {
        if (fileSink) RemoveFile(options.strLocalPath);
    };
    auto attemptWith = [&](const std::string& attemptUrl, const std::string& attemptProxy,
                           const std::string& attemptCredentials, long attemptType) {
        DownloadOptions attempt = options;
        attempt.strUrl = attemptUrl;
        attempt.nTimeout = timeout;
        attempt.strProxy = attemptProxy;
        attempt.strProxyUserPwd = attemptCredentials;
        attempt.nProxyType = attemptType;
        return Download(attempt, status, error);
    };
    auto proxyAttempt = [&](const std::string& attemptProxy, const std::string& attemptCredentials,
                            long attemptType) {
        return attemptWith(checkedUrl, attemptProxy, attemptCredentials, attemptType);
    };
    auto urlAttempt = [&](const std::string& attemptUrl) {
        return attemptWith(attemptUrl, options.strProxy, credentials, m_nProxyType);
    };

    // libcurl refuses a resume that the server answers without the range; when
    // that answer is a 416 it is the "already complete" reply handled below.
    bool completed = result == CURLE_OK;
    if (result == CURLE_RANGE_ERROR && resumeOffset > 0) {
        long code = -1;
        if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code == 416)
            completed = true;
    }

    if (completed) {
        int readResult = CURLE_OK;
        int code = ReadStatus(handle, readResult);
        if ((code == 206 || code == 416) && (options.bResume || !options.strRange.empty())) {
            // A 416 to a resume says the file is complete, but only when the
            // server's size is the local one: a local file longer than the
            // remote one is not a finished download.
            const bool wholeFileAlreadyThere =
                code != 416 || !options.strRange.empty() ||
                (resumeOffset > 0 &&
                 (rangeReply.nUnsatisfiedTotal < 0 ||
                  static_cast<uint64_t>(rangeReply.nUnsatisfiedTotal) == resumeOffset));
            if (wholeFileAlreadyThere) {
                code = 200;
                if (options.fnProgress != nullptr) {
                    options.fnProgress(static_cast<double>(resumeOffset),
                                       static_cast<double>(resumeOffset));
                }
            }
        }
        const bool accepted = code == 200 || code == 206 || (fileUrl && code == 0);

        if (noFurtherAttempt) {
            status = code;
            if (fileSink && !accepted) {
                removeLocal();
                return false;
            }
            return true;
        }
        if (accepted) {
            status = code;
            return true;
        }
        if (code == 302) {
            status = code;
            std::string target;
            switch (CheckRedirect(handle, workingUrl, checkedUrl, target, error)) {
                case RedirectStep::Follow:
                    return FollowRedirect(target, urlAttempt);
                case RedirectStep::Unreadable:
                    // Nothing of the reply reached the file: a local file is not a
                    // finished download.
                    if (fileSink) {
                        removeLocal();
                        return false;
                    }
                    return true;
                default:
                    removeLocal();
                    return false;
            }
        }
        if (code == 403) {
            status = code;
            if (TrySchemeFallbacks(checkedUrl, urlAttempt)) return true;
            status = 403;
            if (fileSink) {
                removeLocal();
                return false;
            }
            return true;
        }
        if (TryProxyFallbacks(choice, options.strProxy, m_nProxyType, proxyAttempt)) return true;
        if (code == -1) {
            error += "Download is failed:";
            error += curl_easy_strerror(static_cast<CURLcode>(readResult));
        }
        removeLocal();
        status = code;
        return false;
    }

    // The transfer itself failed. A body refused by the writer or a local write
    // failure is not the network's fault: no other route would help.
    if (!noFurtherAttempt && result != CURLE_WRITE_ERROR) {
        if ((result == CURLE_OPERATION_TIMEDOUT || result == CURLE_COULDNT_CONNECT) &&
            TryProxyFallbacks(choice, options.strProxy, m_nProxyType, proxyAttempt)) {
            return true;
        }
        if (TrySchemeFallbacks(checkedUrl, urlAttempt)) return true;
    }
    error += "Download is failed:";
    error += result == CURLE_ABORTED_BY_CALLBACK && AbortRequested() ? kStoppedText
                                                                     : curl_easy_strerror(result);
    removeLocal();
    status = 404;
    return false;
}
