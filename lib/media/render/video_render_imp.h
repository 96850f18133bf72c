#pragma once
// CVideoRenderImp: the engine's video renderer. It keeps the latest picture in
// the stored format of its back end, draws on a thread of its own (at most every
// 15 ms after a change, at least once a second) and shows the result in its own
// window, a child of the host while attached.
//
// Back ends: 5 OpenGL (wxGLCanvas, drawn on the GUI thread), and cairo for 1, 2
// and 4, each keeping the caption-box geometry of its type; every frame is
// composed on the drawing thread into an RGB24 image and copied to the own
// window on the GUI thread. Picture rectangles of 640 × 480 pixels or less are
// always composed as type 1.
//
// Threads: users call from their own threads; the GUI thread owns the own
// window and runs every attachment; the drawing thread composes, but for a new
// picture handed over on the GUI thread, which composes and presents it at once
// while that leaves it half its time. The frame lock guards the picture, its
// format, the caption and the back end's objects; the host lock guards the
// pending host requests; the shown lock the frame waiting for the GUI thread; the wake lock the
// drawing thread's wake-up. The drawing thread sleeps until it is asked for something (a draw, a
// host change, the stop), looking at the clock of its once-a-second draw every 100 ms.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/picture/format_convertor.h"
#include "media/render/render_geometry.h"
#include "media/render/video_render_base.h"

class wxWindow;
class wxWindowDestroyEvent;
class wxSizeEvent;

namespace v7::media {
class RenderOwnWindow;
class PendingHostWatch;
class CairoComposer;
class GlPresenter;
struct ComposedFrame;
}  // namespace v7::media

class CVideoRenderImp : public IVideoRenderBase {
public:
    CVideoRenderImp();
    ~CVideoRenderImp() override;
    CVideoRenderImp(const CVideoRenderImp&) = delete;
    CVideoRenderImp& operator=(const CVideoRenderImp&) = delete;

    bool SetFormat(int format, int width, int height) override;
    bool Reset(int, int, int) override;
    bool SetHostWindow(wxWindow* host) override;
    void Reserved1() override {}
    int GetPreferredFormat() override;
    int GetFormat() override;
    bool Reserved2(int) override { return true; }
    void Reserved3() override {}
    void SetReservedFlag1(bool flag) override { m_bReserved1 = flag; }
    void SetKeepAspect(bool keep) override;
    void ShowVideo(bool show) override { SetBlackFrame(!show, 0); }
    wxWindow* GetWindow() override;
    bool SetFrame(const uint8_t* data, int length) override;
    void ClearFrame() override;
    bool Reserved4() override { return false; }
    wxWindow* GetHostWindow() override;
    void Reserved5(int, int) override {}
    void GetSize(int* width, int* height) override;
    bool GetVideoRect(RenderRect* rect) override;
    bool GetClientArea(RenderRect* rect) override;
    uint8_t* GetFrameBuffer() override;
    int GetFrameLength() override;
    int Reserved6() override { return 0; }
    bool Reserved7() override { return false; }
    void SetReservedFlag2(bool flag) override { m_bReserved2 = flag; }
    bool Resize(int width, int height) override;
    bool Reconfigure(int format, int width, int height) override;
    int Reserved8() override { return 0; }
    void Reserved9(int) override {}
    void SetBlackFrame(bool black, int value) override;
    void SetDisplayErrorSink(IVelVideoRenderDisplayError*) override {}
    bool SetCaption(bool show, const char* text, bool large, const uint8_t* textColour,
                    const uint8_t* backgroundColour, int background) override;
    void SetStretch(int stretch) override { m_nStretch = stretch; }

    // The level bar's value, shown for 300 ms; and a value nothing reads.
    void SetLevel(int level);
    void SetRealValue(float value);
    // The level bar as the next draw lays it out in `video`: none once the
    // level is older than 300 ms.
    v7::media::LevelBars CurrentLevelBars(const RenderRect& video) const;

    // For the render manager.
    // Makes the own window (hidden, under `parking`) and starts the drawing
    // thread; on the GUI thread.
    bool CreateRenderWindow(wxWindow* parking);
    // Gives the renderer back end `type` (1, 2, 4, 5); false leaves it without one.
    bool SetRenderType(int type);
    int RenderType() const { return m_nType; }
    void ResetBackend();
    // Stops and joins the drawing thread.
    void StopDrawThread();
    // On the GUI thread: applies what is pending, detaches from any host and
    // destroys the own window.
    void DestroyRenderWindow();
    bool HostChangePending() const { return m_bHostChangePending; }
    // Frames drawn so far (composed or handed to OpenGL).
    int DrawCount() const { return m_nDrawCount; }
    // OpenGL frames that were lost and composed by cairo instead.
    int LostFrames() const { return m_nLostFrames; }

    // The UTF-16 length of a UTF-8 text, or -1 when it is not UTF-8.
    static int Utf16Length(const std::string& utf8);

private:
    friend class v7::media::RenderOwnWindow;
    friend class v7::media::PendingHostWatch;

