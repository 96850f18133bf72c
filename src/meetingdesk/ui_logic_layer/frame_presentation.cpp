#include "ui_logic_layer/frame_presentation.h"

#include <wx/app.h>

#include <algorithm>
#include <random>

#include "iframe_view.h"
#include "ui_logic_layer/conf_state_holder.h"
#include "util/log_engine.h"

namespace {

constexpr char kSource[] = "./ui_logic_layer/frame_presentation";

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

float RandomFloat(float low, float high) {
    float u = 1.0f;
    // A draw near 2^32 rounds to 1.0f as a float; draw again so that high is
    // never reached.
    while (u >= 1.0f) u = static_cast<float>(Generator()()) * (1.0f / 4294967296.0f);
    float result = low + u * (high - low);
    // The product can still round up to high for some ranges.
    return result < high ? result : low;
}

int ReconnectDelaySeconds(int participantCount) {
    if (participantCount <= 50) return 2;
    return 2 + static_cast<int>(static_cast<float>(participantCount / 50) * RandomFloat(0.1f, 1.0f));
}

void DelayStartOprTimer::Notify() {
    // The owner frees this timer: nothing of it may be used after the call.
    m_pOwner->OnDelayedStart(this);
}

FramePresentation::~FramePresentation() { StopPendingTimers(); }

void FramePresentation::Detach(int /*flag*/) {
    StopPendingTimers();
    m_pView = nullptr;
}

bool FramePresentation::StartOprDelayed(int seconds, int value) {
    if (seconds <= 0) return false;
    auto timer = std::make_unique<DelayStartOprTimer>(this, value);
    timer->StartOnce(seconds * 1000);
    m_pendingTimers.push_back(std::move(timer));
    return true;
}

bool FramePresentation::StartOprAfterReconnectDelay(int participantCount, int value) {
    return StartOprDelayed(ReconnectDelaySeconds(participantCount), value);
}

void FramePresentation::StartConnection(int value) {
    if (m_pView) m_pView->StartConnection(value);
}

void FramePresentation::OnDelayedStart(DelayStartOprTimer* timer) {
    auto it = std::find_if(m_pendingTimers.begin(), m_pendingTimers.end(),
                           [timer](const std::unique_ptr<DelayStartOprTimer>& t) { return t.get() == timer; });
    if (it == m_pendingTimers.end()) return;
    int value = timer->GetValue();
    // The timer is inside its own Notify: free it once the toolkit is done with it.
    DelayStartOprTimer* fired = it->release();
    m_pendingTimers.erase(it);
    if (wxTheApp)
        wxTheApp->CallAfter([fired] { delete fired; });
    else
        delete fired;
    StartConnection(value);
}

void FramePresentation::StopPendingTimers() {
    for (auto& timer : m_pendingTimers) timer->Stop();
    m_pendingTimers.clear();
}

void FramePresentation::ShowNotice(const wxString& text) {
    if (m_pView) m_pView->ShowNotice(text);
}

void FramePresentation::ShowConnectStatus(const ChannelConnectionPara& channel) {
    if (m_pView) m_pView->ShowConnectStatus(channel);
}

void FramePresentation::ShowExitMessage(const wxString& text) {
    if (m_pView) m_pView->ShowExitMessage(text);
}

void FramePresentation::ExitQuietly() {
    if (m_pView) m_pView->ExitQuietly();
}

void FramePresentation::ParticipantEnter(int userId, const wxString& text) {
    if (m_pView) m_pView->ParticpantEnterEvent(userId, text);
}

void FramePresentation::ParticipantLeave(int userId, const wxString& text) {
    if (m_pView) m_pView->ParticpantLeaveEvent(userId, text);
}

void FramePresentation::OnEnterConferenceResult(bool ok, const wxString& text) {
    HxLogWrite(3, kSource, 445, "进入会议[%s %s]", ok ? "OK" : "Fail", text.utf8_str().data());
    if (m_pView) m_pView->OnEnterConferenceResult(ok, text);
}

void FramePresentation::OnGainPresenter() {
    HxLogWrite(3, kSource, 519, "%s", "获得主讲人权限");
    if (m_pView) m_pView->OnGainPresenter();
}

void FramePresentation::OnLosePresenter() {
    HxLogWrite(3, kSource, 534, "%s", "丢失主讲人权限");
    if (m_pView) m_pView->OnLosePresenter();
}

void FramePresentation::OnGainHost() {
    HxLogWrite(3, kSource, 591, "%s", "获得主席权限");
    if (m_pView) m_pView->OnGainHost();
}

void FramePresentation::OnLoseHost() {
    HxLogWrite(3, kSource, 598, "%s", "丢失主席权限");
    if (m_pView) m_pView->OnLoseHost();
}

void FramePresentation::RefreshLayout() {
    if (m_pView) m_pView->RefreshLayout();
}

void FramePresentation::UpdateHostControlMenu(int mode) {
    if (!m_pView) return;
    m_pView->UpdateHostControlMenu(mode);
    RefreshLayout();
}

void FramePresentation::SetAudioState(int kind, int value) {
    if (!m_pView) return;
    switch (kind) {
        case 0: m_pView->UpdateSpeakerVolumeEvent(value); break;
        case 1:
            m_pView->UpdateSpeakerMuteEvent(value == 1);
            ConfStateHolder::Instance()->SetSpeakerOn(value == 0);
            break;
        case 2: m_pView->UpdateMicVolumeEvent(value); break;
        default: break;
    }
}
