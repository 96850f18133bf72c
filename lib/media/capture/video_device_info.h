#pragma once
// The records of the video capture side: VideoDeviceInfo, the fixed-layout
// record that crosses the engine's interface in caller-allocated arrays, the
// device manager's own VideoDeviceRecord with its formats and sizes, and the
// size rules the device manager and the capture manager share.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The pseudo-format of sizes reached by scaling and cropping a larger native
// picture.
constexpr int kCaptureFormatCrop = 13;

// The path of a device that has no link and no bus information: 12 characters.
constexpr const char kNoDevicePath[] = "(no devpath)";
static_assert(sizeof(kNoDevicePath) == 13, "the placeholder path has 12 characters");

#pragma pack(push, 4)
struct VideoDeviceInfo {
    char szDevicePath[512];
    char szFriendlyName[512];
    uint8_t bFixedSize;
    uint8_t reserved1[3];
    int32_t nFixedWidth;
    int32_t nFixedHeight;
    uint8_t bHasCrossbar;
    uint8_t reserved2[3];

    // Both texts and both flags zeroed; the fixed size is left as it was.
    VideoDeviceInfo() {
        std::memset(szDevicePath, 0, sizeof(szDevicePath));
        std::memset(szFriendlyName, 0, sizeof(szFriendlyName));
        bFixedSize = 0;
        bHasCrossbar = 0;
    }
};
#pragma pack(pop)
static_assert(sizeof(VideoDeviceInfo) == 1040, "VideoDeviceInfo is 1040 bytes");
static_assert(offsetof(VideoDeviceInfo, szDevicePath) == 0, "device path at 0");
static_assert(offsetof(VideoDeviceInfo, szFriendlyName) == 512, "friendly name at 512");
static_assert(offsetof(VideoDeviceInfo, bFixedSize) == 1024, "fixed-size flag at 1024");
static_assert(offsetof(VideoDeviceInfo, nFixedWidth) == 1028, "fixed width at 1028");
static_assert(offsetof(VideoDeviceInfo, nFixedHeight) == 1032, "fixed height at 1032");
static_assert(offsetof(VideoDeviceInfo, bHasCrossbar) == 1036, "crossbar flag at 1036");

struct VideoSize {
    int32_t width = 0;
    int32_t height = 0;
};

struct VideoSizeEntry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t aspect = 2;  // ClassifyAspect
};

struct VideoFormatEntry {
    int32_t format = 0;
    const char* name = "";
    std::vector<VideoSizeEntry> sizes;  // in discovery order, repeats kept
};

struct VideoDeviceRecord {
    char szDevicePath[512] = {};
    char szFriendlyName[512] = {};
    uint8_t bHasCrossbar = 0;
    std::vector<VideoFormatEntry> formats;
    int32_t nProbed = 0;
    uint8_t bCapsCached = 0;
};

// 0 for 4:3, 1 for 16:9, 2 for any other shape (and for a side of 0 or less).
int ClassifyAspect(int width, int height);
// 160x120, 240x180, 320x240, 480x360, 640x480, 800x600, 960x720, 1280x720, 1920x1080.
bool IsStandardSize(int width, int height);

// The engine format of a V4L2 pixel format: YU12 1, YV12 2, YUYV 3, YVYU 4,
// UYVY 5, BGR3 6, BGR4 and XR24 7, RGBO 8, MJPG and JPEG 12; 0 for the rest.
int FormatFromFourcc(uint32_t fourcc);
// The V4L2 pixel formats that open an engine format (the first is the usual one);
// empty for an id without one.
std::vector<uint32_t> FourccsOfFormat(int format);
// The name a format entry carries ("I420" .. "MJPG", "CROP").
const char* CaptureFormatName(int format);

// Copies `text` into a fixed text field of `size` bytes: at most size - 1
// characters, the rest zero, always terminated.
void CopyDeviceText(char* field, size_t size, const std::string& text);
