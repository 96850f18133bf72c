// The device layer, the volume control and the sound panel on a PulseAudio
// server of this test's own with a null sink: enumeration, a tone played into
// the sink and captured from its monitor, volumes read back with pactl and the
// poll's reports of changes made with pactl; and the ALSA back end on its null
// device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include "audio_session_fixture.h"
#include "device_test_support.h"
#include "media/audio/audio_session.h"
#include "media/device/audio_backend_alsa.h"
#include "media/device/audio_backend_pulse.h"
#include "media/device/direct_sound.h"
#include "media/device/media_object_sound.h"
#include "media/volume/volume_control.h"
#include "media_tools.h"
#include "platform/process/program_launcher.h"

namespace v7test {
namespace {

// Drives the sound device classes and checks them from a second side: played samples come back
// through the sink's monitor, and volumes are read from what pactl prints. The PulseDevice tests
// share one server for the whole suite, each with a fresh backend, so a module, volume or mute set
// on the server outlasts its test unless undone. Recorders are attached before a device is opened
// and started, and the tests measure what they gathered. Effects that arrive late are awaited with
// WaitUntil on a condition. The last two tests use no such server: one compares recorded launch
// commands, the other writes to ALSA's null device.
constexpr int kRate = 16000;

class PulseDevice : public ::testing::Test {
protected:
    // Runs once for the suite; a server that failed to start is reported by SetUp, in every test.
    static void SetUpTestSuite() { s_server = new PulseTestServer(); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests use the server
        // and m_backend without checking them again.
        ASSERT_TRUE(s_server->Running()) << s_server->Error();
        m_backend = MakePulseAudioBackend();
        ASSERT_TRUE(m_backend);
    }
    static PulseTestServer* s_server;
    // Shared because one test may build several devices on it, as the tone test does for playback
    // and capture.
    std::shared_ptr<IAudioBackend> m_backend;
};

PulseTestServer* PulseDevice::s_server = nullptr;

TEST_F(PulseDevice, EnumeratesSinksAndSourcesWithTheDefaultFlagged) {
    // Longer than the 512-byte description field, so the copy has to be cut to 511 characters and
    // a terminator.
    const std::string longDescription(600, 'L');
    std::string module;
    ASSERT_TRUE(s_server->Pactl({"load-module", "module-null-sink", "sink_name=v7long",
                                 "sink_properties=device.description=" + longDescription},
                                &module));
    CVelDirectSound device(m_backend);
    // The count goes both ways. Without an array the call only reports how many devices there are;
    // with one, a positive count limits the records filled and 0 sets no limit, so the array must
    // then have room for all of them.
    short count = 0;
    ASSERT_TRUE(device.GetPlaybackDevices(&count, nullptr));
    ASSERT_EQ(count, 2);
    std::vector<AudioDeviceInfo> records(100);
    count = 1;
    ASSERT_TRUE(device.GetPlaybackDevices(&count, records.data()));
    EXPECT_EQ(count, 1);
    // The second record still has an empty id, so the call wrote no further than the one record
    // allowed.
    EXPECT_EQ(records[1].id[0], 0);
    count = 0;
    ASSERT_TRUE(device.GetPlaybackDevices(&count, records.data()));
    ASSERT_EQ(count, 2);
    int defaults = 0;
    bool sawLong = false;
    for (int i = 0; i < count; ++i) {
        if (std::string(records[size_t(i)].id) == "v7null") {
            EXPECT_STREQ(records[size_t(i)].description, "V7-Null-Sink");
            EXPECT_EQ(records[size_t(i)].isDefault, 1);
        }
        if (std::string(records[size_t(i)].id) == "v7long") {
            sawLong = true;
            EXPECT_EQ(strnlen(records[size_t(i)].description, 512), 511u);
            EXPECT_EQ(std::string(records[size_t(i)].description), longDescription.substr(0, 511));
        }
        defaults += records[size_t(i)].isDefault;
    }
    EXPECT_TRUE(sawLong);
    // With two sinks listed and v7null flagged, a total of one also proves that v7long is not the
    // default.
    EXPECT_EQ(defaults, 1);
    count = 0;
    ASSERT_TRUE(device.GetCaptureDevices(&count, records.data()));
    ASSERT_EQ(count, 2);  // the two monitors
    EXPECT_STREQ(records[0].id, "v7null.monitor");
    EXPECT_EQ(records[0].isDefault, 1);
    while (!module.empty() && (module.back() == '\n')) module.pop_back();
    // The server is shared, so a sink left loaded would show up in later tests. The module's
    // number is what pactl printed on loading, less its line end.
    EXPECT_TRUE(s_server->Pactl({"unload-module", module}));
}

TEST_F(PulseDevice, ToneIntoTheNullSinkComesBackFromItsMonitor) {
    // A second of silence first: the null sink starts in long blocks and settles
    // on the streams' latency meanwhile.
    Samples toPlay(kRate, 0);
    // Thirty seconds of tone leave plenty to play while the capture collects the 1.5 s it needs.
    const Samples tone = Tone(1000, -10, 30, kRate);
    toPlay.insert(toPlay.end(), tone.begin(), tone.end());
    // Declared before the devices, the recorders are destroyed after them, so neither device
    // outlives the recorder attached to it.
    FrameRecorder player(toPlay);
    FrameRecorder listener;
    CVelDirectSound playback(m_backend);
    CVelDirectSound capture(m_backend);
    short count = 0;
    ASSERT_TRUE(playback.GetPlaybackDevices(&count, nullptr));
    count = 0;
    ASSERT_TRUE(capture.GetCaptureDevices(&count, nullptr));
    AttachFrameSink(&playback, &player);
    AttachFrameSink(&capture, &listener);
    ASSERT_TRUE(capture.Open("v7null.monitor", nullptr, kRate, 20, true, false));
    ASSERT_TRUE(playback.Open(nullptr, "v7null", kRate, 20, false, true));
    // Capture runs first, so that the tone's first arrival falls inside the recording.
    ASSERT_TRUE(capture.Start());
    ASSERT_TRUE(playback.Start());
    // 1.5 s of tone after it first arrives.
    ASSERT_TRUE(WaitUntil([&] {
        // A default time point means that no frame above -30 has come yet. The threshold lies
        // between the leading silence and the tone at -10.
        return listener.FirstCapturedAbove(-30) != std::chrono::steady_clock::time_point{};
    }));
    const size_t arrived = listener.CapturedFrames();
    ASSERT_TRUE(WaitUntil([&] { return listener.CapturedFrames() >= arrived + 75; }));
    playback.Stop();
    capture.Stop();
    // Sample kRate is the first of the tone, right after the second of silence. The latency is
    // only printed, since it depends on the machine.
    const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(
        listener.FirstCapturedAbove(-30) - player.PlayedAt(kRate));
    std::printf("round trip through the null sink: %lld ms\n",
                static_cast<long long>(latency.count()));
    const Samples captured = listener.CapturedSamples();
    // Skips 25 frames of 320 samples (20 ms each), half a second after the arrival. The 8192
    // samples measured from there end 16,192 samples after it, within the 75 frames (24,000
    // samples) waited for.
    const size_t from = (arrived + 25) * 320;
    ASSERT_GT(captured.size(), from + 8192);
    EXPECT_NEAR(PeakFrequency(captured, from, 8192, kRate), 1000, 5);
    // By 32 ms blocks: on a loaded machine the server may play a moment of silence
    // where the stream starved, which would lower the level of the whole stretch.
    EXPECT_NEAR(MedianBlockLevelDbfs(captured, from, 8192, 512), -10, 1);
}

TEST_F(PulseDevice, EchoCancellingDeviceOpensOnTheServersEndpoints) {
    CVelDirectMediaObjectSound device(m_backend);
    short count = 0;
    ASSERT_TRUE(device.GetCaptureDevices(&count, nullptr));
    count = 0;
    ASSERT_TRUE(device.GetPlaybackDevices(&count, nullptr));
    // Set before Open; the mode is read back once the device is open.
    device.SetEchoCancel(true);
    EXPECT_TRUE(device.Open("v7null.monitor", "v7null", kRate, 20, true, true));
    EXPECT_EQ(device.SystemMode(), CVelDirectMediaObjectSound::kModeEchoCancel);
    EXPECT_TRUE(device.Start());
    EXPECT_TRUE(device.Stop());
    // Unknown names make Open fail; it does not turn to the default devices instead.
    EXPECT_FALSE(device.Open("no.such.source", "no.such.sink", kRate, 20, true, true));
}

size_t CountOf(const MixerChanges& changes,
               const std::function<bool(const MixerChanges::Change&)>& match) {
    // One local copy supplies both iterators, which must belong to the same list.
    const auto all = changes.Changes();
    return size_t(std::count_if(all.begin(), all.end(), match));
}

// The first percentage pactl prints, so the first channel's, or -1 when the command fails or
// prints none. From "front-left: 26214 / 40%" it finds the '%', steps back over the digits and
// returns 40.
int PactlPercent(const PulseTestServer& server, const std::string& what, const std::string& name) {
    std::string out;
    if (!server.Pactl({what, name}, &out)) return -1;
    const size_t percent = out.find('%');
    if (percent == std::string::npos) return -1;
    size_t start = percent;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(out[start - 1]))) --start;
    return std::stoi(out.substr(start, percent - start));
}

