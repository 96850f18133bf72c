/*
 * Builds the conference side panel and carries events between its widgets and the participant
 * presentation. Create makes the widgets, attaches the presentation and then binds the handlers;
 * the destructor takes this apart in a fixed order. Participants arrive through the view methods,
 * are owned in m_users and are shown through a pointer to that vector, so a new list is put in
 * before the old participants are deleted. While the participant menu is open, updates collect in
 * m_pending and are taken over when it closes. m_nPrivatePeer, where 0 means everyone, decides
 * where typed chat goes, and m_nLayoutId lets a resize repeat the current layout.
 */
#include "frame/side_panel/control_panel.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdlib>

#include "account/secret/text_scrambler.h"
#include "frame/side_panel/chat_panel.h"
#include "participant_list/report_ctrl.h"
#include "frame/side_panel/report_failure.h"
#include "participant_list/user_panel_ex.h"
#include "popups/fold_splitter.h"
#include "logic/core/conf_config.h"
#include "frame/dialogs/web_browser_win.h"
#include "popups/session_info_wnd.h"
#include "logic/participant_list_menu.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"
#include "popups/program_folder.h"

// Run-time class information lets wxWidgets make the panel by class name through the default
// constructor. A panel made that way has no window or children until Create is called.
wxIMPLEMENT_DYNAMIC_CLASS(wxControlPanel, wxPanel);

namespace {

// Alignment has no meaning beside wxEXPAND in a box sizer.
constexpr int kItemFlags = wxEXPAND | wxALL;
// This id lies outside ID_FIRST_PARTICIPANT_CMD to ID_LAST_PARTICIPANT_CMD (13050 to 13065), so
// the panel's own menu handler does not catch the command it sends and the event can travel on to
// the parent windows.
constexpr int kTakeHostControlId = 10103;

// The function-local static is built on first use, so SetProxySink works at any point of program
// start. An empty sink means that the browser gets the proxy itself.
wxControlPanel::ProxySink& ProxySinkSlot() {
    static wxControlPanel::ProxySink sink;
    return sink;
}
// Shared by all panels of the process: once one panel has passed the proxy step, later panels skip
// it until ResetProxyOnce.
bool g_bProxyGiven = false;

// Built on first use like the proxy sink; while it is empty, the menu pops up through
// wxWindow::PopupMenu.
wxControlPanel::MenuPopup& MenuPopupSlot() {
    static wxControlPanel::MenuPopup popup;
    return popup;
}

wxString DisplayName(const IUser& user) {
    wxString name;
    user.GetDisplayName(name);
    return name;
}

}  // namespace

void wxControlPanel::SetProxySink(ProxySink sink) { ProxySinkSlot() = std::move(sink); }
void wxControlPanel::ResetProxyOnce() { g_bProxyGiven = false; }
void wxControlPanel::SetMenuPopup(MenuPopup popup) { MenuPopupSlot() = std::move(popup); }

wxControlPanel::wxControlPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name) {
    // Create calls the virtual AttachPresentation. From this constructor the call reaches this
    // class's version even when a derived class overrides it; a derived class that needs its own
    // version must use the default constructor and call Create afterwards.
    Create(parent, id, pos, size, style, name);
}

wxControlPanel::~wxControlPanel() {
    // A panel that was default-constructed and never created has no user panel, hence the null
    // checks. The handlers come off while the child windows still exist, with the same event,
    // method and object as in Create, because Unbind only finds an exact match.
    if (m_pUserPanel != nullptr && m_pUserPanel->GetReport() != nullptr) {
        m_pUserPanel->GetReport()->Unbind(wxEVT_CONTEXT_MENU,
                                          &wxControlPanel::OnParticipantContextMenu, this);
        m_pUserPanel->Unbind(wxEVT_LEFT_DCLICK, &wxControlPanel::OnParticipantDoubleClick, this);
    }
    Unbind(wxEVT_MENU, &wxControlPanel::OnParticipantCommand, this, ID_FIRST_PARTICIPANT_CMD,
           ID_LAST_PARTICIPANT_CMD);
    // The dialog holds a pointer to m_presentation, a member that goes away with this panel. The
    // weak reference is already null if the dialog was destroyed earlier.
    if (m_pNameDlg) m_pNameDlg->Destroy();
    // Inside a destructor this runs this class's DetachPresentation, not an override. It ends in
    // ReloadUserList, which needs the user and chat panels, so it has to come before
    // DestroyChildren.
    if (m_bAttached) DetachPresentation();
    // The children go before the lists that the user panel points at.
    if (m_pUserPanel != nullptr) m_pUserPanel->SetUserList(nullptr);
    DestroyChildren();
    // The children are gone, so the pointers are cleared; the methods that test them for null then
    // do nothing instead of touching deleted windows.
    m_pUserPanel = nullptr;
    m_pChatPanel = nullptr;
    UserPtrVector::DeleteAll(m_users);
    UserPtrVector::DeleteAll(m_pending);
}

