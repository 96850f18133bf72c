/*
 * Draws moving pictures in memory with cairo and pango, and turns camera pictures into a looped
 * H.264 stream. Two paths lead out of here: desktop and clip sources are drawn live and copied out
 * as bottom-up RGB32, while a camera source is drawn in I420, run through the encoder once and
 * then replayed from the stored result. Texts are rasterised in the constructors, so the Draw
 * methods blend or copy ready pixels. Each source reuses one picture buffer, which is why a
 * returned reference lasts until the next Draw. The replaying camera gets its loop through a
 * shared future and hands out empty pictures until that is ready.
 */
#include "conference_engine/engine_pictures.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "media/capture/test_pattern_camera.h"
#include "media/picture/picture_format.h"
#include "media/video_codec/video_encoder.h"

namespace conference_engine {

namespace {

constexpr int kH264 = 2;

// Cairo surfaces and contexts are reference counted, so these deleters drop one reference instead
// of freeing outright. A context holds its own reference to the surface it draws on, so the two
// may be released in either order.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct FontDeleter {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// Writes `text` in a sans-serif face of `pixels` at (x, y), or centred on x
// when `centred`; the colour is the context's source.
void DrawText(cairo_t* cr, const std::string& text, double pixels, double x, double y, bool bold,
              bool centred) {
    std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_cairo_create_layout(cr));
    std::unique_ptr<PangoFontDescription, FontDeleter> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), "Sans");
    pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in pango units, PANGO_SCALE to the pixel, so the result does not depend
    // on the font map's resolution as a size in points would.
    pango_font_description_set_absolute_size(font.get(), pixels * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    // The length is in bytes of UTF-8, not in characters, which is what size() gives.
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    // The current point becomes the layout's top left corner, not the baseline, so y is the top of
    // the text. A text 101 pixels wide centred on 320 starts at 269.5.
    cairo_move_to(cr, centred ? x - width / 2.0 : x, y);
    pango_cairo_show_layout(cr, layout.get());
}

// An RGB32 picture, bottom-up as the media engine's format 7 lays it out, of a
// cairo surface (whose rows run top-down in the same byte order).
void CopyBottomUp(cairo_surface_t* surface, std::vector<uint8_t>& out) {
    // Cairo may still hold pending drawing; the flush completes it before the pixels are read
    // directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    // The output rows are packed at four bytes a pixel, while the surface's rows are stride bytes
    // apart. Each row is therefore copied on its own, with the source stepping by stride and the
    // target by row.
    const size_t row = static_cast<size_t>(width) * 4;
    out.resize(row * static_cast<size_t>(height));
    // The target row is mirrored: with a height of 3, surface row 0 lands in output row 2, row 1
    // stays and row 2 goes to row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + row * static_cast<size_t>(height - 1 - y),
                    data + static_cast<size_t>(stride) * y, row);
}

// A text's coverage as an 8-bit mask of `width` x `height`, laid out at
// `pixels` and centred on the middle of the mask, `top` pixels down.
struct TextMask {
    int width = 0;
    int height = 0;
    // Bytes from one row to the next as cairo chose them, which can exceed width. Index alpha with
    // this, not with width.
    int stride = 0;
    std::vector<uint8_t> alpha;
};

