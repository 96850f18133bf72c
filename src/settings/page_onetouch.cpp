/*
 * Builds the One Touch page with its folders, recording options, hot keys and disk space warning,
 * and moves their values between the controls and the configuration. The settings mode decides
 * which configuration is used: the general one for one touch, the schedule one for the scheduler.
 * Build has to run first, since it fills the hot key table that the other methods read. A key
 * picked from a list is compared with the other rows and stored at once, before any Save. The
 * page's check compares all the stored rows again, because a Ctrl box can change without that
 * comparison.
 */
#include "page_onetouch.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

#include "config/general_config.h"
#include "config/message_box.h"
#include "config/schedule_config.h"
#include "folder_paths.h"
#include "page_fields.h"
#include "settings_dialog.h"

namespace {

// Indexed by row - 1, as rows count from 1. The fourth label belongs to the row that Build hides.
constexpr const char* kRowLabels[] = {"Start/Pause", "Stop", "Show Preview Panel", "Insert pause",
                                      "Show/Hide volume indicator"};
// Rows compared and stored; row 4 never is.
constexpr int kStoredRows[] = {1, 2, 3, 5};

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

// An unselected choice gives an empty text here; GetString must not be called with wxNOT_FOUND,
// which is no valid index.
wxString ChoiceText(const wxChoice* choice) {
    const int selected = choice->GetSelection();
    return selected == wxNOT_FOUND ? wxString()
                                   : choice->GetString(static_cast<unsigned>(selected));
}

}  // namespace

// Makes one comparable text from a key and its Ctrl state: F5 gives "F5_1" with Ctrl and "F5_0"
// without, so the two do not conflict. A row without a key gives "_0" or "_1".
std::string HotKeyCombination(const std::string& key, bool ctrl) {
    return key + (ctrl ? "_1" : "_0");
}

COneTouchPage::~COneTouchPage() {
    // The arguments repeat those of the Bind calls in Build, including the id range of the hot key
    // choices; a different range would leave the handler attached to a page that is gone.
    if (m_pPanel) {
        m_pPanel->Unbind(wxEVT_CHECKBOX, &COneTouchPage::OnCheckAutoSaveClick, this,
                         kIdOneTouchAutoSave);
        m_pPanel->Unbind(wxEVT_BUTTON, &COneTouchPage::OnButtonAutoSaveBrowseClick, this,
                         kIdOneTouchAutoSaveBrowse);
        m_pPanel->Unbind(wxEVT_BUTTON, &COneTouchPage::OnButtonPublishPathBrowseClick, this,
                         kIdOneTouchPublishBrowse);
        m_pPanel->Unbind(wxEVT_CHOICE, &COneTouchPage::OnChoiceHotKeySelected, this,
                         kIdOneTouchHotKeyFirst, kIdOneTouchHotKeyLast);
    }
}

