/*
 * Produces test video with ffmpeg and prepares both sides of a codec comparison. A stream written
 * by MakeTestStream is cut by StreamPackets and fed to our decoder by DecodeAll, while
 * FfmpegDecodeTo decodes the same file into the same picture layout as the reference for
 * AveragePsnr. Functions that run a tool report its failure through false or empty results and
 * throw nothing of their own for it, so callers must check for these. Temporary files are told
 * apart by a serial number shared across the calls.
 */
#include "video_streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "media/picture/picture_format.h"
#include "media_tools.h"
#include "picture_signal.h"

namespace v7test {

namespace {

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Gives 1 on the first call and never repeats within a run, so two calls do not overwrite each
// other's temporary files. The counter is not synchronised and expects calls from one thread.
int Serial() {
    static int serial = 0;
    return ++serial;
}

// Exchanges the two chroma planes of a 4:2:0 picture, which must hold luma * 3 / 2 bytes. For 320
// x 240, luma is 76800 and a quarter 19200, so the planes at 76800 and 96000 change places.
// Reading from the untouched original keeps the second copy from picking up bytes the first has
// overwritten.
Bytes SwapQuarterPlanes(const Bytes& picture, size_t luma) {
    const size_t quarter = luma / 4;
    Bytes swapped = picture;
    std::memcpy(swapped.data() + luma, picture.data() + luma + quarter, quarter);
    std::memcpy(swapped.data() + luma + quarter, picture.data() + luma, quarter);
    return swapped;
}

}  // namespace

// The raw format has no headers, so the file is exactly frames * width * height * 3 / 2 bytes for
// even sizes: two pictures of 320 x 240 give 230400.
Bytes RawTestVideo(int width, int height, int rate, int frames) {
    const std::string path = TempPath("raw-" + std::to_string(Serial()) + ".yuv");
    if (!RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=" + SizeText(width, height) + ":rate=" + std::to_string(rate),
                  "-frames:v", std::to_string(frames), "-pix_fmt", "yuv420p", "-f", "rawvideo",
                  path}))
        return {};
    return ReadBytes(path);
}

bool MakeTestStream(const std::string& path, int width, int height, int frames,
                    const std::vector<std::string>& codecOptions, const std::string& format) {
    std::vector<std::string> argv = {"ffmpeg",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "testsrc2=size=" + SizeText(width, height) + ":rate=25",
                                     "-frames:v",
                                     std::to_string(frames)};
    // ffmpeg applies options to the next file named, so the codec options must stand after the
    // input and before the output path.
    argv.insert(argv.end(), codecOptions.begin(), codecOptions.end());
    argv.insert(argv.end(), {"-f", format, path});
    return RunTool(argv);
}

std::vector<Bytes> StreamPackets(const std::string& path) {
    if (path.size() > 6 && path.compare(path.size() - 6, 6, ".mjpeg") == 0) {
        // ffprobe's positions in a stream of JPEGs are block offsets: cut at
        // each start-of-image marker instead (entropy-coded data never holds one).
        const Bytes stream = ReadBytes(path);
        std::vector<Bytes> pictures;
        size_t start = 0;
        // Starts at 2 to pass over the first picture's own marker, which would otherwise cut off
        // an empty picture. With markers at 0 and 5000, the first picture is bytes 0 to 4999 and
        // the next starts at 5000.
        for (size_t at = 2; at + 3 <= stream.size(); ++at) {
            if (stream[at] == 0xFF && stream[at + 1] == 0xD8 && stream[at + 2] == 0xFF) {
                pictures.emplace_back(stream.begin() + long(start), stream.begin() + long(at));
                start = at;
            }
        }
        // No marker follows the last picture, so it runs to the end of the stream; an empty stream
        // gives no pictures.
        if (start < stream.size())
            pictures.emplace_back(stream.begin() + long(start), stream.end());
        return pictures;
    }
    std::string out;
    if (!RunTool(
            {"ffprobe", "-v", "error", "-show_entries", "packet=pos,size", "-of", "csv=p=0", path},
            &out))
        return {};
    const Bytes stream = ReadBytes(path);
    std::vector<Bytes> packets;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // "size,pos"
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        // ffprobe prints the size first although the request names pos first. A line "1200,48"
        // stands for bytes 48 to 1247.
        const size_t size = std::stoul(line.substr(0, comma));
        const size_t pos = std::stoul(line.substr(comma + 1));
        // A packet reaching past the end of the file is left out, as copying it would read outside
        // the buffer.
        if (pos + size > stream.size()) continue;
        packets.emplace_back(stream.begin() + long(pos), stream.begin() + long(pos + size));
    }
    return packets;
}

