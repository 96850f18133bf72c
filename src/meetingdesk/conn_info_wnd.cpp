/*
 * Runs the connection attempts and shows their progress. StartConnect reads the settings on the
 * GUI thread, creates the worker on first use and starts it. The worker's reports return as queued
 * wxEVT_CONN_STATUS events, which OnConnStatus turns into log lines, button states and the last
 * outcome. The button and OnCloseWindow share one path, which passes the click to the parent and
 * ends nothing itself. Create must come before the first report, as it makes the controls and
 * binds the handler.
 */
#include "conn_info_wnd.h"

#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "core/conf_config.h"
#include "session_info_wnd.h"
#include "ui_logic_layer/conf_state_holder.h"
#include "util/log_engine.h"

wxDEFINE_EVENT(wxEVT_CONN_STATUS, wxCommandEvent);

namespace {
constexpr char kSource[] = "./conninfownd";
}

wxConnInfoWnd::~wxConnInfoWnd() {
    // The thread posts to this window: it ends before the window does.
    StopConnect();
}

bool wxConnInfoWnd::Create(wxWindow* parent) {
    if (!wxFlyWindow::Create(parent, wxID_ANY, _("Connection Status"), wxDefaultPosition, wxDefaultSize,
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW,
                             "wxConnInfoWnd"))
        return false;
    m_pPanel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_pInfo = new wxTextCtrl(m_pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(400, 240),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    sizer->Add(m_pInfo, 1, wxEXPAND | wxALL, 6);
    m_pButton = new wxButton(m_pPanel, ID_CONN_BUTTON, _("Cancel"));
    // Stays disabled until SetCancelable is called, by a report of the thread or by a failed
    // start.
    m_pButton->Disable();
    sizer->Add(m_pButton, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    m_pPanel->SetSizer(sizer);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(m_pPanel, 1, wxEXPAND);
    SetSizerAndFit(outer);
    Bind(wxEVT_CONN_STATUS, &wxConnInfoWnd::OnConnStatus, this);
    m_pButton->Bind(wxEVT_BUTTON, &wxConnInfoWnd::OnButton, this);
    return true;
}

bool wxConnInfoWnd::Show(bool show) {
    if (show) CentreOnScreen();
    const bool changed = wxFlyWindow::Show(show);
    // While it is shown the frame waits behind it.
    if (wxWindow* parent = GetParent()) parent->Enable(!show);
    return changed;
}

// The thread logs its steps with type 0, which gives black, and its failures with type 4, which
// gives red.
wxColour wxConnInfoWnd::ColourOf(int type) {
    switch (type) {
        case 1: return wxColour(0, 128, 0);
        case 2: return wxColour(128, 128, 0);
        case 3:
        case 4: return wxColour(255, 0, 0);
        default: return wxColour(0, 0, 0);
    }
}

bool wxConnInfoWnd::StartConnect(bool ssl, int value) {
    const bool reconnect = value != 0;
    // Tested before Clear, so a refused call leaves the log of the running connection as it is.
    if (IsConnecting()) return false;
    if (reconnect) Clear();
    ConnectionSettings settings;
    wxString error;
    if (!ReadConnectionSettings(&settings, &error)) {
        HxLogWriteText(4, kSource, __LINE__, error);
        AddLog(error, 4);
        AddLog(_("Invalid connection parameters. Connection abort."), 4);
        SetCancelable(true, false);
        return false;
    }
    settings.ssl = ssl;
    const bool startAsHost = settings.startMode == 1;
    const bool silent = ConfStateHolder::Instance()->IsSilentRestart();
    // The object is kept for later connections; its Start collects the previous run.
    if (!m_pThread) {
        // Posted from the thread; the window owns the thread and outlives it.
        m_pThread = std::make_unique<wxConnThread>([this](const ConnStatus& status) {
            // This runs on the connection thread, so it touches no control. wxQueueEvent may be
            // called from another thread and takes ownership of the event.
            auto* event = new wxCommandEvent(wxEVT_CONN_STATUS, status.kind);
            event->SetInt(status.value);
            event->SetExtraLong(status.extra);
            event->SetString(wxString::FromUTF8(status.text));
            wxQueueEvent(this, event);
        });
    }
    // Must precede Start, because the new thread reads the delay as its first step.
    m_pThread->SetStartDelay(m_startDelay);
    if (!m_pThread->Start(settings, startAsHost, reconnect, silent)) {
        SetCancelable(true, false);
        return false;
    }
    return true;
}

// Blocks the GUI thread until the run ends. The thread's reports are only queued and never wait
// for the GUI, so they cannot hold up the join. The thread object remains and can be started
// again.
void wxConnInfoWnd::StopConnect() {
    if (!m_pThread) return;
    m_pThread->RequestStop();
    m_pThread->Join();
}

void wxConnInfoWnd::SetCancelable(bool enable, bool cancel) {
    if (!m_pButton) return;
    m_pButton->Enable(enable);
    m_pButton->SetLabel(cancel ? _("Cancel") : _("Close"));
    // The two labels differ in width, so the button has to be placed anew.
    m_pPanel->Layout();
}

void wxConnInfoWnd::AddLog(const wxString& text, int type) {
    if (text.empty() || !m_pInfo) return;
    // While the mark is set, each new line replaces what follows it. With the mark at 120 and a
    // line ending at 150, the next call removes 120 to 150 and appends there.
    if (m_bOverwrite) m_pInfo->Remove(m_nOverwriteFrom, m_pInfo->GetLastPosition());
    if (IsShown()) {
        m_pInfo->SetDefaultStyle(wxTextAttr(wxColour(0, 0, 255)));
        m_pInfo->AppendText("[" + wxDateTime::Now().Format("%X") + "] ");
        m_pInfo->SetDefaultStyle(wxTextAttr(ColourOf(type)));
        m_pInfo->AppendText(text + "\n");
        m_pInfo->ShowPosition(m_pInfo->GetLastPosition());
    }
    SessionInfoAddLine(text, type);
}

void wxConnInfoWnd::Clear() {
    if (m_pInfo) m_pInfo->Clear();
    // The mark is a position in the text just removed, so it must not outlive it.
    m_bOverwrite = false;
    m_nOverwriteFrom = 0;
}

void wxConnInfoWnd::OnConnStatus(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ConnStatus::kButtons: SetCancelable(event.GetInt() != 0, event.GetExtraLong() != 0); break;
        case ConnStatus::kLog: AddLog(wxGetTranslation(event.GetString()), event.GetInt()); break;
        case ConnStatus::kOverwriteMark:
            m_bOverwrite = event.GetInt() != 0;
            if (m_bOverwrite) m_nOverwriteFrom = m_pInfo->GetLastPosition();
            break;
        case ConnStatus::kClear: Clear(); break;
        case ConnStatus::kFinished: m_nLastOutcome = event.GetInt(); break;
        default: break;
    }
}

void wxConnInfoWnd::OnButton(wxCommandEvent& /*event*/) {
    // The frame decides: it logs the cancel and ends the client.
    wxCommandEvent forward(wxEVT_BUTTON, ID_CONN_BUTTON);
    forward.SetEventObject(this);
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(forward);
}

void wxConnInfoWnd::OnCloseWindow() {
    // OnButton ignores its argument, so an empty event will do.
    wxCommandEvent click;
    OnButton(click);
}
