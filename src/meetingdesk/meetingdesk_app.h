#pragma once
// The conference client's application: start-up from the single-instance rule
// to the first showing of the main window, the event filter for Esc, and the
// orderly and the fatal ends of the process.

#include <wx/app.h>
#include <wx/intl.h>

#include <memory>

#include "opr/opr_request.h"

namespace v7::platform {
class CInstanceLock;
}
class CMainFrame;
class wxEvent;

class MeetingdeskApp : public wxApp {
public:
    MeetingdeskApp();
    ~MeetingdeskApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnFatalException() override;
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;
    int FilterEvent(wxEvent& event) override;

    CMainFrame* GetMainFrame() const { return m_pMainFrame; }
    // The server's protocol type, kept for the whole process (any thread).
    int GetProtocolType() const { return meetingdesk::GetOprProtocolType(); }
    void SetProtocolType(int type) { meetingdesk::SetOprProtocolType(type); }

    bool LoadSessionCfg(const wxString& path);
    bool LoadGeneralCfg(const wxString& path);
    bool LoadVersionCfg(const wxString& path);
    bool LoadRecordCfg(const wxString& path);
    void ReleaseResources();

private:
    wxLocale m_locale;
    CMainFrame* m_pMainFrame = nullptr;  // owned by the toolkit
    std::unique_ptr<v7::platform::CInstanceLock> m_pChecker;
};

wxDECLARE_APP(MeetingdeskApp);

// Ends the other copy of this program that holds the instance lock (its pid
// checked to be this user's and this executable's).
bool EndOtherInstance(int holderPid);
