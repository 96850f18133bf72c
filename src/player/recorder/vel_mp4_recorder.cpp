/*
 * Writes encoded audio and video frames into an MP4 while keeping enough on disk to rebuild its
 * index after a crash. Start checks the settings, creates the file and launches two threads: a
 * writer that drains the frame queue, and a timer that asks the writer for periodic index
 * snapshots. While recording, the movie is touched by the writer thread alone; Start uses it
 * before that thread exists and Stop after joining it. Each medium is held back by one frame,
 * because a sample's length is settled when its successor arrives. Stop writes the held frames,
 * finishes the file and moves its index to the front.
 */
#include "recorder/vel_mp4_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "media/mp4/mp4_boxes.h"
#include "media/mp4/mp4_index_box.h"
#include "media/mp4/mp4_remux.h"
#include "platform/core/log.h"

namespace {

constexpr int kVideoProfileLevel = 0x7F;  // iods: no visual profile required
constexpr int kAudioProfileLevel = 0x0F;  // iods: high quality audio profile
const char kWriteError[] = "Write MP4 Sample Error";

// Loops because pwrite may store fewer bytes than asked or be interrupted. A return of 0 counts as
// failure, since retrying it could loop forever. Zero bytes succeed without a write, and the
// descriptor's own position is never used.
bool WriteAllAt(int fd, const void* data, size_t size, off_t offset) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = pwrite(fd, bytes, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// Returns -1 when the file cannot be opened. Start carries on in that case, and WriteSnapshot
// checks the descriptors before using them, so missing recovery files do not stop a recording.
int OpenForWriting(const std::string& path, bool empty) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (empty ? O_TRUNC : 0), 0644);
}

// Resetting to -1 makes a second close do nothing, so Start, FailStart, Stop and the destructor
// can close the same descriptor without tracking who did it first.
void CloseFd(int* fd) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
}

// A null pointer gives an empty vector whatever the length says. The muxer calls thus receive a
// copy made at that moment, not the caller's pointer.
std::vector<uint8_t> Bytes(const uint8_t* data, size_t length) {
    return data != nullptr ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>();
}

}  // namespace

// Fractions of a second are dropped and hours wrap at 24: 3,725,999 ms is 3725 s and gives
// "1:02:05", while 90,061,000 ms (25 h 1 min 1 s) gives "1:01:01".
std::string FormatRecordingDuration(uint64_t milliseconds) {
    const uint64_t seconds = milliseconds / 1000;
    char text[64];
    std::snprintf(text, sizeof(text), "File Duration: %d:%02d:%02d",
                  static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return text;
}

// The default optimiser rewrites a finished file with its index in front. It is kept as a
// replaceable callable that takes input and output paths and returns success; Stop decides what
// happens to the copy.
CVelMP4Recorder::CVelMP4Recorder()
    : m_optimiser([](const std::string& input, const std::string& output) {
          v7::media::Mp4WriterOptions options;
          // The copy keeps the movie time scale of the recording, so durations in the movie header
          // need no rescaling.
          options.nMovieTimeScale = v7::media::ReadMovieTimeScale(input);
          options.nVideoProfile = kVideoProfileLevel;
          options.nAudioProfile = kAudioProfileLevel;
          std::string error;
          if (v7::media::RemuxMp4(input, output, v7::media::Mp4RemuxKind::kFastStart, options,
                                  &error))
              return true;
          V7_LOG_ERROR("recorder", "%s", error.c_str());
          return false;
      }) {}

// The threads must end before anything is released, as the writer uses the held frames and the
// movie. A recording that was not stopped is abandoned rather than finished, and its recovery
// files are closed but left on disk.
CVelMP4Recorder::~CVelMP4Recorder() {
    EndThreads();
    ReleaseFrame(m_pPendingAudio);
    ReleaseFrame(m_pPendingVideo);
    ReleaseFrame(m_pPendingText);
    m_movie.Abandon();
    CloseRecoveryFiles();
}

// The flag is set under the mutex so that the writer cannot miss it between testing its predicate
// and going to sleep. It also stays set while the writer is busy, so a signal in that time leads
// to another round.
void CVelMP4Recorder::Signal() {
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_bWriterEvent = true;
    }
    m_writerWake.notify_one();
}

