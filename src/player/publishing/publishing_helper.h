// The player's window onto the settings files for publishing: the default server of
// server.ini and the /Publish, /Proxy and /Player keys of general.ini, read as ini
// images, the publishing record filled from them, the user's choices written back
// (general.ini only, and only by SaveGeneralIni), and the start of the settings program
// at its server or proxy page.
#pragma once

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

#include "publishing/publish_info.h"

class CIniImage;
struct LoginTypeEntry;

namespace player {

class PL7InfoProfile;

class PublishingHelper {
public:
    // The files of configDir, by default the profile's config folder.
    explicit PublishingHelper(const std::string& configDir = std::string());
    virtual ~PublishingHelper();
    PublishingHelper(const PublishingHelper&) = delete;
    PublishingHelper& operator=(const PublishingHelper&) = delete;

    bool HasServerIni() const;
    bool HasGeneralIni() const;
    // Reads server.ini afresh at every call and selects the default server.
    bool OpenServerIni();
    // Reads general.ini once for the object's life.
    bool OpenGeneralIni();
    bool OpenIniFiles();
    // Writes the object's general.ini back (0600); false when it was never read.
    bool SaveGeneralIni();

    // Selects "/Server<Default>"; false, leaving "/Servers", when Default is 0.
    bool SelectDefaultServer();
    // The distinct non-empty IPs of /Server1 to /Server<Count> (letter case ignored).
    bool GetServerAddresses(std::vector<wxString>& addresses);
    wxString GetServerIP() const;
    wxString GetServerType() const;  // "Tumblevorn" when unset
    wxString GetCompany() const;
    wxString GetUser() const;
    wxString GetPassword() const;  // as stored
    bool GetAutoLogin() const;

    // Whether general.ini holds the group; the getters and setters below find their own
    // group and need no selection first.
    bool SelectPublishGroup();
    bool SelectProxyGroup();
    bool SelectPlayerGroup();

    // /Publish
    wxString GetAuthor();
    wxString GetTitle();
    wxString GetMail();
    wxString GetCopyright();
    // The stored banner when it names an existing file, else the default banner.
    wxString GetBannerImagePath();
    // <program folder>/template/banner.jpg when it exists, else empty.
    static wxString GetDefaultBannerPath();
    // /Proxy (the password unscrambled; ProxyUseType 0 when unset)
    wxString GetProxyServer();
    wxString GetProxyUsername();
    wxString GetProxyPassword();
    int GetProxyPort();
    int GetProxyUseType();
    // /Player
    bool IsPublishNotes();
    void SetPublishNotes(bool value);
    int GetAuthType();
    void SetAuthType(int value);
    // Deciphered when AuthType is 1. SetAuthValue stores its argument as given.
    wxString GetAuthValue();
    void SetAuthValue(const wxString& value);
    int GetPublishMP3();
    void SetPublishMP3(int value);
    int GetPublishMP4();
    void SetPublishMP4(int value);
    wxString GetPodcastCat();
    void SetPodcastCat(const wxString& value);
    bool IsPublishMP3Local();
    void SetPublishMP3Local(bool value);
    int GetBBAvailable();
    void SetBBAvailable(int value);
    int GetPlayerVolume();
    void SetPlayerVolume(int value);
    void SetBBAuthorName(const wxString& value);
    void SetBBAuthorDisplayName(const wxString& value);
    void SetBBCourseID(const wxString& value);
    void SetBBCourseName(const wxString& value);
    void SetBBFolderName(const wxString& value);
    void SetBBTitle(const wxString& value);
    void SetBBEmail(const wxString& value);
    void SetBBRoom(const wxString& value);

    // Fills the record from both files: the default server's values always; author,
    // e-mail, copyright, banner and proxy only where the record's are empty; title,
    // podcast and access only for a record without a title (AuthType 1: the deciphered
    // access code; 2: the "|"-separated group names of AuthValue as groups without
    // IDs). Returns IsPublishMP3Local.
    bool FillPublishInfo(PublishInfo& info);
    // Copies the course texts of the document's description into the record, each
    // only when its element exists.
    static void ReadInfoValues(PublishInfo& info, PL7InfoProfile& document);

private:
    bool SelectGeneralGroup(const char* group);
    std::string ReadServerText(const char* key) const;
    wxString ReadGeneral(const char* group, const char* key, const std::string& fallback);
    int ReadGeneralInt(const char* group, const char* key, int fallback);
    void WriteGeneral(const char* key, const wxString& value);
    void WriteGeneralInt(const char* key, int value);

    std::unique_ptr<CIniImage> m_pServer;
    std::unique_ptr<CIniImage> m_pGeneral;
    std::string m_strServerPath;
    std::string m_strGeneralPath;
    std::string m_strServerGroup;
};

// The program folder with a trailing "/".
std::string GetProgramFolder();
// The learning-management login kinds the login dialog offers, from the server
// configuration's built-in list; true.
bool LoadLmsKinds(std::vector<LoginTypeEntry>& kinds);
// True when the settings program lies in the program folder; otherwise the error
// "Cannot find file: <path>." and false.
bool CheckSettingsProgram();
// The settings program's argument vector for a page ("-pserver", "-pproxy"): its
// absolute path, the page, "-vp"; empty when the program is missing (after the error).
std::vector<std::string> MakeSettingsCommand(const std::string& page);
std::vector<std::string> GetServerSettingsCommand();
std::vector<std::string> GetProxySettingsCommand();
// Runs the command and waits for the program to end (it is the user's to close); false
// for an empty command or one that cannot run.
bool RunSettingsCommand(const std::vector<std::string>& argv);

}  // namespace player
