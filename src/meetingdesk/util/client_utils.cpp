/*
 * Packs and unpacks number pairs by shifting and masking, and cuts a name at two separators in
 * turn.
 */
#include "util/client_utils.h"

#include <cstdint>

int PackHiLo(int high, int low) {
    // Shifted as unsigned: a negative high value must not be undefined.
    return static_cast<int>((static_cast<uint32_t>(high) << 16) | static_cast<uint32_t>(low));
}

// PackHiLo(-1, 5) gives 0xFFFF0005; the signed shift brings back -1, and UnpackLo gives 5.
int UnpackHi(int packed) { return packed >> 16; }

int UnpackLo(int packed) { return static_cast<int>(static_cast<uint32_t>(packed) & 0xFFFFu); }

wxString SplitAfterDoubleBar(const wxString& name) {
    wxString shown = name;
    const size_t bars = shown.find(wxT("||"));
    if (bars != wxString::npos) shown = shown.substr(bars + 2);
    // Searched in what the first cut left: "a||b^$#c" ends as "c".
    const size_t mark = shown.find(wxT("^$#"));
    if (mark != wxString::npos) shown = shown.substr(mark + 3);
    return shown;
}
