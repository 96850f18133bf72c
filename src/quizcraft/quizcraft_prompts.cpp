/*
 * Forwards each prompt straight to the matching wxWidgets modal dialog, so every call blocks until
 * the user answers.
 */
#include "quizcraft_prompts.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

int DialogPrompts::MessageBox(const wxString& text, const wxString& caption, long style,
                              wxWindow* parent) {
    return wxMessageBox(text, caption, style, parent);
}

wxString DialogPrompts::ChooseFile(wxWindow* parent, const wxString& prompt,
                                   const wxString& defaultName, const wxString& wildcard,
                                   long style) {
    // The dialog lives on the stack, so its path is copied out before it is destroyed on return.
    wxFileDialog dialog(parent, prompt, wxString(), defaultName, wildcard, style);
    if (dialog.ShowModal() != wxID_OK) return wxString();
    return dialog.GetPath();
}

void DialogPrompts::AboutBox(const wxAboutDialogInfo& info, wxWindow* parent) {
    wxAboutBox(info, parent);
}
