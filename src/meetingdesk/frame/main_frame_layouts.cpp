// The main frame's layouts: the fourteen views over the video, side and data
// panels, the layout commands of the menu, the popup and the conference, the
// app bar's place while presenting, full screen, folding the side panel and
// the popup's hit counts.
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "frame/side_panel/control_panel.h"
#include "app_bar.h"
#include "popups/fold_splitter.h"
#include "view_sel_popup.h"
#include "frame/data_panel/data_panel.h"
#include "logic/core/conf_config.h"
#include "popups/layout_views.h"
#include "main_frame.h"
#include "conn_info_wnd.h"
#include "popups/preview_wnd.h"
#include "popups/session_info_wnd.h"
#include "logic/cmd_args.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "popups/log_engine.h"

namespace {
constexpr char kSource[] = "./main_frame_layouts";
constexpr int kFirstLayout = UIFrameHelper::ID_LAYOUT_FIRST;
constexpr int kLastLayout = UIFrameHelper::ID_LAYOUT_LAST;
constexpr int ID_FULL_SCREEN = 10709;
constexpr int ID_FOLD_SIDE_PANEL = 10710;
constexpr int kConferenceOrder = 100;  // a layout change the conference ordered
constexpr int kBroadcastLayout = 10;   // the command that gives everybody the layout
constexpr int kLayoutPipeReply = 19506;
constexpr int kAppBarRounds = 10;  // rounds of 100 ms for the work area to follow the bar
constexpr int kAppShareTimerMs = 1500;
}  // namespace

bool CMainFrame::LayoutHasDataArea(int id) { return (id >= 10301 && id <= 10304) || id == 10313; }

bool CMainFrame::LayoutHasFoldablePanel(int id) {
    return id == 10303 || (id >= 10305 && id <= 10310);
}

void CMainFrame::CreateViews() {
    m_pMainSizer = new wxBoxSizer(wxVERTICAL);
    auto add = [this](int id, wxBaseView* view) {
        m_pMainSizer->Add(view, 1, wxEXPAND | wxALL, 0);
        m_views[id] = view;
    };
    wxWindow* vp = m_pVideoPanel;
    wxWindow* cp = m_pControlPanel;
    wxWindow* dp = m_pDataPanel;
    add(10300, new wxNormalView(this, 10300, vp, cp, dp));
    add(10301, new wx1_SView(this, 10301, vp, cp, dp));
    add(10302, new wx4_SView(this, 10302, vp, cp, dp));
    add(10303, new wx0_SView(this, 10303, vp, cp, dp));
    add(10304, new wx2_SView(this, 10304, vp, cp, dp));
    add(10305, new wxMultiView(this, 10305, vp, cp, dp));
    add(10306, new wxHorMultiView(this, 10306, vp, cp, dp));
    for (int id = 10307; id <= 10310; ++id) add(id, new wxMultiView(this, id, vp, cp, dp));
    add(10311, new wxSinglePanelView(this, 10311, vp, cp, dp));
    add(10312, new wxSinglePanelView(this, 10312, vp, cp, dp));
    add(10313, new wx3_SView(this, 10313, vp, cp, dp));
    SetSizer(m_pMainSizer);

    // The views tell the side panel its arrangement.
    GetLayoutViewHooks().sidePanelSwitchSet = [](wxWindow* view, int id) {
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(view)))
            if (wxControlPanel* side = frame->GetControlPanel()) side->SwitchSet(id);
    };

    m_pViewSelPopup = new wxViewSelPopup(
        this, wxBORDER_SIMPLE | wxTAB_TRAVERSAL | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW);

    // The layout commands, the full-screen and fold items, the fold events and
    // the iconizing reach their handlers through the frame's binding table.
}

void CMainFrame::SwitchView(int id, bool force) {
    if (m_pDataArea != nullptr && id > 0) m_pDataArea->ActivateSecondVideo(id);
    const int old = m_iCurLayout;
    m_iCurLayout = id;
    if (m_nAppBarState != 0 && m_nAppBarSubState == 1) {
        // Presenting with the app bar: the bar's own view follows.
        if (m_pFloatPanel != nullptr) m_pFloatPanel->ApplyLayout(-1);
        if (m_pAppBar != nullptr) m_pAppBar->SwitchView(id, force);
        if (m_pAppBarTip != nullptr) m_pAppBarTip->Show(true);
    } else if (force || id != old) {
        if (m_pAppBar != nullptr) m_pAppBar->HideCurrentView();
        const auto oldView = m_views.find(old);
        if (oldView != m_views.end()) oldView->second->Show(false);
        const auto newView = m_views.find(id);
        if (newView != m_views.end()) {
            VideoSwitchBegin();
            newView->second->Show(true);
            const wxRect client = GetClientRect();
            newView->second->AdjustLayout(client.x, client.y, client.width, client.height);
            VideoSwitchSet(id);
            VideoSwitchEnd(id);
            if (m_pControlPanel != nullptr) m_pControlPanel->SwitchSet(id);
        }
        if (m_pMainSizer != nullptr) Layout();
    }
    if (IsAppBarShown() && m_nAppBarState == 1 && m_pSlideShowWnd != nullptr)
        m_pSlideShowWnd->Raise();
    // The layouts whose views leave the side panel out carry it in the floating panel.
    if (m_pFloatPanel != nullptr && id > 0) m_pFloatPanel->ApplyLayout(id);
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetLastView(id - kFirstLayout);
    if (id > 0) {
        ConfStateHolder::Instance()->SetViewId(id);
        if (m_pDataArea != nullptr) m_pDataArea->DeactivateSecondVideo(id);
    }
}

