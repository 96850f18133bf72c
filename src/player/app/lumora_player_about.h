#pragma once
// The player's About box: the product name in large bold letters, the copyright line,
// the version line and the description, the program icon and an OK button, filled from
// the toolkit's about-information record.

#include <wx/aboutdlg.h>
#include <wx/dialog.h>

class wxSizer;
class wxSizerFlags;
class wxWindow;

class CLumoraPlayerAboutDialog : public wxDialog {
public:
    CLumoraPlayerAboutDialog() = default;
    explicit CLumoraPlayerAboutDialog(const wxAboutDialogInfo& info) {
        if (!Create(info)) wxFAIL_MSG("Create(info)");
    }

    // Builds the whole box; false when the window cannot be made.
    bool Create(const wxAboutDialogInfo& info);

    // A centred line of text under the copyright; nothing for an empty text.
    void AddText(const wxString& text);
    // A window on a line of its own, between small spacers. Only after Create, and never
    // with a null window (both are asserted).
    void AddControl(wxWindow* window, const wxSizerFlags& flags);

private:
    wxSizer* m_sizerText = nullptr;   // name and copyright
    wxSizer* m_sizerLines = nullptr;  // the added lines

    wxDECLARE_DYNAMIC_CLASS(CLumoraPlayerAboutDialog);
    wxDECLARE_NO_COPY_CLASS(CLumoraPlayerAboutDialog);
};

// Shows the box for the record modally and destroys it.
void ShowAboutBox(const wxAboutDialogInfo& info);

// The copyright text with "(c)" and "(C)" shown as the copyright sign.
wxString CopyrightWithSign(const wxString& copyright);
