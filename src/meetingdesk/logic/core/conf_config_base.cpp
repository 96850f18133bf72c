/*
 * Loads an ini file into memory and answers typed reads from that copy. Open takes the bytes
 * through the size check, the decoding and the line preparation into a wxFileConfig that has no
 * file behind it. The number readers fetch a key's text and parse it strictly here, so a damaged
 * value counts as not found. The open flag and the file pointer change together, which is why the
 * methods test only the flag before using the pointer.
 */
#include "logic/core/conf_config_base.h"

#include <sys/stat.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "config/ini_text.h"

namespace meetingdesk {

namespace {

// A whole decimal number, blanks around it allowed.
bool ParseLong(const wxString& value, long* out) {
    const std::string text = value.utf8_string();
    // Blanks are cut at both ends because strtol stops at trailing ones: " 42 " gives 42, while
    // "42x" and "4.5" are refused.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const size_t last = text.find_last_not_of(" \t");
    const std::string digits = text.substr(first, last - first + 1);
    // strtol sets errno only on failure, so an old value would look like an overflow.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(digits.c_str(), &end, 10);
    if (errno != 0 || end == digits.c_str() || *end != '\0') return false;
    *out = number;
    return true;
}

// A decimal number with "." whatever the process's locale.
bool ParseDouble(const wxString& value, double* out) {
    const std::string text = value.utf8_string();
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars does not take a leading plus sign, so "+1.5" is read from the 1.
    if (*begin == '+') ++begin;
    double number = 0;
    const auto [stop, error] = std::from_chars(begin, end, number);
    // The number must reach the end of the text, so "1,5" is refused; from_chars also accepts
    // "inf" and "nan", which the last test rejects.
    if (error != std::errc() || stop != end || !std::isfinite(number)) return false;
    *out = number;
    return true;
}

std::unique_ptr<wxFileConfig> LoadIni(const wxString& path) {
    const std::optional<std::string> bytes = ReadConfFileBytes(path);
    if (!bytes) return nullptr;
    const std::optional<std::string> text = ini_text::DecodeFileBytes(*bytes);
    if (!text) return nullptr;
    const std::string lines = ini_text::PrepareLines(*text);
    // Silences logging until the function returns, which covers the parsing in the constructor
    // below.
    wxLogNull quiet;  // a malformed line is skipped, not reported in a window
    wxMemoryInputStream input(lines.data(), lines.size());
    auto file = std::make_unique<wxFileConfig>(input, wxConvUTF8);
    file->SetExpandEnvVars(false);
    // Keeps a read with a default from adding that default to the loaded copy.
    file->SetRecordDefaults(false);
    return file;
}

}  // namespace

std::optional<std::string> ReadConfFileBytes(const wxString& path) {
    if (path.empty()) return std::nullopt;
    const std::string name = path.utf8_string();
    struct stat info {};
    // stat follows links, so a link to a regular file is accepted, while a pipe, which could block
    // the read, is not. The size is checked before any buffer is allocated.
    if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > kMaxConfFileBytes)
        return std::nullopt;
    std::ifstream file(name, std::ios::binary);
    if (!file) return std::nullopt;
    // One byte more than the size seen tells a file that grew meanwhile.
    std::string bytes(static_cast<size_t>(info.st_size) + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A normal read ends short at the end of the file and sets the fail flag, so only bad() and a
    // completely filled buffer count as failure.
    if (file.bad() || static_cast<size_t>(file.gcount()) == bytes.size()) return std::nullopt;
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes;
}

wxString JoinConfPath(const wxString& folder, const wxString& name) {
    // An empty folder gives the bare name, not a path from the root; "/a" and "/a/" both give
    // "/a/b" for "b".
    if (folder.empty() || folder.EndsWith(wxT("/"))) return folder + name;
    return folder + wxT("/") + name;
}

CConfigBase::CConfigBase() = default;

// Defined here, where wxFileConfig is a complete type, as the unique_ptr needs it to delete the
// file.
CConfigBase::~CConfigBase() = default;

bool CConfigBase::Open(const wxString& path) {
    // To load another path, or the same file after a change, Close has to come first. A failed
    // Open leaves the base closed and can be repeated.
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
    // wxFileConfig creates a group that does not exist, so ask HasGroup before entering it, not
    // after.
    if (m_bOpen) m_pFile->SetPath(group);
}

bool CConfigBase::HasGroup(const wxString& group) const {
    return m_bOpen && m_pFile->HasGroup(group);
}

wxString CConfigBase::GetPath() const { return m_bOpen ? m_pFile->GetPath() : wxString(); }

bool CConfigBase::ReadBool(const wxString& key, bool* out, bool def) const {
    if (!m_bOpen || out == nullptr) return false;
    long value = 0;
    // When the key is missing or holds no number, value carries the default, so the line below
    // serves both cases: "2" is true, and "yes" gives the default.
    const bool found = ReadLong(key, &value, def ? 1 : 0);
    *out = value != 0;
    return found;
}

bool CConfigBase::ReadLong(const wxString& key, long* out, long def) const {
    if (!m_bOpen || out == nullptr) return false;
    wxString text;
    // A missing key and a text that is no whole number end alike, with the default.
    if (m_pFile->Read(key, &text) && ParseLong(text, out)) return true;
    *out = def;
    return false;
}

bool CConfigBase::ReadInt(const wxString& key, int* out) const {
    if (!m_bOpen || out == nullptr) return false;
    long value = 0;
    // Without a default the output stays untouched on failure; the overload below relies on this
    // result to fill in its own.
    if (!ReadLong(key, &value, 0)) return false;
    *out = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
    return true;
}

bool CConfigBase::ReadInt(const wxString& key, int* out, int def) const {
    if (!m_bOpen || out == nullptr) return false;
    if (ReadInt(key, out)) return true;
    *out = def;
    return false;
}

bool CConfigBase::ReadDouble(const wxString& key, double* out, double def) const {
    if (!m_bOpen || out == nullptr) return false;
    wxString text;
    if (m_pFile->Read(key, &text) && ParseDouble(text, out)) return true;
    *out = def;
    return false;
}

bool CConfigBase::ReadString(const wxString& key, wxString* out) const {
    return m_bOpen && out != nullptr && m_pFile->Read(key, out);
}

bool CConfigBase::ReadString(const wxString& key, wxString* out, const wxString& def) const {
    return m_bOpen && out != nullptr && m_pFile->Read(key, out, def);
}

namespace {

wxString KeyPath(const char* group, const char* name) {
    // With a group name that has no leading "/", the path is resolved from the current group, so
    // these reads depend on the last SetPath.
    return wxString::FromUTF8(group) + wxT("/") + wxString::FromUTF8(name);
}

}  // namespace

bool CConfigBase::Read(const BoolKey& key, bool* out) const {
    return ReadBool(KeyPath(key.szGroup, key.szName), out, key.bDefault);
}

bool CConfigBase::Read(const IntKey& key, int* out) const {
    return ReadInt(KeyPath(key.szGroup, key.szName), out, key.nDefault);
}

bool CConfigBase::WriteBool(const wxString& key, bool value) {
    // Stored as 1 or 0, the form ReadBool understands.
    return m_bOpen && m_pFile->Write(key, value ? 1L : 0L);
}
bool CConfigBase::WriteLong(const wxString& key, long value) {
    return m_bOpen && m_pFile->Write(key, value);
}
bool CConfigBase::WriteDouble(const wxString& key, double value) {
    return m_bOpen && m_pFile->Write(key, value);
}
bool CConfigBase::WriteString(const wxString& key, const wxString& value) {
    return m_bOpen && m_pFile->Write(key, value);
}

}  // namespace meetingdesk
