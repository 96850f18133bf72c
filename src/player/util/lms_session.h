#pragma once
// Whether the player runs a learning-management session and the session file it was
// started with ("-b" joined to the path on the command line). One value for the whole
// process: the command line writes it while the main frame is built, the application
// object and the frame's Publish menu read it, and so does the publishing that reads
// the session file. Tests set it before they build a frame.

#include <wx/string.h>

bool IsLmsSession();
void SetLmsSession(bool session);
// The session file's path, without the option's two characters; empty at start.
wxString GetLmsSessionPath();
void SetLmsSessionPath(const wxString& path);
