/*
 * Captures from a V4L2 device through memory-mapped buffers. A streaming thread dequeues filled
 * buffers, and TakePicture copies the usable ones without row padding into m_grabber; the pacing
 * thread runs GrabFrame, which copies the latest picture on to m_source or m_frame and calls the
 * owner. The two threads meet at m_grabberLock, so their rates are independent, and m_stateLock
 * keeps grabs apart from starts, stops and size changes. Start makes the crop, the frame buffer,
 * the preview and the device stream in that order; FailStart and StopCapture close the device
 * through CloseDevice.
 */
#include "media/capture/capture_manager_v4l2.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "media/capture/capture_dialogs.h"
#include "media/capture/device_manager.h"
#include "media/picture/picture_format.h"
#include "media/render/video_render_factory.h"
#include "platform/core/log.h"

using v7::platform::IV4l2Device;

namespace {

bool SameRecordText(const char* a, const char* b) { return std::strncmp(a, b, 512) == 0; }

// Bytes of one packed row of a raw format, and of the whole packed picture.
int64_t PackedSize(int format, int width, int height) {
    return GetPictureSize(format, width, height);
}

}  // namespace

CVelVideoSessionCaptureManager_V4l2::CVelVideoSessionCaptureManager_V4l2()
    : m_dialogs(std::make_unique<v7::media::CaptureDialogs>()) {}

CVelVideoSessionCaptureManager_V4l2::~CVelVideoSessionCaptureManager_V4l2() {
    // Pacing has to end first, while this class's GrabFrame can still be called, and without
    // m_stateLock held, which the thread may need to finish its grab.
    StopPacing();
    Stop();
    m_dialogs.reset();
}

std::shared_ptr<IV4l2Device> CVelVideoSessionCaptureManager_V4l2::Device() const {
    std::lock_guard<std::mutex> hold(m_deviceLock);
    // The caller gets its own reference, so the device object outlives a CloseDevice on another
    // thread for as long as it is in use.
    return m_device;
}

int64_t CVelVideoSessionCaptureManager_V4l2::GrabbedSequence() const {
    std::lock_guard<std::mutex> hold(m_grabberLock);
    return m_nGrabbed != 0 ? m_nGrabbedSequence : -1;
}

bool CVelVideoSessionCaptureManager_V4l2::Start(const VideoDeviceRecord* device, int format,
                                                int width, int height, wxWindow* preview) {
    // Bad arguments are turned down before a running capture is touched, so it goes on as it was.
    if (device == nullptr || format == 0 || width == 0 || height == 0 || m_pOwner == nullptr)
        return false;
    if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return false;
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    if (m_bGraphRunning) StopCapture(true);
    // The record is kept by pointer, and Restart reads its path and name again, so it must outlive
    // the capture.
    m_pDevice = device;
    m_nFormat = format;
    m_nWidth = width;
    m_nHeight = height;
    if (!SetUpCrop()) {
        ReleaseCrop();
        return false;
    }
    if (!MakeFrameBuffer()) {
        FailStart();
        return false;
    }
    // A renderer kept from before (a restart) shows the new pictures in its window.
    if (IVideoRenderBase* kept = m_pPreview.load();
        kept != nullptr && m_pPreviewWindow != preview) {
        m_pPreview = nullptr;
        kept->SetHostWindow(nullptr);
        DestroyVideoRender(kept);
    }
    m_pPreviewWindow = preview;
    if (preview != nullptr) {
        IVideoRenderBase* renderer = m_pPreview.load();
        if (renderer == nullptr) {
            renderer = CreateVideoRender(6);
            if (renderer == nullptr) {
                FailStart();
                return false;
            }
            m_pPreview = renderer;
            renderer->SetKeepAspect(true);
            renderer->SetDisplayErrorSink(this);
        }
        if (!renderer->SetFormat(DeliveredFormat(), width, height)) {
            FailStart();
            return false;
        }
    }
    // Each step needs the one before: the interval fallback uses the pixel format and size that
    // SetCaptureFormat stored, and V4L2 wants the format settled before buffers are requested.
    if (!OpenDevice() || !SetCaptureFormat() || !SetFrameInterval() || !StartStreaming()) {
        FailStart();
        return false;
    }
    if (IVideoRenderBase* renderer = m_pPreview.load()) {
        renderer->SetHostWindow(preview);
        renderer->ShowVideo(true);
    }
    // The new thread may grab before m_bGraphRunning is set, but its grab waits for m_stateLock,
    // held here until Start returns.
    StartPacing();
    m_bPaused = false;
    m_bGraphRunning = true;
    return true;
}

