#include "media/render/video_render_imp.h"

#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>

#include "media/picture/picture_format.h"
#include "media/render/render_cairo.h"
#include "media/render/render_environment.h"
#include "media/render/render_gl.h"
#include "media/render/render_window.h"
#include "platform/core/debug_trace.h"
#include "platform/core/log.h"

using namespace v7::media;

namespace {

// Pictures of at most 640 × 480 pixels on screen are always composed as type 1.
constexpr int64_t kBackendArea = 307200;
// A level is shown this long after it was set.
constexpr int64_t kLevelShownMs = 300;
constexpr int kHostClaims = 500;
constexpr int kHostClaimStepMs = 10;
// The drawing thread draws at most once in this many milliseconds, and looks at the
// clock of its once-a-second draw this often while nobody asks it for anything.
constexpr int kDrawGapMs = 15;
constexpr int kIdleLookMs = 100;

std::atomic<bool> g_gdiPlusRunning{false};

// When the GUI thread may next compose a picture itself, for every renderer; read and
// written on the GUI thread only. Each picture handed over there keeps it from composing
// for as long again as taking it took (its compose, and any wait for the frame lock while
// the drawing thread composed, included), so that at least half of its time stays with its
// input and its other windows: pictures posted faster than it composes them would otherwise
// keep its event queue from ever emptying, and a key or a click would wait for the stream's
// end. Past that the drawing thread composes, and the GUI thread only presents.
std::chrono::steady_clock::time_point g_guiComposeFreeAt;

// The windows that renderers hold or have asked for as host.
std::mutex g_hostRegistryLock;
std::set<wxWindow*>& HostRegistry() {
    static std::set<wxWindow*> registry;  // guarded by g_hostRegistryLock
    return registry;
}

bool ClaimHost(wxWindow* host) {
    std::lock_guard<std::mutex> guard(g_hostRegistryLock);
    return HostRegistry().insert(host).second;
}

void ReleaseHost(wxWindow* host) {
    if (!host) return;
    std::lock_guard<std::mutex> guard(g_hostRegistryLock);
    HostRegistry().erase(host);
}

}  // namespace

namespace v7::media {

class PendingHostWatch : public wxEventFilter {
public:
    explicit PendingHostWatch(CVideoRenderImp* renderer) : m_renderer(renderer) {
        wxEvtHandler::AddFilter(this);
    }
    ~PendingHostWatch() override { wxEvtHandler::RemoveFilter(this); }
    PendingHostWatch(const PendingHostWatch&) = delete;
    PendingHostWatch& operator=(const PendingHostWatch&) = delete;

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_DESTROY)
            if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow))
                m_renderer->PendingHostGone(window);
        return Event_Skip;
    }

private:
    CVideoRenderImp* m_renderer;
};

}  // namespace v7::media

bool GdiPlusRunning() { return g_gdiPlusRunning && !TestRenderSwitches().gdiPlusNotRunning; }
void SetGdiPlusRunning(bool running) { g_gdiPlusRunning = running; }

void ClearHostRegistry() {
    std::lock_guard<std::mutex> guard(g_hostRegistryLock);
    HostRegistry().clear();
}

CVideoRenderImp::CVideoRenderImp() {
    for (int i = 0; i < 30; ++i) m_guards[i] = char(0x41 + i);
    m_picture.assign(320 * 240 * 4 + 1024, 0);
    m_nCapacity = 320 * 240 * 4;
    const int64_t now = RenderTick();
    m_nLevelTick = now;
    m_nRealTick = now;
    m_composer = std::make_unique<CairoComposer>();
    m_gl = std::make_unique<GlPresenter>();
    m_back = std::make_unique<ComposedFrame>();
    m_shown = std::make_unique<ComposedFrame>();
}

CVideoRenderImp::~CVideoRenderImp() {
    StopDrawThread();
    m_hostWatch.reset();
}

bool CVideoRenderImp::GuardsIntact() const {
    for (int i = 0; i < 30; ++i) {
        if (m_guards[i] != char(0x41 + i)) return false;
    }
    return true;
}

