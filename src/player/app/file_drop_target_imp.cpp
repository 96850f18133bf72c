#include "app/file_drop_target_imp.h"

#include <wx/filename.h>

#include "app/main_frame_helper.h"
#include "document/auto_open_file_command.h"

bool FileDropTargetImp::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) {
    const wxString name = names.empty() ? wxString() : names[0];
    if (name.empty()) return true;
    if (m_pFrameHelper && m_pFrameHelper->IsDocumentOpen()) m_pFrameHelper->StopPlaying();
    if (wxFileName(name).GetExt() != "zyph") return false;
    player::AutoOpenFileCommand open(name, m_pFrameHelper);
    // A file that does not open says so in its own error box.
    (void)open.Execute();
    return true;
}