TEST_F(PulseDevice, VolumesAreSetClampedAndChangesElsewhereArePolled) {
    IVelAudioSession* session = CreateWinAudioSession();
    ASSERT_TRUE(session);
    MixerChanges changes;
    session->SetMixerEvent(&changes);
    // The endpoints are named by their descriptions here, not by ids such as "v7null"; capture
    // comes first.
    ASSERT_TRUE(session->OpenVolumeControl("Monitor of V7-Null-Sink", "V7-Null-Sink", 0));
    EXPECT_TRUE(session->HasPlaybackVolume());
    EXPECT_TRUE(session->HasCaptureVolume());
    session->SetPlaybackVolume(150);
    EXPECT_EQ(PactlPercent(*s_server, "get-sink-volume", "v7null"), 100);
    // Starts at a value no volume can have, so the check passes only if the call wrote the clamped
    // 100.
    short volume = -1;
    session->GetPlaybackVolume(&volume);
    EXPECT_EQ(volume, 100);
    session->SetPlaybackVolume(-5);
    EXPECT_EQ(PactlPercent(*s_server, "get-sink-volume", "v7null"), 0);
    session->SetCaptureVolume(70);
    EXPECT_EQ(PactlPercent(*s_server, "get-source-volume", "v7null.monitor"), 70);

    ASSERT_TRUE(s_server->Pactl({"set-sink-volume", "v7null", "40%"}));
    // A report carries the new volume of the direction that changed and -1 for the other.
    auto playback40 = [](const MixerChanges::Change& c) {
        return c.captureVolume == -1 && c.playbackVolume == 40;
    };
    ASSERT_TRUE(WaitUntil([&] { return CountOf(changes, playback40) >= 1; }));
    // A change to the capture mute is not polled; a later capture volume change
    // shows that polls went on meanwhile.
    ASSERT_TRUE(s_server->Pactl({"set-source-mute", "v7null.monitor", "1"}));
    ASSERT_TRUE(s_server->Pactl({"set-source-volume", "v7null.monitor", "55%"}));
    auto capture55 = [](const MixerChanges::Change& c) {
        return c.captureVolume == 55 && c.playbackVolume == -1;
    };
    ASSERT_TRUE(WaitUntil([&] { return CountOf(changes, capture55) >= 1; }));
    // Still one report after further polls: a volume is reported when it changes, not at each
    // poll.
    EXPECT_EQ(CountOf(changes, playback40), 1u);
    // Covers the reports made after the capture mute was set, too: the 55% report must not carry
    // it.
    for (const MixerChanges::Change& c : changes.Changes()) {
        EXPECT_EQ(c.captureMute, 0);
        EXPECT_EQ(c.playbackMute, 0);
    }
    const auto all = changes.Changes();
    const auto it = std::find_if(all.begin(), all.end(), playback40);
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->captureMute, 0);
    EXPECT_EQ(it->playbackMute, 0);
    // The session holds a pointer to the local `changes`, so it is detached before the session is
    // destroyed.
    session->SetMixerEvent(nullptr);
    DestroyWinAudioSession(session);
    ASSERT_TRUE(s_server->Pactl({"set-source-mute", "v7null.monitor", "0"}));
}

