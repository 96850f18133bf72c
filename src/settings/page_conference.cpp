/*
 * Builds the Conference page and moves its values between the controls and two configuration
 * objects. Build must come first, since it creates the controls that the other methods use through
 * raw pointers; Load then fills them, AfterFirstLoad derives the video width from the loaded
 * height, and Save writes the fields back without testing them, the ranges being tested in
 * ValidateConferencePage. Load, Save and the validation do nothing when the conference mode is
 * off. While the user edits, handlers refuse to clear the last ticked transport and refresh the
 * width when the height field loses focus.
 */
#include "page_conference.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "config/conf_record_config.h"
#include "config/general_config.h"
#include "config/general_keys.h"
#include "config/message_box.h"
#include "page_fields.h"
#include "settings_dialog.h"

namespace gi = general_ini;
namespace cr = conf_record_ini;

namespace {

// Without general.ini open (the scheduler with the conference, "-m") the
// configuration object holds nothing read from a file and keeps nothing it is
// given: the page shows the keys' defaults and stores none of them.
bool Shown(const CConfigBase& config, bool value, const BoolKey& key) {
    return config.IsOpen() ? value : key.bDefault;
}
int Shown(const CConfigBase& config, int value, const IntKey& key) {
    return config.IsOpen() ? value : key.nDefault;
}

// A transport's box followed on its row by what it costs.
wxCheckBox* AddTransport(wxWindow* parent, wxSizer* sizer, int id, const char* label,
                         const char* delay) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(row, 0, wxALIGN_LEFT | wxALL, 0);
    wxCheckBox* box = AddCheckBox(parent, row, id, label, true);
    AddUnitText(parent, row, wxGetTranslation(delay));
    return box;
}

}  // namespace

CConferencePage::~CConferencePage() {
    // The panel outlives the page by a moment while the dialog goes.
    if (m_pPanel) {
        // Each Unbind repeats the arguments of its Bind in Build, id range included; wxWidgets
        // finds the binding only by an exact match, and one left over would call into a destroyed
        // page.
        m_pPanel->Unbind(wxEVT_CHECKBOX, &CConferencePage::OnCheckProtocolClick, this,
                         kIdConfUseUdp, kIdConfUseHttp);
        m_pPanel->Unbind(wxEVT_BUTTON, &CConferencePage::OnButtonConfPathBrowseClick, this,
                         kIdConfPathBrowse);
        // The height field is a child of the panel, so it exists whenever the panel does.
        m_pVideoHeight->Unbind(wxEVT_KILL_FOCUS, &CConferencePage::OnVideoHeightKillFocus, this);
    }
}

