/*
 * Finds out whether OpenGL can be used and whether a graphics card draws it, then presents frames
 * on a canvas through the fixed-function pipeline plus one fragment program. The two answers are
 * worked out on X connections of their own and kept for the life of the process. A frame passes
 * through Draw: canvas size, context, picture quad, blended overlay, swap. Texture names and the
 * program belong to one context, so they are zeroed whenever a new one replaces it. The epoxy
 * headers stand first because they refuse to compile after the system's own GL header.
 */
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include "media/render/render_gl.h"

#include <wx/glcanvas.h>

#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"
#include "media/render/render_cairo.h"
#include "media/render/render_environment.h"
#include "platform/core/debug_trace.h"

#include <cairo.h>

#include <cstring>
#include <string>

namespace v7::media {

namespace {

// Used both for the display check and for the canvas itself, so that a positive answer holds for
// the canvas made later.
wxGLAttributes CanvasAttributes() {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().EndList();
    return attributes;
}

}  // namespace

bool OpenGlAvailable() {
    // Asked once: whether the display speaks GLX does not change while we run.
    static const bool available = [] {
        // The toolkit's own check asserts on a display without the extension.
        Display* display = XOpenDisplay(nullptr);
        // A display that cannot be opened is remembered like any other answer: the result stays
        // false until the process ends.
        if (!display) return false;
        int opcode = 0, event = 0, error = 0;
        const bool glx = XQueryExtension(display, "GLX", &opcode, &event, &error);
        XCloseDisplay(display);
        if (!glx) return false;
        const wxGLAttributes attributes = CanvasAttributes();
        return wxGLCanvas::IsDisplaySupported(attributes);
    }();
    return available;
}

namespace {

// Looks for the name anywhere in the text, since drivers add details such as the compiler and
// vector width after it. The match is case-sensitive, and `renderer` must not be null.
bool IsSoftwareRenderer(const char* renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

// The GL_RENDERER text of a context made on a small unmapped window of a
// connection of its own; empty when none can be made.
std::string RendererName() {
    std::string name;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return name;
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual) {
        const Window root = RootWindow(display, visual->screen);
        XSetWindowAttributes set{};
        // The visual may differ from the root window's, and X refuses a window whose inherited
        // colormap belongs to another visual, so it gets one of its own.
        set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        const Window window = XCreateWindow(display, root, 0, 0, 16, 16, 0, visual->depth,
                                            InputOutput, visual->visual, CWColormap, &set);
        GLXContext context = glXCreateContext(display, visual, nullptr, True);
        if (context && glXMakeCurrent(display, window, context)) {
            // glGetString needs a current context, and its text belongs to the GL, so it is copied
            // before the context goes.
            if (const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
                name = text;
            glXMakeCurrent(display, None, nullptr);
        }
        if (context) glXDestroyContext(display, context);
        XDestroyWindow(display, window);
        XFreeColormap(display, set.colormap);
        XFree(visual);
    }
    XCloseDisplay(display);
    return name;
}

}  // namespace

// Whether the X server lets a client draw on a graphics card: direct rendering (DRI2,
// DRI3) or a card maker's own GLX (NV-GLX). Without any of them GLX draws in software,
// and finding that out by a context would load the software rasteriser and its
// compiler (some 60 MiB) into the process for nothing.
namespace {

bool CardRenderingOffered() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int opcode = 0, event = 0, error = 0;
    bool offered = false;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"})
        offered = offered || XQueryExtension(display, name, &opcode, &event, &error);
    XCloseDisplay(display);
    return offered;
}

}  // namespace

bool OpenGlAccelerated() {
    static const bool accelerated = [] {
        // The cheap questions come first: a context is made only when both the card extensions and
        // GLX are there.
        if (!CardRenderingOffered() || !OpenGlAvailable()) return false;
        const std::string name = RendererName();
        // An empty name means that no context could be made, which counts as not accelerated.
        return !name.empty() && !IsSoftwareRenderer(name.c_str());
    }();
    return accelerated;
}

namespace {

// BT.601 with limited range, as the engine's converter reads I420.
const char* const kI420Program = R"(#version 120
uniform sampler2D planeY;
uniform sampler2D planeU;
uniform sampler2D planeV;
void main() {
    vec2 t = gl_TexCoord[0].st;
    float y = 1.164383 * (texture2D(planeY, t).r - 0.0627451);
    float u = texture2D(planeU, t).r - 0.5019608;
    float v = texture2D(planeV, t).r - 0.5019608;
    gl_FragColor = vec4(y + 1.596027 * v, y - 0.391762 * u - 0.812968 * v, y + 2.017232 * u, 1.0);
}
)";

// Acts on the texture bound to the active unit, so bind first. The default minifying filter
// expects mipmaps, and without them the texture would be incomplete. Clamping keeps the filter
// from mixing in the opposite edge at the picture's border.
void SetLinear() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

GlPresenter::GlPresenter() = default;

// Needs a current context. One attempt is made per context: after a failure m_program stays 0 and
// later frames go straight to the conversion on the processor.
bool GlPresenter::EnsureProgram() {
    if (m_bProgramTried) return m_program != 0;
    m_bProgramTried = true;
    // epoxy reports version 2.0 as 20. A context that passes here but does not know GLSL 1.20
    // fails the compile check below and ends the same way.
    if (epoxy_gl_version() < 20) return false;
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &kI420Program, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        glDeleteShader(shader);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    // While attached, the shader is only marked for deletion; the program keeps it alive.
    glDeleteShader(shader);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        return false;
    }
    // glUniform1i writes to the program in use. The numbers are texture units, matching those
    // UploadI420 binds for Y, U and V.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "planeY"), 0);
    glUniform1i(glGetUniformLocation(program, "planeU"), 1);
    glUniform1i(glGetUniformLocation(program, "planeV"), 2);
    glUseProgram(0);
    m_program = program;
    return true;
}

