#pragma once
// What the program folder's config/version.ini says of the installed product: whether
// network publishing is offered, whether the LMS item is, the version shown in the About
// box, and whether the scheduler is installed (which settings to make on a first run).
// The file is read afresh at each question (read with automatic text encoding).

#include <wx/string.h>

#include <string>

// The path of version.ini in the program folder's config folder.
std::string VersionIniPath();

// True when version.ini is missing or cannot be read; otherwise false exactly when
// "/conference" "provider" is "zel" (case-sensitive).
bool IsNetworkPublishAvailable();
// The LMS session flag when version.ini is missing or readable; false when it exists
// but cannot be read.
bool IsLmsPublishAvailable();
// "/lumora" Version, Load and Patch; false when the file is missing or at the first key
// that is (the texts read so far are kept).
bool ReadProductVersion(wxString& version, wxString& load, wxString& patch);
// Whether version.ini exists and has the group "/scheduler".
bool VersionIniHasScheduler();
