/*
 * Runs posted tasks on a fixed set of threads, each with its own queue, under one mutex that
 * guards the queues, the counters and the stop flag. Post fills a queue and wakes the workers; Run
 * takes tasks from its own queue and executes them with the mutex released, so that tasks may post
 * in turn.
 */
#include "conference_engine/engine_threads.h"

#include <pthread.h>

#include <algorithm>

namespace conference_engine {

EngineThreads::EngineThreads(int threadCount) {
    const int count = std::max(2, threadCount);
    for (int i = 0; i < count; ++i) m_workers.push_back(std::make_unique<Worker>());
    for (auto& worker : m_workers)
        worker->thread = std::thread([this, w = worker.get()] { Run(w); });
}

EngineThreads::~EngineThreads() { Stop(); }

void EngineThreads::Post(uint32_t lane, Task task) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) return;
        // With 4 workers, lanes 1 and 5 both map to worker 1 and share its queue.
        m_workers[lane % m_workers.size()]->queue.push_back(std::move(task));
    }
    // The workers wait on one condition, so waking a single one could pick a worker with an empty
    // queue and leave the task lying.
    m_wake.notify_all();
}

bool EngineThreads::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] {
        if (m_running != 0) return false;
        for (const auto& worker : m_workers)
            if (!worker->queue.empty()) return false;
        return true;
    });
}

void EngineThreads::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (auto& worker : m_workers) worker->queue.clear();
    }
    m_wake.notify_all();
    // Joined without the mutex, which Run needs in order to leave its loop. A second Stop finds
    // nothing joinable.
    for (auto& worker : m_workers)
        if (worker->thread.joinable()) worker->thread.join();
    m_idle.notify_all();
}

bool EngineThreads::IsEngineThread() const {
    const auto self = std::this_thread::get_id();
    return std::any_of(m_workers.begin(), m_workers.end(),
                       [self](const auto& worker) { return worker->thread.get_id() == self; });
}

std::vector<uint64_t> EngineThreads::TasksRunPerThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint64_t> counts;
    for (const auto& worker : m_workers) counts.push_back(worker->ran);
    return counts;
}

void NameEngineThread(const char* name) { pthread_setname_np(pthread_self(), name); }

void EngineThreads::Run(Worker* worker) {
    NameEngineThread("engine-room");
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !worker->queue.empty(); });
        if (m_stopping) break;
        Task task = std::move(worker->queue.front());
        worker->queue.pop_front();
        // Counted before the mutex is released, so WaitIdle never sees an empty queue and no
        // running task while this one is about to start.
        ++m_running;
        lock.unlock();
        task();
        // The task owns the payloads its callback saw: they go now, as the
        // callback has returned.
        task = nullptr;
        lock.lock();
        --m_running;
        ++worker->ran;
        m_idle.notify_all();
    }
}

}  // namespace conference_engine
