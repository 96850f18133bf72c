#include "page_schedule.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>
#include <string>

#include <wx/combobox.h>

#include "config/message_box.h"
#include "config/schedule_config.h"
#include "folder_paths.h"
#include "page_busy.h"
#include "page_server.h"
#include "page_fields.h"
#include "settings_dialog.h"
#include "settings_request.h"
#include "video_size.h"

namespace {

// The monitoring intervals' lower limit, in seconds.
constexpr int kMinimumInterval = 60;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

wxSpinCtrl* AddSpin(wxWindow* parent, wxSizer* sizer, int id, int low, int high,
                    const char* initial) {
    auto* spin = new wxSpinCtrl(parent, id, initial, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, low, high, ReadFieldNumber(initial));
    // Room for the highest number beside GTK's buttons: the 40 pixels the page
    // was drawn with elsewhere are less than GTK's spin control can be laid out in.
    spin->SetInitialSize(spin->GetSizeFromTextSize(
        spin->GetTextExtent(wxString('0', std::to_string(high).size())).x));
    sizer->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return spin;
}

// A spin's value: the number at the start of its text within the spin's
// range; a text without a number is the range's lower end.
int SpinNumber(const wxSpinCtrl* spin) {
    const wxString text = spin->GetTextValue();
    const int value = ReadFieldNumber(Utf8(text));
    return std::clamp(value, spin->GetMin(), spin->GetMax());
}

// A row of a label, a field and a unit; the field is returned.
wxTextCtrl* AddNumberRow(wxWindow* parent, wxSizer* sizer, const char* label, int id,
                         const char* initial, const char* unit, unsigned long maxLength) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(row, 0, wxALIGN_LEFT);
    row->Add(new wxStaticText(parent, wxID_STATIC, wxGetTranslation(label)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* field = new wxTextCtrl(parent, id, initial);
    if (maxLength > 0) field->SetMaxLength(maxLength);
    row->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    AddUnitText(parent, row, wxGetTranslation(unit));
    return field;
}

}  // namespace

std::pair<std::string, std::string> SplitScheduleTime(const std::string& stored) {
    const size_t colon = stored.find(':');
    if (colon == std::string::npos) return {stored, std::string()};
    return {stored.substr(0, colon), stored.substr(colon + 1)};
}

std::string JoinScheduleTime(int hours, int minutes) {
    return Utf8(wxString::Format("%02d:%02d", hours, minutes));
}

CSchedulePage::~CSchedulePage() {
    if (m_pPanel) {
        m_pPanel->Unbind(wxEVT_BUTTON, &CSchedulePage::OnButtonScheduleAutoSaveBrowseClick, this,
                         kIdScheduleAutoSaveBrowse);
        m_pPanel->Unbind(wxEVT_CHECKBOX, &CSchedulePage::OnCheckPublishPeriodClick, this,
                         kIdSchedulePublishPeriod);
        m_pPanel->Unbind(wxEVT_CHECKBOX, &CSchedulePage::OnCheckDeleteRecordingsClick, this,
                         kIdScheduleDeleteRecordings);
        m_pPanel->Unbind(wxEVT_SPINCTRL, &CSchedulePage::OnSpinPublishTimeUpdated, this,
                         kIdScheduleStartHour, kIdScheduleEndMinute);
    }
    if (m_pServerPanel) {
        m_pServerPanel->Unbind(wxEVT_BUTTON, &CSchedulePage::OnButtonScheduleRoomTestClick, this,
                               kIdServerLumoraTest);
    }
}

wxWindow* CSchedulePage::Build(wxWindow* parent) {
    const SettingsPageInfo& info = GetPageInfo(kPageSchedule);
    auto* panel =
        new wxPanel(parent, info.nPanelId, wxDefaultPosition, wxDefaultSize, info.nPanelStyle);
    m_pPanel = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);
    auto* settings = new wxStaticBoxSizer(wxVERTICAL, panel, _("Schedule settings"));
    top->Add(settings, 1, wxEXPAND | wxALL, 5);

    // Scheduled recordings are always saved; the box only says so.
    m_pAutoSave = AddCheckBox(panel, settings, kIdScheduleAutoSave,
                              "Automatically save recordings in this folder", true);
    m_pAutoSave->Disable();
    m_pAutoSavePath =
        AddFolderRow(panel, settings, kIdScheduleAutoSavePath, kIdScheduleAutoSaveBrowse);
    m_pAutoPublish = AddCheckBox(panel, settings, kIdScheduleAutoPublish,
                                 "Automatically publish recordings to server", false);

