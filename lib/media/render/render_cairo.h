#pragma once
// The cairo back ends (types 1, 2 and 4) and the overlay of the OpenGL one: a
// frame composed into a cairo image of the own window's client size: black, the
// picture scaled into its rectangle, the caption with its box, the level bar.
//
// The stored picture is scaled straight into the frame's rows in one pass (the
// samples of cairo's bilinear filter, render_scale.h), from 24-bit rows as they
// came where it was handed over so; cairo's own scaling draws it only onto a
// surface other than an image of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "media/picture/format_convertor.h"
#include "media/render/render_geometry.h"
#include "media/render/render_scale.h"
#include "media/render/render_shared_rows.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace v7::media {

// One composed frame: an RGB24 image (or ARGB32 for an overlay) of its own size.
struct ComposedFrame {
    ComposedFrame() = default;
    ~ComposedFrame();
    ComposedFrame(const ComposedFrame&) = delete;
    ComposedFrame& operator=(const ComposedFrame&) = delete;
    // Makes the image anew when the size or kind changes; false when it cannot.
    bool Ensure(int width, int height, bool alpha);

    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
    bool alpha = false;
    bool drawnWithGl = false;  // set by the OpenGL back end: nothing to copy
    // Where an RGB24 image keeps its rows (four bytes a pixel, no padding) when the
    // system gives shared memory; otherwise the image has rows of its own.
    SharedRows shared;
};

struct CaptionStyle {
    bool show = false;
    std::string text;  // UTF-8; empty when its UTF-16 form does not fit
    int utf16Length = 0;
    bool large = false;
    uint8_t textColour[3] = {255, 255, 255};
    uint8_t background[3] = {0, 0, 0};
    int backgroundShown = 0;
};

struct PictureView {
    const uint8_t* bytes = nullptr;  // null: no picture
    int length = 0;
    int width = 0;
    int height = 0;
    int format = 7;        // the held format: 7 (32-bit rows), 6 (24-bit rows) or 1 (I420)
    bool topDown = false;  // 32-bit rows top-down, as type 4 stores them
};

// The caption's extent as the back ends measure it with pango.
CaptionExtent MeasureCaption(const CaptionStyle& caption);

class CairoComposer {
public:
    // The whole frame for back end `type` (1, 2 or 4) into an image of the
    // client's size; the picture is scaled straight into it.
    bool Compose(ComposedFrame& target, int type, const RenderRect& client, const RenderRect& video,
                 const PictureView& picture, bool black, bool stretch, const CaptionStyle& caption,
                 bool captionAllowed, const LevelBars& bars);
    // The same onto `cr`, whose origin is the client area's.
    void Draw(cairo_t* cr, int type, const RenderRect& client, const RenderRect& video,
              const PictureView& picture, bool black, bool stretch, const CaptionStyle& caption,
              bool captionAllowed, const LevelBars& bars);
    // Caption and level bar alone on a clear ARGB image, as the OpenGL back end lays them out.
    bool ComposeOverlay(ComposedFrame& target, const RenderRect& client,
                        const CaptionStyle& caption, const LevelBars& bars);

private:
    // False, drawing nothing, when the picture cannot be read.
    bool DrawPicture(cairo_t* cr, const RenderRect& to, const PictureView& picture);
    void DrawCaption(cairo_t* cr, int type, const RenderRect& client, const CaptionStyle& caption);
    static void DrawBars(cairo_t* cr, const LevelBars& bars);

    // The picture's rows scaled straight into `cr`'s target, an image of ours; false
    // where the target is none such and cairo draws the picture instead.
    bool ScaleIntoTarget(cairo_t* cr, const RenderRect& to, const ScaleSource& source);

    BilinearScaler m_scaler;
    // An I420 picture (what the OpenGL back end stores, drawn here for a frame it
    // lost), or 24-bit rows for cairo to draw, in 32-bit rows of its own size.
    CFormatConvertor m_fromI420;
    std::vector<uint8_t> m_converted;
    int m_nConvertedWidth = 0, m_nConvertedHeight = 0;
};

}  // namespace v7::media
