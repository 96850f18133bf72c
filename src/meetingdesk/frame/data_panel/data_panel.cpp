#include "frame/data_panel/data_panel.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>

#include <algorithm>

#include "popups/frame_window_events.h"
#include "popups/progress.h"
#include "logic/core/conf_config.h"
#include "frame/data_panel/data_pages.h"
#include "frame/data_panel/file_offer.h"
#include "frame/data_panel/screen_share_tip.h"
#include "frame/data_panel/screen_share_tip_wnd.h"
#include "frame/dialogs/web_browser_win.h"
#include "opr/opr_core.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_state_holder.h"
#include "logic/frame_model.h"
#include "logic/mouse_keyboard_sender.h"
#include "logic/screen_share_timers.h"
#include "logic/user_collection.h"
#include "account/secret/text_scrambler.h"
#include "popups/log_engine.h"
#include "popups/program_folder.h"

namespace {
constexpr char kSource[] = "./data_panel/data_panel";

ScreenShareTipFactory& TipFactory() {
    static ScreenShareTipFactory factory;
    return factory;
}

const meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}

// The sum of the texts' character codes, the poll page's key.
long CharacterSum(const wxString& text) {
    long sum = 0;
    for (wxUniChar c : text) sum += static_cast<long>(c.GetValue());
    return sum;
}
}  // namespace

void SetScreenShareTipFactory(ScreenShareTipFactory factory) { TipFactory() = std::move(factory); }

IScreenShareTip* MakeScreenShareTip(wxWindow* parent, MiscPanelPresentation* presentation) {
    if (TipFactory()) return TipFactory()(parent, presentation);
    return new wxScrShareTipWnd(presentation);
}

// ---- LoadUserListTimer ------------------------------------------------------------------------

bool LoadUserListTimer::Start(int milliseconds, bool oneShot) {
    m_bPending = true;
    m_bRepeat = true;
    return wxTimer::Start(milliseconds, oneShot);
}

void LoadUserListTimer::Stop() {
    m_bPending = false;
    wxTimer::Stop();
}

void LoadUserListTimer::SetTipWnd(IScreenShareTip* tip) {
    m_pTip = tip;
    if (tip != nullptr) m_bRepeat = true;
}

void LoadUserListTimer::Notify() {
    if (!m_bPending) return;
    if (m_pModel != nullptr && m_pTip != nullptr) {
        std::vector<IUser*> users;
        if (m_pModel->RefreshUsers(users)) m_pTip->SetUserList(users);
        UserPtrVector::DeleteAll(users);
    }
    if (m_bRepeat)
        m_bRepeat = false;
    else
        m_bPending = false;
}

// ---- SlideDocMenu -----------------------------------------------------------------------------

SlideDocMenu::SlideDocMenu() {
    m_menu.Append(ID_DELETE_DOCUMENT, _("delete current document"));
    m_menu.Append(ID_DELETE_ALL_DOCUMENTS, _("delete all documents"));
}

// ---- wxDataPanel: creation --------------------------------------------------------------------

typedef void (wxEvtHandler::*wxWebBrowserWinEventFunction)(wxWebBrowserWinEvent&);
#define EVT_WEB_BROWSER_WIN(id, fn)           \
    wx__DECLARE_EVT1(wxEVT_WEBBROWSERWIN, id, \
                     wxEVENT_HANDLER_CAST(wxWebBrowserWinEventFunction, fn))

wxIMPLEMENT_DYNAMIC_CLASS(wxDataPanel, wxPanel);

wxBEGIN_EVENT_TABLE(wxDataPanel, wxPanel)
    EVT_WEB_BROWSER_WIN(wxDataPanel::ID_START_BROWSER, wxDataPanel::OnPageEvent)
    EVT_WEB_BROWSER_WIN(wxDataPanel::ID_FILE_BROWSER, wxDataPanel::OnPageEvent)
    EVT_WEB_BROWSER_WIN(wxDataPanel::ID_POLL_BROWSER, wxDataPanel::OnPageEvent)
wxEND_EVENT_TABLE()

wxDataPanel::wxDataPanel() { Init(); }

wxDataPanel::wxDataPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name) {
    Init();
    Create(parent, id, pos, size, style, name);
}

void wxDataPanel::Init() {
    m_pSizer = nullptr;
    m_pTab = nullptr;
    m_pStartPage = nullptr;
    m_pSlidePage = nullptr;
    m_pScrSharePage = nullptr;
    m_p2ndVideoPage = nullptr;
    m_pFileTransPage = nullptr;
    m_pPollingPage = nullptr;
    m_pHelpPage = nullptr;
    m_pCustomPage = nullptr;
    m_iPresPage = -1;
    m_bFollowPresenter = true;
    m_pWatchTimer = nullptr;
    m_pScrShareTipWnd = nullptr;
    m_bNoPresenterSync = false;
    m_bForwardPageState = false;
    m_iSavedVolume = -1;
    m_iShareType = 0;
    m_pLoadUserListTimer = nullptr;
}

wxDataPanel::~wxDataPanel() {
    // The pages go after this body (with the panel's children) and still
    // point at the input sender that the watch timer owns: they let it go first.
    if (m_pScrSharePage) m_pScrSharePage->SetInputSender(nullptr);
    if (m_pSlidePage) m_pSlidePage->SetInputSender(nullptr);
    if (m_pWatchTimer) m_pWatchTimer->Stop();
    delete m_pWatchTimer;
    m_pWatchTimer = nullptr;
    if (m_pLoadUserListTimer) m_pLoadUserListTimer->Stop();
    delete m_pLoadUserListTimer;
    m_pLoadUserListTimer = nullptr;
    m_Timer.Stop();
    if (m_pScrShareTipWnd) {
        m_pScrShareTipWnd->CloseTip();
        m_pScrShareTipWnd = nullptr;
    }
    m_Presentation.Detach(0);
}

