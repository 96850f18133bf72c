/*
 * Copies an MP4 file into a new one without recoding, either with its index in front of the media
 * data or with RTP hint tracks added. The streams, their names and the movie's tags are set up
 * first; then the header, the packets in the order read and the trailer are written. Edit lists
 * are ignored on reading, and each track's start is added to its packet times instead. Once the
 * output file has been created, a failure ends in its removal.
 */
#include "media/mp4/mp4_remux.h"

#include "media/mp4/av_format_support.h"
#include "media/mp4/mp4_boxes.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <cstdio>
#include <memory>
#include <vector>

namespace v7::media {

namespace {

// Covers the early returns too: the file is closed before the context that holds it is freed.
struct OutputFree {
    void operator()(AVFormatContext* format) const {
        if (format->pb != nullptr) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};
struct PacketFree {
    // av_packet_free clears the pointer it is given; here that is the parameter, a copy.
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Keys of the demuxer's own that describe the old file, not the movie.
void CopyMovieTags(const AVDictionary* from, AVDictionary** to) {
    // Everything is copied first, then the unwanted keys are taken out: av_dict_set with a null
    // value deletes the entry.
    av_dict_copy(to, from, 0);
    for (const char* key :
         {"major_brand", "minor_version", "compatible_brands", "creation_time", "encoder"}) {
        av_dict_set(to, key, nullptr, 0);
    }
}

}  // namespace

bool RemuxMp4(const std::string& input, const std::string& output, Mp4RemuxKind kind,
              const Mp4WriterOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // The prefix keeps a path with a colon in it, such as a:b.mp4, from being read as a protocol
    // name.
    const std::string inputUrl = "file:" + input;
    const std::string outputUrl = "file:" + output;

    AVFormatContext* opened = nullptr;
    AVDictionary* inputOptions = nullptr;
    av_dict_set(&inputOptions, "protocol_whitelist", "file", 0);
    av_dict_set(&inputOptions, "ignore_editlist", "1", 0);
    const int openResult =
        avformat_open_input(&opened, inputUrl.c_str(), av_find_input_format("mp4"), &inputOptions);
    // Options that the demuxer did not take are left in the dictionary, so it is freed whether the
    // opening worked or not.
    av_dict_free(&inputOptions);
    if (openResult < 0)
        return fail(input + ": not a readable MP4 file (" + AvErrorText(openResult) + ")");
    AvInputPtr in(opened);

    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, av_guess_format("mp4", nullptr, nullptr), nullptr,
                                       nullptr) < 0)
        return fail("out of memory");
    std::unique_ptr<AVFormatContext, OutputFree> out(made);
    // Both strings are freed with the context, so they must come from FFmpeg's allocator. The
    // fast-start pass opens the output again by this url.
    out->url = av_strdup(outputUrl.c_str());
    out->protocol_whitelist = av_strdup("file");

    // The tracks' names are not among what the demuxer reads: they come from the box.
    Mp4MovieFacts facts;
    ReadMovieFacts(input, &facts);

