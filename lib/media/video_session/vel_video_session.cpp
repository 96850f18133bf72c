/*
 * Runs the local captures of a video session and passes remote and display work on to its box.
 * Init builds the box and the device manager, which the other operations need; StartLocalVideo
 * checks its arguments against the device manager, starts a capture and lists it under its id and
 * sub id, by which later calls find it. Captures hold a pointer back to the session, whose
 * callbacks pass encoded and local frames to the two sinks. The capture list, the event sink and
 * the frame sink each have a lock of their own, so delivering a frame does not wait for the
 * capture list.
 */
#include "media/video_session/vel_video_session.h"

#include <cstring>
#include <new>
#include <string>

#include "media/capture/device_manager.h"
#include "media/render/video_render_factory.h"
#include "media/video_session/guarded_call.h"
#include "media/video_session/video_session_box.h"
#include "media/video_session/video_session_local.h"

namespace {

// Capture cards that give pictures of one size only, whatever they list.
constexpr const char* kFixedSizeCards[] = {"TridVid Capture", "UCAP2820 Video", "UCAP2860 Video"};
constexpr int kFixedCardWidth = 352;
constexpr int kFixedCardHeight = 288;

// Keys compare as 16-bit patterns, so -1 and 65535 stored in an int16_t are the same key.
bool SameKey(int16_t a, int16_t b) { return uint16_t(a) == uint16_t(b); }

bool CodecAllowed(int codecId) { return codecId >= 1 && codecId <= 4; }
bool BitrateAllowed(int bitrate) { return bitrate >= 32 && bitrate <= 4096; }

// The error of an encoder's codec and bit rate, checked at a start and a
// reconfiguration; 0 when both are allowed.
int EncodingError(int codecId, int bitrateKbps) {
    // The codec is judged first: codec 5 with bit rate 10 reports the bad codec, and the bit rate
    // error shows only once the codec is right. Both bounds are inclusive, so 32 and 4096 pass.
    if (!CodecAllowed(codecId)) return kVideoSessionBadCodec;
    if (!BitrateAllowed(bitrateKbps)) return kVideoSessionBadBitrate;
    return kVideoSessionNoError;
}

// The friendly name as a terminated text, whatever the caller left in the field.
std::string FriendlyName(const VideoDeviceInfo& device) {
    // strnlen stops at the field's size, so a name that fills the field with no terminator is not
    // read past its end.
    return std::string(device.szFriendlyName,
                       strnlen(device.szFriendlyName, sizeof(device.szFriendlyName)));
}

}  // namespace

// Runs a body under GuardedCall and, when it throws, records kVideoSessionException and returns
// the value-initialised result: false for bool, nothing for void. A body that merely returns false
// must set m_nLastError itself, or the previous error stays.
template <typename Body>
auto CVelVideoSession::Operation(const char* what, Body&& body) -> decltype(body()) {
    return GuardedCall(what, body, [this] {
        m_nLastError = kVideoSessionException;
        return decltype(body())();
    });
}

// Finds one capture by its key and runs the body on it with m_captureLock held throughout, so the
// capture cannot be taken off the list and destroyed meanwhile. The body must not take that lock
// again, because std::mutex is not recursive. A missing key gives false and
// kVideoSessionCaptureKey; a false from the body leaves the error as it was.
template <typename Body>
bool CVelVideoSession::WithCapture(int16_t id, int16_t subId, const char* what, Body&& body) {
    return Operation(what, [&] {
        std::lock_guard<std::mutex> hold(m_captureLock);
        auto it = FindCaptureLocked(id, subId);
        if (it == m_captures.end()) {
            m_nLastError = kVideoSessionCaptureKey;
            return false;
        }
        return bool(body(**it));
    });
}

void CVelVideoSession::DeviceManagerFree::operator()(IVelVideoSessionDeviceManager* manager) const {
    delete manager;
}

CVelVideoSession::CVelVideoSession() = default;

