#include "media/video_session/video_session_local.h"

#include <cstring>
#include <new>

#include "media/capture/capture_manager_v4l2.h"
#include "media/capture/device_manager.h"
#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"
#include "media/video_codec/video_encoder.h"
#include "media/video_session/guarded_call.h"
#include "media/video_session/vel_video_session.h"
#include "media/video_session/video_session_box.h"

namespace {

std::mutex g_hooksLock;
LocalEncoderFactory g_encoderFactory;  // g_hooksLock
CaptureClock g_captureClock;           // g_hooksLock

CVideoEncoder* NewEncoder(int codecId) {
    LocalEncoderFactory factory;
    {
        std::lock_guard<std::mutex> hold(g_hooksLock);
        factory = g_encoderFactory;
    }
    return factory ? factory(codecId) : CreateVideoEncoder(codecId);
}

bool SameText(const char* a, const char* b, size_t size) { return strncmp(a, b, size) == 0; }

// One of a running capture's device dialogs, shown for `device`: false
// without the device manager, the device or the capture.
template <typename Show>
bool ShowDevicePage(IVelVideoSessionDeviceManager* devices, IVelVideoSessionCaptureManager* capture,
                    const VideoDeviceInfo* device, const char* what, Show&& show) {
    return GuardedCall(
        what,
        [&] {
            VideoDeviceRecord* record = nullptr;
            if (devices == nullptr || !devices->FindDevice(device, record) || capture == nullptr)
                return false;
            return show(record);
        },
        [] { return false; });
}

}  // namespace

void SetLocalEncoderFactory(LocalEncoderFactory factory) {
    std::lock_guard<std::mutex> hold(g_hooksLock);
    g_encoderFactory = std::move(factory);
}

void SetLocalCaptureClock(CaptureClock clock) {
    std::lock_guard<std::mutex> hold(g_hooksLock);
    g_captureClock = std::move(clock);
}

void CVelVideoSessionLocalManager::CaptureManagerFree::operator()(
    IVelVideoSessionCaptureManager* manager) const {
    DestroyCaptureManager(manager);
}

void CVelVideoSessionLocalManager::EncoderFree::operator()(CVideoEncoder* encoder) const {
    DestroyVideoEncoder(encoder);
}

CVelVideoSessionLocalManager::CVelVideoSessionLocalManager() = default;

CVelVideoSessionLocalManager::~CVelVideoSessionLocalManager() {
    GuardedCall(
        "closing a local capture", [&] { Stop(); }, [] {});
}

void CVelVideoSessionLocalManager::SetSession(CVelVideoSession* session,
                                              IVelVideoSessionDeviceManager* deviceManager,
                                              CVelVideoSessionBox* box) {
    m_pSession = session;
    m_pDeviceManager = deviceManager;
    m_pBox = box;
}

void CVelVideoSessionLocalManager::SetPreferredSize(bool enabled, int width, int height) {
    m_bPreferredSize = enabled;
    m_nPreferredWidth = width;
    m_nPreferredHeight = height;
}

void CVelVideoSessionLocalManager::SetFixedSize(bool fixed, int width, int height) {
    m_bFixedSize = fixed;
    m_nFixedWidth = width;
    m_nFixedHeight = height;
}

int16_t CVelVideoSessionLocalManager::GetId() {
    std::lock_guard<std::mutex> hold(m_idLock);
    return m_nId;
}

int16_t CVelVideoSessionLocalManager::GetSubId() {
    std::lock_guard<std::mutex> hold(m_idLock);
    return m_nSubId;
}

void CVelVideoSessionLocalManager::SetId(int16_t id) {
    std::lock_guard<std::mutex> hold(m_idLock);
    m_nId = id;
}

int CVelVideoSessionLocalManager::EncoderInputFormat() const {
    return m_bScaleDown || m_bNeedsCrop ? int(kPictureI420) : m_nCaptureFormat;
}

void CVelVideoSessionLocalManager::ChooseCaptureSize(const VideoDeviceInfo* device) {
    if (m_bFixedSize) {
        m_nPreferredWidth = m_nFixedWidth;
        m_nPreferredHeight = m_nFixedHeight;
        m_bScaleDown = m_bPreferredSize && m_nFixedWidth > m_nWidth && m_nFixedHeight > m_nHeight;
        return;
    }
    m_bScaleDown = false;
    if (!m_bPreferredSize || m_pDeviceManager == nullptr || device == nullptr) return;
    std::vector<VideoSize> sizes;
    VideoDeviceInfo copy = *device;
    if (!m_pDeviceManager->GetCaptureSizes(&copy, sizes, m_bCropSizes)) return;
    for (const VideoSize& size : sizes) {
        if (size.width == m_nPreferredWidth && size.height == m_nPreferredHeight) {
            m_bScaleDown = m_nPreferredWidth > m_nWidth && m_nPreferredHeight > m_nHeight;
            return;
        }
    }
}

