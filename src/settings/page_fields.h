#pragma once
// What the Conference, Slide Recording and Batch Upload pages share: the
// read-only folder field with its Browse button and directory chooser, the
// number fields with their checks, and the video width shown beside a height.

#include <wx/string.h>

#include <string>

#include "settings_mode.h"

class CSettingsDialog;
class wxBoxSizer;
class wxCheckBox;
class wxSizer;
class wxTextCtrl;
class wxWindow;

// A check box with its label translated, added to `sizer`.
wxCheckBox* AddCheckBox(wxWindow* parent, wxSizer* sizer, int id, const char* label, bool checked);
// A row whose label (translated) takes the free width; the fields and units
// added to it then stand together at its right.
wxBoxSizer* AddFieldRow(wxWindow* parent, wxSizer* sizer, const char* label);
// A number field of the given width, and a unit text after it.
wxTextCtrl* AddNumberField(wxWindow* parent, wxSizer* sizer, int id, int width);
void AddUnitText(wxWindow* parent, wxSizer* sizer, const wxString& text);

// A read-only folder field (at most 512 characters, grey) stretched along its
// row and a "Browse..." button right of it, added to `sizer` as one row.
wxTextCtrl* AddFolderRow(wxWindow* parent, wxSizer* sizer, int fieldId, int buttonId);

// The directory chooser of a Browse button: no starting folder; the chosen
// path goes into the field as it is (the save normalises it), a cancel
// changes nothing.
void ChooseFolderInto(wxTextCtrl* field);

// What a folder field shows for a stored folder: the profile's autosave
// folder when nothing is stored, else the stored folder normalised.
wxString FolderFieldText(const std::string& stored);
// The field's text normalised, written back into the field and returned for
// storing; an emptied field gives the program folder.
std::string TakeFolderField(wxTextCtrl* field);

// A number field's value (ReadFieldNumber of its text) and its loaded text.
int FieldNumber(const wxTextCtrl* field);
void ShowFieldNumber(wxTextCtrl* field, int value);

// The primary screen's height over its width; 0.75 when a measure is below 1.
double GetScreenHeightToWidthRatio();
// Writes the width that follows the height field into the width field
// without a text-changed event.
void ShowVideoWidth(const wxTextCtrl* height, wxTextCtrl* width, double heightToWidth);

// The checks of one page's number fields, in the order a page runs them; each
// stops the page's check at the first failure.
class CFieldCheck {
public:
    CFieldCheck(CSettingsDialog& dialog, PageKind kind) : m_dialog(dialog), m_kind(kind) {}

    // Fails with "Please enter %s." filled with `word` when the field is
    // empty (a text of length 0), then with `rangeText` when its number lies
    // outside [low, high].
    bool Range(wxTextCtrl* field, const char* word, int low, int high, const char* rangeText);
    // Range, then "Video height must be multiples of 4".
    bool VideoHeight(wxTextCtrl* field, const char* word);

private:
    // Shows the page, then the message box; a range failure also selects the
    // field's text. The focus goes into the field.
    bool Fail(wxTextCtrl* field, const wxString& text, bool selectText);

    CSettingsDialog& m_dialog;
    PageKind m_kind;
};
