/*
 * Performs one update pass: it waits until no process runs from the target path, puts the
 * handed-on file in its place, ends the recorder and starts the target again.
 * ParsePatchrunnerOptions turns the arguments into options and RunPatchrunner carries out the pass
 * with them, using the process table, launcher and sleep function from its context.
 * ParseHandOffTime supplies the file times, and ReplaceChecked does the copying and the checks.
 * Failures travel back as a reason text or an exit status, and a failed replacement does not stop
 * the later steps.
 */
#include "patchrunner_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "config/ini_image.h"
#include "config/message_box.h"
#include "platform/files/atomic_file.h"
#include "platform/files/digest_copy.h"
#include "platform/core/log.h"

namespace {

// `rest` is written only on a match, so callers may read it only after true. An argument that is
// just the prefix matches with an empty rest.
bool StartsWith(const std::string& text, const char* prefix, std::string& rest) {
    const size_t length = std::strlen(prefix);
    if (text.compare(0, length, prefix) != 0) return false;
    rest = text.substr(length);
    return true;
}

// A time travels as one argument without blanks: "2014-01-20_10:11:12" becomes "2014-01-20
// 10:11:12", the only shape ParseHandOffTime accepts.
std::string Blanks(std::string text) {
    for (char& c : text) {
        if (c == '_') c = ' ';
    }
    return text;
}

// lstat does not follow a link, so a link whose target is missing still exists here. An error such
// as a folder that may not be searched counts as absent.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// "/opt/app/x" gives "/opt/app"; a bare "x" gives ".", the current folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The first process whose executable is `path`; 0 when none runs.
pid_t FindRunning(v7::platform::IProcessTable& processes, const std::string& path) {
    for (const v7::platform::ProcessEntry& entry : processes.Snapshot()) {
        // The comparison is exact text, so `path` must be spelt as the process table spells it.
        if (entry.strExecutable == path) return entry.nPid;
    }
    return 0;
}

// Removes the temporary copies (".patchrunner." and six characters) that a
// killed run left beside the target.
void RemoveLeftoverCopies(const std::string& folder) {
    // A folder that cannot be opened is passed over silently; the sweep is no condition for the
    // replacement.
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) return;
    const std::string prefix = ".patchrunner.";
    while (const dirent* entry = ::readdir(entries)) {
        const std::string found = entry->d_name;
        // The prefix has 13 characters, so only names of exactly 19 match: ".patchrunner.a1B2c3"
        // goes, ".patchrunner.log" stays. The length fits the six X of the template in
        // ReplaceChecked; change both together.
        if (found.size() == prefix.size() + 6 && found.compare(0, prefix.size(), prefix) == 0) {
            // The name is resolved against the open folder, not by its path again. With flags 0 a
            // subfolder is not removed, and a failure is only logged.
            if (::unlinkat(::dirfd(entries), entry->d_name, 0) != 0)
                V7_LOG_WARN("patchrunner", "cannot remove the leftover copy %s/%s: %s",
                            folder.c_str(), entry->d_name, std::strerror(errno));
        }
    }
    ::closedir(entries);
}

}  // namespace

PatchrunnerOptions ParsePatchrunnerOptions(const std::vector<std::string>& args) {
    PatchrunnerOptions options;
    // The tests are not exclusive, but no prefix here is the beginning of another, so an argument
    // sets one option at most. An unknown argument is ignored. Keep this in mind when adding an
    // option: a new "-s" would also match "-sz" and "-sha256".
    for (const std::string& arg : args) {
        std::string rest;
        if (StartsWith(arg, "-n", rest)) options.strName = rest;
        if (StartsWith(arg, "-ct", rest)) options.strCreation = Blanks(rest);
        if (StartsWith(arg, "-mt", rest)) options.strModification = Blanks(rest);
        if (StartsWith(arg, "-at", rest)) options.strAccess = Blanks(rest);
        if (StartsWith(arg, "-sz", rest)) {
            // Digits only, and no more than fit: anything else is no size.
            options.size.reset();
            // Nineteen digits reach at most 9999999999999999999, below the 64-bit limit of
            // 18446744073709551615, so stoull cannot throw. Because of the reset above, a later
            // unreadable "-sz" also cancels an earlier good one.
            if (!rest.empty() && rest.size() <= 19 &&
                rest.find_first_not_of("0123456789") == std::string::npos) {
                options.size = std::stoull(rest);
            }
        }
        if (StartsWith(arg, "-sha256", rest)) options.strSha256 = rest;
        if (StartsWith(arg, "-donotrestart", rest)) options.bRestart = false;
        if (StartsWith(arg, "-donotkilllumora", rest)) options.bEndRecorder = false;
        if (arg == "-a") options.bUnattended = true;
    }
    return options;
}

