#pragma once
// One author login to the organisation's server: the server list of
// server.ini, the proxy of general.ini, the protocol question, the login
// request and the fields of its reply that the publishing code needs.
//
// The session has no windows of its own. It asks for the login dialog and for
// its busy indication through ILoginUi, which the dialog library answers
// (InstallLoginDialogUi) and tests replace.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/session/protocol_question.h"
#include "config/server_config.h"  // ServerEntry, LoginTypeEntry
#include "net/http/proxy_settings.h"

class wxWindow;
class wxXmlNode;
class CLoginSession;

struct FolderEntry {
    std::string Name;
    std::string Section;
};

struct CourseEntry {
    std::string DisplayID;
    std::string Title;
    std::string SectionFormat;
    std::string StartDate;
    std::vector<FolderEntry> folders;
};

struct RoleEntry {
    std::string ID;
    std::string Name;
};

// Ends a busy indication when destroyed.
class ILoginBusyScope {
public:
    virtual ~ILoginBusyScope() = default;
};

// What the session asks of the desktop.
class ILoginUi {
public:
    virtual ~ILoginUi() = default;
    // Shows the login dialog for `session` modally over `parent` and returns
    // its modal result: 5100 (OK) only after a successful login, else 5101.
    virtual int ShowLoginDialog(wxWindow* parent, CLoginSession& session) = 0;
    // Disables every top-level window and shows `text` until the scope ends.
    virtual std::unique_ptr<ILoginBusyScope> BeginBusy(wxWindow* parent,
                                                       const std::string& text) = 0;
    // Runs `request` (the session's requests to the server, each bounded by
    // the session's time limit) and returns when it has ended. The desktop runs
    // it beside its event loop, so that its windows keep painting meanwhile.
    virtual void RunRequest(const std::function<void()>& request) { request(); }
};

// The process's answer to the session's questions (not owned; GUI thread).
// Without one, a login that needs the dialog counts as cancelled.
void SetLoginUi(ILoginUi* ui);
ILoginUi* GetLoginUi();

class CLoginSession {
public:
    static constexpr int kDialogOk = 5100;
    static constexpr int kDialogCancel = 5101;
    // The longest a request to the server may take, connection included, in
    // seconds: a server that accepts and then says nothing fails the login
    // instead of holding it.
    static constexpr int kDefaultRequestTimeout = 30;

    explicit CLoginSession(wxWindow* parent);
    ~CLoginSession();
    CLoginSession(const CLoginSession&) = delete;
    CLoginSession& operator=(const CLoginSession&) = delete;

    // Logs in, silently when the default server has AutoLogin, else through
    // the login dialog; true when logged in.
    [[nodiscard]] bool Login();
    // One login request for the current entry; sets the result text.
    [[nodiscard]] bool DoLogin();

    // The request the login dialog's OK sends for the current entry: DoLogin unless
    // the caller gave its own (a program that speaks the login through its own
    // client). Such a request sets the result text, and hands the reply it got to
    // ReadLoginReply so that the session holds the reply's fields.
    using LoginRequest = std::function<bool(CLoginSession&)>;
    void SetDialogLoginRequest(LoginRequest request) { m_fnDialogLogin = std::move(request); }
    [[nodiscard]] bool DialogLogin();
    void SetResultText(const std::string& text) { m_strResultText = text; }
    // Reads every Record of a login reply into the reply's fields (the course and
    // role lists anew); false when the reply is unusable. `succeeded` receives
    // whether its RetCode is "1".
    bool ReadLoginReply(const std::string& body, bool* succeeded);
    // Whether a login to `server` goes over https: the entry's SSL choice, a
    // secure answer remembered from before, or the protocol type the server gives
    // now (asked once per session). Nothing when the answer is refused for
    // lowering the scheme: nothing may then be sent.
    std::optional<bool> ChooseHttps(const std::string& server);
    // The server's protocol type, asked once per session (0: no usable answer,
    // or an answer refused because it would lower the scheme to http; a login
    // then sends nothing). See protocol_question.h.
    int GetProtocolType(const std::string& server);
    bool IsLoginType3() const { return m_nProtocolType == 3; }
    // Reads server.ini and the /Proxy keys of general.ini; false without server.ini.
    bool LoadSettings();
    // Writes the server list to server.ini; false when the file cannot be written.
    [[nodiscard]] bool SaveServers();
    std::vector<LoginTypeEntry> GetLoginTypes() const;

    // The folder of server.ini and general.ini; the profile's config folder
    // unless set (tests and tools use their own).
    void SetConfigDir(const std::string& dir) { m_strConfigDir = dir; }
    // 1 to 3600 seconds; other values keep the limit.
    void SetRequestTimeout(int seconds) {
        if (seconds >= 1 && seconds <= 3600) m_nRequestTimeout = seconds;
    }
    int GetRequestTimeout() const { return m_nRequestTimeout; }
    std::string GetConfigDir() const;

