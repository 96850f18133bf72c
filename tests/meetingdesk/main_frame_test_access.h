#pragma once
// What the main frame's tests set inside it: the statistics ticks while the
// app bar's size-mode changes are ignored, which no notice of the frame's own
// starts.

#include "frame/main_frame.h"

struct CMainFrameTestAccess {
    static void SetAppBarGuard(CMainFrame& frame, int ticks) { frame.m_nAppBarGuard = ticks; }
};
