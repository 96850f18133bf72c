#include "media/capture/in_process_device.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "media/capture/video_device_info.h"
#include "media/picture/picture_format.h"

namespace v7::media {
namespace {

constexpr uint32_t kMaxBuffers = 8;

void CopyText(uint8_t* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size - 1, text.size()));
}

int64_t SteadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string FourccText(uint32_t fourcc) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((fourcc >> (8 * i)) & 0xFF);
    return text;
}

CInProcessCaptureDevice::CInProcessCaptureDevice(InProcessDeviceSpec camera)
    : m_spec(std::move(camera)) {
    for (InProcessControl& control : m_spec.controls) control.value = control.defaultValue;
    if (!m_spec.formats.empty()) {
        const InProcessFormat& first = m_spec.formats.front();
        const uint32_t width =
            first.sizes.empty() ? first.stepwise.max_width : first.sizes.front().width;
        const uint32_t height =
            first.sizes.empty() ? first.stepwise.max_height : first.sizes.front().height;
        DescribeFormat(first.fourcc, width, height, m_format);
    }
}

void CInProcessCaptureDevice::SetClock(std::function<int64_t()> clockUs) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_clock = std::move(clockUs);
}

void CInProcessCaptureDevice::SetReportedLength(uint32_t bytes) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_nReportedLength = bytes;
}

std::vector<std::string> CInProcessCaptureDevice::Journal() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_journal;
}

int CInProcessCaptureDevice::DequeueCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_nDequeues;
}

int32_t CInProcessCaptureDevice::ControlValue(uint32_t id) const {
    std::lock_guard<std::mutex> hold(m_lock);
    return ControlValueLocked(id);
}

int32_t CInProcessCaptureDevice::ControlValueLocked(uint32_t id) const {
    for (const InProcessControl& control : m_spec.controls)
        if (control.id == id) return control.value;
    return 0;
}

int CInProcessCaptureDevice::CurrentInput() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_nInput;
}

void CInProcessCaptureDevice::Record(std::string entry) { m_journal.push_back(std::move(entry)); }

int64_t CInProcessCaptureDevice::Now() const { return m_clock ? m_clock() : SteadyMicroseconds(); }

int64_t CInProcessCaptureDevice::DueFrameLocked() const {
    if (!m_bStreaming || m_nRateNumerator == 0) return -1;
    const int64_t elapsed = Now() - m_nStreamStartUs;
    if (elapsed < 0) return -1;
    const int64_t due = elapsed * m_nRateDenominator / (int64_t{1000000} * m_nRateNumerator);
    return due >= m_nNextSequence ? due : -1;
}

