#pragma once
// The MP4 editor: writes a new MP4 from ranges of a recording (one H.264 and one AAC
// track; the last track of each type counts), in the order given. A range of video
// counts pictures in the order they are shown (the sample numbers, unless B-frames show
// pictures out of their coding order). Samples are copied unchanged, with their
// composition offsets; a range that starts between two sync samples is decoded from the
// sync sample before it and its pictures up to the next sync sample are re-encoded, and
// so is a range's end when the samples coded before its last picture show pictures after
// it, by an encoder whose parameter sets equal the file's (the outside library, or x264,
// with the file's B-frames). The output goes through the recorder fed with ready-encoded
// samples. The job runs on a worker thread; a progress thread reports every 500 ms. With
// the target equal to the source the editor writes "<target>.tmp" and renames it over the
// source at the end.
//
// Status records: kind 1 progress (a float, done ÷ total), kind 2 finished (output size
// and duration in ms), kind 3 stopped by the client (16 bytes of zeros), kind 4 failed
// (a VelMP4EditorFailed: why, and what kind of failure). Each job ends with exactly one of
// 2, 3 or 4. OnStatus runs on the worker or the progress thread, under the editor's lock:
// it must not call back into the editor.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/mp4/mp4_file_reader.h"

class CVelRecorder;
class CVelRecorderConfig;
class CVelMediaSource;

struct MP4EditorParams {
    static constexpr size_t kDataBytes = 8192;
    static constexpr size_t kTextBytes = 258;

    std::string strSourcePath;  // UTF-8
    std::string strTargetPath;
    uint8_t bHasVideo = 1;
    uint8_t bHasAudio = 1;
    uint16_t nWidth = 0;
    uint16_t nHeight = 0;
    uint32_t nVideoBitRate = 512;
    uint16_t nFrameRate = 15;
    uint16_t nKeyInterval = 2;
    uint16_t nAudioSampleRate = 16000;  // also the output's time scale
    uint8_t audioConfig[kDataBytes] = {};
    uint16_t nAudioConfigLength = 0;
    uint8_t sps[kDataBytes] = {};  // without start code
    uint16_t nSpsLength = 0;
    uint8_t pps[kDataBytes] = {};
    uint16_t nPpsLength = 0;
    char szText22[kTextBytes] = {};
    char szArtist[kTextBytes] = {};
    char szCopyright[kTextBytes] = {};
};

// A ready item (segment kind 1).
struct VelMP4EditorItem {
    int32_t nKind = 0;  // 0 video, 1 audio
    uint32_t nLength = 0;
    const uint8_t* pData = nullptr;
    int32_t nDuration = 0;  // video, in the output's time scale
    uint8_t bKey = 0;       // video
};

// One segment of a job: kind 0 a range of the source (sample numbers, 1-based and
// inclusive; video samples, or sound samples with `bAudioOnly`), kind 1 a ready item.
struct _tagVelMP4EditorDataParam {
    int32_t nKind = 0;
    uint32_t nFirst = 0;
    uint32_t nLast = 0;
    const VelMP4EditorItem* pItem = nullptr;
    uint8_t bAudioOnly = 0;
};
using VelMP4EditorDataParam = _tagVelMP4EditorDataParam;

enum VelMP4EditorStatusKind : int32_t {
    kEditorProgress = 1,
    kEditorFinished = 2,
    kEditorStopped = 3,
    kEditorFailed = 4,
};

struct VelMP4EditorStatus {
    const void* pData = nullptr;
    uint32_t nSize = 0;
    int32_t nKind = 0;
};
struct VelMP4EditorProgress {
    float fDone = 0;
};
struct VelMP4EditorFinished {
    uint64_t nFileSize = 0;
    uint32_t nDurationMs = 0;
    uint32_t nReserved = 0;
};
static_assert(sizeof(VelMP4EditorFinished) == 16, "the finished record is 16 bytes");
struct VelMP4EditorStopped {
    uint8_t zeros[16] = {};
};
// What a failed job could not do: the source's video (a picture it cannot read, decode or
// re-encode with the file's parameter sets), the output's device is full, or anything else
// (the sound, the recorder, a write that failed for another reason).
enum VelMP4EditorFailure : int32_t {
    kEditorFailureOther = 0,
    kEditorFailureVideo = 1,
    kEditorFailureDiskFull = 2,
};
struct VelMP4EditorFailed {
    const char* szReason = "";  // UTF-8, one line; valid during OnStatus only
    int32_t nFailure = kEditorFailureOther;
};

