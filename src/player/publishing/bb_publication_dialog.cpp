#include "publishing/bb_publication_dialog.h"

#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "config/config_paths.h"
#include "config/message_box.h"
#include "config/server_config.h"
#include "document/info_xml.h"
#include "document/pl7_info_profile.h"
#include "publishing/doc_publisher.h"
#include "publishing/network_publishing.h"
#include "publishing/publish_text.h"
#include "publishing/publishing_helper.h"
#include "util/lms_session.h"
#include "util/player_helpers.h"

namespace player {

namespace {

constexpr char kDateFormat[] = "%Y-%m-%d %H:%M:%S";
constexpr char kNoExpiry[] = "2038-01-01 00:00:00";
const wxColour kEvenRow(255, 255, 255);
const wxColour kOddRow(220, 220, 220);

wxDateTime ParseStored(const wxString& text) {
    wxDateTime time;
    wxString::const_iterator end;
    if (text.empty() || !time.ParseFormat(text, kDateFormat, &end) || end != text.end())
        return wxDateTime();
    return time;
}

wxString Trimmed(const wxTextCtrl* box) {
    wxString text = box ? box->GetValue() : wxString();
    return text.Trim(true).Trim(false);
}

wxStaticText* RedStar(wxWindow* parent) {
    auto* star = new wxStaticText(parent, wxID_ANY, "*", wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_RIGHT | wxBORDER_NONE);
    star->SetForegroundColour(wxColour(255, 0, 0));
    return star;
}

// A label, with its red mark before it when marked.
wxSizer* Label(wxWindow* parent, wxWindowID id, const wxString& text, bool marked, int width = -1) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (marked) row->Add(RedStar(parent), 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticText(parent, id, text, wxDefaultPosition, wxSize(width, -1)), 0,
             wxALIGN_CENTER_VERTICAL);
    return row;
}

// The element's text into target when the element exists.
void Take(PL7InfoProfile& document, const char* path, wxString& target) {
    if (wxXmlNode* element = document.FindNode(path)) target = GetElementText(element);
}

void TakeNumber(PL7InfoProfile& document, const wxString& path, int& target) {
    wxXmlNode* element = document.FindNode(path);
    long value = 0;
    if (element && GetElementText(element).Trim(true).Trim(false).ToLong(&value))
        target = static_cast<int>(value);
}

class DisabledBusy : public IPublishingBusy {
public:
    explicit DisabledBusy(const wxString& text) : m_busy(text) {}

private:
    wxWindowDisabler m_disabler;
    wxBusyInfo m_busy;
};

}  // namespace

