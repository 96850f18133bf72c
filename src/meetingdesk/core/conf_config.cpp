#include "core/conf_config.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/wfstream.h>

#include <mutex>

#include "v7_common/profile_dir.h"

namespace meetingdesk {

namespace {

struct HolderSlot {
    std::mutex mutex;
    ConfigHolder* pHolder = nullptr;
    wxString strDefaultSessionPath;
};

HolderSlot& Slot() {
    static HolderSlot slot;
    return slot;
}

// Loads an ini file into memory; null when it cannot be read.
std::unique_ptr<wxFileConfig> LoadIni(const wxString& path) {
    if (path.empty() || !wxFileName::FileExists(path)) return nullptr;
    wxFileInputStream stream(path);
    if (!stream.IsOk()) return nullptr;
    return std::make_unique<wxFileConfig>(stream, wxConvAuto());
}

}  // namespace

// ---- CConfigBase --------------------------------------------------------------

CConfigBase::~CConfigBase() = default;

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

bool CConfigBase::Flush() { return m_bOpen && m_pFile->Flush(); }

void CConfigBase::SetPath(const wxString& group) {
    if (m_bOpen) m_pFile->SetPath(group);
}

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

bool CConfigBase::ReadInt(const wxString& key, int* out) const {
    return m_bOpen && out != nullptr && m_pFile->Read(key, out);
}

bool CConfigBase::ReadString(const wxString& key, wxString* out) const {
    return m_bOpen && out != nullptr && m_pFile->Read(key, out);
}

bool CConfigBase::ReadString(const wxString& key, wxString* out, const wxString& def) const {
    return m_bOpen && out != nullptr && m_pFile->Read(key, out, def);
}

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
    wxFileName file(wxString::FromUTF8(GetPellinord7ProfileDir()), wxT("general.ini"));
    file.AppendDir(wxT("config"));
    m_strFilePath = file.GetFullPath();
}

bool CGeneralConfig::ReadConfig() {
    if (m_strFilePath.empty()) SetFilePath(wxString());
    const std::unique_ptr<wxFileConfig> file = LoadIni(m_strFilePath);
    if (!file) return false;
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
    return true;
}

// ---- CSessionConfig -----------------------------------------------------------

bool CSessionConfig::Read() {
    if (!IsOpen()) return false;
    long value = 0;
    ReadLong(wxT("/Properties/HDMode"), &value, 0L);
    m_nHDMode = static_cast<int>(value);
    ReadString(wxT("/Properties/ModuleType"), &m_strModuleType, wxT("dravenholtium-av"));
    ReadLong(wxT("/Properties/EncryptAV"), &value, 0L);
    m_nEncryptAV = static_cast<int>(value);
    return true;
}

// ---- ConfigHolder -------------------------------------------------------------

ConfigHolder* ConfigHolder::Instance() {
    HolderSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.pHolder == nullptr) slot.pHolder = new ConfigHolder();
    return slot.pHolder;
}

void ConfigHolder::Release() {
    HolderSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    delete slot.pHolder;
    slot.pHolder = nullptr;
}

ConfigHolder::ConfigHolder() {
    wxFileName folder = wxFileName::DirName(wxStandardPaths::Get().GetUserConfigDir());
    folder.AppendDir(wxT(".morvanex"));
    Slot().strDefaultSessionPath = folder.GetPath(wxPATH_GET_SEPARATOR) + wxT("config/session.ini");
}

ConfigHolder::~ConfigHolder() { m_session.Close(); }

wxString ConfigHolder::GetDefaultSessionPath() {
    HolderSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.strDefaultSessionPath;
}

}  // namespace meetingdesk
