#include "app/main_frame_helper.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/progdlg.h>
#include <wx/statusbr.h>

#include <optional>

#include "app/lumora_player_frame.h"
#include "util/player_ids.h"
#include "app/small_video_panel.h"
#include "document/chapter_navigation.h"
#include "document/extract_files_thread.h"
#include "document/pl7_info_profile.h"
#include "document/player_events.h"
#include "document/remove_dir_traverser.h"
#include "document/work_dir.h"
#include "util/lms_session.h"
#include "util/player_helpers.h"

namespace {

bool IsSessionArgument(const wxString& argument) { return argument.StartsWith("-b"); }

}  // namespace

PlayerCommandLine ReadPlayerCommandLine(const std::vector<wxString>& arguments) {
    PlayerCommandLine request;
    const auto session = [&](const wxString& argument) {
        request.bLmsSession = true;
        request.strSessionPath = argument.Mid(2);
    };
    if (arguments.size() == 1) {
        if (IsSessionArgument(arguments[0]))
            session(arguments[0]);
        else
            request.strDocument = arguments[0];
    } else if (arguments.size() == 2) {
        if (IsSessionArgument(arguments[0])) {
            session(arguments[0]);
            request.strDocument = arguments[1];
        } else if (IsSessionArgument(arguments[1])) {
            session(arguments[1]);
            request.strDocument = arguments[0];
        } else {
            request.strDocument = arguments[0];
        }
    }
    return request;
}

MainFrameHelper::MainFrameHelper(LumoraPlayerFrame* frame) : m_pFrame(frame) {}

void MainFrameHelper::ProcessCommandLine(const std::vector<wxString>& arguments) {
    const PlayerCommandLine request = ReadPlayerCommandLine(arguments);
    if (request.bLmsSession) {
        SetLmsSession(true);
        SetLmsSessionPath(request.strSessionPath);
    }
    if (m_pFrame && !request.strDocument.empty())
        player::QueueCommandEvent(m_pFrame, ID_CMD_AUTO_OPEN, 0, request.strDocument);
}

bool MainFrameHelper::ShowOpenProgress() {
    if (!m_pFrame) return false;
    if (wxProgressDialog* shown = m_pFrame->GetOpenProgress()) {
        shown->Show();
        m_bProgressDone = false;
        return true;
    }
    auto* dialog = new wxProgressDialog("Open file", "Analysing media file...", 100, m_pFrame,
                                        wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    m_pFrame->SetOpenProgress(dialog);
    m_bProgressDone = false;
    dialog->Hide();
    dialog->SetSize(500, 180);
    dialog->Centre(wxBOTH);
    dialog->Show();
    // Update answers false only when the user pressed Cancel, and this box has none.
    (void)dialog->Update(0, wxString());
    return true;
}

void MainFrameHelper::UpdateOpenProgress(int percent) {
    wxProgressDialog* dialog = m_pFrame ? m_pFrame->GetOpenProgress() : nullptr;
    if (dialog && !m_bProgressDone) {
        // Update answers false only when the user pressed Cancel, and this box has none.
        if (dialog->IsShown()) (void)dialog->Update(percent, wxString());
        if (m_pFrame) m_pFrame->Update();
    }
    if (percent >= 100) m_bProgressDone = true;
}

void MainFrameHelper::CloseOpenProgress() {
    if (!m_pFrame) return;
    wxProgressDialog* dialog = m_pFrame->GetOpenProgress();
    if (!dialog) return;
    m_pFrame->SetOpenProgress(nullptr);
    dialog->Destroy();
    // No yield to let the dialog go first: a nested event loop here deletes a frame that was
    // closing, helper and all, under the command that called. Update repaints at once.
    m_pFrame->Refresh(true);
    m_pFrame->Update();
}

bool MainFrameHelper::HasOpenProgress() const { return m_pFrame && m_pFrame->GetOpenProgress(); }

void MainFrameHelper::ShowDocumentPanels() {
    if (!m_pFrame || !m_pFrame->GetMainPanel()) return;
    m_pFrame->GetMainPanel()->Show();
    if (wxSmallVideoPanel* right = m_pFrame->GetRightVideoPane()) {
        right->RepaintVideo();
        right->ShowToolBar(false);
        right->Layout();
    }
    if (wxSmallVideoPanel* left = m_pFrame->GetLeftVideoPane()) {
        left->RepaintVideo();
        left->ShowToolBar(true);
    }
    m_pFrame->LayoutPlaybackFrame();
}

void MainFrameHelper::OnDocumentOpened(bool ok) {
    if (!ok || !m_pFrame) return;
    m_pFrame->SetDocumentOpenFlag(true);
    m_pFrame->GetChapterCursor().Clear();
    m_pFrame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    m_pFrame->UpdateViewTools(true);
    ShowDocumentPanels();
}

bool MainFrameHelper::IsDocumentOpen() const { return m_pFrame && m_pFrame->IsDocumentOpened(); }

void MainFrameHelper::StartFirstPlayback() {
    player::ChapterNodeManager* navigator = player::ChapterNodeManager::GetInstance();
    if (!navigator->IsLoaded()) navigator->ReloadAndNotify(-1);
    if (m_pFrame) player::QueueCommandEvent(m_pFrame, ID_CMD_PLAY, 0);
}

void MainFrameHelper::StopPlaying() {
    // SendMenuCommand's answer only says whether a handler ran.
    if (m_pFrame) (void)m_pFrame->SendMenuCommand(ID_MENU_STOP);
}

void MainFrameHelper::UpdateTitle() {
    if (m_pFrame)
        m_pFrame->SetTitle(wxString::Format("%s - %s", _("Fiddlenark Player"), m_strDocumentPath));
}

void MainFrameHelper::ShowOpenedStatus(bool merged) {
    if (!m_pFrame || !m_pFrame->GetStatusBar()) return;
    m_pFrame->SetStatusText(
        wxString::Format("%s%s", merged ? "Merged file: " : "Opened file: ", m_strDocumentPath), 0);
}

bool MainFrameHelper::LoadDocument() {
    player::PL7InfoProfile* info = player::PL7InfoProfile::GetInstance();
    info->SetFilePath(m_strDocumentPath);
    info->SetWorkDir(m_strWorkFolder);
    const wxString path = m_strWorkFolder + wxFileName::GetPathSeparator() + "info.xml";
    if (!wxFileName::FileExists(path)) {
        ShowMessage(kPlayerError, _("Cannot load info.xml!"));
        return false;
    }
    if (!info->Load(path)) return false;
    const wxXmlNode* room = info->FindNode("Info/ServerSetting/Room");
    if (m_pFrame) m_pFrame->SetNoServerRoom(!room || room->GetNodeContent().empty());
    return true;
}

void MainFrameHelper::DropWorkFolder(const wxString& folder) {
    if (folder.empty()) return;
    // The unpacking into it ends first, so that nothing is written there afterwards.
    player::StopExtractionsInto(folder);
    if (const std::optional<wxString> removable = player::WorkDirToRemove(folder))
        player::RemoveFolderTree(*removable);
}

void MainFrameHelper::DropExtraction() {
    const wxString folder = m_strExtractionFolder;
    m_strExtractionFolder.clear();
    DropWorkFolder(folder);
}
