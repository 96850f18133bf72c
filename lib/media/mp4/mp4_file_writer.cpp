/*
 * Writes H.264 and AAC samples to an MP4 file through FFmpeg's muxer, while keeping a parallel
 * index of what was written. The order of calls is Create, the tracks, optional track starts,
 * samples, then Finish; the muxer's header goes out with the first sample at the latest and closes
 * the list of tracks. Samples advance a per-track clock that supplies their decoding times. A
 * write failure marks the file broken, and later samples are refused. The index outlives the
 * closing of the file, so durations, counts and a moov box built in memory can still be had from
 * it.
 */
#include "media/mp4/mp4_file_writer.h"

#include "media/mp4/av_format_support.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "media/mp4/avc_config.h"

namespace v7::media {

namespace {

// The parameters take over the buffer and free it with av_free, so it must come from FFmpeg's
// allocator. The zeroed padding lets FFmpeg's bit readers run past the end; extradata_size leaves
// it out. Empty bytes count as success.
bool SetExtradata(AVCodecParameters* parameters, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return true;
    parameters->extradata =
        static_cast<uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (parameters->extradata == nullptr) return false;
    std::memcpy(parameters->extradata, bytes.data(), bytes.size());
    parameters->extradata_size = static_cast<int>(bytes.size());
    return true;
}

}  // namespace

// The bytes 0x12 0x10 read as 00010 (object type 2), 0100 (rate index 4) and 0010, so the result
// is 2. A config that is empty or cut short gives 0.
int AacConfigChannels(const std::vector<uint8_t>& config) {
    // audioObjectType (5 bits, 31: 6 more), samplingFrequencyIndex (4 bits, 15: 24 more),
    // channelConfiguration (4 bits).
    size_t bit = 0;
    auto read = [&](int count) -> int {
        int value = 0;
        for (int i = 0; i < count; ++i, ++bit) {
            // bit stays past the end after a failure, so later reads fail too and one test at the
            // end catches a config cut short.
            if (bit / 8 >= config.size()) return -1;
            value = value << 1 | ((config[bit / 8] >> (7 - bit % 8)) & 1);
        }
        return value;
    };
    const int objectType = read(5);
    // The extra bits are read only to step over them; their value is not used.
    if (objectType == 31 && read(6) < 0) return 0;
    const int rateIndex = read(4);
    if (rateIndex == 15 && read(24) < 0) return 0;
    const int channels = read(4);
    return channels >= 1 && channels <= 7 ? channels : 0;
}

struct Mp4FileWriter::Impl {
    AVFormatContext* format = nullptr;
    bool headerWritten = false;
    // Once set it stays set until Create makes a new Impl, even if later writes would succeed.
    bool broken = false;
    Mp4WriterOptions options;
    Mp4Index index;
    // The sum of the durations written so far, which is the next sample's decoding time before the
    // track's start is added.
    std::vector<uint64_t> nextTime;  // per track, ticks
    // The first write error of the file (an AVERROR), kept when the file is closed.
    int writeError = 0;

    ~Impl() { Free(); }

    // The output's write errors stay in its I/O context until it goes.
    int WriteError() const {
        // An error kept from a closed file comes first, so closing again cannot overwrite it.
        if (writeError < 0) return writeError;
        return format != nullptr && format->pb != nullptr && format->pb->error < 0
                   ? format->pb->error
                   : 0;
    }

    // Can be called repeatedly. It leaves index, nextTime and broken alone, so the queries still
    // answer after the file is closed.
    void Free() {
        // Must come before avio_closep, which destroys the context that holds the error.
        writeError = WriteError();
        if (format != nullptr) {
            // avformat_free_context does not close an output we opened ourselves.
            if (format->pb != nullptr) avio_closep(&format->pb);
            avformat_free_context(format);
            format = nullptr;
        }
        headerWritten = false;
    }

