// The device layer on the file device: latency and buffer sizes, enumeration
// into device records, frames from a capture file and into a playback file as
// the clock moves, stalls, one-direction stops, legacy frames, the device
// choice, endpoint matching, and echo cancelling measured on a generated echo.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "audio_session_fixture.h"
#include "device_test_support.h"
#include "direct_sound_test_access.h"
#include "media/device/audio_backend_file.h"
#include "media/device/direct_sound.h"
#include "media/device/media_object_sound.h"
#include "media/device/wav_file.h"
#include "media_tools.h"

namespace v7test {
namespace {

// Drives the sound devices without hardware: samples become bytes in a capture file, a file back
// end hands them out as a manual clock moves, and a FrameRecorder collects what the device
// delivers and supplies what it plays. A device test enumerates first, sets modes and attaches the
// recorder, then calls Open and Start. After each clock step it waits until the counts arrive,
// since the ticks run on other threads. Some tests change environment variables or the
// process-wide back end and put them back at the end. The remaining tests check latency texts,
// endpoint matching and WAV headers directly.
constexpr int kRate = 16000;
// One frame of 20 ms: 16000 * 0.020 = 320 mono samples of 2 bytes.
constexpr int kFrameBytes = 640;

Samples Noise(size_t count, double dbfs, unsigned seed) {
    std::mt19937 random(seed);
    // Uniform noise between -A and A has an RMS of A / sqrt(3), hence the factor. For -12 dBFS the
    // RMS is about 8231 and A about 14256. Above roughly -4.8 dBFS, A passes full scale and the
    // clamp below starts to cut peaks, so the level falls short of the one asked for.
    const double amplitude =
        32767.0 * std::pow(10.0, dbfs / 20.0) * std::sqrt(3.0);  // uniform noise of that RMS
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    Samples out(count);
    for (int16_t& s : out) s = int16_t(std::clamp(uniform(random), -32768.0, 32767.0));
    return out;
}

// Sum of squares over [from, to). The end is cut to the length of the samples, and a start at or
// past it gives 0, so callers that divide by the result need a floor.
double Energy(const Samples& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) sum += double(s[i]) * s[i];
    return sum;
}

// A file device with a capture and a playback file on a clock the test moves.
struct FileRig {
    // The name keeps the files of different tests apart. The capture file is written before the
    // back end that refers to it is made.
    explicit FileRig(const Bytes& capture, const std::string& name = "rig") {
        capturePath = TempPath(name + "-in.raw");
        playbackPath = TempPath(name + "-out.raw");
        WriteBytes(capturePath, capture);
        // The clock callback holds a pointer to this rig, so the rig must not be copied or moved,
        // and it has to outlive any device that still ticks. The tests declare it before their
        // devices, which are then destroyed first.
        backend = std::make_shared<CFileAudioBackend>(
            std::vector<FileAudioEndpoint>{{"file-in", "Capture file", capturePath, true}},
            std::vector<FileAudioEndpoint>{{"file-out", "Playback file", playbackPath, true}},
            [this] { return clock.NowUs(); });
    }
    std::string capturePath;
    std::string playbackPath;
    CManualAudioClock clock;
    std::shared_ptr<CFileAudioBackend> backend;
};

// Open finds a capture id only after capture devices were enumerated on the same device, so tests
// call this before Open. A null record array asks for the count alone. A failing ASSERT here
// returns from this helper only; the calling test goes on.
template <typename Device>
void Enumerate(Device& device) {
    short count = 0;
    ASSERT_TRUE(device.GetCaptureDevices(&count, nullptr));
    count = 0;
    ASSERT_TRUE(device.GetPlaybackDevices(&count, nullptr));
}

TEST(DeviceLatency, MinLatencyTextGivesFramesAndBufferBytes) {
    struct Row {
        const char* text;  // null: unset
        int ms;
        int frames;
        int bufferBytes;
    };
    const std::string digits32(32, '1');
    // The buffer is the latency rounded up to whole frames, plus one. 60 ms is 960 samples, 3
    // frames, so 4 * 640 bytes; 10 ms is half a frame, so 2 * 640. Numbers out of range are
    // brought to 10 or 1000 ms, while text that is empty, negative, not purely a number or 32
    // digits long gives the default of 120 ms.
    const Row rows[] = {
        {"60", 60, 960, 4 * 640},
        {nullptr, 120, 1920, 4480},
        {"", 120, 1920, 4480},
        {digits32.c_str(), 120, 1920, 4480},
        {"abc", 120, 1920, 4480},
        {"-5", 120, 1920, 4480},
        {"99999", 1000, 16000, 51 * 640},
        {"5", 10, 160, 2 * 640},
        {"60ms", 120, 1920, 4480},
    };
    for (const Row& row : rows) {
        // A null text has to be tested first, because a std::string cannot be built from a null
        // pointer.
        SCOPED_TRACE(row.text ? std::string("\"") + row.text + "\"" : std::string("unset"));
        if (row.text) {
            // GetMinLatencyFrames and BufferBytes get no text, so they must look the variable up
            // again on each call for the rows to differ. LatencyMsFromText gets the same text
            // directly.
            setenv("MIN_LATENCY_MSEC", row.text, 1);
        } else {
            unsetenv("MIN_LATENCY_MSEC");
        }
        EXPECT_EQ(LatencyMsFromText(row.text), row.ms);
        EXPECT_EQ(GetMinLatencyFrames(kRate), row.frames);
        EXPECT_EQ(CVelSoundDevice::BufferBytes(kRate, 320, kFrameBytes), row.bufferBytes);
    }
    // Later tests in this process open devices and must see the default latency again.
    unsetenv("MIN_LATENCY_MSEC");
    EXPECT_EQ(GetDefaultLatencyMs(), 120);
}

TEST(DeviceEnumeration, RecordsCountsDefaultAndLongTexts) {
    // Longer than the 512-byte description field, so the text has to be cut to 511 characters and
    // a terminating zero.
    const std::string longText(600, 'd');
    auto backend = std::make_shared<CFileAudioBackend>(
        std::vector<FileAudioEndpoint>{{"in-a", "Microphone A", "/nonexistent", false},
                                       {"in-b", longText, "/nonexistent", true},
                                       {"in-c", "Microphone C", "/nonexistent", false}},
        std::vector<FileAudioEndpoint>{});
    CVelDirectSound device(backend);

    short count = 0;
    ASSERT_TRUE(device.GetCaptureDevices(&count, nullptr));
    EXPECT_EQ(count, 3);

    std::vector<AudioDeviceInfo> records(3);
    // The third record is filled with a marker before a call that allows only two. If the device
    // ignored the limit, the marker would be overwritten.
    std::memset(records[2].id, 0x5A, sizeof(records[2].id));
    // On entry the count is the room in the array, on return the number of records filled: with
    // room for 2 and three devices it stays 2.
    count = 2;
    ASSERT_TRUE(device.GetCaptureDevices(&count, records.data()));
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(records[0].id, "in-a");
    EXPECT_EQ(records[0].isDefault, 0);
    EXPECT_STREQ(records[1].id, "in-b");
    EXPECT_EQ(records[1].isDefault, 1);
    EXPECT_EQ(strnlen(records[1].description, 512), 511u);
    EXPECT_EQ(records[1].description[511], '\0');
    EXPECT_EQ(std::string(records[1].description), longText.substr(0, 511));
    EXPECT_EQ(records[2].id[0], 0x5A) << "a record beyond the count was written";

    std::vector<AudioDeviceInfo> hundred(100);
    // A count of 0 with an array sets no limit, so all three records are written. A caller that
    // passes 0 must have room for every device.
    count = 0;
    ASSERT_TRUE(device.GetCaptureDevices(&count, hundred.data()));
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(hundred[2].description, "Microphone C");

    count = 0;
    ASSERT_TRUE(device.GetPlaybackDevices(&count, nullptr));
    EXPECT_EQ(count, 0);
    // A negative count is refused even when the array is large enough.
    count = -1;
    EXPECT_FALSE(device.GetPlaybackDevices(&count, hundred.data()));
}

TEST(DeviceEnumeration, TwoDevicesEnumerateAtOnce) {
    std::vector<FileAudioEndpoint> many;
    for (int i = 0; i < 50; ++i)
        many.push_back({"in-" + std::to_string(i), "Mic " + std::to_string(i), "", i == 7});
    auto backend = std::make_shared<CFileAudioBackend>(many, std::vector<FileAudioEndpoint>{});
    CVelDirectSound a(backend);
    CVelDirectSound b(backend);
    // Both threads use one back end but ask for 50 and 10 records. If enumeration kept its
    // progress in shared state, one thread would see the other's count.
    auto run = [](CVelDirectSound* device, short limit, int* wrong) {
        std::vector<AudioDeviceInfo> records(100);
        for (int round = 0; round < 200; ++round) {
            short count = limit;
            if (!device->GetCaptureDevices(&count, records.data()) || count != limit) ++*wrong;
        }
    };
    int wrongA = 0;
    int wrongB = 0;
    // Each thread writes its own error counter, and the counters are read only after both joins,
    // so they need no lock.
    std::thread first(run, &a, short(50), &wrongA);
    std::thread second(run, &b, short(10), &wrongB);
    first.join();
    second.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

TEST(FileDevice, CaptureFileArrivesWholeAndPlayedFramesLandInTheFile) {
    // Ten seconds are 160,000 samples, exactly 500 frames. The tone to be played is a second
    // longer, so playback can run ahead of the clock without using it up.
    const Samples input = Noise(size_t(kRate) * 10, -12, 1);
    FileRig rig(ToBytes(input), "whole");
    Samples toPlay = Tone(440, -6, 11, kRate);
    FrameRecorder recorder(toPlay);
    CVelDirectSound device(rig.backend);
    Enumerate(device);
    AttachFrameSink(&device, &recorder);
    ASSERT_TRUE(device.Open("file-in", "file-out", kRate, 20, true, true));
    EXPECT_TRUE(device.HasCaptureEffects());
    // Without echo cancelling only the noise suppressor runs in full duplex; it
    // changes the frames, so this test opens the directions apart.
    device.Close();
    // With one direction on each device there is no full-duplex processing, so frames can be
    // compared byte for byte. Both devices share the back end, its clock and the recorder.
    CVelDirectSound capture(rig.backend);
    CVelDirectSound playback(rig.backend);
    Enumerate(capture);
    Enumerate(playback);
    AttachFrameSink(&capture, &recorder);
    AttachFrameSink(&playback, &recorder);
    ASSERT_TRUE(capture.Open("file-in", nullptr, kRate, 20, true, false));
    ASSERT_TRUE(playback.Open(nullptr, "file-out", kRate, 20, false, true));
    ASSERT_TRUE(capture.Start());
    ASSERT_TRUE(playback.Start());
    for (int second = 1; second <= 10; ++second) {
        // One second is 50 frames, below the limit of 100 at which a device drops old frames.
        // Waiting before the next step keeps the backlog from growing past it.
        rig.clock.AdvanceMs(1000);
        ASSERT_TRUE(WaitUntil([&] {
            // The two counters differ in unit: CapturedFrames counts 640-byte frames, 50 a second,
            // and PlayedFrames counts samples, 16,000 a second.
            return recorder.CapturedFrames() >= size_t(50 * second) &&
                   recorder.PlayedFrames() >= size_t(16000 * second);
        })) << "second "
            << second;
    }
    capture.Stop();
    playback.Stop();
    const std::vector<Bytes> frames = recorder.Captured();
    ASSERT_EQ(frames.size(), 500u);
    const Bytes inputBytes = ToBytes(input);
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i], Bytes(inputBytes.begin() + long(i * kFrameBytes),
                                   inputBytes.begin() + long((i + 1) * kFrameBytes)))
            << "frame " << i;
    }
    const Bytes written = ReadBytes(rig.playbackPath);
    const Bytes played = recorder.Played();
    // Playback may have filled its buffer beyond the ten seconds, so the length has only a lower
    // bound. The file must still equal what the recorder handed out, with nothing lost or added.
    ASSERT_GE(written.size(), size_t(500 * kFrameBytes));
    EXPECT_EQ(written, played);
    const Samples out = ToSamples(written);
    EXPECT_NEAR(PeakFrequency(out, 0, 16000 * 10, kRate), 440, 2);
}

