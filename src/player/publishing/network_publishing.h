// The player's publishing controller: one lives as long as the main frame. It owns the
// working publishing record of the open recording and a snapshot of it, the server
// protocol client and the scene notes held back while a recording is uploaded without
// them. Publish dispatches by kind; PublishToNetwork logs in and routes the account to
// its road; the roads share the upload sequence (content check, package, upload,
// report); the section writers put the record into info.xml.
//
// The roads themselves, the prompts and the busy notices are reached through the seams
// below, which the player's dialogs answer and tests replace.
#pragma once

#include <wx/datetime.h>
#include <wx/defs.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "publishing/bb_publication_dialog.h"
#include "publishing/doc_publisher.h"
#include "publishing/lumora_config_xml.h"
#include "publishing/publish_info.h"

struct RoleEntry;
class CLoginSession;
class wxDialog;
class wxWindow;

namespace player {

class PL7InfoProfile;
class PublishingHelper;

// Publish kinds and results.
enum PublishKind : int {
    kPublishAuto = 0,
    kPublishNetwork = 1,
    kPublishLms = 2,
    kPublishLocal = 3
};
enum PublishResult : int { kPublishFailed = 0, kPublishDone = 1, kPublishStopped = 2 };

class NetworkPublishing;

// The four roads of Publish, each returning a PublishResult.
class IPublishRoads {
public:
    virtual ~IPublishRoads() = default;
    virtual int AutoPublish(NetworkPublishing& publishing) = 0;
    virtual int PublishToQMS(NetworkPublishing& publishing, const wxString& userId,
                             const wxString& server, const wxString& userName,
                             const wxString& serverType, const std::vector<RoleEntry>& roles) = 0;
    virtual int PublishToLMS(NetworkPublishing& publishing, const wxString& server,
                             const wxString& company) = 0;
    virtual int PublishToLocalDisk(NetworkPublishing& publishing) = 0;
};

// Ends a busy notice when destroyed.
class IPublishingBusy {
public:
    virtual ~IPublishingBusy() = default;
};

// The questions the upload sequence asks and its busy notices.
class IPublishingPrompts {
public:
    virtual ~IPublishingPrompts() = default;
    // The content exists on the server: 1 go on (the same ID, or a new one the prompt
    // made with NewCourseId), 0 failed, 2 stopped.
    virtual int AskContentExists(NetworkPublishing& publishing) = 0;
    // The content is still being unzipped on the server: answers as above.
    virtual int AskContentUnzipping(NetworkPublishing& publishing) = 0;
    // Disables the top-level windows and shows text until the result is destroyed.
    virtual std::unique_ptr<IPublishingBusy> BeginBusy(const wxString& text) = 0;
    // A message box over the main frame, style as wxMessageDialog's (buttons, icon,
    // wxCENTRE); the id of the button pressed: wxID_YES, wxID_NO, wxID_OK or wxID_CANCEL.
    virtual int Ask(const wxString& text, const wxString& caption, long style) {
        (void)text;
        (void)caption;
        (void)style;
        return wxID_CANCEL;
    }
    // Shows a publishing dialog modally and gives its result.
    virtual int RunDialog(wxDialog& dialog);
    // The file dialog of the local road: the folder and file name of the page to
    // write; false when the user cancelled.
    virtual bool ChooseSaveFile(wxString& folder, wxString& fileName) {
        (void)folder;
        (void)fileName;
        return false;
    }
};

// One local-playback entry: the MP3 path (empty when none was made) and the recording file.
using LocalPlaybackEntry = std::pair<wxString, wxString>;

// The local road's two partners: the options dialog, which edits the record in place
// and ends with 5103 (wxID_YES) when confirmed, giving the local-playback list, and the
// local publisher, which writes the page and its files and gives 1 on success, 0 otherwise,
// with the reason of a failure in a sentence when it knows one.
class ILocalPublishing {
public:
    virtual ~ILocalPublishing() = default;
    virtual int RunOptions(wxWindow* parent, PublishInfo& record,
                           std::vector<LocalPlaybackEntry>& items) = 0;
    virtual int PublishLocal(const std::vector<LocalPlaybackEntry>& items, const wxString& folder,
                             const wxString& fileName) = 0;
    [[nodiscard]] virtual wxString GetFailure() const { return wxString(); }
};

// The toolkit's own boxes and busy notices; the content prompts as NetworkPublishing asks them.
class DialogPublishingPrompts : public IPublishingPrompts {
public:
    int AskContentExists(NetworkPublishing& publishing) override;
    int AskContentUnzipping(NetworkPublishing& publishing) override;
    std::unique_ptr<IPublishingBusy> BeginBusy(const wxString& text) override;
    int Ask(const wxString& text, const wxString& caption, long style) override;
    bool ChooseSaveFile(wxString& folder, wxString& fileName) override;
};

class NetworkPublishing {
public:
    NetworkPublishing();
    virtual ~NetworkPublishing();
    NetworkPublishing(const NetworkPublishing&) = delete;
    NetworkPublishing& operator=(const NetworkPublishing&) = delete;

