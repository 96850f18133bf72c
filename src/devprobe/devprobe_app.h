#pragma once
// devprobe, the suite's audio and video setup program: no main window, one
// modal wizard, and the user's decision as the exit code: wxID_OK (5100) when
// the user entered the conference room, wxID_CANCEL (5101) on Exit or any
// other close, -1 when another copy already runs (nothing is shown or saved).
// A Linux exit status keeps its low eight bits: the parent sees 236, 237 and
// 255.

#include <wx/app.h>
#include <wx/intl.h>

#include <memory>

class IVelSingleChecker;

class DevprobeApp : public wxApp {
public:
    DevprobeApp();
    ~DevprobeApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

private:
    std::unique_ptr<wxLocale> m_pLocale;
    IVelSingleChecker* m_pChecker = nullptr;  // owned: DestroySingleChecker
    int m_nResult = 0;
};

wxDECLARE_APP(DevprobeApp);
