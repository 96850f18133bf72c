/*
 * Publishes the recording in a fixed order: Publish writes the playback list into the document,
 * then PublishToFolder copies the viewer, writes the launcher page and fills the _files folder
 * from the web template and the work folder. The list goes first so that the copied files already
 * carry it, and the recording's files come last, replacing template files of the same name. A
 * failing step returns false through Fail, which leaves the first reason in m_strFailure; the run
 * ends there, and files already written stay in the folder. The file helpers hand back error
 * codes, which the steps turn into sentences for the user.
 */
#include "publishing/local_folder_publisher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "document/pl7_info_profile.h"
#include "v7_common/program_dir.h"
#include "v7_common/published_viewer.h"

namespace player {

namespace {

namespace fs = std::filesystem;

// Both directions of this pair use UTF-8, whatever the locale, so a valid name survives the way
// from wxString to fs::path and back.
fs::path PathOf(const wxString& text) { return fs::path(std::string(text.utf8_str())); }
wxString TextOf(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// A link is never taken for the file or folder it names.
bool IsLink(const wxString& path) {
    // lstat looks at the entry itself, where stat would report the link's target; a path that
    // cannot be examined counts as no link.
    struct stat status;
    return ::lstat(path.utf8_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::error_code SystemError(int number) { return std::error_code(number, std::generic_category()); }

// The system's word for an error, as a sentence ends with it.
wxString Why(const std::error_code& error) { return wxString::FromUTF8(error.message()); }

// Makes the folder (0777 less the umask) unless it is there; what stopped it, if anything.
std::error_code EnsureFolder(const fs::path& path) {
    // mkdir is tried first and its error examined afterwards, so a folder that another process
    // makes in the meantime is no failure. It makes one level only: a missing parent gives ENOENT.
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    if (errno != EEXIST) return SystemError(errno);
    return IsFolder(path) ? std::error_code() : SystemError(ENOTDIR);  // a file of that name
}

// The folder and every missing folder above it, up to an existing one.
std::error_code EnsureFolders(const fs::path& path) {
    if (IsFolder(path)) return {};
    // For "/a/b/c" with only "/a" there, the calls climb to "/a" and then make "/a/b" and
    // "/a/b/c". The comparison with path ends the climb at the root, which is its own parent.
    if (path.has_parent_path() && path.parent_path() != path) {
        if (const std::error_code error = EnsureFolders(path.parent_path())) return error;
    }
    return EnsureFolder(path);
}

std::error_code CopyFileTo(const wxString& from, const fs::path& to) {
    std::error_code error;
    // copy_file can return false without setting an error; EIO then keeps the caller from taking
    // that for a success.
    if (!fs::copy_file(PathOf(from), to, fs::copy_options::overwrite_existing, error) && !error)
        error = SystemError(EIO);
    return error;
}

wxString FolderFailure(const fs::path& folder, const std::error_code& error) {
    return wxString::Format(_("The folder %s cannot be made: %s."), TextOf(folder), Why(error));
}

wxString CopyFailure(const wxString& from, const fs::path& to, const std::error_code& error) {
    return wxString::Format(_("%s cannot be copied to %s: %s."), from, TextOf(to), Why(error));
}

// The walk of one folder: files, folders and hidden entries, no link followed.
template <typename Traverser>
void Walk(const wxString& folder, Traverser& traverser) {
    wxLogNull quiet;  // a folder that cannot be opened is skipped without a message
    wxDir dir(folder);
    if (!dir.IsOpened()) return;
    dir.Traverse(traverser, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
}

std::vector<wxString> FilesIn(const wxString& folder) {
    std::vector<wxString> files;
    FileTraverser traverser(files);
    Walk(folder, traverser);
    return files;
}

bool EndsWithNoCase(const wxString& text, const wxString& tail) {
    return text.length() >= tail.length() && text.Right(tail.length()).CmpNoCase(tail) == 0;
}

}  // namespace

// ---- The walkers ----

wxDirTraverseResult FileTraverser::OnFile(const wxString& path) {
    if (!IsLink(path)) m_files.push_back(path);
    return wxDIR_CONTINUE;
}

// wxDIR_IGNORE keeps the walk out of sub-folders, so FilesIn lists one level and
// CopyRecordingFiles calls it once for each folder.
wxDirTraverseResult FileTraverser::OnDir(const wxString&) { return wxDIR_IGNORE; }

wxDirTraverseResult FileTraverser::OnOpenError(const wxString&) { return wxDIR_IGNORE; }

wxDirTraverseResult DirTraverser::OnFile(const wxString&) { return wxDIR_CONTINUE; }

wxDirTraverseResult DirTraverser::OnDir(const wxString& path) {
    // Ignoring a link also keeps the walk out of whatever lies beneath it. Other folders are noted
    // before they are entered, so parents precede their children in the list.
    if (IsLink(path)) return wxDIR_IGNORE;
    m_folders.push_back(path);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult DirTraverser::OnOpenError(const wxString&) { return wxDIR_IGNORE; }

// ---- PublishToLocal ----

PL7InfoProfile& PublishToLocal::Document() {
    return m_pDocument ? *m_pDocument : *PL7InfoProfile::GetInstance();
}

bool PublishToLocal::Fail(const wxString& reason) {
    if (m_strFailure.empty()) m_strFailure = reason;
    return false;
}

void PublishToLocal::ShowMessage(const wxString& text, const wxString& caption) {
    if (m_fnMessage)
        m_fnMessage(text, caption);
    else
        wxMessageBox(text, caption, wxOK | wxCENTRE, nullptr);
}

wxString PublishToLocal::BaseName(const wxString& pageName) {
    // At most one ending comes off: "Talk.htm.html" gives "Talk.htm".
    if (EndsWithNoCase(pageName, ".htm")) return pageName.Left(pageName.length() - 4);
    if (EndsWithNoCase(pageName, ".html")) return pageName.Left(pageName.length() - 5);
    return pageName;
}

std::string PublishToLocal::EncodePathSegment(const wxString& name) {
    static const char kKept[] = "-._~!$&()*+,;=:@";
    static const char kHex[] = "0123456789ABCDEF";
    const wxScopedCharBuffer utf8 = name.utf8_str();
    std::string out;
    for (size_t k = 0; k < utf8.length(); ++k) {
        // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and
        // index kHex out of range. "Maß 1" becomes "Ma%C3%9F%201", as ß is the two bytes C3 9F.
        const unsigned char c = static_cast<unsigned char>(utf8.data()[k]);
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::char_traits<char>::find(kKept, sizeof kKept - 1, char(c)) != nullptr);
        if (kept) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string PublishToLocal::LauncherPage(const wxString& base) {
    std::string page = "\xEF\xBB\xBF";
    page += "<HTML>\t\t<HEAD>\t\t<TITLE>LumoraContent</TITLE>\t";
    page += "<SCRIPT LANGUAGE=javascript>\t\t<!--\r\n\t\tfunction window_onload()\r\n {\t\t";
    page += "location.href = '";
    page += EncodePathSegment(base);
    page += "_files/default.htm';\r\n\t}\r\n\t//-->\r\n\t</SCRIPT>\t";
    page +=
        "\r\n</HEAD>\t\r\n\t<BODY LANGUAGE=javascript onload=\"return window_onload()\">\t\t\r\n</BODY>\t\t\r\n</HTML>";
    return page;
}

bool PublishToLocal::Publish(const ChapterEdit::PlaybackEntries& list, const wxString& folder,
                             const wxString& pageName) {
    m_strFailure.clear();
    ChapterEdit edit;
    if (!list.empty()) {
        // A list that cannot be written ends the run here, before anything in the target folder is
        // touched.
        if (!edit.WriteLocalPlayback(&Document(), list))
            return Fail(_("The chosen files cannot be written into the recording's info.xml."));
    } else {
        // No entries to write: a failure leaves earlier ones, which the publishing below replaces.
        (void)edit.WriteLocalPlayback(&Document(), list);  // earlier entries go
    }
    if (!PublishToFolder(folder, pageName)) {
        // The publishing has failed and said so; the entries written just above go again as far as
        // they can.
        (void)edit.WriteLocalPlayback(&Document(), {});
        return false;
    }
    // The publication counts as done even if this removal fails; the error object keeps remove
    // from throwing.
    std::error_code error;
    fs::remove(PathOf(folder) / PathOf(BaseName(pageName) + "_files") / "infobak.xml", error);
    return true;
}

bool PublishToLocal::PublishToFolder(const wxString& folder, const wxString& pageName) {
    // "Talk.htm" and "Talk.html" both lead to Talk.exe, Talk.htm and Talk_files, and files already
    // there are overwritten. The folder itself must exist: it is not made here, so a missing one
    // fails no later than the viewer's copy.
    const wxString base = BaseName(pageName);
    if (!CopyViewer(folder, base + ".exe")) return false;
    if (!WriteLauncherPage(TextOf(PathOf(folder) / PathOf(base + ".htm")), base)) return false;
    const fs::path files = PathOf(folder) / PathOf(base + "_files");
    if (const std::error_code error = EnsureFolder(files)) return Fail(FolderFailure(files, error));
    if (!CopyTemplate(TextOf(files))) return false;
    return CopyRecordingFiles(TextOf(files));
}

bool PublishToLocal::CopyViewer(const wxString& folder, const wxString& fileName) {
    const fs::path cdr = fs::path(v7::common::GetProgramDir()) / v7::common::kPublishedViewerFolder;
    const fs::path viewer = cdr / v7::common::kPublishedViewerName;
    std::error_code error;
    if (!IsFolder(cdr) || !fs::is_regular_file(viewer, error))
        return Fail(wxString::Format(_("The page viewer %s is missing."), TextOf(viewer)));
    const fs::path target = PathOf(folder) / PathOf(fileName);
    if (const std::error_code copied = CopyFileTo(TextOf(viewer), target))
        return Fail(wxString::Format(_("The page viewer cannot be copied to %s: %s."),
                                     TextOf(target), Why(copied)));
    // Started from the published folder, it must run.
    if (::chmod(target.c_str(), 0755) == 0) return true;
    return Fail(wxString::Format(_("The page viewer copied to %s cannot be made a program: %s."),
                                 TextOf(target), Why(SystemError(errno))));
}

bool PublishToLocal::WriteLauncherPage(const wxString& path, const wxString& base) {
    // The number is passed by value, so errno is read before the message is formatted, which could
    // change it.
    const auto failed = [&](int number) {
        return Fail(wxString::Format(_("The page %s cannot be written: %s."), path,
                                     Why(SystemError(number))));
    };
    const int fd = ::open(path.utf8_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failed(errno);
    const std::string page = LauncherPage(base);
    size_t written = 0;
    int writeError = 0;
    // write may take fewer bytes than offered, so each round goes on from written until the whole
    // page is out. A call interrupted by a signal before writing anything is simply repeated.
    while (written < page.size()) {
        const ssize_t n = ::write(fd, page.data() + written, page.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so ENOSPC stands for it, and leaving the loop
            // keeps it from spinning.
            writeError = n < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<size_t>(n);
    }
    // The file is closed on either outcome, and a failing close counts too, since a file system
    // may report a delayed write error only then. An error from write takes precedence, having
    // come first.
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    if (writeError) return failed(writeError);
    if (closeError) return failed(closeError);
    return true;
}

bool PublishToLocal::CopyTemplate(const wxString& target) {
    const fs::path templ = fs::path(v7::common::GetProgramDir()) / "template" / "quorvane";
    if (!IsFolder(templ))
        return Fail(wxString::Format(_("The web template %s is missing."), TextOf(templ)));
    const fs::path to = PathOf(target);
    for (const wxString& file : FilesIn(TextOf(templ))) {
        const wxString name = wxFileName(file).GetFullName();
        for (const char* wanted : {"default.htm", "lumoralang.xml", "lumoraplayer.swf"}) {
            // Template names are matched without regard to case but written as listed, so
            // "Default.HTM" arrives as "default.htm", the name the launcher page asks for on a
            // case-sensitive file system.
            if (name.CmpNoCase(wanted) != 0) continue;
            if (const std::error_code error = CopyFileTo(file, to / wanted))
                return Fail(CopyFailure(file, to / wanted, error));
        }
    }
    const fs::path images = to / "images";
    if (const std::error_code error = EnsureFolder(images))
        return Fail(FolderFailure(images, error));
    const fs::path templImages = templ / "images";
    ShowMessage(TextOf(templImages) + "/", "Message");
    if (!IsFolder(templImages))
        return Fail(wxString::Format(_("The web template's pictures %s are missing."),
                                     TextOf(templImages)));
    for (const wxString& file : FilesIn(TextOf(templImages))) {
        // Pictures arrive under lower-case names: "Logo.PNG" becomes "logo.png".
        const fs::path copy = images / PathOf(wxFileName(file).GetFullName().Lower());
        if (const std::error_code error = CopyFileTo(file, copy))
            return Fail(CopyFailure(file, copy, error));
    }
    return true;
}

bool PublishToLocal::CopyRecordingFiles(const wxString& target) {
    const wxString work = Document().GetWorkDir();
    const fs::path to = PathOf(target);
    if (const std::error_code error = EnsureFolder(to)) return Fail(FolderFailure(to, error));
    if (work.empty() || !IsFolder(PathOf(work)))
        return Fail(wxString::Format(_("The recording's work folder %s is missing."), work));
    std::vector<wxString> folders;
    {
        DirTraverser traverser(folders);
        Walk(work, traverser);
    }
    for (const wxString& file : FilesIn(work)) {
        const fs::path copy = to / PathOf(wxFileName(file).GetFullName());
        if (const std::error_code error = CopyFileTo(file, copy))
            return Fail(CopyFailure(file, copy, error));
    }
    // The closing slash makes the prefix match whole folder names: with "/w/rec" as the work
    // folder, "/w/rec/pics/a" gives "pics/a", while "/w/rec2/x" does not match.
    const wxString prefix = work.EndsWith("/") ? work : work + "/";
    for (const wxString& folder : folders) {
        // The list was taken before the copying began, so a folder may have gone since; it is
        // passed over.
        if (!IsFolder(PathOf(folder))) continue;
        // The sub-folder's place below the work folder, kept below the target.
        wxString relative;
        if (!folder.StartsWith(prefix, &relative) || relative.empty())
            return Fail(wxString::Format(
                _("The folder %s lies outside the recording's work folder %s."), folder, work));
        const fs::path into = to / PathOf(relative);
        // This happens before the files are listed, so a sub-folder without files is published
        // too, as an empty one.
        if (const std::error_code error = EnsureFolders(into))
            return Fail(FolderFailure(into, error));
        for (const wxString& file : FilesIn(folder)) {
            // Only the file's own name is taken from its path, as into already holds the rest:
            // "/w/rec/pics/a/1.png" goes to pics/a/1.png below the target.
            const fs::path copy = into / PathOf(wxFileName(file).GetFullName());
            if (const std::error_code error = CopyFileTo(file, copy))
                return Fail(CopyFailure(file, copy, error));
        }
    }
    return true;
}

}  // namespace player