// Guarded because an exception leaving a destructor ends the process.
CVelVideoSession::~CVelVideoSession() {
    GuardedCall(
        "closing the video session",
        [&] {
            // The captures go first: deleting each joins its pacing thread, which
            // reaches into the box and the device manager.
            StopAllLocalVideo();
            // The captures were given raw pointers to the manager and the box, so these two may go
            // only once no capture is left.
            m_pDeviceManager.reset();
            m_pBox.reset();
            {
                std::lock_guard<std::mutex> hold(m_eventLock);
                m_pEventSink = nullptr;
            }
            {
                std::lock_guard<std::mutex> hold(m_captureLock);
                m_captures.clear();
            }
            m_bInitialised = false;
            // Runs after the box is gone, and only if SetReleaseRenderRegistry asked for it.
            if (m_bReleaseRenderRegistry) ReleaseRenderRegistry();
        },
        [] {});
}

// Builds what is missing and marks the session ready only when both parts have initialised. After
// a failure the objects already made are kept, so another Init continues with them; after a
// success a further Init is refused with kVideoSessionAlreadyInitialised.
bool CVelVideoSession::Init() {
    return Operation("video session Init", [&] {
        if (m_bInitialised) {
            m_nLastError = kVideoSessionAlreadyInitialised;
            return false;
        }
        if (!m_pBox) m_pBox.reset(new (std::nothrow) CVelVideoSessionBox());
        if (!m_pBox || !m_pBox->Init()) {
            m_nLastError = kVideoSessionBoxAlloc;
            return false;
        }
        if (!m_pDeviceManager) m_pDeviceManager.reset(CreateVideoDeviceManager());
        if (!m_pDeviceManager || !m_pDeviceManager->Init()) {
            m_nLastError = kVideoSessionNoDeviceManager;
            return false;
        }
        {
            std::lock_guard<std::mutex> hold(m_eventLock);
            // A sink set before Init is dropped here, so SetEventSink belongs after it. The frame
            // sink is not touched.
            m_pEventSink = nullptr;
        }
        m_bInitialised = true;
        return true;
    });
}

void CVelVideoSession::SetReleaseRenderRegistry(bool release) {
    m_bReleaseRenderRegistry = release;
}

int CVelVideoSession::GetLastError() { return m_nLastError; }

// The stored value reaches captures when StartLocalVideo creates them; the box is told at once,
// but only if Init has already made it.
void CVelVideoSession::SetDisplayFormat(int format) {
    m_nDisplayFormat = format;
    if (m_pBox) m_pBox->SetDisplayFormat(format);
}

bool CVelVideoSession::GetDevices(uint16_t& count, VideoDeviceInfo* devices) {
    return Operation("GetDevices", [&] {
        if (!m_pDeviceManager) {
            m_nLastError = kVideoSessionNoDeviceManager;
            return false;
        }
        return m_pDeviceManager->GetDevices(count, devices);
    });
}

// Lists a device's sizes and also updates the device record and the session. The manager is told
// of a fixed size before it lists, and its final answer is written back to bFixedSize even when
// listing fails. A null device returns false without setting an error.
bool CVelVideoSession::GetCaptureSizes(VideoDeviceInfo* device, std::vector<VideoSize>& sizes,
                                       bool cropSizes) {
    return Operation("GetCaptureSizes", [&] {
        if (!m_pDeviceManager) {
            m_nLastError = kVideoSessionNoDeviceManager;
            return false;
        }
        if (device == nullptr) return false;
        const std::string name = FriendlyName(*device);
        bool card = false;
        for (const char* fixed : kFixedSizeCards) {
            // A match anywhere in the name counts, so "USB UCAP2820 Video 2" is treated as a card
            // of 352x288.
            if (name.find(fixed) != std::string::npos) {
                card = true;
                break;
            }
        }
        if (card) {
            device->nFixedWidth = kFixedCardWidth;
            device->nFixedHeight = kFixedCardHeight;
            m_pDeviceManager->SetFixedSize(true, kFixedCardWidth, kFixedCardHeight);
        } else {
            m_pDeviceManager->SetFixedSize(device->bFixedSize != 0, device->nFixedWidth,
                                           device->nFixedHeight);
        }
        // Kept for StartLocalVideo, which has no such parameter and uses the choice of the latest
        // listing.
        m_bCropSizes = cropSizes;
        const bool listed = m_pDeviceManager->GetCaptureSizes(device, sizes, cropSizes);
        device->bFixedSize = m_pDeviceManager->IsFixedSize() ? 1 : 0;
        return listed;
    });
}

