#include "frame/dialogs/frame_dialogs.h"

#include "frame/dialogs/about_dialog.h"
#include "frame/dialogs/change_password_dialog.h"
#include "frame/dialogs/exit_dialog.h"
#include "frame/dialogs/host_login_dialog.h"

void MeetingdeskFrameDialogs::ShowChangeHostDlg(wxWindow* parent, int localUserId) {
    const CandidateList users = CurrentParticipants();
    ::ShowChangeHostDlg(parent, &users, localUserId);
}

void MeetingdeskFrameDialogs::ShowAboutDlg(wxWindow* /*parent*/, const wxString& version,
                                           const wxString& load, const wxString& patch) {
    // Without a parent, as the Help menu always opened it.
    RunAboutDialog(nullptr, version, load, patch);
}

int MeetingdeskFrameDialogs::SelectVideoDevice(wxWindow* parent) {
    return RunSelectVideoDev(parent);
}

void MeetingdeskFrameDialogs::ShowHostLoginDlg(wxWindow* parent) { ::ShowHostLoginDlg(parent); }

void MeetingdeskFrameDialogs::ShowChangePasswordDlg(wxWindow* parent) {
    ::ShowChangePasswordDlg(parent);
}

int MeetingdeskFrameDialogs::ShowProxyDlg(wxWindow* parent, wxString& user, wxString& password) {
    return RunProxyDlg(parent, user, password);
}
