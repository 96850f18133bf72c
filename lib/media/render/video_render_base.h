#pragma once
// IVideoRenderBase: a video renderer as the rest of the engine sees it. A
// renderer shows the latest picture handed to it inside a host window that
// belongs to someone else, with a one-line caption at the bottom and a level
// bar at the left edge. Renderers come from CreateVideoRender and go back with
// DestroyVideoRender (video_render_factory.h), never new and delete.
//
// The operations keep their places in this order (slot 0 the destructor); the
// reserved ones do nothing but hold their places.

#include <cstdint>

class wxWindow;

// A rectangle in a window's client coordinates; right and bottom are exclusive.
struct RenderRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// A listener for display failures; this engine's renderers never report one.
class IVelVideoRenderDisplayError {
public:
    virtual void OnDisplayError(class IVideoRenderBase* renderer, int switchToType) = 0;

protected:
    ~IVelVideoRenderDisplayError() = default;
};

class IVideoRenderBase {
public:
    virtual ~IVideoRenderBase() = default;
    // 1: the input picture's format and size; ends the suspension of a renderer
    // that was just typed or reset. Sides above 8192 are refused.
    virtual bool SetFormat(int format, int width, int height) = 0;
    // 2: forgets picture and caption, suspends drawing and asks to be detached.
    virtual bool Reset(int, int, int) = 0;
    // 3: shows the renderer in `host`, or detaches it (null). A host belongs to
    // one renderer at a time: while another holds it this waits up to 5 s.
    virtual bool SetHostWindow(wxWindow* host) = 0;
    virtual void Reserved1() = 0;
    // 5: the stored format of the back end (1, 3, 5 or 7): pictures in it are
    // taken without conversion.
    virtual int GetPreferredFormat() = 0;
    virtual int GetFormat() = 0;
    virtual bool Reserved2(int) = 0;
    virtual void Reserved3() = 0;
    virtual void SetReservedFlag1(bool) = 0;
    // 10: keep the picture's aspect ratio (black bars) or fill the window.
    virtual void SetKeepAspect(bool keep) = 0;
    virtual void ShowVideo(bool show) = 0;
    // 12: the renderer's own window.
    virtual wxWindow* GetWindow() = 0;
    // 13: a new picture of exactly the input format's size (a JPEG of any length
    // up to it); false and the old picture stays for another length; a length of
    // 0 clears the picture (and gives false).
    virtual bool SetFrame(const uint8_t* data, int length) = 0;
    virtual void ClearFrame() = 0;
    virtual bool Reserved4() = 0;
    // 16: the host, null while detached.
    virtual wxWindow* GetHostWindow() = 0;
    virtual void Reserved5(int, int) = 0;
    virtual void GetSize(int* width, int* height) = 0;
    // 19: where the picture is drawn in the own window.
    virtual bool GetVideoRect(RenderRect* rect) = 0;
    virtual bool GetClientArea(RenderRect* rect) = 0;
    virtual uint8_t* GetFrameBuffer() = 0;
    virtual int GetFrameLength() = 0;
    virtual int Reserved6() = 0;
    virtual bool Reserved7() = 0;
    virtual void SetReservedFlag2(bool) = 0;
    // 26: another size in the same format; the same size only makes sure the
    // picture store exists.
    virtual bool Resize(int width, int height) = 0;
    virtual bool Reconfigure(int format, int width, int height) = 0;
    virtual int Reserved8() = 0;
    virtual void Reserved9(int) = 0;
    // 30: black instead of the picture.
    virtual void SetBlackFrame(bool black, int value) = 0;
    virtual void SetDisplayErrorSink(IVelVideoRenderDisplayError* sink) = 0;
    // 32: the caption (UTF-8, at most 1023 UTF-16 units), large (32 px) or
    // normal (20 px), text and box colours as R, G, B, the box shown when
    // `background` > 0.
    virtual bool SetCaption(bool show, const char* text, bool large, const uint8_t* textColour,
                            const uint8_t* backgroundColour, int background) = 0;
    // 33: the picture stretched over the whole window.
    virtual void SetStretch(int) {}
};
