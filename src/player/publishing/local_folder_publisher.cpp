#include "publishing/local_folder_publisher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>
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

fs::path PathOf(const wxString& text) { return fs::path(std::string(text.utf8_str())); }
wxString TextOf(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// A link is never taken for the file or folder it names.
bool IsLink(const wxString& path) {
    struct stat status;
    return ::lstat(path.utf8_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// Makes the folder (0777 less the umask) unless it is there.
bool EnsureFolder(const fs::path& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return errno == EEXIST && IsFolder(path);
}

// The folder and every missing folder above it, up to an existing one.
bool EnsureFolders(const fs::path& path) {
    if (IsFolder(path)) return true;
    if (path.has_parent_path() && path.parent_path() != path && !EnsureFolders(path.parent_path())) return false;
    return EnsureFolder(path);
}

bool CopyFileTo(const wxString& from, const fs::path& to) {
    std::error_code error;
    return fs::copy_file(PathOf(from), to, fs::copy_options::overwrite_existing, error) && !error;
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

wxDirTraverseResult FileTraverser::OnDir(const wxString&) { return wxDIR_IGNORE; }

wxDirTraverseResult FileTraverser::OnOpenError(const wxString&) { return wxDIR_IGNORE; }

wxDirTraverseResult DirTraverser::OnFile(const wxString&) { return wxDIR_CONTINUE; }

wxDirTraverseResult DirTraverser::OnDir(const wxString& path) {
    if (IsLink(path)) return wxDIR_IGNORE;
    m_folders.push_back(path);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult DirTraverser::OnOpenError(const wxString&) { return wxDIR_IGNORE; }

// ---- PublishToLocal ----

PL7InfoProfile& PublishToLocal::Document() { return m_pDocument ? *m_pDocument : *PL7InfoProfile::GetInstance(); }

void PublishToLocal::ShowMessage(const wxString& text, const wxString& caption) {
    if (m_fnMessage)
        m_fnMessage(text, caption);
    else
        wxMessageBox(text, caption, wxOK | wxCENTRE, nullptr);
}

wxString PublishToLocal::BaseName(const wxString& pageName) {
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
        const unsigned char c = static_cast<unsigned char>(utf8.data()[k]);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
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
    page += "\r\n</HEAD>\t\r\n\t<BODY LANGUAGE=javascript onload=\"return window_onload()\">\t\t\r\n</BODY>\t\t\r\n</HTML>";
    return page;
}

bool PublishToLocal::Publish(const ChapterEdit::PlaybackEntries& list, const wxString& folder,
                             const wxString& pageName) {
    ChapterEdit edit;
    if (!list.empty()) {
        if (!edit.WriteLocalPlayback(&Document(), list)) return false;
    } else {
        (void)edit.WriteLocalPlayback(&Document(), list);  // earlier entries go
    }
    if (!PublishToFolder(folder, pageName)) {
        (void)edit.WriteLocalPlayback(&Document(), {});
        return false;
    }
    std::error_code error;
    fs::remove(PathOf(folder) / PathOf(BaseName(pageName) + "_files") / "infobak.xml", error);
    return true;
}

bool PublishToLocal::PublishToFolder(const wxString& folder, const wxString& pageName) {
    const wxString base = BaseName(pageName);
    if (!CopyViewer(folder, base + ".exe")) return false;
    if (!WriteLauncherPage(TextOf(PathOf(folder) / PathOf(base + ".htm")), base)) return false;
    const fs::path files = PathOf(folder) / PathOf(base + "_files");
    if (!EnsureFolder(files)) return false;
    if (!CopyTemplate(TextOf(files))) return false;
    return CopyRecordingFiles(TextOf(files));
}

bool PublishToLocal::CopyViewer(const wxString& folder, const wxString& fileName) {
    const fs::path cdr = fs::path(v7::common::GetProgramDir()) / v7::common::kPublishedViewerFolder;
    if (!IsFolder(cdr)) return false;
    const fs::path viewer = cdr / v7::common::kPublishedViewerName;
    std::error_code error;
    if (!fs::is_regular_file(viewer, error)) return false;
    const fs::path target = PathOf(folder) / PathOf(fileName);
    if (!CopyFileTo(TextOf(viewer), target)) return false;
    // Started from the published folder, it must run.
    return ::chmod(target.c_str(), 0755) == 0;
}

bool PublishToLocal::WriteLauncherPage(const wxString& path, const wxString& base) {
    const int fd = ::open(path.utf8_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const std::string page = LauncherPage(base);
    size_t written = 0;
    while (written < page.size()) {
        const ssize_t n = ::write(fd, page.data() + written, page.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    return written == page.size() && closed;
}

bool PublishToLocal::CopyTemplate(const wxString& target) {
    const fs::path templ = fs::path(v7::common::GetProgramDir()) / "template" / "quorvane";
    if (!IsFolder(templ)) return false;
    const fs::path to = PathOf(target);
    for (const wxString& file : FilesIn(TextOf(templ))) {
        const wxString name = wxFileName(file).GetFullName();
        for (const char* wanted : {"default.htm", "lumoralang.xml", "lumoraplayer.swf"}) {
            if (name.CmpNoCase(wanted) != 0) continue;
            if (!CopyFileTo(file, to / wanted)) return false;
        }
    }
    const fs::path images = to / "images";
    if (!EnsureFolder(images)) return false;
    const fs::path templImages = templ / "images";
    ShowMessage(TextOf(templImages) + "/", "Message");
    if (!IsFolder(templImages)) return false;
    for (const wxString& file : FilesIn(TextOf(templImages)))
        if (!CopyFileTo(file, images / PathOf(wxFileName(file).GetFullName().Lower()))) return false;
    return true;
}

bool PublishToLocal::CopyRecordingFiles(const wxString& target) {
    const wxString work = Document().GetWorkDir();
    const fs::path to = PathOf(target);
    if (!EnsureFolder(to)) return false;
    if (work.empty() || !IsFolder(PathOf(work))) return false;
    std::vector<wxString> folders;
    {
        DirTraverser traverser(folders);
        Walk(work, traverser);
    }
    for (const wxString& file : FilesIn(work))
        if (!CopyFileTo(file, to / PathOf(wxFileName(file).GetFullName()))) return false;
    const wxString prefix = work.EndsWith("/") ? work : work + "/";
    for (const wxString& folder : folders) {
        if (!IsFolder(PathOf(folder))) continue;
        // The sub-folder's place below the work folder, kept below the target.
        wxString relative;
        if (!folder.StartsWith(prefix, &relative) || relative.empty()) return false;
        const fs::path into = to / PathOf(relative);
        if (!EnsureFolders(into)) return false;
        for (const wxString& file : FilesIn(folder))
            if (!CopyFileTo(file, into / PathOf(wxFileName(file).GetFullName()))) return false;
    }
    return true;
}

}  // namespace player