// The pointer is borrowed. Start requires it, and the writer thread reads a flag from it for each
// frame, so the config has to outlive the recording.
void CVelMP4Recorder::SetConfig(CVelRecorderConfig* config) { m_pConfig = config; }

// Start reads all these values again from the config and overwrites them, so what is set here
// lasts only until the next Start.
void CVelMP4Recorder::SetOutput(const char* path, int frameRate, int width, int height,
                                int sampleRate) {
    m_strFileName = BoundedText(path, kMaxRecorderPathBytes);
    m_nFrameRate = frameRate;
    m_nWidth = width;
    m_nHeight = height;
    m_nSampleRate = sampleRate;
}

void CVelMP4Recorder::SetTracks(bool video, bool audio, bool text) {
    m_bHasVideo = video;
    m_bHasAudio = audio;
    m_bHasText = text;
}

// The pointer leads into the status string itself and is valid only until Start, FailStart or Stop
// changes that string.
const char* CVelMP4Recorder::GetStatusText() const { return m_strStatus.c_str(); }

// Only the pointer is stored: the buffer must stay alive until Start has copied it. A non-null
// pointer takes precedence over the configuration held in the config object.
void CVelMP4Recorder::SetAudioConfig(const uint8_t* data, size_t length) {
    m_pAudioConfig = data;
    m_nAudioConfigLength = length;
}

void CVelMP4Recorder::GetAudioConfig(const uint8_t** data, size_t* length) const {
    *data = m_pAudioConfig;
    *length = m_nAudioConfigLength;
}

// Same borrowing as the audio configuration. SPS and PPS are chosen separately in Start, so one
// may come from here and the other from the config.
void CVelMP4Recorder::SetParameterSets(const uint8_t* sps, size_t spsLength, const uint8_t* pps,
                                       size_t ppsLength) {
    m_pSps = sps;
    m_nSpsLength = spsLength;
    m_pPps = pps;
    m_nPpsLength = ppsLength;
}

bool CVelMP4Recorder::FileExists(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

void CVelMP4Recorder::DeleteIfExists(const std::string& path) {
    if (FileExists(path)) ::unlink(path.c_str());
}

// Strips the extension from the last path component only: "/rec/clip.mp4" becomes "/rec/clip", but
// "/rec.d/clip" stays whole because its dot lies before the slash. A name that merely starts with
// a dot, such as "/rec/.mp4", is also left alone, otherwise the recovery files would lose their
// base name.
std::string CVelMP4Recorder::BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return path;
    return path.substr(0, dot);
}

// Converts movie ticks to milliseconds, with a guard against a scale of zero: 48000 ticks at 16000
// per second are 3000 ms, shown as "0:00:03".
std::string CVelMP4Recorder::FormatDuration() const {
    const uint32_t scale = m_movie.MovieTimeScale();
    const uint64_t ticks = m_movie.MovieDuration();
    return FormatRecordingDuration(scale > 0 ? ticks * 1000 / scale : 0);
}

// Common exit for a refused start, always returning false so callers can return its result. A null
// status keeps the current text. Files are deleted only if the movie is open, which tells a
// failure after creation from a rejected setting.
bool CVelMP4Recorder::FailStart(const char* status) {
    if (status != nullptr) m_strStatus = status;
    if (m_movie.IsOpen()) {
        // The file was made by this start and holds no media: it is not left behind
        // looking like a recording, nor is the ".rev" this start emptied.
        m_movie.Abandon();
        DeleteIfExists(m_strFileName);
        CloseFd(&m_nRevFile);
        DeleteIfExists(m_strRevName);
    }
    m_bMovieOpen = false;
    return false;
}

