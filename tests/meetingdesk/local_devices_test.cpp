// The local devices over the engine stand-in's simulated microphones,
// speakers and cameras: the audio initializer with its session-log warnings,
// the camera list and its view, the channel selector and the start-up camera
// choice (general.ini updated when the camera is found by name only).

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/wfstream.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "frame_model_fixture.h"
#include "popup_test_env.h"
#include "popups/session_info_wnd.h"
#include "logic/audio_initializer.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/video_device_loader.h"
#include "logic/video_device_use_list.h"
#include "logic/view_model.h"

namespace {

using conference_engine::SimulatedEngine;

// Goes through MakeRecord so that a test device is encoded and cut just like the records the
// initializer builds itself; only the default flag is added here.
DeviceInfoRecord Device(const wxString& id, const wxString& name, bool isDefault) {
    DeviceInfoRecord record = AudioInitializer::MakeRecord(id, name);
    record.isDefault = isDefault ? 1 : 0;
    return record;
}

// Stops at the first zero but never reads past the 512 units of the field. A record without a
// terminator would give 512 units, which is how the 511-unit test below would notice it.
std::u16string Id(const DeviceInfoRecord& record) {
    return std::u16string(record.id, std::find(record.id, record.id + 512, u'\0'));
}

// A reference into the shared configuration, not a copy: what a test sets through it is what the
// code under test reads.
meetingdesk::CGeneralConfig& General() {
    return meetingdesk::ConfigHolder::Instance()->GetGeneral();
}

// Stands in for the camera list's view. Name and index are joined into one string, so a single
// comparison checks both along with the order of the calls.
struct ListView : IVideoDevicePresentation {
    void AddDevice(const wxString& name, int index) override {
        added.push_back(name + ":" + std::to_string(index));
    }
    std::vector<wxString> added;
};

// Records what the video initializer tells its presentation. The setters share one list, which
// lets a test check their order across different methods; the size menu is kept apart because only
// its contents matter.
struct Report : IVideoInitializerReport {
    void* GetPreviewRenderWindow() override { return window; }
    void BuildCaptureSizeMenu(const std::vector<uint32_t>& sizes) override { menu = sizes; }
    void SetVideoDeviceEnabled(int enabled) override {
        calls.push_back("device " + std::to_string(enabled));
    }
    void SetCaptureSizeEnabled(int enabled) override {
        calls.push_back("size " + std::to_string(enabled));
    }
    void SetChosenBitRate(int kbps) override { calls.push_back("kbps " + std::to_string(kbps)); }
    void SetChosenSize(int32_t size) override { calls.push_back("chosen " + std::to_string(size)); }
    // Null unless a test points it at a local int, which then serves as a non-null window handle.
    void* window = nullptr;
    std::vector<uint32_t> menu;
    std::vector<std::string> calls;
};

// Exists only to be registered with the mediator under the misc panel's id, so commands that reach
// it are dropped.
struct MiscModel : AbsViewModel {
    void DoCooperation(ICmdArgs* /*args*/) override {}
};

// Sets up the log window and an empty use list but starts no engine. Tests that need one call
// Start(); the others check the behaviour without it.
class LocalDevicesTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        m_pLog = new wxSessionInfoWnd(nullptr, nullptr);
        // The use list is a singleton: an entry left by an earlier test would make a camera count
        // as taken here.
        VideoDeviceUseList::Instance()->Clear();
    }
    void TearDown() override {
        // The mediator was given a plain pointer to m_misc, so the conference is released while
        // the fixture still exists. The use list and the size cache are shared too and are emptied
        // before the base class tears down.
        frame_test::ReleaseConference(&m_misc, nullptr);
        VideoDeviceUseList::Instance()->Clear();
        ConfCommandDistributor::ResetSizeCache();
        PopupTest::TearDown();
    }

    // Starts a conference on the simulated engine and hands it over with an empty journal, so that
    // counts and operation lists hold only what the test itself causes. The checks are EXPECT
    // because the ASSERT macros need a function that returns void.
    SimulatedEngine& Start() {
        ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
        mediator->RegisterModel(kMiscPanelModelId, &m_misc);
        EXPECT_TRUE(mediator->StartController(nullptr));
        SimulatedEngine& engine = *conference_engine::SimulationOf(mediator->GetController());
        // Waiting comes before clearing: start-up work still running would otherwise write into
        // the journal after it was emptied.
        EXPECT_TRUE(engine.WaitIdle());
        engine.Journal().Clear();
        return engine;
    }

    // Reads the last call, so after a second Init() in the same test it shows the newer choice.
    // The journal keeps raw bytes, hence the copy into a real record. Without a call it returns a
    // marker that matches no device id and reads well in a failure message.
    static std::u16string RecordId(SimulatedEngine& engine, const std::string& operation) {
        const auto calls = engine.Journal().Calls(operation);
        if (calls.empty() || calls.back().records.empty()) return u"<none>";
        DeviceInfoRecord record{};
        std::memcpy(&record, calls.back().records.front().data(), sizeof(record));
        return Id(record);
    }

    wxString Log() const { return m_pLog->GetEventsLog()->GetValue(); }

    wxSessionInfoWnd* m_pLog = nullptr;
    MiscModel m_misc;
};

