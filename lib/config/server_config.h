#pragma once
// server.ini: the servers that the author logs in to. Group /Servers holds Count
// and Default (1-based position, 0 none); "/Server1" to "/Server<Count>" hold one
// server each. The password stays in its scrambled letters here.

#include <string>
#include <utility>
#include <vector>

#include "config/config_base.h"
#include "config/ini_keys.h"
#include "config/singleton.h"

namespace server_ini {

inline constexpr char kFileName[] = "server.ini";
inline constexpr char kServers[] = "/Servers";
inline constexpr char kServerGroupPrefix[] = "Server";  // then the position in decimal

inline constexpr IntKey kCount{kServers, "Count", 0};
inline constexpr IntKey kDefault{kServers, "Default", 0};

inline constexpr char kIP[] = "IP";
inline constexpr char kName[] = "Name";
inline constexpr char kDescription[] = "Description";
inline constexpr char kCompany[] = "Company";
inline constexpr char kUser[] = "User";
inline constexpr char kPassword[] = "Password";
inline constexpr char kType[] = "Type";
inline constexpr char kAutoLogin[] = "AutoLogin";
inline constexpr char kSSL[] = "SSL";

// The management server's own login kind, the default Type.
inline constexpr char kTypeTumblevorn[] = "Tumblevorn";

inline std::string ServerGroup(int position) {
    return std::string("/") + kServerGroupPrefix + std::to_string(position);
}

// The positions from 1 to limit that have a group ("Server<n>" in any letter
// case), in order, with the group's path as the file spells it. Looks only at
// the groups the file has, so a huge Count costs nothing.
std::vector<std::pair<int, std::string>> ServerGroups(const CIniImage& image, int limit);

}  // namespace server_ini

// One learning-management login kind and how the login dialog shows its fields.
struct LoginTypeEntry {
    enum FieldKind : int { kFieldShown = 1, kFieldHidden = 2 };

    struct Field {
        int nKind = kFieldShown;
        // Empty keeps the standard label; "lms_company_school" "School",
        // "lms_user_username" "Username", "lms_user_email" "Email".
        std::string strLabelKey;
    };

    std::string strKey;
    std::string strDisplayName;
    Field company;
    Field user;
    Field password;
};

// One server of the list.
struct ServerEntry {
    ServerEntry() = default;
    ServerEntry(const ServerEntry&) = default;
    ServerEntry& operator=(const ServerEntry&) = default;
    ~ServerEntry() = default;

    std::string strName;
    std::string strDescription;
    std::string strIP;  // identifies the server; a port may follow after a colon
    std::string strCompany;
    std::string strUser;
    std::string strPassword;  // scrambled letters in CServerConfig
    std::string strType;
    bool bAutoLogin = false;
    bool bSSL = false;
    int nLoginTypeCount = 0;
    std::vector<LoginTypeEntry> loginTypes;
};

class CServerConfig : public CConfigBase {
public:
    static CServerConfig* GetInstance() { return CSingletonHolder<CServerConfig>::GetInstance(); }
    static void ReleaseInstance() { CSingletonHolder<CServerConfig>::ReleaseInstance(); }

    // The built-in login kinds: Quillmere, Blackboard, Moodle.
    static std::vector<LoginTypeEntry> GetLoginTypes();

    // Reads the servers, dropping groups that are missing, have no IP or repeat
    // an earlier IP (letter case ignored). Default then names the position in
    // the kept list of the server it named in the file, or is clamped to 0..count.
    bool Load() override;
    // Writes the list as it stands; the server groups that the file had at Load
    // and that lie beyond the list are removed.
    [[nodiscard]] bool Save() override;

    // Index of the first server whose IP matches, letter case ignored (as Load
    // compares them).
    bool FindServer(const ServerEntry& entry, int& index) const;
    // False, changing nothing, when the IP is listed already. The default stays.
    bool AddServer(const ServerEntry& entry);
    // Replaces the entry at a 0-based position; false, changing nothing, for a
    // position beyond the list or an IP that another entry has (letter case
    // ignored, as Load would drop it).
    bool SetServer(int index, const ServerEntry& entry);
    // 0-based. The default keeps naming the same server; when that server is the
    // one removed, the one that takes its position (or the last) becomes the default.
    bool RemoveServer(int index);
    // 1-based; false for 0 or a position beyond the list.
    bool SetDefault(int position);
    bool SetCount(int count);

    int GetCount() const { return m_nCount; }
    int GetDefault() const { return m_nDefault; }
    const std::vector<ServerEntry>& GetServerList() const { return m_servers; }
    const ServerEntry& GetCurrentEntry() const { return m_currentEntry; }

private:
    friend class CSingletonHolder<CServerConfig>;
    CServerConfig();

    void WriteDefault(int position);

    int m_nCount = 0;
    int m_nDefault = 0;
    std::vector<ServerEntry> m_servers;
    ServerEntry m_currentEntry;
    int m_nCountAtLoad = 0;
};
