#pragma once
// Command events that the logic layer posts to the main frame, which binds
// them; the logic layer cannot include the frame itself.

#include <wx/event.h>

// A conference-mode change asks the frame to act on the local share; the
// integer says what: 2 ends the local application share.
wxDECLARE_EVENT(EVT_FRAME_CONF_MODE_CHANGE, wxCommandEvent);
