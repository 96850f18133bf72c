// The uploader's worker: negotiation with the server, the data requests and
// the result of every file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>

#include <curl/curl.h>

#include "net/upload/file_md5.h"
#include "net/upload/http_upload.h"
#include "platform/core/text_encoding.h"
#include "platform/files/volume_serial.h"

namespace {

// Size of a regular file; std::nullopt when it does not exist or is no file.
std::optional<std::uint64_t> RegularFileSize(const std::u16string& path) {
    const std::optional<std::string> narrow = v7::platform::Utf16ToUtf8(path);
    if (!narrow || narrow->empty()) {
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(narrow->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

int ResultOfReplyCode(int code) { return code < 0 ? -code + 8 : code; }

constexpr int kCode(UploadResultCode code) { return static_cast<int>(code); }

}  // namespace

void CHttpUpload::WorkerLoop() {
    for (;;) {
        UploadNextFile();
        std::unique_lock<std::mutex> lock(m_condMutex);
        m_cond.wait_for(lock, std::chrono::milliseconds(m_nPassIntervalMs.load()),
                        [this] { return m_bShutdown || m_bStopRequested; });
        if (m_bShutdown || m_bStopRequested) {
            break;
        }
    }
    m_bWorkerRunning = false;
}

void CHttpUpload::ResetFileState() {
    std::lock_guard<std::recursive_mutex> state(m_stateLock);
    m_dSpeed = 0;
    m_nTotal = 0;
    m_nPosition = 0;
    m_nStartPosition = 0;
    m_nTransferBytes = 0;
    m_nCurrentId = 0;
    m_strProgressId.clear();
    m_strCurrentPath.clear();
    m_strDigest.clear();
    {
        std::lock_guard<std::recursive_mutex> cancel(m_cancelLock);
        m_bCancelCurrent = false;
        // A notice belongs to the file it was asked for.
        m_bCancelNotice = false;
    }
    // The shutdown flag stays: clearing it here could swallow an UnInitUpLoad
    // that came between two files and leave it waiting for ever.
}

void CHttpUpload::UploadNextFile() {
    {
        std::lock_guard<std::recursive_mutex> table(m_tableLock);
        if (m_mapFiles.empty()) {
            return;
        }
    }
    ResetFileState();
    int fileId = 0;
    std::u16string path;
    {
        std::lock_guard<std::recursive_mutex> table(m_tableLock);
        if (m_mapFiles.empty()) {
            return;
        }
        std::lock_guard<std::recursive_mutex> state(m_stateLock);
        m_nCurrentId = fileId = m_mapFiles.begin()->second;
        m_strCurrentPath = path = m_mapFiles.begin()->first;
    }

    // Every end of a file's turn takes the file off the queue and reports once, in that order:
    // a caller that adds the same path again on the result must find it gone, or its new
    // entry would be the one taken off.
    std::string address;
    const auto finish = [&](int code) {
        SendCancelNotice();
        RemoveFile(path);
        ReportResult(fileId, code);
    };
    const auto complete = [&] {
        SendCancelNotice();
        {
            std::lock_guard<std::recursive_mutex> state(m_stateLock);
            m_strResultUrl = address;
        }
        RemoveFile(path);
        ReportResult(fileId, kCode(UploadResultCode::Completed), address, m_nTotal);
    };
    // A cancel that came while a request ran ends the file once it is over.
    const auto finishIfCancelled = [&] {
        if (!m_bCancelCurrent) {
            return false;
        }
        m_bCancelCurrent = false;
        finish(kCode(UploadResultCode::Cancelled));
        return true;
    };

    std::vector<std::string> lines;
    const int built = BuildHeaders(kCommandFileInfo, path, lines);
    if (built != 0) {
        finish(built);
        return;
    }

    const ServerTarget target = CurrentTarget();
    HttpCurl request = NewWorkerRequest();
    std::string reply;
    std::string error;
    int status = 0;
    if (!request.RequestWithHeaders(target.strUploadUrl, reply, status, error, 0, std::string(),
                                    std::string(), &lines)) {
        if (m_bCancelCurrent) {
            m_bCancelCurrent = false;
            finish(kCode(UploadResultCode::Cancelled));
        } else {
            finish(m_bShutdown ? kCode(UploadResultCode::ShutDown)
                               : kCode(UploadResultCode::ConnectFailed));
        }
        return;
    }
    std::string argument;
    int r = ParseReply(reply, argument);
    if (r == ReplyFinished &&
        !MakeResultAddress(target.strScheme, target.strHost, argument, address)) {
        r = ReplyUnrecognised;
    }
    if (r == ReplyFinished) {
        const std::optional<std::uint64_t> size = RegularFileSize(path);
        m_nTotal = m_nPosition = size.value_or(0);
        complete();
        return;
    }
    if (r < 0) {
        // The other negative replies leave the file first in the queue: the
        // next pass of the worker, a second later, negotiates it afresh.
        if (r == ReplyFileOperationNegative) {
            RemoveFile(path);
        }
        ReportResult(fileId, ResultOfReplyCode(r));
        return;
    }
    if (finishIfCancelled()) {
        return;
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_condMutex);
            if (m_cond.wait_for(lock, std::chrono::milliseconds(1),
                                [this] { return m_bShutdown.load(); })) {
                lock.unlock();
                finish(kCode(UploadResultCode::ShutDown));
                return;
            }
        }
        if (r == ReplyFinished) {
            complete();
            return;
        }
        if (r == ReplyContinue) {
            int r2 = SendFileData(path, argument);
            const ServerTarget now = CurrentTarget();
            if (r2 == ReplyFinished &&
                !MakeResultAddress(now.strScheme, now.strHost, argument, address)) {
                r2 = ReplyUnrecognised;
            }
            if (r2 != ReplyFinished) {
                finish(m_bServerMode && m_bCancelCurrent ? kCode(UploadResultCode::Cancelled)
                                                         : ResultOfReplyCode(r2));
                return;
            }
            if (finishIfCancelled()) {
                return;
            }
            r = ReplyFinished;
            continue;
        }
        // A unit-digest request is not answered; say so rather than drop the
        // file without a word. Other codes are 4 or 1000 + n.
        finish((r == ReplyUnitDigest1M || r == ReplyUnitDigest64K)
                   ? kCode(UploadResultCode::UnrecognisedReply)
                   : r + 8);
        return;
    }
}

std::string CHttpUpload::MakeHeaderLine(UploadHeaderKind kind, const std::string& value) const {
    return MakeUploadHeaderLine(kind, value);
}

std::string CHttpUpload::MakeFileNameLine(const std::u16string& fileName) {
    if (m_strSaveType == "0" && m_strVolumeTag.empty()) {
        if (const std::optional<std::uint32_t> serial = v7::platform::ReadSystemVolumeSerial()) {
            m_strVolumeTag = FormatVolumeTag(*serial);
        }
    }
    return MakeHeaderLine(UploadHeaderKind::FileName,
                          MakeFileNameValue(m_strSaveType, fileName, m_strVolumeTag));
}

int CHttpUpload::BuildHeaders(const std::string& command, const std::u16string& path,
                              std::vector<std::string>& lines) {
    const std::optional<std::uint64_t> size = RegularFileSize(path);
    if (!size) {
        return kCode(UploadResultCode::FileMissing);
    }
    if (*size == 0) {
        return kCode(UploadResultCode::FileEmpty);
    }
    const std::u16string fileName = FileNameOfPath(path);
    if (m_strDigest.empty()) {
        CFileMD5 md5;
        m_strDigest = md5.GetDigest(CFileMD5::WholeFile, 0, path, nullptr);
        if (m_strDigest.empty()) {
            return kCode(UploadResultCode::DigestFailed);
        }
    }
    UploadHeaderValues values;
    values.strCommand = command;
    values.strDigest = m_strDigest;
    values.strUser = m_strUserName;
    values.nFileLength = *size;
    values.strSaveType = m_strSaveType;
    values.strModule = m_strModule;
    values.strUuid = m_strUuid;
    values.strSource = m_strSource;
    values.bTocMode = m_strTocMode == "1";
    lines = BuildUploadHeaderLines(values);
    lines[3] = MakeFileNameLine(fileName);
    // A CR or LF in a value would end the line and let the rest pass as a
    // header of its own; such a request is not sent at all.
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(':');
        if (!IsSafeHeaderValue(std::string_view(line).substr(colon + 1))) {
            lines.clear();
            return kCode(UploadResultCode::HeaderValueRefused);
        }
    }
    if (command == kCommandFileInfo) {
        std::lock_guard<std::recursive_mutex> state(m_stateLock);
        m_strProgressId = MakeProgressId(m_strDigest, *size);
    }
    return 0;
}

