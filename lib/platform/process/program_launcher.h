#pragma once
// Starting a program of the suite without waiting for it. The program and its
// arguments go as a vector straight to exec: no shell reads them, so a path
// or an argument with blanks or quotes means only itself.

#include <mutex>
#include <string>
#include <vector>

namespace v7::platform {

class IProgramLauncher {
public:
    virtual ~IProgramLauncher() = default;
    // argv[0] is the program's absolute path. False when it cannot be started.
    virtual bool Start(const std::vector<std::string>& argv) = 0;
};

// Starts the program detached: a session of its own, nobody's child here.
class CProgramLauncher : public IProgramLauncher {
public:
    bool Start(const std::vector<std::string>& argv) override;
};

// Starts nothing; keeps every vector it was given, for tests.
class CRecordingLauncher : public IProgramLauncher {
public:
    explicit CRecordingLauncher(bool result = true) : m_bResult(result) {}
    bool Start(const std::vector<std::string>& argv) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started.push_back(argv);
        return m_bResult;
    }
    std::vector<std::vector<std::string>> Started() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started.clear();
    }

private:
    const bool m_bResult;
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_started;
};

}  // namespace v7::platform
