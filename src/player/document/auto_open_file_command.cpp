/*
 * Opens a recording in two stages: info.xml is unpacked and checked on the calling thread, and
 * only a description that passes lets a background thread unpack the rest of the container. The
 * stages share the work folder path, which the first one sets, the second hands to the thread and
 * the frame, and DropWorkDir clears after a failure. A failure that ends an opening shows the user
 * a message and gives false.
 */
#include "document/auto_open_file_command.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <memory>
#include <optional>

#include "document/extract_files_thread.h"
#include "document/main_frame_helper.h"
#include "document/pl7_info_profile.h"
#include "document/remove_dir_traverser.h"
#include "document/unzip_archive_wrap.h"
#include "document/work_dir.h"
#include "platform/process/named_pulse_event.h"
#include "util/player_helpers.h"

namespace player {

namespace {

// The frame's menu commands Stop and Dual Video.
constexpr int kStopMenuId = 10023;
constexpr int kDualVideoMenuId = 10019;
constexpr const char* kDescriptionName = "info.xml";

// Pulses the event when another program made it; creates nothing.
void PulseStartedEvent() {
    if (auto started =
            v7::platform::CNamedPulseEvent::OpenExisting(AutoOpenFileCommand::kStartedEventName))
        started->Pulse();
}

}  // namespace

AutoOpenFileCommand::AutoOpenFileCommand(const wxString& documentPath, IMainFrameHelper* helper)
    : m_strDocumentPath(documentPath),
      m_pFrameHelper(helper),
      m_createThread([](ExtractFilesThread& thread) { return thread.Create(); }) {}

bool AutoOpenFileCommand::Execute(wxCommandEvent& event) {
    m_strDocumentPath = event.GetString();
    return Execute();
}

bool AutoOpenFileCommand::Execute() {
    // The menu commands go out before the path is checked, so they are sent even for an opening
    // that is then refused.
    if (GetMainFrameHandler()) {
        // SendMenuCommand's answer only says whether a handler ran.
        (void)SendMenuCommandToMainFrame(kStopMenuId);
        (void)SendMenuCommandToMainFrame(kDualVideoMenuId);
    }
    if (m_strDocumentPath.empty()) {
        ShowMessage(kPlayerError, _("The file can not be opened maybe it is being removed!"));
        return false;
    }
    if (!wxFileName::FileExists(m_strDocumentPath)) {
        ShowMessage(kPlayerError,
                    wxString::Format(_("The %s file is not existent"), m_strDocumentPath));
        return false;
    }
    if (!m_pFrameHelper) {
        ShowMessage(kPlayerError, wxString::Format(_("Can not open %s file!"), m_strDocumentPath));
        return false;
    }
    m_pFrameHelper->SetDocumentPath(m_strDocumentPath);
    // A missing progress dialog is reported but does not end the opening.
    if (!m_pFrameHelper->ShowOpenProgress())
        ShowMessage(kPlayerError, _("Create progress dialog failure!"));
    if (!ExtractDescription()) {
        DropWorkDir();
        m_pFrameHelper->CloseOpenProgress();
        ShowMessage(kPlayerError, ExtractionFailureText());
        return false;
    }
    const bool started = StartExtraction();
    // The frame is told of a failed start as well, and the event is pulsed either way; the earlier
    // returns reach neither.
    m_pFrameHelper->SetDocumentOpened(started);
    PulseStartedEvent();
    return started;
}

bool AutoOpenFileCommand::ExtractDescription() {
    // A refusal left from an earlier run would otherwise be shown for a failure that is not its
    // own.
    m_strRefusal.clear();
    UnzipArchiveWrap unpacker(m_strDocumentPath);
    const bool extracted = unpacker.ExtractNamedFile(kDescriptionName);
    // Taken over before the result is tested, so that DropWorkDir can also remove the folder of a
    // failed unpacking.
    m_strWorkDir = unpacker.GetWorkDir();
    if (!extracted) return false;
    // A description the document cannot take is refused here, before the rest of the
    // container is unpacked and before the open document is given up for it.
    return PL7InfoProfile::CheckDescription(m_strWorkDir + "/" + kDescriptionName, &m_strRefusal);
}

wxString AutoOpenFileCommand::ExtractionFailureText() const {
    return m_strRefusal.empty() ? _("Extract info.xml failure!") : m_strRefusal;
}

bool AutoOpenFileCommand::StartExtraction() {
    auto thread = std::make_unique<ExtractFilesThread>(m_strDocumentPath, kDescriptionName,
                                                       GetMainFrameHandler());
    if (m_createThread(*thread) != wxTHREAD_NO_ERROR) {
        DropWorkDir();
        if (m_pFrameHelper) m_pFrameHelper->CloseOpenProgress();
        ShowMessage(kPlayerError, _("Can not create thread!"));
        return false;
    }
    // The folder must be set before RunExtraction, which takes the thread over; afterwards this
    // pointer is empty.
    thread->SetTargetDir(m_strWorkDir);
    if (!RunExtraction(std::move(thread))) {
        DropWorkDir();
        if (m_pFrameHelper) m_pFrameHelper->CloseOpenProgress();
        ShowMessage(kPlayerError, _("Can not create thread!"));
        return false;
    }
    if (m_pFrameHelper) m_pFrameHelper->SetExtractionFolder(m_strWorkDir);
    return true;
}

void AutoOpenFileCommand::DropWorkDir() {
    // No document will be opened from it.
    if (const std::optional<wxString> folder = WorkDirToRemove(m_strWorkDir))
        RemoveFolderTree(*folder);
    // The path is forgotten even when WorkDirToRemove names no folder to delete.
    m_strWorkDir.clear();
}

}  // namespace player
