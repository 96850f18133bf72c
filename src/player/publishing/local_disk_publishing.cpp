/*
 * Shows the publication dialog on a record and, in a separate call, publishes a playback list into
 * a folder through a publisher made for that one call, keeping its failure reason for the caller.
 */
#include "publishing/local_disk_publishing.h"

#include <wx/intl.h>

#include "publishing/convert_mp4_to_mp3_dlg.h"
#include "publishing/local_folder_publisher.h"

namespace player {

int LocalDiskPublishing::RunOptions(wxWindow* parent, PublishInfo& record,
                                    std::vector<LocalPlaybackEntry>& items) {
    ConvertMP4ToMP3Dlg dialog(parent, ConvertMP4ToMP3Dlg::ID_DIALOG, _("Publish to local disk"),
                              wxDefaultPosition, wxSize(420, 300),
                              wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    dialog.SetPublishInfo(&record);
    const int result = m_fnRun ? m_fnRun(dialog) : dialog.ShowModal();
    // Any result but wxID_YES leaves items as the caller passed it.
    if (result == wxID_YES) items = dialog.GetPublishList();
    return result;
}

int LocalDiskPublishing::PublishLocal(const std::vector<LocalPlaybackEntry>& items,
                                      const wxString& folder, const wxString& fileName) {
    PublishToLocal publisher;
    if (m_fnMessage) publisher.SetMessageFunction(m_fnMessage);
    const bool published = publisher.Publish(items, folder, fileName);
    // A success empties the text, so no reason from an earlier publication lingers.
    m_strFailure = published ? wxString() : publisher.GetFailure();
    return published ? 1 : 0;
}

}  // namespace player
