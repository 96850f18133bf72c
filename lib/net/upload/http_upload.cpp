// The uploader's set-up, its queue and its cancel; the worker is in
// http_upload_worker.cpp, the progress reports in http_upload_progress.cpp.
#include "net/upload/http_upload.h"

#include "platform/core/debug_trace.h"

CHttpUpload::CHttpUpload() { Reset(); }

CHttpUpload::~CHttpUpload() {
    if (m_bInitialised) {
        UnInitUpLoad();
    }
}

void CHttpUpload::Reset() {
    m_fnResult = nullptr;
    m_fnResultRecord = nullptr;
    m_fnProgress = nullptr;
    m_fnProgressEx = nullptr;
    m_bInitialised = false;
    m_bWorkerRunning = false;
    m_bShutdown = false;
    m_bStopRequested = false;
    {
        std::lock_guard<std::recursive_mutex> table(m_tableLock);
        m_mapFiles.clear();
    }
    m_strUserName.clear();
    m_strModule.clear();
    ResetFileState();
    {
        std::lock_guard<std::recursive_mutex> state(m_stateLock);
        m_strScheme = "http://";
        m_bHttps = false;
        m_strHost.clear();
        m_strPath = kDefaultUploadPath;
        m_strUploadUrl.clear();
        m_strCancelUrl.clear();
        m_nTransferStart = 0;
        m_nFirstReportTick = 0;
        m_strProxyServer.clear();
        m_strProxyUserName.clear();
        m_strProxyPassword.clear();
        m_strPacUrl.clear();
        m_nProxyPort = 0;
        m_nProxyKind = 0;
        m_nUseType = 1;
    }
    {
        std::lock_guard<std::recursive_mutex> cancel(m_cancelLock);
        m_bCancelNotice = false;
        m_strCancelNoticeUrl.clear();
    }
    m_strTocMode = "0";
    m_strSaveType = "0";
    m_strUuid = "None";
    m_strSource = "None";
    m_nBodyLimit = kMaxBodySize;
    m_nPassIntervalMs = kPassIntervalMs;
    m_bBodySent = false;
    m_nBodyBytes = 0;
    m_nBodyLength = 0;
    m_strVolumeTag.clear();
    m_bRecordMode = false;
    m_bModeDecided = false;
    m_bServerMode = false;
    m_bPollerStarted = false;
    {
        std::lock_guard<std::recursive_mutex> progress(m_progressLock);
        m_nServerCount = 0;
        m_bStalled = false;
        m_bPolled = false;
    }
}

bool CHttpUpload::Init(UploadResultRecordCallback callback, const std::string& userName,
                       const std::string& module, const std::string& serverUrl, bool tocMode,
                       void* userData) {
    if (m_bInitialised) {
        return true;
    }
    Reset();
    if (!callback) {
        return false;
    }
    m_fnResultRecord = std::move(callback);
    m_bRecordMode = true;
    return FinishInit(userName, module, serverUrl, tocMode, userData);
}

bool CHttpUpload::Init(UploadResultCallback callback, const std::string& userName,
                       const std::string& module, const std::string& serverUrl, bool tocMode) {
    if (m_bInitialised) {
        return true;
    }
    Reset();
    if (!callback) {
        return false;
    }
    m_fnResult = std::move(callback);
    return FinishInit(userName, module, serverUrl, tocMode, nullptr);
}

bool CHttpUpload::FinishInit(const std::string& userName, const std::string& module,
                             const std::string& serverUrl, bool tocMode, void* userData) {
    m_strTocMode = tocMode ? "1" : "0";
    if (!userName.empty()) {
        m_strUserName = userName;
    }
    if (!module.empty()) {
        m_strModule = module;
    }
    if (serverUrl.empty()) {
        return false;
    }
    SetServerUrl(serverUrl);
    if (userData != nullptr) {
        m_pUserData = userData;
    }
    {
        std::lock_guard<std::mutex> groups(m_groupLock);
        m_bGroups = true;
    }
    m_bInitialised = true;
    return true;
}

void CHttpUpload::SetResultCallback(UploadResultCallback callback) {
    m_fnResult = std::move(callback);
}

void CHttpUpload::SetResultCallback(UploadResultRecordCallback callback) {
    m_fnResultRecord = std::move(callback);
    m_bRecordMode = true;
}

void CHttpUpload::SetProgressCallback(UploadProgressCallback callback) {
    m_fnProgress = std::move(callback);
    m_fnProgressEx = nullptr;
}

