/*
 * Turns V4L2 nodes into device records that list formats and sizes, then answers which format and
 * size a capture should use. EnumerateDevices keeps one record for each distinct pair of name and
 * path, and GetCaptureSizes opens the node, probes it and caches the result in that record. The
 * choosers read only the records, so they have nothing to pick from until GetCaptureSizes has
 * filled them. Crop mode, fixed size and preferred format are manager state that steers later
 * calls, whichever device those concern. Lookups fail while the initialised flag is off.
 */
#include "media/capture/device_manager.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/capture/capture_nodes.h"

namespace v7::media {
namespace {

// V4L2 text fields have a fixed size, so the scan is bounded by the field and a text that fills it
// without a terminator is still read correctly.
std::string FieldText(const uint8_t* field, size_t size) {
    const char* text = reinterpret_cast<const char*>(field);
    return std::string(text, strnlen(text, size));
}

// With V4L2_CAP_DEVICE_CAPS set, capabilities describes the whole physical device and device_caps
// just the opened node. Reading the wrong one would let a camera's metadata node pass as a capture
// node. Streaming is required too, because the capture manager works with mapped buffers.
bool IsCaptureNode(const v4l2_capability& capability) {
    const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0
                              ? capability.device_caps
                              : capability.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0 && (caps & V4L2_CAP_STREAMING) != 0;
}

// The standard sizes a step-wise range holds, in the order IsStandardSize lists them.
std::vector<std::pair<int, int>> StandardSizesIn(const v4l2_frmsize_stepwise& range) {
    static const int standard[][2] = {{160, 120}, {240, 180}, {320, 240},  {480, 360},  {640, 480},
                                      {800, 600}, {960, 720}, {1280, 720}, {1920, 1080}};
    std::vector<std::pair<int, int>> sizes;
    for (const auto& size : standard) {
        const uint32_t w = static_cast<uint32_t>(size[0]);
        const uint32_t h = static_cast<uint32_t>(size[1]);
        if (w < range.min_width || w > range.max_width || h < range.min_height ||
            h > range.max_height)
            continue;
        // Steps count from the minimum, not from zero: with a minimum of 48 and a step of 32,
        // width 640 leaves 592 % 32 = 16 and is dropped. Testing for a step above 1 first also
        // keeps a step of 0 out of the modulo.
        if (range.step_width > 1 && (w - range.min_width) % range.step_width != 0) continue;
        if (range.step_height > 1 && (h - range.min_height) % range.step_height != 0) continue;
        sizes.emplace_back(size[0], size[1]);
    }
    return sizes;
}

// Discrete intervals of one size count one entry each; a step-wise or
// continuous interval range counts once.
int IntervalCount(v7::platform::IV4l2Device& device, uint32_t fourcc, int width, int height,
                  int limit) {
    int count = 0;
    for (uint32_t index = 0; count < limit; ++index) {
        v4l2_frmivalenum interval{};
        interval.index = index;
        interval.pixel_format = fourcc;
        interval.width = static_cast<uint32_t>(width);
        interval.height = static_cast<uint32_t>(height);
        // The driver reports the end of the list as an error, so a failed call ends the count
        // instead of failing the probe.
        if (device.Ioctl(VIDIOC_ENUM_FRAMEINTERVALS, &interval) != 0) break;
        ++count;
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
    }
    // A device that cannot enumerate intervals still yields 1, otherwise its sizes would vanish
    // from the probe.
    return std::max(count, 1);
}

}  // namespace

// Nodes that do not open or do not answer VIDIOC_QUERYCAP are left out. Nodes that cannot capture
// stay in with capture false, so callers must test that flag. Each device is released at the end
// of its turn, so no node is held open when the list is returned.
std::vector<CaptureNodeName> NameCaptureNodes() {
    std::vector<CaptureNodeName> names;
    for (const v7::platform::V4l2NodeInfo& info : ListCaptureNodes()) {
        std::unique_ptr<v7::platform::IV4l2Device> device = OpenCaptureNode(info.node);
        if (!device) continue;
        v4l2_capability capability{};
        if (device->Ioctl(VIDIOC_QUERYCAP, &capability) != 0) continue;
        CaptureNodeName name;
        name.node = info.node;
        name.name = FieldText(capability.card, sizeof(capability.card));
        name.capture = IsCaptureNode(capability);
        // The by-id link comes first because it follows the camera from port to port, while
        // by-path and bus_info describe where it is plugged in.
        if (!info.byId.empty())
            name.path = info.byId;
        else if (!info.byPath.empty())
            name.path = info.byPath;
        else
            name.path = FieldText(capability.bus_info, sizeof(capability.bus_info));
        if (name.path.empty()) name.path = kNoDevicePath;
        names.push_back(std::move(name));
    }
    return names;
}

// Looks the device up afresh among the present nodes, since a /dev/video number can change between
// runs. The result is null when nothing matches, and node is then left untouched.
std::unique_ptr<v7::platform::IV4l2Device> OpenCaptureDevice(const std::string& path,
                                                             const std::string& name,
                                                             std::string* node) {
    std::vector<CaptureNodeName> named;
    for (CaptureNodeName& entry : NameCaptureNodes())
        if (entry.capture && entry.name == name) named.push_back(std::move(entry));
    const CaptureNodeName* chosen = nullptr;
    // A name that occurs once is enough, even if the path differs, so a camera moved to another
    // port still opens. With two cameras of the same name the path must match exactly, and if
    // neither does, none is chosen.
    if (named.size() == 1) {
        chosen = &named.front();
    } else {
        for (const CaptureNodeName& entry : named)
            if (entry.path == path) {
                chosen = &entry;
                break;
            }
    }
    if (chosen == nullptr) return nullptr;
    if (node != nullptr) *node = chosen->node;
    return OpenCaptureNode(chosen->node);
}

// Walks formats, then sizes, then intervals, and adds one entry per interval: a size with three
// discrete intervals takes three places. The limit is shared by all formats, so early ones can use
// it up. The index bounds of 256 and 4096 end the walk on a device that never reports the end of a
// list.
std::vector<ProbedEntry> ProbeCaptureEntries(v7::platform::IV4l2Device& device, int limit) {
    std::vector<ProbedEntry> entries;
    for (uint32_t formatIndex = 0; static_cast<int>(entries.size()) < limit && formatIndex < 256;
         ++formatIndex) {
        v4l2_fmtdesc description{};
        description.index = formatIndex;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (device.Ioctl(VIDIOC_ENUM_FMT, &description) != 0) break;
        const int format = FormatFromFourcc(description.pixelformat);
        // Formats the engine does not know are read past, not listed.
        auto add = [&](int width, int height) {
            // Passing the room that is left stops the interval queries as soon as the list would
            // be full.
            const int repeats = IntervalCount(device, description.pixelformat, width, height,
                                              limit - static_cast<int>(entries.size()));
            for (int i = 0; i < repeats && static_cast<int>(entries.size()) < limit; ++i)
                entries.push_back({format, description.pixelformat, width, height});
        };
        for (uint32_t sizeIndex = 0; static_cast<int>(entries.size()) < limit && sizeIndex < 4096;
             ++sizeIndex) {
            v4l2_frmsizeenum size{};
            size.index = sizeIndex;
            size.pixel_format = description.pixelformat;
            if (device.Ioctl(VIDIOC_ENUM_FRAMESIZES, &size) != 0) break;
            // Discrete sizes come one per index, so the loop goes on to the next. A step-wise or
            // continuous range is described in full by a single answer, which is why the branch
            // below ends the loop.
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                if (format != 0)
                    add(static_cast<int>(size.discrete.width),
                        static_cast<int>(size.discrete.height));
                continue;
            }
            if (format != 0)
                for (const auto& standard : StandardSizesIn(size.stepwise))
                    add(standard.first, standard.second);
            break;
        }
    }
    std::vector<ProbedEntry> known;
    for (const ProbedEntry& entry : entries)
        if (entry.format != 0) known.push_back(entry);
    return known;
}

