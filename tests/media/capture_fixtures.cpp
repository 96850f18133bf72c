/*
 * Backs the capture tests with in-process cameras, a recording owner, a clock moved by sleeps and
 * reference pictures made by ffmpeg. ScriptedNodes installs a ScriptedSource as the capture node
 * source, and an open by path then wraps the node's one shared device, so the device's state
 * outlives the open. RecordingOwner keeps counters and copies under one mutex, because frames
 * arrive on the pacing thread while the test reads them. The functions HandClock hands out point
 * back at it, so it must outlive whoever holds them.
 */
#include "capture_fixtures.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>

#include "media/capture/capture_nodes.h"
#include "picture_signal.h"

namespace v7test {

size_t ScriptedDevice::FillFrame(uint8_t* data, size_t capacity, uint32_t sequence,
                                 const v4l2_pix_format& format) {
    if (m_picture.empty())
        return CInProcessCaptureDevice::FillFrame(data, capacity, sequence, format);
    if (format.bytesperline == 0) {  // compressed: the bytes as they are
        // A picture larger than the buffer is cut at its capacity, and the length returned is that
        // of the bytes copied.
        const size_t used = std::min(capacity, m_picture.size());
        std::memcpy(data, m_picture.data(), used);
        return used;
    }
    const bool planar =
        format.pixelformat == V4L2_PIX_FMT_YUV420 || format.pixelformat == V4L2_PIX_FMT_YVU420;
    // In 4:2:0 the two quarter-size chroma planes together fill half as many full-width rows as
    // the luma: a height of 480 gives 480 + 240 = 720 rows.
    const size_t rows = planar ? format.height * 3 / 2 : format.height;
    // The picture has no padding, so its row length follows from its size: 640x480 YUYV is 614400
    // bytes over 480 rows, or 1280 bytes a row.
    const size_t packedLine = m_picture.size() / rows;
    // The loop ends before the first row that would not fit whole into the buffer, and the min
    // keeps a row from running into the next line.
    for (size_t row = 0; row < rows && (row + 1) * format.bytesperline <= capacity; ++row)
        std::memcpy(data + row * format.bytesperline, m_picture.data() + row * packedLine,
                    std::min<size_t>(packedLine, format.bytesperline));
    return std::min<size_t>(capacity, format.sizeimage);
}

std::shared_ptr<ScriptedDevice> ScriptedSource::Add(v7::media::InProcessDeviceSpec camera,
                                                    const std::string& byId,
                                                    const std::string& byPath,
                                                    std::vector<uint8_t> picture) {
    ScriptedNode node;
    // The name comes from the count before the insertion, so the first node is /dev/video0. Nodes
    // are not removed, which keeps the names unique.
    node.info.node = "/dev/video" + std::to_string(m_nodes.size());
    node.info.byId = byId;
    node.info.byPath = byPath;
    node.device = std::make_shared<ScriptedDevice>(std::move(camera), std::move(picture));
    m_nodes.push_back(node);
    return node.device;
}

std::vector<v7::platform::V4l2NodeInfo> ScriptedSource::ListNodes() {
    std::vector<v7::platform::V4l2NodeInfo> nodes;
    for (const ScriptedNode& node : m_nodes) nodes.push_back(node.info);
    return nodes;
}

namespace {

// One open of a scripted node: the node's device, streaming stopped and its
// buffers freed when closed, as closing a node does.
class OpenScriptedNode final : public v7::platform::IV4l2Device {
public:
    explicit OpenScriptedNode(std::shared_ptr<ScriptedDevice> device)
        : m_device(std::move(device)) {}
    ~OpenScriptedNode() override {
        // The shared device lives on after this close, so a stream started here has to be stopped
        // here. An open that did not stream sends nothing and leaves the device alone.
        if (!m_bStreamed) return;
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        m_device->Ioctl(VIDIOC_STREAMOFF, &type);
    }
    int Ioctl(unsigned long request, void* argument) override {
        // The flag follows the request and not its result, so a refused STREAMON is still followed
        // by a STREAMOFF at the close.
        if (request == VIDIOC_STREAMON) m_bStreamed = true;
        if (request == VIDIOC_STREAMOFF) m_bStreamed = false;
        return m_device->Ioctl(request, argument);
    }
    void* Map(size_t length, int64_t offset) override { return m_device->Map(length, offset); }
    void Unmap(void* address, size_t length) override { m_device->Unmap(address, length); }
    int Poll(int timeoutMs) override { return m_device->Poll(timeoutMs); }

private:
    std::shared_ptr<ScriptedDevice> m_device;
    bool m_bStreamed = false;
};

}  // namespace

std::unique_ptr<v7::platform::IV4l2Device> ScriptedSource::Open(const std::string& node) {
    for (const ScriptedNode& entry : m_nodes)
        if (entry.info.node == node) {
            // Counted once the path is found; an unknown path gives null and leaves the count as
            // it was.
            ++m_nOpens;
            return std::make_unique<OpenScriptedNode>(entry.device);
        }
    return nullptr;
}

ScriptedNodes::ScriptedNodes() : m_source(std::make_shared<ScriptedSource>()) {
    v7::media::SetCaptureNodeSource(m_source);
}

ScriptedNodes::~ScriptedNodes() { v7::media::SetCaptureNodeSource(nullptr); }

v7::media::InProcessDeviceSpec CameraSpec(
    const std::string& card,
    const std::vector<std::pair<uint32_t, std::vector<std::pair<int, int>>>>& formats,
    uint32_t framesPerSecond) {
    v7::media::InProcessDeviceSpec camera;
    camera.card = card;
    for (const auto& format : formats) {
        v7::media::InProcessFormat entry;
        entry.fourcc = format.first;
        entry.description = v7::media::FourccText(format.first);
        for (const auto& size : format.second)
            entry.sizes.push_back({static_cast<uint32_t>(size.first),
                                   static_cast<uint32_t>(size.second),
                                   {framesPerSecond}});
        camera.formats.push_back(entry);
    }
    return camera;
}

bool RecordingOwner::OnCaptureFormat(int format, int width, int height) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Recorded before the answer, so a refused format shows up in Formats() too.
    m_formats.push_back({format, width, height});
    return !refuseFormat;
}

