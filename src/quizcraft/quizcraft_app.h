#pragma once
// The poll editor's application object: translations, image support and the
// one main window.

#include <wx/app.h>
#include <wx/intl.h>

class QuizcraftApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

private:
    wxLocale m_locale;
};

wxDECLARE_APP(QuizcraftApp);
