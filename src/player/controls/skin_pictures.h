#pragma once
// The player's skin pictures: a PNG of the name in the program folder's
// skin/images/player folder when it exists and loads, otherwise the picture of the
// same name and size built into the program, otherwise (a name the program does not
// know) an invalid bitmap. Button pictures are strips of four equal frames side by
// side: normal and focused, pressed, hover, disabled.

#include <wx/bitmap.h>
#include <wx/string.h>

// The skin folder the pictures are looked up in.
wxString PlayerSkinFolder();

// The built-in picture of a skin file name; invalid for a name not built in.
wxBitmap BuiltInPlayerImage(const wxString& fileName);

// The sliders' pictures ("sliderblock_t.png", "sliderline.png", "sliderlineback.png").
wxBitmap LoadSliderImage(const wxString& fileName);
// The toolbar's pictures: the button strips and the slider thumbs.
wxBitmap LoadPlayerImage(const wxString& fileName);

// Frame `index` (0 to 3) of a button strip: a quarter of its width, its full height;
// invalid for an invalid strip.
wxBitmap StripFrame(const wxBitmap& strip, int index);