void RecordingOwner::OnCaptureFrame(const uint8_t* frame, int size) {
    {
        // The lock ends before onFrame runs: a callback that calls Frames() or LastFrame() would
        // otherwise lock the same non-recursive mutex twice.
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_nFrames;
        m_last.assign(frame, frame + size);
    }
    if (onFrame) onFrame(frame, size);
}

void RecordingOwner::OnCaptureStopped() {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_nStops;
}

int RecordingOwner::Frames() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_nFrames;
}

std::vector<uint8_t> RecordingOwner::LastFrame() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_last;
}

int RecordingOwner::Stops() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_nStops;
}

std::vector<std::vector<int>> RecordingOwner::Formats() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_formats;
}

CaptureClock HandClock::Clock() {
    CaptureClock clock;
    clock.nowUs = [this] { return m_nNowUs.load(); };
    clock.sleepMs = [this](int milliseconds) {
        // Time and totals move before afterSleep runs, so the hook sees the clock as it stands
        // after the sleep.
        m_nNowUs += int64_t{milliseconds} * 1000;
        m_nSleptMs += milliseconds;
        if (milliseconds >= 100) {
            ++m_nLongSleeps;
            m_nLongSleptMs += milliseconds;
        }
        if (afterSleep) afterSleep();
    };
    return clock;
}

std::function<int64_t()> HandClock::Microseconds() {
    return [this] { return m_nNowUs.load(); };
}

std::vector<uint8_t> FfmpegTestPicture(const std::string& pixelFormat, int width, int height) {
    const Bytes& rgb = TestPictureRgb(width, height);
    RawPicture input;
    input.pixelFormat = "rgb24";
    input.width = width;
    input.height = height;
    RawPicture output;
    output.pixelFormat = pixelFormat;
    output.width = width;
    output.height = height;
    std::vector<Bytes> converted = FfmpegConvert(rgb, input, {output});
    // No output from ffmpeg becomes an empty picture, which callers have to check for.
    if (converted.empty()) return {};
    return std::vector<uint8_t>(converted.front().begin(), converted.front().end());
}

}  // namespace v7test
