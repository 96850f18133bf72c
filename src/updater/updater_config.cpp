#include "updater_config.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>

#include "account/secret/text_scrambler.h"
#include "config/ini_image.h"
#include "ini_text.h"
#include "server_address.h"

namespace {

constexpr char kProxy[] = "/Proxy";
constexpr char kServers[] = "/Servers";
constexpr char kScheduleServer[] = "/Server";

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// version.ini with its own reading rules (any mark, else UTF-8 with
// Windows-1252 for stray bytes); null when it is missing or unreadable.
std::unique_ptr<CIniImage> ReadVersionsFile(const std::string& path) {
    if (!IsRegularFile(path)) return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) return nullptr;
    const auto text = DecodeIniText(content.str());
    return text ? CIniImage::FromBytes(*text) : nullptr;
}

std::string ReadText(const CIniImage& image, const char* group, const char* key) {
    return image.ReadValue(group, key).value_or(std::string());
}

int ReadInt(const CIniImage& image, const char* group, const char* key, int fallback) {
    return image.ReadNumber(group, key).value_or(fallback);
}

std::string ServerGroup(int position) { return "/Server" + std::to_string(position); }

// How two server texts are compared: host names know no letter case, and the
// blanks around a typed server are not part of it.
std::string ServerKey(const std::string& server) {
    std::string key = TrimBlanks(server);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// The servers a file keeps on https: every /Server<n> up to Count, or
// schedule.ini's /Server, whose "SSL" is set.
std::vector<std::string> HttpsServers(const CIniImage& image, bool fromSchedule) {
    std::vector<std::string> groups;
    if (fromSchedule) {
        groups.push_back(kScheduleServer);
    } else {
        const int count =
            std::max(0, std::min(image.ReadNumber(kServers, "Count").value_or(0), 10000));
        for (int position = 1; position <= count; ++position)
            groups.push_back(ServerGroup(position));
    }
    std::vector<std::string> servers;
    for (const std::string& group : groups) {
        const auto ip = image.ReadValue(group, "IP");
        if (ip && !TrimBlanks(*ip).empty() && image.ReadNumber(group, "SSL").value_or(0) != 0) {
            servers.push_back(ServerKey(*ip));
        }
    }
    return servers;
}

// The keys of a server written by the updater: the address, the SSL choice
// and empty texts for what only the settings program fills in.
bool WriteNewServer(CIniImage& image, const std::string& group, const std::string& server,
                    bool ssl) {
    bool ok = image.WriteText(group, "IP", server) && image.WriteBool(group, "SSL", ssl);
    for (const char* key : {"Description", "Company", "User", "Password", "Name"}) {
        ok = ok && image.WriteText(group, key, std::string());
    }
    return ok;
}

}  // namespace

UpdaterConfig& UpdaterConfig::Instance() {
    static UpdaterConfig s_instance;  // made once, under the runtime's lock
    return s_instance;
}

void UpdaterConfig::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strServerName.clear();
    m_strServerAddress.clear();
    m_bStoredSsl = false;
    m_httpsServers.clear();
    m_strProxyServer.clear();
    m_nProxyPort = 0;
    m_strProxyUser.clear();
    m_strProxyPassword.clear();
    m_nProxyUseType = 1;
    m_products = ProductVersions{};
    m_strGivenServer.clear();
    m_nSslChoice = -1;
    m_bSaveGivenServer = false;
}

bool UpdaterConfig::LoadProxy(const std::string& path,
                              bool /*fromSchedule: both files hold the same group*/) {
    if (!IsRegularFile(path)) return false;
    const auto image = CIniImage::FromFile(path);
    if (!image) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strProxyServer = ReadText(*image, kProxy, "ProxyServer");
    m_nProxyPort = ReadInt(*image, kProxy, "ProxyPort", 0);
    m_strProxyUser = ReadText(*image, kProxy, "ProxyUsername");
    m_strProxyPassword = UnscramblePassword(ReadText(*image, kProxy, "ProxyPassword"));
    m_nProxyUseType = ReadInt(*image, kProxy, "ProxyUseType", 1);
    return true;
}

bool UpdaterConfig::LoadServers(const std::string& path, bool fromSchedule) {
    if (!IsRegularFile(path)) return false;
    const auto image = CIniImage::FromFile(path);
    if (!image) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept even when the file names no default: a server given on the command
    // line may be one of them.
    m_httpsServers = HttpsServers(*image, fromSchedule);
    std::string group = kScheduleServer;
    if (!fromSchedule) {
        const auto position = image->ReadNumber(kServers, "Default");
        if (!position || !image->HasGroup(ServerGroup(*position))) return false;
        group = ServerGroup(*position);
    }
    m_strServerName = ReadText(*image, group.c_str(), "Name");
    m_strServerAddress = ReadText(*image, group.c_str(), "IP");
    // The stored SSL choice puts every request to the server on https.
    m_bStoredSsl = image->ReadNumber(group, "SSL").value_or(0) != 0;
    if (m_bStoredSsl) m_httpsServers.push_back(ServerKey(m_strServerAddress));
    return true;
}

