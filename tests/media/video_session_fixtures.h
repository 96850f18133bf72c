#pragma once
// What the video session tests share: a session over the test pattern camera
// (and scripted devices in the kernel's place), sinks that record what the
// session hands them, an encoder that checks every picture it is given, H.264
// frames of the test pattern, and a window with panels to show streams in.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture_fixtures.h"
#include "media/capture/test_pattern_camera.h"
#include "media/capture/video_device_info.h"
#include "media/video_codec/video_encoder.h"
#include "media/video_session/vel_video_session.h"
#include "media/video_session/video_session_local.h"

class wxFrame;
class wxPanel;

namespace v7test {

// The renderers' manager, started with a pool large enough for every test,
// and let go at the end; register after the toolkit's environment.
class RenderPoolEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

struct EncodedFrame {
    int16_t id = 0;
    int16_t subId = 0;
    std::vector<uint8_t> data;
    int type = 0;
    int width = 0;
    int height = 0;
    int64_t clockUs = 0;  // the capture clock when it came
};

class RecordingEventSink : public IVelVideoSessionEvent {
public:
    void OnEncodedFrame(int16_t id, int16_t subId, const uint8_t* data, int size, int frameType,
                        int width, int height) override;
    bool IsSendEnabled(int16_t, int16_t) override { return sendEnabled; }
    bool IsPreviewBlank() override {
        ++previewQuestions;
        return previewBlank;
    }

    std::atomic<bool> sendEnabled{true};
    std::atomic<bool> previewBlank{false};
    // How often the session asked (once a captured frame).
    std::atomic<int> previewQuestions{0};
    // Stamps each frame when set.
    std::function<int64_t()> clockUs;
    size_t Count() const;
    std::vector<EncodedFrame> Frames() const;

private:
    mutable std::mutex m_lock;
    std::vector<EncodedFrame> m_frames;
};

class RecordingFrameSink : public IVelVideoSessionFrameEvent {
public:
    void OnLocalFrame(int16_t id, int16_t subId, const uint8_t* data, int size) override;
    int Count() const;
    int LastSize() const;
    std::vector<uint8_t> Last() const;

private:
    mutable std::mutex m_lock;
    int m_nCount = 0;
    std::vector<uint8_t> m_last;
};

// What the checking encoder saw, shared with the test.
struct EncoderLog {
    std::atomic<int> made{0};
    std::atomic<int> opens{0};
    std::atomic<int> encodes{0};
    std::atomic<int> wrongSize{0};
    std::atomic<int> resets{0};
    std::atomic<int> resetSames{0};
    // Opens fail from the n-th encoder made on (0: none fails).
    std::atomic<int> failFromEncoder{0};
};

// An encoder that reads every byte of the picture its Open announced, counts
// pictures of another length, and writes one byte a frame.
class CheckingEncoder : public CVideoEncoder {
public:
    CheckingEncoder(std::shared_ptr<EncoderLog> log, int number)
        : m_log(std::move(log)), m_nNumber(number) {}
    bool Open(int width, int height, int bitrateKbps, int inputFormat, int frameRate,
              int keyIntervalSeconds, int, bool, int, int) override;
    void Close() override { m_bOpen = false; }
    int Encode(const uint8_t* input, int inputLength, uint8_t* output, int outputCapacity,
               int& frameType) override;
    bool Reset(int bitrateKbps, int frameRate, int keyIntervalSeconds) override;
    void ResetSame() override { ++m_log->resetSames; }

private:
    std::shared_ptr<EncoderLog> m_log;
    int m_nNumber = 0;
    int64_t m_nExpected = 0;
};

// Puts checking encoders in the local captures' place while it lives.
class CheckingEncoders {
public:
    CheckingEncoders();
    ~CheckingEncoders();
    std::shared_ptr<EncoderLog> log = std::make_shared<EncoderLog>();
};

// The test pattern camera switched on, scripted devices in the kernel's
// place (none unless a test adds them), a session made and initialised.
class SessionFixture {
public:
    SessionFixture();
    ~SessionFixture();
    v7test::ScriptedSource& nodes() { return m_nodes.source(); }
    // The session made (and initialised unless `init` is false).
    CVelVideoSession& Session(bool init = true);
    // The listed record of the device with this friendly name.
    VideoDeviceInfo Device(const std::string& name);
    VideoDeviceInfo Camera() { return Device(v7::media::kTestCameraName); }
    // Starts the camera with the device tester's values, at `width` x `height`.
    bool StartTester(int16_t id, int16_t subId, VideoDeviceInfo& device, int width = 320,
                     int height = 240, bool noEncoder = false, int bitrate = 192);
    void Destroy();

    RecordingEventSink events;
    RecordingFrameSink frames;

private:
    v7test::ScriptedNodes m_nodes;
    CVelVideoSession* m_pSession = nullptr;
};

// H.264 frames of the test pattern, as x264 codes them for the session.
std::vector<std::vector<uint8_t>> PatternStream(int width, int height, int count);

// A top-level window with side-by-side panels of one size.
struct PanelWindow {
    PanelWindow(const std::string& title, int panels, int width, int height, int x = 40,
                int y = 40);
    ~PanelWindow();
    wxFrame* frame = nullptr;
    std::vector<wxPanel*> panels;
};

// Threads of this process now.
int ThreadCount();
// The process's resident memory in bytes.
int64_t ResidentBytes();

}  // namespace v7test
