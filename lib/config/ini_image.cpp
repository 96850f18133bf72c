#include "config/ini_image.h"

#include <sys/stat.h>
#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// wxFileConfig drops empty lines while reading; a line holding one space is
// kept, and written back as an empty line.
constexpr char kBlankLine[] = " ";

wxString KeyPath(std::string_view group, std::string_view key) {
    std::string path(group);
    if (path.empty() || path.front() != '/') {
        path.insert(path.begin(), '/');
    }
    if (path.back() != '/') {
        path += '/';
    }
    path.append(key);
    return wxString::FromUTF8(path.data(), path.size());
}

wxString GroupPath(std::string_view group) {
    std::string path(group);
    if (path.empty() || path.front() != '/') {
        path.insert(path.begin(), '/');
    }
    return wxString::FromUTF8(path.data(), path.size());
}

// Collects what wxFileConfig writes; wxMemoryOutputStream grows in small steps,
// which makes saving a large image slow.
class CStringOutputStream : public wxOutputStream {
public:
    std::string m_strBytes;

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override {
        m_strBytes.append(static_cast<const char*>(buffer), size);
        return size;
    }
};

// An empty file that an editor saved with its encoding's mark.
bool IsByteOrderMarkOnly(std::string_view bytes) {
    using namespace std::string_view_literals;
    for (std::string_view mark : {"\xef\xbb\xbf"sv, "\xff\xfe"sv, "\xfe\xff"sv,
                                  "\xff\xfe\x00\x00"sv, "\x00\x00\xfe\xff"sv}) {
        if (bytes == mark) {
            return true;
        }
    }
    return false;
}

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::optional<int> ParseNumber(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const size_t last = text.find_last_not_of(" \t");
    const std::string digits = text.substr(first, last - first + 1);
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    if (errno != 0 || end == digits.c_str() || *end != '\0' || value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

CIniImage::CIniImage(std::unique_ptr<wxFileConfig> config) : m_pConfig(std::move(config)) {}

CIniImage::~CIniImage() = default;

std::unique_ptr<CIniImage> CIniImage::FromFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return nullptr;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        return nullptr;
    }
    return FromBytes(content.str());
}

std::unique_ptr<CIniImage> CIniImage::FromBytes(std::string_view bytes) {
    wxString text;
    if (!bytes.empty()) {
        text = wxString(bytes.data(), wxConvAuto(), bytes.size());
        if (text.empty() && !IsByteOrderMarkOnly(bytes)) {
            // A UTF-16 or UTF-32 file that does not decode: refuse it rather
            // than save an empty image over it later.
            return nullptr;
        }
    }
    const std::string utf8 = text.utf8_string();

    // Lines end in CR LF, LF or CR; each one, also an empty one, becomes a line of the image.
    std::string lines;
    lines.reserve(utf8.size() + 16);
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = utf8.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = utf8.size();
        }
        const std::string_view line(utf8.data() + start, end - start);
        lines.append(line.empty() ? std::string_view(kBlankLine) : line);
        lines += '\n';
        if (end < utf8.size() && utf8[end] == '\r' && end + 1 < utf8.size() &&
            utf8[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }

    wxLogNull noLog;
    wxMemoryInputStream input(lines.data(), lines.size());
    auto config = std::make_unique<wxFileConfig>(input, wxConvUTF8);
    config->SetExpandEnvVars(false);
    config->SetRecordDefaults(false);
    return std::unique_ptr<CIniImage>(new CIniImage(std::move(config)));
}

std::optional<std::string> CIniImage::ReadValue(std::string_view group,
                                                std::string_view key) const {
    wxString value;
    if (!m_pConfig->Read(KeyPath(group, key), &value)) {
        return std::nullopt;
    }
    return value.utf8_string();
}

std::optional<int> CIniImage::ReadNumber(std::string_view group, std::string_view key) const {
    const std::optional<std::string> value = ReadValue(group, key);
    if (!value) {
        return std::nullopt;
    }
    return ParseNumber(*value);
}

std::string CIniImage::Read(const TextKey& key) const {
    const std::optional<std::string> value = ReadValue(key.szGroup, key.szName);
    return value ? *value : std::string(key.szDefault);
}

int CIniImage::Read(const IntKey& key) const {
    return ReadNumber(key.szGroup, key.szName).value_or(key.nDefault);
}

bool CIniImage::Read(const BoolKey& key) const {
    const std::optional<int> value = ReadNumber(key.szGroup, key.szName);
    return value ? *value != 0 : key.bDefault;
}

bool CIniImage::WriteText(std::string_view group, std::string_view key, const std::string& value) {
    return m_pConfig->Write(KeyPath(group, key), wxString::FromUTF8(value));
}

bool CIniImage::WriteInt(std::string_view group, std::string_view key, int value) {
    return m_pConfig->Write(KeyPath(group, key), static_cast<long>(value));
}

bool CIniImage::WriteBool(std::string_view group, std::string_view key, bool value) {
    return m_pConfig->Write(KeyPath(group, key), value ? 1L : 0L);
}

bool CIniImage::HasGroup(std::string_view group) const {
    return m_pConfig->HasGroup(GroupPath(group));
}

bool CIniImage::DeleteGroup(std::string_view group) {
    return m_pConfig->DeleteGroup(GroupPath(group));
}

std::vector<std::string> CIniImage::GroupNames() const {
    std::vector<std::string> names;
    const wxString oldPath = m_pConfig->GetPath();
    m_pConfig->SetPath("/");
    wxString name;
    long cookie = 0;
    for (bool more = m_pConfig->GetFirstGroup(name, cookie); more;
         more = m_pConfig->GetNextGroup(name, cookie)) {
        names.push_back(name.utf8_string());
    }
    m_pConfig->SetPath(oldPath);
    return names;
}

std::string CIniImage::ToBytes() const {
    CStringOutputStream output;
    m_pConfig->Save(output, wxConvUTF8);
    const std::string& lines = output.m_strBytes;
    const size_t size = lines.size();
    std::string bytes;
    bytes.reserve(size + size / 16 + 2);
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) {
            end = lines.size();
        }
        const std::string_view line(lines.data() + start, end - start);
        if (!IsBlank(line)) {
            bytes.append(line);
        }
        bytes += "\r\n";
        start = end + 1;
    }
    return bytes;
}

bool CIniImage::SaveTo(const std::string& path, FilePrivacy privacy) const {
    return WriteFileAtomically(path, ToBytes(), privacy);
}
