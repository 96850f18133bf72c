#include "close_programs.h"

#include <limits.h>
#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "platform/core/log.h"

const char kCloseProgramsQuestion[] =
    "Fiddlenark needs to be closed for updates to continue.\n"
    "Click 'OK' to close Fiddlenark and continue updates or 'Cancel' to cancel updates.";
const char kCloseProgramsCaption[] = "Warning";

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(100);

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

pid_t FindProcessByName(v7::platform::IProcessTable& processes, const std::string& programDir,
                        const PatchFile& file) {
    // /proc names executables by their resolved path.
    char resolved[PATH_MAX];
    const std::string folder =
        ::realpath(programDir.c_str(), resolved) != nullptr ? resolved : programDir;
    const std::string target = PatchTargetPath(folder, file);
    if (target.empty()) return 0;
    for (const auto& process : processes.Snapshot()) {
        if (process.strExecutable == target) return process.nPid;
    }
    return 0;
}

bool StopScheduleService(v7::platform::IServiceControl& services, int limitMillis) {
    const auto end = Clock::now() + std::chrono::milliseconds(limitMillis);
    for (;;) {
        const int error = services.Stop(kScheduleServiceName);
        if (error == v7::platform::kServiceNotActive) return true;
        if (error != 0) return false;
        v7::platform::ServiceState state = v7::platform::ServiceState::kRunning;
        if (services.Query(kScheduleServiceName, state) == 0 &&
            state == v7::platform::ServiceState::kStopped) {
            return true;
        }
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool StartScheduleService(v7::platform::IServiceControl& services, int limitMillis) {
    const auto end = Clock::now() + std::chrono::milliseconds(limitMillis);
    // Whether it started is what the state asked for below says.
    (void)services.Start(kScheduleServiceName);
    for (;;) {
        v7::platform::ServiceState state = v7::platform::ServiceState::kStopped;
        const int error = services.Query(kScheduleServiceName, state);
        if (error == v7::platform::kServiceNotActive || error == v7::platform::kServiceUnavailable)
            return false;
        if (error == 0 && state == v7::platform::ServiceState::kRunning) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool CloseRunningPrograms(const std::vector<PatchFile>& executables,
                          const CloseProgramsSettings& settings,
                          v7::platform::IProcessTable& processes,
                          v7::platform::IServiceControl& services, const std::function<bool()>& ask,
                          const std::function<void()>& pause, CloseProgramsResult& result) {
    const std::string ownName = BaseName(settings.strOwnExecutable);
    bool asked = settings.bUnattended;
    for (const PatchFile& file : executables) {
        if (!ownName.empty() && ::strcasecmp(file.strName.c_str(), ownName.c_str()) == 0) continue;
        if (PatchTargetPath(settings.strProgramDir, file) == settings.strOwnExecutable) continue;
        const pid_t pid = FindProcessByName(processes, settings.strProgramDir, file);
        if (pid == 0) continue;
        if (!asked) {
            asked = true;
            if (ask && !ask()) return false;
        }
        if (file.bService) {
            // The service is stopped through its manager, never killed.
            if (Lower(file.strName) == "scheduler.exe" &&
                StopScheduleService(services, settings.nServiceLimitMillis)) {
                result.bServiceStopped = true;
            }
        } else {
            if (file.strName == "lumora.exe") result.bRecorderClosed = true;
            if (file.strName == "zel.exe") result.bConsoleClosed = true;
            // Still running, its files are refused when they are installed, and said so there.
            if (!processes.End(pid, settings.nEndMillis))
                V7_LOG_WARN("updater", "%s (process %d) did not end", file.strName.c_str(),
                            static_cast<int>(pid));
        }
        if (pause) pause();
    }
    return true;
}
