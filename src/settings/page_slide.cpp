#include "page_slide.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "config/general_config.h"
#include "page_fields.h"
#include "settings_dialog.h"
#include "video_size.h"

CSlidePage::~CSlidePage() {
    if (m_pPanel) {
        m_pPanel->Unbind(wxEVT_CHECKBOX, &CSlidePage::OnCheckSlideAutoSaveClick, this,
                         kIdSlideAutoSave);
        m_pPanel->Unbind(wxEVT_BUTTON, &CSlidePage::OnButtonSlidePathBrowseClick, this,
                         kIdSlidePathBrowse);
        m_pVideoHeight->Unbind(wxEVT_KILL_FOCUS, &CSlidePage::OnSlideVideoHeightKillFocus, this);
    }
}

wxWindow* CSlidePage::Build(wxWindow* parent) {
    const SettingsPageInfo& info = GetPageInfo(kPageSlide);
    auto* panel =
        new wxPanel(parent, info.nPanelId, wxDefaultPosition, wxDefaultSize, info.nPanelStyle);
    m_pPanel = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);

    auto* settings = new wxStaticBoxSizer(wxVERTICAL, panel, _("Slide settings"));
    top->Add(settings, 1, wxEXPAND | wxALL, 5);
    auto* paths = new wxStaticBoxSizer(wxVERTICAL, panel, _("Path settings"));
    settings->Add(paths, 0, wxEXPAND | wxALL, 5);
    m_pAutoSave = AddCheckBox(panel, paths, kIdSlideAutoSave,
                              "Automatically save converted zyph in this folder", true);
    m_pPath = AddFolderRow(panel, paths, kIdSlidePath, kIdSlidePathBrowse);

    m_pShowAvSetting =
        AddCheckBox(panel, settings, kIdSlideShowAvSetting,
                    "Show audio/video settings during startup for slide recording", false);
    m_pCompressImage = AddCheckBox(panel, settings, kIdSlideCompressImage,
                                   "Resize large images and compress file size", false);
    m_pScaleImage = AddCheckBox(panel, settings, kIdSlideScaleImage, "Fit to screen", false);
    m_pShowSnapshotHelp =
        AddCheckBox(panel, settings, kIdSlideShowSnapshotHelp, "Show snapshot help", false);

    auto* video = new wxStaticBoxSizer(wxVERTICAL, panel, _("Slide Video"));
    settings->Add(video, 0, wxEXPAND | wxALL, 5);
    wxBoxSizer* bitRateRow = AddFieldRow(panel, video, "Video Bit Rate");
    m_pBitRate = AddNumberField(panel, bitRateRow, kIdSlideBitRate, 60);
    AddUnitText(panel, bitRateRow, _("Kbps"));
    wxBoxSizer* sizeRow = AddFieldRow(panel, video, "Video Size");
    m_pVideoWidth = AddNumberField(panel, sizeRow, kIdSlideVideoWidth, 50);
    m_pVideoWidth->Enable(false);
    AddUnitText(panel, sizeRow, "x");
    m_pVideoHeight = AddNumberField(panel, sizeRow, kIdSlideVideoHeight, 50);
    wxBoxSizer* frameRow = AddFieldRow(panel, video, "Frame Rate");
    m_pFrameRate = AddNumberField(panel, frameRow, kIdSlideFrameRate, 50);
    AddUnitText(panel, frameRow, _("fps"));

    panel->Bind(wxEVT_CHECKBOX, &CSlidePage::OnCheckSlideAutoSaveClick, this, kIdSlideAutoSave);
    panel->Bind(wxEVT_BUTTON, &CSlidePage::OnButtonSlidePathBrowseClick, this, kIdSlidePathBrowse);
    m_pVideoHeight->Bind(wxEVT_KILL_FOCUS, &CSlidePage::OnSlideVideoHeightKillFocus, this);
    return panel;
}

void CSlidePage::EnableFolder(bool enable) {
    m_pPanel->FindWindow(kIdSlidePathBrowse)->Enable(enable);
    m_pPath->Enable(enable);
}

void CSlidePage::Load() {
    if (!GetSettingsMode().bSlide) return;
    const CGeneralConfig& general = *CGeneralConfig::GetInstance();
    m_pAutoSave->SetValue(general.GetSlideAutoSave());
    EnableFolder(general.GetSlideAutoSave());
    m_pPath->SetValue(FolderFieldText(general.GetAutoSlidePath()));
    m_pShowAvSetting->SetValue(general.GetShowAVSetting());
    m_pCompressImage->SetValue(general.GetCompressImage());
    m_pScaleImage->SetValue(general.GetScaleImage());
    m_pShowSnapshotHelp->SetValue(general.GetShowSnapshotHelp());
    ShowFieldNumber(m_pBitRate, general.GetVideoBitRate());
    ShowFieldNumber(m_pVideoHeight, general.GetVideoHeight());
    ShowFieldNumber(m_pFrameRate, general.GetVideoFrameRate());
}

void CSlidePage::Save(const SettingsSaveContext&) {
    if (!GetSettingsMode().bSlide) return;
    CGeneralConfig& general = *CGeneralConfig::GetInstance();
    // The setters answer false only while the file is closed, which this mode
    // meant: nothing of it is written then.
    (void)general.SetSlideAutoSave(m_pAutoSave->GetValue());
    // The folder is kept also while saving by itself is off.
    (void)general.SetAutoSlidePath(TakeFolderField(m_pPath));
    (void)general.SetShowAVSetting(m_pShowAvSetting->GetValue());
    (void)general.SetCompressImage(m_pCompressImage->GetValue());
    (void)general.SetScaleImage(m_pScaleImage->GetValue());
    (void)general.SetShowSnapshotHelp(m_pShowSnapshotHelp->GetValue());
    (void)general.SetVideoFrameRate(FieldNumber(m_pFrameRate));
    (void)general.SetVideoBitRate(FieldNumber(m_pBitRate));
    (void)general.SetVideoHeight(FieldNumber(m_pVideoHeight));
}

bool CSlidePage::ValidateSlidePage() {
    if (!GetSettingsMode().bSlide) return true;
    CFieldCheck check(m_dialog, kPageSlide);
    return check.Range(m_pBitRate, "Video Bit Rate", 20, 20480,
                       "Video bit rate should be between 20 and 20480") &&
           check.VideoHeight(m_pVideoHeight, "Video Size") &&
           check.Range(m_pFrameRate, "Frame Rate", 1, 30,
                       "Video frame rate should be between 1 and 30");
}

void CSlidePage::AfterFirstLoad() {
    wxFocusEvent lost(wxEVT_KILL_FOCUS, kIdSlideVideoHeight);
    lost.SetEventObject(m_pVideoHeight);
    m_pVideoHeight->GetEventHandler()->ProcessEvent(lost);
}

void CSlidePage::OnCheckSlideAutoSaveClick(wxCommandEvent&) {
    EnableFolder(m_pAutoSave->GetValue());
}

void CSlidePage::OnButtonSlidePathBrowseClick(wxCommandEvent&) { ChooseFolderInto(m_pPath); }

void CSlidePage::OnSlideVideoHeightKillFocus(wxFocusEvent& event) {
    event.Skip();
    if (event.GetId() != kIdSlideVideoHeight) return;
    // Slide recordings are always 4:3, whatever the screen.
    ShowVideoWidth(m_pVideoHeight, m_pVideoWidth, kClassicHeightToWidth);
}
