#pragma once
// CVelVideoSession: the one implementation of IVelVideoSession. It owns the
// device manager, the box and up to four local captures.
//
// Locks, each a plain mutex: the capture-list lock guards the list of local
// captures; the event lock guards the event sink and is held for every call
// into it; the frame lock does the same for the frame sink. Clearing a sink
// therefore waits for a call in progress, and a sink must not set a sink from
// inside a callback.

#include <memory>
#include <mutex>
#include <vector>

#include "media/video_session/video_session.h"

class CVelVideoSessionBox;
class CVelVideoSessionLocalManager;
class IVelVideoSessionDeviceManager;

class CVelVideoSession final : public IVelVideoSession {
public:
    static constexpr size_t kMaxLocalCaptures = 4;

    CVelVideoSession();
    ~CVelVideoSession() override;
    CVelVideoSession(const CVelVideoSession&) = delete;
    CVelVideoSession& operator=(const CVelVideoSession&) = delete;

    bool Init() override;
    void SetReleaseRenderRegistry(bool release) override;
    int GetLastError() override;
    void SetDisplayFormat(int format) override;
    bool GetDevices(uint16_t& count, VideoDeviceInfo* devices) override;
    bool GetCaptureSizes(VideoDeviceInfo* device, std::vector<VideoSize>& sizes,
                         bool cropSizes) override;
    void SetEventSink(IVelVideoSessionEvent* sink) override;
    void SetFrameSink(IVelVideoSessionFrameEvent* sink) override;
    bool StartLocalVideo(int16_t id, int16_t subId, VideoDeviceInfo* device, VideoSize* size,
                         int codecId, int bitrateKbps, int frameRate, wxWindow* preview,
                         int keyIntervalSeconds, bool hardware, int hardwareWidth,
                         int hardwareHeight, bool noEncoder, int openOption) override;
    bool StopLocalVideo(int16_t id, int16_t subId) override;
    bool StopAllLocalVideo() override;
    bool PauseLocalVideo(int16_t id, int16_t subId) override;
    bool ResumeLocalVideo(int16_t id, int16_t subId) override;
    void SetLocalVideoId(int16_t id) override;
    bool Reserved1(int, int) override { return true; }
    bool IsHardwareEncoding(int16_t id, int16_t subId) override;
    bool ShowCaptureFilterPage(int16_t id, int16_t subId, VideoDeviceInfo* device,
                               wxWindow* parent) override;
    bool ShowCrossbarPage(int16_t id, int16_t subId, VideoDeviceInfo* device,
                          wxWindow* parent) override;
    bool ReconfigureLocalVideo(int16_t id, int16_t subId, VideoDeviceInfo* device, VideoSize* size,
                               int codecId, int bitrateKbps, int frameRate, int keyIntervalSeconds,
                               bool hardware, int hardwareWidth, int hardwareHeight,
                               int openOption) override;
    int Reserved2(int, int) override { return 0; }
    bool AddRemoteVideo(int16_t id, int16_t subId, int codecId, int width, int height,
                        bool hardware, int hardwareWidth, int hardwareHeight) override;
    bool RemoveVideo(int16_t id, int16_t subId) override;
    bool RemoveAllRemoteVideo() override;
    bool HasVideo(int16_t id, int16_t subId) override;
    bool IsHardwareDecoding(int16_t id, int16_t subId) override;
    void DeliverRemoteFrame(int16_t id, int16_t subId, const uint8_t* data, int size, int codecId,
                            int width, int height) override;
    void Reserved3(int) override {}
    bool Reserved4(int) override { return true; }
    uint16_t GetDisplayedStreamCount() override;
    bool Reserved5(int) override { return true; }
    void SetVideoBlank(int16_t id, int16_t subId, bool blank, int value) override;
    bool SetVideoWindow(int16_t id, int16_t subId, wxWindow* window) override;
    void ShowVideo(int16_t id, int16_t subId) override;
    void HideVideo(int16_t id, int16_t subId) override;
    bool Reserved6(int) override { return false; }
    void PostEncodedFrame(int16_t id, int16_t subId, const uint8_t* data, int size, int frameType,
                          int width, int height) override;
    void SetStreamListener(IVelVideoSessionStreamEvent* listener) override;
    void SetPreferredCaptureSize(bool enabled, int width, int height) override;
    void SetRendererType(int type) override;
    bool ClearCaption(int16_t id, int16_t subId) override;
    bool SetCaption(int16_t id, int16_t subId, const char* text, bool large,
                    const uint8_t* textColour, const uint8_t* backgroundColour,
                    int background) override;
    void SetPreferredFormat(bool enabled, int format) override;
    void SetStretchVideo(bool stretch) override;

    // For the local captures, on their pacing threads.
    bool IsSendEnabled(int16_t id, int16_t subId);
    bool IsPreviewBlank();
    void HandLocalFrame(int16_t id, int16_t subId, const uint8_t* data, int size);
    // True while a frame sink is set.
    bool HasFrameSink();

private:
    // Tests read the box, the device manager and the running captures.
    friend struct CVelVideoSessionTestAccess;

    struct DeviceManagerFree {
        void operator()(IVelVideoSessionDeviceManager* manager) const;
    };
    // Under the capture-list lock.
    std::vector<std::unique_ptr<CVelVideoSessionLocalManager>>::iterator FindCaptureLocked(
        int16_t id, int16_t subId);
    // The size check of a start and a reconfiguration (error 6).
    bool CheckSize(VideoDeviceInfo* device, VideoSize* size);
    // One operation of the session, guarded (guarded_call.h): an exception
    // below it records error 1 and gives false (or nothing).
    template <typename Body>
    auto Operation(const char* what, Body&& body) -> decltype(body());
    // An operation on the capture (id, subId) with the capture-list lock
    // held: error 9 and false when there is no such capture.
    template <typename Body>
    bool WithCapture(int16_t id, int16_t subId, const char* what, Body&& body);

    bool m_bInitialised = false;
    int m_nLastError = kVideoSessionNoError;
    std::mutex m_captureLock;
    std::vector<std::unique_ptr<CVelVideoSessionLocalManager>> m_captures;  // m_captureLock
    std::unique_ptr<CVelVideoSessionBox> m_pBox;
    std::unique_ptr<IVelVideoSessionDeviceManager, DeviceManagerFree> m_pDeviceManager;
    std::mutex m_eventLock;
    IVelVideoSessionEvent* m_pEventSink = nullptr;  // m_eventLock
    std::mutex m_frameLock;
    IVelVideoSessionFrameEvent* m_pFrameSink = nullptr;  // m_frameLock
    int m_nDisplayFormat = 9;
    bool m_bCropSizes = false;
    bool m_bPreferredSize = true;
    int m_nPreferredWidth = 640;
    int m_nPreferredHeight = 480;
    bool m_bReleaseRenderRegistry = true;
};
