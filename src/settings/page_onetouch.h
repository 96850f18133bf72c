#pragma once
// The One Touch page: the folder one-touch recordings are saved in, the
// recorder's prompts and options, the hot keys of its main commands and the
// free-disk-space warning, all kept in general.ini (CGeneralConfig). With the
// scheduler its folder fields also feed schedule.ini (CScheduleConfig).
// A hot key chosen in a row is tested against the other rows at once and,
// when free, stored in the configuration object at once.

#include <wx/event.h>

#include <string>

#include "settings_page.h"

class wxCheckBox;
class wxChoice;
class wxPanel;
class wxTextCtrl;

enum OneTouchPageId : int {
    kIdOneTouchAutoSave = 10053,
    kIdOneTouchAutoSavePath = 10054,
    kIdOneTouchAutoSaveBrowse = 10055,
    kIdOneTouchPublishPath = 10056,
    kIdOneTouchPublishBrowse = 10057,
    kIdOneTouchClosePpt = 10058,
    kIdOneTouchPromptPause = 10059,
    kIdOneTouchPromptStop = 10060,
    kIdOneTouchAudioIndicate = 10061,
    // Each hot-key row: Ctrl, Shift, Alt and the key choice, rows 1 to 5.
    kIdOneTouchHotKeyFirst = 10062,
    kIdOneTouchHotKeyLast = 10081,
    kIdOneTouchDiskSpace = 10082,
    kIdOneTouchLiveOnly = 10130,
};

// The ids of a hot-key row (1 to 5).
inline constexpr int HotKeyCtrlId(int row) { return kIdOneTouchHotKeyFirst + (row - 1) * 4; }
inline constexpr int HotKeyChoiceId(int row) { return HotKeyCtrlId(row) + 3; }

// A row's combination as the conflict tests compare it: "<key>_<0|1>".
std::string HotKeyCombination(const std::string& key, bool ctrl);

class COneTouchPage : public ISettingsPage {
public:
    explicit COneTouchPage(CSettingsDialog& dialog) : m_dialog(dialog) {}
    ~COneTouchPage() override;

    PageKind GetKind() const override { return kPageOneTouch; }
    wxWindow* Build(wxWindow* parent) override;
    void Load() override;
    void Save(const SettingsSaveContext& context) override;
    bool Check() override { return ValidateOneTouchPage(); }

    bool ValidateOneTouchPage();

private:
    // One row of hot keys; Shift and Alt are kept hidden.
    struct HotKeyEntry {
        int nRow = 0;  // 1 to 5; row 4 is hidden and never stored
        wxCheckBox* pCtrl = nullptr;
        wxCheckBox* pShift = nullptr;
        wxCheckBox* pAlt = nullptr;
        wxChoice* pKey = nullptr;
    };

    void OnCheckAutoSaveClick(wxCommandEvent& event);
    void OnButtonAutoSaveBrowseClick(wxCommandEvent& event);
    void OnButtonPublishPathBrowseClick(wxCommandEvent& event);
    void OnChoiceHotKeySelected(wxCommandEvent& event);

    std::string Combination(const HotKeyEntry& entry) const;
    // The row's key and Ctrl flag as the configuration object holds them.
    static std::string StoredKey(int row);
    static bool StoredCtrl(int row);
    static void Store(const HotKeyEntry& entry);
    static void SelectKey(wxChoice* choice, const std::string& key);

    CSettingsDialog& m_dialog;
    wxPanel* m_pPanel = nullptr;
    wxCheckBox* m_pAutoSave = nullptr;
    wxTextCtrl* m_pAutoSavePath = nullptr;
    wxWindow* m_pAutoSaveBrowse = nullptr;
    wxTextCtrl* m_pPublishPath = nullptr;
    wxCheckBox* m_pClosePpt = nullptr;
    wxCheckBox* m_pPromptPause = nullptr;
    wxCheckBox* m_pPromptStop = nullptr;
    wxCheckBox* m_pAudioIndicate = nullptr;
    wxCheckBox* m_pLiveOnly = nullptr;
    HotKeyEntry m_hotKeys[5];
    wxTextCtrl* m_pDiskSpace = nullptr;
};