int CHttpUpload::SendFileData(const std::u16string& path, std::string& argument) {
    const std::optional<std::uint64_t> size = RegularFileSize(path);
    if (!size) {
        return kCode(UploadResultCode::FileMissing);
    }
    if (*size == 0) {
        return kCode(UploadResultCode::FileEmpty);
    }
    std::uint64_t position = static_cast<std::uint64_t>(ReadReplyNumber(argument));
    m_nTotal = *size;
    if (position > *size) {
        position = 0;
    }
    const std::optional<std::string> narrow = v7::platform::Utf16ToUtf8(path);
    m_nFileFd = narrow ? ::open(narrow->c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (m_nFileFd < 0) {
        return kCode(UploadResultCode::FileMissing);
    }
    const auto closeFile = [this] {
        ::close(m_nFileFd);
        m_nFileFd = -1;
    };
    PrepareTransfer(position);
    m_nPosition = position;
    std::uint64_t remaining = *size - position;
    std::string lastReply;
    while (remaining > 0) {
        HttpCurl request;
        std::vector<std::string> lines;
        const int built = BuildHeaders(MakeContinueCommand(m_nPosition), path, lines);
        if (built != 0) {
            closeFile();
            return built;
        }
        const std::uint64_t bodyStart = m_nPosition;
        const std::uint64_t n = std::min(remaining, m_nBodyLimit);
        request = NewWorkerRequest();
        m_bBodySent = false;
        m_nBodyBytes = 0;
        m_nBodyLength = n;
        BodyContext context;
        context.nTotalLength = n;
        context.pUploader = this;
        std::string reply;
        std::string error;
        int status = 0;
        const bool sent = request.PostWithReader(CurrentTarget().strUploadUrl, reply, status, error,
                                                 0, std::string(), std::string(), &lines,
                                                 &CHttpUpload::ReadBody, &context, m_bBodySent);
        if (!reply.empty()) {
            lastReply = reply;
        }
        if (!sent) {
            closeFile();
            if (m_bCancelCurrent) {
                return kCode(UploadResultCode::Cancelled);
            }
            return m_bShutdown ? kCode(UploadResultCode::ShutDown)
                               : kCode(UploadResultCode::ConnectFailed);
        }
        if (remaining <= m_nBodyLimit) {
            break;
        }
        // The server answers every body; only "go on" lets the next one follow,
        // from the offset it names (which must move forward).
        std::string next;
        const int r = ParseReply(lastReply, next);
        if (r != ReplyContinue) {
            closeFile();
            if (r != ReplyUnrecognised) {
                argument = next;
            }
            return r;
        }
        std::uint64_t offset = static_cast<std::uint64_t>(ReadReplyNumber(next));
        if (offset > *size) {
            offset = 0;
        }
        if (offset <= bodyStart) {
            closeFile();
            argument = next;
            return ReplyContinue;
        }
        m_nPosition = offset;
        remaining = *size - offset;
    }
    closeFile();
    std::string next;
    const int r = ParseReply(lastReply, next);
    if (r != ReplyUnrecognised) {
        argument = next;
    }
    return r;
}

size_t CHttpUpload::ReadBody(char* buffer, size_t size, size_t count, void* context) {
    auto* body = static_cast<BodyContext*>(context);
    return body->pUploader->ReadBodyPiece(buffer, size * count);
}

bool CHttpUpload::AbortRequested() {
    std::lock_guard<std::recursive_mutex> cancel(m_cancelLock);
    return m_bCancelCurrent || m_bShutdown;
}

size_t CHttpUpload::ReadBodyPiece(char* buffer, size_t room) {
    std::uint64_t allowed = room;
    if (m_bServerMode && !WaitForServer(allowed)) {
        return CURL_READFUNC_ABORT;
    }
    if (AbortRequested()) {
        return CURL_READFUNC_ABORT;
    }
    int fileId = 0;
    {
        std::lock_guard<std::recursive_mutex> state(m_stateLock);
        fileId = m_nCurrentId;
    }
    const double speed = GetSpeed();
    ReportProgress(fileId, m_pUserData, static_cast<double>(m_nTotal),
                   static_cast<double>(m_nPosition), speed);
    const std::uint64_t total = m_nTotal;
    const std::uint64_t position = m_nPosition;
    if (m_nBodyBytes >= m_nBodyLength || position >= total) {
        return 0;
    }
    // The mode may have turned to server progress in the report just made.
    if (m_bServerMode && !WaitForServer(allowed)) {
        return CURL_READFUNC_ABORT;
    }
    BeforeBodyPiece(position);
    const std::uint64_t n = std::min({total - position, m_nBodyLength - m_nBodyBytes,
                                      static_cast<std::uint64_t>(room), allowed});
    ssize_t got = -1;
    do {
        got = ::pread(m_nFileFd, buffer, static_cast<size_t>(n), static_cast<off_t>(position));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        // The file ended (or broke) before the body it announced: the server
        // must not take a short body for the whole of it.
        return CURL_READFUNC_ABORT;
    }
    const auto k = static_cast<std::uint64_t>(got);
    m_nBodyBytes += k;
    m_bBodySent = true;
    m_nTransferBytes += k;
    m_nPosition = std::min(position + k, total);
    return static_cast<size_t>(k);
}
