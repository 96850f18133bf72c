/*
 * Holds the PTZ settings of the capture devices in memory, between one reading of ptz.ini and
 * rewrites of the whole file. Load checks the file and passes its bytes to Parse, which collects
 * the raw text of each group and converts it once the whole file has been seen. Records then live
 * in a map by UTF-8 identifier; Set marks the store dirty, and Save formats the map and replaces
 * the file only while that mark stands. The lock covers the creation and release of the shared
 * store, not its records.
 */
#include "logic/ptz/ptz_config_store.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/files/atomic_file.h"
#include "config/ini_image.h"
#include "config/ini_text.h"
#include "popups/log_engine.h"
#include "v7_common/profile_dir.h"

namespace {

constexpr char kSource[] = "./ptz/ptz_config_store";

// The keys in the order they are written.
enum Key { kType, kPort, kSerialNumber, kPriority, kSpeed, kPostion, kKeyCount };
// The names stand in the order of Key: Parse uses an index here as the Key of the value, so the
// two lists must change together. A name changed here would no longer match the key in files
// already written.
const char* const kKeyNames[kKeyCount] = {"Type",     "Port",  "SerialNumber",
                                          "Priority", "Speed", "Postion"};

int32_t* Field(PtzCameraSettings& s, int key) {
    switch (key) {
        case kType:
            return &s.Type;
        case kPort:
            return &s.Port;
        case kSerialNumber:
            return &s.SerialNumber;
        case kPriority:
            return &s.Priority;
        case kSpeed:
            return &s.Speed;
        default:
            return &s.Postion;
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Only b ends in a NUL, so the view's own length bounds the loop and both texts must end together:
// "Por" against "Port" stops at i = 3 with 't' left over and gives false.
bool SameKey(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

// A whole decimal number within 32 bits, as the file configuration reads it.
std::optional<int32_t> WholeNumber(const std::string& text) {
    if (text.empty() || IsBlank(text.front())) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The checks catch different inputs: errno a number beyond 64 bits, end a text such as "12x"
    // or one without digits, and the range a value such as 3000000000, which fits long long but
    // not int32_t.
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// A group as it is read: the last text of each key (nullopt: written without a value).
struct RawGroup {
    std::string name;
    std::optional<std::string> values[kKeyCount];
    // Kept apart from values because a key written without a value still counts as present: it
    // hides the defaults group's key and leaves the built-in default.
    bool present[kKeyCount] = {};
};

// A key the group lacks is taken from the defaults group, as other ini
// readers do, and else has its built-in default.
PtzCameraSettings SettingsOf(const RawGroup& group, const RawGroup& defaults) {
    PtzCameraSettings settings;
    for (int key = 0; key < kKeyCount; ++key) {
        // The source is chosen by presence, before the text is read: with "Speed=abc" in the group
        // and "Speed=40" in the defaults, Speed stays at its built-in 1.
        const RawGroup& from = group.present[key] ? group : defaults;
        if (!from.present[key] || !from.values[key]) continue;
        if (const std::optional<int32_t> number = WholeNumber(*from.values[key]))
            *Field(settings, key) = *number;
    }
    return settings;
}

// The group whose keys every group takes for those it lacks: the keys before
// the first group line and the group "DEFAULT".
constexpr int kDefaultsGroup = -2;
constexpr char kDefaultsName[] = "DEFAULT";

}  // namespace

// ---- Reading and writing the file's text ----------------------------------------------------

std::vector<std::pair<std::string, PtzCameraSettings>> PtzConfigStore::Parse(
    std::string_view bytes, std::vector<int>* skipped) {
    std::vector<std::pair<std::string, PtzCameraSettings>> out;
    const std::optional<std::string> decoded = ini_text::DecodeFileBytes(bytes);
    if (!decoded) return out;
    const std::string& text = *decoded;

    std::vector<RawGroup> groups;
    std::unordered_map<std::string, size_t> indexes;  // group name -> index into groups
    RawGroup defaults;
    int current =
        kDefaultsGroup;  // index into groups, kDefaultsGroup, or -1 after a broken group line
    int lastKey = -1;    // the key a continuation line extends; -2 another key, -1 none
    // Looked up afresh at each use, since push_back on groups may move the elements and leave an
    // older pointer dangling.
    const auto target = [&]() -> RawGroup* {
        if (current == kDefaultsGroup) return &defaults;
        return current >= 0 ? &groups[static_cast<size_t>(current)] : nullptr;
    };
    int lineNumber = 0;
    size_t start = 0;
    // The <= lets the empty text after a final line break through once, where the blank-line test
    // ends the loop; a last line without a break sets start to size + 1 and ends it too.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto skip = [&] {
            if (skipped != nullptr) skipped->push_back(lineNumber);
        };
        if (Trim(line).empty()) {
            if (end == text.size()) break;
            continue;
        }
        const char first = line.front();
        if (first == ';' || first == '#') continue;
        // Tested before '[' and the separators, so an indented "[x]" or "Port=3" is part of the
        // running value and opens no group or key.
        if (IsBlank(first)) {
            // An indented line continues the value before it.
            if (lastKey == -1) {
                skip();
            } else if (lastKey >= 0 && target() != nullptr) {
                std::optional<std::string>& value = target()->values[lastKey];
                if (!value) value.emplace();
                // The joining line break keeps the pieces apart: "Speed=4" followed by an indented
                // 0 becomes "4\n0", which is no whole number, so Speed gets its default and not
                // 40.
                value->append("\n").append(Trim(line));
            }
            continue;
        }
        if (first == '[') {
            const size_t close = line.find(']');
            const std::string_view rest =
                close == std::string_view::npos ? "" : Trim(line.substr(close + 1));
            // An empty name puts the bracket at index 1. After the bracket only a comment may
            // follow: "[a] ; note" opens group a, "[a] b" counts as broken.
            if (close == std::string_view::npos || close == 1 ||
                (!rest.empty() && rest.front() != ';' && rest.front() != '#')) {
                // What follows belongs to no group until the next group line.
                skip();
                current = -1;
                lastKey = -1;
                continue;
            }
            // A NUL byte of the file stays one: such a name is never written back.
            const std::string name = ini_text::RestoreNuls(std::string(line.substr(1, close - 1)));
            if (name == kDefaultsName) {
                current = kDefaultsGroup;
            } else {
                // emplace leaves an existing name alone and returns its index, so a group written
                // twice gathers its keys in one RawGroup at its first position.
                const auto found = indexes.emplace(name, groups.size());
                if (found.second) {
                    groups.push_back(RawGroup{});
                    groups.back().name = name;
                }
                current = static_cast<int>(found.first->second);
            }
            lastKey = -1;
            continue;
        }
        if (first == ':' || first == '=') {
            skip();
            continue;
        }
        const size_t separator = line.find_first_of(":=");
        const std::string_view key = Trim(line.substr(0, separator));
        std::optional<std::string> value;
        if (separator != std::string_view::npos) {
            std::string_view rest = line.substr(separator + 1);
            // " ;" starts a comment at the end of the line.
            for (size_t i = 1; i < rest.size(); ++i) {
                // i starts at 1 since a blank must come before the ';': "3 ;COM4" is cut to "3",
                // while "3;4" stays whole and later fails as a number.
                if (rest[i] == ';' && IsBlank(rest[i - 1])) {
                    rest = rest.substr(0, i);
                    break;
                }
            }
            value = std::string(Trim(rest));
        }
        // Set before the key is known, so the continuation lines of a foreign key, or of one under
        // a broken group line, are dropped without a report.
        lastKey = -2;
        RawGroup* group = target();
        if (group == nullptr) continue;
        for (int k = 0; k < kKeyCount; ++k) {
            if (SameKey(key, kKeyNames[k])) {
                group->values[k] = value;
                group->present[k] = true;
                lastKey = k;
            }
        }
    }
    out.reserve(groups.size());
    // Settings are worked out only now because a "DEFAULT" group may stand after the groups that
    // draw on it.
    for (const RawGroup& group : groups) out.emplace_back(group.name, SettingsOf(group, defaults));
    return out;
}

bool PtzConfigStore::IsWritableGroupName(std::string_view name) {
    if (name.empty() || name == kDefaultsName) return false;
    for (char c : name)
        if (c == ']' || c == '\n' || c == '\r' || c == '\0') return false;
    return true;
}

std::string PtzConfigStore::Format(
    const std::vector<std::pair<std::string, PtzCameraSettings>>& records) {
    std::string text;
    for (const auto& record : records) {
        if (!IsWritableGroupName(record.first)) continue;
        text += "[" + record.first + "]\r\n";
        PtzCameraSettings settings = record.second;
        for (int key = 0; key < kKeyCount; ++key)
            text +=
                std::string(kKeyNames[key]) + "=" + std::to_string(*Field(settings, key)) + "\r\n";
    }
    return text;
}

// ---- The store ------------------------------------------------------------------------------

namespace {

std::mutex g_instanceLock;
std::unique_ptr<PtzConfigStore> g_instance;  // guarded by g_instanceLock

std::string Utf8(const wxString& text) { return text.utf8_string(); }

}  // namespace

PtzConfigStore* PtzConfigStore::Instance() {
    std::lock_guard<std::mutex> guard(g_instanceLock);
    if (!g_instance) {
        g_instance =
            std::make_unique<PtzConfigStore>(GetPellinord7ProfileDir() + "/config/ptz.ini");
        g_instance->Load();
    }
    return g_instance.get();
}

void PtzConfigStore::ReleaseInstance() {
    // Declared outside the inner block so that the destructor, which saves to disk, runs after the
    // lock is free.
    std::unique_ptr<PtzConfigStore> gone;
    {
        std::lock_guard<std::mutex> guard(g_instanceLock);
        gone = std::move(g_instance);
    }
}

PtzConfigStore::PtzConfigStore(std::string path) : m_strPath(std::move(path)) {}

PtzConfigStore::~PtzConfigStore() { Save(); }

void PtzConfigStore::Load() {
    struct stat info {};
    // A missing file returns without a log line; the regular-file test keeps out folders and
    // pipes, which could block the read.
    if (::stat(m_strPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (static_cast<unsigned long long>(info.st_size) > CIniImage::MaxFileSize()) {
        HxLogWrite(kHxLogDetail, kSource, __LINE__,
                   "ptz.ini is larger than %zu bytes and is not read", CIniImage::MaxFileSize());
        return;
    }
    std::ifstream file(m_strPath, std::ios::binary);
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank since stat ends in eof and is accepted with the bytes that came, which
    // gcount gives; a failed open has no eof and is logged.
    if (!file && !file.eof()) {
        HxLogWrite(kHxLogDetail, kSource, __LINE__, "ptz.ini cannot be read: %s",
                   m_strPath.c_str());
        return;
    }
    bytes.resize(static_cast<size_t>(file.gcount()));
    if (!ini_text::DecodeFileBytes(bytes)) {
        HxLogWrite(kHxLogDetail, kSource, __LINE__,
                   "ptz.ini is in no text encoding that can be read: %s", m_strPath.c_str());
        return;
    }
    std::vector<int> skipped;
    for (const auto& record : Parse(bytes, &skipped))
        Set(wxString::FromUTF8(record.first), record.second);
    for (int line : skipped)
        HxLogWrite(kHxLogDetail, kSource, __LINE__,
                   "ptz.ini: line %d cannot be read and is skipped", line);
}

bool PtzConfigStore::Find(const wxString& device, PtzCameraSettings* out) const {
    const auto it = m_records.find(Utf8(device));
    if (it == m_records.end()) return false;
    if (out != nullptr) *out = it->second;
    return true;
}

void PtzConfigStore::Set(const wxString& device, const PtzCameraSettings& settings) {
    m_records[Utf8(device)] = settings;
    m_bDirty = true;
}

std::vector<std::pair<wxString, PtzCameraSettings>> PtzConfigStore::Records() const {
    std::vector<std::pair<wxString, PtzCameraSettings>> out;
    for (const auto& record : m_records)
        out.emplace_back(wxString::FromUTF8(record.first), record.second);
    return out;
}

bool PtzConfigStore::Save() {
    if (!m_bDirty) return true;
    std::vector<std::pair<std::string, PtzCameraSettings>> records(m_records.begin(),
                                                                   m_records.end());
    for (const auto& record : records) {
        if (!IsWritableGroupName(record.first))
            HxLogWrite(kHxLogDetail, kSource, __LINE__,
                       "ptz.ini: a device without a usable identifier is not saved");
    }
    // The folder holds the user's settings: the user's alone when we make it.
    const size_t slash = m_strPath.rfind('/');
    // Makes only the last folder of the path. An existing one makes mkdir fail, which is ignored,
    // and a real failure shows in the write that follows.
    if (slash != std::string::npos && slash > 0) ::mkdir(m_strPath.substr(0, slash).c_str(), 0700);
    std::string error;
    if (!v7::platform::WriteFileAtomically(m_strPath, Format(records),
                                           v7::platform::FilePrivacy::kOwnerOnly, &error)) {
        HxLogWrite(kHxLogDetail, kSource, __LINE__, "ptz.ini is not saved: %s", error.c_str());
        return false;
    }
    m_bDirty = false;
    return true;
}
