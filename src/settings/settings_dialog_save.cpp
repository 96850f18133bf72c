// The orders in which the dialog visits its pages, and its three buttons.
#include <wx/listbook.h>
#include <wx/listctrl.h>

#include <wx/checkbox.h>

#include "config/conf_record_config.h"
#include "config/general_config.h"
#include "config/message_box.h"
#include "config/schedule_config.h"
#include "config/server_config.h"
#include "config/vel_public_config.h"
#include "page_general.h"
#include "platform/desktop/autostart_registration.h"
#include "platform/core/log.h"
#include "platform/process/named_pulse_event.h"
#include "settings_dialog.h"

namespace {

// The General page first, so that the keys general.ini and schedule.ini share
// are in place before the pages that show them.
constexpr PageKind kLoadOrder[] = {kPageGeneral,    kPageServer,   kPagePassword, kPageProxy,
                                   kPageConference, kPageUploader, kPageSlide,    kPageOneTouch,
                                   kPageSchedule,   kPagePublish};
// Pages that write the configuration objects of the four files.
constexpr PageKind kFileSaveOrder[] = {kPageServer, kPageProxy,    kPageConference,
                                       kPageSlide,  kPageOneTouch, kPageSchedule};
// Pages that write the shared settings, after these were read again.
constexpr PageKind kSharedSaveOrder[] = {kPageGeneral, kPageUploader, kPagePublish};
// Pages that have a check, in the order "-va" runs them.
constexpr PageKind kCheckOrder[] = {kPageOneTouch, kPageSchedule, kPageGeneral, kPageConference,
                                    kPageSlide};

// A file this mode never opened is not written and fails nothing.
bool SaveIfOpen(CConfigBase& config) {
    if (!config.IsOpen() || config.Save()) return true;
    V7_LOG_ERROR("settings", "cannot write %s: %s", config.GetPath().c_str(),
                 config.GetLastError().c_str());
    return false;
}

std::string Translated(const char* text) { return std::string(wxGetTranslation(text).utf8_str()); }

}  // namespace

void CSettingsDialog::LoadSettings() {
    for (PageKind kind : kLoadOrder) GetPage(kind)->Load();

    const int start = GetSettingsMode().nStartPage;
    if (start >= 0 && static_cast<size_t>(start) < m_pListBook->GetPageCount()) {
        m_pListBook->SetSelection(static_cast<size_t>(start));
        if (wxListView* list = m_pListBook->GetListView()) {
            wxPoint where;
            list->GetItemPosition(start, where);
            list->ScrollList(-200, -200);
        }
    }
}

bool CSettingsDialog::SaveSettingsFiles() {
    const SettingsMode& mode = GetSettingsMode();
    bool saved = true;
    // general.ini is written whenever it is open, also with the scheduler: the
    // shared keys are read back from the file next, and a general.ini left
    // unwritten would lose the One Touch, Conference and Slide values.
    saved = SaveIfOpen(*CGeneralConfig::GetInstance()) && saved;
    saved = SaveIfOpen(*CServerConfig::GetInstance()) && saved;
    if (mode.bScheduler) saved = SaveIfOpen(*CScheduleConfig::GetInstance()) && saved;
    if (mode.bConference) saved = SaveIfOpen(*CConfRecordConfig::GetInstance()) && saved;
    return saved;
}

bool CSettingsDialog::SaveSettings(bool headless, bool freshGeneral) {
    const SettingsSaveContext context{headless, freshGeneral};
    for (PageKind kind : kFileSaveOrder) GetPage(kind)->Save(context);
    bool saved = SaveSettingsFiles();

    CVelPublicConfig& shared = *CVelPublicConfig::GetInstance();
    if (shared.Reload()) {
        for (PageKind kind : kSharedSaveOrder) GetPage(kind)->Save(context);
        // The shared object tells the user itself which file it could not write.
        saved = shared.Save() && saved;
    } else if (shared.IsLoaded()) {
        saved = false;
    }

    // Every open dialog, this one too, hears of the save.
    if (m_pulse) {
        m_pulse();
    } else if (m_pChangeEvent) {
        m_pChangeEvent->Pulse();
    }
    return saved;
}

bool CSettingsDialog::Validate() {
    const SettingsMode& mode = GetSettingsMode();
    if (mode.bValidateAll) {
        for (PageKind kind : kCheckOrder) {
            if (!GetPage(kind)->Check()) return false;
        }
        return true;
    }
    // Only the start page is checked, whichever page is showing.
    for (PageKind kind : kCheckOrder) {
        if (GetPagePosition(kind) == mode.nStartPage) return GetPage(kind)->Check();
    }
    return true;
}

void CSettingsDialog::OnOkClick(wxCommandEvent&) {
    if (!Validate()) return;
    if (SaveSettings(false, false)) EndModal(kEndOk);
}

void CSettingsDialog::OnCancelClick(wxCommandEvent&) { EndModal(kEndCancel); }

void CSettingsDialog::OnApplyClick(wxCommandEvent&) {
    if (!Validate()) return;
    if (SaveSettings(false, false)) {
        // The requests follow the proxy settings just saved.
        RememberProxySettings();
        for (PageKind kind : PageOrder()) GetPage(kind)->AfterApplied();
        GetMessageBox().ShowMessageWithIcon(Translated("Saved successfully"),
                                            Translated("Settings"), MessageIcon::kInformation);
    } else {
        GetMessageBox().ShowMessageWithIcon(Translated("Save failed"), Translated("Settings"),
                                            MessageIcon::kError);
    }
}

// A settings dialog saved: the autostart entry may have changed meanwhile.
void CSettingsDialog::OnSettingsChanged(wxCommandEvent&) {
    if (GetSettingsMode().bScheduler) return;
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(kIdGeneralAutoStart)))
        box->SetValue(IsAutoStartRegistered());
}
void CSettingsDialog::RememberProxySettings() {
    CSettingsRequest& request = GetSettingsRequest();
    const auto take = [&request](const auto& config) {
        request.m_strProxyServer = wxString::FromUTF8(config.GetProxyServer());
        request.m_strProxyUserName = wxString::FromUTF8(config.GetProxyUsername());
        request.m_strProxyPassword = wxString::FromUTF8(config.GetProxyPassword());
        request.m_nProxyPort = config.GetProxyPort();
        request.m_nProxyUseType = config.GetProxyUseType();
    };
    if (GetSettingsMode().bScheduler) {
        take(*CScheduleConfig::GetInstance());
    } else {
        take(*CGeneralConfig::GetInstance());
    }
}