// GetCaptureSizes reports a crossbar when this exceeds 1, as there is then an input to choose. A
// device without input enumeration gives 0, and the bound of 64 ends the loop if the driver never
// does.
int CountCaptureInputs(v7::platform::IV4l2Device& device) {
    int count = 0;
    for (uint32_t index = 0; index < 64; ++index) {
        v4l2_input input{};
        input.index = index;
        if (device.Ioctl(VIDIOC_ENUMINPUT, &input) != 0) break;
        ++count;
    }
    return count;
}

}  // namespace v7::media

namespace {

// Stops at the terminator, so leftover bytes behind the text in a fixed field do not make equal
// names differ.
bool SameText(const char* a, const char* b) { return std::strncmp(a, b, 512) == 0; }

bool Lists(const VideoFormatEntry& format, int width, int height) {
    return std::any_of(format.sizes.begin(), format.sizes.end(), [&](const VideoSizeEntry& size) {
        return size.width == width && size.height == height;
    });
}

// Order of choice when no preferred format applies: a size listed under both 5 and 2 is captured
// as 2.
const int kFormatOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 12};

}  // namespace

IVelVideoSessionDeviceManager::~IVelVideoSessionDeviceManager() = default;

// Meant to be called twice: with null devices to learn the count, then with an array of exactly
// that many entries.
bool IVelVideoSessionDeviceManager::GetDevices(uint16_t& count, VideoDeviceInfo* devices) {
    if (!m_bInitialised) return false;
    if (!EnumerateDevices()) return false;
    if (devices == nullptr) {
        count = static_cast<uint16_t>(m_devices.size() & 0xFFFF);
        return true;
    }
    // The devices are enumerated again on each call, so a camera plugged in between the two calls
    // makes the count differ. The call then fails rather than overrun the array, and the caller
    // must ask for the count again.
    if (count != m_devices.size()) return false;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        VideoDeviceInfo& out = devices[i];
        // Both records hold the texts in fields of the same size.
        static_assert(sizeof out.szDevicePath == sizeof m_devices[i]->szDevicePath, "same field");
        static_assert(sizeof out.szFriendlyName == sizeof m_devices[i]->szFriendlyName,
                      "same field");
        std::memcpy(out.szDevicePath, m_devices[i]->szDevicePath, sizeof out.szDevicePath);
        out.szDevicePath[sizeof out.szDevicePath - 1] = '\0';
        std::memcpy(out.szFriendlyName, m_devices[i]->szFriendlyName, sizeof out.szFriendlyName);
        out.szFriendlyName[sizeof out.szFriendlyName - 1] = '\0';
        out.bFixedSize = 0;
        out.nFixedWidth = 0;
        out.nFixedHeight = 0;
    }
    return true;
}