void CHttpUpload::SetProgressCallback(UploadProgressCallbackEx callback) {
    m_fnProgressEx = std::move(callback);
    m_fnProgress = nullptr;
}

void CHttpUpload::SetProxy(const ProxySettings& settings) {
    std::lock_guard<std::recursive_mutex> state(m_stateLock);
    m_strProxyServer = settings.strServer;
    m_strProxyUserName = settings.strUserName;
    m_strProxyPassword = settings.strPassword;
    m_nUseType = settings.nUseType;
    if (settings.nPort > 0) {
        m_nProxyPort = settings.nPort;
    }
    if (settings.nKind > 0) {
        m_nProxyKind = settings.nKind;
    }
}

void CHttpUpload::SetPacUrl(const std::string& pacUrl) {
    std::lock_guard<std::recursive_mutex> state(m_stateLock);
    m_strPacUrl = pacUrl;
}

void CHttpUpload::SetSaveType(const std::string& saveType) { m_strSaveType = saveType; }

void CHttpUpload::SetBodyLimit(std::uint64_t limit) {
    if (limit > 0) {
        m_nBodyLimit = std::min(limit, kMaxBodySize);
    }
}

void CHttpUpload::SetPassInterval(int milliseconds) {
    if (milliseconds >= 1) {
        m_nPassIntervalMs = milliseconds;
    }
}

void CHttpUpload::SetServerUrl(const std::string& serverUrl) {
    if (serverUrl.empty()) {
        return;
    }
    UploadAddresses addresses;
    const std::string rest = SplitUploadScheme(serverUrl, addresses.strScheme, addresses.bHttps);
    addresses.strHost = HostOfUploadServer(rest);
    // The worker and the poller read these while a file is sent: they change
    // together, under the lock, and readers take a copy.
    std::lock_guard<std::recursive_mutex> state(m_stateLock);
    BuildUploadAddresses(addresses, m_strPath);
    m_strScheme = addresses.strScheme;
    m_bHttps = addresses.bHttps;
    m_strHost = addresses.strHost;
    m_strUploadUrl = addresses.strUploadUrl;
    m_strProgressUrl = addresses.strProgressUrl;
    m_strCancelUrl = addresses.strCancelUrl;
}

bool CHttpUpload::SetUploadUrl(const std::string& url) {
    std::lock_guard<std::recursive_mutex> state(m_stateLock);
    UploadAddresses addresses;
    addresses.strScheme = m_strScheme;
    addresses.bHttps = m_bHttps;
    addresses.strHost = m_strHost;
    std::string path;
    if (!ApplyUploadUrl(url, addresses, path)) {
        return false;
    }
    m_strScheme = addresses.strScheme;
    m_bHttps = addresses.bHttps;
    m_strHost = addresses.strHost;
    m_strPath = path;
    m_strUploadUrl = addresses.strUploadUrl;
    m_strProgressUrl = addresses.strProgressUrl;
    m_strCancelUrl = addresses.strCancelUrl;
    return true;
}

CHttpUpload::ServerTarget CHttpUpload::CurrentTarget() const {
    std::lock_guard<std::recursive_mutex> state(m_stateLock);
    return ServerTarget{m_strScheme, m_strHost, m_strUploadUrl};
}

std::string CHttpUpload::GetUploadAddress() const {
    std::lock_guard<std::recursive_mutex> state(m_stateLock);
    return m_strUploadUrl;
}

std::string CHttpUpload::GetProgressAddress() const {
    std::lock_guard<std::recursive_mutex> state(m_stateLock);
    return m_strProgressUrl;
}

std::string CHttpUpload::GetCancelAddress() const {
    std::lock_guard<std::recursive_mutex> state(m_stateLock);
    return m_strCancelUrl;
}

std::string CHttpUpload::GetResultUrl() const {
    std::lock_guard<std::recursive_mutex> state(m_stateLock);
    return m_strResultUrl;
}

void CHttpUpload::Start() {
    std::lock_guard<std::mutex> groups(m_groupLock);
    if (!m_bGroups || m_bWorkerRunning) {
        return;
    }
    // Join a worker that ended by itself (Stop) before starting the next one.
    JoinAllThreads(m_workerGroup);
    m_workerGroup.clear();
    {
        std::lock_guard<std::mutex> cond(m_condMutex);
        m_bStopRequested = false;
    }
    m_bWorkerRunning = true;
    m_workerGroup.emplace_back(&CHttpUpload::WorkerLoop, this);
}

