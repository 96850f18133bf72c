/*
 * Cuts toolbar pictures from the strips compiled into the program; callers keep the picture index
 * from 0 to 11, as it is used unchecked.
 */
#include "app/player_images.h"

#include "images/toolbar_disabled.xpm"
#include "images/toolbar_normal.xpm"
#include "images/wxicon_aaa.xpm"

wxBitmap ToolbarStrip(bool disabled) {
    return wxBitmap(disabled ? toolbar_disabled_xpm : toolbar_normal_xpm);
}

wxBitmap ToolbarPicture(const wxBitmap& strip, int index) {
    const int width = strip.GetWidth() / kToolbarPictures;
    return strip.GetSubBitmap(wxRect(index * width, 0, width, strip.GetHeight()));
}

wxIcon PlayerIcon() { return wxIcon(WXICON_AAA_xpm); }