bool wxControlPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                            long style, const wxString& name) {
    // The state is reset before wxPanel::Create, since the window can already receive calls such
    // as DoGetBestSize while it is being made.
    m_nLayoutId = kUnsetLayout;
    m_nForm = 0;
    m_nPrivatePeer = 0;
    m_bReloadPending = false;
    m_pNameDlg = nullptr;
    if (!wxPanel::Create(parent, id, pos, size, style, name)) {
        V7_PANEL_FAILURE("wxControlPanel::Create",
                         "wxPanel::Create(parent, id, pos, size, style, name)", nullptr);
        return false;
    }
    // The user page sits directly in the main sizer (form 0), while the custom page lives in a
    // notebook that starts hidden. A box sizer gives no room to a hidden window, so the user page
    // fills the panel until SwitchForm(1) moves it into the notebook.
    m_pMainSizer = new wxBoxSizer(wxVERTICAL);
    m_pUserPage = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    m_pPageSizer = new wxBoxSizer(wxVERTICAL);
    m_pSplitter = new wxSplitterWindowEx(m_pUserPage, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                         "wxSplitterWindowEx");
    m_pUserPanel = new wxUserPanelEx(m_pSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL | wxBORDER_NONE, "wxUserPanelEx");
    m_pChatPanel = new wxChatPanel(m_pSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxTAB_TRAVERSAL | wxBORDER_NONE, "wxChatPanel");
    m_pSplitter->SplitHorizontally(m_pUserPanel, m_pChatPanel, 0, false);
    m_pPageSizer->Add(m_pSplitter, 1, kItemFlags, 0);
    m_pUserPage->SetSizer(m_pPageSizer);
    m_pPageSizer->Fit(m_pUserPage);
    m_pMainSizer->Add(m_pUserPage, 1, kItemFlags, 0);

    m_pTab =
        new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxNB_TOP, "notebook");
    m_pTab->Hide();
    m_pCustomPage = new wxPanel(m_pTab, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    m_pCustomSizer = new wxBoxSizer(wxVERTICAL);
    m_pBrowser = new CWebBrowserWin(m_pCustomPage, ID_BROWSER, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, 0, "CWebBrowserWin");
    {
        // Constructing a wxLocale changes the locale of the whole program and destroying it
        // restores the previous one, so the block keeps that change as short as possible. The
        // name's underscore becomes a hyphen, the form of web language tags: "en_US" turns into
        // "en-US".
        const wxLocale locale(wxLANGUAGE_DEFAULT, wxLOCALE_DONT_LOAD_DEFAULT);
        wxString language = locale.GetCanonicalName();
        language.Replace("_", "-");
        m_pBrowser->SetLanguage(language);
    }
    m_pBrowser->LoadPage(CWebBrowserWin::kPageNone);
    m_pCustomSizer->Add(m_pBrowser, 1, kItemFlags, 0);
    m_pCustomPage->SetSizer(m_pCustomSizer);
    m_pCustomSizer->Fit(m_pCustomPage);
    m_pTab->AddPage(m_pCustomPage, _("Customized Function"), false);
    m_pMainSizer->Add(m_pTab, 1, kItemFlags, 0);
    SetSizer(m_pMainSizer);
    m_pMainSizer->Fit(this);

    m_alert.Load((GetProgramFolder() + "/skin/sound/ding.wav").utf8_string());

    // Only a conference with its own page address starts in the notebook form. SwitchForm expects
    // the notebook to hold exactly the custom page, so this must follow the AddPage above.
    const wxString custom = meetingdesk::ConfigHolder::Instance()->GetSession().GetQURL();
    if (!custom.empty()) {
        m_pBrowser->LoadURL(custom);
        SwitchForm(1);
    }

    // The presentation receives this panel as its view, so it is attached only now that the
    // widgets used by the view methods exist.
    AttachPresentation();
    m_pUserPanel->GetReport()->Bind(wxEVT_CONTEXT_MENU, &wxControlPanel::OnParticipantContextMenu,
                                    this);
    m_pUserPanel->Bind(wxEVT_LEFT_DCLICK, &wxControlPanel::OnParticipantDoubleClick, this);
    // A chat partner chosen in a child window arrives here as a command event, which travels up
    // the parents. StartPrivateChat calls the same handler directly.
    Bind(wxEVT_PARTICIPANT_CMD, &wxControlPanel::OnChatUserSelected, this);
    Bind(wxEVT_BUTTON, &wxControlPanel::OnCancelPrivateChat, this, ID_CHAT_TARGET);
    Bind(wxEVT_MENU, &wxControlPanel::OnParticipantCommand, this, ID_FIRST_PARTICIPANT_CMD,
         ID_LAST_PARTICIPANT_CMD);
    Bind(wxEVT_BUTTON, &wxControlPanel::OnSendChat, this, ID_CHAT_SEND);
    Bind(wxEVT_SIZE, &wxControlPanel::OnSize, this);
    return true;
}

