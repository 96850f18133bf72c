/*
 * Keeps one folder setting in step with one text field. Build makes the row and stores its field
 * in m_pPath, which Load fills from the shared configuration and Save writes back. Browsing
 * changes the field alone, so a chosen folder reaches the setting only through Save. Build has to
 * run first, because Load and Save use the pointers without a check.
 */
#include "page_uploader.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "config/vel_public_config.h"
#include "page_fields.h"

// The panel belongs to its parent window and can outlive this object, so the handler bound to
// `this` has to go first. A page that was never built has nothing to unbind.
CUploaderPage::~CUploaderPage() {
    if (m_pPanel) {
        m_pPanel->Unbind(wxEVT_BUTTON, &CUploaderPage::OnButtonUploaderPathBrowseClick, this,
                         kIdUploaderPathBrowse);
    }
}

wxWindow* CUploaderPage::Build(wxWindow* parent) {
    const SettingsPageInfo& info = GetPageInfo(kPageUploader);
    auto* panel =
        new wxPanel(parent, info.nPanelId, wxDefaultPosition, wxDefaultSize, info.nPanelStyle);
    m_pPanel = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);

    auto* settings = new wxStaticBoxSizer(wxVERTICAL, panel, _("Uploader settings"));
    top->Add(settings, 1, wxEXPAND | wxALL, 5);
    auto* paths = new wxStaticBoxSizer(wxVERTICAL, panel, _("Path settings"));
    settings->Add(paths, 0, wxEXPAND | wxALL, 5);
    paths->Add(new wxStaticText(panel, wxID_STATIC, _("Save converted files in this folder")), 0,
               wxALIGN_LEFT | wxLEFT | wxRIGHT | wxTOP, 5);
    m_pPath = AddFolderRow(panel, paths, kIdUploaderPath, kIdUploaderPathBrowse);

    panel->Bind(wxEVT_BUTTON, &CUploaderPage::OnButtonUploaderPathBrowseClick, this,
                kIdUploaderPathBrowse);
    return panel;
}

void CUploaderPage::Load() {
    // With conference settings alone, the field is neither filled here nor stored by Save.
    if (GetSettingsMode().bConferenceOnly) return;
    m_pPanel->FindWindow(kIdUploaderPathBrowse)->Enable(true);
    m_pPath->Enable(true);
    m_pPath->SetValue(FolderFieldText(CVelPublicConfig::GetInstance()->GetAutoUploaderPath()));
}

void CUploaderPage::Save(const SettingsSaveContext&) {
    if (GetSettingsMode().bConferenceOnly) return;
    CVelPublicConfig::GetInstance()->SetAutoUploaderPath(TakeFolderField(m_pPath));
}

void CUploaderPage::OnButtonUploaderPathBrowseClick(wxCommandEvent&) { ChooseFolderInto(m_pPath); }