    auto* period = new wxStaticBoxSizer(wxVERTICAL, panel, wxEmptyString);
    settings->Add(period, 0, wxEXPAND | wxALL, 5);
    m_pPublishPeriod = AddCheckBox(panel, period, kIdSchedulePublishPeriod,
                                   "Publish recordings to server only from", false);
    const char* rowLabels[2] = {"Start time", "End time"};
    for (int row = 0; row < 2; ++row) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        period->Add(line, 0, wxALIGN_LEFT);
        line->Add(new wxStaticText(panel, wxID_STATIC, wxGetTranslation(rowLabels[row])), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
        m_pTimes[row * 2] = AddSpin(panel, line, kIdScheduleStartHour + row * 2, 0, 24, "0");
        AddUnitText(panel, line, ":");
        m_pTimes[row * 2 + 1] = AddSpin(panel, line, kIdScheduleStartMinute + row * 2, 0, 59, "0");
    }
    EnableTimes(false);
    auto* deleteRow = new wxBoxSizer(wxHORIZONTAL);
    period->Add(deleteRow, 0, wxALIGN_LEFT);
    m_pDeleteRecordings = AddCheckBox(panel, deleteRow, kIdScheduleDeleteRecordings,
                                      "Automatically delete recordings after", false);
    m_pDeleteDays = AddSpin(panel, deleteRow, kIdScheduleDeleteDays, 0, 100, "7");
    m_pDeleteDays->Disable();
    AddUnitText(panel, deleteRow, _("days"));
    // Kept for the scheduler; never shown.
    m_pEnableLive =
        AddCheckBox(panel, period, kIdScheduleEnableLive, "Live broadcast while recording", false);
    m_pEnableLive->Hide();

    auto* numbers = new wxStaticBoxSizer(wxVERTICAL, panel, wxEmptyString);
    settings->Add(numbers, 0, wxEXPAND | wxALL, 5);
    m_pDiskSpace = AddNumberRow(panel, numbers, "Email to administrator when disk space less than",
                                kIdScheduleDiskSpace, "500", "MB", 0);
    m_pIdleInterval = AddNumberRow(panel, numbers, "When idle, download tasks every",
                                   kIdScheduleIdleInterval, "1800", "seconds", 5);
    m_pBusyInterval = AddNumberRow(panel, numbers, "During recording, download tasks every",
                                   kIdScheduleBusyInterval, "60", "seconds", 5);

    panel->Bind(wxEVT_BUTTON, &CSchedulePage::OnButtonScheduleAutoSaveBrowseClick, this,
                kIdScheduleAutoSaveBrowse);
    panel->Bind(wxEVT_CHECKBOX, &CSchedulePage::OnCheckPublishPeriodClick, this,
                kIdSchedulePublishPeriod);
    panel->Bind(wxEVT_CHECKBOX, &CSchedulePage::OnCheckDeleteRecordingsClick, this,
                kIdScheduleDeleteRecordings);
    panel->Bind(wxEVT_SPINCTRL, &CSchedulePage::OnSpinPublishTimeUpdated, this,
                kIdScheduleStartHour, kIdScheduleEndMinute);
    // The Lumora-ID test's button sits on the Server page, built before this one.
    m_pServerPanel = m_dialog.GetPagePanel(kPageServer);
    if (m_pServerPanel) {
        m_pServerPanel->Bind(wxEVT_BUTTON, &CSchedulePage::OnButtonScheduleRoomTestClick, this,
                             kIdServerLumoraTest);
    }
    return panel;
}

void CSchedulePage::EnableTimes(bool enable) {
    for (wxSpinCtrl* spin : m_pTimes) spin->Enable(enable);
}

void CSchedulePage::OnButtonScheduleAutoSaveBrowseClick(wxCommandEvent&) {
    ChooseFolderInto(m_pAutoSavePath);
}

void CSchedulePage::OnCheckPublishPeriodClick(wxCommandEvent& event) {
    EnableTimes(event.IsChecked());
}

void CSchedulePage::OnCheckDeleteRecordingsClick(wxCommandEvent& event) {
    m_pDeleteDays->Enable(event.IsChecked());
}

void CSchedulePage::OnSpinPublishTimeUpdated(wxSpinEvent& event) {
    auto* spin = dynamic_cast<wxSpinCtrl*>(m_pPanel->FindWindow(event.GetId()));
    if (spin == nullptr || event.GetPosition() >= 10) return;
    // The toolkit's own setter takes "05" for the number 5 and shows "5"; the
    // text goes into the spin's entry itself.
    const wxString padded = wxString::Format("%02d", event.GetPosition());
    gtk_entry_set_text(GTK_ENTRY(spin->GetHandle()), padded.utf8_str());
}

