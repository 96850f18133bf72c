#include "media/device/pulse_connection.h"

namespace {

void SignalLoop(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

struct Deadline {
    pa_threaded_mainloop* loop;
    bool passed = false;
};

void DeadlinePassed(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    auto* deadline = static_cast<Deadline*>(data);
    deadline->passed = true;
    pa_threaded_mainloop_signal(deadline->loop, 0);
}

}  // namespace

std::shared_ptr<CPulseConnection> CPulseConnection::Connect(std::string* error) {
    std::shared_ptr<CPulseConnection> connection(new CPulseConnection());
    connection->m_pLoop = pa_threaded_mainloop_new();
    if (!connection->m_pLoop) return nullptr;
    connection->m_pContext =
        pa_context_new(pa_threaded_mainloop_get_api(connection->m_pLoop), "Pellinord7");
    if (!connection->m_pContext) return nullptr;
    pa_context_set_state_callback(connection->m_pContext, SignalLoop, connection->m_pLoop);
    if (pa_context_connect(connection->m_pContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(connection->m_pLoop) < 0) {
        if (error) *error = pa_strerror(pa_context_errno(connection->m_pContext));
        return nullptr;
    }
    Lock lock(*connection);
    if (!connection->WaitUntil([&] { return connection->IsReady(); }, kConnectLimit)) {
        if (error) *error = pa_strerror(pa_context_errno(connection->m_pContext));
        return nullptr;
    }
    return connection;
}

CPulseConnection::~CPulseConnection() {
    if (m_pLoop) pa_threaded_mainloop_stop(m_pLoop);
    if (m_pContext) {
        pa_context_set_state_callback(m_pContext, nullptr, nullptr);
        pa_context_disconnect(m_pContext);
        pa_context_unref(m_pContext);
    }
    if (m_pLoop) pa_threaded_mainloop_free(m_pLoop);
}

bool CPulseConnection::IsReady() { return pa_context_get_state(m_pContext) == PA_CONTEXT_READY; }

bool CPulseConnection::WaitUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds limit) {
    Deadline deadline{m_pLoop};
    pa_time_event* timer = pa_context_rttime_new(
        m_pContext, pa_rtclock_now() + pa_usec_t(limit.count()) * 1000, DeadlinePassed, &deadline);
    bool ok = false;
    for (;;) {
        if (done()) {
            ok = true;
            break;
        }
        const pa_context_state_t state = pa_context_get_state(m_pContext);
        if (deadline.passed || state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) break;
        pa_threaded_mainloop_wait(m_pLoop);
    }
    if (timer) pa_threaded_mainloop_get_api(m_pLoop)->time_free(timer);
    return ok;
}

bool CPulseConnection::Finish(pa_operation* operation, std::chrono::milliseconds limit) {
    if (!operation) return false;
    pa_operation_set_state_callback(
        operation,
        [](pa_operation*, void* loop) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
        },
        m_pLoop);
    const bool done =
        WaitUntil([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
                  limit) &&
        pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_set_state_callback(operation, nullptr, nullptr);
    if (!done) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}
