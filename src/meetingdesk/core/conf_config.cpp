/*
 * Loads ini files into memory and copies their keys into typed members, putting a default where a
 * key is missing. LoadIni does the loading for both CConfigBase, which keeps the parsed file until
 * Close, and CGeneralConfig, which parses it afresh for each read or save. The session and record
 * classes need a successful Open before Read, while the version class opens its file itself. Only
 * the general settings are written to disk here: the template copied for a new profile and the
 * chosen camera. One holder owns a set of all four, and a mutex guards its creation and deletion
 * but not the settings inside.
 */
#include "core/conf_config.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/wfstream.h>

#include <mutex>

#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"

namespace meetingdesk {

namespace {

// The mutex covers both other fields. The path is kept outside the holder, so it outlives Release.
// Destroying the slot does not delete the holder; Release does that.
struct HolderSlot {
    std::mutex mutex;
    ConfigHolder* pHolder = nullptr;
    wxString strDefaultSessionPath;
};

// A local static is built on first call, and the language makes that safe when several threads
// arrive together.
HolderSlot& Slot() {
    static HolderSlot slot;
    return slot;
}

// Larger files are not settings: they are refused before anything is read.
constexpr wxULongLong_t kMaxIniBytes = 4 * 1024 * 1024;

// Loads an ini file into memory; null when it cannot be read.
std::unique_ptr<wxFileConfig> LoadIni(const wxString& path) {
    if (path.empty() || !wxFileName::FileExists(path)) return nullptr;
    const wxULongLong size = wxFileName::GetSize(path);
    // The size is wxInvalidSize when it can't be determined. A file of exactly 4194304 bytes is
    // still accepted.
    if (size == wxInvalidSize || size.GetValue() > kMaxIniBytes) return nullptr;
    wxFileInputStream stream(path);
    if (!stream.IsOk()) return nullptr;
    // The constructor parses the whole stream, so the stream may close on return. A config built
    // from a stream has no file name, which is why flushing or destroying it leaves the disk
    // alone.
    return std::make_unique<wxFileConfig>(stream, wxConvAuto());
}

}  // namespace

// ---- CConfigBase --------------------------------------------------------------

CConfigBase::~CConfigBase() = default;

// While open, the path is not looked at: switching to another file takes a Close first. m_bOpen is
// true exactly when m_pFile is set, and the other methods rely on that before they use the
// pointer.
bool CConfigBase::Open(const wxString& path) {
    if (m_bOpen) return true;
    m_pFile = LoadIni(path);
    m_bOpen = m_pFile != nullptr;
    return m_bOpen;
}

void CConfigBase::Close() {
    if (!m_bOpen) return;
    m_pFile.reset();
    m_bOpen = false;
}

// True means only that the file is open and the config raised no error; with no file name behind
// it, nothing reaches the disk.
bool CConfigBase::Flush() { return m_bOpen && m_pFile->Flush(); }

// Later keys without a leading slash are looked up under this group. Keys that start with a slash,
// as the classes below use, don't depend on it.
void CConfigBase::SetPath(const wxString& group) {
    if (m_bOpen) m_pFile->SetPath(group);
}

bool CConfigBase::HasGroup(const wxString& group) const { return m_bOpen && m_pFile->HasGroup(group); }

wxString CConfigBase::GetPath() const { return m_bOpen ? m_pFile->GetPath() : wxString(); }

bool CConfigBase::ReadBool(const wxString& key, bool* out, bool def) const {
    return m_bOpen && out != nullptr && m_pFile->Read(key, out, def);
}

bool CConfigBase::ReadLong(const wxString& key, long* out, long def) const {
    return m_bOpen && out != nullptr && m_pFile->Read(key, out, def);
}

bool CConfigBase::ReadDouble(const wxString& key, double* out, double def) const {
    return m_bOpen && out != nullptr && m_pFile->Read(key, out, def);
}

// Without a default, a missing key leaves the output as it was, so the caller must set it
// beforehand. The same holds for the ReadString without a default.
bool CConfigBase::ReadInt(const wxString& key, int* out) const {
    return m_bOpen && out != nullptr && m_pFile->Read(key, out);
}

bool CConfigBase::ReadString(const wxString& key, wxString* out) const {
    return m_bOpen && out != nullptr && m_pFile->Read(key, out);
}

bool CConfigBase::ReadString(const wxString& key, wxString* out, const wxString& def) const {
    return m_bOpen && out != nullptr && m_pFile->Read(key, out, def);
}

// The four writers change the copy in memory: later reads see the new value, and Close drops it.
bool CConfigBase::WriteBool(const wxString& key, bool value) { return m_bOpen && m_pFile->Write(key, value); }
bool CConfigBase::WriteLong(const wxString& key, long value) { return m_bOpen && m_pFile->Write(key, value); }
bool CConfigBase::WriteDouble(const wxString& key, double value) { return m_bOpen && m_pFile->Write(key, value); }
bool CConfigBase::WriteString(const wxString& key, const wxString& value) {
    return m_bOpen && m_pFile->Write(key, value);
}

// ---- CGeneralConfig -----------------------------------------------------------

void CGeneralConfig::SetFilePath(const wxString& path) {
    if (!path.empty()) {
        m_strFilePath = path;
        return;
    }
    // The folder is appended after the file name is set, which gives the profile folder, then
    // config, then general.ini.
    wxFileName file(wxString::FromUTF8(GetPellinord7ProfileDir()), wxT("general.ini"));
    file.AppendDir(wxT("config"));
    m_strFilePath = file.GetFullPath();
}

// Each read stores its default when the key is missing, so a successful call also overwrites
// values set earlier through the setters. The name tag colours have no key and are kept.
bool CGeneralConfig::ReadConfig() {
    if (m_strFilePath.empty()) SetFilePath(wxString());
    if (!wxFileName::FileExists(m_strFilePath)) {
        // A new profile starts from the program folder's template.
        wxLogNull quiet;
        const wxFileName target(m_strFilePath);
        // Creates missing parent folders as well, open to the owner alone.
        wxFileName::Mkdir(target.GetPath(), 0700, wxPATH_MKDIR_FULL);
        const wxString source = wxString::FromUTF8(v7::common::GetProgramDir()) + wxT("/config/general.ini");
        // Without overwriting, so a file that has appeared since the check is kept.
        if (wxFileName::FileExists(source)) wxCopyFile(source, m_strFilePath, false);
    }
    const std::unique_ptr<wxFileConfig> file = LoadIni(m_strFilePath);
    if (!file) return false;
    file->Read(wxT("/Conference/ShowAVWizard"), &m_bShowAVWizard, true);
    file->Read(wxT("/Conference/VideoDisabled"), &m_bVideoDisabled, false);
    file->Read(wxT("/Conference/IntelligentControl"), &m_bIntelligentControl, true);
    file->Read(wxT("/Conference/TipWnd"), &m_bTipWnd, true);
    // Shared by the integer keys below. Nothing carries over from one to the next, because each
    // read stores either the key's value or its own default.
    long value = 0;
    file->Read(wxT("/Conference/RenderType"), &value, 6L);
    m_nRenderType = static_cast<int>(value);
    file->Read(wxT("/Conference/KeepRatio"), &m_bKeepRatio, true);
    file->Read(wxT("/Conference/HardwareEncode"), &m_bHardwareEncode, false);
    file->Read(wxT("/Conference/HardwareDecode"), &m_bHardwareDecode, false);
    file->Read(wxT("/Conference/HardwareEncodeWidth"), &value, 320L);
    m_nHardwareEncodeWidth = static_cast<int>(value);
    file->Read(wxT("/Conference/HardwareEncodeHeight"), &value, 240L);
    m_nHardwareEncodeHeight = static_cast<int>(value);
    file->Read(wxT("/Conference/HardwareDecodeWidth"), &value, 320L);
    m_nHardwareDecodeWidth = static_cast<int>(value);
    file->Read(wxT("/Conference/HardwareDecodeHeight"), &value, 240L);
    m_nHardwareDecodeHeight = static_cast<int>(value);
    file->Read(wxT("/Options/Video1ColorSpace"), &m_strVideo1ColorSpace, wxString());
    file->Read(wxT("/Options/IndexInterval"), &value, 5L);
    m_nIndexInterval = static_cast<int>(value);
    long custom = -1;
    file->Read(wxT("/Conference/CustomVideoQuality"), &custom, -1L);
    // A missing key reads as -1 and gives 1; 0 to 3 give 0; 4 and above give 1 again.
    m_nVideoAutoSize = custom < 0 ? 1 : (custom >= 4 ? 1 : 0);
    file->Read(wxT("/Conference/OutputVideoWidth"), &value, 0L);
    m_nOutputVideoWidth = static_cast<int>(value);
    file->Read(wxT("/Conference/OutputVideoHeight"), &value, 0L);
    m_nOutputVideoHeight = static_cast<int>(value);
    // The key's spelling is part of the file format: with another spelling, a file that holds this
    // key would read as false.
    file->Read(wxT("/Conference/UseFixeVideoSizeCapture"), &m_bUseFixedCapture, false);
    file->Read(wxT("/Conference/FixedCaptureWidth"), &value, 640L);
    m_nFixedCaptureWidth = static_cast<int>(value);
    file->Read(wxT("/Conference/FixedCaptureHeight"), &value, 480L);
    m_nFixedCaptureHeight = static_cast<int>(value);
    file->Read(wxT("/Conference/AudioCaptureDeviceName"), &m_strAudioCaptureName, wxString());
    file->Read(wxT("/Conference/AudioCaptureDeviceIDString"), &m_strAudioCaptureId, wxString());
    file->Read(wxT("/Conference/AudioPlaybackDeviceName"), &m_strAudioPlaybackName, wxString());
    file->Read(wxT("/Conference/AudioPlaybackDeviceIDString"), &m_strAudioPlaybackId, wxString());
    file->Read(wxT("/Conference/AGCFactor"), &m_dAGCFactor, 1.0);
    file->Read(wxT("/Conference/AGCDefault"), &m_dAGCDefault, 1.0);
    file->Read(wxT("/Conference/AudioDelay"), &value, 0L);
    m_nAudioDelay = static_cast<int>(value);
    file->Read(wxT("/Conference/AEC_Ratio"), &m_dAECRatio, 0.0);
    file->Read(wxT("/Conference/VideoCaptureDeviceName"), &m_strVideoCaptureName, wxString());
    file->Read(wxT("/Conference/VideoCaptureDeviceIDString"), &m_strVideoCaptureId, wxString());
    ++m_nReadCount;
    return true;
}

// Starts from the file as it is now and replaces two keys, so its other settings survive. Changes
// made in memory to anything but the camera are not saved.
bool CGeneralConfig::SaveVideoCaptureDevice() {
    if (m_strFilePath.empty()) SetFilePath(wxString());
    std::unique_ptr<wxFileConfig> file = LoadIni(m_strFilePath);
    // A missing file starts empty; one that is there but unreadable is left alone.
    if (!file) {
        // This also covers a file that LoadIni refuses for its size.
        if (wxFileName::FileExists(m_strFilePath)) return false;
        // Empty names and style 0 keep this config from attaching itself to the default files on
        // disk.
        file = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString(), wxString(), 0);
    }
    file->Write(wxT("/Conference/VideoCaptureDeviceName"), m_strVideoCaptureName);
    file->Write(wxT("/Conference/VideoCaptureDeviceIDString"), m_strVideoCaptureId);
    // Written beside the file and moved over it, so a failed write loses nothing.
    const wxString temporary = m_strFilePath + wxT(".tmp");
    {
        wxFileOutputStream out(temporary);
        // Close is checked as well, since a write error may show only then. The block ends the
        // stream's life before the file is moved.
        if (!out.IsOk() || !file->Save(out, wxConvUTF8) || !out.Close()) {
            wxRemoveFile(temporary);
            return false;
        }
    }
    return wxRenameFile(temporary, m_strFilePath, true);
}