    // From input stream to output stream, -1 for one left out: video, data, sound maps to 0, -1,
    // 1.
    std::vector<int> streamMap(in->nb_streams, -1);
    int videoScale = 0;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* from = in->streams[i];
        const AVMediaType type = from->codecpar->codec_type;
        // Old hint tracks (data streams) are left out: a hinting pass makes its own.
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO &&
            type != AVMEDIA_TYPE_SUBTITLE)
            continue;
        AVStream* to = avformat_new_stream(out.get(), nullptr);
        if (to == nullptr || avcodec_parameters_copy(to->codecpar, from->codecpar) < 0)
            return fail("out of memory");
        // Lets the muxer choose the tag that fits MP4.
        to->codecpar->codec_tag = 0;
        to->time_base = from->time_base;
        av_dict_copy(&to->metadata, from->metadata, 0);
        // Replaces a title that came with the metadata; a track with no name in the box keeps what
        // it has.
        if (i < facts.trackNames.size() && !facts.trackNames[i].empty())
            av_dict_set(&to->metadata, "title", facts.trackNames[i].c_str(), 0);
        if (to->codecpar->codec_id == AV_CODEC_ID_AAC && to->codecpar->frame_size == 0)
            to->codecpar->frame_size = 1024;
        // Left to itself, the muxer doubles a time scale until it reaches 10000, so 25 would
        // become 12800. With several video tracks the last one's scale is used for all.
        if (type == AVMEDIA_TYPE_VIDEO && from->time_base.num == 1)
            videoScale = from->time_base.den;
        streamMap[i] = to->index;
    }
    CopyMovieTags(in->metadata, &out->metadata);

    AVDictionary* ioOptions = nullptr;
    av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
    const int created =
        avio_open2(&out->pb, outputUrl.c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
    av_dict_free(&ioOptions);
    // The last direct return on failure. From here on the file exists, so failures are kept in ok
    // and why and reach the removal at the end.
    if (created < 0) return fail(output + ": " + AvErrorText(created));

    bool ok = false;
    std::string why;
    {
        AVDictionary* muxerOptions = nullptr;
        av_dict_set(&muxerOptions, "movflags",
                    kind == Mp4RemuxKind::kFastStart ? "+faststart" : "+rtphint", 0);
        if (kind == Mp4RemuxKind::kRtpHint) av_dict_set(&muxerOptions, "rtpflags", "latm", 0);
        if (options.nMovieTimeScale > 0)
            av_dict_set_int(&muxerOptions, "movie_timescale", options.nMovieTimeScale, 0);
        if (videoScale > 0) av_dict_set_int(&muxerOptions, "video_track_timescale", videoScale, 0);
        if (options.nVideoProfile >= 0 || options.nAudioProfile >= 0) {
            // The muxer leaves the iods box out by default.
            av_dict_set(&muxerOptions, "skip_iods", "0", 0);
            av_dict_set_int(&muxerOptions, "iods_video_profile", options.nVideoProfile, 0);
            av_dict_set_int(&muxerOptions, "iods_audio_profile", options.nAudioProfile, 0);
        }
        const int header = avformat_write_header(out.get(), &muxerOptions);
        av_dict_free(&muxerOptions);
        if (header < 0) why = "the copy's header cannot be written (" + AvErrorText(header) + ")";
        ok = header >= 0;
    }
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (ok && !packet) {
        ok = false;
        why = "out of memory";
    }
    while (ok) {
        const int read = av_read_frame(in.get(), packet.get());
        if (read == AVERROR_EOF) break;
        if (read < 0) {
            ok = false;
            why = input + ": " + AvErrorText(read);
            break;
        }
        // A stream index beyond the map counts as left out.
        const int target = packet->stream_index < static_cast<int>(streamMap.size())
                               ? streamMap[size_t(packet->stream_index)]
                               : -1;
        if (target >= 0) {
            // The demuxer ignored the edit lists: the track's start goes into the times,
            // from which the muxer writes the list again.
            const size_t from = size_t(packet->stream_index);
            if (from < facts.trackStarts.size() && facts.trackStarts[from] != 0) {
                // A missing time is a special value, and adding to it would make it look like a
                // real one. The start is in the input's ticks, so it is added before the
                // rescaling: with a start of -1024, a time of 0 becomes -1024.
                if (packet->pts != AV_NOPTS_VALUE) packet->pts += facts.trackStarts[from];
                if (packet->dts != AV_NOPTS_VALUE) packet->dts += facts.trackStarts[from];
            }
            // Writing the header may have changed the output's time base, so the ticks are
            // converted. This needs the input's stream index, which the next step overwrites.
            av_packet_rescale_ts(packet.get(), in->streams[packet->stream_index]->time_base,
                                 out->streams[target]->time_base);
            packet->stream_index = target;
            // The position in the old file means nothing in the new one.
            packet->pos = -1;
            // Leaves the packet's data with the caller, hence the unref at the end of each round.
            const int written = av_write_frame(out.get(), packet.get());
            if (written < 0) {
                ok = false;
                why = output + ": " + AvErrorText(written);
            }
        }
        av_packet_unref(packet.get());
    }
    if (ok) {
        const int finished = av_write_trailer(out.get());
        // Also catches a write error that the trailer's own result does not show.
        if (finished < 0 || out->pb->error < 0) {
            ok = false;
            why = output + ": the index cannot be written";
        }
    }
    if (out->pb != nullptr) {
        // Buffered bytes go out before the error is read, so a late write failure still counts.
        // The close then clears pb, and OutputFree does not close it again.
        avio_flush(out->pb);
        if (out->pb->error < 0 && ok) {
            ok = false;
            why = output + ": the file cannot be written";
        }
        avio_closep(&out->pb);
    }
    if (!ok) {
        std::remove(output.c_str());
        return fail(why);
    }
    return true;
}

}  // namespace v7::media