CVelVideoSessionLocalManager::EncoderPtr CVelVideoSessionLocalManager::MakeEncoder(
    int codecId, bool hardware, int hardwareWidth, int hardwareHeight, int openOption) {
    EncoderPtr encoder(NewEncoder(codecId));
    if (!encoder) return nullptr;
    encoder->SetHardware(hardware, hardwareWidth, hardwareHeight);
    if (!encoder->Open(m_nWidth, m_nHeight, m_nBitrate, EncoderInputFormat(), m_nFrameRate,
                       m_nKeyInterval, 2, true, openOption, 0))
        return nullptr;
    return encoder;
}

bool CVelVideoSessionLocalManager::MakeEncodeBuffer() {
    const int64_t size = GetPictureSize(EncoderInputFormat(), m_nWidth, m_nHeight);
    std::vector<uint8_t>().swap(m_encodeBuffer);
    if (size <= 0 || size > (int64_t{1} << 30)) {
        V7_LOG_ERROR("video-session", "no encode buffer for a picture of %lld bytes",
                     static_cast<long long>(size));
        return false;
    }
    try {
        m_encodeBuffer.assign(size_t(size), 0);
    } catch (const std::bad_alloc&) {
        V7_LOG_ERROR("video-session", "no memory for an encode buffer of %lld bytes",
                     static_cast<long long>(size));
        return false;
    }
    return true;
}

bool CVelVideoSessionLocalManager::Start(const VideoDeviceInfo* device, int16_t id, int16_t subId,
                                         int width, int height, int codecId, int bitrateKbps,
                                         int frameRate, wxWindow* preview, int keyIntervalSeconds,
                                         bool cropSizes, bool noEncoder, int openOption,
                                         bool hardware, int hardwareWidth, int hardwareHeight) {
    return GuardedCall(
        "local capture Start",
        [&] {
            if (m_pSession == nullptr || m_pDeviceManager == nullptr || device == nullptr)
                return false;
            {
                std::lock_guard<std::mutex> hold(m_idLock);
                m_nId = id;
                m_nSubId = subId;
            }
            m_nBitrate = bitrateKbps;
            m_nKeyInterval = keyIntervalSeconds;
            m_nFrameRate = frameRate;
            m_bNoEncoder = noEncoder;
            m_bCropSizes = cropSizes;
            m_nOpenOption = openOption;
            if (!m_pDeviceManager->FindDevice(device, m_pDevice)) return false;
            if (width < 1 || height < 1) {
                width = 320;
                height = 240;
            }
            m_nWidth = width;
            m_nHeight = height;
            ChooseCaptureSize(device);
            bool needsCrop = false;
            VideoSize native;
            const int openWidth = m_bScaleDown ? m_nPreferredWidth : width;
            const int openHeight = m_bScaleDown ? m_nPreferredHeight : height;
            m_nCaptureFormat = m_pDeviceManager->ChooseCaptureFormat(device, openWidth, openHeight,
                                                                     needsCrop, native);
            if (m_nCaptureFormat == 0) return false;
            if (needsCrop && !m_bCropSizes && !m_bScaleDown) return false;
            m_bNeedsCrop = needsCrop;
            m_nNativeWidth = native.width;
            m_nNativeHeight = native.height;
            if (!m_bNoEncoder) {
                m_nCodecId = codecId;
                m_pEncoder =
                    MakeEncoder(codecId, hardware, hardwareWidth, hardwareHeight, openOption);
                if (!m_pEncoder) return false;
                if (!MakeEncodeBuffer()) {
                    m_pEncoder.reset();
                    return false;
                }
            }
            m_pCaptureManager.reset(new (std::nothrow) CVelVideoSessionCaptureManager_V4l2());
            if (!m_pCaptureManager) {
                m_pEncoder.reset();
                std::vector<uint8_t>().swap(m_encodeBuffer);
                return false;
            }
            {
                std::lock_guard<std::mutex> hold(g_hooksLock);
                if (g_captureClock.nowUs) m_pCaptureManager->SetClock(g_captureClock);
            }
            m_pCaptureManager->SetOwner(this);
            m_pCaptureManager->SetDeviceManager(m_pDeviceManager);
            m_pCaptureManager->SetFrameRate(frameRate);
            m_pCaptureManager->CropMode = needsCrop || m_bScaleDown;
            m_pCaptureManager->NativeWidth = m_nNativeWidth;
            m_pCaptureManager->NativeHeight = m_nNativeHeight;
            if (!m_pCaptureManager->Start(m_pDevice, m_nCaptureFormat, width, height, preview)) {
                FreeCaptureManager();
                m_pEncoder.reset();
                std::vector<uint8_t>().swap(m_encodeBuffer);
                return false;
            }
            m_nState = kRunning;
            return true;
        },
        [] { return false; });
}

