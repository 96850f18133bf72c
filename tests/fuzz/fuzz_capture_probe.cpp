// A capture node's answers to the probe (capabilities, formats, frame sizes,
// intervals, inputs) through the device manager: any answers give records and
// size lists or false, never a loop without end, a read past an answer nor an
// entry list over its limit, also for sizes of 0, negative when read as
// signed, or repeated without end.
//
// Input: each request the device is asked takes the next bytes of the input as
// its answer: one byte (even: success, odd: EINVAL) and then as many bytes as
// the request's structure holds (the rest zero when the input runs out); an
// exhausted input answers EINVAL.

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "media/capture/capture_nodes.h"
#include "media/capture/device_manager.h"

namespace {

class AnsweringDevice final : public v7::platform::IV4l2Device {
public:
    AnsweringDevice(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int Ioctl(unsigned long request, void* argument) override {
        if (m_at >= m_size || argument == nullptr) return EINVAL;
        const bool fails = (m_data[m_at++] & 1) != 0;
        const size_t length = _IOC_SIZE(request);
        const size_t taken = std::min(length, m_size - m_at);
        if (!fails) {
            // The request's own fields (index, format asked for) stay as the caller set
            // them where the answer is short, as a driver leaves them.
            std::memcpy(argument, m_data + m_at, taken);
            if (request == VIDIOC_QUERYCAP) {
                auto* capability = static_cast<v4l2_capability*>(argument);
                capability->capabilities |= V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
                capability->device_caps |= V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
            }
        }
        m_at += taken;
        return fails ? EINVAL : 0;
    }
    void* Map(size_t, int64_t) override { return nullptr; }
    void Unmap(void*, size_t) override {}
    int Poll(int) override { return -1; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

class OneNode final : public v7::platform::IV4l2Source {
public:
    OneNode(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    std::vector<v7::platform::V4l2NodeInfo> ListNodes() override {
        return {{"/dev/video0", "/dev/v4l/by-id/x", ""}};
    }
    std::unique_ptr<v7::platform::IV4l2Device> Open(const std::string&) override {
        return std::make_unique<AnsweringDevice>(m_data, m_size);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AnsweringDevice device(data, size);
    const std::vector<v7::media::ProbedEntry> entries = v7::media::ProbeCaptureEntries(device, 255);
    V7_FUZZ_CHECK(entries.size() <= 255);
    for (const v7::media::ProbedEntry& entry : entries)
        V7_FUZZ_CHECK(entry.format >= 1 && entry.format <= 12);
    AnsweringDevice inputs(data, size);
    V7_FUZZ_CHECK(v7::media::CountCaptureInputs(inputs) <= 64);

    // The same answers to every open, through the manager's enumeration and probe.
    v7::media::SetCaptureNodeSource(std::make_shared<OneNode>(data, size));
    std::unique_ptr<IVelVideoSessionDeviceManager> manager(CreateVideoDeviceManager());
    manager->Init();
    uint16_t count = 0;
    if (manager->GetDevices(count, nullptr) && count == 1) {
        VideoDeviceInfo info;
        V7_FUZZ_CHECK(manager->GetDevices(count, &info));
        V7_FUZZ_CHECK(info.szDevicePath[511] == '\0' && info.szFriendlyName[511] == '\0');
        for (bool crop : {true, false}) {
            std::vector<VideoSize> sizes;
            manager->GetCaptureSizes(&info, sizes, crop);
            V7_FUZZ_CHECK(sizes.size() <= 255 + 9);
            bool needsCrop = false;
            VideoSize capture;
            (void)manager->ChooseCaptureFormat(&info, 640, 480, needsCrop, capture);
            int w = 0, h = 0;
            (void)manager->FindNearestSize(&info, 640, 480, w, h);
        }
    }
    manager.reset();
    v7::media::SetCaptureNodeSource(nullptr);
    return 0;
}
