// The dialog of the two roads that deliver a recording into a learning-management
// course (Blackboard or Moodle) through the organisation's server, and the confirmation
// of an automatic publication. It owns its publishing record, filled from the player's
// settings, the LMS session file and the recording's info.xml; shows it, checks it
// (with the LMS's own verification of the course), takes it back and asks the publisher
// for the upload server. The server it publishes to is always shown and never edited.
#pragma once

#include <wx/datetime.h>
#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>

#include "publishing/bb_session_xml.h"
#include "publishing/publish_info.h"

class wxCheckBox;
class wxListCtrl;
class wxChoice;
class wxComboBox;
class wxDatePickerCtrl;
class wxRadioButton;
class wxStaticBoxSizer;
class wxTextCtrl;

namespace player {

class DocPublisher;
class IPublishingBusy;
class PL7InfoProfile;

enum LmsKind : int { kLmsBlackboard = 0, kLmsMoodle = 1 };

// A message box owned by the dialog (style as wxMessageDialog's); its button's id.
using BBPublicationMessageFunction =
    std::function<int(wxWindow* parent, const wxString& text, const wxString& caption, long style)>;

// What the dialog reads besides its arguments; each empty member takes the player's own
// (the open document, the profile's config folder, the local time, a message box, a
// disabled application under a busy box).
struct BBPublicationEnvironment {
    PL7InfoProfile* document = nullptr;
    std::string configDir;
    std::function<wxDateTime()> clock;
    BBPublicationMessageFunction message;
    std::function<std::unique_ptr<IPublishingBusy>(const wxString& text)> busy;
};

class BBPublicationDlg : public wxDialog {
public:
    enum {
        ID_DIALOG = 10110,
        ID_SERVER_LABEL = 5105,
        ID_SERVER = 10111,
        ID_COMPANY = 10112,
        ID_AUTHOR_NAME = 10113,
        ID_AUTHOR_DISPLAY_NAME = 10114,
        ID_COURSE_ID = 10115,
        ID_FOLDER_TEXT = 10117,
        ID_FOLDER_CHOICE = 10130,
        ID_TITLE = 10118,
        ID_EMAIL = 10119,
        ID_ROOM = 10120,
        ID_CREATE_LABEL = 10131,
        ID_CREATE_DATE = 10132,
        ID_EXPIRE_LABEL = 10133,
        ID_EXPIRE_DATE = 10134,
        ID_DESCRIPTION = 10129,
        ID_COMPANY_RADIO = 10127,
        ID_GROUP_LIST = 10128,
        ID_COURSE_USERS = 10121,
        ID_ACCESS_CODE_RADIO = 10122,
        ID_ACCESS_CODE = 10126,
        ID_NONE = 10123,
        ID_MP3 = 10124,
        ID_MP4 = 10125,
        ID_PUBLISH_NOTES = 10135,
        ID_CONTENT_AVAILABLE = 10136,
    };

    using MessageFunction = BBPublicationMessageFunction;
    using Environment = BBPublicationEnvironment;

    BBPublicationDlg(wxWindow* parent, bool lmsCourse, bool autoMode, int lmsKind, wxWindowID id,
                     const wxString& title, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxSize(400, 300),
                     long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER |
                                  wxTAB_TRAVERSAL,
                     Environment environment = Environment());
    ~BBPublicationDlg() override;

    // Takes over every field of the given record, then the player's settings.
    void SetPublishInfo(const PublishInfo& info);
    PublishInfo& GetRecord() { return m_record; }
    void SetPublisher(DocPublisher* publisher) { m_pPublisher = publisher; }

    bool IsSessionMode() const { return m_bSessionMode; }
    bool IsLmsCourse() const { return m_bLmsCourse; }
    bool IsAutoMode() const { return m_bAutoMode; }
    int GetLmsKind() const { return m_nLmsKind; }
    const BBSessionXml& GetSession() const { return m_session; }
    // The server the dialog publishes to, as it shows it.
    wxString GetTargetServer() const;

    // Shows the record (once, when the dialog is initialised).
    void LoadValues();
    // The first failing check shows its message, focuses its box and gives false.
    bool CheckInput();
    void SaveValues();
    void OnOK(wxCommandEvent& event);

private:
    void Init();
    void ApplyPlayerSettings();
    void ReadSecurity(PL7InfoProfile& document);
    void CreateControls();
    wxDateTime Now() const { return m_env.clock ? m_env.clock() : wxDateTime::Now(); }
    int Message(const wxString& text, const wxString& caption, long style);
    std::unique_ptr<IPublishingBusy> Busy(const wxString& text);
    bool Refuse(const wxString& text, wxWindow* focus);
    void FitToContents();
    PL7InfoProfile& Document();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnAccessCodeSelected(wxCommandEvent& event);
    void OnOtherSecuritySelected(wxCommandEvent& event);

    PublishInfo m_record;
    BBSessionXml m_session;
    bool m_bLmsCourse = false;
    bool m_bAutoMode = false;
    int m_nLmsKind = kLmsBlackboard;
    bool m_bSessionMode = false;
    bool m_bLoaded = false;
    DocPublisher* m_pPublisher = nullptr;
    Environment m_env;

    wxStaticBoxSizer* m_pServerBox = nullptr;
    wxTextCtrl* m_pServer = nullptr;
    wxTextCtrl* m_pCompany = nullptr;
    wxTextCtrl* m_pAuthorName = nullptr;
    wxTextCtrl* m_pAuthorDisplayName = nullptr;
    wxTextCtrl* m_pCourseId = nullptr;
    wxTextCtrl* m_pFolderText = nullptr;
    wxChoice* m_pFolderChoice = nullptr;
    wxTextCtrl* m_pTitle = nullptr;
    wxTextCtrl* m_pEmail = nullptr;
    wxTextCtrl* m_pRoom = nullptr;
    wxDatePickerCtrl* m_pCreateDate = nullptr;
    wxDatePickerCtrl* m_pExpireDate = nullptr;
    wxTextCtrl* m_pDescription = nullptr;
    wxRadioButton* m_pCompanyRadio = nullptr;
    wxListCtrl* m_pGroupList = nullptr;
    wxRadioButton* m_pCourseUsers = nullptr;
    wxRadioButton* m_pAccessCodeRadio = nullptr;
    wxTextCtrl* m_pAccessCode = nullptr;
    wxRadioButton* m_pNone = nullptr;
    wxCheckBox* m_pMp3 = nullptr;
    wxCheckBox* m_pMp4 = nullptr;
    wxCheckBox* m_pPublishNotes = nullptr;
    wxComboBox* m_pAvailable = nullptr;
};

}  // namespace player
