#include "updater_services.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include "net/http/http_curl.h"
#include "platform/process/component_registration.h"
#include "platform/core/debug_trace.h"
#include "platform/core/log.h"
#include "single_instance/single_checker.h"
#include "host_settings.h"
#include "updater_dialog.h"
#include "v7_common/checked_catalogue.h"

CUpdaterServices::CUpdaterServices(wxApp& app, wxLocale& locale, IVelSingleChecker*& checker,
                                   std::string programDir, std::string profileDir)
    : m_app(app),
      m_locale(locale),
      m_pChecker(checker),
      m_strProgramDir(std::move(programDir)),
      m_strProfileDir(std::move(profileDir)) {}

bool CUpdaterServices::InitLanguage() {
    bool ready;
    {
        wxLogNull quiet;  // a language the system lacks is no news for the user
        ready = m_locale.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    }
    if (!ready) {
        v7::platform::DebugTrace("Initialize wxLocale Failed.");
        return false;
    }
    // Without a catalogue the program speaks English, which is no error.
    (void)v7::common::LoadProgramCatalogue(m_strProgramDir, "updater");
    return true;
}

bool CUpdaterServices::AnotherInstanceRuns(bool quiet) {
    m_pChecker = CreateSingleChecker("UPDATER");
    return m_pChecker->Check(&m_app, quiet);
}

bool CUpdaterServices::RegisterComponent(const std::string& path) {
    return v7::platform::RegisterComponent(path);
}

void CUpdaterServices::InitHttp() {
    if (!HttpCurl::GlobalInit())
        V7_LOG_ERROR("updater", "%s", "libcurl did not initialise: the next transfer tries again");
}

void CUpdaterServices::CleanupHttp() { HttpCurl::GlobalCleanup(); }

void CUpdaterServices::RegisterImageHandlers() {
    // The toolkit keeps one list for the process: a second start-up in the
    // same process must not add the readers twice.
    if (wxImage::FindHandler(wxBITMAP_TYPE_XPM) == nullptr) wxImage::AddHandler(new wxXPMHandler);
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    if (wxImage::FindHandler(wxBITMAP_TYPE_JPEG) == nullptr) wxImage::AddHandler(new wxJPEGHandler);
    if (wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr) wxImage::AddHandler(new wxGIFHandler);
}

int CUpdaterServices::ShowUpdaterDialog() {
    UpdaterDialogSettings settings;
    settings.strProgramDir = m_strProgramDir;
    settings.strProfileDir = m_strProfileDir;
    const UpdaterHostSettings host =
        LoadUpdaterHostSettings(m_strProgramDir + "/" + kUpdaterHostSettingsPath);
    settings.nRequestTimeoutSeconds = host.nRequestTimeoutSeconds;
    settings.services = host.services;
    settings.nServiceLimitMillis = host.nServiceLimitMillis;
    settings.nEndProcessMillis = host.nEndProcessMillis;
    CUpdaterDialog dialog(nullptr, CUpdaterDialog::kDialogId, "updater", wxDefaultPosition,
                          wxSize(480, 360), CUpdaterDialog::kStyle, settings);
    // The dialog's own status, read below, is the answer.
    (void)dialog.ShowModal();
    return dialog.GetExitStatus();
}
