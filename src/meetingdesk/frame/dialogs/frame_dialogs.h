#pragma once
// The frame's dialogs as the client shows them: the host login, the transfer
// of the host role, the access-code change, the proxy's credentials, About
// and the second camera. The dialogs this set leaves to the frame's defaults
// keep logging that they are not available.

#include "frame/main_frame.h"

class MeetingdeskFrameDialogs : public IFrameDialogs {
public:
    void ShowHostLoginDlg(wxWindow* parent) override;
    void ShowChangeHostDlg(wxWindow* parent, int localUserId) override;
    void ShowChangePasswordDlg(wxWindow* parent) override;
    int ShowProxyDlg(wxWindow* parent, wxString& user, wxString& password) override;
    void ShowAboutDlg(wxWindow* parent, const wxString& version, const wxString& load,
                      const wxString& patch) override;
    int SelectVideoDevice(wxWindow* parent) override;
};
