/*
 * Deletes in two passes: the traversal unlinks files and links as it meets them and appends real
 * folders to a vector that RemoveFolderTree owns and empties from disk afterwards.
 */
#include "document/remove_dir_traverser.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

namespace player {

wxDirTraverseResult RemoveDirTraverser::OnFile(const wxString& path) {
    ::unlink(path.utf8_str());  // a link is removed, not what it names
    return wxDIR_CONTINUE;
}

wxDirTraverseResult RemoveDirTraverser::OnDir(const wxString& path) {
    struct stat status;
    // lstat describes the link itself, where stat would describe its target.
    if (::lstat(path.utf8_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
        ::unlink(path.utf8_str());
        return wxDIR_IGNORE;
    }
    m_folders.push_back(path);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult RemoveDirTraverser::OnOpenError(const wxString&) { return wxDIR_IGNORE; }

void RemoveFolderTree(const wxString& folder) {
    struct stat status;
    if (::lstat(folder.utf8_str(), &status) != 0) return;
    if (!S_ISDIR(status.st_mode)) {
        ::unlink(folder.utf8_str());
        return;
    }
    std::vector<wxString> folders;
    {
        wxLogNull quiet;  // a folder that cannot be opened is skipped without a message
        wxDir dir(folder);
        if (dir.IsOpened()) {
            RemoveDirTraverser traverser(folders);
            // Without wxDIR_HIDDEN dot files would stay, and rmdir refuses a folder that is not
            // empty.
            dir.Traverse(traverser, wxString(),
                         wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
        }
    }
    // A parent is listed before its children: a, a/b is removed as a/b, a.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->utf8_str());
    ::rmdir(folder.utf8_str());
}

}  // namespace player
