#pragma once
// The Publish page: what published recordings carry about their author
// (author, e-mail, copyright; a title field that is kept hidden) and the
// background image at the top of a published page, with its preview. Saving
// after a new image was chosen (and in the headless run) copies the image to
// its fixed place, stores that copy and, for the one-touch product, rebuilds
// the publish template.

#include <wx/string.h>

#include <string>

#include "platform/files/atomic_file.h"
#include "settings_page.h"

class wxButton;
class wxCommandEvent;
class wxStaticBitmap;
class wxTextCtrl;

enum PublishPageId : int {
    kIdPublishAuthor = 10111,
    kIdPublishMail = 10112,
    kIdPublishTitle = 10113,
    kIdPublishCopyright = 10114,
    kIdPublishImagePath = 10115,
    kIdPublishBrowse = 10116,
    kIdPublishPreview = 10117,
};

// The preview's fixed size; the image is scaled to it, its ratio not kept.
inline constexpr int kBannerPreviewWidth = 400;
inline constexpr int kBannerPreviewHeight = 55;

class CPublishSettingsPage : public ISettingsPage {
public:
    CPublishSettingsPage() = default;

    PageKind GetKind() const override { return kPagePublish; }
    wxWindow* Build(wxWindow* parent) override;
    void Load() override;
    void Save(const SettingsSaveContext& context) override;

    // The image chooser of the Browse button.
    void OnBrowseClick(wxCommandEvent& event);
    // Shows the image at `path` in the preview (hidden for Flash files).
    void ShowBannerPreview(const wxString& path);

    bool IsBannerImageChanged() const { return m_bBannerImageChanged; }

private:
    // Copies the image to `destination` unless the field already names it;
    // false when a copy was needed and failed.
    bool CopyBanner(const std::string& imagePath, const std::string& destination,
                    v7::platform::FilePrivacy privacy) const;
    // The box that says the image could not be copied.
    static void ReportCopyFailure(const std::string& imagePath);

    wxTextCtrl* m_pAuthor = nullptr;
    wxTextCtrl* m_pMail = nullptr;
    wxTextCtrl* m_pTitle = nullptr;
    wxTextCtrl* m_pCopyright = nullptr;
    wxTextCtrl* m_pImagePath = nullptr;
    wxStaticBitmap* m_pPreview = nullptr;
    // Set by a pick with the Browse button, never cleared: every later save of
    // the dialog runs the image step again.
    bool m_bBannerImageChanged = false;
    // The image paths as this dialog last loaded or stored them. A failed copy
    // stores them again: the files are rewritten by other configuration
    // objects before the shared settings are read back, so what the shared
    // object holds at that point need not be what this dialog stored.
    std::string m_strStoredBanner;
    std::string m_strStoredScheduleBanner;
};
