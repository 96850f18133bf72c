#pragma once
// Which page the viewer shows: the first argument that is not an option, or,
// without one, the page that bears the program's own name. Needs no display.

#include <wx/string.h>

#include <vector>

namespace sorbity {

// Options begin with "-"; a path that begins with "/" is a page, not an option.
[[nodiscard]] bool IsOption(const wxString& argument);

// The page as named: the first argument that is not an option, else the
// program's file name without folder and extension followed by ".htm"
// (a copy named "lecture" or "lecture.exe" names "lecture.htm").
[[nodiscard]] wxString PageNameFromArguments(const std::vector<wxString>& args, const wxString& programPath);

// An absolute name stays as it is; a relative one keeps only its file name and
// is looked for in the program folder, so that no folder part of it counts.
[[nodiscard]] wxString PagePathInProgramFolder(const wxString& name, const wxString& programFolder);

// Only an existing file opens the viewer: not a folder, nor a name of nothing.
[[nodiscard]] bool IsShowablePage(const wxString& path);

// The path of the running executable (links resolved), or empty.
[[nodiscard]] wxString ExecutablePath();

// The three steps together: the page to show, or an empty text when there is none.
[[nodiscard]] wxString FindPageToShow(const std::vector<wxString>& args, const wxString& programPath);

}  // namespace sorbity