wxRect CMainFrame::WorkArea() {
    const wxDisplay display(0u);
    return display.GetClientArea();
}

wxSize CMainFrame::DisplaySize() {
    const wxDisplay display(0u);
    return display.GetGeometry().GetSize();
}

void CMainFrame::WaitRound() { wxMilliSleep(100); }

void CMainFrame::ShowAppBar(bool show) {
    if (show) {
        for (auto& [id, view] : m_views) view->Show(false);
        HideAllWindows();
        // The presenter's own windows go out of the way of what is shared. The switch
        // flips: a desktop shown already comes back, as the user's own switch would.
        if (IsLocalUserPresenter()) ShowDesktop();
        // No task bar to hide on this desktop: the docked bar takes its room itself.
        if (m_pAppBar != nullptr) m_pAppBar->Show(true);
        // The docked bar shrinks the work area; wait for it a little.
        for (int round = 0; round < kAppBarRounds && WorkArea().width == DisplaySize().x; ++round)
            WaitRound();
        m_iAppBarState = 2;
    } else {
        if (m_pAppBar != nullptr) m_pAppBar->Show(false);
        for (int round = 0; round < kAppBarRounds && WorkArea().width != DisplaySize().x; ++round)
            WaitRound();
        Show(true);
        Raise();
    }
    if (m_pAppBarTip != nullptr) m_pAppBarTip->Show(show);
}

bool CMainFrame::TogglePresentMode() {
    if (m_nAppBarState == 0) return false;
    bool toggled = false;
    if (m_nAppBarSubState == 1) {
        m_nAppBarSubState = 2;
        ShowAppBar(false);
        SwitchView(m_iCurLayout, true);
        EnableItem(ID_FULL_SCREEN, true);
        toggled = true;
    } else if (m_nAppBarSubState == 2) {
        m_nAppBarSubState = 1;
        ShowAppBar(true);
        SwitchView(m_iCurLayout, true);
        EnableItem(ID_FULL_SCREEN, false);
        toggled = true;
    }
    auto* timer = new ExitAppShareTimer(IsLocalUserPresenter() ? 1 : 0, m_iCurLayout);
    timer->StartOnce(kAppShareTimerMs);
    return toggled;
}

bool CMainFrame::LeaveFullScreen() {
    if (m_bSimulatedFullScreen) {
        ShowFFSAttachWnd(nullptr, false);
        return true;
    }
    if (IsFullScreen()) {
        ShowFullScreen(false, wxFULLSCREEN_ALL);
        return true;
    }
    return false;
}

void CMainFrame::OnFullScreenMenu(wxCommandEvent& /*event*/) {
    if (!LeaveFullScreen()) ShowFullScreen(!IsFullScreen(), wxFULLSCREEN_ALL);
}

void CMainFrame::FoldViews(bool fold, bool updateMenu) {
    for (auto& [id, view] : m_views) view->FoldSidePanel(fold);
    if (updateMenu) CheckItem(ID_FOLD_SIDE_PANEL, fold);
}

void CMainFrame::OnFoldEvent(wxCommandEvent& event) {
    if (!LayoutHasFoldablePanel(m_iCurLayout)) return;
    FoldViews(event.GetInt() != 0, true);
}

void CMainFrame::OnFoldMenu(wxCommandEvent& event) {
    FoldViews(event.GetInt() != 0, false);
    if (m_pMainSizer != nullptr) Layout();
}

void CMainFrame::OnIconize(wxIconizeEvent& event) {
    if (event.IsIconized()) {
        m_bLocalShownBeforeIconize = (m_pPreviewWnd && m_pPreviewWnd->IsShown()) ||
                                     (m_pSessionInfoWnd && m_pSessionInfoWnd->IsShown());
        HideLocalWindows();
        if (m_pConnInfoWnd != nullptr) m_pConnInfoWnd->Show(false);
    } else {
        const auto view = m_views.find(m_iCurLayout);
        if (view != m_views.end()) {
            const wxRect client = GetClientRect();
            view->second->AdjustLayout(client.x, client.y, client.width, client.height);
        }
        if (m_bLocalShownBeforeIconize) ShowLocalWindows(true);
    }
    event.Skip();
}

