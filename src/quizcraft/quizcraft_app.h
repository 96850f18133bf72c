#pragma once
// The poll editor's application object: translations, image support and the
// one main window.

#include <wx/app.h>
#include <wx/intl.h>

#include <memory>

class QuizcraftApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

private:
    std::unique_ptr<wxLocale> m_pLocale;
};

wxDECLARE_APP(QuizcraftApp);
