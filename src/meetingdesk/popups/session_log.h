#pragma once
// The lines of the conference's log window, for the code that writes to it
// without knowing the window: the window (session_info_wnd.h) shows them
// while it exists and drops them while there is none.

#include <wx/string.h>

#include "log_engine.h"

// False while there is no session log window.
bool SessionInfoAddLine(const wxString& text, int type);
// A warning (type 2) or error (type 3) line from a UTF-8 printf format; text
// from outside goes in as an argument of "%s". They return the length of the
// formatted text.
int SessionInfoWarn(const char* format, ...) HX_PRINTF_FORMAT(1, 2);
int SessionInfoError(const char* format, ...) HX_PRINTF_FORMAT(1, 2);
