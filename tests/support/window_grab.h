#pragma once
// What the screen shows of a window, read back from the X server: for tests
// that measure what a renderer really put on the screen (a snapshot drawn by
// the toolkit would not see it), and the pictures written out for a person.

#include <cstdint>
#include <string>
#include <vector>

class wxWindow;
class wxRect;

namespace v7test {

// The screen's pixels of a window's client area, as R, G, B rows; 0 by 0 and
// empty when the display cannot be opened or read.
struct ScreenGrab {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

ScreenGrab GrabWindow(wxWindow* window);
// The screen's pixels of a rectangle of the screen: a top-level window's client area is
// wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()), below its title.
ScreenGrab GrabScreenArea(const wxRect& area);

// Writes R, G, B rows of the size as a PNG; false when it cannot.
bool SaveRgbPng(const std::vector<uint8_t>& rgb, int width, int height, const std::string& path);

}  // namespace v7test
