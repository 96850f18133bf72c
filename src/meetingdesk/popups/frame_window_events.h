#pragma once
// Events between the main frame and the windows of its panels.

#include <wx/event.h>

// A video window or data page asks for the simulated full screen: the event
// object is the window, the integer 1 (enter) or 0 (leave). Sent to the frame.
wxDECLARE_EVENT(EVT_FAKE_FULL_SCREEN_REQUEST, wxCommandEvent);
// The frame tells the window it lent whether it is shown full screen now:
// id the window's, object the frame, integer 1 or 0.
wxDECLARE_EVENT(EVT_FAKE_FULL_SCREEN_STATE, wxCommandEvent);
// The data panel's media state: 1 playback started, 0 or 2 ended, 3 the
// microphone must be off.
wxDECLARE_EVENT(EVT_DATA_PANEL_PAGE_STATE, wxCommandEvent);
// The data panel's notebook changed its page (id 14000).
wxDECLARE_EVENT(EVT_DATA_PANEL_PAGE_CHANGED, wxCommandEvent);
// The layout popup's choice: id the layout's position (0-13, layout 10300 + id).
wxDECLARE_EVENT(wxEVT_VIEW_SELECTED, wxCommandEvent);
// The host-login and access-code threads' result: integer 2 when the host login succeeded.
wxDECLARE_EVENT(EVT_HOST_LOGIN_RESULT, wxCommandEvent);