    // SetFrame's work under the frame lock; `changed` tells whether the picture changed.
    bool StoreFrame(const uint8_t* data, int length, bool* changed);
    void DrawThread();
    // Until the thread is woken or 100 ms have passed; a draw follows the one
    // that ended at `drawn` by 15 ms at least, and by as long as it `took`.
    void WaitForWork(std::chrono::steady_clock::time_point drawn,
                     std::chrono::steady_clock::duration took);
    void WakeDrawThread();
    void RequestRepaint();
    void DrawFrame();
    // Composes the frame and has the GUI thread present it.
    void ComposeWithCairo(int type, const RenderRect& client, const RenderRect& video);
    // Composes the frame into the back one and makes it the one shown; false when nothing was
    // composed.
    bool ComposeFrame(int type, const RenderRect& client, const RenderRect& video);
    // On the GUI thread, for a new picture: composes and presents it at once with a cairo
    // back end, where no host change or presentation is pending; false leaves it to the
    // drawing thread, as it does until the GUI thread has had as long again as its last
    // picture took (SetFrame keeps that count). A picture handed to the drawing thread
    // cost two thread switches and an event back for each picture.
    bool DrawNow();
    void DrawWithGl(const RenderRect& client, const RenderRect& video);
    // On the GUI thread.
    void ApplyHostChange();
    // The own window's destructor, on the GUI thread: forgets the window under the frame
    // lock, which the drawing thread holds whenever it uses it.
    void OwnWindowGone();
    void AttachTo(wxWindow* host);
    void Detach();
    void OnHostSize(wxSizeEvent& event);
    void OnHostDestroy(wxWindowDestroyEvent& event);
    // A window asked for as host but not yet taken is destroyed: every request for it
    // becomes one to let go, so that the GUI thread never attaches to what is gone.
    void PendingHostGone(wxWindow* host);
    void FitToHost();
    void PresentComposed();
    void PresentGl();
    bool GuardsIntact() const;
    bool AllocatePictureStore(int width, int height);
    // Whether pictures of `format` are kept as they come rather than in the stored format.
    bool HoldsAsGiven(int format) const;

    // Thirty guard bytes 'A' to '^', checked by the window's handlers.
    char m_guards[30];

    std::atomic<int> m_nStretch{0};
    std::thread m_drawThread;
    std::atomic<bool> m_bRepaint{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bSuspended{false};
    std::atomic<bool> m_bHostChangePending{false};
    std::atomic<bool> m_bApplyPosted{false};
    std::atomic<bool> m_bPresentPosted{false};
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_bWake = false;  // guarded by m_wakeLock

    // Set and read on the GUI thread; the drawing thread reads the atomics.
    v7::media::RenderOwnWindow* m_window = nullptr;
    wxWindow* m_parking = nullptr;
    std::atomic<wxWindow*> m_host{nullptr};
    std::atomic<bool> m_bShown{false};
    std::atomic<int> m_nClientWidth{0};
    std::atomic<int> m_nClientHeight{0};

    std::mutex m_hostLock;
    std::deque<wxWindow*> m_pendingHosts;  // guarded by m_hostLock; null asks to detach
    // Sees every window's destruction while the own window lives (GUI thread only):
    // a request is not bound to its host's destroy event until it is applied.
    std::unique_ptr<v7::media::PendingHostWatch> m_hostWatch;

    std::atomic<int> m_nType{kRenderNone};
    std::atomic<bool> m_bKeepAspect{true};
    bool m_bReserved1 = false;
    bool m_bReserved2 = false;

    std::recursive_mutex m_frameLock;
    // Guarded by m_frameLock.
    bool m_bCaptionShown = false;
    std::string m_strCaption;  // empty when its UTF-16 form would not fit
    int m_nCaptionUtf16 = 0;
    bool m_bLargeCaption = false;
    uint8_t m_captionText[3] = {255, 255, 255};
    uint8_t m_captionBackground[3] = {0, 0, 0};
    int m_nCaptionBackground = 0;
    bool m_bBlackFrame = false;
    int m_nInputFormat = 6;
    int m_nStoredFormat = 7;
    // The format of m_picture's bytes: the stored one, or 24-bit rows as they came
    // (the cairo back ends scale them straight into the frame).
    int m_nHeldFormat = 7;
    int m_nWidth = 320;
    int m_nHeight = 240;
    int m_nCapacity = 0;
    int m_nLength = 0;
    std::vector<uint8_t> m_picture;
    // The picture in the stored format while m_picture holds another, made when asked for.
    std::vector<uint8_t> m_view;
    bool m_bViewCurrent = false;
    CFormatConvertor m_convertor;
    std::unique_ptr<v7::media::CairoComposer> m_composer;
    std::unique_ptr<v7::media::GlPresenter> m_gl;  // its GUI-side objects live on the GUI thread

    std::atomic<int64_t> m_nLastDraw{0};
    std::atomic<int> m_nLevel{50};
    std::atomic<int64_t> m_nLevelTick{0};
    std::atomic<float> m_fRealValue{0};
    std::atomic<int64_t> m_nRealTick{0};
    std::atomic<int> m_nDrawCount{0};
    std::atomic<int> m_nLostFrames{0};

    // The composed frame waiting for the GUI thread, guarded by m_shownLock.
    std::mutex m_shownLock;
    std::unique_ptr<v7::media::ComposedFrame> m_shown;
    std::unique_ptr<v7::media::ComposedFrame> m_back;  // drawing thread only
};

// Whether the process's 2-D graphics library is running (the manager starts it;
// type 2 needs it).
bool GdiPlusRunning();
void SetGdiPlusRunning(bool running);
// Forgets every window held as host (the manager's end).
void ClearHostRegistry();