// Renders the text once into an alpha-only surface and copies the bytes out, so that the mask
// outlives the surface and can be used without pango. For an empty text or a surface that can't be
// created the result is a mask with empty alpha, which BurnIn and PaintMask both take as nothing
// to draw.
TextMask MakeTextMask(const std::string& text, int width, int height, double pixels, double top,
                      bool bold) {
    TextMask mask;
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    if (text.empty() || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return mask;
    {
        // The inner block ends the context's life before the pixels are read below.
        ContextPtr cr(cairo_create(surface.get()));
        cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
        DrawText(cr.get(), text, pixels, width / 2.0, top, bold, true);
    }
    cairo_surface_flush(surface.get());
    mask.width = width;
    mask.height = height;
    mask.stride = cairo_image_surface_get_stride(surface.get());
    const uint8_t* data = cairo_image_surface_get_data(surface.get());
    mask.alpha.assign(data, data + static_cast<size_t>(mask.stride) * height);
    return mask;
}

// Paints a mask's letters in white at (x, y) of a context.
void PaintMask(cairo_t* cr, const TextMask& mask, double x, double y) {
    if (mask.alpha.empty()) return;
    // The surface borrows the mask's bytes instead of copying them, so the mask must outlive it.
    // The const_cast is there because cairo takes a writable pointer; the surface serves as a mask
    // here, which is read and not drawn on. The stride is the one cairo gave when the mask was
    // made, so it meets cairo's alignment rule.
    SurfacePtr surface(cairo_image_surface_create_for_data(const_cast<uint8_t*>(mask.alpha.data()),
                                                           CAIRO_FORMAT_A8, mask.width, mask.height,
                                                           mask.stride));
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_mask_surface(cr, surface.get(), x, y);
}

// The band across the middle of a camera picture, and the name in it.
int BandHeight(int height) { return std::max(8, height / 5) & ~1; }
// Height and top are both rounded down to even numbers, because one chroma row covers two luma
// rows. For a height of 270 the band is 54 high and starts at 108.
int BandTop(int height) { return ((height - BandHeight(height)) / 2) & ~1; }

// Darkens the band in place and blends the name over it. The mask must match the picture's width
// and the band's height exactly and the buffer must hold a full I420 picture; otherwise the
// picture is left as it is, without a band. An empty name therefore gives no band either.
void BurnIn(std::vector<uint8_t>& i420, int width, int height, const TextMask& name) {
    const int band = BandHeight(height);
    const int top = BandTop(height);
    if (name.alpha.empty() || name.width != width || name.height != band ||
        i420.size() < static_cast<size_t>(width) * height * 3 / 2)
        return;
    uint8_t* luma = i420.data();
    // The planes follow one another without padding. At 640 x 360 the U plane starts at byte
    // 230400 and the V plane, after 320 x 180 bytes, at 288000.
    uint8_t* u = luma + static_cast<size_t>(width) * height;
    uint8_t* v = u + static_cast<size_t>(width / 2) * (height / 2);
    for (int y = 0; y < band; ++y) {
        uint8_t* row = luma + static_cast<size_t>(top + y) * width;
        for (int x = 0; x < width; ++x) {
            // A dark band, the letters near white over it.
            const int dark = 16 + (row[x] - 16) / 4;
            const int a = name.alpha[static_cast<size_t>(name.stride) * y + x];
            // Mixes from the darkened picture to 235, the top of video-range luma, by the letter's
            // coverage. A pixel of 235 darkens to 70; coverage 0 leaves 70, 128 gives 152 and 255
            // gives 235.
            row[x] = static_cast<uint8_t>(dark + (235 - dark) * a / 255);
        }
    }
    // 128 is neutral chroma, so the band and its letters are grey whatever colours the pattern has
    // there. The rows are half the luma rows: for a band of 72 at 144, rows 72 to 107.
    for (int y = top / 2; y < (top + band) / 2; ++y) {
        std::memset(u + static_cast<size_t>(y) * (width / 2), 128, static_cast<size_t>(width / 2));
        std::memset(v + static_cast<size_t>(y) * (width / 2), 128, static_cast<size_t>(width / 2));
    }
}

// The mask is made with the same BandHeight that BurnIn computes from the picture's height, so the
// sizes agree; a change to one must reach the other.
class CameraPictures final : public PictureSource {
public:
    CameraPictures(const std::string& name, int width, int height, uint32_t seed)
        : m_name(MakeTextMask(name, width, BandHeight(height), BandHeight(height) * 0.62,
                              BandHeight(height) * 0.12, true)),
          m_width(width),
          m_height(height),
          m_seed(seed) {}
    int Format() const override { return kPictureI420; }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    const std::vector<uint8_t>& Draw(uint32_t frame) override {
        // The seed moves the camera 37 frames further into the pattern for each step, so seed 2
        // begins at frame 74, and its parity sets the last argument. The name goes on afterwards,
        // since it darkens what the pattern has drawn.
        v7::media::DrawTestPattern(m_picture, m_width, m_height, frame + m_seed * 37, 128, 0,
                                   static_cast<int>(m_seed % 2));
        BurnIn(m_picture, m_width, m_height, m_name);
        return m_picture;
    }

private:
    const TextMask m_name;
    const int m_width;
    const int m_height;
    const uint32_t m_seed;
    std::vector<uint8_t> m_picture;
};

// Replays a loop it shares and does not copy. It has three states: waiting (m_pending valid,
// m_loop null), playing (m_loop set) and dark (both empty), and it does not leave the last two.
class LoopedCamera final : public CodedCamera {
public:
    LoopedCamera(std::shared_future<std::shared_ptr<const CodedLoop>> loop, int width, int height)
        : m_pending(std::move(loop)), m_width(width), m_height(height) {}
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    size_t CodedBytes() const override { return m_codedTotal; }
    const std::vector<uint8_t>& Next() override {
        if (!m_loop) {
            // A wait of zero seconds polls without blocking, so the caller's thread is not held up
            // while the loop is coded. The valid() test comes first because waiting on an emptied
            // future is undefined.
            if (!m_pending.valid() ||
                m_pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return m_none;
            m_loop = m_pending.get();
            if (!m_loop || m_loop->pictures.empty()) {
                // Nothing could be coded: the camera stays dark, as one whose stream never comes.
                m_pending = {};
                m_loop.reset();
                return m_none;
            }
        }
        // The counter runs on and the remainder picks the picture: with three pictures the order
        // is 0, 1, 2, 0. The reference points into the shared loop, which m_loop keeps alive.
        const std::vector<uint8_t>& picture =
            m_loop->pictures[m_played++ % m_loop->pictures.size()];
        m_codedTotal += picture.size();
        return picture;
    }

private:
    std::shared_future<std::shared_ptr<const CodedLoop>> m_pending;
    std::shared_ptr<const CodedLoop> m_loop;
    const int m_width;
    const int m_height;
    // Gives Next() something to refer to when there is no picture; it stays empty.
    const std::vector<uint8_t> m_none;
    size_t m_played = 0;
    size_t m_codedTotal = 0;
};

// The still part of the desktop is drawn once into m_base; Draw copies it to m_surface and adds
// the pointer there, so m_base stays free of pointers.
class DesktopPictures final : public PictureSource {
public:
    DesktopPictures(const std::string& owner, int width, int height)
        : m_width(width), m_height(height) {
        m_base.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        m_surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        ContextPtr cr(cairo_create(m_base.get()));
        const double w = width;
        const double h = height;
        cairo_set_source_rgb(cr.get(), 0.13, 0.36, 0.45);
        cairo_paint(cr.get());
        // One window of a text editor, its title bar and five lines.
        const double left = w * 0.06;
        const double top = h * 0.07;
        const double titleHeight = h * 0.1;
        cairo_set_source_rgb(cr.get(), 0.97, 0.97, 0.95);
        cairo_rectangle(cr.get(), left, top, w * 0.88, h * 0.84);
        cairo_fill(cr.get());
        cairo_set_source_rgb(cr.get(), 0.16, 0.24, 0.52);
        cairo_rectangle(cr.get(), left, top, w * 0.88, titleHeight);
        cairo_fill(cr.get());
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        DrawText(cr.get(), "Quarterly Report", h * 0.06, left + w * 0.02, top + titleHeight * 0.15,
                 true, false);
        const double line = h * 0.065;
        const std::string lines[] = {"Shared by " + owner, "Sales rose by 12 percent",
                                     "Three new offices opened", "Next meeting on Monday"};
        cairo_set_source_rgb(cr.get(), 0.08, 0.08, 0.08);
        // The first line starts at 0.23 of the height and each next one 0.13 lower, so the fourth
        // begins at 0.62, inside the window that ends at 0.91.
        double y = top + titleHeight + h * 0.06;
        for (const std::string& text : lines) {
            DrawText(cr.get(), text, line, left + w * 0.04, y, false, false);
            y += line * 2;
        }
    }
    int Format() const override { return kPictureRGB32; }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    const std::vector<uint8_t>& Draw(uint32_t frame) override {
        ContextPtr cr(cairo_create(m_surface.get()));
        // Painting the whole base over the surface also wipes the pointer of the previous picture.
        cairo_set_source_surface(cr.get(), m_base.get(), 0, 0);
        cairo_paint(cr.get());
        // The pointer goes round an ellipse over the window, once in eight seconds.
        const double angle = frame * 2 * M_PI / 120.0;
        const double x = m_width * (0.5 + 0.3 * std::cos(angle));
        const double y = m_height * (0.55 + 0.25 * std::sin(angle));
        const double s = m_height / 24.0;
        cairo_move_to(cr.get(), x, y);
        cairo_line_to(cr.get(), x, y + s * 1.6);
        cairo_line_to(cr.get(), x + s * 0.45, y + s * 1.2);
        cairo_line_to(cr.get(), x + s * 0.75, y + s * 1.8);
        cairo_line_to(cr.get(), x + s * 0.95, y + s * 1.7);
        cairo_line_to(cr.get(), x + s * 0.65, y + s * 1.1);
        cairo_line_to(cr.get(), x + s * 1.15, y + s * 1.1);
        cairo_close_path(cr.get());
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        // Keeps the path, so that the black outline below follows the same shape; a plain fill
        // would clear it and leave the stroke nothing to draw.
        cairo_fill_preserve(cr.get());
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_set_line_width(cr.get(), std::max(1.0, s / 12));
        cairo_stroke(cr.get());
        CopyBottomUp(m_surface.get(), m_picture);
        return m_picture;
    }

private:
    const int m_width;
    const int m_height;
    SurfacePtr m_base;
    SurfacePtr m_surface;
    std::vector<uint8_t> m_picture;
};

class ClipPictures final : public PictureSource {
public:
    // A clip of ten seconds at 15 pictures a second, played over and over.
    static constexpr uint32_t kSeconds = 10;

    ClipPictures(const std::string& owner, int width, int height)
        : m_width(width), m_height(height) {
        m_surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        const int captionHeight = height / 6;
        m_caption =
            MakeTextMask("Second video of " + owner, width, captionHeight, height / 12.0, 0, true);
        // One mask for each second, indexed by Draw. The "0:0" prefix fits a single digit, so the
        // labels run from 0:00 to 0:09 and a longer clip would need another format.
        for (uint32_t second = 0; second < kSeconds; ++second)
            m_seconds.push_back(MakeTextMask("0:0" + std::to_string(second), width, captionHeight,
                                             height / 14.0, 0, false));
    }
    int Format() const override { return kPictureRGB32; }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    const std::vector<uint8_t>& Draw(uint32_t frame) override {
        // The position within 150 pictures: frame 155 is drawn as picture 5. It also keeps at / 15
        // between 0 and 9, inside m_seconds.
        const uint32_t at = frame % (kSeconds * 15);
        ContextPtr cr(cairo_create(m_surface.get()));
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, m_width, m_height);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.45, 0.1, 0.3);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0.95, 0.6, 0.2);
        cairo_set_source(cr.get(), gradient);
        cairo_paint(cr.get());
        // The context took its own reference when the pattern was set as source, so this one can
        // be dropped here.
        cairo_pattern_destroy(gradient);
        const double radius = m_height / 10.0;
        const double span = m_width - 2 * radius;
        // The ball's centre runs over span and back, folded from a phase of twice that length. At
        // 640 x 360 the radius is 36 and span 568; picture 100 has phase 900, past span, so x is
        // 36 + 1136 - 900 = 272 on the way back.
        const double phase = std::fmod(at * 9.0, 2 * span);
        const double x = radius + (phase < span ? phase : 2 * span - phase);
        // The absolute sine touches zero every 15 pictures, so the ball lands at 0.6 of the height
        // once a second and rises to about 0.3 between landings.
        const double y = m_height * 0.6 - std::fabs(std::sin(at * M_PI / 15.0)) * m_height * 0.3;
        cairo_arc(cr.get(), x, y, radius, 0, 2 * M_PI);
        cairo_set_source_rgb(cr.get(), 0.2, 0.8, 1.0);
        cairo_fill(cr.get());
        PaintMask(cr.get(), m_caption, 0, m_height * 0.05);
        PaintMask(cr.get(), m_seconds[at / 15], 0, m_height * 0.82);
        CopyBottomUp(m_surface.get(), m_picture);
        return m_picture;
    }

