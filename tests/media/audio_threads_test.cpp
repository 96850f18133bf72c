// The audio session's threads: a producer and a consumer over one CMsgQueue, the
// playback tick against the caller's operations, the volume poll on its timer,
// and a session destroyed while its device ticks.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <random>
#include <thread>

#include "audio_session_fixture.h"
#include "fake_volume_control.h"
#include "media/codec/g711.h"
#include "media/queue/msg_queue.h"

namespace {

using v7test::Bytes;
using v7test::FakeDeviceMaker;
using v7test::MakeSession;
using v7test::SessionPtr;
using v7test::Win;

// Waits (yielding, never sleeping for a fixed time) until `done`, at most 20 s.
template <typename Condition>
bool WaitFor(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

// Random bytes that the messages take their payloads from.
const Bytes& RandomPool() {
    static const Bytes pool = [] {
        std::mt19937 random(11);
        Bytes bytes(1 << 16);
        for (uint8_t& byte : bytes) byte = uint8_t(random());
        return bytes;
    }();
    return pool;
}

uint32_t Checksum(uint32_t sequence, const uint8_t* payload, int length) {
    uint32_t sum = sequence;
    for (int i = 0; i < length; ++i) sum = sum * 31 + payload[i];
    return sum;
}

// Message `sequence`: its number, a checksum, then 0 to 56 bytes of the pool, the
// size and the place in the pool drawn from the number.
int MakeMessage(uint32_t sequence, uint8_t* message) {
    const uint32_t draw = sequence * 2654435761u;
    const int payload = int(draw >> 26) % 57;
    const uint8_t* from = RandomPool().data() + (draw & 0x7FFF);
    std::memcpy(message + 8, from, size_t(payload));
    const uint32_t sum = Checksum(sequence, from, payload);
    std::memcpy(message, &sequence, 4);
    std::memcpy(message + 4, &sum, 4);
    return 8 + payload;
}

uint32_t Word(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

bool Intact(const uint8_t* message, int length, uint32_t* sequence) {
    if (length < 8) return false;
    *sequence = Word(message);
    return Checksum(*sequence, message + 8, length - 8) == Word(message + 4);
}

TEST(MsgQueueThreads, AMillionMessagesPassIntactAndInOrder) {
    constexpr uint32_t kMessages = 1000000;
    CMsgQueue queue;
    ASSERT_TRUE(queue.Open(64, false, true));  // 64 KiB: the store wraps some 600 times
    std::atomic<uint32_t> refused{0};
    std::thread producer([&] {
        uint8_t message[64];
        for (uint32_t i = 0; i < kMessages; ++i) {
            const int length = MakeMessage(i, message);
            while (queue.Push(message, length) == CMsgQueue::kPushRefused) {
                ++refused;
                std::this_thread::yield();
            }
        }
    });
    uint32_t received = 0;
    uint32_t broken = 0;
    uint32_t outOfOrder = 0;
    uint8_t buffer[64];
    while (received < kMessages) {
        int length = sizeof buffer;
        if (!queue.Pop(&length, buffer)) {
            std::this_thread::yield();
            continue;
        }
        uint32_t sequence = 0;
        if (!Intact(buffer, length, &sequence)) ++broken;
        if (sequence != received) ++outOfOrder;
        ++received;
    }
    producer.join();
    EXPECT_EQ(broken, 0u);
    EXPECT_EQ(outOfOrder, 0u);
    EXPECT_EQ(queue.GetDataSize(), 0);
    std::printf("  %u messages, the producer found the queue full %u times\n", received,
                refused.load());
}

// The device ticks on its own thread while this one plays with the session:
// streams come and go and receive packets, the test sound starts and stops, and
// the modes switch.
TEST(AudioSessionThreads, TheTickRunsBesideTheCallersOperations) {
    FakeDeviceMaker maker([](v7test::FakeWinAudio& device) { device.tickThread = true; });
    SessionPtr session = MakeSession();
    v7test::LevelEvents levels;
    v7test::TestSoundEnds ends;
    v7test::RawFrames raw;
    session->SetVolumeEvent(&levels);
    session->SetOutputTestEvent(&ends);
    ASSERT_TRUE(session->EnableRawAudio(true, &raw));
    ASSERT_TRUE(session->StartRawAudio());
    const AudioDeviceInfo record = v7test::DeviceRecord("dev", "Device");
    ASSERT_TRUE(session->Start(&record, &record, true, true));
    const auto log = maker.LastLog();
    const Bytes packet(320 * 3, v7::media::LinearToAlaw(5000));
    for (int round = 0; round < 200; ++round) {
        const long ticks = log->ticks;
        const auto id = uint16_t(round % 7);
        session->AddStream(id, kAudioCodecG711A, nullptr, 0);
        session->ReceiveStreamData(id, packet.data(), int(packet.size()));
        session->SetPlaybackMuted(round % 3 == 0);
        if (round % 10 == 0) {
            session->SetTestMode(true);
            session->PlayTestSound(nullptr);
            Win(session).KeepLoopbackFrame(packet.data(), 640);
        }
        if (round % 10 == 5) session->SetTestMode(false);
        if (round % 50 == 49) session->RemoveAllStreams();
        ASSERT_TRUE(WaitFor([&] { return log->ticks > ticks; }));
    }
    EXPECT_TRUE(session->Stop());
    EXPECT_FALSE(raw.Frames().empty());
    EXPECT_FALSE(levels.Levels().empty());
}

// Packets counted from the capture thread, read from the test's.
class CountingSink : public EncodedAudioSink {
public:
    void OnEncodedAudio(const uint8_t* data, int length) override {
        if (data && length > 0) ++packets;
    }
    void SetSideband(bool) override {}
    std::atomic<int> packets{0};
};

// The caller switches the encoder (and retunes the gate) over and over while a
// capture thread runs frames of a tone through the chain, encoding a chunk every
// second frame, and the device's own thread plays frames into the echo analysers.
TEST(AudioSessionThreads, SwitchingTheCodecWhileTheCaptureChainEncodes) {
    FakeDeviceMaker maker([](v7test::FakeWinAudio& device) { device.tickThread = true; });
    SessionPtr session = MakeSession();
    ASSERT_TRUE(session);
    CountingSink sink;
    session->SetEncodedDataSink(&sink);
    session->SetAudioTuning(1.0f, 10.0f, 0, 1.0f);
    ASSERT_TRUE(session->AddStream(1, kAudioCodecG711A, nullptr, 0));
    const AudioDeviceInfo record = v7test::DeviceRecord("dev", "Device");
    ASSERT_TRUE(session->Start(&record, &record, true, true));
    v7test::FakeWinAudio* device = maker.Last();

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread capture([&] {
        v7test::Samples frame(320);
        for (int n = 0; !stop; ++n) {
            for (int i = 0; i < 320; ++i) {
                frame[size_t(i)] =
                    int16_t(6000 * std::sin(2 * M_PI * 440 * double(n * 320 + i) / 16000));
            }
            device->Capture(frame);
            ++frames;
        }
    });
    const Bytes packet(320, v7::media::LinearToAlaw(3000));
    const int codecs[] = {kAudioCodecSpeexWB16k, kAudioCodecG711A, kAudioCodecMP3,
                          kAudioCodecSpeexNB8k};
    int switches = 0;
    while (frames < 2000) {
        EXPECT_TRUE(session->SwitchCodec(codecs[switches % 4]));
        session->ReceiveStreamData(1, packet.data(), int(packet.size()));
        if (switches % 16 == 0) session->SetAudioTuning(1.0f, 10.0f, 200, 0.05f);
        ++switches;
    }
    stop = true;
    capture.join();
    EXPECT_TRUE(session->Stop());
    std::printf("  %d codec switches beside %d captured frames, %d packets\n", switches,
                frames.load(), sink.packets.load());
    EXPECT_GT(switches, 10);
    EXPECT_GT(sink.packets, 0);
}

// The playback volumes the poll reports, waited for.
class VolumeWatch : public IVelAudioMixerEvent {
public:
    void OnMixerChange(int, int, int, int playbackVolume) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_nLast = playbackVolume;
        m_changed.notify_all();
    }
    bool WaitForVolume(int volume) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return m_nLast == volume; });
    }

