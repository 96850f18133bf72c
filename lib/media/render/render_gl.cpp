#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include "media/render/render_gl.h"

#include <wx/glcanvas.h>

#include "media/render/render_cairo.h"
#include "platform/debug_trace.h"

#include <cairo.h>

namespace v7::media {

namespace {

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

GlPresenter::GlPresenter() = default;

GlPresenter::~GlPresenter() = default;

bool GlPresenter::Probe(wxWindow* own) {
    if (!own || !OpenGlAvailable()) return false;
    if (!m_canvas) {
        m_canvas = new wxGLCanvas(own, CanvasAttributes(), wxID_ANY, wxDefaultPosition, own->GetClientSize());
        m_canvas->Hide();
    }
    m_context = std::make_unique<wxGLContext>(m_canvas);
    if (!m_context->IsOK()) {
        m_context.reset();
        return false;
    }
    return true;
}

void GlPresenter::ResetContext() { m_context.reset(); }

void GlPresenter::ShowCanvas(bool show) {
    if (m_canvas && m_canvas->IsShown() != show) m_canvas->Show(show);
}

bool GlPresenter::Draw(const RenderRect& client, const RenderRect& video, const std::vector<uint8_t>& picture,
                       int width, int height, bool stretch, const ComposedFrame& overlay) {
    if (!m_canvas) return false;
    if (m_canvas->GetSize() != wxSize(client.Width(), client.Height()))
        m_canvas->SetSize(0, 0, client.Width(), client.Height());
    ShowCanvas(true);
    if (!m_canvas->IsShownOnScreen()) return false;
    if (!m_context) {
        m_context = std::make_unique<wxGLContext>(m_canvas);
        if (!m_context->IsOK()) {
            m_context.reset();
            v7::platform::DebugTrace("d3d_draw device ptr is null\r\n");
            return false;
        }
        m_textures[0] = m_textures[1] = 0;
    }
    if (!m_canvas->SetCurrent(*m_context)) {
        v7::platform::DebugTrace("d3d TestCooperativeLevel failed");
        m_context.reset();
        return false;
    }
    if (!m_textures[0]) glGenTextures(2, m_textures);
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
    if (!picture.empty() && width > 0 && height > 0) {
        glBindTexture(GL_TEXTURE_2D, m_textures[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
        // The stored rows are bottom-up: the first row is the picture's last.
        quad(stretch ? client : video, true);
    }
    if (overlay.surface && overlay.alpha) {
        glBindTexture(GL_TEXTURE_2D, m_textures[1]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, cairo_image_surface_get_stride(overlay.surface) / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, overlay.width, overlay.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     cairo_image_surface_get_data(overlay.surface));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glEnable(GL_BLEND);
        // cairo's pixels carry premultiplied alpha.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        quad({0, 0, overlay.width, overlay.height}, false);
        glDisable(GL_BLEND);
    }
    glDisable(GL_TEXTURE_2D);
    const bool ok = glGetError() == GL_NO_ERROR;
    m_canvas->SwapBuffers();
    glFinish();
    if (!ok) v7::platform::DebugTrace("m_pD3DDevice->EndScene() failed.");
    return ok;
}

void GlPresenter::Release() {
    if (m_context && m_canvas && m_textures[0] && m_canvas->IsShown() && m_canvas->SetCurrent(*m_context)) glDeleteTextures(2, m_textures);
    m_textures[0] = m_textures[1] = 0;
    m_context.reset();
    if (m_canvas) m_canvas->Destroy();
    m_canvas = nullptr;
}

}  // namespace v7::media
