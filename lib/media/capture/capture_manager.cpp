/*
 * Runs the parts of a capture that need no device access: a thread that asks GrabFrame for a
 * picture once a frame period, the delivery and crop buffers, and the swap of a failing preview
 * renderer. A device class fills m_source in crop mode and m_frame otherwise; CropFrame then
 * scales and crops m_source into m_frame. Display errors are just noted where they are reported
 * and acted on at the next RenderPreview. The thread outlives a stop of the device and ends in
 * StopPacing.
 */
#include "media/capture/capture_manager.h"

#include <chrono>
#include <cmath>
#include <new>

#include "media/picture/picture_format.h"
#include "media/render/video_render_factory.h"
#include "platform/core/log.h"

CaptureClock SteadyCaptureClock() {
    CaptureClock clock;
    clock.nowUs = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    clock.sleepMs = [](int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    };
    return clock;
}

int CaptureFramePeriodMs(int framesPerSecond) {
    if (framesPerSecond <= 0) framesPerSecond = 20;
    // Adding 0.8 before the cut to an integer rounds up from a fraction of 0.2: 30 frames a second
    // give 33.3 + 0.8, so 34 ms, while 25 give 40.8, so 40 ms.
    return static_cast<int>(1000.0 / framesPerSecond + 0.8);
}

IVelVideoSessionCaptureManager::IVelVideoSessionCaptureManager() : m_clock(SteadyCaptureClock()) {}

// A derived class has to call StopPacing in its own destructor: the loop calls GrabFrame, which is
// pure virtual here, and by now the derived part is gone. This call then finds no thread to join.
IVelVideoSessionCaptureManager::~IVelVideoSessionCaptureManager() { StopPacing(); }

void IVelVideoSessionCaptureManager::SetOwner(IVelCaptureOwner* owner) {
    if (owner != nullptr) m_pOwner = owner;
}

void IVelVideoSessionCaptureManager::SetDeviceManager(IVelVideoSessionDeviceManager* manager) {
    if (manager != nullptr) m_pDeviceManager = manager;
}

void IVelVideoSessionCaptureManager::SetFrameRate(int framesPerSecond) {
    if (framesPerSecond <= 0) return;
    m_nFrameRate = framesPerSecond;
    NudgePacing();
}

void IVelVideoSessionCaptureManager::SetClock(CaptureClock clock) {
    if (!clock.nowUs || !clock.sleepMs || m_pacing.joinable()) return;
    m_clock = std::move(clock);
    m_bOwnClock = true;
}

void IVelVideoSessionCaptureManager::NudgePacing() {
    {
        // The flag is set under the lock of the wait, so a nudge cannot slip in between the
        // thread's test of it and its sleep. One that comes during a grab stays set and ends the
        // next wait early.
        std::lock_guard<std::mutex> hold(m_pacingLock);
        m_bPacingNudged = true;
    }
    m_pacingWake.notify_all();
}

int IVelVideoSessionCaptureManager::DeliveredFormat() const {
    return CropMode ? kPictureI420 : m_nFormat;
}

void IVelVideoSessionCaptureManager::StartPacing() {
    if (m_pacing.joinable()) return;
    m_bRunning = true;
    m_pacing = std::thread([this] { PacingLoop(); });
}

void IVelVideoSessionCaptureManager::StopPacing() {
    // Cleared before the nudge, so the woken thread sees the stop. The caller must hold neither
    // the owner's FrameLock nor m_stateLock: a grab under way may need them to finish, and the
    // join waits for that grab.
    m_bRunning = false;
    NudgePacing();
    if (m_pacing.joinable()) m_pacing.join();
}