    bool WriteHeader(std::string* error) {
        // Called by the public WriteHeader, by each sample that passes the first checks and by
        // Finish; only the first success reaches the muxer.
        if (headerWritten) return true;
        AVDictionary* muxerOptions = nullptr;
        av_dict_set_int(&muxerOptions, "movie_timescale", options.nMovieTimeScale, 0);
        // The muxer may otherwise choose a finer scale for video than the one asked for, and the
        // index's ticks would no longer match the file's. One option is enough, as AddVideoTrack
        // allows a single video track.
        for (const Mp4IndexTrack& track : index.tracks) {
            if (track.bVideo)
                av_dict_set_int(&muxerOptions, "video_track_timescale", track.nTimeScale, 0);
        }
        // A negative profile means none was given. If just one is set, the other is still passed
        // on as negative.
        if (options.nVideoProfile >= 0 || options.nAudioProfile >= 0) {
            av_dict_set(&muxerOptions, "skip_iods", "0", 0);
            av_dict_set_int(&muxerOptions, "iods_video_profile", options.nVideoProfile, 0);
            av_dict_set_int(&muxerOptions, "iods_audio_profile", options.nAudioProfile, 0);
        }
        const int written = avformat_write_header(format, &muxerOptions);
        // The muxer removes the options it used; this frees whatever is left.
        av_dict_free(&muxerOptions);
        if (written < 0) {
            if (error) *error = "the MP4 header cannot be written (" + AvErrorText(written) + ")";
            broken = true;
            return false;
        }
        headerWritten = true;
        return true;
    }
};

Mp4FileWriter::Mp4FileWriter() : m_pImpl(std::make_unique<Impl>()) {}
Mp4FileWriter::~Mp4FileWriter() = default;

bool Mp4FileWriter::Create(const std::string& path, const Mp4WriterOptions& options,
                           std::string* error) {
    Abandon();
    // A new Impl drops the previous file's index, clocks and broken state, so nothing carries
    // over. References got from Index() end here.
    m_pImpl = std::make_unique<Impl>();
    Impl& impl = *m_pImpl;
    impl.options = options;
    impl.index.nMovieTimeScale = options.nMovieTimeScale;
    impl.index.nVideoProfile = options.nVideoProfile;
    impl.index.nAudioProfile = options.nAudioProfile;
    impl.index.nCreationTime = Mp4TimeFromUnix(std::time(nullptr));
    impl.index.nModificationTime = impl.index.nCreationTime;
    if (path.empty() || options.nMovieTimeScale == 0) {
        if (error) *error = "no file name";
        return false;
    }
    if (avformat_alloc_output_context2(&impl.format, av_guess_format("mp4", nullptr, nullptr),
                                       nullptr, nullptr) < 0) {
        if (error) *error = "out of memory";
        return false;
    }
    // "file:" keeps the path a path; the muxer's second passes open it by this name.
    const std::string url = "file:" + path;
    // The context owns these strings and frees them, hence av_strdup. The URL is set by hand
    // because the context was allocated without a file name.
    impl.format->url = av_strdup(url.c_str());
    impl.format->protocol_whitelist = av_strdup("file");
    AVDictionary* ioOptions = nullptr;
    av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
    const int opened =
        avio_open2(&impl.format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
    av_dict_free(&ioOptions);
    if (opened < 0) {
        if (error) *error = path + ": " + AvErrorText(opened);
        // Returns to the closed state, so IsOpen is false and the Add calls refuse.
        impl.Free();
        return false;
    }
    return true;
}

// Stays true for a broken file, until Finish or Abandon closes it.
bool Mp4FileWriter::IsOpen() const { return m_pImpl->format != nullptr; }

int Mp4FileWriter::AddVideoTrack(uint32_t timeScale, uint16_t width, uint16_t height,
                                 const std::vector<uint8_t>& sps, const std::vector<uint8_t>& pps) {
    Impl& impl = *m_pImpl;
    // An avcC record stores each parameter set's length in 16 bits and takes profile and level
    // from bytes 1 to 3 of the SPS, hence the limits. After the header no track can be added.
    if (impl.format == nullptr || impl.headerWritten || sps.size() < 4 || pps.empty() ||
        width == 0 || height == 0 || timeScale == 0 || sps.size() > 0xFFFF || pps.size() > 0xFFFF)
        return -1;
    for (const Mp4IndexTrack& track : impl.index.tracks) {
        if (track.bVideo) return -1;
    }
    Mp4IndexTrack track;
    track.bVideo = true;
    track.nTimeScale = timeScale;
    track.nWidth = width;
    track.nHeight = height;
    track.avcConfig = BuildAvcConfig({sps}, {pps});
    AVStream* stream = avformat_new_stream(impl.format, nullptr);
    if (stream == nullptr) return -1;
    stream->time_base = AVRational{1, static_cast<int>(timeScale)};
    AVCodecParameters* parameters = stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = AV_CODEC_ID_H264;
    parameters->width = width;
    parameters->height = height;
    if (!SetExtradata(parameters, track.avcConfig)) return -1;
    impl.index.tracks.push_back(std::move(track));
    impl.nextTime.push_back(0);
    // This number is also used as the muxer's stream index when samples are written.
    return static_cast<int>(impl.index.tracks.size() - 1);
}

int Mp4FileWriter::AddAudioTrack(uint32_t sampleRate, const std::vector<uint8_t>& audioConfig,
                                 const std::string& name) {
    Impl& impl = *m_pImpl;
    // The rate becomes the denominator of the time base, which is an int.
    if (impl.format == nullptr || impl.headerWritten || sampleRate == 0 || sampleRate > INT32_MAX)
        return -1;
    Mp4IndexTrack track;
    track.nTimeScale = sampleRate;
    track.nSampleRate = sampleRate;
    const int channels = AacConfigChannels(audioConfig);
    // A config that names no usable channel count is treated as mono.
    track.nChannels = channels > 0 ? channels : 1;
    track.audioConfig = audioConfig;
    track.strName = name;
    AVStream* stream = avformat_new_stream(impl.format, nullptr);
    if (stream == nullptr) return -1;
    stream->time_base = AVRational{1, static_cast<int>(sampleRate)};
    AVCodecParameters* parameters = stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = AV_CODEC_ID_AAC;
    parameters->sample_rate = static_cast<int>(sampleRate);
    // An AAC frame normally holds 1024 samples per channel. The durations in the file still come
    // from the caller.
    parameters->frame_size = 1024;
    av_channel_layout_default(&parameters->ch_layout, track.nChannels);
    if (!SetExtradata(parameters, audioConfig)) return -1;
    if (!name.empty()) av_dict_set(&stream->metadata, "title", name.c_str(), 0);
    impl.index.tracks.push_back(std::move(track));
    impl.nextTime.push_back(0);
    return static_cast<int>(impl.index.tracks.size() - 1);
}

bool Mp4FileWriter::WriteSample(int track, const uint8_t* data, uint32_t size, uint32_t duration,
                                bool sync, std::string* error) {
    return WriteSampleWithOffset(track, data, size, duration, sync, 0, error);
}

bool Mp4FileWriter::WriteSampleWithOffset(int track, const uint8_t* data, uint32_t size,
                                          uint32_t duration, bool sync, int32_t compositionOffset,
                                          std::string* error) {
    Impl& impl = *m_pImpl;
    // fail is for errors that may have left the output damaged: it also stops later samples.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        impl.broken = true;
        return false;
    };
    // A sample refused before anything is written leaves the file as it was.
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (impl.format == nullptr || impl.broken) return refuse("the file is not open");
    if (track < 0 || track >= static_cast<int>(impl.index.tracks.size()))
        return refuse("no such track");
    if (data == nullptr || size == 0 || size > INT32_MAX) return refuse("an empty sample");
    if (compositionOffset < 0) return refuse("a sample presented before it is decoded");
    // Tracks can no longer be added after this. On failure the file is already marked broken
    // there.
    if (!impl.WriteHeader(error)) return false;
    // Keeps the track's decoding times strictly rising, even when the caller gives no duration.
    if (duration == 0) duration = 1;
    if (duration > INT32_MAX) return refuse("a sample longer than the muxer takes");
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return fail("out of memory");
    // The packet only borrows the caller's bytes: without a buffer reference av_packet_free leaves
    // them alone, and nothing writes to them.
    packet->data = const_cast<uint8_t*>(data);
    packet->size = static_cast<int>(size);
    packet->stream_index = track;
    // The muxer writes the edit list from the first sample's time.
    packet->dts = static_cast<int64_t>(impl.nextTime[size_t(track)]) +
                  impl.index.tracks[size_t(track)].nStartTime;
    // With 3000 ticks written, a start of -1024 and an offset of 2048, dts is 1976 and pts 4024.
    packet->pts = packet->dts + compositionOffset;
    packet->duration = duration;
    packet->flags = sync ? AV_PKT_FLAG_KEY : 0;
    // The muxer's time base is its track's time scale, the one given at the track's start.
    packet->time_base = impl.format->streams[track]->time_base;
    // Unlike av_interleaved_write_frame, this call does not queue packets for interleaving; the
    // position computed below relies on that.
    const int written = av_write_frame(impl.format, packet);
    av_packet_free(&packet);
    if (written < 0) return fail("the sample cannot be written (" + AvErrorText(written) + ")");
    // A disk error can surface when buffered bytes go out, without av_write_frame returning it.
    if (impl.format->pb->error < 0)
        return fail("the file cannot be written (" + AvErrorText(impl.format->pb->error) + ")");
    Mp4IndexSample sample;
    // The sample was the last thing written: if the output now stands at 5048 and the size is
    // 1000, it began at 4048. avio_tell counts bytes still in the buffer.
    sample.nPosition = avio_tell(impl.format->pb) - static_cast<int64_t>(size);
    sample.nSize = size;
    sample.nDuration = duration;
    sample.bSync = sync;
    sample.nCompositionOffset = compositionOffset;
    // The index and the clock advance only after a successful write, so they describe samples the
    // muxer has accepted.
    impl.index.tracks[size_t(track)].samples.push_back(sample);
    impl.nextTime[size_t(track)] += duration;
    return true;
}

bool Mp4FileWriter::SetTrackStart(int track, int64_t ticks) {
    Impl& impl = *m_pImpl;
    if (track < 0 || track >= static_cast<int>(impl.index.tracks.size())) return false;
    Mp4IndexTrack& entry = impl.index.tracks[size_t(track)];
    // Needs 64 bits: at 48000 ticks per second a day is 4147200000 ticks, more than 32 signed bits
    // hold.
    const int64_t day = int64_t(entry.nTimeScale) * 86400;
    // The first sample's time already includes the start, so a change after it would shift the
    // later samples against it.
    if (!entry.samples.empty() || ticks > day || ticks < -day) return false;
    entry.nStartTime = ticks;
    return true;
}

bool Mp4FileWriter::WriteHeader(std::string* error) {
    Impl& impl = *m_pImpl;
    if (impl.format == nullptr || impl.broken) {
        if (error) *error = "the file is not open";
        return false;
    }
    // Flushing pushes the header out of the I/O buffer before any sample exists.
    return impl.WriteHeader(error) && Flush();
}

bool Mp4FileWriter::IsBroken() const { return m_pImpl->broken; }

// Also works after the file is closed, because Free keeps the error.
bool Mp4FileWriter::IsDiskFull() const { return m_pImpl->WriteError() == AVERROR(ENOSPC); }

bool Mp4FileWriter::Flush() {
    Impl& impl = *m_pImpl;
    if (impl.format == nullptr || impl.format->pb == nullptr) return false;
    avio_flush(impl.format->pb);
    if (impl.format->pb->error < 0) impl.broken = true;
    // False for a file broken earlier, even if this flush went well.
    return !impl.broken;
}

void Mp4FileWriter::SetTag(const std::string& key, const std::string& value) {
    // A second value for the same key replaces the first. Without an open file the tag is dropped.
    if (m_pImpl->format != nullptr)
        av_dict_set(&m_pImpl->format->metadata, key.c_str(), value.c_str(), 0);
}

bool Mp4FileWriter::Finish(std::string* error) {
    Impl& impl = *m_pImpl;
    if (impl.format == nullptr) {
        if (error) *error = "the file is not open";
        return false;
    }
    // A file without samples still gets its header here, since the trailer may be written only
    // after a successful header. A broken file gets no trailer.
    bool ok = !impl.broken && impl.WriteHeader(error);
    if (ok) {
        const int finished = av_write_trailer(impl.format);
        if (finished < 0 || impl.format->pb->error < 0) {
            if (error)
                *error = "the MP4 index cannot be written (" +
                         AvErrorText(finished < 0 ? finished : impl.format->pb->error) + ")";
            ok = false;
        }
    } else if (error && error->empty()) {
        *error = "the file was not written whole";
    }
    if (impl.format->pb != nullptr) {
        // The last bytes may still be in the buffer; their error has to be seen before Free closes
        // the output.
        avio_flush(impl.format->pb);
        if (impl.format->pb->error < 0) ok = false;
    }
    impl.Free();
    return ok;
}

// Closes without a trailer, so the muxer writes no index; the file itself is not deleted.
void Mp4FileWriter::Abandon() { m_pImpl->Free(); }

uint32_t Mp4FileWriter::MovieTimeScale() const { return m_pImpl->index.nMovieTimeScale; }

uint64_t Mp4FileWriter::MovieDuration() const {
    const Impl& impl = *m_pImpl;
    uint64_t longest = 0;
    for (size_t i = 0; i < impl.index.tracks.size(); ++i) {
        const uint32_t scale = impl.index.tracks[i].nTimeScale;
        if (scale == 0) continue;
        // A negative start shortens the track and a positive one lengthens it. 96000 ticks at
        // 48000 with a start of -1024 leave 94976, which is 1978 at a movie scale of 1000, rounded
        // down.
        const int64_t shown =
            static_cast<int64_t>(impl.nextTime[i]) + impl.index.tracks[i].nStartTime;
        if (shown <= 0) continue;
        // The product is formed in 128 bits, as ticks times movie scale can exceed 64.
        const uint64_t ticks = static_cast<uint64_t>(static_cast<unsigned __int128>(shown) *
                                                     impl.index.nMovieTimeScale / scale);
        longest = std::max(longest, ticks);
    }
    return longest;
}

uint64_t Mp4FileWriter::SampleCount(int track) const {
    const Impl& impl = *m_pImpl;
    if (track < 0 || track >= static_cast<int>(impl.index.tracks.size())) return 0;
    return impl.index.tracks[size_t(track)].samples.size();
}

const Mp4Index& Mp4FileWriter::Index() const { return m_pImpl->index; }

std::vector<uint8_t> Mp4FileWriter::RecoveryMoov(uint64_t modificationTime) {
    // Built from the table itself, not a copy: a long recording's holds millions of samples.
    m_pImpl->index.nModificationTime = modificationTime;
    return BuildMoovBox(m_pImpl->index);
}

}  // namespace v7::media