bool wxDataPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name) {
    m_iConfMode = -1;
    m_bHostUiShown = false;
    m_bFirstHostCheck = 1;
    if (!wxPanel::Create(parent, id, pos, size, style, name)) {
        wxFAIL_MSG("wxDataPanel::Create");
        return false;
    }
    CreateControls();
    BindPresentation();
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &wxDataPanel::OnPageChanged, this, ID_NOTEBOOK);
    Bind(wxEVT_SLIDER, &wxDataPanel::OnSecondVideoSlider, this, 14400, 14401);
    Bind(wxEVT_MENU, &wxDataPanel::OnPageTool, this, 14300, 14303);
    Bind(wxEVT_MENU, &wxDataPanel::OnPageTool, this, 14410, 14417);
    Bind(wxEVT_TOOL, &wxDataPanel::OnPageTool, this, 14300, 14303);
    Bind(wxEVT_TOOL, &wxDataPanel::OnPageTool, this, 14410, 14417);
    Bind(wxEVT_TIMER, &wxDataPanel::OnToolbarTimer, this, ID_TOOLBAR_TIMER);
    Bind(EVT_FAKE_FULL_SCREEN_STATE, &wxDataPanel::OnFullScreenState, this);
    return true;
}

bool wxDataPanel::CreateControls() {
    wxImage strip;
    strip.LoadFile(GetConferenceImageFolder() + "icon/plist.png", wxBITMAP_TYPE_PNG);
    if (strip.IsOk()) {
        const int side = strip.GetHeight();
        m_TabIcons.Create(side, side, true, 0);
        m_TabIcons.Add(wxBitmap(strip));
    }
    wxASSERT_MSG(m_TabIcons.GetImageCount() > 0, "m_TabIcons.GetImageCount()>0");

    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pTab = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxNB_BOTTOM,
                            "notebook");
    if (m_TabIcons.GetImageCount() > 0) m_pTab->SetImageList(&m_TabIcons);
    m_pStartPage = new wxStartPage(m_pTab);
    m_pSlidePage = new wxSlidePage(m_pTab, this);
    m_pScrSharePage = new wxScrSharePage(m_pTab);
    m_p2ndVideoPage = new wx2ndVideoPage(m_pTab);
    m_pFileTransPage = new wxFileTransPage(m_pTab);
    m_pPollingPage = new wxPollingPage(m_pTab);
    m_pTab->AddPage(m_pStartPage, wxGetTranslation("Start"), true);
    m_pTab->AddPage(m_pSlidePage, wxGetTranslation("Document"));
    m_pTab->AddPage(m_pScrSharePage, wxGetTranslation("Screen Share"));
    m_pTab->AddPage(m_p2ndVideoPage, wxGetTranslation("Secondary Video"));
    m_pTab->AddPage(m_pFileTransPage, wxGetTranslation("File Transfer"));
    m_pTab->AddPage(m_pPollingPage, wxGetTranslation("Poll"));
    const meetingdesk::CSessionConfig& session = Session();
    if (session.GetShowHelpHtml()) {
        m_pHelpPage = new wxHelpPage(m_pTab);
        m_pTab->AddPage(m_pHelpPage, wxGetTranslation("Help"));
        wxString address = session.GetHelpUrl();
        if (address.empty()) address = "file://" + GetProgramFolder() + "/html/help/default.htm";
        if (m_pHelpPage->GetBrowser()) m_pHelpPage->GetBrowser()->LoadURL(address);
    }
    if (session.GetShow3rdTable()) {
        m_pCustomPage = new wxCustomPage(m_pTab);
        m_pTab->AddPage(m_pCustomPage, wxGetTranslation("Customized Function"));
        if (m_pCustomPage->GetBrowser() && !session.GetURL().empty())
            m_pCustomPage->GetBrowser()->LoadURL(session.GetURL());
    }
    m_pSizer->Add(m_pTab, 1, wxEXPAND, 0);
    SetSizer(m_pSizer);
    m_pSizer->Fit(this);
    return true;
}

void wxDataPanel::BindPresentation() {
    m_Presentation.Init(this, &m_Model);
    for (wxFullScreenPage* page : {static_cast<wxFullScreenPage*>(m_pSlidePage),
                                   static_cast<wxFullScreenPage*>(m_pScrSharePage),
                                   static_cast<wxFullScreenPage*>(m_p2ndVideoPage)})
        if (page) page->SetPresentation(&m_Presentation);
    if (m_pScrSharePage) m_pScrSharePage->EnableControlRequest(false);
    m_Timer.SetOwner(this, ID_TOOLBAR_TIMER);
    m_Timer.Start(100, wxTIMER_CONTINUOUS);
    if (m_pLoadUserListTimer) m_pLoadUserListTimer->Start(LoadUserListTimer::kPeriodMs);
}

void wxDataPanel::StopTimers() {
    if (m_pWatchTimer) m_pWatchTimer->Stop();
    if (m_pLoadUserListTimer) m_pLoadUserListTimer->Stop();
    m_Timer.Stop();
}

void wxDataPanel::Shutdown() {
    StopTimers();
    if (ConfStateHolder::Instance()->m_nLocalScreenShareState == 2)
        m_Presentation.StopScreenShare();
    if (m_pScrSharePage) m_pScrSharePage->SetFullScreen(false);
    m_Presentation.Detach(0);
    if (m_pScrSharePage) m_pScrSharePage->EnableControlRequest(false);
}

// ---- The frame's operations -------------------------------------------------------------------

wxWindow* wxDataPanel::GetPage(int index) const {
    switch (index) {
        case eStartPage:
            return m_pStartPage;
        case eSlidePage:
            return m_pSlidePage;
        case eScrSharePage:
            return m_pScrSharePage;
        case e2ndVideoPage:
            return m_p2ndVideoPage;
        case eFileTransPage:
            return m_pFileTransPage;
        case ePollingPage:
            return m_pPollingPage;
        case eHelpPage:
            return m_pHelpPage;
        case eCustomPage:
            return m_pCustomPage;
        default:
            return nullptr;
    }
}

