#include "config/server_config.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace si = server_ini;

namespace {

// Two addresses of one server as a load of server.ini counts them: letter case aside.
bool SameIPIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The list's own rule (finding, adding and replacing a server): the same characters,
// letter case included.
bool SameIP(const std::string& a, const std::string& b) { return a == b; }

// The position of a group named "Server<n>" (any letter case, n written
// without leading zeros), or 0.
int ServerGroupPosition(const std::string& name) {
    const size_t prefix = sizeof(si::kServerGroupPrefix) - 1;
    if (name.size() <= prefix || ::strncasecmp(name.c_str(), si::kServerGroupPrefix, prefix) != 0) {
        return 0;
    }
    const std::string digits = name.substr(prefix);
    if (digits.size() > 9 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        return 0;
    }
    return std::stoi(digits);
}

}  // namespace

// The positions from 1 to limit that have a group, in order. Looks only at the
// groups the file has, so a huge Count costs nothing.
std::vector<std::pair<int, std::string>> server_ini::ServerGroups(const CIniImage& image,
                                                                  int limit) {
    std::map<int, std::string> groups;
    for (const std::string& name : image.GroupNames()) {
        const int position = ServerGroupPosition(name);
        if (position >= 1 && position <= limit) {
            groups.emplace(position, "/" + name);
        }
    }
    return {groups.begin(), groups.end()};
}

// The file holds scrambled passwords: it stays readable by its owner only.
CServerConfig::CServerConfig() : CConfigBase(v7::platform::FilePrivacy::kOwnerOnly) {}

std::vector<LoginTypeEntry> CServerConfig::GetLoginTypes() {
    using F = LoginTypeEntry::Field;
    constexpr int kShown = LoginTypeEntry::kFieldShown;
    constexpr int kHidden = LoginTypeEntry::kFieldHidden;
    return {
        {"quillmere", "Quillmere", F{kShown, "lms_company_school"}, F{kShown, ""}, F{kHidden, ""}},
        {"blackboard", "Blackboard", F{kHidden, ""}, F{kShown, "lms_user_username"}, F{kShown, ""}},
        {"moodle", "Moodle", F{kHidden, ""}, F{kShown, "lms_user_username"}, F{kShown, ""}},
    };
}

bool CServerConfig::Load() {
    const CIniImage* image = Image();
    if (image == nullptr) {
        return false;
    }
    const int count = image->Read(si::kCount);
    const int fileDefault = image->Read(si::kDefault);
    m_nCountAtLoad = count;

    int defaultIndex = -1;  // index in m_servers of the server the file names as default
    std::vector<std::string> takenIPs;
    for (const auto& [position, group] : si::ServerGroups(*image, count)) {
        const std::string ip = image->ReadValue(group, si::kIP).value_or("");
        if (ip.empty() ||
            std::any_of(takenIPs.begin(), takenIPs.end(),
                        [&](const std::string& taken) { return SameIPIgnoringCase(taken, ip); })) {
            continue;
        }
        takenIPs.push_back(ip);

        ServerEntry entry;
        entry.strIP = ip;
        entry.strName = image->ReadValue(group, si::kName).value_or("");
        entry.strDescription = image->ReadValue(group, si::kDescription).value_or("");
        entry.strCompany = image->ReadValue(group, si::kCompany).value_or("");
        entry.strUser = image->ReadValue(group, si::kUser).value_or("");
        entry.strPassword = image->ReadValue(group, si::kPassword).value_or("");
        entry.strType = image->ReadValue(group, si::kType).value_or(si::kTypeTumblevorn);
        entry.bAutoLogin = image->ReadNumber(group, si::kAutoLogin).value_or(0) != 0;
        // Kept as the file has it, so that a save does not lose the choice.
        entry.bSSL = image->ReadNumber(group, si::kSSL).value_or(0) != 0;
        entry.loginTypes = GetLoginTypes();
        entry.nLoginTypeCount = static_cast<int>(entry.loginTypes.size());

        int index = 0;
        if (FindServer(entry, index)) {
            if (position == fileDefault) {
                defaultIndex = index;
            }
            continue;
        }
        if (position == fileDefault) {
            defaultIndex = static_cast<int>(m_servers.size());
        }
        m_servers.push_back(std::move(entry));
    }

    m_nCount = static_cast<int>(m_servers.size());
    if (defaultIndex >= 0) {
        m_nDefault = defaultIndex + 1;
    } else {
        m_nDefault = std::clamp(fileDefault, 0, m_nCount);
    }
    m_currentEntry = m_nDefault > 0 ? m_servers[m_nDefault - 1] : ServerEntry();
    return true;
}

