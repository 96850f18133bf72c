// The PTZ settings dialog over the engine stand-in's capture devices, made by
// its class name on the run's display, driving a camera on a pseudo-terminal;
// and the camera-control command (type 3) of another participant reaching
// the same camera, or not.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "participant_test_env.h"
#include "frame/dialogs/ptz_config_dialog.h"
#include "logic/ptz/ptz_config_store.h"
#include "ptz_settings_text.h"
#include "serial_pty.h"
#include "logic/audio_initializer.h"
#include "logic/message_custom.h"
#include "logic/video_device_loader.h"
#include "v7_common/profile_dir.h"
#include "window_snapshot.h"

namespace {

using namespace participant_test;
using popup_test::LogText;
using v7test::PtyCamera;

using ptz_test::Describe;
using ptz_test::Record;

// Flattens the stored record to comma-separated text: type index, port index, address index,
// speed, then two more numbers. The word none means that the store has no record for the id, which
// keeps a missing record apart from one full of zeros.
std::string Stored(const wxString& device) {
    PtzCameraSettings s;
    if (!PtzConfigStore::Instance()->Find(device, &s)) return "none";
    return Describe(s);
}

DeviceInfoRecord Device(const wxString& id, const wxString& name) {
    return AudioInitializer::MakeRecord(id, name);
}

const char kChineseName[] = "高清摄像头";
// Type index 10 is PELCO-D, and port index 0 is serial port 1, where the fixture's pseudo-terminal
// sits. Address index 0 goes out as address 1, and speed 50 appears in the frames as hex 32.
const PtzCameraSettings kPelcoOnThePty = Record(10, 0, 0, 50, 0, 0);

// Gives each test an empty settings store and a camera line of its own. The store is a
// process-wide singleton backed by a file, so both have to be reset or records from one test would
// show up in the next.
class PtzDialogTest : public ParticipantTest {
protected:
    void SetUp() override {
        ParticipantTest::SetUp();
        ResetStore();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // working pseudo-terminal.
        ASSERT_TRUE(m_camera.Ok());
    }
    void TearDown() override {
        ResetStore();
        ParticipantTest::TearDown();
    }
    // Drops the singleton before deleting the file. The next Instance() call then starts without
    // records from memory or from disk. In the other order, anything written while the instance
    // goes away would survive.
    static void ResetStore() {
        PtzConfigStore::ReleaseInstance();
        std::remove((GetPellinord7ProfileDir() + "/config/ptz.ini").c_str());
    }
    // The dialog as the class registry makes it.
    CPtzConfig* Make() {
        // The registry returns null for a class name it does not know. The cast below then gives
        // null too, so one check covers both an unknown name and an object of another class.
        wxObject* object = wxCreateDynamicObject("CPtzConfig");
        auto* dialog = dynamic_cast<CPtzConfig*>(object);
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr) {
            delete object;
            return nullptr;
        }
        // Two-step creation: the registry uses the default constructor, and the window and its
        // controls exist only after Create. A failed Create is recorded here, but the pointer is
        // still returned.
        EXPECT_TRUE(dialog->Create(MakeParent(), wxID_ANY, "PTZ"));
        return dialog;
    }
    template <typename Control>
    static Control* Find(CPtzConfig* dialog, int id) {
        // Looks the control up by id and checks its class as well, so an id that moved to another
        // kind of control fails here with the id printed.
        auto* control = dynamic_cast<Control*>(dialog->FindWindow(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static void Choose(CPtzConfig* dialog, int id, int item) {
        auto* list = Find<wxComboBox>(dialog, id);
        // SetSelection changes the list without sending an event, so the selection event a user
        // would cause is built and processed by hand. ProcessEvent returns after the handlers have
        // run, which lets callers check the results at once.
        list->SetSelection(item);
        wxCommandEvent event(wxEVT_COMBOBOX, id);
        event.SetInt(item);
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    }
    // A mouse event on a control button's handler, with the event's own id.
    static void Mouse(CPtzConfig* dialog, wxEventType type, int id, int buttonId = 0) {
        // buttonId names the window that receives the event when it differs from the id carried in
        // the event. With 0, both are the same button.
        wxWindow* button = dialog->FindWindow(buttonId != 0 ? buttonId : id);
        ASSERT_NE(button, nullptr);
        wxMouseEvent event(type);
        event.SetId(id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    static std::vector<std::string> Items(wxComboBox* list) {
        std::vector<std::string> items;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            items.push_back(list->GetString(i).utf8_string());
        return items;
    }
    // Stands in for serial port 1, which is port index 0 in a record. It is built before SetUp
    // runs and records the writes with their line settings.
    PtyCamera m_camera{1};
};

// ---- The dialog ------------------------------------------------------------------------------

TEST_F(PtzDialogTest, WithoutACaptureDeviceOneEmptyItemIsSeeded) {
    SimulatedEngine& engine = Start(false);
    // The engine is running but reports no camera, unlike the next test, where no engine is
    // started at all.
    engine.SetDevices(kDeviceCamera, false, {});
    CPtzConfig* dialog = Make();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(Items(Find<wxComboBox>(dialog, CPtzConfig::ID_DEVICE)), std::vector<std::string>{""});
    // The default record is stored under an empty device id: type 11 is SONY, port 0 is COM1,
    // address index 0 is address 1 and the speed is 50.
    EXPECT_EQ(Stored(""), "11,0,0,50,0,0");
    EXPECT_EQ(Find<wxComboBox>(dialog, CPtzConfig::ID_TYPE)->GetStringSelection(), "SONY");
    // One entry for each type index from 0 to 20.
    EXPECT_EQ(Find<wxComboBox>(dialog, CPtzConfig::ID_TYPE)->GetCount(), 21u);
    EXPECT_EQ(
        Items(Find<wxComboBox>(dialog, CPtzConfig::ID_PORT)),
        (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}));
    // The list offers ten addresses, fewer than the 64 a record may hold, so a valid record can
    // have an address that this list cannot show.
    EXPECT_EQ(Find<wxComboBox>(dialog, CPtzConfig::ID_ADDRESS)->GetCount(), 10u);
    EXPECT_EQ(Items(Find<wxComboBox>(dialog, CPtzConfig::ID_PRESET)),
              std::vector<std::string>{"默认预置位"});
    EXPECT_EQ(Find<wxSlider>(dialog, CPtzConfig::ID_SPEED)->GetValue(), 50);
}

TEST_F(PtzDialogTest, WithoutAConferenceOneEmptyItemIsSeeded) {
    CPtzConfig* dialog = Make();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Items(Find<wxComboBox>(dialog, CPtzConfig::ID_DEVICE)), std::vector<std::string>{""});
    EXPECT_EQ(Stored(""), "11,0,0,50,0,0");
    // The seeded record is a VISCA camera at address 1 on COM1.
    m_camera.Clear();
    Mouse(dialog, wxEVT_LEFT_DOWN, CPtzConfig::ID_UP);
    // 81 is hex 80 plus address 1, and 0A is speed 50 scaled to a range of 20: 50 * 20 / 100 = 10.
    // One press gives two events because a VISCA frame is written twice.
    EXPECT_EQ(m_camera.events, (std::vector<std::string>{"9600 8N1 81 01 06 01 00 0A 03 01 FF",
                                                         "9600 8N1 81 01 06 01 00 0A 03 01 FF"}));
}

TEST_F(PtzDialogTest, EachDeviceIsSeededAndASelectionShowsItsRecordWithoutStoring) {
    SimulatedEngine& engine = Start(false);
    // A record whose texts fill their fields to the end, without a zero.
    DeviceInfoRecord full = Device("", "");
    // Overwrites the whole array, so the reader has to stop at the array's size and not at a
    // terminator. The checks below expect 512 characters for both the id and the name.
    for (char16_t& unit : full.id) unit = u'i';
    for (char16_t& unit : full.name) unit = u'n';
    engine.SetDevices(kDeviceCamera, false,
                      {Device("/dev/video0", "Integrated Camera"),
                       Device("/dev/video2", wxString::FromUTF8(kChineseName)), full});
    // A record from ptz.ini, with indexes no list holds (hand-edited).
    PtzConfigStore::Instance()->Set("/dev/video2", Record(3, 5, 40, 70, 9, 2));
    // The record for /dev/video2 is already in the store when the dialog is made. Seeding must
    // fill in the missing records and leave this one as it is.
    CPtzConfig* dialog = Make();
    ASSERT_NE(dialog, nullptr);
    auto* devices = Find<wxComboBox>(dialog, CPtzConfig::ID_DEVICE);
    ASSERT_EQ(Items(devices),
              (std::vector<std::string>{"Integrated Camera", kChineseName, std::string(512, 'n')}));
    // Records are keyed by device id, while the list shows device names. The checks therefore use
    // the paths here and the names above.
    EXPECT_EQ(Stored("/dev/video0"), "11,0,0,50,0,0");
    EXPECT_EQ(Stored("/dev/video2"), "3,5,40,70,9,2");
    EXPECT_EQ(Stored(wxString(std::string(512, 'i'))), "11,0,0,50,0,0");

    // Saving clears the dirty flag left by Set and by the seeding. If the flag is set after the
    // selection below, the selection itself must have stored something.
    ASSERT_TRUE(PtzConfigStore::Instance()->Save());
    Choose(dialog, CPtzConfig::ID_DEVICE, 1);
    EXPECT_FALSE(PtzConfigStore::Instance()->IsDirty());
    // Type 3 selects PIH-1016 and port index 5 selects COM6. Address index 40 lies past the ten
    // items and the preset index past the single item, so those two lists show no selection.
    EXPECT_EQ(Find<wxComboBox>(dialog, CPtzConfig::ID_TYPE)->GetStringSelection(), "PIH-1016");
    EXPECT_EQ(Find<wxComboBox>(dialog, CPtzConfig::ID_PORT)->GetStringSelection(), "COM6");
    EXPECT_EQ(Find<wxComboBox>(dialog, CPtzConfig::ID_ADDRESS)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(Find<wxComboBox>(dialog, CPtzConfig::ID_PRESET)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(Find<wxSlider>(dialog, CPtzConfig::ID_SPEED)->GetValue(), 70);
    // Going back to the first device must replace the values and the empty selections left by the
    // second one, again without marking the store as changed.
    Choose(dialog, CPtzConfig::ID_DEVICE, 0);
    EXPECT_EQ(Find<wxComboBox>(dialog, CPtzConfig::ID_TYPE)->GetStringSelection(), "SONY");
    EXPECT_EQ(Find<wxSlider>(dialog, CPtzConfig::ID_SPEED)->GetValue(), 50);
    EXPECT_FALSE(PtzConfigStore::Instance()->IsDirty());
}

TEST_F(PtzDialogTest, NoMoreDevicesAreListedThanTheLoaderTakes) {
    SimulatedEngine& engine = Start(false);
    std::vector<DeviceInfoRecord> many;
    // Each device gets its own id and name, so the counts below cannot shrink because two devices
    // share a record.
    for (int i = 0; i < VideoDeviceLoader::kMaxDevices + 44; ++i)
        many.push_back(
            Device(wxString::Format("/dev/video%d", i), wxString::Format("Camera %d", i)));
    engine.SetDevices(kDeviceCamera, false, many);
    CPtzConfig* dialog = Make();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Find<wxComboBox>(dialog, CPtzConfig::ID_DEVICE)->GetCount(),
              static_cast<unsigned>(VideoDeviceLoader::kMaxDevices));
    // Seeding stops at the same limit as the list: a device that is not listed gets no record
    // either.
    EXPECT_EQ(PtzConfigStore::Instance()->Records().size(),
              static_cast<size_t>(VideoDeviceLoader::kMaxDevices));
}

TEST_F(PtzDialogTest, ListAndSliderEditsStoreAndClosingSaves) {
    SimulatedEngine& engine = Start(false);
    engine.SetDevices(kDeviceCamera, false,
                      {Device("/dev/video0", "Integrated Camera"), Device("/dev/video1", "USB")});
    CPtzConfig* dialog = Make();
    ASSERT_NE(dialog, nullptr);
    // The device is chosen first because later edits go to the record of the selected device. Type
    // 10 is PELCO-D, port index 3 is COM4 and address index 7 is address 8.
    Choose(dialog, CPtzConfig::ID_DEVICE, 1);
    Choose(dialog, CPtzConfig::ID_TYPE, 10);
    Choose(dialog, CPtzConfig::ID_PORT, 3);
    Choose(dialog, CPtzConfig::ID_ADDRESS, 7);
    Choose(dialog, CPtzConfig::ID_PRESET, 0);
    auto* slider = Find<wxSlider>(dialog, CPtzConfig::ID_SPEED);
    // SetValue moves the slider silently, just as SetSelection does for the lists, so the slider
    // event has to be sent by hand.
    slider->SetValue(80);
    wxCommandEvent moved(wxEVT_SLIDER, CPtzConfig::ID_SPEED);
    moved.SetInt(80);
    moved.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(Stored("/dev/video1"), "10,3,7,80,0,0");
    // The other device still has its seeded record, which shows that the edits reached the
    // selected device alone.
    EXPECT_EQ(Stored("/dev/video0"), "11,0,0,50,0,0");
    EXPECT_TRUE(PtzConfigStore::Instance()->IsDirty());

    const std::string path = PtzConfigStore::Instance()->GetPath();
    EXPECT_EQ(path, GetPellinord7ProfileDir() + "/config/ptz.ini");
    dialog->Destroy();
    // Destroy on a top-level window may put off the deletion until events are processed. The save
    // that comes with closing is checked after the event loop has had its turn.
    popup_test::RunEvents(20);
    EXPECT_FALSE(PtzConfigStore::Instance()->IsDirty());
    // A second store object on the same path reads what reached the disk. The singleton would
    // answer from memory and prove nothing about the file.
    PtzConfigStore reread(path);
    reread.Load();
    PtzCameraSettings found;
    ASSERT_TRUE(reread.Find("/dev/video1", &found));
    EXPECT_EQ(Describe(found), "10,3,7,80,0,0");
}

TEST_F(PtzDialogTest, AHeldButtonMovesTheCameraAndItsReleaseStopsIt) {
    SimulatedEngine& engine = Start(false);
    engine.SetDevices(kDeviceCamera, false, {Device("/dev/video0", "Integrated Camera")});
    // Set before the dialog is made; otherwise seeding would give the device the default VISCA
    // record and the frames would differ.
    PtzConfigStore::Instance()->Set("/dev/video0", kPelcoOnThePty);
    CPtzConfig* dialog = Make();
    ASSERT_NE(dialog, nullptr);
    // In the tilt frame 08 is the move and 32 is speed 50. The last byte is the sum after FF: 01 +
    // 08 + 32 = 3B. The stop has no move and no speed, so its sum is just the address, 01.
    const std::string tiltUp = "2400 8N1 FF 01 00 08 00 32 3B",
                      stop = "2400 8N1 FF 01 00 00 00 00 01";
    m_camera.Clear();
    Mouse(dialog, wxEVT_LEFT_DOWN, CPtzConfig::ID_UP);
    Mouse(dialog, wxEVT_LEFT_UP, CPtzConfig::ID_UP);
    EXPECT_EQ(m_camera.events, (std::vector<std::string>{tiltUp, stop}));
    // A release with no press before it still stops.
    m_camera.Clear();
    Mouse(dialog, wxEVT_LEFT_UP, CPtzConfig::ID_UP);
    EXPECT_EQ(m_camera.events, std::vector<std::string>{stop});
    // The remembered stop goes with id 10000; other ids send nothing.
    m_camera.Clear();
    // The zoom frame carries no speed: 01 + 40 = 41. The release comes through the handler of
    // another button, so the stop has to come from the remembered press and not from the button
    // that was hit.
    Mouse(dialog, wxEVT_LEFT_DOWN, CPtzConfig::ID_ZOOM_IN);
    Mouse(dialog, wxEVT_LEFT_UP, CPtzConfig::ID_BUTTON_STOP, CPtzConfig::ID_DOWN);
    Mouse(dialog, wxEVT_LEFT_DOWN, 12345, CPtzConfig::ID_DOWN);
    Mouse(dialog, wxEVT_LEFT_UP, 12345, CPtzConfig::ID_DOWN);
    EXPECT_EQ(m_camera.events, (std::vector<std::string>{"2400 8N1 FF 01 00 40 00 00 41",
                                                         "2400 8N1 FF 01 00 00 00 00 01"}));
    // The preset buttons store and recall the default preset.
    m_camera.Clear();
    wxCommandEvent recall(wxEVT_BUTTON, CPtzConfig::ID_RECALL_PRESET);
    dialog->FindWindow(CPtzConfig::ID_RECALL_PRESET)->GetEventHandler()->ProcessEvent(recall);
    wxCommandEvent store(wxEVT_BUTTON, CPtzConfig::ID_SET_PRESET);
    dialog->FindWindow(CPtzConfig::ID_SET_PRESET)->GetEventHandler()->ProcessEvent(store);
    // 07 recalls and 03 stores, in the order of the two clicks. The default preset goes out as 10,
    // so the sums are 01 + 07 + 10 = 18 and 01 + 03 + 10 = 14.
    EXPECT_EQ(m_camera.events, (std::vector<std::string>{"2400 8N1 FF 01 00 07 00 10 18",
                                                         "2400 8N1 FF 01 00 03 00 10 14"}));
}

TEST_F(PtzDialogTest, TheColumnLabelsUseTahomaOrItsFontconfigSubstitute) {
    SimulatedEngine& engine = Start(false);
    engine.SetDevices(kDeviceCamera, false, {Device("/dev/video0", "Integrated Camera")});
    const wxString face = CPtzConfig::ColumnLabelFace();
    ASSERT_FALSE(face.empty());
    // Without Tahoma on the machine, the face must be the one fontconfig substitutes. The test
    // asks fc-match for it, so no font name is fixed here.
    if (face != "Tahoma") {
        FILE* pipe = ::popen("fc-match -f '%{family[0]}' Tahoma 2>/dev/null", "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[256] = {};
        // Reads at most 255 of the 256 bytes and uses the returned count as the length. The format
        // string has no newline, so nothing needs trimming.
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
        ::pclose(pipe);
        EXPECT_EQ(face.utf8_string(), std::string(buffer, n));
    }
    CPtzConfig* dialog = Make();
    ASSERT_NE(dialog, nullptr);
    int labels = 0;
    // Declared as std::function because the lambda calls itself by name, which a variable declared
    // with auto could not do in its own initializer.
    std::function<void(wxWindow*)> visit = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* label = dynamic_cast<wxStaticText*>(child)) {
                const std::string text = label->GetLabel().utf8_string();
                if (text == "Video" || text == "解码器类型" || text == "解码器连接端口" ||
                    text == "解码器编号") {
                    ++labels;
                    EXPECT_EQ(label->GetFont().GetFaceName(), face) << text;
                    EXPECT_EQ(label->GetFont().GetPointSize(), 10) << text;
                }
            }
            visit(child);
        }
    };
    visit(dialog);
    // Without this count the test would also pass if no label had matched, since the font checks
    // run only for labels that were found.
    EXPECT_EQ(labels, 4);
    dialog->Show();
    EXPECT_TRUE(
        v7test::SaveWindowSnapshot(dialog, popup_test::ScreenshotPath("ptz_config_dialog")));
}

// ---- The camera-control command of another participant ----------------------------------------

class PtzRemoteTest : public PtzDialogTest {
protected:
    // Participant ids used as senders. Enter() joins the second one with the host role, and the
    // drop test relies on the first one not having it.
    static constexpr uint16_t kParticipant = 5, kHost = 6;
    // Builds the eight-byte payload: the action, then the camera index, both 32-bit with the low
    // byte first. For (201, 1) that is C9 00 00 00 01 00 00 00. The cast to unsigned keeps the
    // shifts well defined for negative values.
    static std::vector<uint8_t> TwoValues(int32_t first, int32_t second) {
        std::vector<uint8_t> out;
        for (int32_t v : {first, second})
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return out;
    }
    // Takes the payload by value and drops its last byte, so eight bytes become seven, one too few
    // for two values. The input must not be empty.
    static std::vector<uint8_t> Shortened(std::vector<uint8_t> bytes) {
        bytes.pop_back();
        return bytes;
    }
    SimulatedEngine& Enter() {
        SimulatedEngine& engine = Start(false, 1, true);
        EXPECT_TRUE(engine.Join(kParticipant, "Pat"));
        EXPECT_TRUE(engine.Join(kHost, "Hal", kRoleHost));
        Reload(engine);
        Clear(engine);
        meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
        // Camera index 0 in a command means this device and index 1 the second one below. The ids
        // must match the keys used with the store, because the settings are looked up by device
        // id.
        general.SetVideoCaptureDevice("/dev/video0", "Integrated Camera");
        general.SetSecondVideoCaptureDeviceId("/dev/video1");
        // Both records use port index 0, so both cameras share the pseudo-terminal. Their frames
        // can still be told apart: 2400 baud and address 01 for the first, 9600 baud and 83 for
        // the second.
        PtzConfigStore::Instance()->Set("/dev/video0", kPelcoOnThePty);
        PtzConfigStore::Instance()->Set("/dev/video1",
                                        Record(11, 0, 2, 100, 0, 0));  // VISCA address 3
        return engine;
    }
    void Receive(SimulatedEngine& engine, uint16_t from, const std::vector<uint8_t>& payload) {
        // Clearing first means that the events afterwards belong to this one command. Settle runs
        // before the caller looks at them.
        m_camera.Clear();
        ASSERT_TRUE(engine.Custom(from, 3, payload));
        Settle(engine);
    }
};

TEST_F(PtzRemoteTest, TheHostsCommandsDriveEachCameraAndANewMoveStopsTheRunningOne) {
    SimulatedEngine& engine = Enter();
    // Whatever an earlier command left running on the cameras is stopped first.
    Receive(engine, kHost, TwoValues(201, 0));
    Receive(engine, kHost, TwoValues(201, 1));
    // 101 is tilt up and 201 its stop: the code that ends a move is the move's code plus 100.
    Receive(engine, kHost, TwoValues(101, 0));
    EXPECT_EQ(m_camera.events, std::vector<std::string>{"2400 8N1 FF 01 00 08 00 32 3B"});
    // The camera still tilts: the pan first stops the tilt.
    Receive(engine, kHost, TwoValues(103, 0));
    // Pan left is 04, and its speed goes in the fifth byte, while the tilt speed goes in the
    // sixth: 01 + 04 + 32 = 37.
    EXPECT_EQ(m_camera.events, (std::vector<std::string>{"2400 8N1 FF 01 00 00 00 00 01",
                                                         "2400 8N1 FF 01 00 04 32 00 37"}));
    // A stop ends the move; the next move starts at once.
    Receive(engine, kHost, TwoValues(203, 0));
    EXPECT_EQ(m_camera.events, std::vector<std::string>{"2400 8N1 FF 01 00 00 00 00 01"});
    Receive(engine, kHost, TwoValues(104, 0));
    // A single frame here shows that the 203 above cleared the running move; otherwise another
    // stop would come before the pan.
    EXPECT_EQ(m_camera.events, std::vector<std::string>{"2400 8N1 FF 01 00 02 32 00 35"});
    Receive(engine, kHost, TwoValues(204, 0));
    // The second camera keeps its own moves.
    Receive(engine, kHost, TwoValues(105, 1));
    // 83 is hex 80 plus address 3, from address index 2. The two events are the doubled VISCA
    // frame, with no stop frame before them.
    EXPECT_EQ(m_camera.events, (std::vector<std::string>{"9600 8N1 83 01 04 07 27 FF 00 00 00",
                                                         "9600 8N1 83 01 04 07 27 FF 00 00 00"}));
    // Ends the zoom so that no move is left running on the second camera when the test finishes.
    Receive(engine, kHost, TwoValues(205, 1));
}

TEST_F(PtzRemoteTest, ShortPayloadsAndOtherSendersAreDroppedWithALogLine) {
    SimulatedEngine& engine = Enter();
    const struct {
        const char* name;
        uint16_t from;
        std::vector<uint8_t> payload;
        const char* reason;
    } cases[] = {
        {"7 bytes from the host", kHost, Shortened(TwoValues(101, 0)),
         "payload shorter than two values"},
        {"a participant", kParticipant, TwoValues(101, 0), "sender is not the host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is copied before the command so that the checks below count the lines added by
        // this case and not those of earlier ones.
        const std::string before = LogText();
        Receive(engine, c.from, c.payload);
        const std::string head =
            "Custom Command:[nCommandType=3, nSender=" + std::to_string(c.from);
        // The command is logged on arrival even when it is dropped, so a dropped command leaves
        // both a Recv and a Drop line.
        EXPECT_EQ(NewLines(before, "Recv " + head + ", DataLen="), 1u);
        EXPECT_EQ(NewLines(before, "Drop " + head + ", reason=" + c.reason + "]"), 1u);
        // No control line and no opened port: the command is turned away before it gets to the
        // camera code, not after a failed attempt to send.
        EXPECT_EQ(NewLines(before, "PtzControlCamera:"), 0u);
        EXPECT_EQ(m_camera.opens, 0);
        EXPECT_TRUE(m_camera.events.empty());
    }
}

}  // namespace