void IVelVideoSessionCaptureManager::PacingLoop() {
    if (m_nFrameRate.load() == 0) m_nFrameRate = 20;
    while (m_bRunning) {
        const int64_t start = m_clock.nowUs();
        if (m_pOwner != nullptr) {
            std::lock_guard<std::mutex> hold(m_pOwner->FrameLock());
            GrabFrame();
        }
        // Waits for the period's end, measured from the grab's start, so that a
        // slow grab shortens the wait; a new frame rate takes effect at once. On
        // the steady clock that is one wait, woken by a new rate or the stop; a
        // clock of the caller's own is slept on in steps of at most 3 ms.
        for (;;) {
            if (!m_bRunning) return;
            const int period = CaptureFramePeriodMs(m_nFrameRate);
            const int64_t elapsedUs = m_clock.nowUs() - start;
            // An overdue grab is followed at once by the next, with no catching up: after 120 ms
            // at a 50 ms period one grab follows, not two. A clock that went backwards also ends
            // the wait.
            if (elapsedUs < 0 || elapsedUs / 1000 >= period) break;
            if (m_bOwnClock) {
                m_clock.sleepMs(static_cast<int>(std::min<int64_t>(3, period - elapsedUs / 1000)));
                continue;
            }
            std::unique_lock<std::mutex> hold(m_pacingLock);
            m_pacingWake.wait_for(hold,
                                  std::chrono::microseconds(int64_t{period} * 1000 - elapsedUs),
                                  [this] { return m_bPacingNudged || !m_bRunning; });
            m_bPacingNudged = false;
        }
    }
}

bool IVelVideoSessionCaptureManager::MakeFrameBuffer() {
    const int format = DeliveredFormat();
    const int64_t size = GetPictureSize(format, m_nWidth, m_nHeight);
    if (size <= 0 || size > (int64_t{1} << 30)) {
        V7_LOG_ERROR("capture", "no frame buffer for a picture of %lld bytes",
                     static_cast<long long>(size));
        return false;
    }
    try {
        m_frame.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        V7_LOG_ERROR("capture", "no memory for a frame buffer of %lld bytes",
                     static_cast<long long>(size));
        return false;
    }
    m_nFrameSize = static_cast<int>(size);
    if (m_pOwner == nullptr || !m_pOwner->OnCaptureFormat(format, m_nWidth, m_nHeight))
        return false;
    // Zero bytes are not black in a YUV format, and this picture can reach the owner before a
    // camera picture has been converted.
    FillBlackPicture(m_frame.data(), m_nFrameSize, format, m_nWidth, m_nHeight);
    return true;
}

void IVelVideoSessionCaptureManager::FreeFrameBuffer() {
    const bool had = !m_frame.empty();
    // Swapping with an empty vector gives the memory back, which clear() would not do. The test
    // before it keeps a repeated stop from telling the owner twice.
    std::vector<uint8_t>().swap(m_frame);
    m_nFrameSize = 0;
    if (had && m_pOwner != nullptr) m_pOwner->OnCaptureStopped();
}

bool IVelVideoSessionCaptureManager::SetUpCrop() {
    if (!CropMode) return true;
    if (NativeWidth <= 0 || NativeHeight <= 0 || m_nWidth <= 0 || m_nHeight <= 0) return false;
    const int64_t sourceSize = GetPictureSize(m_nFormat, NativeWidth, NativeHeight);
    try {
        m_source.assign(static_cast<size_t>(sourceSize), 0);
        m_nSourceSize = static_cast<int>(sourceSize);
        m_nSourceUsed = 0;
        m_pConvertor = std::make_unique<CFormatConvertor>();
        m_bSameAspect =
            ClassifyAspect(m_nWidth, m_nHeight) == ClassifyAspect(NativeWidth, NativeHeight);
        if (m_bSameAspect)
            return m_pConvertor->Open(NativeWidth, NativeHeight, m_nFormat, m_nWidth, m_nHeight,
                                      kPictureI420, false);
        const float targetWidth = static_cast<float>(m_nWidth);
        const float targetHeight = static_cast<float>(m_nHeight);
        // The height the native picture gets when scaled to the target width. 640x480 for 1280x720
        // gives 960, enough to cover 720, so the picture is scaled to 1280x960 and loses rows.
        const int heightFit = static_cast<int>(targetWidth / static_cast<float>(NativeWidth) *
                                               static_cast<float>(NativeHeight));
        if (heightFit >= m_nHeight) {
            m_bFitWidth = true;
            m_nIntermediateWidth = m_nWidth;
            m_nIntermediateHeight = heightFit + (heightFit & 1);
        } else {
            // Scaled to the target height instead: 1280x720 for 640x480 would be just 360 high at
            // the target width, so it becomes 853 wide, made even as 854 for I420's halved chroma,
            // and loses columns.
            const int widthFit =
                static_cast<int>(static_cast<float>(NativeWidth) *
                                 (targetHeight / static_cast<float>(NativeHeight)));
            if (widthFit < m_nWidth) return false;
            m_bFitWidth = false;
            m_nIntermediateWidth = widthFit + (widthFit & 1);
            m_nIntermediateHeight = m_nHeight;
        }
        // RGB sources are bottom-up and I420 top-down: the convertor turns them over itself.
        if (!m_pConvertor->Open(NativeWidth, NativeHeight, m_nFormat, m_nIntermediateWidth,
                                m_nIntermediateHeight, kPictureI420, false))
            return false;
        const int64_t intermediate =
            GetPictureSize(kPictureI420, m_nIntermediateWidth, m_nIntermediateHeight);
        m_intermediate.assign(static_cast<size_t>(intermediate), 0);
        m_nIntermediateSize = static_cast<int>(intermediate);
        m_pCrop = std::make_unique<CVelCropPicture>();
        return true;
    } catch (const std::bad_alloc&) {
        V7_LOG_ERROR("capture", "no memory for the crop of %dx%d pictures", m_nIntermediateWidth,
                     m_nIntermediateHeight);
        return false;
    }
}

