#pragma once
// A request to the server from a settings page: every window of the program
// is disabled and a busy notice stands over the dialog until the request has
// ended, so that no second request can start meanwhile.

#include <wx/string.h>

#include <functional>
#include <string>

class wxWindow;

// Runs `request` under the notice `text` (translated) over `over`; its result.
bool RunBusyRequest(wxWindow* over, const wxString& text, const std::function<bool()>& request);

// Shows the box that a failed write of a settings file gets (error icon).
void ShowConfigSaveFailed(const std::string& path, const char* caption);
