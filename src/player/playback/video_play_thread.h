#pragma once
// The consumer side of a video track: takes H.264 packets from its queue, decodes them
// into 24-bit bottom-up BGR pictures, paces them against the master clock and hands each
// picture to the windows that registered with it by posting command events (the GUI
// thread draws them). After a seek it decodes from the key frame up to the target and
// presents the target picture at once, also while paused. The engine builds one per video
// track: key 2 for the primary medium, 32 for the secondary.
//
// A picture is decoded straight into a buffer of a small pool, which then becomes the
// display buffer: the pane events point into it and hold a reference to it, so it outlives
// the thread while events are pending, and it goes back to the pool when the last of them
// lets go. Only when the windows hold every buffer of the pool is a picture decoded aside
// and copied into the display buffer under the process-wide picture lock (the events
// pending then may show the newer picture).

#include <wx/event.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "media/video_codec/video_decoder.h"
#include "media/video_codec/video_decoder_h264.h"
#include "playback/abs_av_thread.h"
#include "playback/av_packet_queue.h"
#include "playback/av_synch.h"
#include "playback/av_thread_map.h"
#include "playback/mp4_file_context.h"
#include "playback/picture_pool.h"
#include "playback/render_command_data.h"

class VideoPlayThread : public AbsAVThread {
public:
    // `file` and `queue` are not owned and outlive the thread; `pixelFormat` is not used
    // (pictures are always format 6).
    VideoPlayThread(AVThreadMap* threads, MP4FileContext* file, AVPacketQueue* queue,
                    int pixelFormat = 6, PlaybackClock* clock = nullptr);
    ~VideoPlayThread() override;

    // Opens the decoder for pictures of this size and allocates both buffers; false when
    // the decoder cannot be opened for it (the thread then posts pictureless events).
    bool SetPictureSize(int width, int height);
    int GetPictureWidth() const { return m_nWidth; }
    int GetPictureHeight() const { return m_nHeight; }
    void SetHideStartFrame(bool hide) { m_bHideStartFrame = hide; }
    // The secondary play option of the engine that built this thread (secondary medium
    // only). The thread keeps it as given; it changes nothing in how pictures are paced
    // or posted (that is the play option of the base).
    void SetSecondaryPlayOption(bool option) { m_bSecondaryPlayOption = option; }

    void SetSynch(IAVSynch* synch) { m_pSynch = synch; }
    bool HasSynch() const { return m_pSynch != nullptr; }
    IAVSynch* GetSynch() const { return m_pSynch; }

    // For 11002 and 11003 the window also becomes the end-event target; an id that is
    // already mapped keeps its first window.
    void AddSink(wxEvtHandler* window, int eventId);
    void RemoveSink(wxEvtHandler* window, int eventId);

    void Pause() override;
    void Resume() override;
    void RequestStop() override;

    // True when the picture is late and is to be shown at once. Outside the ±28 ms band
    // a video ahead of the master sleeps here (at most 2000 ms); false without a
    // synchroniser or while paused.
    bool Pace(double elapsedMs, double durationMs, int delayMs);

    // The paused loop's seek presentation: decodes from the queue's key frame (up to the
    // seek target when `toTarget`) and posts that picture marked "UpdateRightNow". Pictures
    // are compared with the target where they are shown: a decoder that holds pictures
    // back (B-frames) is handed the following packets until the picture comes, and at the
    // end of the stream gives up what it holds.
    virtual void DecodeAndRender(bool toTarget);

    // Forgets what the decoder holds of the place the engine seeks away from, so that no
    // picture of it comes out after the seek. The engine calls it while the thread is
    // paused, before it sets the seek target.
    void DiscardHeldPictures();

    int GetFrameCount() const { return m_nFrameCount; }
    bool IsLoopStarted();

