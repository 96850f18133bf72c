#include "frame/data_panel/data_pages.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "frame/data_panel/file_offer.h"
#include "frame/dialogs/web_browser_win.h"

wxString PageLanguage(const wxString& canonicalName) {
    wxString language = canonicalName;
    language.Replace("_", "-");
    return language;
}

wxString SystemPageLanguage() {
    return PageLanguage(wxLocale::GetLanguageCanonicalName(wxLocale::GetSystemLanguage()));
}

bool wxDataWebPage::CreatePage(wxWindow* parent, int pageId, int browserId, int pageKind,
                               bool loadPage, const char* name) {
    m_pSizer = nullptr;
    m_pBrowser = nullptr;
    if (!wxPanel::Create(parent, pageId, wxDefaultPosition, wxDefaultSize, 0x80000, name)) {
        wxFAIL_MSG(wxString(name) + "::Create");
        return false;
    }
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pBrowser = new CWebBrowserWin(this, browserId, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, 0, "CWebBrowserWin");
    m_pBrowser->SetLanguage(SystemPageLanguage());
    if (loadPage) m_pBrowser->LoadPage(pageKind);
    m_pSizer->Add(m_pBrowser, 1, wxEXPAND, 0);
    SetSizer(m_pSizer);
    m_pSizer->Fit(this);
    return true;
}

#define V7_DATA_WEB_PAGE_BODY(Class, pageId, browserId, kind, load)             \
    wxIMPLEMENT_DYNAMIC_CLASS(Class, wxPanel);                                  \
    Class::Class(wxWindow* parent) {                                            \
        if (!Create(parent)) wxFAIL_MSG(#Class "::" #Class ": Create(parent)"); \
    }                                                                           \
    bool Class::Create(wxWindow* parent) {                                      \
        return CreatePage(parent, pageId, browserId, kind, load, #Class);       \
    }

V7_DATA_WEB_PAGE_BODY(wxStartPage, 14050, 14100, CWebBrowserWin::kPageStart, true)
V7_DATA_WEB_PAGE_BODY(wxPollingPage, 14055, 14600, CWebBrowserWin::kPagePoll, true)
V7_DATA_WEB_PAGE_BODY(wxHelpPage, 14056, 14700, CWebBrowserWin::kPageNone, false)
V7_DATA_WEB_PAGE_BODY(wxCustomPage, 14057, 14700, CWebBrowserWin::kPageNone, false)
#undef V7_DATA_WEB_PAGE_BODY

wxIMPLEMENT_DYNAMIC_CLASS(wxFileTransPage, wxPanel);

wxFileTransPage::wxFileTransPage(wxWindow* parent) {
    if (!Create(parent)) wxFAIL_MSG("wxFileTransPage::wxFileTransPage: Create(parent)");
}

wxFileTransPage::~wxFileTransPage() {
    delete m_pFileWndMgr;
    m_pFileWndMgr = nullptr;
}

bool wxFileTransPage::Create(wxWindow* parent) {
    if (!CreatePage(parent, 14054, 14500, CWebBrowserWin::kPageNone, false, "wxFileTransPage"))
        return false;
    m_pFileWndMgr = new CFileWndMgr(this, m_pBrowser);
    return true;
}
