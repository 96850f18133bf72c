#pragma once
// The builders of a playing engine's threads: each makes one thread over its queue and
// medium, creates it, and registers it under a key. A builder lives only during one build
// step; the engine holds the thread it made.

#include "playback/audio_play_thread.h"
#include "playback/av_sample_extract_thread.h"
#include "playback/video_play_thread.h"

class IAVThreadBuilder {
public:
    virtual ~IAVThreadBuilder() = default;
    // Makes and creates the thread; false (nothing left behind) when it cannot be created.
    virtual bool Build(AVThreadMap* threads) = 0;
    virtual AbsAVThread* GetThread() = 0;
    virtual void Register(AVThreadMap* threads, int key) = 0;
};

class AbsAVThreadBuilder : public IAVThreadBuilder {
public:
    AbsAVThread* GetThread() override { return m_pThread; }
    void Register(AVThreadMap* threads, int key) override;

protected:
    explicit AbsAVThreadBuilder(PlaybackClock* clock) : m_pClock(clock) {}
    // Creates the made thread; deletes it and gives false when that fails.
    bool CreateMade(AbsAVThread* thread);

    PlaybackClock* m_pClock;
    AbsAVThread* m_pThread = nullptr;
};

class VideoExtractThreadBuilder : public AbsAVThreadBuilder {
public:
    VideoExtractThreadBuilder(AVPacketQueue* queue, MP4FileContext* context,
                              PlaybackClock* clock = nullptr)
        : AbsAVThreadBuilder(clock), m_pQueue(queue), m_pContext(context) {}
    bool Build(AVThreadMap* threads) override;

private:
    AVPacketQueue* m_pQueue;
    MP4FileContext* m_pContext;
};

class AudioExtractThreadBuilder : public AbsAVThreadBuilder {
public:
    AudioExtractThreadBuilder(AVPacketQueue* queue, MP4FileContext* context,
                              PlaybackClock* clock = nullptr)
        : AbsAVThreadBuilder(clock), m_pQueue(queue), m_pContext(context) {}
    bool Build(AVThreadMap* threads) override;

private:
    AVPacketQueue* m_pQueue;
    MP4FileContext* m_pContext;
};

class VidoePlayThreadBuilder : public AbsAVThreadBuilder {
public:
    VidoePlayThreadBuilder(MP4FileContext* context, AVPacketQueue* queue, int width, int height,
                           PlaybackClock* clock = nullptr)
        : AbsAVThreadBuilder(clock),
          m_pContext(context),
          m_pQueue(queue),
          m_nWidth(width),
          m_nHeight(height) {}
    bool Build(AVThreadMap* threads) override;

private:
    MP4FileContext* m_pContext;
    AVPacketQueue* m_pQueue;
    int m_nWidth, m_nHeight;
};

class AudioPlayThreadbuilder : public AbsAVThreadBuilder {
public:
    AudioPlayThreadbuilder(MP4FileContext* context, AVPacketQueue* queue, bool audioOut,
                           PlaybackClock* clock = nullptr,
                           AudioPlayThread::OutputFactory makeOutput = nullptr)
        : AbsAVThreadBuilder(clock),
          m_pContext(context),
          m_pQueue(queue),
          m_bAudioOut(audioOut),
          m_makeOutput(std::move(makeOutput)) {}
    bool Build(AVThreadMap* threads) override;

private:
    MP4FileContext* m_pContext;
    AVPacketQueue* m_pQueue;
    bool m_bAudioOut;
    AudioPlayThread::OutputFactory m_makeOutput;
};