    static constexpr int kToleranceMs = 28;
    static constexpr double kStartDelayMs = 500.0;
    static constexpr double kMaxAheadSleepMs = 2000.0;
    static constexpr int kFrameCountLimit = 11;

protected:
    ExitCode Entry() override;
    void OnExit() override;

private:
    bool StopRequested();
    void ExitWork();
    // Decodes one packet (a packet without data: a picture the decoder held back, once
    // the stream has ended) into a free buffer of the pool, or aside when none is free.
    // The result is the decoder's; m_nPictureTicks is where a picture is shown.
    int Decode(const AVSamplePacket& packet);
    // The decoder gave no picture because it holds pictures back to put them in the
    // order they are shown (B-frames), not because the packet had none.
    bool HeldBack();

    // What decoding a packet in the loop gave.
    enum class Step { kPaused, kSkipped, kHeld, kNone, kPicture };
    Step DecodeStep(const AVSamplePacket& packet, bool draining);
    // Paces and posts a decoded packet's picture (or its pictureless events) at
    // m_nPictureTicks, with the times of `packet`; `held`: a picture the decoder gave up
    // at the end of the stream.
    void PresentFrame(const AVSamplePacket& packet, bool picture, double start, bool held = false);
    // At the end of the stream: the pictures the decoder still holds, each in its turn.
    void PresentHeldPictures(const AVSamplePacket& times);
    // Makes the picture just decoded the display buffer under the picture lock: the
    // pool's buffer itself, or a copy of the one decoded aside; false (and counted)
    // when the lock was not had in time.
    bool ShowDecoded();
    // Copies the picture decoded aside into the display buffer under the picture lock.
    bool CopyToDisplay();
    void PostFrame(const AVSamplePacket& packet, double frameTime, int pictureSize,
                   const uint8_t* picture, bool lastInQueue, bool force);
    void PostSeekFrame(int pictureSize, const uint8_t* picture, double target);
    void PostEndEvent(bool endOfStream);
    std::map<int, wxEvtHandler*> Sinks();
    void CountFrame();

    AVThreadMap* m_pThreads;
    MP4FileContext* m_pFile;
    AVPacketQueue* m_pQueue;
    std::atomic<IAVSynch*> m_pSynch{nullptr};
    std::atomic<bool> m_bHideStartFrame{false};
    std::atomic<bool> m_bSecondaryPlayOption{false};
    const int m_nTolerance = kToleranceMs;

    std::mutex m_sinkMutex;  // guards m_sinks and the end-event target
    std::map<int, wxEvtHandler*> m_sinks;
    int m_nEndEventId = 0;
    wxEvtHandler* m_pEndEventWindow = nullptr;

    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_fVideoDuration = 0.0;  // ticks of the video track
    double m_fVideoTimeScale = 0.0;
    size_t m_nPictureBytes = 0;  // one picture's, 0 without a picture size
    std::vector<uint8_t>
        m_decodeBuffer;  // the loop's: a picture decoded aside, made when first needed
    std::shared_ptr<PicturePool> m_pPool;
    std::shared_ptr<PictureBuffer>
        m_pDecoded;  // the loop's: the pool's buffer of the last decode, or null
    std::shared_ptr<PictureBuffer>
        m_pDisplay;               // the last shown; written under the picture lock when shared
    int m_nDecoded = 0;           // the decoder's last result: > 0 when a picture came out
    int64_t m_nPictureTicks = 0;  // where the last picture decoded is shown, track ticks
    int m_nHeldInRow = 0;         // packets in a row that the decoder held without a picture

    std::mutex
        m_mutex;  // guards the stop request, the pause flag, the decoder's life, loop started
    CVideoDecoder* m_pDecoder = nullptr;
    CH264Decoder* m_pH264 = nullptr;  // the same decoder, for the times it carries
    bool m_bStopRequest = false;
    bool m_bLoopStarted = false;

    // The loop's own.
    bool m_bSkipNextFrame = false;
    std::atomic<int> m_nFrameCount{0};
};
