#pragma once
// The geometry every back end shares: where the picture goes in the window, the
// level bar's segments, and the box behind the caption for each back end.

#include <cstdint>
#include <vector>

#include "media/render/video_render_base.h"

// Back-end types.
enum VideoRenderType : int {
    kRenderNone = 0,
    kRenderGdi = 1,      // cairo, caption box of the simple kind
    kRenderGdiPlus = 2,  // cairo, caption box measured on the text's own height
    kRenderD3D = 3,      // asked for as 5
    kRenderD2D = 4,      // cairo, rows stored top-down, wide captions left-aligned
    kRenderGL = 5,       // OpenGL
    kRenderAuto = 6,
};

namespace v7::media {

// The picture rectangle for a width × height picture in `client`: with
// `keepAspect` the largest rectangle of the picture's shape, its width and left
// edge on multiples of 4, centred; otherwise the client rectangle.
RenderRect CalcVideoRect(const RenderRect& client, int width, int height, bool keepAspect);

struct LevelBars {
    std::vector<RenderRect> green, yellow, red;
};

// The bar for `level` (above 100 counts as 100; 0 or less: none) at the left
// edge of the picture rectangle, at most 100 pixels high, in segments 6 apart.
LevelBars MakeLevelBars(const RenderRect& picture, int level);

// The caption's extent as the back end measures it.
struct CaptionExtent {
    int cx = 0;           // text width in pixels
    int cy = 0;           // text height in pixels
    int utf16Length = 0;  // n
    int utf8Length = 0;   // u
    bool large = false;
};

// The box behind the caption in `client` for back end `type` (1, 2, 4, 5); for
// type 4 `leftAligned` tells whether the text is too wide to centre.
RenderRect CaptionBox(int type, const RenderRect& client, const CaptionExtent& extent,
                      bool* leftAligned = nullptr);

}  // namespace v7::media
