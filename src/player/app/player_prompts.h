#pragma once
// The questions and boxes the main frame puts to the user. The program answers them
// with the toolkit's dialogs; tests install prompts that record what was asked and
// answer from a script, so that no test waits for a person.

#include <wx/aboutdlg.h>
#include <wx/string.h>

class wxWindow;

class PlayerPrompts {
public:
    virtual ~PlayerPrompts() = default;
    // A box with `style` as for wxMessageDialog (buttons, icon, wxCENTRE) over `parent`
    // (may be null); wxID_YES, wxID_NO, wxID_CANCEL or wxID_OK.
    virtual int MessageBox(wxWindow* parent, const wxString& text, const wxString& caption,
                           long style) = 0;
    // The About box, modal.
    virtual void AboutBox(const wxAboutDialogInfo& info) = 0;
    // A file dialog over `parent` (message, wildcard, wxFD_OPEN or wxFD_SAVE styles),
    // centred; the chosen path, or empty when the user cancelled. The toolkit's dialog
    // unless a test answers.
    virtual wxString ChooseFile(wxWindow* parent, const wxString& message, const wxString& wildcard,
                                long style);
};

// The toolkit's own dialogs.
class DialogPrompts : public PlayerPrompts {
public:
    int MessageBox(wxWindow* parent, const wxString& text, const wxString& caption,
                   long style) override;
    void AboutBox(const wxAboutDialogInfo& info) override;
};
