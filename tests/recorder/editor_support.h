/*
 * Fills an editor job's parameters from an existing MP4 file, runs the job and collects the
 * statuses it reports. EditToEnd joins the pieces: it reads the parameters, attaches the caller's
 * StatusLog, hands over the segments and blocks until a final status or the timeout. The log's
 * mutex and condition variable carry statuses from the reporting side to the waiting test.
 */
#pragma once
// What the editor's tests and its child program share: a job's parameters read from the
// source file (as the trimming dialog fills them) and a status sink that keeps what came.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "media/mp4/mp4_file_reader.h"
#include "recorder/vel_mp4_editor.h"

namespace v7test {

// The last video and sound tracks' facts and configurations; false when the file does not open.
inline bool ParamsFromSource(const std::string& source, const std::string& target, bool video,
                             bool audio, MP4EditorParams* params) {
    v7::media::Mp4FileReader reader;
    if (!reader.Open(source)) return false;
    int videoTrack = -1;
    int soundTrack = -1;
    for (int t = 0; t < reader.TrackCount(); ++t) {
        if (reader.Track(t)->kind == v7::media::Mp4TrackKind::kVideo) videoTrack = t;
        if (reader.Track(t)->kind == v7::media::Mp4TrackKind::kSound) soundTrack = t;
    }
    params->strSourcePath = source;
    params->strTargetPath = target;
    params->bHasVideo = video && videoTrack >= 0;
    params->bHasAudio = audio && soundTrack >= 0;
    // Size and parameter sets are filled whenever the track exists, even if the caller asked for
    // no video; bHasVideo alone carries that choice. The sound block below works alike.
    if (videoTrack >= 0) {
        params->nWidth = uint16_t(reader.Track(videoTrack)->nWidth);
        params->nHeight = uint16_t(reader.Track(videoTrack)->nHeight);
        v7::media::AvcConfig avc;
        if (!reader.GetAvcConfig(videoTrack, &avc) || avc.sequenceSets.empty() ||
            avc.pictureSets.empty())
            return false;
        params->nSpsLength = uint16_t(avc.sequenceSets[0].size());
        std::memcpy(params->sps, avc.sequenceSets[0].data(), params->nSpsLength);
        params->nPpsLength = uint16_t(avc.pictureSets[0].size());
        std::memcpy(params->pps, avc.pictureSets[0].data(), params->nPpsLength);
    }
    // These three are fixed, not read from the source: a 30 fps clip is still described as 15.
    params->nVideoBitRate = 512;
    params->nFrameRate = 15;
    params->nKeyInterval = 2;
    if (soundTrack >= 0) {
        params->nAudioSampleRate = uint16_t(reader.Track(soundTrack)->nTimeScale);
        const std::vector<uint8_t> config = reader.DecoderConfig(soundTrack);
        params->nAudioConfigLength = uint16_t(config.size());
        std::memcpy(params->audioConfig, config.data(), config.size());
    }
    return true;
}

class StatusLog : public IVelMP4EditorStatusEvent {
public:
    // The kind and its payload are stored under one lock, so a waiter that sees a final kind also
    // sees its details. A payload is cast only when its size matches the expected structure.
    void OnStatus(const VelMP4EditorStatus& status) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        kinds.push_back(status.nKind);
        if (status.nKind == kEditorProgress && status.nSize == sizeof(VelMP4EditorProgress))
            progress.push_back(static_cast<const VelMP4EditorProgress*>(status.pData)->fDone);
        if (status.nKind == kEditorFinished && status.nSize == sizeof(VelMP4EditorFinished))
            finished = *static_cast<const VelMP4EditorFinished*>(status.pData);
        if (status.nKind == kEditorFailed && status.nSize == sizeof(VelMP4EditorFailed)) {
            const auto* failed = static_cast<const VelMP4EditorFailed*>(status.pData);
            // Copied into a string, so the log doesn't depend on how long the reported text lives.
            failureReason = failed->szReason != nullptr ? failed->szReason : "";
            failure = failed->nFailure;
        }
        if (status.nKind == kEditorStopped) {
            stoppedSize = status.nSize;
            const auto* bytes = static_cast<const uint8_t*>(status.pData);
            // A null payload gives false, but a non-null one of size 0 gives true, hence the
            // separate stoppedSize.
            stoppedZeros = bytes != nullptr && std::all_of(bytes, bytes + status.nSize,
                                                           [](uint8_t b) { return b == 0; });
        }
        m_wake.notify_all();
    }
    // The final status (2, 3 or 4), or 0 when none came in time.
    int WaitEnd(int timeoutMs = 240000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is checked before sleeping, so a status that came before this call isn't
        // missed. A short timeout such as WaitEnd(1) serves as a poll.
        m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [this] { return EndLocked() != 0; });
        return EndLocked();
    }
    int Count(int kind) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(std::count(kinds.begin(), kinds.end(), kind));
    }
    float LastProgress() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return progress.empty() ? 0.0f : progress.back();
    }

    // These public fields are read without the lock, so read them once the job has ended; Count
    // and LastProgress also work while it runs.
    std::vector<int> kinds;
    std::vector<float> progress;
    VelMP4EditorFinished finished;
    uint32_t stoppedSize = 0;
    bool stoppedZeros = false;
    // A failure's record: why, and its VelMP4EditorFailure (-1 until one came).
    std::string failureReason;
    int failure = -1;

private:
    // The caller must hold m_mutex; it isn't recursive, so locking here again would deadlock. The
    // first final kind wins.
    int EndLocked() const {
        for (int kind : kinds)
            if (kind >= kEditorFinished) return kind;
        return 0;
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

using Segments = std::vector<std::pair<uint32_t, uint32_t>>;

// Runs one editor job over the source's pictures `ranges` (first and last, from 1) to its end;
// its final status, or -1 to -3 when it could not be set up or started.
inline int EditToEnd(const std::string& source, const std::string& target, const Segments& ranges,
                     StatusLog& log, bool video = true, bool audio = true) {
    MP4EditorParams params;
    if (!ParamsFromSource(source, target, video, audio, &params)) return -1;
    CVelMP4EditorImpl editor;
    editor.SetStatusEvent(&log);
    if (!editor.SetParams(&params)) return -2;
    // Sized up front because the pointers below refer to its elements; growing it later could move
    // them.
    std::vector<VelMP4EditorDataParam> segments(ranges.size());
    std::vector<VelMP4EditorDataParam*> pointers;
    for (size_t i = 0; i < ranges.size(); ++i) {
        segments[i].nFirst = ranges[i].first;
        segments[i].nLast = ranges[i].second;
        pointers.push_back(&segments[i]);
    }
    if (!editor.Start(pointers)) return -3;
    // Use a fresh log for each job: a final status left from an earlier one would be returned at
    // once.
    return log.WaitEnd();
}

}  // namespace v7test
