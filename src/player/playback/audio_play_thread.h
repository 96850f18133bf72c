#pragma once
// The consumer side of a sound track: takes AAC packets from its queue, decodes them,
// applies the volume, writes the sound into its output and reports the time playback
// has reached, to its synchroniser (the master clock when it is the subject) and, when
// its medium has no video, to the windows that follow playback (sink events). The
// engine builds one per sound track: key 8 for the primary medium, 128 for the secondary.
//
// Events reach the windows only through wxPostEvent; the GUI thread adds and removes
// sinks and the end-event target while the loop posts to them, under the sink lock.

#include <wx/event.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "playback/aac_decoder.h"
#include "playback/abs_av_thread.h"
#include "playback/av_packet_queue.h"
#include "playback/av_synch.h"
#include "playback/av_thread_map.h"
#include "playback/mp4_file_context.h"
#include "playback/vel_audio_play.h"

// The command ids the play threads post: the two video panes and the time display.
enum PlayerPaneEventId {
    kLeftPaneEventId = 11002,
    kRightPaneEventId = 11003,
    kTimeDisplayEventId = 11021,
};

class AudioPlayThread : public AbsAVThread {
public:
    // Makes the sound output; CreateAudioPlay unless a test gives its own.
    using OutputFactory = std::function<IVelAudioPlayInterface*()>;

    // `file` and `queue` are not owned and outlive the thread. With `audioOut` the thread
    // makes its output and sets it up for the track's rate and channels.
    AudioPlayThread(AVThreadMap* threads, MP4FileContext* file, AVPacketQueue* queue, bool audioOut,
                    PlaybackClock* clock = nullptr, OutputFactory makeOutput = nullptr);
    ~AudioPlayThread() override;

    void SetSynch(IAVSynch* synch) { m_pSynch = synch; }
    bool HasSynch() const { return m_pSynch != nullptr; }
    IAVSynch* GetSynch() const { return m_pSynch; }
    void SetVolume(double volume) { m_fVolume = volume; }
    double GetVolume() const { return m_fVolume; }
    void SetAudioOut(bool audioOut) { m_bAudioOut = audioOut; }

    // For 11002 and 11003 the window also becomes the end-event target; an id that is
    // already mapped keeps its first window.
    void AddSink(wxEvtHandler* window, int eventId);
    void RemoveSink(wxEvtHandler* window, int eventId);

    void Pause() override;
    void Resume() override;
    void RequestStop() override;

    // The milliseconds of sound in one packet of the track.
    int GetPeriod() const { return m_decoder.FramePeriod(); }
    const AACDecoder& GetDecoder() const { return m_decoder; }

    // The ms the loop waits before it plays, and before it retries a refused write.
    static constexpr double kStartDelayMs = 500.0;
    static constexpr double kRetryMs = 20.0;
    // Sink reports come at most this often (plus the first packet and last-in-queue).
    static constexpr double kReportIntervalMs = 500.0;
    // The packet count stops growing here: only "first" or "later" matters.
    static constexpr int kPacketCountLimit = 11;

protected:
    ExitCode Entry() override;
    void OnExit() override;

private:
    bool MakeOutput();
    void ReleaseOutput();
    bool StopRequested();
    // The seek rule for a decoded packet at `packetTime`: true when it is to be played.
    bool PassSeek(double packetTime);
    void Report(const AVSamplePacket& packet, double packetTime, int reportTime);
    void NotifySinks(const AVSamplePacket& packet, double seconds, bool lastInQueue);
    void PostTimeEvent();
    void PostEndEvent();
    // How long `bytes` of the decoded sound last, in milliseconds.
    // The bytes at the front of a decoded packet that the track's edit list puts before its
    // start (an AAC encoder's priming samples): none for a packet presented at 0 or later.
    int UnheardBytes(const AVSamplePacket& packet, int decoded) const;
    double SoundMs(int bytes) const;

    AVThreadMap* m_pThreads;
    MP4FileContext* m_pFile;
    AVPacketQueue* m_pQueue;
    OutputFactory m_makeOutput;
    AACDecoder m_decoder;  // the loop's; set up by the constructor
    std::atomic<IAVSynch*> m_pSynch{nullptr};
    std::atomic<double> m_fVolume{0.5};
    std::atomic<bool> m_bAudioOut{false};
    std::mutex m_sinkMutex;  // guards m_sinks and the end-event target, held while posting
    std::map<int, wxEvtHandler*> m_sinks;
    int m_nEndEventId = 0;
    wxEvtHandler* m_pEndEventWindow = nullptr;
    double m_fSoundDuration = 0.0;  // ticks of the sound track
    double m_fSoundTimeScale = 0.0;
    int m_nPacketCount = 0;       // the loop's
    double m_fReportStart = 0.0;  // the loop's report stopwatch

    std::mutex m_mutex;  // guards m_pOutput (its life and Pause), m_bStopRequest, the pause flag
    IVelAudioPlayInterface* m_pOutput = nullptr;
    bool m_bStopRequest = false;
};