bool CVelMP4Recorder::Start() {
    if (m_pConfig == nullptr || m_bRunning.load()) return false;
    m_bHasAudio = m_pConfig->GetFlag(kCfgAudio);
    m_bHasVideo = m_pConfig->GetFlag(kCfgVideo);
    m_bHasText = m_pConfig->GetFlag(kCfgText);
    m_nFrameRate = m_pConfig->GetValue(kCfgFrameRate);
    m_nSampleRate = m_pConfig->GetValue(kCfgSampleRate);
    m_nWidth = m_pConfig->GetValue(kCfgWidth);
    m_nHeight = m_pConfig->GetValue(kCfgHeight);
    const char* path = m_pConfig->GetText(kCfgOutputPath);
    m_strFileName = BoundedText(path, kMaxRecorderPathBytes);
    if (m_strFileName.empty()) return false;
    m_strStatus.clear();
    m_bFailed = false;
    // Counters, track numbers and the video clock are reset for each recording, so the same object
    // can be started again after Stop.
    m_nAudioCount = m_nVideoCount = 0;
    m_bUseFirstRecovery = true;
    m_nVideoTrack = m_nAudioTrack = -1;
    m_bVideoClockSet = false;
    m_nVideoTicks = 0;

    // With sound, the sample rate serves as time scale for both tracks and for the movie, so audio
    // lengths in samples are also ticks. At 16000 Hz an audio frame of 1024 samples is 1024 ticks,
    // and a picture lasting 1/16 s is 1000.
    m_nAudioScale =
        m_bHasAudio ? static_cast<uint32_t>(m_nSampleRate > 0 ? m_nSampleRate : 0) : 90000;
    if (m_bHasVideo) m_nVideoScale = m_bHasAudio ? m_nAudioScale : 90000;
    m_nMovieScale = (m_bHasVideo || m_bHasText) ? m_nVideoScale : m_nAudioScale;

    // Everything that can be told from the settings is checked before the file is
    // created, so that a refused start never empties a file already at that path.
    const uint8_t* sps = m_pSps;
    size_t spsLength = m_nSpsLength;
    const uint8_t* pps = m_pPps;
    size_t ppsLength = m_nPpsLength;
    if (sps == nullptr) sps = m_pConfig->GetData(kCfgSps, &spsLength);
    if (pps == nullptr) pps = m_pConfig->GetData(kCfgPps, &ppsLength);
    if (m_bHasVideo) {
        // The upper bound matters because both sizes are cast to 16 bits when the track is added;
        // 65536 would turn into 0.
        if (m_nWidth <= 0 || m_nHeight <= 0 || m_nWidth > 0xFFFF || m_nHeight > 0xFFFF)
            return FailStart("Video Size Error!\n");
        // No text is passed, so the status stays empty as cleared above.
        if (sps == nullptr || spsLength == 0 || pps == nullptr || ppsLength == 0)
            return FailStart(nullptr);
        // The track's profile and level are SPS bytes 1 to 3.
        if (spsLength < 4) return FailStart("Create MP4 Video Track Error\n");
    }
    if (m_bHasAudio && m_nSampleRate <= 0) return FailStart("Audio Rate Error!\n");

    m_strBaseName = BaseName(m_strFileName);
    m_strTmp1Name = m_strBaseName + ".tmp1";
    m_strTmp2Name = m_strBaseName + ".tmp2";
    m_strRevName = m_strBaseName + ".rev";

    v7::media::Mp4WriterOptions options;
    options.nMovieTimeScale = m_nMovieScale > 0 ? m_nMovieScale : 90000;
    options.nVideoProfile = m_bHasVideo ? kVideoProfileLevel : 0xFF;
    options.nAudioProfile = m_bHasAudio ? kAudioProfileLevel : 0xFF;
    std::string error;
    // From here a failure has something to undo: once the movie is open, FailStart removes the
    // output and the ".rev" file.
    if (!m_movie.Create(m_strFileName, options, &error))
        return FailStart("Create MP4 File Error!\n");
    CloseFd(&m_nRevFile);
    m_nRevFile = OpenForWriting(m_strRevName, true);

    if (m_bHasVideo) {
        m_nVideoTrack = m_movie.AddVideoTrack(m_nVideoScale, static_cast<uint16_t>(m_nWidth),
                                              static_cast<uint16_t>(m_nHeight),
                                              Bytes(sps, spsLength), Bytes(pps, ppsLength));
        if (m_nVideoTrack < 0) return FailStart("Create MP4 Video Track Error\n");
        // Pictures shown out of their coding order start behind the edit list that hides
        // their smallest composition offset.
        const int32_t videoStart = m_pConfig->GetValue(kCfgVideoStart);
        if (videoStart != 0 && !m_movie.SetTrackStart(m_nVideoTrack, videoStart))
            return FailStart("Create MP4 Video Track Error\n");
    }
    if (m_bHasAudio) {
        const uint8_t* config = m_pAudioConfig;
        size_t configLength = m_nAudioConfigLength;
        if (config == nullptr) config = m_pConfig->GetData(kCfgAudioConfig, &configLength);
        m_nAudioTrack = m_movie.AddAudioTrack(m_nAudioScale, Bytes(config, configLength), "Stereo");
        if (m_nAudioTrack < 0) return FailStart("Create Audio Track Error!\n");
        // Sound from an encoder that primes its stream keeps that priming out of sight.
        const int32_t audioStart = m_pConfig->GetValue(kCfgAudioStart);
        if (audioStart != 0 && !m_movie.SetTrackStart(m_nAudioTrack, audioStart))
            return FailStart("Create Audio Track Error!\n");
    }
    if (!m_movie.WriteHeader(&error)) return FailStart("Create MP4 File Error!\n");
    m_bMovieOpen = true;

    CloseFd(&m_nRecovery1);
    CloseFd(&m_nRecovery2);
    m_nRecovery1 = OpenForWriting(m_strTmp1Name, true);
    m_nRecovery2 = OpenForWriting(m_strTmp2Name, true);
    // The first index goes out at once: a crash before the first period still leaves
    // ".rev" naming an index of the tracks.
    WriteSnapshot();

    // Kept apart from the running flag, which EndThreads clears: this one tells Stop that a
    // recording is waiting to be finished, and makes a second Stop return false.
    m_bStarted = true;
    // Has to be true before the threads are created, since both leave their loops as soon as they
    // see it false.
    m_bRunning = true;
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        // Ending the previous recording can leave either event set. A stale snapshot event would
        // make the new timer's first wait return at once.
        m_bWriterEvent = false;
        m_bSnapshotEvent = false;
    }
    m_bSnapshotDue = false;
    if (!m_writerThread.joinable()) m_writerThread = std::thread([this] { RunWriter(); });
    if (!m_snapshotThread.joinable())
        m_snapshotThread = std::thread([this] { RunSnapshotTimer(); });
    return true;
}

