#pragma once
// The per-user profile folder that every program of the suite shares: the
// user's documents folder (the XDG one, as wxStandardPaths reports it) plus
// the product folder "Pellinord". The settings files live in its config folder.
// Needs wxWidgets' base library.

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <cstdio>
#include <string>

#include "platform/core/log.h"

namespace v7::common::detail {

// Works the folder out, without looking whether it is there.
inline wxString Pellinord7ProfileDirPath() {
    wxString dir = wxStandardPaths::Get().GetDocumentsDir();
    while (dir.length() > 1 && dir.EndsWith("/")) {
        dir.RemoveLast();
    }
    if (dir == "/") {
        dir.clear();
    }
    return dir + "/Pellinord";
}

// Works the folder out and creates it with its missing parents. When it cannot
// be created the path is still returned; the callers fail on their own when they
// put files into it.
inline std::string MakePellinord7ProfileDir() {
    const wxString dir = Pellinord7ProfileDirPath();
    wxLogNull quiet;  // the failure is reported below, once, without a log window
    // The profile holds settings, passwords and logs: a new one is the user's
    // alone (its parents are made as usual).
    const wxString parent = wxFileName(dir).GetPath();
    if (!wxFileName::DirExists(dir) &&
        ((!parent.empty() && !wxFileName::Mkdir(parent, 0777, wxPATH_MKDIR_FULL)) ||
         !wxFileName::Mkdir(dir, 0700))) {
        V7_LOG_ERROR("profile", "cannot create the profile folder %s",
                     static_cast<const char*>(dir.utf8_str()));
    }
    return std::string(dir.utf8_str());
}

}  // namespace v7::common::detail

// The profile folder without a trailing slash, worked out and created on the
// first call of the process; later calls return the same text without looking
// at the disk. Concurrent first calls wait for one another and get the same text.
inline std::string GetPellinord7ProfileDir() {
    static const std::string s_strProfileDir = v7::common::detail::MakePellinord7ProfileDir();
    return s_strProfileDir;
}
