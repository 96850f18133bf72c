#include "config/ini_image.h"

#include <sys/stat.h>
#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "config/ini_text.h"

namespace {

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

std::string SizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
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

std::atomic<size_t> CIniImage::s_maxFileSize{CIniImage::kDefaultMaxFileSize};

void CIniImage::SetMaxFileSize(size_t bytes) { s_maxFileSize = bytes; }

size_t CIniImage::MaxFileSize() { return s_maxFileSize; }

std::unique_ptr<CIniImage> CIniImage::FromFile(const std::string& path, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::unique_ptr<CIniImage> {
        if (error != nullptr) {
            *error = why;
        }
        return nullptr;
    };
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return fail("The settings file " + path + " does not exist.");
    }
    const size_t cap = s_maxFileSize;
    if (static_cast<unsigned long long>(info.st_size) > cap) {
        return fail("The settings file " + path + " is larger than " + SizeText(cap) +
                    " and is not read; it is left as it is.");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return fail("The settings file " + path + " cannot be opened for reading.");
    }
    // One byte more than the size seen tells a file that grew meanwhile.
    std::string content(static_cast<size_t>(info.st_size) + 1, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    if (file.bad() || static_cast<size_t>(file.gcount()) == content.size()) {
        return fail("The settings file " + path +
                    " cannot be read (it changed while it was read).");
    }
    content.resize(static_cast<size_t>(file.gcount()));
    std::unique_ptr<CIniImage> image = FromBytes(content);
    if (!image) {
        return fail("The settings file " + path +
                    " is not in a text encoding that can be read; it is left as it is.");
    }
    return image;
}

std::unique_ptr<CIniImage> CIniImage::FromBytes(std::string_view bytes) {
    const std::optional<std::string> text = ini_text::DecodeFileBytes(bytes);
    if (!text) {
        // Refusing it keeps a later save from writing an empty image over it.
        return nullptr;
    }
    const std::string lines = ini_text::PrepareLines(*text);

    wxLogNull noLog;
    wxMemoryInputStream input(lines.data(), lines.size());
    auto config = std::make_unique<wxFileConfig>(input, wxConvUTF8);
    config->SetExpandEnvVars(false);
    config->SetRecordDefaults(false);
    std::unique_ptr<CIniImage> image(new CIniImage(std::move(config)));
    image->KeepSections(bytes);
    return image;
}

std::string CIniImage::SavedLines() const {
    CStringOutputStream output;
    m_pConfig->Save(output, wxConvUTF8);
    return std::move(output.m_strBytes);
}

void CIniImage::KeepSections(std::string_view fileBytes) {
    if (!ini_text::ReadsAsUtf8(fileBytes)) {
        return;  // UTF-16 and UTF-32 files are written whole as UTF-8
    }
    using namespace std::string_view_literals;
    if (fileBytes.substr(0, 3) == "\xef\xbb\xbf"sv) {
        fileBytes.remove_prefix(3);  // the mark is the whole file's, not the top section's
    }
    std::vector<ini_text::Section> source = ini_text::SplitSections(fileBytes);
    const std::vector<ini_text::Section> saved = ini_text::SplitSections(SavedLines());
    // A group written twice in the file is written once, merged: only groups the
    // file and the image both hold once are kept.
    struct Seen {
        int inFile = 0;
        int inImage = 0;
        size_t index = 0;  // in `source`
    };
    std::unordered_map<std::string, Seen> seen;
    for (size_t i = 0; i < source.size(); ++i) {
        Seen& entry = seen[source[i].name];
        ++entry.inFile;
        entry.index = i;
    }
    for (const ini_text::Section& section : saved) {
        ++seen[section.name].inImage;
    }
    for (const ini_text::Section& section : saved) {
        const Seen& entry = seen[section.name];
        if (entry.inFile != 1 || entry.inImage != 1) {
            continue;
        }
        ini_text::Section& own = source[entry.index];
        m_kept[section.name] =
            KeptSection{ini_text::EncodeIniLines(section.text), std::move(own.text)};
    }
}

std::optional<std::string> CIniImage::ReadValue(std::string_view group,
                                                std::string_view key) const {
    wxString value;
    if (!m_pConfig->Read(KeyPath(group, key), &value)) {
        return std::nullopt;
    }
    return ini_text::RestoreNuls(value.utf8_string());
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
    return m_pConfig->Write(KeyPath(group, key), wxString::FromUTF8(ini_text::HideNuls(value)));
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
    std::string bytes;
    for (const ini_text::Section& section : ini_text::SplitSections(SavedLines())) {
        std::string encoded = ini_text::EncodeIniLines(section.text);
        const auto kept = m_kept.find(section.name);
        const bool unchanged = kept != m_kept.end() && kept->second.encoded == encoded;
        // A file's last line may have no line end; another section follows it here.
        if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
            bytes += "\r\n";
        }
        bytes += unchanged ? kept->second.source : encoded;
    }
    return ini_text::MarkWhereNeeded(std::move(bytes));
}

bool CIniImage::SaveTo(const std::string& path, v7::platform::FilePrivacy privacy,
                       std::string* error) const {
    return v7::platform::WriteFileAtomically(path, ToBytes(), privacy, error);
}
