/*
 * Drives the desktop's default calendar client through xdg-mime and xdg-open. The automation
 * answers to one program identifier and hands out an application, which hands out items. An item
 * only gathers text in a CalendarEvent until Display adds uid and times, writes the event into the
 * cache folder and has xdg-open started on that path. The file has to outlive the call because the
 * client reads it on its own time, so clearing up is a separate step that knows the files by the
 * shape of their names.
 */
#include "platform/desktop/invitation_automation_desktop.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/files/atomic_file.h"
#include "platform/process/child_program.h"
#include "platform/text/icalendar_event.h"

namespace v7::platform {

namespace {

// xdg-mime is a shell script that reads a few small files.
constexpr std::chrono::seconds kQueryTimeLimit{15};
constexpr std::size_t kQueryOutputLimit = 4096;
constexpr std::time_t kMeetingLength = 30 * 60;

// Text of nothing but white space gives an empty string, so an xdg-mime answer of a lone newline
// counts as no default application.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Two digits per byte, high half first: 0x3A becomes "3a", and 16 bytes give 32 characters.
std::string RandomHex(size_t bytes) {
    std::string out;
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes; ++i) {
        unsigned char byte = 0;
        if (::getrandom(&byte, 1, 0) != 1) byte = static_cast<unsigned char>(std::rand());
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
    return out;
}

std::string HostName() {
    char name[256] = {};
    // gethostname may leave a cut-off name without its terminator; offering one byte less than the
    // zeroed buffer holds keeps a zero at the end.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

// A shown item's name: the prefix, six characters of mkostemps, the suffix.
constexpr char kItemPrefix[] = "invitation-";
constexpr char kItemSuffix[] = ".ics";
// Each sizeof counts the terminating zero, hence the two subtractions: 11 + 6 + 4 = 21 characters.
constexpr size_t kItemNameLength = sizeof(kItemPrefix) - 1 + 6 + sizeof(kItemSuffix) - 1;

// The length test has to come first: for a name shorter than the suffix, the subtraction below
// would wrap and compare would throw. The six characters in the middle are not looked at.
bool IsItemName(const std::string& name) {
    return name.size() == kItemNameLength &&
           name.compare(0, sizeof(kItemPrefix) - 1, kItemPrefix) == 0 &&
           name.compare(name.size() - (sizeof(kItemSuffix) - 1), std::string::npos, kItemSuffix) ==
               0;
}

// Writes the file with mode 0600 under a name of its own in the folder; its
// path, or empty.
std::string WriteInvitationFile(const std::string& folder, const std::string& content) {
    v7::platform::CAtomicFile file;
    const std::string pattern = folder + "/" + kItemPrefix + "XXXXXX" + kItemSuffix;
    // The second argument is the number of characters after the X's, here 4 for ".ics".
    if (!file.Create(pattern, static_cast<int>(sizeof(kItemSuffix) - 1))) return {};
    // The mode comes before the content, so the meeting's text is written only once 0600 has been
    // set.
    if (!file.SetMode(0600) || !file.Write(content)) return {};
    return file.Keep();
}

class CDesktopItem : public IInvitationItem {
public:
    // The setters only store, so they cannot report a failure, and a later call replaces the
    // earlier text. Nothing reaches the disk before Display.
    bool SetSubject(const std::string& text) override {
        m_event.strSummary = text;
        return true;
    }
    bool SetLocation(const std::string& text) override {
        m_event.strLocation = text;
        return true;
    }
    bool SetBody(const std::string& text) override {
        m_event.strDescription = text;
        return true;
    }
    // Never modal: the client shows the item in its own window.
    bool Display(bool /*modal*/) override {
        const std::string folder = InvitationCacheFolder();
        if (folder.empty() || !MakePrivateFolder(folder)) return false;
        const std::time_t now = std::time(nullptr);
        // Each Display draws a new uid, so an item shown twice gives two files with two separate
        // events, not an update of the first.
        m_event.strUid = RandomHex(16) + "@" + HostName();
        m_event.tStamp = now;
        // A start for the user to change: the next half hour, for half an hour.
        m_event.tStart = NextHalfHour(now);
        m_event.tEnd = m_event.tStart + kMeetingLength;
        const std::string path = WriteInvitationFile(folder, FormatCalendarEvent(m_event));
        if (path.empty()) return false;
        return StartProgramDetached({"xdg-open", path});
    }

private:
    CalendarEvent m_event;
};

class CDesktopApplication : public IInvitationApplication {
public:
    std::unique_ptr<IInvitationItem> CreateItem(int kind) override {
        if (kind != kInvitationItemAppointment) return nullptr;
        return std::make_unique<CDesktopItem>();
    }
};

class CDesktopAutomation : public IInvitationAutomation {
public:
    bool IsClassRegistered(const std::string& programId) override {
        if (programId != kInvitationProgramId) return false;
        const auto answer = RunProgramForOutput({"xdg-mime", "query", "default", "text/calendar"},
                                                kQueryTimeLimit, kQueryOutputLimit);
        // An exit code of 0 with empty output still means that no application is set for the type.
        return answer && answer->nExitCode == 0 && !Trimmed(answer->strOut).empty();
    }
    // The desktop starts the client when it opens the item.
    std::unique_ptr<IInvitationApplication> GetRunningObject(
        const std::string& programId) override {
        if (programId != kInvitationProgramId) return nullptr;
        return std::make_unique<CDesktopApplication>();
    }
};

}  // namespace

// A relative XDG_CACHE_HOME is passed over, not resolved: with "cache" there and HOME=/home/u, the
// folder lies under /home/u/.cache.
std::string InvitationCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/wennicaster";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/wennicaster";
    return {};
}

std::unique_ptr<IInvitationAutomation> MakeDesktopInvitationAutomation() {
    return std::make_unique<CDesktopAutomation>();
}

// Goes by name and file type alone and cannot tell one run's items from another's, so it has to be
// called before this run shows an item.
void RemoveEarlierInvitations(const std::string& folder) {
    if (folder.empty()) return;
    // O_NOFOLLOW refuses a folder that is itself a link. The calls below work relative to this
    // descriptor, so they stay in the opened folder even if its path is renamed meanwhile.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* entries = ::fdopendir(fd);
    // Only a successful fdopendir takes over the descriptor; after a failure it is still ours to
    // close.
    if (entries == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW describes a link as a link, so S_ISREG turns it down even when its
        // name matches. "." and ".." already fail on length.
        if (!IsItemName(entry->d_name) ||
            ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        (void)::unlinkat(fd, entry->d_name,
                         0);  // an item left behind is cleared at the next clean-up
    }
    ::closedir(entries);  // closes fd too
}

}  // namespace v7::platform
