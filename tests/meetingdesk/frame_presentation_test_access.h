#pragma once
// What the frame presentation's tests read inside it: its pending delayed starts, which no
// window shows until they connect.

#include "logic/frame_presentation.h"

struct FramePresentationTestAccess {
    // The delayed starts still waiting.
    static size_t PendingStartCount(const FramePresentation& presentation) {
        return presentation.m_pendingTimers.size();
    }
    // The seconds the start queued last waits before it connects; -1 when none waits.
    static int LastStartSeconds(const FramePresentation& presentation) {
        if (presentation.m_pendingTimers.empty()) return -1;
        return presentation.m_pendingTimers.back()->GetInterval() / presentation.m_nDelaySecondMs;
    }
};
