/*
 * Loads the client's settings at start-up and leaves an archive behind when it crashes. The loads
 * fill the objects held by the one ConfigHolder, so what they read stays available after they
 * return, and each reports a stop by returning false. On the crash side, WriteCrashArchive drives
 * the helpers in a fixed order: folder, trimming, a free name, then the report itself.
 * ArmCrashDeadline stands apart from that chain and has to be called before it, because the alarm
 * is what ends the process if the writing hangs.
 */
#include "meetingdesk_startup.h"

#include <wx/debugrpt.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/files/atomic_file.h"
#include "config/message_box.h"
#include "logic/core/conf_config.h"
#include "platform/process/child_program.h"

namespace meetingdesk_startup {
namespace {

using meetingdesk::ConfigHolder;

void ShowError(const char* text) { GetMessageBox().ShowError(text, kCaption); }

// Gives `signal` to `handler` and lets this thread receive it; async-signal-safe.
void HandleAndUnblock(int signal, void (*handler)(int)) {
    // Only the one signal is taken out of the thread's mask; the rest of the mask stays as it was.
    // The unblocking matters because a thread already inside a signal handler normally has that
    // signal blocked, and it would stay pending.
    struct sigaction act {};
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    ::sigaction(signal, &act, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

// Runs on whichever thread the alarm reaches, so only async-signal-safe calls.
extern "C" void EndAtCrashDeadline(int) {
    static const char text[] =
        "meetingdesk: the crash archive was not written in time; ending without it\n";
    // The length leaves out the terminating zero. A failed write changes nothing, since the
    // process ends either way.
    ssize_t written = ::write(STDERR_FILENO, text, sizeof text - 1);
    (void)written;
    // The default action has to be back, and the signal unblocked, before the raise: the program's
    // own SIGABRT handler would otherwise run again, or the signal would wait. The _exit behind it
    // covers a raise that returns, with status 128 + 6 = 134.
    HandleAndUnblock(SIGABRT, SIG_DFL);
    ::raise(SIGABRT);
    ::_exit(128 + SIGABRT);
}

}  // namespace

// Open comes before the deletion and Read after it, so Read depends on what Open took in. A failed
// Open returns with the file still in place, while after a failed Read it has already been removed
// and a retry needs a new one.
bool LoadSessionCfg(const wxString& pathGiven) {
    const wxString path = pathGiven.empty() ? ConfigHolder::GetDefaultSessionPath() : pathGiven;
    if (!wxFileName::FileExists(path)) {
        ShowError("Conference parameters not exist");
        return false;
    }
    meetingdesk::CSessionConfig& session = ConfigHolder::Instance()->GetSession();
    if (!session.Open(path)) {
        ShowError("Failed to load Conference parameters");
        return false;
    }
    // The launcher's file does not outlive the start: the parameters are read
    // from memory from here on.
    {
        // A deletion that fails is neither logged nor treated as an error; the load goes on.
        wxLogNull quiet;
        wxRemoveFile(path);
    }
    if (!session.Read()) {
        ShowError("Failed to read Conference parameters");
        return false;
    }
    return true;
}

// Reads the settings up to twice: once to learn whether the wizard is wanted, and again after it,
// because the wizard is a separate process and its changes reach this one only through the file.
// Leaving the wizard with 5101, which arrives as 237, returns false without a message, as does a
// run that gives no result.
bool LoadGeneralCfg(const wxString& path, const std::string& programFolder) {
    meetingdesk::CGeneralConfig& general = ConfigHolder::Instance()->GetGeneral();
    general.SetFilePath(path);
    if (!general.ReadConfig()) return false;
    if (!general.GetShowAVWizard()) return true;
    const std::string wizard = programFolder + "/devprobe";
    if (!wxFileName::FileExists(wxString::FromUTF8(wizard))) {
        ShowError(
            "Cannot find the installed software component.\n\nPlease install this program again.");
        return false;
    }
    // The wizard is the user's to finish: the wait is long, not endless.
    const auto result = v7::platform::RunProgramForOutput({wizard}, std::chrono::hours(4), 0);
    // An exit status keeps its low eight bits here: 5100 arrives as 236.
    if (!result ||
        (result->nExitCode != kWizardEnterRoom && result->nExitCode != (kWizardEnterRoom & 0xFF)))
        return false;
    // The wizard stored its device choices in general.ini.
    return general.ReadConfig();
}

// Takes the path as given, with no default for an empty one, and shows no message of its own on
// failure.
bool LoadVersionCfg(const wxString& path) {
    meetingdesk::CVersionConfig& version = ConfigHolder::Instance()->GetVersion();
    version.SetFilePath(path);
    return version.Read();
}

bool LoadRecordCfg(const wxString& pathGiven) {
    const wxString path = pathGiven.empty() ? meetingdesk::GetConfRecordIniPath() : pathGiven;
    // Silences the toolkit's own log messages for the whole function; failures reach the user
    // through ShowError alone.
    wxLogNull quiet;
    if (!wxFileName::FileExists(path)) {
        // The result of Mkdir is not checked here: a folder that could not be made shows up as a
        // failed write below.
        wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
        // The profile's copy is the user's alone from its first moment (a
        // copy would take the template's mode).
        std::ifstream from(meetingdesk::GetDefaultConfRecordIniPath().utf8_string(),
                           std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(from)),
                                std::istreambuf_iterator<char>());
        // The tests run left to right, so a template that did not open stops here before anything
        // is written to the profile.
        if (!from.is_open() || from.bad() ||
            !v7::platform::WriteFileAtomically(path.utf8_string(), bytes,
                                               v7::platform::FilePrivacy::kOwnerOnly)) {
            ShowError("Failed to load Conference record configuration file");
            return false;
        }
    }
    // A profile copy that already exists comes straight here, so the template never overwrites the
    // user's settings.
    meetingdesk::RecordCfg& record = ConfigHolder::Instance()->GetRecord();
    if (!record.Open(path) || !record.Read()) {
        ShowError("Failed to load Conference record configuration file");
        return false;
    }
    return true;
}

// The limit counts UTF-8 bytes of the name alone; the address is added in full afterwards. With 34
// characters of three bytes each (102 bytes), byte 100 is a continuation byte, so the cut steps
// back to 99 and 33 whole characters remain.
std::string MakeLogUserText(const wxString& displayName, const std::string& address) {
    std::string name = displayName.utf8_string();
    constexpr size_t kLimit = 100;
    if (name.size() > kLimit) {
        size_t cut = kLimit;
        // Back to the first byte of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name + "[" + address + "]";
}

std::string CrashArchiveBaseName(const std::tm& now) {
    char text[64];
    // The minute is padded with a space, not a zero: minute 5 gives "- 5" at the end. A space
    // sorts below the digits, so names still sort by time, which TrimArchives relies on.
    std::snprintf(text, sizeof text, "%4d-%02d-%02d-%02d-%2d", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min);
    return text;
}

std::string PrepareDumpFolder(const std::string& folder) {
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link in the folder's place is refused like a
    // plain file. A folder that exists already is narrowed to 0700 as well.
    if (::lstat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return std::string();
        // The archives hold the process's memory: the folder is the user's alone.
        ::chmod(folder.c_str(), 0700);
        return folder;
    }
    wxLogNull quiet;
    if (!wxFileName::Mkdir(wxString::FromUTF8(folder), 0700, wxPATH_MKDIR_FULL))
        return std::string();
    ::chmod(folder.c_str(), 0700);
    return folder;
}

void TrimArchives(const std::string& folder, size_t keep) {
    wxLogNull quiet;
    wxArrayString found;
    wxDir::GetAllFiles(wxString::FromUTF8(folder), &found, wxT("*.zip"), wxDIR_FILES | wxDIR_DIRS);
    if (found.size() <= keep) return;
    // The extension has to be left out of the comparison: '-' sorts below '.', so with ".zip" a
    // "-2" archive would rank as older than the first of its minute. Folder paths are left out
    // too, which ranks archives from subfolders by their stamps alone.
    std::vector<wxString> files(found.begin(), found.end());
    // Descending by name without ".zip", the folder's time stamps: the newest
    // first, and a second archive of one minute ("-2") above the first.
    std::sort(files.begin(), files.end(), [](const wxString& a, const wxString& b) {
        return wxFileName(a).GetName() > wxFileName(b).GetName();
    });
    for (size_t i = keep; i < files.size(); ++i) wxRemoveFile(files[i]);
}

// The first pass, with n = 2, tests the bare base; if that is taken the name becomes base-2 and is
// tested in turn. The bound on n keeps the loop finite inside a crashing process.
std::string FreeArchiveBaseName(const std::string& folder, const std::string& base) {
    std::string name = base;
    for (int n = 2;
         n < 1000 && wxFileName::FileExists(wxString::FromUTF8(folder + "/" + name + ".zip")); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

void ArmCrashDeadline(unsigned seconds) {
    // The handler goes in before the alarm is set, since an unhandled SIGALRM would end the
    // process without the message.
    HandleAndUnblock(SIGALRM, EndAtCrashDeadline);
    ::alarm(seconds);
}

std::string WriteCrashArchive(const std::string& folderGiven, const std::tm& now) {
    const std::string folder = PrepareDumpFolder(folderGiven);
    if (folder.empty()) return std::string();
    // Trimming comes before the new archive exists, so it can never delete that one; up to 15
    // older archives plus the new one remain.
    TrimArchives(folder, kKeptArchives);
    const std::string base = FreeArchiveBaseName(folder, CrashArchiveBaseName(now));
    // The mask belongs to the whole process. It is narrowed before the report creates its files,
    // so they are never open to other users, and put back only after the report object is gone.
    const mode_t previous = ::umask(077);
    std::string written;
    {
        wxLogNull quiet;
        wxDebugReportCompress report;
        report.SetCompressedFileDirectory(wxString::FromUTF8(folder));
        report.SetCompressedFileBaseName(wxString::FromUTF8(base));
        report.AddAll(wxDebugReport::Context_Exception);
        // The path is taken only when Process succeeds; otherwise the result stays empty, which
        // tells the caller that there is no archive.
        if (report.Process()) written = report.GetCompressedFileName().utf8_string();
    }
    ::umask(previous);
    if (!written.empty()) ::chmod(written.c_str(), 0600);
    return written;
}

}  // namespace meetingdesk_startup