    // 0 AutoPublish, 1 PublishToNetwork, 2 PublishToLMS with no server and company,
    // 3 the local road; any other kind 0.
    int Publish(int kind);
    // Why the last road failed, in a sentence, when the local road knows it; empty otherwise.
    [[nodiscard]] const wxString& GetFailure() const { return m_strFailure; }
    int PublishToNetwork();

    // The upload sequence the network roads share, entered after WriteCourseInfo:
    // content check, package, upload, report; the held-back notes go back into the
    // document (and info.xml) on every way out. checkTempFolder false skips the check
    // of the work folder and package path (the automatic road).
    int RunUploadSequence(bool checkTempFolder = true);

    // Course ID and package.
    wxString MakeUniqueId();
    // The identifier of 16 random bytes (32 hex digits), the date "%y%m%d" and, at
    // index 6 + r, the time "%H%M%S" over 6 characters: 38 characters in all.
    static wxString FormatUniqueId(const unsigned char random[16], int r, const std::tm& now);
    bool NewCourseId();
    bool EnsureCourseId();
    // The user's package folder (made 0700, checked to be the user's own) + courseId +
    // ".zyph"; empty when no folder can be had or the course ID is no plain file name.
    wxString MakePackagePath();
    // Writes the package: every regular file of folder and its sub-folders, stored,
    // named relative to it, no link followed; the package path itself is created anew
    // (O_CREAT | O_EXCL | O_NOFOLLOW, 0600) whatever stood there.
    bool PackFolder(const wxString& folder, const wxString& packagePath);

    // The course information writer and its notes.
    bool WriteCourseInfo();
    bool StripSceneNotes(wxXmlNode* recording);
    bool RestoreSceneNotes(wxXmlNode* recording);

    // Section writers.
    bool WriteAuthor(wxXmlNode* info);
    bool ReplaceAuthor(wxXmlNode* info);
    bool WriteLmsSection(wxXmlNode* info, const wxString& kind);
    bool ReplaceLmsSection(wxXmlNode* info, const wxString& kind);
    bool RemoveBBSection(wxXmlNode* info);
    bool WriteSecurity(wxXmlNode* course);
    bool UpdateSecurity(wxXmlNode* security);
    bool WritePodcast(wxXmlNode* course);
    bool ReplacePodcast(wxXmlNode* course);
    bool WriteServerSetting(wxXmlNode* info, bool useLms);
    bool ReplaceServerSetting(wxXmlNode* info, bool useLms);
    bool FixAudioSources();
    void LoadPublishInfo(PublishInfo& info);
    bool IsPublishInfoChanged() const;
    bool HasScheduleId() const;
    bool LacksServerSetting() const;

    // What the frame hands on: thread event 11022's percent and text.
    void OnUploadProgress(int percent, const wxString& text);

