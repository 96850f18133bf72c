#pragma once
// The "Connection Status" window: a time-stamped, coloured log of the
// connection steps and one button that cancels the connection or, after a
// failure, closes the window. The frame creates it once and reuses it for
// every connection; the connection thread reports only through posted events.

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conn_thread.h"
#include "popups/flywindow.h"
#include "net/http/proxy_settings.h"

// Posted by the connection thread; the event id is the ConnStatus kind.
wxDECLARE_EVENT(wxEVT_CONN_STATUS, wxCommandEvent);
// The proxy asks for credentials (defined with the frame, which answers it).
wxDECLARE_EVENT(wxEVT_PROXY_AUTH, wxCommandEvent);

// Where the proxy step of a connection asks the system: its proxy settings
// (host, port, bypass list, auto-configuration URL; false when unreadable)
// and the proxies an auto-configuration script gives for a URL.
struct ConnProxySource {
    std::function<bool(std::string& host, int& port, std::string& bypass, std::string& pacUrl)>
        read;
    std::function<std::vector<ProxyListEntry>(const std::string& url)> list;
};

class wxConnInfoWnd : public wxFlyWindow {
public:
    enum { ID_CONN_BUTTON = 17300 };
    // 407 answers one proxy of an auto-configuration script gets before the
    // trial goes on to the next.
    static constexpr int kMaxProxyRounds = 3;

    wxConnInfoWnd();
    ~wxConnInfoWnd() override;

    bool Create(wxWindow* parent);
    bool Show(bool show = true) override;

    // Gathers the connection values and starts the thread. False with the
    // reason in the log when the values are unusable, and false while a
    // connection thread still runs (nothing changes then). ssl names the
    // scheme of the server requests; reconnect (value non-zero) restarts.
    // Before a first connection the system's proxy is looked up (for an
    // auto-configuration script its proxies are tried in turn, on this
    // thread).
    bool StartConnect(bool ssl, int value);
    // Ends the running connection thread and waits for it.
    void StopConnect();
    [[nodiscard]] bool IsConnecting() const { return m_pThread && m_pThread->IsRunning(); }

    // The stop flag: the stream-server step's waits end (the frame sets it
    // when it exits).
    void RequestStop() { m_pFlags->SetStop(true); }
    void ClearStop() { m_pFlags->SetStop(false); }
    [[nodiscard]] bool IsStopRequested() const { return m_pFlags->IsStop(); }
    // Set while the connection waits for the proxy's credentials; the frame
    // clears it once they are stored.
    void SetProxyWait(bool on) { m_pFlags->SetProxyWait(on); }
    [[nodiscard]] bool IsProxyWait() const { return m_pFlags->IsProxyWait(); }
    // Forgets the ended thread (the next StartConnect makes a new one).
    void ClearThread();

    void SetCancelable(bool enable, bool cancel);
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
    // The thread's clock (wxConnThread::SetClock); tests hand in a fake one.
    void SetClock(wxConnThread::NowFn now, wxConnThread::SleepFn sleep);
    void SetProxySource(ConnProxySource source) { m_proxySource = std::move(source); }

    static wxColour ColourOf(int type);

private:
    void OnConnStatus(wxCommandEvent& event);
    void OnProxyAuth(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnCloseWindow() override;
    // The system proxy, and the auto-configuration script's proxies tried in turn.
    void FindProxy(bool ssl);
    bool TryScriptProxies(const std::vector<ProxyListEntry>& entries);

    wxPanel* m_pPanel = nullptr;
    wxTextCtrl* m_pInfo = nullptr;
    wxButton* m_pButton = nullptr;
    bool m_bOverwrite = false;
    long m_nOverwriteFrom = 0;
    int m_nLastOutcome = 0;
    std::chrono::milliseconds m_startDelay{1000};
    wxConnThread::NowFn m_fnNow;
    wxConnThread::SleepFn m_fnSleep;
    ConnProxySource m_proxySource;
    std::shared_ptr<ConnFlags> m_pFlags = std::make_shared<ConnFlags>();
    std::unique_ptr<wxConnThread> m_pThread;
};
