#pragma once
// A child window that shows one local page of the program folder in an
// embedded web view and is the only channel between that page and the client.
// Client to page: script calls (RunScript). Page to client: the page writes
// commands into its document title ("A,x,y|B"); each title change of one of
// the program's own pages is split into commands for OnPageCommand, which
// does the work here or posts a page event to the window's parent. The file
// page's transfers (page_transfers.h) and the poll page's requests
// (poll_requests.h) run on threads of their own and come back as page
// events to the window. The web view is touched on the GUI thread only.

#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "pages/page_calls.h"
#include "pages/page_event.h"
#include "pages/page_transfers.h"
#include "pages/poll_requests.h"

class wxWebView;
class wxWebViewEvent;

// The proxy the page's own transfers use; it stays in the window and never
// reaches page script or a log line.
struct PageTransferProxy {
    wxString server;
    wxString user;
    wxString password;
    int type = 0;  // the use type
    int port = 0;
};

// The file choices and message boxes of the page commands; tests put their
// own in place so that nothing waits on a box.
class IPageDialogs {
public:
    virtual ~IPageDialogs() = default;
    // Files for sending ("BrowseFile"); none when cancelled.
    virtual std::vector<wxString> ChooseFiles(wxWindow* parent) = 0;
    // A poll file to import; empty when cancelled.
    virtual wxString ChoosePollFile(wxWindow* parent) = 0;
    // Where an export goes; empty when cancelled.
    virtual wxString ChooseExportFile(wxWindow* parent, const wxString& defaultName) = 0;
    virtual void ShowMessage(wxWindow* parent, const wxString& text, const wxString& caption,
                             long style) = 0;
};

class CWebBrowserWin : public wxWindow, public IPageHost {
public:
    CWebBrowserWin(wxWindow* parent, wxWindowID id, const wxString& url,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = 0, const wxString& name = "CWebBrowserWin");
    ~CWebBrowserWin() override;

    // The dialogs of every page window (null: the toolkit's own).
    static void SetPageDialogs(IPageDialogs* dialogs);

    // The program's own pages under html/: 1 start, 2 poll, 3 file; 0 none.
    enum { kPageNone = 0, kPageStart = 1, kPagePoll = 2, kPageFile = 3 };
    // file:// + the program folder + /html/<page>/default.htm, with the
    // language as its "lang" query; empty for an unknown kind.
    static wxString LocalPageUrl(int kind, const wxString& language);

    void LoadURL(const wxString& url);
    // Stores the kind and loads its page: the poll page starts the poll
    // requests' loop (one per window), the file page prepares the transfers.
    void LoadPage(int kind);
    [[nodiscard]] int GetPageKind() const { return m_nPageKind; }
    void Reload();
    // Whether the web view shows one of the program's own files under html/;
    // title commands of any other page are not run.
    [[nodiscard]] bool ShowsLocalPage() const;
    [[nodiscard]] static bool IsLocalPageUrl(const wxString& url);
    // Runs one page call; nothing is read back.
    void RunScript(const wxString& script) override;
    // The page's language, a locale name such as en-US.
    void SetLanguage(const wxString& language) { m_session.language = language; }
    [[nodiscard]] const wxString& GetLanguage() const { return m_session.language; }
    // "SetConfMode("<mode>")", told again when a page finishes loading after the call.
    void SetConfMode(int mode);
    // The mode page's own web proxy. The user name and password are answered
    // only to the proxy's own request for credentials: they never go into a
    // proxy address, a page call or a log line.
    void SetProxy(const wxString& server, const wxString& user, const wxString& password, int port);
    // The proxy for the page's transfers and poll requests: kept in the window only.
    void StoreProxy(const wxString& server, const wxString& user, const wxString& password,
                    int type, int port, int kind = 0);
    [[nodiscard]] const PageTransferProxy& GetTransferProxy() const { return m_transferProxy; }

    // Session data, stored for the pages' initialisation (no page call).
    void SetServer(const wxString& server);
    void SetHostID(const wxString& id) { m_session.hostId = id; }
    void SetSessionID(const wxString& module) { m_session.moduleName = module; }  // the module name
    void SetClientID(const wxString& id) { m_session.userId = id; }
    void SetClientName(const wxString& name) { m_session.userName = name; }
    void SetDisplayName(const wxString& name) { m_session.displayName = name; }
    void SetSessionValue(const wxString& value) {
        m_session.confSessionId = value;
    }                                                                 // conference session id
    void SetKey(const wxString& key) { m_session.confUserId = key; }  // conference user id
    void SetSecure(bool on);
    void SetPresenter(bool on) { m_session.presenter = on; }
    void SetAutoClear(bool on) { m_bToc = on; }  // the uploader's table-of-contents flag
    void SetEditable(bool on) {
        m_session.secondFamily = on;
    }  // the second server family's poll service
    [[nodiscard]] bool IsSecure() const { return m_session.https; }
    [[nodiscard]] bool IsPresenter() const { return m_session.presenter; }
    [[nodiscard]] bool IsAutoClear() const { return m_bToc; }
    [[nodiscard]] bool IsEditable() const { return m_session.secondFamily; }
    [[nodiscard]] const meetingdesk::PageSession& GetSession() const { return m_session; }
    // The value a session setter stored, by the setter's name ("SetServer"; "SetSession"
    // for SetSessionValue).
    [[nodiscard]] wxString GetStateValue(const wxString& name) const;
    void SetOwnParticipantId(int32_t id) { m_nOwnId = id; }

