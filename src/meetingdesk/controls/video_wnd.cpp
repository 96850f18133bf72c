#include "controls/video_wnd.h"

VideoWnd::VideoWnd(wxWindow* parent, wxWindowID id) : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize,
                                                               wxTAB_TRAVERSAL, wxT("VideoWnd")) {
    Hide();
}

bool VideoWnd::IsFloating() const { return m_pFloating != nullptr && m_pFloating->ShouldPreventAppExit(); }