// ---- The audio initializer ------------------------------------------------------------

TEST_F(LocalDevicesTest, AudioWithoutAnEngineIsFalse) {
    EXPECT_FALSE(AudioInitializer().Init());
    // A missing engine is not treated as a device failure: Init() returns false and leaves the log
    // empty.
    EXPECT_TRUE(Log().empty());
}

TEST_F(LocalDevicesTest, AGoneMicrophoneGivesTheDefaultWithoutAWarning) {
    SimulatedEngine& engine = Start();
    General().SetAudioCaptureDevice("mic-gone", "Unplugged Microphone");
    // The first, second and fourth values reach the engine times 1000 and the third unchanged:
    // 1.5, 0.5, 40, 0.25 arrive as 1500, 500, 40, 250.
    General().SetAudioTuning(1.5, 0.5, 40, 0.25);
    ConfStateHolder::Instance()->SetSpeakerOn(true);
    EXPECT_TRUE(AudioInitializer().Init());
    EXPECT_EQ(RecordId(engine, "SetCaptureDevice"), u"mic-0");
    EXPECT_EQ(RecordId(engine, "SetPlaybackDevice"), u"spk-0");
    EXPECT_EQ(engine.Journal().ValuesOf("SetAudioTuning"),
              (std::vector<std::vector<int64_t>>{{1500, 500, 40, 250}}));
    EXPECT_EQ(engine.Journal().ValuesOf("SetAudioOptions"),
              (std::vector<std::vector<int64_t>>{{0, 0, 0, 1, 1}}));
    // The engine takes a mute flag, the inverse of the state holder's "speaker on": true gives 0
    // here, and false gives 1 in the test without a default device.
    EXPECT_EQ(engine.Journal().ValuesOf("SetSpeakerMute"),
              (std::vector<std::vector<int64_t>>{{0}}));
    EXPECT_TRUE(ConfStateHolder::Instance()->IsAudioReady());
    EXPECT_FALSE(Log().Contains("Could not open"));
}

TEST_F(LocalDevicesTest, AConfiguredMicrophoneStillListedIsUsed) {
    SimulatedEngine& engine = Start();
    General().SetAudioCaptureDevice("mic-1", "Headset Microphone");
    General().SetAudioPlaybackDevice("spk-1", "Headset");
    AudioInitializer().Init();
    EXPECT_EQ(RecordId(engine, "SetCaptureDevice"), u"mic-1");
    EXPECT_EQ(RecordId(engine, "SetPlaybackDevice"), u"spk-1");
    // An id that matches but a name that does not is not that device.
    General().SetAudioCaptureDevice("mic-1", "headset microphone");
    // The name is compared with its case: "headset microphone" does not match the listed "Headset
    // Microphone", so the choice falls back to the default, mic-0.
    AudioInitializer().Init();
    EXPECT_EQ(RecordId(engine, "SetCaptureDevice"), u"mic-0");
}

TEST_F(LocalDevicesTest, NoDefaultAndNoConfigurationWarnsAndStillMutes) {
    SimulatedEngine& engine = Start();
    // The only device listed is neither the default nor configured, which leaves the initializer
    // nothing to choose.
    engine.SetDevices(kDeviceAudio, false, {Device("mic-7", "Plain Microphone", false)});
    ConfStateHolder::Instance()->SetSpeakerOn(false);
    // Set to true first, so that the false checked below proves Init() cleared it.
    ConfStateHolder::Instance()->SetAudioReady(true);
    EXPECT_FALSE(AudioInitializer().Init());
    EXPECT_TRUE(Log().Contains("Could not open/initialize audio device"));
    EXPECT_EQ(engine.Journal().Count("SetCaptureDevice"), 0u);
    EXPECT_EQ(engine.Journal().Count("SetAudioTuning"), 0u);
    // With no device chosen, the engine is not even asked whether audio is ready; the mute state
    // is still sent.
    EXPECT_EQ(engine.Journal().Count("IsAudioReady"), 0u);
    EXPECT_FALSE(ConfStateHolder::Instance()->IsAudioReady());
    EXPECT_EQ(engine.Journal().ValuesOf("SetSpeakerMute"),
              (std::vector<std::vector<int64_t>>{{1}}));
}

