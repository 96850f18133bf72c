// The built-in pictures behind the rows of the owner-drawn list, in XPM.
#pragma once

namespace player {

enum class OwnerDrawBackground { Normal, Hover, Selected };

// Normal 28 x 159, hover 26 x 160, selected 140 x 155.
const char* const* OwnerDrawBackgroundXpm(OwnerDrawBackground kind);

}  // namespace player