bool CServerConfig::Save() {
    CIniImage* image = Image();
    if (image == nullptr) {
        return false;
    }
    for (const auto& group : si::ServerGroups(*image, m_nCountAtLoad)) {
        image->DeleteGroup(group.second);
    }
    bool ok = image->WriteInt(si::kServers, si::kCount.szName, m_nCount);
    ok = image->WriteInt(si::kServers, si::kDefault.szName, m_nDefault) && ok;
    const int written = std::min<int>(m_nCount, static_cast<int>(m_servers.size()));
    for (int position = 1; position <= written; ++position) {
        const ServerEntry& entry = m_servers[position - 1];
        const std::string group = si::ServerGroup(position);
        ok = image->WriteText(group, si::kIP, entry.strIP) && ok;
        ok = image->WriteText(group, si::kName, entry.strName) && ok;
        ok = image->WriteText(group, si::kDescription, entry.strDescription) && ok;
        ok = image->WriteText(group, si::kCompany, entry.strCompany) && ok;
        ok = image->WriteText(group, si::kUser, entry.strUser) && ok;
        ok = image->WriteText(group, si::kPassword, entry.strPassword) && ok;
        ok = image->WriteText(group, si::kType, entry.strType) && ok;
        ok = image->WriteBool(group, si::kAutoLogin, entry.bAutoLogin) && ok;
        ok = image->WriteBool(group, si::kSSL, entry.bSSL) && ok;
    }
    // The groups are rewritten from the list; the next Save deletes what this one wrote.
    m_nCountAtLoad = std::max(m_nCountAtLoad, written);
    return ok && CConfigBase::Save();
}

bool CServerConfig::FindServer(const ServerEntry& entry, int& index) const {
    for (size_t i = 0; i < m_servers.size(); ++i) {
        if (SameIP(m_servers[i].strIP, entry.strIP)) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool CServerConfig::AddServer(const ServerEntry& entry) {
    int index = 0;
    if (FindServer(entry, index)) {
        return false;
    }
    m_servers.push_back(entry);
    (void)SetCount(static_cast<int>(m_servers.size()));  // fails only on a closed configuration
    return true;
}

bool CServerConfig::SetServer(int index, const ServerEntry& entry) {
    if (index < 0 || index >= static_cast<int>(m_servers.size())) {
        return false;
    }
    for (size_t i = 0; i < m_servers.size(); ++i) {
        if (static_cast<int>(i) != index && SameIP(m_servers[i].strIP, entry.strIP)) {
            return false;
        }
    }
    m_servers[index] = entry;
    if (index == m_nDefault - 1) {
        m_currentEntry = entry;
    }
    return true;
}

bool CServerConfig::RemoveServer(int index) {
    if (index < 0 || index >= static_cast<int>(m_servers.size())) {
        return false;
    }
    m_servers.erase(m_servers.begin() + index);
    const int count = static_cast<int>(m_servers.size());
    if (m_nDefault > 0) {
        if (index < m_nDefault - 1) {
            // The default server moves up one position.
            WriteDefault(m_nDefault - 1);
        } else if (index == m_nDefault - 1) {
            WriteDefault(std::min(m_nDefault, count));
        }
    }
    (void)SetCount(count);  // fails only on a closed configuration
    return true;
}

void CServerConfig::WriteDefault(int position) {
    m_nDefault = position;
    m_currentEntry = position > 0 ? m_servers[position - 1] : ServerEntry();
    if (CIniImage* image = Image()) {
        (void)image->WriteInt(si::kServers, si::kDefault.szName,
                              position);  // fails only on a closed image
    }
}

bool CServerConfig::SetDefault(int position) {
    CIniImage* image = Image();
    if (image == nullptr || position < 1 || position > static_cast<int>(m_servers.size())) {
        return false;
    }
    if (!image->WriteInt(si::kServers, si::kDefault.szName, position)) {
        return false;
    }
    m_nDefault = position;
    m_currentEntry = m_servers[position - 1];
    return true;
}

bool CServerConfig::SetCount(int count) {
    CIniImage* image = Image();
    if (image == nullptr || !image->WriteInt(si::kServers, si::kCount.szName, count)) {
        return false;
    }
    m_nCount = count;
    return true;
}