TEST(FileDevice, StallDeliversItsFramesAndALongerOneOnlyTheNewest) {
    const Samples input = Noise(size_t(kRate) * 5, -12, 2);
    const Bytes bytes = ToBytes(input);
    FileRig rig(bytes, "stall");
    FrameRecorder recorder;
    CVelDirectSound device(rig.backend);
    Enumerate(device);
    AttachFrameSink(&device, &recorder);
    ASSERT_TRUE(device.Open("file-in", nullptr, kRate, 20, true, false));
    ASSERT_TRUE(device.Start());
    auto frameAt = [&](size_t index) {
        return Bytes(bytes.begin() + long(index * kFrameBytes),
                     bytes.begin() + long((index + 1) * kFrameBytes));
    };
    // 200 ms are frames 0 to 9, few enough to be delivered one by one.
    rig.clock.AdvanceMs(200);
    ASSERT_TRUE(WaitUntil([&] { return recorder.CapturedFrames() >= 10; }));
    // One frame past the limit of 100 at once: only the newest is read.
    rig.clock.AdvanceMs(101 * 20);
    ASSERT_TRUE(WaitUntil([&] { return recorder.CapturedFrames() >= 11; }));
    rig.clock.AdvanceMs(20);
    ASSERT_TRUE(WaitUntil([&] { return recorder.CapturedFrames() >= 12; }));
    device.Stop();
    const std::vector<Bytes> frames = recorder.Captured();
    ASSERT_EQ(frames.size(), 12u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(frames[i], frameAt(i)) << "frame " << i;
    // The long step made frames 10 to 110 ready, 101 in all. The first 100 of them are skipped and
    // frame 110 is delivered; the next 20 ms give frame 111, so capture goes on in step with the
    // clock.
    EXPECT_EQ(frames[10], frameAt(110));
    EXPECT_EQ(frames[11], frameAt(111));
    // The limit depends on the bytes in a frame, and even a 6-byte frame gets a limit of 1 and not
    // 0.
    EXPECT_EQ(CVelSoundDevice::FrameLimit(kFrameBytes), 100);
    EXPECT_EQ(CVelSoundDevice::FrameLimit(200), 50);
    EXPECT_EQ(CVelSoundDevice::FrameLimit(6), 1);
}

TEST(FileDevice, StopCaptureLeavesPlaybackAndStartDoesNotBringCaptureBack) {
    FileRig rig(ToBytes(Noise(size_t(kRate) * 5, -20, 3)), "stopcapture");
    FrameRecorder recorder(Tone(1000, -10, 5, kRate));
    CVelDirectSound device(rig.backend);
    Enumerate(device);
    AttachFrameSink(&device, &recorder);
    ASSERT_TRUE(device.Open("file-in", "file-out", kRate, 20, true, true));
    ASSERT_TRUE(device.Start());
    rig.clock.AdvanceMs(100);
    ASSERT_TRUE(WaitUntil([&] { return recorder.CapturedFrames() >= 5; }));
    ASSERT_TRUE(device.StopCapture());
    EXPECT_FALSE(device.IsCaptureOpen());
    EXPECT_TRUE(device.IsRunning());
    // Both counts are taken after StopCapture returned, when no further capture frame may arrive.
    // A later difference would mean that Start had opened capture again.
    const size_t captured = recorder.CapturedFrames();
    const size_t played = recorder.PlayedFrames();
    ASSERT_TRUE(device.Start());
    rig.clock.AdvanceMs(200);
    // Playback going on for 200 ms, 10 frames of 320 samples, shows that the ticks still run. Only
    // then does an unchanged capture count prove anything.
    ASSERT_TRUE(WaitUntil([&] { return recorder.PlayedFrames() >= played + 10 * 320; }));
    EXPECT_EQ(recorder.CapturedFrames(), captured);
    device.Stop();
}

TEST(FileDevice, LegacyModeRunsAt22050WithFramesOf1024Samples) {
    const Samples input = Tone(500, -10, 2, 22050);
    FileRig rig(ToBytes(input), "legacy");
    FrameRecorder recorder;
    CVelDirectSound device(rig.backend);
    Enumerate(device);
    AttachFrameSink(&device, &recorder);
    // Set before Open, which then uses the legacy format in place of the 16,000 Hz and 20 ms
    // passed to it.
    device.SetLegacyMode(true);
    ASSERT_TRUE(device.Open("file-in", nullptr, kRate, 20, true, false));
    EXPECT_EQ(device.SampleRate(), 22050);
    EXPECT_EQ(device.SamplesPerFrame(), 1024);
    EXPECT_EQ(device.BytesPerFrame(), 2048);
    ASSERT_TRUE(device.Start());
    rig.clock.AdvanceMs(1000);
    ASSERT_TRUE(WaitUntil([&] { return recorder.CapturedFrames() >= 21; }));  // 22,050 / 1,024
    device.Stop();
    const std::vector<Bytes> frames = recorder.Captured();
    // 21 frames take 21,504 of the 22,050 samples. The 546 left over do not fill a frame and must
    // not be delivered as a short one.
    ASSERT_EQ(frames.size(), 21u);
    EXPECT_EQ(frames[3].size(), 2048u);
    EXPECT_EQ(ToSamples(frames[3]), Samples(input.begin() + 3 * 1024, input.begin() + 4 * 1024));

    // The echo-cancelling device's processor has no frames of that size.
    CVelDirectMediaObjectSound dsp(rig.backend);
    Enumerate(dsp);
    dsp.SetLegacyMode(true);
    EXPECT_FALSE(dsp.Open("file-in", "file-out", kRate, 20, true, true));
}

TEST(DeviceChoice, BothDirectionsGiveTheEchoCancellingDevice) {
    struct Row {
        bool capture;
        bool playback;
        int kind;  // 1 echo cancelling, 0 plain
    };
    // Echo cancelling needs both the microphone signal and the signal being played, so a missing
    // direction must lead to the plain device.
    for (const Row& row : {Row{true, true, 1}, Row{false, true, 0}, Row{true, false, 0}}) {
        SCOPED_TRACE(std::to_string(row.capture) + std::to_string(row.playback));
        std::vector<FileAudioEndpoint> capture;
        std::vector<FileAudioEndpoint> playback;
        if (row.capture) capture.push_back({"in", "In", "/dev/null", true});
        if (row.playback) playback.push_back({"out", "Out", TempPath("choice.raw"), true});
        // The back end is process-wide and has to be installed before CreateWinAudioDevice, which
        // takes no argument and chooses by what is installed.
        SetAudioBackend(std::make_shared<CFileAudioBackend>(capture, playback));
        EXPECT_EQ(IsVoiceCaptureDspUsable(), row.kind == 1);
        std::unique_ptr<IVelWinAudio> device(CreateWinAudioDevice());
        ASSERT_TRUE(device);
        EXPECT_EQ(LastWinAudioDeviceKind(), row.kind);
        // The kind reported is checked against the real type. Both casts are needed: they show
        // that the object is of one class and not also of the other.
        EXPECT_EQ(dynamic_cast<CVelDirectMediaObjectSound*>(device.get()) != nullptr,
                  row.kind == 1);
        EXPECT_EQ(dynamic_cast<CVelDirectSound*>(device.get()) != nullptr, row.kind == 0);
    }
    // Removes the test's back end so that later tests do not pick it up.
    SetAudioBackend(nullptr);
}

TEST(DeviceChoice, FileDeviceFromTheEnvironment) {
    setenv("V7_AUDIO_FILE_CAPTURE", "/tmp/in.wav", 1);
    unsetenv("V7_AUDIO_FILE_PLAYBACK");
    std::shared_ptr<IAudioBackend> backend = MakeFileAudioBackendFromEnvironment();
    // Unset before the first ASSERT, so that a failing check cannot leave the variable to later
    // tests. The back end has already taken its path by now.
    unsetenv("V7_AUDIO_FILE_CAPTURE");
    ASSERT_TRUE(backend);
    EXPECT_STREQ(backend->Name(), "file");
    std::vector<AudioEndpoint> endpoints;
    ASSERT_TRUE(backend->Enumerate(AudioDirection::kCapture, &endpoints));
    ASSERT_EQ(endpoints.size(), 1u);
    EXPECT_TRUE(endpoints[0].isDefault);
    EXPECT_NE(endpoints[0].description.find("/tmp/in.wav"), std::string::npos);
    // The same vector is passed again with the capture entry still in it. Enumerate must replace
    // the contents, not append to them.
    ASSERT_TRUE(backend->Enumerate(AudioDirection::kPlayback, &endpoints));
    EXPECT_TRUE(endpoints.empty());
}

AudioDeviceInfo Record(const std::string& id, const std::string& description) {
    AudioDeviceInfo record;
    CopyDeviceText(record.id, id);
    CopyDeviceText(record.description, description);
    return record;
}

TEST(EndpointMatch, FindsByDescriptionIdOrDefault) {
    const std::vector<AudioEndpoint> sinks = {
        {"alsa_output.usb-Audio.analog-stereo", "Speakers (USB Audio)", false},
        {"alsa_output.pci.analog-stereo", "Built-in Audio", true}};
    struct Row {
        AudioDeviceInfo record;
        bool useDefault;
        int index;
    };
    // A description matches as part of the endpoint's text, whatever the case, and a playback id
    // matches by its beginning. When both are given they must fit the same endpoint: the pci id
    // with the USB text gives -1. Empty fields match nothing unless the default is allowed.
    const Row rows[] = {
        {Record("", "USB Audio"), false, 0},
        {Record("", "speakers (usb audio)"), false, 0},
        {Record("alsa_output.usb", "USB Audio"), false, 0},
        {Record("alsa_output.pci", ""), false, 1},
        {Record("", ""), true, 1},
        {Record("", "HDMI"), false, -1},
        {Record("alsa_output.pci", "USB Audio"), false, -1},
        {Record("", ""), false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.record.id) + " / " + row.record.description);
        EXPECT_EQ(FindEndpointIndex(sinks, AudioDirection::kPlayback, row.record, row.useDefault),
                  row.index);
    }
    // Capture ids match whole, ignoring case.
    const std::vector<AudioEndpoint> sources = {{"Mic.One", "Microphone", true}};
    EXPECT_EQ(FindEndpointIndex(sources, AudioDirection::kCapture, Record("mic.one", ""), false),
              0);
    EXPECT_EQ(FindEndpointIndex(sources, AudioDirection::kCapture, Record("mic", ""), false), -1);

    // 200 ms of silence, so that the capture file exists when the device opens it.
    WriteBytes(TempPath("match-in.raw"), Bytes(6400, 0));
    auto backend = std::make_shared<CFileAudioBackend>(
        std::vector<FileAudioEndpoint>{{"in", "In", TempPath("match-in.raw"), true}},
        std::vector<FileAudioEndpoint>{{"out", "Out", TempPath("match.raw"), true}});
    CVelDirectMediaObjectSound device(backend);
    Enumerate(device);
    // The directions differ: an unknown playback id makes Open fail, even with a good capture id,
    // while an unknown capture id falls back to the default.
    EXPECT_FALSE(device.Open("no-such-capture", "no-such-playback", kRate, 20, true, true));
    EXPECT_FALSE(device.Open("in", "no-such-playback", kRate, 20, true, true));
    EXPECT_TRUE(
        device.Open("no-such-capture", "out", kRate, 20, true, true));  // the default capture
    EXPECT_TRUE(device.IsCaptureOpen());
    // Opening again without a Close in between must work too.
    EXPECT_TRUE(device.Open("in", "out", kRate, 20, true, true));
}

