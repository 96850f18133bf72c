/*
 * Opens an MP4 file through stdio callbacks, lets FFmpeg's demuxer build its sample index, and
 * answers questions about tracks and samples from that index. Open fills per-track lists that
 * share one numbering with the demuxer's streams; edit lists and composition offsets come from a
 * separate pass over the boxes. Sample ids count from 1 and index entries from 0, so the lookups
 * convert between them. ReadSample fetches bytes by seeking the shared I/O context, which makes it
 * change the reader's state. A failed Open ends in Close, so the reader is either fully open or
 * empty.
 */
#include "media/mp4/mp4_file_reader.h"

#include "media/mp4/av_format_support.h"
#include "media/mp4/mp4_boxes.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace v7::media {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;

// The file under the demuxer's I/O context.
struct FileSource {
    std::FILE* file = nullptr;
    int64_t nSize = 0;
};

// A short count is a valid answer to libavformat, but 0 is not, so an empty read becomes either
// end of file or an I/O error, told apart by the stream's error flag.
int ReadFile(void* opaque, uint8_t* buffer, int size) {
    auto* source = static_cast<FileSource*>(opaque);
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(size), source->file);
    if (n == 0) return std::ferror(source->file) ? AVERROR(EIO) : AVERROR_EOF;
    return static_cast<int>(n);
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
    auto* source = static_cast<FileSource*>(opaque);
    // A size query must not move the file; it is answered with the size measured at Open.
    if (whence & AVSEEK_SIZE) return source->nSize;
    // With the force flag removed, whence is a plain SEEK_SET, SEEK_CUR or SEEK_END, as fseeko
    // expects.
    whence &= ~AVSEEK_FORCE;
    // The error flag of stdio is sticky and a seek does not clear it. Left set, it would make
    // ReadFile report a later end of file as an I/O error.
    std::clearerr(source->file);
    if (fseeko(source->file, static_cast<off_t>(offset), whence) != 0) return AVERROR(errno);
    return static_cast<int64_t>(ftello(source->file));
}

struct IoContextFree {
    void operator()(AVIOContext* io) const {
        if (io == nullptr) return;
        // libavformat may have replaced the buffer given to avio_alloc_context, so the one to free
        // is whatever the context holds now. Freeing the context alone would leak it.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFree>;

using FormatContextPtr = AvInputPtr;

}  // namespace

// Element i of tracks, firstTimes, offsets and presentation belongs to stream i of the demuxer.
// Open appends to these lists in stream order, and Reset empties them together.
struct Mp4FileReader::Impl {
    FileSource source;
    IoContextPtr io;
    FormatContextPtr format;  // closed before the I/O context and the file
    std::vector<Mp4TrackInfo> tracks;
    std::vector<int64_t> firstTimes;                 // per track: the index's first time stamp
    std::vector<std::vector<Mp4OffsetRun>> offsets;  // per track, from the ctts box
    // Per track with offsets, (presentation time, sample id) in presentation order; made
    // at the first search.
    mutable std::vector<std::vector<std::pair<int64_t, uint32_t>>> presentation;

    ~Impl() { Reset(); }

    // The order matters: the demuxer reads through the I/O context, and that reads through the
    // FILE. Calling it on an empty Impl does nothing harmful, as the destructor may follow a
    // Close.
    void Reset() {
        format.reset();
        io.reset();
        if (source.file != nullptr) std::fclose(source.file);
        source = FileSource();
        tracks.clear();
        firstTimes.clear();
        offsets.clear();
        presentation.clear();
    }

    // The index's time stamp of a sample (0-based entry), from 0 at the first: the
    // demuxer shifts a track whose offsets go below 0 back by their least.
    int64_t EntryTime(AVStream* stream, int track, int entry) const {
        // With index time stamps -512, 0 and 512 the first one is -512, so entries 0, 1 and 2 give
        // 0, 512 and 1024.
        return avformat_index_get_entry(stream, entry)->timestamp - firstTimes[size_t(track)];
    }

    // Finds the first run starting after the sample and steps back one. With runs starting at
    // samples 1, 2 and 5, sample 3 stops at the run of 5 and takes the offset of the run of 2.
    // Without runs the result is 0.
    int32_t Offset(int track, uint32_t sampleId) const {
        const std::vector<Mp4OffsetRun>& runs = offsets[size_t(track)];
        auto after = std::upper_bound(
            runs.begin(), runs.end(), sampleId,
            [](uint32_t id, const Mp4OffsetRun& run) { return id < run.nFirstSample; });
        return after == runs.begin() ? 0 : std::prev(after)->nOffset;
    }