// Holds the event mutex except while waiting. A normal tick is a timeout; the event flag only cuts
// the wait short at the end. The timer writes nothing itself, which keeps the movie free of
// locking.
void CVelMP4Recorder::RunSnapshotTimer() {
    std::unique_lock<std::mutex> lock(m_eventMutex);
    while (m_bRunning.load()) {
        m_snapshotWake.wait_for(lock, m_snapshotPeriod, [this] { return m_bSnapshotEvent; });
        m_bSnapshotEvent = false;
        if (!m_bRunning.load()) break;
        m_bSnapshotDue = true;
        // The writer takes the snapshot on its next round.
        m_bWriterEvent = true;
        m_writerWake.notify_one();
    }
}

// Empties the queue, taking over each message and its frame: the message is deleted here, the
// frame is passed on to WriteFrame. Null counters skip the counting. The counts are of frames
// taken out, whether or not they were then written.
void CVelMP4Recorder::DrainQueue(int* video, int* audio, int* other) {
    while (CVelMediaFrameMsg* msg = m_queue.PopHead()) {
        CVelMediaFrame* frame = msg->pFrame;
        delete msg;
        if (frame == nullptr) continue;
        if (frame->type == kVelFrameVideo) {
            if (video) ++*video;
        } else if (frame->type == kVelFrameAudio) {
            if (audio) ++*audio;
        } else if (other) {
            ++*other;
        }
        WriteFrame(frame);
    }
}