// Plays speech and captures its echo (60 ms later, 6 dB down) over noise at
// -50 dBFS; the echo return loss enhancement after 3 s of convergence, in dB.
template <typename Device>
double MeasureErle(const char* name, bool echoCancel, bool* fullDuplexEchoCancel = nullptr) {
    Samples speech = Speech16k();
    EXPECT_FALSE(speech.empty()) << "espeak-ng made no speech";
    Samples played;
    // The speech is repeated until it covers 8 seconds and then cut to that length.
    while (played.size() < size_t(kRate) * 8)
        played.insert(played.end(), speech.begin(), speech.end());
    played.resize(size_t(kRate) * 8);
    // 60 ms at 16,000 Hz are 960 samples.
    const size_t delay = size_t(kRate) * 60 / 1000;
    Samples mic = Noise(played.size(), -50, 4);
    for (size_t i = delay; i < mic.size(); ++i) {
        // Halving the played sample lowers it by 6 dB. The sum is computed as int, so it can pass
        // the 16-bit range without wrapping before the clamp brings it back.
        mic[i] = int16_t(std::clamp(mic[i] + played[i - delay] / 2, -32768, 32767));
    }
    FileRig rig(ToBytes(mic), name);
    FrameRecorder recorder(played);
    Device device(rig.backend);
    Enumerate(device);
    // Echo cancelling is chosen before Open, which sets up the effects and may turn it off again.
    device.SetEchoCancel(echoCancel);
    AttachFrameSink(&device, &recorder);
    EXPECT_TRUE(device.Open("file-in", "file-out", kRate, 20, true, true));
    if (fullDuplexEchoCancel) *fullDuplexEchoCancel = device.IsEchoCancel();
    EXPECT_TRUE(device.Start());
    // 128,000 samples are 400 frames. Stopping at 396 leaves speech for playback, which is awaited
    // two frames ahead of capture: 398 frames at the last step.
    const size_t frames = played.size() / 320 - 4;
    for (size_t step = 2; step <= frames; step += 2) {
        rig.clock.AdvanceMs(40);
        if (!WaitUntil([&] {
                return recorder.CapturedFrames() >= step &&
                       recorder.PlayedFrames() >= (step + 2) * 320;
            })) {
            // ASSERT macros return without a value and cannot be used in a function that returns a
            // double. The failure is recorded and the loop left, so the device is still stopped
            // below.
            ADD_FAILURE() << "the device stopped at frame " << step;
            break;
        }
    }
    device.Stop();
    const Samples out = recorder.CapturedSamples();
    const size_t from = size_t(kRate) * 3;
    const size_t to = std::min(out.size(), mic.size());
    // The floor of 1.0 avoids a division by zero when the output is completely silent. Echo energy
    // cut to a hundredth gives 20 dB.
    const double erle =
        10 * std::log10(Energy(mic, from, to) / std::max(Energy(out, from, to), 1.0));
    std::printf("%s: echo return loss enhancement %.1f dB\n", name, erle);
    return erle;
}