wxSize wxControlPanel::DoGetBestSize() const {
    // The best size can be asked for before Create has built the sizer, during wxPanel::Create for
    // example; the base class answers until then.
    return m_pMainSizer != nullptr ? m_pMainSizer->GetMinSize() : wxPanel::DoGetBestSize();
}

void wxControlPanel::AttachPresentation() {
    m_presentation.Init(this, &m_model);
    m_bAttached = true;
}

void wxControlPanel::DetachPresentation() {
    // The user panel lets go of the list before the presentation is detached. ReloadUserList then
    // deletes the participants, hands over the emptied list and sets the chat to everyone, or
    // leaves that to the end of the menu if it is open.
    if (m_pUserPanel != nullptr) m_pUserPanel->SetUserList(nullptr);
    m_presentation.Detach(0);
    m_bAttached = false;
    ReloadUserList();
}

// ---- Forms and layouts -------------------------------------------------------

bool wxControlPanel::SwitchForm(int form) {
    // False also means that the form was already the wanted one, so the return value tells whether
    // the windows were rearranged.
    if (form == m_nForm) return false;
    m_nForm = form;
    if (form == 0) {
        if (m_pTab->GetPageCount() == 0 || m_pTab->GetPage(0) != m_pUserPage) {
            V7_PANEL_FAILURE("wxControlPanel::SwitchForm", "m_pTab->GetPage(0) == m_pUserPage",
                             nullptr);
            return false;
        }
        m_pTab->Hide();
        // RemovePage takes the page out without destroying it, so the same window can move back
        // under the panel. A notebook hides pages that are not selected, which is why the page is
        // shown explicitly before it goes back in front of the notebook in the sizer.
        m_pTab->RemovePage(0);
        m_pUserPage->Reparent(this);
        m_pUserPage->Show();
        m_pMainSizer->Insert(0, m_pUserPage, 1, kItemFlags, 0);
        m_pMainSizer->Layout();
        return true;
    }
    if (form == 1) {
        if (m_pTab->GetPageCount() != 1) {
            V7_PANEL_FAILURE("wxControlPanel::SwitchForm", "m_pTab->GetPageCount() == 1", nullptr);
            return false;
        }
        // Detach only removes the sizer's entry and leaves the window alive. Without it the main
        // sizer would go on placing a window that now belongs to the notebook.
        m_pMainSizer->Detach(m_pUserPage);
        m_pUserPage->Reparent(m_pTab);
        // Shown first: a hidden notebook does not change its page.
        m_pTab->Show();
        m_pTab->InsertPage(0, m_pUserPage, _("Participant List"), false);
        // The user page was inserted at index 0, which moved the custom page to index 1, so this
        // opens the custom page first.
        m_pTab->SetSelection(1);
        m_pMainSizer->Layout();
        return true;
    }
    V7_PANEL_FAILURE("wxControlPanel::SwitchForm", "false", "Unknown error");
    return false;
}