bool CVelVideoSessionCaptureManager_V4l2::OpenDevice() {
    std::unique_ptr<IV4l2Device> device =
        v7::media::OpenCaptureDevice(m_pDevice->szDevicePath, m_pDevice->szFriendlyName);
    if (!device) return false;
    std::lock_guard<std::mutex> hold(m_deviceLock);
    m_device = std::move(device);
    return true;
}

bool CVelVideoSessionCaptureManager_V4l2::SetCaptureFormat() {
    const int nativeWidth = CropMode ? NativeWidth : m_nWidth;
    const int nativeHeight = CropMode ? NativeHeight : m_nHeight;
    // The first pixel format of the id that the device lists.
    std::vector<uint32_t> offered;
    // The enumeration normally ends when the driver refuses an index; the bound stops one that
    // never refuses.
    for (uint32_t index = 0; index < 256; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (m_device->Ioctl(VIDIOC_ENUM_FMT, &description) != 0) break;
        offered.push_back(description.pixelformat);
    }
    uint32_t fourcc = 0;
    for (uint32_t candidate : FourccsOfFormat(m_nFormat))
        if (std::find(offered.begin(), offered.end(), candidate) != offered.end()) {
            fourcc = candidate;
            break;
        }
    if (fourcc == 0) return false;
    v4l2_format asked{};
    asked.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    asked.fmt.pix.width = static_cast<uint32_t>(nativeWidth);
    asked.fmt.pix.height = static_cast<uint32_t>(nativeHeight);
    asked.fmt.pix.pixelformat = fourcc;
    asked.fmt.pix.field = V4L2_FIELD_NONE;
    if (m_device->Ioctl(VIDIOC_S_FMT, &asked) != 0) return false;
    // A driver answers with the nearest it has: anything but the asked format fails.
    const v4l2_pix_format& got = asked.fmt.pix;
    if (got.pixelformat != fourcc || static_cast<int>(got.width) != nativeWidth ||
        static_cast<int>(got.height) != nativeHeight)
        return false;
    // Whole frames only: interleaved fields are one picture, fields one at a time are not.
    const bool wholeFrames = got.field == V4L2_FIELD_NONE || got.field == V4L2_FIELD_ANY ||
                             got.field == V4L2_FIELD_INTERLACED ||
                             got.field == V4L2_FIELD_INTERLACED_TB ||
                             got.field == V4L2_FIELD_INTERLACED_BT;
    if (!wholeFrames) return false;
    // For planar formats the V4L2 stride describes the luma plane alone: a 640 pixel wide I420 row
    // is 640 bytes, not the 960 that 12 bits a pixel would give. A JPEG has no rows, so its 0
    // passes the check below.
    const int64_t packedLine = m_nFormat == kPictureMJPG ? 0
                               : (m_nFormat == kPictureI420 || m_nFormat == kPictureYV12)
                                   ? nativeWidth
                                   : int64_t{nativeWidth} * BitsPerPixel(m_nFormat) / 8;
    m_nBytesPerLine = got.bytesperline != 0 ? got.bytesperline : static_cast<uint32_t>(packedLine);
    if (m_nBytesPerLine < packedLine) return false;
    m_nFourcc = fourcc;
    m_nNativeWidth = nativeWidth;
    m_nNativeHeight = nativeHeight;
    const int64_t packed = PackedSize(m_nFormat, nativeWidth, nativeHeight);
    // The larger of the two leaves room for a JPEG as long as the driver announces in sizeimage,
    // and for the packed raw picture TakePicture writes.
    const size_t capacity = static_cast<size_t>(std::max<int64_t>(packed, got.sizeimage));
    std::lock_guard<std::mutex> hold(m_grabberLock);
    m_grabber.assign(capacity, 0);
    m_nGrabbed = 0;
    m_nGrabbedSequence = -1;
    return true;
}

