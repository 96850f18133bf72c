// The device logic over gmock sessions: the calls of the start-up, the
// matching of stored devices, the meters, the microphone test, the test sound
// and the controls without devices. The sessions' callbacks come from threads
// of the test, as the engine's would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/message_box.h"
#include "device_test.h"
#include "device_test_access.h"
#include "devprobedlg.h"
#include "progress.h"
#include "session_mocks.h"
#include "window_test_env.h"

namespace {

using namespace devprobe_test;
using ::testing::_;
using ::testing::AnyNumber;
using ::testing::DoAll;
using ::testing::Eq;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::NotNull;
using ::testing::Return;
using ::testing::SaveArg;
using ::testing::StrEq;

struct Camera {
    std::string path;
    std::string name;
    bool crossbar = false;
};

struct AudioDevice {
    std::string id;
    std::string description;
};

// What the fake engine offers.
struct Rig {
    bool videoInit = true;
    std::vector<Camera> cameras{{"/dev/video0", "Camera A"}, {"/dev/video1", "Camera B", true}};
    std::vector<VideoSize> sizes{{640, 480}, {320, 240}};
    bool inputInit = true;
    bool outputInit = true;
    std::vector<AudioDevice> microphones{{"mic-1", "Microphone 1"}, {"mic-2", "Microphone 2"}};
    std::vector<AudioDevice> speakers{{"spk-1", "Speaker 1"}, {"spk-2", "Speaker 2"}};
    bool meteringStarts = true;
};

class RecordingBox : public IMessageBox {
public:
    void ShowMessage(const std::string& text, const std::string& caption) override {
        shown.push_back({text, caption, false});
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        shown.push_back({text, caption, true});
    }
    struct Shown {
        std::string text;
        std::string caption;
        bool error;
    };
    std::vector<Shown> shown;
};

template <typename Records>
bool FillAudio(const std::vector<AudioDevice>& devices, short* count, Records* records) {
    if (records == nullptr) {
        *count = short(devices.size());
        return true;
    }
    for (short i = 0; i < *count && size_t(i) < devices.size(); ++i) {
        std::strcpy(records[i].id, devices[size_t(i)].id.c_str());
        std::strcpy(records[i].description, devices[size_t(i)].description.c_str());
    }
    return true;
}

MATCHER_P(RecordWithId, id, "") { return arg != nullptr && std::string(arg->id) == id; }
MATCHER_P(CameraWithPath, path, "") {
    return arg != nullptr && std::string(arg->szDevicePath) == path;
}
MATCHER_P2(SizeIs, width, height, "") {
    return arg != nullptr && arg->width == width && arg->height == height;
}

class DeviceTestCase : public ::testing::Test {
protected:
    void SetUp() override {
        RemoveProfileConfig();
        SetMessageBox(&m_box);
    }

    void TearDown() override {
        Close();
        SetMessageBox(nullptr);
        RemoveProfileConfig();
    }

    // The mocks with the rig's answers; expectations may be added before Open.
    void Prepare(const Rig& rig = Rig()) {
        m_rig = rig;
        m_nAudioMade = 0;
        m_pInputVolume = m_pOutputVolume = nullptr;
        m_pInputMixer = m_pOutputMixer = nullptr;
        m_pTestEvent = nullptr;
        m_pOutputTestEvent = nullptr;
        m_video = new NiceMock<MockVideoSession>;
        m_input = new NiceMock<MockAudioSession>;
        m_output = new NiceMock<MockAudioSession>;
        ON_CALL(*m_video, Init()).WillByDefault(Return(m_rig.videoInit));
        ON_CALL(*m_video, GetDevices(_, _))
            .WillByDefault(Invoke([this](uint16_t& count, VideoDeviceInfo* records) {
                if (records == nullptr) {
                    count = uint16_t(m_rig.cameras.size());
                    return true;
                }
                if (count != m_rig.cameras.size()) return false;
                for (size_t i = 0; i < m_rig.cameras.size(); ++i) {
                    CopyDeviceText(records[i].szDevicePath, 512, m_rig.cameras[i].path);
                    CopyDeviceText(records[i].szFriendlyName, 512, m_rig.cameras[i].name);
                    records[i].bHasCrossbar = m_rig.cameras[i].crossbar ? 1 : 0;
                }
                return true;
            }));
        ON_CALL(*m_video, GetCaptureSizes(_, _, _))
            .WillByDefault(Invoke([this](VideoDeviceInfo*, std::vector<VideoSize>& sizes, bool) {
                sizes = m_rig.sizes;
                return true;
            }));
        ON_CALL(*m_video, StartLocalVideo(_, _, _, _, _, _, _, _, _, _, _, _, _, _))
            .WillByDefault(Return(true));
        for (NiceMock<MockAudioSession>* session : {m_input, m_output}) {
            const bool init = session == m_input ? m_rig.inputInit : m_rig.outputInit;
            ON_CALL(*session, Init(_, _, _, _, _, _, _, _, _, _, _)).WillByDefault(Return(init));
            ON_CALL(*session, GetCaptureDevices(_, _))
                .WillByDefault(Invoke([this](short* count, AudioDeviceInfo* r) {
                    return FillAudio(m_rig.microphones, count, r);
                }));
            ON_CALL(*session, GetPlaybackDevices(_, _))
                .WillByDefault(Invoke([this](short* count, AudioDeviceInfo* r) {
                    return FillAudio(m_rig.speakers, count, r);
                }));
            ON_CALL(*session, Stop()).WillByDefault(Return(true));
            ON_CALL(*session, OpenVolumeControl(_, _, _)).WillByDefault(Return(true));
            ON_CALL(*session, GetCaptureVolume(_)).WillByDefault(Invoke([](short* v) { *v = 75; }));
            ON_CALL(*session, GetPlaybackVolume(_)).WillByDefault(Invoke([](short* v) {
                *v = 60;
            }));
            ON_CALL(*session, SetVolumeEvent(_))
                .WillByDefault(SaveArg<0>(session == m_input ? &m_pInputVolume : &m_pOutputVolume));
            ON_CALL(*session, SetMixerEvent(_))
                .WillByDefault(SaveArg<0>(session == m_input ? &m_pInputMixer : &m_pOutputMixer));
        }
        ON_CALL(*m_input, Start(_, _, _, _)).WillByDefault(Invoke([this](auto, auto, bool, bool) {
            return m_rig.meteringStarts;
        }));
        ON_CALL(*m_output, Start(_, _, _, _)).WillByDefault(Return(true));
        ON_CALL(*m_input, SetTestEvent(_)).WillByDefault(SaveArg<0>(&m_pTestEvent));
        ON_CALL(*m_output, SetOutputTestEvent(_)).WillByDefault(SaveArg<0>(&m_pOutputTestEvent));
        ON_CALL(*m_output, PlayTestSound(_)).WillByDefault(Return(true));
        // The engine reports the end of a stopped test sound from inside the call.
        ON_CALL(*m_output, StopTestSound()).WillByDefault(Invoke([this] {
            if (m_pOutputTestEvent != nullptr) m_pOutputTestEvent->OnTestSoundEnd(true);
            return true;
        }));
        ON_CALL(*m_input, GetAudioTuning(_, _, _, _))
            .WillByDefault(Invoke([](float* gain, float* gainDefault, int* delay, float* ratio) {
                *gain = 2.5f;
                *gainDefault = 3.25f;
                *delay = 80;
                *ratio = 0.5f;
            }));
    }

