#include "wennicaster_test_support.h"

#include <fcntl.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/desktop/invitation_automation_fake.h"
#include "platform/core/text_encoding.h"
#include "test_temp.h"

namespace wtest {

TempFolder::TempFolder() {
    std::string pattern = v7test::RunTempPath("v7-wennicaster-XXXXXX");
    const char* made = ::mkdtemp(pattern.data());
    m_strPath = made != nullptr ? made : "";
}

TempFolder::~TempFolder() {
    if (m_strPath.empty()) return;
    std::error_code ignored;
    std::filesystem::permissions(m_strPath, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_strPath, ignored);
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

std::string Utf16Le(const std::string& utf8, bool withMark) {
    std::string bytes = withMark ? "\xFF\xFE" : "";
    for (char16_t unit : v7::platform::Utf8ToUtf16(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

std::string IconvCommand(const std::string& bytes, const std::string& from, const std::string& to) {
    TempFolder folder;
    const std::string input = WriteFile(folder / "input", bytes);
    return Shell("iconv -f " + from + " -t " + to + " '" + input + "'");
}

std::vector<FakeCall> ReadFakeRecord(const std::string& path) {
    std::vector<FakeCall> calls;
    std::istringstream lines(ReadFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        fields.push_back(line.substr(start));
        if (fields.size() < 3) continue;
        FakeCall call;
        call.nMs = std::atol(fields[0].c_str());
        call.strCall = fields[1];
        call.strArgument = v7::platform::UnescapeRecordText(fields[2]);
        if (fields.size() > 3) call.strResult = fields[3];
        calls.push_back(call);
    }
    return calls;
}

std::vector<std::string> ArgumentsOf(const std::vector<FakeCall>& calls, const std::string& call) {
    std::vector<std::string> arguments;
    for (const auto& one : calls) {
        if (one.strCall == call) arguments.push_back(one.strArgument);
    }
    return arguments;
}

ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& env, int timeoutSeconds) {
    return RunProgramWithPipe(argv, env, std::string(), nullptr, timeoutSeconds);
}

ProgramRun RunProgramWithPipe(const std::vector<std::string>& argv,
                              const std::map<std::string, std::string>& env,
                              const std::string& secret,
                              const std::function<void(pid_t)>& whileRunning, int timeoutSeconds) {
    std::map<std::string, std::string> all = env;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name); value != nullptr && all.count(name) == 0)
            all[name] = value;
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : all) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);

    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (whileRunning) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
        (void)!::write(pipeFds[1], secret.data(), secret.size());
        ::close(pipeFds[1]);
        ::posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 3);
    }
    const int spawned =
        ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[0] >= 0) ::close(pipeFds[0]);
    if (spawned != 0) return run;
    if (whileRunning) whileRunning(pid);
    const auto deadline = start + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.nElapsedMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
    run.nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace wtest
