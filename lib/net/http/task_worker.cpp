#include "net/http/task_worker.h"

#include <chrono>
#include <memory>
#include <system_error>

#include "platform/core/log.h"

TaskWorker::~TaskWorker() { Stop(); }

void TaskWorker::Stop() {
    std::vector<EndingThread> threads;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopped = true;
        threads.swap(m_threads);
    }
    // Joined outside the lock: a routine may still post (and be refused).
    JoinAllThreads(threads);
}

size_t TaskWorker::ThreadCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_threads.size();
}

bool TaskWorker::WaitPosted(int ms) {
    std::unique_lock<std::mutex> guard(m_lock);
    const bool posted =
        m_event.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_bPosted; });
    m_bPosted = false;
    return posted;
}

bool PostWorkerTask(TaskWorker& worker, std::function<void(void*)> routine, void* argument) {
    if (!routine) return false;
    std::lock_guard<std::mutex> guard(worker.m_lock);
    if (worker.m_bStopped) return false;
    JoinEndedThreads(worker.m_threads);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread thread([routine = std::move(routine), argument, ended] {
            routine(argument);
            *ended = true;
        });
        worker.m_threads.push_back(EndingThread{std::move(thread), ended});
    } catch (const std::system_error& e) {
        V7_LOG_ERROR("http", "no thread for a task: %s", e.what());
        return false;
    }
    worker.m_bPosted = true;
    worker.m_event.notify_all();
    return true;
}
