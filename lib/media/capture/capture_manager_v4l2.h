#pragma once
// The capture manager over a V4L2 capture node: the native format and size set
// with VIDIOC_S_FMT (the start fails unless the device takes them exactly),
// 30 frames a second asked for (else the device's own interval), four mmap
// buffers, and a streaming thread that keeps the latest picture in the
// grabber buffer. The grabbed picture is the camera's native data (RGB rows
// stored bottom-up, as the engine's RGB formats are).

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/capture/capture_manager.h"
#include "platform/devices/v4l2_device.h"

namespace v7::media {
class CaptureDialogs;
}

class CVelVideoSessionCaptureManager_V4l2 final : public IVelVideoSessionCaptureManager {
public:
    CVelVideoSessionCaptureManager_V4l2();
    ~CVelVideoSessionCaptureManager_V4l2() override;

    bool Start(const VideoDeviceRecord* device, int format, int width, int height,
               wxWindow* preview) override;
    void Stop() override;
    bool Pause() override;
    bool Resume() override;
    bool Restart(const VideoDeviceRecord* device, int format, int width, int height,
                 bool force) override;
    int GrabFrame() override;
    bool ShowCaptureFilterPage(const VideoDeviceRecord* device, wxWindow* parent) override;
    bool ShowCrossbarPage(const VideoDeviceRecord* device, wxWindow* parent) override;
    bool ChangeSize(int width, int height) override;

    bool IsCapturing() const { return m_bGraphRunning; }
    // The sequence number of the picture the grabber holds (-1 none).
    int64_t GrabbedSequence() const;
    // The frame interval the device runs at (numerator / denominator seconds).
    uint32_t IntervalNumerator() const { return m_nIntervalNumerator; }
    uint32_t IntervalDenominator() const { return m_nIntervalDenominator; }
    // The open device, shared with the dialogs; null while stopped.
    std::shared_ptr<v7::platform::IV4l2Device> Device() const;
    // The settings dialogs this manager opened.
    v7::media::CaptureDialogs& Dialogs() const { return *m_dialogs; }

    // How long the streaming thread waits for a buffer before it looks at its stop flag.
    static constexpr int kPollMs = 100;
    static constexpr int kBufferCount = 4;

private:
    struct Mapping {
        void* address = nullptr;
        size_t length = 0;
    };

    bool OpenDevice();
    bool SetCaptureFormat();
    bool SetFrameInterval();
    bool StartStreaming();
    void CloseDevice();
    void StreamLoop();
    // Copies one dequeued buffer into the grabber; false refuses it.
    bool TakePicture(const uint8_t* data, uint32_t used, uint32_t sequence);
    void FailStart();
    // Stop, keeping the preview renderer in its window when asked.
    void StopCapture(bool keepPreview);

    std::shared_ptr<v7::platform::IV4l2Device> m_device;
    mutable std::mutex m_deviceLock;  // guards m_device for the dialogs
    std::vector<Mapping> m_mappings;
    std::thread m_streaming;
    std::atomic<bool> m_bStopStreaming{false};
    std::atomic<bool> m_bGraphRunning{false};
    std::atomic<bool> m_bPaused{false};
    uint32_t m_nFourcc = 0;
    int m_nNativeWidth = 0;
    int m_nNativeHeight = 0;
    uint32_t m_nBytesPerLine = 0;
    uint32_t m_nIntervalNumerator = 0;
    uint32_t m_nIntervalDenominator = 0;

    // The grabber: the latest picture, packed.
    mutable std::mutex m_grabberLock;
    std::vector<uint8_t> m_grabber;
    size_t m_nGrabbed = 0;  // bytes of the held picture, 0 none
    int64_t m_nGrabbedSequence = -1;

    std::unique_ptr<v7::media::CaptureDialogs> m_dialogs;
};
