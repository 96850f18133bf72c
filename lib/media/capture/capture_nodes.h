#pragma once
// Where the capture side finds its devices: the kernel's /dev/video* nodes and,
// while the media engine's test-camera switch is on, the in-process test
// pattern camera after them. Tests may put a source of their own in the
// kernel's place (scripted devices, an empty device folder).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/v4l2_device.h"

namespace v7::media {

// The node name the test pattern camera answers to.
constexpr const char kTestCameraNode[] = "test-pattern:0";

// The media engine's test-camera switch: off by default.
void SetTestCameraEnabled(bool enabled);
bool TestCameraEnabled();
// The test camera's own frame rate (default 30) and the microsecond clock it
// paces its frames by (null: a steady clock). Taken by each camera when it
// starts streaming.
void SetTestCameraFrameRate(int framesPerSecond);
int TestCameraFrameRate();
void SetTestCameraClock(std::function<int64_t()> clockUs);
std::function<int64_t()> TestCameraClock();

// Puts `source` in the kernel's place (null puts the kernel back).
void SetCaptureNodeSource(std::shared_ptr<v7::platform::IV4l2Source> source);

// The nodes there are now: the source's, then the test camera's when the
// switch is on.
std::vector<v7::platform::V4l2NodeInfo> ListCaptureNodes();
std::unique_ptr<v7::platform::IV4l2Device> OpenCaptureNode(const std::string& node);

}  // namespace v7::media