// ---- CSessionConfig -----------------------------------------------------------

bool CSessionConfig::Read() {
    if (!IsOpen() || (!HasGroup(wxT("/Room")) && !HasGroup(wxT("/Properties")))) return false;
    long value = 0;
    ReadLong(wxT("/Properties/HDMode"), &value, 0L);
    m_nHDMode = static_cast<int>(value);
    ReadString(wxT("/Properties/ModuleType"), &m_strModuleType, wxT("dravenholtium-av"));
    ReadLong(wxT("/Properties/EncryptAV"), &value, 0L);
    m_nEncryptAV = static_cast<int>(value);
    ReadString(wxT("/Room/ClientDisplayName"), &m_strClientDisplayName, wxString());
    ReadString(wxT("/Room/Title"), &m_strTitle, wxString());
    ReadString(wxT("/Room/ClientID"), &m_strClientID, wxString());
    ReadString(wxT("/Room/HostID"), &m_strHostID, wxString());
    wxString sessionId;
    ReadString(wxT("/Room/SessionID"), &sessionId, wxString());
    // Goes through the setter so that the UTF-8 copy follows the id.
    SetSessionID(sessionId);
    ReadString(wxT("/Properties/LogServer"), &m_strLogServer, wxString());
    ReadString(wxT("/Properties/CustomSession"), &m_strCustomSession, wxString());
    ReadLong(wxT("/Properties/SSL"), &value, 0L);
    m_nSSL = static_cast<int>(value);
    ReadLong(wxT("/Properties/QualityPower"), &value, 1L);
    m_nQualityPower = static_cast<int>(value);
    ReadLong(wxT("/Properties/VideoQuality"), &value, 0L);
    m_nVideoQuality = static_cast<int>(value);
    // Needs the quality power read just before. A quality of 3 with a power of 1 becomes 1.
    if (m_nVideoQuality > m_nQualityPower) m_nVideoQuality = m_nQualityPower;
    ReadBool(wxT("/Properties/ThirdVideo"), &m_bThirdVideo, false);
    long maxBps = 2048;
    ReadLong(wxT("/Properties/video_max_bps"), &maxBps, 2048L);
    ReadLong(wxT("/Properties/MaxSpeed"), &value, 0L);
    // MaxSpeed 512 is taken as it is; 0 or a missing key takes video_max_bps, and 2048 when that
    // is missing too.
    m_nMaxSpeed = static_cast<int>(value != 0 ? value : maxBps);
    ReadLong(wxT("/Properties/video_rotation_mode"), &value, 1L);
    m_nVideoRotationMode = static_cast<int>(value);
    ReadLong(wxT("/Properties/ConfMode"), &value, 1L);
    m_nConfMode = static_cast<int>(value);
    return true;
}

