#pragma once
// A capture device that lives in the process and answers the V4L2 requests a
// capture node answers: capabilities, formats, frame sizes and intervals,
// format and frame-rate setting, mmap streaming with dequeued buffers,
// inputs and controls. The test pattern camera is one; tests script others.
//
// Frames come at the device's own rate by its clock: frame k is due at
// k / rate seconds after streaming began, and a dequeue takes the latest due
// frame (a reader that falls behind skips frames, as a camera's does).

#include <linux/videodev2.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/devices/v4l2_device.h"

namespace v7::media {

struct InProcessFrameSize {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> framesPerSecond{30};  // one discrete interval each
};

struct InProcessFormat {
    uint32_t fourcc = 0;
    std::string description;
    std::vector<InProcessFrameSize> sizes;  // discrete sizes
    // A step-wise range in place of discrete sizes (when its max width is set).
    v4l2_frmsize_stepwise stepwise{};
    uint32_t stepwiseFramesPerSecond = 30;
};

struct InProcessControl {
    uint32_t id = 0;
    uint32_t type = V4L2_CTRL_TYPE_INTEGER;
    std::string name;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;
    int32_t defaultValue = 0;
    std::vector<std::string> menu;  // for a menu control, from index minimum
    int32_t value = 0;
};

struct InProcessDeviceSpec {
    std::string driver = "v7-inprocess";
    std::string card;
    std::string busInfo;
    uint32_t capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    std::vector<InProcessFormat> formats;
    std::vector<std::string> inputs{"Camera"};
    std::vector<InProcessControl> controls;
    // Frame-rate setting: 0 takes any interval, 1 refuses every interval but
    // the size's first, 2 refuses every one, 3 has none (ENOTTY).
    int frameRateRule = 0;
    // Bytes a line beyond the packed width, as some drivers pad rows.
    uint32_t linePadding = 0;
};

class CInProcessCaptureDevice : public v7::platform::IV4l2Device {
public:
    explicit CInProcessCaptureDevice(InProcessDeviceSpec camera);
    ~CInProcessCaptureDevice() override = default;

    int Ioctl(unsigned long request, void* argument) override;
    void* Map(size_t length, int64_t offset) override;
    void Unmap(void* address, size_t length) override;
    int Poll(int timeoutMs) override;

    // The clock frames are paced by, in microseconds (default: steady).
    void SetClock(std::function<int64_t()> clockUs);
    // Reported with each buffer in place of the bytes written, when not 0.
    void SetReportedLength(uint32_t bytes);
    // The requests made so far, by name ("S_FMT YUYV 640x480", "S_PARM 1/30",
    // "STREAMON", "STREAMOFF", ...); buffer queueing is counted, not listed.
    std::vector<std::string> Journal() const;
    int DequeueCount() const;
    // The current value of a control (0 for an unknown one).
    int32_t ControlValue(uint32_t id) const;
    int CurrentInput() const;

protected:
    // Writes frame `sequence` of the current format into `data` (capacity
    // bytes, rows `bytesPerLine` apart) and returns the bytes used. The base
    // writes a flat picture whose bytes are the sequence's low byte.
    virtual size_t FillFrame(uint8_t* data, size_t capacity, uint32_t sequence,
                             const v4l2_pix_format& format);
    // Called with the device's lock held.
    int32_t ControlValueLocked(uint32_t id) const;
    int CurrentInputLocked() const { return m_nInput; }

private:
    struct Buffer {
        std::vector<uint8_t> bytes;
        bool queued = false;
        v4l2_buffer last{};
    };

    int QueryCapability(v4l2_capability* capability);
    int EnumerateFormat(v4l2_fmtdesc* description);
    int EnumerateSize(v4l2_frmsizeenum* size);
    int EnumerateInterval(v4l2_frmivalenum* interval);
    int SetFormat(v4l2_format* format, bool tryOnly);
    int SetFrameRate(v4l2_streamparm* parameters);
    int RequestBuffers(v4l2_requestbuffers* request);
    int QueryBuffer(v4l2_buffer* buffer);
    int QueueBuffer(v4l2_buffer* buffer);
    int DequeueBuffer(v4l2_buffer* buffer);
    int Stream(bool on);
    int QueryControl(v4l2_queryctrl* control);
    int QueryMenu(v4l2_querymenu* menu);
    int GetControl(v4l2_control* control);
    int SetControl(v4l2_control* control);

    const InProcessFormat* FindFormat(uint32_t fourcc) const;
    bool OffersSize(const InProcessFormat& format, uint32_t width, uint32_t height) const;
    std::vector<uint32_t> RatesOf(const InProcessFormat& format, uint32_t width,
                                  uint32_t height) const;
    void DescribeFormat(uint32_t fourcc, uint32_t width, uint32_t height,
                        v4l2_pix_format& pix) const;
    int64_t Now() const;
    int64_t DueFrameLocked() const;  // -1 when none is due yet
    void Record(std::string entry);

    mutable std::mutex m_lock;
    InProcessDeviceSpec m_spec;
    std::function<int64_t()> m_clock;
    v4l2_pix_format m_format{};
    uint32_t m_nRateNumerator = 1;
    uint32_t m_nRateDenominator = 30;
    std::vector<Buffer> m_buffers;
    size_t m_nBufferStride = 0;
    bool m_bStreaming = false;
    int64_t m_nStreamStartUs = 0;
    int64_t m_nNextSequence = 0;
    uint32_t m_nReportedLength = 0;
    int m_nInput = 0;
    int m_nDequeues = 0;
    std::vector<std::string> m_journal;
};

// "YUYV" for a FOURCC.
std::string FourccText(uint32_t fourcc);

}  // namespace v7::media