// The callbacks hold this same lock while they call the sink. Once SetEventSink(nullptr) returns,
// no call into the old sink is running, so its owner may destroy it; a sink that called this from
// inside a callback would wait on itself.
void CVelVideoSession::SetEventSink(IVelVideoSessionEvent* sink) {
    std::lock_guard<std::mutex> hold(m_eventLock);
    m_pEventSink = sink;
}

void CVelVideoSession::SetFrameSink(IVelVideoSessionFrameEvent* sink) {
    std::lock_guard<std::mutex> hold(m_frameLock);
    m_pFrameSink = sink;
}

// The caller must hold m_captureLock, and the iterator is good only while it stays held. The end
// iterator means there is no such capture.
std::vector<std::unique_ptr<CVelVideoSessionLocalManager>>::iterator
CVelVideoSession::FindCaptureLocked(int16_t id, int16_t subId) {
    for (auto it = m_captures.begin(); it != m_captures.end(); ++it) {
        if (SameKey((*it)->GetId(), id) && SameKey((*it)->GetSubId(), subId)) return it;
    }
    return m_captures.end();
}

// Makes the requested size one the device can give, writing any replacement into the caller's
// size. If 1000x700 is asked for and the manager names 960x720 as nearest, size becomes 960x720. A
// device with a fixed size passes unchecked. The device, the size and the device manager must not
// be null; both callers test them first.
bool CVelVideoSession::CheckSize(VideoDeviceInfo* device, VideoSize* size) {
    if (device->bFixedSize != 0 ||
        m_pDeviceManager->HasCaptureSize(device, size->width, size->height))
        return true;
    int width = 0;
    int height = 0;
    if (!m_pDeviceManager->FindNearestSize(device, size->width, size->height, width, height) ||
        width < 1 || height < 1) {
        m_nLastError = kVideoSessionNoNearestSize;
        return false;
    }
    size->width = width;
    size->height = height;
    return true;
}

// Validates, creates, starts and lists one capture, in that order, so a capture that failed to
// start never appears in the list. m_captureLock is taken for the short list checks and the
// insertion, not while the device is probed or started. A null device or size gives false with no
// new error.
bool CVelVideoSession::StartLocalVideo(int16_t id, int16_t subId, VideoDeviceInfo* device,
                                       VideoSize* size, int codecId, int bitrateKbps, int frameRate,
                                       wxWindow* preview, int keyIntervalSeconds, bool hardware,
                                       int hardwareWidth, int hardwareHeight, bool noEncoder,
                                       int openOption) {
    return Operation("StartLocalVideo", [&] {
        {
            std::lock_guard<std::mutex> hold(m_captureLock);
            if (m_captures.size() >= kMaxLocalCaptures) {
                m_nLastError = kVideoSessionTooManyCaptures;
                return false;
            }
        }
        if (!m_pDeviceManager) {
            m_nLastError = kVideoSessionNoDeviceManager;
            return false;
        }
        if (device == nullptr || size == nullptr) return false;
        // The listed sizes themselves are thrown away; the call is made so that the manager knows
        // the device before CheckSize asks about it.
        if (m_pDeviceManager->IsDeviceProbed(device) != 1) {
            std::vector<VideoSize> sizes;
            if (!m_pDeviceManager->GetCaptureSizes(device, sizes, m_bCropSizes)) {
                m_nLastError = kVideoSessionSizesFailed;
                return false;
            }
        }
        if (!CheckSize(device, size)) return false;
        // Without an encoder the codec and bit rate mean nothing, so a bit rate of 0 is then
        // accepted.
        if (const int error =
                noEncoder ? kVideoSessionNoError : EncodingError(codecId, bitrateKbps)) {
            m_nLastError = error;
            return false;
        }
        {
            std::lock_guard<std::mutex> hold(m_captureLock);
            // A key already in use reports the same kVideoSessionCaptureKey that other operations
            // give for a key that is not found.
            if (FindCaptureLocked(id, subId) != m_captures.end()) {
                m_nLastError = kVideoSessionCaptureKey;
                return false;
            }
        }
        std::unique_ptr<CVelVideoSessionLocalManager> capture(new (std::nothrow)
                                                                  CVelVideoSessionLocalManager());
        if (!capture) {
            m_nLastError = kVideoSessionCaptureAlloc;
            return false;
        }
        // All settings go in before Start, which opens the capture with them. The three pointers
        // are borrowed: the session keeps ownership and must outlive the capture.
        capture->SetSession(this, m_pDeviceManager.get(), m_pBox.get());
        capture->SetRawFormat(m_nDisplayFormat);
        capture->SetPreferredSize(m_bPreferredSize, m_nPreferredWidth, m_nPreferredHeight);
        capture->SetFixedSize(device->bFixedSize != 0, device->nFixedWidth, device->nFixedHeight);
        if (!capture->Start(device, id, subId, size->width, size->height, codecId, bitrateKbps,
                            frameRate, preview, keyIntervalSeconds, m_bCropSizes, noEncoder,
                            openOption, hardware, hardwareWidth, hardwareHeight)) {
            m_nLastError = kVideoSessionStartFailed;
            // Undoes whatever part of Start succeeded; the unique_ptr then deletes the capture on
            // return.
            capture->Stop();
            return false;
        }
        std::lock_guard<std::mutex> hold(m_captureLock);
        m_captures.push_back(std::move(capture));
        return true;
    });
}