TEST(EchoCancelling, WebrtcDeviceInModeZeroCancelsTheEcho) {
    // 15 dB means that the output may keep at most about 1/32 of the microphone's energy.
    EXPECT_GE(MeasureErle<CVelDirectMediaObjectSound>("webrtc mode 0", true), 15.0);
}

TEST(EchoCancelling, SpeexFullDuplexCancelsTheEcho) {
    bool echoCancel = false;
    EXPECT_GE(MeasureErle<CVelDirectSound>("speex full duplex", true, &echoCancel), 10.0);
    // Shows that the reduction came with echo cancelling still on after Open, not after the device
    // had given it up.
    EXPECT_TRUE(echoCancel);
}

TEST(EchoCancelling, RefusedEffectsOpenWithoutEchoCancelling) {
    FileRig rig(ToBytes(Noise(size_t(kRate), -30, 5)), "refused");
    CVelDirectSound device(rig.backend);
    Enumerate(device);
    device.SetEchoCancel(true);
    // Set before Open, where the effects are created. Their refusal must not make Open fail: the
    // device runs without them and IsEchoCancel reports the real state, not the one asked for.
    CVelDirectSoundTestAccess::SetEffectsRefused(device, true);
    ASSERT_TRUE(device.Open("file-in", "file-out", kRate, 20, true, true));
    EXPECT_FALSE(device.IsEchoCancel());
    EXPECT_FALSE(device.HasCaptureEffects());
}