// The panel is the parent of the controls made here and destroys them with itself; the page keeps
// plain pointers and deletes nothing. The ticks and empty fields given here stand until Load
// replaces them.
wxWindow* CConferencePage::Build(wxWindow* parent) {
    const SettingsPageInfo& info = GetPageInfo(kPageConference);
    auto* panel =
        new wxPanel(parent, info.nPanelId, wxDefaultPosition, wxDefaultSize, info.nPanelStyle);
    m_pPanel = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);

    auto* settings = new wxStaticBoxSizer(wxVERTICAL, panel, _("Conference settings"));
    top->Add(settings, 1, wxEXPAND | wxALL, 5);
    settings->Add(
        new wxStaticText(panel, wxID_STATIC, _("Save conference recordings in this folder")), 0,
        wxALIGN_LEFT | wxLEFT | wxRIGHT | wxTOP, 5);
    // The field is read-only to the user, so the path changes only through the browse button, Load
    // and the normalizing in Save.
    m_pPath = AddFolderRow(panel, settings, kIdConfPath, kIdConfPathBrowse);

    auto* connections = new wxStaticBoxSizer(wxVERTICAL, panel, _("Connections"));
    settings->Add(connections, 0, wxEXPAND | wxALL, 5);
    m_pUdp = AddTransport(panel, connections, kIdConfUseUdp, "UDP", "(short audio delay)");
    m_pTcp = AddTransport(panel, connections, kIdConfUseTcp, "TCP", "(medium audio delay)");
    m_pHttp = AddTransport(panel, connections, kIdConfUseHttp, "HTTP", "(long audio delay)");
    m_pSaveLastConnection = AddCheckBox(panel, connections, kIdConfSaveLastConnection,
                                        "Remember last successful connection", true);

    m_pShowAvWizard = AddCheckBox(panel, settings, kIdConfShowAvWizard,
                                  "Display A/V Test Dialog before entering conference", true);
    m_pSyncLayout = AddCheckBox(panel, settings, kIdConfSyncLayout, "Synchronise layout", true);
    // Hidden but still loaded and saved, so the stored choice survives a save.
    m_pSyncLayout->Hide();
    m_pRememberLastView =
        AddCheckBox(panel, settings, kIdConfRememberLastView, "Remeber last layout", true);
    m_pOutlook =
        AddCheckBox(panel, settings, kIdConfOutlook, "Send Email invitation via Outlook", true);

    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    settings->Add(lower, 0, wxEXPAND | wxALL, 0);

    auto* recording = new wxStaticBoxSizer(wxVERTICAL, panel, _("Recording Parameters"));
    lower->Add(recording, 1, wxEXPAND | wxALL, 5);
    wxBoxSizer* modeRow = AddFieldRow(panel, recording, "Mode");
    // The order is the stored number: index 0 is full screen and 1 is slide, and Save writes the
    // index as it is.
    const wxString modes[] = {_("Full Screen"), _("Slide")};
    m_pRecordingMode =
        new wxChoice(panel, kIdConfRecordingMode, wxDefaultPosition, wxDefaultSize, 2, modes);
    m_pRecordingMode->SetSelection(wxNOT_FOUND);
    modeRow->Add(m_pRecordingMode, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Must follow the Add of the choice: hiding a sizer hides the items it holds at that moment.
    recording->Hide(modeRow);  // the label and the choice

    wxBoxSizer* bitRateRow = AddFieldRow(panel, recording, "Video Bit Rate");
    m_pBitRate = AddNumberField(panel, bitRateRow, kIdConfBitRate, 60);
    AddUnitText(panel, bitRateRow, _("Kbps"));

    wxBoxSizer* sizeRow = AddFieldRow(panel, recording, "Video Size");
    m_pVideoWidth = AddNumberField(panel, sizeRow, kIdConfVideoWidth, 50);
    // Not typed and not saved: OnVideoHeightKillFocus computes it from the height.
    m_pVideoWidth->Enable(false);
    AddUnitText(panel, sizeRow, "x");
    m_pVideoHeight = AddNumberField(panel, sizeRow, kIdConfVideoHeight, 50);

    wxBoxSizer* frameRow = AddFieldRow(panel, recording, "Frame Rate");
    m_pFrameRate = AddNumberField(panel, frameRow, kIdConfFrameRate, 50);
    AddUnitText(panel, frameRow, _("fps"));

    wxBoxSizer* keyRow = AddFieldRow(panel, recording, "Key Frame Interval");
    m_pKeyFrame = AddNumberField(panel, keyRow, kIdConfKeyFrame, 50);
    AddUnitText(panel, keyRow, _("seconds"));

    auto* video = new wxBoxSizer(wxVERTICAL);
    lower->Add(video, 0, wxEXPAND | wxALL, 0);
    auto* hardware = new wxStaticBoxSizer(wxVERTICAL, panel, _("Hardware acceleration"));
    video->Add(hardware, 0, wxEXPAND | wxALL, 5);
    m_pHardwareEncode = AddCheckBox(panel, hardware, kIdConfHardwareEncode, "Encode", false);
    m_pHardwareDecode = AddCheckBox(panel, hardware, kIdConfHardwareDecode, "Decode", false);
    hardware->Add(5, 5, 0, wxALIGN_LEFT | wxALL, 5);
    auto* restart = new wxStaticText(panel, wxID_STATIC, _("Take effect after restart"));
    restart->SetForegroundColour(wxColour(255, 0, 0));
    hardware->Add(restart, 0, wxALIGN_LEFT | wxALL, 5);
    m_pKeepRatio = AddCheckBox(panel, video, kIdConfKeepRatio, "Keep Video Display Ratio", true);

    // One binding covers the ids 10033 to 10035, which takes in TCP at 10034; the three transports
    // must stay consecutive, with no other check box between them.
    panel->Bind(wxEVT_CHECKBOX, &CConferencePage::OnCheckProtocolClick, this, kIdConfUseUdp,
                kIdConfUseHttp);
    panel->Bind(wxEVT_BUTTON, &CConferencePage::OnButtonConfPathBrowseClick, this,
                kIdConfPathBrowse);
    // Bound to the field itself because focus events do not travel up to the parent panel.
    m_pVideoHeight->Bind(wxEVT_KILL_FOCUS, &CConferencePage::OnVideoHeightKillFocus, this);
    return panel;
}

