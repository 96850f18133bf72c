#pragma once
// The pages of the data area's notebook. Five are web pages, each a panel
// holding one embedded page window: the start page (kind 1), the file-transfer
// page (its page is loaded later, and it owns the windows of incoming file
// offers), the poll page (kind 2), and the help and custom pages, whose
// addresses the data panel loads. The slide, screen-share and second-video
// pages show the engine's pictures (render_pages.h).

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
    bool CreatePage(wxWindow* parent, int pageId, int browserId, int pageKind, bool loadPage,
                    const char* name);

    wxBoxSizer* m_pSizer = nullptr;
    CWebBrowserWin* m_pBrowser = nullptr;
};

#define V7_DATA_WEB_PAGE(Class)           \
    class Class : public wxDataWebPage {  \
    public:                               \
        Class() = default;                \
        explicit Class(wxWindow* parent); \
        bool Create(wxWindow* parent);    \
                                          \
    private:                              \
        wxDECLARE_DYNAMIC_CLASS(Class);   \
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

// The slide, screen-share and second-video pages.
#include "frame/data_panel/render_pages.h"