int CVideoRenderImp::Utf16Length(const std::string& utf8) {
    int units = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        if (lead < 0x80)
            extra = 0;
        else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2)
            extra = 1;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2;
        else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4)
            extra = 3;
        else
            return -1;
        if (i + size_t(extra) >= utf8.size() && extra > 0) return -1;
        for (int k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(utf8[i + size_t(k)]) & 0xC0) != 0x80) return -1;
        }
        units += extra == 3 ? 2 : 1;
        i += size_t(extra) + 1;
    }
    return units;
}

bool CVideoRenderImp::AllocatePictureStore(int width, int height) {
    const int64_t capacity = int64_t(width) * height * 4;
    m_picture.assign(size_t(GetPictureSize(m_nHeldFormat, width, height)) + 1024, 0);
    m_nCapacity = int(capacity);
    m_view.clear();
    m_view.shrink_to_fit();
    m_bViewCurrent = false;
    return true;
}

bool CVideoRenderImp::HoldsAsGiven(int format) const {
    // The cairo back ends scale 24-bit rows as they come; type 4 keeps its rows top-down.
    return format == kPictureRGB24 && m_nStoredFormat == kPictureRGB32 && m_nType != kRenderD2D;
}

bool CVideoRenderImp::SetFormat(int format, int width, int height) {
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
        return false;
    if (format < kPictureI420 || format > kPictureMJPG) return false;
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    m_bSuspended = true;
    m_convertor.Close();
    m_nHeldFormat = HoldsAsGiven(format) ? format : m_nStoredFormat;
    if (format != m_nHeldFormat &&
        !m_convertor.Open(width, height, format, width, height, m_nStoredFormat, false))
        return false;
    m_nLength = 0;
    m_nInputFormat = format;
    m_nWidth = width;
    m_nHeight = height;
    AllocatePictureStore(width, height);
    if (m_nType == kRenderGdiPlus && !GdiPlusRunning()) return false;
    m_bSuspended = false;
    return true;
}

bool CVideoRenderImp::Reset(int, int, int) {
    m_nStretch = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_frameLock);
        m_bRepaint = false;
        m_bSuspended = true;
        m_bCaptionShown = false;
        m_bBlackFrame = false;
        m_picture.clear();
        m_picture.shrink_to_fit();
        m_nCapacity = 0;
        m_nLength = 0;
    }
    return SetHostWindow(nullptr);
}

bool CVideoRenderImp::SetHostWindow(wxWindow* host) {
    if (host) {
        auto pendingNothing = [this] {
            std::lock_guard<std::mutex> guard(m_hostLock);
            return m_pendingHosts.empty();
        };
        if (m_host == host && pendingNothing()) return true;
        int claims = 0;
        while (!ClaimHost(host)) {
            if (m_host == host && pendingNothing()) return true;
            {
                std::lock_guard<std::mutex> guard(m_hostLock);
                if (!m_pendingHosts.empty() && m_pendingHosts.back() == host) return true;
            }
            if (++claims >= kHostClaims) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kHostClaimStepMs));
        }
    }
    m_bRepaint = false;
    m_bHostChangePending = true;
    {
        std::lock_guard<std::mutex> guard(m_hostLock);
        m_pendingHosts.push_back(host);
    }
    WakeDrawThread();
    // A window let go on the GUI thread is free at once: a renderer that takes
    // it next on this thread would otherwise wait for a hand-over that only
    // this thread can make.
    if (host == nullptr && OnGuiThread()) ApplyHostChange();
    return true;
}

int CVideoRenderImp::GetPreferredFormat() {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    return m_nStoredFormat;
}

int CVideoRenderImp::GetFormat() {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    return m_nInputFormat;
}

void CVideoRenderImp::SetKeepAspect(bool keep) {
    m_bKeepAspect = keep;
    RequestRepaint();
}

wxWindow* CVideoRenderImp::GetWindow() { return m_window; }

wxWindow* CVideoRenderImp::GetHostWindow() { return m_host; }

bool CVideoRenderImp::SetFrame(const uint8_t* data, int length) {
    if (length > m_nCapacity) return false;
    const auto start = std::chrono::steady_clock::now();
    bool changed = false;
    const bool taken = StoreFrame(data, length, &changed);
    // Woken once the picture is let go: a drawing thread woken under the lock would
    // only go back to sleep until it is free.
    if (changed && !DrawNow()) RequestRepaint();
    if (OnGuiThread()) {
        const auto end = std::chrono::steady_clock::now();
        g_guiComposeFreeAt = std::max(g_guiComposeFreeAt, end + (end - start));
    }
    return taken;
}

