#include "patch_list.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

#include "account/session/log_redaction.h"
#include "account/session/protocol_question.h"
#include "net/http/http_curl.h"
#include "net/http/proxy_settings.h"
#include "patch_signature.h"
#include "patch_trust.h"
#include "platform/core/log.h"
#include "server_address.h"
#include "update_thread.h"
#include "updater_config.h"

namespace {

std::mutex g_askMutex;       // held by the one thread that asks the server
std::mutex g_protocolMutex;  // guards g_protocol only, never held while asking
ServerProtocol g_protocol;

constexpr int kHttpsProtocol = 3;

ProxySettings ConfiguredProxy() {
    const UpdaterConfig& config = UpdaterConfig::Instance();
    return MakeProxySettings(config.GetProxyServer(), config.GetProxyUser(),
                             config.GetProxyPassword(), config.GetProxyPort(), 0,
                             config.GetProxyUseType());
}

// The seconds a request may still take: the time limit, or what is left of
// the check's, at least one.
int RequestSeconds(const PatchRequestOptions& options) {
    if (!options.deadline) return options.nTimeoutSeconds;
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(
        *options.deadline - std::chrono::steady_clock::now());
    return static_cast<int>(
        std::max<long long>(1, std::min<long long>(options.nTimeoutSeconds, left.count() + 1)));
}

// The options' stop, and the end of the check's time.
std::function<bool()> AbortCheck(const PatchRequestOptions& options) {
    return [options] {
        if (options.fnAbort && options.fnAbort()) return true;
        return options.deadline && std::chrono::steady_clock::now() >= *options.deadline;
    };
}

void Trace(const std::string& text) { V7_LOG_INFO("updater", "%s", WithoutSecrets(text).c_str()); }

// Whether the list's signature, fetched beside it, is the key's signature of `text`.
bool IsSignedBy(const CUpdateKey& key, const std::string& listUrl, const std::string& text,
                const PatchRequestOptions& options, std::string& why) {
    int code = 0;
    std::string signatureText;
    if (!FetchUpdateText(listUrl + kSignatureSuffix, kMaxSignatureBytes, code, signatureText,
                         options)) {
        why = "no signature could be fetched (" + std::to_string(code) + ")";
        return false;
    }
    PatchSignature signature{};
    if (!ParsePatchSignature(signatureText, signature)) {
        why = "the signature file is not a signature";
        return false;
    }
    if (!key.Verify(text, signature)) {
        why = "the signature does not match the list";
        return false;
    }
    return true;
}

}  // namespace

int GetServerProtocol() { return GetServerProtocolState().nType; }

ServerProtocol GetServerProtocolState() {
    const std::lock_guard<std::mutex> lock(g_protocolMutex);
    return g_protocol;
}

ServerProtocol EnsureServerProtocol(const std::string& server, bool ssl,
                                    const PatchRequestOptions& options) {
    // A second caller waits for the one answer; readers of the kept value do not.
    const std::lock_guard<std::mutex> asking(g_askMutex);
    const ServerProtocol known = GetServerProtocolState();
    if (known.nType != -1) return known;
    // The question may take half of what is left of the check: a server that
    // never answers it still leaves the list its time.
    PatchRequestOptions asked = options;
    if (options.deadline) {
        const auto now = std::chrono::steady_clock::now();
        asked.deadline = now + (*options.deadline - now) / 2;
    }
    ProtocolQuestion question;
    question.strServer = server;
    question.bSslChosen = ssl;
    question.proxy = ConfiguredProxy();
    question.nTimeoutSeconds = RequestSeconds(asked);
    question.fnAbort = AbortCheck(asked);
    question.strConfigDir = options.strConfigDir;
    const ProtocolAnswer answer = AskProtocolType(question);
    ServerProtocol protocol;
    protocol.nType = answer.outcome == ProtocolOutcome::kAnswered ? answer.nType : 0;
    protocol.bRefused = answer.outcome == ProtocolOutcome::kRefused;
    protocol.bAlwaysHttps = answer.bAlwaysHttps;
    if (answer.outcome == ProtocolOutcome::kNoAnswer)
        Trace("no protocol answer: " + answer.strDiagnostic);
    const std::lock_guard<std::mutex> lock(g_protocolMutex);
    g_protocol = protocol;
    return protocol;
}

void ServerProtocol::Forget() {
    const std::lock_guard<std::mutex> lock(g_protocolMutex);
    g_protocol = ServerProtocol();
}

