/*
 * Holds one unowned pointer to the frame's handler and dispatches menu commands through it
 * synchronously, so it must be reset before the frame is destroyed.
 */
#include "document/main_frame_helper.h"

namespace player {

namespace {

wxEvtHandler* g_pMainFrame = nullptr;

}  // namespace

wxEvtHandler* GetMainFrameHandler() { return g_pMainFrame; }

void SetMainFrameHandler(wxEvtHandler* frame) { g_pMainFrame = frame; }

bool SendMenuCommandToMainFrame(int id) {
    if (!g_pMainFrame) return false;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(g_pMainFrame);
    return g_pMainFrame->ProcessEvent(event);
}

}  // namespace player
