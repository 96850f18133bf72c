#pragma once
// One running copy of a program per user: a lock file in the user's runtime
// folder (runtime_folder.h), readable by the user only, that holds the pid of the copy that took
// it. The lock goes with the process, so a copy that crashed leaves nothing
// that keeps the next one out.

#include <string>
#include <sys/types.h>

#include "platform/files/runtime_folder.h"

namespace v7::platform {

class CInstanceLock {
public:
    // Takes the lock "<name>.lock" if it is free. The name is letters, digits,
    // '.', '_' and '-'; any other name takes nothing and reports no other copy.
    explicit CInstanceLock(const std::string& name);
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // True when another copy held the lock when this object was made.
    [[nodiscard]] bool IsAnotherRunning() const { return m_bAnotherRunning; }
    // The pid that the holder wrote, 0 when unknown (or when this process holds it).
    [[nodiscard]] pid_t GetHolderPid() const { return m_holderPid; }
    [[nodiscard]] const std::string& GetPath() const { return m_strPath; }

private:
    std::string m_strPath;
    int m_fd = -1;  // open while this process holds the lock
    bool m_bAnotherRunning = false;
    pid_t m_holderPid = 0;
};

// Ends `pid` when it is another process of this user running the same
// executable as this one (the canonical paths of /proc/<pid>/exe are equal):
// SIGTERM, and SIGKILL when it has not ended within `graceMs`. False when the
// process is not such a copy or does not end.
bool EndOtherCopy(pid_t pid, int graceMs = 3000);

}  // namespace v7::platform
