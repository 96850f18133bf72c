#pragma once
// The media engine's catalogue of video capture devices: one record per device
// found among the capture nodes, each probed once for its native formats and
// sizes, with the pseudo-format CROP of standard sizes reachable by scaling and
// cropping a larger native picture; and the questions asked before a camera is
// opened (which devices, which sizes, the nearest size, the native format of a
// size, the native size a crop size is cut from).
//
// Made with CreateVideoDeviceManager and deleted through the interface. Used
// from one thread (the video session's caller); it holds no locks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/capture/video_device_info.h"
#include "platform/devices/v4l2_device.h"

class IVelVideoSessionDeviceManager {
public:
    virtual ~IVelVideoSessionDeviceManager();
    virtual bool Init() = 0;
    virtual void Uninit() = 0;
    // Probes the device once (later calls list the cached sizes) and appends
    // its sizes to `sizes`; writes the crossbar flag into `device`. True when
    // `sizes` is not empty afterwards.
    virtual bool GetCaptureSizes(VideoDeviceInfo* device, std::vector<VideoSize>& sizes,
                                 bool cropSizes) = 0;
    virtual bool EnumerateDevices() = 0;

    // With a null array the device count goes into `count`; otherwise `count`
    // must equal it and that many records are filled. Texts are cut at 511
    // characters and always terminated.
    bool GetDevices(uint16_t& count, VideoDeviceInfo* devices);
    int IsDeviceProbed(const VideoDeviceInfo* device);
    // The native format to open for a size (0 none); for a CROP size sets
    // `needsCrop` and the native `captureSize` to cut from.
    int ChooseCaptureFormat(const VideoDeviceInfo* device, int width, int height, bool& needsCrop,
                            VideoSize& captureSize);
    int ChooseCropSource(const VideoDeviceRecord* record, int width, int height,
                         VideoSize& captureSize);
    bool FindDevice(const VideoDeviceInfo* device, VideoDeviceRecord*& record);
    bool HasCaptureSize(const VideoDeviceInfo* device, int width, int height);
    bool FindNearestSize(const VideoDeviceInfo* device, int width, int height, int& nearestWidth,
                         int& nearestHeight);
    void SetFixedSize(bool on, int width, int height);
    // The fixed sizes up to the fixed width and height.
    void GetFixedSizes(std::vector<VideoSize>& sizes);
    bool IsFixedSize() const { return m_bFixedSize; }
    void SetPreferredFormat(bool on, int format);

protected:
    bool m_bInitialised = false;
    std::vector<std::unique_ptr<VideoDeviceRecord>> m_devices;
    bool m_bCropSizes = false;
    bool m_bFixedSize = false;
    int m_nFixedWidth = 0;
    int m_nFixedHeight = 0;
    bool m_bPreferredFormat = false;
    int m_nPreferredFormat = 0;

private:
    int FirstFormatListing(const VideoDeviceRecord& record, int width, int height) const;
};

class CVelVideoSessionDeviceManager_V4l2 final : public IVelVideoSessionDeviceManager {
public:
    ~CVelVideoSessionDeviceManager_V4l2() override;
    bool Init() override;
    void Uninit() override;
    bool GetCaptureSizes(VideoDeviceInfo* device, std::vector<VideoSize>& sizes,
                         bool cropSizes) override;
    bool EnumerateDevices() override;

    // At most this many (format, size, interval) entries are read per probe.
    static constexpr int kMaxProbedEntries = 255;

private:
    void ListSizes(VideoDeviceRecord& record, std::vector<VideoSize>& sizes, bool cropSizes);
};

IVelVideoSessionDeviceManager* CreateVideoDeviceManager();

namespace v7::media {

// One capture node as enumeration names it.
struct CaptureNodeName {
    std::string node;
    std::string path;  // by-id link, else by-path link, else bus information, else kNoDevicePath
    std::string name;  // the driver's card name
    bool capture = false;
};

// Every node with its names (capture or not); a node that cannot be opened is left out.
std::vector<CaptureNodeName> NameCaptureNodes();

// Opens a device by name and path: the only capture device of that name
// whatever its path, or, where several share the name, the one with that path.
// Null when none matches. `node` receives the node opened.
std::unique_ptr<v7::platform::IV4l2Device> OpenCaptureDevice(const std::string& path,
                                                             const std::string& name,
                                                             std::string* node = nullptr);

// The native (format, size) entries a device offers, in the order the device
// lists them: one per discrete frame interval (a size repeats for each),
// step-wise ranges as the standard sizes inside them; at most `limit`.
struct ProbedEntry {
    int format = 0;
    uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
};
std::vector<ProbedEntry> ProbeCaptureEntries(v7::platform::IV4l2Device& device, int limit);

// How many inputs the device has (VIDIOC_ENUMINPUT), at most 64.
int CountCaptureInputs(v7::platform::IV4l2Device& device);

}  // namespace v7::media
