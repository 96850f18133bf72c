/*
 * Lays a logo over captured pictures and draws the text banner, two jobs that share no state.
 * Apply compares its arguments with the settings Init stored and rebuilds the filter graph when
 * they differ; it then wraps the caller's memory in m_pFrame, pushes it into the source, drains
 * the sink through m_pOut and copies the result back into the same memory. The graph owns its
 * source and sink, while the object owns the two frames. Nothing here locks, so one object serves
 * one thread at a time. DrawBanner paints with cairo and Pango and converts the drawing to I420.
 */
#include "recorder/vel_watermark.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <numeric>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
}

#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"
#include "platform/core/log.h"

namespace {

// The planes of a picture of ours as FFmpeg sees them: rows of the bottom-up formats
// are walked from the last stored one with a negative stride.
bool FfmpegPlanes(uint8_t* picture, int width, int height, int format, int ffFormat,
                  uint8_t* planes[4], int strides[4]) {
    // Alignment 1 means rows without padding: a BGR24 picture 5 pixels wide has a stride of 15,
    // and the caller's memory must be laid out the same way.
    if (av_image_fill_arrays(planes, strides, picture, AVPixelFormat(ffFormat), width, height, 1) <
        0)
        return false;
    if (IsBottomUp(format)) {
        // Only plane 0 is turned, which suits formats kept in a single plane. For 4 × 3 BGR24 the
        // stride is 12: the pointer moves on by 24 to the last stored row and the stride becomes
        // -12, so FFmpeg meets the top row first.
        planes[0] += int64_t(strides[0]) * (height - 1);
        strides[0] = -strides[0];
    }
    return true;
}

// `path` made absolute, behind the file protocol's name.
std::string MovieFile(const std::string& path) {
    // A relative path is resolved against the working folder when the graph is built: logo.png in
    // /data gives file:/data/logo.png. An empty result means the folder could not be read, and
    // Init fails on it.
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char folder[PATH_MAX];
        if (::getcwd(folder, sizeof folder) == nullptr) return {};
        absolute = std::string(folder) + "/" + path;
    }
    return "file:" + absolute;
}

}  // namespace

CVelWaterMarkFromFile::~CVelWaterMarkFromFile() {
    Free();
    av_frame_free(&m_pFrame);
    av_frame_free(&m_pOut);
}

void CVelWaterMarkFromFile::Free() {
    // Freeing the graph frees its filters too, so the source and sink pointers are only cleared.
    // The stored settings stay, but the cleared flag makes Apply build anew whatever they hold.
    if (m_pGraph != nullptr) avfilter_graph_free(&m_pGraph);
    m_pSource = nullptr;
    m_pSink = nullptr;
    m_bInitialised = false;
}

// The filter works the expressions out itself, from the picture's sides (main) and the logo's
// (overlay). A 200 × 100 logo on a 1280 × 720 picture lands at 1080, 620 for place 3 and at 540,
// 310 for place 4.
const char* CVelWaterMarkFromFile::OverlayArguments(int kind) {
    switch (kind) {
        case 1:
            return "0:main_h-overlay_h:0";
        case 2:
            return "main_w-overlay_w:0:0";
        case 3:
            return "main_w-overlay_w:main_h-overlay_h:0";
        case 4:
            return "main_w/2-overlay_w/2:main_h/2-overlay_h/2:0";
        default:
            return "0:0:0";
    }
}

// Formats 1 and 2 share one FFmpeg layout, as do 3 and 4; Apply still compares the format number
// itself, so a change between them rebuilds the graph.
int CVelWaterMarkFromFile::FfmpegFormat(int format) {
    switch (format) {
        case 1:
        case 2:
            return AV_PIX_FMT_YUV420P;
        case 3:
        case 4:
            return AV_PIX_FMT_YUYV422;
        case 5:
            return AV_PIX_FMT_UYVY422;
        case 6:
            return AV_PIX_FMT_BGR24;
        case 7:
            return AV_PIX_FMT_BGRA;
        case 8:
            return AV_PIX_FMT_RGB555LE;
        case 9:
            return AV_PIX_FMT_RGB24;
        case 10:
            return AV_PIX_FMT_YUV422P;
        case 11:
            return AV_PIX_FMT_YUV444P;
        default:
            return -1;
    }
}