TEST(EchoCancelling, CaptureOnlySessionRunsModeFiveAndCancelsNothing) {
    Samples speech = Speech16k();
    ASSERT_FALSE(speech.empty());
    speech.resize(size_t(kRate) * 3);
    FileRig rig(ToBytes(speech), "modefive");
    FrameRecorder recorder;
    CVelDirectMediaObjectSound device(rig.backend);
    Enumerate(device);
    device.SetEchoCancel(true);
    AttachFrameSink(&device, &recorder);
    ASSERT_TRUE(device.Open("file-in", nullptr, kRate, 20, true, false));
    // With no playback there is no signal to cancel against, so the request for echo cancelling
    // gives way to noise suppression.
    EXPECT_EQ(device.SystemMode(), CVelDirectMediaObjectSound::kModeNoiseSuppression);
    EXPECT_FALSE(device.IsEchoCancel());
    ASSERT_TRUE(device.Start());
    for (int step = 1; step <= 30; ++step) {
        rig.clock.AdvanceMs(100);
        ASSERT_TRUE(WaitUntil([&] { return recorder.CapturedFrames() >= size_t(step * 5); }));
    }
    device.Stop();
    const Samples out = recorder.CapturedSamples();
    // The first second is left out while the suppressor settles. Both sums end at out.size(), so
    // they cover the same stretch. The limit of 3 dB allows the energy to halve or double at most.
    const double loss = 10 * std::log10(Energy(speech, kRate, out.size()) /
                                        std::max(Energy(out, kRate, out.size()), 1.0));
    std::printf("webrtc mode 5: level change of speech %.1f dB\n", -loss);
    EXPECT_LT(std::abs(loss), 3.0);
}