// Expects the context to be current and the texture names generated. A buffer that is too short is
// turned down before any GL state changes.
bool GlPresenter::UploadI420(const std::vector<uint8_t>& picture, int width, int height) {
    const size_t luma = size_t(width) * height;
    if (picture.size() < luma * 3 / 2) return false;
    // The planes follow one another without gaps: at 640 × 480, U starts at byte 307200, V at
    // 384000, and 460800 bytes are needed.
    const uint8_t* planes[3] = {picture.data(), picture.data() + luma,
                                picture.data() + luma + luma / 4};
    const int widths[3] = {width, width / 2, width / 2};
    const int heights[3] = {height, height / 2, height / 2};
    // Plane rows are packed tightly. At width 1366 a chroma row has 683 bytes, and the default
    // alignment of 4 would step 684 and skew the plane.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Counting down leaves unit 0 active at the end.
    for (int p = 2; p >= 0; --p) {
        glActiveTexture(GLenum(GL_TEXTURE0 + p));
        glBindTexture(GL_TEXTURE_2D, m_textures[2 + p]);
        SetLinear();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, widths[p], heights[p], 0, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, planes[p]);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return true;
}

// Defined here because the unique_ptr members need the complete wxGLContext and CFormatConvertor,
// which the header only declares.
GlPresenter::~GlPresenter() = default;

bool GlPresenter::Probe(wxWindow* own) {
    if (!own || !OpenGlAvailable()) return false;
    if (!m_canvas) {
        m_canvas = new wxGLCanvas(own, CanvasAttributes(), wxID_ANY, wxDefaultPosition,
                                  own->GetClientSize());
        m_canvas->Hide();
    }
    // An existing canvas is reused, but the context is made afresh on each call. If that fails the
    // canvas stays, so Draw can try again.
    m_context = std::make_unique<wxGLContext>(m_canvas);
    if (!m_context->IsOK()) {
        m_context.reset();
        return false;
    }
    return true;
}

// The texture names and program number left behind are stale; Draw zeroes them when it makes the
// next context.
void GlPresenter::ResetContext() { m_context.reset(); }

void GlPresenter::ShowCanvas(bool show) {
    if (m_canvas && m_canvas->IsShown() != show) m_canvas->Show(show);
}

