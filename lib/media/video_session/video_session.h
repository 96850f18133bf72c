#pragma once
// IVelVideoSession: the media engine's one entry point for video. A session
// owns the device manager, the display box with every shown stream, and up to
// four local captures. Through it the caller lists cameras and their sizes,
// starts, pauses, reconfigures and stops local captures, adds remote streams
// and feeds them compressed frames, binds streams to windows and sets captions.
// Results come back through the event interfaces below, which belong to the
// caller (the session never deletes them).
//
// Made with CreateVideoSession and freed with DestroyVideoSession, never with
// a plain delete. The operations keep their places in this order (slot 0 the
// destructor); the reserved ones hold their places and do nothing. No
// exception leaves an operation.

#include <cstdint>
#include <vector>

#include "media/capture/video_device_info.h"

class wxWindow;

// The codes GetLastError reports; a successful call leaves the last one as it was.
enum VideoSessionError : int {
    kVideoSessionNoError = 0,
    kVideoSessionException = 1,           // an exception was caught inside the operation
    kVideoSessionAlreadyInitialised = 2,  // Init on an initialised session
    kVideoSessionNoDeviceManager = 3,     // not initialised, or the device manager failed
    kVideoSessionTooManyCaptures = 4,     // four local captures run already
    kVideoSessionSizesFailed = 5,         // the device's sizes could not be read before a start
    kVideoSessionNoNearestSize = 6,       // the size is not offered and none is near it
    kVideoSessionBadCodec = 7,            // codec id outside 1..4
    kVideoSessionBadBitrate = 8,          // bit rate outside 32..4096 kbit/s
    kVideoSessionCaptureKey = 9,     // start: the key runs already; else: no capture of that key
    kVideoSessionCaptureAlloc = 10,  // the local capture could not be made
    kVideoSessionStartFailed = 11,   // the local capture did not start
    kVideoSessionBoxAlloc = 12,      // the box or its scratch buffer could not be made
};

// What a caller receives of its local captures. Frame types as the encoder
// reports them: 0 key frame, 1 P, 2 B, 3 other.
class IVelVideoSessionEvent {
public:
    virtual void OnEncodedFrame(int16_t id, int16_t subId, const uint8_t* data, int size,
                                int frameType, int width, int height) = 0;
    // True while the caller wants encoded frames of this capture.
    virtual bool IsSendEnabled(int16_t id, int16_t subId) = 0;
    // True while local previews are to show no picture.
    virtual bool IsPreviewBlank() = 0;

protected:
    ~IVelVideoSessionEvent() = default;
};

// One raw captured picture, in the session's display format.
class IVelVideoSessionFrameEvent {
public:
    virtual void OnLocalFrame(int16_t id, int16_t subId, const uint8_t* data, int size) = 0;

protected:
    ~IVelVideoSessionFrameEvent() = default;
};

// Told when the box adds a stream. Only the second slot is called.
class IVelVideoSessionStreamEvent {
public:
    virtual void Reserved(int16_t, int16_t) {}
    virtual void OnLocalStreamAdded(int16_t id, int16_t subId) = 0;

protected:
    ~IVelVideoSessionStreamEvent() = default;
};

