#pragma once
// Scripted capture devices for the capture tests: a node source whose devices
// live in the process (each keeps its state and journal across opens, as a
// node does), devices that deliver one fixed picture, an owner that records
// what it is handed, and a hand-driven clock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/capture/capture_manager.h"
#include "media/capture/in_process_device.h"
#include "platform/devices/v4l2_device.h"

namespace v7test {

// A device that delivers `picture` (packed, top-down rows, as the node's format
// lays them out without padding) as every frame; without a picture, the
// in-process device's flat frames.
class ScriptedDevice : public v7::media::CInProcessCaptureDevice {
public:
    explicit ScriptedDevice(v7::media::InProcessDeviceSpec camera,
                            std::vector<uint8_t> picture = {})
        : CInProcessCaptureDevice(std::move(camera)), m_picture(std::move(picture)) {}

protected:
    size_t FillFrame(uint8_t* data, size_t capacity, uint32_t sequence,
                     const v4l2_pix_format& format) override;

private:
    std::vector<uint8_t> m_picture;
};

struct ScriptedNode {
    v7::platform::V4l2NodeInfo info;
    std::shared_ptr<ScriptedDevice> device;
};

class ScriptedSource : public v7::platform::IV4l2Source {
public:
    // Adds a node "/dev/videoN" for the device, with its links.
    std::shared_ptr<ScriptedDevice> Add(v7::media::InProcessDeviceSpec camera,
                                        const std::string& byId = {},
                                        const std::string& byPath = {},
                                        std::vector<uint8_t> picture = {});
    std::vector<v7::platform::V4l2NodeInfo> ListNodes() override;
    std::unique_ptr<v7::platform::IV4l2Device> Open(const std::string& node) override;
    int Opens() const { return m_nOpens; }

private:
    std::vector<ScriptedNode> m_nodes;
    std::atomic<int> m_nOpens{0};
};

// Puts a scripted source in the kernel's place for a test's life.
class ScriptedNodes {
public:
    ScriptedNodes();
    ~ScriptedNodes();
    ScriptedSource& source() { return *m_source; }

private:
    std::shared_ptr<ScriptedSource> m_source;
};

// A camera of `card` with one format (a V4L2 FOURCC) in the given sizes.
v7::media::InProcessDeviceSpec CameraSpec(
    const std::string& card,
    const std::vector<std::pair<uint32_t, std::vector<std::pair<int, int>>>>& formats,
    uint32_t framesPerSecond = 30);

class RecordingOwner : public IVelCaptureOwner {
public:
    std::mutex& FrameLock() override { return m_frameLock; }
    bool OnCaptureFormat(int format, int width, int height) override;
    void OnCaptureFrame(const uint8_t* frame, int size) override;
    void OnCaptureStopped() override;

    bool refuseFormat = false;
    int Frames() const;
    std::vector<uint8_t> LastFrame() const;
    int Stops() const;
    std::vector<std::vector<int>> Formats() const;
    // Called with every frame (on the pacing thread).
    std::function<void(const uint8_t*, int)> onFrame;

private:
    std::mutex m_frameLock;
    mutable std::mutex m_lock;
    int m_nFrames = 0;
    int m_nStops = 0;
    std::vector<uint8_t> m_last;
    std::vector<std::vector<int>> m_formats;
};

// A clock that moves only when slept on: each sleep adds its milliseconds.
// `afterSleep` runs after each advance (a test waits there for threads that
// follow the clock).
class HandClock {
public:
    CaptureClock Clock();
    std::function<int64_t()> Microseconds();
    int64_t Now() const { return m_nNowUs; }
    int64_t SleptMs() const { return m_nSleptMs; }
    // Sleeps of 100 ms or more (the pacing loop's are 3 ms at most).
    int LongSleeps() const { return m_nLongSleeps; }
    int64_t LongSleptMs() const { return m_nLongSleptMs; }
    void Advance(int64_t microseconds) { m_nNowUs += microseconds; }
    std::function<void()> afterSleep;

private:
    std::atomic<int64_t> m_nNowUs{1000000};
    std::atomic<int64_t> m_nSleptMs{0};
    std::atomic<int> m_nLongSleeps{0};
    std::atomic<int64_t> m_nLongSleptMs{0};
};

// The bytes of an engine picture format made by ffmpeg from its test picture
// (top-down, packed), and the packed layout V4L2 gives the same format.
std::vector<uint8_t> FfmpegTestPicture(const std::string& pixelFormat, int width, int height);

}  // namespace v7test
