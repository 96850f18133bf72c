/*
 * Builds the settings dialog's requests, sends them to the server and classifies the replies. The
 * three named requests only pair keys with values and hand them to SendRequest, which checks the
 * server text, settles the scheme and performs the transfer. The scheme rests on two memories kept
 * for the life of the object: the answers by server text and the refused hosts. ReadSettingsReply
 * is separate from the client and turns a reply's text into one of three results.
 */
#include "settings_request.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>

#include "account/session/log_redaction.h"
#include "account/session/protocol_question.h"
#include "account/session/server_request.h"
#include "net/http/http_curl.h"
#include "net/http/proxy_settings.h"
#include "v7_common/profile_dir.h"

namespace {

constexpr const char* kRequestSource = "settings_request";
constexpr const char* kDialogSource = "settings_dialog";

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

wxString Encoded(const wxString& text) {
    return wxString::FromUTF8(HttpCurl::UrlEncode(Utf8(text)));
}

// The reply as a log line carries it: passed as an argument, never as the
// format, cut so that a huge reply cannot flood the log, and without the
// query of any address or a password value (an error page may echo the
// request, password and all).
wxString Loggable(const wxString& text) {
    // Counts characters, not UTF-8 bytes: of a 5000-character reply the first 2000 are kept, and
    // only those go through the redaction.
    const wxString cut = text.length() > kLoggedReplyLength ? text.Left(kLoggedReplyLength) : text;
    return wxString::FromUTF8(WithoutSecrets(Utf8(cut)));
}

// A parsed reply whose root is VelMsg, or null after logging why not.
std::unique_ptr<wxXmlDocument> LoadVelMsg(const wxString& reply, const char* source,
                                          const char* function) {
    std::string diagnostic;
    std::unique_ptr<wxXmlDocument> document = LoadReplyDocument(Utf8(reply), diagnostic);
    if (!document) {
        // The logger is built by hand so that the entry names the caller's function and source
        // instead of this helper.
        wxLogger(wxLOG_Error, __FILE__, __LINE__, function, source)
            .Log("Failed to load xml, response xml is:\r%s", Loggable(reply));
        return nullptr;
    }
    const wxString root = document->GetRoot()->GetName();
    if (root != kServerReplyRoot) {
        wxLogger(wxLOG_Error, __FILE__, __LINE__, function, source)
            .Log("XML root node name error: [%s]", Loggable(root));
        return nullptr;
    }
    return document;
}

}  // namespace

CSettingsRequest::CSettingsRequest() = default;

// The lists are matched by position. Keys {username, groupid} with the single value "ann" end the
// address in "&username=ann&groupid="; values beyond the last key are ignored.
wxString BuildSettingsRequestAddress(const wxString& scheme, const wxString& server,
                                     const wxString& functionId, const std::vector<wxString>& keys,
                                     const std::vector<wxString>& values) {
    wxString address = scheme + server + kServerRequestPath + "?functionid=" + Encoded(functionId);
    for (size_t i = 0; i < keys.size(); ++i) {
        address += "&" + keys[i] + "=";
        if (i < values.size()) address += Encoded(values[i]);
    }
    return address;
}

bool CSettingsRequest::SendRequest(const wxString& server, const wxString& functionId,
                                   const std::vector<wxString>& keys,
                                   const std::vector<wxString>& values, wxString& reply,
                                   bool allowHttps, bool ssl) {
    // The server text goes into the address unescaped: anything but a host
    // with an optional port could change what is requested, or where.
    const wxString host = wxString(server).Trim(true).Trim(false);
    if (!IsServerAddressValid(Utf8(host))) return false;

    // The caller's choice is the starting point, and the server's answer can only raise it to
    // https, never take it back.
    bool https = ssl;
    // The protocol question itself skips the lookup, since its answer is what the lookup is for.
    // Case is ignored in the comparison.
    if (!functionId.IsSameAs(kProtocolTypeFunction, false)) {
        const auto known = m_protocolTypes.find(server);
        // Stays 0 for both an unanswered and a refused question, so the type alone cannot block a
        // refused server; the separate look into m_refused below does.
        int type = 0;
        if (known != m_protocolTypes.end()) {
            type = known->second;
        } else {
            type = GetProtocolType(server, ssl);
            // Zero is remembered as well, so this object does not repeat an unanswered question
            // for the same text. The key is the untrimmed text: "host" and "host " are asked
            // separately, while a refusal is kept under the trimmed host and holds for both.
            m_protocolTypes[server] = type;
        }
        // A server whose answer would lower the scheme gets nothing at all.
        if (m_refused.count(host) != 0) return false;
        // With type 1, Login (allowHttps true) goes to https but CheckScheduleLumoraId (false)
        // stays on http unless ssl is set. Type 3 gives https to both, type 0 leaves ssl to
        // decide.
        https = https || type == 3 || (type == 1 && allowHttps);
    }
    // The address carries passwords: it is never logged.
    const std::string address = Utf8(BuildSettingsRequestAddress(https ? "https://" : "http://",
                                                                 host, functionId, keys, values));

    HttpCurl client;
    client.SetTimeout(kRequestTimeout);
    client.SetProxy(Proxy());
    std::string body;
    int status = 0;
    std::string error;
    // Only the transfer's success counts; the HTTP status is not examined, and judging the content
    // is left to ReadSettingsReply.
    if (!client.Request(address, body, status, error)) return false;
    reply = wxString::FromUTF8(body);
    return true;
}

