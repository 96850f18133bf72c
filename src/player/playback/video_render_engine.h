#pragma once
// The playback of one chapter: one or two MP4 files (media) at once. The engine opens
// the media, builds the playback threads by key (primary 1, 2, 4, 8; secondary 15, 32,
// 64, 128), chooses the master clock and connects the other play threads to it as
// observers, connects the windows that follow playback, and carries out seeks on a
// command worker thread so that the GUI never waits on one.
//
// Only one sound track is heard: the primary's when it has sound, otherwise the
// secondary's. A chapter with one medium plays it as the secondary.
//
// The GUI thread calls every operation; the command worker runs the seeks. Stop ends and
// deletes every thread (a later build makes new ones); the destructor ends the command
// worker before anything else goes.

#include <wx/event.h>
#include <wx/string.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "playback/audio_play_thread.h"
#include "playback/av_packet_queue.h"
#include "playback/av_sample_extract_thread.h"
#include "playback/av_synch.h"
#include "playback/av_thread_map.h"
#include "playback/mp4_file_context.h"
#include "playback/playback_engine.h"
#include "playback/video_play_thread.h"

// The positions of one medium for a seek, in track ticks.
struct SeekSamples {
    uint32_t nSoundSample = 0;
    int64_t nSoundTime = -1;
    uint32_t nVideoSample = 0;
    int64_t nVideoTime = -1;
};

class VideoRenderEngine : public IPlaybackEngine {
public:
    enum Medium { kPrimary = 0, kSecondary = 1 };

    // `clock` (not owned; the system clock when null) runs every thread the engine builds;
    // `makeOutput` makes the sound outputs (PortAudio unless a test gives its own).
    explicit VideoRenderEngine(PlaybackClock* clock = nullptr,
                               AudioPlayThread::OutputFactory makeOutput = nullptr);
    ~VideoRenderEngine() override;
    VideoRenderEngine(const VideoRenderEngine&) = delete;
    VideoRenderEngine& operator=(const VideoRenderEngine&) = delete;

    bool OpenPrimary(const wxString& path) override;
    bool OpenSecondary(const wxString& path) override;
    void SetOpened(bool opened) override { m_bOpened = opened; }
    bool IsOpened() const override { return m_bOpened; }
    bool IsPlaying() const override { return m_bPlaying; }
    bool IsPaused() const override { return m_bPaused; }
    bool IsSeeking() const override { return m_bSeeking; }

    bool GetPrimaryVideoSize(int* width, int* height) override;
    bool GetSecondaryVideoSize(int* width, int* height) override;
    bool PrimaryHasAudio();
    bool SecondaryHasAudio() override;
    bool PrimaryHasVideo();
    bool SecondaryHasVideo();
    // Milliseconds; -1.0 until the medium is opened.
    double GetPrimaryLength() const { return m_fLength[kPrimary]; }
    double GetSecondaryLength() const { return m_fLength[kSecondary]; }
    bool GetPrimaryAudioDuration(double* ms);
    bool GetPrimaryVideoDuration(double* ms);
    bool GetSecondaryAudioDuration(double* ms);
    bool GetSecondaryVideoDuration(double* ms);
    double GetPrimaryDuration() override;
    double GetSecondaryDuration() override;
    double GetTotalDuration();
    // The longest of the tracks of both media.
    double GetMaxDuration() override { return GetTotalDuration(); }

    // The volume of the sound that is heard; nothing set and 0.0 without one.
    void SetVolume(double volume) override;
    double GetVolume() override;
    void SetHideStartFrame(bool hide) { m_bHideStartFrame = hide; }
    // A flag the next BuildThreads hands to the secondary medium's video play thread; the
    // trim dialog sets it. It does not change how either medium plays.
    void SetSecondaryPlayOption(bool option) { m_bSecondaryPlayOption = option; }

    // Builds the threads of the open media (the previous ones are ended first); false when
    // a thread could not be created.
    bool BuildThreads() override;
    void AddEventSink(wxEvtHandler* window, int eventId, int key) override;
    void RemoveEventSink(wxEvtHandler* window, int eventId, int key) override;