// The module type is compared with its case: the lower-case spelling sets the third option to 1,
// the capitalised one leaves it 0. The journal is not cleared between the runs, so both calls
// appear in order.
TEST_F(LocalDevicesTest, TheTremluxEditionSetsTheFlag) {
    SimulatedEngine& engine = Start();
    meetingdesk::ConfigHolder::Instance()->GetSession().SetModuleType("tremlux");
    AudioInitializer().Init();
    meetingdesk::ConfigHolder::Instance()->GetSession().SetModuleType("Tremlux");
    AudioInitializer().Init();
    EXPECT_EQ(engine.Journal().ValuesOf("SetAudioOptions"),
              (std::vector<std::vector<int64_t>>{{0, 0, 1, 1, 1}, {0, 0, 0, 1, 1}}));
}

TEST_F(LocalDevicesTest, AFailedAudioTestPreparationWarnsAndGoesOn) {
    SimulatedEngine& engine = Start();
    // Only the preparation of the audio test fails. It costs a line in the log, while Init() still
    // succeeds and sets the capture device once.
    engine.Faults().FailOperation("PrepareAudioTest");
    EXPECT_TRUE(AudioInitializer().Init());
    EXPECT_TRUE(Log().Contains("Occur error when initialize audio test parameters"));
    EXPECT_EQ(engine.Journal().Count("SetCaptureDevice"), 1u);
}

TEST_F(LocalDevicesTest, DeviceTextsAreCutTo511Units) {
    const DeviceInfoRecord record =
        AudioInitializer::MakeRecord(wxString('i', 600), wxString::FromUTF8("Mikro 😀"));
    // 600 characters are cut to 511, which leaves the last of the 512 units for the terminating
    // zero.
    EXPECT_EQ(Id(record).size(), 511u);
    // "Mikro " fills units 0 to 5, so the pair takes 6 and 7 and the terminator stands at 8.
    EXPECT_EQ(record.name[6], 0xD83D);  // the emoji as a pair of 2-byte units
    EXPECT_EQ(record.name[8], u'\0');
}

// ---- The camera list and selection -----------------------------------------------------------

TEST_F(LocalDevicesTest, DeviceAtBeforeALoadIsALogicErrorAndOutOfRangeARangeError) {
    VideoDeviceLoader loader;
    EXPECT_THROW(loader.DeviceAt(0), std::logic_error);
    // std::out_of_range derives from std::logic_error, so the EXPECT_THROW above would accept
    // either. Catching the derived type first tells the two apart.
    try {
        loader.DeviceAt(0);
    } catch (const std::out_of_range&) {
        ADD_FAILURE() << "the range error before a load";
    } catch (const std::logic_error& error) {
        // The text is compared character by character, so a change of the message in the loader
        // has to be made here as well.
        EXPECT_STREQ(error.what(), "Must call Locad() method befor call this function");
    }
    // The loader was constructed before the engine started and still loads: it looks for the
    // engine in Load(), not in its constructor.
    Start();
    ASSERT_TRUE(loader.Load());
    EXPECT_EQ(loader.GetCount(), 2);
    EXPECT_EQ(Id(loader.DeviceAt(1)), u"cam-1");
    EXPECT_THROW(loader.DeviceAt(2), std::out_of_range);
    EXPECT_THROW(loader.DeviceAt(-1), std::out_of_range);
}

// Load() is tried before the engine starts, with a failing device query and after the mediator's
// release. Once a list has been loaded, a failed load leaves its two cameras in place.
TEST_F(LocalDevicesTest, LoadWithoutAnEngineIsFalseAndKeepsTheList) {
    VideoDeviceLoader loader;
    EXPECT_FALSE(loader.Load());
    SimulatedEngine& engine = Start();
    ASSERT_TRUE(loader.Load());
    engine.Faults().FailOperation("GetVideoDevices");
    EXPECT_FALSE(loader.Load());
    EXPECT_EQ(loader.GetCount(), 2);
    // From here on the engine reference must not be used, since the conference it came from has
    // been released.
    ConfUIModelMediator::Release();
    EXPECT_FALSE(loader.Load());
    EXPECT_EQ(loader.GetCount(), 2);
}