// A back end whose playback streams fail their writes after `goodWrites`.
class FailingWrites final : public IAudioBackend {
public:
    FailingWrites(std::shared_ptr<IAudioBackend> inner, int goodWrites)
        : m_inner(std::move(inner)), m_nGood(goodWrites) {}
    bool Enumerate(AudioDirection direction, std::vector<AudioEndpoint>* endpoints) override {
        return m_inner->Enumerate(direction, endpoints);
    }
    std::unique_ptr<IAudioStream> Open(AudioDirection direction, const std::string& id,
                                       const AudioStreamFormat& format) override {
        auto stream = m_inner->Open(direction, id, format);
        // A failed open and a capture stream are passed on unwrapped; only playback is made to
        // fail. Each new playback stream starts with the full number of good writes.
        if (!stream || direction == AudioDirection::kCapture) return stream;
        return std::make_unique<Stream>(std::move(stream), m_nGood);
    }
    const char* Name() const override { return "failing"; }

private:
    struct Stream final : IAudioStream {
        Stream(std::unique_ptr<IAudioStream> inner, int good)
            : inner(std::move(inner)), good(good) {}
        bool BytesReady(int* bytes) override { return inner->BytesReady(bytes); }
        bool Read(uint8_t* data, int bytes) override { return inner->Read(data, bytes); }
        void Skip(int bytes) override { inner->Skip(bytes); }
        bool Write(const uint8_t* data, int bytes) override {
            // With 5 good writes the sixth returns false. The test on the counter comes first, so
            // a refused write never reaches the inner stream.
            return good-- > 0 && inner->Write(data, bytes);
        }
        void Discard() override { inner->Discard(); }
        std::unique_ptr<IAudioStream> inner;
        int good;
    };
    std::shared_ptr<IAudioBackend> m_inner;
    int m_nGood;
};