void CConferencePage::Load() {
    if (!GetSettingsMode().bConference) return;
    const CGeneralConfig& general = *CGeneralConfig::GetInstance();
    const CConfRecordConfig& record = *CConfRecordConfig::GetInstance();

    m_pUdp->SetValue(Shown(general, general.GetUseUDP(), gi::kUseUDP));
    m_pTcp->SetValue(Shown(general, general.GetUseTCP(), gi::kUseTCP));
    m_pHttp->SetValue(Shown(general, general.GetUseHTTP(), gi::kUseHTTP));
    m_pSaveLastConnection->SetValue(
        Shown(general, general.GetSaveLastConnection(), gi::kSaveLastConnection));
    m_pShowAvWizard->SetValue(Shown(general, general.GetShowAVWizard(), gi::kShowAVWizard));
    m_pSyncLayout->SetValue(Shown(general, general.GetSyncLayout(), gi::kSyncLayout));
    m_pRememberLastView->SetValue(
        Shown(general, general.GetRememberLastView(), gi::kRememberLastView));
    m_pOutlook->SetValue(Shown(general, general.GetOutlook(), gi::kOutlook));

    // Kept beside the choice because the control can show only 0 and 1. A stored 2 selects
    // nothing, and Save then finds wxNOT_FOUND and hands 2 back.
    m_nLoadedRecordingMode = Shown(record, record.GetRecordingMode(), cr::kRecordingMode);
    const bool known = m_nLoadedRecordingMode == 0 || m_nLoadedRecordingMode == 1;
    m_pRecordingMode->SetSelection(known ? m_nLoadedRecordingMode : wxNOT_FOUND);

    ShowFieldNumber(m_pBitRate, Shown(record, record.GetBitRate(), cr::kVideoBitRate));
    // Only the height is stored; setting it here does not refresh the width, which waits for a
    // focus-lost event.
    ShowFieldNumber(m_pVideoHeight, Shown(record, record.GetVideoHeight(), cr::kVideoHeight));
    ShowFieldNumber(m_pFrameRate, Shown(record, record.GetFrameRate(), cr::kFrameRate));
    ShowFieldNumber(m_pKeyFrame, Shown(record, record.GetKeyFrameRate(), cr::kKeyFrameRate));

    m_pHardwareEncode->SetValue(Shown(general, general.GetHardwareEncode(), gi::kHardwareEncode));
    m_pHardwareDecode->SetValue(Shown(general, general.GetHardwareDecode(), gi::kHardwareDecode));
    m_pKeepRatio->SetValue(Shown(general, general.GetKeepRatio(), gi::kKeepRatio));

    // An empty path makes FolderFieldText show the default folder, so a closed file gives the
    // default here as well.
    m_pPath->SetValue(
        FolderFieldText(general.IsOpen() ? general.GetAutoConfPath() : std::string()));
}

