#pragma once
// The Slide Recording page: whether and where converted recordings are saved
// by themselves, four options of the slide recorder, and the video of a slide
// recording (bit rate, height with the 4:3 width that follows, frame rate).
// Its values live in general.ini (CGeneralConfig, /Slide and /Paths); the page
// is loaded and saved only when slide recording is on.

#include <wx/event.h>

#include "settings_page.h"

class wxCheckBox;
class wxPanel;
class wxTextCtrl;

enum SlidePageId : int {
    kIdSlideAutoSave = 10099,
    kIdSlideShowAvSetting = 10100,
    kIdSlideCompressImage = 10101,
    kIdSlideScaleImage = 10102,
    kIdSlideShowSnapshotHelp = 10103,
    kIdSlidePath = 10104,
    kIdSlidePathBrowse = 10105,
    kIdSlideBitRate = 10106,
    kIdSlideVideoWidth = 10107,
    kIdSlideVideoHeight = 10108,
    kIdSlideFrameRate = 10109,
};

class CSlidePage : public ISettingsPage {
public:
    explicit CSlidePage(CSettingsDialog& dialog) : m_dialog(dialog) {}
    ~CSlidePage() override;

    PageKind GetKind() const override { return kPageSlide; }
    wxWindow* Build(wxWindow* parent) override;
    void Load() override;
    void Save(const SettingsSaveContext& context) override;
    bool Check() override { return ValidateSlidePage(); }
    // The width is shown from the start: one focus-lost event of the height field.
    void AfterFirstLoad() override;

    bool ValidateSlidePage();

private:
    void OnCheckSlideAutoSaveClick(wxCommandEvent& event);
    void OnButtonSlidePathBrowseClick(wxCommandEvent& event);
    void OnSlideVideoHeightKillFocus(wxFocusEvent& event);
    void EnableFolder(bool enable);

    CSettingsDialog& m_dialog;
    wxPanel* m_pPanel = nullptr;
    wxCheckBox* m_pAutoSave = nullptr;
    wxTextCtrl* m_pPath = nullptr;
    wxCheckBox* m_pShowAvSetting = nullptr;
    wxCheckBox* m_pCompressImage = nullptr;
    wxCheckBox* m_pScaleImage = nullptr;
    wxCheckBox* m_pShowSnapshotHelp = nullptr;
    wxTextCtrl* m_pBitRate = nullptr;
    wxTextCtrl* m_pVideoWidth = nullptr;
    wxTextCtrl* m_pVideoHeight = nullptr;
    wxTextCtrl* m_pFrameRate = nullptr;
};
