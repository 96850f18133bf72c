#pragma once
// The conference's sound as the engine on this machine plays it: each speaking
// participant is a tone of its own frequency, coded with G.711 as a received
// stream of the media engine's audio session, whose mixer plays every stream
// on the sound device (the file back end in tests and CI).
//
// A participant's frequency is 400 Hz plus 100 Hz for each step of its id
// (ids 1 to 12 give 500 to 1600 Hz, and then again); a level of L percent is a
// sine of peak L / 100 x 8192 (-12 dB of full scale at 100), so that a room of
// speakers mixes without clipping. Level 0 is silence.
//
// A thread of its own codes 20 ms a packet and paces the packets by the
// steady clock; every operation runs on any thread. The lock guards the
// participants' levels and phases.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

class IVelAudioSession;

namespace conference_engine {

class ToneOutput {
public:
    static constexpr int kRate = 16000;
    static constexpr int kPacketSamples = 320;  // 20 ms
    static constexpr double kFullPeak = 8192.0;

    static double FrequencyOf(uint16_t id);
    static double PeakOf(int level);

    ToneOutput();
    ~ToneOutput();  // stops the thread and the session
    ToneOutput(const ToneOutput&) = delete;
    ToneOutput& operator=(const ToneOutput&) = delete;

    // Level 0 to 100; the session starts with the first level above 0. False
    // when the sound device cannot be opened.
    bool Set(uint16_t id, int level);
    // The participant's stream goes (it left).
    void Remove(uint16_t id);
    void RemoveAll();

private:
    struct Voice {
        int level = 0;
        double phase = 0;
        bool added = false;  // the session knows the stream
    };
    bool StartLocked();
    void Run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<uint16_t, Voice> m_voices;     // guarded by m_lock
    bool m_stop = false;                    // guarded by m_lock
    bool m_failed = false;                  // guarded by m_lock
    IVelAudioSession* m_session = nullptr;  // made under m_lock, used by the thread
    std::thread m_thread;
};

}  // namespace conference_engine
