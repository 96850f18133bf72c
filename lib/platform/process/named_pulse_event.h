#pragma once
// An event that processes of one user share by name and pulse: a pulse wakes
// every process that waits at that moment and leaves nothing behind for one
// that starts waiting later. The event is a small file in the user's runtime
// folder (mode 0600, in a folder only the user may enter) mapped into every
// process that opens it; it holds a process-shared lock that outlives a holder
// killed while holding it, and a pulse counter on which waiters sleep.
//
// A watcher compares the counter with the one it saw last, so a pulse that
// comes while it is busy between two waits is reported by its next wait,
// while a watcher opened later begins at the count of that moment.

#include <cstdint>
#include <memory>
#include <string>

namespace v7::platform {

enum class PulseWait {
    kSignalled,  // a pulse since the last wait
    kTimeout,
    kFailed,
};

class CNamedPulseEvent {
public:
    // Creates the event or opens the existing one. `name` may carry a
    // namespace prefix ("Global\", "Local\"), which is dropped: the event is
    // the user's in any case. Null when the name is not a plain file name or
    // the runtime folder or file cannot be used (another user's file, a file
    // others may read, a symbolic link).
    static std::unique_ptr<CNamedPulseEvent> Open(const std::string& name);
    // Opens the event only when another opener has made it; creates nothing. Null
    // when it is not there (or for the reasons of Open).
    static std::unique_ptr<CNamedPulseEvent> OpenExisting(const std::string& name);

    ~CNamedPulseEvent();
    CNamedPulseEvent(const CNamedPulseEvent&) = delete;
    CNamedPulseEvent& operator=(const CNamedPulseEvent&) = delete;

    // Releases every waiter of every process.
    void Pulse();
    // Waits at most `timeoutMs` for a pulse this object has not reported yet.
    // One thread waits on an object; Pulse may come from any thread.
    PulseWait Wait(int timeoutMs);

    // Pulses given so far by every process (it wraps at 2^32).
    uint32_t PulseCount() const;

    // The event's file.
    const std::string& Path() const { return m_strPath; }

    // Takes the event's lock and keeps it: the tests end a process that holds it.
    bool HoldLockUntilExit();

    // Where the user's events live: the user's private runtime folder
    // (runtime_folder.h). Empty when there is none.
    static std::string RuntimeFolder();

private:
    struct Shared;
    static std::unique_ptr<CNamedPulseEvent> OpenWith(const std::string& name, bool create);
    CNamedPulseEvent(int fd, Shared* shared, std::string path);
    static bool LayOut(Shared* shared);
    bool Lock();
    void Unlock();

    int m_fd = -1;
    Shared* m_pShared = nullptr;
    std::string m_strPath;
    uint32_t m_nSeen = 0;
};

}  // namespace v7::platform