bool CVideoRenderImp::DrawNow() {
    if (!OnGuiThread() || m_bHostChangePending || m_bPresentPosted) return false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_frameLock);
        if (m_bSuspended || !m_host || !m_bShown || !m_window || m_nType == kRenderGL ||
            m_nType == kRenderNone)
            return false;
        const RenderRect client{0, 0, m_nClientWidth, m_nClientHeight};
        if (client.Width() <= 0 || client.Height() <= 0) return false;
        const RenderRect video = CalcVideoRect(client, m_nWidth, m_nHeight, m_bKeepAspect);
        const int type =
            int64_t(video.Width()) * video.Height() > kBackendArea ? m_nType.load() : kRenderGdi;
        if (std::chrono::steady_clock::now() < g_guiComposeFreeAt) return false;
        if (!ComposeFrame(type, client, video)) return false;
        m_nLastDraw = RenderTick();
    }
    PresentComposed();
    return true;
}

bool CVideoRenderImp::StoreFrame(const uint8_t* data, int length, bool* changed) {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    if (length > m_nCapacity) return false;
    if (length <= 0 || !data) {
        m_nLength = 0;
        *changed = true;
        return false;
    }
    const int64_t expected = GetPictureSize(m_nInputFormat, m_nWidth, m_nHeight);
    const bool fits = m_nInputFormat == kPictureMJPG ? length <= expected : length == expected;
    if (!fits) return false;
    const int storedLength = int(GetPictureSize(m_nStoredFormat, m_nWidth, m_nHeight));
    m_bViewCurrent = false;
    if (m_nInputFormat == m_nHeldFormat) {
        std::memcpy(m_picture.data(), data, size_t(length));
    } else if (!m_convertor.Convert(data, length, m_picture.data())) {
        return false;
    }
    if (m_nType == kRenderD2D) {
        // Type 4 keeps its rows top-down.
        const size_t stride = size_t(m_nWidth) * 4;
        for (int i = 0; i < m_nHeight / 2; ++i)
            std::swap_ranges(m_picture.begin() + long(size_t(i) * stride),
                             m_picture.begin() + long(size_t(i + 1) * stride),
                             m_picture.begin() + long(size_t(m_nHeight - 1 - i) * stride));
    }
    m_nLength = storedLength;
    *changed = true;
    return true;
}

void CVideoRenderImp::ClearFrame() {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    m_nLength = 0;
    RequestRepaint();
}

void CVideoRenderImp::GetSize(int* width, int* height) {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    if (width) *width = m_nWidth;
    if (height) *height = m_nHeight;
}

bool CVideoRenderImp::GetClientArea(RenderRect* rect) {
    if (rect) *rect = {0, 0, m_nClientWidth, m_nClientHeight};
    return true;
}

bool CVideoRenderImp::GetVideoRect(RenderRect* rect) {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    if (rect)
        *rect = CalcVideoRect({0, 0, m_nClientWidth, m_nClientHeight}, m_nWidth, m_nHeight,
                              m_bKeepAspect);
    return true;
}

uint8_t* CVideoRenderImp::GetFrameBuffer() {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    if (m_picture.empty()) return nullptr;
    if (m_nHeldFormat == m_nStoredFormat) return m_picture.data();
    // 24-bit rows held as they came: the stored format's rows are made when asked for.
    if (!m_bViewCurrent) {
        const size_t pixels = size_t(m_nWidth) * size_t(m_nHeight);
        m_view.assign(pixels * 4, 0);
        if (m_nLength > 0) {
            for (size_t i = 0; i < pixels; ++i) {
                std::memcpy(&m_view[i * 4], &m_picture[i * 3], 3);
                m_view[i * 4 + 3] = 255;  // as the conversion into the stored rows makes them
            }
        }
        m_bViewCurrent = true;
    }
    return m_view.data();
}

int CVideoRenderImp::GetFrameLength() {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    return m_nLength;
}

bool CVideoRenderImp::Resize(int width, int height) {
    return Reconfigure(GetFormat(), width, height);
}

bool CVideoRenderImp::Reconfigure(int format, int width, int height) {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    if (format != m_nInputFormat || width != m_nWidth || height != m_nHeight)
        return SetFormat(format, width, height);
    if (m_picture.empty()) AllocatePictureStore(width, height);
    return true;
}

