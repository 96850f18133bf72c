#pragma once
// The OpenGL back end (type 5): a wxGLCanvas over the own window, drawn on the
// GUI thread. The stored picture (32-bit rows, bottom-up) goes up as a texture
// scaled linearly into the picture rectangle; caption and level bar come as a
// second, blended texture composed by cairo. A context that cannot be made or
// made current counts as a lost device: that frame is drawn by cairo instead
// and the context is made anew for the next one.

#include <cstdint>
#include <memory>
#include <vector>

#include "media/render/render_geometry.h"

class wxWindow;
class wxGLCanvas;
class wxGLContext;

namespace v7::media {

struct ComposedFrame;

// Whether the display offers OpenGL at all (GLX on X).
bool OpenGlAvailable();

class GlPresenter {
public:
    GlPresenter();
    ~GlPresenter();
    GlPresenter(const GlPresenter&) = delete;
    GlPresenter& operator=(const GlPresenter&) = delete;

    // On the GUI thread: makes the canvas over `own` (hidden) and a context for it.
    bool Probe(wxWindow* own);
    // Drops the context; the next Draw makes one.
    void ResetContext();
    // On the GUI thread: the frame; false when OpenGL could not draw it.
    bool Draw(const RenderRect& client, const RenderRect& video, const std::vector<uint8_t>& picture, int width,
              int height, bool stretch, const ComposedFrame& overlay);
    void ShowCanvas(bool show);
    // On the GUI thread: frees the textures, the context and the canvas.
    void Release();

private:
    wxGLCanvas* m_canvas = nullptr;  // owned by the own window
    std::unique_ptr<wxGLContext> m_context;
    unsigned m_textures[2] = {0, 0};
};

}  // namespace v7::media
