#include "logic/screen_share_timers.h"

#include <wx/app.h>

#include "logic/conf_command_distributor.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/misc_panel_model.h"

// ---- The remote input's flush ------------------------------------------------------------

ScreenSharingWatchTimer::~ScreenSharingWatchTimer() { wxTimer::Stop(); }

bool ScreenSharingWatchTimer::Start(int milliseconds, bool oneShot) {
    const bool started = wxTimer::Start(milliseconds, oneShot);
    if (m_pSender) m_pSender->Clear();
    return started;
}

void ScreenSharingWatchTimer::Stop() {
    wxTimer::Stop();
    if (m_pSender) m_pSender->Clear();
}

void ScreenSharingWatchTimer::Notify() {
    if (m_pSender) m_pSender->Flush();
}

// ---- One-shot timers ------------------------------------------------------------------------

OneShotTimer::OneShotTimer(PendingTimers* pending) : m_pPending(pending) {
    if (m_pPending != nullptr) m_pPending->m_timers.insert(this);
}

OneShotTimer::~OneShotTimer() {
    wxTimer::Stop();
    if (m_pPending != nullptr) m_pPending->m_timers.erase(this);
}

bool OneShotTimer::StartOnce(int milliseconds) {
    return wxTimer::Start(milliseconds, wxTIMER_ONE_SHOT);
}

void OneShotTimer::Notify() {
    wxTimer::Stop();
    // Off the owner's list before the action, which may end the owner.
    if (m_pPending != nullptr) m_pPending->m_timers.erase(this);
    m_pPending = nullptr;
    Fire();
    if (wxTheApp != nullptr)
        wxTheApp->ScheduleForDestruction(this);
    else
        delete this;
}

PendingTimers::~PendingTimers() { CancelAll(); }

void PendingTimers::CancelAll() {
    std::set<OneShotTimer*> timers;
    timers.swap(m_timers);
    for (OneShotTimer* timer : timers) {
        timer->m_pPending = nullptr;
        delete timer;
    }
}

FullScreenViewTimer::FullScreenViewTimer(MiscPanelModel* model,
                                         const ScreenShareStruct& description, int sharerId,
                                         PendingTimers* pending)
    : OneShotTimer(pending), m_pModel(model), m_description(description), m_nSharerId(sharerId) {}

void FullScreenViewTimer::Fire() {
    if (m_pModel != nullptr) m_pModel->StartShareFor(m_description, m_nSharerId);
}

void ExitAppShareTimer::Fire() {
    if (m_nKind == 0) {
        ConfCommandHelper().CommandSlot21();
        return;
    }
    AbsCmdArgs args(10, m_nValue);
    ConfCommandDistributor().ApplyUserVideoParams(&args);
}

void AppShareResumeCaptureTimer::Fire() {
    if (m_pModel == nullptr) return;
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (m_bFlag && state->IsAppShareOn() && state->GetAppShareUserId() == m_pModel->GetSelfId()) {
        ConfCommandDistributor().ChangeAppShareEncodeParams(m_pModel, state->GetViewId());
        if (IConferenceController* controller = ConfUIModelMediator::Instance()->GetController())
            controller->ResumeCapture();
    }
    state->m_bLayoutSwitch = false;
}
