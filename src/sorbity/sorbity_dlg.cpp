#include "sorbity_dlg.h"

#include "sorbity_icon.xpm"

#include "platform/process/child_program.h"
#include "platform/core/debug_trace.h"
#include "sorbity_folder_server.h"
#include "sorbity_page.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/webview.h>

wxDEFINE_EVENT(EVT_SORBITY_FULL_SCREEN, wxCommandEvent);

namespace {

// The window's size before it is maximised, in dialog units of its 9-point font.
constexpr int kWidthDialogUnits = 344;
constexpr int kHeightDialogUnits = 215;

constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxMINIMIZE_BOX |
                        wxMAXIMIZE_BOX | wxDIALOG_NO_PARENT;

}  // namespace

CSorbityDlg::CSorbityDlg(const wxString& page)
    : wxDialog(nullptr, wxID_ANY, "Sorbity", wxDefaultPosition, wxDefaultSize, kStyle),
      m_icon(sorbity_icon_xpm),
      m_strPage(page),
      m_server(std::make_unique<sorbity::FolderServer>()) {
    SetFont(wxFontInfo(9));
    SetClientSize(ConvertDialogToPixels(wxSize(kWidthDialogUnits, kHeightDialogUnits)));
    m_pBrowser = wxWebView::New(this, kBrowserId, wxWebViewDefaultURLStr, wxDefaultPosition,
                                GetClientSize());
    FillClientArea();
    ServePageFolder();

    // The hook sees every key before the focused web view does.
    Bind(wxEVT_CHAR_HOOK, &CSorbityDlg::OnCharHook, this);
    // Releases go to the window that has the focus, which is mostly the web view.
    Bind(wxEVT_KEY_UP, &CSorbityDlg::OnKeyUp, this);
    if (m_pBrowser) {
        m_pBrowser->Bind(wxEVT_KEY_UP, &CSorbityDlg::OnKeyUp, this);
        m_pBrowser->Bind(wxEVT_WEBVIEW_NAVIGATING, &CSorbityDlg::OnNavigating, this);
        m_pBrowser->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CSorbityDlg::OnNewWindow, this);
        m_pBrowser->Bind(wxEVT_WEBVIEW_LOADED, &CSorbityDlg::OnLoaded, this);
        m_pBrowser->Bind(wxEVT_WEBVIEW_ERROR, &CSorbityDlg::OnLoadError, this);
        m_pBrowser->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &CSorbityDlg::OnTitleChanged, this);
    }
    Bind(EVT_SORBITY_FULL_SCREEN, &CSorbityDlg::OnFullScreenMessage, this);
    Bind(wxEVT_SIZE, &CSorbityDlg::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CSorbityDlg::OnClose, this);
}

CSorbityDlg::~CSorbityDlg() {
    // The toolkit would destroy the web view after the members have gone, and a load event
    // it reports while it goes reads the folder server.
    DestroyChildren();
    m_pBrowser = nullptr;
}

void CSorbityDlg::ServePageFolder() {
    // A published page reads the recording's description and texts beside it with
    // requests of its own: the folder's server answers them with the files of the
    // page's folder and nothing else, and leaving the page is for MayShow. Without
    // the server the page is not shown: its file URL would read any file.
    const wxFileName page(m_strPage);
    if (!m_server->Start(page.GetPath())) return;
    m_strStartUrl = m_server->UrlOf(PageUrl(m_strPage).AfterLast('/'));
}

wxString CSorbityDlg::PageUrl(const wxString& page) {
    return wxFileSystem::FileNameToURL(wxFileName(page));
}

void CSorbityDlg::Start() {
    SetIcon(m_icon);
    SetTitle(wxFileName(m_strPage).GetFullName());
    Maximize(true);
    Show();
    if (!m_pBrowser) return;
    m_pBrowser->SetFocus();
    if (m_strStartUrl.empty()) {
        v7::platform::DebugTrace(("Sorbity: cannot show " + m_strPage).utf8_string());
        return;
    }
    m_pBrowser->LoadURL(m_strStartUrl);
}

bool CSorbityDlg::MayShow(const wxString& url) const {
    // The empty page the web view begins with holds nothing from anywhere.
    return url == wxWebViewDefaultURLStr || sorbity::IsSameOrigin(url, m_strStartUrl);
}

