#pragma once
// The updater's application object: all its work is start-up, which never
// enters an event loop of its own; the process ends when start-up returns.

#include <wx/app.h>
#include <wx/intl.h>

#include "patch_list.h"

class IVelSingleChecker;

class UpdaterApp : public wxApp {
public:
    ~UpdaterApp() override;
    bool OnInit() override;

    // The server's protocol number as the patch list learned it; -1 unknown.
    // Kept beside the patch list, which the worker threads reach without
    // the application object.
    int GetProtocol() const { return GetServerProtocol(); }

private:
    wxLocale m_locale;
    IVelSingleChecker* m_pChecker = nullptr;
};

wxDECLARE_APP(UpdaterApp);
