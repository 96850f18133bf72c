#pragma once
// The updater's application object: all its work is start-up, which never
// enters an event loop of its own; the process ends when start-up returns.

#include <wx/app.h>
#include <wx/intl.h>

class IVelSingleChecker;

class UpdaterApp : public wxApp {
public:
    ~UpdaterApp() override;
    bool OnInit() override;

    // The server's protocol number as the patch list learned it; -1 unknown.
    int GetProtocol() const { return m_nProtocol; }
    void SetProtocol(int protocol) { m_nProtocol = protocol; }

private:
    wxLocale m_locale;
    IVelSingleChecker* m_pChecker = nullptr;
    int m_nProtocol = -1;
};

wxDECLARE_APP(UpdaterApp);