void CConferencePage::Save(const SettingsSaveContext& context) {
    if (!GetSettingsMode().bConference) return;
    CGeneralConfig& general = *CGeneralConfig::GetInstance();
    CConfRecordConfig& record = *CConfRecordConfig::GetInstance();

    general.SetUseUDP(m_pUdp->GetValue());
    general.SetUseTCP(m_pTcp->GetValue());
    general.SetUseHTTP(m_pHttp->GetValue());
    general.SetSaveLastConnection(m_pSaveLastConnection->GetValue());
    // A profile made just now keeps the wizard choice its template ships.
    if (!context.bFreshGeneral) general.SetShowAVWizard(m_pShowAvWizard->GetValue());
    general.SetSyncLayout(m_pSyncLayout->GetValue());
    general.SetRememberLastView(m_pRememberLastView->GetValue());
    general.SetOutlook(m_pOutlook->GetValue());

    const int selected = m_pRecordingMode->GetSelection();
    // False only while the file is closed, which this mode meant: nothing of it is written then.
    (void)record.SetRecordingMode(selected == wxNOT_FOUND ? m_nLoadedRecordingMode : selected);
    (void)record.SetFrameRate(FieldNumber(m_pFrameRate));
    (void)record.SetBitRate(FieldNumber(m_pBitRate));
    (void)record.SetVideoHeight(FieldNumber(m_pVideoHeight));
    (void)record.SetKeyFrameRate(FieldNumber(m_pKeyFrame));

    general.SetHardwareEncode(m_pHardwareEncode->GetValue());
    general.SetHardwareDecode(m_pHardwareDecode->GetValue());
    general.SetKeepRatio(m_pKeepRatio->GetValue());

    // False only while the file is closed, which this mode meant: nothing of it is written then.
    (void)general.SetAutoConfPath(TakeFolderField(m_pPath));
}

// The && chain stops at the first field that fails, so the user gets one message and the focus
// goes to one field. With the conference off there is nothing to save, hence true.
bool CConferencePage::ValidateConferencePage() {
    if (!GetSettingsMode().bConference) return true;
    CFieldCheck check(m_dialog, kPageConference);
    return check.Range(m_pBitRate, "Video Bit Rate", 20, 20480,
                       "Video bit rate should be between 20 and 20480") &&
           check.VideoHeight(m_pVideoHeight, "Video Size") &&
           check.Range(m_pFrameRate, "Frame Rate", 1, 30,
                       "Video frame rate should be between 1 and 30") &&
           check.Range(m_pKeyFrame, "Key Frame Interval", 1, 10,
                       "Key frame interval should be between 1 and 10");
}

void CConferencePage::AfterFirstLoad() {
    // Sent through the field's own event handler, so the first width takes the same path as
    // leaving the field. The id must be the height field's, or OnVideoHeightKillFocus ignores the
    // event. Load has to run before, as the height is read from the field.
    wxFocusEvent lost(wxEVT_KILL_FOCUS, kIdConfVideoHeight);
    lost.SetEventObject(m_pVideoHeight);
    m_pVideoHeight->GetEventHandler()->ProcessEvent(lost);
}

// Refuses to clear the last ticked transport. The event comes after the box has changed: with only
// UDP on, a click finds all three off, shows the message and ticks UDP again. A click that ticks a
// box, or leaves another one ticked, returns at once.
void CConferencePage::OnCheckProtocolClick(wxCommandEvent& event) {
    auto* clicked = dynamic_cast<wxCheckBox*>(m_pPanel->FindWindow(event.GetId()));
    if (!clicked || clicked->GetValue() || m_pUdp->GetValue() || m_pTcp->GetValue() ||
        m_pHttp->GetValue())
        return;
    GetMessageBox().ShowMessageWithIcon("Please check at least one protocol", "Settings",
                                        MessageIcon::kExclamation);
    // SetValue sends no wxEVT_CHECKBOX, so this handler is not entered again.
    clicked->SetValue(true);
}

void CConferencePage::OnButtonConfPathBrowseClick(wxCommandEvent&) { ChooseFolderInto(m_pPath); }

void CConferencePage::OnVideoHeightKillFocus(wxFocusEvent& event) {
    // Lets the text control do its own focus handling too; wxWidgets expects focus events to be
    // skipped on.
    event.Skip();
    if (event.GetId() != kIdConfVideoHeight) return;
    // The ratio is read anew each time, so a changed screen resolution counts from the next focus
    // loss.
    ShowVideoWidth(m_pVideoHeight, m_pVideoWidth, GetScreenHeightToWidthRatio());
}