// Wakes on an event, or every 500 ms to look at the running flag again. After the loop it drains
// once more, so frames still queued when recording ends reach the file before the thread exits.
void CVelMP4Recorder::RunWriter() {
    while (m_bRunning.load()) {
        {
            std::unique_lock<std::mutex> lock(m_eventMutex);
            if (!m_writerWake.wait_for(lock, std::chrono::milliseconds(500),
                                       [this] { return m_bWriterEvent; }))
                continue;
            m_bWriterEvent = false;
        }
        DrainQueue(nullptr, nullptr, nullptr);
        // The request is cleared before the snapshot starts, so a tick that arrives during a slow
        // one is kept for the next round.
        if (m_bSnapshotDue.exchange(false)) WriteSnapshot();
    }
    int video = 0;
    int audio = 0;
    int other = 0;
    DrainQueue(&video, &audio, &other);
    std::printf("Left Video = %d Left Audio = %d Left Unknown = %d\n", video, audio, other);
    std::fflush(stdout);
}

// Alternates between two index files so that one complete index survives a crash in the middle of
// a write. Runs on the writer thread, apart from the first call in Start before that thread
// exists.
void CVelMP4Recorder::WriteSnapshot() {
    if (!m_bMovieOpen || m_bFailed) return;
    // The media data the index points at reach the file first.
    if (!m_movie.Flush()) {
        MarkFailed();
        return;
    }
    const std::vector<uint8_t> moov =
        m_movie.RecoveryMoov(v7::media::Mp4TimeFromUnix(std::time(nullptr)));
    const int fd = m_bUseFirstRecovery ? m_nRecovery1 : m_nRecovery2;
    const std::string& name = m_bUseFirstRecovery ? m_strTmp1Name : m_strTmp2Name;
    // ".rev" moves on only once the index it names is whole on disk.
    if (fd < 0 || !WriteAllAt(fd, moov.data(), moov.size(), 0) || ::fdatasync(fd) != 0) return;
    // The two names differ in one digit and have the same length, so writing at offset 0 replaces
    // the old name completely without truncating.
    if (m_nRevFile >= 0 && WriteAllAt(m_nRevFile, name.data(), name.size(), 0))
        ::fdatasync(m_nRevFile);
    m_bUseFirstRecovery = !m_bUseFirstRecovery;
}

// Gives up on the movie but leaves the threads running. Later frames are taken from the queue and
// released because the movie is no longer open, and Stop then reports the failure.
void CVelMP4Recorder::MarkFailed() {
    if (m_bFailed) return;
    m_bFailed = true;
    m_movie.Abandon();
    m_bMovieOpen = false;
    m_nVideoTrack = m_nAudioTrack = -1;
}

// Takes ownership of the frame: it is either handed to its medium's method or released here. With
// the config's write flag off, frames are still consumed, so the queue does not grow.
void CVelMP4Recorder::WriteFrame(CVelMediaFrame* frame) {
    if (m_pConfig == nullptr || m_pConfig->GetFlag(kCfgWriteFrames)) {
        if (frame->type == kVelFrameAudio && m_bHasAudio) {
            WriteAudio(frame);
            return;
        }
        if (frame->type == kVelFrameVideo && m_bHasVideo) {
            WriteVideo(frame);
            return;
        }
    }
    ReleaseFrame(frame);
}

// Writes the frame held from the previous call and holds the new one instead. The length of the
// written sample comes from the new frame; 0 or a value above INT32_MAX falls back to the standard
// AAC frame length.
void CVelMP4Recorder::WriteAudio(CVelMediaFrame* frame) {
    if (!m_bMovieOpen) {
        ReleaseFrame(frame);
        return;
    }
    if (m_pPendingAudio != nullptr) {
        const uint64_t duration = frame->duration > 0 && frame->duration <= INT32_MAX
                                      ? frame->duration
                                      : kAacFrameSamples;
        std::string error;
        if (m_movie.WriteSample(m_nAudioTrack, m_pPendingAudio->data, m_pPendingAudio->length,
                                static_cast<uint32_t>(duration), true, &error)) {
            ++m_nAudioCount;
        } else if (m_movie.IsBroken()) {
            V7_LOG_ERROR("recorder", "%s: %s", m_strFileName.c_str(), error.c_str());
            MarkFailed();
        }  // else an empty frame, skipped
        ReleaseFrame(m_pPendingAudio);
    }
    m_pPendingAudio = frame;
}

