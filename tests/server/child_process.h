#pragma once
// A helper program that a test starts and stops: its standard output can be
// read line by line, it is ended when the object goes (and with the test program, however that
// ends: it is started through tests/support/child_launcher).

#include <sys/types.h>

#include <string>
#include <vector>

#include "child_launcher.h"

namespace v7test {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `argv[0]` (a path, or a name looked up in PATH) with extra
    // environment entries "NAME=value". Standard error goes to `stderrPath`
    // when given, else it is inherited.
    [[nodiscard]] bool Start(const std::vector<std::string>& argv,
                             const std::vector<std::string>& env, const std::string& stderrPath,
                             std::string& error);
    // Reads one line of the child's standard output within `timeoutMs`.
    [[nodiscard]] bool ReadLine(std::string& line, int timeoutMs);
    // True once a ReadLine found the child's standard output closed (it ended, mostly).
    bool OutputClosed() const { return m_bOutputClosed; }
    // Ends the child: SIGTERM, then SIGKILL after a short wait.
    void Stop();
    // True once the child has ended by itself, with its wait status; the
    // child is reaped then, and Stop no longer signals its process group.
    [[nodiscard]] bool Ended(int& status);
    // How the child ended, for an error message ("it exited with status 1", "it was killed by
    // signal 15 (Terminated)"), waiting up to `timeoutMs` for it to end: for a child whose
    // standard output closed. The child is reaped then, as by Ended.
    std::string HowItEnded(int timeoutMs);
    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_nStdout = -1;
    bool m_bOutputClosed = false;
    std::string m_strPending;
};

// A port on 127.0.0.1 that was free a moment ago, for programs that cannot be
// told to choose their own.
int PickFreePort();

// True once something accepts connections on 127.0.0.1:port, within `timeoutMs`.
bool WaitForPort(int port, int timeoutMs);

// A temporary folder, removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_strPath; }
    // Writes a file below the folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string m_strPath;
};

// The whole content of a file, or empty.
std::string ReadFileText(const std::string& path);

}  // namespace v7test
