/*
 * Builds a new MP4 from ranges of one source file and from ready-encoded samples handed in by the
 * caller. SetParams prepares a recorder in ready-encoded mode; Start checks and copies the
 * segments, then launches a worker thread (Run) and a progress thread. The worker pushes samples
 * into the recorder's sources in output order: groups of pictures that lie wholly inside a range
 * are copied, and where a range cuts through a group the pictures concerned are decoded and coded
 * again. Running output positions for video and sound keep the two together across joins. The
 * job's status goes to the sink under m_mutex, which also decides whether the end of the job or
 * Stop gets to report.
 */
#include "recorder/vel_mp4_editor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "media/video_codec/h264_parameter_sets.h"
#include "media/video_codec/video_decoder.h"
#include "media/video_codec/video_decoder_h264.h"
#include "media/video_codec/video_encoder.h"
#include "platform/core/log.h"
#include "playback/video_encoder_kind.h"
#include "recorder/outside_video_encoder.h"
#include "recorder/vel_mp4_recorder.h"
#include "recorder/vel_recorder.h"

namespace {

using v7::media::Mp4SampleInfo;
using v7::media::Mp4TrackKind;

// Anything stat can reach counts, a directory included; a path that cannot be examined counts as
// absent.
bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Frames queued in the sources but not yet written: the editor reads the source far
// faster than the writer writes, so it waits once this many are ahead.
constexpr int64_t kMaxAhead = 256;
// How long the writer may make no progress before the job fails.
constexpr auto kWriterStall = std::chrono::seconds(60);

// The H.264 byte-stream marker. MP4 samples carry a length field before each unit instead, so
// SampleToStartCodes swaps one for the other before decoding.
const uint8_t kStartCode[4] = {0, 0, 0, 1};
// The longest run of B-frames tried when a file does not say its own.
constexpr int kMaxFittedBFrames = 16;

// Pairs CreateVideoDecoder with its own destroy function, so the many early returns in ReEncode
// release the decoder.
struct DecoderDeleter {
    void operator()(CVideoDecoder* decoder) const { DestroyVideoDecoder(decoder); }
};
// The same for encoders; resetting or reassigning an EncoderPtr also closes the encoder it held,
// which the search in ReEncode relies on.
struct EncoderDeleter {
    void operator()(CVideoEncoder* encoder) const { DestroyVideoEncoder(encoder); }
};
using DecoderPtr = std::unique_ptr<CVideoDecoder, DecoderDeleter>;
using EncoderPtr = std::unique_ptr<CVideoEncoder, EncoderDeleter>;

// The lengths are compared first, so the byte comparison cannot run past the encoder's buffers. A
// negative length turns into a huge size_t and simply does not match.
bool SameSets(const uint8_t* sps, int spsLength, const uint8_t* pps, int ppsLength,
              const std::vector<uint8_t>& fileSps, const std::vector<uint8_t>& filePps) {
    return size_t(spsLength) == fileSps.size() && size_t(ppsLength) == filePps.size() &&
           std::equal(fileSps.begin(), fileSps.end(), sps) &&
           std::equal(filePps.begin(), filePps.end(), pps);
}

// x264 for the re-encoding: storage mode at the faster preset; `second` is the second
// storage option; `alternative` the fixed analysis some recordings were made with, told
// the file's parameter sets so that it codes with what they say, and its B-frames (a
// run of at most `bFrames`, x264's pyramid mode `pyramid`).
EncoderPtr OpenX264(bool second, bool alternative, const std::vector<uint8_t>& fileSps,
                    const std::vector<uint8_t>& filePps, int width, int height, int bitRate,
                    int frameRate, int keyInterval, int bFrames, int pyramid) {
    // A null result means no encoder could be created or opened; the caller has nothing to
    // release.
    EncoderPtr encoder(CreateVideoEncoder(2));
    if (!encoder) return nullptr;
    encoder->SetStorageOptions(true, second);
    if (alternative) {
        encoder->SetFixedAnalysis(true);
        encoder->SetTargetParameterSets(fileSps, filePps);
        // The run of B-frames is -1 until ReEncode has looked into a reordered file, and stays so
        // for a file without reordering; both then code with 0 B-frames.
        encoder->SetTargetBFrames(std::max(bFrames, 0), pyramid);
    }
    if (!encoder->Open(width, height, bitRate, 1, frameRate, keyInterval, 2, true, 0, 0))
        return nullptr;
    return encoder;
}

// Empty when pictures coded under the encoder's sets decode the same under the file's:
// the sets are equal, or differ in nothing their slices read; else what differs.
std::string SetsDifference(const std::vector<uint8_t>& sps, const std::vector<uint8_t>& pps,
                           const std::vector<uint8_t>& fileSps,
                           const std::vector<uint8_t>& filePps) {
    // Byte-equal sets need no parsing, so even sets the parser cannot read are accepted when they
    // match exactly.
    if (sps == fileSps && pps == filePps) return std::string();
    v7::media::H264Sps ownSps;
    v7::media::H264Pps ownPps;
    v7::media::H264Sps theirSps;
    v7::media::H264Pps theirPps;
    // The SPS is parsed before the PPS because the PPS can only be read with the chroma format the
    // SPS gives.
    if (!v7::media::ParseH264Sps(fileSps.data(), fileSps.size(), &theirSps) ||
        !v7::media::ParseH264Pps(filePps.data(), filePps.size(), &theirPps, theirSps.nChromaFormat))
        return "the file's sets, which do not parse";
    if (!v7::media::ParseH264Sps(sps.data(), sps.size(), &ownSps) ||
        !v7::media::ParseH264Pps(pps.data(), pps.size(), &ownPps, ownSps.nChromaFormat))
        return "the encoder's sets, which do not parse";
    return v7::media::H264DecodingDifference(theirSps, theirPps, ownSps, ownPps);
}

// The lengths go in as the room available and come back as the bytes used, to which the vectors
// are then cut. After a false return the vectors still hold kDataBytes zeros, so callers must not
// compare them.
bool X264Headers(CVideoEncoder& encoder, std::vector<uint8_t>* sps, std::vector<uint8_t>* pps) {
    sps->assign(MP4EditorParams::kDataBytes, 0);
    pps->assign(MP4EditorParams::kDataBytes, 0);
    int spsLength = int(sps->size());
    int ppsLength = int(pps->size());
    if (!encoder.GetHeaders(sps->data(), spsLength, pps->data(), ppsLength)) return false;
    sps->resize(size_t(spsLength));
    pps->resize(size_t(ppsLength));
    return true;
}

}  // namespace

// Turns an MP4 sample into a start-code stream behind `prefix`. With 4-byte lengths, 00 00 00 02
// AA BB becomes the prefix followed by 00 00 00 01 AA BB. An empty sample gives the prefix alone
// and true. After false, `out` holds the prefix and whatever units came before the bad one, so it
// must not be decoded.
bool SampleToStartCodes(const uint8_t* sample, uint32_t size, int lengthSize,
                        const std::vector<uint8_t>& prefix, std::vector<uint8_t>* out) {
    out->assign(prefix.begin(), prefix.end());
    if (sample == nullptr || lengthSize < 1 || lengthSize > 4) return false;
    uint32_t at = 0;
    while (at < size) {
        // `at` does not pass `size`, so the subtraction cannot wrap; fewer bytes left than a
        // length field needs means a truncated sample.
        if (size - at < uint32_t(lengthSize)) return false;
        uint32_t length = 0;
        for (int i = 0; i < lengthSize; ++i) length = length << 8 | sample[at + uint32_t(i)];
        at += uint32_t(lengthSize);
        // Compared with what is left rather than by adding to `at`: a 4-byte length near the
        // 32-bit limit would overflow the sum and slip through.
        if (length > size - at) return false;
        out->insert(out->end(), kStartCode, kStartCode + 4);
        out->insert(out->end(), sample + at, sample + at + length);
        at += length;
    }
    return true;
}

CVelMP4EditorImpl::CVelMP4EditorImpl() = default;

// Reset joins the threads; destroying a std::thread that is still joinable would end the process.
CVelMP4EditorImpl::~CVelMP4EditorImpl() { Reset(); }

// Waits for a status call in progress, as those run under the same lock. Setting null makes the
// progress thread end at its next turn, and a sink set after that gets the job's final message but
// no progress.
bool CVelMP4EditorImpl::SetStatusEvent(IVelMP4EditorStatusEvent* sink) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pSink = sink;
    return true;
}

