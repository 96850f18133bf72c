// The session's side of server.ini and general.ini.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "account/session/login_session.h"
#include "account/secret/text_scrambler.h"
#include "config/ini_image.h"
#include "config/server_config.h"

namespace {

constexpr char kServersGroup[] = "/Servers";
constexpr char kProxyGroup[] = "/Proxy";
constexpr char kTumblevorn[] = "Tumblevorn";

// Positions count from 1, so the first entry of the list lies in "/Server1".
std::string ServerGroup(int position) { return "/Server" + std::to_string(position); }

// A missing key reads the same as an empty value, which is why SaveServers can leave out an empty
// Name or Description.
std::string ReadText(const CIniImage& image, const std::string& group, const char* key) {
    return image.ReadValue(group, key).value_or(std::string());
}

bool ReadFlag(const CIniImage& image, const std::string& group, const char* key) {
    return image.Read(BoolKey{group.c_str(), key, false});
}

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold for bytes above 127.
std::string ToLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A directory at the path, or a stat that fails, counts as no file. A link is followed, so one
// that leads to a regular file counts.
bool FileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Fails only when server.ini cannot be loaded. The list is empty by then, but the proxy members
// and m_bSettingsLoaded are still as before. A missing general.ini is no failure.
bool CLoginSession::LoadSettings() {
    m_serverList.clear();
    const std::string dir = GetConfigDir();
    std::unique_ptr<CIniImage> servers = CIniImage::FromFile(dir + "/server.ini");
    if (!servers) {
        return false;
    }
    const int count = servers->ReadNumber(kServersGroup, "Count").value_or(0);
    // The file counts the default from 1 and the member from 0: a Default of 3 becomes 2, and a
    // missing one or 0 becomes -1, which means no default.
    m_nDefaultIndex = servers->ReadNumber(kServersGroup, "Default").value_or(0) - 1;
    // With a Count of 3, a Default of 5 becomes 4, is out of range and falls back to 0.
    if (m_nDefaultIndex >= count) {
        m_nDefaultIndex = 0;
    }
    // Only the groups the file has are visited: a Count of two billion costs
    // nothing. A default whose group is missing or has no IP falls back to the first.
    bool defaultKept = false;
    for (const auto& [position, group] : server_ini::ServerGroups(*servers, count)) {
        const std::string ip = ReadText(*servers, group, "IP");
        // SaveServers finds an entry by its IP, so a group without one is not listed.
        if (ip.empty()) {
            continue;
        }
        ServerEntry entry;
        entry.strIP = ip;
        entry.strName = ReadText(*servers, group, "Name");
        entry.strDescription = ReadText(*servers, group, "Description");
        entry.strType = ReadText(*servers, group, "Type");
        entry.strCompany = ReadText(*servers, group, "Company");
        entry.strUser = ReadText(*servers, group, "User");
        const std::string letters = ReadText(*servers, group, "Password");
        // An empty value means no password is stored and is not passed to UnscramblePassword.
        entry.strPassword = letters.empty() ? std::string() : UnscramblePassword(letters);
        entry.bAutoLogin = ReadFlag(*servers, group, "AutoLogin");
        // The SSL choice puts every request to the server on https.
        entry.bSSL = ReadFlag(*servers, group, "SSL");
        // A password is kept only for automatic login. It has to go before the copies below, or
        // m_currentEntry and the list would still carry it.
        if (!entry.bAutoLogin) {
            entry.strPassword.clear();
        }
        if (position - 1 == m_nDefaultIndex) {
            m_currentEntry = entry;
            defaultKept = true;
        }
        m_serverList.push_back(entry);
    }
    // An index of -1 stays as it is, so having no default is not turned into the first server.
    if (m_nDefaultIndex >= 0 && !defaultKept) {
        m_nDefaultIndex = 0;
    }

    // When the file cannot be loaded, the proxy members keep their values. The defaults of 0 and 1
    // apply only to keys missing from a file that was loaded.
    if (std::unique_ptr<CIniImage> general = CIniImage::FromFile(dir + "/general.ini")) {
        m_strProxyServer = ReadText(*general, kProxyGroup, "ProxyServer");
        m_nProxyPort = general->ReadNumber(kProxyGroup, "ProxyPort").value_or(0);
        m_strProxyUserName = ReadText(*general, kProxyGroup, "ProxyUsername");
        m_strProxyPassword = UnscramblePassword(ReadText(*general, kProxyGroup, "ProxyPassword"));
        m_nProxyUseType = general->ReadNumber(kProxyGroup, "ProxyUseType").value_or(1);
    }
    m_bSettingsLoaded = true;
    return true;
}

// Puts m_currentEntry into the list first and then writes the list into the file's image. The list
// and the default index in memory are therefore changed even when the result is false.
bool CLoginSession::SaveServers() {
    // The entry with the current IP is the one that is replaced; the server
    // just used becomes the default either way.
    auto found =
        std::find_if(m_serverList.begin(), m_serverList.end(),
                     [&](const ServerEntry& entry) { return entry.strIP == m_currentEntry.strIP; });
    if (found == m_serverList.end()) {
        m_serverList.push_back(m_currentEntry);
        m_nDefaultIndex = static_cast<int>(m_serverList.size()) - 1;
    } else {
        *found = m_currentEntry;
        m_nDefaultIndex = static_cast<int>(found - m_serverList.begin());
    }

    const std::string dir = GetConfigDir();
    // A folder that exists already is the normal case. Only the last folder of the path is made,
    // so a missing parent ends the save.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    const std::string path = dir + "/server.ini";
    // Starting from the existing file keeps the groups that are not touched below; without a file
    // the image starts empty.
    std::unique_ptr<CIniImage> image =
        FileExists(path) ? CIniImage::FromFile(path) : CIniImage::FromBytes("");
    if (!image) {
        return false;  // an unreadable file is not overwritten blindly
    }

    const int n = static_cast<int>(m_serverList.size());
    // Groups of the old list go too, also those beyond the new count; only
    // the groups the file has are visited, whatever its Count says.
    const int oldCount = image->ReadNumber(kServersGroup, "Count").value_or(0);
    // The larger count covers both cases: going from 5 servers to 3 also removes groups 4 and 5.
    // Groups that are written again are deleted too, since an empty Name is not written below and
    // the old one would otherwise stay.
    for (const auto& [position, group] : server_ini::ServerGroups(*image, std::max(n, oldCount))) {
        image->DeleteGroup(group);
    }
    // In this chain of writes the call stands before `&& written`, so one failed write does not
    // skip the later ones, yet the result stays false.
    bool written = image->WriteInt(kServersGroup, "Count", n);
    written = image->WriteInt(kServersGroup, "Default", m_nDefaultIndex + 1) && written;

    for (int position = 1; position <= n; ++position) {
        // A reference, so the cleared password and the filled-in company also change the list in
        // memory.
        ServerEntry& entry = m_serverList[position - 1];
        const std::string group = ServerGroup(position);
        if (!entry.bAutoLogin) {
            entry.strPassword.clear();
        }
        // An empty company is taken from the type in lower case: "ABC" gives "abc". For the type
        // named by kTumblevorn, in upper or lower case, it stays empty.
        if (strcasecmp(entry.strType.c_str(), kTumblevorn) != 0 && entry.strCompany.empty()) {
            entry.strCompany = ToLower(entry.strType);
        }
        written = image->WriteText(group, "IP", entry.strIP) && written;
        written = image->WriteText(group, "Type", entry.strType) && written;
        written = image->WriteText(group, "Company", entry.strCompany) && written;
        written = image->WriteText(group, "User", entry.strUser) && written;
        // An empty password is written as empty text, the form LoadSettings takes as none.
        written =
            image->WriteText(
                group, "Password",
                entry.strPassword.empty() ? std::string() : ScramblePassword(entry.strPassword)) &&
            written;
        written = image->WriteBool(group, "AutoLogin", entry.bAutoLogin) && written;
        written = image->WriteBool(group, "SSL", entry.bSSL) && written;
        if (!entry.strName.empty()) {
            written = image->WriteText(group, "Name", entry.strName) && written;
        }
        if (!entry.strDescription.empty()) {
            written = image->WriteText(group, "Description", entry.strDescription) && written;
        }
    }
    // The file holds scrambled passwords: only its owner may read it.
    return image->SaveTo(path, v7::platform::FilePrivacy::kOwnerOnly) && written;
}
