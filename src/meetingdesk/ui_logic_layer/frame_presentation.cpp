#include "ui_logic_layer/frame_presentation.h"

#include <wx/app.h>

#include <algorithm>
#include <random>

#include "iframe_view.h"

namespace {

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
