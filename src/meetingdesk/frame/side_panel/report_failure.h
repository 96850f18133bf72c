#pragma once
// A broken precondition of the side panel's windows, reported through the
// toolkit's assertion handler with the condition, the function and, when
// given, a message; the caller then returns its failure value.

#include <wx/debug.h>

#define V7_PANEL_FAILURE(function, condition, message) \
    wxOnAssert(__FILE__, __LINE__, function, condition, static_cast<const char*>(message))