int CInProcessCaptureDevice::Ioctl(unsigned long request, void* argument) {
    if (argument == nullptr && request != VIDIOC_STREAMON && request != VIDIOC_STREAMOFF)
        return EFAULT;
    std::lock_guard<std::mutex> hold(m_lock);
    switch (request) {
        case VIDIOC_QUERYCAP:
            return QueryCapability(static_cast<v4l2_capability*>(argument));
        case VIDIOC_ENUM_FMT:
            return EnumerateFormat(static_cast<v4l2_fmtdesc*>(argument));
        case VIDIOC_ENUM_FRAMESIZES:
            return EnumerateSize(static_cast<v4l2_frmsizeenum*>(argument));
        case VIDIOC_ENUM_FRAMEINTERVALS:
            return EnumerateInterval(static_cast<v4l2_frmivalenum*>(argument));
        case VIDIOC_G_FMT: {
            auto* format = static_cast<v4l2_format*>(argument);
            if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
            format->fmt.pix = m_format;
            return 0;
        }
        case VIDIOC_S_FMT:
            return SetFormat(static_cast<v4l2_format*>(argument), false);
        case VIDIOC_TRY_FMT:
            return SetFormat(static_cast<v4l2_format*>(argument), true);
        case VIDIOC_G_PARM: {
            auto* parameters = static_cast<v4l2_streamparm*>(argument);
            if (m_spec.frameRateRule == 3) return ENOTTY;
            if (parameters->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
            std::memset(&parameters->parm, 0, sizeof(parameters->parm));
            parameters->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
            parameters->parm.capture.timeperframe.numerator = m_nRateNumerator;
            parameters->parm.capture.timeperframe.denominator = m_nRateDenominator;
            return 0;
        }
        case VIDIOC_S_PARM:
            return SetFrameRate(static_cast<v4l2_streamparm*>(argument));
        case VIDIOC_REQBUFS:
            return RequestBuffers(static_cast<v4l2_requestbuffers*>(argument));
        case VIDIOC_QUERYBUF:
            return QueryBuffer(static_cast<v4l2_buffer*>(argument));
        case VIDIOC_QBUF:
            return QueueBuffer(static_cast<v4l2_buffer*>(argument));
        case VIDIOC_DQBUF:
            return DequeueBuffer(static_cast<v4l2_buffer*>(argument));
        case VIDIOC_STREAMON:
            return Stream(true);
        case VIDIOC_STREAMOFF:
            return Stream(false);
        case VIDIOC_ENUMINPUT: {
            auto* input = static_cast<v4l2_input*>(argument);
            if (input->index >= m_spec.inputs.size()) return EINVAL;
            const uint32_t index = input->index;
            std::memset(input, 0, sizeof(*input));
            input->index = index;
            CopyText(input->name, sizeof(input->name), m_spec.inputs[index]);
            input->type = V4L2_INPUT_TYPE_CAMERA;
            return 0;
        }
        case VIDIOC_G_INPUT:
            *static_cast<int*>(argument) = m_nInput;
            return 0;
        case VIDIOC_S_INPUT: {
            const int index = *static_cast<int*>(argument);
            if (index < 0 || static_cast<size_t>(index) >= m_spec.inputs.size()) return EINVAL;
            m_nInput = index;
            Record("S_INPUT " + std::to_string(index));
            return 0;
        }
        case VIDIOC_QUERYCTRL:
            return QueryControl(static_cast<v4l2_queryctrl*>(argument));
        case VIDIOC_QUERYMENU:
            return QueryMenu(static_cast<v4l2_querymenu*>(argument));
        case VIDIOC_G_CTRL:
            return GetControl(static_cast<v4l2_control*>(argument));
        case VIDIOC_S_CTRL:
            return SetControl(static_cast<v4l2_control*>(argument));
        default:
            return ENOTTY;
    }
}

int CInProcessCaptureDevice::QueryCapability(v4l2_capability* capability) {
    std::memset(capability, 0, sizeof(*capability));
    CopyText(capability->driver, sizeof(capability->driver), m_spec.driver);
    CopyText(capability->card, sizeof(capability->card), m_spec.card);
    CopyText(capability->bus_info, sizeof(capability->bus_info), m_spec.busInfo);
    capability->version = 0x050A00;
    capability->device_caps = m_spec.capabilities;
    capability->capabilities = m_spec.capabilities | V4L2_CAP_DEVICE_CAPS;
    return 0;
}

int CInProcessCaptureDevice::EnumerateFormat(v4l2_fmtdesc* description) {
    if (description->type != V4L2_BUF_TYPE_VIDEO_CAPTURE ||
        description->index >= m_spec.formats.size())
        return EINVAL;
    const InProcessFormat& format = m_spec.formats[description->index];
    const uint32_t index = description->index;
    std::memset(description, 0, sizeof(*description));
    description->index = index;
    description->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    description->pixelformat = format.fourcc;
    if (format.fourcc == V4L2_PIX_FMT_MJPEG || format.fourcc == V4L2_PIX_FMT_JPEG)
        description->flags = V4L2_FMT_FLAG_COMPRESSED;
    CopyText(description->description, sizeof(description->description), format.description);
    return 0;
}

const InProcessFormat* CInProcessCaptureDevice::FindFormat(uint32_t fourcc) const {
    for (const InProcessFormat& format : m_spec.formats)
        if (format.fourcc == fourcc) return &format;
    return nullptr;
}

bool CInProcessCaptureDevice::OffersSize(const InProcessFormat& format, uint32_t width,
                                         uint32_t height) const {
    if (format.stepwise.max_width != 0) {
        const v4l2_frmsize_stepwise& s = format.stepwise;
        return width >= s.min_width && width <= s.max_width && height >= s.min_height &&
               height <= s.max_height &&
               (s.step_width == 0 || (width - s.min_width) % s.step_width == 0) &&
               (s.step_height == 0 || (height - s.min_height) % s.step_height == 0);
    }
    return std::any_of(format.sizes.begin(), format.sizes.end(),
                       [&](const InProcessFrameSize& size) {
                           return size.width == width && size.height == height;
                       });
}

std::vector<uint32_t> CInProcessCaptureDevice::RatesOf(const InProcessFormat& format,
                                                       uint32_t width, uint32_t height) const {
    if (format.stepwise.max_width != 0) return {format.stepwiseFramesPerSecond};
    for (const InProcessFrameSize& size : format.sizes)
        if (size.width == width && size.height == height) return size.framesPerSecond;
    return {};
}

int CInProcessCaptureDevice::EnumerateSize(v4l2_frmsizeenum* size) {
    const InProcessFormat* format = FindFormat(size->pixel_format);
    if (format == nullptr) return EINVAL;
    const uint32_t index = size->index;
    const uint32_t fourcc = size->pixel_format;
    std::memset(size, 0, sizeof(*size));
    size->index = index;
    size->pixel_format = fourcc;
    if (format->stepwise.max_width != 0) {
        if (index != 0) return EINVAL;
        size->type = format->stepwise.step_width == 1 && format->stepwise.step_height == 1
                         ? V4L2_FRMSIZE_TYPE_CONTINUOUS
                         : V4L2_FRMSIZE_TYPE_STEPWISE;
        size->stepwise = format->stepwise;
        return 0;
    }
    if (index >= format->sizes.size()) return EINVAL;
    size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
    size->discrete.width = format->sizes[index].width;
    size->discrete.height = format->sizes[index].height;
    return 0;
}

int CInProcessCaptureDevice::EnumerateInterval(v4l2_frmivalenum* interval) {
    const InProcessFormat* format = FindFormat(interval->pixel_format);
    if (format == nullptr || !OffersSize(*format, interval->width, interval->height)) return EINVAL;
    const std::vector<uint32_t> rates = RatesOf(*format, interval->width, interval->height);
    if (interval->index >= rates.size()) return EINVAL;
    interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
    interval->discrete.numerator = 1;
    interval->discrete.denominator = rates[interval->index];
    return 0;
}

void CInProcessCaptureDevice::DescribeFormat(uint32_t fourcc, uint32_t width, uint32_t height,
                                             v4l2_pix_format& pix) const {
    std::memset(&pix, 0, sizeof(pix));
    pix.width = width;
    pix.height = height;
    pix.pixelformat = fourcc;
    pix.field = V4L2_FIELD_NONE;
    pix.colorspace = V4L2_COLORSPACE_SRGB;
    const int engine = FormatFromFourcc(fourcc);
    if (engine == kPictureMJPG || engine == 0) {
        pix.bytesperline = 0;
        pix.sizeimage = width * height * 2;
        return;
    }
    const bool planar = engine == kPictureI420 || engine == kPictureYV12;
    const uint32_t packedLine =
        planar ? width : width * static_cast<uint32_t>(BitsPerPixel(engine)) / 8;
    pix.bytesperline = packedLine + m_spec.linePadding;
    pix.sizeimage = planar ? pix.bytesperline * height * 3 / 2 : pix.bytesperline * height;
}

int CInProcessCaptureDevice::SetFormat(v4l2_format* format, bool tryOnly) {
    if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || m_spec.formats.empty()) return EINVAL;
    if (!tryOnly && !m_buffers.empty()) return EBUSY;
    v4l2_pix_format& asked = format->fmt.pix;
    const InProcessFormat* chosen = FindFormat(asked.pixelformat);
    if (chosen == nullptr) chosen = &m_spec.formats.front();
    uint32_t width = asked.width;
    uint32_t height = asked.height;
    if (!OffersSize(*chosen, width, height)) {
        // As drivers do: the nearest offered size in place of the asked one.
        if (chosen->stepwise.max_width != 0) {
            width = std::clamp(width, chosen->stepwise.min_width, chosen->stepwise.max_width);
            height = std::clamp(height, chosen->stepwise.min_height, chosen->stepwise.max_height);
        } else {
            width = chosen->sizes.front().width;
            height = chosen->sizes.front().height;
        }
    }
    v4l2_pix_format result{};
    DescribeFormat(chosen->fourcc, width, height, result);
    asked = result;
    if (!tryOnly) {
        m_format = result;
        Record("S_FMT " + FourccText(result.pixelformat) + " " + std::to_string(width) + "x" +
               std::to_string(height));
        const std::vector<uint32_t> rates = RatesOf(*chosen, width, height);
        m_nRateNumerator = 1;
        m_nRateDenominator = rates.empty() ? 30 : rates.front();
    }
    return 0;
}

