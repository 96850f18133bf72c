#pragma once
// The pictures built into the player: the two toolbar strips (normal and disabled, 12
// pictures each: open, save, trim, title, keywords, notes, chapter, dual video, left
// video, right video, publish, setting) and the program icon.

#include <wx/bitmap.h>
#include <wx/icon.h>

constexpr int kToolbarPictures = 12;

wxBitmap ToolbarStrip(bool disabled);
// Picture `index` of a strip: strip width / 12 wide, the strip's full height.
wxBitmap ToolbarPicture(const wxBitmap& strip, int index);
// The icon "WXICON_AAA" at its own size.
wxIcon PlayerIcon();
