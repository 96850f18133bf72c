/*
 * Settles which page file the viewer shows and judges addresses by scheme, host and port. A name
 * is taken from the arguments or the program's own name, made into a path, then tested on disk;
 * RunSorbity takes these steps one by one, FindPageToShow in one call. IsSameOrigin and
 * IsWebAddress both rest on OriginOf, so the two agree on how an address is split. No state is
 * kept between calls.
 */
#include "sorbity_page.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <unistd.h>

#include <string>

namespace sorbity {

bool IsOption(const wxString& argument) { return argument.StartsWith("-"); }

wxString PageNameFromArguments(const std::vector<wxString>& args, const wxString& programPath) {
    for (const wxString& argument : args) {
        if (!IsOption(argument)) return argument;
    }
    // The last extension is dropped: /opt/show/talk gives talk.htm.
    return wxFileName(programPath).GetName() + ".htm";
}

wxString PagePathInProgramFolder(const wxString& name, const wxString& programFolder) {
    const wxFileName page(name);
    if (page.IsAbsolute()) return name;
    // Only the file name of a relative path survives: "sub/a.htm" becomes a.htm beside the
    // program.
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
    // readlink cuts a long path without saying so, so a full buffer counts as failure. It writes
    // no terminator either, hence the resize to n.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return wxString();
    buffer.resize(static_cast<size_t>(n));
    return wxString::FromUTF8(buffer);
}

wxString FindPageToShow(const std::vector<wxString>& args, const wxString& programPath) {
    const wxString name = PageNameFromArguments(args, programPath);
    const wxString path = PagePathInProgramFolder(name, wxFileName(programPath).GetPath());
    return IsShowablePage(path) ? path : wxString();
}

// Parts not found stay empty; an empty scheme means the address could not be read.
WebOrigin OriginOf(const wxString& url) {
    WebOrigin origin;
    const size_t colon = url.find(':');
    if (colon == wxString::npos || colon == 0) return origin;
    const wxString scheme = url.substr(0, colon).Lower();
    for (const wxUniChar c : scheme) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
              c == '.')) {
            return origin;
        }
    }
    origin.strScheme = scheme;
    if (url.compare(colon + 1, 2, "//") != 0) return origin;  // no authority: "about:", "data:"
    const size_t start = colon + 3;
    size_t end = url.find_first_of("/?#\\", start);
    if (end == wxString::npos) end = url.size();
    // Parsers read a backslash here differently (a path to one, part of the user
    // name to another): such an address has no origin that can be trusted.
    if (end < url.size() && url[end] == '\\') return WebOrigin{};
    wxString authority = url.substr(start, end - start);
    const size_t at = authority.rfind('@');
    if (at != wxString::npos) authority = authority.substr(at + 1);
    wxString host = authority;
    wxString port;
    // Colons inside brackets belong to an IPv6 host: "[::1]:8080" splits into "[::1]" and "8080".
    if (authority.StartsWith("[")) {
        const size_t close = authority.find(']');
        host = authority.substr(0, close == wxString::npos ? authority.size() : close + 1);
        if (close != wxString::npos && close + 1 < authority.size() &&
            authority[close + 1] == ':') {
            port = authority.substr(close + 2);
        }
    } else {
        const size_t portColon = authority.rfind(':');
        if (portColon != wxString::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
    }
    if (port.empty()) {
        if (scheme == "http") port = "80";
        if (scheme == "https") port = "443";
    }
    origin.strHost = host.Lower();
    origin.strPort = port;
    return origin;
}

bool IsSameOrigin(const wxString& url, const wxString& other) {
    const WebOrigin a = OriginOf(url);
    const WebOrigin b = OriginOf(other);
    // Without the scheme test two unreadable addresses would match on their empty parts.
    return !a.strScheme.empty() && a.strScheme == b.strScheme && a.strHost == b.strHost &&
           a.strPort == b.strPort;
}

bool IsWebAddress(const wxString& url) {
    const WebOrigin origin = OriginOf(url);
    return (origin.strScheme == "http" || origin.strScheme == "https") && !origin.strHost.empty();
}

}  // namespace sorbity