bool GlPresenter::Draw(const RenderRect& client, const RenderRect& video,
                       const std::vector<uint8_t>& picture, int format, int width, int height,
                       bool stretch, const ComposedFrame& overlay) {
    if (!m_canvas) return false;
    if (m_canvas->GetSize() != wxSize(client.Width(), client.Height()))
        m_canvas->SetSize(0, 0, client.Width(), client.Height());
    ShowCanvas(true);
    // A canvas that is not on screen cannot be made current. The context is kept, as nothing was
    // lost.
    if (!m_canvas->IsShownOnScreen()) return false;
    if (!m_context) {
        m_context = std::make_unique<wxGLContext>(m_canvas);
        if (!m_context->IsOK()) {
            m_context.reset();
            v7::platform::DebugTrace("d3d_draw device ptr is null\r\n");
            return false;
        }
        // Names from the former context mean nothing in this one. Zeroing them makes the code
        // below generate textures and try the program again.
        for (unsigned& texture : m_textures) texture = 0;
        m_program = 0;
        m_bProgramTried = false;
    }
    if (TestRenderSwitches().openGlContextLost || !m_canvas->SetCurrent(*m_context)) {
        v7::platform::DebugTrace("d3d TestCooperativeLevel failed");
        // Dropping the context sends the next call through the creation branch above.
        m_context.reset();
        return false;
    }
    // The five names are generated and deleted together, so the first one speaks for all.
    if (!m_textures[0]) glGenTextures(5, m_textures);
    glViewport(0, 0, client.Width(), client.Height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Window coordinates, y downwards.
    glOrtho(0, client.Width(), client.Height(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    // Texture coordinate 0 is the first row uploaded. Bottom-up rows therefore get 1 at the top of
    // the rectangle, which puts their first row at the bottom.
    auto quad = [](const RenderRect& r, bool bottomUp) {
        const float top = bottomUp ? 1.0f : 0.0f;
        const float bottom = bottomUp ? 0.0f : 1.0f;
        glBegin(GL_QUADS);
        glTexCoord2f(0, top);
        glVertex2i(r.left, r.top);
        glTexCoord2f(1, top);
        glVertex2i(r.right, r.top);
        glTexCoord2f(1, bottom);
        glVertex2i(r.right, r.bottom);
        glTexCoord2f(0, bottom);
        glVertex2i(r.left, r.bottom);
        glEnd();
    };
    // Without a picture the cleared black background stays, and the overlay is still drawn.
    if (!picture.empty() && width > 0 && height > 0) {
        const RenderRect to = stretch ? client : video;
        // The order matters: the program is built only for I420, and the planes are uploaded only
        // once it exists. A failure of either leads to the conversion below.
        if (format == kPictureI420 && EnsureProgram() && UploadI420(picture, width, height)) {
            glUseProgram(m_program);
            quad(to, false);
            glUseProgram(0);
            glActiveTexture(GL_TEXTURE0);
        } else {
            const std::vector<uint8_t>* rows = &picture;
            if (format == kPictureI420) {
                // No program: the planes become 32-bit rows here.
                if (!m_cpuConvertor) m_cpuConvertor = std::make_unique<CFormatConvertor>();
                if (width != m_nCpuWidth || height != m_nCpuHeight) {
                    // Cleared before Open, so that a failed Open is tried again on the next frame
                    // instead of passing for a match.
                    m_nCpuWidth = m_nCpuHeight = 0;
                    if (!m_cpuConvertor->Open(width, height, kPictureI420, width, height,
                                              kPictureRGB32, false))
                        return false;
                    m_nCpuWidth = width;
                    m_nCpuHeight = height;
                    m_cpuPicture.assign(size_t(GetPictureSize(kPictureRGB32, width, height)), 0);
                }
                if (!m_cpuConvertor->Convert(picture.data(), int(picture.size()),
                                             m_cpuPicture.data()))
                    return false;
                rows = &m_cpuPicture;
            }
            glBindTexture(GL_TEXTURE_2D, m_textures[0]);
            SetLinear();
            // The bytes are read as B, G, R and a fourth that the GL_RGB8 texture drops, so its
            // value does not matter.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         rows->data());
            // The 32-bit rows are bottom-up: the first row is the picture's last.
            quad(to, true);
        }
    }
    if (overlay.surface && overlay.alpha) {
        glBindTexture(GL_TEXTURE_2D, m_textures[1]);
        // The overlay is drawn one texel to a pixel, so no smoothing is wanted.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // GL counts row length in pixels, cairo's stride in bytes: 2560 bytes are 640 pixels. It
        // must return to 0 afterwards, or the next picture would be read with the overlay's row
        // length.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, cairo_image_surface_get_stride(overlay.surface) / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, overlay.width, overlay.height, 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, cairo_image_surface_get_data(overlay.surface));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Half-opaque white is stored as 128, 128, 128, 128; over white it gives 128 + 127 = 255.
        // Multiplying the source by its alpha again would darken it to about 191.
        glEnable(GL_BLEND);
        // cairo's pixels carry premultiplied alpha.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        quad({0, 0, overlay.width, overlay.height}, false);
        glDisable(GL_BLEND);
    }
    glDisable(GL_TEXTURE_2D);
    // Reads an error raised by the calls above. The frame is swapped in either case; the result
    // only tells the caller.
    const bool ok = glGetError() == GL_NO_ERROR;
    m_canvas->SwapBuffers();
    glFinish();
    if (!ok) v7::platform::DebugTrace("m_pD3DDevice->EndScene() failed.");
    return ok;
}

void GlPresenter::Release() {
    // Deleting GL objects needs their context current. Where that is not possible, they are left
    // to go with the context itself.
    if (m_context && m_canvas && m_textures[0] && m_canvas->IsShown() &&
        m_canvas->SetCurrent(*m_context)) {
        glDeleteTextures(5, m_textures);
        if (m_program) glDeleteProgram(m_program);
    }
    // A later Probe makes its own context, so Draw would not pass through its zeroing branch; the
    // names must be 0 already.
    for (unsigned& texture : m_textures) texture = 0;
    m_program = 0;
    m_bProgramTried = false;
    m_context.reset();
    // The canvas goes after the context that was made for it, and the null pointer lets Release be
    // called again without effect.
    if (m_canvas) m_canvas->Destroy();
    m_canvas = nullptr;
}

}  // namespace v7::media