// The worker ends when its job is done or it finds m_bCancel set; the progress thread ends when
// m_bRunning is false or there is no sink. Callers see to those flags first and must not hold
// m_mutex, which both threads take. Threads already joined are passed over.
void CVelMP4EditorImpl::JoinThreads() {
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
    if (m_progress.joinable()) m_progress.join();
}

// The threads are joined before the source and the recorder go, because the worker uses both
// without a lock. Afterwards there is no recorder, so SetParams has to come before the next Start.
bool CVelMP4EditorImpl::Reset() {
    try {
        m_bCancel = true;
        JoinThreads();
        m_source.Close();
        m_pRecorder.reset();
        m_pConfig = nullptr;
        m_pAudioSource = nullptr;
        m_pVideoSource = nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pSink = nullptr;
        m_bRunning = false;
        // Cleared only after the join, or a worker still running would miss the request to end.
        m_bCancel = false;
        m_bReplaceSource = false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Prepares one job and refuses while one is running. A false return part way through can leave
// fields of the new job behind, so Start should follow only a true one.
bool CVelMP4EditorImpl::SetParams(const MP4EditorParams* params) {
    if (params == nullptr || m_bRunning) return false;
    // The lengths are checked before the assigns below copy that many bytes out of the fixed-size
    // arrays.
    if (params->nAudioConfigLength > MP4EditorParams::kDataBytes ||
        params->nSpsLength > MP4EditorParams::kDataBytes ||
        params->nPpsLength > MP4EditorParams::kDataBytes)
        return false;
    try {
        JoinThreads();  // a job that ended on its own
        m_strSourcePath = params->strSourcePath;
        // The source is still being read while the output is written, so a job onto its own source
        // writes beside it: for /a/x.mp4 the output is /a/x.mp4.tmp, renamed over the source at
        // the end of Run. The paths are compared as text.
        m_bReplaceSource = params->strTargetPath == params->strSourcePath;
        m_strOutputPath = m_bReplaceSource ? params->strTargetPath + ".tmp" : params->strTargetPath;
        m_bHasVideo = params->bHasVideo != 0;
        m_bHasAudio = params->bHasAudio != 0;
        m_nWidth = params->nWidth;
        m_nHeight = params->nHeight;
        m_nVideoBitRate = int(params->nVideoBitRate);
        m_nFrameRate = params->nFrameRate;
        m_nKeyInterval = params->nKeyInterval;
        m_nAudioSampleRate = params->nAudioSampleRate;
        m_audioConfig.assign(params->audioConfig, params->audioConfig + params->nAudioConfigLength);
        m_sps.assign(params->sps, params->sps + params->nSpsLength);
        m_pps.assign(params->pps, params->pps + params->nPpsLength);
        // With encoder kind 2 a rate above 10000 is divided by 1000, so 2500000 becomes 2500,
        // while 10000 or less is kept. The kind outlives a job: ReEncode sets it when it finds a
        // matching encoder.
        if (GetVideoEncoderKind() == 2 && m_nVideoBitRate > 10000) m_nVideoBitRate /= 1000;

        // These pointers came from the previous recorder, so they are cleared before it is
        // replaced; an early return below then leaves none pointing into it.
        m_pAudioSource = nullptr;
        m_pVideoSource = nullptr;
        m_pConfig = nullptr;
        m_pRecorder.reset(new CVelRecorder());
        if (!m_pRecorder->GetConfig(&m_pConfig) || m_pConfig == nullptr) return false;
        if (m_bHasAudio && !m_pConfig->SetAudioConfig(m_audioConfig.data(), m_audioConfig.size()))
            return false;
        if (m_bHasVideo &&
            !m_pConfig->SetParameterSets(m_sps.data(), m_sps.size(), m_pps.data(), m_pps.size()))
            return false;
        // Named strings, not temporaries: the settings below carry bare c_str() pointers into
        // them, which must hold at least until Configure returns.
        const std::string text22 = BoundedText(params->szText22, MP4EditorParams::kTextBytes - 1);
        const std::string artist = BoundedText(params->szArtist, MP4EditorParams::kTextBytes - 1);
        const std::string copyright =
            BoundedText(params->szCopyright, MP4EditorParams::kTextBytes - 1);
        // A job without sound records no sound track: its video then counts in 90000
        // units a second, as any video-only recording.
        const int rate = m_nAudioSampleRate > 0 ? m_nAudioSampleRate : 16000;
        // Ready-encoded audio and video (mode 2).
        VelRecorderSettings settings;
        settings.noBanner = true;
        settings.video = m_bHasVideo;
        settings.checkVideo = m_bHasAudio;
        settings.audio = m_bHasAudio;
        settings.forceVideo = true;
        settings.text22 = text22.c_str();
        settings.artist = artist.c_str();
        settings.copyright = copyright.c_str();
        settings.audioMode = 2;
        settings.videoMode = 2;
        settings.outputPath = m_strOutputPath.c_str();
        settings.sampleRate = rate;
        settings.audioBitRate = rate;
        // The encoder and capture fields get 1 here. The job's real bit rate, frame rate and key
        // interval go to the encoder that ReEncode opens, not to the recorder.
        settings.frameRate = 1;
        settings.videoBitRate = 1;
        settings.encoderFormat = 1;
        settings.keyInterval = 1;
        // A job without pictures may have a size of 0; it is passed on as 1.
        settings.width = std::max(m_nWidth, 1);
        settings.height = std::max(m_nHeight, 1);
        settings.captureFormat = 1;
        settings.captureWidth = 1;
        settings.captureHeight = 1;
        settings.writeFrames = true;
        settings.watermark = false;
        settings.watermarkPosition = 0;
        settings.watermarkPath = nullptr;
        if (!m_pConfig->Configure(settings)) return false;
        // The sources are fetched after Init. Audio and video may be given the same source object,
        // which the frame counts in WaitForWrites and WaitBelow allow for.
        const bool init = m_pRecorder->Init();
        if (!init) return false;
        if (m_bHasAudio &&
            (!m_pRecorder->GetAudioSource(&m_pAudioSource) || m_pAudioSource == nullptr))
            return false;
        if (m_bHasVideo &&
            (!m_pRecorder->GetVideoSource(&m_pVideoSource) || m_pVideoSource == nullptr))
            return false;
        // Done last, once everything else has succeeded, so a refused job leaves the files alone.
        // A file already at the output path is gone from here on, before Start.
        RemoveLeftovers();
        m_bRunning = false;
        return init;
    } catch (const std::exception&) {
        return false;
    }
}

void CVelMP4EditorImpl::RemoveLeftovers() const {
    // What a job to this target that was killed left: the output without its
    // index, and the recorder's index copies with the ".rev" naming one. None is
    // anything but the last job's unfinished work, and the new job's recorder
    // would otherwise find them beside its own.
    const std::string base = CVelMP4Recorder::BaseName(m_strOutputPath);
    for (const std::string& path :
         {m_strOutputPath, base + ".rev", base + ".tmp1", base + ".tmp2"}) {
        struct stat status {};
        // lstat looks at a link itself, so a symbolic link is removed and what it points to stays;
        // directories are left in place.
        if (::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) ::unlink(path.c_str());
    }
}

// Gives the index of the video and the sound track, -1 where there is none. With several tracks of
// a kind the last one is taken. When the file does not open, the two outputs are left untouched.
bool CVelMP4EditorImpl::OpenSource(v7::media::Mp4FileReader& reader, int* videoTrack,
                                   int* soundTrack) const {
    if (!reader.Open(m_strSourcePath)) return false;
    *videoTrack = -1;
    *soundTrack = -1;
    for (int t = 0; t < reader.TrackCount(); ++t) {
        const auto* track = reader.Track(t);
        if (track->kind == Mp4TrackKind::kVideo) *videoTrack = t;
        if (track->kind == Mp4TrackKind::kSound) *soundTrack = t;
    }
    return true;
}

namespace {

// The sound sample playing at the start of video sample `videoSample`, both tracks'
// edit lists applied.
uint32_t SoundSampleAtTime(const v7::media::Mp4FileReader& reader, int videoTrack, int soundTrack,
                           uint32_t videoSample) {
    Mp4SampleInfo info;
    // Samples are numbered from 1, so 0 says that none was found; SoundRange takes it as a
    // failure.
    if (!reader.GetSampleInfo(videoTrack, videoSample, &info)) return 0;
    const auto* video = reader.Track(videoTrack);
    const auto* sound = reader.Track(soundTrack);
    if (video->nTimeScale == 0) return 0;
    // Moves the time from the video scale to the sound scale: 180000 at 90000 units a second
    // becomes 96000 at 48000. Multiplying before dividing keeps the fraction until the end.
    const int64_t shown =
        (info.nTime + video->nStartTime) * int64_t(sound->nTimeScale) / int64_t(video->nTimeScale);
    return reader.SampleIdFromTime(soundTrack, shown - sound->nStartTime, false);
}

// The sound samples that go with video samples first .. last: from the one playing at
// the start of `first` to the one before the one playing at the start of `last` + 1 (the
// last sound sample when `last` is the last video sample).
bool SoundRange(const v7::media::Mp4FileReader& reader, int videoTrack, int soundTrack,
                uint32_t first, uint32_t last, uint32_t* soundFirst, uint32_t* soundLast) {
    // Used for the total Start gives to the progress reports. The sound really copied is chosen by
    // FirstSoundOfRange and AfterPicture and may differ by a few samples.
    const uint32_t videoCount = reader.Track(videoTrack)->nSampleCount;
    const uint32_t soundCount = reader.Track(soundTrack)->nSampleCount;
    if (soundCount == 0) return false;
    *soundFirst = SoundSampleAtTime(reader, videoTrack, soundTrack, first);
    if (last >= videoCount) {
        *soundLast = soundCount;
    } else {
        // When the picture after the range starts in sound sample 95, the range's sound ends with
        // 94. A `next` of 0 or 1 leaves no sound before it, which the final check turns into
        // false.
        const uint32_t next = SoundSampleAtTime(reader, videoTrack, soundTrack, last + 1);
        *soundLast = next > 1 ? std::min(next - 1, soundCount) : 0;
    }
    return *soundFirst >= 1 && *soundLast >= *soundFirst;
}

}  // namespace

// Negative for a sample the edit list hides in front of the track's start, which PlanSound uses to
// recognise priming. An unreadable sample gives 0.
int64_t CVelMP4EditorImpl::SoundShown(uint32_t soundSample) const {
    Mp4SampleInfo info;
    if (!m_source.GetSampleInfo(m_nSoundTrack, soundSample, &info)) return 0;
    return info.nTime + m_source.Track(m_nSoundTrack)->nStartTime;
}

// Takes a picture number in showing order, not a sample number; the two differ in a file with
// B-frames. Numbers start at 1, and one outside the track gives 0.
int64_t CVelMP4EditorImpl::VideoShownInSound(uint32_t picture) const {
    const auto* video = m_source.Track(m_nVideoTrack);
    if (video == nullptr || video->nTimeScale == 0 || picture < 1 || picture > m_shown.size())
        return 0;
    const int64_t soundScale = m_source.Track(m_nSoundTrack)->nTimeScale;
    return (m_shown[picture - 1].nTime + video->nStartTime) * soundScale /
           int64_t(video->nTimeScale);
}

// Brings the output's video end into the source sound's scale, so that it can be set against
// m_nSoundOut: 88200 at an output scale of 44100 is 44100 for a sound track counting 22050 a
// second.
int64_t CVelMP4EditorImpl::VideoOutInSound() const {
    const int64_t soundScale = m_source.Track(m_nSoundTrack)->nTimeScale;
    if (m_nOutputVideoScale == 0 || soundScale == int64_t(m_nOutputVideoScale)) return m_nVideoOut;
    return m_nVideoOut * soundScale / int64_t(m_nOutputVideoScale);
}

// Chooses the sound sample the output begins with and returns where it lies relative to the
// output's 0, in the sound's scale. The result is usually zero or negative, as the sample playing
// at a cut mostly began before it. It also resets both running positions, so it must run before
// anything is pushed.
int32_t CVelMP4EditorImpl::PlanSound(const std::vector<Segment>& segments) {
    m_nSoundOut = 0;
    m_nVideoOut = 0;
    m_bSoundPlaced = true;
    m_nFirstSound = 0;
    // Only an opening range needs planning. Otherwise m_bSoundPlaced stays true and later ranges
    // find their sound by position.
    if (!m_bHasAudio || segments.empty() || segments.front().nKind != 0) return 0;
    const Segment& first = segments.front();
    // A source that does not open fails the range itself.
    if (!OpenJobSource()) return 0;
    if (m_nSoundTrack < 0 || (!first.bAudioOnly && m_nVideoTrack < 0)) return 0;
    // The source time the output's 0 shows, and the sound sample playing then.
    int64_t zero = 0;
    uint32_t sample = first.nFirst;
    if (first.bAudioOnly) {
        // A range starting at a priming sample shown at -1024 keeps 0 as its origin and so starts
        // at -1024. One starting at a sample shown at 2048 has 2048 as origin and starts at 0.
        zero = std::max<int64_t>(0, SoundShown(first.nFirst));
    } else {
        zero = VideoShownInSound(first.nFirst);
        // For a first picture at 48000 and sound samples of 1024, the one playing began at 47104,
        // so the sound starts 896 before the picture.
        sample = m_source.SampleIdFromTime(m_nSoundTrack,
                                           zero - m_source.Track(m_nSoundTrack)->nStartTime, false);
        if (sample == 0) return 0;
    }
    // The samples the source's own edit list hides in front (its priming) stay in front,
    // hidden as they were; no more are added: the player goes by the sample table.
    while (sample > 1 && SoundShown(sample - 1) < 0) --sample;
    const int64_t start = SoundShown(sample) - zero;
    // The recorder takes the start as a 32-bit value; an offset outside that range leaves the
    // sound unplanned, starting at 0.
    if (start < INT32_MIN || start > INT32_MAX) return 0;
    m_bSoundPlaced = false;
    m_nFirstSound = sample;
    m_nSoundOut = start;
    return int32_t(start);
}

// The output's very first range uses the sample PlanSound chose. Later ones correct for where the
// sound has got to, so rounding at one join does not add to the next.
uint32_t CVelMP4EditorImpl::FirstSoundOfRange(uint32_t videoFirst) {
    if (!m_bSoundPlaced) {
        m_bSoundPlaced = true;
        return m_nFirstSound;
    }
    // The source sound that belongs where the output's sound has got to: the range's
    // first picture is shown at the output's video end.
    const int64_t wanted = VideoShownInSound(videoFirst) + (m_nSoundOut - VideoOutInSound());
    Mp4SampleInfo info;
    // Half a sample is added so that the nearest start is found instead of the sample playing.
    // With samples of 1024 and 480500 wanted, 481012 falls in the sample starting at 480256, which
    // is 244 away; the next start is 780 away.
    const int64_t half = m_source.GetSampleInfo(m_nSoundTrack, 1, &info) ? info.nDuration / 2 : 0;
    const uint32_t sample = m_source.SampleIdFromTime(
        m_nSoundTrack, wanted - m_source.Track(m_nSoundTrack)->nStartTime + half, false);
    return std::max<uint32_t>(sample, 1);
}

// Checks the whole list before a thread starts, so a bad segment fails the call and nothing is
// written. SetParams must have succeeded first, as it makes the recorder. The outcome of the job
// itself arrives through the status sink.
bool CVelMP4EditorImpl::Start(const std::vector<VelMP4EditorDataParam*>& segments) {
    try {
        if (m_bRunning || segments.empty() || !m_pRecorder) return false;
        bool anyRange = false;
        for (const auto* segment : segments) {
            if (segment == nullptr) return false;
            if (segment->nKind == 0) anyRange = true;
        }
        // A job made only of handed-in items needs no source file.
        if (anyRange && !FileExists(m_strSourcePath)) return false;
        int64_t total = 0;
        std::vector<Segment> copies;
        v7::media::Mp4FileReader reader;
        int videoTrack = -1;
        int soundTrack = -1;
        if (anyRange) {
            if (!OpenSource(reader, &videoTrack, &soundTrack)) return false;
            // The job's tracks must exist in the source, since ranges draw on them; a track the
            // job does not record may be missing.
            if ((m_bHasVideo && videoTrack < 0) || (m_bHasAudio && soundTrack < 0)) return false;
        }
        for (const auto* segment : segments) {
            Segment copy;
            copy.nKind = segment->nKind;
            copy.nFirst = segment->nFirst;
            copy.nLast = segment->nLast;
            copy.bAudioOnly = segment->bAudioOnly != 0;
            if (segment->nKind == 0) {
                // A range counts sound samples when it is audio-only and video samples otherwise,
                // even in a job that records no video.
                const int track = copy.bAudioOnly ? soundTrack : videoTrack;
                if (track < 0 || (copy.bAudioOnly && !m_bHasAudio)) return false;
                const uint32_t count = reader.Track(track)->nSampleCount;
                // Both ends are included and count from 1, so 31 to 90 is 60 samples. An empty or
                // reversed range, or one past the track's end, refuses the job.
                if (copy.nFirst < 1 || copy.nFirst > copy.nLast || copy.nLast > count) return false;
                total += int64_t(copy.nLast) - copy.nFirst + 1;
                if (!copy.bAudioOnly && m_bHasAudio) {
                    uint32_t soundFirst = 0;
                    uint32_t soundLast = 0;
                    if (SoundRange(reader, videoTrack, soundTrack, copy.nFirst, copy.nLast,
                                   &soundFirst, &soundLast))
                        total += int64_t(soundLast) - soundFirst + 1;
                }
            } else if (segment->nKind == 1) {
                if (segment->pItem == nullptr || segment->pItem->pData == nullptr ||
                    segment->pItem->nLength == 0)
                    return false;
                if ((segment->pItem->nKind == 0 && !m_bHasVideo) ||
                    (segment->pItem->nKind == 1 && !m_bHasAudio) || segment->pItem->nKind < 0 ||
                    segment->pItem->nKind > 1)
                    return false;
                copy.item = *segment->pItem;
                // The bytes are copied and the pointer in the copy is cleared, so the worker does
                // not depend on the caller's memory after Start returns.
                copy.itemData.assign(segment->pItem->pData,
                                     segment->pItem->pData + segment->pItem->nLength);
                copy.item.pData = nullptr;
                total += 1;
            } else {
                return false;
            }
            copies.push_back(std::move(copy));
        }
        // This reader served the checks only; the worker opens m_source for itself.
        reader.Close();
        if (total == 0) return false;
        // Threads of a job that ended on its own are still joinable, and assigning over a joinable
        // std::thread would end the process.
        JoinThreads();
        m_nTotal = total;
        m_nDone = 0;
        m_bCancel = false;
        m_nPushed = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set before the threads exist, because ReportProgress leaves at once when it finds
            // the flag false.
            m_bRunning = true;
        }
        m_worker = std::thread(&CVelMP4EditorImpl::Run, this, std::move(copies));
        m_progress = std::thread(&CVelMP4EditorImpl::ReportProgress, this);
        return true;
    } catch (const std::exception&) {
        // If the second thread cannot be created the first is already at work; it is told to end
        // and joined, leaving no half-started job.
        m_bCancel = true;
        JoinThreads();
        m_bRunning = false;
        return false;
    }
}

// The sink is called with m_mutex held, so its OnStatus must not call back into SetStatusEvent,
// Stop or Reset. The data lives on the sender's stack and is valid only during the call.
void CVelMP4EditorImpl::Send(int32_t kind, const void* data, uint32_t size) {
    // The caller holds m_mutex.
    if (m_pSink == nullptr) return;
    VelMP4EditorStatus status;
    status.nKind = kind;
    status.pData = data;
    status.nSize = size;
    m_pSink->OnStatus(status);
}

// Reports at once and then about every 500 ms. The lock is held except while waiting, so a report
// does not overlap with the job's final message, and none follows it, because m_bRunning is
// cleared under the same lock.
void CVelMP4EditorImpl::ReportProgress() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_bRunning && m_pSink != nullptr) {
        const int64_t total = m_nTotal;
        VelMP4EditorProgress progress;
        // Capped at 1 because the sound part of the total is an estimate and more samples may be
        // pushed than were counted.
        progress.fDone = total > 0 ? std::min(1.0f, float(double(m_nDone) / double(total))) : 0.0f;
        Send(kEditorProgress, &progress, sizeof progress);
        m_wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return !m_bRunning; });
    }
}

