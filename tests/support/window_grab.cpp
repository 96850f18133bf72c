/*
 * Copies screen pixels from the X server into tightly packed RGB rows, the layout SaveRgbPng takes
 * to write a PNG.
 */
#include "window_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/image.h>
#include <wx/window.h>

#include <cstring>

namespace v7test {

ScreenGrab GrabWindow(wxWindow* window) {
    return GrabScreenArea(wxRect(window->GetScreenPosition(), window->GetClientSize()));
}

ScreenGrab GrabScreenArea(const wxRect& area) {
    ScreenGrab grab;
    // This connection is separate from the toolkit's, so drawing the toolkit has not yet flushed
    // to the server is missing from the grab.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return grab;
    const wxPoint origin = area.GetPosition();
    const wxSize size = area.GetSize();
    // The rectangle must lie wholly within the root window: XGetImage raises a BadMatch error
    // otherwise, it does not crop.
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), origin.x, origin.y,
                  unsigned(size.GetWidth()), unsigned(size.GetHeight()), AllPlanes, ZPixmap);
    if (image) {
        grab.width = size.GetWidth();
        grab.height = size.GetHeight();
        grab.rgb.resize(size_t(grab.width) * grab.height * 3);
        for (int y = 0; y < grab.height; ++y) {
            for (int x = 0; x < grab.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                uint8_t* out = &grab.rgb[(size_t(y) * grab.width + x) * 3];
                // Expects red in bits 16 to 23: pixel 0x336699 gives the bytes 0x33, 0x66, 0x99.
                out[0] = uint8_t(pixel >> 16);
                out[1] = uint8_t(pixel >> 8);
                out[2] = uint8_t(pixel);
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return grab;
}

bool SaveRgbPng(const std::vector<uint8_t>& rgb, int width, int height, const std::string& path) {
    if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * height * 3) return false;
    // SaveFile fails without a registered PNG handler; wxImage owns the added one, and the lookup
    // prevents duplicates.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage image(width, height);
    std::memcpy(image.GetData(), rgb.data(), size_t(width) * height * 3);
    return image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

}  // namespace v7test
