// The device manager over scripted capture nodes (enumeration, the probe, the
// CROP sizes and the size and format questions), and the kernel's node
// listing on device folders of the test's own.

#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture_fixtures.h"
#include "media/capture/capture_nodes.h"
#include "media/capture/device_manager.h"
#include "media_tools.h"

namespace {

using v7test::CameraSpec;
using v7test::ScriptedNodes;

// The scripted cameras offer formats by these kernel codes. The manager's answers in the cases
// below use other numbers for the same formats: 3 for YUY2 and 12 for MJPG.
constexpr uint32_t kYuyv = V4L2_PIX_FMT_YUYV;
constexpr uint32_t kMjpg = V4L2_PIX_FMT_MJPEG;

// A manager that is already initialised when the constructor returns, so whatever a test wants it
// to find must be in place before this object is made.
struct Manager {
    std::unique_ptr<IVelVideoSessionDeviceManager> manager{CreateVideoDeviceManager()};
    Manager() { manager->Init(); }
    // Asks twice: the null array gets the count, then an array of exactly that many records is
    // filled, as a count that differs is refused. An empty result can mean a failed call as well
    // as no devices, and with a count of 0 the second call is skipped.
    std::vector<VideoDeviceInfo> Devices() {
        uint16_t count = 0;
        if (!manager->GetDevices(count, nullptr)) return {};
        std::vector<VideoDeviceInfo> devices(count);
        if (count != 0 && !manager->GetDevices(count, devices.data())) return {};
        return devices;
    }
    // The device is taken by reference because the size call can write to its record: the crossbar
    // checks read their flag after this. The return value is not looked at, and the sizes come
    // back as text in the manager's order.
    std::vector<std::string> Sizes(VideoDeviceInfo& device, bool crop) {
        std::vector<VideoSize> sizes;
        manager->GetCaptureSizes(&device, sizes, crop);
        std::vector<std::string> texts;
        for (const VideoSize& size : sizes)
            texts.push_back(std::to_string(size.width) + "x" + std::to_string(size.height));
        return texts;
    }
};

VideoDeviceInfo Named(const std::string& path, const std::string& name) {
    VideoDeviceInfo info;
    // Copying 511 characters leaves index 511 alone. strncpy adds no terminator to a text that
    // long or longer, so the end of the string then rests on what the new record already holds
    // there.
    std::strncpy(info.szDevicePath, path.c_str(), 511);
    std::strncpy(info.szFriendlyName, name.c_str(), 511);
    return info;
}

// The camera of the YUY2 640x480, YUY2 320x240, MJPG 1280x720 media types, in this order.
void AddPartCamera(v7test::ScriptedSource& source, const std::string& extraSize = {}) {
    std::vector<std::pair<int, int>> yuyv = {{640, 480}, {320, 240}};
    // Only this exact text adds a size. Any other value is ignored without an error, so a new
    // extra size needs a line of its own here.
    if (extraSize == "352x288") yuyv.push_back({352, 288});
    source.Add(CameraSpec("Cam", {{kYuyv, yuyv}, {kMjpg, {{1280, 720}}}}),
               "/dev/v4l/by-id/usb-cam");
}

// One row of the table: `devices` fills the scripted source before a manager exists, then `check`
// questions the manager made over it. An ASSERT that fails inside `check` leaves only that lambda,
// which does no harm as nothing runs after it.
struct ManagerCase {
    const char* name;
    std::function<void(v7test::ScriptedSource&)> devices;
    std::function<void(Manager&)> check;
};

const ManagerCase kManagerCases[] = {
    {"two cameras of one name and different paths give two records",
     [](v7test::ScriptedSource& s) {
         s.Add(CameraSpec("USB Camera", {{kYuyv, {{640, 480}}}}), "/dev/v4l/by-id/usb-a");
         s.Add(CameraSpec("USB Camera", {{kYuyv, {{320, 240}}}}), "/dev/v4l/by-id/usb-b");
     },
     [](Manager& m) {
         std::vector<VideoDeviceInfo> devices = m.Devices();
         ASSERT_EQ(devices.size(), 2u);
         EXPECT_STREQ(devices[0].szDevicePath, "/dev/v4l/by-id/usb-a");
         EXPECT_STREQ(devices[1].szDevicePath, "/dev/v4l/by-id/usb-b");
         // Each opens its own node: the second lists only its own size.
         EXPECT_EQ(m.Sizes(devices[1], false), std::vector<std::string>({"320x240"}));
         // Asked after the other camera, the first one still answers with its own size, so records
         // of one name are told apart by path.
         EXPECT_EQ(m.Sizes(devices[0], false), std::vector<std::string>({"640x480"}));
     }},
    {"a device without a path gets the placeholder and a second one of that name is dropped",
     [](v7test::ScriptedSource& s) {
         s.Add(CameraSpec("Capture Card", {{kYuyv, {{640, 480}}}}));
         s.Add(CameraSpec("Capture Card", {{kYuyv, {{640, 480}}}}));
         auto camera = CameraSpec("Bus Camera", {{kYuyv, {{640, 480}}}});
         camera.busInfo = "usb-0000:00:14.0-1";
         s.Add(camera, "", "");
         s.Add(CameraSpec("Path Camera", {{kYuyv, {{640, 480}}}}), "",
               "/dev/v4l/by-path/pci-0-usb-0:2:1.0-video-index0");
     },
     [](Manager& m) {
         std::vector<VideoDeviceInfo> devices = m.Devices();
         // Four cameras went in. The two Capture Cards agree in name and in placeholder path, so
         // one record stands for both. The other two are listed under the bus info and the by-path
         // link, which serve as the path when there is no by-id link.
         ASSERT_EQ(devices.size(), 3u);
         EXPECT_STREQ(devices[0].szDevicePath, kNoDevicePath);
         EXPECT_EQ(std::strlen(devices[0].szDevicePath), 12u);
         EXPECT_STREQ(devices[0].szFriendlyName, "Capture Card");
         EXPECT_STREQ(devices[1].szDevicePath, "usb-0000:00:14.0-1");
         EXPECT_STREQ(devices[2].szDevicePath, "/dev/v4l/by-path/pci-0-usb-0:2:1.0-video-index0");
     }},
    {"GetDevices with a wrong count writes nothing, with a null array only counts",
     [](v7test::ScriptedSource& s) {
         s.Add(CameraSpec("A", {{kYuyv, {{640, 480}}}}), "/dev/v4l/by-id/a");
         s.Add(CameraSpec("B", {{kYuyv, {{640, 480}}}}), "/dev/v4l/by-id/b");
     },
     [](Manager& m) {
         // The 7 is a junk start value: the counting call must overwrite it, not read it as an
         // array length.
         uint16_t count = 7;
         ASSERT_TRUE(m.manager->GetDevices(count, nullptr));
         EXPECT_EQ(count, 2);
         std::vector<VideoDeviceInfo> devices(3);
         // A mark to show whether the refused call touches the record. The array really has room
         // for the three records claimed, so the refusal is about the count differing from the two
         // devices and not about space.
         devices[0].nFixedWidth = 99;
         uint16_t wrong = 3;
         EXPECT_FALSE(m.manager->GetDevices(wrong, devices.data()));
         EXPECT_EQ(devices[0].szFriendlyName[0], '\0');
         EXPECT_EQ(devices[0].nFixedWidth, 99);
         uint16_t right = 2;
         ASSERT_TRUE(m.manager->GetDevices(right, devices.data()));
         EXPECT_STREQ(devices[1].szFriendlyName, "B");
         // The mark is gone: a call that succeeds writes the whole record, fields the device has
         // no value for included.
         EXPECT_EQ(devices[0].nFixedWidth, 0);
     }},
    {"a path of 600 characters arrives as 511 and a terminator",
     [](v7test::ScriptedSource& s) {
         // The prefix has 15 characters, and 15 + 585 = 600.
         s.Add(CameraSpec("Long", {{kYuyv, {{640, 480}}}}),
               "/dev/v4l/by-id/" + std::string(585, 'p'));
     },
     [](Manager& m) {
         std::vector<VideoDeviceInfo> devices(1);
         // A new record could hold a zero at the end already. With the buffer full of 'x', the
         // terminator checked below must have been written by the manager.
         std::memset(devices[0].szDevicePath, 'x', sizeof(devices[0].szDevicePath));
         uint16_t count = 1;
         ASSERT_TRUE(m.manager->GetDevices(count, devices.data()));
         EXPECT_EQ(std::strlen(devices[0].szDevicePath), 511u);
         EXPECT_EQ(devices[0].szDevicePath[511], '\0');
     }},
    {"the camera with crop sizes lists its sizes and then the CROP ones",
     [](v7test::ScriptedSource& s) { AddPartCamera(s); },
     [](Manager& m) {
         // at(0) throws on an empty list, so a camera that was not found fails the test and does
         // not read past the vector.
         VideoDeviceInfo device = m.Devices().at(0);
         // The three native sizes come first in the camera's order, then five CROP sizes in rising
         // order. 320x240 and 640x480 are not repeated, being native. 960x720 can only be cut from
         // 1280x720, the one native size wide and high enough.
         EXPECT_EQ(m.Sizes(device, true),
                   std::vector<std::string>({"640x480", "320x240", "1280x720", "160x120", "240x180",
                                             "480x360", "800x600", "960x720"}));
         EXPECT_EQ(m.manager->IsDeviceProbed(&device), 1);
         // A CROP size counts as a size the device has, though no media type offers 960x720.
         // Nothing native covers 1920x1080, so that one is refused.
         EXPECT_TRUE(m.manager->HasCaptureSize(&device, 960, 720));
         EXPECT_FALSE(m.manager->HasCaptureSize(&device, 1920, 1080));
     }},
    {"a native 352x288 is listed only without crop sizes",
     [](v7test::ScriptedSource& s) { AddPartCamera(s, "352x288"); },
     [](Manager& m) {
         VideoDeviceInfo device = m.Devices().at(0);
         std::vector<std::string> cropped = m.Sizes(device, true);
         EXPECT_EQ(std::count(cropped.begin(), cropped.end(), "352x288"), 0);
         // The same manager lists the size again here, so the listing with crop sizes skips it
         // without losing it.
         std::vector<std::string> plain = m.Sizes(device, false);
         EXPECT_EQ(std::count(plain.begin(), plain.end(), "352x288"), 1);
     }},
    {"a fixed 1280x720 lists the seven fixed sizes; a fixed size not offered switches the mode off",
     [](v7test::ScriptedSource& s) {
         AddPartCamera(s);
         s.Add(CameraSpec("Small", {{kYuyv, {{320, 240}}}}), "/dev/v4l/by-id/small");
     },
     [](Manager& m) {
         std::vector<VideoDeviceInfo> devices = m.Devices();
         m.manager->SetFixedSize(true, 1280, 720);
         // The fixed list comes in rising order and includes sizes the camera does not offer
         // natively, even though crop sizes were not asked for.
         EXPECT_EQ(m.Sizes(devices[0], false),
                   std::vector<std::string>({"160x120", "240x180", "320x240", "480x360", "640x480",
                                             "960x720", "1280x720"}));
         EXPECT_TRUE(m.manager->IsFixedSize());
         // The mode belongs to the manager, not to a device. Listing a camera that lacks 1280x720
         // switches it off for all of them, so the check that it is on has to come before this
         // call.
         EXPECT_EQ(m.Sizes(devices[1], false), std::vector<std::string>({"320x240"}));
         EXPECT_FALSE(m.manager->IsFixedSize());
     }},
    {"ChooseCaptureFormat: 12 for an MJPG-only size despite preferred YUY2, 3 for YUY2 and MJPG",
     [](v7test::ScriptedSource& s) {
         s.Add(CameraSpec("Both", {{kYuyv, {{640, 480}}}, {kMjpg, {{640, 480}, {1280, 720}}}}),
               "/dev/v4l/by-id/both");
     },
     [](Manager& m) {
         VideoDeviceInfo device = m.Devices().at(0);
         // The list is dropped; the call is made to probe the device before the format questions.
         m.Sizes(device, true);
         // Starts as true so that the false expected after the first choice must have been written
         // by the call.
         bool crop = true;
         VideoSize capture;
         m.manager->SetPreferredFormat(true, 3);
         // Only MJPG has 1280x720, so the preference for format 3 gives way: the size asked for
         // counts for more than the preferred format.
         EXPECT_EQ(m.manager->ChooseCaptureFormat(&device, 1280, 720, crop, capture), 12);
         EXPECT_FALSE(crop);
         m.manager->SetPreferredFormat(false, 0);
         EXPECT_EQ(m.manager->ChooseCaptureFormat(&device, 640, 480, crop, capture), 3);
         // A CROP size: cut from the nearest wider native size of its shape.
         EXPECT_EQ(m.manager->ChooseCaptureFormat(&device, 320, 240, crop, capture), 3);
         // 320x240 is not native here. Both native sizes are wider, but only 640x480 is 4:3 like
         // the request, so the frame is cut from that and not from 1280x720.
         EXPECT_TRUE(crop);
         EXPECT_EQ(capture.width, 640);
         // 333x222 is neither a native size nor a CROP one, and 0 says that no format was found.
         EXPECT_EQ(m.manager->ChooseCaptureFormat(&device, 333, 222, crop, capture), 0);
     }},
    {"ChooseCropSource 640x480 from 800x600 and 1600x1200 picks 800x600; only 16:9 sizes give the smallest cover",
     [](v7test::ScriptedSource& s) {
         s.Add(CameraSpec("Four", {{kYuyv, {{1600, 1200}, {800, 600}}}}), "/dev/v4l/by-id/four");
         s.Add(CameraSpec("Wide", {{kMjpg, {{1920, 1080}, {1280, 720}}}}), "/dev/v4l/by-id/wide");
     },
     [](Manager& m) {
         std::vector<VideoDeviceInfo> devices = m.Devices();
         VideoSize capture;
         VideoDeviceRecord* record = nullptr;
         m.Sizes(devices[0], true);
         // The record stays the manager's: the test borrows the pointer and never frees it.
         ASSERT_TRUE(m.manager->FindDevice(&devices[0], record));
         // Both sizes are 4:3 and cover 640x480. The camera lists 1600x1200 first, so 800x600 is
         // picked for being the smaller and not for its place.
         EXPECT_EQ(m.manager->ChooseCropSource(record, 640, 480, capture), 3);
         EXPECT_EQ(capture.width, 800);
         EXPECT_EQ(capture.height, 600);
         m.Sizes(devices[1], true);
         ASSERT_TRUE(m.manager->FindDevice(&devices[1], record));
         // With no 4:3 size to cut from, shape is given up and the smallest size that covers the
         // request wins: 1280x720 is at least 640 wide and 480 high, and smaller than 1920x1080.
         EXPECT_EQ(m.manager->ChooseCropSource(record, 640, 480, capture), 12);
         EXPECT_EQ(capture.width, 1280);
         EXPECT_EQ(m.manager->ChooseCropSource(nullptr, 640, 480, capture), 0);
     }},
    {"FindNearestSize: 800x800 and 100x100 both give 640x480",
     [](v7test::ScriptedSource& s) {
         s.Add(CameraSpec("Two", {{kYuyv, {{640, 480}, {1280, 720}}}}), "/dev/v4l/by-id/two");
     },
     [](Manager& m) {
         VideoDeviceInfo device = m.Devices().at(0);
         m.Sizes(device, false);
         int w = 0, h = 0;
         // Nearest is not by area: 800x800 has 640,000 pixels, which is 281,600 from 1280x720 but
         // 332,800 from 640x480, and 640x480 is still the answer. The 100x100 below shows that the
         // result may be larger than the request.
         ASSERT_TRUE(m.manager->FindNearestSize(&device, 800, 800, w, h));
         // Width and height packed into one number, 6400480 here, so that one check compares both.
         EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480);
         ASSERT_TRUE(m.manager->FindNearestSize(&device, 100, 100, w, h));
         EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480);
         VideoDeviceInfo unknown = Named("/nowhere", "Nobody");
         EXPECT_FALSE(m.manager->FindNearestSize(&unknown, 100, 100, w, h));
     }},
    {"300 entries are probed as 255",
     [](v7test::ScriptedSource& s) {
         std::vector<std::pair<int, int>> sizes;
         // The widths run from 16 to 614 and are all different, so merging equal sizes cannot
         // explain a shorter list.
         for (int i = 0; i < 300; ++i) sizes.push_back({16 + 2 * i, 16});
         s.Add(CameraSpec("Many", {{kYuyv, sizes}}), "/dev/v4l/by-id/many");
     },
     [](Manager& m) {
         VideoDeviceInfo device = m.Devices().at(0);
         EXPECT_EQ(m.Sizes(device, false).size(), 255u);
         VideoDeviceRecord* record = nullptr;
         ASSERT_TRUE(m.manager->FindDevice(&device, record));
         // The stored record stops at 255 too, so the limit is applied when probing and not only
         // when listing.
         EXPECT_EQ(record->formats.at(0).sizes.size(), 255u);
     }},
    {"a size of several frame rates is one entry a rate; step-wise sizes give the standard ones inside",
     [](v7test::ScriptedSource& s) {
         auto camera = CameraSpec("Rates", {{kYuyv, {{640, 480}}}});
         // Three rates become three entries in the record but a single 640x480 in the listing.
         camera.formats[0].sizes[0].framesPerSecond = {30, 15, 5};
         v7::media::InProcessFormat range;
         range.fourcc = V4L2_PIX_FMT_UYVY;
         // Widths 48 to 800 in steps of 16, heights 32 to 600 in steps of 4. 800x600 fits exactly:
         // 48 + 47 x 16 and 32 + 142 x 4. 960x720 lies outside, and 640x480 fits but is listed
         // already from the first format.
         range.stepwise = {48, 800, 16, 32, 600, 4};
         camera.formats.push_back(range);
         v7::media::InProcessFormat unknown;
         unknown.fourcc = v4l2_fourcc('Z', 'Z', 'Z', 'Z');
         unknown.sizes = {{1024, 768, {30}}};
         camera.formats.push_back(unknown);
         s.Add(camera, "/dev/v4l/by-id/rates");
     },
     [](Manager& m) {
         VideoDeviceInfo device = m.Devices().at(0);
         EXPECT_EQ(m.Sizes(device, false),
                   std::vector<std::string>(
                       {"640x480", "160x120", "240x180", "320x240", "480x360", "800x600"}));
         VideoDeviceRecord* record = nullptr;
         ASSERT_TRUE(m.manager->FindDevice(&device, record));
         // Three formats went in. The one with the unknown code is left out whole, and its
         // 1024x768 is absent from the listing for the same reason.
         ASSERT_EQ(record->formats.size(), 2u);
         EXPECT_EQ(record->formats[0].sizes.size(), 3u);
         EXPECT_STREQ(record->formats[1].name, "UYVY");
     }},
    {"the crossbar flag means more than one input; a node that is not a capture node is not listed",
     [](v7test::ScriptedSource& s) {
         auto two = CameraSpec("Card", {{kYuyv, {{640, 480}}}});
         two.inputs = {"Composite", "S-Video"};
         s.Add(two, "/dev/v4l/by-id/card");
         auto output = CameraSpec("Output", {{kYuyv, {{640, 480}}}});
         // This node can stream but only puts video out. It is added between the two others, so
         // the card and the single-input camera must close up to indexes 0 and 1.
         output.capabilities = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING;
         s.Add(output, "/dev/v4l/by-id/out");
         s.Add(CameraSpec("One", {{kYuyv, {{640, 480}}}}), "/dev/v4l/by-id/one");
     },
     [](Manager& m) {
         std::vector<VideoDeviceInfo> devices = m.Devices();
         ASSERT_EQ(devices.size(), 2u);
         // The lists are not needed; the flags are read from the records after these calls.
         m.Sizes(devices[0], false);
         m.Sizes(devices[1], false);
         EXPECT_EQ(devices[0].bHasCrossbar, 1);
         EXPECT_EQ(devices[1].bHasCrossbar, 0);
     }},
};