bool wxControlPanel::SwitchSet(int layoutId) {
    // Kept so that OnSize can apply the same layout again at the new size.
    m_nLayoutId = layoutId;
    const int height = GetClientSize().GetHeight();
    // Ids 10300 to 10313 without 10306 put the list above the chat, with half the client height as
    // the sash: a height of 600 gives 300. 10306 puts them side by side with the fixed sash value
    // 280, whatever the panel's size.
    if ((layoutId >= 10300 && layoutId <= 10305) || (layoutId >= 10307 && layoutId <= 10313)) {
        m_pSplitter->SplitHorizontally(m_pUserPanel, m_pChatPanel, height / 2, false);
    } else if (layoutId == kSideBySideLayout) {
        m_pSplitter->SplitVertically(m_pUserPanel, m_pChatPanel, kSideBySideSash, true);
    } else {
        V7_PANEL_FAILURE("wxControlPanel::SwitchSet", "false", "Unknown error");
        return false;
    }
    AdaptNotebook(layoutId);
    return true;
}

void wxControlPanel::AdaptNotebook(int layoutId) {
    // In form 0 the notebook is hidden and does not hold the user page, so its tabs are left as
    // they are.
    if (m_nForm != 1) return;
    const long wanted = layoutId == kSideBySideLayout ? wxNB_LEFT : wxNB_TOP;
    // The tab side is chosen by the style given at creation, so a change means building a new
    // notebook. This early return matters because SwitchSet runs on every resize once a layout is
    // set; without it each resize would rebuild the notebook.
    if ((m_pTab->GetWindowStyleFlag() & wxBK_ALIGN_MASK) == wanted) return;
    m_pMainSizer->Detach(m_pTab);
    // Page 1 goes before page 0, because removing page 0 first would shift the other page down to
    // index 0.
    if (m_pTab->GetPageCount() > 1) m_pTab->RemovePage(1);
    if (m_pTab->GetPageCount() > 0) m_pTab->RemovePage(0);
    // Both pages must leave the notebook before Destroy, which deletes a window together with its
    // children. The browser on the custom page survives the change this way and keeps its loaded
    // page.
    m_pUserPage->Reparent(this);
    m_pCustomPage->Reparent(this);
    m_pTab->Destroy();
    m_pTab =
        new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wanted, "notebook");
    m_pUserPage->Reparent(m_pTab);
    // The notebook has no images, so its pages have none either.
    m_pTab->AddPage(m_pUserPage, _("Participant List"), false);
    m_pCustomPage->Reparent(m_pTab);
    m_pTab->AddPage(m_pCustomPage, _("Customized Function"), true);
    // The toolkit's notebook hid the removed pages' widgets while the windows
    // still count as shown, and it never selects a hidden page.
    for (wxWindow* page :
         {static_cast<wxWindow*>(m_pUserPage), static_cast<wxWindow*>(m_pCustomPage)}) {
        page->Show();
#ifdef __WXGTK__
        gtk_widget_show(page->GetHandle());
#endif
    }
    m_pTab->SetSelection(1);
    // In form 1 the user page is inside the notebook, so the notebook is the main sizer's only
    // item and appending it restores the arrangement.
    m_pMainSizer->Add(m_pTab, 1, kItemFlags, 0);
    m_pMainSizer->Layout();
}

void wxControlPanel::OnSize(wxSizeEvent& event) {
    // Skipping lets the default size handling run as well.
    event.Skip();
    // Until the first SwitchSet there is no layout to repeat, and the split stays as Create made
    // it.
    if (m_nLayoutId != kUnsetLayout) {
        // The sizer first, so that the split sees the new height.
        Layout();
        SwitchSet(m_nLayoutId);
    }
}

void wxControlPanel::CheckTool(int id, bool checked) {
    if (m_pUserPanel == nullptr) {
        V7_PANEL_FAILURE("wxControlPanel::CheckTool", "m_pUserPanel", nullptr);
        return;
    }
    m_pUserPanel->CheckTool(id, checked);
}

void wxControlPanel::EnableTool(int id, bool enable) {
    if (m_pUserPanel == nullptr) {
        V7_PANEL_FAILURE("wxControlPanel::EnableTool", "m_pUserPanel", nullptr);
        return;
    }
    m_pUserPanel->EnableTool(id, enable);
}

void wxControlPanel::ShowTool(int id, bool show) {
    if (m_pUserPanel == nullptr) {
        V7_PANEL_FAILURE("wxControlPanel::ShowTool", "m_pUserPanel", nullptr);
        return;
    }
    m_pUserPanel->ShowTool(id, show);
}

// ---- The participant list ----------------------------------------------------