CWebBrowserWin* wxDataPanel::GetBrowser(int index) const {
    auto* page = dynamic_cast<wxDataWebPage*>(GetPage(index));
    return page ? page->GetBrowser() : nullptr;
}

void wxDataPanel::SetPres(int page) {
    if (page >= eMaxCount) {
        wxFAIL_MSG("PresSel<eMaxCount");
        return;
    }
    if (m_pTab == nullptr) return;
    const int count = static_cast<int>(m_pTab->GetPageCount());
    if (m_iPresPage >= 0 && m_iPresPage < count) m_pTab->SetPageImage(m_iPresPage, -1);
    if (page >= 0 && page < count && !IsPageFullScreen(page) &&
        m_TabIcons.GetImageCount() > kPresenterImage)
        m_pTab->SetPageImage(page, kPresenterImage);
    m_iPresPage = page < 0 ? -1 : page;
}

void wxDataPanel::ClearPageMarks() {
    if (m_pTab == nullptr) return;
    for (size_t i = 0; i < m_pTab->GetPageCount(); ++i) m_pTab->SetPageImage(i, -1);
}

void wxDataPanel::ShowScreenShareTipWnd(bool show) {
    if (m_pScrShareTipWnd) m_pScrShareTipWnd->ShowTip(show);
}

void wxDataPanel::SetShareType(int type) {
    m_iShareType = type;
    if (m_pSlidePage) m_pSlidePage->SetShareType(type);
}

bool wxDataPanel::IsPageFullScreen(int index) const {
    switch (index) {
        case eSlidePage:
            return m_pSlidePage && m_pSlidePage->IsFullScreen();
        case eScrSharePage:
            return m_pScrSharePage && m_pScrSharePage->IsFullScreen();
        case e2ndVideoPage:
            return m_p2ndVideoPage && m_p2ndVideoPage->IsFullScreen();
        case -1:
            return IsPageFullScreen(eSlidePage) || IsPageFullScreen(eScrSharePage) ||
                   IsPageFullScreen(e2ndVideoPage);
        default:
            return false;
    }
}

wxFullScreenPage* wxDataPanel::GetFullScreenPage(int index) const {
    switch (index) {
        case eSlidePage:
            return m_pSlidePage;
        case eScrSharePage:
            return m_pScrSharePage;
        case e2ndVideoPage:
            return m_p2ndVideoPage;
        default:
            return nullptr;
    }
}

void wxDataPanel::LeaveFullScreenExcept(int index) {
    for (int page : {eSlidePage, eScrSharePage, e2ndVideoPage})
        if (page != index)
            if (wxFullScreenPage* other = GetFullScreenPage(page)) other->ShowToolbar(false);
}

bool wxDataPanel::SelectPage(int index) {
    if (IsPageFullScreen(-1)) return true;
    if (m_pTab == nullptr || index < 0 || index >= static_cast<int>(m_pTab->GetPageCount()))
        return false;
    m_pTab->SetSelection(static_cast<size_t>(index));
    return true;
}

void wxDataPanel::EnableStartPanel(int kind, bool enable) {
    CWebBrowserWin* start = GetBrowser(eStartPage);
    if (start == nullptr || kind < 1 || kind > 5) return;
    start->SetPanelEnable(kind - 1, enable ? 1 : 0, -1);
}

void wxDataPanel::ActivateSecondVideo(int viewId) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (!state->IsSecondVideoOn() || !state->IsSecondVideoFlag() || viewId == 10709 ||
        !m_p2ndVideoPage)
        return;
    m_p2ndVideoPage->SetSwitching(true);
    m_Presentation.SetCommand31On();
}

void wxDataPanel::DeactivateSecondVideo(int viewId) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (!state->IsSecondVideoOn() || !state->IsSecondVideoFlag() || !m_p2ndVideoPage) return;
    m_p2ndVideoPage->SetSwitching(false);
    if (ConfCommandDistributor::IsSlideLayout(viewId) && GetShownPageKind() == e2ndVideoPage &&
        !m_p2ndVideoPage->IsPausedByUser())
        m_Presentation.SetCommand31Off();
}

void wxDataPanel::UpdateSlideTools() {
    if (!m_pSlidePage) return;
    m_pSlidePage->ShowToolbar(GetShownPageKind() == eSlidePage && IsOnScreen() &&
                              m_iShareType == 0);
}

void wxDataPanel::OnPipeCommand(const wxString& text) {
    long number = 0;
    if (!text.Strip(wxString::both).ToLong(&number)) return;
    if (number == 18700) {
        if (ConfStateHolder::Instance()->m_nLocalScreenShareState == 2) {
            m_Presentation.StopScreenShare();
            OnScreenShareStopped();
        }
        return;
    }
    // Each page's own commands act only while the presenter shows that page.
    if ((number == 14210 || number == 14211) && m_iPresPage == eSlidePage && m_pSlidePage)
        m_pSlidePage->OnPipeCommand(text);
    else if ((number == 14300 || number == 14302 || number == 14303) &&
             m_iPresPage == eScrSharePage && m_pScrSharePage)
        m_pScrSharePage->OnPipeCommand(text);
    else if (number >= 14410 && number <= 14417 && m_iPresPage == e2ndVideoPage && m_p2ndVideoPage)
        m_p2ndVideoPage->OnPipeCommand(text);
}

// ---- IMiscView --------------------------------------------------------------------------------

int wxDataPanel::GetShownPageKind() {
    for (int page : {eSlidePage, eScrSharePage, e2ndVideoPage})
        if (IsPageFullScreen(page)) return page;
    return m_pTab ? m_pTab->GetSelection() : -1;
}

