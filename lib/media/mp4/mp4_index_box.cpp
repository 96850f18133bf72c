/*
 * Turns a sample table into the bytes of a moov box. BuildMoovBox works out the movie's length,
 * writes the movie header and then calls WriteTrack for each track, which in turn calls the edit
 * list, sample description and sample table writers. All of them append to one BoxWriter, so the
 * order of calls is the order of bytes in the box. Boxes and descriptors nest, and each must be
 * closed in the reverse order of opening for the sizes to come out right. The index itself is read
 * and left unchanged, and no errors are reported.
 */
#include "media/mp4/mp4_index_box.h"

#include <algorithm>

namespace v7::media {

namespace {

// Boxes are built into one byte vector: Open writes a size placeholder and the type,
// Close fills the size in.
class BoxWriter {
public:
    // Keeps the low eight bits and drops the rest. The wider writers rely on that: U16(0x1234)
    // passes 0x12 and then 0x1234, which gives the bytes 12 34, high byte first as MP4 wants.
    void U8(uint32_t v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) {
        U8(v >> 8);
        U8(v);
    }
    void U24(uint32_t v) {
        U8(v >> 16);
        U16(v);
    }
    void U32(uint32_t v) {
        U16(v >> 16);
        U16(v);
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v >> 32));
        U32(static_cast<uint32_t>(v));
    }
    void Zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
    void Bytes(const std::vector<uint8_t>& bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    // Copies exactly four characters without a terminator, so a shorter name needs its padding, as
    // in "url ".
    void Type(const char* type) { m_bytes.insert(m_bytes.end(), type, type + 4); }

    void Open(const char* type) {
        m_open.push_back(m_bytes.size());
        U32(0);
        Type(type);
    }
    void OpenFull(const char* type, uint32_t version, uint32_t flags) {
        Open(type);
        U8(version);
        U24(flags);
    }
    // Closes the innermost open box, so one must be open. The size counts from the size field
    // itself: a box with nothing in it gets 8.
    void Close() {
        const size_t start = m_open.back();
        m_open.pop_back();
        const uint32_t size = static_cast<uint32_t>(m_bytes.size() - start);
        for (int i = 0; i < 4; ++i)
            m_bytes[start + size_t(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
    }
    // An MPEG-4 descriptor: its tag and a four-byte length, as the muxers write them.
    void OpenDescriptor(uint32_t tag) {
        // The tag goes in before the position is noted, as a descriptor's length covers neither
        // the tag nor the length field.
        U8(tag);
        m_descriptors.push_back(m_bytes.size());
        U32(0);
    }
    void CloseDescriptor() {
        const size_t start = m_descriptors.back();
        m_descriptors.pop_back();
        // The 4 taken off is the length field. Each of its bytes carries seven bits, and the first
        // three have the top bit set to say that another follows: a length of 200 becomes 80 80 81
        // 48. Four bytes hold lengths below 2^28.
        const uint32_t length = static_cast<uint32_t>(m_bytes.size() - start - 4);
        for (int i = 0; i < 4; ++i) {
            m_bytes[start + size_t(i)] =
                static_cast<uint8_t>(((length >> (21 - 7 * i)) & 0x7F) | (i < 3 ? 0x80 : 0));
        }
    }
    // The identity matrix. Its last value has 30 fraction bits, not 16, so 1.0 is 0x40000000 there
    // and 0x00010000 on the rest of the diagonal.
    void Matrix() {
        for (uint32_t v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u}) U32(v);
    }

    // Moves the bytes out, so it belongs after the last Close: a box still open would keep a size
    // of 0.
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
    // Offsets, not pointers, since m_bytes moves its storage as it grows.
    std::vector<size_t> m_open;
    std::vector<size_t> m_descriptors;
};

uint64_t TrackDuration(const Mp4IndexTrack& track) {
    uint64_t total = 0;
    for (const Mp4IndexSample& sample : track.samples) total += sample.nDuration;
    return total;
}

// The media's duration as the movie shows it: less the skipped ticks, plus a delay.
uint64_t PresentedDuration(const Mp4IndexTrack& track) {
    // Signed, since a skip may be longer than the media, which then counts as 0. With 48000 ticks
    // of media, a start of -1024 gives 46976 and one of 1024 gives 49024.
    const int64_t shown = static_cast<int64_t>(TrackDuration(track)) + track.nStartTime;
    return shown > 0 ? static_cast<uint64_t>(shown) : 0;
}

// The product is taken in 128 bits, where 64 could overflow on a long track. The division rounds
// down: 1024 ticks at 48000 are 21 movie ticks at 1000. A track without a time scale counts as 0
// instead of dividing by zero.
uint64_t ToMovieTicks(uint64_t ticks, uint32_t from, uint32_t to) {
    if (from == 0) return 0;
    return static_cast<uint64_t>((static_cast<unsigned __int128>(ticks) * to) / from);
}

void WriteSampleDescription(BoxWriter& w, const Mp4IndexTrack& track, uint32_t trackId) {
    w.OpenFull("stsd", 0, 0);
    w.U32(1);
    if (track.bVideo) {
        w.Open("avc1");
        w.Zeros(6);
        w.U16(1);  // data reference
        w.Zeros(16);
        w.U16(track.nWidth);
        w.U16(track.nHeight);
        w.U32(0x00480000);  // 72 dpi
        w.U32(0x00480000);
        w.U32(0);
        w.U16(1);     // one picture per sample
        w.Zeros(32);  // compressor name
        w.U16(0x0018);
        w.U16(0xFFFF);
        w.Open("avcC");
        w.Bytes(track.avcConfig);
        w.Close();
        w.Close();
    } else {
        w.Open("mp4a");
        w.Zeros(6);
        w.U16(1);
        w.Zeros(8);
        w.U16(static_cast<uint32_t>(track.nChannels));
        w.U16(16);
        w.U32(0);
        // The field is 16.16 fixed point, so the rate must fit 16 bits: 44100 becomes 0xAC440000,
        // while 96000 does not fit and is written as 0.
        w.U32(track.nSampleRate <= 0xFFFF ? track.nSampleRate << 16 : 0);
        w.OpenFull("esds", 0, 0);
        w.OpenDescriptor(0x03);  // ES descriptor
        w.U16(trackId);
        w.U8(0);
        w.OpenDescriptor(0x04);  // decoder configuration
        w.U8(0x40);              // MPEG-4 audio
        w.U8(0x15);              // audio stream
        // The buffer size, then the maximum and average bit rates, all left at 0.
        w.U24(0);
        w.U32(0);
        w.U32(0);
        // The AudioSpecificConfig sits inside the decoder configuration, so it comes before that
        // descriptor's close; with no config the descriptor is left out altogether.
        if (!track.audioConfig.empty()) {
            w.OpenDescriptor(0x05);
            w.Bytes(track.audioConfig);
            w.CloseDescriptor();
        }
        w.CloseDescriptor();
        w.OpenDescriptor(0x06);  // SL configuration: predefined MP4
        w.U8(0x02);
        w.CloseDescriptor();
        w.CloseDescriptor();
        w.Close();
        w.Close();
    }
    w.Close();
}

void WriteSampleTables(BoxWriter& w, const Mp4IndexTrack& track) {
    const std::vector<Mp4IndexSample>& samples = track.samples;
    // Runs of equal durations.
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    // Each pair is a count and a duration: 1024, 1024, 1024, 512 gives (3, 1024) and (1, 512). The
    // runs are gathered first because their number precedes them in the box.
    for (const Mp4IndexSample& sample : samples) {
        if (!runs.empty() && runs.back().second == sample.nDuration) {
            ++runs.back().first;
        } else {
            runs.emplace_back(1, sample.nDuration);
        }
    }
    w.OpenFull("stts", 0, 0);
    w.U32(static_cast<uint32_t>(runs.size()));
    for (const auto& run : runs) {
        w.U32(run.first);
        w.U32(run.second);
    }
    w.Close();
    // Runs of equal composition offsets, when any sample has one.
    std::vector<std::pair<uint32_t, int32_t>> offsets;
    bool anyOffset = false;
    // Zero offsets are gathered too, since ctts has to account for every sample from the first on:
    // 0, 0, 512 gives (2, 0) and (1, 512).
    for (const Mp4IndexSample& sample : samples) {
        anyOffset = anyOffset || sample.nCompositionOffset != 0;
        if (!offsets.empty() && offsets.back().second == sample.nCompositionOffset) {
            ++offsets.back().first;
        } else {
            offsets.emplace_back(1, sample.nCompositionOffset);
        }
    }
    if (anyOffset) {
        w.OpenFull("ctts", 0, 0);
        w.U32(static_cast<uint32_t>(offsets.size()));
        for (const auto& run : offsets) {
            w.U32(run.first);
            w.U32(static_cast<uint32_t>(run.second));
        }
        w.Close();
    }
    // A track without an stss box counts every sample as a sync sample, which suits sound. For
    // video the box is written even when no sample is marked.
    if (track.bVideo) {
        uint32_t syncCount = 0;
        for (const Mp4IndexSample& sample : samples) syncCount += sample.bSync ? 1 : 0;
        w.OpenFull("stss", 0, 0);
        w.U32(syncCount);
        for (size_t i = 0; i < samples.size(); ++i) {
            // Sample numbers start at 1 in the file.
            if (samples[i].bSync) w.U32(static_cast<uint32_t>(i + 1));
        }
        w.Close();
    }
    w.OpenFull("stsc", 0, 0);
    if (samples.empty()) {
        w.U32(0);
    } else {
        // A single entry is enough, as the last entry of stsc holds for all chunks after it.
        w.U32(1);
        w.U32(1);  // from the first chunk on
        w.U32(1);  // one sample per chunk
        w.U32(1);  // sample description 1
    }
    w.Close();
    w.OpenFull("stsz", 0, 0);
    // A common size of 0 says that a size for each sample follows.
    w.U32(0);
    w.U32(static_cast<uint32_t>(samples.size()));
    for (const Mp4IndexSample& sample : samples) w.U32(sample.nSize);
    w.Close();
    // Chunk n holds just sample n, so this list must keep the same length and order as the sizes
    // above.
    w.OpenFull("co64", 0, 0);
    w.U32(static_cast<uint32_t>(samples.size()));
    for (const Mp4IndexSample& sample : samples) w.U64(static_cast<uint64_t>(sample.nPosition));
    w.Close();
}

// The track's place on the movie's time line: an empty edit for a delay, the media from
// the skipped ticks on for a skip.
void WriteEditList(BoxWriter& w, const Mp4Index& index, const Mp4IndexTrack& track,
                   uint64_t duration) {
    // Edit lengths are in movie ticks, but the media time is in track ticks. At scales 48000 and
    // 1000, a start of -1024 on 49024 ticks gives one edit of length 1000 from media time 1024; a
    // start of 4800 gives an empty edit of 100 and then the whole media from 0.
    if (track.nStartTime == 0) return;
    const uint64_t skip = track.nStartTime < 0 ? uint64_t(-track.nStartTime) : 0;
    const uint64_t shown = duration > skip ? duration - skip : 0;
    w.Open("edts");
    w.OpenFull("elst", 1, 0);
    w.U32(track.nStartTime > 0 ? 2 : 1);
    if (track.nStartTime > 0) {
        w.U64(ToMovieTicks(uint64_t(track.nStartTime), track.nTimeScale, index.nMovieTimeScale));
        w.U64(UINT64_MAX);  // media time -1: empty
        w.U32(0x00010000);
    }
    w.U64(ToMovieTicks(shown, track.nTimeScale, index.nMovieTimeScale));
    w.U64(skip);
    w.U32(0x00010000);  // rate 1.0
    w.Close();
    w.Close();
}

// The track header holds the presented length in movie ticks, with the skip or delay counted in;
// the media header holds the full media length in track ticks.
void WriteTrack(BoxWriter& w, const Mp4Index& index, const Mp4IndexTrack& track, uint32_t trackId) {
    const uint64_t duration = TrackDuration(track);
    const uint64_t movieDuration =
        ToMovieTicks(PresentedDuration(track), track.nTimeScale, index.nMovieTimeScale);
    w.Open("trak");
    w.OpenFull("tkhd", 1, 0x000003);  // enabled, in the movie
    w.U64(index.nCreationTime);
    w.U64(index.nModificationTime);
    w.U32(trackId);
    w.U32(0);
    w.U64(movieDuration);
    w.Zeros(8);
    w.U16(0);                          // layer
    w.U16(0);                          // alternate group
    w.U16(track.bVideo ? 0 : 0x0100);  // volume
    w.U16(0);
    w.Matrix();
    // Width and height are 16.16 fixed point: 1920 becomes 0x07800000.
    w.U32(track.bVideo ? uint32_t(track.nWidth) << 16 : 0);
    w.U32(track.bVideo ? uint32_t(track.nHeight) << 16 : 0);
    w.Close();
    WriteEditList(w, index, track, duration);
    w.Open("mdia");
    w.OpenFull("mdhd", 1, 0);
    w.U64(index.nCreationTime);
    w.U64(index.nModificationTime);
    w.U32(track.nTimeScale);
    w.U64(duration);
    // Three letters of five bits, each less 0x60: 21, 14 and 4 pack to 0x55C4.
    w.U16(0x55C4);  // "und"
    w.U16(0);
    w.Close();
    w.OpenFull("hdlr", 0, 0);
    w.U32(0);
    w.Type(track.bVideo ? "vide" : "soun");
    w.Zeros(12);
    const char* handlerName = track.bVideo ? "VideoHandler" : "SoundHandler";
    for (const char* c = handlerName; *c; ++c) w.U8(static_cast<uint8_t>(*c));
    // The handler name ends with a zero byte; the udta name further down is ended by its box size
    // alone.
    w.U8(0);
    w.Close();
    w.Open("minf");
    if (track.bVideo) {
        w.OpenFull("vmhd", 0, 1);
        w.Zeros(8);
    } else {
        w.OpenFull("smhd", 0, 0);
        w.Zeros(4);
    }
    w.Close();
    w.Open("dinf");
    w.OpenFull("dref", 0, 0);
    w.U32(1);
    w.OpenFull("url ", 0, 1);  // the media data are in this file
    w.Close();
    w.Close();
    w.Close();
    w.Open("stbl");
    WriteSampleDescription(w, track, trackId);
    WriteSampleTables(w, track);
    w.Close();
    w.Close();  // minf
    w.Close();  // mdia
    if (!track.strName.empty()) {
        w.Open("udta");
        w.Open("name");
        for (char c : track.strName) w.U8(static_cast<uint8_t>(c));
        w.Close();
        w.Close();
    }
    w.Close();  // trak
}

}  // namespace

uint64_t Mp4TimeFromUnix(int64_t unixSeconds) {
    constexpr int64_t kEpochDifference = 2082844800;  // 1904-01-01 to 1970-01-01
    // Times before 1904 become 0 instead of wrapping to a huge unsigned value.
    return static_cast<uint64_t>(std::max<int64_t>(0, unixSeconds + kEpochDifference));
}

std::vector<uint8_t> BuildMoovBox(const Mp4Index& index) {
    // The header comes before the tracks, so the longest track is looked for in a pass of its own.
    // Without tracks the duration is 0.
    uint64_t movieDuration = 0;
    for (const Mp4IndexTrack& track : index.tracks) {
        movieDuration = std::max(
            movieDuration,
            ToMovieTicks(PresentedDuration(track), track.nTimeScale, index.nMovieTimeScale));
    }
    BoxWriter w;
    w.Open("moov");
    w.OpenFull("mvhd", 1, 0);
    w.U64(index.nCreationTime);
    w.U64(index.nModificationTime);
    w.U32(index.nMovieTimeScale);
    w.U64(movieDuration);
    w.U32(0x00010000);  // rate 1.0
    w.U16(0x0100);      // volume 1.0
    w.Zeros(10);
    w.Matrix();
    w.Zeros(24);
    // Track ids run from 1 to the number of tracks, so with two tracks the next one is 3.
    w.U32(static_cast<uint32_t>(index.tracks.size() + 1));  // next track id
    w.Close();
    if (index.nVideoProfile >= 0 || index.nAudioProfile >= 0) {
        w.OpenFull("iods", 0, 0);
        w.OpenDescriptor(0x10);  // MP4 initial object descriptor
        w.U16(0x004F);           // object descriptor 1, no URL, no inline profiles
        w.U8(0xFF);              // OD profile: none
        w.U8(0xFF);              // scene profile: none
        // When just one of the two profiles is given, the other is written as 0xFF, none.
        w.U8(index.nAudioProfile >= 0 ? uint32_t(index.nAudioProfile) : 0xFF);
        w.U8(index.nVideoProfile >= 0 ? uint32_t(index.nVideoProfile) : 0xFF);
        w.U8(0xFF);  // graphics profile: none
        w.CloseDescriptor();
        w.Close();
    }
    for (size_t i = 0; i < index.tracks.size(); ++i) {
        WriteTrack(w, index, index.tracks[i], static_cast<uint32_t>(i + 1));
    }
    w.Close();
    return w.Take();
}

}  // namespace v7::media
