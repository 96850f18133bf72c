#pragma once
// Before the installation replaces executables, the programs that run from
// them are ended and the scheduling service is stopped; afterwards the
// service is started again. Only a process whose executable is the target's
// own path in the program folder is ended: another program's file of the
// same name, elsewhere, is left alone, and so is the updater itself.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "patch_file.h"
#include "platform/process/process_list.h"
#include "platform/process/service_control.h"

inline constexpr char kScheduleServiceName[] = "Schedule Recording Service";
inline constexpr int kServiceLimitMillis = 120000;
inline constexpr int kEndProcessMillis = 10000;

// The process whose executable is `file`'s target in `programDir`; 0 when none runs.
pid_t FindProcessByName(v7::platform::IProcessTable& processes, const std::string& programDir,
                        const PatchFile& file);

// Stop requests until the service reports "stopped" or answers that it does
// not run; false after `limitMillis` or when it cannot be reached.
bool StopScheduleService(v7::platform::IServiceControl& services,
                         int limitMillis = kServiceLimitMillis);
// A start request, then a query every 100 ms until "running"; false when a
// query says it does not run or after `limitMillis`.
bool StartScheduleService(v7::platform::IServiceControl& services,
                          int limitMillis = kServiceLimitMillis);

struct CloseProgramsSettings {
    std::string strProgramDir;
    std::string strOwnExecutable;  // the updater's own path; never ended
    bool bUnattended = false;
    int nServiceLimitMillis = kServiceLimitMillis;
    int nEndMillis = kEndProcessMillis;  // SIGTERM, then SIGKILL
};

struct CloseProgramsResult {
    bool bServiceStopped = false;
    bool bRecorderClosed = false;  // "lumora.exe"
    bool bConsoleClosed = false;   // "zel.exe", exactly
};

// The text and caption of the one question.
extern const char kCloseProgramsQuestion[];
extern const char kCloseProgramsCaption[];

// Goes through the executables in order; for the first running one, unless
// unattended, `ask` is called once (false: the user cancelled and the call
// returns false at once). `pause` runs after each program handled (one second).
bool CloseRunningPrograms(const std::vector<PatchFile>& executables,
                          const CloseProgramsSettings& settings,
                          v7::platform::IProcessTable& processes,
                          v7::platform::IServiceControl& services, const std::function<bool()>& ask,
                          const std::function<void()>& pause, CloseProgramsResult& result);
