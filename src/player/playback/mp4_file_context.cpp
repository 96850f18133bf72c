/*
 * Answers questions about one MP4 file by asking a reader under a single mutex. Open stores the
 * indices of the first video and first sound track, and the later calls go through those indices,
 * where -1 leads to a neutral answer instead of a read. The helpers ending in Locked expect the
 * caller to hold the mutex, since std::mutex cannot be locked twice by one thread. Sample reads
 * hand out decoding times with offsets, while the time and id lookups also apply the track's start
 * from its edit list.
 */
#include "playback/mp4_file_context.h"

#include <cstdlib>

using v7::media::Mp4SampleInfo;
using v7::media::Mp4TrackInfo;
using v7::media::Mp4TrackKind;

MP4FileContext::~MP4FileContext() { Close(); }

bool MP4FileContext::Open(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The old file goes first, so a failed open leaves the context closed with both indices at -1.
    ResetLocked();
    if (!m_reader.Open(path, &m_strLastError)) return false;
    for (int i = 0; i < m_reader.TrackCount(); ++i) {
        const Mp4TrackKind kind = m_reader.Track(i)->kind;
        // The test for an index below 0 keeps the first track of a kind: with tracks sound, video,
        // video, sound gets 0, video gets 1 and the last track is ignored.
        if (kind == Mp4TrackKind::kVideo && m_nVideoTrack < 0) m_nVideoTrack = i;
        if (kind == Mp4TrackKind::kSound && m_nAudioTrack < 0) m_nAudioTrack = i;
    }
    return true;
}

void MP4FileContext::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ResetLocked();
}

// The indices must fall together with the reader, because the lookups by time dereference the
// track of an index that is not -1. The last error text stays, so it can still be fetched after
// Close.
void MP4FileContext::ResetLocked() {
    m_reader.Close();
    m_nVideoTrack = m_nAudioTrack = -1;
}

bool MP4FileContext::IsOpen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reader.IsOpen();
}

std::string MP4FileContext::GetLastError() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strLastError;
}

bool MP4FileContext::HasVideo() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nVideoTrack >= 0;
}

bool MP4FileContext::HasAudio() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nAudioTrack >= 0;
}

namespace {

// A track's property, or `none` without the track.
template <typename T, typename Get>
T TrackValue(const v7::media::Mp4FileReader& reader, int track, T none, Get get) {
    // An absent track arrives here as index -1, and the null test then picks `none`.
    const Mp4TrackInfo* info = reader.Track(track);
    return info == nullptr ? none : get(*info);
}

}  // namespace

int MP4FileContext::GetVideoWidth() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return TrackValue(m_reader, m_nVideoTrack, 0, [](const Mp4TrackInfo& t) { return t.nWidth; });
}

int MP4FileContext::GetVideoHeight() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return TrackValue(m_reader, m_nVideoTrack, 0, [](const Mp4TrackInfo& t) { return t.nHeight; });
}

uint32_t MP4FileContext::GetVideoSampleCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return TrackValue(m_reader, m_nVideoTrack, 0u,
                      [](const Mp4TrackInfo& t) { return t.nSampleCount; });
}

uint32_t MP4FileContext::GetAudioSampleCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return TrackValue(m_reader, m_nAudioTrack, 0u,
                      [](const Mp4TrackInfo& t) { return t.nSampleCount; });
}

int64_t MP4FileContext::GetVideoDuration() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // T is deduced from `none` alone, so the cast matters: a plain -1 would make T an int and cut
    // long durations down to it.
    return TrackValue(m_reader, m_nVideoTrack, int64_t(-1),
                      [](const Mp4TrackInfo& t) { return t.nDuration; });
}

int64_t MP4FileContext::GetAudioDuration() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return TrackValue(m_reader, m_nAudioTrack, int64_t(-1),
                      [](const Mp4TrackInfo& t) { return t.nDuration; });
}

uint32_t MP4FileContext::GetVideoTimeScale() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return TrackValue(m_reader, m_nVideoTrack, 0u,
                      [](const Mp4TrackInfo& t) { return t.nTimeScale; });
}

uint32_t MP4FileContext::GetAudioTimeScale() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return TrackValue(m_reader, m_nAudioTrack, 0u,
                      [](const Mp4TrackInfo& t) { return t.nTimeScale; });
}

double MP4FileContext::GetVideoFrameRate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The index goes straight to FrameRate here, so the missing track is sorted out first;
    // VideoIterator turns the 0.0 into its default interval.
    return m_nVideoTrack < 0 ? 0.0 : m_reader.FrameRate(m_nVideoTrack);
}

int64_t MP4FileContext::GetVideoStartTime() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return TrackValue(m_reader, m_nVideoTrack, int64_t(0),
                      [](const Mp4TrackInfo& t) { return t.nStartTime; });
}

bool MP4FileContext::HasVideoCompositionOffsets() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return TrackValue(m_reader, m_nVideoTrack, false,
                      [](const Mp4TrackInfo& t) { return t.bCompositionOffsets; });
}

int64_t MP4FileContext::GetAudioStartTime() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return TrackValue(m_reader, m_nAudioTrack, int64_t(0),
                      [](const Mp4TrackInfo& t) { return t.nStartTime; });
}

