#pragma once
// The watcher of an open settings dialog: waits on the change event in steps
// of a second and posts command event 10143 to the dialog for every pulse.
// It touches no control; the dialog's handler runs on the GUI thread.

#include <wx/thread.h>

#include <atomic>

class wxEvtHandler;

namespace v7::platform {
class CNamedPulseEvent;
}

// How long one wait lasts: it bounds how late the watcher sees its stop flag.
inline constexpr int kSettingsWatchStepMs = 1000;

class CEventThread : public wxThread {
public:
    // Neither the dialog, the event nor the stop flag is owned; the dialog
    // ends and joins the thread before it lets them go.
    CEventThread(wxEvtHandler* dialog, v7::platform::CNamedPulseEvent* event, const std::atomic<bool>* stop)
        : wxThread(wxTHREAD_JOINABLE), m_pDialog(dialog), m_pEvent(event), m_pStop(stop) {}

    // How many waits the watcher has begun; a stop lets the current one end
    // and begins no other.
    int GetWaitCount() const { return m_nWaits.load(); }

protected:
    ExitCode Entry() override;

private:
    wxEvtHandler* m_pDialog;
    v7::platform::CNamedPulseEvent* m_pEvent;
    const std::atomic<bool>* m_pStop;
    std::atomic<int> m_nWaits{0};
};
