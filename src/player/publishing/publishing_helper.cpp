#include "publishing/publishing_helper.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <chrono>

#include "account/secret/text_scrambler.h"
#include "platform/files/atomic_file.h"
#include "config/config_paths.h"
#include "config/general_keys.h"
#include "config/ini_image.h"
#include "config/server_config.h"
#include "document/pl7_info_profile.h"
#include "document/info_xml.h"
#include "platform/process/child_program.h"
#include "publishing/publish_text.h"
#include "util/player_helpers.h"
#include "v7_common/program_dir.h"

namespace player {

namespace {

constexpr char kSettingsProgram[] = "settings";
// The settings program waits for its user; the wait is long, not endless.
constexpr auto kSettingsWait = std::chrono::hours(4);

bool IsRegularFile(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

}  // namespace

PublishingHelper::PublishingHelper(const std::string& configDir)
    : m_strServerGroup(server_ini::kServers) {
    const std::string folder = configDir.empty() ? ProfileConfigPath("") : configDir + "/";
    m_strServerPath = folder + server_ini::kFileName;
    m_strGeneralPath = folder + general_ini::kFileName;
}

PublishingHelper::~PublishingHelper() = default;

bool PublishingHelper::HasServerIni() const { return IsRegularFile(m_strServerPath); }
bool PublishingHelper::HasGeneralIni() const { return IsRegularFile(m_strGeneralPath); }

bool PublishingHelper::OpenServerIni() {
    std::unique_ptr<CIniImage> image = CIniImage::FromFile(m_strServerPath);
    if (!image) return false;
    m_pServer = std::move(image);
    SelectDefaultServer();
    return true;
}

bool PublishingHelper::OpenGeneralIni() {
    if (!HasGeneralIni()) return false;
    if (m_pGeneral) return true;
    m_pGeneral = CIniImage::FromFile(m_strGeneralPath);
    return m_pGeneral != nullptr;
}

bool PublishingHelper::SelectGeneralGroup(const char* group) {
    return OpenGeneralIni() && m_pGeneral->HasGroup(group);
}

bool PublishingHelper::SelectPublishGroup() { return SelectGeneralGroup(general_ini::kPublish); }
bool PublishingHelper::SelectProxyGroup() { return SelectGeneralGroup(general_ini::kProxy); }
bool PublishingHelper::SelectPlayerGroup() { return SelectGeneralGroup(general_ini::kPlayer); }

bool PublishingHelper::OpenIniFiles() {
    const bool server = OpenServerIni();
    return OpenGeneralIni() && server;
}

bool PublishingHelper::SaveGeneralIni() {
    if (!m_pGeneral) return false;
    return m_pGeneral->SaveTo(m_strGeneralPath, v7::platform::FilePrivacy::kOwnerOnly);
}

bool PublishingHelper::SelectDefaultServer() {
    m_strServerGroup = server_ini::kServers;
    if (!m_pServer) return false;
    const int position = m_pServer->Read(server_ini::kDefault);
    if (position == 0) return false;
    m_strServerGroup = server_ini::ServerGroup(position);
    return true;
}

bool PublishingHelper::GetServerAddresses(std::vector<wxString>& addresses) {
    if (!m_pServer) return false;
    const int count = m_pServer->Read(server_ini::kCount);
    if (count <= 0) return false;
    // Only the groups the file has: a huge Count costs nothing.
    for (const auto& [position, group] : server_ini::ServerGroups(*m_pServer, count)) {
        (void)position;
        const wxString ip = FromUtf8(m_pServer->ReadValue(group, server_ini::kIP).value_or(""));
        if (ip.empty()) continue;
        bool known = false;
        for (const wxString& address : addresses) known = known || address.IsSameAs(ip, false);
        if (!known) addresses.push_back(ip);
    }
    SelectDefaultServer();
    return true;
}

std::string PublishingHelper::ReadServerText(const char* key) const {
    if (!m_pServer) return std::string();
    return m_pServer->ReadValue(m_strServerGroup, key).value_or("");
}

wxString PublishingHelper::GetServerIP() const { return FromUtf8(ReadServerText(server_ini::kIP)); }
wxString PublishingHelper::GetServerType() const {
    if (!m_pServer) return wxString();
    return FromUtf8(m_pServer->ReadValue(m_strServerGroup, server_ini::kType)
                        .value_or(server_ini::kTypeTumblevorn));
}
wxString PublishingHelper::GetCompany() const {
    return FromUtf8(ReadServerText(server_ini::kCompany));
}
wxString PublishingHelper::GetUser() const { return FromUtf8(ReadServerText(server_ini::kUser)); }
wxString PublishingHelper::GetPassword() const {
    return FromUtf8(ReadServerText(server_ini::kPassword));
}
bool PublishingHelper::GetAutoLogin() const {
    if (!m_pServer) return false;
    return m_pServer->ReadNumber(m_strServerGroup, server_ini::kAutoLogin).value_or(0) != 0;
}

wxString PublishingHelper::ReadGeneral(const char* group, const char* key,
                                       const std::string& fallback) {
    if (!OpenGeneralIni()) return FromUtf8(fallback);
    return FromUtf8(m_pGeneral->ReadValue(group, key).value_or(fallback));
}

int PublishingHelper::ReadGeneralInt(const char* group, const char* key, int fallback) {
    if (!OpenGeneralIni()) return fallback;
    return m_pGeneral->ReadNumber(group, key).value_or(fallback);
}

void PublishingHelper::WriteGeneral(const char* key, const wxString& value) {
    if (!OpenGeneralIni()) return;
    // A write into the image in memory, which fails only for an empty key; these are constants.
    (void)m_pGeneral->WriteText(general_ini::kPlayer, key, Utf8(value));
}

void PublishingHelper::WriteGeneralInt(const char* key, int value) {
    if (!OpenGeneralIni()) return;
    // A write into the image in memory, which fails only for an empty key; these are constants.
    (void)m_pGeneral->WriteInt(general_ini::kPlayer, key, value);
}

wxString PublishingHelper::GetAuthor() {
    return ReadGeneral(general_ini::kPublish, general_ini::kAuthor.szName, "");
}
wxString PublishingHelper::GetTitle() {
    return ReadGeneral(general_ini::kPublish, general_ini::kTitle.szName, "");
}
wxString PublishingHelper::GetMail() {
    return ReadGeneral(general_ini::kPublish, general_ini::kMail.szName, "");
}
wxString PublishingHelper::GetCopyright() {
    return ReadGeneral(general_ini::kPublish, general_ini::kCopyright.szName, "");
}

wxString PublishingHelper::GetDefaultBannerPath() {
    const std::string path = v7::common::GetProgramDir() + "/template/banner.jpg";
    return IsRegularFile(path) ? FromUtf8(path) : wxString();
}

wxString PublishingHelper::GetBannerImagePath() {
    const wxString fallback = GetDefaultBannerPath();
    const wxString stored =
        ReadGeneral(general_ini::kPublish, general_ini::kBannerImagePath.szName, Utf8(fallback));
    if (stored.empty() || !IsRegularFile(Utf8(stored))) return fallback;
    return stored;
}

wxString PublishingHelper::GetProxyServer() {
    return ReadGeneral(general_ini::kProxy, general_ini::kProxyServer.szName, "");
}
wxString PublishingHelper::GetProxyUsername() {
    return ReadGeneral(general_ini::kProxy, general_ini::kProxyUsername.szName, "");
}
wxString PublishingHelper::GetProxyPassword() {
    const wxString stored =
        ReadGeneral(general_ini::kProxy, general_ini::kProxyPassword.szName, "");
    return stored.empty() ? wxString() : FromUtf8(UnscramblePassword(Utf8(stored)));
}
int PublishingHelper::GetProxyPort() {
    return ReadGeneralInt(general_ini::kProxy, general_ini::kProxyPort.szName, 0);
}
int PublishingHelper::GetProxyUseType() {
    return ReadGeneralInt(general_ini::kProxy, general_ini::kProxyUseType.szName,
                          general_ini::kProxyUseTypePublishDefault);
}

bool PublishingHelper::IsPublishNotes() {
    return ReadGeneralInt(general_ini::kPlayer, general_ini::kIsPublishNotes.szName, 0) != 0;
}
void PublishingHelper::SetPublishNotes(bool value) {
    WriteGeneralInt(general_ini::kIsPublishNotes.szName, value ? 1 : 0);
}
int PublishingHelper::GetAuthType() {
    return ReadGeneralInt(general_ini::kPlayer, general_ini::kAuthType.szName,
                          general_ini::kAuthType.nDefault);
}
void PublishingHelper::SetAuthType(int value) {
    WriteGeneralInt(general_ini::kAuthType.szName, value);
}
wxString PublishingHelper::GetAuthValue() {
    const wxString stored = ReadGeneral(general_ini::kPlayer, general_ini::kAuthValue.szName, "");
    return GetAuthType() == 1 ? DecryptText(stored) : stored;
}
void PublishingHelper::SetAuthValue(const wxString& value) {
    WriteGeneral(general_ini::kAuthValue.szName, value);
}
int PublishingHelper::GetPublishMP3() {
    return ReadGeneralInt(general_ini::kPlayer, general_ini::kIsPublishMP3.szName, 0);
}
void PublishingHelper::SetPublishMP3(int value) {
    WriteGeneralInt(general_ini::kIsPublishMP3.szName, value);
}
int PublishingHelper::GetPublishMP4() {
    return ReadGeneralInt(general_ini::kPlayer, general_ini::kIsPublishMP4.szName, 0);
}
void PublishingHelper::SetPublishMP4(int value) {
    WriteGeneralInt(general_ini::kIsPublishMP4.szName, value);
}
wxString PublishingHelper::GetPodcastCat() {
    return ReadGeneral(general_ini::kPlayer, general_ini::kPodcastCat.szName, "");
}
void PublishingHelper::SetPodcastCat(const wxString& value) {
    WriteGeneral(general_ini::kPodcastCat.szName, value);
}
bool PublishingHelper::IsPublishMP3Local() {
    return ReadGeneralInt(general_ini::kPlayer, general_ini::kIsPublishMP3Local.szName, 0) != 0;
}
void PublishingHelper::SetPublishMP3Local(bool value) {
    WriteGeneralInt(general_ini::kIsPublishMP3Local.szName, value ? 1 : 0);
}
int PublishingHelper::GetBBAvailable() {
    return ReadGeneralInt(general_ini::kPlayer, general_ini::kBBAvailable.szName,
                          general_ini::kBBAvailable.nDefault);
}
void PublishingHelper::SetBBAvailable(int value) {
    WriteGeneralInt(general_ini::kBBAvailable.szName, value);
}
int PublishingHelper::GetPlayerVolume() {
    return ReadGeneralInt(general_ini::kPlayer, general_ini::kPlayerVolume.szName,
                          general_ini::kPlayerVolume.nDefault);
}
void PublishingHelper::SetPlayerVolume(int value) {
    WriteGeneralInt(general_ini::kPlayerVolume.szName, value);
}
void PublishingHelper::SetBBAuthorName(const wxString& v) {
    WriteGeneral(general_ini::kBBAuthorName.szName, v);
}
void PublishingHelper::SetBBAuthorDisplayName(const wxString& v) {
    WriteGeneral(general_ini::kBBAuthorDisplayName.szName, v);
}
void PublishingHelper::SetBBCourseID(const wxString& v) {
    WriteGeneral(general_ini::kBBCourseID.szName, v);
}
void PublishingHelper::SetBBCourseName(const wxString& v) {
    WriteGeneral(general_ini::kBBCourseName.szName, v);
}
void PublishingHelper::SetBBFolderName(const wxString& v) {
    WriteGeneral(general_ini::kBBFolderName.szName, v);
}
void PublishingHelper::SetBBTitle(const wxString& v) {
    WriteGeneral(general_ini::kBBTitle.szName, v);
}
void PublishingHelper::SetBBEmail(const wxString& v) {
    WriteGeneral(general_ini::kBBEmail.szName, v);
}
void PublishingHelper::SetBBRoom(const wxString& v) {
    WriteGeneral(general_ini::kBBRoom.szName, v);
}

bool PublishingHelper::FillPublishInfo(PublishInfo& info) {
    info.serverAddress = GetServerIP();
    info.serverType = GetServerType();
    info.company = GetCompany();
    info.userName = GetUser();
    info.password = GetPassword();
    if (info.authorName.empty()) info.authorName = GetAuthor();
    if (info.courseTitle.empty()) {
        const int authType = GetAuthType();
        info.publishMp3 = GetPublishMP3();
        info.publishMp4 = GetPublishMP4();
        if (info.publishMp3 == 1 || info.publishMp4 == 1) info.podcastCategory = GetPodcastCat();
        info.courseTitle = GetTitle();
        info.securityType = authType;
        info.securityGroups.clear();
        info.rmsRoles.clear();
        info.rmsGroups.clear();
        if (authType == kSecurityAccessCode) {
            info.accessCode = GetAuthValue();
        } else if (authType == kSecurityGroups) {
            wxStringTokenizer names(GetAuthValue(), "|", wxTOKEN_STRTOK);
            while (names.HasMoreTokens())
                info.securityGroups.push_back({wxString(), names.GetNextToken()});
        }
    }
    if (info.authorEmail.empty()) info.authorEmail = GetMail();
    if (info.logoFile.empty() || info.logoFile.IsSameAs("Images/", false))
        info.logoFile = GetBannerImagePath();
    if (info.copyrightText.empty()) info.copyrightText = GetCopyright();
    if (info.proxyServer.empty()) info.proxyServer = GetProxyServer();
    if (info.proxyUserName.empty()) info.proxyUserName = GetProxyUsername();
    if (info.proxyPassword.empty()) info.proxyPassword = GetProxyPassword();
    if (!info.proxyServer.empty()) info.proxyPort = GetProxyPort();
    info.proxyUseType = GetProxyUseType();
    info.autoLogin = GetAutoLogin();
    info.publishNotes = IsPublishNotes();
    info.publishMp3Local = IsPublishMP3Local();
    return info.publishMp3Local;
}

void PublishingHelper::ReadInfoValues(PublishInfo& info, PL7InfoProfile& document) {
    const struct {
        const char* path;
        wxString PublishInfo::*field;
    } fields[] = {
        {"Info/Course/Title", &PublishInfo::courseTitle},
        {"Info/Course/Description", &PublishInfo::description},
        {"Info/Course/Date/CreateDate", &PublishInfo::createDate},
        {"Info/Course/Date/ExpireDate", &PublishInfo::expireDate},
        {"Info/Author/Name", &PublishInfo::authorName},
        {"Info/Author/DisplayName", &PublishInfo::authorDisplayName},
        {"Info/Author/Email", &PublishInfo::authorEmail},
    };
    for (const auto& field : fields) {
        if (wxXmlNode* element = document.FindNode(field.path))
            info.*field.field = GetElementText(element);
    }
}

std::string GetProgramFolder() { return v7::common::GetProgramDir() + "/"; }

bool LoadLmsKinds(std::vector<LoginTypeEntry>& kinds) {
    kinds = CServerConfig::GetLoginTypes();
    return true;
}

bool CheckSettingsProgram() {
    const std::string path = GetProgramFolder() + kSettingsProgram;
    if (IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0) return true;
    ShowMessage(kPlayerError, wxString::Format("Cannot find file: %s.", FromUtf8(path)));
    return false;
}

std::vector<std::string> MakeSettingsCommand(const std::string& page) {
    if (!CheckSettingsProgram()) return {};
    return {GetProgramFolder() + kSettingsProgram, page, "-vp"};
}

std::vector<std::string> GetServerSettingsCommand() { return MakeSettingsCommand("-pserver"); }
std::vector<std::string> GetProxySettingsCommand() { return MakeSettingsCommand("-pproxy"); }

bool RunSettingsCommand(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    return v7::platform::RunProgramForOutput(argv, kSettingsWait, 0).has_value();
}

}  // namespace player