    // Null for a closed reader and for an index out of range, so callers need just this one test
    // before they use the stream.
    AVStream* Stream(int track) const {
        if (!format || track < 0 || track >= static_cast<int>(tracks.size())) return nullptr;
        return format->streams[track];
    }
};

Mp4FileReader::Mp4FileReader() : m_pImpl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete; unique_ptr could not delete it from the header.
Mp4FileReader::~Mp4FileReader() = default;

bool Mp4FileReader::Open(const std::string& path, std::string* error) {
    Close();
    // The reason is built before Close runs, so errno is still that of the failed call.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Close();
        return false;
    };
    Impl& impl = *m_pImpl;
    impl.source.file = std::fopen(path.c_str(), "rbe");
    if (impl.source.file == nullptr) return fail(path + ": " + std::strerror(errno));
    struct stat status {};
    // The check is made on the opened file, not on the path, so it describes the very file that is
    // read. The size taken from it later bounds the reads in ReadSample.
    if (fstat(fileno(impl.source.file), &status) != 0 || !S_ISREG(status.st_mode))
        return fail(path + ": not a regular file");
    impl.source.nSize = status.st_size;

    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr) return fail("out of memory");
    // The context keeps a pointer to impl.source. That stays valid because Impl lives on the heap
    // and is not replaced while the file is open.
    impl.io.reset(
        avio_alloc_context(buffer, kIoBufferBytes, 0, &impl.source, ReadFile, nullptr, SeekFile));
    if (!impl.io) {
        // No context took the buffer over, so it is still ours to free.
        av_free(buffer);
        return fail("out of memory");
    }
    AVFormatContext* format = avformat_alloc_context();
    if (format == nullptr) return fail("out of memory");
    // Setting pb before opening makes the demuxer use our callbacks, which is why no URL is passed
    // below.
    format->pb = impl.io.get();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "ignore_editlist", "1", 0);
    const int opened = avformat_open_input(&format, nullptr, av_find_input_format("mp4"), &options);
    av_dict_free(&options);
    // On failure avformat_open_input has already freed the context, so impl.format takes ownership
    // only after this test.
    if (opened < 0) return fail(path + ": not a readable MP4 file (" + AvErrorText(opened) + ")");
    impl.format.reset(format);

    // The demuxer is told to ignore the edit lists: they are read from the boxes.
    Mp4MovieFacts facts;
    // The result is not checked: a track beyond the end of the lists keeps start 0 and no offsets.
    ReadMovieFacts(path, &facts);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        Mp4TrackInfo info;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            info.kind = Mp4TrackKind::kVideo;
            info.pszType = "vide";
            info.nWidth = stream->codecpar->width;
            info.nHeight = stream->codecpar->height;
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.kind = Mp4TrackKind::kSound;
            info.pszType = "soun";
        }
        const uint32_t tag = stream->codecpar->codec_tag;
        if (tag != 0) {
            // The tag holds its first character in the lowest byte: 0x31637661 gives 'a', 'v',
            // 'c', '1'.
            for (int shift = 0; shift < 32; shift += 8)
                info.strCodec.push_back(static_cast<char>((tag >> shift) & 0xFF));
        }
        if (stream->codecpar->codec_id == AV_CODEC_ID_AAC) info.nObjectType = 0x40;
        if (stream->codecpar->codec_id == AV_CODEC_ID_MP3) info.nObjectType = 0x6B;
        // The demuxer gives every track the time base 1 / its time scale.
        if (stream->time_base.num == 1 && stream->time_base.den > 0)
            info.nTimeScale = static_cast<uint32_t>(stream->time_base.den);
        const int entries = avformat_index_get_entries_count(stream);
        info.nSampleCount = entries > 0 ? static_cast<uint32_t>(entries) : 0;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
            info.nDuration = stream->duration;
        } else if (entries > 0) {
            info.nDuration =
                avformat_index_get_entry(const_cast<AVStream*>(stream), entries - 1)->timestamp;
        }
        if (i < facts.trackStarts.size()) info.nStartTime = facts.trackStarts[i];
        std::vector<Mp4OffsetRun> offsets;
        if (i < facts.trackOffsets.size()) offsets = std::move(facts.trackOffsets[i]);
        // Must be set before the offsets are moved into impl below.
        info.bCompositionOffsets = !offsets.empty();
        impl.firstTimes.push_back(
            entries > 0 ? avformat_index_get_entry(const_cast<AVStream*>(stream), 0)->timestamp
                        : 0);
        impl.offsets.push_back(std::move(offsets));
        impl.tracks.push_back(info);
    }
    // Gives each track an empty list, so that SampleIdFromPresentationTime can index by track and
    // fill it on demand.
    impl.presentation.resize(impl.tracks.size());
    return true;
}