// The start of a picture on the output's video scale. The number just past the last picture gives
// the end of the track, which ShownLength needs for the last one.
int64_t CVelMP4EditorImpl::ShownOut(uint32_t picture) const {
    if (m_shown.empty() || picture < 1) return 0;
    const Shown& last = m_shown.back();
    const int64_t time =
        picture <= m_shown.size() ? m_shown[picture - 1].nTime : last.nTime + last.nDuration;
    const uint32_t sourceScale = m_source.Track(m_nVideoTrack)->nTimeScale;
    if (!m_bTimescalesDiffer || sourceScale == 0) return time;
    // From the pictures' times, so that rounding does not add up.
    return time * int64_t(m_nOutputVideoScale) / int64_t(sourceScale);
}

// A difference of two rounded times, so the lengths add up to the true total. Pictures of 25 units
// at scale 600 start at 0, 1837 and 3675 in a 44100 output, giving lengths 1837 and 1838. Pictures
// shown at the same time still get 1.
int64_t CVelMP4EditorImpl::ShownLength(uint32_t picture) const {
    return std::max<int64_t>(ShownOut(picture + 1) - ShownOut(picture), 1);
}

// The group holding a picture, found by walking back. With groups at 1, 31 and 61, picture 45
// gives 31; 0 means no group starts at or before it, so there is nothing to decode from.
uint32_t CVelMP4EditorImpl::GroupStart(uint32_t picture) const {
    for (uint32_t p = std::min<uint32_t>(picture, uint32_t(m_groupStart.size())); p >= 1; --p)
        if (m_groupStart[p - 1]) return p;
    return 0;
}

