#pragma once
// The running processes of this machine as the updater needs them: a
// snapshot of process ids with the path of each one's executable, and ending
// a process politely first (SIGTERM), by force (SIGKILL) after a time-out.

#include <sys/types.h>

#include <string>
#include <vector>

namespace v7::platform {

struct ProcessEntry {
    pid_t nPid = 0;
    std::string strExecutable;  // the target of /proc/<pid>/exe; empty when it cannot be read
};

// Every process that /proc lists now, in the order of their ids. Processes
// whose executable cannot be read (another user's, a kernel thread) have an
// empty path.
std::vector<ProcessEntry> SnapshotProcesses();

// Asks the process to end (SIGTERM), waits up to `timeoutMs` for it to go,
// then kills it (SIGKILL) and waits as long again. A process that has ended
// but is not yet reaped by its parent counts as gone. True when it is gone.
bool EndProcess(pid_t pid, int timeoutMs = 10000);

// The two operations as a service of their own, so that callers can be tested
// with a table of their choosing.
class IProcessTable {
public:
    virtual ~IProcessTable() = default;
    virtual std::vector<ProcessEntry> Snapshot() = 0;
    virtual bool End(pid_t pid, int timeoutMs) = 0;
};

// This machine's processes.
class CSystemProcessTable : public IProcessTable {
public:
    std::vector<ProcessEntry> Snapshot() override { return SnapshotProcesses(); }
    bool End(pid_t pid, int timeoutMs) override { return EndProcess(pid, timeoutMs); }
};

}  // namespace v7::platform
