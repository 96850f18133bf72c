/*
 * Builds the General page's controls, fills them from the shared settings object, checks them and
 * writes them back. Build has to run first, because Load, the check and Save all use the control
 * pointers it sets. The event handlers only grey dependent controls or put a picked image path
 * into its field; the settings object changes in Save. Small converters translate between stored
 * codes and the texts the choices show. Picking a watermark sets a flag, and that flag makes Save
 * copy the image into the profile and store the path that results.
 */
#include "page_general.h"

#include <sys/stat.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdlib>

#include "config/language_ids.h"
#include "config/message_box.h"
#include "config/vel_public_config.h"
#include "folder_paths.h"
#include "page_fields.h"
#include "platform/desktop/autostart_registration.h"
#include "platform/core/debug_trace.h"
#include "publish_template.h"
#include "settings_dialog.h"
#include "v7_common/profile_dir.h"
#include "video_size.h"

namespace {

// Save stores the chosen item's text, not its position, so a change of order here does not alter
// the meaning of a stored setting.
constexpr const char* kColorSpaces[] = {"YUY2", "UYVY", "RGB24", "MJPG"};
constexpr const char* kOcrLanguages[] = {"Simplified Chinese", "English"};
// These texts must equal what OcrIntervalItem produces, because Load finds the stored interval by
// matching the item text, and Save parses the selected text back into seconds.
constexpr const char* kOcrIntervals[] = {"0.5", "1", "2", "3"};
constexpr char kImageFilter[] = "Image files|*.jpg;*.jpeg;*.jpe;*.gif;*.bmp;*.png";
// Must match the size of m_pAlign and the number of labels in Build; the loops over the radio
// buttons run to this bound.
constexpr int kAlignCount = 5;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

// False for an empty path, a missing file and a folder. stat follows symbolic links, so a link to
// a regular file counts as a file.
bool IsFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

wxString Lower(const wxString& text) { return text.Lower(); }

// The toolkit's text fields need more room than 30 pixels for three digits.
wxTextCtrl* AddSmallField(wxWindow* parent, wxSizer* sizer, int id, long style = 0,
                          int width = 30) {
    auto* field =
        new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), style);
    sizer->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return field;
}

wxStaticText* AddText(wxWindow* parent, wxSizer* sizer, const wxString& text) {
    auto* label = new wxStaticText(parent, wxID_STATIC, text);
    sizer->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return label;
}

}  // namespace

double OcrIntervalFromCode(int code) {
    // An unknown code such as 0 or 9 gives the same second as code 2, so the caller gets a usable
    // interval in every case.
    switch (code) {
        case 1:
            return 0.5;
        case 2:
            return 1;
        case 3:
            return 2;
        case 4:
            return 3;
        default:
            return 1;
    }
}

int OcrIntervalToCode(double seconds) {
    // Exact comparison works here because 0.5, 1, 2 and 3 have exact binary forms. Anything else,
    // including the 0 that atof gives for an empty text, ends as code 2.
    if (seconds == 0.5) return 1;
    if (seconds == 1) return 2;
    if (seconds == 2) return 3;
    if (seconds == 3) return 4;
    return 2;
}

std::string OcrIntervalItem(int code) {
    // Code 3 formats as "2.0" and becomes "2"; code 1 formats as "0.5", which holds no ".0" and
    // stays whole.
    std::string text = Utf8(wxString::Format("%.1f", OcrIntervalFromCode(code)));
    for (size_t at = text.find(".0"); at != std::string::npos; at = text.find(".0"))
        text.erase(at, 2);
    return text;
}

std::string WatermarkCopyPath(const std::string& profileDir, const std::string& source) {
    // The literal below already ends in a dot, so the extension's own dot is cut: ".png" gives
    // "watermark.png". The empty case is kept apart because substr(1) on an empty string throws.
    const std::string dotted = DottedExtensionOf(source);
    return profileDir + "/template/images/watermark." +
           (dotted.empty() ? dotted : dotted.substr(1));
}