int CInProcessCaptureDevice::SetFrameRate(v4l2_streamparm* parameters) {
    if (m_spec.frameRateRule == 3) return ENOTTY;
    if (parameters->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
    v4l2_fract& asked = parameters->parm.capture.timeperframe;
    Record("S_PARM " + std::to_string(asked.numerator) + "/" + std::to_string(asked.denominator));
    const InProcessFormat* format = FindFormat(m_format.pixelformat);
    const std::vector<uint32_t> rates = format != nullptr
                                            ? RatesOf(*format, m_format.width, m_format.height)
                                            : std::vector<uint32_t>{};
    if (asked.numerator == 0 || asked.denominator == 0) return EINVAL;
    if (m_spec.frameRateRule == 2) return EINVAL;
    if (m_spec.frameRateRule == 1 &&
        (rates.empty() || asked.numerator * rates.front() != asked.denominator))
        return EINVAL;
    m_nRateNumerator = asked.numerator;
    m_nRateDenominator = asked.denominator;
    parameters->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    return 0;
}

int CInProcessCaptureDevice::RequestBuffers(v4l2_requestbuffers* request) {
    if (request->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || request->memory != V4L2_MEMORY_MMAP)
        return EINVAL;
    if (m_bStreaming) return EBUSY;
    const uint32_t count = std::min(request->count, kMaxBuffers);
    Record("REQBUFS " + std::to_string(count));
    m_buffers.clear();
    // Page-aligned, as the kernel's offsets are.
    m_nBufferStride = (m_format.sizeimage + 4095) / 4096 * 4096;
    m_buffers.resize(count);
    for (Buffer& buffer : m_buffers) buffer.bytes.assign(m_format.sizeimage, 0);
    request->count = count;
    request->capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP;
    return 0;
}

int CInProcessCaptureDevice::QueryBuffer(v4l2_buffer* buffer) {
    if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer->index >= m_buffers.size())
        return EINVAL;
    buffer->memory = V4L2_MEMORY_MMAP;
    buffer->length = static_cast<uint32_t>(m_buffers[buffer->index].bytes.size());
    buffer->m.offset = static_cast<uint32_t>(buffer->index * m_nBufferStride);
    buffer->flags = m_buffers[buffer->index].queued ? V4L2_BUF_FLAG_QUEUED : 0;
    return 0;
}

