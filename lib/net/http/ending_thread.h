#pragma once
// Thread lists of the downloader and the uploader. A thread that says when it
// has ended lets a long-lived list drop the ended ones, so that it does not
// keep their stacks, without waiting for the others.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

struct EndingThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> pEnded;  // set by the thread as its last step
};

// Joins and removes the threads that have ended; the others stay.
inline void JoinEndedThreads(std::vector<EndingThread>& threads) {
    for (auto it = threads.begin(); it != threads.end();) {
        if (*it->pEnded) {
            it->thread.join();
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
}

// Joins every thread of the list that can be joined; the list stays as it is.
inline void JoinAllThreads(std::vector<std::thread>& threads) {
    for (std::thread& thread : threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

inline void JoinAllThreads(std::vector<EndingThread>& threads) {
    for (EndingThread& entry : threads) {
        if (entry.thread.joinable()) {
            entry.thread.join();
        }
    }
}
