#pragma once
// The capture manager runs one capture device for its owner (the local
// capture): it opens the device at the native format and size chosen with the
// device manager, keeps the latest camera picture in a grabber buffer, and a
// pacing thread hands one picture a frame period to the owner, cropped from
// the native size to the target size in crop mode, with a preview drawn by a
// renderer of the render manager.
//
// IVelVideoSessionCaptureManager holds what does not depend on the device
// (owner, frame buffer, crop state, preview, pacing); the V4L2 side is
// CVelVideoSessionCaptureManager_V4l2. Deleted with DestroyCaptureManager.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/capture/video_device_info.h"
#include "media/picture/crop_picture.h"
#include "media/picture/format_convertor.h"
#include "media/render/video_render_base.h"

class IVelVideoSessionDeviceManager;
class wxWindow;

// What the capture manager needs of its owner.
class IVelCaptureOwner {
public:
    // Held by the pacing thread around each grab, and by the owner around Restart.
    virtual std::mutex& FrameLock() = 0;
    // The owner gets ready for pictures of this format and size; false refuses.
    virtual bool OnCaptureFormat(int format, int width, int height) = 0;
    virtual void OnCaptureFrame(const uint8_t* frame, int size) = 0;
    // The owner's picture is gone (its local stream is removed).
    virtual void OnCaptureStopped() = 0;

protected:
    ~IVelCaptureOwner() = default;
};

// The clock the pacing loop and the restart pause use: microseconds of a
// steady clock and a sleep. Tests put a hand-driven pair in its place.
struct CaptureClock {
    std::function<int64_t()> nowUs;
    std::function<void(int milliseconds)> sleepMs;
};
CaptureClock SteadyCaptureClock();

// The frame period of a frame rate, in milliseconds (0 paces as 20).
int CaptureFramePeriodMs(int framesPerSecond);

class IVelVideoSessionCaptureManager : public IVelVideoRenderDisplayError {
public:
    IVelVideoSessionCaptureManager();
    // Stops the pacing thread (joined), then the device.
    virtual ~IVelVideoSessionCaptureManager();
    IVelVideoSessionCaptureManager(const IVelVideoSessionCaptureManager&) = delete;
    IVelVideoSessionCaptureManager& operator=(const IVelVideoSessionCaptureManager&) = delete;

    void OnDisplayError(IVideoRenderBase* renderer, int kind) override;
    virtual bool Start(const VideoDeviceRecord* device, int format, int width, int height,
                       wxWindow* preview) = 0;
    virtual void Stop() = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Restart(const VideoDeviceRecord* device, int format, int width, int height,
                         bool force) = 0;
    // One picture from the grabber to the owner: the frame size delivered, -1
    // when the picture is larger than the buffer that would take it (the
    // previous picture goes to the owner instead), 0 when nothing was delivered.
    virtual int GrabFrame() = 0;
    void SetOwner(IVelCaptureOwner* owner);
    void SetDeviceManager(IVelVideoSessionDeviceManager* manager);
    void SetFrameRate(int framesPerSecond);
    // A modeless dialog over the device's controls / its input selector.
    virtual bool ShowCaptureFilterPage(const VideoDeviceRecord* device, wxWindow* parent) = 0;
    virtual bool ShowCrossbarPage(const VideoDeviceRecord* device, wxWindow* parent) = 0;
    virtual bool ChangeSize(int width, int height) = 0;
    // Draws a delivered frame in the preview renderer.
    void RenderPreview(const uint8_t* frame, int size);

    // Crop settings, written by the owner before Start or Restart.
    bool CropMode = false;
    int NativeWidth = 0;
    int NativeHeight = 0;

    // The pacing clock (before the first Start).
    void SetClock(CaptureClock clock);

    // What the crop set-up chose, for the owner and tests.
    bool CropSameAspect() const { return m_bSameAspect; }
    bool CropFitWidth() const { return m_bFitWidth; }
    int IntermediateWidth() const { return m_nIntermediateWidth; }
    int IntermediateHeight() const { return m_nIntermediateHeight; }
    // The format and size of the delivered picture.
    int DeliveredFormat() const;
    int TargetWidth() const { return m_nWidth; }
    int TargetHeight() const { return m_nHeight; }
    IVideoRenderBase* PreviewRenderer() const { return m_pPreview.load(); }
    wxWindow* PreviewWindow() const { return m_pPreviewWindow; }

protected:
    bool SetUpCrop();
    // Scales and crops the source buffer into the frame buffer.
    bool CropFrame();
    void ReleaseCrop();
    // A new frame buffer of the delivered format and size, told to the owner and
    // filled black; false (nothing kept) on failure or refusal.
    bool MakeFrameBuffer();
    void FreeFrameBuffer();
    // Starts the pacing thread once.
    void StartPacing();
    void StopPacing();
    void PacingLoop();
    // Wakes the pacing thread from its wait on the steady clock.
    void NudgePacing();
    bool ReplacePreview();

    IVelCaptureOwner* m_pOwner = nullptr;
    IVelVideoSessionDeviceManager* m_pDeviceManager = nullptr;
    std::atomic<bool> m_bRunning{false};
    std::vector<uint8_t> m_frame;
    int m_nFrameSize = 0;
    int m_nFormat = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::atomic<int> m_nFrameRate{0};
    const VideoDeviceRecord* m_pDevice = nullptr;
    wxWindow* m_pPreviewWindow = nullptr;
    std::atomic<IVideoRenderBase*> m_pPreview{nullptr};
    std::thread m_pacing;
    CaptureClock m_clock;
    bool m_bOwnClock = false;  // a clock given with SetClock
    // On the steady clock the pacing thread waits for the next period here,
    // woken at once by a new frame rate or the stop.
    std::mutex m_pacingLock;
    std::condition_variable m_pacingWake;
    bool m_bPacingNudged = false;  // m_pacingLock
    // Start, Stop, ChangeSize, Restart and GrabFrame hold it throughout; the
    // owner's callbacks are made with it held, so they must not wait for the
    // owner's FrameLock (the pacing thread takes that first).
    std::recursive_mutex m_stateLock;

    // Crop state.
    bool m_bSameAspect = true;
    bool m_bFitWidth = true;
    int m_nIntermediateWidth = 0;
    int m_nIntermediateHeight = 0;
    std::vector<uint8_t> m_source;
    int m_nSourceSize = 0;
    int m_nSourceUsed = 0;  // bytes of the picture in it (a JPEG's length)
    std::unique_ptr<CFormatConvertor> m_pConvertor;
    std::vector<uint8_t> m_intermediate;
    int m_nIntermediateSize = 0;
    std::unique_ptr<CVelCropPicture> m_pCrop;

    // A renderer switch asked for by a display error, done on the delivery path.
    std::atomic<bool> m_bSwitchPending{false};
    std::atomic<int> m_nSwitchKind{0};
};

void DestroyCaptureManager(IVelVideoSessionCaptureManager* manager);
