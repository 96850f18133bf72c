/*
 * Gives the settings tests their file helpers, a second reading of INI files through the crudini
 * command, and a fixture that builds and removes a temporary tree for each case. Crudini() rereads
 * the file on every call but parses it again only when its bytes differ from those last parsed, so
 * a test may rewrite a file between two checks. SetUp() lays the program folders without
 * templates; a case calls LayTemplates() for those it needs. The configuration objects outlive a
 * single case unless released, so both SetUp() and TearDown() release them.
 */
#include "settings_test_support.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "config/conf_record_config.h"
#include "config/general_config.h"
#include "config/schedule_config.h"
#include "config/server_config.h"
#include "config/vel_public_config.h"
#include "test_temp.h"

namespace settings_test {

// A const array at namespace scope is local to its source file by default; the extern declarations
// in the header are what let other tests link to these templates.
const char kGeneralTemplate[] =
    "[Proxy]\nProxyUseType=1\nProxyServer=\nProxyPort=0\n"
    "[Conference]\nShowAVWizard=1\nUseUDP=1\n"
    "[Lumora]\nKey5=F9\n"
    "[Paths]\nAutoSavePath=\nAutoRecvPath=\n"
    "[Publish]\nAuthor=\nBannerImagePath=\n";
const char kServerTemplate[] = "[Servers]\nCount=0\nDefault=0\n";
const char kConfRecordTemplate[] = "[Recording]\nRecordingMode=0\n[Video]\nBitRate=256\n";
const char kScheduleTemplate[] = "[Auto]\nRoomID=\n[Paths]\nAutoSavePath=\nPublishPath=\n";

// A file that cannot be opened gives an empty string, just as an empty file does; Exists() tells
// the two apart.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller can read it back.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// stat follows links, so a link whose target is gone counts as absent.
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
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky:
    // an st_mode of 0100600 gives 0600. A path that cannot be examined gives 0 too.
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
    // readdir promises no order, so the names are sorted to let tests compare whole lists.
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

namespace {

std::string Lower(std::string text) {
    // tolower is undefined for negative values other than EOF, so each byte passes through
    // unsigned char first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

// What crudini read from one content of a file: (section, key in lower case) to value.
struct CrudiniView {
    // The bytes this view was parsed from; Crudini() compares them with the file to decide whether
    // the view still holds.
    std::string strContent;
    std::map<std::pair<std::string, std::string>, std::string> values;
    bool bDefaults = false;  // the file has a DEFAULT section
};

// crudini's "lines" form of the whole file: "[ section ] key = value", or
// "[ section ] key" for an empty value.
CrudiniView ReadWithCrudini(const std::string& file, const std::string& content) {
    CrudiniView view;
    view.strContent = content;
    // A command that fails or runs past 20 seconds without printing leaves no lines, and so a view
    // without values.
    std::istringstream lines(
        Shell("timeout 20 crudini --get --format=lines '" + file + "' 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        // For "[ Paths ] AutoSavePath = /a" the match is at 7: the section is the 5 characters
        // from 2, and the rest starts at 10.
        const size_t close = line.find(" ] ");
        if (line.rfind("[ ", 0) != 0 || close == std::string::npos) continue;
        const std::string section = line.substr(2, close - 2);
        const std::string rest = line.substr(close + 3);
        // The first " = " ends the key, so a value that contains " = " itself stays whole.
        const size_t equals = rest.find(" = ");
        const std::string key = equals == std::string::npos ? rest : rest.substr(0, equals);
        view.values[{section, Lower(key)}] =
            equals == std::string::npos ? std::string() : rest.substr(equals + 3);
        view.bDefaults = view.bDefaults || section == "DEFAULT";
    }
    return view;
}

}  // namespace

std::string Crudini(const std::string& file, const std::string& group, const std::string& key) {
    static std::map<std::string, CrudiniView> views;
    const std::string content = ReadFile(file);
    auto known = views.find(file);
    // Comparing content rather than modification time also catches two writes within one clock
    // tick.
    if (known == views.end() || known->second.strContent != content) {
        known = views.insert_or_assign(file, ReadWithCrudini(file, content)).first;
    }
    const CrudiniView& view = known->second;
    const auto found = view.values.find({group, Lower(key)});
    if (found != view.values.end()) return found->second;
    // Without a DEFAULT section the view is complete, so a key it lacks is missing and no second
    // command is needed.
    if (!view.bDefaults) return "<missing>";
    // A DEFAULT section lends its keys to the sections that exist: crudini itself
    // says which.
    const std::string out = Shell("timeout 20 crudini --get '" + file + "' '" + group + "' '" +
                                  key + "' 2>/dev/null || echo '<missing>'");
    return out.substr(0, out.find('\n'));
}

// utf8_str gives a temporary buffer; the text is copied into the string before that buffer goes.
std::string Text(const wxString& text) { return std::string(text.utf8_str()); }

void SettingsFoldersTest::SetUp() {
    std::string pattern = v7test::RunTempPath("v7-settings-XXXXXX");
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own writable
    // buffer.
    m_strRoot = ::mkdtemp(pattern.data());
    m_where.strProgramDir = m_strRoot + "/program";
    // The profile folder is only named here, not created, so a case starts without one on disk.
    m_where.strProfileDir = m_strRoot + "/profile";
    ::mkdir(m_where.strProgramDir.c_str(), 0755);
    ::mkdir((m_where.strProgramDir + "/config").c_str(), 0755);
    ReleaseConfigs();
}

void SettingsFoldersTest::TearDown() {
    ReleaseConfigs();
    // A case may have taken permissions away from a folder, and rm cannot empty a folder it may
    // not write to; chmod gives them back first.
    std::system(
        ("chmod -R u+rwx '" + m_strRoot + "' 2>/dev/null; rm -rf '" + m_strRoot + "'").c_str());
}

void SettingsFoldersTest::LayTemplates(bool general, bool server, bool confRecord, bool schedule) {
    if (general) WriteFile(m_where.Template("general.ini"), kGeneralTemplate);
    if (server) WriteFile(m_where.Template("server.ini"), kServerTemplate);
    if (confRecord) WriteFile(m_where.Template("conf_record.ini"), kConfRecordTemplate);
    if (schedule) WriteFile(m_where.Template("schedule.ini"), kScheduleTemplate);
}

// mkdir makes the last level alone, so the parent folder must already exist.
void SettingsFoldersTest::MakeScheduleFolder() { ::mkdir(m_where.ScheduleDir().c_str(), 0755); }

void SettingsFoldersTest::ReleaseConfigs() {
    CGeneralConfig::ReleaseInstance();
    CServerConfig::ReleaseInstance();
    CScheduleConfig::ReleaseInstance();
    CConfRecordConfig::ReleaseInstance();
    CVelPublicConfig::ReleaseInstance();
}

}  // namespace settings_test