bool CVelVideoSession::StopLocalVideo(int16_t id, int16_t subId) {
    return Operation("StopLocalVideo", [&] {
        std::unique_ptr<CVelVideoSessionLocalManager> capture;
        {
            std::lock_guard<std::mutex> hold(m_captureLock);
            auto it = FindCaptureLocked(id, subId);
            if (it == m_captures.end()) {
                m_nLastError = kVideoSessionCaptureKey;
                return false;
            }
            // Taking the capture off the list under the lock makes this call its sole owner, so a
            // second stop of the same key finds nothing and fails.
            capture = std::move(*it);
            m_captures.erase(it);
        }
        // Stopped outside the list lock: the pacing thread is joined here.
        capture->Stop();
        return true;
    });
}

// Swaps the whole list out under the lock and stops the captures outside it, for the same reason
// as StopLocalVideo. An empty list also gives true. If a Stop throws, the local vector still
// destroys every capture as it unwinds.
bool CVelVideoSession::StopAllLocalVideo() {
    return Operation("StopAllLocalVideo", [&] {
        std::vector<std::unique_ptr<CVelVideoSessionLocalManager>> captures;
        {
            std::lock_guard<std::mutex> hold(m_captureLock);
            captures.swap(m_captures);
        }
        for (auto& capture : captures) capture->Stop();
        return true;
    });
}

bool CVelVideoSession::PauseLocalVideo(int16_t id, int16_t subId) {
    return WithCapture(id, subId, "PauseLocalVideo",
                       [&](CVelVideoSessionLocalManager& capture) { return capture.Pause(); });
}

bool CVelVideoSession::ResumeLocalVideo(int16_t id, int16_t subId) {
    return WithCapture(id, subId, "ResumeLocalVideo",
                       [&](CVelVideoSessionLocalManager& capture) { return capture.Resume(); });
}

// Gives the real id to captures started under the placeholder -1, whose encoded frames are held
// back until then. With id 12, the captures (-1, 0) and (-1, 1) become (12, 0) and (12, 1), while
// one already under id 5 keeps it.
void CVelVideoSession::SetLocalVideoId(int16_t id) {
    Operation("SetLocalVideoId", [&] {
        {
            std::lock_guard<std::mutex> hold(m_captureLock);
            for (auto& capture : m_captures) {
                if (SameKey(capture->GetId(), -1)) capture->SetId(id);
            }
        }
        if (m_pBox) m_pBox->SetLocalStreamsId(id);
    });
}

// False can also mean that no such capture exists; only then is kVideoSessionCaptureKey recorded.
bool CVelVideoSession::IsHardwareEncoding(int16_t id, int16_t subId) {
    return WithCapture(id, subId, "IsHardwareEncoding", [&](CVelVideoSessionLocalManager& capture) {
        return capture.IsHardwareEncoding();
    });
}

bool CVelVideoSession::ShowCaptureFilterPage(int16_t id, int16_t subId, VideoDeviceInfo* device,
                                             wxWindow* parent) {
    return WithCapture(id, subId, "ShowCaptureFilterPage",
                       [&](CVelVideoSessionLocalManager& capture) {
                           return capture.ShowCaptureFilterPage(device, parent);
                       });
}

