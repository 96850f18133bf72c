#pragma once
// The services start-up uses in the real program: the toolkit's language and
// image support, the single-instance checker, component registration, the
// transfer library and the updater dialog.

#include <wx/intl.h>

#include <memory>

#include "updater_startup.h"

class IVelSingleChecker;
class wxApp;

class CUpdaterServices : public IUpdaterServices {
public:
    // `locale` and `checker` belong to the application object, which outlives start-up.
    CUpdaterServices(wxApp& app, wxLocale& locale, IVelSingleChecker*& checker,
                     std::string programDir, std::string profileDir);

    bool InitLanguage() override;
    bool AnotherInstanceRuns(bool quiet) override;
    bool RegisterComponent(const std::string& path) override;
    void InitHttp() override;
    void CleanupHttp() override;
    void RegisterImageHandlers() override;
    int ShowUpdaterDialog() override;

private:
    wxApp& m_app;
    wxLocale& m_locale;
    IVelSingleChecker*& m_pChecker;
    std::string m_strProgramDir;
    std::string m_strProfileDir;
};