bool CVelVideoSessionCaptureManager_V4l2::SetFrameInterval() {
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parameters.parm.capture.timeperframe = {1, 30};
    int result = m_device->Ioctl(VIDIOC_S_PARM, &parameters);
    // Ioctl gives back the error number itself; ENOTTY is what the kernel answers for a request
    // the driver does not implement.
    if (result == ENOTTY) {
        // A device without frame-rate control runs at its own rate.
        m_nIntervalNumerator = 0;
        m_nIntervalDenominator = 0;
        return true;
    }
    if (result != 0) {
        // The device's own interval for this format and size: its first listed one.
        v4l2_frmivalenum interval{};
        interval.pixel_format = m_nFourcc;
        interval.width = static_cast<uint32_t>(m_nNativeWidth);
        interval.height = static_cast<uint32_t>(m_nNativeHeight);
        if (m_device->Ioctl(VIDIOC_ENUM_FRAMEINTERVALS, &interval) != 0) return false;
        // A stepwise range offers its shortest interval, which is its highest rate.
        const v4l2_fract own =
            interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? interval.discrete : interval.stepwise.min;
        parameters = {};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parameters.parm.capture.timeperframe = own;
        if (m_device->Ioctl(VIDIOC_S_PARM, &parameters) != 0) return false;
    }
    // The driver writes the interval it settled on into the structure, and it may differ from the
    // 1/30 s asked for.
    m_nIntervalNumerator = parameters.parm.capture.timeperframe.numerator;
    m_nIntervalDenominator = parameters.parm.capture.timeperframe.denominator;
    return true;
}

bool CVelVideoSessionCaptureManager_V4l2::StartStreaming() {
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver may grant another number than asked and writes it to count, which the loop goes
    // by.
    if (m_device->Ioctl(VIDIOC_REQBUFS, &request) != 0 || request.count == 0) return false;
    for (uint32_t index = 0; index < request.count && index < 32; ++index) {
        v4l2_buffer buffer{};
        buffer.index = index;
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (m_device->Ioctl(VIDIOC_QUERYBUF, &buffer) != 0 || buffer.length == 0) return false;
        Mapping mapping;
        mapping.length = buffer.length;
        mapping.address = m_device->Map(buffer.length, buffer.m.offset);
        if (mapping.address == nullptr) return false;
        // Recorded before it is queued, so that CloseDevice unmaps it if this or a later step
        // fails.
        m_mappings.push_back(mapping);
        if (m_device->Ioctl(VIDIOC_QBUF, &buffer) != 0) return false;
    }
    if (m_device->Ioctl(VIDIOC_STREAMON, nullptr) != 0) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (m_device->Ioctl(VIDIOC_STREAMON, &type) != 0) return false;
    }
    // An earlier CloseDevice leaves the flag set, and a new thread would then end at once. From
    // here until CloseDevice has joined the thread, m_mappings is not changed, which is why the
    // loop reads it without a lock.
    m_bStopStreaming = false;
    m_streaming = std::thread([this] { StreamLoop(); });
    return true;
}