TEST_F(LocalDevicesTest, TheViewLeavesOutTakenCameras) {
    Start();
    VideoDeviceLoader loader;
    ASSERT_TRUE(loader.Load());
    ListView view;
    EXPECT_FALSE(loader.FillView(nullptr));
    VideoDeviceUseList::Instance()->Add(std::make_unique<VideoDeviceUseEntry>(0, "cam-0"));
    VideoDeviceUseList::Instance()->Add(std::make_unique<VideoDeviceUseEntry>(2, "cam-1"));
    // The second camera's own entry is given up for the choice.
    EXPECT_TRUE(loader.FillView(&view));
    // The index is the camera's place in the loader's list, not its row in the view: the first
    // camera is left out, yet the second keeps index 1, the number DeviceAt() and SelectDevice()
    // expect.
    EXPECT_EQ(view.added, (std::vector<wxString>{"USB Camera:1"}));
}

TEST_F(LocalDevicesTest, SelectingTheCameraInUseOnlyReattachesAndReopens) {
    SimulatedEngine& engine = Start();
    VideoDeviceLoader loader;
    ASSERT_TRUE(loader.Load());
    // Load() has itself queried the engine, and that call would otherwise head the operation list
    // checked below.
    engine.Journal().Clear();
    VideoDeviceSelector selector(&loader);
    int window = 0;
    // Channel 0 uses the first camera (the stand-in's default).
    EXPECT_TRUE(selector.SelectDevice(0, 0, &window));
    // Neither sizes, encoder parameters nor the device are set again. The channel is closed first
    // and opened last, with the new window attached in between.
    EXPECT_EQ(engine.Journal().Operations(),
              (std::vector<std::string>{"GetChannelDevice", "CloseVideoChannel",
                                        "SetChannelControl", "SetPreviewWindow", "OpenChannel"}));
    // The second value tells whether a window was given: 1 here, 0 in the next test, which passes
    // nullptr.
    EXPECT_EQ(engine.Journal().ValuesOf("OpenChannel"),
              (std::vector<std::vector<int64_t>>{{0, 1}}));
}

TEST_F(LocalDevicesTest, SelectingAnotherCameraChoosesItsSize) {
    SimulatedEngine& engine = Start();
    VideoDeviceLoader loader;
    ASSERT_TRUE(loader.Load());
    engine.Journal().Clear();
    VideoDeviceSelector selector(&loader);
    ConfStateHolder::Instance()->SetViewId(10305);
    meetingdesk::ConfigHolder::Instance()->GetSession().SetVideoQuality(1);  // 800x600 at 512
    // The camera offers only 640x480, so the 800x600 asked for by the quality setting cannot be
    // used. The encoder gets 640x480 with 384 instead of 512.
    engine.SetCameraSizes(u"cam-1", {ConfCommandDistributor::CaptureSize(640, 480)});
    ConfCommandDistributor::FillSizeCache(
        {static_cast<uint32_t>(ConfCommandDistributor::CaptureSize(640, 480))});
    EXPECT_TRUE(selector.SelectDevice(1, 0, nullptr));
    EXPECT_EQ(
        engine.Journal().Operations(),
        (std::vector<std::string>{"GetChannelDevice", "CloseVideoChannel", "SetChannelControl",
                                  "GetCaptureSizes", "SetFixedCapture", "SetEncoderParams",
                                  "SetDevice", "SetPreviewWindow", "OpenChannel"}));
    EXPECT_EQ(engine.Journal().ValuesOf("SetEncoderParams"),
              (std::vector<std::vector<int64_t>>{
                  {0, ConfCommandDistributor::CaptureSize(640, 480), 2, 384, 15, 2, 4}}));
    EXPECT_EQ(engine.Journal().ValuesOf("OpenChannel"),
              (std::vector<std::vector<int64_t>>{{0, 0}}));
    // Only indexes 0 and 1 exist. DeviceAt() throws for 5, and the selector turns that into false.
    EXPECT_FALSE(selector.SelectDevice(5, 0, nullptr));  // the range error is caught
}

// ---- The start-up camera choice ------------------------------------------------------------

class VideoInitializerTest : public LocalDevicesTest {
protected:
    void SetUp() override {
        LocalDevicesTest::SetUp();
        m_strIni = wxString::FromUTF8(std::getenv("HOME")) + "/general-test.ini";
        // Removed before each test, so that a file found afterwards was written by the code under
        // test.
        wxRemoveFile(m_strIni);
        General().SetFilePath(m_strIni);
        ConfStateHolder::Instance()->SetViewId(10305);
    }
    wxString Saved(const wxString& key) const {
        wxFileInputStream in(m_strIni);
        if (!in.IsOk()) return "<no file>";
        wxFileConfig file(in);
        return file.Read("/Conference/" + key, "<none>");
    }
    wxString m_strIni;
};

