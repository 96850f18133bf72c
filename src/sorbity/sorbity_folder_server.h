#pragma once
// The files of the page's folder, served to the viewer's web view by a small
// web server of its own on loopback, under a path no other program can guess.
// A page opened from the disk is shown from there rather than by its file URL:
// the web engine then reads no file:// address for it, the server answers
// with files of that folder (or of folders below it) only, whatever ".." or
// link leads elsewhere, and each answer carries a content policy that lets the
// page load nothing but what this server gives (and data it holds itself), so
// that nothing of it goes out to the network either. Media elements read their
// files from it in parts, as from any web server.
//
// The server runs on the GUI thread's main loop, where the web view runs.

#include <wx/string.h>

#include <memory>

namespace sorbity {

class FolderServer {
public:
    FolderServer();
    ~FolderServer();
    FolderServer(const FolderServer&) = delete;
    FolderServer& operator=(const FolderServer&) = delete;

    // Serves the files below `folder` (links resolved) on a port of 127.0.0.1
    // that the system chooses. False, with a trace line, when it cannot.
    [[nodiscard]] bool Start(const wxString& folder);
    // The address of a file of the folder: `escapedPath` relative to it, escaped
    // as in a file URL ("my%20talk.htm", "sub/a.xml").
    [[nodiscard]] wxString UrlOf(const wxString& escapedPath) const;
    // The file URL of an address of this server, for a developer's trace; any
    // other address as it is.
    [[nodiscard]] wxString FileUrlOf(const wxString& url) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace sorbity