    void Open() {
        if (m_video == nullptr) Prepare();
        DeviceSessionMakers makers;
        makers.createVideo = [this]() -> IVelVideoSession* { return m_video; };
        makers.destroyVideo = [](IVelVideoSession* s) { delete s; };
        makers.createAudio = [this]() -> IVelAudioSession* {
            return m_nAudioMade++ == 0 ? m_input : m_output;
        };
        makers.destroyAudio = [](IVelAudioSession* s) { delete s; };
        auto logic = std::make_unique<CDeviceTest>(makers, "/nowhere/test.snd");
        m_pTest = logic.get();
        m_pDialog =
            new devprobedlg(nullptr, ID_DEVPROBEDLG, "Meetingdesk A/V Test", wxDefaultPosition,
                            wxSize(400, 300), devprobedlg::kStyle, std::move(logic));
        m_pDialog->Show();
        Settle(m_pDialog);
    }

    void Close() {
        for (::testing::NiceMock<MockAudioSession>* session : {m_input, m_output}) {
            if (session != nullptr) ::testing::Mock::VerifyAndClearExpectations(session);
        }
        if (m_video != nullptr) ::testing::Mock::VerifyAndClearExpectations(m_video);
        if (m_pDialog == nullptr) {
            delete m_video;
            delete m_input;
            delete m_output;
        } else {
            m_pTest->StopDevices();
            m_pDialog->Destroy();
            wxTheApp->ProcessIdle();
        }
        m_pDialog = nullptr;
        m_video = nullptr;
        m_input = m_output = nullptr;
    }

    template <typename T = wxWindow>
    T* Get(int id) const {
        return dynamic_cast<T*>(m_pDialog->FindWindow(id));
    }
    int Meter(int id) const { return Get<wxProgress>(id)->GetValue(); }
    std::string Tooltip(int id) const { return Get(id)->GetToolTipText().utf8_string(); }
    // Whether the logic holds the test sound for playing, apart from what its
    // button shows.
    bool TestSoundPlaying() const { return CDeviceTestTestAccess::TestSoundPlaying(*m_pTest); }
    std::string Sentence() const { return m_pDialog->MicTestSentence()->GetLabel().utf8_string(); }
    std::string Instruction() const {
        return m_pDialog->MicTestInstruction()->GetLabel().utf8_string();
    }
    wxColour SentenceColour() const { return m_pDialog->MicTestSentence()->GetForegroundColour(); }

    void Choose(int choiceId, int selection) {
        auto* choice = Get<wxChoice>(choiceId);
        choice->SetSelection(selection);
        wxCommandEvent event(wxEVT_CHOICE, choiceId);
        event.SetEventObject(choice);
        event.SetInt(selection);
        choice->GetEventHandler()->ProcessEvent(event);
    }

    // Runs `report` on a thread of its own, as the engine calls, and lets the GUI take what it
    // queued.
    void FromEngineThread(const std::function<void()>& report) {
        std::thread(report).join();
        wxTheApp->ProcessPendingEvents();
        v7test::RunEvents(20);
    }

