/*
 * Supplies reference pictures and measurements for the picture tests by running ffmpeg through
 * temporary files. Generated patterns are made once per source and size and kept for the life of
 * the process, while conversions run afresh on each call. Numeric picture formats are turned into
 * ffmpeg's names for both directions. Failures of the tool come back as empty buffers, so callers
 * have to check sizes or contents. Row flipping and a PSNR measure serve comparisons where row
 * order or exact bytes may differ.
 */
#include "picture_signal.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "media/picture/picture_format.h"
#include "media_tools.h"

namespace v7test {

// Formats 1 and 2 share a name, as do 3 and 4, so the name alone can't tell them apart. Row order
// isn't expressed either; ToEngineOrientation deals with that. An unknown number gives an empty
// string.
std::string FfmpegPixelFormat(int format) {
    switch (format) {
        case 1:
        case 2:
            return "yuv420p";
        case 3:
        case 4:
            return "yuyv422";
        case 5:
            return "uyvy422";
        case 6:
            return "bgr24";
        case 7:
            return "bgra";
        case 8:
            return "rgb555le";
        case 9:
            return "rgb24";
        case 10:
            return "yuv422p";
        case 11:
            return "yuv444p";
        default:
            return "";
    }
}

namespace {

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// The returned reference stays valid because map entries don't move when others are added and
// nothing is erased. The lock is held while ffmpeg runs, so threads asking for the same picture
// wait and share one result. A failed run is stored as an empty picture and returned for that key
// from then on.
const Bytes& Generated(const std::string& source, int width, int height) {
    static std::mutex lock;
    static std::map<std::string, Bytes> made;
    std::lock_guard<std::mutex> guard(lock);
    const std::string key = source + SizeText(width, height);
    auto found = made.find(key);
    if (found != made.end()) return found->second;
    const std::string path = TempPath("picture-" + key + ".rgb");
    Bytes bytes;
    if (RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 source + "=size=" + SizeText(width, height), "-frames:v", "1", "-pix_fmt", "rgb24",
                 "-f", "rawvideo", path}))
        bytes = ReadBytes(path);
    return made.emplace(key, bytes).first->second;
}

}  // namespace

const Bytes& TestPictureRgb(int width, int height) { return Generated("testsrc2", width, height); }
const Bytes& ColourBarsRgb(int width, int height) { return Generated("smptebars", width, height); }

std::vector<Bytes> FfmpegConvert(const Bytes& picture, const RawPicture& input,
                                 const std::vector<RawPicture>& outputs) {
    static int serial = 0;
    const std::string stem = TempPath("convert-" + std::to_string(++serial));
    const std::string in = stem + ".in";
    // Sized up front so that every early return still gives one entry, possibly empty, for each
    // output.
    std::vector<Bytes> results(outputs.size());
    if (!WriteBytes(in, picture)) return results;
    auto pixelFormat = [](const RawPicture& p) {
        return p.format ? FfmpegPixelFormat(p.format) : p.pixelFormat;
    };
    std::vector<std::string> argv{"ffmpeg",
                                  "-hide_banner",
                                  "-loglevel",
                                  "error",
                                  "-y",
                                  "-f",
                                  "rawvideo",
                                  "-pix_fmt",
                                  pixelFormat(input),
                                  "-s",
                                  SizeText(input.width, input.height),
                                  "-i",
                                  in};
    for (size_t i = 0; i < outputs.size(); ++i) {
        // ffmpeg applies options to the next output file only, so each output repeats its full
        // set. The words are all spelled as std::string because a braced list in a range for needs
        // a single element type.
        for (const std::string& word :
             {std::string("-sws_flags"), std::string("bilinear"), std::string("-pix_fmt"),
              pixelFormat(outputs[i]), std::string("-s"),
              SizeText(outputs[i].width, outputs[i].height), std::string("-f"),
              std::string("rawvideo"), stem + "." + std::to_string(i)})
            argv.push_back(word);
    }
    if (!RunTool(argv)) return results;
    for (size_t i = 0; i < outputs.size(); ++i)
        results[i] = ReadBytes(stem + "." + std::to_string(i));
    return results;
}

// Treats the picture as equal runs of bytes, one per row, which suits packed layouts but not
// separate planes. With 48 bytes and 4 rows the stride is 12, and row 0 is read from offset 36. A
// row count that is not positive or doesn't divide the size returns the picture unchanged.
Bytes FlipRows(const Bytes& picture, int rows) {
    if (rows <= 0 || picture.size() % size_t(rows) != 0) return picture;
    const size_t stride = picture.size() / size_t(rows);
    Bytes flipped(picture.size());
    for (int r = 0; r < rows; ++r)
        std::memcpy(flipped.data() + size_t(r) * stride,
                    picture.data() + size_t(rows - 1 - r) * stride, stride);
    return flipped;
}

Bytes ToEngineOrientation(const Bytes& topDown, int format, int height) {
    return IsBottomUp(format) ? FlipRows(topDown, height) : topDown;
}

namespace {

// Reads little-endian words and widens each 5-bit channel to a byte, red first: bytes 00 7C form
// 0x7C00 and give 248, 0, 0. The top bit is ignored, and so is an odd last byte.
Bytes Unpack555(const Bytes& words) {
    Bytes channels;
    channels.reserve(words.size() / 2 * 3);
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
        const unsigned word = unsigned(words[i]) | unsigned(words[i + 1]) << 8;
        for (int shift : {10, 5, 0}) channels.push_back(uint8_t(((word >> shift) & 31) << 3));
    }
    return channels;
}

}  // namespace

double PicturePsnr(const Bytes& reference, const Bytes& test, int format) {
    if (reference.size() != test.size() || reference.empty()) return 0;
    // Packed words are split into channels first, since green straddles both bytes and plain byte
    // differences would not measure colour error.
    if (format == kPictureRGB16) return PicturePsnr(Unpack555(reference), Unpack555(test));
    double sum = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        const double d = double(reference[i]) - double(test[i]);
        sum += d * d;
    }
    // Identical pictures would divide by zero below, so they get a fixed 99. For comparison, a
    // difference of 1 in every byte gives about 48.1.
    if (sum == 0) return 99;
    const double mse = sum / double(reference.size());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace v7test