int CInProcessCaptureDevice::QueueBuffer(v4l2_buffer* buffer) {
    if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer->memory != V4L2_MEMORY_MMAP ||
        buffer->index >= m_buffers.size() || m_buffers[buffer->index].queued)
        return EINVAL;
    m_buffers[buffer->index].queued = true;
    return 0;
}

int CInProcessCaptureDevice::DequeueBuffer(v4l2_buffer* buffer) {
    if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
    if (!m_bStreaming) return EINVAL;
    const int64_t due = DueFrameLocked();
    if (due < 0) return EAGAIN;
    auto queued =
        std::find_if(m_buffers.begin(), m_buffers.end(), [](const Buffer& b) { return b.queued; });
    if (queued == m_buffers.end()) return EAGAIN;
    const uint32_t sequence = static_cast<uint32_t>(due);
    m_nNextSequence = due + 1;
    const size_t used = FillFrame(queued->bytes.data(), queued->bytes.size(), sequence, m_format);
    queued->queued = false;
    const uint32_t index = static_cast<uint32_t>(queued - m_buffers.begin());
    std::memset(buffer, 0, sizeof(*buffer));
    buffer->index = index;
    buffer->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer->memory = V4L2_MEMORY_MMAP;
    buffer->bytesused = m_nReportedLength != 0 ? m_nReportedLength : static_cast<uint32_t>(used);
    buffer->length = static_cast<uint32_t>(queued->bytes.size());
    buffer->m.offset = static_cast<uint32_t>(index * m_nBufferStride);
    buffer->sequence = sequence;
    buffer->field = V4L2_FIELD_NONE;
    buffer->flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_DONE;
    ++m_nDequeues;
    return 0;
}

int CInProcessCaptureDevice::Stream(bool on) {
    Record(on ? "STREAMON" : "STREAMOFF");
    if (on) {
        if (m_buffers.empty()) return EINVAL;
        if (!m_bStreaming) {
            m_bStreaming = true;
            m_nStreamStartUs = Now();
            m_nNextSequence = 0;
        }
    } else {
        m_bStreaming = false;
        for (Buffer& buffer : m_buffers) buffer.queued = false;
    }
    return 0;
}

