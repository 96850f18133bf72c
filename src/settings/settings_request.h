#pragma once
// The settings dialog's client of the server's request page: the login test of
// the Server page, the password change of the Password page and the Lumora-ID
// test of the scheduler. Each request is one GET of default.asp through the
// proxy the dialog handed over; the answer of get_protocol_type, asked once per
// server text, decides between http and https.
//
// Runs on the GUI thread; the callers disable the windows while it waits.

#include <wx/string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "net/http/proxy_settings.h"

class CSettingsRequest {
public:
    static constexpr const char* kProtocolTypeFunction = "get_protocol_type";
    // The longest one request may take, in seconds: the windows stay disabled
    // meanwhile, so a server that trickles its answer must not hold them.
    static constexpr int kRequestTimeout = 60;

    CSettingsRequest();

    // One request: true when the transfer succeeded, with the answer in
    // `reply`; false, `reply` unchanged, when it failed. A server text that is
    // not, less surrounding blanks, a host with an optional port sends nothing
    // and fails. Keys go into the address as they are, values encoded. `ssl`
    // (the server's "Use SSL") puts the request, and the protocol question
    // before it, on https whatever the answer; a server whose answer would
    // lower the scheme from https to http gets nothing (protocol_question.h).
    [[nodiscard]] bool SendRequest(const wxString& server, const wxString& functionId,
                                   const std::vector<wxString>& keys,
                                   const std::vector<wxString>& values, wxString& reply,
                                   bool allowHttps, bool ssl = false);
    // The server's answer to get_protocol_type: 3 https always, 1 https where
    // the request allows it; 0 when unknown or refused.
    int GetProtocolType(const wxString& server, bool ssl = false);

    // The passwords come scrambled (ScramblePassword); they are sent as given.
    [[nodiscard]] bool Login(const wxString& server, const wxString& company,
                             const wxString& userName, const wxString& password, wxString& reply,
                             const wxString& loginType, bool ssl = false);
    [[nodiscard]] bool ChangeUserPassword(const wxString& server, const wxString& company,
                                          const wxString& userName, const wxString& oldPassword,
                                          const wxString& newPassword, wxString& reply,
                                          bool ssl = false);
    [[nodiscard]] bool CheckScheduleLumoraId(const wxString& server, const wxString& company,
                                             const wxString& lumoraId, wxString& reply,
                                             bool ssl = false);

    // The answers asked so far, keyed by the server text as the caller gave it.
    const std::map<wxString, int>& GetProtocolTypes() const { return m_protocolTypes; }

    // The proxy of the requests; the dialog sets these (RememberProxySettings).
    wxString m_strProxyServer;
    wxString m_strProxyUserName;
    wxString m_strProxyPassword;  // plain
    int m_nProxyPort = 0;
    int m_nProxyUseType = 1;  // 0 none, 1 the system's, 2 the values above

    // The folder of the protocol memory; the profile's config folder unless set.
    void SetConfigDir(const std::string& dir) { m_strConfigDir = dir; }
    std::string GetConfigDir() const;

private:
    ProxySettings Proxy() const;

    std::map<wxString, int> m_protocolTypes;
    std::set<wxString> m_refused;  // servers whose answer fell from https to http
    std::string m_strConfigDir;
};

// The request address without the scheme's choice: scheme, the server text as
// it is, the page, the encoded function id, then "&key=" and the encoded value
// for each key (nothing after "=" where the values run out).
wxString BuildSettingsRequestAddress(const wxString& scheme, const wxString& server,
                                     const wxString& functionId, const std::vector<wxString>& keys,
                                     const std::vector<wxString>& values);

// What a page makes of a reply.
enum class SettingsReplyResult {
    kUnreadable,  // not XML or another root: logged, no message of the caller's
    kRefused,     // no RetCode child holds "1"
    kSucceeded,
};

// Reads a reply as the pages do; an unreadable one goes to the error log with
// the source "settings_dialog" and `handler`, the reply cut to a readable length.
SettingsReplyResult ReadSettingsReply(const wxString& reply, const char* handler);

// Longest part of a reply that a log line carries.
inline constexpr size_t kLoggedReplyLength = 2000;
