// The frame's edit, publish, settings and help items.
#include "app/lumora_player_frame.h"

#include <wx/aboutdlg.h>
#include <wx/busyinfo.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/chapter_dialog.h"
#include "app/frame_seams.h"
#include "app/key_words_dialog.h"
#include "util/player_ids.h"
#include "app/player_images.h"
#include "app/player_prompts.h"
#include "document/chapter_navigation.h"
#include "document/pl7_info_profile.h"
#include "document/work_dir.h"
#include "platform/core/log.h"
#include "publishing/network_publishing.h"
#include "publishing/publishing_helper.h"
#include "util/player_helpers.h"
#include "util/player_log.h"

void LumoraPlayerFrame::OnVideoTrim(wxCommandEvent&) {
    const player::ChapterNode* chapter = CurrentChapter();
    if (!chapter || !m_pTrimming) return;
    // The media as the description names them, found inside the work folder; a name that
    // leads out of it is a file the dialog could not open, and nothing is trimmed.
    const wxString workDir = player::PL7InfoProfile::GetInstance()->GetWorkDir();
    std::vector<wxString> paths;
    const player::MediaNodeList media = chapter->CopyMediaList();
    for (const player::MediaNode& medium : media.GetMedia()) {
        const std::optional<wxString> path = player::ResolveInWorkDir(workDir, medium.strFile);
        if (!path) {
            ShowMessage(kPlayerError, wxString::Format(_("Cannot open %s file!"), medium.strFile));
            return;
        }
        paths.push_back(*path);
    }
    StopPlayback();
    m_pTrimming->Trim(this, paths);
}

namespace {

// The titles, keywords and notes dialog over the current chapter, with the scene of the
// event preselected.
void RunEditDialog(wxWindow* frame, int sceneId, int mode) {
    const int chapterId = player::ChapterNodeManager::GetInstance()->GetCurrentChapter().GetId();
    KeyWordsDialog dialog(chapterId, sceneId, mode, frame, KeyWordsDialog::ID_DIALOG, _("Edit"),
                          wxDefaultPosition, wxSize(600, 500), KeyWordsDialog::kStyle);
    // The dialog's answer is its own business: it has done its work when it returns.
    (void)KeyWordsDialog::Run(dialog);
}

}  // namespace

void LumoraPlayerFrame::OnEditTitle(wxCommandEvent& event) {
    RunEditDialog(this, event.GetInt(), KeyWordsDialog::kModeTitle);
}

void LumoraPlayerFrame::OnEditKeywords(wxCommandEvent& event) {
    RunEditDialog(this, std::max(0, event.GetInt()), KeyWordsDialog::kModeKeywords);
}

void LumoraPlayerFrame::OnEditNotes(wxCommandEvent& event) {
    RunEditDialog(this, std::max(0, event.GetInt()), KeyWordsDialog::kModeNotes);
}

void LumoraPlayerFrame::OnEditChapter(wxCommandEvent&) {
    ChapterDialog dialog(this, GetEngine(), ChapterDialog::ID_DIALOG, _("Edit Chapters"),
                         wxDefaultPosition, wxSize(400, 400), ChapterDialog::kStyle);
    // The dialog's answer is its own business: it has done its work when it returns.
    (void)ChapterDialog::Run(dialog);
}

void LumoraPlayerFrame::StopForPublishing(bool busyWindow) {
    if (!busyWindow) {
        // SendMenuCommand's answer only says whether a handler ran.
        (void)SendMenuCommand(ID_MENU_STOP);
        return;
    }
    wxWindowDisabler disabled;
    wxBusyInfo busy(_("Please wait, Stop playing..."));
    // SendMenuCommand's answer only says whether a handler ran.
    (void)SendMenuCommand(ID_MENU_STOP);
}

void LumoraPlayerFrame::ShowPublishFailure(const wxString& message) {
    // An OK box: the answer says nothing.
    (void)Prompts().MessageBox(nullptr, message, "Message", wxOK | wxCENTRE);
}

int LumoraPlayerFrame::PublishAs(int kind) {
    if (m_pPublishing)
        return m_pPublishing->Publish(kind) ? player::kPublishDone : player::kPublishFailed;
    return m_pNetworkPublishing ? m_pNetworkPublishing->Publish(kind) : player::kPublishFailed;
}

void LumoraPlayerFrame::OnAutoPublish(wxCommandEvent&) {
    StopForPublishing(true);
    if (PublishAs(kFramePublishAuto) == player::kPublishFailed)
        ShowPublishFailure(_("Fail to publish."));
}

void LumoraPlayerFrame::OnPublishToNetwork(wxCommandEvent&) {
    StopForPublishing(true);
    if (PublishAs(kFramePublishNetwork) == player::kPublishFailed)
        ShowPublishFailure(_("Fail to publish to network."));
}

void LumoraPlayerFrame::OnPublishToLocal(wxCommandEvent&) {
    StopForPublishing(false);
    if (PublishAs(kFramePublishLocal) != player::kPublishFailed) return;
    // The road's reason under the box's first line, and in the log for whoever reads it later.
    const wxString why =
        !m_pPublishing && m_pNetworkPublishing ? m_pNetworkPublishing->GetFailure() : wxString();
    player::WriteLog("publishing to local disk failed" + (why.empty() ? wxString() : ": " + why));
    wxString text = _("Fail to publish to local disk.");
    if (!why.empty()) text += "\n\n" + why;
    ShowPublishFailure(text);
}

void LumoraPlayerFrame::OnPublishToLms(wxCommandEvent&) {
    StopForPublishing(false);
    if (PublishAs(kFramePublishLms) == player::kPublishFailed)
        ShowPublishFailure(_("Fail to publish to BB."));
}

void LumoraPlayerFrame::OnSettings(wxCommandEvent&) {
    const std::vector<std::string> command = player::GetServerSettingsCommand();
    if (!command.empty()) {
        if (!player::RunSettingsCommand(command))
            V7_LOG_ERROR("player", "the settings program did not run: %s", command.front().c_str());
    }
}

void LumoraPlayerFrame::OnAbout(wxCommandEvent&) {
    wxAboutDialogInfo info;
    info.SetName(_("Fiddlenark Player"));
    wxString version;
    wxString load;
    wxString patch;
    if (ReadProductVersion(version, load, patch)) {
        info.SetVersion(version, wxString::Format(_("Version: %s (Load: %s, Patch: %s)"), version,
                                                  load, patch));
    }
    info.SetDescription(_("Player, Editor and Publisher for Fiddlenark 7 recording files"));
    info.SetCopyright(_("(C) 2026 The Pellinord7 developers"));
    info.SetIcon(PlayerIcon());
    Prompts().AboutBox(info);
}