// Both path and name must match. The record stays owned by m_devices, and since enumeration only
// appends and the list holds pointers to the records, the returned pointer stays valid until the
// manager is destroyed. Devices are enumerated here only if the list is empty, so a camera plugged
// in later is not found until GetDevices runs.
bool IVelVideoSessionDeviceManager::FindDevice(const VideoDeviceInfo* device,
                                               VideoDeviceRecord*& record) {
    record = nullptr;
    if (!m_bInitialised || device == nullptr) return false;
    if (m_devices.empty() && !EnumerateDevices()) return false;
    for (const auto& candidate : m_devices) {
        if (SameText(candidate->szDevicePath, device->szDevicePath) &&
            SameText(candidate->szFriendlyName, device->szFriendlyName)) {
            record = candidate.get();
            return true;
        }
    }
    return false;
}

// The value 0 covers both an unknown device and one whose sizes were not fetched yet;
// GetCaptureSizes sets the mark when it succeeds.
int IVelVideoSessionDeviceManager::IsDeviceProbed(const VideoDeviceInfo* device) {
    VideoDeviceRecord* record = nullptr;
    return FindDevice(device, record) ? record->nProbed : 0;
}

// The crop entry is searched as well, so a size that can only be reached by cropping also answers
// true.
bool IVelVideoSessionDeviceManager::HasCaptureSize(const VideoDeviceInfo* device, int width,
                                                   int height) {
    VideoDeviceRecord* record = nullptr;
    if (!FindDevice(device, record)) return false;
    return std::any_of(
        record->formats.begin(), record->formats.end(),
        [&](const VideoFormatEntry& format) { return Lists(format, width, height); });
}

// Returns 0 when neither the preferred format nor one in kFormatOrder lists the size. The crop
// entry is refused as a preference because the callers need a format the camera really delivers.
int IVelVideoSessionDeviceManager::FirstFormatListing(const VideoDeviceRecord& record, int width,
                                                      int height) const {
    auto lists = [&](int id) {
        return std::any_of(record.formats.begin(), record.formats.end(),
                           [&](const VideoFormatEntry& format) {
                               return format.format == id && Lists(format, width, height);
                           });
    };
    if (m_bPreferredFormat && m_nPreferredFormat != kCaptureFormatCrop && lists(m_nPreferredFormat))
        return m_nPreferredFormat;
    for (int id : kFormatOrder)
        if (lists(id)) return id;
    return 0;
}