void* wxDataPanel::GetRenderParent(int kind) {
    switch (kind) {
        case eSlidePage:
            wxCHECK_MSG(m_pSlidePage, nullptr, "m_pSlidePage");
            return m_pSlidePage->GetRenderer() ? m_pSlidePage->GetRenderer()->GetNativeHandle()
                                               : nullptr;
        case eScrSharePage:
            wxCHECK_MSG(m_pScrSharePage, nullptr, "m_pScrSharePage");
            return m_pScrSharePage->GetRenderer()
                       ? m_pScrSharePage->GetRenderer()->GetNativeHandle()
                       : nullptr;
        case e2ndVideoPage:
            wxCHECK_MSG(m_p2ndVideoPage, nullptr, "m_p2ndVideoPage");
            return m_p2ndVideoPage->GetRenderer()
                       ? m_p2ndVideoPage->GetRenderer()->GetNativeHandle()
                       : nullptr;
        default:
            return nullptr;
    }
}

void wxDataPanel::LoadWebBrowserEvent(int value) {
    CWebBrowserWin* file = GetBrowser(eFileTransPage);
    CWebBrowserWin* poll = GetBrowser(ePollingPage);
    if (file == nullptr || poll == nullptr) {
        wxFAIL_MSG("filebrowser&&pollbrowser");
        return;
    }
    const meetingdesk::CSessionConfig& session = Session();
    file->ClearParticipant();
    wxString server = session.GetHostIIS();
    const wxString chosen = meetingdesk::CurrentASStreamAddress();
    if (session.IsZELSession() && !chosen.empty() && !chosen.IsSameAs(server, false))
        server = chosen;
    if (server.empty()) server = session.GetServer();
    std::shared_ptr<IUser> self = m_Presentation.GetSelf();
    const bool presenter = self && self->IsPresenter();

    file->SetServer(server);
    file->SetAutoClear(session.GetAutoClearTOC());
    file->SetHostID(session.GetHostID());
    file->SetSessionID(session.GetSessionID());
    file->SetClientID(session.GetClientID());
    file->SetPresenter(presenter);
    file->SetSecure(session.GetSSL());

    poll->SetEditable(!session.GetHostStreamOnQMS());
    poll->SetServer(server);
    poll->SetHostID(session.GetHostID());
    poll->SetSessionID(session.GetSessionID());
    poll->SetClientID(session.GetClientID());
    poll->SetClientName(session.GetClientName());
    poll->SetDisplayName(session.GetClientDisplayName());
    poll->SetSessionValue(wxString::Format("%d", value));
    poll->SetPresenter(presenter);
    poll->SetSecure(session.GetSSL());
    for (int page : {eHelpPage, eCustomPage})
        if (CWebBrowserWin* browser = GetBrowser(page)) browser->SetSecure(session.GetSSL());

    const long key = CharacterSum(session.GetClientName() + session.GetClientID() +
                                  session.GetClientDisplayName() + session.GetSessionID());
    poll->SetKey(wxString::Format("%ld", key));

    static bool s_bFilePageLoaded = false;
    if (!s_bFilePageLoaded) {
        s_bFilePageLoaded = true;
        file->LoadPage(CWebBrowserWin::kPageFile);
    }

    const meetingdesk::CGeneralConfig& general =
        meetingdesk::ConfigHolder::Instance()->GetGeneral();
    if (general.GetProxyUseType() == 1 || general.GetProxyUseType() == 2) {
        const wxString password =
            wxString::FromUTF8(UnscramblePassword(general.GetProxyPassword().utf8_string()));
        for (CWebBrowserWin* browser : {file, poll})
            browser->StoreProxy(general.GetProxyServer(), general.GetProxyUserName(), password,
                                general.GetProxyUseType(), general.GetProxyPort());
    }
    poll->Reload();
}

int wxDataPanel::ShowPage(int index) {
    switch (index) {
        case eScrSharePage: {
            if (m_pSlidePage) m_pSlidePage->SetFullScreen(false);
            if (m_p2ndVideoPage) m_p2ndVideoPage->SetFullScreen(false);
            std::shared_ptr<IUser> self = m_Presentation.GetSelf();
            ConfStateHolder* state = ConfStateHolder::Instance();
            if (state->m_nLocalScreenShareState == 2 && self && !self->IsSharingScreen() &&
                state->GetScreenShareUserId() != self->GetId()) {
                m_bFollowPresenter = true;
                if (m_pScrSharePage) m_pScrSharePage->SetFullScreen(true);
            }
            break;
        }
        case e2ndVideoPage:
            m_bFollowPresenter = true;
            m_bNoPresenterSync = true;
            SelectPage(e2ndVideoPage);
            m_bNoPresenterSync = false;
            return GetPage(e2ndVideoPage) != nullptr ? 1 : 0;
        case eStartPage:
            // Its own page change must not take back what it sets.
            m_bFollowPresenter = true;
            m_bNoPresenterSync = true;
            SelectPage(eStartPage);
            m_bNoPresenterSync = false;
            return GetPage(eStartPage) != nullptr ? 1 : 0;
        default:
            break;
    }
    SelectPage(index);
    return GetPage(index) != nullptr ? 1 : 0;
}

int wxDataPanel::GetPanelHandleEvent(int index) {
    wxCHECK_MSG(m_pTab, 0, "m_pTab");
    if (index < 0 || index >= static_cast<int>(m_pTab->GetPageCount())) return 0;
    // The page's window id stands for its native window on this platform.
    return m_pTab->GetPage(static_cast<size_t>(index))->GetId();
}

