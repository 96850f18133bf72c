/*
 * Compose and ComposeOverlay make the target frame fit the client size and then draw into it
 * through a cairo context. Draw lays down black, picture, caption and level bars in that order, so
 * later layers cover earlier ones. DrawPicture first brings the picture to rows that can be
 * scaled, then tries to scale them directly into the target's memory, and falls back to cairo's
 * own drawing. The conversion buffer and its size are kept between frames, so a composer serves
 * one drawing at a time.
 */
#include "media/render/render_cairo.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "media/picture/picture_format.h"
#include "media/render/render_environment.h"

namespace v7::media {

ComposedFrame::~ComposedFrame() {
    // The surface goes first because it may still point into the shared rows.
    if (surface) cairo_surface_destroy(surface);
    shared.Release();
}

bool ComposedFrame::Ensure(int w, int h, bool withAlpha) {
    // A reused image keeps the last frame's pixels, so whoever draws next has to cover or clear
    // all of it.
    if (surface && width == w && height == h && alpha == withAlpha) return true;
    if (surface) cairo_surface_destroy(surface);
    surface = nullptr;
    shared.Release();
    width = height = 0;
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
    cairo_surface_t* made = nullptr;
    const int stride = w * 4;
    // Shared rows carry no padding, so they serve only where cairo wants exactly four bytes a
    // pixel, such as 1280 for a width of 320.
    if (!withAlpha && cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w) == stride &&
        shared.Make(size_t(stride) * size_t(h))) {
        made = cairo_image_surface_create_for_data(shared.Rows(), CAIRO_FORMAT_RGB24, w, h, stride);
        if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(made);
            made = nullptr;
            shared.Release();
        }
    }
    // Overlays, and frames for which shared rows could not be had, get rows that cairo allocates
    // and frees with the surface.
    if (!made)
        made =
            cairo_image_surface_create(withAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
    // Cairo reports failure through the status of the surface it returns, not through a null
    // pointer, and the failed surface is still destroyed.
    if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(made);
        return false;
    }
    surface = made;
    width = w;
    height = h;
    alpha = withAlpha;
    return true;
}

namespace {

void Fill(cairo_t* cr, const RenderRect& r, double red, double green, double blue) {
    cairo_set_source_rgb(cr, red, green, blue);
    cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    cairo_fill(cr);
}

}  // namespace

void CairoComposer::DrawBars(cairo_t* cr, const LevelBars& bars) {
    for (const RenderRect& r : bars.green) Fill(cr, r, 0, 1, 0);
    for (const RenderRect& r : bars.yellow) Fill(cr, r, 1, 1, 0);
    for (const RenderRect& r : bars.red) Fill(cr, r, 1, 0, 0);
}

namespace {

// Captions are laid out one at a time in the whole process: pango's fonts share
// harfbuzz and fontconfig caches behind the renderers' separate contexts, and
// the drawing threads of several renderers and the GUI thread all measure text.
std::mutex g_textLock;

// "Arial" at 32 or 20 pixels (fontconfig finds its nearest), one line.
PangoLayout* CaptionLayout(cairo_t* cr, const CaptionStyle& caption) {
    // The caller must hold g_textLock and release the returned layout with g_object_unref.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Arial");
    pango_font_description_set_absolute_size(font, (caption.large ? 32 : 20) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    // The layout keeps its own copy of the description, so this one can be freed at once.
    pango_font_description_free(font);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, caption.text.c_str(), int(caption.text.size()));
    return layout;
}

}  // namespace

CaptionExtent MeasureCaption(const CaptionStyle& caption) {
    std::lock_guard<std::mutex> guard(g_textLock);
    // Pango needs a context to lay text out, but nothing is drawn, so one pixel is enough.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = CaptionLayout(cr, caption);
    int cx = 0, cy = 0;
    pango_layout_get_pixel_size(layout, &cx, &cy);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return {cx, cy, caption.utf16Length, int(caption.text.size()), caption.large};
}