TEST(FileDevice, FailedWriteStopsTheDeviceAndItsTimersEndOnTheirOwn) {
    FileRig rig(ToBytes(Noise(size_t(kRate) * 3, -20, 6)), "failing");
    auto backend = std::make_shared<FailingWrites>(rig.backend, 5);
    FrameRecorder recorder(Tone(1000, -10, 3, kRate));
    CVelDirectSound device(backend);
    Enumerate(device);
    AttachFrameSink(&device, &recorder);
    ASSERT_TRUE(device.Open("file-in", "file-out", kRate, 20, true, true));
    ASSERT_TRUE(device.Start());
    rig.clock.AdvanceMs(200);
    // Nobody calls Stop here: the failed write itself must end the running state, on the thread of
    // the tick that met it.
    ASSERT_TRUE(WaitUntil([&] { return !device.IsRunning(); }));
    // Both ticks see the device stopped and end their timers; the threads are
    // joined here, on the owner's thread, and nothing ticks any more.
    EXPECT_TRUE(device.Stop());
    const size_t captured = recorder.CapturedFrames();
    const size_t played = recorder.PlayedFrames();
    rig.clock.AdvanceMs(200);
    // A tick called by hand after the stop must report that it is finished and move no frame,
    // although the clock has 200 ms more to offer.
    EXPECT_FALSE(device.OnPlaybackTick());
    EXPECT_EQ(recorder.CapturedFrames(), captured);
    EXPECT_EQ(recorder.PlayedFrames(), played);
    // The device opens and runs again afterwards.
    ASSERT_TRUE(device.Open("file-in", nullptr, kRate, 20, true, false));
    ASSERT_TRUE(device.Start());
    rig.clock.AdvanceMs(100);
    // The recorder is still attached and keeps its old count, so five new frames are measured from
    // there.
    EXPECT_TRUE(WaitUntil([&] { return recorder.CapturedFrames() >= captured + 5; }));
    device.Stop();
}

TEST(FileDevice, CaptureIdWithoutAnEnumeratedCaptureOpensPlaybackOnly) {
    FileRig rig(ToBytes(Noise(size_t(kRate), -20, 7)), "playbackonly");
    CVelDirectSound device(rig.backend);
    short count = 0;
    ASSERT_TRUE(device.GetPlaybackDevices(&count, nullptr));  // capture never enumerated
    // Both directions are asked for and Open succeeds with playback alone. A caller must check
    // IsCaptureOpen and not rely on the return value.
    ASSERT_TRUE(device.Open("file-in", "file-out", kRate, 20, true, true));
    EXPECT_FALSE(device.IsCaptureOpen());
    EXPECT_TRUE(device.IsPlaybackOpen());
    EXPECT_FALSE(device.HasCaptureEffects());
    // With no id for either direction there is nothing to open, whatever the two flags say.
    EXPECT_FALSE(device.Open(nullptr, nullptr, kRate, 20, true, true));
}

