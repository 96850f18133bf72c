#pragma once
// What the programs remember of the servers that answered the protocol
// question over https: per server, the highest answer seen that way. A server
// that once answered over https is never again taken at its word over plain
// http, where anyone on the network can answer for it.
//
// The file, "protocol_types.txt" in the profile's config folder, is the
// user's alone (0600). One line a server: the server text in lower case, a
// blank and the answer; lines starting with "#" are comments. It is read
// defensively: a size limit, a limit on the lines taken, and a line that is
// not a host with an optional port and a small number is skipped.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

inline constexpr char kProtocolMemoryFileName[] = "protocol_types.txt";
// Larger files are not read at all; more servers than this are not kept.
inline constexpr std::size_t kMaxProtocolMemoryBytes = 64 * 1024;
inline constexpr std::size_t kMaxProtocolMemoryServers = 1000;
// The largest answer taken (the server's numbers are small).
inline constexpr int kMaxProtocolType = 255;

// Server (lower case) -> highest answer over https.
using ProtocolMemory = std::map<std::string, int>;

// The servers a file's text names; whatever is not a valid line is skipped.
[[nodiscard]] ProtocolMemory ParseProtocolMemory(std::string_view text);
// The file's text for `memory`, read back by ParseProtocolMemory as it is.
[[nodiscard]] std::string FormatProtocolMemory(const ProtocolMemory& memory);

// The file in one config folder.
class CProtocolMemoryFile {
public:
    explicit CProtocolMemoryFile(std::string configDir);

    // The highest answer `server` gave over https, when it gave one.
    [[nodiscard]] std::optional<int> Recall(const std::string& server) const;
    // Keeps `type` for `server` when it is higher than what the file holds.
    // The folder is made for the user alone when missing; the file is
    // replaced whole (written beside it and renamed), a link at its path
    // included. False when it cannot be written.
    bool Remember(const std::string& server, int type) const;

    std::string GetPath() const { return m_strDir + "/" + kProtocolMemoryFileName; }

private:
    ProtocolMemory Read() const;

    std::string m_strDir;
};