// Builds the graph for one set of arguments. A failure can leave part of it behind, with the flag
// still clear; Apply then calls Free.
bool CVelWaterMarkFromFile::Init(int width, int height, int format, int kind, const char* path) {
    Free();
    if (path == nullptr || path[0] == '\0' || width <= 0 || height <= 0 ||
        width > kMaxPictureSide || height > kMaxPictureSide)
        return false;
    const int ffFormat = FfmpegFormat(format);
    if (ffFormat < 0) return false;
    m_nFormat = format;
    m_nFfFormat = ffFormat;
    m_nWidth = width;
    m_nHeight = height;
    m_nKind = kind;
    m_strPath = path;
    m_nPictureSize = av_image_get_buffer_size(AVPixelFormat(ffFormat), width, height, 1);
    if (m_nPictureSize <= 0) return false;
    av_frame_free(&m_pFrame);
    m_pFrame = av_frame_alloc();
    if (m_pOut == nullptr) m_pOut = av_frame_alloc();
    if (m_pFrame == nullptr || m_pOut == nullptr) return false;

    m_strMovieFile = MovieFile(m_strPath);
    if (m_strMovieFile.empty()) return false;
    m_pGraph = avfilter_graph_alloc();
    if (m_pGraph == nullptr) return false;
    // One picture at a time on the frame thread: no pool of slice threads.
    m_pGraph->nb_threads = 1;

    // Both sides are at least 1 here, so the divisor is never 0. For 1440 × 900 it is 180, and the
    // aspect is passed as 8/5.
    const int divisor = std::gcd(width, height);
    char arguments[128];
    std::snprintf(arguments, sizeof arguments,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", width, height,
                  ffFormat, 1, 1000000, width / divisor, height / divisor);
    AVFilterContext* overlay = nullptr;
    AVFilterContext* movie = nullptr;
    if (avfilter_graph_create_filter(&m_pSource, avfilter_get_by_name("buffer"), "src", arguments,
                                     nullptr, m_pGraph) < 0)
        return false;
    // The sink is allocated without being initialised, because its list of formats has to be set
    // before avfilter_init_str.
    m_pSink = avfilter_graph_alloc_filter(m_pGraph, avfilter_get_by_name("buffersink"), "out");
    // The sink accepts only the caller's own format, so FFmpeg adds a conversion where the overlay
    // works in another one. Apply drops a picture that comes out in a different format.
    const int formats[] = {ffFormat, AV_PIX_FMT_NONE};
    if (m_pSink == nullptr ||
        av_opt_set_int_list(m_pSink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) <
            0 ||
        avfilter_init_str(m_pSink, nullptr) < 0)
        return false;
    // The logo's file is an option value, never filter text.
    movie = avfilter_graph_alloc_filter(m_pGraph, avfilter_get_by_name("movie"), "logo");
    // The file name has to be in place before the filter is initialised, since that is when the
    // movie source opens it. A missing or unreadable logo therefore shows up here.
    if (movie == nullptr ||
        av_opt_set(movie, "filename", m_strMovieFile.c_str(), AV_OPT_SEARCH_CHILDREN) < 0 ||
        avfilter_init_str(movie, nullptr) < 0) {
        V7_LOG_ERROR("recorder", "Watermark: cannot open the picture %s", m_strMovieFile.c_str());
        return false;
    }
    if (avfilter_graph_create_filter(&overlay, avfilter_get_by_name("overlay"), "overlay",
                                     OverlayArguments(kind), nullptr, m_pGraph) < 0)
        return false;
    // Input 0 of the overlay is the picture below and input 1 the logo on top; the output takes
    // its size from input 0.
    if (avfilter_link(m_pSource, 0, overlay, 0) < 0 || avfilter_link(movie, 0, overlay, 1) < 0 ||
        avfilter_link(overlay, 0, m_pSink, 0) < 0)
        return false;
    // Counted before FFmpeg adds the conversions it needs between them.
    const unsigned filters = m_pGraph->nb_filters;
    if (avfilter_graph_config(m_pGraph, nullptr) < 0) return false;
    V7_LOG_DEBUG("recorder", "Watermark: a graph of %u filters lays %s at %s on %dx%d pictures",
                 filters, m_strMovieFile.c_str(), OverlayArguments(kind), width, height);
    m_nPts = 0;
    m_bInitialised = true;
    return true;
}