void wxControlPanel::ShowList() {
    if (m_pUserPanel == nullptr) return;
    // The user panel gets the address of m_users, not its contents. Swapping vectors exchanges
    // their contents and leaves the vector objects in place, so this address stays valid for the
    // panel's whole life.
    m_pUserPanel->SetUserList(&m_users);
    m_pUserPanel->UpdateCounts(&m_users);
}

void wxControlPanel::SetTargetEveryone() {
    // The chat goes to everyone again, so no message goes privately to a
    // partner who is no longer shown.
    m_nPrivatePeer = 0;
    if (m_pChatPanel != nullptr) m_pChatPanel->SetChatTarget(false, _("Everyone"));
}

void wxControlPanel::ReloadUserList() {
    // The open menu was loaded for participants now on show, so they stay until it closes.
    // Emptying m_pending also drops the result of an earlier refresh, so the menu's end swaps in
    // an empty list.
    if (m_bMenuOpen) {
        m_bReloadPending = true;
        UserPtrVector::DeleteAll(m_pending);
        return;
    }
    // The user panel gets the emptied list before its old participants go.
    std::vector<IUser*> old;
    // After the swap m_users is empty and old owns the participants, which can be deleted once
    // ShowList has given the user panel the empty list.
    old.swap(m_users);
    ShowList();
    UserPtrVector::DeleteAll(old);
    SetTargetEveryone();
}

void wxControlPanel::RefreshUserList() {
    if (!g_bProxyGiven) {
        // Set before the type is looked at, so the step counts as done even when the settings call
        // for no proxy. A later change of the settings is not picked up until ResetProxyOnce.
        g_bProxyGiven = true;
        const meetingdesk::CGeneralConfig& general =
            meetingdesk::ConfigHolder::Instance()->GetGeneral();
        if (general.GetProxyUseType() == 1 || general.GetProxyUseType() == 2) {
            // Only to the web view's own proxy settings: never a page call or a log line.
            const wxString password =
                wxString::FromUTF8(UnscramblePassword(general.GetProxyPassword().utf8_string()));
            // The sink takes the place of the browser; the two are never both called.
            if (ProxySinkSlot())
                ProxySinkSlot()(general.GetProxyServer(), general.GetProxyUserName(), password,
                                general.GetProxyPort());
            else if (m_pBrowser != nullptr)
                m_pBrowser->SetProxy(general.GetProxyServer(), general.GetProxyUserName(), password,
                                     general.GetProxyPort());
        }
    }
    // The fresh participants wait in m_pending while the shown ones stay untouched. If several
    // refreshes arrive during one menu, the last one counts, since the model empties the list
    // before filling it.
    if (m_bMenuOpen) {
        m_bReloadPending = true;
        m_presentation.RefreshUsers(m_pending);
        return;
    }
    // The model empties the list it fills (also when it then reports no
    // participants), so the user panel is given the list again in every case.
    std::vector<IUser*> fresh;
    // The model fills a local list, so the participants on show stay alive during the call. Unlike
    // ReloadUserList, a refresh leaves the chat target alone, so a private chat continues across
    // it.
    m_presentation.RefreshUsers(fresh);
    std::vector<IUser*> old;
    old.swap(m_users);
    m_users.swap(fresh);
    ShowList();
    UserPtrVector::DeleteAll(old);
}

void wxControlPanel::RedrawUserList() {
    // The sound plays in the background, so the repaint does not wait for it. The report is only
    // drawn again; the participants are not fetched anew.
    m_alert.PlayAsync();
    if (m_pUserPanel != nullptr && m_pUserPanel->GetReport() != nullptr)
        m_pUserPanel->GetReport()->Refresh();
}

void wxControlPanel::HostChangedEvent(int userId, bool isHost) {
    wxLogDebug("<-----------Host Changed : User id = %d, is host  = %d-------------->", userId,
               isHost ? 1 : 0);
    // Only the custom page needs to know, and only about the local participant: host changes of
    // others, or in a conference without such a page, end here.
    if (!meetingdesk::ConfigHolder::Instance()->GetSession().GetQURL().empty() &&
        userId == m_presentation.GetSelfId() && m_pBrowser != nullptr)
        m_pBrowser->SetHostRight(isHost);
}

void wxControlPanel::SetBossView(bool on) {
    if (m_pUserPanel == nullptr) return;
    m_pUserPanel->SetShowBlackList(on);
    if (on) RefreshUserList();
}

