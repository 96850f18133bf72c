// One coding work of the video codecs as a program of its own, so that the benchmark
// times it from its start to its exit as it times ffmpeg, reading and writing files
// as ffmpeg does:
//   video_codec_run encode x264|xvid WIDTHxHEIGHT RAW OUT
//       the raw I420 frames of RAW, read one at a time, through CX264Encoder or
//       CXVIDEncoder at 1000 kbit/s, 25 frames/s, a key frame every 10 s (the
//       session's settings), the coded stream written to OUT;
//   video_codec_run decode WIDTHxHEIGHT STREAM
//       the H.264 stream STREAM through CH264Decoder into I420, one access unit a
//       call as the session hands them, the pictures thrown away (as `-f null` does).
// Prints the pictures coded or decoded; exits 0 when every frame went through.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_tools.h"
#include "media/picture/picture_format.h"
#include "media/video_codec/video_decoder.h"
#include "media/video_codec/video_encoder.h"

namespace {

constexpr int kMaxSide = 4096;

bool ParseSize(const char* text, int& width, int& height) {
    return std::sscanf(text, "%dx%d", &width, &height) == 2 && width >= 16 && height >= 16 &&
           width <= kMaxSide && height <= kMaxSide && width % 2 == 0 && height % 2 == 0;
}

// The access units of an Annex B stream: a unit starts at parameter sets, SEI
// or a delimiter after a slice, or at a slice whose first macroblock is 0.
std::vector<std::pair<size_t, size_t>> AccessUnits(const std::vector<uint8_t>& stream) {
    std::vector<size_t> starts;
    bool slice = false;
    size_t unitStart = 0;
    for (size_t at = 0; at + 4 < stream.size(); ++at) {
        if (stream[at] != 0 || stream[at + 1] != 0 || stream[at + 2] != 1) continue;
        const size_t begin = at > 0 && stream[at - 1] == 0 ? at - 1 : at;
        const int type = stream[at + 3] & 0x1F;
        const bool vcl = type == 1 || type == 5;
        if (slice && ((type >= 6 && type <= 9) || (vcl && (stream[at + 4] & 0x80)))) {
            starts.push_back(unitStart);
            unitStart = begin;
            slice = false;
        }
        if (vcl) slice = true;
        at += 2;
    }
    starts.push_back(unitStart);
    std::vector<std::pair<size_t, size_t>> units;
    for (size_t i = 0; i < starts.size(); ++i)
        units.emplace_back(starts[i],
                           (i + 1 < starts.size() ? starts[i + 1] : stream.size()) - starts[i]);
    return units;
}

struct EncoderFree {
    void operator()(CVideoEncoder* encoder) const { DestroyVideoEncoder(encoder); }
};
struct DecoderFree {
    void operator()(CVideoDecoder* decoder) const { DestroyVideoDecoder(decoder); }
};
struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};

int Encode(int codec, int width, int height, const char* rawPath, const char* outPath) {
    const std::unique_ptr<FILE, FileClose> raw(std::fopen(rawPath, "rb"));
    const std::unique_ptr<FILE, FileClose> out(std::fopen(outPath, "wb"));
    if (!raw || !out) {
        std::fprintf(stderr, "video_codec_run: cannot open %s or %s\n", rawPath, outPath);
        return 1;
    }
    const std::unique_ptr<CVideoEncoder, EncoderFree> encoder(CreateVideoEncoder(codec));
    if (!encoder || !encoder->Open(width, height, 1000, kPictureI420, 25, 10, 2, true, 0, 0)) {
        std::fprintf(stderr, "video_codec_run: the encoder %d did not open\n", codec);
        return 1;
    }
    const size_t pictureSize = size_t(width) * height * 3 / 2;
    std::vector<uint8_t> picture(pictureSize);
    std::vector<uint8_t> coded(pictureSize * 2);
    int frames = 0;
    bool failed = false;
    auto write = [&](int bytes) {
        if (bytes < 0) failed = true;
        if (bytes > 0 && std::fwrite(coded.data(), 1, size_t(bytes), out.get()) != size_t(bytes))
            failed = true;
    };
    while (std::fread(picture.data(), 1, pictureSize, raw.get()) == pictureSize) {
        int type = 0;
        write(encoder->Encode(picture.data(), int(pictureSize), coded.data(), int(coded.size()),
                              type));
        ++frames;
    }
    for (int type = 0;;) {
        const int bytes = encoder->Drain(coded.data(), int(coded.size()), type);
        if (bytes <= 0) break;
        write(bytes);
    }
    std::printf("%d pictures coded\n", frames);
    return failed || frames == 0 ? 1 : 0;
}

int Decode(int width, int height, const char* streamPath) {
    const std::vector<uint8_t> stream = v7bench::ReadFile(streamPath);
    if (stream.empty()) {
        std::fprintf(stderr, "video_codec_run: %s is empty or missing\n", streamPath);
        return 1;
    }
    const std::unique_ptr<CVideoDecoder, DecoderFree> decoder(CreateVideoDecoder(2));
    if (!decoder || !decoder->Open(width, height, kPictureI420)) {
        std::fprintf(stderr, "video_codec_run: the decoder did not open\n");
        return 1;
    }
    std::vector<uint8_t> picture(size_t(width) * height * 3 / 2);
    int pictures = 0;
    for (const auto& [at, length] : AccessUnits(stream)) {
        if (decoder->Decode(stream.data() + at, int(length), picture.data()) > 0) ++pictures;
    }
    std::printf("%d pictures decoded\n", pictures);
    return pictures > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    if (argc == 6 && std::strcmp(argv[1], "encode") == 0 && ParseSize(argv[3], width, height)) {
        const int codec = std::strcmp(argv[2], "x264") == 0   ? 2
                          : std::strcmp(argv[2], "xvid") == 0 ? 3
                                                              : 0;
        if (codec != 0) return Encode(codec, width, height, argv[4], argv[5]);
    }
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0 && ParseSize(argv[2], width, height))
        return Decode(width, height, argv[3]);
    std::fprintf(stderr,
                 "usage: video_codec_run encode x264|xvid WIDTHxHEIGHT RAW OUT\n"
                 "       video_codec_run decode WIDTHxHEIGHT STREAM\n");
    return 2;
}