void CVideoRenderImp::SetBlackFrame(bool black, int) {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    m_bBlackFrame = black;
    RequestRepaint();
}

bool CVideoRenderImp::SetCaption(bool show, const char* text, bool large, const uint8_t* textColour,
                                 const uint8_t* backgroundColour, int background) {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    m_bCaptionShown = show;
    m_nCaptionBackground = background;
    const std::string utf8 = text ? text : "";
    const int units = Utf16Length(utf8);
    // With its terminator the UTF-16 form must stay below 1024 units.
    if (units > 0 && units + 1 < 1024) {
        m_strCaption = utf8;
        m_nCaptionUtf16 = units;
    } else {
        m_strCaption.clear();
        m_nCaptionUtf16 = 0;
    }
    m_bLargeCaption = large;
    if (textColour) std::memcpy(m_captionText, textColour, 3);
    if (backgroundColour) std::memcpy(m_captionBackground, backgroundColour, 3);
    RequestRepaint();
    return true;
}

void CVideoRenderImp::SetLevel(int level) {
    m_nLevel = level;
    m_nLevelTick = RenderTick();
    RequestRepaint();
}

LevelBars CVideoRenderImp::CurrentLevelBars(const RenderRect& video) const {
    if (RenderTick() - m_nLevelTick > kLevelShownMs) return {};
    return MakeLevelBars(video, m_nLevel);
}

void CVideoRenderImp::SetRealValue(float value) {
    m_fRealValue = value;
    m_nRealTick = RenderTick();
}

bool CVideoRenderImp::CreateRenderWindow(wxWindow* parking) {
    if (!OnGuiThread() || !parking || m_window) return false;
    m_parking = parking;
    m_window = new RenderOwnWindow(parking, this);
    m_window->Hide();
    m_hostWatch = std::make_unique<PendingHostWatch>(this);
    m_bStop = false;
    m_drawThread = std::thread(&CVideoRenderImp::DrawThread, this);
    return true;
}

bool CVideoRenderImp::SetRenderType(int type) {
    if (type == m_nType) return true;
    ResetBackend();
    if (type == kRenderGL) {
        // The probe makes a context on the GUI thread and keeps the canvas. The
        // frame lock is not held meanwhile: the GUI thread takes it to draw.
        bool made = false;
        const bool ran = RunOnGuiThread(
            [&] {
                made = m_window && m_gl->Probe(m_window);
                if (made) m_window->SetLabel("Vel D3D Render");
            },
            5000);
        std::lock_guard<std::recursive_mutex> guard(m_frameLock);
        if (!ran || !made) {
            m_nType = kRenderNone;
            return false;
        }
        // The picture goes up in its planes and becomes RGB on the card.
        m_nStoredFormat = kPictureI420;
        m_nHeldFormat = m_nStoredFormat;
        m_nType = kRenderGL;
        return true;
    }
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    switch (type) {
        case kRenderD2D:
            if (TestRenderSwitches().direct2DMissing) {
                m_nType = kRenderNone;
                return false;
            }
            break;
        case kRenderGdiPlus:
            if (!GdiPlusRunning()) {
                m_nType = kRenderNone;
                return false;
            }
            break;
        case kRenderGdi:
            break;
        default:
            return false;
    }
    m_nStoredFormat = kPictureRGB32;
    m_nHeldFormat = m_nStoredFormat;
    m_nType = type;
    return true;
}

void CVideoRenderImp::ResetBackend() {
    bool wasGl = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_frameLock);
        m_bRepaint = false;
        m_bSuspended = true;
        m_bCaptionShown = false;
        m_bLargeCaption = false;
        m_bBlackFrame = false;
        m_picture.clear();
        m_picture.shrink_to_fit();
        m_nCapacity = 0;
        m_nLength = 0;
        wasGl = m_nType == kRenderGL;
        m_nType = kRenderNone;
        m_nHeldFormat = m_nStoredFormat;
    }
    // The OpenGL objects belong to the GUI thread, which takes the frame lock to draw.
    if (wasGl && !RunOnGuiThread([this] { m_gl->Release(); }, 5000))
        V7_LOG_WARN("render", "the GUI thread did not release the OpenGL objects within 5 s");
}

