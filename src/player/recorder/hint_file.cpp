// CVelMP4Recorder::HintFile: RTP hint tracks for a finished recording. The tracks are
// checked first, from the last to the first; then the file is copied with a hint track
// beside each media track (H.264 in packetization mode 1, AAC as MP4A-LATM) and the
// copy renamed over it. A track that cannot be hinted leaves the file as it was.

#include <unistd.h>

#include <cstdio>

#include "media/mp4/mp4_boxes.h"
#include "media/mp4/mp4_file_reader.h"
#include "media/mp4/mp4_remux.h"
#include "platform/core/log.h"
#include "recorder/vel_mp4_recorder.h"

bool CVelMP4Recorder::HintFile(const char* pathText) {
    const std::string path = BoundedText(pathText, kMaxRecorderPathBytes);
    v7::media::Mp4FileReader reader;
    std::string error;
    if (path.empty() || !reader.Open(path, &error)) {
        V7_LOG_ERROR("recorder", "%s: can't open file: %s", path.c_str(), error.c_str());
        return false;
    }
    bool anyHintable = false;
    for (int track = reader.TrackCount() - 1; track >= 0; --track) {
        const v7::media::Mp4TrackInfo& info = *reader.Track(track);
        if (info.nSampleCount == 0) {
            std::fprintf(stderr, "%s: couldn't create hint track, no media samples\n",
                         path.c_str());
            return false;
        }
        if (info.kind == v7::media::Mp4TrackKind::kOther) {
            std::fprintf(stderr, "%s: can't hint track type %s\n", path.c_str(),
                         info.strCodec.empty() ? "unknown" : info.strCodec.c_str());
            continue;
        }
        if (info.kind == v7::media::Mp4TrackKind::kVideo && info.strCodec != "avc1") {
            std::fprintf(stderr, "%s: couldn't create hint track, video track not h264!\n",
                         path.c_str());
            return false;
        }
        if (info.kind == v7::media::Mp4TrackKind::kSound &&
            (info.strCodec != "mp4a" || info.nObjectType != 0x40)) {
            std::fprintf(stderr, "%s: couldn't create hint track, audio type error!\n",
                         path.c_str());
            return false;
        }
        anyHintable = true;
    }
    reader.Close();
    if (!anyHintable) return false;

    v7::media::Mp4WriterOptions options;
    options.nMovieTimeScale = v7::media::ReadMovieTimeScale(path);
    options.nVideoProfile = 0x7F;
    options.nAudioProfile = 0x0F;
    const std::string hinted = path + ".hint";
    if (!v7::media::RemuxMp4(path, hinted, v7::media::Mp4RemuxKind::kRtpHint, options, &error)) {
        V7_LOG_ERROR("recorder", "%s: couldn't create hint tracks: %s", path.c_str(),
                     error.c_str());
        DeleteIfExists(hinted);
        return false;
    }
    if (::rename(hinted.c_str(), path.c_str()) != 0) {
        V7_LOG_ERROR("recorder", "%s: couldn't replace the file with its hinted copy",
                     path.c_str());
        DeleteIfExists(hinted);
        return false;
    }
    return true;
}