void CSchedulePage::Load() {
    if (!GetSettingsMode().bScheduler) return;
    const CScheduleConfig& schedule = *CScheduleConfig::GetInstance();
    if (auto* lumoraId = dynamic_cast<wxTextCtrl*>(m_dialog.FindWindow(kIdServerLumoraId))) {
        lumoraId->SetValue(Wide(schedule.GetRoomID()));
    }
    m_pAutoSave->SetValue(schedule.GetAutoSave());
    m_pAutoSavePath->SetValue(schedule.GetAutoSavePath().empty()
                                  ? CSettingsDialog::GetDefaultScheduleAutoSavePath()
                                  : Wide(NormalizeFolderPath(schedule.GetAutoSavePath())));
    m_pAutoPublish->SetValue(schedule.GetAutoPublish());
    m_pPublishPeriod->SetValue(schedule.GetEnableSchedulePublication());
    EnableTimes(schedule.GetEnableSchedulePublication());
    const auto start = SplitScheduleTime(schedule.GetPublishStartTime());
    const auto end = SplitScheduleTime(schedule.GetPublishEndTime());
    m_pTimes[0]->SetValue(Wide(start.first));
    m_pTimes[1]->SetValue(Wide(start.second));
    m_pTimes[2]->SetValue(Wide(end.first));
    m_pTimes[3]->SetValue(Wide(end.second));
    m_pDeleteRecordings->SetValue(schedule.GetDeleteLocaleCopy());
    m_pDeleteDays->SetValue(schedule.GetDeleteWaitDays());
    m_pDeleteDays->Enable(schedule.GetDeleteLocaleCopy());
    ShowFieldNumber(m_pDiskSpace, schedule.GetAlertDiskSpace());
    ShowFieldNumber(m_pIdleInterval, schedule.GetIntervalOnIdle());
    ShowFieldNumber(m_pBusyInterval, schedule.GetIntervalOnBusy());
    m_pEnableLive->SetValue(schedule.GetEnableLive());
}

int CSchedulePage::SavedNumber(const wxTextCtrl* field, int stored) {
    const std::string text = Utf8(field->GetValue());
    const size_t first = text.find_first_not_of(" \t");
    const bool number = first != std::string::npos &&
                        (std::isdigit(static_cast<unsigned char>(text[first])) ||
                         ((text[first] == '-' || text[first] == '+') && first + 1 < text.size() &&
                          std::isdigit(static_cast<unsigned char>(text[first + 1]))));
    return number ? ReadFieldNumber(text) : stored;
}

void CSchedulePage::Save(const SettingsSaveContext&) {
    if (!GetSettingsMode().bScheduler) return;
    CScheduleConfig& schedule = *CScheduleConfig::GetInstance();
    if (auto* lumoraId = dynamic_cast<wxTextCtrl*>(m_dialog.FindWindow(kIdServerLumoraId))) {
        schedule.SetRoomID(Utf8(lumoraId->GetValue()));
    }
    schedule.SetAutoSave(m_pAutoSave->GetValue());
    schedule.SetAutoSavePath(TakeFolderField(m_pAutoSavePath));
    schedule.SetAutoPublish(m_pAutoPublish->GetValue());
    schedule.SetEnableSchedulePublication(m_pPublishPeriod->GetValue());
    schedule.SetPublishStartTime(
        JoinScheduleTime(SpinNumber(m_pTimes[0]), SpinNumber(m_pTimes[1])));
    schedule.SetPublishEndTime(JoinScheduleTime(SpinNumber(m_pTimes[2]), SpinNumber(m_pTimes[3])));
    schedule.SetDeleteLocaleCopy(m_pDeleteRecordings->GetValue());
    schedule.SetDeleteWaitDays(SpinNumber(m_pDeleteDays));
    schedule.SetAlertDiskSpace(SavedNumber(m_pDiskSpace, schedule.GetAlertDiskSpace()));
    schedule.SetIntervalOnIdle(SavedNumber(m_pIdleInterval, schedule.GetIntervalOnIdle()));
    schedule.SetIntervalOnBusy(SavedNumber(m_pBusyInterval, schedule.GetIntervalOnBusy()));
    schedule.SetEnableLive(m_pEnableLive->GetValue());
}