class IVelMP4EditorStatusEvent {
public:
    virtual ~IVelMP4EditorStatusEvent() = default;
    virtual void OnStatus(const VelMP4EditorStatus& status) = 0;
};

class IVelMP4EditorInterface {
public:
    virtual ~IVelMP4EditorInterface() = default;
    virtual bool SetParams(const MP4EditorParams* params) = 0;
    virtual bool Start(const std::vector<VelMP4EditorDataParam*>& segments) = 0;
    virtual bool Stop() = 0;
    virtual bool SetStatusEvent(IVelMP4EditorStatusEvent* sink) = 0;
};

// The units of a length-prefixed H.264 sample (`lengthSize` 1 to 4 bytes a length) each
// behind 00 00 00 01, with `prefix` in front, into `out`; false when a length field or a
// unit runs past the sample (what was rewritten so far stays in `out`).
bool SampleToStartCodes(const uint8_t* sample, uint32_t size, int lengthSize,
                        const std::vector<uint8_t>& prefix, std::vector<uint8_t>* out);

// The picture that each sample of the file's (last) video track shows, as a job's video
// ranges count them (from 1, in the order they are shown): sample n's at n - 1. Empty when
// the file does not open or has no video track.
std::vector<uint32_t> MP4EditorPicturesOfSamples(const std::string& path);

class CVelMP4EditorImpl : public IVelMP4EditorInterface {
public:
    CVelMP4EditorImpl();
    ~CVelMP4EditorImpl() override;
    CVelMP4EditorImpl(const CVelMP4EditorImpl&) = delete;
    CVelMP4EditorImpl& operator=(const CVelMP4EditorImpl&) = delete;

    // False for no parameters, an AAC configuration, SPS or PPS longer than 8192 bytes,
    // or when the recorder cannot be set up. Deletes an existing file at the output path.
    bool SetParams(const MP4EditorParams* params) override;
    // False while running, for an empty job, a kind other than 0 and 1, a missing source,
    // a range outside 1 ≤ first ≤ last ≤ its track's sample count, a medium of the job
    // the source lacks, or no work at all.
    bool Start(const std::vector<VelMP4EditorDataParam*>& segments) override;
    // Ends a running job: the worker and the progress thread are joined, the output is
    // deleted, then kind 3 is sent. False when nothing runs.
    bool Stop() override;
    bool SetStatusEvent(IVelMP4EditorStatusEvent* sink) override;
    bool Reset();

    bool IsRunning() const { return m_bRunning; }
    const std::string& OutputPath() const { return m_strOutputPath; }

private:
    struct Segment {
        int32_t nKind = 0;
        uint32_t nFirst = 0;
        uint32_t nLast = 0;
        VelMP4EditorItem item;
        std::vector<uint8_t> itemData;
        bool bAudioOnly = false;
    };
    struct Frame {
        std::vector<uint8_t> bytes;
        bool bKey = false;
        uint32_t nShown = 0;  // the picture it shows, counted from the first re-encoded one
    };
    // A source picture in the order they are shown.
    struct Shown {
        uint32_t nSample = 0;
        int64_t nTime = 0;      // presentation, source ticks, before the edit list
        int64_t nDuration = 0;  // its sample's
    };

