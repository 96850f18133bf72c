#pragma once
// The General page, titled with the product name: whether the session starts
// the recorder at log-on (read from the autostart entry, never written), and
// the recording settings that general.ini and schedule.ini share through
// CVelPublicConfig: index interval, colour space, static second video, gain
// limit, text recognition on the second video and the watermark. Saving after
// a watermark was chosen copies the image into the profile's template images.

#include <wx/event.h>

#include <string>

#include "settings_page.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxPanel;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

enum GeneralPageId : int {
    kIdGeneralAutoStart = 10119,
    kIdGeneralCheckNewVersion = 10120,
    kIdGeneralRemoveStaticVideo = 10121,
    kIdGeneralIndexInterval = 10122,
    kIdGeneralUseOcr = 10123,
    kIdGeneralOcrLanguage = 10124,
    kIdGeneralOcrInterval = 10125,
    kIdGeneralColorSpace = 10126,
    kIdGeneralGainLimit = 10132,
    kIdGeneralEnableWatermark = 10133,
    kIdGeneralWatermarkFile = 10134,
    kIdGeneralWatermarkWidth = 10135,
    kIdGeneralWatermarkOpacity = 10136,
    kIdGeneralWatermarkBrowse = 10137,
    kIdGeneralAlignUpperLeft = 10138,
    kIdGeneralAlignUpperRight = 10139,
    kIdGeneralAlignBottomLeft = 10140,
    kIdGeneralAlignBottomRight = 10141,
    kIdGeneralAlignMiddle = 10142,
};

// Scan-interval codes of OcrInterval: 1 is 0.5 seconds, 2 one second, 3 two,
// 4 three. Any other code reads as one second; any other number of seconds
// is stored as 2.
double OcrIntervalFromCode(int code);
int OcrIntervalToCode(double seconds);
// The choice's item for a code: its seconds with "%.1f", every ".0" removed.
std::string OcrIntervalItem(int code);

// Where the watermark chosen at `source` is copied in the profile:
// template/images/watermark.<extension of the file name>, the extension
// empty (a bare "watermark.") when the file name has none.
std::string WatermarkCopyPath(const std::string& profileDir, const std::string& source);

class CGeneralPage : public ISettingsPage {
public:
    explicit CGeneralPage(CSettingsDialog& dialog) : m_dialog(dialog) {}
    ~CGeneralPage() override;

    PageKind GetKind() const override { return kPageGeneral; }
    wxWindow* Build(wxWindow* parent) override;
    void Load() override;
    void Save(const SettingsSaveContext& context) override;
    bool Check() override { return ValidateGeneralPage(); }

    bool ValidateGeneralPage();

private:
    void OnCheckOcrClick(wxCommandEvent& event);
    void OnCheckWatermarkClick(wxCommandEvent& event);
    void OnButtonWatermarkBrowseClick(wxCommandEvent& event);
    void EnableWatermarkControls(bool enable);
    // The copy step of a save after a pick; the text the field and the
    // stored path take.
    wxString CopyWatermark();
    bool Fail(wxWindow* focus, wxTextCtrl* select, const wxString& text);

    CSettingsDialog& m_dialog;
    wxPanel* m_pPanel = nullptr;
    wxCheckBox* m_pAutoStart = nullptr;
    wxCheckBox* m_pCheckNewVersion = nullptr;
    wxCheckBox* m_pRemoveStaticVideo = nullptr;
    wxCheckBox* m_pGainLimit = nullptr;
    wxTextCtrl* m_pIndexInterval = nullptr;
    wxChoice* m_pColorSpace = nullptr;
    wxCheckBox* m_pUseOcr = nullptr;
    wxChoice* m_pOcrLanguage = nullptr;
    wxChoice* m_pOcrInterval = nullptr;
    wxCheckBox* m_pEnableWatermark = nullptr;
    wxTextCtrl* m_pWatermarkFile = nullptr;
    wxButton* m_pWatermarkBrowse = nullptr;
    wxRadioButton* m_pAlign[5] = {};
    wxTextCtrl* m_pWatermarkWidth = nullptr;
    wxTextCtrl* m_pWatermarkOpacity = nullptr;
    wxStaticText* m_pWatermarkLabels[4] = {};
    // Set by a pick with the Browse button, never cleared: every later save of
    // the dialog runs the copy step again.
    bool m_bWatermarkFileChosen = false;
};
