// A busy room: 25 participants' audio meters ten times a second, their bit
// rates once a second and a 1920x1080 screen share at 15 pictures a second,
// sent by the engine on this machine through meetingdesk's receiver into an
// event loop. Prints the engine threads' time per callback (median, 99th
// percentile), the latency from post to handler, notifications per second,
// and the bytes of pictures copied per second beside sysbench's memory
// bandwidth, measured in the same run (the pictures are copies). With several rounds
// the room and sysbench take turns that many times and each figure is the median of
// its rounds.
//
// Usage: notifications_bench [--rounds N] [seconds]   (default 1 round, at most 20;
//        5 seconds, at most 120)

#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_tools.h"
#include "conference_engine/conference_controller.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conferece_notification_receiver.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kParticipants = 25;
constexpr int kPictureWidth = 1920;
constexpr int kPictureHeight = 1080;
constexpr size_t kPictureBytes = kPictureWidth * kPictureHeight * 3 / 2;  // one 4:2:0 picture
constexpr size_t kMaxNotifications = 1 << 20;

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Post times by sequence number; the sequence travels in the notification.
std::vector<std::atomic<int64_t>> g_posted(kMaxNotifications);
std::mutex g_timesMutex;
std::vector<int64_t> g_callbackNs;  // guarded by g_timesMutex

class LatencySink : public wxEvtHandler {
public:
    LatencySink() {
        Bind(wxEVT_CONF_MSG_NOTIFICATION, [this](wxConfMsgNotification& event) {
            const std::shared_ptr<IMessageArgs> record = event.GetArgs();
            int seq = -1;
            if (record->GetId() == kMsgAudioMeter) {
                seq = static_cast<const AudioMeterMsgArg&>(*record).GetLevel();
            } else if (record->GetId() == kMsgVideoBps) {
                seq = static_cast<int>(static_cast<const VideoBpsMsgArg&>(*record).GetRate());
            } else if (record->GetId() == kMsgDrawScreenShareVideo) {
                seq = std::get<0>(
                          static_cast<const TAbsMesssageArg<ScreenShareVideoArgs>&>(*record).Get())
                          .value4;
            }
            if (seq >= 0 && static_cast<size_t>(seq) < kMaxNotifications)
                latencyNs.push_back(Now() - g_posted[static_cast<size_t>(seq)].load());
            ++handled;
        });
    }
    bool Pending() {
        wxCriticalSectionLocker lock(m_pendingEventsLock);
        return m_pendingEvents != nullptr && !m_pendingEvents->IsEmpty();
    }
    std::vector<int64_t> latencyNs;
    size_t handled = 0;
};

double Percentile(std::vector<int64_t> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at =
        std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return static_cast<double>(values[at]) / 1000.0;  // microseconds
}

// sysbench's memory write bandwidth in MiB/s; 0 when it does not run.
double SysbenchMemory() {
    FILE* pipe = ::popen(
        "timeout 60 sysbench memory --threads=1 --memory-block-size=1M --memory-total-size=8G "
        "--memory-oper=write run 2>/dev/null",
        "r");
    if (pipe == nullptr) return 0;
    char line[512];
    double rate = 0;
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        const char* open = std::strstr(line, "MiB transferred (");
        if (open != nullptr) rate = std::atof(open + std::strlen("MiB transferred ("));
    }
    ::pclose(pipe);
    return rate;
}