BBPublicationDlg::BBPublicationDlg(wxWindow* parent, bool lmsCourse, bool autoMode, int lmsKind,
                                   wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style, Environment environment)
    : m_bLmsCourse(lmsCourse), m_bAutoMode(autoMode), m_env(std::move(environment)) {
    Init();
    if (!m_bAutoMode) m_nLmsKind = lmsKind;
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    const wxString shown = m_bAutoMode                ? _("Auto Publication")
                           : m_nLmsKind == kLmsMoodle ? _("Publish to Moodle")
                                                      : title;
    wxDialog::Create(parent, id, shown, pos, size, style, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre();
    Bind(wxEVT_INIT_DIALOG, &BBPublicationDlg::OnInitDialog, this);
    Bind(wxEVT_RADIOBUTTON, &BBPublicationDlg::OnAccessCodeSelected, this, ID_ACCESS_CODE_RADIO);
    Bind(wxEVT_RADIOBUTTON, &BBPublicationDlg::OnOtherSecuritySelected, this, ID_COURSE_USERS);
    Bind(wxEVT_RADIOBUTTON, &BBPublicationDlg::OnOtherSecuritySelected, this, ID_NONE);
    Bind(wxEVT_BUTTON, &BBPublicationDlg::OnOK, this, wxID_OK);
}

BBPublicationDlg::~BBPublicationDlg() = default;

PL7InfoProfile& BBPublicationDlg::Document() {
    return m_env.document ? *m_env.document : *PL7InfoProfile::GetInstance();
}

void BBPublicationDlg::ApplyPlayerSettings() {
    PublishingHelper helper(m_env.configDir);
    if (!helper.OpenGeneralIni()) return;
    m_record.publishNotes = helper.IsPublishNotes();
    if (!m_bLmsCourse) return;
    m_record.lmsAvailable = helper.GetBBAvailable();
    m_record.publishMp3 = helper.GetPublishMP3();
    m_record.publishMp4 = helper.GetPublishMP4();
    m_record.securityType = helper.GetAuthType();
    if (m_record.securityType == kSecurityAccessCode) m_record.accessCode = helper.GetAuthValue();
    if (m_record.securityType == kSecurityGroups) m_record.securityType = kSecurityCourseUsersOnly;
}

void BBPublicationDlg::ReadSecurity(PL7InfoProfile& document) {
    wxXmlNode* type = document.FindNode("Info/Course/Security/Type");
    if (!type) return;
    const int security = SecurityTypeFromName(GetElementText(type));
    if (security == kSecurityGroups) return;
    m_record.securityType = security;
    if (security == kSecurityAccessCode)
        if (wxXmlNode* code = document.FindNode("Info/Course/Security/AccessCode"))
            m_record.accessCode = DecryptText(GetElementText(code));
}

void BBPublicationDlg::Init() {
    m_bSessionMode = false;
    m_nLmsKind = kLmsBlackboard;
    m_pPublisher = nullptr;
    ApplyPlayerSettings();
    m_record.toBlackboard = true;
    PL7InfoProfile& document = Document();
    if (IsLmsSession()) {
        m_bSessionMode = true;
        if (m_session.Load(GetLmsSessionPath())) {
            m_record.lmsCourseId = m_session.courseId;
            m_record.lmsCourseName = m_session.courseName;
            m_record.lmsAuthorId = m_session.authorId;
            m_record.lmsAuthorName = m_session.authorName;
            m_record.lmsAuthorDisplayName = m_session.authorDisplayName;
            m_record.lmsEmail = m_session.userEmail;
            m_record.lmsServer = m_session.server;
            m_record.lmsCompany = m_session.lmsKind;
        }
        Take(document, "Info/Course/Title", m_record.lmsTitle);
        ReadSecurity(document);
        Take(document, "Info/BB/Folder", m_record.lmsFolderName);
        TakeNumber(document, "Info/Course/Podcast/MP3", m_record.publishMp3);
        TakeNumber(document, "Info/Course/Podcast/MP4", m_record.publishMp4);
        TakeNumber(document, "Info/BB/DefaultAvailable", m_record.lmsAvailable);
        Take(document, "Info/ServerSetting/Room", m_record.lmsRoom);
        Take(document, "Info/Course/ID", m_record.courseId);
        return;
    }
    if (document.FindNode("Info/BB") || document.FindNode("Info/Moodle")) {
        const bool moodle = document.FindNode("Info/Moodle") != nullptr;
        const wxString lms = moodle ? "Info/Moodle" : "Info/BB";
        if (moodle) m_nLmsKind = kLmsMoodle;
        Take(document, "Info/Course/Title", m_record.lmsTitle);
        Take(document, "Info/Author/Email", m_record.lmsEmail);
        Take(document, "Info/Author/Name", m_record.lmsAuthorName);
        Take(document, "Info/Author/ID", m_record.lmsAuthorId);
        Take(document, "Info/Author/DisplayName", m_record.lmsAuthorDisplayName);
        ReadSecurity(document);
        TakeNumber(document, "Info/Course/Podcast/MP3", m_record.publishMp3);
        TakeNumber(document, "Info/Course/Podcast/MP4", m_record.publishMp4);
        if (wxXmlNode* e = document.FindNode(lms + "/CourseID"))
            m_record.lmsCourseId = GetElementText(e);
        if (wxXmlNode* e = document.FindNode(lms + "/CourseName"))
            m_record.lmsCourseName = GetElementText(e);
        if (wxXmlNode* e = document.FindNode(lms + "/Folder"))
            m_record.lmsFolderName = GetElementText(e);
        TakeNumber(document, lms + "/DefaultAvailable", m_record.lmsAvailable);
        Take(document, "Info/ServerSetting/QMS", m_record.lmsServer);
        Take(document, "Info/ServerSetting/Company", m_record.lmsCompany);
        Take(document, "Info/ServerSetting/Room", m_record.lmsRoom);
        Take(document, "Info/Course/Description", m_record.description);
        Take(document, "Info/Course/ID", m_record.courseId);
        Take(document, "Info/Course/Date/CreateDate", m_record.createDate);
        Take(document, "Info/Course/Date/ExpireDate", m_record.expireDate);
    }
    const std::string path = m_env.configDir.empty()
                                 ? ProfileConfigPath(server_ini::kFileName)
                                 : m_env.configDir + "/" + server_ini::kFileName;
    // Read afresh (the file may have changed since the last publication): a load adds
    // to the list the object holds, so the object is made anew.
    CServerConfig::ReleaseInstance();
    CServerConfig* servers = CServerConfig::GetInstance();
    if (!servers->Open(path)) {
        GetMessageBox().ShowMessage(
            std::string(wxString::Format(_("Can't open the configuration file %s"),
                                         wxString::FromUTF8(path))
                            .utf8_str()),
            std::string(_("Message").utf8_str()));
    } else if (!servers->Load()) {
        GetMessageBox().ShowMessage(
            std::string(wxString::Format(_("Can't read the configuration file %s"),
                                         wxString::FromUTF8(path))
                            .utf8_str()),
            std::string(_("Message").utf8_str()));
    }
    if (document.FindNode("Info/Course/Security/Type")) ReadSecurity(document);
}

void BBPublicationDlg::SetPublishInfo(const PublishInfo& info) {
    m_record = info;
    ApplyPlayerSettings();
}

wxString BBPublicationDlg::GetTargetServer() const {
    if (m_pServer) return Trimmed(m_pServer);
    return m_bLmsCourse ? m_record.lmsServer : m_record.serverAddress;
}

void BBPublicationDlg::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    const int cell = wxALL | wxALIGN_CENTER_VERTICAL;
    const bool moodle = m_nLmsKind == kLmsMoodle;

    // The target server: shown in every mode, never edited here.
    m_pServerBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Server"));
    auto* server = new wxGridBagSizer(10, 20);
    server->Add(
        new wxStaticText(this, ID_SERVER_LABEL, _("Server:"), wxDefaultPosition, wxSize(120, -1)),
        wxGBPosition(0, 0), wxDefaultSpan, cell, 5);
    m_pServer = new wxTextCtrl(this, ID_SERVER, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxTE_READONLY);
    server->Add(m_pServer, wxGBPosition(0, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    server->Add(new wxStaticText(this, ID_SERVER_LABEL, _("Company:")), wxGBPosition(1, 0),
                wxDefaultSpan, cell, 5);
    m_pCompany = new wxTextCtrl(this, ID_COMPANY);
    server->Add(m_pCompany, wxGBPosition(1, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    server->AddGrowableCol(1);
    m_pServerBox->Add(server, 0, wxEXPAND);
    top->Add(m_pServerBox, 0, wxALL | wxEXPAND, 5);

    auto* info = new wxStaticBoxSizer(wxVERTICAL, this, _("Publish Information"));
    auto* grid = new wxGridBagSizer(10, 20);
    int row = 0;
    grid->Add(Label(this, wxID_ANY, _("Author Name"), true), wxGBPosition(row, 0), wxDefaultSpan,
              cell, 5);
    m_pAuthorName = new wxTextCtrl(this, ID_AUTHOR_NAME);
    grid->Add(m_pAuthorName, wxGBPosition(row++, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    grid->Add(Label(this, wxID_ANY, _("Author Display Name"), true), wxGBPosition(row, 0),
              wxDefaultSpan, cell, 5);
    m_pAuthorDisplayName = new wxTextCtrl(this, ID_AUTHOR_DISPLAY_NAME);
    grid->Add(m_pAuthorDisplayName, wxGBPosition(row++, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    if (m_bLmsCourse) {
        grid->Add(Label(this, wxID_ANY, _("Course ID"), true), wxGBPosition(row, 0), wxDefaultSpan,
                  cell, 5);
        m_pCourseId = new wxTextCtrl(this, ID_COURSE_ID);
        grid->Add(m_pCourseId, wxGBPosition(row++, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
        grid->Add(Label(this, wxID_ANY, _("Folder Name"), !moodle), wxGBPosition(row, 0),
                  wxDefaultSpan, cell, 5);
        if (m_bSessionMode) {
            m_pFolderChoice = new wxChoice(this, ID_FOLDER_CHOICE);
            for (const auto& area : m_session.areas) m_pFolderChoice->Append(area.second);
            grid->Add(m_pFolderChoice, wxGBPosition(row++, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
        } else {
            m_pFolderText = new wxTextCtrl(this, ID_FOLDER_TEXT);
            grid->Add(m_pFolderText, wxGBPosition(row++, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
        }
    }
    grid->Add(Label(this, wxID_ANY, _("Title"), true), wxGBPosition(row, 0), wxDefaultSpan, cell,
              5);
    m_pTitle = new wxTextCtrl(this, ID_TITLE);
    grid->Add(m_pTitle, wxGBPosition(row++, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Email:")), wxGBPosition(row, 0), wxDefaultSpan,
              cell, 5);
    m_pEmail = new wxTextCtrl(this, ID_EMAIL);
    grid->Add(m_pEmail, wxGBPosition(row++, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Room:"), wxDefaultPosition, wxSize(100, -1)),
              wxGBPosition(row, 0), wxDefaultSpan, cell, 5);
    m_pRoom = new wxTextCtrl(this, ID_ROOM);
    grid->Add(m_pRoom, wxGBPosition(row++, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    grid->Add(new wxStaticText(this, ID_CREATE_LABEL, _("Create Date:"), wxDefaultPosition,
                               wxDefaultSize, wxALIGN_RIGHT),
              wxGBPosition(row, 0), wxDefaultSpan, cell, 5);
    m_pCreateDate = new wxDatePickerCtrl(this, ID_CREATE_DATE, wxDefaultDateTime, wxDefaultPosition,
                                         wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    grid->Add(m_pCreateDate, wxGBPosition(row++, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    grid->Add(new wxStaticText(this, ID_EXPIRE_LABEL, _("Expire:")), wxGBPosition(row, 0),
              wxDefaultSpan, cell, 5);
    m_pExpireDate =
        new wxDatePickerCtrl(this, ID_EXPIRE_DATE, wxDefaultDateTime, wxDefaultPosition,
                             wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY | wxDP_ALLOWNONE);
    grid->Add(m_pExpireDate, wxGBPosition(row++, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    grid->Add(
        new wxStaticText(this, wxID_ANY, _("Description:"), wxDefaultPosition, wxSize(100, -1)),
        wxGBPosition(row, 0), wxDefaultSpan, cell, 5);
    m_pDescription = new wxTextCtrl(this, ID_DESCRIPTION, wxString(), wxDefaultPosition,
                                    wxSize(350, 60), wxTE_MULTILINE);
    grid->Add(m_pDescription, wxGBPosition(row++, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    grid->AddGrowableCol(1);
    info->Add(grid, 0, wxEXPAND);
    top->Add(info, 0, wxALL | wxEXPAND, 5);

    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    auto* security = new wxStaticBoxSizer(wxVERTICAL, this, _("Access Security"));
    m_pCompanyRadio = new wxRadioButton(this, ID_COMPANY_RADIO, _("Company"), wxDefaultPosition,
                                        wxDefaultSize, wxRB_GROUP);
    security->Add(m_pCompanyRadio, 0, wxALL, 2);
    m_pGroupList = new wxListCtrl(this, ID_GROUP_LIST, wxDefaultPosition, wxSize(160, 80),
                                  wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    m_pGroupList->EnableCheckBoxes(true);
    m_pGroupList->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 150);
    m_pGroupList->Hide();
    security->Add(m_pGroupList, 1, wxALL | wxEXPAND, 2);
    m_pCourseUsers = new wxRadioButton(this, ID_COURSE_USERS, _("Course Users"));
    m_pCourseUsers->SetValue(true);
    security->Add(m_pCourseUsers, 0, wxALL, 2);
    m_pAccessCodeRadio = new wxRadioButton(this, ID_ACCESS_CODE_RADIO, _("Access Code"));
    security->Add(m_pAccessCodeRadio, 0, wxALL, 2);
    m_pAccessCode = new wxTextCtrl(this, ID_ACCESS_CODE, wxString(), wxDefaultPosition,
                                   wxDefaultSize, wxTE_PASSWORD);
    m_pAccessCode->Hide();
    security->Add(m_pAccessCode, 0, wxALL | wxEXPAND, 2);
    m_pNone = new wxRadioButton(this, ID_NONE, _("None"));
    security->Add(m_pNone, 0, wxALL, 2);
    if (m_bLmsCourse)
        m_pCompanyRadio->Hide();
    else
        m_pCourseUsers->Hide();
    lower->Add(security, 0, wxALL | wxEXPAND, 5);

    auto* option = new wxStaticBoxSizer(wxVERTICAL, this, _("Option"));
    auto* options = new wxGridBagSizer(2, 2);
    m_pMp3 = new wxCheckBox(this, ID_MP3, _("MP3"));
    m_pMp4 = new wxCheckBox(this, ID_MP4, _("MP4"));
    m_pPublishNotes = new wxCheckBox(this, ID_PUBLISH_NOTES, _("Publish Notes"));
    m_pPublishNotes->SetValue(true);
    options->Add(m_pMp3, wxGBPosition(0, 0), wxDefaultSpan, wxALL, 2);
    options->Add(m_pMp4, wxGBPosition(0, 1), wxDefaultSpan, wxALL, 2);
    options->Add(m_pPublishNotes, wxGBPosition(1, 0), wxDefaultSpan, wxALL, 2);
    if (m_bLmsCourse) {
        options->Add(
            new wxStaticText(this, wxID_ANY,
                             moodle ? _("Publish Content Show") : _("Publish Content Available")),
            wxGBPosition(2, 0), wxDefaultSpan, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        const wxString choices[] = {_("System Default"), _("Yes"), _("No")};
        m_pAvailable = new wxComboBox(this, ID_CONTENT_AVAILABLE, choices[1], wxDefaultPosition,
                                      wxDefaultSize, 3, choices, wxCB_READONLY);
        options->Add(m_pAvailable, wxGBPosition(2, 1), wxDefaultSpan, wxALL, 2);
    }
    option->Add(options, 1, wxEXPAND);
    lower->Add(option, 1, wxALL | wxEXPAND, 5);
    top->Add(lower, 0, wxEXPAND);

    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 5);
    top->Add(5, 5);
}

void BBPublicationDlg::OnInitDialog(wxInitDialogEvent& event) {
    event.Skip();
    LoadValues();
}

void BBPublicationDlg::FitToContents() {
    Layout();
    GetSizer()->SetSizeHints(this);
}

int BBPublicationDlg::Message(const wxString& text, const wxString& caption, long style) {
    if (m_env.message) return m_env.message(this, text, caption, style);
    wxMessageDialog box(this, text, caption, style);
    return box.ShowModal();
}

std::unique_ptr<IPublishingBusy> BBPublicationDlg::Busy(const wxString& text) {
    if (m_env.busy) return m_env.busy(text);
    return std::make_unique<DisabledBusy>(text);
}

void BBPublicationDlg::LoadValues() {
    if (m_bLoaded) return;
    m_bLoaded = true;
    PublishInfo& record = m_record;
    const wxString stamp = "rec_" + Now().Format("%y%m%d_%H%M%S");
    if (m_bLmsCourse) {
        m_pServer->ChangeValue(record.lmsServer);
        m_pCompany->ChangeValue(record.lmsCompany);
        if (!record.lmsAuthorName.empty()) m_pAuthorName->ChangeValue(record.lmsAuthorName);
        if (!record.lmsAuthorDisplayName.empty())
            m_pAuthorDisplayName->ChangeValue(record.lmsAuthorDisplayName);
        if (!record.lmsCourseId.empty()) m_pCourseId->ChangeValue(record.lmsCourseId);
        if (m_pFolderChoice) {
            if (m_session.defaultAreaIndex < static_cast<int>(m_pFolderChoice->GetCount()))
                m_pFolderChoice->SetSelection(m_session.defaultAreaIndex);
        } else if (!record.lmsFolderName.empty()) {
            m_pFolderText->ChangeValue(record.lmsFolderName);
        }
        if (record.lmsTitle.empty()) record.lmsTitle = stamp;
        m_pTitle->ChangeValue(record.lmsTitle);
        m_pTitle->SelectAll();
        m_pTitle->SetFocus();
        if (!record.lmsEmail.empty()) m_pEmail->ChangeValue(record.lmsEmail);
        if (!record.lmsRoom.empty()) m_pRoom->ChangeValue(record.lmsRoom);
    } else {
        m_pServer->ChangeValue(record.serverAddress);
        m_pCompany->ChangeValue(record.company);
        if (!record.authorName.empty()) m_pAuthorName->ChangeValue(record.authorName);
        if (!record.authorDisplayName.empty())
            m_pAuthorDisplayName->ChangeValue(record.authorDisplayName);
        if (record.courseTitle.empty()) record.courseTitle = stamp;
        m_pTitle->ChangeValue(record.courseTitle);
        if (!record.authorEmail.empty()) m_pEmail->ChangeValue(record.authorEmail);
        if (!record.room.empty()) m_pRoom->ChangeValue(record.room);
    }
    m_pCompany->Disable();
    if (!record.description.empty()) m_pDescription->ChangeValue(record.description);
    m_pMp4->SetValue(record.publishMp4 != 0);
    m_pMp3->SetValue(record.publishMp3 != 0);

    switch (record.securityType) {
        case kSecurityAccessCode:
            m_pAccessCodeRadio->SetValue(true);
            m_pAccessCode->Show();
            m_pAccessCode->ChangeValue(record.accessCode);
            FitToContents();
            break;
        case kSecurityNone:
            m_pNone->SetValue(true);
            break;
        case kSecurityGroups:
            if (m_bLmsCourse) {
                m_pCourseUsers->SetValue(true);
                break;
            }
            m_pCompanyRadio->SetValue(true);
            m_pGroupList->DeleteAllItems();
            for (const GroupEntry& group : record.securityGroups) {
                const long row = m_pGroupList->InsertItem(m_pGroupList->GetItemCount(), group.name);
                if (row < 0) continue;
                if (group.name == record.company) m_pGroupList->CheckItem(row, true);
                m_pGroupList->SetItemBackgroundColour(row, row % 2 ? kOddRow : kEvenRow);
            }
            m_pGroupList->Show();
            FitToContents();
            break;
        default:
            m_pCourseUsers->SetValue(true);
            break;
    }

    if (m_pAvailable)
        m_pAvailable->SetSelection(record.lmsAvailable == 0 ? 2 : record.lmsAvailable == 2 ? 0 : 1);

    if (m_bSessionMode && m_session.IsLoaded()) {
        m_pCompany->Disable();
        if (m_pCourseId && m_session.flags[BBSessionXml::kCourseIdFlag]) m_pCourseId->Disable();
        if (m_session.flags[BBSessionXml::kAuthorDisplayNameFlag]) m_pAuthorDisplayName->Disable();
        if (m_session.flags[BBSessionXml::kAuthorNameFlag]) m_pAuthorName->Disable();
        if (m_session.flags[BBSessionXml::kUserEmailFlag]) m_pEmail->Disable();
        if (m_session.flags[BBSessionXml::kServerFlag]) m_pServer->Disable();
    }

    wxDateTime created = ParseStored(record.createDate);
    if (!created.IsValid()) created = Now();
    m_pCreateDate->SetValue(created);
    wxDateTime expires = ParseStored(record.expireDate);
    if (!expires.IsValid()) expires = Now().Add(wxDateSpan::Year());
    m_pExpireDate->SetValue(expires);

    if (m_bAutoMode) {
        for (wxWindow* input : std::initializer_list<wxWindow*>{
                 m_pServer, m_pAuthorName, m_pAuthorDisplayName, m_pCompanyRadio, m_pCourseUsers,
                 m_pAccessCodeRadio, m_pNone, m_pAccessCode, m_pMp3, m_pMp4, m_pRoom,
                 m_pDescription, m_pEmail, m_pTitle, m_pCreateDate, m_pExpireDate, m_pFolderText,
                 m_pFolderChoice, m_pCourseId})
            if (input) input->Disable();
    }
    m_pPublishNotes->SetValue(record.publishNotes);
}

void BBPublicationDlg::OnAccessCodeSelected(wxCommandEvent&) {
    m_pAccessCode->Show();
    FitToContents();
    m_pAccessCode->SetFocus();
}

void BBPublicationDlg::OnOtherSecuritySelected(wxCommandEvent&) {
    m_pAccessCode->Hide();
    FitToContents();
}

bool BBPublicationDlg::Refuse(const wxString& text, wxWindow* focus) {
    ShowMessage(kPlayerError, text);
    if (focus) focus->SetFocus();
    return false;
}

bool BBPublicationDlg::CheckInput() {
    if (m_bAutoMode) return true;
    if (Trimmed(m_pServer).empty()) return Refuse(_("Please input server address!"), m_pServer);
    if (Trimmed(m_pCompany).empty()) return Refuse(_("Please input company name!"), m_pCompany);
    if (Trimmed(m_pAuthorName).empty())
        return Refuse(_("Please input author name!"), m_pAuthorName);
    if (Trimmed(m_pAuthorDisplayName).empty())
        return Refuse(_("Please input author display name!"), m_pAuthorDisplayName);
    if (m_bLmsCourse) {
        if (Trimmed(m_pCourseId).empty()) return Refuse(_("Please input course ID!"), m_pCourseId);
        if (!m_bSessionMode && m_nLmsKind != kLmsMoodle && Trimmed(m_pFolderText).empty())
            return Refuse(_("Please input folder name!"), m_pFolderText);
    }
    if (Trimmed(m_pTitle).empty()) return Refuse(_("Please input title!"), m_pTitle);
    if (m_pAccessCodeRadio->GetValue() && m_pAccessCode->GetValue().empty()) {
        Message(_("Please enter Access code."), _("Warning"), wxOK | wxICON_WARNING | wxCENTRE);
        m_pAccessCode->SetFocus();
        return false;
    }
    if (m_bLmsCourse && m_pPublisher) {
        wxString message;
        bool accepted = false;
        {
            const auto busy = Busy(_("Verifying LMS course information..."));
            accepted = m_pPublisher->ValidateCourseInfo(
                Trimmed(m_pCourseId), m_bSessionMode ? wxString() : Trimmed(m_pFolderText),
                Trimmed(m_pAuthorName), message);
        }
        if (!accepted) {
            Message(message, _("Warning"), wxOK | wxICON_WARNING | wxCENTRE);
            return false;
        }
    }
    return true;
}

void BBPublicationDlg::SaveValues() {
    PublishInfo& record = m_record;
    record.toBlackboard = m_nLmsKind != kLmsMoodle;
    record.toMoodle = m_nLmsKind == kLmsMoodle;
    if (m_bLmsCourse) {
        record.lmsServer = record.serverAddress = Trimmed(m_pServer);
        record.lmsCompany = record.company = Trimmed(m_pCompany);
        record.lmsTitle = record.courseTitle = Trimmed(m_pTitle);
        record.lmsEmail = record.authorEmail = Trimmed(m_pEmail);
        record.lmsAuthorName = record.authorName = Trimmed(m_pAuthorName);
        record.lmsAuthorDisplayName = record.authorDisplayName = Trimmed(m_pAuthorDisplayName);
        record.lmsCourseId = Trimmed(m_pCourseId);
        record.lmsRoom = record.room = Trimmed(m_pRoom);
        record.description = Trimmed(m_pDescription);
        if (m_pFolderChoice) {
            const int chosen = m_pFolderChoice->GetSelection();
            if (chosen != wxNOT_FOUND && static_cast<size_t>(chosen) < m_session.areas.size())
                record.lmsFolderName = m_session.areas[static_cast<size_t>(chosen)].second;
            record.lmsCourseAreas = m_session.courseArea;
        } else {
            record.lmsFolderName = Trimmed(m_pFolderText);
        }
        const int available = m_pAvailable ? m_pAvailable->GetSelection() : 1;
        record.lmsAvailable = available == 1 ? 1 : available == 2 ? 0 : 2;
    }
    record.publishMp3 = m_pMp3->GetValue() ? 1 : 0;
    record.publishMp4 = m_pMp4->GetValue() ? 1 : 0;
    if (m_pAccessCodeRadio->GetValue()) {
        record.securityType = kSecurityAccessCode;
        record.accessCode = m_pAccessCode->GetValue();
    } else if (m_pCourseUsers->GetValue()) {
        record.securityType = kSecurityCourseUsersOnly;
    } else if (m_pNone->GetValue()) {
        record.securityType = kSecurityNone;
    }
    wxDateTime created = m_pCreateDate->GetValue();
    if (created.IsValid()) {
        const wxDateTime now = Now();
        created.SetHour(now.GetHour()).SetMinute(now.GetMinute()).SetSecond(now.GetSecond());
        record.createDate = created.Format(kDateFormat);
    }
    const wxDateTime expires = m_pExpireDate->GetValue();
    record.expireDate = expires.IsValid() ? expires.Format(kDateFormat) : wxString(kNoExpiry);
    record.publishNotes = m_pPublishNotes->GetValue();
}

void BBPublicationDlg::OnOK(wxCommandEvent&) {
    if (!m_bAutoMode && !CheckInput()) return;
    if (m_bLmsCourse)
        SaveValues();
    else
        m_record.publishNotes = m_pPublishNotes->GetValue();
    if (m_pPublisher) {
        int result = DocPublisher::kNoUploadServer;
        wxString server;
        {
            const auto busy = Busy(_("Performing Optimum Performance Redirection..."));
            result = m_pPublisher->GetLumoraAs(m_record, server);
        }
        if (result != DocPublisher::kUploadServerChosen) {
            Message(_("Failed to get upload server list"), _("Error"),
                    wxOK | wxICON_ERROR | wxCENTRE);
            return;
        }
        m_record.uploadServer = server;
    }
    if (IsModal())
        EndModal(wxID_OK);
    else {
        SetReturnCode(wxID_OK);
        Hide();
    }
}

}  // namespace player
