#include "patch_list.h"

#include <mutex>
#include <utility>

#include "account/session/login_session.h"
#include "net/http/http_curl.h"
#include "net/http/proxy_settings.h"
#include "server_address.h"
#include "updater_config.h"

namespace {

std::mutex g_askMutex;       // held by the one thread that asks the server
std::mutex g_protocolMutex;  // guards g_nProtocol only, never held while asking
int g_nProtocol = -1;

constexpr int kHttpsProtocol = 3;

}  // namespace

int GetServerProtocol() {
    const std::lock_guard<std::mutex> lock(g_protocolMutex);
    return g_nProtocol;
}

int EnsureServerProtocol(const std::string& server, const std::string& configDir, int timeoutSeconds) {
    // A second caller waits for the one answer; readers of the kept value do not.
    const std::lock_guard<std::mutex> asking(g_askMutex);
    const int known = GetServerProtocol();
    if (known != -1) return known;
    CLoginSession session(nullptr);
    if (!configDir.empty()) session.SetConfigDir(configDir);
    session.SetRequestTimeout(timeoutSeconds);
    const int answer = session.GetProtocolType(server);
    const std::lock_guard<std::mutex> lock(g_protocolMutex);
    g_nProtocol = answer;
    return answer;
}

void ResetServerProtocol() {
    const std::lock_guard<std::mutex> lock(g_protocolMutex);
    g_nProtocol = -1;
}

bool FetchPatchList(const std::string& server, bool /*ssl*/, int& code, std::string& text,
                    const PatchRequestOptions& options) {
    code = 0;
    text.clear();
    // The server text is pasted into the address; anything but a host with an
    // optional port counts as a server that cannot be reached.
    const std::string host = TrimBlanks(server);
    if (!IsServerAddress(host)) return false;
    if (options.fnAbort && options.fnAbort()) return false;

    const int protocol = EnsureServerProtocol(host, options.strConfigDir, options.nTimeoutSeconds);
    const UpdaterConfig& config = UpdaterConfig::Instance();
    HttpCurl curl;
    curl.SetProxy(MakeProxySettings(config.GetProxyServer(), config.GetProxyUser(), config.GetProxyPassword(),
                                    config.GetProxyPort(), 0, config.GetProxyUseType()));
    curl.SetTimeout(options.nTimeoutSeconds);
    curl.SetStallTimeout(options.nTimeoutSeconds);
    curl.SetBodyLimit(kMaxPatchListBytes);
    if (options.fnAbort) curl.SetAbortCheck(options.fnAbort);
    const std::string url = std::string(protocol == kHttpsProtocol ? "https://" : "http://") + host + kPatchListPath;
    std::string error;
    return curl.Request(url, text, code, error);
}

CGetPatchThread::CGetPatchThread(IPatchListOwner& owner, PatchListSettings settings)
    : m_owner(owner), m_settings(std::move(settings)) {}

CGetPatchThread::~CGetPatchThread() { Join(); }

void CGetPatchThread::Entry() {
    UpdaterConfig& config = UpdaterConfig::Instance();
    const std::string server = config.GetCurrentServer();
    const bool ssl = config.UseSsl();
    PatchRequestOptions options;
    options.nTimeoutSeconds = m_settings.nTimeoutSeconds;
    options.fnAbort = [this] { return m_owner.IsStopping(); };
    options.strConfigDir = m_settings.strConfigDir;

    int code = 0;
    std::string text;
    bool fetched = FetchPatchList(server, ssl, code, text, options);
    // A server typed in or given on the command line gets a second chance; once
    // it answers it is stored with the scheme that reached it.
    if (!fetched && !ssl && config.GetServerAddress().empty() && !m_owner.IsStopping()) {
        fetched = FetchPatchList(server, ssl, code, text, options);
        if (fetched) config.SetServer(server, GetServerProtocol() == kHttpsProtocol, true);
    }
    if (!fetched) {
        m_owner.QueuePatchEvent(false, code);
        return;
    }
    m_owner.QueuePatchEvent(true, kPatchEventBuilding);

    PatchList list;
    switch (ParsePatchList(text, list)) {
    case PatchListResult::kNotXml:
        m_owner.QueuePatchEvent(false, kPatchEventNotXml);
        return;
    case PatchListResult::kWrongRoot:
        m_owner.QueuePatchEvent(false, kPatchEventWrongRoot);
        return;
    case PatchListResult::kOk:
        break;
    }

    PatchListData& data = m_owner.GetPatchListData();
    data.announced.fill(list.announced);
    data.all = std::move(list.files);
    data.selection = PatchSelection();
    // Not being able to store the server costs only the next prompt.
    (void)config.SaveServers(m_settings.strServerFile, false);
    const ProductVersions installed = config.GetProducts();
    if (!IsUpToDate(installed, data.announced)) {
        (void)SelectFiles(data.all, installed, m_settings.strProgramDir, [this] { return m_owner.IsStopping(); },
                          data.selection);
    }
    m_owner.QueueFinalPatchEvent(true, code);
}
