#include "app/player_prompts.h"

#include <wx/msgdlg.h>

#include "app/lumora_player_about.h"

int DialogPrompts::MessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style) {
    wxMessageDialog dialog(parent, text, caption, style);
    return dialog.ShowModal();
}

void DialogPrompts::AboutBox(const wxAboutDialogInfo& info) { ShowAboutBox(info); }
