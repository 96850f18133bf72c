#pragma once
// What the updater dialog shares with its worker threads: the stop flag under
// the state lock, the retry queue under the retry lock, and the lists the
// patch-list thread fills. The dialog owns one; events reach the dialog
// through the sink, which only queues them.

#include <functional>
#include <mutex>
#include <vector>

#include "patch_list.h"

class CUpdaterState : public IPatchListOwner {
public:
    // Queues a patch-list event to the dialog (called on the worker's thread).
    using EventSink = std::function<void(bool success, int number)>;

    explicit CUpdaterState(EventSink sink) : m_fnSink(std::move(sink)) {}

    // Sets the stop flag; the threads see it before their next step.
    void Stop();

    bool IsStopping() override;
    void QueuePatchEvent(bool success, int number) override;
    void QueueFinalPatchEvent(bool success, int number) override;
    PatchListData& GetPatchListData() override { return m_patchList; }

    // Under the state lock: runs `queue` unless the stop flag is set, so that
    // a dialog that has begun to stop gets no final event. True when it ran.
    bool RunUnlessStopping(const std::function<void()>& queue);

    // Rows whose download must be repeated; each row once, in order.
    void QueueRetry(int row);
    std::vector<int> TakeRetries();

private:
    const EventSink m_fnSink;

    std::mutex m_stateMutex;
    bool m_bStopping = false;  // guarded by m_stateMutex

    std::mutex m_retryMutex;
    std::vector<int> m_retryQueue;  // guarded by m_retryMutex

    // Written by the patch-list thread before its final event; read by the
    // dialog only after it.
    PatchListData m_patchList;
};
