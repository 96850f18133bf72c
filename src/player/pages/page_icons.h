// The pages' tab icons: a strip of five 16 x 16 pictures drawn here (scenes, title,
// keywords, notes and a spare one), cut into an image list for a notebook.
#pragma once

#include <wx/bitmap.h>
#include <wx/imaglist.h>

#include <memory>

namespace player {

constexpr int kPageIconSize = 16;
constexpr int kPageIconCount = 5;

// The 80 x 16 strip.
wxBitmap PageIconStrip();
// An image list of the strip's five icons.
std::unique_ptr<wxImageList> MakePageImageList();

}  // namespace player
