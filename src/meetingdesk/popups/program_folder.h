#pragma once
// The folder under which the conference client finds its skin and other data:
// the program folder, or a "quorlith_Mini" folder beside it when one exists.

#include <wx/string.h>

// Without a trailing slash. Worked out once for each program folder
// (v7::common::GetProgramDir) and kept.
wxString GetProgramFolder();

// The folder of the conference pictures, ending in "/": GetProgramFolder() +
// "/skin/images/conference/".
wxString GetConferenceImageFolder();