bool CVelVideoSession::ShowCrossbarPage(int16_t id, int16_t subId, VideoDeviceInfo* device,
                                        wxWindow* parent) {
    // Tested before the capture is looked up, so a device without a crossbar gives false and
    // leaves the last error alone.
    if (device == nullptr || device->bHasCrossbar == 0) return false;
    return WithCapture(id, subId, "ShowCrossbarPage", [&](CVelVideoSessionLocalManager& capture) {
        return capture.ShowCrossbarPage(device, parent);
    });
}

// Applies the checks of StartLocalVideo to a capture already running, except that codec and bit
// rate are always checked, as there is no option to go without an encoder. The key is looked up
// last, so size may have been changed to the nearest one even when the call fails for an unknown
// key.
bool CVelVideoSession::ReconfigureLocalVideo(int16_t id, int16_t subId, VideoDeviceInfo* device,
                                             VideoSize* size, int codecId, int bitrateKbps,
                                             int frameRate, int keyIntervalSeconds, bool hardware,
                                             int hardwareWidth, int hardwareHeight,
                                             int openOption) {
    return Operation("ReconfigureLocalVideo", [&] {
        if (!m_pDeviceManager) {
            m_nLastError = kVideoSessionNoDeviceManager;
            return false;
        }
        if (device == nullptr || size == nullptr) return false;
        if (!CheckSize(device, size)) return false;
        if (const int error = EncodingError(codecId, bitrateKbps)) {
            m_nLastError = error;
            return false;
        }
        return WithCapture(
            id, subId, "ReconfigureLocalVideo", [&](CVelVideoSessionLocalManager& capture) {
                return capture.Reconfigure(device, size->width, size->height, codecId, bitrateKbps,
                                           frameRate, keyIntervalSeconds, hardware, hardwareWidth,
                                           hardwareHeight, openOption);
            });
    });
}

// This and the other calls passed straight to the box give false, 0 or nothing while there is no
// box, that is before Init. They record nothing in m_nLastError, so GetLastError does not explain
// their failures.
bool CVelVideoSession::AddRemoteVideo(int16_t id, int16_t subId, int codecId, int width, int height,
                                      bool hardware, int hardwareWidth, int hardwareHeight) {
    return m_pBox && m_pBox->AddRemoteStream(id, subId, codecId, width, height, hardware,
                                             hardwareWidth, hardwareHeight);
}

bool CVelVideoSession::RemoveVideo(int16_t id, int16_t subId) {
    return m_pBox && m_pBox->RemoveStream(id, subId);
}

bool CVelVideoSession::RemoveAllRemoteVideo() { return m_pBox && m_pBox->RemoveAllRemoteStreams(); }

bool CVelVideoSession::HasVideo(int16_t id, int16_t subId) {
    return m_pBox && m_pBox->HasStream(id, subId);
}

bool CVelVideoSession::IsHardwareDecoding(int16_t id, int16_t subId) {
    return m_pBox && m_pBox->IsHardwareDecoding(id, subId);
}

void CVelVideoSession::DeliverRemoteFrame(int16_t id, int16_t subId, const uint8_t* data, int size,
                                          int codecId, int width, int height) {
    if (m_pBox) m_pBox->DeliverRemoteFrame(id, subId, data, size, codecId, width, height);
}

uint16_t CVelVideoSession::GetDisplayedStreamCount() {
    return m_pBox ? m_pBox->GetDisplayedStreamCount() : 0;
}

void CVelVideoSession::SetVideoBlank(int16_t id, int16_t subId, bool blank, int value) {
    if (m_pBox) m_pBox->SetStreamBlank(id, subId, blank, value);
}

bool CVelVideoSession::SetVideoWindow(int16_t id, int16_t subId, wxWindow* window) {
    return m_pBox && m_pBox->SetStreamWindow(id, subId, window);
}

void CVelVideoSession::ShowVideo(int16_t id, int16_t subId) {
    if (m_pBox) m_pBox->ShowStream(id, subId);
}

void CVelVideoSession::HideVideo(int16_t id, int16_t subId) {
    if (m_pBox) m_pBox->HideStream(id, subId);
}

