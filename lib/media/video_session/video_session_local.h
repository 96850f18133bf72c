#pragma once
// CVelVideoSessionLocalManager: one running camera of a video session. It
// chooses the capture size and the camera's native format with the device
// manager, runs a capture manager that hands it one picture a frame period on
// its pacing thread, and fans every picture out three ways: to its preview in
// the box, as a raw frame to the session's frame sink, and through a video
// encoder to the session's event sink.
//
// Threads: the session's caller runs Start, Stop, Pause, Resume, Reconfigure
// and the page operations; the pacing thread runs OnCaptureFrame with
// FrameLock held, and Reconfigure holds FrameLock too, so that a
// reconfiguration never overlaps a frame. The id is read and written under
// its own lock, since SetId comes from the caller while frames flow.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "media/capture/capture_manager.h"
#include "media/capture/video_device_info.h"

class CFormatConvertor;
class CVelVideoSession;
class CVelVideoSessionBox;
class CVideoEncoder;
class IVelVideoSessionDeviceManager;
class wxWindow;

// Where local captures get their encoders (CreateVideoEncoder unless a test
// puts another in its place; null puts it back). What it makes is freed with
// DestroyVideoEncoder.
using LocalEncoderFactory = std::function<CVideoEncoder*(int codecId)>;
void SetLocalEncoderFactory(LocalEncoderFactory factory);
// The pacing clock of the capture managers made from now on (an empty clock
// puts the steady one back).
void SetLocalCaptureClock(CaptureClock clock);

class CVelVideoSessionLocalManager : public IVelCaptureOwner {
public:
    enum State : int { kIdle = 0, kRunning = 2, kPaused = 4 };

    CVelVideoSessionLocalManager();
    virtual ~CVelVideoSessionLocalManager();
    CVelVideoSessionLocalManager(const CVelVideoSessionLocalManager&) = delete;
    CVelVideoSessionLocalManager& operator=(const CVelVideoSessionLocalManager&) = delete;

    // What the session hands a new capture before Start.
    void SetSession(CVelVideoSession* session, IVelVideoSessionDeviceManager* deviceManager,
                    CVelVideoSessionBox* box);
    void SetRawFormat(int format) { m_nRawFormat = format; }
    void SetPreferredSize(bool enabled, int width, int height);
    void SetFixedSize(bool fixed, int width, int height);

    bool Start(const VideoDeviceInfo* device, int16_t id, int16_t subId, int width, int height,
               int codecId, int bitrateKbps, int frameRate, wxWindow* preview,
               int keyIntervalSeconds, bool cropSizes, bool noEncoder, int openOption,
               bool hardware, int hardwareWidth, int hardwareHeight);
    void Stop();
    bool Pause();
    bool Resume();
    bool Reconfigure(const VideoDeviceInfo* device, int width, int height, int codecId,
                     int bitrateKbps, int frameRate, int keyIntervalSeconds, bool hardware,
                     int hardwareWidth, int hardwareHeight, int openOption);
    int16_t GetId();
    int16_t GetSubId();
    void SetId(int16_t id);
    bool ShowCaptureFilterPage(const VideoDeviceInfo* device, wxWindow* window);
    bool ShowCrossbarPage(const VideoDeviceInfo* device, wxWindow* window);
    // Decides whether the camera is opened at the preferred (or fixed) size
    // and its pictures scaled down to the requested one.
    void ChooseCaptureSize(const VideoDeviceInfo* device);

    // IVelCaptureOwner
    std::mutex& FrameLock() override { return m_frameLock; }
    bool OnCaptureFormat(int format, int width, int height) override;
    void OnCaptureFrame(const uint8_t* frame, int size) override;
    void OnCaptureStopped() override;

    // What the session reads for its IsHardwareEncoding: whether the encoder
    // runs on the hardware path.
    bool IsHardwareEncoding();

private:
    // Tests read the state, the chosen size and formats and the capture manager.
    friend struct CVelVideoSessionLocalManagerTestAccess;

    struct CaptureManagerFree {
        void operator()(IVelVideoSessionCaptureManager* manager) const;
    };
    struct EncoderFree {
        void operator()(CVideoEncoder* encoder) const;
    };
    using EncoderPtr = std::unique_ptr<CVideoEncoder, EncoderFree>;

    // The format the encoder is opened for and handed pictures in.
    int EncoderInputFormat() const;
    // A new encoder opened for the current size, format and rates; null on failure.
    EncoderPtr MakeEncoder(int codecId, bool hardware, int hardwareWidth, int hardwareHeight,
                           int openOption);
    bool MakeEncodeBuffer();
    void FreeCaptureManager();
    void HandRawFrame(int16_t id, int16_t subId, const uint8_t* frame, int size);

    std::mutex m_frameLock;
    std::mutex m_idLock;
    int16_t m_nId = -1;     // m_idLock
    int16_t m_nSubId = -1;  // m_idLock
    bool m_bNoEncoder = false;
    int m_nState = kIdle;
    int m_nCaptureFormat = 0;
    VideoDeviceRecord* m_pDevice = nullptr;  // the device manager's
    // The picture size delivered and encoded, the codec and the rates. Written
    // by the caller's thread with FrameLock held (or before the pacing thread
    // runs), read by the pacing thread under it.
    int m_nWidth = -1;
    int m_nHeight = -1;
    int m_nCodecId = 0;
    int m_nBitrate = 0;
    int m_nFrameRate = 0;
    int m_nKeyInterval = 0;
    int m_nOpenOption = 0;
    CVelVideoSession* m_pSession = nullptr;
    CVelVideoSessionBox* m_pBox = nullptr;
    IVelVideoSessionDeviceManager* m_pDeviceManager = nullptr;
    std::unique_ptr<IVelVideoSessionCaptureManager, CaptureManagerFree> m_pCaptureManager;
    EncoderPtr m_pEncoder;
    std::vector<uint8_t> m_encodeBuffer;
    int m_nRawFormat = 6;
    std::unique_ptr<CFormatConvertor> m_pRawConvertor;
    std::vector<uint8_t> m_rawBuffer;
    int64_t m_nRawSize = 0;
    bool m_bLastSendState = true;
    bool m_bCropSizes = false;
    bool m_bPreferredSize = true;
    int m_nPreferredWidth = 640;
    int m_nPreferredHeight = 480;
    bool m_bScaleDown = false;
    bool m_bNeedsCrop = false;
    int m_nNativeWidth = 0;
    int m_nNativeHeight = 0;
    bool m_bFixedSize = false;
    int m_nFixedWidth = 0;
    int m_nFixedHeight = 0;
};
