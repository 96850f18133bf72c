// The main frame's app bar, the data panel's events, the slide show's place
// and the simulated full screen with the second display.

#include <wx/display.h>

#include <memory>

#include "frame/side_panel/control_panel.h"
#include "app_bar.h"
#include "popups/custom_status_bar.h"
#include "popups/frame_window_events.h"
#include "frame/data_panel/data_panel.h"
#include "main_frame.h"
#include "view_sel_popup.h"
#include "platform/x11/input_injection.h"
#include "popups/preview_wnd.h"
#include "popups/session_info_wnd.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_state_holder.h"
#include "popups/log_engine.h"
#include "popups/wait_wnd.h"

namespace {

// "2 Video + Slide": the layout the share commands switch to when the room's has no data area.
constexpr int kShareLayout = 10304;

// Brackets a capture change with the engine's share control, unless the
// layout is switching (which brackets it itself); the stop runs on every way
// out, also when the slide show reports no size.
class ShareControlScope {
public:
    ShareControlScope(FramePresentation& presentation, bool active)
        : m_presentation(presentation), m_bActive(active) {
        if (m_bActive) m_presentation.StartControllerShare();
    }
    ~ShareControlScope() {
        if (m_bActive) m_presentation.StopControllerShare();
    }
    ShareControlScope(const ShareControlScope&) = delete;
    ShareControlScope& operator=(const ShareControlScope&) = delete;

private:
    FramePresentation& m_presentation;
    const bool m_bActive;
};
}  // namespace

wxRect CMainFrame::GetShareRect(int /*flag*/) {
    return m_pAppBar != nullptr && m_pAppBar->IsMade() ? m_pAppBar->GetShareRect() : wxRect();
}

bool CMainFrame::IsAppBarShown() const { return m_pAppBar != nullptr && m_pAppBar->IsShown(); }

wxRect CMainFrame::AppBarClientRect() const {
    if (m_pAppBar == nullptr) return wxRect();
    return wxRect(m_pAppBar->ClientToScreen(wxPoint(0, 0)), m_pAppBar->GetClientSize());
}

wxMenuBar* CMainFrame::FrameMenuBar() const {
    if (wxMenuBar* own = GetMenuBar()) return own;
    return m_pAppBar != nullptr ? m_pAppBar->GetMenuBar() : nullptr;
}

void CMainFrame::CreateAppBar() {
    wxMenuBar* menuBar = GetMenuBar();
    if (m_pVideoPanel == nullptr || m_pControlPanel == nullptr || menuBar == nullptr ||
        m_pStatusBar == nullptr)
        return;
    auto* bar = new wxAppBar(this, m_pVideoPanel, m_pControlPanel, nullptr, menuBar, m_pStatusBar,
                             GetTitle());
    if (!bar->IsMade()) {
        bar->Destroy();
        return;
    }
    m_pAppBar = bar;
    m_pTipWnd = new wxTipWnd(this, _("Share the work area"));
    m_pFloatPanel = new wxFloatControlPanel(this, m_pControlPanel, _("Participants"));
    m_pAppBarTip = new wxAppBarTipWnd(bar, m_pTipWnd);
}

void CMainFrame::DestroyAppBar() {
    if (m_pFloatPanel != nullptr) {
        // The side panel is the frame's: it comes home before its carrier goes.
        if (m_pControlPanel != nullptr && m_pControlPanel->GetParent() != this) {
            m_pControlPanel->Hide();
            m_pControlPanel->Reparent(this);
        }
        m_pFloatPanel->EnableAnimation(false, 100);
        m_pFloatPanel->Destroy();
        m_pFloatPanel = nullptr;
    }
    if (m_pAppBarTip != nullptr) {
        m_pAppBarTip->EnableAnimation(false, 100);
        m_pAppBarTip->Destroy();
        m_pAppBarTip = nullptr;
    }
    if (m_pTipWnd != nullptr) {
        m_pTipWnd->Destroy();
        m_pTipWnd = nullptr;
    }
    if (wxAppBar* bar = m_pAppBar) {
        m_pAppBar = nullptr;
        bar->SetHideWaitMs(0);
        if (bar->IsShown()) bar->Show(false);
        bar->Destroy();
    }
}

bool CMainFrame::PositionSlideShow(const wxRect& area, int* width, int* height) {
    return PPTP_PosChange(area.y, area.x, area.width, area.height, width, height, false);
}

void CMainFrame::OnAppBarEvent(wxCommandEvent& event) {
    if (m_nAppBarState == 0) return;
    switch (event.GetInt()) {
        case kAppBarShow:
            if (m_nAppBarSubState == 2) ReturnToAppBar();
            break;
        case kAppBarToFrame:
            if (m_nAppBarSubState == 1) ReturnToAppBar();
            HideLocalWindows();
            break;
        case kAppBarEndShare:
            CloseShareView(true);
            HideLocalWindows();
            break;
        case kAppBarMoved:
            if (ConfStateHolder::Instance()->IsAppShareOn()) PlaceCapture();
            break;
        case kAppBarSizeMode:
            if (m_nAppBarGuard == 0 && ConfStateHolder::Instance()->IsAppShareOn())
                Recapture(event.GetExtraLong() == 1);
            break;
        default:
            wxFAIL_MSG("Unknown error");
            break;
    }
}

