#pragma once
// The wizard's pictures, compiled into the program: the page buttons (one
// 256x64 strip of four), the small signs and buttons (one 270x30 strip of
// nine), the Exit button and the face of "Enter Conference Room". A skin may
// replace the Enter face with skin/images/conference/button/conference.png of
// the program folder.

#include <wx/bitmap.h>

#include <array>
#include <string>

// The small pictures by their place in the strip.
enum SmallPicture {
    kSmallVideoSign = 0,
    kSmallCaptureSign = 1,
    kSmallPlaybackSign = 2,
    kSmallStart = 3,
    kSmallStop = 4,
    kSmallSettings = 5,
    kSmallStartDisabled = 6,
    kSmallUnused = 7,
    kSmallSettingsDisabled = 8,
    kSmallPictureCount = 9,
};

struct DevprobePictures {
    std::array<wxBitmap, 4>
        pages;  // by page: preview, video capture, audio capture, audio playback
    std::array<wxBitmap, kSmallPictureCount> small;
    wxBitmap exit;
    wxBitmap enter;
};

// The skin's Enter face, relative to the program folder.
inline constexpr char kEnterPicturePath[] = "skin/images/conference/button/conference.png";

// The built-in pictures, with the skin's Enter face from `programDir` when
// that file is there and reads as a PNG. Needs the XPM and PNG image handlers.
DevprobePictures LoadDevprobePictures(const std::string& programDir);