    // The road to the management server, after the login: fills the record from the
    // document, the settings and the login, asks for the user's configuration, lets
    // the author confirm the course information, writes it into info.xml, uploads the
    // package and keeps the author's choices. A PublishResult.
    int PublishToQMS(const wxString& userId, const wxString& server, const wxString& userName,
                     const wxString& serverType, const std::vector<RoleEntry>& roles);

    // The road into a learning-management course: after a login of its own (no server
    // given), for the LMS account PublishToNetwork routed here (server and company
    // given), or straight from the LMS session file without any login. The author
    // confirms the course in the LMS publication dialog; the LMS author is checked with
    // the server before anything is written or uploaded. A PublishResult.
    int PublishToLMS(const wxString& server, const wxString& company);
    // Publishes a recording whose info.xml names where it belongs (Info/ServerSetting,
    // with Info/BB or Info/Moodle for an LMS course) after the author confirmed it in
    // the dialog's automatic mode; info.xml is packed as it stands.
    int AutoPublish();
    // Writes the recording as a web page into a local folder through the local
    // publisher, with the course information written into info.xml for it; on every
    // failure after the backup info.xml is restored and the document reloaded from it.
    int PublisthToLocalDisk();

    // Preparation checks and prompts. CheckServerSettings offers the settings program
    // for what server.ini lacks and checks again after it, until it suffices or the
    // user says No.
    bool CheckServerSettings(PublishingHelper& helper);
    // Reads server.ini and general.ini, telling the user when either cannot be had.
    bool OpenServerConfiguration(PublishingHelper& helper);
    void RunServerSettings();
    bool FetchUserConfiguration();
    bool FetchAuthorId();
    // False when the general information dialog was cancelled.
    bool ShowPublishDialog(const wxString& serverKind, const std::vector<RoleEntry>& roles);
    int AskContentExists();
    int AskContentUnzipping();
    bool IsLmsSession() const;
    // The size of the work folder and everything below it, MiB rounded down (links
    // not followed); 0 for an empty folder name.
    static long WorkFolderMiB(const wxString& folder);

    LumoraConfigXml& GetLumoraConfig() { return m_lumoraConfig; }
    // The clock of the dialog's default title and of the dates the course information
    // writes; the local time unless set.
    void SetClock(std::function<wxDateTime()> clock) { m_fnClock = std::move(clock); }

    PublishInfo& GetPublishInfo() { return m_publishInfo; }
    PublishInfo& GetSnapshotInfo() { return m_snapshotInfo; }
    void TakeSnapshot() { m_snapshotInfo = m_publishInfo; }
    DocPublisher* GetPublisher() { return m_publisher.get(); }
    const std::map<wxString, std::map<wxString, wxString>>& GetStrippedNotes() const {
        return m_strippedNotes;
    }
    void SetLmsInfoAdded(bool added) { m_lmsInfoAdded = added; }
    bool IsOverQuota() const { return m_overQuota; }

