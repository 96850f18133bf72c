/*
 * Supplies what the settings pages share: builders that create a control and place it in the
 * caller's sizer, conversions between fields and stored values, and the input tests of
 * CFieldCheck. Labels arrive untranslated and are looked up here, except the unit text, which is
 * shown as given. A test that fails ends in Fail, which leads the user to the field and gives the
 * false that the test returns.
 */
#include "page_fields.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "config/message_box.h"
#include "folder_paths.h"
#include "settings_dialog.h"
#include "video_size.h"

namespace {

constexpr int kFolderFieldLength = 512;
constexpr unsigned char kReadOnlyGrey = 220;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

}  // namespace

wxCheckBox* AddCheckBox(wxWindow* parent, wxSizer* sizer, int id, const char* label, bool checked) {
    auto* box = new wxCheckBox(parent, id, wxGetTranslation(label));
    box->SetValue(checked);
    sizer->Add(box, 0, wxALIGN_LEFT | wxALL, 5);
    return box;
}

wxBoxSizer* AddFieldRow(wxWindow* parent, wxSizer* sizer, const char* label) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 0);
    // Proportion 1 gives the label the spare width, so what is added next sits at the right edge.
    row->Add(new wxStaticText(parent, wxID_STATIC, wxGetTranslation(label)), 1,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return row;
}

// Accepts any text: no validator is set, so the content has to be tested later through
// CFieldCheck.
wxTextCtrl* AddNumberField(wxWindow* parent, wxSizer* sizer, int id, int width) {
    auto* field = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1));
    sizer->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return field;
}

void AddUnitText(wxWindow* parent, wxSizer* sizer, const wxString& text) {
    sizer->Add(new wxStaticText(parent, wxID_STATIC, text), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

wxTextCtrl* AddFolderRow(wxWindow* parent, wxSizer* sizer, int fieldId, int buttonId) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 0);
    auto* field = new wxTextCtrl(parent, fieldId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_READONLY);
    field->SetMaxLength(kFolderFieldLength);
    field->SetBackgroundColour(wxColour(kReadOnlyGrey, kReadOnlyGrey, kReadOnlyGrey));
    row->Add(field, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* browse = new wxButton(parent, buttonId, _("Browse..."));
    row->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return field;
}

void ChooseFolderInto(wxTextCtrl* field) {
    const std::string chosen = GetMessageBox().ChooseFolder("Select a directory.", std::string());
    // An empty answer leaves the field as it was.
    if (!chosen.empty()) field->SetValue(wxString::FromUTF8(chosen));
}

wxString FolderFieldText(const std::string& stored) {
    if (stored.empty()) return CSettingsDialog::GetDefaultAutoSavePath();
    return wxString::FromUTF8(NormalizeFolderPath(stored));
}

// Also puts the normalized path back into the field, so that what is shown equals what is returned
// for storing. With the program in /opt/app, "../rec/" becomes /opt/rec: the step up drops app and
// the final separator goes.
std::string TakeFolderField(wxTextCtrl* field) {
    const std::string normalized = NormalizeFolderPath(Utf8(field->GetValue()));
    field->SetValue(wxString::FromUTF8(normalized));
    return normalized;
}

int FieldNumber(const wxTextCtrl* field) { return ReadFieldNumber(Utf8(field->GetValue())); }

void ShowFieldNumber(wxTextCtrl* field, int value) {
    field->SetValue(wxString::Format("%d", value));
}

double GetScreenHeightToWidthRatio() {
    // A default wxDisplay is the primary screen; its full geometry counts, task bars included.
    const wxRect screen = wxDisplay().GetGeometry();
    return HeightToWidthRatio(screen.GetWidth(), screen.GetHeight());
}

void ShowVideoWidth(const wxTextCtrl* height, wxTextCtrl* width, double heightToWidth) {
    // ChangeValue, unlike SetValue, sends no text event.
    width->ChangeValue(
        wxString::Format("%ld", VideoWidthForHeight(FieldNumber(height), heightToWidth)));
}

bool CFieldCheck::Range(wxTextCtrl* field, const char* word, int low, int high,
                        const char* rangeText) {
    // Tested before the number is read, so that an empty field gets its own message; there is no
    // text to select then.
    if (field->GetValue().empty()) {
        return Fail(field,
                    wxString::Format(wxGetTranslation("Please enter %s."), wxGetTranslation(word)),
                    false);
    }
    const int value = FieldNumber(field);
    if (value < low || value > high) return Fail(field, wxGetTranslation(rangeText), true);
    return true;
}

bool CFieldCheck::VideoHeight(wxTextCtrl* field, const char* word) {
    if (!Range(field, word, 24, 2400, "Video height should be between 24 and 2400")) return false;
    // A height of 722 passes the range but leaves 2 when divided by 4 and is refused; 720 passes
    // both.
    if (FieldNumber(field) % 4 != 0)
        return Fail(field, wxGetTranslation("Video height must be multiples of 4"), true);
    return true;
}

bool CFieldCheck::Fail(wxTextCtrl* field, const wxString& text, bool selectText) {
    // The page comes first, since a field on a hidden page cannot take the focus, and the focus
    // comes after the message box, which would take it away.
    m_dialog.ShowPage(m_kind);
    GetMessageBox().ShowMessageWithIcon(Utf8(text), Utf8(wxGetTranslation("Settings")),
                                        MessageIcon::kExclamation);
    if (selectText) field->SelectAll();
    field->SetFocus();
    return false;
}
