#include "settings_request.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>

#include "account/session/server_request.h"
#include "net/http/http_curl.h"
#include "net/http/proxy_settings.h"

namespace {

constexpr const char* kRequestSource = "settings_request";
constexpr const char* kDialogSource = "settings_dialog";

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

wxString Encoded(const wxString& text) { return wxString::FromUTF8(HttpCurl::UrlEncode(Utf8(text))); }

// The reply as a log line carries it: passed as an argument, never as the
// format, and cut so that a huge reply cannot flood the log.
wxString Loggable(const wxString& text) {
    return text.length() > kLoggedReplyLength ? text.Left(kLoggedReplyLength) : text;
}

// A parsed reply whose root is VelMsg, or null after logging why not.
std::unique_ptr<wxXmlDocument> LoadVelMsg(const wxString& reply, const char* source, const char* function) {
    std::string diagnostic;
    std::unique_ptr<wxXmlDocument> document = LoadReplyDocument(Utf8(reply), diagnostic);
    if (!document) {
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

wxString BuildSettingsRequestAddress(const wxString& scheme, const wxString& server, const wxString& functionId,
                                     const std::vector<wxString>& keys, const std::vector<wxString>& values) {
    wxString address = scheme + server + kServerRequestPath + "?functionid=" + Encoded(functionId);
    for (size_t i = 0; i < keys.size(); ++i) {
        address += "&" + keys[i] + "=";
        if (i < values.size()) address += Encoded(values[i]);
    }
    return address;
}

bool CSettingsRequest::SendRequest(const wxString& server, const wxString& functionId,
                                   const std::vector<wxString>& keys, const std::vector<wxString>& values,
                                   wxString& reply, bool allowHttps) {
    // The server text goes into the address unescaped: anything but a host
    // with an optional port could change what is requested, or where.
    const wxString host = wxString(server).Trim(true).Trim(false);
    if (!IsServerAddressValid(Utf8(host))) return false;

    int type = 0;
    if (!functionId.IsSameAs(kProtocolTypeFunction, false)) {
        const auto known = m_protocolTypes.find(server);
        if (known != m_protocolTypes.end()) {
            type = known->second;
        } else {
            type = GetProtocolType(server);
            m_protocolTypes[server] = type;
        }
    }
    const char* scheme = (type == 3 || (type == 1 && allowHttps)) ? "https://" : "http://";
    // The address carries passwords: it is never logged.
    const std::string address = Utf8(BuildSettingsRequestAddress(scheme, host, functionId, keys, values));

    HttpCurl client;
    client.SetProxy(MakeProxySettings(Utf8(m_strProxyServer), Utf8(m_strProxyUserName), Utf8(m_strProxyPassword),
                                      m_nProxyPort, 0, m_nProxyUseType));
    std::string body;
    int status = 0;
    std::string error;
    if (!client.Request(address, body, status, error)) return false;
    reply = wxString::FromUTF8(body);
    return true;
}

int CSettingsRequest::GetProtocolType(const wxString& server) {
    wxString reply;
    if (!SendRequest(server, kProtocolTypeFunction, {}, {}, reply, false)) return 0;
    const std::unique_ptr<wxXmlDocument> document = LoadVelMsg(reply, kRequestSource, __func__);
    if (!document) return 0;
    // The first RetCode counts here, whatever follows it.
    const wxXmlNode* code = server_reply::FindChild(document->GetRoot(), "RetCode");
    int type = 0;
    if (!code || !server_reply::ParseDecimal(server_reply::TextOf(code), type)) return 0;
    return type;
}

bool CSettingsRequest::Login(const wxString& server, const wxString& company, const wxString& userName,
                             const wxString& password, wxString& reply, const wxString& loginType) {
    return SendRequest(server, "login", {"usertype", "username", "password", "groupid", "logintype", "nocourse"},
                       {"author", userName, password, company, loginType.Lower(), "1"}, reply, true);
}

bool CSettingsRequest::ChangeUserPassword(const wxString& server, const wxString& company, const wxString& userName,
                                          const wxString& oldPassword, const wxString& newPassword,
                                          wxString& reply) {
    return SendRequest(server, "change_user_password", {"username", "groupid", "oldpwd", "newpwd"},
                       {userName, company, oldPassword, newPassword}, reply, true);
}

bool CSettingsRequest::CheckScheduleLumoraId(const wxString& server, const wxString& company,
                                             const wxString& lumoraId, wxString& reply) {
    return SendRequest(server, "check_schedule_lumora_id", {"lumoraid", "groupid"}, {lumoraId, company}, reply,
                       false);
}

SettingsReplyResult ReadSettingsReply(const wxString& reply, const char* handler) {
    const std::unique_ptr<wxXmlDocument> document = LoadVelMsg(reply, kDialogSource, handler);
    if (!document) return SettingsReplyResult::kUnreadable;
    // Any RetCode child holding exactly "1" makes a success.
    for (const wxXmlNode* child = document->GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (server_reply::IsElement(child, "RetCode") && server_reply::TextOf(child) == "1") {
            return SettingsReplyResult::kSucceeded;
        }
    }
    return SettingsReplyResult::kRefused;
}
