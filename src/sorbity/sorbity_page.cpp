#include "sorbity_page.h"

#include <wx/filefn.h>
#include <wx/filename.h>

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

wxString FindPageToShow(const std::vector<wxString>& args, const wxString& programPath) {
    const wxString name = PageNameFromArguments(args, programPath);
    const wxString path = PagePathInProgramFolder(name, wxFileName(programPath).GetPath());
    return IsShowablePage(path) ? path : wxString();
}

}  // namespace sorbity
