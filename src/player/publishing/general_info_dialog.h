// The dialog in which the author checks and completes what is published about a
// recording on the organisation's server: title, author, e-mail, room, dates,
// description, the access security (course users, RMS roles and groups, company
// groups, an access code or none), the podcast formats and category, the scene notes,
// and for an LMS server the course and folder. It edits the publishing record in
// place; OK checks the input, saves it and asks the publisher for the upload server,
// and closes only when one was found.
//
// For an LMS server the course list is loaded on a worker thread of the dialog; its
// result comes back to the GUI thread by CallAfter while the dialog lives. Closing the
// dialog stops the request and joins the worker.
#pragma once

#include <wx/datetime.h>
#include <wx/dialog.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "account/session/login_session.h"  // RoleEntry, CourseEntry, FolderEntry
#include "publishing/publish_info.h"

class wxBusyInfo;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxDatePickerCtrl;
class wxListBox;
class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxSizer;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindowDisabler;

namespace player {

class DocPublisher;
class LumoraConfigXml;
class MyTimeCtrl;

class GeneralInfoDialog : public wxDialog {
public:
    enum {
        ID_TITLE_LABEL = 10099,
        ID_TITLE = 10064,
        ID_AUTHOR_LABEL = 10100,
        ID_AUTHOR = 10063,
        ID_EMAIL_LABEL = 10101,
        ID_EMAIL = 10065,
        ID_ROOM = 10205,
        ID_CREATE_LABEL = 10102,
        ID_CREATE_DATE = 10066,
        ID_EXPIRE_LABEL = 10103,
        ID_EXPIRE_DATE = 10067,
        ID_TIME_LABEL = 10104,
        ID_DESCRIPTION_LABEL = 10105,
        ID_DESCRIPTION = 10070,
        ID_COURSE = 10207,
        ID_FOLDER = 10208,
        ID_CONTENT_AVAILABLE = 10209,
        ID_PUBLISH_NOTES = 10206,
        ID_COURSE_USERS = 10203,
        ID_RMS = 10210,
        ID_COMPANY = 10071,
        ID_ACCESS_CODE_RADIO = 10072,
        ID_NONE = 10204,
        ID_ACCESS_CODE = 10099,
        ID_SECURITY_LIST = 10073,
        ID_RMS_GROUPS = 10077,
        ID_ADD_RMS_GROUPS = 1078,
        ID_REMOVE_RMS_GROUP = 1079,
        ID_CLEAR_RMS_GROUPS = 1080,
        ID_MP3 = 10200,
        ID_MP4 = 10201,
        ID_CATEGORY = 10202,
        ID_SCHOOL_GROUP_DIALOG = 10083,
    };

    // A message box over `parent` (style as wxMessageDialog's); its button's id.
    using MessageFunction = std::function<int(wxWindow* parent, const wxString& text,
                                              const wxString& caption, long style)>;

