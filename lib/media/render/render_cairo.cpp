#include "media/render/render_cairo.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <mutex>

#include "media/picture/picture_format.h"
#include "media/render/render_environment.h"

namespace v7::media {

ComposedFrame::~ComposedFrame() {
    if (surface) cairo_surface_destroy(surface);
}

bool ComposedFrame::Ensure(int w, int h, bool withAlpha) {
    if (surface && width == w && height == h && alpha == withAlpha) return true;
    if (surface) cairo_surface_destroy(surface);
    surface = nullptr;
    width = height = 0;
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
    cairo_surface_t* made = cairo_image_surface_create(withAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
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
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Arial");
    pango_font_description_set_absolute_size(font, (caption.large ? 32 : 20) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, caption.text.c_str(), int(caption.text.size()));
    return layout;
}

}  // namespace

CaptionExtent MeasureCaption(const CaptionStyle& caption) {
    std::lock_guard<std::mutex> guard(g_textLock);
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

void CairoComposer::DrawCaption(cairo_t* cr, int type, const RenderRect& client, const CaptionStyle& caption) {
    if (!caption.show || caption.text.empty()) return;
    std::lock_guard<std::mutex> guard(g_textLock);
    PangoLayout* layout = CaptionLayout(cr, caption);
    int cx = 0, cy = 0;
    pango_layout_get_pixel_size(layout, &cx, &cy);
    CaptionExtent extent{cx, cy, caption.utf16Length, int(caption.text.size()), caption.large};
    bool leftAligned = false;
    const RenderRect box = CaptionBox(type, client, extent, &leftAligned);
    if (caption.backgroundShown > 0 && cx > 0 && box.top >= 0)
        Fill(cr, box, caption.background[0] / 255.0, caption.background[1] / 255.0, caption.background[2] / 255.0);
    int x = client.left + client.Width() / 2 - cx / 2;
    int y = client.bottom - cy;
    if (type == kRenderD2D) {
        const int g = caption.large ? 32 : 20;
        if (leftAligned) x = client.left;
        y = client.bottom - g - 4 + (g + 4 - cy) / 2;
    }
    cairo_set_source_rgb(cr, caption.textColour[0] / 255.0, caption.textColour[1] / 255.0,
                         caption.textColour[2] / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

bool CairoComposer::Compose(ComposedFrame& target, int type, const RenderRect& client, const RenderRect& video,
                            const PictureView& picture, bool black, bool stretch, const CaptionStyle& caption,
                            bool captionAllowed, const LevelBars& bars) {
    if (!target.Ensure(client.Width(), client.Height(), false)) return false;
    target.drawnWithGl = false;
    cairo_t* cr = cairo_create(target.surface);
    Fill(cr, {0, 0, client.Width(), client.Height()}, 0, 0, 0);
    const RenderRect to = stretch ? client : video;
    if (!black && picture.bytes && picture.length > 0 && to.Width() > 0 && to.Height() > 0) {
        if (picture.width != m_nFromWidth || picture.height != m_nFromHeight || to.Width() != m_nToWidth ||
            to.Height() != m_nToHeight || picture.format != m_nFromFormat || !m_scaler.IsReady()) {
            m_nFromWidth = m_nFromHeight = m_nToWidth = m_nToHeight = m_nFromFormat = 0;
            if (m_scaler.Open(picture.width, picture.height, picture.format, to.Width(), to.Height(), kPictureRGB32,
                              false)) {
                m_nFromWidth = picture.width;
                m_nFromHeight = picture.height;
                m_nToWidth = to.Width();
                m_nToHeight = to.Height();
                m_nFromFormat = picture.format;
                m_scaled.assign(size_t(GetPictureSize(kPictureRGB32, to.Width(), to.Height())), 0);
            }
        }
        if (m_nToWidth > 0 && m_scaler.Convert(picture.bytes, picture.length, m_scaled.data())) {
            // The scaled rows keep the 32-bit format's bottom-up order, except
            // for 32-bit rows stored top-down; cairo turns them over on the way.
            const bool bottomUp = picture.format != kPictureRGB32 || !picture.topDown;
            cairo_surface_t* image = cairo_image_surface_create_for_data(
                m_scaled.data(), CAIRO_FORMAT_RGB24, m_nToWidth, m_nToHeight, m_nToWidth * 4);
            cairo_save(cr);
            if (bottomUp) {
                cairo_translate(cr, to.left, to.top + m_nToHeight);
                cairo_scale(cr, 1, -1);
            } else {
                cairo_translate(cr, to.left, to.top);
            }
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(image);
        }
    }
    if (captionAllowed) DrawCaption(cr, type, client, caption);
    DrawBars(cr, bars);
    cairo_destroy(cr);
    cairo_surface_flush(target.surface);
    return true;
}

bool CairoComposer::ComposeOverlay(ComposedFrame& target, const RenderRect& client, const CaptionStyle& caption,
                                   const LevelBars& bars) {
    if (!target.Ensure(client.Width(), client.Height(), true)) return false;
    cairo_t* cr = cairo_create(target.surface);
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
