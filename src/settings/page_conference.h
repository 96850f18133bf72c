#pragma once
// The Conference page: the conference client's recordings folder, the
// transports it may connect by, its behaviour options, the parameters of
// conference recordings and the video acceleration options. Its values live
// in general.ini (CGeneralConfig) and conf_record.ini (CConfRecordConfig); the
// page takes part in the dialog only when the conference product is on.

#include <wx/event.h>

#include "settings_page.h"

class wxCheckBox;
class wxChoice;
class wxPanel;
class wxTextCtrl;

enum ConferencePageId : int {
    kIdConfUseUdp = 10033,
    kIdConfUseTcp = 10034,
    kIdConfUseHttp = 10035,
    kIdConfSaveLastConnection = 10036,
    kIdConfShowAvWizard = 10037,
    kIdConfSyncLayout = 10038,
    kIdConfRememberLastView = 10039,
    kIdConfOutlook = 10040,
    kIdConfRecordingMode = 10041,
    kIdConfBitRate = 10042,
    kIdConfVideoWidth = 10043,
    kIdConfVideoHeight = 10044,
    kIdConfFrameRate = 10045,
    kIdConfKeyFrame = 10046,
    kIdConfPath = 10047,
    kIdConfPathBrowse = 10048,
    kIdConfHardwareEncode = 10049,
    kIdConfHardwareDecode = 10050,
    kIdConfKeepRatio = 10051,
};

class CConferencePage : public ISettingsPage {
public:
    explicit CConferencePage(CSettingsDialog& dialog) : m_dialog(dialog) {}
    ~CConferencePage() override;

    PageKind GetKind() const override { return kPageConference; }
    wxWindow* Build(wxWindow* parent) override;
    void Load() override;
    void Save(const SettingsSaveContext& context) override;
    bool Check() override { return ValidateConferencePage(); }
    // The width is shown from the start: one focus-lost event of the height field.
    void AfterFirstLoad() override;

    // True when the page may be saved; a failure shows the page, tells why and
    // puts the focus into the field.
    bool ValidateConferencePage();

private:
    void OnCheckProtocolClick(wxCommandEvent& event);
    void OnButtonConfPathBrowseClick(wxCommandEvent& event);
    void OnVideoHeightKillFocus(wxFocusEvent& event);

    CSettingsDialog& m_dialog;
    wxPanel* m_pPanel = nullptr;
    wxCheckBox* m_pUdp = nullptr;
    wxCheckBox* m_pTcp = nullptr;
    wxCheckBox* m_pHttp = nullptr;
    wxCheckBox* m_pSaveLastConnection = nullptr;
    wxCheckBox* m_pShowAvWizard = nullptr;
    wxCheckBox* m_pSyncLayout = nullptr;
    wxCheckBox* m_pRememberLastView = nullptr;
    wxCheckBox* m_pOutlook = nullptr;
    wxChoice* m_pRecordingMode = nullptr;
    wxTextCtrl* m_pBitRate = nullptr;
    wxTextCtrl* m_pVideoWidth = nullptr;
    wxTextCtrl* m_pVideoHeight = nullptr;
    wxTextCtrl* m_pFrameRate = nullptr;
    wxTextCtrl* m_pKeyFrame = nullptr;
    wxTextCtrl* m_pPath = nullptr;
    wxCheckBox* m_pHardwareEncode = nullptr;
    wxCheckBox* m_pHardwareDecode = nullptr;
    wxCheckBox* m_pKeepRatio = nullptr;
    // The mode as loaded: the choice is hidden, so a stored mode it cannot
    // show (neither full screen nor slide) is written back unchanged.
    int m_nLoadedRecordingMode = 0;
};
