#pragma once
// The settings program's application object: the command line, the single
// instance, the settings files, and the dialog whose end becomes the exit code.

#include <wx/app.h>
#include <wx/intl.h>

#include <memory>

#include "settings_instance.h"

class SettingsApp : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

private:
    wxLocale m_locale;
    std::unique_ptr<ISettingsInstanceCheck> m_pChecker;
    bool m_bHeadless = false;
    bool m_bNoScheduler = false;
    int m_nModalResult = 0;
};

wxDECLARE_APP(SettingsApp);
