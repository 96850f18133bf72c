#pragma once
// The Scheduled recording page: where the scheduler saves its recordings,
// whether and when it publishes them, how long it keeps local copies, the
// live-broadcast flag it keeps without showing, the disk space below which the
// administrator is e-mailed and how often tasks are fetched. Its values live
// in schedule.ini (CScheduleConfig). The page also runs the Lumora-ID test of
// the Server page's Test button, which stores the scheduler's server at once
// when the server knows the ID.

#include <wx/event.h>

#include <string>
#include <utility>

#include "settings_page.h"

class wxCheckBox;
class wxPanel;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;

enum SchedulePageId : int {
    kIdScheduleAutoSave = 10084,
    kIdScheduleAutoSavePath = 10085,
    kIdScheduleAutoSaveBrowse = 10086,
    kIdScheduleAutoPublish = 10087,
    kIdSchedulePublishPeriod = 10088,
    kIdScheduleStartHour = 10089,
    kIdScheduleStartMinute = 10090,
    kIdScheduleEndHour = 10091,
    kIdScheduleEndMinute = 10092,
    kIdScheduleDeleteRecordings = 10093,
    kIdScheduleDeleteDays = 10094,
    kIdScheduleDiskSpace = 10095,
    kIdScheduleIdleInterval = 10096,
    kIdScheduleBusyInterval = 10097,
    kIdScheduleEnableLive = 10131,
};

// The Server page's fields that the Lumora-ID test and the Lumora ID use
// are those of page_server.h (kIdServerBox, kIdServerSsl, kIdServerCompany,
// kIdServerLumoraId and the test button kIdServerLumoraTest).

// A stored time "h:m" split at its first colon: the hours text and the
// minutes text (empty without a colon), as stored.
std::pair<std::string, std::string> SplitScheduleTime(const std::string& stored);
// The time stored for two spin values: "%02d:%02d".
std::string JoinScheduleTime(int hours, int minutes);

class CSchedulePage : public ISettingsPage {
public:
    explicit CSchedulePage(CSettingsDialog& dialog) : m_dialog(dialog) {}
    ~CSchedulePage() override;

    PageKind GetKind() const override { return kPageSchedule; }
    wxWindow* Build(wxWindow* parent) override;
    void Load() override;
    void Save(const SettingsSaveContext& context) override;
    bool Check() override { return ValidateSchedulePage(); }

    bool ValidateSchedulePage();

private:
    void OnButtonScheduleAutoSaveBrowseClick(wxCommandEvent& event);
    void OnCheckPublishPeriodClick(wxCommandEvent& event);
    void OnCheckDeleteRecordingsClick(wxCommandEvent& event);
    void OnSpinPublishTimeUpdated(wxSpinEvent& event);
    void OnButtonScheduleRoomTestClick(wxCommandEvent& event);
    void EnableTimes(bool enable);
    bool FailNumber(wxTextCtrl* field, const wxString& text);
    // A number field's value for the save: the stored value when the field
    // holds no number at all (the save ran without the page's check).
    static int SavedNumber(const wxTextCtrl* field, int stored);

    CSettingsDialog& m_dialog;
    wxPanel* m_pPanel = nullptr;
    wxWindow* m_pServerPanel = nullptr;  // holds the test button
    wxCheckBox* m_pAutoSave = nullptr;
    wxTextCtrl* m_pAutoSavePath = nullptr;
    wxCheckBox* m_pAutoPublish = nullptr;
    wxCheckBox* m_pPublishPeriod = nullptr;
    wxSpinCtrl* m_pTimes[4] = {};  // start hour, start minute, end hour, end minute
    wxCheckBox* m_pDeleteRecordings = nullptr;
    wxSpinCtrl* m_pDeleteDays = nullptr;
    wxCheckBox* m_pEnableLive = nullptr;
    wxTextCtrl* m_pDiskSpace = nullptr;
    wxTextCtrl* m_pIdleInterval = nullptr;
    wxTextCtrl* m_pBusyInterval = nullptr;
};