    // Participants of the file page: kept until the page is ready, then sent.
    void ClearParticipant();
    void AddParticipant(int id, const wxString& first, const wxString& second,
                        const wxString& name);
    bool RemoveParticipant(int id);
    void ReplaceParticipants(const std::vector<std::pair<int32_t, wxString>>& records);
    void UpdateParticipantList();
    [[nodiscard]] bool IsPageReady() const { return m_bPageReady; }
    [[nodiscard]] size_t PendingParticipants() const;

    // Conference state of the start page.
    void SetPresenterRight(bool on);
    void SetHostRight(bool on);
    void ShowConfModePage(int page);
    void ShowConfModeButton(bool show);
    void SetPanelEnable(int panel, bool enable, int third);

    // The poll page: the data area's news of a changed poll.
    void RefreshPollList(int n);

    // The file page.
    void AddFile(const wxString& path);
    void RefreshReceiverDownloadProgress(int participant, int fileId, int value);
    void ReceiverCancelFile(int fileId, int participant);
    void AddDownloadFile(const DownloadFileRecord& record);
    [[nodiscard]] const std::vector<DownloadFileRecord>& GetDownloads() const {
        return m_pTransfers->GetDownloads();
    }
    // Cancels the matching download and posts kind 16 to the parent.
    void NotifyDownloadCancelled(int fileId, int userId);
    [[nodiscard]] bool IsDownloadCancelled(int fileId, int userId) const {
        return m_pTransfers->IsDownloadCancelled(fileId, userId);
    }
    [[nodiscard]] meetingdesk::PageTransfers& Transfers() { return *m_pTransfers; }
    [[nodiscard]] meetingdesk::PollRequests& Polls() { return *m_pPolls; }

    // One title's commands, as the title-change handler runs them.
    void ProcessPageTitle(const wxString& title);
    // The work of one page command; "ok".
    virtual wxString OnPageCommand(const wxString& command, const std::vector<wxString>& fields);

    // IPageHost.
    void PostToSelf(const wxWebBrowserWinEvent& event) override;
    void PostToParent(const wxWebBrowserWinEvent& event) override;
    void ShowMessage(const wxString& text, const wxString& caption, long style) override;

    // The web view, made with a blank page when no page has been loaded yet.
    [[nodiscard]] wxWebView* GetWebView();

private:
    friend struct CWebBrowserWinTestAccess;

    // The page calls kept, oldest first: the last kMaxKeptScripts.
    static constexpr size_t kMaxKeptScripts = 20000;

    wxWebView* MakeWebView(const wxString& url);
    // Hands the proxy of SetProxy to the web engine and answers its requests for credentials.
    void ApplyProxy();
    void OnTitleChanged(wxWebViewEvent& event);
    void OnLoaded(wxWebViewEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPageEvent(wxWebBrowserWinEvent& event);
    void OnRefreshTimer(wxTimerEvent& event);
    void OnPageLoaded(int kind);
    void BrowseFile();
    void LoadLangMsg(const wxString& name);
    void ImportPollList();
    void ExportPoll(const std::vector<wxString>& fields, bool all);
    void ForwardKey(const std::vector<wxString>& fields);
    ProxySettings TransferProxy() const;
#ifdef __WXGTK__
    static int OnAuthenticate(void* view, void* request, void* self);
#endif

    wxWebView* m_pWebView = nullptr;
    meetingdesk::PageSession m_session;
    int m_nPageKind = kPageNone;
    bool m_bToc = true;
    bool m_bPageReady = false;
    int32_t m_nOwnId = 0;
    mutable std::mutex m_participantLock;
    std::vector<meetingdesk::ParticipantEntry> m_pending;  // m_participantLock
    wxString m_strProxyUri;
    wxString m_strProxyUser;
    wxString m_strProxyPassword;      // kept only for the proxy's request; never shown or logged
    bool m_bProxyHandedOver = false;  // SetProxy was called: a view made later takes it
    int m_nConfMode = -1;             // told again once the page has loaded; -1 not told
    std::map<int, std::pair<bool, int>>
        m_panelEnables;  // panel -> (enabled, value), told again the same way
    unsigned long m_nAuthHandler = 0;
    void* m_pCancellable = nullptr;   // the page calls still running; cancelled with the window
    std::vector<wxString> m_scripts;  // the page calls made, the last kMaxKeptScripts
    std::map<int, int> m_pageLoads;   // how often LoadPage was asked for a kind
    PageTransferProxy m_transferProxy;
    int m_nTransferProxyKind = 0;
    wxTimer m_refreshTimer;
    std::unique_ptr<meetingdesk::PageTransfers> m_pTransfers;
    std::unique_ptr<meetingdesk::PollRequests> m_pPolls;
};
