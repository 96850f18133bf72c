#pragma once
// The producer side of one track: a playback thread that owns a sample iterator and
// keeps calling it, so that the track's packets flow into the queue of its play thread.
// The engine builds one per track (keys 1 and 4 for the primary medium's video and sound,
// 15 and 64 for the secondary's) and seeks the iterator through it while it is paused.

#include <memory>
#include <mutex>

#include "playback/abs_av_thread.h"
#include "playback/av_thread_map.h"
#include "playback/mp4_file_iterator.h"

class AVSampleExtractThread : public AbsAVThread {
public:
    // Takes the iterator; registers nothing (the builder registers the thread by key).
    AVSampleExtractThread(AVThreadMap* threads, MP4FileIterator* iterator,
                          PlaybackClock* clock = nullptr);
    ~AVSampleExtractThread() override;

    void Pause() override;
    void Resume() override;
    void RequestStop() override;
    // The iterator's Seek; false once the thread has ended (the iterator is gone). Called
    // while the thread is paused; it waits for a read still under way.
    virtual bool Seek(uint32_t sampleId, uint32_t count);
    void AddFirstVideoSample();
    // Empties the thread's queue once a read still under way has queued its packet, so
    // that a seek starts from an empty queue.
    void ClearQueue(AVPacketQueue* queue);
    // ClearQueue, the first video sample when asked, then Seek, with no read of the old
    // position between them: the thread may not have seen its pause yet, and one sample
    // queued after the clear would make the seek go on from the old position.
    bool Reposition(AVPacketQueue* queue, bool firstVideoSample, uint32_t sampleId, uint32_t count);

    // The wait between two looks at a track that has been read to its end.
    static constexpr double kEndPollMs = 1000.0;
    // The wait between two looks while paused.
    static constexpr double kPausePollMs = 10.0;

protected:
    ExitCode Entry() override;
    void OnExit() override;

private:
    bool StopRequested();

    AVThreadMap* m_pThreads;
    std::mutex m_useMutex;  // held while the iterator is used: the loop's reads and the seeks
    std::mutex m_mutex;     // guards m_pIterator (its life), m_bStopRequest
    std::unique_ptr<MP4FileIterator> m_pIterator;
    bool m_bStopRequest = false;
};
