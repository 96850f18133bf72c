// The frame's edit, publish, settings and help items.
#include "app/lumora_player_frame.h"

#include <wx/aboutdlg.h>
#include <wx/busyinfo.h>
#include <wx/utils.h>

#include "app/frame_seams.h"
#include "app/player_ids.h"
#include "app/player_images.h"
#include "app/player_prompts.h"
#include "publishing/network_publishing.h"
#include "publishing/publishing_helper.h"

void LumoraPlayerFrame::OnVideoTrim(wxCommandEvent&) {
    // The trim dialog comes with video trimming; without a current chapter nothing
    // would happen anyway.
}

void LumoraPlayerFrame::OnEditTitle(wxCommandEvent&) {
    // The titles, keywords and notes dialog comes with the keywords and chapter panel.
}

void LumoraPlayerFrame::OnEditKeywords(wxCommandEvent&) {
    // The titles, keywords and notes dialog comes with the keywords and chapter panel.
}

void LumoraPlayerFrame::OnEditNotes(wxCommandEvent&) {
    // The titles, keywords and notes dialog comes with the keywords and chapter panel.
}

void LumoraPlayerFrame::OnEditChapter(wxCommandEvent&) {
    // The chapter dialog comes with the chapter edits.
}

void LumoraPlayerFrame::StopForPublishing(bool busyWindow) {
    if (!busyWindow) {
        (void)SendMenuCommand(ID_MENU_STOP);
        return;
    }
    wxWindowDisabler disabled;
    wxBusyInfo busy(_("Please wait, Stop playing..."));
    (void)SendMenuCommand(ID_MENU_STOP);
}

void LumoraPlayerFrame::ShowPublishFailure(const wxString& message) {
    (void)Prompts().MessageBox(nullptr, message, "Message", wxOK | wxCENTRE);
}

int LumoraPlayerFrame::PublishAs(int kind) {
    if (m_pPublishing) return m_pPublishing->Publish(kind) ? player::kPublishDone : player::kPublishFailed;
    return m_pNetworkPublishing ? m_pNetworkPublishing->Publish(kind) : player::kPublishFailed;
}

void LumoraPlayerFrame::OnAutoPublish(wxCommandEvent&) {
    StopForPublishing(true);
    if (PublishAs(kFramePublishAuto) == player::kPublishFailed) ShowPublishFailure(_("Fail to publish."));
}

void LumoraPlayerFrame::OnPublishToNetwork(wxCommandEvent&) {
    StopForPublishing(true);
    if (PublishAs(kFramePublishNetwork) == player::kPublishFailed) ShowPublishFailure(_("Fail to publish to network."));
}

void LumoraPlayerFrame::OnPublishToLocal(wxCommandEvent&) {
    StopForPublishing(false);
    if (m_pPublishing && !m_pPublishing->Publish(kFramePublishLocal))
        ShowPublishFailure(_("Fail to publish to local disk."));
}

void LumoraPlayerFrame::OnPublishToLms(wxCommandEvent&) {
    StopForPublishing(false);
    if (PublishAs(kFramePublishLms) == player::kPublishFailed) ShowPublishFailure(_("Fail to publish to BB."));
}

void LumoraPlayerFrame::OnSettings(wxCommandEvent&) {
    const std::vector<std::string> command = player::GetServerSettingsCommand();
    if (!command.empty()) (void)player::RunSettingsCommand(command);
}

void LumoraPlayerFrame::OnAbout(wxCommandEvent&) {
    wxAboutDialogInfo info;
    info.SetName(_("Fiddlenark Player"));
    wxString version;
    wxString load;
    wxString patch;
    if (ReadProductVersion(version, load, patch)) {
        info.SetVersion(version, wxString::Format(_("Version: %s (Load: %s, Patch: %s)"), version, load, patch));
    }
    info.SetDescription(_("Player, Editor and Publisher for Fiddlenark 7 recording files"));
    info.SetCopyright(_("(C) 2026 The Pellinord7 developers"));
    info.SetIcon(PlayerIcon());
    Prompts().AboutBox(info);
}