void CVelVideoSessionLocalManager::FreeCaptureManager() {
    // The pointer stays set until the manager is gone: its pacing thread reads
    // it for every frame until the deletion has joined it.
    if (!m_pCaptureManager) return;
    CaptureManagerFree()(m_pCaptureManager.get());
    (void)m_pCaptureManager.release();  // the pointer it gives is the one freed just above
}

void CVelVideoSessionLocalManager::Stop() {
    // Deleting the capture manager joins its pacing thread, which takes
    // FrameLock for each frame: it is not held here.
    FreeCaptureManager();
    m_pEncoder.reset();
    std::vector<uint8_t>().swap(m_encodeBuffer);
    {
        std::lock_guard<std::mutex> hold(m_idLock);
        m_nId = -1;
        m_nSubId = -1;
    }
    m_pSession = nullptr;
    m_pDeviceManager = nullptr;
    m_nState = kIdle;
    m_nCaptureFormat = 0;
    m_nWidth = -1;
    m_nHeight = -1;
    m_nCodecId = 0;
    m_nBitrate = 0;
    m_nFrameRate = 0;
    m_nRawFormat = 6;
    m_pRawConvertor.reset();
    std::vector<uint8_t>().swap(m_rawBuffer);
    m_nRawSize = 0;
}

bool CVelVideoSessionLocalManager::Pause() {
    return GuardedCall(
        "local capture Pause",
        [&] {
            if (m_nState != kRunning || !m_pCaptureManager || !m_pCaptureManager->Pause())
                return false;
            m_nState = kPaused;
            return true;
        },
        [] { return false; });
}

bool CVelVideoSessionLocalManager::Resume() {
    return GuardedCall(
        "local capture Resume",
        [&] {
            if (m_nState != kPaused || !m_pCaptureManager || !m_pCaptureManager->Resume())
                return false;
            m_nState = kRunning;
            return true;
        },
        [] { return false; });
}

