#pragma once
// What standard error (where the programs' trace goes) receives while the
// object lives, caught in a file.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace v7test {

class CaughtStandardError {
public:
    explicit CaughtStandardError(const std::string& path) : m_strPath(path) {
        std::fflush(stderr);
        m_nSaved = ::dup(STDERR_FILENO);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file >= 0) {
            ::dup2(file, STDERR_FILENO);
            ::close(file);
        }
    }
    ~CaughtStandardError() { Release(); }
    CaughtStandardError(const CaughtStandardError&) = delete;
    CaughtStandardError& operator=(const CaughtStandardError&) = delete;

    // Gives standard error back, and what it received.
    std::string Text() {
        Release();
        std::ifstream in(m_strPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void Release() {
        if (m_nSaved < 0) return;
        std::fflush(stderr);
        ::dup2(m_nSaved, STDERR_FILENO);
        ::close(m_nSaved);
        m_nSaved = -1;
    }
    std::string m_strPath;
    int m_nSaved = -1;
};

}  // namespace v7test
