#pragma once
// The command line of the poll editor: one poll file to open.

#include <wx/string.h>

#include <vector>

// `args` are the arguments after the program name. Exactly one argument names a
// file to open, with every double quote removed (a shell or launcher may hand the
// quotes of a quoted path over); none or several name nothing (empty result).
[[nodiscard]] wxString StartupFileArgument(const std::vector<wxString>& args);
