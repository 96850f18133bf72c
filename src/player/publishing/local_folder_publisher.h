// Publishing the open recording into a local folder F under a page name N (B is N
// without ".htm" or ".html"): F/B.htm, a launcher page that sends the browser on to
// B_files/default.htm; F/B.exe, the page viewer of the program folder's cdr folder,
// which shows the page bearing its own name; and F/B_files with the player's web
// template (template/quorvane: default.htm, lumoralang.xml and images/) and every file
// of the work folder, its sub-folders at their own relative paths. info.xml carries
// the local-playback list while the files are copied.
//
// The work folder is walked without following links, and a link in it is not copied:
// only what lies inside the folder goes into a publication.
//
// A publication that fails keeps the reason of its first failing step (the missing viewer
// or template, the folder or file that cannot be made or copied, with the system's word
// for it), for the box and the log line that tell the user.
#pragma once

#include <wx/dir.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

#include "document/chapter_edit.h"

namespace player {

class PL7InfoProfile;

// The files directly inside a folder (no sub-folder entered).
class FileTraverser : public wxDirTraverser {
public:
    explicit FileTraverser(std::vector<wxString>& files) : m_files(files) {}
    wxDirTraverseResult OnFile(const wxString& path) override;
    wxDirTraverseResult OnDir(const wxString& path) override;
    wxDirTraverseResult OnOpenError(const wxString& path) override;

private:
    std::vector<wxString>& m_files;
};

// Every sub-folder of a folder at any depth.
class DirTraverser : public wxDirTraverser {
public:
    explicit DirTraverser(std::vector<wxString>& folders) : m_folders(folders) {}
    wxDirTraverseResult OnFile(const wxString& path) override;
    wxDirTraverseResult OnDir(const wxString& path) override;
    wxDirTraverseResult OnOpenError(const wxString& path) override;

private:
    std::vector<wxString>& m_folders;
};

class PublishToLocal {
public:
    // A box with an OK button, centred, without a parent.
    using MessageFunction = std::function<void(const wxString& text, const wxString& caption)>;

    PublishToLocal() = default;
    virtual ~PublishToLocal() = default;

    // Where the box of CopyTemplate goes; wxMessageBox unless set.
    void SetMessageFunction(MessageFunction function) { m_fnMessage = std::move(function); }
    // The description whose work folder is published; the process-wide one unless set.
    void SetDocument(PL7InfoProfile* document) { m_pDocument = document; }

    // Writes the list into info.xml, then the folder; on failure the list leaves
    // info.xml again. F/B_files/infobak.xml goes after a success.
    bool Publish(const ChapterEdit::PlaybackEntries& list, const wxString& folder,
                 const wxString& pageName);
    bool PublishToFolder(const wxString& folder, const wxString& pageName);
    bool CopyViewer(const wxString& folder, const wxString& fileName);
    bool WriteLauncherPage(const wxString& path, const wxString& base);
    // Each step fails the publication at the first copy that fails.
    bool CopyTemplate(const wxString& target);
    bool CopyRecordingFiles(const wxString& target);

    // Why the last publication failed, in a sentence; empty while none did.
    [[nodiscard]] const wxString& GetFailure() const { return m_strFailure; }

    // N without a final ".htm" or ".html" (either case).
    static wxString BaseName(const wxString& pageName);
    // The launcher page's bytes for a base name: the byte-order mark and the page, the
    // name percent-encoded as a path segment of the address in its script string.
    static std::string LauncherPage(const wxString& base);
    // The name as one segment of a relative address: bytes other than letters, digits
    // and "-._~!$&()*+,;=:@" as %XX of their UTF-8 (so also every quote and backslash).
    static std::string EncodePathSegment(const wxString& name);

private:
    PL7InfoProfile& Document();
    void ShowMessage(const wxString& text, const wxString& caption);
    // Keeps the reason unless an earlier step gave one; false.
    bool Fail(const wxString& reason);

    MessageFunction m_fnMessage;
    PL7InfoProfile* m_pDocument = nullptr;
    wxString m_strFailure;
};

}  // namespace player