void CSessionConfig::SetSessionID(const wxString& id) {
    m_strSessionID = id;
    const wxScopedCharBuffer utf8 = id.utf8_str();
    // Copied by length into a string of its own, because the buffer ends with this call.
    m_strSessionIDNarrow.assign(utf8.data(), utf8.length());
}

// With a power of 1, index 3 makes both 3, while index 0 lowers the quality and leaves the power
// at 1. The power is never lowered here.
void CSessionConfig::UpdateCurrentAndMax(int index) {
    m_nVideoQuality = index;
    if (index > m_nQualityPower) m_nQualityPower = index;
}

// Trims a copy at the right end, so the stored code stays as read. The comparison is exact: "ZEL
// " matches, " ZEL" and "zel" do not.
bool CSessionConfig::IsZELSession() const {
    wxString code = m_strCustomSession;
    code.Trim(true);
    return code == wxT("ZEL");
}

// ---- CVersionConfig and RecordCfg -------------------------------------------------

void CVersionConfig::SetFilePath(const wxString& path) {
    m_strFilePath = path.empty() ? wxString::FromUTF8(v7::common::GetProgramDir()) + wxT("/config/version.ini") : path;
}

// Only opens the file and copies no keys into members; callers read them through the base's
// methods. A second call while open returns true without reloading.
bool CVersionConfig::Read() {
    if (m_strFilePath.empty()) SetFilePath(wxString());
    return Open(m_strFilePath);
}

