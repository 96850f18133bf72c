#pragma once
// patchrunner has no window: all its work happens in OnInit, which always
// returns false, so the program ends without an event loop.

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/snglinst.h>

#include <memory>

class PatchrunnerApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    int OnRun() override { return m_nStatus; }

private:
    std::unique_ptr<wxSingleInstanceChecker> m_pChecker;
    // Never initialised: the messages are shown exactly as written.
    wxLocale m_locale;
    int m_nStatus = 0;
};
