#pragma once
// patchrunner's one pass: it waits until the updater of the program folder
// has ended, puts the updater's checked new file in place with the
// manifest's times, can end the recorder and can start the updater again to
// register its components.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/process_list.h"
#include "platform/process/program_launcher.h"

struct PatchrunnerOptions {
    std::string strName;           // "-n": the bare file name to replace
    std::string strCreation;       // "-ct", "_" already a blank
    std::string strModification;   // "-mt"
    std::string strAccess;         // "-at"
    std::optional<uint64_t> size;  // "-sz": the checked size of the new file
    std::string strSha256;         // "-sha256": its digest, lower-case hex
    bool bRestart = true;          // "-donotrestart" clears it
    bool bEndRecorder = true;      // "-donotkilllumora" clears it
    bool bUnattended = false;      // "-a": nobody watches; no box is shown
};

// Every argument is tested against each option by its beginning; the value
// is the rest of the argument. A later argument overrides an earlier one.
// "-a" counts only as the whole argument ("-at" is the access time).
PatchrunnerOptions ParsePatchrunnerOptions(const std::vector<std::string>& args);

// A bare file name: not empty, not "." or "..", no "/" or "\".
bool IsBareFileName(const std::string& name);

// "2014-01-20 10:11:12", read as a wall-clock time of UTC+8 (the manifest's
// zone) whatever this machine's zone is; seconds since 1970 UTC.
std::optional<int64_t> ParseHandOffTime(const std::string& text);

inline constexpr char kWrongUseText[] = "This program can't be executed this way.";
inline constexpr char kRestartText[] = "Will restart updater to register components";
inline constexpr char kRestartFailedText[] = "Failed to open updater";
inline constexpr char kPatchrunnerCaption[] = "patchrunner";
inline constexpr char kRecorderName[] = "lumora.exe";
inline constexpr int kWaitMillis = 2000;
inline constexpr int kEndRecorderMillis = 5000;
// How long the updater may take to end; past it nothing is changed.
inline constexpr int kDefaultWaitLimitMillis = 60000;

// The exit statuses of a pass.
enum PatchrunnerStatus : int {
    kPatchrunnerOk = 0,
    kPatchrunnerFailed = 1,       // the new file was not put in place, or the restart failed
    kPatchrunnerWrongUse = 2,     // no bare file name to replace
    kPatchrunnerUpdaterRuns = 3,  // the updater did not end within the limit: nothing changed
};

struct PatchrunnerContext {
    std::string strProgramDir;
    std::string strPatchDir;
    v7::platform::IProcessTable* pProcesses = nullptr;
    v7::platform::IProgramLauncher* pLauncher = nullptr;
    std::function<void(int millis)> fnSleep;
    // How long to wait for the updater to end (the sleeps' total), and how long each look waits.
    int nWaitLimitMillis = kDefaultWaitLimitMillis;
    int nWaitMillis = kWaitMillis;
};

// "[Patchrunner] WaitForUpdaterMs" of the program folder's config/updater.ini
// (100 to 3600000), else kDefaultWaitLimitMillis.
[[nodiscard]] int LoadPatchrunnerWaitLimit(const std::string& programDir);

// Copies `source` over `target` only when it is a regular file of `size`
// bytes (and `sha256` when given), read through the one descriptor it copies
// from; the copy goes to a temporary file beside the target, is flushed and
// renamed into place, so the target is always the old file or the new one
// whole. The new file has the installed one's mode (never through a link, never
// setuid or setgid), else 0755. Access and modification times are set when
// given. False with the reason; target and source are then as they were.
bool ReplaceChecked(const std::string& source, const std::string& target, uint64_t size,
                    const std::string& sha256, const std::optional<int64_t>& access,
                    const std::optional<int64_t>& modification, std::string& reason);

// The pass after the single-instance check; the program's exit status
// (PatchrunnerStatus). The new file is copied only with the size and the
// SHA-256 the updater checked it against ("-sz", "-sha256"). Unattended, the
// messages go to the trace (standard error) instead of boxes.
int RunPatchrunner(const PatchrunnerOptions& options, const PatchrunnerContext& context);
