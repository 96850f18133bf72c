#pragma once
// The side panel of the conference window: the participant list with its
// toolbar above (or beside) the chat, divided by a fold splitter, and, when
// the conference names a page of its own, a notebook whose second page shows
// it. The panel owns the participant list's model and presentation, is the
// list's view, runs the chat between the chat panel and the presentation
// (keeping the private partner), pops up the participant menu and carries
// out the participant commands of the menu and of the command pipe. GUI
// thread only.

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>

#include "frame/dialogs/name_tag_dialogs.h"
#include "platform/sound/sound_player.h"
#include "logic/participant_list_model.h"

class CWebBrowserWin;
class IUser;
class wxBoxSizer;
class wxChatPanel;
class wxFMNameTagChange;
class wxNotebook;
class wxSplitterWindowEx;
class wxUserPanelEx;

class wxControlPanel : public wxPanel, public IParticipantListView {
public:
    enum {
        ID_NOTEBOOK = 13070,
        ID_BROWSER = 13080,
        ID_FIRST_PARTICIPANT_CMD = 13050,
        ID_LAST_PARTICIPANT_CMD = 13065,
    };
    static constexpr int kUnsetLayout = -1;
    static constexpr int kSideBySideLayout = 10306;
    static constexpr int kSideBySideSash = 280;

    wxControlPanel() = default;
    wxControlPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                   const wxString& name = "wxControlPanel");
    ~wxControlPanel() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = "wxControlPanel");

    virtual void AttachPresentation();
    virtual void DetachPresentation();

    // 0 the single form, 1 the notebook with the custom page.
    bool SwitchForm(int form);
    // The split (and the notebook's tabs) for one of the layouts 10300-10313.
    bool SwitchSet(int layoutId);
    // A participant command of the command pipe: "<code>|||<display name>".
    void ParseRemoteCmd(const wxString& text);
    void CheckTool(int id, bool checked);
    void EnableTool(int id, bool enable);
    void ShowTool(int id, bool show);

    // ---- IParticipantListView ------------------------------------------
    // Empties the list (after the menu when it is open) and sends the chat to everyone.
    void ReloadUserList() override;
    void UnusedOperation2(int) override {}
    void UnusedOperation3(int) override {}
    void ReceiveChat(int senderId, int privateFlag, const wxString& text) override;
    void UnusedOperation5(int, int) override {}
    void RefreshUserList() override;
    // The alert of a new request: the alert sound, once.
    void RedrawUserList() override;
    void HostChangedEvent(int userId, bool isHost) override;
    void SetBossView(bool on) override;

    // The proxy's way to the custom page (tests watch it); null: the browser's
    // SetProxy. Given once per process, on the first list refresh.
    using ProxySink = std::function<void(const wxString& server, const wxString& user,
                                         const wxString& password, int port)>;
    static void SetProxySink(ProxySink sink);
    static void ResetProxyOnce();
    // Pops the participant menu up; tests choose from it. Null: the toolkit's popup.
    using MenuPopup = std::function<void(wxControlPanel& panel, wxMenu& menu)>;
    static void SetMenuPopup(MenuPopup popup);

    // The participant menu for the selection, then what changed while it was open.
    void PopupParticipantMenu();

    [[nodiscard]] int GetForm() const { return m_nForm; }
    [[nodiscard]] int GetLayoutId() const { return m_nLayoutId; }
    [[nodiscard]] int GetPrivatePeer() const { return m_nPrivatePeer; }
    [[nodiscard]] bool IsMenuOpen() const { return m_bMenuOpen; }
    [[nodiscard]] bool IsReloadPending() const { return m_bReloadPending; }
    [[nodiscard]] wxPanel* GetUserPage() const { return m_pUserPage; }
    [[nodiscard]] wxSplitterWindowEx* GetSplitter() const { return m_pSplitter; }
    [[nodiscard]] wxUserPanelEx* GetUserPanel() const { return m_pUserPanel; }
    [[nodiscard]] wxChatPanel* GetChatPanel() const { return m_pChatPanel; }
    [[nodiscard]] wxNotebook* GetNotebook() const { return m_pTab; }
    [[nodiscard]] wxPanel* GetCustomPage() const { return m_pCustomPage; }
    [[nodiscard]] CWebBrowserWin* GetBrowser() const { return m_pBrowser; }
    [[nodiscard]] const std::vector<IUser*>& GetCurrentList() const { return m_users; }
    [[nodiscard]] wxMenu& GetParticipantMenu() { return m_menu; }
    [[nodiscard]] ParticipantListPresentation& GetPresentation() { return m_presentation; }
    [[nodiscard]] ParticipantListModel& GetModel() { return m_model; }
    [[nodiscard]] wxFMNameTagChange* GetNameDialog() const { return m_pNameDlg.get(); }
    [[nodiscard]] const v7::platform::SoundPlayer& GetAlertSound() const { return m_alert; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnChatUserSelected(wxCommandEvent& event);
    void OnCancelPrivateChat(wxCommandEvent& event);
    void OnSendChat(wxCommandEvent& event);
    void OnParticipantCommand(wxCommandEvent& event);
    void OnParticipantContextMenu(wxContextMenuEvent& event);
    void OnParticipantDoubleClick(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

    void AdaptNotebook(int layoutId);
    // Hands the list to the user panel (the panel's pointer stays valid) and updates its counts.
    void ShowList();
    void SetTargetEveryone();
    void StartPrivateChat(int userId);
    void OpenNameDialog(int userId, const wxString& name);
    void TakeHostControl();
    // No local participant, or the local participant is the host.
    bool HostCheck();
    std::vector<int> Selection();

    wxBoxSizer* m_pMainSizer = nullptr;
    wxPanel* m_pUserPage = nullptr;
    wxBoxSizer* m_pPageSizer = nullptr;
    wxSplitterWindowEx* m_pSplitter = nullptr;
    wxUserPanelEx* m_pUserPanel = nullptr;
    wxChatPanel* m_pChatPanel = nullptr;
    wxNotebook* m_pTab = nullptr;
    wxPanel* m_pCustomPage = nullptr;
    wxBoxSizer* m_pCustomSizer = nullptr;
    CWebBrowserWin* m_pBrowser = nullptr;
    int m_nForm = 0;
    int m_nLayoutId = kUnsetLayout;
    wxMenu m_menu;
    ParticipantListModel m_model;
    ParticipantListPresentation m_presentation;
    std::vector<IUser*> m_users;  // owned
    bool m_bReloadPending = false;
    std::vector<IUser*> m_pending;  // owned
    int m_nPrivatePeer = 0;
    v7::platform::SoundPlayer m_alert;
    wxWeakRef<wxFMNameTagChange> m_pNameDlg;
    bool m_bMenuOpen = false;
    bool m_bAttached = false;

    wxDECLARE_DYNAMIC_CLASS(wxControlPanel);
};
