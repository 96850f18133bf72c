/*
 * Builds the process's one settings holder on first use and derives the client's file and folder
 * names from the profile and program folders. The pointer to the holder, its lock and the default
 * session path share one static slot, which outlives the holder. The path helpers join names,
 * while GetAutoConfPath asks the holder and so may create it.
 */
#include "logic/core/conf_config.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <atomic>
#include <mutex>

#include "platform/core/random_text.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"

namespace meetingdesk {

namespace {

struct HolderSlot {
    std::mutex mutex;  // serialises creation and release
    std::atomic<ConfigHolder*> pHolder{nullptr};
    wxString strDefaultSessionPath;  // guarded by mutex
};

// A local static is built on first use, so Instance also works while other globals are still being
// constructed.
HolderSlot& Slot() {
    static HolderSlot slot;
    return slot;
}

wxString ProfileFolder() { return wxString::FromUTF8(GetPellinord7ProfileDir()); }
wxString ProgramFolder() { return wxString::FromUTF8(v7::common::GetProgramDir()); }

}  // namespace

// ---- ConfigHolder -------------------------------------------------------------

ConfigHolder* ConfigHolder::Instance() {
    HolderSlot& slot = Slot();
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished holder, without taking the lock.
    if (ConfigHolder* holder = slot.pHolder.load(std::memory_order_acquire)) return holder;
    std::lock_guard<std::mutex> lock(slot.mutex);
    // Looked up again under the lock, as another thread may have built the holder since the first
    // look.
    ConfigHolder* holder = slot.pHolder.load(std::memory_order_relaxed);
    if (holder == nullptr) {
        holder = new ConfigHolder();
        slot.pHolder.store(holder, std::memory_order_release);
    }
    return holder;
}

void ConfigHolder::Release() {
    HolderSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    // The pointer is cleared before the destructor runs, still under the lock, so the destructor
    // must not call Instance: it would wait for its own lock.
    delete slot.pHolder.exchange(nullptr);
}

ConfigHolder::ConfigHolder() {
    // Called with the slot's mutex held. The folder part keeps the system's
    // separator; the tail is written as one literal.
    wxFileName folder = wxFileName::DirName(wxStandardPaths::Get().GetUserConfigDir());
    folder.AppendDir(wxT(".morvanex"));
    // Written without locking, since Instance already holds this mutex, which is not recursive.
    Slot().strDefaultSessionPath = folder.GetPath(wxPATH_GET_SEPARATOR) + wxT("config/session.ini");
}

ConfigHolder::~ConfigHolder() {
    m_session.Close();
    m_record.Close();
}

int ConfigHolder::GetVideoQuality() {
    // After a read, a custom quality of 2 turns auto size off and is returned; 5 turns it on and
    // the conference parameters decide.
    const int custom = m_general.GetCustomVideoQuality();
    if (m_general.GetVideoAutoSize() == 0 && custom >= 0) return custom;
    return m_session.GetVideoQuality();
}

wxString ConfigHolder::GetDefaultSessionPath() {
    HolderSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.strDefaultSessionPath;
}

// ---- Paths ----------------------------------------------------------------------

wxString GetConfRecordIniPath() {
    return JoinConfPath(JoinConfPath(ProfileFolder(), wxT("config")), wxT("conf_record.ini"));
}

wxString GetDefaultConfRecordIniPath() {
    return JoinConfPath(JoinConfPath(ProgramFolder(), wxT("config")), wxT("conf_record.ini"));
}

wxString GetAutoConfPath() { return ConfigHolder::Instance()->GetGeneral().GetAutoConfPath(); }

wxString GetDefaultBannerPath() {
    return JoinConfPath(JoinConfPath(ProgramFolder(), wxT("template")), wxT("banner.jpg"));
}

wxString GetConfTempDir() { return JoinConfPath(ProfileFolder(), wxT("conf_temp")); }

wxString MakeConfTempFolderName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return MakeConfTempFolderName(ProfileFolder(), local);
}

wxString MakeConfTempFolderName(const wxString& profileFolder, const std::tm& localTime) {
    char stamp[64];
    // On 0 the buffer's contents are undefined, so the name falls back to the random part alone.
    if (std::strftime(stamp, sizeof stamp, "%Y_%m_%d_%H_%M_%S_", &localTime) == 0) stamp[0] = '\0';
    const wxString tempDir = JoinConfPath(profileFolder, wxT("conf_temp"));
    return JoinConfPath(tempDir,
                        wxString::FromUTF8(stamp) + CRandomStringHelper().GetRandomString(5));
}

// ---- CRandomStringHelper --------------------------------------------------------

wxString CRandomStringHelper::GetRandomString(size_t length) const {
    // Too long a request gives an empty text, not a shortened one.
    if (length > kMaxLength) return wxString();
    return wxString::FromUTF8(v7::platform::RandomText(length));
}

int32_t CRandomStringHelper::NextRandom(int32_t x) {
    if (x == 0) return 520932930;
    // The two products equal x * 16807 modulo 2147483647 without a large intermediate: 1 gives
    // 16807, and 127773 gives -2836, which becomes 2147480811.
    const int64_t next =
        static_cast<int64_t>(x % 127773) * 16807 - static_cast<int64_t>(x / 127773) * 2836;
    return static_cast<int32_t>(next < 0 ? next + 2147483647 : next);
}

// ---- RemoveDirTraverser ---------------------------------------------------------

wxDirTraverseResult RemoveDirTraverser::OnFile(const wxString& filename) {
    m_files.Add(filename);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult RemoveDirTraverser::OnDir(const wxString& dirname) {
    // A folder arrives before the folders inside it, so removal has to run from the end of the
    // list.
    m_folders.Add(dirname);
    return wxDIR_CONTINUE;
}

}  // namespace meetingdesk
