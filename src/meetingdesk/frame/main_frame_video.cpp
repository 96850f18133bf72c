// The main frame's video panel: made with the panels, told of every layout
// switch and of the fake full screen, stopped at the close.
#include "main_frame.h"
#include "video_panel/video_panel.h"

wxVideoPanel* CMainFrame::CreateVideoPanel() {
    auto* panel = new wxVideoPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxTAB_TRAVERSAL, "wxVideoPanel");
    panel->Hide();
    return panel;
}

void CMainFrame::VideoSwitchBegin() {
    if (m_pVideoPanel != nullptr) m_pVideoPanel->BeginSwitchSet();
}

void CMainFrame::VideoSwitchSet(int id) {
    if (m_pVideoPanel != nullptr) m_pVideoPanel->SwitchSet(id);
}

void CMainFrame::VideoSwitchEnd(int id) {
    if (m_pVideoPanel != nullptr) m_pVideoPanel->EndSwitchSet(id);
}

void CMainFrame::VideoRelayout() {
    if (m_pVideoPanel != nullptr) m_pVideoPanel->ApplyCurrentLayout();
}

void CMainFrame::StopVideoPanel() {
    if (m_pVideoPanel != nullptr) m_pVideoPanel->Stop();
}