// Hands an encoded frame to the event sink. Frames under id -1 are dropped, since the session has
// no real id for them yet.
void CVelVideoSession::PostEncodedFrame(int16_t id, int16_t subId, const uint8_t* data, int size,
                                        int frameType, int width, int height) {
    GuardedCall(
        "PostEncodedFrame",
        [&] {
            std::lock_guard<std::mutex> hold(m_eventLock);
            if (m_pEventSink != nullptr && !SameKey(id, -1))
                m_pEventSink->OnEncodedFrame(id, subId, data, size, frameType, width, height);
        },
        [] {});
}

void CVelVideoSession::SetStreamListener(IVelVideoSessionStreamEvent* listener) {
    if (m_pBox) m_pBox->SetStreamListener(listener);
}

// Turning the preference on with an empty size is ignored and the earlier preference stays: (true,
// 0, 720) changes nothing, while (false, 0, 0) switches it off. Captures receive the values in
// StartLocalVideo, so a change counts from the next start.
void CVelVideoSession::SetPreferredCaptureSize(bool enabled, int width, int height) {
    if (enabled && (width <= 0 || height <= 0)) return;
    m_bPreferredSize = enabled;
    m_nPreferredWidth = width;
    m_nPreferredHeight = height;
}

void CVelVideoSession::SetRendererType(int type) {
    if (m_pBox) m_pBox->SetRendererType(type);
}

bool CVelVideoSession::ClearCaption(int16_t id, int16_t subId) {
    return m_pBox && m_pBox->ClearCaption(id, subId);
}

bool CVelVideoSession::SetCaption(int16_t id, int16_t subId, const char* text, bool large,
                                  const uint8_t* textColour, const uint8_t* backgroundColour,
                                  int background) {
    return m_pBox &&
           m_pBox->SetCaption(id, subId, text, large, textColour, backgroundColour, background);
}

// Nothing is stored here: before Init has made the device manager, the call has no effect.
void CVelVideoSession::SetPreferredFormat(bool enabled, int format) {
    if (m_pDeviceManager) m_pDeviceManager->SetPreferredFormat(enabled, format);
}

void CVelVideoSession::SetStretchVideo(bool stretch) {
    if (m_pBox) m_pBox->SetStretch(stretch);
}

// Asks the event sink whether this stream may be sent. No sink, the placeholder id or an exception
// all mean no.
bool CVelVideoSession::IsSendEnabled(int16_t id, int16_t subId) {
    return GuardedCall(
        "IsSendEnabled",
        [&] {
            std::lock_guard<std::mutex> hold(m_eventLock);
            if (m_pEventSink == nullptr || SameKey(id, -1)) return false;
            return m_pEventSink->IsSendEnabled(id, subId);
        },
        [] { return false; });
}

bool CVelVideoSession::IsPreviewBlank() {
    return GuardedCall(
        "IsPreviewBlank",
        [&] {
            std::lock_guard<std::mutex> hold(m_eventLock);
            // Without a sink the preview counts as not blank, and an exception gives the same
            // answer.
            return m_pEventSink != nullptr && m_pEventSink->IsPreviewBlank();
        },
        [] { return false; });
}

// Unlike PostEncodedFrame, this passes frames on under id -1 too. The sink runs with m_frameLock
// held, so SetFrameSink waits until the frame has been handled.
void CVelVideoSession::HandLocalFrame(int16_t id, int16_t subId, const uint8_t* data, int size) {
    GuardedCall(
        "HandLocalFrame",
        [&] {
            std::lock_guard<std::mutex> hold(m_frameLock);
            if (m_pFrameSink != nullptr) m_pFrameSink->OnLocalFrame(id, subId, data, size);
        },
        [] {});
}

// The answer can be out of date as soon as the lock is released, which is why HandLocalFrame tests
// the sink again.
bool CVelVideoSession::HasFrameSink() {
    std::lock_guard<std::mutex> hold(m_frameLock);
    return m_pFrameSink != nullptr;
}

// Gives null when memory runs out. The caller owns the session, must call Init before using it,
// and returns it through DestroyVideoSession.
IVelVideoSession* CreateVideoSession() { return new (std::nothrow) CVelVideoSession(); }

void DestroyVideoSession(IVelVideoSession* session) {
    if (session == nullptr) return;
    // Only a session of this class is deleted; another implementation behind the interface is left
    // as it is.
    if (auto* own = dynamic_cast<CVelVideoSession*>(session)) delete own;
}
