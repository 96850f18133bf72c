#include "settings_event_thread.h"

#include <wx/event.h>

#include "platform/process/named_pulse_event.h"
#include "settings_ids.h"

namespace {

std::atomic<int> g_nWatchStepMs{kSettingsWatchStepMs};

}  // namespace

void SetSettingsWatchStep(int milliseconds) {
    if (milliseconds >= 1) g_nWatchStepMs = milliseconds;
}

CEventThread::CEventThread(wxEvtHandler* dialog, v7::platform::CNamedPulseEvent* event,
                           const std::atomic<bool>* stop)
    : wxThread(wxTHREAD_JOINABLE),
      m_pDialog(dialog),
      m_pEvent(event),
      m_pStop(stop),
      m_nStepMs(g_nWatchStepMs) {}

wxThread::ExitCode CEventThread::Entry() {
    if (m_pEvent == nullptr) return nullptr;
    while (!m_pStop->load() && !TestDestroy()) {
        if (m_pEvent->Wait(m_nStepMs) == v7::platform::PulseWait::kSignalled) {
            wxQueueEvent(m_pDialog, new wxCommandEvent(wxEVT_MENU, kIdSettingsChanged));
        }
    }
    return nullptr;
}
