#pragma once
// The OpenGL back end (type 5): a wxGLCanvas over the own window, drawn on the
// GUI thread. The stored picture (I420, or 32-bit rows bottom-up) goes up as
// textures scaled linearly into the picture rectangle, I420 turned into RGB by
// a fragment program (or on the processor where none compiles); caption and level bar come as a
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
class CFormatConvertor;

namespace v7::media {

struct ComposedFrame;

// Whether the display offers OpenGL at all (GLX on X).
bool OpenGlAvailable();
// Whether its OpenGL is drawn by a graphics card: false for a software
// rasteriser (Mesa's llvmpipe, softpipe, swrast), which costs the processor far
// more per frame than cairo does. Asked once per process; on an X server that
// offers no rendering on a card (no DRI2, DRI3 or NV-GLX) no context is made to ask.
bool OpenGlAccelerated();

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
    bool Draw(const RenderRect& client, const RenderRect& video,
              const std::vector<uint8_t>& picture, int format, int width, int height, bool stretch,
              const ComposedFrame& overlay);
    void ShowCanvas(bool show);
    // On the GUI thread: frees the textures, the context and the canvas.
    void Release();

private:
    wxGLCanvas* m_canvas = nullptr;  // owned by the own window
    std::unique_ptr<wxGLContext> m_context;
    bool UploadI420(const std::vector<uint8_t>& picture, int width, int height);
    bool EnsureProgram();

    // Picture (32-bit), overlay, and the I420 planes Y, U, V.
    unsigned m_textures[5] = {};
    unsigned m_program = 0;
    bool m_bProgramTried = false;
    // I420 turned into 32-bit rows where no program compiles.
    std::unique_ptr<CFormatConvertor> m_cpuConvertor;
    std::vector<uint8_t> m_cpuPicture;
    int m_nCpuWidth = 0, m_nCpuHeight = 0;
};

}  // namespace v7::media
