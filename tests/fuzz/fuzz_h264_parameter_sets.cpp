// H.264 parameter sets from outside (a recording's avcC record): the input up to its
// first NUL byte is read as a sequence parameter set, the rest as a picture parameter
// set. Whatever parses holds values inside their ranges, and a pair of sets never
// differs from itself in what decoding reads. The whole input is also read as a sample
// whose units may hold x264's options text (the first byte choosing the length fields'
// size): what is found is inside x264's ranges.

#include <string>

#include "fuzz_support.h"
#include "media/video_codec/h264_parameter_sets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [first, second] = v7fuzz::SplitAtNul(v7fuzz::Text(data, size));
    v7::media::H264Sps sps;
    v7::media::H264Pps pps;
    const bool spsParsed =
        v7::media::ParseH264Sps(reinterpret_cast<const uint8_t*>(first.data()), first.size(), &sps);
    const bool ppsParsed = v7::media::ParseH264Pps(reinterpret_cast<const uint8_t*>(second.data()),
                                                   second.size(), &pps);
    if (spsParsed) {
        V7_FUZZ_CHECK(sps.nId >= 0 && sps.nId <= 31);
        V7_FUZZ_CHECK(sps.nLog2MaxFrameNum >= 4 && sps.nLog2MaxFrameNum <= 16);
        V7_FUZZ_CHECK(sps.nLog2MaxPocLsb >= 4 && sps.nLog2MaxPocLsb <= 16);
        V7_FUZZ_CHECK(sps.nMaxRefFrames >= 0 && sps.nMaxRefFrames <= 16);
        V7_FUZZ_CHECK(sps.nWidthMbs >= 1 && sps.nWidthMbs <= 1024 && sps.nHeightMapUnits >= 1 &&
                      sps.nHeightMapUnits <= 1024);
        V7_FUZZ_CHECK(sps.nBitDepthLuma >= 8 && sps.nBitDepthLuma <= 14);
    }
    if (ppsParsed) {
        V7_FUZZ_CHECK(pps.nRefIdxL0 >= 1 && pps.nRefIdxL0 <= 32 && pps.nRefIdxL1 >= 1 &&
                      pps.nRefIdxL1 <= 32);
        V7_FUZZ_CHECK(pps.nInitQp >= -36 && pps.nInitQp <= 51);
        V7_FUZZ_CHECK(pps.nChromaQpOffset >= -12 && pps.nChromaQpOffset <= 12);
    }
    v7::media::X264StreamOptions options;
    if (size > 0 && v7::media::FindX264Options(data + 1, size - 1, data[0] % 4 + 1, &options))
        V7_FUZZ_CHECK(options.nBFrames >= 1 && options.nBFrames <= 16 && options.nPyramid >= 0 &&
                      options.nPyramid <= 2);
    if (spsParsed && ppsParsed && sps.nPocType != 1 && !sps.bScalingMatrix && !pps.bScalingMatrix)
        V7_FUZZ_CHECK(v7::media::H264DecodingDifference(sps, pps, sps, pps).empty());
    return 0;
}