// A NUL is refused too: a std::string can hold one, but c_str() would end the path there and a
// different file would be opened.
bool IsBareFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

std::optional<int64_t> ParseHandOffTime(const std::string& text) {
    // Exactly "YYYY-MM-DD hh:mm:ss", as the updater writes it.
    static const char kShape[] = "dddd-dd-dd dd:dd:dd";
    // sizeof counts the closing zero of kShape, hence the 1: the text must have exactly 19
    // characters.
    if (text.size() != sizeof(kShape) - 1) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A 'd' in the shape stands for one digit; the other characters must match themselves.
        // After this loop the stoi calls below see digits only and cannot throw.
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
    }
    auto number = [&text](size_t at, size_t length) { return std::stoi(text.substr(at, length)); };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59) {
        return std::nullopt;
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    const std::time_t utc = ::timegm(&parts);
    // timegm normalises its argument: 2014-02-31 becomes 3 March, so tm_mday is 3 instead of 31
    // and the text is refused.
    if (parts.tm_mday != day) return std::nullopt;  // 31 February and the like
    // "2014-01-20 10:11:12" is 02:11:12 UTC, which gives 1390183872. The first eight hours of 1970
    // give a negative number.
    return static_cast<int64_t>(utc) - 8 * 3600;
}

// After the copy every step runs only while `ok` holds, so `reason` keeps the first failure. The
// descriptor `from` is closed on every path out.
bool ReplaceChecked(const std::string& source, const std::string& target, uint64_t size,
                    const std::string& sha256, const std::optional<int64_t>& access,
                    const std::optional<int64_t>& modification, std::string& reason) {
    // O_NOFOLLOW makes the open fail when the source itself is a link. O_NONBLOCK keeps it from
    // waiting for a writer when the source is a named pipe, which the S_ISREG test then refuses.
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (from < 0) {
        reason = "no new file";
        return false;
    }
    struct stat info {};
    if (::fstat(from, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) != size) {
        ::close(from);
        reason = "the new file is not the one announced";
        return false;
    }
    // The sweep must come before Create: afterwards it would match and delete this run's own
    // temporary copy.
    RemoveLeftoverCopies(FolderOf(target));
    v7::platform::CAtomicFile to;
    // The copy lies in the target's folder because a rename replaces a file in one step only
    // within one file system.
    if (!to.Create(FolderOf(target) + "/.patchrunner.XXXXXX")) {
        ::close(from);
        reason = std::string("cannot write beside the target: ") + std::strerror(to.ErrorNumber());
        return false;
    }

    v7::platform::DigestCopy copy;
    bool ok = v7::platform::CopyWithDigest(from, to.Fd(), size, copy);
    ::close(from);
    if (!ok) {
        reason = copy.bTooLarge ? "the new file grew" : copy.strError;
    } else if (copy.nBytes != size) {
        reason = "the new file is shorter than announced";
        // The digest is compared as text, so its letters must be in the same case.
        ok = false;
    } else if (!sha256.empty() && copy.strSha256 != sha256) {
        reason = "the new file's SHA-256 differs";
        ok = false;
    }
    if (ok) {
        const auto old = v7::platform::RegularFileMode(target);
        // The mask drops the special bits: an installed 04755 becomes 0755.
        ok = to.SetMode(old ? (*old & 0777) : 0755);
        if (!ok) reason = "cannot set the mode";
    }
    // The times are set after the last write, which would otherwise move the modification time to
    // now. UTIME_OMIT leaves a time that was not given as it is.
    if (ok && (access || modification)) {
        struct timespec times[2];
        times[0] = access ? timespec{static_cast<time_t>(*access), 0} : timespec{0, UTIME_OMIT};
        times[1] = modification ? timespec{static_cast<time_t>(*modification), 0}
                                : timespec{0, UTIME_OMIT};
        ok = ::futimens(to.Fd(), times) == 0;
        if (!ok) reason = "cannot set the times";
    }
    // The contents are flushed before the rename; otherwise a crash could leave the target's name
    // on a file whose data never reached the disk.
    if (ok && !to.Flush()) {
        reason = "cannot flush the copy";
        ok = false;
    }
    if (ok && !to.Close()) {
        reason = "cannot close the copy";
        ok = false;
    }
    // The target is touched only here, so each failure above leaves the installed file in place.
    if (ok && !to.Replace(target)) {
        reason =
            std::string("cannot put the new file in place: ") + std::strerror(to.ErrorNumber());
        ok = false;
    }
    return ok;
}