void CVideoRenderImp::StopDrawThread() {
    // Host requests still pending are applied by the GUI thread; give them a
    // moment (2 ms steps, bounded) before the thread goes.
    for (int i = 0; i < 50 && m_bHostChangePending && m_drawThread.joinable() && !OnGuiThread();
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    m_bStop = true;
    WakeDrawThread();
    if (m_drawThread.joinable()) m_drawThread.join();
}

void CVideoRenderImp::DestroyRenderWindow() {
    StopDrawThread();
    if (!m_window) {
        m_hostWatch.reset();
        return;
    }
    ApplyHostChange();
    m_hostWatch.reset();
    if (m_host) Detach();
    m_gl->Release();
    {
        // The composed frames go with the window: their shared rows are let go here,
        // on the GUI thread, which tells the X server to let go of them too.
        std::lock_guard<std::mutex> shown(m_shownLock);
        m_back = std::make_unique<ComposedFrame>();
        m_shown = std::make_unique<ComposedFrame>();
    }
    m_window->ReleaseSharedRows();
    m_window->Forget();
    m_window->Destroy();
    m_window = nullptr;
}

void CVideoRenderImp::OwnWindowGone() {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    m_window = nullptr;
}

void CVideoRenderImp::DrawThread() {
    auto drawn = std::chrono::steady_clock::now() - std::chrono::milliseconds(kDrawGapMs);
    std::chrono::steady_clock::duration took{};
    while (!m_bStop) {
        {
            std::lock_guard<std::recursive_mutex> guard(m_frameLock);
            if (m_bHostChangePending && m_window && !m_bApplyPosted.exchange(true))
                m_window->CallAfter([this] {
                    m_bApplyPosted = false;
                    ApplyHostChange();
                });
        }
        if (!m_bSuspended) {
            if (m_bRepaint) {
                m_bRepaint = false;
                const auto began = std::chrono::steady_clock::now();
                DrawFrame();
                m_nLastDraw = RenderTick();
                drawn = std::chrono::steady_clock::now();
                took = drawn - began;
            } else if (RenderTick() - m_nLastDraw > 1000) {
                m_bRepaint = true;
                continue;
            }
        }
        WaitForWork(drawn, took);
    }
}

void CVideoRenderImp::WaitForWork(std::chrono::steady_clock::time_point drawn,
                                  std::chrono::steady_clock::duration took) {
    std::unique_lock<std::mutex> lock(m_wakeLock);
    m_wake.wait_for(lock, std::chrono::milliseconds(kIdleLookMs),
                    [this] { return m_bWake || m_bStop; });
    m_bWake = false;
    // Asks that come sooner than the gap after a draw are drawn together at its end. A draw
    // holds the frame lock, which a picture handed over waits for: the gap is at least as
    // long as the draw took, so that the GUI thread handing pictures over never waits for
    // the lock more than half its time.
    const auto ready = drawn + std::max<std::chrono::steady_clock::duration>(
                                   std::chrono::milliseconds(kDrawGapMs), took);
    if (!m_bStop && std::chrono::steady_clock::now() < ready)
        m_wake.wait_until(lock, ready, [this] { return m_bStop.load(); });
}

void CVideoRenderImp::WakeDrawThread() {
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_bWake = true;
    }
    m_wake.notify_one();
}

void CVideoRenderImp::RequestRepaint() {
    m_bRepaint = true;
    WakeDrawThread();
}

void CVideoRenderImp::DrawFrame() {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    if (m_bSuspended || !m_host || !m_bShown || !m_window) return;
    const RenderRect client{0, 0, m_nClientWidth, m_nClientHeight};
    if (client.Width() <= 0 || client.Height() <= 0) return;
    const RenderRect video = CalcVideoRect(client, m_nWidth, m_nHeight, m_bKeepAspect);
    const int64_t area = int64_t(video.Width()) * video.Height();
    if (area > kBackendArea && m_nType == kRenderGL)
        DrawWithGl(client, video);
    else if (area > kBackendArea && m_nType != kRenderNone)
        ComposeWithCairo(m_nType, client, video);
    else if (m_nType != kRenderNone)
        ComposeWithCairo(kRenderGdi, client, video);
}