void wxDataPanel::OnGainPresenterEvent() {
    if (m_pTab == nullptr) return;
    int page = m_pTab->GetSelection();
    if (page < 0 || page > 6) return;
    if (m_bNoPresenterSync) {
        m_bNoPresenterSync = false;
    } else {
        ConfStateHolder* state = ConfStateHolder::Instance();
        if (state->IsAppShareOn() && state->GetAppShareUserId() == m_Presentation.GetSelfId()) {
            if (GetShownPageKind() != eSlidePage) page = eSlidePage;
            if (ConfCommandDistributor::IsSlideLayout(state->GetViewId())) SendAppBarEvent(0, true);
        }
    }
    m_Presentation.SetPresenterMode(page);
    SetPres(page);
    for (int index : {ePollingPage, eFileTransPage})
        if (CWebBrowserWin* browser = GetBrowser(index)) browser->SetPresenterRight(true);
}

void wxDataPanel::OnLosePresenterEvent() {
    ClearPageMarks();
    m_bFollowPresenter = true;
    for (int index : {ePollingPage, eFileTransPage})
        if (CWebBrowserWin* browser = GetBrowser(index)) browser->SetPresenterRight(false);
}

void wxDataPanel::OnPresenterTabItemChanged(int page) {
    SetPres(page);
    if (m_bFollowPresenter) {
        SelectPage(page);
        if (page == eSlidePage) {
            if (ConfCommandDistributor::IsSlideLayout(ConfStateHolder::Instance()->GetViewId()))
                SendAppBarEvent(0, false);
        } else {
            SendAppBarEvent(1, false);
        }
    } else if (m_pTab && m_pTab->GetSelection() == page) {
        m_bFollowPresenter = true;
    }
}

void wxDataPanel::OnScreenShareStarted() {
    if (m_pScrShareTipWnd == nullptr) {
        m_pScrShareTipWnd = MakeScreenShareTip(this, &m_Presentation);
        if (m_pScrShareTipWnd && m_pLoadUserListTimer)
            m_pLoadUserListTimer->SetTipWnd(m_pScrShareTipWnd);
        // Its close button destroys it: the panel must not close it again.
        if (m_pScrShareTipWnd)
            m_pScrShareTipWnd->SetOnClosed([this] {
                m_pScrShareTipWnd = nullptr;
                if (m_pLoadUserListTimer) m_pLoadUserListTimer->SetTipWnd(nullptr);
            });
    }
    if (m_pScrShareTipWnd) m_pScrShareTipWnd->ShowTip(true);
}

void wxDataPanel::OnScreenShareStopped() {
    if (m_pScrShareTipWnd == nullptr) return;
    m_pScrShareTipWnd->CloseTip();
    m_pScrShareTipWnd = nullptr;
    if (m_pLoadUserListTimer) m_pLoadUserListTimer->SetTipWnd(nullptr);
}

void wxDataPanel::OnScreenShareFlushed() {
    if (m_pScrSharePage) m_pScrSharePage->SetFullScreen(false);
}

void wxDataPanel::OnScreenHolderChanged(bool flag) {
    if (m_pScrSharePage) m_pScrSharePage->SetControlRequestToggle(flag);
}

void wxDataPanel::StartInputFlush() {
    if (m_pWatchTimer) {
        m_pWatchTimer->Start(ScreenSharingWatchTimer::kPeriodMs);
        return;
    }
    auto* sender = new MouseKeyboardEventSender(&m_Presentation);
    m_pWatchTimer = new ScreenSharingWatchTimer(sender);
    m_pWatchTimer->Start(ScreenSharingWatchTimer::kPeriodMs);
    if (m_pScrSharePage) m_pScrSharePage->SetInputSender(sender);
    if (m_pSlidePage) m_pSlidePage->SetInputSender(sender);
}

void wxDataPanel::StopInputFlush() {
    if (m_pWatchTimer && m_pWatchTimer->IsRunning()) m_pWatchTimer->Stop();
}

void wxDataPanel::OnParticipantsStateChanged() {
    if (m_pLoadUserListTimer == nullptr) {
        m_pLoadUserListTimer = new LoadUserListTimer(&m_Model, m_pScrShareTipWnd);
        m_pLoadUserListTimer->Start(LoadUserListTimer::kPeriodMs);
    } else if (!m_pLoadUserListTimer->IsRunning()) {
        m_pLoadUserListTimer->Start(LoadUserListTimer::kPeriodMs);
    }
    m_pLoadUserListTimer->Wake();

    ConfStateHolder* state = ConfStateHolder::Instance();
    std::shared_ptr<IUser> self = m_Presentation.GetSelf();
    if (self && self->GetId() != 0 && !self->IsSharingScreen() && !state->IsAppShareOn()) {
        if (self->HasScreenControl())
            StartInputFlush();
        else
            StopInputFlush();
    } else if (state->IsAppShareOn()) {
        if (self && state->GetAppShareUserId() == self->GetId())
            StopInputFlush();
        else if (self && self->IsPresenter())
            StartInputFlush();
        else
            StopInputFlush();
    }

    CWebBrowserWin* start = GetBrowser(eStartPage);
    if (start && m_iConfMode == -1) start->SetConfMode(Session().GetConfMode());
    if (start && self) {
        if (self->IsHost()) {
            if (!m_bHostUiShown) {
                start->ShowConfModeButton(true);
                const bool alone =
                    m_bFirstHostCheck != 0 && UserCollection::Instance()->GetUserCount() == 1;
                start->ShowConfModePage(alone ? 1 : 0);
                m_bHostUiShown = true;
            }
        } else {
            start->ShowConfModeButton(false);
            if (self->IsSpeaking()) {
                const int kind = state->m_nLocalScreenShareState;
                if (!state->IsAppShareOn() && kind != 2 && kind != 0) start->ShowConfModePage(0);
            } else {
                start->ShowConfModePage(2);
            }
            m_bHostUiShown = false;
        }
    }
    m_bFirstHostCheck = 0;
    if (m_p2ndVideoPage && !state->IsSecondVideoOn())
        m_p2ndVideoPage->EnableOpen(self && self->IsSpeaking());
}