bool CVelVideoSessionLocalManager::Reconfigure(const VideoDeviceInfo* device, int width, int height,
                                               int codecId, int bitrateKbps, int frameRate,
                                               int keyIntervalSeconds, bool hardware,
                                               int hardwareWidth, int hardwareHeight,
                                               int openOption) {
    return GuardedCall(
        "local capture Reconfigure",
        [&] {
            std::lock_guard<std::mutex> hold(m_frameLock);
            if ((m_nState != kRunning && m_nState != kPaused) || device == nullptr ||
                !m_pCaptureManager || m_pDeviceManager == nullptr)
                return false;
            // What a failure rolls back to.
            VideoDeviceRecord* const oldDevice = m_pDevice;
            const int oldWidth = m_nWidth;
            const int oldHeight = m_nHeight;
            const int oldFormat = m_nCaptureFormat;
            const int oldCodec = m_nCodecId;
            const int oldBitrate = m_nBitrate;
            const int oldFrameRate = m_nFrameRate;
            const int oldKeyInterval = m_nKeyInterval;
            const bool oldScaleDown = m_bScaleDown;
            const bool oldNeedsCrop = m_bNeedsCrop;
            const int oldNativeWidth = m_nNativeWidth;
            const int oldNativeHeight = m_nNativeHeight;

            bool newEncoder = false;
            bool restart = false;
            bool nativeChanged = false;
            bool ratesChanged = false;
            if (m_pDevice == nullptr ||
                !SameText(device->szDevicePath, m_pDevice->szDevicePath,
                          sizeof(device->szDevicePath)) ||
                !SameText(device->szFriendlyName, m_pDevice->szFriendlyName,
                          sizeof(device->szFriendlyName))) {
                VideoDeviceRecord* record = nullptr;
                if (m_pDeviceManager->IsDeviceProbed(device) != 1 ||
                    !m_pDeviceManager->FindDevice(device, record))
                    return false;
                bool needsCrop = false;
                VideoSize native;
                const int format =
                    m_pDeviceManager->ChooseCaptureFormat(device, width, height, needsCrop, native);
                if (format == 0 || (needsCrop && !m_bCropSizes)) return false;
                m_pDevice = record;
                if (format != m_nCaptureFormat) {
                    m_nCaptureFormat = format;
                    newEncoder = true;
                }
                restart = true;
            }
            if (width != m_nWidth || height != m_nHeight) {
                m_nWidth = width;
                m_nHeight = height;
                ChooseCaptureSize(device);
                bool needsCrop = false;
                VideoSize native;
                const int openWidth = m_bScaleDown ? m_nPreferredWidth : width;
                const int openHeight = m_bScaleDown ? m_nPreferredHeight : height;
                const int format = m_pDeviceManager->ChooseCaptureFormat(
                    device, openWidth, openHeight, needsCrop, native);
                if (format == 0) {
                    m_pDevice = oldDevice;
                    m_nCaptureFormat = oldFormat;
                    m_nWidth = oldWidth;
                    m_nHeight = oldHeight;
                    m_bScaleDown = oldScaleDown;
                    return false;
                }
                m_nCaptureFormat = format;
                m_bNeedsCrop = needsCrop;
                nativeChanged = native.width != m_nNativeWidth || native.height != m_nNativeHeight;
                m_nNativeWidth = native.width;
                m_nNativeHeight = native.height;
                m_pCaptureManager->CropMode = needsCrop || m_bScaleDown;
                m_pCaptureManager->NativeWidth = m_nNativeWidth;
                m_pCaptureManager->NativeHeight = m_nNativeHeight;
                // Without the buffer (its failure logged there) no frame is encoded.
                if (!m_bNoEncoder) (void)MakeEncodeBuffer();
                newEncoder = true;
                restart = true;
            }
            if (codecId != m_nCodecId) {
                m_nCodecId = codecId;
                newEncoder = true;
            }
            if (bitrateKbps != m_nBitrate || frameRate != m_nFrameRate ||
                keyIntervalSeconds != m_nKeyInterval) {
                m_nBitrate = bitrateKbps;
                m_nFrameRate = frameRate;
                m_nKeyInterval = keyIntervalSeconds;
                ratesChanged = true;
            }

            // Puts the old settings back and the capture with them.
            auto rollBack = [&](bool restarted) {
                m_pDevice = oldDevice;
                m_nWidth = oldWidth;
                m_nHeight = oldHeight;
                m_nCaptureFormat = oldFormat;
                m_nCodecId = oldCodec;
                m_nBitrate = oldBitrate;
                m_nFrameRate = oldFrameRate;
                m_nKeyInterval = oldKeyInterval;
                m_bScaleDown = oldScaleDown;
                m_bNeedsCrop = oldNeedsCrop;
                const bool nativeBack =
                    m_nNativeWidth != oldNativeWidth || m_nNativeHeight != oldNativeHeight;
                m_nNativeWidth = oldNativeWidth;
                m_nNativeHeight = oldNativeHeight;
                m_pCaptureManager->CropMode = oldNeedsCrop || oldScaleDown;
                m_pCaptureManager->NativeWidth = oldNativeWidth;
                m_pCaptureManager->NativeHeight = oldNativeHeight;
                if (!m_bNoEncoder)
                    (void)MakeEncodeBuffer();  // as above: no buffer, no encoding, logged
                // The old encoder takes pictures of the old size and format only:
                // the capture goes back to them, or stops.
                if (restarted && !m_pCaptureManager->Restart(m_pDevice, m_nCaptureFormat, m_nWidth,
                                                             m_nHeight, nativeBack)) {
                    m_pCaptureManager->Stop();
                    m_nState = kIdle;
                }
            };

            if (restart) {
                if (!m_pCaptureManager->Restart(m_pDevice, m_nCaptureFormat, m_nWidth, m_nHeight,
                                                nativeChanged)) {
                    rollBack(false);
                    m_nState = kRunning;
                    return false;
                }
            }
            if (newEncoder && !m_bNoEncoder) {
                EncoderPtr encoder =
                    MakeEncoder(m_nCodecId, hardware, hardwareWidth, hardwareHeight, openOption);
                if (!encoder) {
                    rollBack(restart);
                    return false;
                }
                m_pCaptureManager->SetFrameRate(m_nFrameRate);
                m_pEncoder = std::move(encoder);
                m_nOpenOption = openOption;
                return true;
            }
            if (ratesChanged) {
                m_pCaptureManager->SetFrameRate(m_nFrameRate);
                // An encoder without a reset (XviD) keeps its rates; x264 logs why it could not
                // reopen.
                if (m_pEncoder) (void)m_pEncoder->Reset(m_nBitrate, m_nFrameRate, m_nKeyInterval);
            }
            return true;
        },
        [] { return false; });
}