void CMainFrame::PlaceCapture() {
    ConfStateHolder* state = ConfStateHolder::Instance();
    const wxRect area = GetShareRect(0);
    if (m_nAppBarState == 1) m_rcAppShare = m_rcAppShareSaved = area;
    ShareControlScope scope(m_presentation, !state->m_bLayoutSwitch);
    if (m_nAppBarState == 1) {
        int w = 0;
        int h = 0;
        PositionSlideShow(area, &w, &h);
        if (w <= 0 || h <= 0) return;
        m_rcAppShare = wxRect(area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h);
    }
    if (!m_rcAppShare.IsEmpty()) {
        m_presentation.UpdateShareCapture(false, m_rcAppShare, true);
        if (state->GetAppShareUserId() == m_presentation.GetSelfId()) {
            ConfCommandDistributor distributor;
            distributor.ChangeAppShareEncodeParams(&m_model, state->GetViewId());
        }
    } else {
        m_presentation.UpdateShareCapture(false, area, false);
    }
}

void CMainFrame::Recapture(bool full) {
    const wxRect area = GetShareRect(0);
    ShareControlScope scope(m_presentation, !ConfStateHolder::Instance()->m_bLayoutSwitch);
    if (m_nAppBarState != 1) m_presentation.UpdateShareCapture(full, area, false);
}

void CMainFrame::ShowLayoutPopup() {
    if (m_pViewSelPopup == nullptr || m_pViewSelPopup->IsShown()) return;
    HideLocalWindows();
    const wxRect area = IsAppBarShown() ? AppBarClientRect() : GetScreenRect();
    m_pViewSelPopup->SetMoreMode(false);
    m_pViewSelPopup->PopupAt(wxPoint(area.x, area.y + area.height - 1));
}

bool CMainFrame::StartOwnShareControl() {
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (!state->IsAppShareOn() || state->GetAppShareUserId() != m_presentation.GetSelfId())
        return false;
    m_presentation.StartControllerShare();
    return true;
}

void CMainFrame::OnDataPanelPageState(wxCommandEvent& event) {
    switch (event.GetInt()) {
        case 0:
        case 2:
            if (!WasMicOffForMedia()) EnableMicrophone(true);
            break;
        case 1: {
            const bool micOn = ConfStateHolder::Instance()->IsMicOn();
            SetMicWasOffForMedia(!micOn);
            if (micOn) EnableMicrophone(false);
            break;
        }
        case 3:
            EnableMicrophone(false);
            break;
        default:
            break;
    }
}

void CMainFrame::OnDataPageChanged(wxCommandEvent& /*event*/) {
    const bool documentPage = DataPageKind() == 1;
    if (documentPage && IsLocalUserPresenter() && m_nAppBarState != 0 && m_nAppBarSubState == 2)
        ReturnToAppBar();
    if (ConfStateHolder::Instance()->IsAppShareOn() && m_nAppBarState == 0 && documentPage)
        MovePointerToDataPanel();
}

void CMainFrame::MovePointerToDataPanel() {
    // The shared application's window takes the pointer's place again: the
    // pointer moves where it is, then to the middle of the data area.
    v7::platform::IInputInjector& injector = v7::platform::CurrentInputInjector();
    int width = 0;
    int height = 0;
    if (!injector.ScreenSize(width, height) || width <= 0 || height <= 0) return;
    auto entry = [&](const wxPoint& point) {
        v7::platform::InputEntry move;
        move.type = v7::platform::InputEntry::kMouse;
        move.flags = v7::platform::InputEntry::kMove | v7::platform::InputEntry::kAbsolute;
        move.dx =
            static_cast<int32_t>(static_cast<long long>(point.x) * 65535 / std::max(1, width - 1));
        move.dy =
            static_cast<int32_t>(static_cast<long long>(point.y) * 65535 / std::max(1, height - 1));
        return move;
    };
    injector.Send({entry(wxGetMousePosition())});
    wxMilliSleep(50);
    const wxRect area = m_pDataPanel ? m_pDataPanel->GetScreenRect()
                                     : wxRect(ClientToScreen(wxPoint(0, 0)), GetClientSize());
    injector.Send({entry(wxPoint(area.x + area.width / 2, area.y + area.height / 2))});
}

