#include "page_publish.h"

#include <sys/stat.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>

#include "banner_image.h"
#include "config/message_box.h"
#include "config/vel_public_config.h"
#include "folder_paths.h"
#include "platform/core/debug_trace.h"
#include "platform/core/log.h"
#include "publish_template.h"
#include "settings_dialog.h"
#include "v7_common/profile_dir.h"

namespace {

constexpr char kImageFilter[] =
    "Image files (*.jpg;*.gif;*.bmp)|*.jpg;*.gif;*.bmp|PNG files (*.png)|*.png|Flash files (*.swf)|*.swf";

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

bool IsFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool EndsWithSwf(const wxString& path) {
    return path.length() >= 4 && path.Right(4).Lower() == ".swf";
}

// The text after the last dot of the file name, without the dot; empty when
// the name has none.
std::string ExtensionOf(const std::string& path) {
    const std::string dotted = DottedExtensionOf(path);
    return dotted.empty() ? dotted : dotted.substr(1);
}

// A row of a label and a field that share the row's width.
void AddFieldRow(wxWindow* parent, wxSizer* column, const char* label, wxTextCtrl* field,
                 bool shown) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* text = new wxStaticText(parent, wxID_STATIC, wxGetTranslation(label));
    row->Add(text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(field, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(row, 0, wxEXPAND);
    if (!shown) {
        text->Hide();
        field->Hide();
    }
}

wxTextCtrl* NewField(wxWindow* parent, int id, unsigned long maxLength, long style = 0) {
    auto* field =
        new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
    field->SetMaxLength(maxLength);
    return field;
}

}  // namespace

wxWindow* CPublishSettingsPage::Build(wxWindow* parent) {
    const SettingsPageInfo& info = GetPageInfo(kPagePublish);
    auto* panel =
        new wxPanel(parent, info.nPanelId, wxDefaultPosition, wxDefaultSize, info.nPanelStyle);
    auto* page = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(page);

    auto* publish = new wxStaticBoxSizer(wxVERTICAL, panel, _("Publish settings"));
    page->Add(publish, 1, wxEXPAND | wxALL, 5);

    auto* author = new wxStaticBoxSizer(wxVERTICAL, panel, _("Author information"));
    publish->Add(author, 0, wxEXPAND | wxALL, 5);
    m_pAuthor = NewField(panel, kIdPublishAuthor, 50);
    AddFieldRow(panel, author, "Author", m_pAuthor, true);
    m_pMail = NewField(panel, kIdPublishMail, 512);
    AddFieldRow(panel, author, "EMail", m_pMail, true);
    // Published pages take their title from the recording; the stored one is
    // kept empty.
    m_pTitle = NewField(panel, kIdPublishTitle, 50);
    AddFieldRow(panel, author, "Title", m_pTitle, false);
    m_pCopyright = NewField(panel, kIdPublishCopyright, 512);
    AddFieldRow(panel, author, "Copyright", m_pCopyright, true);

    auto* background = new wxStaticBoxSizer(wxVERTICAL, panel, _("Background image"));
    publish->Add(background, 1, wxEXPAND | wxALL, 5);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    background->Add(pathRow, 0, wxEXPAND);
    pathRow->Add(new wxStaticText(panel, wxID_STATIC, _("Image path")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pImagePath = NewField(panel, kIdPublishImagePath, 512, wxTE_READONLY);
    m_pImagePath->SetBackgroundColour(wxColour(220, 220, 220));
    pathRow->Add(m_pImagePath, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* browse = new wxButton(panel, kIdPublishBrowse, _("Browse..."));
    pathRow->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    browse->Bind(wxEVT_BUTTON, &CPublishSettingsPage::OnBrowseClick, this);

    auto* hint = new wxStaticText(
        panel, wxID_STATIC,
        _("Please select file with following format: jpg, gif, bmp, png. The best size "
          "of image is 4320 x 61 pixels"));
    hint->Wrap(400);
    background->Add(hint, 0, wxALL, 5);
    auto* previewLabel = new wxStaticText(panel, wxID_STATIC, _("Preview"));
    previewLabel->Wrap(400);
    background->Add(previewLabel, 0, wxALL, 5);
    const wxSize previewSize(kBannerPreviewWidth, kBannerPreviewHeight);
    m_pPreview =
        new wxStaticBitmap(panel, kIdPublishPreview, wxNullBitmap, wxDefaultPosition, previewSize);
    m_pPreview->SetMinSize(previewSize);
    background->Add(m_pPreview, 0, wxALL, 5);
    return panel;
}

void CPublishSettingsPage::OnBrowseClick(wxCommandEvent&) {
    FileChooserRequest request;
    request.strPrompt = "Choose an image file";
    request.strWildcard = kImageFilter;
    const std::string chosen = GetMessageBox().ChooseFile(request);
    if (chosen.empty()) return;
    m_bBannerImageChanged = true;
    const wxString path = Wide(chosen);
    m_pImagePath->SetValue(path);
    ShowBannerPreview(path);
}

void CPublishSettingsPage::ShowBannerPreview(const wxString& path) {
    if (EndsWithSwf(path)) {
        m_pPreview->Hide();
        return;
    }
    m_pPreview->Show();
    // A file that is no image of ours, or one too large to decode, leaves the
    // preview empty rather than showing an earlier picture. The cap is the
    // copy's: a file the save would not copy is not shown either.
    wxBitmap picture;
    const std::optional<std::string> bytes = ReadFileCapped(Utf8(path), kMaxBannerImageBytes);
    if (bytes && IsBannerDecodable(*bytes)) {
        wxLogNull quiet;  // the decoders' complaints are not the user's business
        wxMemoryInputStream input(bytes->data(), bytes->size());
        wxImage image;
        if (image.LoadFile(input, wxBITMAP_TYPE_ANY) && image.IsOk()) {
            image.Rescale(kBannerPreviewWidth, kBannerPreviewHeight, wxIMAGE_QUALITY_HIGH);
            picture = wxBitmap(image);
        }
    }
    m_pPreview->SetBitmap(picture);
    m_pPreview->Refresh();
    if (m_pPreview->GetParent()) m_pPreview->GetParent()->Layout();
}

void CPublishSettingsPage::Load() {
    const CVelPublicConfig& shared = *CVelPublicConfig::GetInstance();
    m_pAuthor->SetValue(Wide(shared.GetAuthor()));
    m_pMail->SetValue(Wide(shared.GetMail()));
    m_pTitle->SetValue(Wide(shared.GetTitle()));
    m_pCopyright->SetValue(Wide(shared.GetCopyright()));

    m_strStoredBanner = shared.GetBannerImagePath();
    m_strStoredScheduleBanner = shared.GetScheduleBannerImagePath();
    const bool scheduler = GetSettingsMode().bScheduler;
    std::string path = NormalizeFolderPath(scheduler ? shared.GetScheduleBannerImagePath()
                                                     : shared.GetBannerImagePath());
    if (!IsFile(path)) {
        const std::string fallback = Utf8(CSettingsDialog::GetDefaultBannerImagePath());
        if (IsFile(fallback)) path = NormalizeFolderPath(fallback);
    }
    if (IsFile(path)) ShowBannerPreview(Wide(path));
    m_pImagePath->SetValue(Wide(path));
}

bool CPublishSettingsPage::CopyBanner(const std::string& imagePath, const std::string& destination,
                                      v7::platform::FilePrivacy privacy) const {
    if (NormalizeFolderPath(imagePath) == NormalizeFolderPath(destination))
        return IsFile(destination);
    return IsFile(imagePath) && CopyFileReplacing(imagePath, destination, privacy);
}

void CPublishSettingsPage::ReportCopyFailure(const std::string& imagePath) {
    v7::platform::DebugTrace("The background image " + imagePath + " could not be copied.");
    GetMessageBox().ShowMessageWithIcon("The image could not be copied.", "Settings",
                                        MessageIcon::kError);
}

void CPublishSettingsPage::Save(const SettingsSaveContext& context) {
    const std::string imagePath = Utf8(m_pImagePath->GetValue());
    const std::string fileName = "toptemp." + ExtensionOf(imagePath);

    CVelPublicConfig& shared = *CVelPublicConfig::GetInstance();
    shared.SetAuthor(Utf8(m_pAuthor->GetValue()));
    shared.SetMail(Utf8(m_pMail->GetValue()));
    shared.SetTitle(std::string());
    shared.SetCopyright(Utf8(m_pCopyright->GetValue()));

    if (!context.bHeadless && !m_bBannerImageChanged) return;
    // Nothing to copy: the stored image (or its absence) stays as it is.
    if (!IsFile(imagePath)) return;
    const bool scheduler = GetSettingsMode().bScheduler;
    bool failed = false;

    if (!scheduler || context.bHeadless) {
        const std::string destination = GetPellinord7ProfileDir() + "/template/images/" + fileName;
        // The profile's files are the user's alone.
        if (CopyBanner(imagePath, destination, v7::platform::FilePrivacy::kOwnerOnly)) {
            const std::string stored = NormalizeFolderPath(destination);
            if (!scheduler) m_pImagePath->SetValue(Wide(stored));
            shared.SetBannerImagePath(stored);
            m_strStoredBanner = stored;
            if (!GeneratePublishTemplate(stored, CurrentPublishTemplatePlaces()))
                V7_LOG_WARN("settings", "the publish template for %s was not all written",
                            stored.c_str());
        } else {
            shared.SetBannerImagePath(m_strStoredBanner);
            failed = true;
        }
    }
    if (scheduler) {
        const std::string folder = NormalizeFolderPath("./schedule/images");
        // A folder that cannot be made fails the copy below, which says so.
        (void)MakeFolders(folder);
        const std::string destination = folder + "/" + fileName;
        if (CopyBanner(imagePath, destination, v7::platform::FilePrivacy::kKeepMode)) {
            const std::string stored = NormalizeFolderPath(destination);
            m_pImagePath->SetValue(Wide(stored));
            shared.SetScheduleBannerImagePath(stored);
            m_strStoredScheduleBanner = stored;
        } else {
            shared.SetScheduleBannerImagePath(m_strStoredScheduleBanner);
            failed = true;
        }
    }
    // Nobody is there to read a box in the headless run.
    if (failed && !context.bHeadless) ReportCopyFailure(imagePath);
}