// The first group start after `picture`, not counting the picture itself: with groups at 1, 31 and
// 61, both 31 and 45 give 61. In the last group it gives the sample count plus 1, so callers can
// use it as an exclusive end.
uint32_t CVelMP4EditorImpl::NextGroup(uint32_t picture) const {
    uint32_t p = picture + 1;
    while (p <= m_groupStart.size() && !m_groupStart[p - 1]) ++p;
    return p;
}

namespace {

// The samples' pictures in the order they are shown (samples shown at once in their
// decoding order), and the picture each sample shows.
template <typename ShownPicture>
bool ShowingOrder(const v7::media::Mp4FileReader& reader, int track,
                  std::vector<Mp4SampleInfo>* infos, std::vector<ShownPicture>* shown,
                  std::vector<uint32_t>* pictureOfSample) {
    const uint32_t count = reader.Track(track)->nSampleCount;
    infos->assign(count, Mp4SampleInfo());
    shown->assign(count, ShownPicture());
    for (uint32_t s = 1; s <= count; ++s) {
        Mp4SampleInfo& info = (*infos)[s - 1];
        if (!reader.GetSampleInfo(track, s, &info)) return false;
        (*shown)[s - 1] = ShownPicture{s, info.nTime + info.nCompositionOffset, info.nDuration};
    }
    // Only the time is compared; the stable sort is what keeps samples of equal time in decoding
    // order.
    std::stable_sort(
        shown->begin(), shown->end(),
        [](const ShownPicture& a, const ShownPicture& b) { return a.nTime < b.nTime; });
    // The inverse of the sorted list. Four samples shown at times 1, 4, 2 and 3 sort to samples 1,
    // 3, 4, 2, and the pictures of samples 1 to 4 are then 1, 4, 2 and 3.
    pictureOfSample->assign(count, 0);
    for (uint32_t p = 1; p <= count; ++p) (*pictureOfSample)[(*shown)[p - 1].nSample - 1] = p;
    return true;
}

// The order of the fields matters: ShowingOrder fills them by position as sample, time and
// duration.
struct PlainShown {
    uint32_t nSample = 0;
    int64_t nTime = 0;
    int64_t nDuration = 0;
};

}  // namespace

// Opens the file for itself and needs no editor. Entry s - 1 is the picture sample s shows,
// counted from 1. The list is empty when the file does not open, has no video track or a sample
// cannot be read.
std::vector<uint32_t> MP4EditorPicturesOfSamples(const std::string& path) {
    v7::media::Mp4FileReader reader;
    if (!reader.Open(path)) return {};
    int video = -1;
    for (int t = 0; t < reader.TrackCount(); ++t)
        if (reader.Track(t)->kind == Mp4TrackKind::kVideo) video = t;
    std::vector<Mp4SampleInfo> infos;
    std::vector<PlainShown> shown;
    std::vector<uint32_t> pictures;
    if (video < 0 || !ShowingOrder(reader, video, &infos, &shown, &pictures)) return {};
    return pictures;
}

