#pragma once
// The "Connection Status" window: a time-stamped, coloured log of the
// connection steps and one button that cancels the connection or, after a
// failure, closes the window. The frame creates it once and reuses it for
// every connection; the connection thread reports only through posted events.

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <memory>

#include "conn_thread.h"
#include "flywindow.h"

// Posted by the connection thread; the event id is the ConnStatus kind.
wxDECLARE_EVENT(wxEVT_CONN_STATUS, wxCommandEvent);

class wxConnInfoWnd : public wxFlyWindow {
public:
    enum { ID_CONN_BUTTON = 17300 };

    wxConnInfoWnd() = default;
    ~wxConnInfoWnd() override;

    bool Create(wxWindow* parent);
    bool Show(bool show = true) override;

    // Gathers the connection values and starts the thread. False with the
    // reason in the log when the values are unusable, and false while a
    // connection thread still runs (nothing changes then). ssl names the
    // scheme of the server requests; reconnect (value non-zero) restarts.
    bool StartConnect(bool ssl, int value);
    // Ends the running connection thread and waits for it.
    void StopConnect();
    [[nodiscard]] bool IsConnecting() const { return m_pThread && m_pThread->IsRunning(); }

    void SetCancelable(bool enable, bool cancel);
    // The answer the waiting connection step gets (0 lets it go on, after
    // the proxy's credentials were given); -1 before any.
    void SetResult(int result) { m_nResult = result; }
    [[nodiscard]] int GetResult() const { return m_nResult; }
    // Adds one line (nothing for an empty text); shown only while the window
    // is; every text also goes to the session log window.
    void AddLog(const wxString& text, int type);
    void Clear();

    [[nodiscard]] wxTextCtrl* GetLogControl() const { return m_pInfo; }
    [[nodiscard]] wxButton* GetButton() const { return m_pButton; }
    [[nodiscard]] wxConnThread* GetThread() const { return m_pThread.get(); }
    // The outcome of the last run that ended (wxConnThread::Outcome).
    [[nodiscard]] int GetLastOutcome() const { return m_nLastOutcome; }
    // The thread's pause before its first step; tests shorten it.
    void SetStartDelay(std::chrono::milliseconds delay) { m_startDelay = delay; }

    static wxColour ColourOf(int type);

private:
    void OnConnStatus(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnCloseWindow() override;

    wxPanel* m_pPanel = nullptr;
    wxTextCtrl* m_pInfo = nullptr;
    wxButton* m_pButton = nullptr;
    bool m_bOverwrite = false;
    long m_nOverwriteFrom = 0;
    int m_nLastOutcome = 0;
    int m_nResult = -1;
    std::chrono::milliseconds m_startDelay{1000};
    std::unique_ptr<wxConnThread> m_pThread;
};
