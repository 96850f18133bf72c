#include "publishing/general_info_dialog.h"

#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "account/ui/school_group_dialog.h"
#include "net/http/proxy_settings.h"
#include "publishing/doc_publisher.h"
#include "publishing/lumora_config_xml.h"
#include "publishing/my_time_ctrl.h"

namespace player {

namespace {

constexpr char kDateFormat[] = "%Y-%m-%d %H:%M:%S";
constexpr char kNoExpiry[] = "2038-01-01 00:00:00";
constexpr char kEmailPattern[] = "^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,6}$";
const wxColour kEvenRow(255, 255, 255);
const wxColour kOddRow(220, 220, 220);
const wxColour kChosenRole(0, 0, 255);

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

wxDateTime ParseStored(const wxString& text) {
    wxDateTime time;
    wxString::const_iterator end;
    if (text.empty() || !time.ParseFormat(text, kDateFormat, &end) || end != text.end())
        return wxDateTime();
    return time;
}

wxStaticText* RedStar(wxWindow* parent) {
    auto* star =
        new wxStaticText(parent, wxID_ANY, "*", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    star->SetForegroundColour(wxColour(255, 0, 0));
    return star;
}

// A label with its red mark before it.
wxSizer* MarkedLabel(wxWindow* parent, wxWindowID id, const wxString& text, int width) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(RedStar(parent), 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticText(parent, id, text, wxDefaultPosition, wxSize(width, -1)), 0,
             wxALIGN_CENTER_VERTICAL);
    return row;
}

}  // namespace

GeneralInfoDialog::GeneralInfoDialog(wxWindow* parent, const wxString& serverKind,
                                     DocPublisher* publisher, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
    : m_pPublisher(publisher), m_strServerKind(serverKind) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, pos, size, style, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre();
    Bind(wxEVT_INIT_DIALOG, &GeneralInfoDialog::OnInitDialog, this);
    Bind(wxEVT_RADIOBUTTON, &GeneralInfoDialog::OnCompanySelected, this, ID_COMPANY);
    Bind(wxEVT_RADIOBUTTON, &GeneralInfoDialog::OnRmsSelected, this, ID_RMS);
    Bind(wxEVT_RADIOBUTTON, &GeneralInfoDialog::OnAccessCodeSelected, this, ID_ACCESS_CODE_RADIO);
    Bind(wxEVT_RADIOBUTTON, &GeneralInfoDialog::OnNoneSelected, this, ID_NONE);
    Bind(wxEVT_RADIOBUTTON, &GeneralInfoDialog::OnCourseUsersSelected, this, ID_COURSE_USERS);
    Bind(wxEVT_LIST_ITEM_CHECKED, &GeneralInfoDialog::OnListChecked, this, ID_SECURITY_LIST);
    Bind(wxEVT_LIST_ITEM_UNCHECKED, &GeneralInfoDialog::OnListChecked, this, ID_SECURITY_LIST);
    Bind(wxEVT_CHECKBOX, &GeneralInfoDialog::OnPodcastFormatClicked, this, ID_MP3);
    Bind(wxEVT_CHECKBOX, &GeneralInfoDialog::OnPodcastFormatClicked, this, ID_MP4);
    Bind(wxEVT_BUTTON, &GeneralInfoDialog::OnAddRmsGroups, this, ID_ADD_RMS_GROUPS);
    Bind(wxEVT_BUTTON, &GeneralInfoDialog::OnRemoveRmsGroup, this, ID_REMOVE_RMS_GROUP);
    Bind(wxEVT_BUTTON, &GeneralInfoDialog::OnClearRmsGroups, this, ID_CLEAR_RMS_GROUPS);
    Bind(wxEVT_UPDATE_UI, &GeneralInfoDialog::OnUpdateRemove, this, ID_REMOVE_RMS_GROUP);
    Bind(wxEVT_UPDATE_UI, &GeneralInfoDialog::OnUpdateClear, this, ID_CLEAR_RMS_GROUPS);
    Bind(wxEVT_CHOICE, &GeneralInfoDialog::OnCourseChosen, this, ID_COURSE);
    Bind(wxEVT_BUTTON, &GeneralInfoDialog::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &GeneralInfoDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &GeneralInfoDialog::OnClose, this);
}

GeneralInfoDialog::~GeneralInfoDialog() {
    StopCourseWorker();
    EndBusy();
}

bool GeneralInfoDialog::IsKind(const char* kind) const {
    return m_strServerKind.IsSameAs(kind, false);
}
bool GeneralInfoDialog::IsLmsKind() const { return IsKind("Blackboard") || IsKind("Moodle"); }

void GeneralInfoDialog::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // Information
    auto* info = new wxStaticBoxSizer(wxVERTICAL, this, _("Information"));
    auto* grid = new wxGridBagSizer(10, 20);
    const int cell = wxALL | wxALIGN_CENTER_VERTICAL;
    grid->Add(MarkedLabel(this, ID_TITLE_LABEL, _("Title "), 99), wxGBPosition(0, 0), wxDefaultSpan,
              cell, 2);
    m_pTitle = new wxTextCtrl(this, ID_TITLE, wxString(), wxDefaultPosition, wxSize(150, -1));
    grid->Add(m_pTitle, wxGBPosition(0, 1), wxDefaultSpan, wxALL | wxEXPAND, 2);
    auto* author = MarkedLabel(this, ID_AUTHOR_LABEL, _("Author"), -1);
    grid->Add(author, wxGBPosition(0, 2), wxDefaultSpan, cell | wxALIGN_RIGHT, 2);
    m_pAuthor = new wxTextCtrl(this, ID_AUTHOR, wxString(), wxDefaultPosition, wxSize(150, -1));
    grid->Add(m_pAuthor, wxGBPosition(0, 3), wxDefaultSpan, wxALL | wxEXPAND, 2);
    grid->Add(new wxStaticText(this, ID_EMAIL_LABEL, _("Email")), wxGBPosition(1, 0), wxDefaultSpan,
              cell, 2);
    m_pEmail = new wxTextCtrl(this, ID_EMAIL);
    grid->Add(m_pEmail, wxGBPosition(1, 1), wxDefaultSpan, wxALL | wxEXPAND, 2);
    grid->Add(new wxStaticText(this, ID_EMAIL_LABEL, _("Room Id"), wxDefaultPosition,
                               wxSize(99, -1), wxALIGN_RIGHT),
              wxGBPosition(1, 2), wxDefaultSpan, cell | wxALIGN_RIGHT, 2);
    m_pRoom = new wxTextCtrl(this, ID_ROOM);
    grid->Add(m_pRoom, wxGBPosition(1, 3), wxDefaultSpan, wxALL | wxEXPAND, 2);
    grid->Add(new wxStaticText(this, ID_CREATE_LABEL, _("Create Date")), wxGBPosition(2, 0),
              wxDefaultSpan, cell, 2);
    m_pCreateDate = new wxDatePickerCtrl(this, ID_CREATE_DATE, wxDefaultDateTime, wxDefaultPosition,
                                         wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    grid->Add(m_pCreateDate, wxGBPosition(2, 1), wxDefaultSpan, wxALL | wxEXPAND, 2);
    grid->Add(new wxStaticText(this, ID_EXPIRE_LABEL, _("Expire")), wxGBPosition(2, 2),
              wxDefaultSpan, cell | wxALIGN_RIGHT, 2);
    m_pExpireDate =
        new wxDatePickerCtrl(this, ID_EXPIRE_DATE, wxDefaultDateTime, wxDefaultPosition,
                             wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY | wxDP_ALLOWNONE);
    grid->Add(m_pExpireDate, wxGBPosition(2, 3), wxDefaultSpan, wxALL | wxEXPAND, 2);
    m_pTimeLabel = new wxStaticText(this, ID_TIME_LABEL, _("Time"));
    grid->Add(m_pTimeLabel, wxGBPosition(3, 0), wxDefaultSpan, cell, 2);
    m_pTime = new MyTimeCtrl(this, wxID_ANY, FormatNow(), wxDefaultPosition, wxSize(150, -1));
    grid->Add(m_pTime, wxGBPosition(3, 1), wxDefaultSpan, wxALL, 2);
    m_pTimeLabel->Hide();
    m_pTime->Show(false);
    grid->AddGrowableRow(1);
    grid->AddGrowableCol(1);
    info->Add(grid, 0, wxEXPAND);
    auto* descriptionRow = new wxBoxSizer(wxHORIZONTAL);
    descriptionRow->Add(new wxStaticText(this, ID_DESCRIPTION_LABEL, _("Description"),
                                         wxDefaultPosition, wxSize(104, -1)),
                        0, wxALL, 2);
    m_pDescription = new wxTextCtrl(this, ID_DESCRIPTION, wxString(), wxDefaultPosition,
                                    wxSize(104, 36), wxTE_MULTILINE);
    descriptionRow->Add(m_pDescription, 1, wxALL | wxEXPAND, 2);
    info->Add(descriptionRow, 0, wxEXPAND);
    top->Add(info, 0, wxALL | wxEXPAND, 5);

    // LMS course and folder
    m_pLmsBox =
        new wxStaticBoxSizer(wxVERTICAL, this, IsKind("Moodle") ? _("Moodle") : _("Blackboard"));
    auto* lms = new wxGridBagSizer(10, 20);
    lms->Add(new wxStaticText(this, wxID_ANY, _("Course")), wxGBPosition(0, 0), wxDefaultSpan, cell,
             2);
    m_pCourse = new wxChoice(this, ID_COURSE);
    lms->Add(m_pCourse, wxGBPosition(0, 1), wxGBSpan(1, 3), wxALL | wxEXPAND, 2);
    lms->Add(new wxStaticText(this, wxID_ANY, _("Folder")), wxGBPosition(1, 0), wxDefaultSpan, cell,
             2);
    m_pFolder = new wxChoice(this, ID_FOLDER, wxDefaultPosition, wxSize(150, -1));
    lms->Add(m_pFolder, wxGBPosition(1, 1), wxDefaultSpan, wxALL | wxEXPAND, 2);
    lms->Add(new wxStaticText(
                 this, wxID_ANY,
                 IsKind("Moodle") ? _("Publish Content Show") : _("Publish Content Available"),
                 wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT),
             wxGBPosition(1, 2), wxDefaultSpan, cell | wxALIGN_RIGHT, 2);
    const wxString choices[] = {_("System Default"), _("Yes"), _("No")};
    m_pAvailable = new wxComboBox(this, ID_CONTENT_AVAILABLE, choices[0], wxDefaultPosition,
                                  wxSize(110, -1), 3, choices, wxCB_READONLY);
    lms->Add(m_pAvailable, wxGBPosition(1, 3), wxDefaultSpan, wxALL, 2);
    lms->AddGrowableRow(1);
    lms->AddGrowableCol(1);
    m_pLmsBox->Add(lms, 0, wxEXPAND);
    top->Add(m_pLmsBox, 0, wxALL | wxEXPAND, 5);

    // Option
    auto* option = new wxStaticBoxSizer(wxVERTICAL, this, _("Option"));
    m_pPublishNotes = new wxCheckBox(this, ID_PUBLISH_NOTES, _("Publish Notes"));
    option->Add(m_pPublishNotes, 0, wxALL, 2);
    top->Add(option, 0, wxALL | wxEXPAND, 5);

    // Access Security
    auto* security = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Access Security"));
    auto* radios = new wxBoxSizer(wxVERTICAL);
    m_pCourseUsers = new wxRadioButton(this, ID_COURSE_USERS, _("Course Users"), wxDefaultPosition,
                                       wxDefaultSize, wxRB_GROUP);
    m_pRms = new wxRadioButton(this, ID_RMS, _("RMS"));
    m_pCompany = new wxRadioButton(this, ID_COMPANY, _("Company"));
    m_pAccessCodeRadio = new wxRadioButton(this, ID_ACCESS_CODE_RADIO, _("Access Code"));
    m_pNone = new wxRadioButton(this, ID_NONE, _("None"));
    for (wxRadioButton* radio : {m_pCourseUsers, m_pRms, m_pCompany, m_pAccessCodeRadio, m_pNone})
        radios->Add(radio, 0, wxALL, 2);
    m_pCompany->SetValue(true);
    m_pCourseUsers->Hide();
    m_pRms->Hide();
    security->Add(radios, 0);
    m_pAccessCode = new wxTextCtrl(this, ID_ACCESS_CODE, wxString(), wxDefaultPosition,
                                   wxDefaultSize, wxTE_PASSWORD);
    m_pAccessCode->SetMaxLength(20);
    m_pAccessCode->Hide();
    security->Add(m_pAccessCode, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_pList = new wxListCtrl(
        this, ID_SECURITY_LIST, wxDefaultPosition, wxSize(60, 80),
        wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxHSCROLL | wxBORDER_SUNKEN);
    m_pList->EnableCheckBoxes(true);
    m_pList->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 200);
    security->Add(m_pList, 1, wxALL | wxEXPAND, 2);
    if (m_pPublisher && m_pPublisher->HasSchoolGroups()) {
        m_pRmsGroups = new wxListBox(this, ID_RMS_GROUPS, wxDefaultPosition, wxSize(60, 80));
        security->Add(m_pRmsGroups, 1, wxALL | wxEXPAND, 2);
        auto* buttons = new wxBoxSizer(wxVERTICAL);
        m_pAddRms = new wxButton(this, ID_ADD_RMS_GROUPS, "+", wxDefaultPosition, wxSize(35, 20));
        m_pRemoveRms =
            new wxButton(this, ID_REMOVE_RMS_GROUP, "-", wxDefaultPosition, wxSize(35, 20));
        m_pClearRms =
            new wxButton(this, ID_CLEAR_RMS_GROUPS, "Clear", wxDefaultPosition, wxSize(35, 20));
        for (wxButton* button : {m_pAddRms, m_pRemoveRms, m_pClearRms})
            buttons->Add(button, 0, wxALL, 1);
        // The player updates only the windows that ask for it when idle.
        for (wxButton* button : {m_pRemoveRms, m_pClearRms})
            button->SetExtraStyle(button->GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
        security->Add(buttons, 0);
        ShowRmsGroupControls(false);
    }
    m_pSecurityRow = security;
    top->Add(security, 1, wxALL | wxEXPAND, 5);

    // Podcast
    auto* podcast = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Podcast"));
    m_pMp3 = new wxCheckBox(this, ID_MP3, _("MP3"));
    m_pMp4 = new wxCheckBox(this, ID_MP4, _("MP4"));
    m_pCategoryLabel = new wxStaticText(this, wxID_ANY, _("Category:"));
    m_pCategory = new wxChoice(this, ID_CATEGORY);
    podcast->Add(m_pMp3, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    podcast->Add(m_pMp4, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    podcast->Add(m_pCategoryLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    podcast->Add(m_pCategory, 1, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    if (IsLmsKind()) {
        m_pCategoryLabel->Hide();
        m_pCategory->Hide();
    }
    top->Add(podcast, 0, wxALL | wxEXPAND, 5);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddSpacer(4);
    bottom->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 1, wxEXPAND);
    top->Add(0, 3);
    top->Add(bottom, 0, wxALL | wxEXPAND, 5);
    if (!IsLmsKind()) top->Hide(m_pLmsBox);
}

void GeneralInfoDialog::OnInitDialog(wxInitDialogEvent& event) {
    event.Skip();
    LoadValues();
}

int GeneralInfoDialog::Message(const wxString& text, const wxString& caption, long style) {
    if (m_fnMessage) return m_fnMessage(this, text, caption, style);
    return wxMessageBox(text, caption, style, this) == wxYES ? wxID_YES : wxID_OK;
}

void GeneralInfoDialog::LayoutSecurity() {
    if (m_pSecurityRow) m_pSecurityRow->Layout();
    Layout();
}

void GeneralInfoDialog::ShowRmsGroupControls(bool show) {
    if (!m_pRmsGroups) return;
    for (wxWindow* window :
         {static_cast<wxWindow*>(m_pRmsGroups), static_cast<wxWindow*>(m_pAddRms),
          static_cast<wxWindow*>(m_pRemoveRms), static_cast<wxWindow*>(m_pClearRms)})
        window->Show(show);
}

void GeneralInfoDialog::LoadValues() {
    if (!m_pRecord || !m_pUserConfig || m_bLoaded) return;
    m_bLoaded = true;
    PublishInfo& record = *m_pRecord;
    const bool lms = IsLmsKind();
    if (lms) {
        m_pAvailable->SetSelection(record.lmsAvailable == 0 ? 2 : record.lmsAvailable == 2 ? 0 : 1);
        StartCourseWorker();
    }
    if (record.securityType == kSecurityCourseUsersOnly && !lms)
        record.securityType = kSecurityGroups;
    record.toBlackboard = false;
    record.toMoodle = false;
    bool chosen = false;
    if (lms) {
        m_pCourseUsers->Show();
        m_pCourseUsers->SetValue(true);
        m_pCompany->SetValue(false);
        m_pCompany->Hide();
        m_pList->Hide();
        LayoutSecurity();
        chosen = true;
    }
    if (IsKind("rms")) {
        m_pRms->Show();
        m_pRms->SetValue(true);
        m_pCompany->SetValue(false);
        m_pCompany->Hide();
        m_pNone->SetValue(false);
        m_pList->Show();
        ShowRmsGroupControls(true);
        LayoutSecurity();
        record.securityType = kSecurityRmsAuth;
        chosen = true;
    }
    if (record.courseTitle.empty()) record.courseTitle = "rec_" + Now().Format("%y%m%d_%H%M%S");
    m_pTitle->SetValue(record.courseTitle);
    m_pAuthor->SetValue(record.authorDisplayName);
    m_pEmail->SetValue(record.authorEmail);
    m_pRoom->SetValue(record.room);
    m_pDescription->SetValue(record.description);

    wxDateTime created = record.createDate.empty() ? Now() : ParseStored(record.createDate);
    if (!created.IsValid()) created = Now();
    m_pCreateDate->SetValue(created);
    const wxDateTime expires =
        record.expireDate.empty() ? Now().Add(wxDateSpan::Year()) : ParseStored(record.expireDate);
    m_pExpireDate->SetValue(expires);
    m_pTime->SetTime(created);

    if (!chosen) {
        switch (record.securityType) {
            case kSecurityAccessCode:
                m_pAccessCodeRadio->SetValue(true);
                m_pList->Hide();
                m_pAccessCode->Show();
                m_pAccessCode->SetValue(record.accessCode);
                break;
            case kSecurityNone:
                m_pNone->SetValue(true);
                m_pAccessCode->Hide();
                m_pList->Hide();
                break;
            case kSecurityCourseUsersOnly:
                m_pAccessCode->Hide();
                m_pList->Hide();
                break;
            default:
                break;
        }
        LayoutSecurity();
    }
    if (IsKind("rms"))
        FillRoleList();
    else
        FillGroupList();

    const bool mp3 = m_pUserConfig->SupportsMP3();
    const bool mp4 = m_pUserConfig->SupportsMP4();
    if (mp3)
        m_pMp3->SetValue(record.publishMp3 == 1);
    else
        m_pMp3->Disable();
    if (mp4)
        m_pMp4->SetValue(record.publishMp4 == 1);
    else
        m_pMp4->Disable();
    if (!mp3 && !mp4) m_pCategoryLabel->Disable();
    FillCategoryChoice();
    m_pPublishNotes->SetValue(record.publishNotes);
}

int GeneralInfoDialog::GetRowCount() const { return m_pList->GetItemCount(); }
bool GeneralInfoDialog::IsRowChecked(int row) const { return m_pList->IsItemChecked(row); }
void GeneralInfoDialog::CheckRow(int row, bool check) {
    m_bInsideToggle = true;
    m_pList->CheckItem(row, check);
    m_bInsideToggle = false;
}
wxColour GeneralInfoDialog::GetRowBackground(int row) const {
    return m_pList->GetItemBackgroundColour(row);
}
wxColour GeneralInfoDialog::GetRowTextColour(int row) const {
    return m_pList->GetItemTextColour(row);
}

void GeneralInfoDialog::PaintRows() {
    for (int row = 0; row < GetRowCount(); ++row)
        m_pList->SetItemBackgroundColour(row, row % 2 ? kOddRow : kEvenRow);
}

void GeneralInfoDialog::ColourRowsFrom(int first) {
    for (int row = 0; row < GetRowCount(); ++row)
        m_pList->SetItemTextColour(row, row < first ? *wxBLACK : kChosenRole);
}

void GeneralInfoDialog::FillGroupList() {
    m_pList->DeleteAllItems();
    m_rowGroups.clear();
    if (!m_pUserConfig || !m_pRecord) return;
    bool anyTicked = false;
    for (size_t i = 0; i < m_pUserConfig->GetClientGroupCount(); ++i) {
        ClientGroup group;
        if (!m_pUserConfig->GetClientGroup(i, group)) continue;
        const long row = m_pList->InsertItem(m_pList->GetItemCount(), group.description);
        if (row < 0) continue;
        m_rowGroups.push_back(i);
        for (const GroupEntry& chosen : m_pRecord->securityGroups) {
            if (chosen.id == group.name) {
                CheckRow(row, true);
                anyTicked = true;
                break;
            }
        }
    }
    if (!anyTicked)
        for (int row = 0; row < GetRowCount(); ++row)
            if (m_pList->GetItemText(row).IsSameAs(m_pRecord->company, false)) CheckRow(row, true);
    PaintRows();
}

void GeneralInfoDialog::FillRoleList() {
    m_pList->DeleteAllItems();
    m_rowGroups.clear();
    if (!m_pRecord) return;
    int first = -1;
    for (const RoleEntry& role : roles) {
        const long row =
            m_pList->InsertItem(m_pList->GetItemCount(), wxString::FromUTF8(role.Name));
        if (row < 0) continue;
        for (const GroupEntry& chosen : m_pRecord->rmsRoles) {
            if (Utf8(chosen.id) == role.ID) {
                CheckRow(row, true);
                if (first < 0) first = row;
                break;
            }
        }
    }
    if (first < 0 && GetRowCount() > 0) {
        CheckRow(0, true);
        first = 0;
    }
    PaintRows();
    if (first >= 0) ColourRowsFrom(first);
}

void GeneralInfoDialog::OnListChecked(wxListEvent& event) {
    if (!m_bInsideToggle) OnListToggled(static_cast<int>(event.GetIndex()));
}

void GeneralInfoDialog::OnListToggled(int row) {
    if (roles.empty() || row < 0 || row >= GetRowCount()) return;
    if (IsRowChecked(row)) {
        ColourRowsFrom(row);
        for (int other = 0; other < GetRowCount(); ++other)
            if (other != row) CheckRow(other, false);
        return;
    }
    for (int other = 1; other < GetRowCount(); ++other)
        if (IsRowChecked(other)) return;
    CheckRow(0, true);
}

void GeneralInfoDialog::FillCategoryChoice() {
    m_pCategory->Clear();
    m_pCategory->Append(wxString());
    if (!IsMarkedForLms() && m_pUserConfig && m_pUserConfig->GetCategoryCount() > 0) {
        for (size_t i = 0; i < m_pUserConfig->GetCategoryCount(); ++i) {
            PodcastCategory category;
            if (m_pUserConfig->GetCategory(i, category)) m_pCategory->Append(category.name);
        }
        if (m_pCategory->GetCount() > 1 && m_pRecord)
            m_pCategory->SetStringSelection(m_pRecord->podcastCategory);
        if (m_pCategory->GetSelection() == wxNOT_FOUND) m_pCategory->SetSelection(0);
    } else {
        m_pCategory->Disable();
    }
}

void GeneralInfoDialog::OnCompanySelected(wxCommandEvent&) {
    m_pAccessCode->Hide();
    m_pList->Show();
    LayoutSecurity();
}

void GeneralInfoDialog::OnRmsSelected(wxCommandEvent&) {
    m_pAccessCode->Hide();
    m_pList->Show();
    ShowRmsGroupControls(true);
    LayoutSecurity();
}

void GeneralInfoDialog::OnAccessCodeSelected(wxCommandEvent&) {
    m_pList->Hide();
    ShowRmsGroupControls(false);
    m_pAccessCode->Show();
    m_pAccessCode->Enable();
    m_pAccessCode->SetFocus();
    LayoutSecurity();
}

void GeneralInfoDialog::OnNoneSelected(wxCommandEvent&) {
    m_pAccessCode->Hide();
    m_pList->Hide();
    ShowRmsGroupControls(false);
    LayoutSecurity();
}

void GeneralInfoDialog::OnCourseUsersSelected(wxCommandEvent&) {
    m_pAccessCode->Hide();
    m_pList->Hide();
    LayoutSecurity();
}

void GeneralInfoDialog::OnPodcastFormatClicked(wxCommandEvent&) {
    if (!IsMarkedForLms() && !m_pMp3->GetValue() && !m_pMp4->GetValue())
        m_pCategory->SetSelection(0);
}

void GeneralInfoDialog::OnAddRmsGroups(wxCommandEvent&) {
    if (!m_pPublisher || !m_pRmsGroups) return;
    AddSchoolGroup search(this, ID_SCHOOL_GROUP_DIALOG, _("Add RMS group(s)"));
    wxString server, user, password;
    int port = 0, useType = 1;
    m_pPublisher->GetProxySettings(server, user, password, port, useType);
    search.SetProxy(MakeProxySettings(Utf8(server), Utf8(user), Utf8(password), port, 0, useType));
    search.SetServerUrl(m_pRecord ? m_pRecord->serverAddress : wxString());
    search.SetFlag(m_pPublisher->GetSchoolGroupOption());
    if (search.ShowModal() != wxID_OK) return;
    std::vector<GroupEntry> picked;
    for (const SchoolGroupEntry& group : search.GetSelectedGroups())
        picked.push_back({group.ID, group.Name});
    AddRmsGroups(picked);
}

void GeneralInfoDialog::AddRmsGroups(const std::vector<GroupEntry>& groups) {
    if (!m_pRmsGroups) return;
    for (const GroupEntry& group : groups) {
        bool listed = false;
        for (const GroupEntry& chosen : m_chosenRmsGroups)
            listed = listed || chosen.id.IsSameAs(group.id, false);
        if (listed) continue;
        m_chosenRmsGroups.push_back(group);
        m_pRmsGroups->Append(group.name);
    }
}

void GeneralInfoDialog::OnRemoveRmsGroup(wxCommandEvent&) {
    const int row = m_pRmsGroups ? m_pRmsGroups->GetSelection() : wxNOT_FOUND;
    if (row == wxNOT_FOUND || static_cast<size_t>(row) >= m_chosenRmsGroups.size()) return;
    const wxString id = m_chosenRmsGroups[static_cast<size_t>(row)].id;
    m_pRmsGroups->Delete(static_cast<unsigned>(row));
    for (auto entry = m_chosenRmsGroups.begin(); entry != m_chosenRmsGroups.end(); ++entry) {
        if (entry->id.IsSameAs(id, false)) {
            m_chosenRmsGroups.erase(entry);
            break;
        }
    }
}

void GeneralInfoDialog::OnClearRmsGroups(wxCommandEvent&) {
    m_chosenRmsGroups.clear();
    if (m_pRmsGroups) m_pRmsGroups->Clear();
}

void GeneralInfoDialog::OnUpdateRemove(wxUpdateUIEvent& event) {
    event.Enable(m_pRmsGroups && m_pRmsGroups->GetSelection() != wxNOT_FOUND);
}

void GeneralInfoDialog::OnUpdateClear(wxUpdateUIEvent& event) {
    event.Enable(m_pRmsGroups && m_pRmsGroups->GetCount() > 0);
}

bool GeneralInfoDialog::Refuse(const wxString& text, wxWindow* focus) {
    Message(text, _("Warning"), wxOK | wxICON_WARNING);
    if (focus) focus->SetFocus();
    return false;
}

bool GeneralInfoDialog::CheckInput() {
    if (m_pTitle->GetValue().empty()) return Refuse(_("Please enter title"), m_pTitle);
    if (m_pAuthor->GetValue().empty()) return Refuse(_("Please enter Author name"), m_pAuthor);
    if (m_pAccessCodeRadio->GetValue() && m_pAccessCode->GetValue().empty())
        return Refuse(_("Please enter Access code."), m_pAccessCode);
    if (m_pCompany->GetValue() && GetRowCount() > 0) {
        bool ticked = false;
        for (int row = 0; row < GetRowCount(); ++row) ticked = ticked || IsRowChecked(row);
        if (!ticked)
            return Refuse(_("Please select authentication group from security group list box"),
                          m_pList);
    }
    if (m_pRms->GetValue() && GetRowCount() > 0) {
        const bool schoolGroups = m_pPublisher && m_pPublisher->HasSchoolGroups();
        bool passes = schoolGroups && m_pRmsGroups && m_pRmsGroups->GetCount() > 0;
        for (int row = schoolGroups ? 1 : 0; row < GetRowCount(); ++row)
            passes = passes || IsRowChecked(row);
        if (!passes)
            return Refuse(schoolGroups
                              ? _("Please select at least one RMS role or one RMS group")
                              : _("Please select authentication role from security role list box"),
                          m_pList);
    }
    const wxString email = m_pEmail->GetValue();
    if (!email.empty()) {
        const wxRegEx pattern(kEmailPattern, wxRE_EXTENDED);
        if (!pattern.IsValid() || !pattern.Matches(email)) {
            Refuse(_(" Please enter a valid email address!"), m_pEmail);
            m_pEmail->SelectAll();
            return false;
        }
    }
    if ((m_pMp3->GetValue() || m_pMp4->GetValue()) && !IsMarkedForLms()) {
        SaveCategory();
        wxString category = m_pRecord ? m_pRecord->podcastCategory : wxString();
        if (!IsLmsKind() && category.Trim(true).empty())
            return Refuse(_("Please select category"), m_pCategory);
    }
    if (IsLmsKind()) {
        if (m_pCourse->GetSelection() == wxNOT_FOUND)
            return Refuse(_("Please select course"), m_pCourse);
        if (IsKind("Blackboard") && m_pFolder->GetSelection() == wxNOT_FOUND)
            return Refuse(_("Please select folder"), m_pFolder);
    }
    return true;
}

void GeneralInfoDialog::SaveCategory() {
    if (!m_pRecord) return;
    m_pRecord->podcastCategory.clear();
    if (IsMarkedForLms()) {
        const wxString text = m_pCategory->GetStringSelection();
        if (!text.empty()) m_pRecord->lmsFolderName = text;
        return;
    }
    const int index = m_pCategory->GetSelection();
    if (index == wxNOT_FOUND) return;
    if (index == 0) {
        m_pRecord->podcastCategoryId = 0;
        return;
    }
    PodcastCategory category;
    if (!m_pUserConfig || !m_pUserConfig->GetCategory(static_cast<size_t>(index - 1), category))
        return;
    m_pRecord->podcastCategoryId = category.id;
    m_pRecord->podcastCategory = m_pCategory->GetStringSelection();
}

void GeneralInfoDialog::SaveValues() {
    if (!m_pRecord) return;
    PublishInfo& record = *m_pRecord;
    record.toBlackboard = IsKind("Blackboard");
    record.toMoodle = IsKind("Moodle");
    record.courseTitle = m_pTitle->GetValue();
    record.authorDisplayName = m_pAuthor->GetValue();
    record.authorEmail = m_pEmail->GetValue();
    record.room = m_pRoom->GetValue();
    record.description = m_pDescription->GetValue();

    const bool listEmpty = GetRowCount() == 0;
    if (m_pAccessCodeRadio->GetValue()) {
        record.accessCode = m_pAccessCode->GetValue();
        record.securityType = kSecurityAccessCode;
    }
    if (m_pCompany->GetValue() && !listEmpty) record.securityType = kSecurityGroups;
    if (m_pNone->GetValue() ||
        (!m_pNone->GetValue() && !m_pAccessCodeRadio->GetValue() && listEmpty))
        record.securityType = kSecurityNone;
    if (m_pRms->GetValue()) record.securityType = kSecurityRmsAuth;
    if (m_pCourseUsers->GetValue()) record.securityType = kSecurityCourseUsersOnly;

    if (IsLmsKind()) {
        const wxString course = m_pCourse->GetStringSelection();
        if (!course.empty()) record.lmsCourseId = course;
        const wxString section = FolderSection(m_pFolder->GetStringSelection());
        if (!section.empty()) record.lmsFolderName = section;
    }
    const int available = m_pAvailable->GetSelection();
    record.lmsAvailable = available == 1 ? 1 : available == 2 ? 0 : 2;

    wxDateTime created = m_pCreateDate->GetValue();
    if (created.IsValid()) {
        ApplyClockText(m_pTime->GetValue(), created);
        record.createDate = created.Format(kDateFormat);
    }
    const wxDateTime expires = m_pExpireDate->GetValue();
    record.expireDate = expires.IsValid() ? expires.Format(kDateFormat) : wxString(kNoExpiry);

    if (m_pCompany->GetValue() && m_pUserConfig) {
        record.securityGroups.clear();
        for (int row = 0; row < GetRowCount() && static_cast<size_t>(row) < m_rowGroups.size();
             ++row) {
            ClientGroup group;
            if (IsRowChecked(row) &&
                m_pUserConfig->GetClientGroup(m_rowGroups[static_cast<size_t>(row)], group))
                record.securityGroups.push_back({group.name, group.description});
        }
    }
    record.rmsRoles.clear();
    record.rmsGroups.clear();
    if (m_pRms->GetValue()) {
        for (int row = 0; row < GetRowCount() && static_cast<size_t>(row) < roles.size(); ++row)
            if (IsRowChecked(row))
                record.rmsRoles.push_back(
                    {wxString::FromUTF8(roles[static_cast<size_t>(row)].ID),
                     wxString::FromUTF8(roles[static_cast<size_t>(row)].Name)});
        record.rmsGroups = m_chosenRmsGroups;
    }
    SaveCategory();
    record.publishMp3 = m_pMp3->GetValue() ? 1 : 0;
    record.publishMp4 = m_pMp4->GetValue() ? 1 : 0;
    record.publishNotes = m_pPublishNotes->GetValue();
}

void GeneralInfoDialog::Finish(int code) {
    StopCourseWorker();
    EndBusy();
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

void GeneralInfoDialog::OnOK(wxCommandEvent&) {
    if (!CheckInput()) return;
    SaveValues();
    // Without a publisher (the frame's own use of the dialog) there is no server to ask.
    if (!m_pPublisher || !m_pRecord) {
        Finish(wxID_OK);
        return;
    }
    int result = DocPublisher::kNoUploadServer;
    wxString server;
    {
        wxWindowDisabler disabler;
        wxBusyInfo busy(_("Performing Optimum Performance Redirection..."));
        result = m_pPublisher->GetLumoraAs(*m_pRecord, server);
    }
    if (result != DocPublisher::kUploadServerChosen) {
        Message(_("Failed to get upload server list"), _("Error"), wxOK | wxICON_ERROR);
        return;
    }
    m_pRecord->uploadServer = server;
    Finish(wxID_OK);
}

void GeneralInfoDialog::OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }

void GeneralInfoDialog::OnClose(wxCloseEvent&) { Finish(wxID_CANCEL); }

}  // namespace player