void wxDataPanel::ShowSecondVideo(int kind, int isFile, int running) {
    if (m_p2ndVideoPage) m_p2ndVideoPage->UpdateState(kind, isFile == 1, running != 0);
    m_bForwardPageState = isFile != 0 && (kind == 0 || kind == 2);
}

void wxDataPanel::SaveSecondVideoVolume() {
    if (m_p2ndVideoPage && m_p2ndVideoPage->GetVolumeSlider())
        m_iSavedVolume = m_p2ndVideoPage->GetVolumeSlider()->GetValue();
}

void wxDataPanel::OnSecondVideoStopped(int /*value*/) {
    SaveSecondVideoVolume();
    if (m_p2ndVideoPage) m_p2ndVideoPage->ResetToIdle();
}

void wxDataPanel::StopSecondVideoOnPanel() {
    if (!ConfStateHolder::Instance()->IsSecondVideoOn() || m_p2ndVideoPage == nullptr) return;
    SaveSecondVideoVolume();
    m_Presentation.StopSecondVideo();
    m_p2ndVideoPage->ResetPlayback();
    m_p2ndVideoPage->GetSeekSlider()->SetRange(0, 0);
}

void wxDataPanel::SetSecondVideoDuration(int low, int high) {
    if (m_p2ndVideoPage) m_p2ndVideoPage->GetSeekSlider()->SetRange(low, high);
}

void wxDataPanel::SetSecondVideoDurationText(const wxString& text) {
    if (m_p2ndVideoPage) m_p2ndVideoPage->SetDuration(text);
}

void wxDataPanel::SetSecondVideoProgress(int seconds) {
    if (m_p2ndVideoPage == nullptr) return;
    m_p2ndVideoPage->SetPosition(seconds);
    const int max = m_p2ndVideoPage->GetSeekSlider()->GetMax();
    // The media file has ended.
    if ((seconds < 0 || (max != 0 && seconds >= max)) &&
        ConfStateHolder::Instance()->IsSecondVideoFlag()) {
        m_Presentation.StopSecondVideo();
        m_p2ndVideoPage->ResetPlayback();
    }
}

void wxDataPanel::SetSecondVideoMeter(float level) {
    if (m_p2ndVideoPage) m_p2ndVideoPage->GetLevelGauge()->SetValue(static_cast<int>(level));
}

void wxDataPanel::SetSecondVideoSpeakerVolume(int value) {
    if (m_p2ndVideoPage == nullptr) return;
    const int volume = m_iSavedVolume >= 0 ? m_iSavedVolume : value;
    m_iSavedVolume = -1;
    wxSlider* slider = m_p2ndVideoPage->GetVolumeSlider();
    slider->SetValue(std::clamp(volume, slider->GetMin(), slider->GetMax()));
    if (volume != value) m_Presentation.SetSecondVideoVolume(static_cast<float>(volume) / 100.0f);
}

void wxDataPanel::SetSecondVideoPlayerState(int state) {
    if (!m_bForwardPageState) return;
    wxCommandEvent event(EVT_DATA_PANEL_PAGE_STATE, GetId());
    event.SetEventObject(this);
    event.SetInt(state);
    GetEventHandler()->ProcessEvent(event);
}

void wxDataPanel::ReceiveFile(int userId, const wxString& sender, int fileId, int size,
                              const wxString& fileName, const wxString& url) {
    if (m_pFileTransPage == nullptr || m_pFileTransPage->GetFileWndMgr() == nullptr) return;
    FileOffer offer;
    offer.userId = userId;
    offer.fileId = fileId;
    // The engine's 32-bit count: a negative one is a size past 2 GiB.
    offer.size = static_cast<int64_t>(static_cast<uint32_t>(size));
    offer.fileName = fileName;
    offer.receiveFolder = meetingdesk::ConfigHolder::Instance()->GetGeneral().GetAutoRecvPath();
    offer.sender = sender;
    offer.extra = url;
    m_pFileTransPage->GetFileWndMgr()->ShowOffer(offer);
}

void wxDataPanel::FileProgress(int a, int b, int c) {
    if (CWebBrowserWin* file = GetBrowser(eFileTransPage))
        file->RefreshReceiverDownloadProgress(a, static_cast<int16_t>(b), c);
}

void wxDataPanel::FileCancelled(int a, int b) {
    if (CWebBrowserWin* file = GetBrowser(eFileTransPage))
        file->ReceiverCancelFile(static_cast<int16_t>(b), a);
}

void wxDataPanel::AddFileTransferUser(int userId, const wxString& name) {
    std::shared_ptr<IUser> self = m_Presentation.GetSelf();
    CWebBrowserWin* start = GetBrowser(eStartPage);
    if (self && userId == self->GetId() && self->IsHost() && start) {
        start->ShowConfModeButton(true);
        start->ShowConfModePage(1);
        m_bHostUiShown = true;
        m_bFirstHostCheck = 0;
    }
    CWebBrowserWin* file = GetBrowser(eFileTransPage);
    if (file && UserCollection::Instance()->CountSpeakers() <= kMaxFilePageSpeakers)
        file->AddParticipant(userId, "guest", "guest", name);
    std::vector<IUser*> users;
    if (file && self && self->IsPresenter() && m_Model.RefreshUsers(users) && users.size() == 1)
        file->SetPresenterRight(true);
    UserPtrVector::DeleteAll(users);
}

void wxDataPanel::RemoveFileTransferUser(int userId, const wxString& /*name*/) {
    if (CWebBrowserWin* file = GetBrowser(eFileTransPage)) file->RemoveParticipant(userId);
}

void wxDataPanel::PollVote(int /*voterId*/, int pollId) {
    if (CWebBrowserWin* poll = GetBrowser(ePollingPage)) poll->RefreshPollList(pollId);
}

void wxDataPanel::OnConfModeChanged(int mode) {
    m_iConfMode = static_cast<int16_t>(mode);
    if (CWebBrowserWin* start = GetBrowser(eStartPage)) start->SetConfMode(mode);
}