// The caller opens the file first. Missing keys still count as valid, with 640x480, and the valid
// mark stays set after Close.
bool RecordCfg::Read() {
    if (!IsOpen()) return false;
    long value = 0;
    ReadLong(wxT("/Video/VideoWidth"), &value, 640L);
    m_nVideoWidth = static_cast<int>(value);
    ReadLong(wxT("/Video/VideoHeight"), &value, 480L);
    m_nVideoHeight = static_cast<int>(value);
    m_bValid = true;
    return true;
}

// Only builds the path; whether the file exists is for the caller to find out.
wxString GetConfRecordIniPath() {
    return wxString::FromUTF8(GetPellinord7ProfileDir()) + wxT("/config/conf_record.ini");
}

wxString GetConfRecordTemplatePath() {
    return wxString::FromUTF8(v7::common::GetProgramDir()) + wxT("/config/conf_record.ini");
}

// ---- ConfigHolder -------------------------------------------------------------

ConfigHolder* ConfigHolder::Instance() {
    HolderSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    // The lock is held while the constructor runs, so two threads can't each build a holder.
    if (slot.pHolder == nullptr) slot.pHolder = new ConfigHolder();
    return slot.pHolder;
}

// Pointers and references taken from the holder earlier are dead afterwards. The next Instance
// call builds a new holder with default settings.
void ConfigHolder::Release() {
    HolderSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    delete slot.pHolder;
    slot.pHolder = nullptr;
}

ConfigHolder::ConfigHolder() {
    // DirName takes the whole path as a folder; otherwise its last part would count as a file
    // name.
    wxFileName folder = wxFileName::DirName(wxStandardPaths::Get().GetUserConfigDir());
    folder.AppendDir(wxT(".morvanex"));
    // Runs under the lock that Instance holds, so it writes the slot directly: locking the mutex
    // again here would hang. The path already ends in a separator, so the rest is simply appended.
    Slot().strDefaultSessionPath = folder.GetPath(wxPATH_GET_SEPARATOR) + wxT("config/session.ini");
}

ConfigHolder::~ConfigHolder() { m_session.Close(); }

// Empty until Instance has been called once, since the holder's constructor fills it in. Returns a
// copy made under the lock.
wxString ConfigHolder::GetDefaultSessionPath() {
    HolderSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.strDefaultSessionPath;
}

}  // namespace meetingdesk