CGeneralPage::~CGeneralPage() {
    // The panel outlives the page by a moment while the dialog goes.
    if (m_pPanel) {
        // Each Unbind has to repeat the event type, method, object and id used in Build, or it
        // finds nothing to remove and a late event would call into a destroyed page. The pointer
        // is null when Build never ran.
        m_pPanel->Unbind(wxEVT_CHECKBOX, &CGeneralPage::OnCheckOcrClick, this, kIdGeneralUseOcr);
        m_pPanel->Unbind(wxEVT_CHECKBOX, &CGeneralPage::OnCheckWatermarkClick, this,
                         kIdGeneralEnableWatermark);
        m_pPanel->Unbind(wxEVT_BUTTON, &CGeneralPage::OnButtonWatermarkBrowseClick, this,
                         kIdGeneralWatermarkBrowse);
    }
}

// The panel owns the controls and, through SetSizer, the sizers; the page only keeps plain
// pointers to them and deletes none.
wxWindow* CGeneralPage::Build(wxWindow* parent) {
    const SettingsPageInfo& info = GetPageInfo(kPageGeneral);
    auto* panel =
        new wxPanel(parent, info.nPanelId, wxDefaultPosition, wxDefaultSize, info.nPanelStyle);
    m_pPanel = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);

    auto* settings = new wxStaticBoxSizer(wxVERTICAL, panel, _("Pellinord settings"));
    top->Add(settings, 1, wxEXPAND | wxALL, 5);
    // Read from the autostart entry and kept for the recorder; not shown.
    m_pAutoStart = AddCheckBox(panel, settings, kIdGeneralAutoStart, "Start with bootup", true);
    m_pAutoStart->Hide();
    m_pCheckNewVersion = AddCheckBox(panel, settings, kIdGeneralCheckNewVersion,
                                     "Check new version on startup", true);
    // Hidden too, yet Load and Save still carry its value, so the stored setting survives a save.
    m_pCheckNewVersion->Hide();
    m_pRemoveStaticVideo = AddCheckBox(panel, settings, kIdGeneralRemoveStaticVideo,
                                       "Remove secondary video if it is static", false);
    m_pGainLimit = AddCheckBox(panel, settings, kIdGeneralGainLimit, "Limit Gain", true);

    auto* indexRow = new wxBoxSizer(wxHORIZONTAL);
    settings->Add(indexRow, 0, wxALIGN_LEFT);
    AddText(panel, indexRow, _("Video index interval"));
    m_pIndexInterval = AddSmallField(panel, indexRow, kIdGeneralIndexInterval, wxTE_RIGHT);
    m_pIndexInterval->SetValue(_("5"));
    AddText(panel, indexRow, _("Minutes"));

    auto* colorRow = new wxBoxSizer(wxHORIZONTAL);
    settings->Add(colorRow, 0, wxALIGN_LEFT);
    AddText(panel, colorRow, _("Color Space"));
    m_pColorSpace = new wxChoice(panel, kIdGeneralColorSpace, wxDefaultPosition, wxSize(120, -1));
    // "Auto" has to stay at index 0: Save stores an empty string for it, and Load starts its
    // search at index 1.
    m_pColorSpace->Append(_("Auto"));
    for (const char* item : kColorSpaces) m_pColorSpace->Append(item);
    m_pColorSpace->SetSelection(0);
    colorRow->Add(m_pColorSpace, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* ocr = new wxStaticBoxSizer(wxVERTICAL, panel, _("OCR settings"));
    settings->Add(ocr, 0, wxEXPAND | wxALL, 5);
    m_pUseOcr = AddCheckBox(panel, ocr, kIdGeneralUseOcr, "Enable OCR on secondary video", false);
    auto* languageRow = new wxBoxSizer(wxHORIZONTAL);
    ocr->Add(languageRow, 0, wxALIGN_LEFT);
    AddText(panel, languageRow, _("OCR Language"));
    m_pOcrLanguage = new wxChoice(panel, kIdGeneralOcrLanguage, wxDefaultPosition, wxSize(120, -1));
    for (const char* item : kOcrLanguages) m_pOcrLanguage->Append(wxGetTranslation(item));
    // Gives the choice a selection from the start, which stays when Load finds no item for the
    // stored language.
    m_pOcrLanguage->SetStringSelection(_("English"));
    languageRow->Add(m_pOcrLanguage, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* scanRow = new wxBoxSizer(wxHORIZONTAL);
    ocr->Add(scanRow, 0, wxALIGN_LEFT);
    AddText(panel, scanRow, _("Scan Interval for automatic indexing"));
    m_pOcrInterval = new wxChoice(panel, kIdGeneralOcrInterval, wxDefaultPosition, wxSize(50, -1));
    for (const char* item : kOcrIntervals) m_pOcrInterval->Append(item);
    scanRow->Add(m_pOcrInterval, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    AddText(panel, scanRow, _("seconds"));

    auto* watermark = new wxStaticBoxSizer(wxVERTICAL, panel, _("Watermark"));
    settings->Add(watermark, 0, wxEXPAND | wxALL, 5);
    m_pEnableWatermark =
        AddCheckBox(panel, watermark, kIdGeneralEnableWatermark, "Enable watermark", false);
    m_pWatermarkFile =
        AddFolderRow(panel, watermark, kIdGeneralWatermarkFile, kIdGeneralWatermarkBrowse);
    // AddFolderRow returns only the text field, so the button is looked up by its id. The cast
    // gives null if the window is not a wxButton, and EnableWatermarkControls uses the pointer
    // without a test.
    m_pWatermarkBrowse = dynamic_cast<wxButton*>(panel->FindWindow(kIdGeneralWatermarkBrowse));
    auto* alignRow = new wxBoxSizer(wxHORIZONTAL);
    watermark->Add(alignRow, 0, wxALIGN_LEFT);
    const char* alignLabels[kAlignCount] = {"upper-left", "upper-right", "bottom-left",
                                            "bottom-right", "middle"};
    for (int i = 0; i < kAlignCount; ++i) {
        // The loop index is at once the array index, the offset from the first radio id and the
        // stored alignment value, so labels, ids and stored values must keep one order. Index 4,
        // for example, gives id 10142, "middle".
        m_pAlign[i] = new wxRadioButton(panel, kIdGeneralAlignUpperLeft + i,
                                        wxGetTranslation(alignLabels[i]));
        alignRow->Add(m_pAlign[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    watermark->Add(sizeRow, 0, wxALIGN_LEFT);
    // The four labels are kept so that they can be greyed together with the fields they describe.
    m_pWatermarkLabels[0] = AddText(panel, sizeRow, _("Width"));
    m_pWatermarkWidth = AddSmallField(panel, sizeRow, kIdGeneralWatermarkWidth, 0, 45);
    m_pWatermarkLabels[1] = AddText(panel, sizeRow, "%");
    m_pWatermarkLabels[2] = AddText(panel, sizeRow, _("Opacity"));
    m_pWatermarkOpacity = AddSmallField(panel, sizeRow, kIdGeneralWatermarkOpacity, 0, 45);
    m_pWatermarkLabels[3] = AddText(panel, sizeRow, "%");

    panel->Bind(wxEVT_CHECKBOX, &CGeneralPage::OnCheckOcrClick, this, kIdGeneralUseOcr);
    panel->Bind(wxEVT_CHECKBOX, &CGeneralPage::OnCheckWatermarkClick, this,
                kIdGeneralEnableWatermark);
    panel->Bind(wxEVT_BUTTON, &CGeneralPage::OnButtonWatermarkBrowseClick, this,
                kIdGeneralWatermarkBrowse);
    return panel;
}

// Called from the check box handler and also from Load, because setting a wxCheckBox from code
// sends no event.
void CGeneralPage::EnableWatermarkControls(bool enable) {
    m_pWatermarkFile->Enable(enable);
    m_pWatermarkBrowse->Enable(enable);
    for (wxRadioButton* radio : m_pAlign) radio->Enable(enable);
    for (wxStaticText* label : m_pWatermarkLabels) label->Enable(enable);
    m_pWatermarkWidth->Enable(enable);
    m_pWatermarkOpacity->Enable(enable);
}

void CGeneralPage::OnCheckOcrClick(wxCommandEvent& event) {
    m_pOcrLanguage->Enable(event.IsChecked());
    m_pOcrInterval->Enable(event.IsChecked());
}

void CGeneralPage::OnCheckWatermarkClick(wxCommandEvent& event) {
    EnableWatermarkControls(event.IsChecked());
}

void CGeneralPage::OnButtonWatermarkBrowseClick(wxCommandEvent&) {
    FileChooserRequest request;
    request.strPrompt = "Choose an image file";
    request.strWildcard = kImageFilter;
    const std::string chosen = GetMessageBox().ChooseFile(request);
    // Leaving here keeps both the old path and the flag, so a chooser that returns nothing causes
    // no copy at the next save.
    if (chosen.empty()) return;
    m_bWatermarkFileChosen = true;
    // The field holds the picked file's own path until Save replaces it with the copy's;
    // ValidateGeneralPage therefore tests the picked file.
    m_pWatermarkFile->SetValue(Wide(chosen));
}

void CGeneralPage::Load() {
    const CVelPublicConfig& shared = *CVelPublicConfig::GetInstance();
    m_pAutoStart->SetValue(IsAutoStartRegistered());
    m_pCheckNewVersion->SetValue(shared.GetCheckNewVersion());
    // The value passes through unsigned before it is widened for "%lu", so a stored -1 would show
    // as 4294967295 and not with a minus sign.
    m_pIndexInterval->SetValue(wxString::Format(
        "%lu", static_cast<unsigned long>(static_cast<unsigned>(shared.GetIndexInterval()))));
    m_pRemoveStaticVideo->SetValue(shared.GetSwitchToOneVideoWhenNoChange());
    m_pGainLimit->SetValue(shared.GetGainLimit());

    const wxString colorSpace = Lower(Wide(shared.GetVideo1ColorSpace()));
    // The comparison ignores case, so "yuy2" selects "YUY2". An empty or unknown stored name
    // matches nothing and leaves the selection as it was.
    for (unsigned i = 1; i < m_pColorSpace->GetCount(); ++i) {
        if (Lower(m_pColorSpace->GetString(i)) == colorSpace)
            m_pColorSpace->SetSelection(static_cast<int>(i));
    }

    m_pUseOcr->SetValue(shared.GetUseOcr());
    m_pOcrLanguage->Enable(shared.GetUseOcr());
    m_pOcrInterval->Enable(shared.GetUseOcr());
    const int language =
        m_pOcrLanguage->FindString(Wide(LangIdToLanguageName(shared.GetOcrLanguage())), true);
    if (language != wxNOT_FOUND) m_pOcrLanguage->SetSelection(language);
    // Code 3 becomes the text "2" and selects that item; an unknown code such as 7 becomes "1".
    // The second argument asks for a match with case.
    const int interval =
        m_pOcrInterval->FindString(Wide(OcrIntervalItem(shared.GetOcrInterval())), true);
    if (interval != wxNOT_FOUND) m_pOcrInterval->SetSelection(interval);

    if (shared.GetEnableWatermark()) m_pEnableWatermark->SetValue(true);
    EnableWatermarkControls(shared.GetEnableWatermark());
    const int align = shared.GetWatermarkAlignType();
    // Values 1 to 4 pick their radio button directly; 0, negative values and 5 or more fall back
    // to the first, "upper-left".
    m_pAlign[align >= 1 && align < kAlignCount ? align : 0]->SetValue(true);

    m_pWatermarkFile->SetValue(Wide(shared.GetWatermarkFilePath()));
    m_pWatermarkWidth->SetValue(Wide(shared.GetWatermarkWidth()));
    m_pWatermarkOpacity->SetValue(Wide(shared.GetWatermarkOpacity()));
}

wxString CGeneralPage::CopyWatermark() {
    const std::string source = Utf8(m_pWatermarkFile->GetValue());
    const std::string destination = WatermarkCopyPath(GetPellinord7ProfileDir(), source);
    const wxString copied = Wide(NormalizeFolderPath(destination));
    // When the picked file is already the profile's copy there is nothing to do, and the file is
    // not copied onto itself. Letter case is ignored.
    if (Lower(Wide(source)) == Lower(Wide(destination))) return copied;
    // A copy that did not happen keeps the chosen file: the stored path never
    // names a copy that is not there (or an older picture under that name).
    const std::size_t slash = destination.rfind('/');
    // The order matters, and the first failure skips the rest: the source must be a regular file,
    // then the folder is made, then the copy runs. The cut at the last slash leaves the folder, so
    // ".../images/watermark.png" gives ".../images".
    if (IsFile(source) && MakeFolders(destination.substr(0, slash)) &&
        CopyFileReplacing(source, destination)) {
        return copied;
    }
    v7::platform::DebugTrace("The watermark " + source + " could not be copied to " + destination +
                             ".");
    GetMessageBox().ShowMessageWithIcon(Utf8(_("The watermark could not be copied.")),
                                        Utf8(_("Settings")), MessageIcon::kError);
    return m_pWatermarkFile->GetValue();
}

// Writes the controls without testing ranges; those limits live in ValidateGeneralPage.
void CGeneralPage::Save(const SettingsSaveContext&) {
    CVelPublicConfig& shared = *CVelPublicConfig::GetInstance();
    shared.SetAutoStart(m_pAutoStart->GetValue());
    shared.SetCheckNewVersion(m_pCheckNewVersion->GetValue());
    shared.SetIndexInterval(FieldNumber(m_pIndexInterval));
    shared.SetGainLimit(m_pGainLimit->GetValue());
    const int colorSpace = m_pColorSpace->GetSelection();
    // The test covers both "Auto" at 0 and no selection at -1; either stores an empty string.
    shared.SetVideo1ColorSpace(colorSpace > 0 ? Utf8(m_pColorSpace->GetString(colorSpace))
                                              : std::string());
    shared.SetSwitchToOneVideoWhenNoChange(m_pRemoveStaticVideo->GetValue());
    shared.SetUseOcr(m_pUseOcr->GetValue());
    shared.SetOcrLanguage(LanguageNameToLangId(Utf8(m_pOcrLanguage->GetStringSelection())));
    // The item "0.5" becomes 0.5 and then code 1. With nothing selected the text is empty, atof
    // gives 0 and code 2 is stored.
    shared.SetOcrInterval(
        OcrIntervalToCode(std::atof(Utf8(m_pOcrInterval->GetStringSelection()).c_str())));
    shared.SetEnableWatermark(m_pEnableWatermark->GetValue());
    shared.SetWatermarkWidth(Utf8(m_pWatermarkWidth->GetValue()));
    shared.SetWatermarkOpacity(Utf8(m_pWatermarkOpacity->GetValue()));
    // The search starts at 1, so 0 stands for "upper-left" and also for no button set.
    int align = 0;
    for (int i = 1; i < kAlignCount; ++i) {
        if (m_pAlign[i]->GetValue()) align = i;
    }
    shared.SetWatermarkAlignType(align);
    // The copy comes before the path is stored, so field and setting end up with the same text. It
    // also runs with the watermark switched off, a case in which ValidateGeneralPage never looked
    // at the file.
    if (m_bWatermarkFileChosen) m_pWatermarkFile->SetValue(CopyWatermark());
    shared.SetWatermarkFilePath(Utf8(m_pWatermarkFile->GetValue()));
}

// The page is shown first so that the field is visible behind the message, and the focus is set
// after the box has closed. Pass null for `select` when there is no text to mark. The constant
// false lets a caller return the result directly.
bool CGeneralPage::Fail(wxWindow* focus, wxTextCtrl* select, const wxString& text) {
    m_dialog.ShowPage(kPageGeneral);
    GetMessageBox().ShowMessageWithIcon(Utf8(text), Utf8(_("Settings")), MessageIcon::kExclamation);
    if (select) select->SelectAll();
    focus->SetFocus();
    return false;
}

bool CGeneralPage::ValidateGeneralPage() {
    // The test for a dot refuses a text such as "2.5" whatever number FieldNumber reads from it.
    if (FieldNumber(m_pIndexInterval) < 1 || m_pIndexInterval->GetValue().Contains(".")) {
        return Fail(m_pIndexInterval, m_pIndexInterval, _("Video index interval is invalid"));
    }
    // With the watermark off, its file, width and opacity may hold anything.
    if (!m_pEnableWatermark->GetValue()) return true;
    // The file field is read-only, so the focus goes to the Browse button, where the user can act.
    if (m_pWatermarkFile->GetValue().empty())
        return Fail(m_pWatermarkBrowse, nullptr, _("Please enter Watermark File"));
    if (!IsFile(Utf8(m_pWatermarkFile->GetValue()))) {
        return Fail(m_pWatermarkBrowse, nullptr, _("Watermark File does not exist"));
    }
    // Both ends are allowed: 1 and 100 pass, 0 and 101 are refused. The opacity below follows the
    // same rule.
    const int width = FieldNumber(m_pWatermarkWidth);
    if (width < 1 || width > 100) {
        return Fail(m_pWatermarkWidth, m_pWatermarkWidth, _("Width should be between 1 and 100"));
    }
    const int opacity = FieldNumber(m_pWatermarkOpacity);
    if (opacity < 1 || opacity > 100) {
        return Fail(m_pWatermarkOpacity, m_pWatermarkOpacity,
                    _("Opacity should be between 1 and 100"));
    }
    return true;
}
