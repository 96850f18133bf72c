#pragma once
// What the screen-share tip's tests read inside it: the ticks left before the
// user list's popup is dismissed, which no window shows until it runs out.

#include "frame/data_panel/screen_share_tip_wnd.h"

struct wxScrShareTipWndTestAccess {
    static int DropDownTicks(const wxScrShareTipWnd& tip) { return tip.m_iDropDownTicks; }
};
