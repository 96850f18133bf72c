#pragma once
// A display of the tests' own (Xvfb with a window manager, open to the local
// users so that a process of another user can draw too), and copies of the
// probe program started on it, whose report lines the tests read.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class CProbeDisplay {
public:
    // Starts the server and the window manager; Ok() tells whether both run.
    CProbeDisplay();
    ~CProbeDisplay();
    CProbeDisplay(const CProbeDisplay&) = delete;
    CProbeDisplay& operator=(const CProbeDisplay&) = delete;

    bool Ok() const { return !m_strDisplay.empty() && m_wmPid > 0; }
    const std::string& Display() const { return m_strDisplay; }

private:
    std::string m_strDisplay;  // ":N", empty when the server did not start
    pid_t m_serverPid = -1;
    pid_t m_wmPid = -1;
};

// One started process with its standard output read line by line.
class CProcess {
public:
    // `argv[0]` is the program's path; `env` holds "NAME=value" entries added to
    // (or replacing those of) this process's environment.
    CProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~CProcess();  // ends the process if it still runs
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // Waits until a line equal to `line` arrives after the first `after` lines;
    // returns its index, or -1 when the process ends or `limit` passes first.
    int WaitForLine(const std::string& line, std::chrono::milliseconds limit, size_t after = 0);
    // Reads whatever has arrived, without waiting.
    void Drain();
    const std::vector<std::string>& Lines() const { return m_lines; }
    // The exit status once the process ended within `limit`, else -1000.
    int WaitForExit(std::chrono::milliseconds limit);
    void Terminate();
    // Asks the process to end (SIGTERM) and returns its exit status, or -1000
    // when it has not ended within `limit`.
    int Stop(std::chrono::milliseconds limit);

private:
    bool ReadSome(int timeoutMs);

    pid_t m_pid = -1;
    int m_fdOut = -1;
    std::string m_strPartial;
    std::vector<std::string> m_lines;
    int m_nStatus = -1000;
};