void wxDataPanel::OnAppShareClosed(int /*userId*/) {
    if (m_pSlidePage && m_pSlidePage->IsFullScreen()) {
        m_pSlidePage->SetFullScreen(false);
        std::shared_ptr<IUser> self = m_Presentation.GetSelf();
        if (!self || !self->IsPresenter()) ShowPage(eStartPage);
    }
    StopInputFlush();
}

void wxDataPanel::ShowRemoteShare() {
    if (m_pScrSharePage) m_pScrSharePage->EnableControlRequest(true);
}

void wxDataPanel::OnShareFlushed() {
    if (m_pScrSharePage == nullptr) return;
    m_pScrSharePage->EnableControlRequest(false);
    if (m_pScrSharePage->IsFullScreen()) m_pScrSharePage->SetFullScreen(false);
}

void wxDataPanel::SetFullAppShareView(bool on) {
    if (GetShownPageKind() != eSlidePage) ShowPage(eSlidePage);
    if (m_pSlidePage) m_pSlidePage->SetFullScreen(on);
}

void wxDataPanel::OnHostChanged(int userId, bool isHost) {
    CWebBrowserWin* custom = GetBrowser(eCustomPage);
    if (custom && userId == m_Presentation.GetSelfId()) custom->SetHostRight(isHost);
    // The host steers every participant's second camera.
    if (m_p2ndVideoPage) m_p2ndVideoPage->UpdateCameraStrip();
}

void wxDataPanel::OnMarkerEnded() {
    if (m_pScrShareTipWnd) m_pScrShareTipWnd->ClearMark();
}

void wxDataPanel::SetFileTransferUsers(const std::vector<FileTransferUser>& users) {
    CWebBrowserWin* file = GetBrowser(eFileTransPage);
    if (file == nullptr) return;
    std::vector<std::pair<int32_t, wxString>> records;
    for (const FileTransferUser& user : users) records.emplace_back(user.first, user.second);
    file->ReplaceParticipants(records);
}

// ---- Handlers ---------------------------------------------------------------------------------

void wxDataPanel::SendCommand(int id, int value) {
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(this);
    command.SetInt(value);
    GetEventHandler()->ProcessEvent(command);
}

void wxDataPanel::SendAppBarEvent(int kind, bool toParent) {
    wxCommandEvent event(EVT_FRAME_APP_BAR, GetId());
    event.SetEventObject(this);
    event.SetInt(kind);
    wxWindow* target = toParent && GetParent() ? GetParent() : this;
    target->GetEventHandler()->ProcessEvent(event);
}

void wxDataPanel::OnPageEvent(wxWebBrowserWinEvent& event) {
    const int kind = event.GetInt();
    // A page from elsewhere (the custom address, a link followed) may ask for
    // nothing that starts sharing or changes the conference.
    switch (kind) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 21:
        case 27:
        case 28: {
            auto* source = dynamic_cast<CWebBrowserWin*>(event.GetEventObject());
            if (source == nullptr || !source->ShowsLocalPage()) {
                HxLogWrite(kHxLogFailure, kSource, __LINE__,
                           "page command %d dropped: the page is not one of ours", kind);
                return;
            }
            break;
        }
        default:
            break;
    }
    switch (kind) {
        case 1:
            if (m_pTab) m_pTab->SetSelection(eStartPage);
            break;
        case 2:
        case 3:
            SendCommand(event.GetArgument() == 0 ? 10201 : 10202, 1);
            break;
        case 4:
        case 5:
            SendCommand(10210, 2);
            break;
        case 6:
        case 7:
            SendCommand(10221, 3);
            break;
        case 8:
        case 9:
            SelectPage(eFileTransPage);
            break;
        case 10: {
            std::vector<uint16_t> receivers = event.GetReceivers();
            m_Presentation.CommandSlot59(static_cast<int>(event.GetNumber(0)), event.GetText(0),
                                         static_cast<int>(event.GetNumber(1)), event.GetText(1),
                                         receivers);
            break;
        }
        case 15: {
            // numbers: file id, sender, received, size
            const int fileId = static_cast<int>(event.GetNumber(0));
            const int sender = static_cast<int>(event.GetNumber(1));
            const int64_t received = event.GetNumber(2);
            m_Presentation.CommandSlot60(fileId, sender,
                                         static_cast<int>(std::min<int64_t>(received, INT32_MAX)));
            if (m_pFileTransPage && m_pFileTransPage->GetFileWndMgr())
                m_pFileTransPage->GetFileWndMgr()->UpdateProgress(sender, fileId, received);
            break;
        }
        case 16:
            // numbers: file id, sender
            m_Presentation.CancelFileTransferLogged(static_cast<int>(event.GetNumber(1)),
                                                    static_cast<int>(event.GetNumber(0)));
            break;
        case 20:
        case 22:
            SelectPage(ePollingPage);
            break;
        case 21:
            SendCommand(10231, 5);
            break;
        case 23:
            m_Presentation.RefreshPoll(static_cast<int>(event.GetNumber(0)));
            break;
        case 27:
            SendCommand(10222, 3);
            break;
        case 28: {
            std::shared_ptr<IUser> self = m_Presentation.GetSelf();
            if (!self || !self->IsHost()) break;
            static const int kModeCommands[] = {11000, 11002, 0, 11004, 11003};
            const int mode = event.GetArgument();
            if (mode >= 0 && mode <= 4 && kModeCommands[mode] != 0)
                SendCommand(kModeCommands[mode], 0);
            break;
        }
        default:
            break;
    }
}