// Works out the showing order, the group starts and the lead for the open source. It goes through
// ShownOut, so the output scale and m_bTimescalesDiffer must be set before.
bool CVelMP4EditorImpl::MapPictures() {
    m_bReordered = false;
    m_nVideoLead = 0;
    const uint32_t count = m_source.Track(m_nVideoTrack)->nSampleCount;
    std::vector<Mp4SampleInfo> infos;
    if (!ShowingOrder(m_source, m_nVideoTrack, &infos, &m_shown, &m_pictureOfSample)) return false;
    for (uint32_t p = 1; p <= count; ++p)
        if (m_shown[p - 1].nSample != p) m_bReordered = true;
    // A group begins at a sync sample that shows the picture of its own number and
    // that no sample before it shows a later picture than.
    m_groupStart.assign(count, 0);
    // The highest picture shown by the samples so far. When it equals s - 1, the samples before s
    // show exactly pictures 1 to s - 1, so a cut before s splits nothing. For pictures 1, 4, 2, 3,
    // 5 a sync sample 5 starts a group; for 1, 4, 2, 3, 7, 5, 6 it does not.
    uint32_t latest = 0;
    for (uint32_t s = 1; s <= count; ++s) {
        m_groupStart[s - 1] =
            infos[s - 1].bSync && m_pictureOfSample[s - 1] == s && latest == s - 1;
        latest = std::max(latest, m_pictureOfSample[s - 1]);
    }
    if (!m_bReordered) return true;
    // The lead: how far the decoding slot of a sample comes before its picture, and
    // room for a re-encoder's own reordering of two pictures.
    int64_t longest = 0;
    for (uint32_t s = 1; s <= count; ++s) {
        // With pictures of 3000 ticks in the order 1, 4, 2, 3, sample 3 decodes at 6000 but shows
        // picture 2, due at 3000: a lead of 3000. Two picture lengths then raise it to 6000.
        m_nVideoLead = std::max(m_nVideoLead, ShownOut(s) - ShownOut(m_pictureOfSample[s - 1]));
        longest = std::max(longest, ShownLength(s));
    }
    m_nVideoLead = std::max(m_nVideoLead, 2 * longest);
    // The lead is handed on as a 32-bit value and added to composition offsets, so it has to leave
    // room; a larger one makes the source unusable.
    return m_nVideoLead <= INT32_MAX / 2;
}

// Waits until the sources have handled as many frames as were pushed. False means either a cancel
// or a stall, and the caller looks at m_bCancel to tell them apart.
bool CVelMP4EditorImpl::WaitForWrites() {
    auto handled = [this] {
        int64_t count = 0;
        if (m_pAudioSource != nullptr) count += m_pAudioSource->HandledFrames();
        // One source may serve both kinds; its frames must then be counted once, or the wait would
        // end too early.
        if (m_pVideoSource != nullptr && m_pVideoSource != m_pAudioSource)
            count += m_pVideoSource->HandledFrames();
        return count;
    };
    int64_t last = handled();
    auto since = std::chrono::steady_clock::now();
    while (last < m_nPushed) {
        if (m_bCancel) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int64_t now = handled();
        if (now != last) {
            last = now;
            // The clock restarts with each sign of progress, so the limit applies to a standstill
            // and not to the whole wait.
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since > kWriterStall) {
            return false;
        }
    }
    return true;
}

// Copies one sample as it is. The reader hands over a buffer to be freed here, whether or not the
// push succeeds.
bool CVelMP4EditorImpl::PushVideoSample(uint32_t sample) {
    uint8_t* bytes = nullptr;
    Mp4SampleInfo info;
    std::string error;
    if (!m_source.ReadSample(m_nVideoTrack, sample, &bytes, &info, &error)) {
        NoteFailure(kEditorFailureVideo, "the editor could not read video sample " +
                                             std::to_string(sample) + ": " + error);
        return false;
    }
    // Copied with its group from the group's start: its slot is its own number.
    const bool pushed =
        PushVideoFrame(bytes, info.nSize, info.bSync, sample, m_pictureOfSample[sample - 1]);
    std::free(bytes);
    return pushed;
}

// `slot` is the place in decoding order and `picture` the one shown. With a lead of 6000 and
// pictures of 3000 ticks, slot 2 showing picture 4 gets 6000 + 9000 - 3000 = 12000, and slot 3
// showing picture 2 gets 3000. Without reordering the offset is 0. A negative offset is refused,
// since such a picture would be due before its decoding.
bool CVelMP4EditorImpl::PushVideoFrame(const uint8_t* data, uint32_t size, bool key, uint32_t slot,
                                       uint32_t picture) {
    // Each slot lasts as long as the picture of its number: a group's samples then take
    // the time its pictures are shown for, and the next group starts where it ends.
    const int64_t offset = m_nVideoLead + ShownOut(picture) - ShownOut(slot);
    if (offset < 0 || offset > INT32_MAX) {
        NoteFailure(kEditorFailureVideo,
                    "picture " + std::to_string(picture) + " would be shown before it is decoded");
        return false;
    }
    m_pVideoSource->PushReadyVideo(data, size, key, ShownLength(slot), int32_t(offset));
    ++m_nPushed;
    ++m_nDone;
    return true;
}

// Called after each picture to move the video position on and let the sound catch up. `sound` is
// the next sound sample, 0 for none, and is carried from picture to picture. False means a cancel,
// a stalled writer or unreadable sound.
bool CVelMP4EditorImpl::AfterPicture(int64_t duration, bool rangeEnd, uint32_t* sound) {
    m_nVideoOut += duration;
    if (!WaitBelow()) return false;
    if (!m_bWithSound) return true;
    // Pictures and sound interleaved by time, as a recording holds them: after each
    // picture, the sound samples whose middle comes before its end. The last picture
    // of the source takes the rest of its sound with it.
    const uint32_t soundCount = m_source.Track(m_nSoundTrack)->nSampleCount;
    const bool rest = rangeEnd && m_bToSourceEnd;
    const int64_t end = VideoOutInSound();
    uint32_t& s = *sound;
    while (s >= 1 && s <= soundCount && !m_bCancel) {
        Mp4SampleInfo info;
        if (!m_source.GetSampleInfo(m_nSoundTrack, s, &info)) break;
        // At 48000 with pictures of 1600 and sound samples of 1024, the first picture takes two:
        // their middles, 512 and 1536, come before 1600, while the third's, 2560, does not.
        if (!rest && m_nSoundOut + info.nDuration / 2 >= end) break;
        if (!PushSoundSamples(s, s)) return false;
        ++s;
    }
    return true;
}

// Copies samples `first` to `last`, both included. A cancel can end the loop with true, so callers
// check m_bCancel themselves.
bool CVelMP4EditorImpl::PushSoundSamples(uint32_t first, uint32_t last) {
    for (uint32_t s = first; s <= last && !m_bCancel; ++s) {
        uint8_t* bytes = nullptr;
        Mp4SampleInfo info;
        std::string error;
        if (!m_source.ReadSample(m_nSoundTrack, s, &bytes, &info, &error)) {
            NoteFailure(kEditorFailureOther, "the editor could not read sound sample " +
                                                 std::to_string(s) + ": " + error);
            return false;
        }
        m_pAudioSource->PushAudio(bytes, info.nSize, false);
        std::free(bytes);
        // The position advances by the source's own durations, the same scale PlanSound and
        // FirstSoundOfRange count in.
        m_nSoundOut += info.nDuration;
        ++m_nPushed;
        ++m_nDone;
        if (!WaitBelow()) return false;
    }
    return true;
}

bool CVelMP4EditorImpl::WaitBelow() {
    // Keeps the sources' backlog short.
    auto handled = [this] {
        int64_t count = 0;
        if (m_pAudioSource != nullptr) count += m_pAudioSource->HandledFrames();
        if (m_pVideoSource != nullptr && m_pVideoSource != m_pAudioSource)
            count += m_pVideoSource->HandledFrames();
        return count;
    };
    // More than 256 frames ahead starts a wait that lasts until at most 128 are left, so the
    // worker pushes in bursts and does not stop again after each frame.
    if (m_nPushed - handled() <= kMaxAhead) return true;
    auto since = std::chrono::steady_clock::now();
    int64_t last = handled();
    while (m_nPushed - last > kMaxAhead / 2) {
        if (m_bCancel) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int64_t now = handled();
        if (now != last) {
            last = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since > kWriterStall) {
            return false;
        }
    }
    return true;
}

