#pragma once
// One message of the command socket as the frame reads it: trimmed of white
// space at both ends, split at commas with a backslash escaping the next
// character, and the command number read from the first field's leading
// decimal integer (the whole text when the split yields nothing). A number
// that does not fit an int reads as 0, which no command has.

#include <wx/arrstr.h>
#include <wx/string.h>

struct PipeCommand {
    int number = 0;
    wxString text;         // the trimmed message, as the handlers that take it whole get it
    wxArrayString fields;  // the number's field first
};

PipeCommand ParsePipeCommand(const wxString& message);
