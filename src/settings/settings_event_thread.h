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

// How long one wait lasts: it bounds how late the watcher sees its stop flag,
// and so how long closing a dialog may take.
inline constexpr int kSettingsWatchStepMs = 1000;

// The wait step of the watchers made from now on: kSettingsWatchStepMs unless
// set (below 1 keeps it). The window tests shorten it, so that each dialog
// they close does not wait out the step.
void SetSettingsWatchStep(int milliseconds);

class CEventThread : public wxThread {
public:
    // Neither the dialog, the event nor the stop flag is owned; the dialog
    // ends and joins the thread before it lets them go.
    CEventThread(wxEvtHandler* dialog, v7::platform::CNamedPulseEvent* event,
                 const std::atomic<bool>* stop);

protected:
    // Waits step after step until the stop flag is seen: a stop lets the
    // current wait end and begins no other.
    ExitCode Entry() override;

private:
    wxEvtHandler* m_pDialog;
    v7::platform::CNamedPulseEvent* m_pEvent;
    const std::atomic<bool>* m_pStop;
    const int m_nStepMs;
};
