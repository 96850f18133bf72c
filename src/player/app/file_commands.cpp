#include "app/file_commands.h"

#include <wx/app.h>
#include <wx/clntdata.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>

#include "app/lumora_player_frame.h"
#include "app/main_frame_helper.h"
#include "util/player_ids.h"
#include "app/player_prompts.h"
#include "document/chapter_edit.h"
#include "document/chapter_navigation.h"
#include "document/pl7_info_profile.h"
#include "document/player_events.h"
#include "util/player_helpers.h"

namespace {

constexpr const char* kDescriptionName = "info.xml";

bool IsYes(int answer) { return answer == wxID_YES || answer == wxYES; }

}  // namespace

// Opening.

OpenFileCommand::OpenFileCommand(MainFrameHelper* helper) : m_pFrameHelper(helper) {}

OpenFileCommand::~OpenFileCommand() = default;

bool OpenFileCommand::Execute() {
    if (LumoraPlayerFrame* frame = m_pFrameHelper ? m_pFrameHelper->GetFrame() : nullptr) {
        // SendMenuCommand's answer only says whether a handler ran.
        (void)frame->SendMenuCommand(ID_MENU_STOP);
        (void)frame->SendMenuCommand(ID_MENU_DUAL_VIDEO);
    }
    if (!ChooseFile()) return false;
    m_pFrameHelper->SetDocumentPath(m_strDocumentPath);
    if (!ExtractInfo()) {
        m_pFrameHelper->CloseOpenProgress();
        ShowMessage(kPlayerError, m_pOpener->ExtractionFailureText());
        return false;
    }
    return StartExtractThread();
}

bool OpenFileCommand::ChooseFile() {
    LumoraPlayerFrame* frame = m_pFrameHelper ? m_pFrameHelper->GetFrame() : nullptr;
    DialogPrompts dialogs;
    PlayerPrompts& prompts = frame ? frame->GetPrompts() : dialogs;
    const wxString chosen = prompts.ChooseFile(frame, _("Open"), kZyphWildcard, wxFD_OPEN);
    if (chosen.empty()) return false;
    m_strDocumentPath = chosen;
    if (!wxFileName::FileExists(m_strDocumentPath)) {
        ShowMessage(kPlayerError,
                    wxString::Format(_("The %s file is not existent"), m_strDocumentPath));
        return false;
    }
    if (!m_pFrameHelper) {
        ShowMessage(kPlayerError, wxString::Format(_("Can not open %s file!"), m_strDocumentPath));
        return false;
    }
    if (!m_pFrameHelper->ShowOpenProgress())
        ShowMessage(kPlayerError, _("Create progress dialog failure!"));
    return true;
}

bool OpenFileCommand::ExtractInfo() {
    m_pOpener = std::make_unique<player::AutoOpenFileCommand>(m_strDocumentPath, m_pFrameHelper);
    const bool extracted = m_pOpener->ExtractDescription();
    m_strWorkDir = m_pOpener->GetWorkDir();
    // No document comes of a folder without its description.
    if (!extracted) m_pOpener->DropWorkDir();
    return extracted;
}

bool OpenFileCommand::StartExtractThread() {
    // Closes the dialog, reports and removes the work folder itself when it fails.
    return m_pOpener && m_pOpener->StartExtraction();
}

// The end of an opening.

