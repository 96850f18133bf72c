/*
 * Turns the XPM pictures built into the program into the wizard's bitmaps: two strips are cut into
 * squares and two pictures are taken whole. A skin's PNG is tried last, so it can only replace an
 * Enter face that already exists.
 */
#include "devprobe_pictures.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include "images/devprobe_enter.xpm"
#include "images/devprobe_exit.xpm"
#include "images/devprobe_pages.xpm"
#include "images/devprobe_small.xpm"

namespace {

// Cuts a strip into equal square pictures from left to right.
template <size_t N>
void CutStrip(const wxImage& strip, std::array<wxBitmap, N>& pictures) {
    // The height gives the side of a square: a 256x64 strip yields four 64-pixel pictures, the
    // third from x = 128. A strip must be at least N sides wide.
    const int side = strip.GetHeight();
    for (size_t i = 0; i < N; ++i) {
        pictures[i] =
            wxBitmap(strip.GetSubImage(wxRect(static_cast<int>(i) * side, 0, side, side)));
    }
}

}  // namespace

DevprobePictures LoadDevprobePictures(const std::string& programDir) {
    DevprobePictures pictures;
    CutStrip(wxImage(devprobe_pages_xpm), pictures.pages);
    CutStrip(wxImage(devprobe_small_xpm), pictures.small);
    pictures.exit = wxBitmap(devprobe_exit_xpm);
    pictures.enter = wxBitmap(devprobe_enter_xpm);

    const wxString skinned = wxString::FromUTF8(programDir + "/" + kEnterPicturePath);
    if (wxFileName::FileExists(skinned)) {
        wxLogNull quiet;  // a broken file keeps the built-in face without a message
        wxImage image;
        if (image.LoadFile(skinned, wxBITMAP_TYPE_PNG) && image.IsOk())
            pictures.enter = wxBitmap(image);
    }
    return pictures;
}