std::vector<Bytes> FfmpegDecodeTo(const std::string& path, const std::vector<int>& formats,
                                  int width, int height, int scaleWidth, int scaleHeight) {
    const std::string stem = TempPath("decoded-" + std::to_string(Serial()));
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error",
                                     "-y",     "-i",           path};
    if (scaleWidth > 0) {
        // From here on both variables mean the output size, which the "-s" option and the cutting
        // into pictures below depend on.
        width = scaleWidth;
        height = scaleHeight;
    }
    for (size_t i = 0; i < formats.size(); ++i) {
        // Options hold for one output only, so they are repeated for each format. The outputs go
        // to the stem with ".0", ".1" and so on, in the order of `formats`.
        if (scaleWidth > 0)
            argv.insert(argv.end(),
                        {"-vf", "scale=" + SizeText(scaleWidth, scaleHeight) + ":flags=bilinear"});
        // "-s" puts the scaler in even at the same size: JPEG's full range is
        // then converted as ours is, not passed on as it stands.
        argv.insert(argv.end(),
                    {"-sws_flags", "bilinear", "-s", SizeText(width, height), "-f", "rawvideo",
                     "-pix_fmt", FfmpegPixelFormat(formats[i]), stem + "." + std::to_string(i)});
    }
    // Sized before the run, so that even after a failure there is one entry, then empty, for each
    // requested format.
    std::vector<Bytes> results(formats.size());
    if (!RunTool(argv)) return results;
    for (size_t i = 0; i < formats.size(); ++i) {
        const int format = formats[i];
        const size_t bytes = size_t(GetPictureSize(format, width, height));
        Bytes all = ReadBytes(stem + "." + std::to_string(i));
        Bytes engine;
        for (const Bytes& picture : SplitPictures(all, bytes)) {
            // ffmpeg's planes come with U first, so YV12 needs the exchange. It works on single
            // pictures, which is why the file is split before and joined again after.
            Bytes one = format == kPictureYV12 ? SwapQuarterPlanes(picture, size_t(width) * height)
                                               : picture;
            one = ToEngineOrientation(one, format, height);
            engine.insert(engine.end(), one.begin(), one.end());
        }
        results[i] = engine;
    }
    return results;
}

std::vector<Bytes> SplitPictures(const Bytes& pictures, size_t pictureBytes) {
    std::vector<Bytes> out;
    // The test for a zero size prevents an endless loop. An incomplete picture at the end is
    // dropped: 250 bytes cut by 100 give two pictures.
    for (size_t at = 0; pictureBytes > 0 && at + pictureBytes <= pictures.size();
         at += pictureBytes)
        out.emplace_back(pictures.begin() + long(at), pictures.begin() + long(at + pictureBytes));
    return out;
}

std::vector<Bytes> DecodeAll(CVideoDecoder& decoder, const std::vector<Bytes>& packets,
                             size_t pictureBytes) {
    std::vector<Bytes> pictures;
    Bytes output(pictureBytes);
    for (const Bytes& packet : packets) {
        const int result = decoder.Decode(packet.data(), int(packet.size()), output.data());
        // The output buffer is reused for every packet, so each picture is copied out. Packets
        // without a positive result add nothing, and the list can be shorter than the packets.
        if (result > 0) pictures.push_back(output);
    }
    return pictures;
}

double AveragePsnr(const std::vector<Bytes>& reference, const std::vector<Bytes>& ours,
                   int format) {
    // Too short a reference gives 0 instead of an average over fewer pictures, so a failed
    // reference run cannot look like a good match. Surplus reference pictures are ignored.
    if (ours.empty() || reference.size() < ours.size()) return 0;
    double sum = 0;
    for (size_t i = 0; i < ours.size(); ++i) sum += PicturePsnr(reference[i], ours[i], format);
    return sum / double(ours.size());
}

std::vector<NalUnit> SplitAnnexB(const Bytes& stream) {
    std::vector<NalUnit> units;
    size_t at = 0;
    const size_t size = stream.size();
    // Returns the length of the start code at i, or 0. In 00 00 00 01 the three-byte test fails on
    // the third zero, so a scan from the left sees the longer code first.
    auto startCodeAt = [&](size_t i) -> int {
        if (i + 3 <= size && stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) return 3;
        if (i + 4 <= size && stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 0 &&
            stream[i + 3] == 1)
            return 4;
        return 0;
    };
    while (at < size && startCodeAt(at) == 0) ++at;
    while (at < size) {
        // For 00 00 00 01 67 AA 00 00 01 68 the first unit has code length 4 and bytes 67 AA, the
        // second length 3 and byte 68. Two start codes in a row give an empty unit, for which
        // Type() returns -1.
        const int code = startCodeAt(at);
        size_t begin = at + size_t(code);
        size_t end = begin;
        while (end < size && startCodeAt(end) == 0) ++end;
        units.push_back({code, Bytes(stream.begin() + long(begin), stream.begin() + long(end))});
        at = end;
    }
    return units;
}

}  // namespace v7test
