/*
 * Runs one request on a thread of its own and hands the result to a window as a queued event. The
 * two threads meet in LoginResultTarget, whose mutex keeps Post and Detach apart: a result is
 * either queued before Cancel returns or dropped. A worker serves a single Run, since its stop
 * flag is never cleared.
 */
#include "frame/dialogs/login_request_worker.h"

#include <wx/intl.h>

#include <system_error>
#include <utility>

void LoginResultTarget::Post(wxEventType type, int code, const wxString& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pHandler == nullptr) return;
    auto* event = new wxCommandEvent(type);
    event->SetInt(code);
    // Building the string anew from its characters gives the event text of its own before it
    // crosses to the other thread.
    event->SetString(wxString(text.wc_str()));
    wxQueueEvent(m_pHandler, event);
}

void LoginResultTarget::Detach() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pHandler = nullptr;
}

LoginRequestWorker::LoginRequestWorker(wxEvtHandler* owner)
    : m_pTarget(std::make_shared<LoginResultTarget>(owner)) {}

LoginRequestWorker::~LoginRequestWorker() {
    Cancel();
    if (m_thread.joinable()) m_thread.join();
}

bool LoginRequestWorker::Run(wxEventType type, Request request) {
    // m_thread stays joinable after the request has ended, so a second Run is refused even then.
    if (m_thread.joinable() || !request) return false;
    // Set before the thread starts; set later, it could overwrite the false of a quick request.
    m_bRunning = true;
    try {
        m_thread = std::thread([this, type, request = std::move(request)] {
            if (!m_bCancel.load()) {
                if (const std::optional<LoginRequestResult> result = request())
                    m_pTarget->Post(type, result->code, result->text);
            }
            m_bRunning = false;
        });
    } catch (const std::system_error&) {
        m_bRunning = false;
        return false;
    }
    return true;
}

void LoginRequestWorker::Cancel() {
    m_bCancel = true;
    m_pTarget->Detach();
}

LoginRequestResult LoginFamilyResult(bool ok, int status, const std::string& error,
                                     const std::string& body,
                                     int (*outcome)(const std::string& body, wxString* text)) {
    LoginRequestResult result;
    if (status == 407) {
        result.code = 0;
        result.text = _("Proxy authentication required.");
    } else if (!ok) {
        result.text = error.empty() ? _("Login failed.") : wxString::FromUTF8(error);
    } else {
        result.code = outcome(body, &result.text);
    }
    return result;
}
