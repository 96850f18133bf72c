// Deleting a folder with everything in it, without ever following a symbolic link.
#pragma once

#include <wx/dir.h>
#include <wx/string.h>

#include <vector>

namespace player {

// A walk over a folder that deletes each file at once and lists each sub-folder, so
// that the caller removes the folders afterwards, the innermost first. A link (to a
// file or a folder) is removed itself, never entered; a folder that cannot be opened
// is skipped. Failures are ignored: what cannot be removed stays.
class RemoveDirTraverser : public wxDirTraverser {
public:
    explicit RemoveDirTraverser(std::vector<wxString>& folders) : m_folders(folders) {}
    ~RemoveDirTraverser() override = default;

    wxDirTraverseResult OnFile(const wxString& path) override;
    wxDirTraverseResult OnDir(const wxString& path) override;
    wxDirTraverseResult OnOpenError(const wxString& path) override;

private:
    std::vector<wxString>& m_folders;
};

// Deletes folder and everything below it; a folder that is itself a link loses only
// the link. Nothing when it does not exist.
void RemoveFolderTree(const wxString& folder);

}  // namespace player