    GeneralInfoDialog(wxWindow* parent, const wxString& serverKind, DocPublisher* publisher,
                      wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize,
                      long style = wxCAPTION | wxSIMPLE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                   wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    ~GeneralInfoDialog() override;

    void SetPublishInfo(PublishInfo* record) { m_pRecord = record; }
    void SetUserConfig(LumoraConfigXml* config) { m_pUserConfig = config; }
    void SetServerKind(const wxString& kind) { m_strServerKind = kind; }
    // Where message boxes go; wxMessageBox unless set.
    void SetMessageFunction(MessageFunction function) { m_fnMessage = std::move(function); }
    // The clock of the default title and dates; the local time unless set.
    void SetClock(std::function<wxDateTime()> clock) { m_fnClock = std::move(clock); }

    // The roles of the login reply, filled by the creator before the dialog is shown.
    std::vector<RoleEntry> roles;

    // Shows the record (once, when the dialog is initialised).
    void LoadValues();
    // The first failing input check shows its warning, focuses its control and gives false.
    bool CheckInput();
    void SaveValues();
    void SaveCategory();
    void FillGroupList();
    void FillRoleList();
    void FillCategoryChoice();

    // The LMS course and folder lists.
    void LoadCourses();
    void RefreshFolders();
    std::vector<wxString> GetCourseFolders(const wxString& displayId);
    static wxString FolderLabel(const wxString& format, const wxString& startDate,
                                const wxString& section);
    static wxString WeekRangeLabel(const wxDateTime& start, long week);
    static wxString MonthName(int month);
    wxString FolderSection(const wxString& folderName) const;
    // The display ids of courses, sorted without regard to case.
    static std::vector<wxString> SortedCourseIds(const std::vector<CourseEntry>& courses);
    // Whether the course-list worker runs; stopping it ends its request and joins it.
    bool IsCourseWorkerRunning() const { return m_worker.joinable(); }
    void StopCourseWorker();
    const std::vector<CourseEntry>& GetCourses() const { return m_courses; }

    // The row colours of the security list, for checks.
    wxColour GetRowBackground(int row) const;
    wxColour GetRowTextColour(int row) const;
    bool IsRowChecked(int row) const;
    void CheckRow(int row, bool check);
    int GetRowCount() const;

    // The handlers (public so that tests can drive them without a person).
    void OnOK(wxCommandEvent& event);
    void OnListToggled(int row);
    void OnAddRmsGroups(wxCommandEvent& event);
    // Adds chosen (identifier, name) pairs, skipping identifiers already listed (case ignored).
    void AddRmsGroups(const std::vector<GroupEntry>& groups);

private:
    void CreateControls();
    bool IsLmsKind() const;
    bool IsKind(const char* kind) const;
    bool IsMarkedForLms() const {
        return m_pRecord && (m_pRecord->toBlackboard || m_pRecord->toMoodle);
    }
    wxDateTime Now() const { return m_fnClock ? m_fnClock() : wxDateTime::Now(); }
    int Message(const wxString& text, const wxString& caption, long style);
    // Warns, focuses `focus` and gives false.
    bool Refuse(const wxString& text, wxWindow* focus);
    void LayoutSecurity();
    void ShowRmsGroupControls(bool show);
    void PaintRows();
    void ColourRowsFrom(int first);
    void Finish(int code);
    void StartCourseWorker();
    void OnCoursesLoaded(bool ok, const std::vector<CourseEntry>& courses, const wxString& message);
    void EndBusy();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnCompanySelected(wxCommandEvent& event);
    void OnRmsSelected(wxCommandEvent& event);
    void OnAccessCodeSelected(wxCommandEvent& event);
    void OnNoneSelected(wxCommandEvent& event);
    void OnCourseUsersSelected(wxCommandEvent& event);
    void OnListChecked(wxListEvent& event);
    void OnPodcastFormatClicked(wxCommandEvent& event);
    void OnRemoveRmsGroup(wxCommandEvent& event);
    void OnClearRmsGroups(wxCommandEvent& event);
    void OnCourseChosen(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnUpdateRemove(wxUpdateUIEvent& event);
    void OnUpdateClear(wxUpdateUIEvent& event);

    PublishInfo* m_pRecord = nullptr;
    DocPublisher* m_pPublisher = nullptr;
    LumoraConfigXml* m_pUserConfig = nullptr;
    wxString m_strServerKind;
    std::vector<GroupEntry> m_chosenRmsGroups;
    std::vector<CourseEntry> m_courses;
    std::vector<FolderEntry> m_folders;
    MessageFunction m_fnMessage;
    std::function<wxDateTime()> m_fnClock;
    bool m_bLoaded = false;
    bool m_bInsideToggle = false;
    // The client group shown in each row of the security list.
    std::vector<size_t> m_rowGroups;

    // The course-list worker; m_pLink tells it whether the dialog still lives.
    struct WorkerLink;
    std::shared_ptr<WorkerLink> m_pLink;
    std::shared_ptr<std::atomic<bool>> m_pStopWorker;
    std::thread m_worker;
    std::unique_ptr<wxWindowDisabler> m_pDisabler;
    std::unique_ptr<wxBusyInfo> m_pBusy;

    wxTextCtrl* m_pTitle = nullptr;
    wxTextCtrl* m_pAuthor = nullptr;
    wxTextCtrl* m_pEmail = nullptr;
    wxTextCtrl* m_pRoom = nullptr;
    wxDatePickerCtrl* m_pCreateDate = nullptr;
    wxDatePickerCtrl* m_pExpireDate = nullptr;
    wxStaticText* m_pTimeLabel = nullptr;
    MyTimeCtrl* m_pTime = nullptr;
    wxTextCtrl* m_pDescription = nullptr;
    wxStaticBoxSizer* m_pLmsBox = nullptr;
    wxChoice* m_pCourse = nullptr;
    wxChoice* m_pFolder = nullptr;
    wxComboBox* m_pAvailable = nullptr;
    wxCheckBox* m_pPublishNotes = nullptr;
    wxRadioButton* m_pCourseUsers = nullptr;
    wxRadioButton* m_pRms = nullptr;
    wxRadioButton* m_pCompany = nullptr;
    wxRadioButton* m_pAccessCodeRadio = nullptr;
    wxRadioButton* m_pNone = nullptr;
    wxTextCtrl* m_pAccessCode = nullptr;
    wxListCtrl* m_pList = nullptr;
    wxListBox* m_pRmsGroups = nullptr;
    wxButton* m_pAddRms = nullptr;
    wxButton* m_pRemoveRms = nullptr;
    wxButton* m_pClearRms = nullptr;
    wxSizer* m_pSecurityRow = nullptr;
    wxCheckBox* m_pMp3 = nullptr;
    wxCheckBox* m_pMp4 = nullptr;
    wxStaticText* m_pCategoryLabel = nullptr;
    wxChoice* m_pCategory = nullptr;
};

}  // namespace player