    void Run(std::vector<Segment> segments);
    void ReportProgress();
    // Removes what a killed job to the same target left there.
    void RemoveLeftovers() const;
    bool OpenSource(v7::media::Mp4FileReader& reader, int* videoTrack, int* soundTrack) const;
    // Presentation times in sound ticks (the tracks' edit lists applied); pictures by
    // the order they are shown in (from 1).
    int64_t SoundShown(uint32_t soundSample) const;
    int64_t VideoShownInSound(uint32_t picture) const;
    int64_t VideoOutInSound() const;
    // Where the output's sound begins (the recorder's audio start) and its first sample.
    int32_t PlanSound(const std::vector<Segment>& segments);
    uint32_t FirstSoundOfRange(uint32_t videoFirst);
    // Opens the source for the job's worker (once) and takes its time scales and the
    // order its pictures are shown in.
    bool OpenJobSource();
    bool MapPictures();
    // Where picture `picture` (from 1; one past the last: where the last one ends) is
    // shown, in output video ticks before the edit list.
    int64_t ShownOut(uint32_t picture) const;
    int64_t ShownLength(uint32_t picture) const;
    // The first picture of the closed group of pictures that holds `picture` (its sync
    // sample is sample `picture`, and every sample before it shows an earlier picture),
    // and the first of the next group (one past the last picture at the end).
    uint32_t GroupStart(uint32_t picture) const;
    uint32_t NextGroup(uint32_t picture) const;
    bool RunRange(const Segment& segment);
    // The sample written in decoding slot `slot` of its group (the picture numbers the
    // slots): its length and composition offset follow from the pictures' times.
    bool PushVideoSample(uint32_t sample);
    bool PushVideoFrame(const uint8_t* data, uint32_t size, bool key, uint32_t slot,
                        uint32_t picture);
    // After each written picture (or one that a job without video passes by): the sound
    // that goes with it.
    bool AfterPicture(int64_t duration, bool rangeEnd, uint32_t* sound);
    bool PushSoundSamples(uint32_t first, uint32_t last);
    // Pictures first .. last of the group that begins at `group`, decoded from there and
    // coded anew.
    bool ReEncode(uint32_t group, uint32_t first, uint32_t last, std::vector<Frame>* frames);
    bool ReEncodeAndPush(uint32_t group, uint32_t first, uint32_t last, uint32_t* sound);
    bool WaitForWrites();
    bool WaitBelow();
    // Keeps the first reason the job fails for (its failure status carries it), unless the
    // job has one already.
    void NoteFailure(VelMP4EditorFailure kind, const std::string& why);
    void Fail(const char* why);
    // Kind 4 with the reason kept; the caller holds m_mutex.
    void SendFailure();
    void Send(int32_t kind, const void* data, uint32_t size);
    void JoinThreads();

    std::string m_strSourcePath;
    std::string m_strOutputPath;
    bool m_bReplaceSource = false;
    bool m_bHasVideo = false;
    bool m_bHasAudio = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nVideoBitRate = 0;
    int m_nFrameRate = 0;
    int m_nKeyInterval = 0;
    int m_nAudioSampleRate = 0;
    std::vector<uint8_t> m_audioConfig;
    std::vector<uint8_t> m_sps;
    std::vector<uint8_t> m_pps;

    std::unique_ptr<CVelRecorder> m_pRecorder;
    CVelRecorderConfig* m_pConfig = nullptr;
    CVelMediaSource* m_pAudioSource = nullptr;
    CVelMediaSource* m_pVideoSource = nullptr;
    int64_t m_nPushed = 0;  // frames handed to the sources in this job

    // The worker's view of the source.
    v7::media::Mp4FileReader m_source;
    int m_nVideoTrack = -1;
    int m_nSoundTrack = -1;
    uint32_t m_nOutputVideoScale = 0;
    bool m_bTimescalesDiffer = false;
    // The source's pictures in the order they are shown (picture n at n - 1), the picture
    // each sample shows (sample n at n - 1), and where each closed group of pictures
    // begins. With B-frames the output's pictures are shown `m_nVideoLead` ticks after
    // their decoding times would put them, hidden by the video track's edit list.
    std::vector<Shown> m_shown;
    std::vector<uint32_t> m_pictureOfSample;
    std::vector<uint8_t> m_groupStart;
    bool m_bReordered = false;
    int64_t m_nVideoLead = 0;
    // The segment being written: whether its sound may take the rest of the source's.
    bool m_bToSourceEnd = false;
    bool m_bWithSound = false;
    // x264's B-frames fitted to the file once a job: -1 not yet tried.
    int m_nFittedBFrames = -1;
    int m_nFittedPyramid = 0;
    // The output's time line as the job writes it: where the next sound sample is
    // presented (sound ticks; the first ones may come before 0, skipped by the edit list)
    // and where the pictures so far end (output video ticks). Each range's sound starts
    // where its pictures' sound is, so that joins stay within half a sound frame.
    int64_t m_nSoundOut = 0;
    int64_t m_nVideoOut = 0;
    bool m_bSoundPlaced = false;
    uint32_t m_nFirstSound = 0;
    // Why the job fails, the worker's alone: empty until something refused.
    std::string m_strFailure;
    VelMP4EditorFailure m_nFailure = kEditorFailureOther;

    std::atomic<int64_t> m_nTotal{0};
    std::atomic<int64_t> m_nDone{0};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bCancel{false};
    std::mutex m_mutex;  // status callbacks, the recorder's start, running/cancel changes
    std::condition_variable m_wake;
    IVelMP4EditorStatusEvent* m_pSink = nullptr;
    std::thread m_worker;
    std::thread m_progress;
};

IVelMP4EditorInterface* CreateMP4Editor();
void ReleaseMP4Editor(IVelMP4EditorInterface* editor);
