#pragma once
// The worker thread of a login-family dialog: one request on a thread of its
// own, a stop flag the request asks about, and its one result posted back to
// the dialog as a command event (integer: the outcome, string: its text).
// The dialog cancels the worker when it closes; from then on nothing is
// posted, and the request ends within about a second.

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Where a worker's one result goes; Detach (on the GUI thread, before the
// target goes) makes every later post a no-op.
class LoginResultTarget {
public:
    explicit LoginResultTarget(wxEvtHandler* handler) : m_pHandler(handler) {}
    void Post(wxEventType type, int code, const wxString& text);
    void Detach();

private:
    std::mutex m_mutex;
    wxEvtHandler* m_pHandler;
};

struct LoginRequestResult {
    int code = 1;
    wxString text;
};

// What a request of the login family gave: 0 when the proxy wants credentials
// (status 407), 1 with the error text when it failed, else what `outcome` reads
// from the reply's body.
LoginRequestResult LoginFamilyResult(bool ok, int status, const std::string& error,
                                     const std::string& body,
                                     int (*outcome)(const std::string& body, wxString* text));

class LoginRequestWorker {
public:
    // Nothing without a request; nothing without a result (the request was cancelled).
    using Request = std::function<std::optional<LoginRequestResult>()>;

    explicit LoginRequestWorker(wxEvtHandler* owner);
    ~LoginRequestWorker();  // cancels and joins
    LoginRequestWorker(const LoginRequestWorker&) = delete;
    LoginRequestWorker& operator=(const LoginRequestWorker&) = delete;

    // Starts the one request; its result is posted to the owner as `type`.
    // False when it could not start or has started already.
    bool Run(wxEventType type, Request request);
    void Cancel();
    [[nodiscard]] bool IsCancelled() const { return m_bCancel.load(); }
    [[nodiscard]] bool IsRunning() const { return m_bRunning.load(); }

private:
    std::shared_ptr<LoginResultTarget> m_pTarget;
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bRunning{false};
    std::thread m_thread;
};