void CMainFrame::PauseShareCapture() {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "share capture paused for the layout");
    // The engine holds the share's capture while the views move; the resume timer or the
    // layout's own resume lets it go on.
    m_presentation.StartControllerShare();
}

void CMainFrame::OnLayoutCmd(wxCommandEvent& event) {
    const int layout = event.GetId();
    const int value = event.GetInt();
    ConfStateHolder* state = ConfStateHolder::Instance();
    const bool ownShare =
        state->IsAppShareOn() && state->GetAppShareUserId() == m_presentation.GetSelfId();
    bool paused = false;
    if (LayoutHasDataArea(layout) && ownShare) {
        PauseShareCapture();
        paused = true;
        state->m_bLayoutSwitch = true;
    }
    if (m_pDataArea != nullptr) m_pDataArea->ActivateSecondVideo(layout);
    if (layout >= kFirstLayout && layout <= kLastLayout) {
        if (layout != m_iCurLayout && m_bSimulatedFullScreen) {
            // The layout asked for is the one the room takes, not the share's.
            m_bLayoutEndsFullScreen = true;
            ShowFFSAttachWnd(nullptr, false);
            m_bLayoutEndsFullScreen = false;
        }
        bool force = false;
        if (m_nAppBarState != 0) {
            if (LayoutHasDataArea(m_iCurLayout) && !LayoutHasDataArea(layout)) {
                m_nAppBarSubState = 2;
                if (!state->m_bLayoutSwitch) PauseShareCapture();
                ShowAppBar(false);
                EnableItem(ID_FULL_SCREEN, true);
            } else if (!LayoutHasDataArea(m_iCurLayout) && LayoutHasDataArea(layout) &&
                       DataPageKind() == 1) {
                m_nAppBarSubState = 1;
                ShowAppBar(true);
                if (!state->m_bLayoutSwitch)
                    if (IConferenceController* controller =
                            ConfUIModelMediator::Instance()->GetController())
                        controller->ResumeCapture();
                EnableItem(ID_FULL_SCREEN, false);
            }
            force = true;
        }
        SwitchView(layout, force);
    }
    if (m_pDataArea != nullptr) m_pDataArea->UpdateSlideTools();
    if (m_pLayoutMenu != nullptr && m_pLayoutMenu->FindItem(layout) == nullptr)
        UIFrameHelper::ReloadConfLayoutMenu(m_pLayoutMenu, m_pViewSelPopup);

    bool broadcast = true;
    wxMenuItem* item = m_pLayoutMenu != nullptr ? m_pLayoutMenu->FindItem(layout) : nullptr;
    if (item != nullptr && item->IsCheckable() && !item->IsChecked()) {
        state->SetLayoutIndex(layout);
        for (int id = kFirstLayout; id <= kLastLayout; ++id) {
            wxMenuItem* other = m_pLayoutMenu->FindItem(id);
            if (other != nullptr && other->IsCheckable()) other->Check(id == layout);
        }
        const bool local =
            state->GetConfMode() == 3 ? value == kConferenceOrder : !IsLocalUserPresenter();
        if (local) {
            HxLogWrite(kHxLogAction, kSource, __LINE__, "切换到布局:%s",
                       item->GetItemLabelText().utf8_str().data());
            broadcast = false;
        }
    } else if (item != nullptr && value == kConferenceOrder) {
        broadcast = false;
    }
    if (broadcast) {
        AbsCmdArgs args(kBroadcastLayout, layout);
        m_presentation.ExecuteCommand(&args);
        int index = 0;
        for (int key = 1; key <= 15 && index == 0; ++key)
            if (ConfUIModelMediator::Instance()->MapLayout(key) == layout) index = key;
        WritePipe(wxString::Format("%d,%d", kLayoutPipeReply, index));
    }
    if (m_pDataArea != nullptr) m_pDataArea->DeactivateSecondVideo(layout);
    if (paused) {
        auto* timer = new AppShareResumeCaptureTimer(&m_model, true, &m_layoutTimers);
        timer->StartOnce(kAppShareTimerMs);
    }
}

void CMainFrame::SaveViewHitCounts() {
    if (m_pViewSelPopup == nullptr) return;
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    const std::vector<int> counts = m_pViewSelPopup->GetHitCounts();
    for (size_t i = 0; i < counts.size(); ++i) general.SetViewHitFreq(i, counts[i]);
    if (!general.Save())
        HxLogWrite(kHxLogConnection, kSource, __LINE__,
                   "general.ini not saved with the layout counts");
}
