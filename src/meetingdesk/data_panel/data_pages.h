#pragma once
// The pages of the data area's notebook. Five are web pages, each a panel
// holding one embedded page window: the start page (kind 1), the file-transfer
// page (its page is loaded later, and it owns the windows of incoming file
// offers), the poll page (kind 2), and the help and custom pages, whose
// addresses the data panel loads. The slide, screen-share and second-video
// pages are panels with their ids and names, which the full-screen pages fill.

#include <wx/panel.h>

#include <memory>

class CWebBrowserWin;
class CFileWndMgr;
class wxBoxSizer;

// "en_US" -> "en-US": the form the pages take a language in.
wxString PageLanguage(const wxString& canonicalName);
// The system's default language in that form.
wxString SystemPageLanguage();

class wxDataWebPage : public wxPanel {
public:
    [[nodiscard]] CWebBrowserWin* GetBrowser() const { return m_pBrowser; }

protected:
    wxDataWebPage() = default;
    // Creates the panel and its page window; false when the panel fails.
    bool CreatePage(wxWindow* parent, int pageId, int browserId, int pageKind, bool loadPage, const char* name);

    wxBoxSizer* m_pSizer = nullptr;
    CWebBrowserWin* m_pBrowser = nullptr;
};

#define V7_DATA_WEB_PAGE(Class)                     \
    class Class : public wxDataWebPage {            \
    public:                                         \
        Class() = default;                          \
        explicit Class(wxWindow* parent);           \
        bool Create(wxWindow* parent);              \
                                                    \
    private:                                        \
        wxDECLARE_DYNAMIC_CLASS(Class);             \
    };

V7_DATA_WEB_PAGE(wxStartPage)
V7_DATA_WEB_PAGE(wxPollingPage)
V7_DATA_WEB_PAGE(wxHelpPage)
V7_DATA_WEB_PAGE(wxCustomPage)
#undef V7_DATA_WEB_PAGE

class wxFileTransPage : public wxDataWebPage {
public:
    wxFileTransPage() = default;
    explicit wxFileTransPage(wxWindow* parent);
    ~wxFileTransPage() override;
    bool Create(wxWindow* parent);
    [[nodiscard]] CFileWndMgr* GetFileWndMgr() const { return m_pFileWndMgr; }

private:
    CFileWndMgr* m_pFileWndMgr = nullptr;
    wxDECLARE_DYNAMIC_CLASS(wxFileTransPage);
};

// The pages that can go full screen, until their render windows and
// toolbars come: the id, the name and the states the data panel reads.
class wxRenderPage : public wxPanel {
public:
    [[nodiscard]] bool IsFullScreen() const { return m_bFullScreen; }

protected:
    wxRenderPage() = default;
    bool CreatePage(wxWindow* parent, int pageId, const char* name);
    bool m_bFullScreen = false;
};

class wxSlidePage : public wxRenderPage {
public:
    wxSlidePage() = default;
    explicit wxSlidePage(wxWindow* parent) { Create(parent); }
    bool Create(wxWindow* parent) { return CreatePage(parent, 14051, "wxSlidePage"); }
    void SetShareType(int type) { m_nShareType = type; }
    [[nodiscard]] int GetShareType() const { return m_nShareType; }

private:
    int m_nShareType = 0;
    wxDECLARE_DYNAMIC_CLASS(wxSlidePage);
};

class wxScrSharePage : public wxRenderPage {
public:
    wxScrSharePage() = default;
    explicit wxScrSharePage(wxWindow* parent) { Create(parent); }
    bool Create(wxWindow* parent) { return CreatePage(parent, 14052, "wxScrSharePage"); }
    // The request-control tool 14303.
    void SetRequestTool(bool toggled, bool enabled) {
        m_bRequestToggled = toggled;
        m_bRequestEnabled = enabled;
    }
    [[nodiscard]] bool IsRequestToggled() const { return m_bRequestToggled; }
    [[nodiscard]] bool IsRequestEnabled() const { return m_bRequestEnabled; }

private:
    bool m_bRequestToggled = false;
    bool m_bRequestEnabled = false;
    wxDECLARE_DYNAMIC_CLASS(wxScrSharePage);
};

class wx2ndVideoPage : public wxRenderPage {
public:
    wx2ndVideoPage() = default;
    explicit wx2ndVideoPage(wxWindow* parent) { Create(parent); }
    bool Create(wxWindow* parent) { return CreatePage(parent, 14053, "wx2ndVideoPage"); }
    [[nodiscard]] bool IsPausedByUser() const { return m_bPausedByUser; }
    [[nodiscard]] bool IsSwitching() const { return m_bSwitching; }
    void SetSwitching(bool on) { m_bSwitching = on; }

private:
    bool m_bPausedByUser = false;
    bool m_bSwitching = false;
    wxDECLARE_DYNAMIC_CLASS(wx2ndVideoPage);
};