bool CSchedulePage::FailNumber(wxTextCtrl* field, const wxString& text) {
    m_dialog.ShowPage(kPageSchedule);
    GetMessageBox().ShowMessageWithIcon(Utf8(text), Utf8(_("Settings")), MessageIcon::kExclamation);
    field->SelectAll();
    field->SetFocus();
    return false;
}

bool CSchedulePage::ValidateSchedulePage() {
    if (!GetSettingsMode().bScheduler) return true;
    if (m_pAutoSave->GetValue() && m_pAutoSavePath->GetValue().empty()) {
        m_dialog.ShowPage(kPageSchedule);
        GetMessageBox().ShowMessage(
            Utf8(wxString::Format(_("Please enter %s."), _("Automatically save folder"))),
            Utf8(_("Settings")));
        m_pAutoSavePath->SetFocus();
        return false;
    }
    if (FieldNumber(m_pIdleInterval) < kMinimumInterval) {
        return FailNumber(
            m_pIdleInterval,
            wxString::Format(
                _("Download tasks idle interval must be large than or equal to %d seconds"),
                kMinimumInterval));
    }
    if (FieldNumber(m_pBusyInterval) < kMinimumInterval) {
        return FailNumber(
            m_pBusyInterval,
            wxString::Format(
                _("Download tasks recording interval must be large than or equal to %d seconds"),
                kMinimumInterval));
    }
    if (FieldNumber(m_pDiskSpace) <= 0) {
        return FailNumber(
            m_pDiskSpace,
            wxString::Format(
                _("Email to administrator when disk space less than must be large than %d"), 0));
    }
    return true;
}

void CSchedulePage::OnButtonScheduleRoomTestClick(wxCommandEvent&) {
    auto* serverBox = dynamic_cast<wxComboBox*>(m_dialog.FindWindow(kIdServerBox));
    auto* companyField = dynamic_cast<wxTextCtrl*>(m_dialog.FindWindow(kIdServerCompany));
    auto* lumoraField = dynamic_cast<wxTextCtrl*>(m_dialog.FindWindow(kIdServerLumoraId));
    auto* sslBox = dynamic_cast<wxCheckBox*>(m_dialog.FindWindow(kIdServerSsl));
    if (!serverBox || !companyField || !lumoraField) return;
    const wxString server = serverBox->GetValue();
    const wxString company = companyField->GetValue();
    const wxString lumoraId = lumoraField->GetValue();
    const bool ssl = sslBox && sslBox->GetValue();
    const std::string caption = Utf8(_("Scheduled recording"));

    const auto missing = [&caption](wxWindow* field, const char* word) {
        GetMessageBox().ShowMessage(
            Utf8(wxString::Format(_("Please enter %s."), wxGetTranslation(word))), caption);
        field->SetFocus();
    };
    if (server.empty()) return missing(serverBox, "Server");
    if (company.empty()) return missing(companyField, "Company");
    if (lumoraId.empty()) return missing(lumoraField, "Lumora ID");

    wxString reply;
    // With SSL the request goes over https; without, the server's answer decides.
    const bool sent = RunBusyRequest(&m_dialog, _("Please wait..."), [&] {
        return m_dialog.GetSettingsRequest().CheckScheduleLumoraId(server, company, lumoraId, reply,
                                                                   ssl);
    });
    if (!sent) {
        GetMessageBox().ShowMessage(Utf8(_("Can't connect to server: ") + server + _(".")),
                                    Utf8(_("Schedule")));
        return;
    }
    const SettingsReplyResult result = ReadSettingsReply(reply, "OnButtonScheduleRoomTestClick");
    if (result == SettingsReplyResult::kUnreadable) return;
    if (result == SettingsReplyResult::kRefused) {
        GetMessageBox().ShowMessage(
            Utf8(_("Lumora Id") + " " + lumoraId + " " + _("does not exist.")), caption);
        lumoraField->SetFocus();
        return;
    }
    GetMessageBox().ShowMessage(Utf8(_("Test for Lumora ID '") + lumoraId + _("' is successful.")),
                                caption);
    // Stored at once, whether the dialog is saved or cancelled later.
    CScheduleConfig& schedule = *CScheduleConfig::GetInstance();
    schedule.SetIP(Utf8(server));
    schedule.SetSSL(ssl);
    schedule.SetCompany(Utf8(company));
    schedule.SetRoomID(Utf8(lumoraId));
    if (!schedule.Save()) ShowConfigSaveFailed(schedule.GetPath(), "Scheduled recording");
}