// The held frame's time has two meanings: a timestamp in microseconds if it is marked real-time,
// otherwise the sample's length, already in track ticks.
void CVelMP4Recorder::WriteVideo(CVelMediaFrame* frame) {
    if (!m_bMovieOpen) {
        ReleaseFrame(frame);
        return;
    }
    if (m_pPendingVideo == nullptr) {
        // Video begins at a key frame.
        if (!frame->key) {
            ReleaseFrame(frame);
            return;
        }
        m_pPendingVideo = frame;
        return;
    }
    int64_t duration = m_pPendingVideo->time;
    if (m_pPendingVideo->realTime) {
        // The new frame's place on the track's clock, less the ticks written so far: the
        // remainders of the divisions do not add up over a long recording.
        if (!m_bVideoClockSet) {
            m_bVideoClockSet = true;
            m_nVideoStartUs = m_pPendingVideo->time;
            m_nVideoTicks = 0;
        }
        // At scale 16000, pictures at 0, 66667, 133333 and 200000 µs end at ticks 1066, 2133 and
        // 3200, giving lengths 1066, 1067 and 1067. Converting each gap on its own would give 1066
        // three times and lose 2 ticks.
        const int64_t end =
            (frame->time - m_nVideoStartUs) * static_cast<int64_t>(m_nVideoScale) / 1000000;
        duration = end - m_nVideoTicks;
    }
    WriteVideoSample(m_pPendingVideo, duration);
    ReleaseFrame(m_pPendingVideo);
    m_pPendingVideo = frame;
}

// The frame stays the caller's to release, whatever the outcome.
void CVelMP4Recorder::WriteVideoSample(CVelMediaFrame* frame, int64_t duration) {
    if (!m_bMovieOpen) return;
    // Two pictures with equal times would give length 0. The tick added here is counted in the
    // running total, so for real-time frames the next length comes out one shorter and the track
    // stays aligned with the clock.
    if (duration <= 0) duration = 1;
    if (duration > INT32_MAX) duration = INT32_MAX;  // the longest sample the muxer takes
    m_nVideoTicks += duration;
    std::string error;
    if (!m_movie.WriteSampleWithOffset(m_nVideoTrack, frame->data, frame->length,
                                       static_cast<uint32_t>(duration), frame->key,
                                       frame->compositionOffset, &error)) {
        // An empty frame is skipped; a refused sample leaves the file broken.
        if (m_movie.IsBroken()) {
            V7_LOG_ERROR("recorder", "%s: %s", m_strFileName.c_str(), error.c_str());
            MarkFailed();
        }
        return;
    }
    ++m_nVideoCount;
}

// Can be called repeatedly, as Stop and then the destructor do. The running flag is cleared before
// either thread is woken, otherwise a woken thread would go back to waiting. Joining the writer
// includes its last drain of the queue.
void CVelMP4Recorder::EndThreads() {
    m_bRunning = false;
    Signal();
    if (m_writerThread.joinable()) m_writerThread.join();
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_bSnapshotEvent = true;
    }
    m_snapshotWake.notify_all();
    if (m_snapshotThread.joinable()) m_snapshotThread.join();
}

void CVelMP4Recorder::CloseRecoveryFiles() {
    CloseFd(&m_nRevFile);
    CloseFd(&m_nRecovery1);
    CloseFd(&m_nRecovery2);
}

void CVelMP4Recorder::RemoveRecoveryFiles() {
    CloseRecoveryFiles();
    DeleteIfExists(m_strRevName);
    DeleteIfExists(m_strTmp1Name);
    DeleteIfExists(m_strTmp2Name);
}