void UpdaterConfig::LoadProducts(const std::string& path, int index) {
    if (index < 0 || index >= kProductCount) return;
    const auto image = ReadVersionsFile(path);
    if (!image) return;
    const char* group = version_ini::kProductGroups[index];
    ProductVersion product{ReadText(*image, group, version_ini::kVersion),
                           ReadText(*image, group, version_ini::kLoad),
                           ReadText(*image, group, version_ini::kPatch)};
    std::lock_guard<std::mutex> lock(m_mutex);
    m_products[static_cast<size_t>(index)] = std::move(product);
}

bool UpdaterConfig::SaveProduct(const std::string& path, const ProductVersions& records,
                                int index) const {
    if (index < 0 || index >= kProductCount) return false;
    const auto image = ReadVersionsFile(path);  // a missing file is never created
    if (!image) return false;
    const char* group = version_ini::kProductGroups[index];
    const ProductVersion& product = records[static_cast<size_t>(index)];
    return image->WriteText(group, version_ini::kVersion, product.strVersion) &&
           image->WriteText(group, version_ini::kLoad, product.strLoad) &&
           image->WriteText(group, version_ini::kPatch, product.strPatch) &&
           image->SaveTo(path, v7::platform::FilePrivacy::kKeepMode);
}

void UpdaterConfig::SetServer(const std::string& server, bool ssl, bool save) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strGivenServer = server;
    m_nSslChoice = ssl ? 1 : 0;
    m_bSaveGivenServer = save;
}

bool UpdaterConfig::SaveServers(const std::string& path, bool toSchedule) const {
    std::string server;
    bool ssl;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bSaveGivenServer || m_strGivenServer.empty()) return false;
        server = m_strGivenServer;
        // A listed server that is kept on https is never written back without it.
        ssl = m_nSslChoice == 1 || IsHttpsServer(server);
    }
    if (!IsRegularFile(path)) return false;
    const auto image = CIniImage::FromFile(path);
    if (!image) return false;

    if (toSchedule) {
        return WriteNewServer(*image, kScheduleServer, server, ssl) &&
               image->SaveTo(path, v7::platform::FilePrivacy::kOwnerOnly);
    }

    // The servers the file lists: /Server1 to /Server<Count> with an address.
    const int count = std::max(0, image->ReadNumber(kServers, "Count").value_or(0));
    const std::string wanted = TrimBlanks(server);
    int listed = 0;
    int same = 0;
    for (int position = 1; position <= count && position <= 10000; ++position) {
        const auto ip = image->ReadValue(ServerGroup(position), "IP");
        if (!ip || TrimBlanks(*ip).empty()) continue;
        ++listed;
        if (same == 0 && TrimBlanks(*ip) == wanted) same = position;
    }

    bool ok;
    if (listed == 0) {
        ok = image->WriteInt(kServers, "Count", 1) && image->WriteInt(kServers, "Default", 1) &&
             WriteNewServer(*image, ServerGroup(1), server, ssl);
    } else if (same != 0) {
        // The server is listed: keep its name and login, take the SSL choice.
        ok = image->WriteBool(ServerGroup(same), "SSL", ssl) &&
             image->WriteInt(kServers, "Default", same);
    } else {
        const int position = count + 1;
        image->DeleteGroup(ServerGroup(position));  // a leftover beyond Count is no entry
        ok = WriteNewServer(*image, ServerGroup(position), server, ssl) &&
             image->WriteInt(kServers, "Count", position) &&
             image->WriteInt(kServers, "Default", position);
    }
    return ok && image->SaveTo(path, v7::platform::FilePrivacy::kOwnerOnly);
}

std::string UpdaterConfig::GetCurrentServer() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strGivenServer.empty() ? m_strServerAddress : m_strGivenServer;
}

bool UpdaterConfig::IsHttpsServer(const std::string& server) const {
    return std::find(m_httpsServers.begin(), m_httpsServers.end(), ServerKey(server)) !=
           m_httpsServers.end();
}

std::string UpdaterConfig::GetRequestServer() const { return TrimBlanks(GetCurrentServer()); }

bool UpdaterConfig::UseSsl() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nSslChoice == 1) return true;
    if (m_strGivenServer.empty()) return m_bStoredSsl;
    // A server given without "-ssl1", or typed in, that the configuration
    // keeps on https stays there: no option lowers a stored SSL choice.
    return IsHttpsServer(m_strGivenServer);
}

#define V7_UPDATER_GETTER(type, name, member)      \
    type UpdaterConfig::name() const {             \
        std::lock_guard<std::mutex> lock(m_mutex); \
        return member;                             \
    }
V7_UPDATER_GETTER(std::string, GetServerName, m_strServerName)
V7_UPDATER_GETTER(std::string, GetServerAddress, m_strServerAddress)
V7_UPDATER_GETTER(std::string, GetGivenServer, m_strGivenServer)
V7_UPDATER_GETTER(int, GetSslChoice, m_nSslChoice)
V7_UPDATER_GETTER(bool, GetSaveGivenServer, m_bSaveGivenServer)
V7_UPDATER_GETTER(std::string, GetProxyServer, m_strProxyServer)
V7_UPDATER_GETTER(int, GetProxyPort, m_nProxyPort)
V7_UPDATER_GETTER(std::string, GetProxyUser, m_strProxyUser)
V7_UPDATER_GETTER(std::string, GetProxyPassword, m_strProxyPassword)
V7_UPDATER_GETTER(int, GetProxyUseType, m_nProxyUseType)
V7_UPDATER_GETTER(ProductVersions, GetProducts, m_products)
#undef V7_UPDATER_GETTER