// ---- Chat ----------------------------------------------------------------------

void wxControlPanel::ReceiveChat(int senderId, int privateFlag, const wxString& text) {
    // The shared pointer keeps the sender alive through the method. Chat from an id that the
    // presentation does not know is dropped, neither shown nor logged.
    const std::shared_ptr<IUser> sender = m_presentation.GetUser(senderId);
    if (!sender || sender->GetId() <= 0) return;
    const wxString name = DisplayName(*sender);
    // Only the name goes through the format below; the message is appended to the result, so a
    // percent sign in a text such as "100%" is kept as it is and not read as a format code.
    const bool isPrivate = privateFlag != 0;
    // The session log keeps what was said, as it keeps who came and went.
    HxLogWriteText(
        kHxLogAction, "./control_panel/control_panel", __LINE__,
        wxString::Format(isPrivate ? "private chat from %s: " : "chat from %s: ", name) + text);
    m_pChatPanel->ReceiveChat(text, name, isPrivate);
    // The target follows the last message: a private one from id 5 makes 5 the partner, so a reply
    // goes back privately, and a public one sets the chat to everyone again. The stored peer and
    // the label in the chat panel must change together, as OnSendChat uses both.
    m_nPrivatePeer = isPrivate ? senderId : 0;
    const bool target = isPrivate && senderId != 0;
    m_pChatPanel->SetChatTarget(target, target ? name : _("Everyone"));
}

void wxControlPanel::OnSendChat(wxCommandEvent& event) {
    const wxString text = event.GetString();
    if (text.empty()) return;
    wxString name;
    // A private message is shown with the partner's name, taken from the target label, and a
    // public one with the local participant's own name. The name stays empty if there is no local
    // participant yet.
    if (m_nPrivatePeer != 0) {
        name = m_pChatPanel->GetTargetLabel();
    } else if (const std::shared_ptr<IUser> self = m_presentation.GetSelf()) {
        name = DisplayName(*self);
    }
    m_pChatPanel->SendChat(text, m_nPrivatePeer != 0, name);
    // A peer of 0 sends to everyone. The chat panel has already shown the message by now.
    m_presentation.SendChat(m_nPrivatePeer, text);
}

void wxControlPanel::OnChatUserSelected(wxCommandEvent& event) {
    const int userId = static_cast<int>(event.GetExtraLong());
    // An int value of -1 stands for everyone; otherwise the extra long carries the participant id
    // and the string carries the name.
    if (event.GetInt() == -1) {
        m_nPrivatePeer = 0;
    } else if (userId == m_presentation.GetSelfId()) {
        SessionInfoAddLine(_("You can't chat with yourself!"), 2);
        // The current target stays as it was, and without Skip the event goes no further.
        return;
    } else {
        // Choosing the current partner again ends the private chat: with peer 7, choosing 7 gives
        // 0 and the label "Everyone", while choosing 9 moves the chat to 9.
        m_nPrivatePeer = userId == m_nPrivatePeer ? 0 : userId;
    }
    const wxString label = m_nPrivatePeer != 0 ? event.GetString() : wxString(_("Everyone"));
    m_pChatPanel->SetChatTarget(m_nPrivatePeer != 0, label);
    if (label != _("Everyone"))
        SessionInfoAddLine(_("You are in private chat with ") + label, 1);
    else
        SessionInfoAddLine(_("You are chatting with everyone"), 1);
    event.Skip();
}

void wxControlPanel::OnCancelPrivateChat(wxCommandEvent& event) {
    SetTargetEveryone();
    SessionInfoAddLine(_("You are chatting with everyone"), 1);
    event.Skip();
}

void wxControlPanel::StartPrivateChat(int userId) {
    const std::shared_ptr<IUser> user = m_presentation.GetUser(userId);
    if (!user || user->GetId() <= 0) return;
    // Builds the event that a choice in the window would send, so the check for chatting with
    // oneself and the toggle in OnChatUserSelected apply here too. The int is 0 because -1 would
    // mean everyone.
    wxCommandEvent chosen(wxEVT_PARTICIPANT_CMD, GetId());
    chosen.SetEventObject(this);
    chosen.SetInt(0);
    chosen.SetString(DisplayName(*user));
    chosen.SetExtraLong(userId);
    OnChatUserSelected(chosen);
}

// ---- Participant commands ------------------------------------------------------

