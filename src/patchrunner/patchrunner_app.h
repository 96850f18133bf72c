#pragma once
// patchrunner has no window: all its work happens in OnInit, which always
// returns false, so the program ends without an event loop.

#include <wx/app.h>
#include <wx/intl.h>

class IVelSingleChecker;

class PatchrunnerApp : public wxApp {
public:
    ~PatchrunnerApp() override;
    bool OnInit() override;
    int OnExit() override;
    int OnRun() override { return m_nStatus; }

private:
    // The suite's checker: its lock and socket live in the user's runtime
    // folder, so a killed copy leaves nothing in the home folder.
    IVelSingleChecker* m_pChecker = nullptr;
    // Never initialised: the messages are shown exactly as written.
    wxLocale m_locale;
    int m_nStatus = 0;
};
