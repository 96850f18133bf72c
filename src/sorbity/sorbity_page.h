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
[[nodiscard]] wxString PageNameFromArguments(const std::vector<wxString>& args,
                                             const wxString& programPath);

// An absolute name stays as it is; a relative one keeps only its file name and
// is looked for in the program folder, so that no folder part of it counts.
[[nodiscard]] wxString PagePathInProgramFolder(const wxString& name, const wxString& programFolder);

// Only an existing file opens the viewer: not a folder, nor a name of nothing.
[[nodiscard]] bool IsShowablePage(const wxString& path);

// The path of the running executable (links resolved), or empty.
[[nodiscard]] wxString ExecutablePath();

// Where an address leads, as the web's same-origin rule sees it: the scheme and
// host in lower case and the port, the scheme's own when none is written
// ("80" for http, "443" for https). Empty parts for what the address lacks.
struct WebOrigin {
    wxString strScheme;
    wxString strHost;
    wxString strPort;
};
[[nodiscard]] WebOrigin OriginOf(const wxString& url);
// The same scheme, host and port.
[[nodiscard]] bool IsSameOrigin(const wxString& url, const wxString& other);
// An http or https address with a host: what the desktop's browser may open.
[[nodiscard]] bool IsWebAddress(const wxString& url);

// The three steps together: the page to show, or an empty text when there is none.
[[nodiscard]] wxString FindPageToShow(const std::vector<wxString>& args,
                                      const wxString& programPath);

}  // namespace sorbity
