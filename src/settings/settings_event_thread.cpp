#include "settings_event_thread.h"

#include <wx/event.h>

#include "platform/named_pulse_event.h"
#include "settings_ids.h"

wxThread::ExitCode CEventThread::Entry() {
    if (m_pEvent == nullptr) return nullptr;
    while (!m_pStop->load() && !TestDestroy()) {
        ++m_nWaits;
        if (m_pEvent->Wait(kSettingsWatchStepMs) == v7::platform::PulseWait::kSignalled) {
            wxQueueEvent(m_pDialog, new wxCommandEvent(wxEVT_MENU, kIdSettingsChanged));
        }
    }
    return nullptr;
}