std::vector<int> wxControlPanel::Selection() {
    std::vector<int> ids;
    if (m_pUserPanel != nullptr) m_pUserPanel->GetSelected(ids);
    // Ids of 0 and below stand for no participant, so callers may pass the result straight to the
    // presentation. The order is kept: 4, 0, -1, 9 becomes 4, 9.
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](int id) { return id <= 0; }), ids.end());
    return ids;
}

bool wxControlPanel::HostCheck() {
    const std::shared_ptr<IUser> self = m_presentation.GetSelf();
    // With no valid local participant the answer is true, so the commands guarded by this check
    // are passed on to the presentation in that state.
    return !self || self->GetId() <= 0 || self->IsHost();
}

void wxControlPanel::TakeHostControl() {
    wxCommandEvent command(wxEVT_MENU, kTakeHostControlId);
    command.SetEventObject(this);
    // ProcessEvent handles the command at once, before this method returns, and as a command event
    // it climbs to the parent windows until one handles it.
    GetEventHandler()->ProcessEvent(command);
}

void wxControlPanel::OpenNameDialog(int userId, const wxString& name) {
    // One rename dialog at a time: a second closes the first.
    if (m_pNameDlg) m_pNameDlg->Destroy();
    m_pNameDlg = new wxFMNameTagChange(userId, &m_presentation, this, name);
}

void wxControlPanel::OnParticipantCommand(wxCommandEvent& event) {
    // Skipped first, so that parent windows can handle the same command too.
    event.Skip();
    // Commands take their target in three ways: the whole selection, the focused row, or the first
    // selected id. With 4 and 9 selected and 9 focused, kicking out takes 4 and 9, setting the
    // host takes 9 and changing the name takes 4. The ids are a local copy, so a list refresh
    // during a loop does not disturb it.
    const std::vector<int> selected = Selection();
    const int focused = m_pUserPanel != nullptr ? m_pUserPanel->GetFocused() : -1;
    // 0 marks an empty selection; the cases that use it require an id above 0, and the loops
    // simply do not run.
    const int first = selected.empty() ? 0 : selected.front();
    ParticipantListPresentation& p = m_presentation;
    switch (event.GetId()) {
        case kMenuKickOut:
            for (int id : selected) p.KickOut(id);
            break;
        case kMenuRevoke:
            if (HostCheck())
                for (int id : selected) p.RevokeSpeak(id);
            break;
        case kMenuInviteToSpeak:
            for (int id : selected) p.InviteToSpeak(id);
            break;
        case kMenuSetHost:
            if (focused > 0) p.SetHost(focused);
            break;
        case kMenuGrant:
            if (HostCheck())
                for (int id : selected) {
                    // A mixed selection is allowed: participants who have not asked to speak, or
                    // who have left meanwhile, are passed over.
                    const std::shared_ptr<IUser> user = p.GetUser(id);
                    if (user && user->GetId() > 0 && user->IsRequestingToSpeak()) p.AllowSpeak(id);
                }
            break;
        case kMenuSetParticipant:
            if (HostCheck())
                for (int id : selected) p.SetParticipant(id);
            break;
        case kMenuSetBoss:
            if (focused > 0) p.SetBoss(focused);
            break;
        case kMenuSetPresenter:
            if (focused > 0) p.SetPresenter(focused);
            break;
        case kMenuTakePresenterControl:
            p.RequestPresenter();
            break;
        case kMenuInviteToPresent:
            if (focused > 0 && p.GetSelfId() != 0) p.InviteToPresent(focused);
            break;
        case kMenuTakeHostControl:
            TakeHostControl();
            break;
        case kMenuRequestControl:
            if (first > 0) p.RequestControl(first);
            break;
        case kMenuSetCoHost:
            for (int id : selected) p.SetCoHost(id);
            break;
        case kMenuEnableRecording:
            if (first > 0) p.EnableRecording(first);
            break;
        case kMenuChangeName:
            if (first > 0)
                if (const std::shared_ptr<IUser> user = p.GetUser(first); user && user->GetId() > 0)
                    OpenNameDialog(first, DisplayName(*user));
            break;
        case kMenuPrivateChat:
            if (first > 0) StartPrivateChat(first);
            break;
        default:
            break;
    }
}