void CairoComposer::DrawCaption(cairo_t* cr, int type, const RenderRect& client,
                                const CaptionStyle& caption) {
    if (!caption.show || caption.text.empty()) return;
    // Held until the text is drawn. The lock is not recursive, so the size is measured here again
    // rather than through MeasureCaption, which would wait for it forever.
    std::lock_guard<std::mutex> guard(g_textLock);
    PangoLayout* layout = CaptionLayout(cr, caption);
    int cx = 0, cy = 0;
    pango_layout_get_pixel_size(layout, &cx, &cy);
    CaptionExtent extent{cx, cy, caption.utf16Length, int(caption.text.size()), caption.large};
    bool leftAligned = false;
    const RenderRect box = CaptionBox(type, client, extent, &leftAligned);
    if (caption.backgroundShown > 0 && cx > 0 && box.top >= 0)
        Fill(cr, box, caption.background[0] / 255.0, caption.background[1] / 255.0,
             caption.background[2] / 255.0);
    // Centred by default: in a client 320 wide starting at 0, a caption 101 wide begins at 160 -
    // 50 = 110.
    int x = client.left + client.Width() / 2 - cx / 2;
    int y = client.bottom - cy;
    if (type == kRenderD2D) {
        const int g = caption.large ? 32 : 20;
        if (leftAligned) x = client.left;
        // Here the caption sits in a line of fixed height, the font size plus 4, at the client's
        // bottom edge. For the small font with a text height of 22 that gives bottom - 24 + 1, so
        // the text is centred in its 24-pixel line.
        y = client.bottom - g - 4 + (g + 4 - cy) / 2;
    }
    cairo_set_source_rgb(cr, caption.textColour[0] / 255.0, caption.textColour[1] / 255.0,
                         caption.textColour[2] / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Writes to the target's memory behind cairo's back, so it first makes sure that user coordinates
// are pixel coordinates and that a pixel takes four bytes. After any false result DrawPicture can
// still draw the same source through cairo.
bool CairoComposer::ScaleIntoTarget(cairo_t* cr, const RenderRect& to, const ScaleSource& source) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if (matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0 || matrix.x0 != 0 ||
        matrix.y0 != 0 || offsetX != 0 || offsetY != 0)
        return false;
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    // The scaler gets only a start address and a size, so a rectangle reaching past the image
    // would write outside its rows. Cairo clips such a rectangle itself.
    if (to.left < 0 || to.top < 0 || to.right > width || to.bottom > height) return false;
    // Pending cairo drawing must reach the rows before they are written directly, and the changed
    // area is marked dirty afterwards so that cairo drops anything it has cached of it.
    cairo_surface_flush(target);
    uint8_t* rows = cairo_image_surface_get_data(target);
    const size_t stride = size_t(cairo_image_surface_get_stride(target));
    // The address of the rectangle's first pixel: left 10 and top 2 with a stride of 1280 give
    // byte 2 * 1280 + 10 * 4 = 2600.
    if (!rows || !m_scaler.Scale(source, rows + size_t(to.top) * stride + size_t(to.left) * 4,
                                 stride, to.Width(), to.Height()))
        return false;
    cairo_surface_mark_dirty_rectangle(target, to.left, to.top, to.Width(), to.Height());
    return true;
}

// Works in the picture's own size until the rows are ready. A false result leaves the target
// without a picture, and Draw then fills the rectangle with black.
bool CairoComposer::DrawPicture(cairo_t* cr, const RenderRect& to, const PictureView& picture) {
    const uint8_t* rows = picture.bytes;
    const int width = picture.width;
    const int height = picture.height;
    int pixelBytes = 4;
    if (picture.format == kPictureRGB24) {
        // The length is checked against the full size first because the scaler and the loop below
        // read by width and height alone.
        if (picture.length < GetPictureSize(kPictureRGB24, width, height)) return false;
        pixelBytes = 3;
    } else if (picture.format != kPictureRGB32) {
        if (width != m_nConvertedWidth || height != m_nConvertedHeight || !m_fromI420.IsReady()) {
            // Cleared before opening, so that a failed Open is not taken for a ready conversion of
            // this size by the next frame.
            m_nConvertedWidth = m_nConvertedHeight = 0;
            if (!m_fromI420.Open(width, height, picture.format, width, height, kPictureRGB32,
                                 false))
                return false;
            m_converted.assign(size_t(GetPictureSize(kPictureRGB32, width, height)), 0);
            m_nConvertedWidth = width;
            m_nConvertedHeight = height;
        }
        if (!m_fromI420.Convert(picture.bytes, picture.length, m_converted.data())) return false;
        rows = m_converted.data();
    } else if (picture.length < GetPictureSize(kPictureRGB32, width, height)) {
        return false;
    }
    // 32-bit rows keep the bitmap's bottom-up order unless stored top-down (type
    // 4); the drawing turns them over and scales them on the way.
    const bool bottomUp = picture.format != kPictureRGB32 || !picture.topDown;
    const ScaleSource source{rows,    size_t(width) * size_t(pixelBytes), width, height, pixelBytes,
                             bottomUp};
    if (ScaleIntoTarget(cr, to, source)) return true;
    if (pixelBytes == 3) {
        // Cairo reads 32-bit rows only.
        m_converted.resize(size_t(GetPictureSize(kPictureRGB32, width, height)));
        for (size_t i = 0, count = size_t(width) * size_t(height); i < count; ++i) {
            // Three colour bytes are copied and the fourth filled in, so pixel 2 moves from byte 6
            // to byte 8.
            std::memcpy(&m_converted[i * 4], rows + i * 3, 3);
            m_converted[i * 4 + 3] = 0xff;
        }
        m_nConvertedWidth = m_nConvertedHeight = 0;  // no longer the I420 conversion's
        rows = m_converted.data();
    }
    // The image borrows the rows without copying them, so it must be destroyed before they change
    // or go away. They are only read, which is why the const can be cast off.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        const_cast<uint8_t*>(rows), CAIRO_FORMAT_RGB24, width, height, width * 4);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return false;
    }
    cairo_save(cr);
    cairo_rectangle(cr, to.left, to.top, to.Width(), to.Height());
    // The extended pattern below has no end, so without this clip the paint would cover the whole
    // target.
    cairo_clip(cr);
    // For bottom-up rows the origin moves to the lower edge and the vertical scale turns negative.
    // A picture 240 high drawn 480 high at top 0 gets origin 480 and scale -2, so stored row 0
    // lands at the bottom and the last row at the top.
    cairo_translate(cr, to.left, bottomUp ? to.top + to.Height() : to.top);
    cairo_scale(cr, double(to.Width()) / width,
                (bottomUp ? -1.0 : 1.0) * double(to.Height()) / height);
    cairo_set_source_surface(cr, image, 0, 0);
    const bool sameSize = to.Width() == width && to.Height() == height;
    cairo_pattern_set_filter(cairo_get_source(cr),
                             sameSize ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    // Pixels past the picture's edge repeat its edge instead of fading to black.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    return true;
}

void CairoComposer::Draw(cairo_t* cr, int type, const RenderRect& client, const RenderRect& video,
                         const PictureView& picture, bool black, bool stretch,
                         const CaptionStyle& caption, bool captionAllowed, const LevelBars& bars) {
    cairo_save(cr);
    // Drawing replaces what the target held instead of blending with it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    const RenderRect to = stretch ? client : video;
    const bool pictureDrawn = !black && picture.bytes && picture.length > 0 && picture.width > 0 &&
                              picture.height > 0 && to.Width() > 0 && to.Height() > 0;
    // Black where the picture does not come; under the picture it would be painted over.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, client.Width(), client.Height());
    if (pictureDrawn) {
        // Under the even-odd rule the area inside both rectangles counts as outside, which leaves
        // a hole for the picture in the black.
        cairo_rectangle(cr, to.left, to.top, to.Width(), to.Height());
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The hole was left unpainted, so a picture that cannot be drawn has to be replaced by black
    // here.
    if (pictureDrawn && !DrawPicture(cr, to, picture)) Fill(cr, to, 0, 0, 0);
    // Back to blending, as the smoothed edges of the text must mix with the picture beneath.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (captionAllowed) DrawCaption(cr, type, client, caption);
    DrawBars(cr, bars);
    cairo_restore(cr);
}

bool CairoComposer::Compose(ComposedFrame& target, int type, const RenderRect& client,
                            const RenderRect& video, const PictureView& picture, bool black,
                            bool stretch, const CaptionStyle& caption, bool captionAllowed,
                            const LevelBars& bars) {
    if (!target.Ensure(client.Width(), client.Height(), false)) return false;
    // The frame may last have been used by the OpenGL back end, and this one does have rows to
    // copy.
    target.drawnWithGl = false;
    cairo_t* cr = cairo_create(target.surface);
    Draw(cr, type, client, video, picture, black, stretch, caption, captionAllowed, bars);
    cairo_destroy(cr);
    // Completes the drawing in the image's rows, so they can be read directly afterwards.
    cairo_surface_flush(target.surface);
    return true;
}

bool CairoComposer::ComposeOverlay(ComposedFrame& target, const RenderRect& client,
                                   const CaptionStyle& caption, const LevelBars& bars) {
    if (!target.Ensure(client.Width(), client.Height(), true)) return false;
    cairo_t* cr = cairo_create(target.surface);
    // The image may be reused from an earlier overlay, so it is made fully transparent before
    // caption and bars are put on it.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    DrawCaption(cr, kRenderGL, client, caption);
    DrawBars(cr, bars);
    cairo_destroy(cr);
    cairo_surface_flush(target.surface);
    return true;
}

}  // namespace v7::media