void CSorbityDlg::SendAway(const wxString& url) {
    if (!sorbity::IsWebAddress(url)) {
        v7::platform::DebugTrace(("Sorbity: refused to go to " + url).utf8_string());
        return;
    }
    const bool opened = v7::platform::StartProgramDetached({"xdg-open", url.utf8_string()});
    const char* said = opened ? "sent to the browser: " : "cannot start the browser for ";
    v7::platform::DebugTrace("Sorbity: " + std::string(said) + url.utf8_string());
}

void CSorbityDlg::OnNavigating(wxWebViewEvent& event) {
    if (MayShow(event.GetURL())) {
        event.Skip();
        return;
    }
    event.Veto();
    SendAway(event.GetURL());
}

void CSorbityDlg::OnNewWindow(wxWebViewEvent& event) {
    // The viewer has one window: a page of its own opens in it, anything else
    // in the browser.
    if (MayShow(event.GetURL())) {
        if (m_pBrowser) m_pBrowser->LoadURL(event.GetURL());
        return;
    }
    SendAway(event.GetURL());
}

// For a developer watching the viewer: which page arrived, and what it calls itself.
void CSorbityDlg::OnLoaded(wxWebViewEvent& event) {
    v7::platform::DebugTrace(
        ("Sorbity: loaded " + m_server->FileUrlOf(event.GetURL())).utf8_string());
    event.Skip();
}

void CSorbityDlg::OnTitleChanged(wxWebViewEvent& event) {
    v7::platform::DebugTrace(("Sorbity: page titled \"" + event.GetString() + "\"").utf8_string());
    event.Skip();
}

void CSorbityDlg::OnLoadError(wxWebViewEvent& event) {
    v7::platform::DebugTrace(
        ("Sorbity: cannot load " + m_server->FileUrlOf(event.GetURL()) + ": " + event.GetString())
            .utf8_string());
    event.Skip();
}

void CSorbityDlg::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        // Consumed in every case, so Escape never closes the viewer.
        if (FullScreenAfterPendingMessages()) PostFullScreenMessage();
        return;
    }
    event.Skip();
}

void CSorbityDlg::OnKeyUp(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_ESCAPE:
            return;
        case WXK_F11:
            PostFullScreenMessage();
            break;
        default:
            break;
    }
    event.Skip();
}

void CSorbityDlg::PostFullScreenMessage() {
    ++m_nPendingMessages;
    wxPostEvent(this, wxCommandEvent(EVT_SORBITY_FULL_SCREEN, GetId()));
}

bool CSorbityDlg::FullScreenAfterPendingMessages() const {
    // Two Escapes can arrive before the first message is handled; the second
    // must see full screen as already left.
    return m_bFullScreen != (m_nPendingMessages % 2 == 1);
}

void CSorbityDlg::OnFullScreenMessage(wxCommandEvent&) {
    if (m_nPendingMessages > 0) --m_nPendingMessages;
    if (m_bFullScreen) {
        LeaveFullScreen();
    } else {
        EnterFullScreen();
    }
}

void CSorbityDlg::EnterFullScreen() {
    m_bFullScreen = true;
    m_savedPlacement.bMaximized = IsMaximized();
    m_savedPlacement.rect = GetRect();
    // The toolkit's full screen: no caption, no border, the whole screen.
    ShowFullScreen(true, wxFULLSCREEN_ALL);
    FillClientArea();
}

void CSorbityDlg::LeaveFullScreen() {
    m_bFullScreen = false;
    // Back among the other windows: the viewer does not stay above them.
    ShowFullScreen(false, wxFULLSCREEN_ALL);
    if (m_savedPlacement.bMaximized) {
        Maximize(true);
    } else {
        Maximize(false);
        SetSize(m_savedPlacement.rect);
    }
    FillClientArea();
    Show();
    Refresh();
}

void CSorbityDlg::FillClientArea() {
    if (m_pBrowser) m_pBrowser->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
}

void CSorbityDlg::OnSize(wxSizeEvent& event) {
    FillClientArea();
    event.Skip();
}

void CSorbityDlg::OnClose(wxCloseEvent&) {
    // A dialog without a parent only hides on close; the viewer's window goes,
    // and with it the program.
    Destroy();
}