class IVelVideoSession {
public:
    virtual ~IVelVideoSession() = default;
    virtual bool Init() = 0;
    virtual void SetReleaseRenderRegistry(bool release) = 0;
    virtual int GetLastError() = 0;
    virtual void SetDisplayFormat(int format) = 0;
    // With a null array the device count goes into `count`.
    virtual bool GetDevices(uint16_t& count, VideoDeviceInfo* devices) = 0;
    virtual bool GetCaptureSizes(VideoDeviceInfo* device, std::vector<VideoSize>& sizes,
                                 bool cropSizes) = 0;
    virtual void SetEventSink(IVelVideoSessionEvent* sink) = 0;
    virtual void SetFrameSink(IVelVideoSessionFrameEvent* sink) = 0;
    // `size` is corrected in place to the nearest offered size. `hardware`,
    // `hardwareWidth` and `hardwareHeight` go to the encoder's hardware switch;
    // `openOption` is the encoder's ninth open value.
    virtual bool StartLocalVideo(int16_t id, int16_t subId, VideoDeviceInfo* device,
                                 VideoSize* size, int codecId, int bitrateKbps, int frameRate,
                                 wxWindow* preview, int keyIntervalSeconds, bool hardware,
                                 int hardwareWidth, int hardwareHeight, bool noEncoder,
                                 int openOption) = 0;
    virtual bool StopLocalVideo(int16_t id, int16_t subId) = 0;
    virtual bool StopAllLocalVideo() = 0;
    virtual bool PauseLocalVideo(int16_t id, int16_t subId) = 0;
    virtual bool ResumeLocalVideo(int16_t id, int16_t subId) = 0;
    // Every capture (and local preview) whose id is -1 takes this one.
    virtual void SetLocalVideoId(int16_t id) = 0;
    virtual bool Reserved1(int, int) = 0;
    virtual bool IsHardwareEncoding(int16_t id, int16_t subId) = 0;
    virtual bool ShowCaptureFilterPage(int16_t id, int16_t subId, VideoDeviceInfo* device,
                                       wxWindow* parent) = 0;
    virtual bool ShowCrossbarPage(int16_t id, int16_t subId, VideoDeviceInfo* device,
                                  wxWindow* parent) = 0;
    virtual bool ReconfigureLocalVideo(int16_t id, int16_t subId, VideoDeviceInfo* device,
                                       VideoSize* size, int codecId, int bitrateKbps, int frameRate,
                                       int keyIntervalSeconds, bool hardware, int hardwareWidth,
                                       int hardwareHeight, int openOption) = 0;
    virtual int Reserved2(int, int) = 0;
    // The three decoder options go to the decoder's hardware switch.
    virtual bool AddRemoteVideo(int16_t id, int16_t subId, int codecId, int width, int height,
                                bool hardware, int hardwareWidth, int hardwareHeight) = 0;
    virtual bool RemoveVideo(int16_t id, int16_t subId) = 0;
    virtual bool RemoveAllRemoteVideo() = 0;
    virtual bool HasVideo(int16_t id, int16_t subId) = 0;
    virtual bool IsHardwareDecoding(int16_t id, int16_t subId) = 0;
    virtual void DeliverRemoteFrame(int16_t id, int16_t subId, const uint8_t* data, int size,
                                    int codecId, int width, int height) = 0;
    virtual void Reserved3(int) = 0;
    virtual bool Reserved4(int) = 0;
    // Streams that are shown and have drawn a picture.
    virtual uint16_t GetDisplayedStreamCount() = 0;
    virtual bool Reserved5(int) = 0;
    virtual void SetVideoBlank(int16_t id, int16_t subId, bool blank, int value) = 0;
    virtual bool SetVideoWindow(int16_t id, int16_t subId, wxWindow* window) = 0;
    virtual void ShowVideo(int16_t id, int16_t subId) = 0;
    virtual void HideVideo(int16_t id, int16_t subId) = 0;
    virtual bool Reserved6(int) = 0;
    virtual void PostEncodedFrame(int16_t id, int16_t subId, const uint8_t* data, int size,
                                  int frameType, int width, int height) = 0;
    virtual void SetStreamListener(IVelVideoSessionStreamEvent* listener) = 0;
    virtual void SetPreferredCaptureSize(bool enabled, int width, int height) = 0;
    virtual void SetRendererType(int type) = 0;
    virtual bool ClearCaption(int16_t id, int16_t subId) = 0;
    // Colours as bytes R, G, B; a box in the background colour behind the
    // text when `background` is above 0.
    virtual bool SetCaption(int16_t id, int16_t subId, const char* text, bool large,
                            const uint8_t* textColour, const uint8_t* backgroundColour,
                            int background) = 0;
    virtual void SetPreferredFormat(bool enabled, int format) = 0;
    virtual void SetStretchVideo(bool stretch) = 0;
};

IVelVideoSession* CreateVideoSession();
void DestroyVideoSession(IVelVideoSession* session);
