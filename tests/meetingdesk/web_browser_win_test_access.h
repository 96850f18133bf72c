#pragma once
// What the page window's tests read inside it: the page calls it made (also
// those made while no page was there to take them), how often a kind of page
// was asked for, and whether the mode page's proxy came with credentials,
// which are never shown or logged.

#include <vector>

#include "frame/dialogs/web_browser_win.h"

struct CWebBrowserWinTestAccess {
    // Oldest first; the last CWebBrowserWin::kMaxKeptScripts.
    static const std::vector<wxString>& Scripts(const CWebBrowserWin& win) { return win.m_scripts; }
    static int PageLoads(const CWebBrowserWin& win, int kind) {
        const auto found = win.m_pageLoads.find(kind);
        return found == win.m_pageLoads.end() ? 0 : found->second;
    }
    static bool HasProxyCredentials(const CWebBrowserWin& win) {
        return !win.m_strProxyUser.empty();
    }
};