TEST(SoundPanel, StartsPavucontrolOnTheTabOfTheDirection) {
    // Keeps the command lines for comparison instead of starting a program.
    v7::platform::CRecordingLauncher launcher;
    AudioDeviceInfo record;
    OpenSystemVolumePanel(&record, true, launcher, "/usr/bin/pavucontrol");
    OpenSystemVolumePanel(&record, false, launcher, "/usr/bin/pavucontrol");
    OpenSystemVolumePanel(&record, true, launcher, "");  // not installed: a trace line only
    // True stands for capture: pavucontrol's tab 4 lists the input devices and tab 3 the output
    // devices. The call with an empty path must add no third entry.
    const std::vector<std::vector<std::string>> expected = {{"/usr/bin/pavucontrol", "--tab=4"},
                                                            {"/usr/bin/pavucontrol", "--tab=3"}};
    EXPECT_EQ(launcher.Started(), expected);
}

TEST(AlsaBackend, NullDeviceIsListedAndTakesFrames) {
    CAlsaAudioBackend backend;
    std::vector<AudioEndpoint> endpoints;
    ASSERT_TRUE(backend.Enumerate(AudioDirection::kPlayback, &endpoints));
    const bool hasNull = std::any_of(endpoints.begin(), endpoints.end(),
                                     [](const AudioEndpoint& e) { return e.id == "null"; });
    ASSERT_TRUE(hasNull);
    AudioStreamFormat format;
    auto stream = backend.Open(AudioDirection::kPlayback, "null", format);
    ASSERT_TRUE(stream);
    // 0.02 s at 16 kHz is one frame of 320 samples.
    const Bytes frame = ToBytes(Tone(1000, -10, 0.02, kRate));
    EXPECT_TRUE(stream->Write(frame.data(), int(frame.size())));
    // Starts at -1, so BytesReady has to write a value to pass; how much is still queued is left
    // open.
    int queued = -1;
    EXPECT_TRUE(stream->BytesReady(&queued));
    EXPECT_GE(queued, 0);
}

}  // namespace
}  // namespace v7test