// The result is reset first, so without a track the caller finds a null buffer and zeros. After a
// successful read the caller must free pBytes.
bool MP4FileContext::ReadSampleLocked(int track, uint32_t sampleId, MP4SampleRead* sample) {
    *sample = MP4SampleRead();
    if (track < 0) return false;
    Mp4SampleInfo info;
    if (!m_reader.ReadSample(track, sampleId, &sample->pBytes, &info, &m_strLastError))
        return false;
    sample->nSize = info.nSize;
    // The field is unsigned: a decoding time of -5 would turn into a huge number, so times below 0
    // become 0.
    sample->nStartTime = info.nTime < 0 ? 0 : uint64_t(info.nTime);
    sample->nDuration = uint64_t(info.nDuration);
    // The composition offset alone; the track's start is not in it and is added by the iterators.
    sample->nRenderingOffset = info.nCompositionOffset;
    sample->bSync = info.bSync;
    return true;
}

bool MP4FileContext::ReadVideoSample(uint32_t sampleId, MP4SampleRead* sample) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return ReadSampleLocked(m_nVideoTrack, sampleId, sample);
}

bool MP4FileContext::ReadAudioSample(uint32_t sampleId, MP4SampleRead* sample) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return ReadSampleLocked(m_nAudioTrack, sampleId, sample);
}

bool MP4FileContext::GetAudioConfig(std::vector<uint8_t>* config) {
    std::lock_guard<std::mutex> lock(m_mutex);
    config->clear();
    if (m_nAudioTrack < 0) return false;
    *config = m_reader.DecoderConfig(m_nAudioTrack);
    // An empty configuration counts as none, so true means there are bytes to use.
    return !config->empty();
}

bool MP4FileContext::GetH264LengthSize(int* size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    v7::media::AvcConfig config;
    // On failure `size` is left untouched, so the caller has to supply its own fallback.
    if (m_nVideoTrack < 0 || !m_reader.GetAvcConfig(m_nVideoTrack, &config)) return false;
    *size = config.nLengthSize;
    return true;
}

ParameterSetsResult MP4FileContext::GetH264ParameterSets(H264ParameterSets* sets) {
    std::lock_guard<std::mutex> lock(m_mutex);
    *sets = H264ParameterSets();
    v7::media::AvcConfig config;
    bool malformed = false;
    // `malformed` stays false when there is no video track, because GetAvcConfig is then not
    // called, and the answer is kNone. In both failure cases the caller's sets are already empty.
    if (m_nVideoTrack < 0 || !m_reader.GetAvcConfig(m_nVideoTrack, &config, &malformed))
        return malformed ? ParameterSetsResult::kMalformed : ParameterSetsResult::kNone;
    sets->sequenceSets = std::move(config.sequenceSets);
    sets->pictureSets = std::move(config.pictureSets);
    return ParameterSetsResult::kFound;
}

// Works in two steps: the presentation time finds the picture shown, then that picture's decoding
// time finds the sync sample. The detour is needed because with B-frames the two orders differ,
// and a decoder has to start by decoding order.
uint32_t MP4FileContext::GetVideoSampleIdFromTime(int64_t ticks, bool wantSync) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nVideoTrack < 0) return 0;
    const Mp4TrackInfo& track = *m_reader.Track(m_nVideoTrack);
    const int64_t duration = track.nDuration;
    if (ticks >= duration) ticks = duration;
    // Taking the start off turns the user's time line into media time: with a start of -1000, tick
    // 3000 looks up 4000.
    const uint32_t shown =
        m_reader.SampleIdFromPresentationTime(m_nVideoTrack, ticks - track.nStartTime);
    if (!wantSync || shown == 0) return shown;
    Mp4SampleInfo info;
    if (!m_reader.GetSampleInfo(m_nVideoTrack, shown, &info)) return 0;
    return m_reader.SampleIdFromTime(m_nVideoTrack, info.nTime, true);
}

// Sound is looked up by decoding time, with no clamp to the duration and no sync search. With a
// start of -1024, tick 0 asks for media time 1024.
uint32_t MP4FileContext::GetAudioSampleIdFromTime(int64_t ticks) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nAudioTrack < 0) return 0;
    return m_reader.SampleIdFromTime(m_nAudioTrack,
                                     ticks - m_reader.Track(m_nAudioTrack)->nStartTime, false);
}

// The way back from media time to the user's time line: decoding time 2000, offset 1000 and start
// -1000 give 2000. A sum below 0 gives 0, and so does a missing track or sample, so 0 alone does
// not prove that the sample exists.
uint64_t MP4FileContext::SampleTimeLocked(int track, uint32_t sampleId) {
    Mp4SampleInfo info;
    if (track < 0 || !m_reader.GetSampleInfo(track, sampleId, &info)) return 0;
    const int64_t shown = info.nTime + info.nCompositionOffset + m_reader.Track(track)->nStartTime;
    return shown < 0 ? 0 : uint64_t(shown);
}

uint64_t MP4FileContext::GetVideoSampleTime(uint32_t sampleId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return SampleTimeLocked(m_nVideoTrack, sampleId);
}

uint64_t MP4FileContext::GetAudioSampleTime(uint32_t sampleId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return SampleTimeLocked(m_nAudioTrack, sampleId);
}

bool MP4FileContext::IsVideoSampleSync(uint32_t sampleId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Mp4SampleInfo info;
    // The index is tested first so that -1 never reaches the reader; an unknown sample counts as
    // not sync.
    return m_nVideoTrack >= 0 && m_reader.GetSampleInfo(m_nVideoTrack, sampleId, &info) &&
           info.bSync;
}
