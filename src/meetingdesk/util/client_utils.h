#pragma once
// Small helpers shared across the conference client: packed pairs of 16-bit
// values (user id high, channel low) and the shown name of a participant.

#include <wx/string.h>

// (high << 16) | low. The low value is taken as given: it must lie in 0-65535.
int PackHiLo(int high, int low);
// The high half, sign kept.
int UnpackHi(int packed);
// The low half, 0-65535.
int UnpackLo(int packed);

// The engine's name field may carry prefixes before "||" and before "^$#";
// the shown name is what follows the first of each. A name that ends with its
// only "||" shows as the empty text.
wxString SplitAfterDoubleBar(const wxString& name);
