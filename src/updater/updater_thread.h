#pragma once
// The base of the updater dialog's worker threads: started once, joined by
// whoever owns it (the dialog, in its destructor), never detached.

#include <thread>

class CUpdaterThread {
public:
    CUpdaterThread() = default;
    virtual ~CUpdaterThread() { Join(); }
    CUpdaterThread(const CUpdaterThread&) = delete;
    CUpdaterThread& operator=(const CUpdaterThread&) = delete;

    // Starts Entry on a thread of its own; false when it cannot be created or
    // was started before.
    [[nodiscard]] bool Start();
    // Waits for Entry to end; nothing happens when it never started.
    void Join();

protected:
    // Runs once on the thread. A derived class calls Join in its own
    // destructor, before its members go.
    virtual void Entry() = 0;

private:
    std::thread m_thread;
};
