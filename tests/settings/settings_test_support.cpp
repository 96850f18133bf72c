#include "settings_test_support.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "config/conf_record_config.h"
#include "config/general_config.h"
#include "config/schedule_config.h"
#include "config/server_config.h"
#include "config/vel_public_config.h"

namespace settings_test {

const char kGeneralTemplate[] =
    "[Proxy]\nProxyUseType=1\nProxyServer=\nProxyPort=0\n"
    "[Conference]\nShowAVWizard=1\nUseUDP=1\n"
    "[Lumora]\nKey5=F9\n"
    "[Paths]\nAutoSavePath=\nAutoRecvPath=\n"
    "[Publish]\nAuthor=\nBannerImagePath=\n";
const char kServerTemplate[] = "[Servers]\nCount=0\nDefault=0\n";
const char kConfRecordTemplate[] = "[Recording]\nRecordingMode=0\n[Video]\nBitRate=256\n";
const char kScheduleTemplate[] = "[Auto]\nRoomID=\n[Paths]\nAutoSavePath=\nPublishPath=\n";

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

std::vector<std::string> ListFolder(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::string Crudini(const std::string& file, const std::string& group, const std::string& key) {
    const std::string out = Shell("timeout 20 crudini --get '" + file + "' '" + group + "' '" + key +
                                  "' 2>/dev/null || echo '<missing>'");
    return out.substr(0, out.find('\n'));
}

std::string Text(const wxString& text) { return std::string(text.utf8_str()); }

void SettingsFoldersTest::SetUp() {
    char pattern[] = "/tmp/v7-settings-XXXXXX";
    m_strRoot = ::mkdtemp(pattern);
    m_where.strProgramDir = m_strRoot + "/program";
    m_where.strProfileDir = m_strRoot + "/profile";
    ::mkdir(m_where.strProgramDir.c_str(), 0755);
    ::mkdir((m_where.strProgramDir + "/config").c_str(), 0755);
    ReleaseConfigs();
}

void SettingsFoldersTest::TearDown() {
    ReleaseConfigs();
    std::system(("chmod -R u+rwx '" + m_strRoot + "' 2>/dev/null; rm -rf '" + m_strRoot + "'").c_str());
}

void SettingsFoldersTest::LayTemplates(bool general, bool server, bool confRecord, bool schedule) {
    if (general) WriteFile(m_where.Template("general.ini"), kGeneralTemplate);
    if (server) WriteFile(m_where.Template("server.ini"), kServerTemplate);
    if (confRecord) WriteFile(m_where.Template("conf_record.ini"), kConfRecordTemplate);
    if (schedule) WriteFile(m_where.Template("schedule.ini"), kScheduleTemplate);
}

void SettingsFoldersTest::MakeScheduleFolder() { ::mkdir(m_where.ScheduleDir().c_str(), 0755); }

void SettingsFoldersTest::ReleaseConfigs() {
    CGeneralConfig::ReleaseInstance();
    CServerConfig::ReleaseInstance();
    CScheduleConfig::ReleaseInstance();
    CConfRecordConfig::ReleaseInstance();
    CVelPublicConfig::ReleaseInstance();
}

}  // namespace settings_test