    // Seams (not owned). Without roads the controller takes its own roads; without prompts the
    // prompts stop (2) and nothing is shown busy.
    void SetRoads(IPublishRoads* roads) { m_pRoads = roads; }
    void SetPrompts(IPublishingPrompts* prompts) { m_pPrompts = prompts; }
    // The options dialog and publisher of the local road (not owned); the player's own
    // (its dialog and boxes through the prompts) unless set; with null the local road fails.
    void SetLocalPublishing(ILocalPublishing* local) { m_pLocal = local; }
    // The document; the process-wide one unless set.
    void SetDocument(PL7InfoProfile* document) { m_pDocument = document; }
    PL7InfoProfile& GetDocument();
    // The window the login dialog opens over (the main frame; not owned).
    void SetParentWindow(wxWindow* parent) { m_pParent = parent; }
    // The folder of server.ini and general.ini; the profile's config folder unless set.
    void SetConfigDir(const std::string& dir) { m_strConfigDir = dir; }
    const std::string& GetConfigDir() const { return m_strConfigDir; }
    // Marks the frame's document changed.
    void SetModifiedHandler(std::function<void()> handler) { m_fnModified = std::move(handler); }
    // Tells the user, in the frame's status line, why a publication stopped without a box.
    void SetStatusHandler(std::function<void(const wxString&)> handler) {
        m_fnStatus = std::move(handler);
    }

private:
    // The author's login for a road to the server: silent with AutoLogin, else through the
    // login dialog, whose request SendDialogLogin sends. False when it did not complete;
    // a cancelled dialog says so in the status line.
    bool LogIn(CLoginSession& session);
    bool SendDialogLogin(CLoginSession& session);
    // The scheme of the publishing requests after the login.
    bool LoginUsesHttps(const CLoginSession& session) const;
    // The proxy the session's requests went through, into the record.
    static void TakeSessionProxy(const CLoginSession& session, PublishInfo& record);
    std::unique_ptr<IPublishingBusy> Busy(const wxString& text);
    int Ask(const wxString& text, const wxString& caption, long style);
    // The document's root element, or null.
    wxXmlNode* Root();
    wxXmlNode* Find(const wxString& path);
    bool WriteGroups(wxXmlNode* groups, const std::vector<GroupEntry>& entries);
    bool WriteRMSAuth(wxXmlNode* parent);
    bool UpdateSecurityGroups(wxXmlNode* security);
    bool ReplaceRMSAuth(wxXmlNode* security);
    // The Notes elements of every scene under Info/Recording, in document order.
    static std::vector<wxXmlNode*> SceneNotesInOrder(wxXmlNode* recording);
    // Puts the held-back notes back and saves, when notes were held back.
    void PutNotesBack();
    bool CopyLogoIntoWorkFolder(const wxString& workDir);
    // What the publication dialog reads from this controller.
    BBPublicationDlg::Environment DialogEnvironment();
    int RunDialog(wxDialog& dialog);
    // A server taken from a file (the session file, info.xml) is published to only
    // when server.ini lists it (its scheme is then the entry's) or the user confirms
    // it by name. True to go on.
    bool ConfirmServerFromFile(const wxString& server, PublishInfo& record);
    // The proxy of general.ini into the record and the client, when general.ini reads.
    void TakeSettingsProxy(PublishingHelper& helper, PublishInfo& record);
    // info.xml back from infobak.xml (which goes), then the document reloaded from it.
    void RestoreInfoBackup(const wxString& workDir);
    wxString PackageFolder();

    PublishInfo m_publishInfo;
    PublishInfo m_snapshotInfo;
    bool m_lmsInfoAdded = false;
    std::unique_ptr<DocPublisherImp> m_publisher;
    std::map<wxString, std::map<wxString, wxString>> m_strippedNotes;
    // Every Notes text StripSceneNotes emptied, in document order: what puts each scene's
    // own notes back, also for scenes that share an ID or lack one.
    std::vector<wxString> m_strippedNotesInOrder;
    bool m_overQuota = false;
    LumoraConfigXml m_lumoraConfig;
    std::function<wxDateTime()> m_fnClock;

    IPublishRoads* m_pRoads = nullptr;
    IPublishingPrompts* m_pPrompts = nullptr;
    std::unique_ptr<ILocalPublishing> m_pOwnLocal;
    ILocalPublishing* m_pLocal = nullptr;
    PL7InfoProfile* m_pDocument = nullptr;
    std::string m_strConfigDir;
    std::function<void()> m_fnModified;
    std::function<void(const wxString&)> m_fnStatus;
    bool m_bDialogLogin = false;       // the last login went through the dialog
    bool m_bDialogLoginHttps = false;  // and the server wants https for what follows
    wxWindow* m_pParent = nullptr;
    wxString m_strPackageFolder;  // made once, then kept
    wxString m_strFailure;
    bool m_bOwnPackageFolder = false;  // a fresh folder of ours, removed at the end when empty
};

}  // namespace player
