#pragma once
// What the reply of the download that is running on this thread said about
// itself: its status and its Content-Range. A writer handed to
// HttpCurl::DownloadEx reads it to decide whether the body it receives is the
// one it asked for.

#include <cstddef>
#include <cstdint>
#include <string>

struct DownloadReplyInfo {
    long nStatus = -1;       // of the last status line seen
    bool bHasRange = false;  // "Content-Range: bytes first-last/total"
    uint64_t nFirst = 0;
    uint64_t nLast = 0;
    int64_t nTotal = -1;             // -1 when the server gives "*"
    int64_t nUnsatisfiedTotal = -1;  // "Content-Range: bytes */total" (a 416 reply)
    // The version of the file the reply is of, as the server wrote it; empty
    // when it gave none.
    std::string strETag;
    std::string strLastModified;
};

// The reply of the transfer that HttpCurl::DownloadEx is running on the
// calling thread; null outside such a transfer's callbacks.
const DownloadReplyInfo* CurrentDownloadReply();

// libcurl's header callback of the downloads: one header line into the
// DownloadReplyInfo at `replyInfo`: the status line, Content-Range, ETag and
// Last-Modified, names in any letter case. A new status line (an interim
// reply, a proxy's answer, a redirect) starts afresh.
size_t ReadDownloadReplyHeader(char* data, size_t size, size_t count, void* replyInfo);