    void Play() override;
    void Pause(bool wait) override;
    void Resume() override;
    void Stop() override;
    void Close() override;
    bool PostPlayFrom(double seconds, int stayPaused, bool firstSample) override;
    bool PostSeek(double seconds) override;

    // The samples of a medium that a seek to `seconds` lands on; the sync ones start at the
    // key frame at or before it. The trim job and dialog ask them too.
    bool FindSeekSamples(double seconds, Medium medium, bool sync, SeekSamples* out);
    bool FindSyncSeekSamples(double seconds, Medium medium, SeekSamples* out);

    // The thread built under `key`, null when there is none (until Stop).
    AbsAVThread* GetBuiltThread(int key);
    AVThreadMap& GetThreadMap() { return m_threads; }
    AVSynchrSbuject* GetMasterSynch() { return m_pMaster; }
    AVPacketQueue& GetQueue(Medium medium, bool video) {
        return video ? m_videoQueue[medium] : m_audioQueue[medium];
    }
    MP4FileContext& GetContext(Medium medium) { return m_context[medium]; }
    size_t PendingCommands();

    static constexpr double kCommandPollMs = 50.0;

private:
    struct Command {
        int nKind = 0;  // 0 play from, 1 seek
        double fTime = 0.0;
        int nStayPaused = 0;
        bool bFirstSample = false;
    };

    bool Open(Medium medium, const wxString& path);
    bool GetVideoSize(Medium medium, int* width, int* height);
    bool GetTrackDuration(Medium medium, bool video, double* ms);
    double GetMediumDuration(Medium medium);
    AudioPlayThread* HeardAudio();
    bool BuildVideo(Medium medium);
    bool BuildAudio(Medium medium);
    void CreateMasterSyncObj();
    // Ends every thread and deletes the thread objects (within a thread change).
    void EndThreads();
    void ClearQueues();
    void ClearCommands();
    void CommandWorker();
    // The command worker's seek.
    bool SeekTo(double seconds, bool firstSample);
    bool SeekLocked(double seconds, bool firstSample);
    bool SeekAudio(Medium medium, double seconds, const SeekSamples& exact);
    bool SeekVideo(Medium medium, double seconds, const SeekSamples& sync, const SeekSamples& exact,
                   bool firstSample);

    PlaybackClock* m_pClock;
    AudioPlayThread::OutputFactory m_makeOutput;
    std::array<MP4FileContext, 2> m_context;
    std::array<AVPacketQueue, 2> m_videoQueue;
    std::array<AVPacketQueue, 2> m_audioQueue;
    std::array<double, 2> m_fLength{{-1.0, -1.0}};
    AVThreadMap m_threads;
    AVSynchrSbuject* m_pMaster = nullptr;
    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bOpened{false};
    std::atomic<bool> m_bSeeking{false};
    bool m_bHideStartFrame = false;
    bool m_bSecondaryPlayOption = false;

    // The threads last built, by medium; owned.
    std::array<AVSampleExtractThread*, 2> m_pVideoExtract{{nullptr, nullptr}};
    std::array<VideoPlayThread*, 2> m_pVideoPlay{{nullptr, nullptr}};
    std::array<AVSampleExtractThread*, 2> m_pAudioExtract{{nullptr, nullptr}};
    std::array<AudioPlayThread*, 2> m_pAudioPlay{{nullptr, nullptr}};

    // A seek and a change of the threads (ending or replacing them) exclude each other,
    // so that no thread object goes while a seek uses it. No lock is held while threads
    // are waited for: the GUI thread takes the toolkit's own lock again when a wait ends.
    void BeginThreadChange();
    void EndThreadChange();
    void BeginSeek();
    void EndSeek();
    std::mutex m_stateMutex;  // guards the two flags
    std::condition_variable m_stateChanged;
    bool m_bSeekRunning = false;
    bool m_bThreadsChanging = false;
    double m_fLastSeek = -1.0;  // a seek's or a thread change's

    std::mutex m_commandMutex;  // guards the list and the stop flag
    std::condition_variable m_commandChanged;
    std::deque<Command> m_commands;
    bool m_bWorkerStop = false;
    std::thread m_worker;
};
