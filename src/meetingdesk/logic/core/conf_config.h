#pragma once
// The conference client's configuration: one process-wide holder owns the
// general settings of the profile's general.ini, the conference parameters
// that the launcher hands over in a file, the product versions of the program
// folder's version.ini and the recording options of the profile's
// conf_record.ini. Every part of the client reaches them through
// ConfigHolder::Instance. Beside the holder: the paths of the profile's
// configuration and temporary folders and of the program folder's templates,
// the random suffixes of temporary folder names, and the collector of a
// folder's contents for deletion. The names match the configuration store's
// classes, so they live in a namespace of their own.

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/string.h>

#include <ctime>

#include "logic/core/conf_config_base.h"
#include "logic/core/conf_general_config.h"
#include "logic/core/conf_record_config.h"
#include "logic/core/conf_session_config.h"

namespace meetingdesk {

class ConfigHolder {
public:
    // The process's holder, built on the first call from any thread; never
    // null. Nothing is read from disk: start-up points the members at their
    // files and reads them.
    static ConfigHolder* Instance();
    // Deletes the holder (closing the parameters and recording files, writing
    // nothing); nothing when there is none. No other thread may use the
    // holder meanwhile.
    static void Release();

    CGeneralConfig& GetGeneral() { return m_general; }
    CSessionConfig& GetSession() { return m_session; }
    CVersionConfig& GetVersion() { return m_version; }
    RecordCfg& GetRecord() { return m_record; }

    // The general settings' CustomVideoQuality while the camera size does not
    // follow the layout and the quality is 0 or more; otherwise the conference
    // parameters' VideoQuality.
    int GetVideoQuality();

    // The conference-parameters file used when the command line names none:
    // the user's configuration folder, ".morvanex", "config/session.ini".
    // Empty until the first Instance.
    static wxString GetDefaultSessionPath();

private:
    ConfigHolder();
    ~ConfigHolder();

    CGeneralConfig m_general;
    CSessionConfig m_session;
    CVersionConfig m_version;
    RecordCfg m_record;
};

// The profile's config/conf_record.ini.
wxString GetConfRecordIniPath();
// The program folder's config/conf_record.ini, copied into a profile without one.
wxString GetDefaultConfRecordIniPath();
// The general settings' AutoConfPath: where recordings of conferences go.
wxString GetAutoConfPath();
// The program folder's template/banner.jpg.
wxString GetDefaultBannerPath();
// The profile's conf_temp folder, which holds the recordings' working folders.
wxString GetConfTempDir();
// A new working folder's name (the folder is not made):
// <profile>/conf_temp/YYYY_MM_DD_HH_MM_SS_ of the local time, then five
// random letters and digits. The second form takes the profile folder and the
// time from the caller.
wxString MakeConfTempFolderName();
wxString MakeConfTempFolderName(const wxString& profileFolder, const std::tm& localTime);

// Random suffixes for names that must not repeat: letters and digits from the
// kernel's random source (platform/random_text.h).
class CRandomStringHelper {
public:
    // The longest text GetRandomString makes.
    static constexpr size_t kMaxLength = 62;

    // `length` characters of a-z, A-Z and 0-9; empty when longer than kMaxLength.
    wxString GetRandomString(size_t length) const;

    // One step of the Park-Miller minimal standard generator (Schrage's
    // method), 0 giving 520932930: a repeatable sequence in 1 to 2147483646.
    static int32_t NextRandom(int32_t x);
};

// Collects a folder's contents for deletion: every file name into one list
// and every folder name into the other, the walk always continuing. Traverse
// with wxDIR_DEFAULT | wxDIR_NO_FOLLOW, so that a link to a folder is listed as
// a file (deleting it removes the link) and nothing outside the folder is
// listed.
class RemoveDirTraverser : public wxDirTraverser {
public:
    RemoveDirTraverser(wxArrayString& folders, wxArrayString& files)
        : m_folders(folders), m_files(files) {}

    wxDirTraverseResult OnFile(const wxString& filename) override;
    wxDirTraverseResult OnDir(const wxString& dirname) override;

private:
    wxArrayString& m_folders;
    wxArrayString& m_files;
};

}  // namespace meetingdesk
