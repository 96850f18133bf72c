#pragma once
// The viewer's application object: finds the page, then shows it in the one
// dialog, or ends at once when there is nothing to show.

#include <wx/app.h>

class CSorbityApp : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;

private:
    bool m_bShowing = false;
};

wxDECLARE_APP(CSorbityApp);