bool CMainFrame::ShowFFSAttachWnd(wxWindow* target, bool show) {
    if (m_pFFSAttachWnd == nullptr) {
        wxFAIL_MSG("m_pFFSAttachWnd");
        return false;
    }
    auto tell = [this](wxWindow* window, bool on) {
        wxCommandEvent state(EVT_FAKE_FULL_SCREEN_STATE, window->GetId());
        state.SetEventObject(this);
        state.SetInt(on ? 1 : 0);
        window->GetEventHandler()->ProcessEvent(state);
    };
    if (show) {
        if (IsAppBarShown())
            m_pAppBar->Show(false);
        else
            Show(false);
        // The local window the full screen covers comes back with the frame, as after a
        // minimise; a second request finds it hidden already and keeps what the first saw.
        if (!m_bSimulatedFullScreen) m_nLocalWndBeforeFullScreen = ShownLocalWindow();
        HideLocalWindows();
        if (target != nullptr) {
            m_pFFSAttachWnd->Attach(target);
            m_pFFSAttachWnd->Show(true);
            tell(target, true);
        }
    } else {
        m_pFFSAttachWnd->Show(false);
        if (m_nAppBarState == 1 && m_nAppBarSubState == 1) {
            if (m_pAppBar != nullptr) {
                m_pAppBar->Show(true);
                m_pAppBar->ShowCurrentView();
            }
        } else {
            Show(true);
        }
        // A screen share that leaves the full screen in a layout without a data area would
        // go back into a hidden page: the room takes the layout the share commands take,
        // before the page comes back, so that its window and toolbar get their room.
        if (ShareNeedsDataLayout(m_pFFSAttachWnd->GetAttached())) {
            // The layout command must not end this full screen a second time.
            m_bSimulatedFullScreen = false;
            IssueCommand(kShareLayout);
            // The data pages' items follow the layout's data area, as at the entry.
            EnableDataPageMenu(LayoutHasDataArea(m_iCurLayout));
        }
        if (wxWindow* former = m_pFFSAttachWnd->GetAttached()) {
            m_pFFSAttachWnd->Detach();
            tell(former, false);
            if (wxWindow* parent = former->GetParent()) parent->Layout();
            VideoRelayout();
        }
    }
    // The floating panel follows the layout again (it carries the side
    // panel only where the frame's view leaves it out), as after a switch.
    if (m_pFloatPanel != nullptr)
        m_pFloatPanel->ApplyLayout(m_nAppBarState != 0 && m_nAppBarSubState == 1 ? -1
                                                                                 : m_iCurLayout);
    m_bSimulatedFullScreen = show;
    if (!show) {
        if (m_nLocalWndBeforeFullScreen >= 0 && IsShown()) {
            m_nLocalWndsFollow = m_nLocalWndBeforeFullScreen;
            ShowLocalWindows(true);
        }
        m_nLocalWndBeforeFullScreen = -1;
        Raise();
        SetFocus();
    }
    return true;
}

bool CMainFrame::ShareNeedsDataLayout(const wxWindow* former) const {
    return former != nullptr && !m_bLayoutEndsFullScreen && m_nAppBarState == 0 &&
           m_pDataArea != nullptr && m_pDataArea->IsScreenShareTarget(former) &&
           ConfStateHolder::Instance()->m_nLocalScreenShareState == 2 &&
           !LayoutHasDataArea(m_iCurLayout);
}

int CMainFrame::ShownLocalWindow() const {
    if (m_pPreviewWnd != nullptr && m_pPreviewWnd->IsShown()) return 0;
    if (m_pSessionInfoWnd != nullptr && m_pSessionInfoWnd->IsShown()) return 1;
    return -1;
}

void CMainFrame::OnFakeFullScreenCmd(wxCommandEvent& event) {
    auto* target = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (target == nullptr) {
        wxFAIL_MSG("target");
        return;
    }
    ShowFFSAttachWnd(target, event.GetInt() != 0);
    VideoRelayout();
}

bool CMainFrame::Show2ndDisplayAttachWnd(bool show) {
    if (m_nDisplays < 2 || m_p2ndAttachWnd == nullptr) {
        wxFAIL_MSG("m_nDisplays >= 2 && m_p2ndAttachWnd");
        return false;
    }
    m_b2ndDisplay = show;
    CheckItem(ID_SECOND_DISPLAY, show);
    if (show) {
        if (m_pVideoPanel) m_p2ndAttachWnd->Attach(m_pVideoPanel);
        m_p2ndAttachWnd->Show(true);
    } else {
        m_p2ndAttachWnd->Show(false);
        m_p2ndAttachWnd->Detach();
    }
    return true;
}

void CMainFrame::OnSecondDisplayMenu(wxCommandEvent& /*event*/) {
    if (m_nDisplays < 2 || m_p2ndAttachWnd == nullptr) {
        // One display: the menu item stays as it was.
        CheckItem(ID_SECOND_DISPLAY, m_b2ndDisplay);
        return;
    }
    Show2ndDisplayAttachWnd(!m_b2ndDisplay);
}