int LoadPatchrunnerWaitLimit(const std::string& programDir) {
    const std::string path = programDir + "/config/updater.ini";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kDefaultWaitLimitMillis;
    const auto image = CIniImage::FromFile(path);
    if (!image) return kDefaultWaitLimitMillis;
    const auto limit = image->ReadNumber("/Patchrunner", "WaitForUpdaterMs");
    // A value out of range is not clamped: 99 and 3600001 both give the default of 60000.
    return limit && *limit >= 100 && *limit <= 3600000 ? *limit : kDefaultWaitLimitMillis;
}

namespace {

// A box for whoever watches; an unattended run, which nobody watches, traces
// the text instead, so that it never waits on a box.
void Tell(const PatchrunnerOptions& options, const char* text, MessageIcon icon) {
    if (options.bUnattended) {
        V7_LOG_INFO("patchrunner", "%s", text);
    } else {
        GetMessageBox().ShowMessageWithIcon(text, kPatchrunnerCaption, icon);
    }
}

}  // namespace

// The process table, the launcher and the sleep function must be set in the context; they are used
// without a null test.
int RunPatchrunner(const PatchrunnerOptions& options, const PatchrunnerContext& context) {
    if (!IsBareFileName(options.strName)) {
        Tell(options, kWrongUseText, MessageIcon::kExclamation);
        return kPatchrunnerWrongUse;
    }
    const std::string target = context.strProgramDir + "/" + options.strName;
    const std::string source = context.strPatchDir + "/" + options.strName;

    // Only the program folder's own file counts: a program of the same name
    // elsewhere does not hold the file. An updater that does not end is not
    // waited for forever, and its file is not replaced under it.
    int waited = 0;
    // With the defaults the loop looks 31 times, at 0, 2 and so on to 60 seconds. `waited` adds up
    // the sleeps only, so nWaitMillis must be above 0 for the loop to end. A limit of 100 still
    // sleeps one full step of 2000 before giving up.
    while (FindRunning(*context.pProcesses, target) != 0) {
        if (waited >= context.nWaitLimitMillis) {
            V7_LOG_ERROR("patchrunner", "%s still runs after %s s; nothing was changed",
                         target.c_str(), std::to_string(waited / 1000).c_str());
            // This return also skips the recorder and the restart.
            return kPatchrunnerUpdaterRuns;
        }
        context.fnSleep(context.nWaitMillis);
        waited += context.nWaitMillis;
    }

    int status = kPatchrunnerOk;
    // A missing source is no failure: the pass goes on with status 0 to the recorder and the
    // restart.
    if (Exists(source)) {
        if (!options.size || options.strSha256.empty()) {
            // Without both checks a file planted in the patch folder would be copied.
            V7_LOG_ERROR("patchrunner", "no size or no SHA-256 for %s, nothing copied",
                         options.strName.c_str());
            status = kPatchrunnerFailed;
        } else {
            const std::optional<int64_t> creation = ParseHandOffTime(options.strCreation);
            std::optional<int64_t> modification;
            std::optional<int64_t> access;
            // Without a readable creation time no time is set at all; Linux
            // keeps no creation time a program may set.
            if (creation) {
                modification = ParseHandOffTime(options.strModification);
                if (!modification) modification = creation;
                access = ParseHandOffTime(options.strAccess);
                if (!access) access = creation;
            }
            std::string reason;
            if (ReplaceChecked(source, target, *options.size, options.strSha256, access,
                               modification, reason)) {
                // Replaced all the same; the handed-on file left behind is only checked again next
                // time.
                if (::unlink(source.c_str()) != 0)
                    V7_LOG_WARN("patchrunner", "cannot remove the handed-on %s: %s", source.c_str(),
                                std::strerror(errno));
            } else {
                V7_LOG_ERROR("patchrunner", "%s not replaced: %s", options.strName.c_str(),
                             reason.c_str());
                status = kPatchrunnerFailed;
            }
        }
    }

    // A recorder that does not end is only logged and leaves the status alone.
    if (options.bEndRecorder) {
        const pid_t recorder =
            FindRunning(*context.pProcesses, context.strProgramDir + "/" + kRecorderName);
        // Asked to end first (SIGTERM), forced only after its time.
        if (recorder != 0 && !context.pProcesses->End(recorder, kEndRecorderMillis))
            V7_LOG_WARN("patchrunner", "the recorder (process %d) did not end",
                        static_cast<int>(recorder));
    }

    // The target is looked up after the replacement, so a file installed for the first time is
    // started too. An old target is started again even when its replacement failed; the status
    // then stays kPatchrunnerFailed.
    if (options.bRestart && Exists(target)) {
        Tell(options, kRestartText, MessageIcon::kInformation);
        if (!context.pLauncher->Start({target, "-needreg"})) {
            Tell(options, kRestartFailedText, MessageIcon::kError);
            status = kPatchrunnerFailed;
        }
    }
    return status;
}
