// The author's login before a publication to the server. The session logs in by
// itself when server.ini's default server has AutoLogin; otherwise the login dialog
// opens, and its OK sends the login through the publishing protocol client, whose reply
// is read as a login result (LoginResultXml): refused, unreadable or accepted, and
// whether the server wants the publishing requests over https. The session reads the
// same reply for the fields the roads take from it (user ID, roles, LMS addresses).
#include <wx/intl.h>

#include <memory>
#include <optional>
#include <string>

#include "account/session/login_session.h"
#include "publishing/login_result_xml.h"
#include "publishing/network_publishing.h"

namespace player {

namespace {

std::string Translated(const char* text) { return std::string(wxGetTranslation(text).utf8_str()); }

}  // namespace

bool NetworkPublishing::LogIn(CLoginSession& session) {
    if (!m_strConfigDir.empty()) session.SetConfigDir(m_strConfigDir);
    m_bDialogLogin = false;
    session.SetDialogLoginRequest([this](CLoginSession& s) { return SendDialogLogin(s); });
    if (session.Login()) return true;
    if (session.IsCancelled() && m_fnStatus)
        m_fnStatus(_("Publishing stopped: the login was cancelled."));
    return false;
}

void NetworkPublishing::TakeSessionProxy(const CLoginSession& session, PublishInfo& record) {
    const ProxySettings proxy = session.GetProxySettings();
    record.proxyServer = wxString::FromUTF8(proxy.strServer);
    record.proxyUserName = wxString::FromUTF8(proxy.strUserName);
    record.proxyPassword = wxString::FromUTF8(proxy.strPassword);
    record.proxyPort = proxy.nPort;
    record.proxyUseType = proxy.nUseType;
}

bool NetworkPublishing::LoginUsesHttps(const CLoginSession& session) const {
    return m_bDialogLogin ? m_bDialogLoginHttps : session.IsLoginType3();
}

bool NetworkPublishing::SendDialogLogin(CLoginSession& session) {
    if (!m_publisher) return false;
    // What the dialog put into the session's current entry.
    const ServerEntry entry = session.GetCurrentEntry();
    PublishInfo record;
    record.serverAddress = wxString::FromUTF8(entry.strIP);
    record.userName = wxString::FromUTF8(entry.strUser);
    record.password = wxString::FromUTF8(entry.strPassword);
    record.passwordScrambled = false;
    record.company = wxString::FromUTF8(entry.strCompany);
    record.loginType = wxString::FromUTF8(entry.strType);
    TakeSessionProxy(session, record);

    session.SetResultText(Translated("Connecting to server"));
    std::optional<bool> https;
    int sent = 1;
    std::string reply;
    {
        ILoginUi* ui = GetLoginUi();
        std::unique_ptr<ILoginBusyScope> busy;
        if (ui) busy = ui->BeginBusy(m_pParent, session.GetResultText());
        // The password goes out only over the scheme the server's answer and what is
        // known of it allow: never http to a server known to want https.
        const auto request = [&] {
            https = session.ChooseHttps(entry.strIP);
            if (!https) return;
            record.useHttps = *https;
            sent = m_publisher->Login(record, reply);
        };
        if (ui)
            ui->RunRequest(request);
        else
            request();
    }
    if (!https || sent == 1) {
        session.SetResultText(Translated("Can't connect to server."));
        return false;
    }
    if (sent == 2) {
        session.SetResultText(Translated("Proxy authentication required."));
        return false;
    }
    LoginResultXml result;
    if (!result.Load(reply)) {
        session.SetResultText(Translated("Login failed: Invalid return data from server"));
        return false;
    }
    if (!result.IsSuccess()) {
        session.SetResultText(Translated("Invalid company name, user name or password!"));
        return false;
    }
    bool accepted = false;
    // A reply it cannot read leaves `accepted` false, which is what is asked below.
    (void)session.ReadLoginReply(reply, &accepted);
    m_bDialogLogin = true;
    // The publishing requests use https when the server's login says so, and never
    // fall below the scheme the login itself went over.
    m_bDialogLoginHttps = record.useHttps || result.IsSSLType3();
    session.SetResultText(Translated("Login Succeed."));
    return true;
}

}  // namespace player
