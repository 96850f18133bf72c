// The publishing record: everything one publish of the open recording carries, from
// the settings, the login, the dialogs and the description, to the requests of the
// protocol client and back into info.xml. Copied member by member (the default copy).
#pragma once

#include <wx/string.h>

#include <vector>

namespace player {

// A group, role or rights-management group: its ID, then its name.
struct GroupEntry {
    wxString id;
    wxString name;
    bool operator==(const GroupEntry& other) const { return id == other.id && name == other.name; }
    bool operator!=(const GroupEntry& other) const { return !(*this == other); }
};

// Security types of a publication.
enum PublishSecurityType : int {
    kSecurityNone = 0,
    kSecurityAccessCode = 1,
    kSecurityGroups = 2,
    kSecurityCourseUsersOnly = 3,
    kSecurityRmsAuth = 4,
};

struct PublishInfo {
    wxString courseTitle;
    wxString authorDisplayName;
    wxString authorName;
    // The user ID the requests send (userid): the login reply's on the management road.
    wxString authorId;
    wxString createDate;  // "%Y-%m-%d %H:%M:%S"
    wxString expireDate;
    wxString description;
    wxString authorEmail;
    wxString logoFile;  // a local picture the user chose, or empty
    wxString copyrightText;
    // The module name the requests send (modulename): Info/Course/ID.
    wxString courseId;
    wxString serverAddress;  // host[:port]; the host of every request
    wxString uploadServer;   // host[:port] the package goes to (iishost)
    wxString serverType;
    wxString room;
    wxString userName;
    wxString password;  // as server.ini keeps it
    bool passwordScrambled = false;
    wxString loginType;
    wxString accessCode;  // in clear here; scrambled in info.xml and general.ini
    // The group (groupid) of the login; "Blackboard" or "Moodle" for LMS accounts.
    wxString company;
    wxString proxyServer;
    wxString proxyUserName;
    wxString proxyPassword;  // in clear in memory only
    int proxyPort = 0;
    int proxyUseType = 1;
    bool autoLogin = false;
    // The scheme of every request: https when set.
    bool useHttps = false;
    int securityType = kSecurityNone;
    std::vector<GroupEntry> securityGroups;
    std::vector<GroupEntry> rmsRoles;
    std::vector<GroupEntry> rmsGroups;
    int podcastCategoryId = 0;
    wxString podcastCategory;
    int publishMp3 = 0;
    int publishMp4 = 0;
    // The LMS course block. lmsAuthorId, lmsAuthorDisplayName and lmsEmail are the
    // userid, nickname and useremail of the author look-up; lmsAuthorId stands in
    // for authorId in a cancel report without one.
    wxString lmsCourseId;
    wxString lmsCourseName;
    wxString lmsAuthorId;
    wxString lmsAuthorName;
    wxString lmsAuthorDisplayName;
    wxString lmsFolderName;
    wxString lmsCourseAreas;
    wxString lmsEmail;
    wxString lmsTitle;
    wxString lmsServer;
    wxString lmsRoom;
    wxString lmsCompany;
    int lmsAvailable = 0;  // 0 no, 1 yes, 2 the system's default
    bool toBlackboard = false;
    // The lmstype of the author look-up: "moodle" when set, else "blackboard".
    bool toMoodle = false;
    bool publishNotes = false;
    bool publishMp3Local = false;
    // Info/Course/ScheduleID exists: a scheduled recording, whose package stays.
    int hasScheduleId = 0;
};

}  // namespace player