void wxDataPanel::OnPageTool(wxCommandEvent& event) {
    const bool toggled = event.GetInt() != 0;
    switch (event.GetId()) {
        case 14303:
            if (toggled)
                m_Presentation.CommandSlot26On();
            else
                m_Presentation.CommandSlot26Off();
            break;
        case 14412:
            if (ConfStateHolder::Instance()->IsSecondVideoOn()) {
                if (m_p2ndVideoPage && m_p2ndVideoPage->IsPausedByUser())
                    m_Presentation.SetCommand31Off();
                else
                    m_Presentation.SetCommand31On();
                if (m_p2ndVideoPage) m_p2ndVideoPage->TogglePause();
            } else {
                m_Presentation.PostFrameCommand12();
            }
            break;
        case 14413:
            SaveSecondVideoVolume();
            m_Presentation.StopSecondVideo();
            break;
        case 14414:
            SendCommand(10221, 0);
            break;
        case 14415:
            if (toggled)
                m_Presentation.CommandSlot34B();
            else
                m_Presentation.CommandSlot34A();
            break;
        case 14416:
            if (toggled)
                m_Presentation.CommandSlot33B();
            else
                m_Presentation.CommandSlot33A();
            break;
        case 14417:
            m_Presentation.CommandSlot69(toggled ? 0 : 1);
            break;
        default:
            event.Skip();
            break;
    }
}

void wxDataPanel::CheckPageMenu(int page) {
    auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this));
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    wxMenuItem* item = bar ? bar->FindItem(ID_FIRST_PAGE_MENU + page) : nullptr;
    if (!item || !item->IsCheckable()) return;
    item->Check(true);
    // The toolkit keeps its own mark of the radio item that is on, and an item checked
    // from code leaves that mark on the item it replaced: a later click on that item
    // looked like the echo of a call and chose nothing (Panel > Screen Share after the
    // user had turned to another page). The marks follow what the menu shows.
    if (!item->IsRadio()) return;
    for (int other = ID_FIRST_PAGE_MENU; other < ID_FIRST_PAGE_MENU + kPageMenuItems; ++other) {
        wxMenuItem* sibling = other == item->GetId() ? nullptr : bar->FindItem(other);
        if (sibling && sibling->IsRadio() && sibling->GetMenu() == item->GetMenu())
            sibling->wxMenuItemBase::Check(false);
    }
}

void wxDataPanel::OnPageChanged(wxBookCtrlEvent& event) {
    const int page = event.GetSelection();
    std::shared_ptr<IUser> self = m_Presentation.GetSelf();
    if (self && self->IsPresenter()) {
        m_Presentation.SetPresenterMode(page);
        SetPres(page);
    } else if (page == m_iPresPage) {
        m_bFollowPresenter = true;
    } else if (!m_bNoPresenterSync) {
        m_bFollowPresenter = false;
    }
    LeaveFullScreenExcept(page);
    // A panel off the screen (a layout without the data area) shows no toolbar.
    const bool visible = IsOnScreen();
    if (page == eSlidePage)
        UpdateSlideTools();
    else if (wxFullScreenPage* shown = GetFullScreenPage(page))
        shown->ShowToolbar(visible);
    CheckPageMenu(page);
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (state->IsSecondVideoOn() && state->IsSecondVideoFlag() && m_p2ndVideoPage &&
        !m_p2ndVideoPage->IsPausedByUser() && !m_p2ndVideoPage->IsSwitching()) {
        if (page == e2ndVideoPage)
            m_Presentation.SetCommand31Off();
        else
            m_Presentation.SetCommand31On();
    }
    wxCommandEvent changed(EVT_DATA_PANEL_PAGE_CHANGED, ID_NOTEBOOK);
    changed.SetEventObject(this);
    changed.SetInt(page);
    if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(changed);
    event.Skip();
}

void wxDataPanel::OnSecondVideoSlider(wxCommandEvent& event) {
    auto* slider = dynamic_cast<wxSlider*>(event.GetEventObject());
    const int min = slider ? slider->GetMin() : 0;
    const int max = slider ? slider->GetMax() : 100;
    const int value = slider ? slider->GetValue() : event.GetInt();
    const int range = max - min == 0 ? 1 : max - min;
    const float ratio = static_cast<float>(value - min) / static_cast<float>(range);
    if (event.GetId() == 14400)
        m_Presentation.CommandSlot36(ratio);
    else
        m_Presentation.SetSecondVideoVolume(ratio);
}

void wxDataPanel::OnToolbarTimer(wxTimerEvent& /*event*/) {
    if (wxFullScreenPage* page = GetFullScreenPage(GetShownPageKind()))
        page->ToolbarStep(IsOnScreen());
}

bool wxDataPanel::IsOnScreen() const {
    // Full screen hides the frame, yet the page is what the user sees.
    return IsShownOnScreen() || IsPageFullScreen(-1);
}

void wxDataPanel::OnFullScreenState(wxCommandEvent& event) {
    ClearPageMarks();
    if (event.GetInt() != 1) {
        m_bFollowPresenter = true;
        SetPres(m_iPresPage);
        // While it was full screen no page could be picked, so the notebook may show
        // another one: the page that came back is the one shown, and the presenter is
        // still followed.
        const int back = PageOfFullScreenTarget(event.GetId());
        if (back >= 0 && m_pTab != nullptr && m_pTab->GetSelection() != back) {
            m_bNoPresenterSync = true;
            SelectPage(back);
            m_bNoPresenterSync = false;
        }
    }
    event.Skip();
}

int wxDataPanel::PageOfFullScreenTarget(int targetId) const {
    for (int page : {eSlidePage, eScrSharePage, e2ndVideoPage})
        if (wxFullScreenPage* shown = GetFullScreenPage(page))
            if (wxWindow* target = shown->GetFullScreenTarget();
                target != nullptr && target->GetId() == targetId)
                return page;
    return -1;
}

bool wxDataPanel::IsScreenShareTarget(const wxWindow* window) const {
    return window != nullptr && m_pScrSharePage != nullptr &&
           m_pScrSharePage->GetFullScreenTarget() == window;
}
