#include "sorbity_page.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <unistd.h>

#include <string>

namespace sorbity {

bool IsOption(const wxString& argument) {
    return argument.StartsWith("-");
}

wxString PageNameFromArguments(const std::vector<wxString>& args, const wxString& programPath) {
    for (const wxString& argument : args) {
        if (!IsOption(argument)) return argument;
    }
    return wxFileName(programPath).GetName() + ".htm";
}

wxString PagePathInProgramFolder(const wxString& name, const wxString& programFolder) {
    const wxFileName page(name);
    if (page.IsAbsolute()) return name;
    return wxFileName(programFolder, page.GetFullName()).GetFullPath();
}

bool IsShowablePage(const wxString& path) {
    // wxFileExists answers for regular files only (after links), so a folder,
    // a device or a dangling link never reaches the window.
    return !path.empty() && wxFileExists(path) && !wxDirExists(path);
}

wxString ExecutablePath() {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return wxString();
    buffer.resize(static_cast<size_t>(n));
    return wxString::FromUTF8(buffer);
}

wxString FindPageToShow(const std::vector<wxString>& args, const wxString& programPath) {
    const wxString name = PageNameFromArguments(args, programPath);
    const wxString path = PagePathInProgramFolder(name, wxFileName(programPath).GetPath());
    return IsShowablePage(path) ? path : wxString();
}

}  // namespace sorbity