class DeviceManagerTable : public ::testing::TestWithParam<ManagerCase> {};

TEST_P(DeviceManagerTable, Answers) {
    // Declared before the manager and so destroyed after it: the scripted nodes last as long as
    // the manager that reads them.
    ScriptedNodes nodes;
    GetParam().devices(nodes.source());
    Manager manager;
    GetParam().check(manager);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceManagerTable, ::testing::ValuesIn(kManagerCases),
                         [](const ::testing::TestParamInfo<ManagerCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "300 entries are probed as 255" becomes
                             // 300_entries_are_probed_as_255. Names must still differ after the
                             // replacement.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(DeviceManager, RecordsAndSizeRules) {
    // Pins the record's layout: a field added or a buffer resized shows up here.
    EXPECT_EQ(sizeof(VideoDeviceInfo), 1040u);
    VideoDeviceInfo info;
    EXPECT_EQ(info.szDevicePath[0], 0);
    EXPECT_EQ(info.bHasCrossbar, 0);
    // Class 0 is 4:3, 1 is 16:9 and 2 is anything else. 352x288 is 11:9, and a zero width also
    // falls into 2.
    EXPECT_EQ(ClassifyAspect(640, 480), 0);
    EXPECT_EQ(ClassifyAspect(1280, 720), 1);
    EXPECT_EQ(ClassifyAspect(352, 288), 2);
    EXPECT_EQ(ClassifyAspect(0, 480), 2);
    EXPECT_TRUE(IsStandardSize(1920, 1080));
    EXPECT_FALSE(IsStandardSize(352, 288));
    Manager uninitialised;
    // The constructor has already run Init, so what is tested is a manager after Uninit: it
    // answers false to questions and hands out no record.
    uninitialised.manager->Uninit();
    uint16_t count = 0;
    EXPECT_FALSE(uninitialised.manager->GetDevices(count, nullptr));
    VideoDeviceRecord* record = nullptr;
    VideoDeviceInfo any;
    EXPECT_FALSE(uninitialised.manager->FindDevice(&any, record));
    EXPECT_EQ(record, nullptr);
}

TEST(DeviceManager, TestCameraListedOnlyWithItsSwitch) {
    // No camera is added, so whatever is listed below can only come from the switch.
    ScriptedNodes nodes;
    {
        Manager manager;
        EXPECT_TRUE(manager.Devices().empty());
    }
    v7::media::SetTestCameraEnabled(true);
    Manager manager;
    std::vector<VideoDeviceInfo> devices = manager.Devices();
    // Off again before the ASSERT, which would leave the test at once on failure. The switch is
    // not tied to a manager, and left on it would add this camera to later tests.
    v7::media::SetTestCameraEnabled(false);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_STREQ(devices[0].szFriendlyName, "Test Pattern Camera");
    // On again because the size call has to open the camera that was listed.
    v7::media::SetTestCameraEnabled(true);
    EXPECT_EQ(manager.Sizes(devices[0], false),
              std::vector<std::string>({"640x480", "320x240", "1280x720"}));
    v7::media::SetTestCameraEnabled(false);
    EXPECT_EQ(devices[0].bHasCrossbar, 1);
}

// The kernel's listing on folders of the test's own: nothing in an empty
// folder, only character devices named video<N>, links found by target. /dev/null
// stands in for a node: it opens, but answers no capture request.
TEST(KernelNodes, ListsOnlyVideoCharacterDevices) {
    const std::string root = v7test::TempPath("devroot");
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    auto empty = v7::platform::MakeKernelV4l2Source(root);
    EXPECT_TRUE(empty->ListNodes().empty());
    EXPECT_EQ(empty->Open(root + "/video0"), nullptr);

    // Three entries for three rules: video1 has a fitting name but is a plain file, video0 leads
    // to a character device, and videox leads to one too but has no number.
    ASSERT_TRUE(v7test::WriteBytes(root + "/video1", {1, 2, 3}));
    ASSERT_EQ(::symlink("/dev/null", (root + "/video0").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", (root + "/videox").c_str()), 0);
    ASSERT_EQ(::mkdir((root + "/v4l").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((root + "/v4l/by-id").c_str(), 0700), 0);
    // A relative link is resolved from the folder that holds it, so two steps up from v4l/by-id
    // reach the root.
    ASSERT_EQ(::symlink("../../video0", (root + "/v4l/by-id/usb-Maker_Cam-video-index0").c_str()),
              0);
    auto source = v7::platform::MakeKernelV4l2Source(root);
    std::vector<v7::platform::V4l2NodeInfo> nodes = source->ListNodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].node, root + "/video0");
    EXPECT_EQ(nodes[0].byId, root + "/v4l/by-id/usb-Maker_Cam-video-index0");
    // No by-path folder was made, and that leaves the field empty without dropping the node.
    EXPECT_TRUE(nodes[0].byPath.empty());
    EXPECT_EQ(source->Open(root + "/video1"), nullptr);  // not a character device
    std::unique_ptr<v7::platform::IV4l2Device> node = source->Open(nodes[0].node);
    ASSERT_NE(node, nullptr);
    v4l2_capability capability{};
    // Opening is not enough to be a camera: /dev/null is a character device but fails the
    // capability request, which is why the manager below lists nothing.
    EXPECT_NE(node->Ioctl(VIDIOC_QUERYCAP, &capability), 0);

    // Through the capture side: such a node is no camera.
    v7::media::SetCaptureNodeSource(std::shared_ptr<v7::platform::IV4l2Source>(std::move(source)));
    Manager manager;
    EXPECT_TRUE(manager.Devices().empty());
    // The node source is shared by managers made later, so it is reset here; otherwise they would
    // go on reading this test's folder.
    v7::media::SetCaptureNodeSource(nullptr);
}

}  // namespace
