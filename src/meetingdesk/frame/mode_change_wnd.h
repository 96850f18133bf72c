#pragma once
// "Select Conference Mode": the local page of the four conference modes in an
// embedded page window. A mode picked on the page becomes the frame's mode
// command (11000 Host Control, 11002 Interactive, 11004 Boss/Secretary, 11003
// Video Conference); any page event hides the chooser.

#include <wx/sizer.h>

#include "frame/dialogs/web_browser_win.h"
#include "popups/flywindow.h"

class wxFMModeChange : public wxFlyWindow {
public:
    enum { ID_BROWSER = 18300 };

    wxFMModeChange() = default;
    ~wxFMModeChange() override;
    bool Create(wxWindow* parent);
    bool Show(bool show = true) override;

    // The menu command of a page value; 0 for a value without one.
    [[nodiscard]] static int CommandOfMode(int value);
    [[nodiscard]] CWebBrowserWin* GetBrowser() const { return m_pBrowser; }
    // The proxy goes to the mode page once per process; tests start again.
    static void ResetProxyHandOver();
    [[nodiscard]] static bool WasProxyHandedOver();

private:
    void OnPageEvent(wxWebBrowserWinEvent& event);

    wxBoxSizer* m_pSizer = nullptr;
    CWebBrowserWin* m_pBrowser = nullptr;
};