    // What the login dialog works on.
    std::vector<ServerEntry>& GetServerList() { return m_serverList; }
    ServerEntry& GetCurrentEntry() { return m_currentEntry; }
    int GetDefaultIndex() const { return m_nDefaultIndex; }
    void SetDefaultIndex(int index) { m_nDefaultIndex = index; }
    bool IsLoggedIn() const { return m_bLoggedIn; }
    void SetLoggedIn(bool loggedIn) { m_bLoggedIn = loggedIn; }
    bool IsCancelled() const { return m_bCancelled; }
    const std::string& GetResultText() const { return m_strResultText; }
    wxWindow* GetParentWindow() const { return m_pParent; }

    // The current entry.
    std::string GetIP() const { return m_currentEntry.strIP; }
    std::string GetType() const { return m_currentEntry.strType; }
    std::string GetCompany() const { return m_currentEntry.strCompany; }
    std::string GetUser() const { return m_currentEntry.strUser; }

    // The login reply.
    std::string GetSSLType() const { return m_strSSLType; }
    bool GetNTAuth() const { return m_bNTAuth; }
    std::string GetUserID() const { return m_strUserID; }
    std::string GetGetKeyURL() const { return m_strGetKeyURL; }
    std::string GetVerifyCourseInfoURL() const { return m_strVerifyCourseInfoURL; }
    std::string GetValidateCourseInfoURL() const { return m_strValidateCourseInfoURL; }
    std::string GetGetUserCourseListURL() const { return m_strGetUserCourseListURL; }
    std::string GetGetCourseFolderListURL() const { return m_strGetCourseFolderListURL; }
    std::string GetQMSUniqueCode() const { return m_strQMSUniqueCode; }
    std::string GetServiceURL() const { return m_strServiceURL; }
    bool GetIsScheduler() const { return m_bIsScheduler; }
    bool GetIsGroupAdmin() const { return m_bIsGroupAdmin; }
    std::string GetModuleName() const { return m_strModuleName; }
    std::string GetCopyLink() const { return m_strCopyLink; }
    int GetGatewayPort() const { return m_nGatewayPort; }
    std::vector<CourseEntry> GetCourseList() const { return m_courseList; }
    std::vector<RoleEntry> GetRoleList() const { return m_roleList; }
    bool GetHaveSchoolGroup() const { return m_bHaveSchoolGroup; }
    bool GetPublishAll() const { return m_bPublishAll; }
    bool GetPublishContent() const { return m_bPublishContent; }
    // The reply's Lumora field is "1": the account may publish recordings.
    bool HasLumora() const { return m_bHasLumora; }

    // The session's proxy, as the requests get it (kind 0: a plain HTTP proxy).
    ProxySettings GetProxySettings() const;
    // Why the last reply was unusable; for diagnostics only, never shown.
    const std::string& GetLastDiagnostic() const { return m_strLastDiagnostic; }

private:
    void ReadRecord(const wxXmlNode* record);
    // The SSL choice of the entry for `server` (the current one first).
    bool IsSslChosen(const std::string& server) const;
    // The SSL choice, or an answer over https remembered from before.
    bool IsHttpsRequired(const std::string& server) const;
    void Diagnose(const std::string& text);

    wxWindow* m_pParent = nullptr;  // not owned
    std::vector<ServerEntry> m_serverList;
    ServerEntry m_currentEntry;
    int m_nDefaultIndex = 0;
    int m_nRequestTimeout = kDefaultRequestTimeout;
    bool m_bLoggedIn = false;
    bool m_bCancelled = false;
    std::string m_strResultText;
    int m_nProtocolType = -1;
    std::string m_strProtocolServer;  // the server the kept answer is of
    ProtocolOutcome m_protocolOutcome = ProtocolOutcome::kNoAnswer;
    std::string m_strSSLType = "0";
    bool m_bNTAuth = false;
    std::string m_strUserID;
    std::string m_strGetKeyURL;
    std::string m_strVerifyCourseInfoURL;
    std::string m_strValidateCourseInfoURL;
    std::string m_strGetUserCourseListURL;
    std::string m_strGetCourseFolderListURL;
    std::string m_strQMSUniqueCode;
    bool m_bIsScheduler = false;
    bool m_bIsGroupAdmin = false;
    std::string m_strModuleName;
    std::string m_strCopyLink;
    int m_nGatewayPort = 0;
    std::string m_strProxyServer;
    std::string m_strProxyUserName;
    std::string m_strProxyPassword;  // plain in memory
    int m_nProxyPort = 0;
    int m_nProxyUseType = 1;
    bool m_bSettingsLoaded = false;
    std::vector<CourseEntry> m_courseList;
    std::string m_strServiceURL;
    std::vector<RoleEntry> m_roleList;
    bool m_bHaveSchoolGroup = false;
    bool m_bPublishAll = false;
    bool m_bPublishContent = false;
    bool m_bHasLumora = false;

    std::string m_strConfigDir;  // empty: the profile's config folder
    std::string m_strLastDiagnostic;
    LoginRequest m_fnDialogLogin;
};
