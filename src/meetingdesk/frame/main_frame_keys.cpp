// The main frame's hot keys (the keyboard hook's command 10105) and Esc.
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>

#include "app_bar.h"
#include "main_frame.h"
#include "popups/preview_wnd.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_state_holder.h"
#include "logic/device_switcher.h"
#include "logic/frame_events.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"

namespace {
constexpr char kSource[] = "./main_frame_keys";

// Alt+digit: the layout of the digit (the layout menu's key names).
int LayoutOfDigit(int digit) {
    static constexpr int kLayouts[] = {10303, 10301, 10304, 10313, 10302,
                                       10305, 10306, 10307, 10308, 10309};
    return digit >= 0 && digit <= 9 ? kLayouts[digit] : 0;
}

// The size a show took, clipped to the area and centred in it.
wxRect CentreIn(const wxRect& area, int width, int height) {
    const int w = std::min(width, area.width);
    const int h = std::min(height, area.height);
    return wxRect(area.x + std::max(0, (area.width - w) / 2),
                  area.y + std::max(0, (area.height - h) / 2), w, h);
}
}  // namespace

bool CMainFrame::OnEscapeKey(int keyCode) { return keyCode == WXK_ESCAPE && LeaveFullScreen(); }

bool CMainFrame::PostFocusKey(const wxKeyEvent& event) {
    if (m_bClosing) return false;
    return m_keyboardHook.PostKeyEvent(event);
}

bool CMainFrame::OwnAppShareRuns() {
    ConfStateHolder* state = ConfStateHolder::Instance();
    return state->IsAppShareOn() && state->GetAppShareUserId() == m_presentation.GetSelfId();
}

void CMainFrame::OnKeyHookEvent(wxCommandEvent& event) {
    // After the exit a key still queued acts on nothing.
    if (m_bClosing) return;
    const int code = event.GetInt();
    ConfStateHolder* state = ConfStateHolder::Instance();
    std::shared_ptr<IUser> self = LocalUser();
    switch (code) {
        case 101:
            if (IsIconized()) return;
            m_nLocalWndsFollow = 0;
            if (m_pPreviewWnd != nullptr && m_pPreviewWnd->IsShown()) {
                HideLocalWindow(m_pPreviewWnd);
                m_nUserLocalWnd = -1;
            } else if (m_pPreviewWnd != nullptr) {
                m_pPreviewWnd->Show(true);
                m_nUserLocalWnd = 0;
            }
            return;
        case 102:
            if (IsIconized()) return;
            EnableMicrophone(!state->IsMicOn());
            return;
        case 103:
            if (state->m_nLocalScreenShareState == 2 && self && self->IsSharingScreen()) {
                ConfCommandHelper helper;
                helper.CommandSlot25ForSelf();
            }
            if (OwnAppShareRuns() && self && !self->IsPresenter())
                m_presentation.RequestPresenter();
            return;
        case 104:
            ToggleSlideShowFullScreen();
            return;
        case 105:
            if (!LeaveFullScreen()) ShowFullScreen(!IsFullScreen(), wxFULLSCREEN_ALL);
            return;
        case 106: {
            wxMenuItem* item =
                m_pDataPageMenu != nullptr ? m_pDataPageMenu->FindItem(ID_FOLD_MENU) : nullptr;
            if (item == nullptr || !item->IsEnabled()) return;
            FoldViews(!item->IsChecked(), true);
            if (m_pMainSizer != nullptr) m_pMainSizer->Layout();
            return;
        }
        case 107:
            if (self && self->IsSharingScreen()) m_presentation.StopScreenShare();
            if (OwnAppShareRuns()) {
                wxCommandEvent end(EVT_FRAME_CONF_MODE_CHANGE, 0);
                end.SetInt(kAppBarEndShare);
                end.SetEventObject(this);
                GetEventHandler()->ProcessEvent(end);
            }
            return;
        case 77: {
            AudioCaptureSwitcher capture;
            capture.SetTarget(&m_presentation);
            capture.Switch();
            if (capture.IsSwitched()) EnableMicrophone(true);
            return;
        }
        case 83: {
            AudioPlaybackSwitcher playback;
            playback.SetTarget(&m_presentation);
            playback.Switch();
            return;
        }
        case 86: {
            VideoDevSwitcher camera;
            camera.SetTarget(&m_presentation);
            camera.Switch();
            if (camera.IsSwitched()) SetLocalVideoSend(true);
            return;
        }
        case 247:
        case 248:
        case 249:
        case 250: {
            static constexpr int kItems[] = {ID_SPEAKER_VOLUME_DOWN, ID_MIC_VOLUME_UP,
                                             ID_SPEAKER_VOLUME_UP, ID_MIC_VOLUME_DOWN};
            const int id = kItems[code - 247];
            wxMenuItem* item =
                m_pAudioVideoMenu != nullptr ? m_pAudioVideoMenu->FindItem(id) : nullptr;
            if (item == nullptr || !item->IsEnabled()) return;
            wxCommandEvent step(wxEVT_MENU, id);
            step.SetEventObject(this);
            step.SetInt(id == ID_MIC_VOLUME_UP || id == ID_SPEAKER_VOLUME_UP ? 1 : -1);
            OnAudioVideoMenu(step);
            return;
        }
        default:
            break;
    }
    int layout = 0;
    if (code >= 48 && code <= 57) layout = LayoutOfDigit(code - 48);
    if (code >= 201 && code <= 210) layout = LayoutOfDigit(code - 201);
    if (code == 81) layout = 10311;
    if (layout == 0) return;
    wxMenuBar* bar = FrameMenuBar();
    if (bar == nullptr || bar->FindMenu(_("Layout")) == wxNOT_FOUND || m_pLayoutMenu == nullptr)
        return;
    wxMenuItem* item = m_pLayoutMenu->FindItem(layout);
    if (item == nullptr || item->IsChecked() || !item->IsEnabled()) return;
    if (item->IsCheckable()) item->Check(true);
    wxCommandEvent command(wxEVT_MENU, layout);
    command.SetInt(1);
    command.SetEventObject(this);
    OnLayoutCmd(command);
}