// Returns the format to open the camera with, or 0 for none. captureSize stays the asked size
// unless a crop is needed, in which case it becomes the larger size to capture and cut down.
int IVelVideoSessionDeviceManager::ChooseCaptureFormat(const VideoDeviceInfo* device, int width,
                                                       int height, bool& needsCrop,
                                                       VideoSize& captureSize) {
    needsCrop = false;
    captureSize = {width, height};
    VideoDeviceRecord* record = nullptr;
    if (!FindDevice(device, record)) return 0;
    std::vector<int> ids;
    for (const VideoFormatEntry& format : record->formats)
        if (Lists(format, width, height)) ids.push_back(format.format);
    auto has = [&](int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    // A lone native format is taken at once, which also covers an id that kFormatOrder does not
    // hold.
    if (ids.size() == 1 && ids.front() != kCaptureFormatCrop) return ids.front();
    if (m_bPreferredFormat && has(m_nPreferredFormat)) return m_nPreferredFormat;
    for (int id : kFormatOrder)
        if (has(id)) return id;
    // Native formats were tried above, so a crop is the last resort, and it is used only if the
    // latest GetCaptureSizes call asked for crop sizes. needsCrop is set before a source is found,
    // so callers should test the returned format first.
    if (has(kCaptureFormatCrop) && m_bCropSizes) {
        needsCrop = true;
        return ChooseCropSource(record, width, height, captureSize);
    }
    return 0;
}

// Picks what to capture in two passes: first the narrowest size of the same aspect class, then the
// smallest size of whatever shape that covers the request.
int IVelVideoSessionDeviceManager::ChooseCropSource(const VideoDeviceRecord* record, int width,
                                                    int height, VideoSize& captureSize) {
    if (record == nullptr) return 0;
    const int aspect = ClassifyAspect(width, height);
    bool found = false;
    int bestExcess = 4000;
    for (const VideoFormatEntry& format : record->formats) {
        if (format.format == kCaptureFormatCrop) continue;
        for (const VideoSizeEntry& size : format.sizes) {
            if (size.aspect != aspect || size.width < width) continue;
            // Asked for 480x360 with 640x480 and 800x600 in the same class, the excess is 160
            // against 320, so 640x480 wins. Starting at 4000 means a size 4000 or more pixels too
            // wide is not considered. On a tie the first one listed stays.
            if (size.width - width < bestExcess) {
                bestExcess = size.width - width;
                captureSize = {size.width, size.height};
                found = true;
            }
        }
    }
    if (found) {
        const int format = FirstFormatListing(*record, captureSize.width, captureSize.height);
        if (format != 0) return format;
    }
    found = false;
    // Here the aspect may differ, so both dimensions must cover the request. For 640x480 on a
    // camera with just 1280x720 and 1920x1080, the areas are 921600 and 2073600, and 1280x720 is
    // taken. Areas of 16000000 and above never qualify.
    int64_t bestArea = 16000000;
    for (const VideoFormatEntry& format : record->formats) {
        if (format.format == kCaptureFormatCrop) continue;
        for (const VideoSizeEntry& size : format.sizes) {
            if (size.width < width || size.height < height) continue;
            const int64_t area = int64_t{size.width} * size.height;
            if (area < bestArea) {
                bestArea = area;
                captureSize = {size.width, size.height};
                found = true;
            }
        }
    }
    return found ? FirstFormatListing(*record, captureSize.width, captureSize.height) : 0;
}

// Nearness is measured by area, and a size no larger than the request is preferred even when a
// larger one is closer. For 600x450 (270000) a camera with 480x360 (172800) and 640x480 (307200)
// gives 480x360, although 640x480 is nearer. The outputs are left untouched when false is
// returned.
bool IVelVideoSessionDeviceManager::FindNearestSize(const VideoDeviceInfo* device, int width,
                                                    int height, int& nearestWidth,
                                                    int& nearestHeight) {
    VideoDeviceRecord* record = nullptr;
    if (!FindDevice(device, record)) return false;
    const int64_t asked = int64_t{width} * height;
    bool chosen = false;
    bool anySmaller = false;
    int64_t best = 16000000;
    for (const VideoFormatEntry& format : record->formats) {
        for (const VideoSizeEntry& size : format.sizes) {
            const int64_t area = int64_t{size.width} * size.height;
            if (area > asked) continue;
            anySmaller = true;
            if (asked - area < best) {
                best = asked - area;
                nearestWidth = size.width;
                nearestHeight = size.height;
                chosen = true;
            }
        }
    }
    if (anySmaller) return chosen;
    // Reached only when every listed size is larger than the request, so the smallest excess wins,
    // or when there are no sizes, which returns false.
    best = 16000000;
    for (const VideoFormatEntry& format : record->formats) {
        for (const VideoSizeEntry& size : format.sizes) {
            const int64_t difference = std::llabs(int64_t{size.width} * size.height - asked);
            if (difference < best) {
                best = difference;
                nearestWidth = size.width;
                nearestHeight = size.height;
                chosen = true;
            }
        }
    }
    return chosen;
}

// Stores the wish without checking it against a device; ListSizes does that once the formats are
// known.
void IVelVideoSessionDeviceManager::SetFixedSize(bool on, int width, int height) {
    m_bFixedSize = on;
    m_nFixedWidth = width;
    m_nFixedHeight = height;
}

// Appends the sizes that fit inside the fixed one in both dimensions: a fixed 640x480 gives five,
// from 160x120 to 640x480.
void IVelVideoSessionDeviceManager::GetFixedSizes(std::vector<VideoSize>& sizes) {
    static const int fixed[][2] = {{160, 120}, {240, 180}, {320, 240}, {480, 360},
                                   {640, 480}, {960, 720}, {1280, 720}};
    for (const auto& size : fixed)
        if (size[0] <= m_nFixedWidth && size[1] <= m_nFixedHeight)
            sizes.push_back({size[0], size[1]});
}

void IVelVideoSessionDeviceManager::SetPreferredFormat(bool on, int format) {
    m_bPreferredFormat = on;
    m_nPreferredFormat = format;
}

CVelVideoSessionDeviceManager_V4l2::~CVelVideoSessionDeviceManager_V4l2() {
    Uninit();
    m_devices.clear();
}

bool CVelVideoSessionDeviceManager_V4l2::Init() {
    m_bInitialised = true;
    return true;
}

// The records stay, so after another Init the cached sizes are used without probing again.
void CVelVideoSessionDeviceManager_V4l2::Uninit() { m_bInitialised = false; }

// Adds new devices and never removes one, so records keep their cached formats and pointers to
// them stay valid.
bool CVelVideoSessionDeviceManager_V4l2::EnumerateDevices() {
    for (const v7::media::CaptureNodeName& node : v7::media::NameCaptureNodes()) {
        if (!node.capture) continue;
        auto record = std::make_unique<VideoDeviceRecord>();
        CopyDeviceText(record->szFriendlyName, sizeof(record->szFriendlyName), node.name);
        CopyDeviceText(record->szDevicePath, sizeof(record->szDevicePath), node.path);
        // Compares the copied fields rather than the node's strings, so both sides have been
        // through the same copy into fixed-size fields.
        const bool known =
            std::any_of(m_devices.begin(), m_devices.end(), [&](const auto& existing) {
                return SameText(existing->szFriendlyName, record->szFriendlyName) &&
                       SameText(existing->szDevicePath, record->szDevicePath);
            });
        if (!known) m_devices.push_back(std::move(record));
    }
    return true;
}

// Does not enumerate, so the device must already have a record from GetDevices or FindDevice.
// Sizes are appended and an empty list means failure, so pass an empty vector.
bool CVelVideoSessionDeviceManager_V4l2::GetCaptureSizes(VideoDeviceInfo* device,
                                                         std::vector<VideoSize>& sizes,
                                                         bool cropSizes) {
    if (!m_bInitialised || device == nullptr) return false;
    m_bCropSizes = cropSizes;
    VideoDeviceRecord* record = nullptr;
    for (const auto& candidate : m_devices)
        if (SameText(candidate->szFriendlyName, device->szFriendlyName) &&
            SameText(candidate->szDevicePath, device->szDevicePath))
            record = candidate.get();
    if (record == nullptr) return false;
    if (!record->bCapsCached) {
        std::unique_ptr<v7::platform::IV4l2Device> node =
            v7::media::OpenCaptureDevice(record->szDevicePath, record->szFriendlyName);
        if (!node) return false;
        const std::vector<v7::media::ProbedEntry> entries =
            v7::media::ProbeCaptureEntries(*node, kMaxProbedEntries);
        record->bHasCrossbar = v7::media::CountCaptureInputs(*node) > 1 ? 1 : 0;
        // Closes the node as soon as the queries are done, so it is not held open while the record
        // is built.
        node.reset();
        for (const v7::media::ProbedEntry& entry : entries) {
            const VideoSizeEntry size{entry.width, entry.height,
                                      ClassifyAspect(entry.width, entry.height)};
            // Groups the flat probe list by format, keeping the probe order. Sizes repeated for
            // several intervals stay repeated here, and ListSizes removes the duplicates.
            auto format =
                std::find_if(record->formats.begin(), record->formats.end(),
                             [&](const VideoFormatEntry& f) { return f.format == entry.format; });
            if (format != record->formats.end()) {
                format->sizes.push_back(size);
            } else {
                VideoFormatEntry added;
                added.format = entry.format;
                added.name = CaptureFormatName(entry.format);
                added.sizes.push_back(size);
                record->formats.push_back(std::move(added));
            }
        }
        // Adds a pseudo format that holds the standard sizes the camera lacks but can supply by
        // cutting down a larger picture.
        if (cropSizes && !m_bFixedSize) {
            // The largest size of each aspect class, and the standard sizes present natively.
            VideoSize largest[3];
            std::vector<std::pair<int, int>> native;
            for (const VideoFormatEntry& format : record->formats) {
                for (const VideoSizeEntry& size : format.sizes) {
                    VideoSize& top = largest[std::clamp(size.aspect, 0, 2)];
                    // Both dimensions must grow, so a size that is wider but no taller does not
                    // replace the one held.
                    if (size.width > top.width && size.height > top.height)
                        top = {size.width, size.height};
                    const bool wide = (size.width == 1280 && size.height == 720) ||
                                      (size.width == 1920 && size.height == 1080);
                    if (IsStandardSize(size.width, size.height) && size.aspect == (wide ? 1 : 0))
                        native.emplace_back(size.width, size.height);
                }
            }
            static const int standard[][2] = {{160, 120}, {240, 180},  {320, 240},
                                              {480, 360}, {640, 480},  {800, 600},
                                              {960, 720}, {1280, 720}, {1920, 1080}};
            VideoFormatEntry crop;
            crop.format = kCaptureFormatCrop;
            crop.name = CaptureFormatName(kCaptureFormatCrop);
            for (const auto& size : standard) {
                if (std::find(native.begin(), native.end(), std::make_pair(size[0], size[1])) !=
                    native.end())
                    continue;
                // One class's largest size must cover both dimensions by itself. If the only
                // largest is 1280x720, then 960x720 is reachable by cropping and 1920x1080 is not.
                const bool reachable =
                    std::any_of(std::begin(largest), std::end(largest), [&](const VideoSize& top) {
                        return top.width >= size[0] && top.height >= size[1];
                    });
                if (reachable)
                    crop.sizes.push_back({size[0], size[1], ClassifyAspect(size[0], size[1])});
            }
            if (!crop.sizes.empty()) record->formats.push_back(std::move(crop));
        }
    }
    device->bHasCrossbar = record->bHasCrossbar;
    ListSizes(*record, sizes, cropSizes);
    if (sizes.empty()) return false;
    // Marked only after a non-empty list, so a device that gave no sizes is probed again on the
    // next call.
    record->nProbed = 1;
    record->bCapsCached = 1;
    return true;
}

void CVelVideoSessionDeviceManager_V4l2::ListSizes(VideoDeviceRecord& record,
                                                   std::vector<VideoSize>& sizes, bool cropSizes) {
    if (m_bFixedSize) {
        const bool listed = std::any_of(
            record.formats.begin(), record.formats.end(),
            [&](const VideoFormatEntry& f) { return Lists(f, m_nFixedWidth, m_nFixedHeight); });
        // Turns fixed mode off for the whole manager, so it stays off for later calls until
        // SetFixedSize is called again.
        if (!listed) m_bFixedSize = false;
    }
    if (m_bFixedSize) {
        GetFixedSizes(sizes);
        return;
    }
    for (const VideoFormatEntry& format : record.formats) {
        for (const VideoSizeEntry& size : format.sizes) {
            // In crop mode only standard sizes are offered, whether native or from the crop entry;
            // otherwise each distinct size is listed.
            if (cropSizes && !IsStandardSize(size.width, size.height)) continue;
            const bool held = std::any_of(sizes.begin(), sizes.end(), [&](const VideoSize& s) {
                return s.width == size.width && s.height == size.height;
            });
            if (!held) sizes.push_back({size.width, size.height});
        }
    }
}

// Returns null when the allocation fails. The caller owns the manager and must delete it.
IVelVideoSessionDeviceManager* CreateVideoDeviceManager() {
    return new (std::nothrow) CVelVideoSessionDeviceManager_V4l2();
}