// The session's own Init makes the device over the installed back end, and its
// test sound reaches the playback file through the device's ticks.
TEST(FileDevice, SessionPlaysItsTestSoundIntoThePlaybackFile) {
    FileRig rig(ToBytes(Noise(size_t(kRate) * 3, -40, 8)), "session");
    // Must come before MakeSession, because the session creates its device over the back end
    // installed at that time.
    SetAudioBackend(rig.backend);
    bool initialised = false;
    SessionPtr session = MakeSession({}, &initialised);
    ASSERT_TRUE(initialised);
    EXPECT_EQ(LastWinAudioDeviceKind(), 1);
    std::vector<AudioDeviceInfo> capture(4);
    std::vector<AudioDeviceInfo> playback(4);
    short count = 4;
    ASSERT_TRUE(session->GetCaptureDevices(&count, capture.data()));
    ASSERT_EQ(count, 1);
    count = 4;
    ASSERT_TRUE(session->GetPlaybackDevices(&count, playback.data()));
    ASSERT_EQ(count, 1);
    const Samples sound = Tone(600, -10, 1, kRate);
    const std::string soundPath = TempPath("session-sound.raw");
    WriteBytes(soundPath, ToBytes(sound));
    session->SetTestMode(true);
    ASSERT_TRUE(session->PlayTestSound(soundPath.c_str()));
    ASSERT_TRUE(session->Start(&capture[0], &playback[0], true, true));
    // 15 steps of 100 ms play 1.5 seconds, at least 48,000 bytes, so the one-second sound of
    // 32,000 bytes is surely through.
    for (int step = 1; step <= 15; ++step) {
        rig.clock.AdvanceMs(100);
        ASSERT_TRUE(WaitUntil(
            [&] { return ReadBytes(rig.playbackPath).size() >= size_t(step * 5 * kFrameBytes); }));
    }
    EXPECT_TRUE(session->Stop());
    // The session goes first, so that its device is gone before the back end is taken away and the
    // file is read for the comparison.
    session.reset();
    SetAudioBackend(nullptr);
    const Bytes written = ReadBytes(rig.playbackPath);
    const Bytes expected = ToBytes(sound);
    ASSERT_GE(written.size(), expected.size());
    // Only the length of the sound is compared; what the device writes after its end is left open.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + long(expected.size())), expected);
}

TEST(WavHeader, ReadsPcmFormatAndRejectsBrokenFiles) {
    // A minimal 44-byte header and 4 bytes of data. Numbers are little endian: 0x80, 0x3E is
    // 16,000 Hz and 0x00, 0x7D is 32,000 bytes a second. The RIFF size is 0, and the parser must
    // accept that.
    Bytes wav = {'R', 'I', 'F', 'F', 0,   0,   0,   0,   'W',  'A',  'V', 'E', 'f', 'm',  't', ' ',
                 16,  0,   0,   0,   1,   0,   1,   0,   0x80, 0x3E, 0,   0,   0,   0x7D, 0,   0,
                 2,   0,   16,  0,   'd', 'a', 't', 'a', 4,    0,    0,   0,   1,   2,    3,   4};
    WavFormat format;
    ASSERT_TRUE(ParseWavHeader(wav.data(), wav.size(), &format));
    EXPECT_EQ(format.rate, 16000);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.dataOffset, 44u);
    EXPECT_EQ(format.dataBytes, 4u);
    // The format chunk's body runs from byte 20 to 35, so a cut at 30 ends inside it. The parser
    // must notice this from the length it is given and not read on.
    Bytes cut(wav.begin(), wav.begin() + 30);
    EXPECT_FALSE(ParseWavHeader(cut.data(), cut.size(), &format));
    Bytes huge = wav;
    huge[16] = 0xFF;  // a format chunk larger than the file
    huge[17] = 0xFF;
    EXPECT_FALSE(ParseWavHeader(huge.data(), huge.size(), &format));
    // A WAV of another format is refused as a capture file, not played as noise.
    const std::string path = TempPath("stereo.wav");
    Bytes stereo = wav;
    // Byte 22 is the low byte of the channel count, so the header stays well formed and only the
    // format is wrong. The error text has to tell the user that mono is expected.
    stereo[22] = 2;
    WriteBytes(path, stereo);
    Bytes samples;
    std::string error;
    EXPECT_FALSE(ReadCaptureFile(path, kRate, &samples, &error));
    EXPECT_NE(error.find("mono"), std::string::npos);
}

}  // namespace
}  // namespace v7test
