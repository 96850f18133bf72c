/*
 * Puts the prompts to the user with toolkit dialogs. MessageBox and ChooseFile build theirs on the
 * stack and block until it is closed.
 */
#include "app/player_prompts.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "app/lumora_player_about.h"

int DialogPrompts::MessageBox(wxWindow* parent, const wxString& text, const wxString& caption,
                              long style) {
    wxMessageDialog dialog(parent, text, caption, style);
    return dialog.ShowModal();
}

void DialogPrompts::AboutBox(const wxAboutDialogInfo& info) { ShowAboutBox(info); }

wxString PlayerPrompts::ChooseFile(wxWindow* parent, const wxString& message,
                                   const wxString& wildcard, long style) {
    wxFileDialog dialog(parent, message, wxString(), wxString(), wildcard, style, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    dialog.Centre(wxBOTH);
    // Any result but wxID_OK counts as a cancel, so callers test the path for empty.
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}