namespace {

CaptionStyle CaptionOf(bool shown, const std::string& text, int units, bool large,
                       const uint8_t* colour, const uint8_t* background, int backgroundShown) {
    CaptionStyle style;
    style.show = shown;
    style.text = text;
    style.utf16Length = units;
    style.large = large;
    std::memcpy(style.textColour, colour, 3);
    std::memcpy(style.background, background, 3);
    style.backgroundShown = backgroundShown;
    return style;
}

}  // namespace

void CVideoRenderImp::ComposeWithCairo(int type, const RenderRect& client,
                                       const RenderRect& video) {
    if (!ComposeFrame(type, client, video)) return;
    if (!m_bPresentPosted.exchange(true))
        m_window->CallAfter([this] {
            m_bPresentPosted = false;
            PresentComposed();
        });
}

bool CVideoRenderImp::ComposeFrame(int type, const RenderRect& client, const RenderRect& video) {
    const LevelBars bars = CurrentLevelBars(video);
    const bool pictureShown = m_nLength > 0 && client.Width() > 32 && client.Height() > 32;
    PictureView picture;
    if (pictureShown)
        picture = {m_picture.data(), int(GetPictureSize(m_nHeldFormat, m_nWidth, m_nHeight)),
                   m_nWidth,         m_nHeight,
                   m_nHeldFormat,    m_nType == kRenderD2D};
    const bool captionAllowed = !(type == kRenderD2D && TestRenderSwitches().directWriteMissing);
    const CaptionStyle caption =
        CaptionOf(m_bCaptionShown, m_strCaption, m_nCaptionUtf16, m_bLargeCaption, m_captionText,
                  m_captionBackground, m_nCaptionBackground);
    if (!m_composer->Compose(*m_back, type, client, video, picture, m_bBlackFrame, m_nStretch != 0,
                             caption, captionAllowed, bars))
        return false;
    {
        std::lock_guard<std::mutex> shown(m_shownLock);
        std::swap(m_back, m_shown);
    }
    ++m_nDrawCount;
    return true;
}

void CVideoRenderImp::DrawWithGl(const RenderRect& client, const RenderRect& video) {
    // The overlay is composed here; the picture and the overlay go to the GUI
    // thread, which draws them with OpenGL.
    const LevelBars bars = CurrentLevelBars(video);
    const CaptionStyle caption =
        CaptionOf(m_bCaptionShown, m_strCaption, m_nCaptionUtf16, m_bLargeCaption, m_captionText,
                  m_captionBackground, m_nCaptionBackground);
    if (!m_composer->ComposeOverlay(*m_back, client, caption, bars)) return;
    {
        std::lock_guard<std::mutex> shown(m_shownLock);
        std::swap(m_back, m_shown);
        m_shown->drawnWithGl = true;
    }
    ++m_nDrawCount;
    if (!m_bPresentPosted.exchange(true))
        m_window->CallAfter([this] {
            m_bPresentPosted = false;
            PresentGl();
        });
}

void CVideoRenderImp::PresentComposed() {
    if (!m_window) return;
    if (m_nType == kRenderGL) m_gl->ShowCanvas(false);
    {
        std::lock_guard<std::mutex> shown(m_shownLock);
        if (m_shown->surface && !m_shown->drawnWithGl && m_window->PresentNow(*m_shown)) return;
    }
    m_window->Refresh(false);
    m_window->Update();
}

void CVideoRenderImp::PresentGl() {
    if (!m_window) return;
    bool drawn = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_frameLock);
        std::lock_guard<std::mutex> shown(m_shownLock);
        if (!m_shown->drawnWithGl) return;
        const RenderRect client{0, 0, m_nClientWidth, m_nClientHeight};
        const RenderRect video = CalcVideoRect(client, m_nWidth, m_nHeight, m_bKeepAspect);
        static const std::vector<uint8_t> none;
        const bool pictureShown =
            !m_bBlackFrame && m_nLength > 0 && client.Width() > 32 && client.Height() > 32;
        drawn = m_gl->Draw(client, video, pictureShown ? m_picture : none, m_nStoredFormat,
                           m_nWidth, m_nHeight, m_nStretch != 0, *m_shown);
        if (!drawn) {
            // A lost context: this frame is composed by cairo, and the next
            // draw makes a context anew.
            v7::platform::DebugTrace("d3d draw failed. gdi draw\r\n");
            ++m_nLostFrames;
            m_gl->ShowCanvas(false);
            m_gl->ResetContext();
        }
    }
    if (!drawn) {
        std::lock_guard<std::recursive_mutex> guard(m_frameLock);
        const RenderRect client{0, 0, m_nClientWidth, m_nClientHeight};
        ComposeWithCairo(kRenderGdi, client,
                         CalcVideoRect(client, m_nWidth, m_nHeight, m_bKeepAspect));
    }
}

