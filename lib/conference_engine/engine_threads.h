#pragma once
// The engine's own threads. Work is posted to a lane; a lane always runs on
// the same thread, so the work of one lane (one participant) runs in the
// order it was posted, while different lanes run side by side. Nothing runs
// on the thread that posts.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace conference_engine {

class EngineThreads {
public:
    using Task = std::function<void()>;

    explicit EngineThreads(int threadCount);
    ~EngineThreads();
    EngineThreads(const EngineThreads&) = delete;
    EngineThreads& operator=(const EngineThreads&) = delete;

    // Queues the task on the lane's thread. After Stop nothing is queued.
    void Post(uint32_t lane, Task task);

    // Waits until every queue is empty and no task runs; false on time-out.
    // Must not be called from an engine thread.
    bool WaitIdle(std::chrono::milliseconds timeout);

    // Drops what is still queued, lets running tasks end and joins the threads.
    void Stop();

    bool IsEngineThread() const;
    int ThreadCount() const { return static_cast<int>(m_workers.size()); }
    // Which thread ran each task, counted per thread (for tests of the spread).
    std::vector<uint64_t> TasksRunPerThread() const;

private:
    struct Worker {
        std::deque<Task> queue;  // guarded by m_mutex
        uint64_t ran = 0;        // guarded by m_mutex
        std::thread thread;
    };
    void Run(Worker* worker);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // a task was queued, or stopping
    std::condition_variable m_idle;  // a task ended
    std::vector<std::unique_ptr<Worker>> m_workers;
    int m_running = 0;        // tasks running now; guarded by m_mutex
    bool m_stopping = false;  // guarded by m_mutex
};

// Names the calling thread (at most 15 characters), so that a look at the
// process's threads (top -H, /proc) tells the engine's work from the client's.
void NameEngineThread(const char* name);

}  // namespace conference_engine
