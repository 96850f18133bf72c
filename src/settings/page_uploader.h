#pragma once
// The Batch Upload page: the folder in which the batch uploader saves
// converted files. The value is a shared setting (CVelPublicConfig, /Paths
// AutoUploaderPath, kept in general.ini and schedule.ini); the page takes part
// unless only the conference client's settings are edited.

#include <wx/event.h>

#include "settings_page.h"

class wxPanel;
class wxTextCtrl;

enum UploaderPageId : int {
    kIdUploaderPathBrowse = 10145,
    kIdUploaderPath = 10146,
};

class CUploaderPage : public ISettingsPage {
public:
    CUploaderPage() = default;
    ~CUploaderPage() override;

    PageKind GetKind() const override { return kPageUploader; }
    wxWindow* Build(wxWindow* parent) override;
    void Load() override;
    // Runs inside the dialog's block of shared settings, after they were read again.
    void Save(const SettingsSaveContext& context) override;

private:
    void OnButtonUploaderPathBrowseClick(wxCommandEvent& event);

    wxPanel* m_pPanel = nullptr;
    wxTextCtrl* m_pPath = nullptr;
};