    Rig m_rig;
    NiceMock<MockVideoSession>* m_video = nullptr;
    NiceMock<MockAudioSession>* m_input = nullptr;
    NiceMock<MockAudioSession>* m_output = nullptr;
    int m_nAudioMade = 0;
    IVelAudioSessionVolumeEvent* m_pInputVolume = nullptr;
    IVelAudioSessionVolumeEvent* m_pOutputVolume = nullptr;
    IVelAudioMixerEvent* m_pInputMixer = nullptr;
    IVelAudioMixerEvent* m_pOutputMixer = nullptr;
    IVelAudioSessionTestEvent* m_pTestEvent = nullptr;
    IVelAudioSessionOutputTestEvent* m_pOutputTestEvent = nullptr;
    CDeviceTest* m_pTest = nullptr;
    devprobedlg* m_pDialog = nullptr;
    RecordingBox m_box;
};

// ---- Start-up ----

TEST_F(DeviceTestCase, StartUpInitialisesBothAudioSessionsAndStartsThePreviewAndMetering) {
    WriteGeneralIni(
        "[Conference]\r\nAGCFactor=1.36\r\nAGCDefault=2.50\r\nAudioDelay=120\r\nAEC_Ratio=0.75\r\n"
        "AudioCaptureDeviceIDString=mic-2\r\nAudioPlaybackDeviceName=Speaker 2\r\n");
    Prepare();
    {
        InSequence order;
        EXPECT_CALL(*m_video, Init());
        EXPECT_CALL(*m_input, Init(true, true, true, 17, 20, 40, 16000, 2, 1, 2, 1));
        EXPECT_CALL(*m_input, SetAudioTuning(1.36f, 2.5f, 120, 0.75f));
        EXPECT_CALL(*m_input, SetVolumeEvent(NotNull()));
        EXPECT_CALL(*m_input, SetMixerEvent(NotNull()));
        EXPECT_CALL(*m_input, SetTestEvent(NotNull()));
        EXPECT_CALL(*m_output, Init(true, true, true, 17, 20, 40, 16000, 2, 1, 2, 1));
        EXPECT_CALL(*m_output, SetVolumeEvent(NotNull()));
        EXPECT_CALL(*m_output, SetOutputTestEvent(NotNull()));
        EXPECT_CALL(*m_output, SetMixerEvent(NotNull()));
        EXPECT_CALL(*m_input, OpenVolumeControl(StrEq("Microphone 2"), StrEq("Speaker 2"), 0));
        EXPECT_CALL(*m_output, OpenVolumeControl(StrEq("Microphone 2"), StrEq("Speaker 2"), 0));
        EXPECT_CALL(*m_video,
                    StartLocalVideo(999, 0, CameraWithPath("/dev/video0"), SizeIs(320, 240), 2, 192,
                                    15, nullptr, 2, true, 320, 240, false, 4));
        EXPECT_CALL(*m_video, SetVideoWindow(999, 0, NotNull()));
        EXPECT_CALL(*m_video, ShowVideo(999, 0));
        EXPECT_CALL(*m_output, SetTestMode(true));
        EXPECT_CALL(*m_input, Start(RecordWithId("mic-2"), RecordWithId("spk-2"), true, true));
    }
    EXPECT_CALL(*m_input, SetTestMode(true)).Times(0);
    Open();
    EXPECT_EQ(m_pDialog->GetPreviewWindow(), Get(ID_PREVIEW_AREA));
    EXPECT_TRUE(m_pTest->IsPreviewRunning());
    EXPECT_TRUE(m_pTest->IsMeteringRunning());
    EXPECT_EQ(Get<wxChoice>(ID_CAMERAS)->GetCount(), 2u);
    EXPECT_EQ(Get<wxChoice>(ID_MICROPHONES)->GetSelection(), 1);
    EXPECT_EQ(Get<wxChoice>(ID_SPEAKERS)->GetSelection(), 1);
    ::testing::Mock::VerifyAndClearExpectations(m_video);
}

TEST_F(DeviceTestCase, ThePreviewTakes320x240WhenOfferedElseTheFirstSize) {
    const struct {
        std::vector<VideoSize> offered;
        VideoSize taken;
    } cases[] = {
        {{{640, 480}, {320, 240}, {1280, 720}}, {320, 240}},
        {{{1280, 720}, {640, 480}}, {1280, 720}},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.sizes = c.offered;
        Prepare(rig);
        EXPECT_CALL(*m_video, StartLocalVideo(999, 0, _, SizeIs(c.taken.width, c.taken.height), _,
                                              _, _, _, _, _, _, _, _, _));
        Open();
        Close();
    }
    // No size at all: no preview.
    Rig rig;
    rig.sizes.clear();
    Prepare(rig);
    EXPECT_CALL(*m_video, StartLocalVideo(_, _, _, _, _, _, _, _, _, _, _, _, _, _)).Times(0);
    Open();
    EXPECT_FALSE(m_pTest->IsPreviewRunning());
}

TEST_F(DeviceTestCase, VolumeControlsOpenOnTheSessionsThatAreReady) {
    const struct {
        bool input, output;
        int inputCalls, outputCalls;
        bool named;
    } cases[] = {
        {true, true, 1, 1, true},
        {true, false, 1, 0, false},
        {false, true, 0, 1, false},
        {false, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "input " << c.input << ", output " << c.output);
        Rig rig;
        rig.inputInit = c.input;
        rig.outputInit = c.output;
        Prepare(rig);
        if (c.named) {
            EXPECT_CALL(*m_input, OpenVolumeControl(StrEq("Microphone 1"), StrEq("Speaker 1"), 0));
            EXPECT_CALL(*m_output, OpenVolumeControl(StrEq("Microphone 1"), StrEq("Speaker 1"), 0));
        } else {
            EXPECT_CALL(*m_input, OpenVolumeControl(nullptr, nullptr, 0)).Times(c.inputCalls);
            EXPECT_CALL(*m_output, OpenVolumeControl(nullptr, nullptr, 0)).Times(c.outputCalls);
        }
        EXPECT_CALL(*m_output, SetTestMode(true)).Times(c.output ? 1 : 0);
        Open();
        Close();
    }
}

// ---- Matching the stored devices ----

TEST_F(DeviceTestCase, TheStoredCameraIsFoundByIdAndNameThenIdThenName) {
    const struct {
        const char* what;
        std::string stored;
        std::vector<Camera> cameras;
        int selected;
    } cases[] = {
        {"id and name of B",
         "VideoCaptureDeviceName=Camera B\r\nVideoCaptureDeviceIDString=/dev/video1\r\n",
         {{"/dev/video0", "Camera A"}, {"/dev/video1", "Camera B"}},
         1},
        {"id of B, name of A",
         "VideoCaptureDeviceName=Camera A\r\nVideoCaptureDeviceIDString=/dev/video1\r\n",
         {{"/dev/video0", "Camera A"}, {"/dev/video1", "Camera B"}},
         1},
        {"both match apart, the pair wins",
         "VideoCaptureDeviceName=Same\r\nVideoCaptureDeviceIDString=/dev/video2\r\n",
         {{"/dev/video2", "Other"}, {"/dev/video1", "Same"}, {"/dev/video2", "Same"}},
         2},
        {"name only: the first of that name",
         "VideoCaptureDeviceName=Twin\r\n",
         {{"/dev/video0", "Camera A"}, {"/dev/video1", "Twin"}, {"/dev/video2", "Twin"}},
         1},
        {"nothing stored", "", {{"/dev/video0", "Camera A"}, {"/dev/video1", "Camera B"}}, 0},
        {"a vanished device",
         "VideoCaptureDeviceName=Gone\r\nVideoCaptureDeviceIDString=/dev/video9\r\n",
         {{"/dev/video0", "Camera A"}, {"/dev/video1", "Camera B"}},
         0},
        {"case counts",
         "VideoCaptureDeviceName=camera b\r\n",
         {{"/dev/video0", "Camera A"}, {"/dev/video1", "Camera B"}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGeneralIni("[Conference]\r\n" + c.stored);
        Rig rig;
        rig.cameras = c.cameras;
        Prepare(rig);
        Open();
        int index = -1;
        EXPECT_TRUE(m_pTest->MatchVideoDevice(&index));
        EXPECT_EQ(index, c.selected);
        EXPECT_EQ(Get<wxChoice>(ID_CAMERAS)->GetSelection(), c.selected);
        EXPECT_EQ(m_pTest->SelectedCamera()->strId, c.cameras[size_t(c.selected)].path);
        Close();
    }
}

// ---- Meters ----

TEST_F(DeviceTestCase, CaptureReportsShowTheLargestOfEveryThreeOnBothMeters) {
    Open();
    const int reports[] = {100, 50, 8192, 0, 0, 0, 0};
    const std::optional<int> shown[] = {
        1, std::nullopt, std::nullopt, 100, std::nullopt, std::nullopt, 0};
    int last = -1;
    for (size_t i = 0; i < 7; ++i) {
        FromEngineThread([&] { m_pInputVolume->OnLevel(0, reports[i], true); });
        if (shown[i]) last = *shown[i];
        EXPECT_EQ(Meter(ID_PREVIEW_METER), last) << "report " << i + 1;
        EXPECT_EQ(Meter(ID_CAPTURE_METER), last) << "report " << i + 1;
    }
    // Played frames never reach the capture meters.
    FromEngineThread([&] { m_pInputVolume->OnLevel(0, 30000, false); });
    EXPECT_EQ(Meter(ID_PREVIEW_METER), 0);
}

TEST_F(DeviceTestCase, LevelsBecomeMeterValuesByTheirShareOfAQuarterOfFullScale) {
    Open();
    const struct {
        int level, value;
    } cases[] = {{0, 0}, {81, 0}, {82, 1}, {8191, 99}, {8192, 100}, {32767, 100}};
    for (const auto& c : cases) {
        m_pTest->ShowInputLevel(c.level);
        EXPECT_EQ(Meter(ID_CAPTURE_METER), c.value) << c.level;
        m_pTest->ShowOutputLevel(c.level);
        EXPECT_EQ(Meter(ID_PLAYBACK_METER), c.value) << c.level;
    }
    // Without metering the input meters stay at 0.
    m_pTest->StopMetering();
    m_pTest->ShowInputLevel(8192);
    EXPECT_EQ(Meter(ID_CAPTURE_METER), 0);
    EXPECT_EQ(Meter(ID_PREVIEW_METER), 0);
}

TEST_F(DeviceTestCase, OutputReportsFeedOnlyThePlaybackMeter) {
    Open();
    FromEngineThread([&] { m_pOutputVolume->OnLevel(0, 4096, false); });
    EXPECT_EQ(Meter(ID_PLAYBACK_METER), 50);
    EXPECT_EQ(Meter(ID_CAPTURE_METER), 0);
    EXPECT_EQ(Meter(ID_PREVIEW_METER), 0);
    // Captured frames do not move it.
    FromEngineThread([&] {
        for (int i = 0; i < 6; ++i) m_pOutputVolume->OnLevel(0, 8192, true);
    });
    EXPECT_EQ(Meter(ID_PLAYBACK_METER), 50);
}

TEST_F(DeviceTestCase, TenThousandReportsFromAnEngineThreadArriveInOrder) {
    Open();
    std::vector<int> seen;
    CDeviceTestTestAccess::SetMeterObserver(*m_pTest, [&seen](int id, int value) {
        if (id == ID_CAPTURE_METER) seen.push_back(value);
    });
    std::vector<int> expected;
    CLevelReduction reduction;
    std::vector<int> levels;
    for (int i = 0; i < 10000; ++i) {
        levels.push_back((i * 37) % 8192);
        const int shown = reduction.Add(levels.back());
        if (shown >= 0) expected.push_back(shown * 400 / 32767);
    }
    std::thread engine([&] {
        for (int level : levels) m_pInputVolume->OnLevel(0, level, true);
    });
    engine.join();
    EXPECT_TRUE(WaitUntil([&] { return seen.size() >= expected.size(); }, 20000));
    EXPECT_EQ(seen, expected);
    CDeviceTestTestAccess::SetMeterObserver(*m_pTest, nullptr);
}

TEST_F(DeviceTestCase, MixerChangesMoveTheSlidersAndMinusOneLeavesThem) {
    Open();
    FromEngineThread([&] {
        m_pInputMixer->OnMixerChange(0, 0, 42, -1);
        m_pOutputMixer->OnMixerChange(0, 0, -1, 33);
    });
    EXPECT_EQ(Get<wxSlider>(ID_CAPTURE_VOLUME)->GetValue(), 42);
    EXPECT_EQ(Get<wxSlider>(ID_PLAYBACK_VOLUME)->GetValue(), 33);
    FromEngineThread([&] {
        m_pInputMixer->OnMixerChange(0, 0, -1, 90);
        m_pOutputMixer->OnMixerChange(0, 0, 90, -1);
    });
    EXPECT_EQ(Get<wxSlider>(ID_CAPTURE_VOLUME)->GetValue(), 42);
    EXPECT_EQ(Get<wxSlider>(ID_PLAYBACK_VOLUME)->GetValue(), 33);
}

TEST_F(DeviceTestCase, UpdatesQueuedAfterTheWizardEndedAreDropped) {
    Open();
    IVelAudioSessionVolumeEvent* volume = m_pInputVolume;
    m_pTest->StopDevices();
    std::thread([&] { volume->OnLevel(0, 8192, true); }).join();
    Close();  // the queued update runs against nothing
    v7test::RunEvents(50);
}

// ---- Microphone test ----

TEST_F(DeviceTestCase, MicrophoneTestVerdicts) {
    const wxColour blue(0, 128, 255), green(0, 255, 0), red(255, 0, 0);
    enum class End { kPassed, kFailed, kTimeout, kNoMetering, kSecondPress };
    const struct {
        const char* what;
        End end;
        const char* instruction;
        const char* sentence;
        wxColour colour;
        double agcFactor, agcDefault;
        int delay;
        double ratio;
    } cases[] = {
        {"passed", End::kPassed, "Please click test button and read following:",
         "Test Microphone OK!", green, 2.5, 3.25, 80, 0.5},
        {"failed", End::kFailed, "Please check your device and test again:",
         "Test Microphone Error!", red, 10.0, 10.0, 0, 0.0},
        {"12 s without a verdict", End::kTimeout, "Please check your device and test again:",
         "Test Microphone Error!", red, 10.0, 10.0, 0, 0.0},
        {"metering does not start", End::kNoMetering, "Please check your device and test again:",
         "Test Microphone Error!", red, 1.36, 1.0, 0, 1.0},
        {"a second press cancels", End::kSecondPress,
         "Please click test button and read following:", "I am testing microphone", blue, 1.36, 1.0,
         0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGeneralIni("[Conference]\r\nAGCFactor=1.36\r\n");
        Rig rig;
        Prepare(rig);
        Open();
        m_pDialog->ShowPage(kAudioCapturePage);
        EXPECT_FALSE(m_pTest->IsMeteringRunning());
        if (c.end == End::kNoMetering) m_rig.meteringStarts = false;
        EXPECT_CALL(*m_input, SetTestMode(false)).Times(AnyNumber());
        EXPECT_CALL(*m_input, SetCaptureVolume(75));
        EXPECT_CALL(*m_input, SetTestMode(true));
        Click(m_pDialog, ID_TEST_MICROPHONE);
        EXPECT_EQ(Get<wxSlider>(ID_CAPTURE_VOLUME)->GetValue(), 75);
        wxTimer& timer = m_pDialog->MicTestTimer();
        EXPECT_TRUE(timer.IsRunning());
        EXPECT_EQ(timer.GetInterval(), 12000);
        EXPECT_TRUE(timer.IsOneShot());
        if (c.end != End::kNoMetering) {
            EXPECT_TRUE(m_pTest->IsMicTestRunning());
            EXPECT_EQ(Tooltip(ID_TEST_MICROPHONE), "Cancel Test Microphone");
        }
        switch (c.end) {
            case End::kPassed:
            case End::kFailed:
                FromEngineThread([&] { m_pTestEvent->OnTestResult(c.end == End::kPassed); });
                break;
            case End::kTimeout:
                timer.Stop();
                timer.Notify();
                break;
            case End::kSecondPress:
                EXPECT_CALL(*m_input, SetTestMode(false)).Times(::testing::AtLeast(1));
                Click(m_pDialog, ID_TEST_MICROPHONE);
                timer.Stop();
                timer.Notify();  // the later expiry changes nothing
                break;
            case End::kNoMetering:
                break;
        }
        wxTheApp->ProcessPendingEvents();
        EXPECT_FALSE(m_pTest->IsMicTestRunning());
        EXPECT_EQ(Tooltip(ID_TEST_MICROPHONE), "Test Microphone");
        EXPECT_EQ(Instruction(), c.instruction);
        EXPECT_EQ(Sentence(), c.sentence);
        EXPECT_EQ(SentenceColour(), c.colour);
        const DeviceSettings& s = m_pDialog->Settings();
        EXPECT_NEAR(s.dAGCFactor, c.agcFactor, 1e-6);
        EXPECT_NEAR(s.dAGCDefault, c.agcDefault, 1e-6);
        EXPECT_EQ(s.nAudioDelay, c.delay);
        EXPECT_NEAR(s.dAECRatio, c.ratio, 1e-6);
        EXPECT_FALSE(m_pTest->IsMeteringRunning());
        Close();
    }
}

TEST_F(DeviceTestCase, ANewMicrophoneRestartsARunningTestWithAFreshTimer) {
    Open();
    m_pDialog->ShowPage(kAudioCapturePage);
    Click(m_pDialog, ID_TEST_MICROPHONE);
    {
        InSequence order;
        EXPECT_CALL(*m_input, OpenVolumeControl(StrEq("Microphone 2"), StrEq("Speaker 1"), 0));
        EXPECT_CALL(*m_input, Stop());
        EXPECT_CALL(*m_input, SetTestMode(false));
        EXPECT_CALL(*m_input, SetTestMode(true));
        EXPECT_CALL(*m_input, Start(RecordWithId("mic-2"), RecordWithId("spk-1"), true, true));
    }
    Choose(ID_MICROPHONES, 1);
    EXPECT_TRUE(m_pTest->IsMicTestRunning());
    EXPECT_TRUE(m_pDialog->MicTestTimer().IsRunning());
    EXPECT_EQ(m_pTest->SelectedMicrophone()->strId, "mic-2");
    ::testing::Mock::VerifyAndClearExpectations(m_input);
    // Without a running test a new microphone only moves the volume control.
    Click(m_pDialog, ID_TEST_MICROPHONE);
    EXPECT_CALL(*m_input, SetTestMode(true)).Times(0);
    EXPECT_CALL(*m_input, Start(_, _, _, _)).Times(0);
    Choose(ID_MICROPHONES, 0);
    EXPECT_EQ(Sentence(), "I am testing microphone");
}

TEST_F(DeviceTestCase, LeavingTheCapturePageCancelsTheTest) {
    Open();
    m_pDialog->ShowPage(kAudioCapturePage);
    Click(m_pDialog, ID_TEST_MICROPHONE);
    EXPECT_CALL(*m_input, SetTestMode(false));
    m_pDialog->ShowPage(kAudioPlaybackPage);
    EXPECT_FALSE(m_pTest->IsMicTestRunning());
    EXPECT_EQ(Tooltip(ID_TEST_MICROPHONE), "Test Microphone");
}

// ---- Test sound ----

TEST_F(DeviceTestCase, PlayAndStopStartAndStopTheOutputSession) {
    Open();
    m_pDialog->ShowPage(kAudioPlaybackPage);
    {
        InSequence order;
        EXPECT_CALL(*m_output, Start(RecordWithId("mic-1"), RecordWithId("spk-1"), true, true));
        EXPECT_CALL(*m_output, PlayTestSound(StrEq("/nowhere/test.snd")));
        EXPECT_CALL(*m_output, SetPlaybackMute(0));
        EXPECT_CALL(*m_output, StopTestSound());
        EXPECT_CALL(*m_output, Stop());
        EXPECT_CALL(*m_output, Start(RecordWithId("mic-1"), RecordWithId("spk-1"), true, true));
        EXPECT_CALL(*m_output, PlayTestSound(StrEq("/nowhere/test.snd")));
        EXPECT_CALL(*m_output, SetPlaybackMute(0));
    }
    Click(m_pDialog, ID_PLAY_TEST_SOUND);
    EXPECT_TRUE(TestSoundPlaying());
    EXPECT_EQ(Tooltip(ID_PLAY_TEST_SOUND), "Stop Test Sound");
    m_pTest->ShowOutputLevel(4096);
    Click(m_pDialog, ID_PLAY_TEST_SOUND);
    EXPECT_FALSE(TestSoundPlaying());
    EXPECT_FALSE(m_pTest->IsOutputStarted());
    EXPECT_EQ(Meter(ID_PLAYBACK_METER), 0);
    EXPECT_EQ(Tooltip(ID_PLAY_TEST_SOUND), "Play Test Sound");
    Click(m_pDialog, ID_PLAY_TEST_SOUND);
    EXPECT_TRUE(m_pTest->IsOutputStarted());
    EXPECT_TRUE(m_box.shown.empty());
}

TEST_F(DeviceTestCase, TheEndOfTheSoundFromAnEngineThreadStopsTheSession) {
    Open();
    m_pDialog->ShowPage(kAudioPlaybackPage);
    Click(m_pDialog, ID_PLAY_TEST_SOUND);
    EXPECT_CALL(*m_output, Stop());
    FromEngineThread([&] { m_pOutputTestEvent->OnTestSoundEnd(true); });
    EXPECT_FALSE(TestSoundPlaying());
    EXPECT_FALSE(m_pTest->IsOutputStarted());
    EXPECT_EQ(Tooltip(ID_PLAY_TEST_SOUND), "Play Test Sound");
}

TEST_F(DeviceTestCase, AMissingTestSoundShowsTheFatalError) {
    Prepare();
    ON_CALL(*m_output, PlayTestSound(_)).WillByDefault(Return(false));
    EXPECT_CALL(*m_output, SetPlaybackMute(0));
    Open();
    m_pDialog->ShowPage(kAudioPlaybackPage);
    Click(m_pDialog, ID_PLAY_TEST_SOUND);
    ASSERT_EQ(m_box.shown.size(), 1u);
    EXPECT_EQ(
        m_box.shown[0].text,
        "Cannot find the test file or Sound device error.\n\nPlease install Morv@nex software again.");
    EXPECT_EQ(m_box.shown[0].caption, "Fatal Error");
    EXPECT_TRUE(m_box.shown[0].error);
    EXPECT_FALSE(TestSoundPlaying());
    EXPECT_TRUE(m_pTest->IsOutputStarted());
    EXPECT_EQ(Tooltip(ID_PLAY_TEST_SOUND), "Play Test Sound");
}

TEST_F(DeviceTestCase, AnotherSpeakerWhilePlayingRestartsTheSoundOnIt) {
    Open();
    m_pDialog->ShowPage(kAudioPlaybackPage);
    Click(m_pDialog, ID_PLAY_TEST_SOUND);
    {
        InSequence order;
        EXPECT_CALL(*m_output, GetPlaybackVolume(_));
        EXPECT_CALL(*m_output, OpenVolumeControl(StrEq("Microphone 1"), StrEq("Speaker 2"), 0));
        EXPECT_CALL(*m_output, StopTestSound());
        EXPECT_CALL(*m_output, Stop());
        EXPECT_CALL(*m_output, Start(RecordWithId("mic-1"), RecordWithId("spk-2"), true, true));
        EXPECT_CALL(*m_output, PlayTestSound(_));
    }
    Choose(ID_SPEAKERS, 1);
    EXPECT_TRUE(TestSoundPlaying());
    EXPECT_EQ(Get<wxSlider>(ID_PLAYBACK_VOLUME)->GetValue(), 60);
    ::testing::Mock::VerifyAndClearExpectations(m_output);
    // Not playing: only the volume control moves.
    Click(m_pDialog, ID_PLAY_TEST_SOUND);
    EXPECT_CALL(*m_output, OpenVolumeControl(StrEq("Microphone 1"), StrEq("Speaker 1"), 0));
    EXPECT_CALL(*m_output, Start(_, _, _, _)).Times(0);
    EXPECT_CALL(*m_output, PlayTestSound(_)).Times(0);
    Choose(ID_SPEAKERS, 0);
}

TEST_F(DeviceTestCase, LeavingThePlaybackPageStopsTheSoundAndItsMeter) {
    Open();
    m_pDialog->ShowPage(kAudioPlaybackPage);
    Click(m_pDialog, ID_PLAY_TEST_SOUND);
    FromEngineThread([&] { m_pOutputVolume->OnLevel(0, 8192, false); });
    EXPECT_EQ(Meter(ID_PLAYBACK_METER), 100);
    EXPECT_CALL(*m_output, StopTestSound());
    m_pDialog->ShowPage(kPreviewPage);
    EXPECT_FALSE(TestSoundPlaying());
    EXPECT_FALSE(m_pTest->IsOutputStarted());
    EXPECT_EQ(Meter(ID_PLAYBACK_METER), 0);
}

TEST_F(DeviceTestCase, TheSpeakerChoiceIsEnabledByTheSoundAndTheMicrophoneTest) {
    Open();
    const struct {
        bool playing, micTest, enabled;
    } cases[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "playing " << c.playing << ", test " << c.micTest);
        if (m_pTest->IsMicTestRunning() != c.micTest) m_pTest->ToggleMicTest(true);
        if (m_pTest->IsMicTestRunning() != c.micTest) m_pTest->ToggleMicTest(false);
        m_pDialog->ShowPage(kAudioPlaybackPage);
        if (TestSoundPlaying() != c.playing) Click(m_pDialog, ID_PLAY_TEST_SOUND);
        m_pTest->UpdateTestSoundUi();
        EXPECT_EQ(Get(ID_SPEAKERS)->IsEnabled(), c.enabled);
        EXPECT_EQ(Tooltip(ID_PLAY_TEST_SOUND), c.playing ? "Stop Test Sound" : "Play Test Sound");
    }
}

// ---- Without devices ----

TEST_F(DeviceTestCase, MissingDevicesAndSessionsDisableTheirControls) {
    const std::vector<int> video = {ID_PREVIEW_VIDEO_ENABLE, ID_VIDEO_ENABLE};
    const std::vector<int> input = {ID_TEST_MICROPHONE, ID_ADVANCED_CAPTURE};
    const std::vector<int> output = {ID_PLAY_TEST_SOUND, ID_PLAYBACK_VOLUME, ID_ADVANCED_PLAYBACK};
    const struct {
        const char* what;
        Rig rig;
        bool videoOff, inputOff, outputOff;
    } cases[] = {
        {"no cameras",
         [] {
             Rig r;
             r.cameras.clear();
             return r;
         }(),
         true, false, false},
        {"video session fails",
         [] {
             Rig r;
             r.videoInit = false;
             return r;
         }(),
         true, false, false},
        {"input session fails",
         [] {
             Rig r;
             r.inputInit = false;
             return r;
         }(),
         false, true, false},
        {"no microphones",
         [] {
             Rig r;
             r.microphones.clear();
             return r;
         }(),
         false, true, false},
        {"output session fails",
         [] {
             Rig r;
             r.outputInit = false;
             return r;
         }(),
         false, false, true},
        {"no speakers",
         [] {
             Rig r;
             r.speakers.clear();
             return r;
         }(),
         false, false, true},
        {"nothing at all",
         [] {
             Rig r;
             r.cameras.clear();
             r.microphones.clear();
             r.speakers.clear();
             return r;
         }(),
         true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(c.rig);
        Open();
        for (int id : video) {
            EXPECT_EQ(Get(id)->IsEnabled(), !c.videoOff) << id;
            if (c.videoOff) {
                EXPECT_FALSE(Get<wxCheckBox>(id)->GetValue()) << id;
            }
        }
        for (int id : input) EXPECT_EQ(Get(id)->IsEnabled(), !c.inputOff) << id;
        for (int id : output) EXPECT_EQ(Get(id)->IsEnabled(), !c.outputOff) << id;
        EXPECT_FALSE(Get(ID_CAPTURE_VOLUME)->IsEnabled());
        if (c.inputOff) {
            EXPECT_FALSE(m_pTest->IsMeteringRunning());
        }
        if (!c.rig.videoInit || c.rig.cameras.empty()) {
            EXPECT_EQ(Get<wxChoice>(ID_CAMERAS)->GetCount(), 0u);
            EXPECT_FALSE(m_pTest->IsPreviewRunning());
            EXPECT_FALSE(m_pTest->SelectedCamera().has_value());
        }
        // The buttons without a preview do nothing.
        EXPECT_CALL(*m_video, ShowCrossbarPage(_, _, _, _)).Times(c.videoOff ? 0 : 1);
        Click(m_pDialog, ID_SELECT_INPUT);
        Close();
    }
}

TEST_F(DeviceTestCase, EnableVideoStopsAndStartsThePreviewAndMirrorsTheOtherBox) {
    Open();
    EXPECT_CALL(*m_video, StopLocalVideo(999, 0));
    auto* box = Get<wxCheckBox>(ID_VIDEO_ENABLE);
    box->SetValue(false);
    wxCommandEvent off(wxEVT_CHECKBOX, ID_VIDEO_ENABLE);
    off.SetInt(0);
    box->GetEventHandler()->ProcessEvent(off);
    EXPECT_FALSE(m_pTest->IsPreviewRunning());
    EXPECT_FALSE(Get<wxCheckBox>(ID_PREVIEW_VIDEO_ENABLE)->GetValue());
    EXPECT_CALL(*m_video, StartLocalVideo(999, 0, _, _, _, _, _, _, _, _, _, _, _, _));
    auto* preview = Get<wxCheckBox>(ID_PREVIEW_VIDEO_ENABLE);
    preview->SetValue(true);
    wxCommandEvent on(wxEVT_CHECKBOX, ID_PREVIEW_VIDEO_ENABLE);
    on.SetInt(1);
    preview->GetEventHandler()->ProcessEvent(on);
    EXPECT_TRUE(m_pTest->IsPreviewRunning());
    EXPECT_TRUE(box->GetValue());
}

TEST_F(DeviceTestCase, ChoosingACameraRestartsThePreviewAndShowsSelectInputForACrossbar) {
    Open();
    {
        InSequence order;
        EXPECT_CALL(*m_video, StopLocalVideo(999, 0));
        EXPECT_CALL(*m_video, StartLocalVideo(999, 0, CameraWithPath("/dev/video1"), _, _, _, _, _,
                                              _, _, _, _, _, _));
    }
    Choose(ID_CAMERAS, 1);
    EXPECT_TRUE(Get(ID_SELECT_INPUT)->IsShown());
    EXPECT_CALL(*m_video, ShowCrossbarPage(999, 0, CameraWithPath("/dev/video1"), m_pDialog));
    Click(m_pDialog, ID_SELECT_INPUT);
    EXPECT_CALL(*m_video, ShowCaptureFilterPage(999, 0, CameraWithPath("/dev/video1"), m_pDialog));
    Click(m_pDialog, ID_VIDEO_SETTING);
    ::testing::Mock::VerifyAndClearExpectations(m_video);
    Choose(ID_CAMERAS, 0);
    EXPECT_FALSE(Get(ID_SELECT_INPUT)->IsShown());
}

TEST_F(DeviceTestCase, StopDevicesEndsTheTestModesAndStopsWhatRuns) {
    Open();
    m_pDialog->ShowPage(kAudioPlaybackPage);
    Click(m_pDialog, ID_PLAY_TEST_SOUND);
    EXPECT_CALL(*m_input, SetTestMode(false));
    EXPECT_CALL(*m_output, SetTestMode(false));
    EXPECT_CALL(*m_input, Stop());
    EXPECT_CALL(*m_output, Stop());
    EXPECT_CALL(*m_video, StopLocalVideo(999, 0));
    m_pTest->StopDevices();
    EXPECT_FALSE(m_pTest->IsMeteringRunning());
    EXPECT_FALSE(m_pTest->IsPreviewRunning());
    EXPECT_FALSE(m_pTest->IsOutputStarted());
}

}  // namespace
