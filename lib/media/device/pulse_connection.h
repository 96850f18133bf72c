#pragma once
// One connection to the PulseAudio server on a threaded main loop of its own,
// shared by the back end's streams and the volume control. Every wait on the
// server has a limit; a server that does not answer within it counts as absent.
// Callers hold Lock while they touch the context or a stream.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class CPulseConnection {
public:
    static constexpr std::chrono::milliseconds kConnectLimit{2000};
    static constexpr std::chrono::milliseconds kReplyLimit{2000};

    // A connection to the server of the environment (PULSE_SERVER, else the
    // user's), or null when none answers within the limit. Never starts a server.
    static std::shared_ptr<CPulseConnection> Connect(std::string* error = nullptr);
    ~CPulseConnection();
    CPulseConnection(const CPulseConnection&) = delete;
    CPulseConnection& operator=(const CPulseConnection&) = delete;

    class Lock {
    public:
        explicit Lock(CPulseConnection& c) : m_loop(c.m_pLoop) {
            pa_threaded_mainloop_lock(m_loop);
        }
        ~Lock() { pa_threaded_mainloop_unlock(m_loop); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

    pa_context* Context() { return m_pContext; }
    pa_threaded_mainloop* Loop() { return m_pLoop; }
    // With the lock held: waits until `done` holds, the context fails or the
    // limit passes; true when `done` holds. Callbacks signal the loop.
    bool WaitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = kReplyLimit);
    // With the lock held: runs the operation to its end within the limit.
    bool Finish(pa_operation* operation, std::chrono::milliseconds limit = kReplyLimit);
    bool IsReady();

private:
    CPulseConnection() = default;

    pa_threaded_mainloop* m_pLoop = nullptr;
    pa_context* m_pContext = nullptr;
};
