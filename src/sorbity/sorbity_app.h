#pragma once
// The viewer's application object. The page is found before the toolkit
// starts (sorbity_main.cpp), so that a command line without a page ends the
// program at once; the application then shows it in the one dialog.

#include <wx/app.h>

class CSorbityApp : public wxApp {
public:
    explicit CSorbityApp(const wxString& page) : m_strPage(page) {}
    bool OnInit() override;

private:
    wxString m_strPage;
};

// Finds the page for this command line and shows it; the program's exit code.
int RunSorbity(int argc, char** argv);