namespace {
// Moves the running show (the companion takes top and left first); the size it took comes back.
bool MoveSlideShow(const wxRect& area, bool fullScreen, int* width, int* height) {
    return PPTP_PosChange(area.y, area.x, area.width, area.height, width, height, fullScreen);
}
}  // namespace

void CMainFrame::ToggleSlideShowFullScreen() {
    if (!OwnAppShareRuns()) return;
    ConfStateHolder* state = ConfStateHolder::Instance();
    ConfCommandDistributor distributor;
    if (state->m_bSlideShow) {
        const wxRect area = GetShareRect(0);
        if (area.width > 0 && area.height > 0 && area.width != DisplaySize().x) {
            if (!state->m_bLayoutSwitch) PauseShareCapture();
            int w = 0;
            int h = 0;
            MoveSlideShow(area, false, &w, &h);
            m_rcAppShare = CentreIn(area, w, h);
            m_presentation.UpdateShareCapture(
                false, m_rcAppShare.width > 0 && m_rcAppShare.height > 0 ? m_rcAppShare : area,
                true);
            m_presentation.StopControllerShare();
        } else {
            wxFAIL_MSG("m_appAreaRect.width > 0 && m_appAreaRect.height > 0");
        }
        state->m_bSlideShow = false;
        distributor.ChangeAppShareEncodeParams(&m_model, state->GetViewId());
        if (m_pAppBarTip != nullptr) m_pAppBarTip->Raise();
        if (m_pAppBar != nullptr) m_pAppBar->Raise();
        return;
    }
    if (m_nAppBarState != 1) return;
    const wxSize display = DisplaySize();
    const wxRect whole(0, 0, display.x, display.y);
    int w = 0;
    int h = 0;
    MoveSlideShow(whole, true, &w, &h);
    const wxRect shown = CentreIn(whole, w, h);
    state->m_bSlideShow = true;
    m_presentation.UpdateShareCapture(true, shown, true);
    m_rcAppShare = shown;
    distributor.ChangeAppShareEncodeParams(&m_model, state->GetViewId());
    if (m_pAppBar != nullptr) m_pAppBar->Lower();
    HxLogWrite(kHxLogAction, kSource, __LINE__, "slide show full screen %dx%d", shown.width,
               shown.height);
}
