#pragma once
// The test pattern camera: an in-process capture device, listed while the
// media engine's test-camera switch is on, that offers YUYV 640 x 480 and
// 320 x 240 and MJPG 1280 x 720 at its own frame rate. Each picture has
// colour bars, a square that moves with the frame number, a band of noise that
// changes every frame (so that encoders meet real rates) and the frame number
// as a row of 16 black and white blocks at the top. It has a brightness and a
// pattern control and two inputs.

#include <linux/videodev2.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/devices/v4l2_device.h"

namespace v7::media {

constexpr const char kTestCameraName[] = "Test Pattern Camera";
constexpr uint32_t kTestCameraBrightness =
    V4L2_CID_BRIGHTNESS;  // 0-255, 128 leaves the picture as drawn
constexpr uint32_t kTestCameraPattern =
    V4L2_CID_TEST_PATTERN;  // 0 bars, square and noise; 1 bars only

std::unique_ptr<v7::platform::IV4l2Device> MakeTestPatternCamera();

// Picture `frame` of the camera as an I420 picture of width x height (both even).
// `input` 1 draws the bars in reverse order.
void DrawTestPattern(std::vector<uint8_t>& i420, int width, int height, uint32_t frame,
                     int brightness = 128, int pattern = 0, int input = 0);

// The frame number coded in a picture, read from its luma samples (`stride`
// bytes a row, `step` bytes from one sample to the next: 1 planar, 2 YUYV);
// -1 when the picture carries no readable number.
int64_t ReadTestPatternFrame(const uint8_t* luma, int width, int height, int stride, int step);

// The rows the frame-number code takes at the top of a picture of `height`.
int TestPatternCodeRows(int height);

}  // namespace v7::media