// Returns false with the outputs untouched if nothing was started, and false with both set to 0 if
// the file could not be finished. A failed optimisation is not a failure of the recording.
bool CVelMP4Recorder::Stop(uint64_t* outDurationMs, uint64_t* outSize) {
    EndThreads();
    // From here on the writer thread is gone: its state is this thread's.
    if (!m_bStarted) return false;
    m_bStarted = false;

    if (m_bMovieOpen && m_pPendingAudio != nullptr) {
        // No later frame will supply a length for the last one, so it gets the standard AAC frame
        // length.
        if (m_movie.WriteSample(m_nAudioTrack, m_pPendingAudio->data, m_pPendingAudio->length,
                                kAacFrameSamples, true)) {
            ++m_nAudioCount;
        } else if (m_movie.IsBroken()) {
            MarkFailed();
        }
    }
    ReleaseFrame(m_pPendingAudio);
    m_pPendingAudio = nullptr;
    if (m_bMovieOpen && m_pPendingVideo != nullptr) {
        // The last picture has no successor to measure against, so a real-time frame's own
        // duration is converted to track ticks.
        const int64_t duration = m_pPendingVideo->realTime
                                     ? m_pPendingVideo->RescaleDuration(m_nVideoScale)
                                     : m_pPendingVideo->time;
        WriteVideoSample(m_pPendingVideo, duration);
    }
    ReleaseFrame(m_pPendingVideo);
    m_pPendingVideo = nullptr;
    ReleaseFrame(m_pPendingText);
    m_pPendingText = nullptr;

    uint64_t durationMs = 0;
    bool finished = false;
    if (m_bMovieOpen) {
        m_strStatus = FormatDuration();
        const uint32_t scale = m_movie.MovieTimeScale();
        durationMs = scale > 0 ? m_movie.MovieDuration() * 1000 / scale : 0;
        const char* artist = m_pConfig != nullptr ? m_pConfig->GetText(kCfgArtist) : nullptr;
        const char* copyright = m_pConfig != nullptr ? m_pConfig->GetText(kCfgCopyright) : nullptr;
        if (artist != nullptr && *artist) m_movie.SetTag("artist", artist);
        if (copyright != nullptr && *copyright) m_movie.SetTag("copyright", copyright);
        std::string error;
        finished = m_movie.Finish(&error);
        if (!finished) V7_LOG_ERROR("recorder", "%s: %s", m_strFileName.c_str(), error.c_str());
        m_bMovieOpen = false;
    }
    // Also reached when a write failed during recording, since MarkFailed had already closed the
    // movie.
    if (!finished) {
        // The file has no index of its own: the recovery files are what a repair needs.
        m_bFailed = true;
        m_strStatus = kWriteError;
        if (outDurationMs) *outDurationMs = 0;
        if (outSize) *outSize = 0;
        CloseRecoveryFiles();
        return false;
    }

    // The copy with its index in front replaces the file in one rename; until then, and
    // whenever the copy fails, the file stays as written.
    const std::string optimised = m_strFileName + ".mp4";
    bool optimisedOk = false;
    for (int attempt = 0; attempt < 2 && !optimisedOk; ++attempt) {
        // The rename is tried only if the copy succeeded, and an attempt counts only if both did.
        // One retry follows a failure of either.
        optimisedOk = m_optimiser && m_optimiser(m_strFileName, optimised) &&
                      ::rename(optimised.c_str(), m_strFileName.c_str()) == 0;
    }
    if (!optimisedOk) DeleteIfExists(optimised);

    struct stat status {};
    // Measured after the rename, so it is the size of whichever version is now in place; 0 if it
    // cannot be read.
    const uint64_t size =
        ::stat(m_strFileName.c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
    if (outDurationMs) *outDurationMs = durationMs;
    if (outSize) *outSize = size;
    // Done last and only on success: the file now has its own index and no longer needs the
    // snapshots.
    RemoveRecoveryFiles();
    return true;
}