int CInProcessCaptureDevice::QueryControl(v4l2_queryctrl* control) {
    const InProcessControl* found = nullptr;
    if ((control->id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0) {
        const uint32_t after = control->id & ~V4L2_CTRL_FLAG_NEXT_CTRL;
        for (const InProcessControl& candidate : m_spec.controls)
            if (candidate.id > after && (found == nullptr || candidate.id < found->id))
                found = &candidate;
    } else {
        for (const InProcessControl& candidate : m_spec.controls)
            if (candidate.id == control->id) found = &candidate;
    }
    if (found == nullptr) return EINVAL;
    std::memset(control, 0, sizeof(*control));
    control->id = found->id;
    control->type = found->type;
    CopyText(control->name, sizeof(control->name), found->name);
    control->minimum = found->minimum;
    control->maximum = found->maximum;
    control->step = found->step;
    control->default_value = found->defaultValue;
    return 0;
}

int CInProcessCaptureDevice::QueryMenu(v4l2_querymenu* menu) {
    for (const InProcessControl& control : m_spec.controls) {
        if (control.id != menu->id || control.type != V4L2_CTRL_TYPE_MENU) continue;
        const int64_t item = static_cast<int64_t>(menu->index) - control.minimum;
        if (item < 0 || item >= static_cast<int64_t>(control.menu.size())) return EINVAL;
        CopyText(menu->name, sizeof(menu->name), control.menu[static_cast<size_t>(item)]);
        return 0;
    }
    return EINVAL;
}

int CInProcessCaptureDevice::GetControl(v4l2_control* control) {
    for (const InProcessControl& candidate : m_spec.controls)
        if (candidate.id == control->id) {
            control->value = candidate.value;
            return 0;
        }
    return EINVAL;
}

int CInProcessCaptureDevice::SetControl(v4l2_control* control) {
    for (InProcessControl& candidate : m_spec.controls) {
        if (candidate.id != control->id) continue;
        if (control->value < candidate.minimum || control->value > candidate.maximum) return ERANGE;
        candidate.value = control->value;
        Record("S_CTRL " + candidate.name + " " + std::to_string(control->value));
        return 0;
    }
    return EINVAL;
}

void* CInProcessCaptureDevice::Map(size_t length, int64_t offset) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_nBufferStride == 0 || offset < 0 || offset % static_cast<int64_t>(m_nBufferStride) != 0)
        return nullptr;
    const size_t index = static_cast<size_t>(offset) / m_nBufferStride;
    if (index >= m_buffers.size() || length > m_buffers[index].bytes.size()) return nullptr;
    return m_buffers[index].bytes.data();
}

void CInProcessCaptureDevice::Unmap(void*, size_t) {}

int CInProcessCaptureDevice::Poll(int timeoutMs) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        auto wait = std::chrono::microseconds(1000);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_bStreaming) return -1;
            const bool bufferQueued = std::any_of(m_buffers.begin(), m_buffers.end(),
                                                  [](const Buffer& b) { return b.queued; });
            if (bufferQueued && DueFrameLocked() >= 0) return 1;
            // On the steady clock the next frame's time is known: one sleep takes
            // the wait to it, as a driver's poll sleeps until a buffer is filled.
            // A clock of the caller's own is looked at every millisecond.
            if (bufferQueued && !m_clock && m_nRateNumerator != 0 && m_nRateDenominator != 0) {
                const double dueUs =
                    double(m_nStreamStartUs) + std::ceil(double(m_nNextSequence) * 1e6 *
                                                         m_nRateNumerator / m_nRateDenominator);
                const double untilUs =
                    std::max(1.0, std::min(dueUs - double(Now()), 1000.0 * timeoutMs));
                wait = std::chrono::microseconds(int64_t(untilUs));
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return 0;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(wait, deadline - now));
    }
}

size_t CInProcessCaptureDevice::FillFrame(uint8_t* data, size_t capacity, uint32_t sequence,
                                          const v4l2_pix_format& format) {
    const size_t used = std::min<size_t>(capacity, format.sizeimage);
    std::memset(data, static_cast<int>(sequence & 0xFF), used);
    return used;
}

}  // namespace v7::media