bool IVelVideoSessionCaptureManager::CropFrame() {
    if (!CropMode || !m_pConvertor || m_frame.empty()) return false;
    const int sourceLength = m_nFormat == kPictureMJPG ? m_nSourceUsed : m_nSourceSize;
    if (m_bSameAspect) return m_pConvertor->Convert(m_source.data(), sourceLength, m_frame.data());
    if (!m_pCrop || !m_pConvertor->Convert(m_source.data(), sourceLength, m_intermediate.data()))
        return false;
    // The cut is centred: 960 rows for a target of 720 drop 120 at the top and 120 at the bottom.
    const int top = m_bFitWidth ? (m_nIntermediateHeight - m_nHeight) / 2 : 0;
    const int left = m_bFitWidth ? 0 : (m_nIntermediateWidth - m_nWidth) / 2;
    return m_pCrop->Crop(m_frame.data(), m_nFrameSize, m_intermediate.data(), m_nIntermediateSize,
                         m_nIntermediateWidth, m_nIntermediateHeight, kPictureI420, top, left,
                         m_nWidth, m_nHeight);
}

void IVelVideoSessionCaptureManager::ReleaseCrop() {
    std::vector<uint8_t>().swap(m_source);
    m_nSourceSize = 0;
    m_nSourceUsed = 0;
    m_pConvertor.reset();
    std::vector<uint8_t>().swap(m_intermediate);
    m_nIntermediateSize = 0;
    m_pCrop.reset();
    m_nIntermediateWidth = 0;
    m_nIntermediateHeight = 0;
    m_bSameAspect = true;
    m_bFitWidth = true;
}

void IVelVideoSessionCaptureManager::OnDisplayError(IVideoRenderBase* renderer, int kind) {
    // The comparison drops a late error from a renderer that has been replaced or removed since.
    if (kind < 1 || kind > 6 || renderer == nullptr || renderer != m_pPreview.load()) return;
    m_nSwitchKind = kind;
    m_bSwitchPending = true;
}

void IVelVideoSessionCaptureManager::RenderPreview(const uint8_t* frame, int size) {
    // A failed switch leaves the request pending: the old renderer draws this picture and the
    // switch is tried again with the next.
    if (m_bSwitchPending && ReplacePreview()) {
        m_bSwitchPending = false;
        m_nSwitchKind = 0;
    }
    if (IVideoRenderBase* preview = m_pPreview.load()) preview->SetFrame(frame, size);
}

bool IVelVideoSessionCaptureManager::ReplacePreview() {
    IVideoRenderBase* old = m_pPreview.load();
    if (old == nullptr) return false;
    IVideoRenderBase* next = CreateVideoRender(m_nSwitchKind);
    if (next == nullptr) return false;
    next->SetDisplayErrorSink(this);
    int width = 0;
    int height = 0;
    old->GetSize(&width, &height);
    if (!next->SetFormat(old->GetFormat(), width, height)) {
        DestroyVideoRender(next);
        return false;
    }
    wxWindow* window = old->GetHostWindow();
    // The old renderer lets go of the window before the new one takes it, and m_pPreview points to
    // the new one before the old is destroyed. The format was set first, so a refusal leaves the
    // old preview as it was.
    old->SetHostWindow(nullptr);
    m_pPreview = next;
    DestroyVideoRender(old);
    next->SetKeepAspect(true);
    if (window != nullptr)
        next->SetHostWindow(window);
    else
        next->ShowVideo(false);
    return true;
}

void DestroyCaptureManager(IVelVideoSessionCaptureManager* manager) { delete manager; }