// Mind the order of the arguments: the height comes before the picture and the width after it, and
// swapped integers would still compile.
bool CVelWaterMarkFromFile::Apply(int kind, int height, uint8_t* picture, int width, int format,
                                  const char* path) {
    if (picture == nullptr || path == nullptr) return false;
    if (!m_bInitialised || width != m_nWidth || height != m_nHeight || format != m_nFormat ||
        kind != m_nKind || m_strPath != path) {
        // After a failure the next call starts from nothing, so a logo that cannot be opened is
        // tried again with each picture.
        if (!Init(width, height, format, kind, path)) {
            Free();
            return false;
        }
    }
    av_frame_unref(m_pFrame);
    m_pFrame->width = width;
    m_pFrame->height = height;
    m_pFrame->format = m_nFfFormat;
    // Unreferencing the frame reset its fields, so they are set for each picture. The time stamp
    // rises by one per call and starts at 0 with each new graph; the overlay needs rising times to
    // pair the pictures with the logo.
    m_pFrame->pts = m_nPts++;
    if (!FfmpegPlanes(picture, width, height, format, m_nFfFormat, m_pFrame->data,
                      m_pFrame->linesize))
        return false;
    // The source copies the picture: it is not reference-counted.
    if (av_buffersrc_add_frame_flags(m_pSource, m_pFrame, 0) < 0) {
        av_frame_unref(m_pFrame);
        return false;
    }
    av_frame_unref(m_pFrame);
    bool taken = false;
    // The sink is drained until it has no more to give, so no picture is left over for the next
    // call. If several come out, the last one stays in the caller's memory.
    for (;;) {
        av_frame_unref(m_pOut);
        if (av_buffersink_get_frame(m_pSink, m_pOut) < 0) break;
        if (m_pOut->width == width && m_pOut->height == height && m_pOut->format == m_nFfFormat) {
            uint8_t* planes[4] = {};
            int strides[4] = {};
            // The planes are worked out again because m_pFrame has let go of them. The same
            // negative stride applies on the way back, so a bottom-up picture stays bottom-up.
            if (FfmpegPlanes(picture, width, height, format, m_nFfFormat, planes, strides)) {
                av_image_copy(planes, strides, const_cast<const uint8_t**>(m_pOut->data),
                              m_pOut->linesize, AVPixelFormat(m_nFfFormat), width, height);
                taken = true;
            }
        }
    }
    av_frame_unref(m_pOut);
    return taken;
}

bool ApplyWatermark(CVelWaterMarkFromFile* watermark, int kind, int height, uint8_t* picture,
                    int width, int format, const char* path) {
    return watermark != nullptr && watermark->Apply(kind, height, picture, width, format, path);
}

const char* const kBannerLines[3] = {"Recorded with Player", "(c) The V7 team",
                                     "All rights reserved"};

VelBanner DrawBanner(bool large, std::vector<uint8_t>* bgra) {
    VelBanner banner;
    banner.width = large ? 260 : 160;
    banner.height = large ? 76 : 40;
    const int fontHeight = large ? 24 : 12;
    banner.picture.assign(size_t(GetPictureSize(kPictureI420, banner.width, banner.height)), 0);

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, banner.width, banner.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 192 / 255.0, 192 / 255.0, 192 / 255.0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 160 / 255.0);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font =
        pango_font_description_from_string("Ms Sans Serif,Liberation Sans,sans-serif");
    pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    // An absolute size is in pixels (times PANGO_SCALE), not points, so the text keeps its height
    // whatever the screen's resolution.
    pango_font_description_set_absolute_size(font, double(fontHeight) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    // The tops of the lines are 2, 27 and 50 in the large banner and 2, 15 and 26 in the small
    // one. The last line thus ends at 74 of 76 rows, or 38 of 40.
    const int rows[3] = {2, fontHeight + 3, 2 * fontHeight + 2};
    for (int i = 0; i < 3; ++i) {
        pango_layout_set_text(layout, kBannerLines[i], -1);
        cairo_move_to(cr, 2, rows[i]);
        pango_cairo_show_layout(cr, layout);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    // Drawing that cairo still holds back has to reach the memory before the pixels are read
    // directly.
    cairo_surface_flush(surface);

    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* pixels = cairo_image_surface_get_data(surface);
    const size_t row = size_t(banner.width) * 4;
    // Cairo chooses its own stride, so the rows are copied one by one into a tight buffer. This
    // must come before the surface is destroyed, because the pixels belong to it.
    std::vector<uint8_t> drawn(row * banner.height);
    for (int y = 0; y < banner.height; ++y)
        std::memcpy(&drawn[row * y], pixels + int64_t(stride) * y, row);
    cairo_surface_destroy(surface);
    // The drawing is a 32-bit picture kept top-down: its planes are handed over as they lie.
    CFormatConvertor convertor;
    PicturePlanes in;
    in.data[0] = drawn.data();
    in.stride[0] = int(row);
    PicturePlanes out;
    // The three planes lie one after another. For 260 × 76 the luma takes 19760 bytes and each
    // chroma plane 4940, so they start at 0, 19760 and 24700.
    const size_t luma = size_t(banner.width) * banner.height;
    out.data[0] = banner.picture.data();
    out.data[1] = out.data[0] + luma;
    out.data[2] = out.data[1] + luma / 4;
    out.stride[0] = banner.width;
    out.stride[1] = out.stride[2] = banner.width / 2;
    if (convertor.Open(banner.width, banner.height, kPictureRGB32, banner.width, banner.height,
                       kPictureI420, false))
        // A failed conversion leaves the output empty, which the caller checks.
        (void)convertor.Convert(nullptr, 0, nullptr, false, &in, &out);
    // The buffer is given away last, since the conversion above reads from it.
    if (bgra != nullptr) *bgra = std::move(drawn);
    return banner;
}
