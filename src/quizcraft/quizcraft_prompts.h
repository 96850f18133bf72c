#pragma once
// The questions and messages the main window puts to the user. The program
// answers them with the toolkit's message boxes and file dialogs; tests answer
// them from a script, so no test waits for a person.

#include <wx/aboutdlg.h>
#include <wx/string.h>

class wxWindow;

class QuizcraftPrompts {
public:
    virtual ~QuizcraftPrompts() = default;

    // A message box: `style` as for wxMessageBox (buttons, icon, wxCENTRE);
    // returns wxYES, wxNO, wxCANCEL or wxOK. `parent` may be null.
    virtual int MessageBox(const wxString& text, const wxString& caption, long style,
                           wxWindow* parent) = 0;

    // A file dialog: `style` as for wxFileDialog (wxFD_OPEN, wxFD_SAVE, ...).
    // Returns the chosen full path, or an empty string when the user cancelled.
    virtual wxString ChooseFile(wxWindow* parent, const wxString& prompt,
                                const wxString& defaultName, const wxString& wildcard,
                                long style) = 0;

    virtual void AboutBox(const wxAboutDialogInfo& info, wxWindow* parent) = 0;
};

// The toolkit's own dialogs.
class DialogPrompts : public QuizcraftPrompts {
public:
    int MessageBox(const wxString& text, const wxString& caption, long style,
                   wxWindow* parent) override;
    wxString ChooseFile(wxWindow* parent, const wxString& prompt, const wxString& defaultName,
                        const wxString& wildcard, long style) override;
    void AboutBox(const wxAboutDialogInfo& info, wxWindow* parent) override;
};