bool ShowProgressDlgCmmd::Execute(wxCommandEvent& event) {
    std::unique_ptr<wxClientData> data(event.GetClientObject());
    event.SetClientObject(nullptr);
    if (!m_pFrameHelper || !m_pFrameHelper->HasOpenProgress()) return false;
    const int value = event.GetInt();
    if (value < 0) {
        m_pFrameHelper->CloseOpenProgress();
        ShowMessage(kPlayerError, event.GetString());
        // What the failed unpacking left goes; a frame opened for it shows no document.
        m_pFrameHelper->DropExtraction();
        LumoraPlayerFrame* frame = m_pFrameHelper->GetFrame();
        if (frame && player::PL7InfoProfile::GetInstance()->GetFilePath().empty())
            frame->SetDocumentOpened(false);
        return false;
    }
    if (m_nLastProgress <= 100) {
        m_nLastProgress = value;
        m_pFrameHelper->UpdateOpenProgress(value);
        if (m_nLastProgress == 100) m_nLastProgress = 101;
    }
    if (value < 100) return true;

    m_pFrameHelper->CloseOpenProgress();
    m_nLastProgress = 0;
    auto* folderData = dynamic_cast<wxStringClientData*>(data.get());
    const wxString folder =
        folderData ? folderData->GetData() : m_pFrameHelper->GetExtractionFolder();
    data.reset();
    // From here on the folder becomes the document's, is merged, or is dropped below.
    m_pFrameHelper->ForgetExtraction();
    LumoraPlayerFrame* frame = m_pFrameHelper->GetFrame();
    if (!frame) {
        MainFrameHelper::DropWorkFolder(folder);
        return false;
    }
    player::PL7InfoProfile* info = player::PL7InfoProfile::GetInstance();
    bool merged = false;
    if (frame->IsMerge()) {
        const int answer = frame->GetPrompts().MessageBox(
            frame, _("Do you want to merge the selected file into the current file ?"), _("Merge"),
            wxYES_NO | wxCENTRE);
        if (IsYes(answer)) {
            merged = true;
            if (!MergeInto(frame, folder)) return false;
        }
    }
    if (!merged) {
        if (frame->IsModified()) {
            const int answer = frame->GetPrompts().MessageBox(
                frame, _("This document has been changed. Do you want to save it?"), _("Save"),
                wxYES_NO | wxCENTRE);
            if (IsYes(answer)) {
                // SaveDocumentAs below writes it again, and logs a failure there.
                (void)info->SaveIfLoaded();
                // Cancelled or failed: the open document stays as it is, the new one goes.
                if (!frame->SaveDocumentAs()) {
                    MainFrameHelper::DropWorkFolder(folder);
                    m_pFrameHelper->SetDocumentPath(info->GetFilePath());
                    return false;
                }
            }
        }
        if (!info->GetFilePath().empty()) info->RemoveWorkDir();
        frame->SetMerge(true);
        player::ChapterNodeManager::GetInstance()->Clear();
        m_pFrameHelper->SetWorkFolder(folder);
        // The document shown from now on is the new one, as it is on disk.
        frame->SetModified(false);
        if (!m_pFrameHelper->LoadDocument()) {
            // Refused as a container that cannot be unpacked is: no document is open.
            MainFrameHelper::DropWorkFolder(folder);
            info->SetWorkDir(wxString());
            info->SetFilePath(wxString());
            frame->SetDocumentOpened(false);
            frame->RebuildChapterMenu();
            return false;
        }
        m_pFrameHelper->StartFirstPlayback();
        m_pFrameHelper->UpdateTitle();
        frame->RebuildChapterMenu();
    }
    m_pFrameHelper->ShowOpenedStatus(merged);
    // The open document stays the first one after a merge.
    if (merged) m_pFrameHelper->SetDocumentPath(info->GetFilePath());
    return true;
}

