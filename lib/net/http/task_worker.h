#pragma once
// A list of threads started for one owner. Each posted routine runs on a new
// thread of its own and the thread ends when the routine returns; Stop (and
// the destructor) waits for every thread of the list, so an owner that asks
// its routines to finish and then stops its worker knows none is left. The
// routines must look at their owner's stop flag themselves: Stop only waits.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/http/ending_thread.h"

class TaskWorker {
public:
    TaskWorker() = default;
    ~TaskWorker();
    TaskWorker(const TaskWorker&) = delete;
    TaskWorker& operator=(const TaskWorker&) = delete;

    // Waits for every thread started through the worker. Posts made while or
    // after it waits start no thread.
    void Stop();
    // Threads started and not yet joined (ended ones are joined on the next post).
    [[nodiscard]] size_t ThreadCount() const;
    // Waits until a task has been posted since the last call, or `ms` passed;
    // true when one was.
    bool WaitPosted(int ms);

private:
    friend bool PostWorkerTask(TaskWorker& worker, std::function<void(void*)> routine,
                               void* argument);

    mutable std::mutex m_lock;
    std::condition_variable m_event;
    bool m_bPosted = false;               // m_lock
    bool m_bStopped = false;              // m_lock
    std::vector<EndingThread> m_threads;  // m_lock
};

// Starts a new thread that runs routine(argument), adds it to the worker's
// list and sets the worker's event. False when the worker is stopped or the
// thread cannot be started.
bool PostWorkerTask(TaskWorker& worker, std::function<void(void*)> routine, void* argument);