// Creates hidden controls as well as visible ones, because Load, Save and the hot key code use
// them without asking whether they are shown. The panel owns them all.
wxWindow* COneTouchPage::Build(wxWindow* parent) {
    const SettingsPageInfo& info = GetPageInfo(kPageOneTouch);
    auto* panel =
        new wxPanel(parent, info.nPanelId, wxDefaultPosition, wxDefaultSize, info.nPanelStyle);
    m_pPanel = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);
    auto* settings = new wxStaticBoxSizer(wxVERTICAL, panel, _("One Touch settings"));
    top->Add(settings, 1, wxEXPAND | wxALL, 5);

    auto* paths = new wxStaticBoxSizer(wxVERTICAL, panel, _("Path settings"));
    settings->Add(paths, 0, wxEXPAND | wxALL, 5);
    m_pAutoSave = AddCheckBox(panel, paths, kIdOneTouchAutoSave,
                              "Automatically save recordings in this folder", true);
    m_pAutoSavePath =
        AddFolderRow(panel, paths, kIdOneTouchAutoSavePath, kIdOneTouchAutoSaveBrowse);
    // AddFolderRow returns only the field, so the button is found by its id, which must match the
    // one passed above.
    m_pAutoSaveBrowse = panel->FindWindow(kIdOneTouchAutoSaveBrowse);
    // The publish folder is kept for the scheduler and not shown.
    auto* publishRow = new wxBoxSizer(wxHORIZONTAL);
    paths->Add(publishRow, 0, wxEXPAND);
    auto* publishLabel = new wxStaticText(panel, wxID_STATIC, _("Publish path"));
    publishRow->Add(publishLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pPublishPath = new wxTextCtrl(panel, kIdOneTouchPublishPath);
    // The same limit that AddFolderRow gives its folder fields.
    m_pPublishPath->SetMaxLength(512);
    publishRow->Add(m_pPublishPath, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* publishBrowse = new wxButton(panel, kIdOneTouchPublishBrowse, _("Browse..."));
    publishRow->Add(publishBrowse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Hiding is enough: Load and Save still use the field in both modes, so it has to exist and
    // hold its text.
    publishLabel->Hide();
    m_pPublishPath->Hide();
    publishBrowse->Hide();

    m_pClosePpt = AddCheckBox(panel, settings, kIdOneTouchClosePpt,
                              "Close PPT Silde Show after recording", false);
    m_pPromptPause =
        AddCheckBox(panel, settings, kIdOneTouchPromptPause, "Prompt to pause recording", false);
    // Load does not read this box and Save stores false for its setting, so its state has no
    // effect.
    m_pPromptPause->Hide();
    m_pPromptStop =
        AddCheckBox(panel, settings, kIdOneTouchPromptStop, "Prompt to stop recording", false);
    m_pAudioIndicate = AddCheckBox(panel, settings, kIdOneTouchAudioIndicate,
                                   "Show volume indicator while recording", false);
    m_pLiveOnly = AddCheckBox(panel, settings, kIdOneTouchLiveOnly,
                              "Prompt to save during live broadcast", false);

    auto* keys = new wxStaticBoxSizer(wxVERTICAL, panel, _("Hot key definition"));
    settings->Add(keys, 0, wxEXPAND | wxALL, 5);
    wxArrayString functionKeys;
    // The item texts "F1" to "F12" are also what is stored, and a stored key is found again by
    // this text.
    for (int n = 1; n <= 12; ++n) functionKeys.Add(wxString::Format("F%d", n));
    std::vector<wxStaticText*> labels;
    // Rows count from 1 and the table from 0, so row 5 sits at index 4.
    for (int row = 1; row <= 5; ++row) {
        HotKeyEntry& entry = m_hotKeys[row - 1];
        entry.nRow = row;
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        keys->Add(line, 0, wxALIGN_LEFT);
        auto* label = new wxStaticText(panel, wxID_STATIC, wxGetTranslation(kRowLabels[row - 1]));
        labels.push_back(label);
        line->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        // The handler decodes ids as four to a row: Ctrl, Shift, Alt, then the key choice at
        // offset 3. A control added between them would break that arithmetic.
        entry.pCtrl = new wxCheckBox(panel, HotKeyCtrlId(row), _("Ctrl"));
        entry.pShift = new wxCheckBox(panel, HotKeyCtrlId(row) + 1, _("Shift"));
        entry.pAlt = new wxCheckBox(panel, HotKeyCtrlId(row) + 2, _("Alt"));
        auto* plus = new wxStaticText(panel, wxID_STATIC, "+");
        // Row 4 gets an empty list, so it can never have a key selected.
        entry.pKey = new wxChoice(panel, HotKeyChoiceId(row), wxDefaultPosition, wxSize(60, -1),
                                  row == 4 ? wxArrayString() : functionKeys);
        for (wxWindow* window : std::initializer_list<wxWindow*>{entry.pCtrl, entry.pShift,
                                                                 entry.pAlt, plus, entry.pKey}) {
            line->Add(window, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        }
        // Hidden on every row: only Ctrl takes part in the comparison and in what is stored.
        entry.pShift->Hide();
        entry.pAlt->Hide();
        // Row 4 is created and then hidden rather than left out, which keeps the table positions
        // and ids of row 5 in place.
        if (row == 4) {
            for (wxWindow* window :
                 std::initializer_list<wxWindow*>{label, entry.pCtrl, plus, entry.pKey}) {
                window->Hide();
            }
        }
    }

    // At least 100 wide and all as wide as the longest, so that the rows line up.
    int labelWidth = 100;
    // The hidden label of row 4 is measured too. With best widths of 80 and 140, every label gets
    // 140; if all are below 100, every label gets 100.
    for (wxStaticText* label : labels)
        labelWidth = std::max(labelWidth, label->GetBestSize().GetWidth());
    for (wxStaticText* label : labels) label->SetMinSize(wxSize(labelWidth, -1));

    auto* diskRow = new wxBoxSizer(wxHORIZONTAL);
    settings->Add(diskRow, 0, wxALIGN_LEFT);
    diskRow->Add(new wxStaticText(panel, wxID_STATIC, _("Show warning when disk space less than")),
                 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pDiskSpace = new wxTextCtrl(panel, kIdOneTouchDiskSpace);
    diskRow->Add(m_pDiskSpace, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    AddUnitText(panel, diskRow, _("MB"));

    panel->Bind(wxEVT_CHECKBOX, &COneTouchPage::OnCheckAutoSaveClick, this, kIdOneTouchAutoSave);
    panel->Bind(wxEVT_BUTTON, &COneTouchPage::OnButtonAutoSaveBrowseClick, this,
                kIdOneTouchAutoSaveBrowse);
    panel->Bind(wxEVT_BUTTON, &COneTouchPage::OnButtonPublishPathBrowseClick, this,
                kIdOneTouchPublishBrowse);
    // One handler serves the whole id range. Ctrl boxes lie in the same range but send
    // wxEVT_CHECKBOX, so ticking one does not arrive here and is picked up by the page's check and
    // by Save.
    panel->Bind(wxEVT_CHOICE, &COneTouchPage::OnChoiceHotKeySelected, this, kIdOneTouchHotKeyFirst,
                kIdOneTouchHotKeyLast);
    return panel;
}

// Load sets the same enabled state itself, because a SetValue from code does not trigger this
// handler.
void COneTouchPage::OnCheckAutoSaveClick(wxCommandEvent& event) {
    m_pAutoSavePath->Enable(event.IsChecked());
    m_pAutoSaveBrowse->Enable(event.IsChecked());
}

void COneTouchPage::OnButtonAutoSaveBrowseClick(wxCommandEvent&) {
    ChooseFolderInto(m_pAutoSavePath);
}

void COneTouchPage::OnButtonPublishPathBrowseClick(wxCommandEvent&) {
    ChooseFolderInto(m_pPublishPath);
}

// An empty result stands for "no key stored" and is what row 4 and any unknown row give; callers
// test for it before they search the list.
std::string COneTouchPage::StoredKey(int row) {
    const CGeneralConfig& general = *CGeneralConfig::GetInstance();
    switch (row) {
        case 1:
            return general.GetKey1();
        case 2:
            return general.GetKey2();
        case 3:
            return general.GetKey3();
        case 5:
            return general.GetKey5();
        default:
            return std::string();
    }
}

bool COneTouchPage::StoredCtrl(int row) {
    const CGeneralConfig& general = *CGeneralConfig::GetInstance();
    switch (row) {
        case 1:
            return general.GetKey1UseCtrl();
        case 2:
            return general.GetKey2UseCtrl();
        case 3:
            return general.GetKey3UseCtrl();
        case 5:
            return general.GetKey5UseCtrl();
        default:
            return false;
    }
}

// Takes key and Ctrl from the controls and writes them as a pair, so they cannot drift apart. A
// row without a selection stores an empty key, and row 4 falls to the default and stores nothing.
void COneTouchPage::Store(const HotKeyEntry& entry) {
    CGeneralConfig& general = *CGeneralConfig::GetInstance();
    const std::string key = Utf8(ChoiceText(entry.pKey));
    const bool ctrl = entry.pCtrl->GetValue();
    switch (entry.nRow) {
        case 1:
            general.SetKey1(key), general.SetKey1UseCtrl(ctrl);
            break;
        case 2:
            general.SetKey2(key), general.SetKey2UseCtrl(ctrl);
            break;
        case 3:
            general.SetKey3(key), general.SetKey3UseCtrl(ctrl);
            break;
        case 5:
            general.SetKey5(key), general.SetKey5UseCtrl(ctrl);
            break;
        default:
            break;
    }
}

// An empty or unknown key clears the choice, since SetSelection accepts wxNOT_FOUND as "none". The
// search ignores case, so a stored "f5" selects "F5".
void COneTouchPage::SelectKey(wxChoice* choice, const std::string& key) {
    const int found = key.empty() ? wxNOT_FOUND : choice->FindString(Wide(key), false);
    choice->SetSelection(found);
}

// Reads the controls and not the configuration, so comparisons see choices that have not been
// saved yet.
std::string COneTouchPage::Combination(const HotKeyEntry& entry) const {
    return HotKeyCombination(Utf8(ChoiceText(entry.pKey)), entry.pCtrl->GetValue());
}

void COneTouchPage::OnChoiceHotKeySelected(wxCommandEvent& event) {
    const int id = event.GetId();
    // Only the fourth id of each group is a key choice. An offset of 7 from the first id gives 7 %
    // 4 = 3, which passes, and 7 / 4 = 1, which is row 2.
    if ((id - kIdOneTouchHotKeyFirst) % 4 != 3) return;
    HotKeyEntry& entry = m_hotKeys[(id - kIdOneTouchHotKeyFirst) / 4];
    if (entry.nRow == 4) return;

    bool used = false;
    // A cleared choice cannot conflict; it skips the comparison and its empty key is stored.
    if (entry.pKey->GetSelection() != wxNOT_FOUND) {
        const std::string mine = Combination(entry);
        // The row's own entry is left out, as it would match itself. If row 1 holds F5 with Ctrl,
        // picking F5 with Ctrl in row 3 conflicts, while F5 without Ctrl does not.
        for (int row : kStoredRows) {
            if (row != entry.nRow && Combination(m_hotKeys[row - 1]) == mine) used = true;
        }
    }
    // Storing at once also makes this key the one that a later conflict in the same row falls back
    // to.
    if (!used) {
        Store(entry);
        return;
    }
    GetMessageBox().ShowMessage(Utf8(_("This hot key has been used. Please choose another one.")),
                                Utf8(_("Hot Key conflict")));
    // Back to the stored key; without one the new key stays, and the page's
    // check refuses the conflict.
    const std::string stored = StoredKey(entry.nRow);
    const int found = stored.empty() ? wxNOT_FOUND : entry.pKey->FindString(Wide(stored), false);
    if (found != wxNOT_FOUND) entry.pKey->SetSelection(found);
    // Ctrl returns to its stored state in either case, even when no stored key was found and the
    // new key stays selected.
    entry.pCtrl->SetValue(StoredCtrl(entry.nRow));
}

void COneTouchPage::Load() {
    const SettingsMode& mode = GetSettingsMode();
    // One touch takes precedence: with both mode flags set, the scheduler branch does not run and
    // the fields show the general configuration.
    if (mode.bOneTouch) {
        const CGeneralConfig& general = *CGeneralConfig::GetInstance();
        m_pAutoSave->SetValue(general.GetAutoSave());
        m_pAutoSavePath->Enable(general.GetAutoSave());
        m_pAutoSaveBrowse->Enable(general.GetAutoSave());
        m_pAutoSavePath->SetValue(FolderFieldText(general.GetAutoSavePath()));
        // With nothing stored, the default download folder is shown in place of an empty field.
        m_pPublishPath->SetValue(general.GetAutoRecvPath().empty()
                                     ? CSettingsDialog::GetDefaultDownloadPath()
                                     : Wide(NormalizeFolderPath(general.GetAutoRecvPath())));
        m_pClosePpt->SetValue(general.GetClosePPTWhenStop());
        m_pPromptStop->SetValue(general.GetPromptStop());
        m_pAudioIndicate->SetValue(general.GetAudioIndicate());
        // Row 4 is skipped here as everywhere; its controls keep the state Build gave them.
        for (int row : kStoredRows) {
            SelectKey(m_hotKeys[row - 1].pKey, StoredKey(row));
            m_hotKeys[row - 1].pCtrl->SetValue(StoredCtrl(row));
        }
        m_pLiveOnly->SetValue(general.GetLiveOnly());
        m_pDiskSpace->SetValue(
            wxString::Format("%ld", static_cast<long>(general.GetAlertDiskSpace())));
    } else if (mode.bScheduler) {
        // Only the two folder fields are filled in this mode. The other controls keep their
        // defaults from Build, which does no harm because Save does not write them for the
        // scheduler.
        const CScheduleConfig& schedule = *CScheduleConfig::GetInstance();
        m_pAutoSavePath->SetValue(schedule.GetAutoSavePath().empty()
                                      ? CSettingsDialog::GetDefaultScheduleAutoSavePath()
                                      : Wide(NormalizeFolderPath(schedule.GetAutoSavePath())));
        // The scheduler's own publish folder: every save writes it back.
        m_pPublishPath->SetValue(Wide(schedule.GetPublishPath()));
    }
}

void COneTouchPage::Save(const SettingsSaveContext&) {
    const SettingsMode& mode = GetSettingsMode();
    // Two separate tests, not an else: with both flags set, both configurations are written in one
    // call, the general one first.
    if (mode.bOneTouch) {
        CGeneralConfig& general = *CGeneralConfig::GetInstance();
        general.SetAutoSave(m_pAutoSave->GetValue());
        // TakeFolderField also rewrites the field, so the user sees the folder that was stored; an
        // emptied field becomes the program folder.
        general.SetAutoSavePath(TakeFolderField(m_pAutoSavePath));
        general.SetAutoRecvPath(TakeFolderField(m_pPublishPath));
        general.SetClosePPTWhenStop(m_pClosePpt->GetValue());
        // A constant, because the matching check box is hidden and the user cannot change it.
        general.SetPromptPause(false);
        general.SetPromptStop(m_pPromptStop->GetValue());
        general.SetAudioIndicate(m_pAudioIndicate->GetValue());
        // Repeats what the choice handler stored and adds the Ctrl boxes, whose clicks store
        // nothing by themselves.
        for (int row : kStoredRows) Store(m_hotKeys[row - 1]);
        general.SetLiveOnly(m_pLiveOnly->GetValue());
        general.SetAlertDiskSpace(FieldNumber(m_pDiskSpace));
    }
    if (mode.bScheduler) {
        // Only the field's tidying is wanted: the scheduler keeps its autosave folder elsewhere.
        (void)TakeFolderField(m_pAutoSavePath);
        // An empty publish folder stays empty rather than becoming the
        // program folder.
        const std::string publish =
            m_pPublishPath->GetValue().empty() ? std::string() : TakeFolderField(m_pPublishPath);
        CScheduleConfig::GetInstance()->SetPublishPath(publish);
    }
}

bool COneTouchPage::ValidateOneTouchPage() {
    const SettingsMode& mode = GetSettingsMode();
    // Outside one touch mode, or when the program runs for conferences only, the page passes
    // without a test.
    if (!mode.bOneTouch || mode.bConferenceOnly) return true;
    // An empty folder is refused only while autosave is on; with it off, Save fills in the program
    // folder.
    if (m_pAutoSave->GetValue() && m_pAutoSavePath->GetValue().empty()) {
        m_dialog.ShowPage(kPageOneTouch);
        GetMessageBox().ShowMessage(
            Utf8(wxString::Format(_("Please enter %s."), _("Automatically save folder"))),
            Utf8(_("Lumora")));
        m_pAutoSavePath->SetFocus();
        return false;
    }
    // Compares each pair of stored rows once, six pairs for four rows. Both bounds must equal the
    // length of kStoredRows.
    for (size_t i = 0; i < 4; ++i) {
        const HotKeyEntry& first = m_hotKeys[kStoredRows[i] - 1];
        // Rows without a key are skipped, or two of them would conflict as "_0" and "_0". The
        // inner row needs no such test, since "_0" never equals a text that begins with a key.
        if (first.pKey->GetSelection() == wxNOT_FOUND) continue;
        for (size_t j = i + 1; j < 4; ++j) {
            if (Combination(first) == Combination(m_hotKeys[kStoredRows[j] - 1])) {
                m_dialog.ShowPage(kPageOneTouch);
                GetMessageBox().ShowMessage(Utf8(_("Hot keys conflict, please reset")),
                                            Utf8(_("Hot Key")));
                return false;
            }
        }
    }
    // Runs last, after folder and keys have passed. The smallest accepted value is 1; 0 and below
    // are refused with the message.
    if (FieldNumber(m_pDiskSpace) > 0) return true;
    m_dialog.ShowPage(kPageOneTouch);
    GetMessageBox().ShowMessageWithIcon(
        Utf8(
            wxString::Format(_("Show warning when disk space less than must be large than %d"), 0)),
        Utf8(_("Settings")), MessageIcon::kExclamation);
    // Done after the message box has closed, so the focus stays in the field and typing replaces
    // the refused number.
    m_pDiskSpace->SelectAll();
    m_pDiskSpace->SetFocus();
    return false;
}