bool ShowProgressDlgCmmd::MergeInto(LumoraPlayerFrame* frame, const wxString& folder) {
    player::PL7InfoProfile other;
    other.SetWorkDir(folder);
    const wxString path = folder + wxFileName::GetPathSeparator() + kDescriptionName;
    if (!wxFileName::FileExists(path)) {
        ShowMessage(kPlayerError, _("Cannot load info.xml!"));
        MainFrameHelper::DropWorkFolder(folder);
        m_pFrameHelper->SetDocumentPath(player::PL7InfoProfile::GetInstance()->GetFilePath());
        return false;
    }
    if (!other.Load(path)) {
        MainFrameHelper::DropWorkFolder(folder);
        m_pFrameHelper->SetDocumentPath(player::PL7InfoProfile::GetInstance()->GetFilePath());
        return false;
    }
    // The other recording's work folder goes in every case.
    player::ChapterEdit edit;
    if (!edit.Merge(player::PL7InfoProfile::GetInstance(), &other)) return true;
    // Changed now: the container on disk lacks the merged chapters until it is saved.
    frame->SetModified(true);
    player::QueueCommandEvent(frame, ID_CMD_CHAPTER_EDIT, 0);
    player::ChapterNodeManager* navigator = player::ChapterNodeManager::GetInstance();
    navigator->ReloadAndNotify(-1);
    frame->GetChapterCursor().Clear();
    // A description that does not load again shows as no chapters, and the user sees that.
    (void)frame->GetChapterCursor().Load();
    frame->RebuildChapterMenu();
    const int count = static_cast<int>(navigator->GetChapterList().GetCount());
    const int item = ChapterItemId(count - 1);
    if (count > 0 && item >= 0) player::QueueCommandEvent(frame, item, 0);
    return true;
}

// Saving.

SaveFileCommand::SaveFileCommand(LumoraPlayerFrame* frame, const wxString& sourceFolder,
                                 const wxString& targetPath, bool directWrite)
    : m_pFrame(frame),
      m_strTargetPath(targetPath),
      m_strSourceFolder(sourceFolder),
      m_bDirectWrite(directWrite) {}

// The dialog is the frame's child and goes with it.
SaveFileCommand::~SaveFileCommand() = default;

bool SaveFileCommand::Execute() {
    if (!ShowProgress()) return false;
    if (!wxFileName::DirExists(m_strSourceFolder)) {
        m_strError = m_strSourceFolder + ": the work folder does not exist";
        CloseProgress();
        return false;
    }
    m_callback.SetTarget(m_pFrame, player::kSaveProgressEventId);
    // Save and Save As alike write beside the target and rename over it only once the
    // new container is complete, so a failure never touches the old file.
    const bool ok = ZipFolder(m_strSourceFolder, m_strTargetPath);
    if (!ok) {
        CloseProgress();
        return false;
    }
    if (m_pFrame) m_pFrame->SetModified(false);
    return true;
}

bool SaveFileCommand::ZipFolder(const wxString& sourceFolder, const wxString& targetPath) {
    m_strError.clear();
    return player::SaveZyphContainer(sourceFolder, targetPath, &m_callback, &m_strError);
}

bool SaveFileCommand::Execute(wxCommandEvent& event) {
    if (!m_pProgress) return true;
    const int value = event.GetInt();
    if (value < 0) {
        CloseProgress();
        ShowMessage(kPlayerError, event.GetString());
        return false;
    }
    if (value >= 100) {
        if (m_pFrame) m_pFrame->SetModified(false);
        CloseProgress();
    }
    // Update answers false only when the user pressed Cancel, and this box has none.
    if (m_pProgress && m_pProgress->IsShown()) (void)m_pProgress->Update(value, wxString());
    return true;
}

bool SaveFileCommand::ShowProgress() {
    if (m_pProgress) {
        m_pProgress->Show();
        return true;
    }
    m_pProgress = new wxProgressDialog("Progress", "Save file...", 100, m_pFrame,
                                       wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    m_pProgress->Hide();
    m_pProgress->SetSize(500, 180);
    m_pProgress->Centre(wxBOTH);
    m_pProgress->Show();
    // Update answers false only when the user pressed Cancel, and this box has none.
    (void)m_pProgress->Update(0, wxString());
    return true;
}

void SaveFileCommand::CloseProgress() {
    if (!m_pProgress) return;
    wxProgressDialog* progress = m_pProgress;
    m_pProgress = nullptr;
    progress->Destroy();
    wxWakeUpIdle();
}
