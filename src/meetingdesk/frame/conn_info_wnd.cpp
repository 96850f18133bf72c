#include "conn_info_wnd.h"

#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "logic/core/conf_config.h"
#include "net/http/get_system_proxy.h"
#include "net/http/http_curl.h"
#include "opr/opr_core.h"
#include "popups/session_info_wnd.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "popups/log_engine.h"

#include <gtk/gtk.h>

wxDEFINE_EVENT(wxEVT_CONN_STATUS, wxCommandEvent);

namespace {
constexpr char kSource[] = "./conninfownd";
}

wxConnInfoWnd::wxConnInfoWnd() {
    m_proxySource.read = [](std::string& host, int& port, std::string& bypass,
                            std::string& pacUrl) {
        return CGetSystemProxy().GetProxy(host, port, bypass, pacUrl);
    };
    m_proxySource.list = [](const std::string& url) { return HttpCurl().GetProxyListForUrl(url); };
}

wxConnInfoWnd::~wxConnInfoWnd() {
    // The thread posts to this window: it ends before the window does.
    StopConnect();
}

bool wxConnInfoWnd::Create(wxWindow* parent) {
    if (!wxFlyWindow::Create(
            parent, wxID_ANY, _("Connection Status"), wxDefaultPosition, wxDefaultSize,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW,
            "wxConnInfoWnd"))
        return false;
    m_pPanel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_pInfo = new wxTextCtrl(m_pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(400, 240),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    sizer->Add(m_pInfo, 1, wxEXPAND | wxALL, 6);
    m_pButton = new wxButton(m_pPanel, ID_CONN_BUTTON, _("Cancel"));
    m_pButton->Disable();
    sizer->Add(m_pButton, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    m_pPanel->SetSizer(sizer);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(m_pPanel, 1, wxEXPAND);
    SetSizerAndFit(outer);
    Bind(wxEVT_CONN_STATUS, &wxConnInfoWnd::OnConnStatus, this);
    Bind(wxEVT_PROXY_AUTH, &wxConnInfoWnd::OnProxyAuth, this);
    m_pButton->Bind(wxEVT_BUTTON, &wxConnInfoWnd::OnButton, this);
    return true;
}

bool wxConnInfoWnd::Show(bool show) {
    if (show) CentreOnScreen();
    // The frame waits behind it, disabled. The frame is mapped, maximised
    // and raised after this window at the start, before the window manager
    // knows this one's owner: only kept above the others is it seen.
    if (auto* widget = static_cast<GtkWidget*>(GetHandle()))
        gtk_window_set_keep_above(GTK_WINDOW(widget), show);
    const bool changed = wxFlyWindow::Show(show);
    // While it is shown the frame waits behind it.
    if (wxWindow* parent = GetParent()) parent->Enable(!show);
    return changed;
}

wxColour wxConnInfoWnd::ColourOf(int type) {
    switch (type) {
        case 1:
            return wxColour(0, 128, 0);
        case 2:
            return wxColour(128, 128, 0);
        case 3:
        case 4:
            return wxColour(255, 0, 0);
        default:
            return wxColour(0, 0, 0);
    }
}

void wxConnInfoWnd::SetClock(wxConnThread::NowFn now, wxConnThread::SleepFn sleep) {
    m_fnNow = std::move(now);
    m_fnSleep = std::move(sleep);
}

void wxConnInfoWnd::FindProxy(bool ssl) {
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    if (general.GetProxyUseType() != 1 || !m_proxySource.read) return;
    std::string host;
    int port = 0;
    std::string bypass;
    std::string pacUrl;
    if (!m_proxySource.read(host, port, bypass, pacUrl)) return;
    if (!host.empty() && port != 0) {
        // For this run only; general.ini keeps what the user chose.
        general.SetRunProxy(wxString::FromUTF8(host), port);
        return;
    }
    if (pacUrl.empty() || !m_proxySource.list) return;
    const wxString server = meetingdesk::ConfigHolder::Instance()->GetSession().GetServer();
    const std::string url = (ssl ? "https://" : "http://") + server.utf8_string();
    const std::vector<ProxyListEntry> entries = m_proxySource.list(url);
    if (entries.empty()) return;
    general.SetProxyUseType(2);
    TryScriptProxies(entries);
    general.SetProxyUseType(1);
}

bool wxConnInfoWnd::TryScriptProxies(const std::vector<ProxyListEntry>& entries) {
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    // What the user chose; the frame saves general.ini when it stores the
    // credentials, and the trial's own values are not the user's.
    const wxString chosenServer = general.GetProxyServer();
    const int chosenPort = general.GetProxyPort();
    for (const ProxyListEntry& entry : entries) {
        if (entry.type != 2) continue;  // HTTP proxies only
        general.SetRunProxy(wxString::FromUTF8(entry.host), entry.port);
        meetingdesk::COPRCore core;
        for (int round = 0;; ++round) {
            int status = 0;
            if (core.DoOpr(status, false)) return true;
            if (status != 407 || round >= kMaxProxyRounds) break;
            // The frame asks for the credentials at once; a cancelled dialog
            // leaves the flag set and ends this proxy's trial.
            SetProxyWait(true);
            general.SetProxyUseType(1);
            general.SetProxyServer(chosenServer);
            general.SetProxyPort(chosenPort);
            wxCommandEvent ask(wxEVT_PROXY_AUTH);
            ask.SetEventObject(this);
            GetEventHandler()->ProcessEvent(ask);
            general.SetProxyUseType(2);
            general.SetRunProxy(wxString::FromUTF8(entry.host), entry.port);
            if (IsProxyWait()) {
                SetProxyWait(false);
                break;
            }
        }
    }
    return false;
}

bool wxConnInfoWnd::StartConnect(bool ssl, int value) {
    const bool reconnect = value != 0;
    if (IsConnecting()) return false;
    if (reconnect)
        Clear();
    else
        FindProxy(ssl);
    ConnectionSettings settings;
    wxString error;
    if (!ReadConnectionSettings(&settings, &error)) {
        HxLogWriteText(kHxLogFailure, kSource, __LINE__, error);
        AddLog(error, 4);
        AddLog(_("Invalid connection parameters. Connection abort."), 4);
        SetCancelable(true, false);
        return false;
    }
    settings.ssl = ssl;
    const bool startAsHost = settings.startMode == 1;
    ConfStateHolder* state = ConfStateHolder::Instance();
    const bool silent = state->IsSilentRestart();
    state->SetConfMode(settings.confMode);
    if (!m_pThread) {
        // Posted from the thread; the window owns the thread and outlives it.
        m_pThread = std::make_unique<wxConnThread>(
            [this](const ConnStatus& status) {
                if (status.kind == ConnStatus::kProxyAuth) {
                    wxQueueEvent(this, new wxCommandEvent(wxEVT_PROXY_AUTH));
                    return;
                }
                auto* event = new wxCommandEvent(wxEVT_CONN_STATUS, status.kind);
                event->SetInt(status.value);
                event->SetExtraLong(status.kind == ConnStatus::kLog ? status.number : status.extra);
                event->SetString(wxString::FromUTF8(status.text));
                wxQueueEvent(this, event);
            },
            m_pFlags);
    }
    m_pThread->SetStartDelay(m_startDelay);
    m_pThread->SetClock(m_fnNow, m_fnSleep);
    // The controller is read here, on the GUI thread, and handed over.
    if (!m_pThread->Start(settings, startAsHost, reconnect, silent,
                          ConfUIModelMediator::Instance()->GetController())) {
        SetCancelable(true, false);
        return false;
    }
    return true;
}

void wxConnInfoWnd::StopConnect() {
    if (!m_pThread) return;
    m_pThread->RequestEnd();
    m_pThread->Join();
}

void wxConnInfoWnd::ClearThread() {
    if (m_pThread && !m_pThread->IsRunning()) {
        m_pThread->Join();
        m_pThread.reset();
    }
}

void wxConnInfoWnd::OnProxyAuth(wxCommandEvent& event) {
    // A top-level window: the event goes on to the frame by hand.
    if (wxWindow* parent = GetParent()) {
        event.SetEventObject(this);
        parent->GetEventHandler()->ProcessEvent(event);
    }
}

void wxConnInfoWnd::SetCancelable(bool enable, bool cancel) {
    if (!m_pButton) return;
    m_pButton->Enable(enable);
    m_pButton->SetLabel(cancel ? _("Cancel") : _("Close"));
    m_pPanel->Layout();
}

void wxConnInfoWnd::AddLog(const wxString& text, int type) {
    if (text.empty() || !m_pInfo) return;
    if (m_bOverwrite) m_pInfo->Remove(m_nOverwriteFrom, m_pInfo->GetLastPosition());
    if (IsShown()) {
        m_pInfo->SetDefaultStyle(wxTextAttr(wxColour(0, 0, 255)));
        m_pInfo->AppendText("[" + wxDateTime::Now().Format("%X") + "] ");
        m_pInfo->SetDefaultStyle(wxTextAttr(ColourOf(type)));
        m_pInfo->AppendText(text + "\n");
        m_pInfo->ShowPosition(m_pInfo->GetLastPosition());
        // Painted now: a connection's lines come in one burst, and the work
        // of the entry that follows keeps the event loop from drawing until
        // the entry hides the window; the box would stay empty.
        m_pInfo->Update();
    }
    SessionInfoAddLine(text, type);
}

void wxConnInfoWnd::Clear() {
    if (m_pInfo) m_pInfo->Clear();
    m_bOverwrite = false;
    m_nOverwriteFrom = 0;
}

void wxConnInfoWnd::OnConnStatus(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ConnStatus::kButtons:
            SetCancelable(event.GetInt() != 0, event.GetExtraLong() != 0);
            break;
        case ConnStatus::kLog: {
            wxString text = wxGetTranslation(event.GetString());
            // The thread's keys with a number are filled here, after translation.
            if (text.Find(wxT("%d")) != wxNOT_FOUND)
                text.Replace(wxT("%d"), wxString::Format(wxT("%ld"), event.GetExtraLong()));
            AddLog(text, event.GetInt());
            break;
        }
        case ConnStatus::kOverwriteMark:
            m_bOverwrite = event.GetInt() != 0;
            if (m_bOverwrite) m_nOverwriteFrom = m_pInfo->GetLastPosition();
            break;
        case ConnStatus::kClear:
            Clear();
            break;
        case ConnStatus::kStartModeCleared:
            meetingdesk::ConfigHolder::Instance()->GetSession().SetStartMode(0);
            break;
        case ConnStatus::kFinished:
            m_nLastOutcome = event.GetInt();
            break;
        default:
            break;
    }
}

void wxConnInfoWnd::OnButton(wxCommandEvent& /*event*/) {
    // The frame decides: it logs the cancel and ends the client.
    wxCommandEvent forward(wxEVT_BUTTON, ID_CONN_BUTTON);
    forward.SetEventObject(this);
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(forward);
}

void wxConnInfoWnd::OnCloseWindow() {
    wxCommandEvent click;
    OnButton(click);
}