private:
    std::mutex m_lock;  // guards m_nLast
    std::condition_variable m_changed;
    int m_nLast = -2;
};

// The poll runs on its own 200 ms timer; the session goes while it runs.
TEST(AudioSessionThreads, TheVolumePollFindsAChangeOnItsTimer) {
    FakeDeviceMaker maker;
    v7test::FakeVolumeControlMaker controls;
    VolumeWatch changes;
    SessionPtr session = MakeSession();
    session->SetMixerEvent(&changes);
    ASSERT_TRUE(session->OpenVolumeControl("Microphone", "Speakers", 0));
    session->SetPlaybackVolume(50);
    controls.Lines().SetVolume(IVelAudioVolumeControl::kPlaybackLine, 40);
    EXPECT_TRUE(changes.WaitForVolume(40));
    controls.Lines().SetVolume(IVelAudioVolumeControl::kPlaybackLine, 20);
    EXPECT_TRUE(changes.WaitForVolume(20));
    session.reset();
    EXPECT_EQ(controls.Lines().Made().destroyed, 1);
}

// Destroyed while the device ticks as fast as it can and streams keep arriving
// from another thread: the device is stopped and detached before the session's
// parts go (AddressSanitizer and ThreadSanitizer watch).
TEST(AudioSessionThreads, DestroyingAStartedSessionWhileItsDeviceTicks) {
    FakeDeviceMaker maker([](v7test::FakeWinAudio& device) { device.tickThread = true; });
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        SessionPtr session = MakeSession();
        ASSERT_TRUE(session->AddStream(1, kAudioCodecG711U, nullptr, 0));
        const AudioDeviceInfo record = v7test::DeviceRecord("dev", "Device");
        ASSERT_TRUE(session->Start(&record, &record, true, true));
        session->SetTestMode(round % 2 == 1);
        const auto log = maker.LastLog();
        std::atomic<bool> feeding{true};
        IVelAudioSession* raw = session.get();
        std::thread feeder([&] {
            const Bytes packet(320, 0x55);
            while (feeding) raw->ReceiveStreamData(1, packet.data(), int(packet.size()));
        });
        ASSERT_TRUE(WaitFor([&] { return log->ticks > 20; }));
        // The feeder is the session user's thread: it ends before the session goes.
        feeding = false;
        feeder.join();
        session.reset();
        EXPECT_TRUE(log->destroyed);
        const long ticks = log->ticks;
        std::this_thread::yield();
        EXPECT_EQ(log->ticks, ticks);  // nothing ticks after the destruction
    }
}