void CVideoRenderImp::ApplyHostChange() {
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    std::deque<wxWindow*> requests;
    {
        std::lock_guard<std::mutex> hostGuard(m_hostLock);
        requests.swap(m_pendingHosts);
    }
    if (!m_window || requests.empty()) {
        m_bHostChangePending = false;
        return;
    }
    wxWindow* previous = m_host;
    if (previous) Detach();
    // Each request lets go of the one before; the last one stands.
    wxWindow* next = nullptr;
    for (wxWindow* request : requests) {
        if (next && next != request) ReleaseHost(next);
        next = request;
    }
    if (previous && previous != next) {
        ReleaseHost(previous);
        // The picture stays in the host's own pixels where the renderer's window
        // covered them until something paints there; the toolkit's next paint of
        // the host does not always come (seen once in 64 loaded runs: the last
        // preview picture on an emptied panel for 20 s). The host's background
        // goes there at once, then the host paints as it would.
        if (previous->IsShownOnScreen()) {
            wxClientDC dc(previous);
            dc.SetBackground(wxBrush(previous->GetBackgroundColour()));
            dc.Clear();
        }
        previous->Refresh();
    }
    if (next) AttachTo(next);
    m_bHostChangePending = false;
    RequestRepaint();
}

void CVideoRenderImp::AttachTo(wxWindow* host) {
    host->Bind(wxEVT_SIZE, &CVideoRenderImp::OnHostSize, this);
    host->Bind(wxEVT_DESTROY, &CVideoRenderImp::OnHostDestroy, this);
    m_window->Reparent(host);
    const wxSize size = host->GetClientSize();
    m_window->SetSize(0, 0, size.GetWidth(), size.GetHeight());
    m_nClientWidth = size.GetWidth();
    m_nClientHeight = size.GetHeight();
    m_window->Show();
    m_host = host;
    m_bShown = true;
}

void CVideoRenderImp::Detach() {
    wxWindow* host = m_host;
    m_host = nullptr;
    m_bShown = false;
    if (!host) return;
    host->Unbind(wxEVT_SIZE, &CVideoRenderImp::OnHostSize, this);
    host->Unbind(wxEVT_DESTROY, &CVideoRenderImp::OnHostDestroy, this);
    if (m_nType == kRenderGL) m_gl->ShowCanvas(false);
    if (!m_window) return;
    m_window->Hide();
    m_window->Reparent(m_parking);
}

void CVideoRenderImp::OnHostSize(wxSizeEvent& event) {
    event.Skip();
    if (!GuardsIntact()) {
        v7::platform::DebugTrace("memory crash\r\n");
        return;
    }
    FitToHost();
}

void CVideoRenderImp::FitToHost() {
    wxWindow* host = m_host;
    if (!host || !m_window) return;
    const wxSize size = host->GetClientSize();
    m_window->SetSize(0, 0, size.GetWidth(), size.GetHeight());
    m_nClientWidth = size.GetWidth();
    m_nClientHeight = size.GetHeight();
    RequestRepaint();
}

void CVideoRenderImp::PendingHostGone(wxWindow* host) {
    bool asked = false;
    {
        std::lock_guard<std::mutex> guard(m_hostLock);
        for (wxWindow*& request : m_pendingHosts) {
            if (request != host) continue;
            request = nullptr;
            asked = true;
        }
    }
    // The attached host is let go by its own destroy handler; one only asked for
    // is given back to the registry here, so that a window made later at the same
    // address can be claimed.
    if (asked && host != m_host.load()) ReleaseHost(host);
}

void CVideoRenderImp::OnHostDestroy(wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() != m_host.load()) return;
    // The host goes before it let us go: leave at once, so that its children's
    // destruction does not take the own window with it.
    std::lock_guard<std::recursive_mutex> guard(m_frameLock);
    wxWindow* host = m_host;
    Detach();
    ReleaseHost(host);
}
