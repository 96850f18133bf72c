#pragma once
// CVelMP4Recorder: the sink at the end of every recording. Finished AAC frames and
// H.264 samples (NAL units behind 4-byte lengths) are delivered from the media sources
// and written on the recorder's writer thread into an MP4 file with one H.264 and one
// AAC track. While it runs, a snapshot of the movie's index goes every 30 s into one of
// two recovery files in turn, "<base>.tmp1" and "<base>.tmp2", and "<base>.rev" names
// the one written last, so that a recording cut off by a crash can be put together
// again from the media data and that index. At the end the file is closed, tagged and
// rewritten with its index in front, and the recovery files are removed.
//
// With sound, the video track counts time in audio samples: movie, audio and video time
// scales are all the sample rate; without it, video and movie run at 90000.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/mp4/mp4_file_writer.h"
#include "recorder/vel_media_frame.h"
#include "recorder/vel_recorder_config.h"

class CVelMP4Recorder : public CVelMediaSink {
public:
    // Rewrites `input` into `output` with the index in front; false when it fails.
    using Optimiser = std::function<bool(const std::string& input, const std::string& output)>;

    static constexpr std::chrono::milliseconds kSnapshotPeriod{30000};
    static constexpr uint32_t kAacFrameSamples = 1024;

    CVelMP4Recorder();
    ~CVelMP4Recorder() override;

    void Signal() override;
    virtual void SetConfig(CVelRecorderConfig* config);
    // Kept for callers that set the output directly; Start reads these values from the
    // configuration again. The path is kept up to 1023 bytes.
    virtual void SetOutput(const char* path, int frameRate, int width, int height, int sampleRate);
    virtual void SetTracks(bool video, bool audio, bool text);
    // Opens the file and starts the threads; false with the reason in GetStatusText (for
    // some failures) otherwise.
    virtual bool Start();
    // Ends the recording. True with the movie's duration (ms) and the file's size when the
    // file is finished; false when there was no recording, or when writing failed: then the
    // status is "Write MP4 Sample Error", both outputs are 0 and the recovery files stay.
    virtual bool Stop(uint64_t* outDurationMs, uint64_t* outSize);
    virtual const char* GetStatusText() const;
    // After a Start or Stop that failed: whether the last file could not be written because
    // its device is full (a person can free space and record again).
    bool IsDiskFull() const { return m_movie.IsDiskFull(); }
    // "File Duration: h:mm:ss" of the movie so far, the hours modulo 24.
    virtual std::string FormatDuration() const;
    virtual void SetAudioConfig(const uint8_t* data, size_t length);
    virtual void GetAudioConfig(const uint8_t** data, size_t* length) const;
    virtual void SetParameterSets(const uint8_t* sps, size_t spsLength, const uint8_t* pps,
                                  size_t ppsLength);
    // Adds RTP hint tracks (H.264 and MP4A-LATM) to a finished file; a track that cannot
    // be hinted is named on the standard error stream and the file stays as it was.
    virtual bool HintFile(const char* path);
    virtual void SetStartTime(uint64_t value) { m_nStartTime = value; }

    static bool FileExists(const std::string& path);
    static void DeleteIfExists(const std::string& path);
    // "dir/a.mp4" -> "dir/a" (the extension of the file name only).
    static std::string BaseName(const std::string& path);

    // The time scales of the last Start.
    uint32_t AudioScale() const { return m_nAudioScale; }
    uint32_t VideoScale() const { return m_nVideoScale; }
    uint32_t MovieScale() const { return m_nMovieScale; }
    // Samples written so far (read after Stop, or from the writer thread).
    uint64_t AudioCount() const { return m_nAudioCount; }
    uint64_t VideoCount() const { return m_nVideoCount; }

protected:
    virtual void RunWriter();
    virtual void RunSnapshotTimer();
    virtual void WriteFrame(CVelMediaFrame* frame);
    virtual void WriteAudio(CVelMediaFrame* frame);
    virtual void WriteVideo(CVelMediaFrame* frame);
    virtual void WriteVideoSample(CVelMediaFrame* frame, int64_t duration);

private:
    friend struct CVelMP4RecorderTestAccess;

    void WriteSnapshot();
    void DrainQueue(int* video, int* audio, int* other);
    void MarkFailed();
    void CloseRecoveryFiles();
    void RemoveRecoveryFiles();
    void EndThreads();
    bool FailStart(const char* status);

    CVelRecorderConfig* m_pConfig = nullptr;  // not owned
    std::string m_strFileName;
    std::string m_strBaseName;
    std::string m_strTmp1Name;
    std::string m_strTmp2Name;
    std::string m_strRevName;
    v7::media::Mp4FileWriter m_movie;  // the writer thread's alone while running
    int m_nVideoTrack = -1;
    int m_nAudioTrack = -1;
    bool m_bHasAudio = true;
    bool m_bHasVideo = true;
    bool m_bHasText = false;
    int m_nFrameRate = 15;
    int m_nSampleRate = 16000;
    int m_nWidth = 320;
    int m_nHeight = 240;
    uint32_t m_nAudioScale = 90000;
    uint32_t m_nVideoScale = 90000;
    uint32_t m_nMovieScale = 90000;
    const uint8_t* m_pAudioConfig = nullptr;
    size_t m_nAudioConfigLength = 0;
    const uint8_t* m_pSps = nullptr;
    size_t m_nSpsLength = 0;
    const uint8_t* m_pPps = nullptr;
    size_t m_nPpsLength = 0;
    CVelMediaFrame* m_pPendingAudio = nullptr;
    CVelMediaFrame* m_pPendingVideo = nullptr;
    CVelMediaFrame* m_pPendingText = nullptr;
    uint64_t m_nAudioCount = 0;
    uint64_t m_nVideoCount = 0;
    uint64_t m_nStartTime = 0;
    // Capture times: the first video frame's, and the video ticks written since.
    bool m_bVideoClockSet = false;
    int64_t m_nVideoStartUs = 0;
    int64_t m_nVideoTicks = 0;
    std::string m_strStatus;
    bool m_bFailed = false;  // a refused sample or a write error: the file is not finished
    bool m_bMovieOpen = false;
    bool m_bStarted = false;  // from a successful Start to its Stop; the caller's thread only

    std::atomic<bool> m_bRunning{false};
    std::mutex m_eventMutex;  // guards the two event flags
    std::condition_variable m_writerWake;
    std::condition_variable m_snapshotWake;
    bool m_bWriterEvent = false;
    bool m_bSnapshotEvent = false;
    std::atomic<bool> m_bSnapshotDue{false};
    std::thread m_writerThread;
    std::thread m_snapshotThread;
    std::chrono::milliseconds m_snapshotPeriod = kSnapshotPeriod;
    bool m_bUseFirstRecovery = true;
    int m_nRecovery1 = -1;
    int m_nRecovery2 = -1;
    int m_nRevFile = -1;
    Optimiser m_optimiser;  // RemuxMp4 with fast start
};

// The line FormatDuration writes for a duration in milliseconds.
std::string FormatRecordingDuration(uint64_t milliseconds);