// Decodes from the start of `group`, because the later pictures refer to the earlier ones, and
// codes only pictures `first` to `last`, which must lie in that group. The result is in coding
// order, each frame carrying its picture counted from 0 at `first`. Nothing is pushed here, so a
// failure leaves no partial piece in the output.
bool CVelMP4EditorImpl::ReEncode(uint32_t group, uint32_t first, uint32_t last,
                                 std::vector<Frame>* frames) {
    v7::media::AvcConfig avc;
    if (!m_source.GetAvcConfig(m_nVideoTrack, &avc) || avc.nLengthSize < 1 || avc.nLengthSize > 4)
        return false;
    DecoderPtr decoder(CreateVideoDecoder(2));
    if (!decoder) return false;
    const int width = m_nWidth;
    const int height = m_nHeight;
    if (!decoder->Open(width, height, 1)) return false;

    // Pictures shown out of their coding order want an encoder with the file's B-frames.
    if (m_bReordered && m_nFittedBFrames < 0) {
        // x264 can leave a note of its options in the stream, looked for in the first sample. This
        // happens once per opened source, as -1 marks "not looked yet"; without a note both values
        // become 0 and the search further down may still find a fit.
        v7::media::X264StreamOptions options;
        uint8_t* bytes = nullptr;
        Mp4SampleInfo info;
        if (m_source.ReadSample(m_nVideoTrack, 1, &bytes, &info)) {
            if (!v7::media::FindX264Options(bytes, info.nSize, avc.nLengthSize, &options))
                options = {};
            std::free(bytes);
        }
        m_nFittedBFrames = 0;
        m_nFittedPyramid = 0;
        if (options.nBFrames > 0) {
            m_nFittedBFrames = options.nBFrames;
            m_nFittedPyramid = options.nPyramid;
        }
    }
    // The kind remembers which encoder matched: 4 the outside library, 1 x264 whose sets equal the
    // file's, 2 x264 fitted to the file's sets. With 4 no x264 is opened, so the library has to
    // load.
    const int kind = GetVideoEncoderKind();
    COutsideVideoEncoderLibrary library;
    ITwinvaleVideoEncoder* outside = nullptr;
    if (library.Load()) outside = library.Encoder();
    EncoderPtr x264;
    if (kind != 4)
        x264 =
            OpenX264(m_bTimescalesDiffer, kind == 2, m_sps, m_pps, width, height, m_nVideoBitRate,
                     m_nFrameRate, m_nKeyInterval, m_nFittedBFrames, m_nFittedPyramid);
    if (kind != 4 && !x264) return false;
    if (outside == nullptr && !x264) return false;
    if (outside != nullptr) {
        outside->SetOption(1);
        if (!outside->Open(width, height, m_nVideoBitRate, 1, m_nFrameRate, m_nKeyInterval, 2, 1, 0,
                           0))
            return false;
    }
    // With both at hand, the outside encoder is kept only if its parameter sets equal the file's
    // byte for byte; otherwise x264 takes over. From here on just one of them is in use.
    if (outside != nullptr && x264) {
        std::vector<uint8_t> sps(MP4EditorParams::kDataBytes);
        std::vector<uint8_t> pps(MP4EditorParams::kDataBytes);
        int spsLength = int(sps.size());
        int ppsLength = int(pps.size());
        // The reported lengths are checked against the buffers before the sets are compared, as
        // the library fills them in.
        if (outside->GetHeaders(sps.data(), &spsLength, pps.data(), &ppsLength) && spsLength >= 0 &&
            ppsLength >= 0 && spsLength <= int(sps.size()) && ppsLength <= int(pps.size()) &&
            SameSets(sps.data(), spsLength, pps.data(), ppsLength, m_sps, m_pps)) {
            SetVideoEncoderKind(4);
            x264.reset();
        } else {
            // The encoder belongs to the library, so its pointer is cleared together with it;
            // later code tests that pointer to choose a path.
            library.Unload();
            outside = nullptr;
        }
    }
    if (x264) {
        std::vector<uint8_t> sps;
        std::vector<uint8_t> pps;
        if (X264Headers(*x264, &sps, &pps) && sps == m_sps && pps == m_pps) {
            SetVideoEncoderKind(1);
        } else {
            SetVideoEncoderKind(2);
            // Opened anew because the analysis and the target sets are given to the encoder before
            // Open.
            x264 = OpenX264(m_bTimescalesDiffer, true, m_sps, m_pps, width, height, m_nVideoBitRate,
                            m_nFrameRate, m_nKeyInterval, m_nFittedBFrames, m_nFittedPyramid);
            if (!x264) return false;
            // Pictures coded with other parameter sets than the file's would not decode
            // behind the file's own: refuse rather than write them. Sets that differ
            // only where the slices do not look (the level, the VUI) are as good.
            std::string difference =
                X264Headers(*x264, &sps, &pps) ? SetsDifference(sps, pps, m_sps, m_pps) : "all";
            if (!difference.empty() && m_bReordered) {
                // A file without x264's note of its B-frames: the runs and pyramids x264
                // writes, the shallower reordering first, until the sets are the file's.
                for (int pyramid : {0, 2}) {
                    // Each pairing gets an encoder of its own, just to read its sets, and the one
                    // already tried is passed over. The first match ends both loops.
                    for (int count = 1; count <= kMaxFittedBFrames && !difference.empty();
                         ++count) {
                        if (count == m_nFittedBFrames && pyramid == m_nFittedPyramid) continue;
                        EncoderPtr candidate =
                            OpenX264(m_bTimescalesDiffer, true, m_sps, m_pps, width, height,
                                     m_nVideoBitRate, m_nFrameRate, m_nKeyInterval, count, pyramid);
                        if (candidate && X264Headers(*candidate, &sps, &pps) &&
                            SetsDifference(sps, pps, m_sps, m_pps).empty()) {
                            difference.clear();
                            x264 = std::move(candidate);
                            // Kept in the members so that the next cut in this source opens with
                            // the fitting values and needs no search.
                            m_nFittedBFrames = count;
                            m_nFittedPyramid = pyramid;
                        }
                    }
                    if (difference.empty()) break;
                }
            }
            if (!difference.empty()) {
                NoteFailure(
                    kEditorFailureVideo,
                    "the editor has no encoder whose parameter sets equal the file's (they differ in: " +
                        difference + ")");
                return false;
            }
            if (m_bReordered)
                V7_LOG_DEBUG("recorder",
                             "MP4 editor: x264 fitted with runs of %d B-frames, pyramid %d",
                             m_nFittedBFrames, m_nFittedPyramid);
        }
    }

    // The parameter sets, each behind a start code, before a sync sample's units.
    std::vector<uint8_t> prefix;
    prefix.reserve(2 * sizeof kStartCode + m_sps.size() + m_pps.size());
    for (const std::vector<uint8_t>* set : {&m_sps, &m_pps}) {
        prefix.insert(prefix.end(), std::begin(kStartCode), std::end(kStartCode));
        prefix.insert(prefix.end(), set->begin(), set->end());
    }
    const size_t bufferBytes = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> picture(bufferBytes);
    std::vector<uint8_t> coded(bufferBytes);
    // 4:2:0 pictures take 12 bits a pixel: 1920 x 1080 gives 3110400 bytes. The buffers above hold
    // 4 bytes a pixel, 8294400, leaving room for the coded data.
    const int pictureSize = width * height * 12 / 8;
    std::vector<uint8_t> stream;
    const std::vector<uint8_t> none;
    // What the encoder gave for its last picture.
    auto take = [&](int written) {
        // A negative count is an error, while 0 means the encoder took the picture and is holding
        // it back, which is fine until the counts are checked.
        if (written < 0) return false;
        if (written == 0) return true;
        Frame frame;
        if (x264->TakeStorageSample(frame.bytes, frame.bKey) != 1) return false;
        // Numbers count the pictures given to the encoder from 0, so they are relative to `first`.
        // Without a number the frame is taken to be shown in its coding place.
        const int64_t shown = x264->LastPictureNumber();
        frame.nShown = shown >= 0 ? uint32_t(shown) : uint32_t(frames->size());
        frames->push_back(std::move(frame));
        return true;
    };
    // The decoder gives the group's pictures in the order they are shown, the first one
    // the group's sync sample; FFmpeg's decoder says which sample each one came from.
    auto* h264 = dynamic_cast<CH264Decoder*>(decoder.get());
    // A group starts at a sample showing the picture of its own number, so this one value bounds
    // both the samples to feed and the pictures to expect.
    const uint32_t groupEnd = NextGroup(group);
    uint32_t next = group;  // the next picture out of the decoder
    uint32_t sample = group;
    while (next <= last) {
        if (m_bCancel) return false;
        int result = 0;
        if (sample < groupEnd) {
            uint8_t* bytes = nullptr;
            Mp4SampleInfo info;
            if (!m_source.ReadSample(m_nVideoTrack, sample, &bytes, &info)) return false;
            const bool converted = SampleToStartCodes(bytes, info.nSize, avc.nLengthSize,
                                                      info.bSync ? prefix : none, &stream);
            std::free(bytes);
            if (!converted) {
                NoteFailure(kEditorFailureVideo, "video sample " + std::to_string(sample) +
                                                     " has a unit running past its end");
                return false;
            }
            // The sample's number travels through the decoder as its time and comes back with the
            // picture, which shows whether pictures arrive in the expected order.
            if (h264 != nullptr) h264->SetInputTime(sample);
            ++sample;
            result = decoder->Decode(stream.data(), int(stream.size()), picture.data());
            if (result == 0) continue;  // held back (for the pictures shown before it)
        } else {
            // The group's last samples are in: the pictures held back come out.
            result = decoder->Decode(nullptr, 0, picture.data());
        }
        // Covers a decoding error as well as a flush that yields nothing while pictures are still
        // owed. `sample` has already moved on, so the message names the last one fed.
        if (result <= 0) {
            NoteFailure(kEditorFailureVideo, "video sample " +
                                                 std::to_string(std::min(sample, groupEnd) - 1) +
                                                 " gave no picture");
            return false;
        }
        const uint32_t shown = next++;
        if (h264 != nullptr) {
            const int64_t from = h264->GetPictureTime();
            // The bounds are tested first, as `from` is then used as an index into the map.
            if (from < group || from >= groupEnd || m_pictureOfSample[size_t(from) - 1] != shown) {
                NoteFailure(kEditorFailureVideo,
                            "the decoder gave a picture out of its place before picture " +
                                std::to_string(shown));
                return false;
            }
        }
        // Pictures before the cut were needed only as references.
        if (shown < first) continue;
        if (outside != nullptr) {
            int outSize = int(coded.size());
            int notKey = 0;
            if (outside->Encode(picture.data(), pictureSize, coded.data(), &outSize, &notKey) !=
                0) {
                const uint8_t* data = nullptr;
                int length = 0;
                bool key = false;
                if (!outside->TakeFrame(&data, &length, &key) || data == nullptr || length <= 0)
                    return false;
                Frame frame;
                frame.bytes.assign(data, data + length);
                frame.bKey = notKey == 0;
                // This path has no reordering: the check below demands a frame for each picture at
                // once, so coding order is showing order.
                frame.nShown = uint32_t(frames->size());
                frames->push_back(std::move(frame));
            }
        } else {
            int frameType = 3;
            if (!take(x264->Encode(picture.data(), pictureSize, coded.data(), int(coded.size()),
                                   frameType)))
                return false;
        }
        // By picture 5 of a piece starting at 3, three frames must exist. Only x264 on a reordered
        // source may lag behind, and it is drained after the loop.
        if (frames->size() < shown - first + 1 && (outside != nullptr || !m_bReordered)) {
            NoteFailure(kEditorFailureVideo,
                        "the encoder held picture " + std::to_string(shown) + " back");
            return false;
        }
    }
    // B-frames: the pictures x264 holds back for the ones coded before them.
    while (x264 && frames->size() < last - first + 1) {
        int frameType = 3;
        const size_t before = frames->size();
        if (!take(x264->Drain(coded.data(), int(coded.size()), frameType))) return false;
        // A drain that gives nothing means no more will come; without this the loop would not end.
        // The count below then reports the missing picture.
        if (frames->size() == before) break;
    }
    if (frames->size() != last - first + 1) {
        NoteFailure(kEditorFailureVideo,
                    "the encoder held picture " + std::to_string(last) + " back");
        return false;
    }
    for (const Frame& frame : *frames) {
        // ReEncodeAndPush adds nShown to `first` to find the picture, so a larger number would
        // point past the range.
        if (frame.nShown > last - first) {
            NoteFailure(kEditorFailureVideo, "the encoder gave a picture it was not given");
            return false;
        }
    }
    V7_LOG_DEBUG("recorder", "MP4 editor: re-encoded %zu pictures from %u, decoded from %u",
                 frames->size(), first, group);
    return true;
}