void Mp4FileReader::Close() { m_pImpl->Reset(); }

bool Mp4FileReader::IsOpen() const { return m_pImpl->format != nullptr; }

int Mp4FileReader::TrackCount() const { return static_cast<int>(m_pImpl->tracks.size()); }

// The pointer goes stale at the next Open or Close, which clear the list.
const Mp4TrackInfo* Mp4FileReader::Track(int track) const {
    if (track < 0 || track >= TrackCount()) return nullptr;
    return &m_pImpl->tracks[static_cast<size_t>(track)];
}

double Mp4FileReader::FrameRate(int track) const {
    const Mp4TrackInfo* info = Track(track);
    if (info == nullptr || info->nDuration <= 0) return 0.0;
    // 300 samples at 30000 ticks per second over 300300 ticks give about 29.97.
    return static_cast<double>(info->nSampleCount) * info->nTimeScale /
           static_cast<double>(info->nDuration);
}

bool Mp4FileReader::GetSampleInfo(int track, uint32_t sampleId, Mp4SampleInfo* info) const {
    AVStream* stream = m_pImpl->Stream(track);
    const Mp4TrackInfo* trackInfo = Track(track);
    // trackInfo is read only after the stream test: a valid stream means a valid track, while
    // otherwise it may be null.
    if (stream == nullptr || sampleId == 0 || sampleId > trackInfo->nSampleCount) return false;
    const AVIndexEntry* entry = avformat_index_get_entry(stream, static_cast<int>(sampleId - 1));
    if (entry == nullptr) return false;
    info->nSize = static_cast<uint32_t>(entry->size);
    info->nTime = m_pImpl->EntryTime(stream, track, static_cast<int>(sampleId - 1));
    info->nCompositionOffset = m_pImpl->Offset(track, sampleId);
    info->bSync = (entry->flags & AVINDEX_KEYFRAME) != 0;
    info->nPosition = entry->pos;
    int64_t end = trackInfo->nDuration;
    // A sample lasts until the next one starts, and the last until the track's end. Starts at 0,
    // 1024 and 2048 in a track of 3000 ticks give 1024, 1024 and 952. Time stamps that run
    // backwards give 0, not a negative length.
    if (sampleId < trackInfo->nSampleCount)
        end = m_pImpl->EntryTime(stream, track, static_cast<int>(sampleId));
    info->nDuration = std::max<int64_t>(0, end - info->nTime);
    return true;
}

bool Mp4FileReader::ReadSample(int track, uint32_t sampleId, uint8_t** bytes, Mp4SampleInfo* info,
                               std::string* error) {
    *bytes = nullptr;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // info is filled from here on, even when a later check refuses the sample; bytes stays null
    // until the whole sample has been read.
    if (!GetSampleInfo(track, sampleId, info)) return fail("no sample " + std::to_string(sampleId));
    const std::string name = "sample " + std::to_string(sampleId);
    if (info->nSize == 0) return fail(name + " is empty");
    if (info->nSize > kMaxMp4SampleBytes) return fail(name + " claims more than 64 MiB");
    const int64_t fileSize = m_pImpl->source.nSize;
    // Subtracting from the file size avoids a sum that could overflow. In a file of 1000 bytes, a
    // sample of 200 at position 900 is refused, as 200 exceeds the 100 left.
    if (info->nPosition < 0 || info->nPosition > fileSize ||
        info->nSize > fileSize - info->nPosition)
        return fail(name + " lies beyond the end of the file");
    AVIOContext* io = m_pImpl->io.get();
    if (avio_seek(io, info->nPosition, SEEK_SET) != info->nPosition)
        return fail(name + ": the file cannot be positioned");
    auto* buffer = static_cast<uint8_t*>(std::malloc(info->nSize));
    if (buffer == nullptr) return fail("out of memory");
    // The cast to int is lossless, because the size was limited to 64 MiB above.
    if (avio_read(io, buffer, static_cast<int>(info->nSize)) != static_cast<int>(info->nSize)) {
        std::free(buffer);
        return fail(name + ": the file ends inside it");
    }
    *bytes = buffer;
    return true;
}