bool FetchUpdateText(const std::string& url, std::size_t limit, int& code, std::string& text,
                     const PatchRequestOptions& options) {
    code = 0;
    text.clear();
    const std::function<bool()> abort = AbortCheck(options);
    if (abort()) return false;
    HttpCurl curl;
    curl.SetProxy(ConfiguredProxy());
    const int seconds = RequestSeconds(options);
    curl.SetTimeout(seconds);
    curl.SetStallTimeout(seconds);
    curl.SetBodyLimit(limit);
    curl.SetAbortCheck(abort);
    // A list asked for over https is trusted as one; an answer that left TLS
    // on the way (a redirect to http) is no answer.
    curl.SetKeepTls(true);
    std::string error;
    if (!curl.Request(url, text, code, error)) return false;
    // Only the page itself counts: an error page is no manifest.
    return code == 200;
}

bool FetchPatchList(const std::string& server, bool ssl, int& code, std::string& text,
                    const PatchRequestOptions& options, PatchFetch* fetch) {
    code = 0;
    text.clear();
    // The server text is pasted into the address; anything but a host with an
    // optional port counts as a server that cannot be reached.
    const std::string host = TrimBlanks(server);
    if (!IsServerAddress(host)) return false;
    if (options.fnAbort && options.fnAbort()) return false;

    const ServerProtocol protocol = EnsureServerProtocol(host, ssl, options);
    // The scheme would have fallen from https to http: the server is not reached.
    if (protocol.bRefused) return false;
    const bool https = ssl || protocol.bAlwaysHttps || protocol.nType == kHttpsProtocol;
    const std::string url = std::string(https ? "https://" : "http://") + host + kPatchListPath;
    if (!FetchUpdateText(url, kMaxPatchListBytes, code, text, options)) return false;
    if (fetch != nullptr) *fetch = PatchFetch{url, https};
    return true;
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
    // Every request of the check shares one time limit.
    options.deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(m_settings.nTimeoutSeconds);

    int code = 0;
    std::string text;
    PatchFetch fetch;
    bool fetched = FetchPatchList(server, ssl, code, text, options, &fetch);
    // A server typed in or given on the command line gets a second chance; once
    // it answers it is stored with the scheme that reached it.
    if (!fetched && !ssl && config.GetServerAddress().empty() && !m_owner.IsStopping() &&
        !GetServerProtocolState().bRefused) {
        fetched = FetchPatchList(server, ssl, code, text, options, &fetch);
        if (fetched) config.SetServer(server, fetch.bHttps, true);
    }
    if (!fetched) {
        if (GetServerProtocolState().bRefused)
            Trace("the server's protocol fell from https to http: nothing fetched");
        m_owner.QueuePatchEvent(false, code);
        return;
    }

    // With the key in the program folder only a list signed with it counts,
    // whatever it came over.
    const UpdateKeyState key = LoadUpdateKey(m_settings.strProgramDir);
    bool signedList = false;
    if (key.bPresent) {
        std::string why = key.strError;
        signedList = key.pKey && IsSignedBy(*key.pKey, fetch.strUrl, text, options, why);
        if (!signedList) {
            Trace("the patch list is refused, nothing is installed: " + why);
            m_owner.QueuePatchEvent(false, kPatchEventBadSignature);
            return;
        }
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
    data.strRefusal.clear();
    // Not being able to store the server costs only the next prompt.
    (void)config.SaveServers(m_settings.strServerFile, false);
    const ProductVersions installed = config.GetProducts();
    if (!IsUpToDate(installed, data.announced)) {
        // The number of files looked at is for the tests; the selection is what counts.
        (void)SelectFiles(
            data.all, installed, m_settings.strProgramDir, [this] { return m_owner.IsStopping(); },
            data.selection);
    }
    const PatchListTrust trust =
        signedList ? (fetch.bHttps ? PatchListTrust::kSigned : PatchListTrust::kSignedPlainHttp)
                   : (fetch.bHttps ? PatchListTrust::kHttps : PatchListTrust::kPlainHttp);
    // One file the list may not install refuses the whole list.
    if (std::optional<std::string> refusal =
            FindUntrustedFile(data.selection.files, trust, m_settings.strProgramDir)) {
        Trace("the patch list is refused, nothing is installed: " + *refusal);
        data.selection = PatchSelection();
        data.strRefusal = *refusal;
        m_owner.QueueFinalPatchEvent(false, kPatchEventUntrustedFile);
        return;
    }
    if (!m_owner.IsStopping()) {
        // What an interrupted installation left is put right: backups beside
        // their files and downloads of files that are up to date now.
        SettleInterruptedInstalls(data.all, m_settings.strProgramDir);
        if (!m_settings.strPatchDir.empty()) {
            RemoveUnneededDownloads(data.all, data.selection.files, m_settings.strPatchDir);
        }
    }
    m_owner.QueueFinalPatchEvent(true, code);
}