// Codes the whole piece before pushing any of it. Frame m takes slot first + m: for a piece from
// 31 whose frames show 0, 3, 1 and 2, slots 31 to 34 carry pictures 31, 34, 32 and 33.
bool CVelMP4EditorImpl::ReEncodeAndPush(uint32_t group, uint32_t first, uint32_t last,
                                        uint32_t* sound) {
    std::vector<Frame> frames;
    if (!ReEncode(group, first, last, &frames)) return false;
    for (size_t m = 0; m < frames.size(); ++m) {
        if (m_bCancel) return true;
        const Frame& frame = frames[m];
        const uint32_t slot = first + uint32_t(m);
        if (!PushVideoFrame(frame.bytes.data(), uint32_t(frame.bytes.size()), frame.bKey, slot,
                            first + frame.nShown))
            return false;
        // Returning m_bCancel lets a cancel end the piece without an error, while a stall or
        // unreadable sound fails the range.
        if (!AfterPicture(ShownLength(slot), slot == last, sound)) return m_bCancel;
    }
    return true;
}

// The first reason stays. The place nearest the trouble speaks first, so the general words Fail
// adds later count only when nothing better was noted. Run clears the text for each job.
void CVelMP4EditorImpl::NoteFailure(VelMP4EditorFailure kind, const std::string& why) {
    if (!m_strFailure.empty()) return;
    m_strFailure = why;
    m_nFailure = kind;
}

// Goes through Send, so the caller holds m_mutex. The reason points into m_strFailure and is valid
// only during the call.
void CVelMP4EditorImpl::SendFailure() {
    VelMP4EditorFailed failed;
    failed.szReason = m_strFailure.c_str();
    failed.nFailure = m_nFailure;
    Send(kEditorFailed, &failed, sizeof failed);
}

// The worker's way out after an error. The recorder is closed before the lock is taken and the
// output removed, so the file is no longer being written when it goes.
void CVelMP4EditorImpl::Fail(const char* why) {
    m_source.Close();
    if (m_pRecorder) {
        m_pRecorder->CloseOutput(nullptr, nullptr);
        m_pRecorder->Stop();
        // A full device is what a person can do something about, whatever else the job met.
        CVelMP4Recorder* sink =
            m_pRecorder->Flow() != nullptr ? m_pRecorder->Flow()->Mp4Recorder() : nullptr;
        // Overrides a reason noted earlier, which NoteFailure would not do: a full device may show
        // up first as a stalled writer or a failed range.
        if (sink != nullptr && sink->IsDiskFull()) {
            m_strFailure = "the output could not be written: its device is full";
            m_nFailure = kEditorFailureDiskFull;
        }
    }
    NoteFailure(kEditorFailureOther, why);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bCancel) return;  // Stop reports
    // A failed job leaves nothing that could pass for its output.
    std::remove(m_strOutputPath.c_str());
    SendFailure();
    // Cleared after the message and under the same lock, so the sink gets no progress once it has
    // been told of the failure.
    m_bRunning = false;
    m_wake.notify_all();
}

// Opens the source on first use and returns at once afterwards, so PlanSound, Run and RunRange can
// each call it. What was learnt from an earlier source is dropped here, the fitted B-frames
// included. A failure closes the source again, so it does not pass for ready.
bool CVelMP4EditorImpl::OpenJobSource() {
    if (m_source.IsOpen()) return true;
    if (!OpenSource(m_source, &m_nVideoTrack, &m_nSoundTrack)) return false;
    if ((m_bHasVideo && m_nVideoTrack < 0) || (m_bHasAudio && m_nSoundTrack < 0)) {
        m_source.Close();
        return false;
    }
    m_shown.clear();
    m_pictureOfSample.clear();
    m_groupStart.clear();
    m_bReordered = false;
    m_nVideoLead = 0;
    m_nFittedBFrames = -1;
    if (m_nVideoTrack >= 0) {
        const uint32_t videoScale = m_source.Track(m_nVideoTrack)->nTimeScale;
        // The output's video counts in the sound's sample rate when there is sound and in 90000
        // units a second without. This must be known before MapPictures, which converts times with
        // it.
        m_nOutputVideoScale = m_bHasAudio ? uint32_t(m_nAudioSampleRate) : 90000u;
        m_bTimescalesDiffer = videoScale != m_nOutputVideoScale;
        if (!MapPictures()) {
            m_source.Close();
            return false;
        }
    }
    return true;
}

