#include "account/session/protocol_memory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "account/session/server_request.h"
#include "platform/files/atomic_file.h"
#include "platform/files/small_file.h"

namespace {

constexpr char kHeader[] =
    "# Servers that answered the protocol question over https, and their highest answer.\n";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A small decimal number: digits only, at most three.
bool ParseType(std::string_view text, int& type) {
    if (text.empty() || text.size() > 3) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxProtocolType) return false;
    type = value;
    return true;
}

}  // namespace

ProtocolMemory ParseProtocolMemory(std::string_view text) {
    ProtocolMemory memory;
    if (text.size() > kMaxProtocolMemoryBytes) return memory;
    size_t at = 0;
    while (at < text.size() && memory.size() < kMaxProtocolMemoryServers) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos) continue;
        const std::string server = Lower(std::string(line.substr(0, blank)));
        int type = 0;
        if (!IsServerAddressValid(server) || !ParseType(line.substr(blank + 1), type)) continue;
        int& kept = memory[server];
        kept = std::max(kept, type);
    }
    return memory;
}

std::string FormatProtocolMemory(const ProtocolMemory& memory) {
    std::string text = kHeader;
    size_t written = 0;
    for (const auto& [server, type] : memory) {
        if (written++ == kMaxProtocolMemoryServers) break;
        text += server + " " + std::to_string(type) + "\n";
    }
    return text;
}

CProtocolMemoryFile::CProtocolMemoryFile(std::string configDir) : m_strDir(std::move(configDir)) {}

ProtocolMemory CProtocolMemoryFile::Read() const {
    // The user's own file only, where the path says: one planted by a link,
    // or by another user, holds no memory of ours.
    const std::optional<std::string> text =
        v7::platform::ReadSmallFile(GetPath(), {kMaxProtocolMemoryBytes, true, true});
    return text ? ParseProtocolMemory(*text) : ProtocolMemory();
}

std::optional<int> CProtocolMemoryFile::Recall(const std::string& server) const {
    const ProtocolMemory memory = Read();
    const auto found = memory.find(Lower(server));
    if (found == memory.end()) return std::nullopt;
    return found->second;
}

bool CProtocolMemoryFile::Remember(const std::string& server, int type) const {
    const std::string key = Lower(server);
    if (!IsServerAddressValid(key) || type < 0 || type > kMaxProtocolType) return false;
    ProtocolMemory memory = Read();
    const auto found = memory.find(key);
    if (found != memory.end() && found->second >= type) return true;
    // A full file makes room for the new server: the last in order goes.
    if (found == memory.end() && memory.size() >= kMaxProtocolMemoryServers)
        memory.erase(std::prev(memory.end()));
    memory[key] = type;
    if (::mkdir(m_strDir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // Read refuses a link, so a link planted at the path is replaced, never
    // written through: the memory stays readable, and the file it pointed to
    // stays as it was.
    return v7::platform::ReplaceFileAtomically(GetPath(), FormatProtocolMemory(memory),
                                               v7::platform::FilePrivacy::kOwnerOnly);
}
