#pragma once
// The viewer's one window: a resizable dialog whose only control is a web view
// filling its client area. F11 switches to full screen and back, Escape leaves
// full screen and never closes the window.
//
// The page is shown from a server of the viewer's own that answers with the
// files of the page's folder only (sorbity_folder_server.h). The web view stays
// within the address it was started with (same scheme, host and port: other
// files of that folder); any other navigation is vetoed, and an http or https
// address goes to the desktop's browser instead (xdg-open, by absolute path).
// New windows are never opened in the viewer.

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/icon.h>

#include <memory>

namespace sorbity {
class FolderServer;
}

class wxWebView;
class wxWebViewEvent;

// Posted to the dialog to switch full screen on or off; the keys send it, and
// nothing else does.
wxDECLARE_EVENT(EVT_SORBITY_FULL_SCREEN, wxCommandEvent);

class CSorbityDlg : public wxDialog {
public:
    static constexpr int kBrowserId = 1000;

    // Builds the window without showing it; Start shows it with the page.
    explicit CSorbityDlg(const wxString& page);
    // The web view goes first: its handlers read the folder server, a member.
    ~CSorbityDlg() override;

    // Titles the window with the page's file name, shows it maximised and
    // loads the page's address on its folder's server into the web view.
    void Start();

    [[nodiscard]] bool IsInFullScreen() const { return m_bFullScreen; }
    [[nodiscard]] wxWebView* GetBrowser() const { return m_pBrowser; }
    [[nodiscard]] const wxString& GetPage() const { return m_strPage; }

    // The file URL of a page path: blanks, "#", "%" and letters beyond ASCII
    // escaped so that they name the file, not a fragment. The web view is given
    // the page's address on the folder's server, which ends in the same name.
    [[nodiscard]] static wxString PageUrl(const wxString& page);

private:
    // Lets the page read the files of its own folder, and no others.
    void ServePageFolder();
    // Where the window was before full screen, put back on leaving it.
    struct Placement {
        bool bMaximized = true;
        wxRect rect;
    };

    void OnNavigating(wxWebViewEvent& event);
    void OnNewWindow(wxWebViewEvent& event);
    // Within the start address: the web view may go there.
    [[nodiscard]] bool MayShow(const wxString& url) const;
    // An address the viewer does not show: to the browser when it is a web address.
    void SendAway(const wxString& url);
    void OnLoaded(wxWebViewEvent& event);
    void OnLoadError(wxWebViewEvent& event);
    void OnTitleChanged(wxWebViewEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnFullScreenMessage(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);

    void PostFullScreenMessage();
    // Full screen as it will be once every message already posted is handled.
    [[nodiscard]] bool FullScreenAfterPendingMessages() const;
    void EnterFullScreen();
    void LeaveFullScreen();
    void FillClientArea();

    wxWebView* m_pBrowser = nullptr;  // child window, owned by the dialog
    wxIcon m_icon;
    wxString m_strPage = "about:blank";
    std::unique_ptr<sorbity::FolderServer> m_server;  // the page's folder, to the web view
    // The page's address on the server (empty without one): where navigation may go.
    wxString m_strStartUrl;
    bool m_bFullScreen = false;
    Placement m_savedPlacement;
    int m_nPendingMessages = 0;  // posted and not handled yet
};