// One round's figures.
struct RoomRound {
    double callbackMedian = 0, callbackTail = 0;  // microseconds on the engine thread
    double latencyMedian = 0, latencyTail = 0;    // microseconds from post to handler
    size_t callbacks = 0, handled = 0;
    double handledPerSecond = 0;
    double copiedMiB = 0;  // pictures copied a second
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = v7bench::TakeRounds(argc, argv, 1, 1, 20);
    const int seconds = std::clamp(argc > 1 ? std::atoi(argv[1]) : 5, 1, 120);
    ::setenv("V7_ENGINE_SCENARIO", "none", 1);
    wxInitializer wx;
    if (!wx.IsOk()) {
        std::fprintf(stderr, "notifications_bench: wxWidgets does not start\n");
        return 1;
    }
    IConferenceController* controller = CreateConferenceController();
    conference_engine::SimulatedEngine* engine = conference_engine::SimulationOf(controller);
    LatencySink sink;
    auto receiver = std::make_unique<NotificationReceiverImp>(&sink);
    IConferenceMedia* media = nullptr;
    IConferenceCommand* command = nullptr;
    IConferenceExtra* extra = nullptr;
    IConferenceRecorder* recorder = nullptr;
    if (controller->Start(receiver.get(), &media, &command, &extra, &recorder, 0) != 0) {
        std::fprintf(stderr, "notifications_bench: the engine does not start\n");
        return 1;
    }
    auto picture = std::make_shared<std::vector<uint8_t>>(kPictureBytes, 0x80);
    std::atomic<int> seq{0};
    std::atomic<bool> stop{false};
    size_t pictures = 0;
    std::vector<RoomRound> roomRounds;
    std::vector<double> sysbenchRounds;
    for (int round = 0; round < rounds; ++round) {
        // Each round starts afresh: the last one's notifications have all been handled.
        seq = 0;
        stop = false;
        pictures = 0;
        {
            std::lock_guard<std::mutex> lock(g_timesMutex);
            g_callbackNs.clear();
        }
        sink.latencyNs.clear();
        sink.handled = 0;

        // Each notification is timed on the engine thread around the receiver's call.
        const auto send = [&](uint32_t lane, auto call) {
            const int n = seq++;
            if (static_cast<size_t>(n) >= kMaxNotifications) return;
            engine->Raise(lane, [n, call](INotificationReceiver& r) {
                const int64_t start = Now();
                g_posted[static_cast<size_t>(n)].store(start);
                call(r, n);
                const int64_t spent = Now() - start;
                std::lock_guard<std::mutex> lock(g_timesMutex);
                g_callbackNs.push_back(spent);
            });
        };

        std::thread room([&] {
            const auto begin = Clock::now();
            for (int tick = 0; !stop.load(); ++tick) {  // ticks of 1/30 s
                if (tick % 3 == 0)
                    for (int user = 2; user < 2 + kParticipants; ++user)
                        send(static_cast<uint32_t>(user), [user](INotificationReceiver& r, int n) {
                            r.OnAudioMeter(static_cast<uint16_t>(user), n);
                        });
                if (tick % 30 == 0)
                    for (int user = 2; user < 2 + kParticipants; ++user)
                        send(static_cast<uint32_t>(user), [user](INotificationReceiver& r, int n) {
                            r.OnVideoBps(static_cast<uint16_t>(user), 0, static_cast<double>(n),
                                         0.0);
                        });
                if (tick % 2 == 0) {
                    ++pictures;
                    send(2, [picture](INotificationReceiver& r, int n) {
                        r.OnScreenShareVideoData(_ScreenShareVideoData{
                            kPictureWidth, n, static_cast<int32_t>(picture->size()),
                            picture->data()});
                    });
                }
                std::this_thread::sleep_until(begin +
                                              std::chrono::microseconds(33333) * (tick + 1));
            }
        });

        // The event loop: handlers run on this thread as the events arrive.
        const auto begin = Clock::now();
        const auto end = begin + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            if (sink.Pending())
                sink.ProcessPendingEvents();
            else
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        stop = true;
        room.join();
        engine->WaitIdle(std::chrono::seconds(20));
        while (sink.Pending()) sink.ProcessPendingEvents();
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();

        std::vector<int64_t> callbackNs;
        {
            std::lock_guard<std::mutex> lock(g_timesMutex);
            callbackNs = g_callbackNs;
        }
        RoomRound figures;
        figures.callbackMedian = Percentile(callbackNs, 0.5);
        figures.callbackTail = Percentile(callbackNs, 0.99);
        figures.callbacks = callbackNs.size();
        figures.latencyMedian = Percentile(sink.latencyNs, 0.5);
        figures.latencyTail = Percentile(sink.latencyNs, 0.99);
        figures.handled = sink.handled;
        figures.handledPerSecond = static_cast<double>(sink.handled) / elapsed;
        figures.copiedMiB =
            static_cast<double>(pictures) * kPictureBytes / (1024.0 * 1024.0) / elapsed;
        roomRounds.push_back(figures);
        sysbenchRounds.push_back(SysbenchMemory());
    }
    ReleaseConferenceController(controller);
    receiver.reset();

    auto median = [&](double RoomRound::*field) {
        std::vector<double> values;
        for (const RoomRound& r : roomRounds) values.push_back(r.*field);
        return v7bench::Median(values);
    };
    const double sysbench = v7bench::Median(sysbenchRounds);
    const RoomRound& last = roomRounds.back();
    std::printf(
        "busy room for %d s: %d participants' meters at 10/s, bit rates at 1/s, %dx%d share at 15/s"
        " (medians of %d rounds)\n",
        seconds, kParticipants, kPictureWidth, kPictureHeight, rounds);
    std::printf(
        "engine thread per callback: median %.1f us, 99th percentile %.1f us (%zu callbacks)\n",
        median(&RoomRound::callbackMedian), median(&RoomRound::callbackTail), last.callbacks);
    std::printf("post to handler:            median %.1f us, 99th percentile %.1f us\n",
                median(&RoomRound::latencyMedian), median(&RoomRound::latencyTail));
    std::printf("notifications handled:      %.0f per second (%zu)\n",
                median(&RoomRound::handledPerSecond), last.handled);
    std::printf("pictures copied:            %.1f MiB/s\n", median(&RoomRound::copiedMiB));
    if (sysbench > 0)
        std::printf("sysbench memory write:      %.1f MiB/s (one thread, 1 MiB blocks)\n",
                    sysbench);
    else
        std::printf(
            "sysbench memory write:      not measured (sysbench missing; scripts/setup installs it)\n");
    return 0;
}