std::vector<uint8_t> Mp4FileReader::DecoderConfig(int track) const {
    const AVStream* stream = m_pImpl->Stream(track);
    if (stream == nullptr || stream->codecpar->extradata == nullptr ||
        stream->codecpar->extradata_size <= 0)
        return {};
    const uint8_t* data = stream->codecpar->extradata;
    // A copy, so it outlives Close.
    return std::vector<uint8_t>(data, data + stream->codecpar->extradata_size);
}

bool Mp4FileReader::GetAvcConfig(int track, AvcConfig* config, bool* malformed) const {
    if (malformed) *malformed = false;
    *config = AvcConfig();
    const AVStream* stream = m_pImpl->Stream(track);
    // False with malformed left false means there is no H.264 configuration; malformed becomes
    // true only when a record exists and cannot be parsed.
    if (stream == nullptr || stream->codecpar->codec_id != AV_CODEC_ID_H264) return false;
    const std::vector<uint8_t> record = DecoderConfig(track);
    if (record.empty()) return false;
    if (!ParseAvcConfig(record.data(), record.size(), config, nullptr)) {
        if (malformed) *malformed = true;
        return false;
    }
    return true;
}

uint32_t Mp4FileReader::SampleIdFromTime(int track, int64_t ticks, bool wantSync) const {
    AVStream* stream = m_pImpl->Stream(track);
    if (stream == nullptr || Track(track)->nSampleCount == 0) return 0;
    const int count = static_cast<int>(Track(track)->nSampleCount);
    // The last entry whose time is at or before `ticks`: the sample whose span holds it.
    int lo = 0;
    int hi = count - 1;
    while (lo < hi) {
        // Rounds up, since lo = mid must make progress: with lo 2 and hi 3, rounding down would
        // give 2 for ever. For starts 0, 1000, 2000, 3000 and ticks 2500, mid is 2, then 3, and lo
        // ends at 2: sample 3.
        const int mid = lo + (hi - lo + 1) / 2;
        if (m_pImpl->EntryTime(stream, track, mid) <= ticks) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    if (!wantSync) return static_cast<uint32_t>(lo + 1);
    // Looks forward first, starting with the found sample itself. With sync samples 1 and 31, a
    // hit on 10 gives 31, and a hit on 40 falls through to the backward loop and gives 31 too.
    for (int i = lo; i < count; ++i) {
        if (avformat_index_get_entry(stream, i)->flags & AVINDEX_KEYFRAME)
            return static_cast<uint32_t>(i + 1);
    }
    for (int i = lo - 1; i >= 0; --i) {
        if (avformat_index_get_entry(stream, i)->flags & AVINDEX_KEYFRAME)
            return static_cast<uint32_t>(i + 1);
    }
    // The track has samples but no sync sample.
    return 0;
}

uint32_t Mp4FileReader::SampleIdFromPresentationTime(int track, int64_t ticks) const {
    AVStream* stream = m_pImpl->Stream(track);
    if (stream == nullptr || Track(track)->nSampleCount == 0) return 0;
    if (!Track(track)->bCompositionOffsets) return SampleIdFromTime(track, ticks, false);
    auto& order = m_pImpl->presentation[size_t(track)];
    // Built once per opened file. This const method therefore writes to shared state on its first
    // call for a track.
    if (order.empty()) {
        const uint32_t count = Track(track)->nSampleCount;
        order.reserve(count);
        for (uint32_t id = 1; id <= count; ++id) {
            const int64_t shown = m_pImpl->EntryTime(stream, track, static_cast<int>(id - 1)) +
                                  m_pImpl->Offset(track, id);
            order.emplace_back(shown, id);
        }
        // Pairs sort by time, then by id. Starts 0, 1000, 2000, 3000 with offsets 1000, 3000, 0, 0
        // are shown at 1000, 4000, 2000, 3000, so the order is samples 1, 3, 4, 2 and ticks 2500
        // finds sample 3.
        std::sort(order.begin(), order.end());
    }
    auto after = std::upper_bound(
        order.begin(), order.end(), ticks,
        [](int64_t t, const std::pair<int64_t, uint32_t>& e) { return t < e.first; });
    // Among samples shown at the same time the highest id wins, except before the first time,
    // where the front entry is taken.
    return after == order.begin() ? order.front().second : std::prev(after)->second;
}

}  // namespace v7::media