private:
    const int m_width;
    const int m_height;
    TextMask m_caption;
    std::vector<TextMask> m_seconds;
    SurfacePtr m_surface;
    std::vector<uint8_t> m_picture;
};

}  // namespace

std::unique_ptr<PictureSource> MakeCameraPictures(const std::string& name, int width, int height,
                                                  uint32_t seed) {
    // I420 has one chroma sample for two by two pixels, so odd sides are rounded down: 641 x 361
    // becomes 640 x 360. Ask the source for its size afterwards instead of relying on the one
    // passed in.
    return std::make_unique<CameraPictures>(name, width & ~1, height & ~1, seed);
}

// Draws and encodes in the calling thread until the loop is full, and returns when all is done.
// The source must deliver I420, as the encoder is opened for that. Null comes back for a rate or
// duration below 1, for an encoder that can't be created or opened, and when no picture was coded.
std::shared_ptr<const CodedLoop> CodeCameraLoop(PictureSource& camera, int kbps, int fps,
                                                int seconds) {
    if (fps < 1 || seconds < 1) return nullptr;
    // The encoder is a plain pointer owned here, so each return after this point has to pass
    // DestroyVideoEncoder first.
    CVideoEncoder* encoder = CreateVideoEncoder(kH264);
    if (encoder == nullptr) return nullptr;
    // One thread: the loop is coded beside the conference, not ahead of it.
    encoder->SetFixedAnalysis(true);
    if (!encoder->Open(camera.Width(), camera.Height(), kbps, kPictureI420, fps, seconds, 0, true,
                       0, 0)) {
        DestroyVideoEncoder(encoder);
        return nullptr;
    }
    // The stream carries no parameter sets of its own: the receiver is given
    // them, as a room's server gives them to whoever joins. They go before every
    // picture, so that a decoder that starts at any of them decodes from there.
    std::vector<uint8_t> headers;
    uint8_t sps[256];
    uint8_t pps[256];
    // The lengths go in as the buffers' capacity and are read back as the bytes written. If
    // GetHeaders returns false, headers stays empty and the pictures are stored without a prefix.
    int spsLength = sizeof(sps);
    int ppsLength = sizeof(pps);
    if (encoder->GetHeaders(sps, spsLength, pps, ppsLength)) {
        static const uint8_t kStart[] = {0, 0, 0, 1};
        for (const auto& [unit, length] :
             {std::pair<const uint8_t*, int>{sps, spsLength}, {pps, ppsLength}}) {
            // The four-byte start code marks where each unit begins in an H.264 byte stream.
            headers.insert(headers.end(), kStart, kStart + 4);
            headers.insert(headers.end(), unit, unit + length);
        }
    }
    auto loop = std::make_shared<CodedLoop>();
    loop->width = camera.Width();
    loop->height = camera.Height();
    const auto length = static_cast<size_t>(fps) * static_cast<size_t>(seconds);
    // Room for three bytes a pixel, twice the size of the plain I420 picture.
    std::vector<uint8_t> coded(static_cast<size_t>(loop->width) * loop->height * 3);
    // An encoder that holds pictures back gives each later; a few more pictures
    // than the loop's length are drawn for them.
    for (uint32_t frame = 0; loop->pictures.size() < length && frame < length * 2; ++frame) {
        const std::vector<uint8_t>& plain = camera.Draw(frame);
        int type = 0;
        const int written = encoder->Encode(plain.data(), static_cast<int>(plain.size()),
                                            coded.data(), static_cast<int>(coded.size()), type);
        // A failure ends the coding but keeps the pictures so far, so a loop can be shorter than
        // fps times seconds.
        if (written < 0) break;
        // Zero bytes means that no picture came out of this call, so nothing is stored; an empty
        // entry would look to the player's caller like a loop that is not ready.
        if (written == 0) continue;
        std::vector<uint8_t> picture(headers);
        picture.insert(picture.end(), coded.begin(), coded.begin() + written);
        loop->pictures.push_back(std::move(picture));
    }
    DestroyVideoEncoder(encoder);
    if (loop->pictures.empty()) return nullptr;
    return loop;
}

std::unique_ptr<CodedCamera> PlayCodedLoop(
    std::shared_future<std::shared_ptr<const CodedLoop>> loop, int width, int height) {
    // The size is passed separately because Width() and Height() must answer before the loop has
    // come; it is not compared with the loop's own.
    return std::make_unique<LoopedCamera>(std::move(loop), width, height);
}

std::unique_ptr<PictureSource> MakeDesktopPictures(const std::string& owner, int width,
                                                   int height) {
    return std::make_unique<DesktopPictures>(owner, width, height);
}

std::unique_ptr<PictureSource> MakeClipPictures(const std::string& owner, int width, int height) {
    return std::make_unique<ClipPictures>(owner, width, height);
}

}  // namespace conference_engine