// Init again while the device's thread captures a tone into the capture chain
// (and plays): the device stops before the speex processor and the chunk buffer
// are made anew, and the session, started before, starts its new device on the
// same records, so that frames are captured and encoded on after every Init.
TEST(AudioSessionThreads, ASecondInitWhileCapturingLetsCaptureGoOn) {
    FakeDeviceMaker maker([](v7test::FakeWinAudio& device) {
        device.tickThread = true;
        device.captureTicks = true;
    });
    SessionPtr session = MakeSession();
    ASSERT_TRUE(session);
    CountingSink sink;
    session->SetEncodedDataSink(&sink);
    session->SetAudioTuning(1.0f, 10.0f, 0, 1.0f);
    const AudioDeviceInfo capture = v7test::DeviceRecord("mic", "Microphone");
    const AudioDeviceInfo playback = v7test::DeviceRecord("spk", "Speakers");
    ASSERT_TRUE(session->Start(&capture, &playback, true, true));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const auto log = maker.LastLog();
        ASSERT_TRUE(WaitFor([&] { return log->captures > 10; }));
        const int packets = sink.packets;
        // The device tester's values, at another codec every other time.
        ASSERT_TRUE(session->Init(true, true, true, round % 2 ? kAudioCodecG711U : 17, 20, 40,
                                  16000, 2, 1, 2, 1));
        EXPECT_TRUE(log->destroyed);
        EXPECT_TRUE(session->IsStarted());
        const auto next = maker.LastLog();
        ASSERT_NE(next, log);
        const std::vector<v7test::FakeDeviceOpen> opens = next->Opens();
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_EQ(opens[0].captureId, "mic");
        EXPECT_EQ(opens[0].playbackId, "spk");
        EXPECT_TRUE(opens[0].useCapture && opens[0].usePlayback);
        ASSERT_TRUE(WaitFor([&] { return next->captures > 10 && sink.packets > packets; }));
    }
    EXPECT_TRUE(session->Stop());
    // A stopped session stays stopped through Init.
    ASSERT_TRUE(session->Init(true, true, true, 17, 20, 40, 16000, 2, 1, 2, 1));
    EXPECT_FALSE(session->IsStarted());
    EXPECT_EQ(maker.LastLog()->starts, 0);
}

}  // namespace
