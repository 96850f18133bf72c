#pragma once
// The program folder: the folder that holds the running executable, beside which
// the installation keeps its lang/, skin/, config/ and schedule/ folders.
// Tests point it at a folder of their own with SetProgramDir.

#include <unistd.h>

#include <mutex>
#include <string>

namespace v7::common {

namespace detail {

struct ProgramDirState {
    std::mutex mutex;  // guards strOverride
    std::string strOverride;
};

inline ProgramDirState& GetProgramDirState() {
    static ProgramDirState state;
    return state;
}

inline std::string ExecutableDir() {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) {
        return std::string();
    }
    buffer.resize(static_cast<size_t>(n));
    const size_t slash = buffer.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : buffer.substr(0, slash);
}

}  // namespace detail

// The folder of the executable, without a trailing slash; empty when the system
// cannot tell. A folder given to SetProgramDir takes its place.
inline std::string GetProgramDir() {
    auto& state = detail::GetProgramDirState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.strOverride.empty()) {
            return state.strOverride;
        }
    }
    static const std::string s_strExecutableDir = detail::ExecutableDir();
    return s_strExecutableDir;
}

// Makes GetProgramDir return this folder (an empty text returns to the
// executable's folder). Meant for tests and for tools that run from elsewhere.
inline void SetProgramDir(const std::string& dir) {
    auto& state = detail::GetProgramDirState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.strOverride = dir;
    while (state.strOverride.size() > 1 && state.strOverride.back() == '/') {
        state.strOverride.pop_back();
    }
}

}  // namespace v7::common
