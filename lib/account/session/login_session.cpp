/*
 * Carries one login from stored settings to parsed reply. Login tries a silent request when the
 * default entry allows it and otherwise hands the session to the registered dialog, which works on
 * the same current entry. Either way a request needs the scheme settled first: DoLogin asks
 * ChooseHttps, which gets the protocol type once and may forbid sending at all. The reply body
 * then goes through ReadLoginReply, which fills the session's fields. Each step leaves its outcome
 * in shared members: the result text for the user, and the redacted diagnostic for the log.
 */
#include "account/session/log_redaction.h"
#include "account/session/login_session.h"

#include <wx/translation.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "account/session/protocol_memory.h"
#include "account/session/protocol_question.h"
#include "account/session/server_request.h"
#include "account/secret/text_scrambler.h"
#include "net/http/http_curl.h"
#include "platform/core/log.h"
#include "v7_common/profile_dir.h"

namespace {

ILoginUi* g_pLoginUi = nullptr;  // GUI thread only

// The UTF-8 buffer belongs to a temporary wxString, so it is copied into a std::string before the
// expression ends.
std::string Translate(const char* text) { return std::string(wxGetTranslation(text).utf8_str()); }

std::string ToLower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void SetLoginUi(ILoginUi* ui) { g_pLoginUi = ui; }

ILoginUi* GetLoginUi() { return g_pLoginUi; }

CLoginSession::CLoginSession(wxWindow* parent) : m_pParent(parent) {}

CLoginSession::~CLoginSession() = default;

std::string CLoginSession::GetConfigDir() const {
    return m_strConfigDir.empty() ? GetPellinord7ProfileDir() + "/config" : m_strConfigDir;
}

std::vector<LoginTypeEntry> CLoginSession::GetLoginTypes() const {
    return CServerConfig::GetLoginTypes();
}

ProxySettings CLoginSession::GetProxySettings() const {
    ProxySettings proxy;
    proxy.strServer = m_strProxyServer;
    proxy.strUserName = m_strProxyUserName;
    proxy.strPassword = m_strProxyPassword;
    proxy.nPort = m_nProxyPort;
    proxy.nKind = 0;
    proxy.nUseType = m_nProxyUseType;
    return proxy;
}

void CLoginSession::Diagnose(const std::string& text) {
    // Neither the kept text nor the trace holds an address's query (the
    // password travels there) or a password value a reply echoed.
    m_strLastDiagnostic = WithoutSecrets(text);
    // Redaction runs on the whole text before the cut to 512 bytes, as cutting first could split
    // an address or key that the redaction has to recognise. The member keeps the full redacted
    // text. Passing it through "%s" keeps percent signs in a reply from being read as format
    // directives.
    V7_LOG_WARN("login session", "%s", m_strLastDiagnostic.substr(0, 512).c_str());
}

bool CLoginSession::Login() {
    if (m_bLoggedIn) {
        return true;
    }
    // LoadSettings has to run first, since it decides whether there is an entry to read bAutoLogin
    // from. A failed silent login is not final: control falls through to the dialog.
    if (LoadSettings() && m_currentEntry.bAutoLogin) {
        m_bLoggedIn = DoLogin();
    }
    if (!m_bLoggedIn) {
        ILoginUi* ui = GetLoginUi();
        // An OK result does not set m_bLoggedIn here; the value returned below relies on
        // SetLoggedIn having been called while the dialog was up.
        int result = ui ? ui->ShowLoginDialog(m_pParent, *this) : kDialogCancel;
        if (result == kDialogOk) {
            // A failed save is only recorded, so it does not undo a successful login.
            if (!SaveServers()) {
                Diagnose("the server list could not be written to " + GetConfigDir() +
                         "/server.ini");
            }
        } else {
            m_bCancelled = true;
        }
    }
    return m_bLoggedIn;
}

int CLoginSession::GetProtocolType(const std::string& server) {
    // -1 means not asked yet. Once any value is kept, `server` is ignored and the kept answer is
    // returned, even for a different server.
    if (m_nProtocolType != -1) {
        return m_nProtocolType;
    }
    // The question below needs the proxy and the SSL choice, which are still defaults if nobody
    // has loaded the settings.
    if (!m_bSettingsLoaded) {
        LoadSettings();
    }
    ProtocolQuestion question;
    question.strServer = server;
    question.bSslChosen = IsSslChosen(server);
    question.proxy = GetProxySettings();
    question.nTimeoutSeconds = m_nRequestTimeout;
    question.strConfigDir = GetConfigDir();
    const ProtocolAnswer answer = AskProtocolType(question);
    m_strProtocolServer = server;
    m_protocolOutcome = answer.outcome;
    // Any outcome but an answer is kept as 0, not -1, so a failed question is not repeated in this
    // session. The 0 alone cannot tell a refusal from silence; m_protocolOutcome does.
    m_nProtocolType = answer.outcome == ProtocolOutcome::kAnswered ? answer.nType : 0;
    if (answer.outcome != ProtocolOutcome::kAnswered) {
        Diagnose(answer.strDiagnostic);
    }
    return m_nProtocolType;
}

bool CLoginSession::IsSslChosen(const std::string& server) const {
    // A matching current entry decides alone: if it has SSL off while a list entry for the same
    // address has it on, the result is false.
    if (m_currentEntry.strIP == server) {
        return m_currentEntry.bSSL;
    }
    return std::any_of(m_serverList.begin(), m_serverList.end(), [&](const ServerEntry& entry) {
        return entry.strIP == server && entry.bSSL;
    });
}

bool CLoginSession::IsHttpsRequired(const std::string& server) const {
    if (IsSslChosen(server)) {
        return true;
    }
    // Nothing remembered counts as not required, which differs from a remembered type that is not
    // an https one.
    const std::optional<int> remembered = CProtocolMemoryFile(GetConfigDir()).Recall(server);
    return remembered && IsHttpsProtocolType(*remembered);
}

bool CLoginSession::DoLogin() {
    const std::string server = m_currentEntry.strIP;
    const std::string company = m_currentEntry.strCompany;
    const std::string user = m_currentEntry.strUser;
    // An empty password goes out empty, not as the scrambled form of nothing.
    const std::string scrambled = m_currentEntry.strPassword.empty()
                                      ? std::string()
                                      : ScramblePassword(m_currentEntry.strPassword);
    const std::string loginKind = ToLower(m_currentEntry.strType);
    m_strUserID.clear();
    m_bHasLumora = false;

    // The address is pasted into the URL as it stands, so it may only be a
    // host with an optional port.
    if (!IsServerAddressValid(server)) {
        m_strResultText = Translate("Invalid server address.");
        Diagnose("not a host with an optional port: [" + server + "]");
        return false;
    }

    HttpCurl curl;
    curl.SetProxy(GetProxySettings());
    curl.SetTimeout(m_nRequestTimeout);
    m_strResultText = Translate("Connecting to server");
    std::string response;
    std::string error;
    bool sent = false;
    bool refused = false;
    {
        // The busy scope lives in its own block so that the indication ends before the outcome is
        // evaluated, on every path.
        std::unique_ptr<ILoginBusyScope> busy;
        ILoginUi* ui = GetLoginUi();
        if (ui != nullptr) {
            busy = ui->BeginBusy(m_pParent, m_strResultText);
        }
        // Both requests run in one go; nothing else touches the session meanwhile.
        const auto request = [&] {
            // The lambda captures locals by reference, which holds because RunRequest returns only
            // after the request has ended. The scheme is chosen in here because that may itself
            // send a request to the server.
            const std::optional<bool> https = ChooseHttps(server);
            if (!https) {
                refused = true;
                return;
            }
            const std::string scheme = *https ? "https://" : "http://";
            const std::string url = BuildServerRequestUrl(scheme, server, "login",
                                                          {{"usertype", "author", false},
                                                           {"username", user, true},
                                                           {"password", scrambled, true},
                                                           {"groupid", company, true},
                                                           {"logintype", loginKind, true},
                                                           {"nocourse", "1", false}});
            int status = 0;
            sent = curl.Request(url, response, status, error);
        };
        if (ui != nullptr) {
            ui->RunRequest(request);
        } else {
            request();
        }
    }

    // The failure text is set before the checks, so a refusal and a failed transfer both report
    // it. A refusal adds no diagnostic, as GetProtocolType recorded one when it asked.
    m_strResultText = Translate("Can't connect to server.");
    if (refused) {
        return false;
    }
    if (!sent) {
        Diagnose("login failed: " + error);
        return false;
    }
    m_strResultText = Translate("Login failed. Please retry.");
    bool succeeded = false;
    // A parsed reply is not yet a login: with RetCode "0" ReadLoginReply returns true but leaves
    // `succeeded` false.
    if (!ReadLoginReply(response, &succeeded) || !succeeded) {
        return false;
    }
    m_strResultText = Translate("Login Succeed.");
    return true;
}

bool CLoginSession::DialogLogin() { return m_fnDialogLogin ? m_fnDialogLogin(*this) : DoLogin(); }

std::optional<bool> CLoginSession::ChooseHttps(const std::string& server) {
    // This call must come first, because it sets the server and outcome tested next.
    const int type = GetProtocolType(server);
    // The answer is asked once per session; for another server than the one
    // asked, what is known of that server still holds.
    if (m_strProtocolServer == server && m_protocolOutcome == ProtocolOutcome::kRefused) {
        return std::nullopt;
    }
    return IsHttpsRequired(server) || IsHttpsProtocolType(type);
}

bool CLoginSession::ReadLoginReply(const std::string& body, bool* succeeded) {
    *succeeded = false;
    CServerReply reply;
    if (!reply.Parse(body)) {
        Diagnose(reply.GetDiagnostic());
        return false;
    }
    // Clearing waits until the body has parsed, so an unusable reply leaves the earlier fields in
    // place. Records are read whatever RetCode says and in either order.
    m_strUserID.clear();
    m_bHasLumora = false;
    m_courseList.clear();
    m_roleList.clear();
    for (const wxXmlNode* child = reply.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (server_reply::IsElement(child, "RetCode")) {
            *succeeded = server_reply::TextOf(child) == "1";
        } else if (server_reply::IsElement(child, "Records")) {
            for (const wxXmlNode* record = child->GetChildren(); record;
                 record = record->GetNext()) {
                if (server_reply::IsElement(record, "Record")) {
                    ReadRecord(record);
                }
            }
        }
    }
    return true;
}