bool CVelVideoSessionLocalManager::ShowCaptureFilterPage(const VideoDeviceInfo* device,
                                                         wxWindow* window) {
    return ShowDevicePage(m_pDeviceManager, m_pCaptureManager.get(), device,
                          "ShowCaptureFilterPage", [&](VideoDeviceRecord* record) {
                              return m_pCaptureManager->ShowCaptureFilterPage(record, window);
                          });
}

bool CVelVideoSessionLocalManager::ShowCrossbarPage(const VideoDeviceInfo* device,
                                                    wxWindow* window) {
    return ShowDevicePage(m_pDeviceManager, m_pCaptureManager.get(), device, "ShowCrossbarPage",
                          [&](VideoDeviceRecord* record) {
                              return m_pCaptureManager->ShowCrossbarPage(record, window);
                          });
}

bool CVelVideoSessionLocalManager::IsHardwareEncoding() {
    std::lock_guard<std::mutex> hold(m_frameLock);
    return m_pEncoder && m_pEncoder->IsHardwareActive();
}

bool CVelVideoSessionLocalManager::OnCaptureFormat(int format, int width, int height) {
    return GuardedCall(
        "OnCaptureFormat",
        [&] {
            m_nRawSize = GetPictureSize(m_nRawFormat, width, height);
            std::vector<uint8_t>().swap(m_rawBuffer);
            try {
                m_rawBuffer.assign(size_t(m_nRawSize), 0);
            } catch (const std::bad_alloc&) {
                // The capture goes on without raw frames for the frame sink.
                V7_LOG_ERROR("video-session", "no memory for a raw frame buffer of %lld bytes",
                             static_cast<long long>(m_nRawSize));
                m_rawBuffer.clear();
            }
            m_pRawConvertor.reset();
            if (format != m_nRawFormat) {
                auto convertor = std::make_unique<CFormatConvertor>();
                if (convertor->Open(width, height, format, width, height, m_nRawFormat, false))
                    m_pRawConvertor = std::move(convertor);
            }
            if (m_pBox == nullptr) return false;
            return m_pBox->AddLocalStream(GetId(), GetSubId(), format, width, height);
        },
        [] { return false; });
}

void CVelVideoSessionLocalManager::OnCaptureStopped() {
    GuardedCall(
        "OnCaptureStopped",
        [&] {
            if (m_pBox != nullptr) m_pBox->RemoveLocalStream(GetId(), GetSubId());
        },
        [] {});
}

void CVelVideoSessionLocalManager::HandRawFrame(int16_t id, int16_t subId, const uint8_t* frame,
                                                int size) {
    // Without a frame sink nobody takes the raw frame: it is not converted.
    if (!m_pSession->HasFrameSink()) return;
    if (m_pRawConvertor && !m_rawBuffer.empty()) {
        if (m_pRawConvertor->Convert(frame, size, m_rawBuffer.data()))
            m_pSession->HandLocalFrame(id, subId, m_rawBuffer.data(), int(m_nRawSize));
        return;
    }
    m_pSession->HandLocalFrame(id, subId, frame, size);
}

void CVelVideoSessionLocalManager::OnCaptureFrame(const uint8_t* frame, int size) {
    GuardedCall(
        "OnCaptureFrame",
        [&] {
            if (frame == nullptr || size <= 0 || m_pSession == nullptr) return;
            const int16_t id = GetId();
            const int16_t subId = GetSubId();
            if (m_pBox != nullptr)
                m_pBox->DeliverLocalFrame(id, subId, frame,
                                          m_pSession->IsPreviewBlank() ? 0 : size);
            if (m_pCaptureManager) m_pCaptureManager->RenderPreview(frame, size);
            HandRawFrame(id, subId, frame, size);
            if (!m_pEncoder || m_encodeBuffer.empty()) return;
            const bool send = m_pSession->IsSendEnabled(id, subId);
            if (!m_bLastSendState && send) m_pEncoder->ResetSame();
            m_bLastSendState = send;
            if (!send && subId == 0) return;
            // The encoder reads a whole picture of its input size: a picture of
            // another size (a capture left at an old size) is not handed to it.
            const int64_t expected = GetPictureSize(EncoderInputFormat(), m_nWidth, m_nHeight);
            const bool fits =
                EncoderInputFormat() == kPictureMJPG ? size <= expected : size == expected;
            if (!fits) return;
            int frameType = 3;
            const int written = m_pEncoder->Encode(frame, size, m_encodeBuffer.data(),
                                                   int(m_encodeBuffer.size()), frameType);
            if (written > 0)
                m_pSession->PostEncodedFrame(id, subId, m_encodeBuffer.data(), written, frameType,
                                             m_nWidth, m_nHeight);
        },
        [] {});
}