// Built afresh for each request, so a change to the public proxy fields takes effect with the next
// one.
ProxySettings CSettingsRequest::Proxy() const {
    return MakeProxySettings(Utf8(m_strProxyServer), Utf8(m_strProxyUserName),
                             Utf8(m_strProxyPassword), m_nProxyPort, 0, m_nProxyUseType);
}

std::string CSettingsRequest::GetConfigDir() const {
    return m_strConfigDir.empty() ? GetPellinord7ProfileDir() + "/config" : m_strConfigDir;
}

// Asks anew on every call and leaves m_protocolTypes alone; SendRequest does the remembering. It
// does update m_refused: a refusal adds the host, any other outcome removes it.
int CSettingsRequest::GetProtocolType(const wxString& server, bool ssl) {
    const wxString host = wxString(server).Trim(true).Trim(false);
    ProtocolQuestion question;
    question.strServer = Utf8(host);
    question.bSslChosen = ssl;
    question.proxy = Proxy();
    question.nTimeoutSeconds = kRequestTimeout;
    question.strConfigDir = GetConfigDir();
    // Captures the local host by reference, so the question must not outlive this call.
    question.fnAddress = [&host](const char* scheme) {
        return Utf8(BuildSettingsRequestAddress(scheme, host, kProtocolTypeFunction, {}, {}));
    };
    const ProtocolAnswer answer = AskProtocolType(question);
    if (answer.outcome == ProtocolOutcome::kRefused) {
        m_refused.insert(host);
        wxLogger(wxLOG_Error, __FILE__, __LINE__, __func__, kRequestSource)
            .Log("%s", Loggable(wxString::FromUTF8(answer.strDiagnostic)));
        return 0;
    }
    m_refused.erase(host);
    if (answer.outcome == ProtocolOutcome::kNoAnswer) {
        // A reply that came but could not be read is worth a line in the log.
        if (answer.strDiagnostic.rfind("Failed to load xml", 0) == 0 ||
            answer.strDiagnostic.rfind("XML root node", 0) == 0) {
            // Reached only when the diagnostic begins with one of the two texts above; other
            // unanswered questions return 0 without a log line.
            wxLogger(wxLOG_Error, __FILE__, __LINE__, __func__, kRequestSource)
                .Log("%s", Loggable(wxString::FromUTF8(answer.strDiagnostic)));
        }
        return 0;
    }
    return answer.nType;
}

bool CSettingsRequest::Login(const wxString& server, const wxString& company,
                             const wxString& userName, const wxString& password, wxString& reply,
                             const wxString& loginType, bool ssl) {
    // Keys and values pair up by position, so both lists must change together: the company is the
    // fourth value because "groupid" is the fourth key.
    return SendRequest(
        server, "login", {"usertype", "username", "password", "groupid", "logintype", "nocourse"},
        {"author", userName, password, company, loginType.Lower(), "1"}, reply, true, ssl);
}

bool CSettingsRequest::ChangeUserPassword(const wxString& server, const wxString& company,
                                          const wxString& userName, const wxString& oldPassword,
                                          const wxString& newPassword, wxString& reply, bool ssl) {
    return SendRequest(server, "change_user_password", {"username", "groupid", "oldpwd", "newpwd"},
                       {userName, company, oldPassword, newPassword}, reply, true, ssl);
}

bool CSettingsRequest::CheckScheduleLumoraId(const wxString& server, const wxString& company,
                                             const wxString& lumoraId, wxString& reply, bool ssl) {
    // The false here is allowHttps: unlike the login and the password change, this request does
    // not follow a type 1 answer to https.
    return SendRequest(server, "check_schedule_lumora_id", {"lumoraid", "groupid"},
                       {lumoraId, company}, reply, false, ssl);
}

SettingsReplyResult ReadSettingsReply(const wxString& reply, const char* handler) {
    // The document owns the nodes walked below and has to live until the loop is done.
    const std::unique_ptr<wxXmlDocument> document = LoadVelMsg(reply, kDialogSource, handler);
    if (!document) return SettingsReplyResult::kUnreadable;
    // Any RetCode child holding exactly "1" makes a success.
    for (const wxXmlNode* child = document->GetRoot()->GetChildren(); child;
         child = child->GetNext()) {
        if (server_reply::IsElement(child, "RetCode") && server_reply::TextOf(child) == "1") {
            return SettingsReplyResult::kSucceeded;
        }
    }
    // A VelMsg reply with no RetCode at all ends here too, not as unreadable.
    return SettingsReplyResult::kRefused;
}