void wxControlPanel::PopupParticipantMenu() {
    const std::vector<int> selected = Selection();
    ParticipantListContextMenuLoader loader(&m_menu, &m_presentation);
    loader.Load(selected);
    // PopupMenu returns only when the menu is closed, and events go on being handled meanwhile.
    // The flag makes ReloadUserList and RefreshUserList put their changes into m_pending during
    // that time. It is cleared before the takeover below, so later updates act directly again.
    m_bMenuOpen = true;
    if (MenuPopupSlot())
        MenuPopupSlot()(*this, m_menu);
    else
        PopupMenu(&m_menu);
    m_bMenuOpen = false;
    if (m_bReloadPending) {
        // What changed while the menu was open: the user panel gets the new
        // list before the participants it showed go.
        std::vector<IUser*> old;
        old.swap(m_users);
        // m_users was emptied by the swap before, so m_pending ends up empty and ready for the
        // next menu.
        m_users.swap(m_pending);
        ShowList();
        UserPtrVector::DeleteAll(old);
        // An empty list is what ReloadUserList leaves behind, so the chat target is reset here as
        // it would have been without the menu.
        if (m_users.empty()) SetTargetEveryone();
        m_bReloadPending = false;
    }
}

void wxControlPanel::OnParticipantContextMenu(wxContextMenuEvent& /*event*/) {
    PopupParticipantMenu();
}

void wxControlPanel::OnParticipantDoubleClick(wxMouseEvent& event) {
    event.Skip();
    const int focused = m_pUserPanel != nullptr ? m_pUserPanel->GetFocused() : -1;
    // The focused row is the one acted on, not the selection; without a focused participant the
    // double click does nothing here.
    if (focused > 0) m_presentation.ActivateUser(focused);
}

void wxControlPanel::ParseRemoteCmd(const wxString& text) {
    // atoi stops at the first character that is not a digit, so the separator ends the number:
    // "12||| Ann " gives code 12. Text without a leading number gives 0.
    const int code = std::atoi(text.utf8_string().c_str());
    const size_t pos = text.find("|||");
    if (pos == wxString::npos) {
        V7_PANEL_FAILURE("wxControlPanel::ParseRemoteCmd", "pos != wxString::npos",
                         "No Name or Not '|||' separated !!!");
        return;
    }
    // The name starts three characters after the separator's position: in "12||| Ann " that is 2 +
    // 3 = 5, and trimming both ends leaves "Ann".
    wxString name = text.Mid(pos + 3);
    name.Trim(true).Trim(false);
    // The name is looked up through the user panel. A name that is not found ends the command
    // silently, even for commands that do not use the id, such as taking the presenter control.
    const int id = m_pUserPanel != nullptr ? m_pUserPanel->FindUserIdByName(name) : 0;
    if (id <= 0) return;
    ParticipantListPresentation& p = m_presentation;
    // The same commands as in OnParticipantCommand, but aimed at the one named participant; the
    // selection and the focused row play no part.
    switch (code) {
        case kMenuKickOut:
            p.KickOut(id);
            break;
        case kMenuRevoke:
            if (HostCheck()) p.RevokeSpeak(id);
            break;
        case kMenuInviteToSpeak:
            p.InviteToSpeak(id);
            break;
        case kMenuSetHost:
            p.SetHost(id);
            break;
        case kMenuGrant:
            if (HostCheck())
                if (const std::shared_ptr<IUser> user = p.GetUser(id);
                    user && user->IsRequestingToSpeak())
                    p.AllowSpeak(id);
            break;
        case kMenuSetParticipant:
            if (HostCheck()) p.SetParticipant(id);
            break;
        case kMenuSetBoss:
            p.SetBoss(id);
            break;
        case kMenuSetPresenter:
            p.SetPresenter(id);
            break;
        case kMenuTakePresenterControl:
            p.RequestPresenter();
            break;
        case kMenuInviteToPresent:
            p.InviteToPresent(id);
            break;
        case kMenuTakeHostControl:
            TakeHostControl();
            break;
        case kMenuSetCoHost:
            p.SetCoHost(id);
            break;
        case kMenuEnableRecording:
            p.EnableRecording(id);
            break;
        case kMenuChangeName:
            if (id == p.GetSelfId()) p.SetUserName(id, name);
            break;
        case kMenuPrivateChat:
            // Acts like a choice in the window, so sending the command twice for the same name
            // starts the private chat and then ends it.
            StartPrivateChat(id);
            break;
        default:
            break;
    }
}