void CVelVideoSessionCaptureManager_V4l2::StreamLoop() {
    std::shared_ptr<IV4l2Device> device = Device();
    while (!m_bStopStreaming && device) {
        const int ready = device->Poll(kPollMs);
        if (m_bStopStreaming) break;
        if (ready < 0) {
            // The device has gone or stopped: look again a little later.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (ready == 0) continue;
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        const int result = device->Ioctl(VIDIOC_DQBUF, &buffer);
        if (result == EAGAIN) continue;
        if (result != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (buffer.index < m_mappings.size()) {
            const Mapping& mapping = m_mappings[buffer.index];
            const bool fits =
                buffer.bytesused <= mapping.length && buffer.bytesused <= buffer.length;
            const bool damaged = (buffer.flags & V4L2_BUF_FLAG_ERROR) != 0;
            // A picture of a wrong length or marked damaged is dropped, as is one
            // the grabber does not take.
            if (fits && !damaged)
                TakePicture(static_cast<const uint8_t*>(mapping.address), buffer.bytesused,
                            buffer.sequence);
        }
        // Dropped pictures go back too, or the driver would run out of buffers to fill. The copy
        // must be done by now, as the driver may overwrite the buffer once it is queued.
        device->Ioctl(VIDIOC_QBUF, &buffer);
    }
}

bool CVelVideoSessionCaptureManager_V4l2::TakePicture(const uint8_t* data, uint32_t used,
                                                      uint32_t sequence) {
    std::lock_guard<std::mutex> hold(m_grabberLock);
    if (m_nFormat == kPictureMJPG) {
        if (used == 0 || used > m_grabber.size()) return false;
        std::memcpy(m_grabber.data(), data, used);
        m_nGrabbed = used;
        m_nGrabbedSequence = sequence;
        return true;
    }
    const int64_t packed = PackedSize(m_nFormat, m_nNativeWidth, m_nNativeHeight);
    const bool planar = m_nFormat == kPictureI420 || m_nFormat == kPictureYV12;
    // The last row of a packed picture may come without its padding. For 640x480 at 16 bits a
    // pixel and a stride of 1344 that takes 1344 * 479 + 1280 = 645056 bytes, where full rows
    // would take 645120.
    const int64_t needed = planar ? int64_t{m_nBytesPerLine} * m_nNativeHeight * 3 / 2
                                  : int64_t{m_nBytesPerLine} * (m_nNativeHeight - 1) +
                                        int64_t{m_nNativeWidth} * BitsPerPixel(m_nFormat) / 8;
    // Nothing has been written yet, so a refused picture leaves the previous one whole.
    if (used < needed || packed > static_cast<int64_t>(m_grabber.size())) return false;
    uint8_t* out = m_grabber.data();
    if (planar) {
        const size_t lumaLine = static_cast<size_t>(m_nNativeWidth);
        const size_t chromaLine = lumaLine / 2;
        const uint8_t* from = data;
        for (int row = 0; row < m_nNativeHeight; ++row, from += m_nBytesPerLine, out += lumaLine)
            std::memcpy(out, from, lumaLine);
        // The luma loop has moved the read pointer to the first chroma row. Both chroma planes
        // have half the luma stride and half its rows: at 640x480 with a stride of 704, rows of
        // 320 bytes lie 352 apart, 240 to a plane.
        const size_t chromaStride = m_nBytesPerLine / 2;
        for (int plane = 0; plane < 2; ++plane)
            for (int row = 0; row < m_nNativeHeight / 2;
                 ++row, from += chromaStride, out += chromaLine)
                std::memcpy(out, from, chromaLine);
    } else {
        const size_t line =
            static_cast<size_t>(int64_t{m_nNativeWidth} * BitsPerPixel(m_nFormat) / 8);
        const bool bottomUp = IsBottomUp(m_nFormat);
        for (int row = 0; row < m_nNativeHeight; ++row) {
            const int source = bottomUp ? m_nNativeHeight - 1 - row : row;
            std::memcpy(out + line * static_cast<size_t>(row),
                        data + int64_t{m_nBytesPerLine} * source, line);
        }
    }
    m_nGrabbed = static_cast<size_t>(packed);
    m_nGrabbedSequence = sequence;
    return true;
}

int CVelVideoSessionCaptureManager_V4l2::GrabFrame() {
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    if (!m_bGraphRunning || m_bPaused) return 0;
    try {
        int delivered = 0;
        {
            std::lock_guard<std::mutex> grabber(m_grabberLock);
            // m_nGrabbed stays set after a delivery, so a camera slower than the pacing has its
            // latest picture delivered again, and a faster one has pictures skipped.
            if (m_nGrabbed == 0) return 0;
            std::vector<uint8_t>& receiving = CropMode ? m_source : m_frame;
            const size_t room =
                CropMode ? static_cast<size_t>(m_nSourceSize) : static_cast<size_t>(m_nFrameSize);
            if (room < m_nGrabbed || receiving.size() < m_nGrabbed) {
                delivered = -1;
            } else if (CropMode) {
                if (m_source.empty() || m_frame.empty()) return 0;
                // Copied under the grabber lock, with the conversion and the owner's callback left
                // until it is released, so the streaming thread waits for no more than a copy.
                std::memcpy(m_source.data(), m_grabber.data(), m_nGrabbed);
                m_nSourceUsed = static_cast<int>(m_nGrabbed);
                delivered = m_nFrameSize;
            } else {
                if (m_frame.empty()) return 0;
                std::memcpy(m_frame.data(), m_grabber.data(), m_nGrabbed);
                // The owner is told a JPEG's real length, since the buffer behind it may hold
                // bytes of an earlier, longer picture.
                delivered = m_nFormat == kPictureMJPG ? static_cast<int>(m_nGrabbed) : m_nFrameSize;
            }
        }
        if (delivered == -1) {
            if (!m_frame.empty() && m_pOwner != nullptr)
                m_pOwner->OnCaptureFrame(m_frame.data(), m_nFrameSize);
            return -1;
        }
        // A failed conversion leaves the previous cropped picture.
        if (CropMode) CropFrame();
        if (m_pOwner != nullptr) m_pOwner->OnCaptureFrame(m_frame.data(), delivered);
        return delivered;
    } catch (const std::exception& e) {
        // The pacing thread's grab: this frame is lost, the next is grabbed.
        V7_LOG_ERROR("capture", "a frame grab failed: %s", e.what());
        return 0;
    }
}

void CVelVideoSessionCaptureManager_V4l2::CloseDevice() {
    // The thread must be joined before the buffers are unmapped, because it copies out of them,
    // and before m_grabberLock is taken below, because it may be waiting for that lock.
    m_bStopStreaming = true;
    if (m_streaming.joinable()) m_streaming.join();
    std::shared_ptr<IV4l2Device> device = Device();
    if (device) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Results are ignored so that the release goes on when the device has gone. REQBUFS with a
        // count of 0 then frees the driver's buffers, and comes after the unmapping because mapped
        // buffers can make a driver refuse it.
        device->Ioctl(VIDIOC_STREAMOFF, &type);
        for (const Mapping& mapping : m_mappings) device->Unmap(mapping.address, mapping.length);
        v4l2_requestbuffers release{};
        release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        release.memory = V4L2_MEMORY_MMAP;
        device->Ioctl(VIDIOC_REQBUFS, &release);
    }
    m_mappings.clear();
    {
        std::lock_guard<std::mutex> hold(m_deviceLock);
        m_device.reset();
    }
    std::lock_guard<std::mutex> hold(m_grabberLock);
    std::vector<uint8_t>().swap(m_grabber);
    m_nGrabbed = 0;
    m_nGrabbedSequence = -1;
}

void CVelVideoSessionCaptureManager_V4l2::FailStart() {
    // Streaming may have begun before a later step failed.
    const bool streamed = m_streaming.joinable() || !m_mappings.empty();
    // m_bGraphRunning is not yet set when a start fails, so StopCapture would pass over the
    // device; it is closed here. The preview renderer is left for the next Start or for Stop.
    if (streamed || Device()) CloseDevice();
    ReleaseCrop();
    FreeFrameBuffer();
    m_nFrameSize = 0;
}

void CVelVideoSessionCaptureManager_V4l2::Stop() { StopCapture(false); }

void CVelVideoSessionCaptureManager_V4l2::StopCapture(bool keepPreview) {
    // The pacing thread is left running; its grabs wait for this lock and then return 0 until a
    // new Start.
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    if (m_bGraphRunning) {
        m_bGraphRunning = false;
        CloseDevice();
    }
    if (!keepPreview) {
        if (IVideoRenderBase* renderer = m_pPreview.exchange(nullptr)) {
            renderer->SetHostWindow(nullptr);
            DestroyVideoRender(renderer);
        }
    }
    ReleaseCrop();
    FreeFrameBuffer();
    m_nFrameSize = 0;
    m_bPaused = false;
}

bool CVelVideoSessionCaptureManager_V4l2::Pause() {
    if (!m_bGraphRunning) return false;
    // Delivery stops in GrabFrame while the device streams on, so the first picture after Resume
    // is a current one.
    m_bPaused = true;
    return true;
}

bool CVelVideoSessionCaptureManager_V4l2::Resume() {
    if (!m_bGraphRunning) return false;
    m_bPaused = false;
    return true;
}

bool CVelVideoSessionCaptureManager_V4l2::Restart(const VideoDeviceRecord* device, int format,
                                                  int width, int height, bool force) {
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    if (!m_bGraphRunning || m_pDevice == nullptr) return false;
    const bool deviceDiffers =
        device != nullptr && (!SameRecordText(device->szFriendlyName, m_pDevice->szFriendlyName) ||
                              !SameRecordText(device->szDevicePath, m_pDevice->szDevicePath));
    const bool formatDiffers = format != m_nFormat;
    const bool sizeDiffers = width != m_nWidth || height != m_nHeight;
    // A new size alone is met without closing the device, and no change at all is a success. A
    // null device stands for the present one.
    if (!deviceDiffers && !formatDiffers && !force)
        return sizeDiffers ? ChangeSize(width, height) : true;
    const VideoDeviceRecord* next = device != nullptr ? device : m_pDevice;
    wxWindow* preview = m_pPreviewWindow;
    // The preview renderer stays bound to its window across the restart: a
    // window given up is free again only once the GUI thread has seen the
    // release, and a restart asked for on that thread would wait for itself.
    StopCapture(true);
    // m_stateLock stays held through the pause, so grabs wait until the restart has ended. The
    // pause goes through m_clock, so a clock given with SetClock decides how long it lasts.
    m_clock.sleepMs(800);
    if (Start(next, format, width, height, preview)) return true;
    Stop();
    return false;
}

bool CVelVideoSessionCaptureManager_V4l2::ChangeSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return false;
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    // The device stream is not touched. The owner sees OnCaptureStopped for the old buffer and
    // then OnCaptureFormat for the new one, and the new size has to be stored before SetUpCrop and
    // MakeFrameBuffer, which read it.
    ReleaseCrop();
    FreeFrameBuffer();
    m_nWidth = width;
    m_nHeight = height;
    if (!SetUpCrop() || !MakeFrameBuffer()) return false;
    if (IVideoRenderBase* renderer = m_pPreview.load())
        if (!renderer->Reconfigure(DeliveredFormat(), width, height)) return false;
    return true;
}

