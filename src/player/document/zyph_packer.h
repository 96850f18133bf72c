// Packing a work folder into a .zyph container for a save: every regular file of the
// folder and its sub-folders, stored without compression, named relative to the
// folder, with the progress reported as command events 11014 to a window.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

namespace player {

// The progress of one packing, posted to a window.
class ZipZyphCallback {
public:
    virtual ~ZipZyphCallback() = default;
    // Where the events go, and their id (kSaveProgressEventId for a save).
    void SetTarget(wxEvtHandler* window, int eventId);
    // The share of the archive written so far, 0 to 1: posts its percentage
    // (truncated; 98 and above as 100) when a target is set. True: the packing goes on.
    virtual bool Callback(double fraction);

private:
    wxEvtHandler* m_pTarget = nullptr;
    int m_nEventId = -1;
};

// Writes a new archive at targetPath, where no file may exist yet, from every regular
// file of sourceFolder and its sub-folders (links are left out, never followed),
// stored; false leaves no file there. callback may be null; error receives why.
bool ZipFolder(const wxString& sourceFolder, const wxString& targetPath, ZipZyphCallback* callback,
               wxString* error = nullptr);

// Saves the work folder as the container at targetPath, the document's own or another:
// the archive is written beside it, as targetPath + "." + 15 random letters and
// digits, and renamed over it only once complete and on disk, so the old file stays
// untouched until then. A failure deletes only the new file. False, writing nothing,
// when the work folder does not exist.
bool SaveZyphContainer(const wxString& sourceFolder, const wxString& targetPath,
                       ZipZyphCallback* callback, wxString* error = nullptr);

}  // namespace player
