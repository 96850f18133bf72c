/*
 * Defines four command event types once, since each definition allocates its own type id.
 */
#include "controls/frame_window_events.h"

wxDEFINE_EVENT(EVT_FAKE_FULL_SCREEN_REQUEST, wxCommandEvent);
wxDEFINE_EVENT(EVT_FAKE_FULL_SCREEN_STATE, wxCommandEvent);
wxDEFINE_EVENT(EVT_DATA_PANEL_PAGE_STATE, wxCommandEvent);
wxDEFINE_EVENT(EVT_DATA_PANEL_PAGE_CHANGED, wxCommandEvent);
