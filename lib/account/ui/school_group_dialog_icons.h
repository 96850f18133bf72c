#pragma once
// The built-in artwork of the school-group dialog's page buttons: one strip of
// 25 frames of 16 x 16 (400 x 16 in all, magenta transparent). Frame number =
// 5 x state + column; columns 0 go to page, 1 first, 2 previous, 3 next,
// 4 last page; states 0 normal, 1 under the pointer, 2 pressed, 3 disabled,
// 4 focused.

#include <wx/bitmap.h>

enum PageButtonColumn { kPageGo = 0, kPageFirst, kPagePrevious, kPageNext, kPageLast };
enum PageButtonState {
    kStateNormal = 0,
    kStateHover,
    kStatePressed,
    kStateDisabled,
    kStateFocused
};

wxBitmap CreatePageButtonStrip();
// One 16 x 16 frame of the strip (frame width = strip width / 25).
wxBitmap PageButtonFrame(const wxBitmap& strip, int column, int state);
