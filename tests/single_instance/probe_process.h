#pragma once
// Copies of the probe program, whose report lines the tests read.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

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