TEST_F(VideoInitializerTest, ChoosesByIdThenByNameThenTheFirst) {
    SimulatedEngine& engine = Start();
    // The last two rows both end at the first camera, but only the third is saved: a configured
    // camera that is gone gets replaced, while an empty configuration stays empty.
    const struct {
        const char *id, *name;
        const char16_t* chosen;
        const char *savedId, *savedName;
    } cases[] = {
        {"cam-1", "Renamed Camera", u"cam-1", "<no file>", "<no file>"},  // by id, nothing saved
        {"cam-old", "USB Camera", u"cam-1", "cam-1", "USB Camera"},       // by name: the id updated
        {"cam-old", "Gone Camera", u"cam-0", "cam-0", "Integrated Camera"},  // neither: the first
        {"", "", u"cam-0", "<no file>", "<no file>"},                        // nothing configured
    };
    for (const auto& c : cases) {
        wxRemoveFile(m_strIni);
        // The setter alone writes no file, as the first case shows by expecting none after it.
        General().SetVideoCaptureDevice(c.id, c.name);
        engine.Journal().Clear();
        // Run() enters the chosen camera in the use list, and that entry would carry over into the
        // next case.
        VideoDeviceUseList::Instance()->Clear();
        Report report;
        EXPECT_TRUE(VideoInitializer(&report).Run()) << c.name;
        EXPECT_EQ(RecordId(engine, "SetDevice"), c.chosen) << c.name;
        EXPECT_EQ(Saved("VideoCaptureDeviceIDString"), c.savedId) << c.name;
        EXPECT_EQ(Saved("VideoCaptureDeviceName"), c.savedName) << c.name;
        const std::u16string chosen(c.chosen);
        EXPECT_TRUE(VideoDeviceUseList::Instance()->Contains(
            wxString(std::string(chosen.begin(), chosen.end()))));
        EXPECT_EQ(report.menu.size(), 4u);
    }
}

TEST_F(VideoInitializerTest, OpensChannelZeroInOrder) {
    SimulatedEngine& engine = Start();
    General().SetHardwareEncode(true);
    General().SetHardwareEncodeSize(640, 360);
    Report report;
    int window = 0;
    report.window = &window;
    ASSERT_TRUE(VideoInitializer(&report).Run());
    // Here the device is set before the encoder parameters, the reverse of the selector's order.
    // The hardware encode size has to arrive before the channel opens.
    EXPECT_EQ(
        engine.Journal().Operations(),
        (std::vector<std::string>{"GetVideoDevices", "GetVideoDevices", "GetCaptureSizes",
                                  "SetFixedCapture", "SetDevice", "SetEncoderParams",
                                  "SetPreviewWindow", "SetHardwareEncodeSize", "OpenChannel"}));
    EXPECT_EQ(engine.Journal().ValuesOf("SetHardwareEncodeSize"),
              (std::vector<std::vector<int64_t>>{{640, 360}}));
    ASSERT_EQ(report.calls.size(), 4u);
    EXPECT_EQ(report.calls[0], "device 1");
}

TEST_F(VideoInitializerTest, NeverACameraWithoutANameOrAnId) {
    SimulatedEngine& engine = Start();
    Report report;
    int window = 0;
    report.window = &window;
    // Both devices are marked as default, so it is the empty id or name alone that rules them out.
    for (const auto& device : {Device("", "Nameless Id", true), Device("cam-x", "", true)}) {
        engine.SetDevices(kDeviceCamera, false, {device});
        engine.Journal().Clear();
        EXPECT_FALSE(VideoInitializer(&report).Run());
        EXPECT_EQ(engine.Journal().Count("SetDevice"), 0u);
        // The preview still gets its window.
        EXPECT_EQ(engine.Journal().ValuesOf("SetPreviewWindow"),
                  (std::vector<std::vector<int64_t>>{{0, 1}}));
    }
    // The report is shared by both rounds, so this covers both: without a usable camera the
    // presentation is told nothing.
    EXPECT_TRUE(report.calls.empty());
}

TEST_F(VideoInitializerTest, AFailedOpenTellsThePresentation) {
    SimulatedEngine& engine = Start();
    engine.Faults().FailOperation("OpenChannel");
    Report report;
    EXPECT_FALSE(VideoInitializer(&report).Run());
    EXPECT_EQ(report.calls, (std::vector<std::string>{"device 0", "size 0"}));
    // A camera whose channel did not open is not left marked as taken, so it can still be chosen
    // later.
    EXPECT_EQ(VideoDeviceUseList::Instance()->GetCount(), 0u);
}

}  // namespace
