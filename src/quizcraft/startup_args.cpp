/*
 * Turns the program's arguments into at most one file path.
 */
#include "startup_args.h"

wxString StartupFileArgument(const std::vector<wxString>& args) {
    if (args.size() != 1) return wxString();
    wxString path = args.front();
    path.Replace("\"", wxString());
    return path;
}
