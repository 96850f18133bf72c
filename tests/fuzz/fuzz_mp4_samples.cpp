// MP4 files from outside: any bytes either fail to open with a reason, or open and give,
// for each of the video and the sound track, one packet per sample in order (a sample
// that cannot be read a gap packet) and the end packet after the last, through the
// iterators' conversion of H.264 samples into start codes. Nothing reads or writes past
// a buffer (the sanitizers), and no sample allocates more than the reader's limit.

#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "fuzz_support.h"
#include "playback/mp4_file_context.h"
#include "playback/mp4_file_iterator.h"

namespace {

// Sleeps of the iterators' throttling end at once: the packets are taken as they come.
class NoWaitClock : public PlaybackClock {
public:
    double NowMs() override { return 0.0; }
    bool SleepMs(double, const StopSignal*) override { return false; }
};

// A track of a small file has few samples; the walk stops after this many all the same.
constexpr uint32_t kMaxSamplesWalked = 20000;

// Takes every queued packet, checking the order: one per sample from id 1 on, then the end.
class PacketChecker {
public:
    explicit PacketChecker(uint32_t count) : m_nCount(count) {}

    void TakeAll(AVPacketQueue& queue) {
        while (queue.Size() > 0) {
            AVSamplePacket packet = queue.PopFront();
            V7_FUZZ_CHECK(!m_bEnded);
            if (packet.m_bEndOfStream) {
                V7_FUZZ_CHECK(!packet.m_bHasData && packet.m_nSampleId == m_nCount);
                m_bEnded = true;
                continue;
            }
            V7_FUZZ_CHECK(packet.m_nSampleId == m_nExpected);
            ++m_nExpected;
            if (packet.m_bHasData) {
                V7_FUZZ_CHECK(packet.m_pBuffer != nullptr && packet.m_nSize > 0);
                // Touch every byte: a buffer shorter than its size shows under the sanitizers.
                volatile uint8_t sum = 0;
                for (uint32_t i = 0; i < packet.m_nSize; ++i) {
                    sum = uint8_t(sum + packet.m_pBuffer[i]);
                }
            }
            packet.FreeData();
        }
    }

    // Every sample came, and the end packet after them (a track without samples has none).
    bool Complete() const {
        return m_nCount == 0 ? !m_bEnded : m_bEnded && m_nExpected == m_nCount + 1;
    }
    uint32_t Taken() const { return m_nExpected - 1; }

private:
    const uint32_t m_nCount;
    uint32_t m_nExpected = 1;
    bool m_bEnded = false;
};

void WalkTrack(MP4SampleIterator& iterator, AVPacketQueue& queue, PacketChecker& checker) {
    checker.TakeAll(queue);
    while (iterator.HasMore() && checker.Taken() < kMaxSamplesWalked) {
        (void)iterator.GetNextSample();
        checker.TakeAll(queue);
    }
    V7_FUZZ_CHECK(checker.Complete() || checker.Taken() >= kMaxSamplesWalked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("fuzz-mp4", MFD_CLOEXEC);
    V7_FUZZ_CHECK(fd >= 0);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        V7_FUZZ_CHECK(n > 0);
        written += size_t(n);
    }
    {
        MP4FileContext context;
        if (context.Open("/proc/self/fd/" + std::to_string(fd))) {
            NoWaitClock clock;
            AVPacketQueue queue;
            VideoIterator video(&context, &queue, &clock);
            video.AddFirstVideoSample();
            (void)video.Seek(1, 3);
            PacketChecker videoPackets(context.GetVideoSampleCount());
            WalkTrack(video, queue, videoPackets);
            AudioIterator audio(&context, &queue, &clock);
            PacketChecker soundPackets(context.GetAudioSampleCount());
            WalkTrack(audio, queue, soundPackets);
            (void)context.GetVideoSampleIdFromTime(context.GetVideoDuration() / 2, true);
            std::vector<uint8_t> config;
            (void)context.GetAudioConfig(&config);
        } else {
            V7_FUZZ_CHECK(!context.GetLastError().empty());
        }
    }
    close(fd);
    return 0;
}