bool CVelVideoSessionCaptureManager_V4l2::ShowCaptureFilterPage(const VideoDeviceRecord* device,
                                                                wxWindow* parent) {
    if (device == nullptr) return false;
    // While capturing, the dialog works on the device already open, so no second one is opened
    // beside it; otherwise one is opened for the dialog.
    std::shared_ptr<IV4l2Device> node = m_bGraphRunning ? Device() : nullptr;
    if (!node) node = v7::media::OpenCaptureDevice(device->szDevicePath, device->szFriendlyName);
    // Nothing to show for a device that cannot be opened; the request was taken all the same.
    if (!node) return true;
    return m_dialogs->ShowControls(node, device->szFriendlyName, parent);
}

bool CVelVideoSessionCaptureManager_V4l2::ShowCrossbarPage(const VideoDeviceRecord* device,
                                                           wxWindow* parent) {
    if (device == nullptr) return false;
    std::shared_ptr<IV4l2Device> node = m_bGraphRunning ? Device() : nullptr;
    if (!node) return true;  // only while capturing
    // With a single input there is nothing to choose. The result true says that the request was
    // accepted, not that a dialog opened.
    if (v7::media::CountCaptureInputs(*node) < 2) return true;
    return m_dialogs->ShowInputs(node, device->szFriendlyName, parent);
}