void CHttpUpload::Stop() {
    {
        std::lock_guard<std::mutex> cond(m_condMutex);
        m_bStopRequested = true;
    }
    m_cond.notify_all();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> groups(m_groupLock);
        workers.swap(m_workerGroup);
    }
    JoinAllThreads(workers);
}

bool CHttpUpload::AddFile(int fileId, const std::u16string& path) {
    if (!m_bInitialised) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> table(m_tableLock);
    m_mapFiles.emplace(path, fileId);
    return true;
}

void CHttpUpload::CancelUpload(const std::u16string& path) {
    if (!m_bInitialised) {
        return;
    }
    std::lock_guard<std::recursive_mutex> table(m_tableLock);
    const auto entry = m_mapFiles.find(path);
    if (entry == m_mapFiles.end()) {
        return;
    }
    const int fileId = entry->second;
    int currentId = 0;
    std::string cancelUrl;
    {
        std::lock_guard<std::recursive_mutex> state(m_stateLock);
        currentId = m_nCurrentId;
        cancelUrl = m_strCancelUrl;
    }
    if (fileId == currentId && currentId != 0) {
        std::lock_guard<std::recursive_mutex> cancel(m_cancelLock);
        m_bCancelCurrent = true;
        // The server forgets a partial file only when told; in local mode the
        // upload ends before the server has much of it. The worker tells it
        // as it ends the file: this call runs on the caller's thread and may
        // not wait for a server that does not answer.
        if (m_bServerMode && !cancelUrl.empty()) {
            m_bCancelNotice = true;
            m_strCancelNoticeUrl = MakeCancelQueryUrl(cancelUrl, m_strUserName, m_strModule);
        }
    } else {
        ReportResult(fileId, static_cast<int>(UploadResultCode::Cancelled));
    }
    m_mapFiles.erase(entry);
}

void CHttpUpload::SendCancelNotice() {
    std::string url;
    {
        std::lock_guard<std::recursive_mutex> cancel(m_cancelLock);
        if (!m_bCancelNotice) {
            return;
        }
        m_bCancelNotice = false;
        url = m_strCancelNoticeUrl;
    }
    HttpCurl request = NewRequest([this] { return m_bShutdown.load(); });
    request.SetTimeout(kCancelNoticeTimeout);
    std::string reply;
    std::string error;
    int status = 0;
    if (!request.Request(url, reply, status, error)) {
        v7::platform::DebugTrace(kCancelFailedTrace);
    }
}

void CHttpUpload::UnInitUpLoad() {
    if (!m_bInitialised) {
        return;
    }
    {
        // Also ends the requests of a poller that outlived its worker.
        std::lock_guard<std::mutex> cond(m_condMutex);
        m_bShutdown = true;
    }
    m_cond.notify_all();
    std::vector<std::thread> workers;
    std::vector<EndingThread> pollers;
    {
        std::lock_guard<std::mutex> groups(m_groupLock);
        workers.swap(m_workerGroup);
        pollers.swap(m_pollerGroup);
        m_bGroups = false;
    }
    JoinAllThreads(workers);
    JoinAllThreads(pollers);
    Reset();
}

void CHttpUpload::ReportResult(int fileId, int code, const std::string& text, std::uint64_t value) {
    if (m_bRecordMode) {
        if (m_fnResultRecord) {
            UploadResult result;
            result.nFileId = fileId;
            result.nCode = code;
            result.strText = text;
            result.nValue = value;
            m_fnResultRecord(result, m_pUserData);
        }
    } else if (m_fnResult) {
        m_fnResult(fileId, code);
    }
}

void CHttpUpload::RemoveFile(const std::u16string& path) {
    std::lock_guard<std::recursive_mutex> table(m_tableLock);
    {
        std::lock_guard<std::recursive_mutex> state(m_stateLock);
        if (path == m_strCurrentPath) {
            m_nCurrentId = 0;
        }
    }
    m_mapFiles.erase(path);
}

HttpCurl CHttpUpload::NewRequest(std::function<bool()> abort) const {
    HttpCurl request;
    {
        std::lock_guard<std::recursive_mutex> state(m_stateLock);
        request.SetPacUrl(m_strPacUrl);
        request.SetProxy(MakeProxySettings(m_strProxyServer, m_strProxyUserName, m_strProxyPassword,
                                           m_nProxyPort, m_nProxyKind, m_nUseType));
    }
    request.SetAbortCheck(std::move(abort));
    return request;
}

HttpCurl CHttpUpload::NewWorkerRequest() const {
    return NewRequest([this] { return m_bShutdown.load() || m_bCancelCurrent.load(); });
}