// Copies one range, coding anew only at its cut edges. With groups at 1, 31, 61 and 91 and no
// reordering, a range from 40 to 70 codes 40 to 60 again, decoding from 31, and copies 61 to 70.
bool CVelMP4EditorImpl::RunRange(const Segment& segment) {
    if (!OpenJobSource()) return false;
    if (segment.bAudioOnly) {
        // The output's first sound range starts at the planned sample, which may lie before nFirst
        // to take the hidden priming along.
        const uint32_t from = m_bSoundPlaced ? segment.nFirst : m_nFirstSound;
        m_bSoundPlaced = true;
        return PushSoundSamples(from, segment.nLast);
    }
    const uint32_t videoCount = m_source.Track(m_nVideoTrack)->nSampleCount;
    const uint32_t soundCount =
        m_nSoundTrack >= 0 ? m_source.Track(m_nSoundTrack)->nSampleCount : 0;
    m_bWithSound = m_bHasAudio && soundCount > 0;
    // A range reaching the last picture also takes whatever sound remains, even where it runs on
    // after the picture ends.
    m_bToSourceEnd = segment.nLast == videoCount;
    uint32_t sound = m_bWithSound ? FirstSoundOfRange(segment.nFirst) : 0;
    const uint32_t first = segment.nFirst;
    const uint32_t last = segment.nLast;
    if (!m_bHasVideo) {
        // The pictures' time passes all the same: the sound follows it.
        for (uint32_t p = first; p <= last && !m_bCancel; ++p) {
            ++m_nDone;
            if (!AfterPicture(ShownLength(p), p == last, &sound)) return m_bCancel;
        }
        return true;
    }
    const uint32_t group = GroupStart(first);
    // Without a group start at or before the range there is no picture that decoding could begin
    // with.
    if (group == 0) return false;
    uint32_t at = first;
    if (group != first) {
        // Up to the next group, or through the range's end when that comes first.
        const uint32_t end = std::min(last, NextGroup(group) - 1);
        if (!ReEncodeAndPush(group, first, end, &sound)) return false;
        at = end + 1;
    }
    while (at <= last && !m_bCancel) {
        const uint32_t next = NextGroup(at);
        // Whole groups are copied; of the one the range ends in, the samples up to where
        // the pictures they show run on past the range's end, and the rest is coded anew.
        const bool endsInside = next - 1 > last;
        uint32_t copyEnd = next;
        if (endsInside) {
            copyEnd = at;
            uint32_t latest = 0;
            // `latest == s` means samples `at` to s show exactly pictures `at` to s, so copying
            // may stop there. For samples showing 1, 4, 2 and 3 in a range ending at 3, only
            // sample 1 is copied: sample 2 shows picture 4, so pictures 2 and 3 are coded anew.
            // Without reordering the copy reaches `last` and nothing is re-encoded.
            for (uint32_t s = at; s < next && m_pictureOfSample[s - 1] <= last; ++s) {
                latest = std::max(latest, m_pictureOfSample[s - 1]);
                if (latest == s) copyEnd = s + 1;
            }
        }
        for (uint32_t s = at; s < copyEnd && !m_bCancel; ++s) {
            if (!PushVideoSample(s)) return false;
            if (!AfterPicture(ShownLength(s), s == last, &sound)) return m_bCancel;
        }
        // `at` is a group start here, which ReEncode needs to begin decoding, and the pictures
        // already copied are decoded once more but not coded.
        if (endsInside && copyEnd <= last && !m_bCancel &&
            !ReEncodeAndPush(at, copyEnd, last, &sound))
            return false;
        at = endsInside ? last + 1 : next;
    }
    return true;
}

// The worker thread. It ends by reporting finished or failed itself, or, once cancelled, by
// closing the recorder and leaving the report and the removal of the file to Stop.
void CVelMP4EditorImpl::Run(std::vector<Segment> segments) {
    if (m_bCancel) return;
    m_strFailure.clear();
    m_nFailure = kEditorFailureOther;
    bool started = false;
    {
        // Comes before the recorder starts, since both track starts are set before that, and
        // before any push, as it resets the running positions.
        const int32_t soundStart = PlanSound(segments);
        // Pictures shown out of their coding order: the video track starts behind the
        // lead its composition offsets carry.
        const bool anyPictures =
            m_bHasVideo && std::any_of(segments.begin(), segments.end(), [](const Segment& s) {
                return s.nKind == 0 && !s.bAudioOnly;
            });
        if (!anyPictures || !OpenJobSource()) m_nVideoLead = 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pConfig->SetAudioStart(soundStart);
        // The negative start takes back the lead in the composition offsets: with a lead of 6000,
        // the first picture has offset 6000 and start -6000, and is shown at 0.
        m_pConfig->SetVideoStart(-int32_t(m_nVideoLead));
        started =
            m_pRecorder->Start() && m_pRecorder->BeginRecording() && m_pRecorder->OpenOutput();
    }
    if (!started) {
        Fail("the recorder did not start");
        return;
    }
    for (const Segment& segment : segments) {
        if (m_bCancel) break;
        if (segment.nKind == 1) {
            if (segment.item.nKind == 0) {
                // A handed-in picture is shown in its own slot, so its offset is just the lead,
                // which keeps it in line with the copied pictures around it.
                m_pVideoSource->PushReadyVideo(
                    segment.itemData.data(), uint32_t(segment.itemData.size()),
                    segment.item.bKey != 0, segment.item.nDuration, int32_t(m_nVideoLead));
                m_nVideoOut += std::max<int64_t>(segment.item.nDuration, 1);
            } else {
                m_pAudioSource->PushAudio(segment.itemData.data(),
                                          uint32_t(segment.itemData.size()), false);
                // An item of sound counts as one AAC frame of the recorder's fixed length; it
                // carries no duration of its own here.
                m_nSoundOut += CVelMP4Recorder::kAacFrameSamples;
            }
            ++m_nPushed;
            ++m_nDone;
            continue;
        }
        if (!RunRange(segment)) {
            // RunRange can also return false because of a cancel, which is not a failure.
            if (m_bCancel) break;
            Fail("a range could not be copied");
            return;
        }
    }
    if (m_bCancel) {
        m_source.Close();
        m_pRecorder->CloseOutput(nullptr, nullptr);
        m_pRecorder->Stop();
        return;
    }
    m_source.Close();
    {
        // The frames still queued must reach the writer before the output is closed. A cancel
        // during the wait leaves the way a cancel in the loop does.
        if (!WaitForWrites()) {
            if (m_bCancel) {
                m_pRecorder->CloseOutput(nullptr, nullptr);
                m_pRecorder->Stop();
                return;
            }
            Fail("the writer stalled");
            return;
        }
        uint64_t durationMs = 0;
        uint64_t size = 0;
        if (!m_pRecorder->CloseOutput(&durationMs, &size)) {
            Fail("the output could not be written");
            return;
        }
        m_pRecorder->Stop();
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stop sets m_bCancel under this same lock, so either the job finishes here and Stop then
        // finds nothing running, or Stop came first and alone reports.
        if (m_bCancel) return;
        // Both names lie in one directory, so the rename swaps the finished file in as one step;
        // the source is whole until then.
        if (m_bReplaceSource &&
            std::rename(m_strOutputPath.c_str(), m_strSourcePath.c_str()) != 0) {
            // The source stays as it was; the edited file keeps its temporary name.
            NoteFailure(kEditorFailureOther,
                        "the edited file could not replace " + m_strSourcePath);
            SendFailure();
        } else {
            VelMP4EditorFinished finished;
            finished.nFileSize = size;
            // The length is reported in 32 bits; one beyond about 49.7 days is given as the
            // largest value.
            finished.nDurationMs = uint32_t(std::min<uint64_t>(durationMs, UINT32_MAX));
            Send(kEditorFinished, &finished, sizeof finished);
        }
        m_bRunning = false;
        m_wake.notify_all();
    }
}

// Cancels a running job and waits for it to end; false when none is running, including one that
// has just finished. In a job that replaces its source only the .tmp file is removed.
bool CVelMP4EditorImpl::Stop() {
    try {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_bRunning) return false;
            m_bCancel = true;
            m_bRunning = false;
        }
        // The lock is released before this, as both threads need it to finish. Only after the join
        // is the output closed and free to be removed.
        JoinThreads();
        if (FileExists(m_strOutputPath)) std::remove(m_strOutputPath.c_str());
        m_source.Close();
        std::lock_guard<std::mutex> lock(m_mutex);
        VelMP4EditorStopped stopped;
        Send(kEditorStopped, &stopped, sizeof stopped);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Gives null when memory runs out; ReleaseMP4Editor is the counterpart.
IVelMP4EditorInterface* CreateMP4Editor() { return new (std::nothrow) CVelMP4EditorImpl(); }

// Null is accepted, as delete ignores it.
void ReleaseMP4Editor(IVelMP4EditorInterface* editor) { delete editor; }
