// The parameter sets of 1080p streams that ffmpeg's libx264 makes in the test, as a
// recording from elsewhere brings them to the trim editor: at x264's defaults (the
// picture cropped from 1088 lines), with non-square pixels, with colour information and
// with scaling matrices (JVT's and lists of the test's own, in 4:2:0 and 4:4:4). Each set
// is read by the suite's parser and its fields are held against what ffprobe reports of
// the stream and what ffmpeg's trace_headers filter reads of the same syntax elements.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "media/video_codec/h264_parameter_sets.h"
#include "media_tools.h"

namespace {

using v7::media::H264Pps;
using v7::media::H264Sps;

// The first NAL unit of each type in an Annex B stream, without its start code.
std::map<int, std::vector<uint8_t>> FirstNalUnits(const v7test::Bytes& stream) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    }
    std::map<int, std::vector<uint8_t>> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : stream.size();
        // A four-byte start code leaves a zero behind the unit before it.
        while (end > starts[k] && stream[end - 1] == 0) --end;
        if (end <= starts[k]) continue;
        const int type = stream[starts[k]] & 0x1F;
        if (!units.count(type))
            units[type] = std::vector<uint8_t>(stream.begin() + starts[k], stream.begin() + end);
    }
    return units;
}

// The first value of every syntax element ffmpeg's trace_headers filter prints of the
// stream's first sequence and picture parameter sets ("frame_crop_bottom_offset" -> 4);
// the index of an element of a list stays in its name ("pic_scaling_list_present_flag[7]").
std::map<std::string, long> TracedFields(const std::string& path) {
    std::string out;
    std::map<std::string, long> fields;
    if (!v7test::RunTool({"sh", "-c",
                          "ffmpeg -nostdin -hide_banner -i '" + path +
                              "' -c copy -bsf:v trace_headers -frames:v 1 -f null - 2>&1"},
                         &out))
        return fields;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // "[trace_headers @ 0x...] 83          frame_crop_bottom_offset      0001001 = 8"
        const size_t bracket = line.find("] ");
        const size_t equals = line.rfind(" = ");
        if (line.find("[trace_headers") != 0 || bracket == std::string::npos ||
            equals == std::string::npos)
            continue;
        std::istringstream words(line.substr(bracket + 2, equals - bracket - 2));
        std::string position, name, bits;
        if (!(words >> position >> name >> bits)) continue;
        try {
            fields.emplace(name, std::stol(line.substr(equals + 3)));
        } catch (const std::exception&) {
        }
    }
    return fields;
}

// Table E-1 of H.264: the sample aspect ratio of each aspect_ratio_idc below 17.
std::string TableSar(int idc) {
    static const char* const kSar[17] = {"0:1",   "1:1",    "12:11", "10:11", "16:11", "40:33",
                                         "24:11", "20:11",  "32:11", "80:33", "18:11", "15:11",
                                         "64:33", "160:99", "4:3",   "3:2",   "2:1"};
    return idc >= 0 && idc < 17 ? kSar[idc] : "";
}

struct StreamCase {
    const char* name;
    std::vector<std::string> options;  // ffmpeg's, after the 1080p test source
    // What ffprobe is to report of it; empty entries are not checked.
    const char* profile;
    const char* sar;
    const char* primaries;
    const char* transfer;
    const char* matrix;
    const char* range;
};

std::string Sequence(int from, int count, int step) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(from + i * step / 4);
    return text;
}

TEST(H264StreamSets, ParsedFieldsAgreeWithFfprobeAndTheBitstreamTrace) {
    // Lists of the test's own, with rising values, so that every list is written out.
    const std::string lists = "cqm4=" + Sequence(16, 16, 4) + ":cqm8=" + Sequence(16, 64, 1);
    const StreamCase cases[] = {
        {"x264's defaults", {}, "High", "", "", "", "", ""},
        {"pixels of 4:3 (a table entry)", {"-vf", "setsar=4/3"}, "High", "4:3", "", "", "", ""},
        {"pixels of 64:45 (an extended ratio)",
         {"-vf", "setsar=64/45"},
         "High",
         "64:45",
         "",
         "",
         "",
         ""},
        {"BT.2020 with PQ in full range",
         {"-color_primaries", "bt2020", "-color_trc", "smpte2084", "-colorspace", "bt2020nc",
          "-color_range", "pc"},
         "High",
         "",
         "bt2020",
         "smpte2084",
         "bt2020nc",
         "pc"},
        {"BT.709 in studio range",
         {"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709",
          "-color_range", "tv"},
         "High",
         "",
         "bt709",
         "bt709",
         "bt709",
         "tv"},
        {"JVT's matrices", {"-x264-params", "cqm=jvt"}, "High", "", "", "", "", ""},
        {"lists of their own in 4:2:0", {"-x264-params", lists}, "High", "", "", "", "", ""},
        {"lists of their own in 4:4:4",
         {"-pix_fmt", "yuv444p", "-x264-params", lists},
         "High 4:4:4 Predictive",
         "",
         "",
         "",
         "",
         ""},
    };
    // The names ffprobe gives the code points of Table E-3 to E-5 that the cases use.
    const std::map<std::string, int> kCodes = {
        {"bt709", 1}, {"bt2020", 9}, {"smpte2084", 16}, {"bt2020nc", 9}};
    int index = 0;
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = v7test::TempPath("sets-" + std::to_string(index++) + ".h264");
        std::vector<std::string> argv = {"ffmpeg",    "-nostdin", "-loglevel",
                                         "error",     "-y",       "-f",
                                         "lavfi",     "-i",       "testsrc2=size=1920x1080:rate=25",
                                         "-frames:v", "2",        "-c:v",
                                         "libx264"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {"-f", "h264", path});
        ASSERT_TRUE(v7test::RunTool(argv));
        const auto units = FirstNalUnits(v7test::ReadBytes(path));
        ASSERT_TRUE(units.count(7) && units.count(8));
        const std::vector<uint8_t>& spsBytes = units.at(7);
        const std::vector<uint8_t>& ppsBytes = units.at(8);
        H264Sps sps;
        H264Pps pps;
        ASSERT_TRUE(v7::media::ParseH264Sps(spsBytes.data(), spsBytes.size(), &sps));
        ASSERT_TRUE(
            v7::media::ParseH264Pps(ppsBytes.data(), ppsBytes.size(), &pps, sps.nChromaFormat));

        auto probe = v7test::Probe(
            path,
            "stream=profile,level,width,height,coded_width,coded_height,sample_aspect_ratio,"
            "color_primaries,color_transfer,color_space,color_range");
        std::map<std::string, long> traced = TracedFields(path);
        ASSERT_FALSE(traced.empty());
        const auto field = [&](const std::string& name) {
            const auto found = traced.find(name);
            return found == traced.end() ? -1L : found->second;
        };

        // The picture: 120 by 68 macroblocks, cropped to 1080 lines at the bottom (in
        // units of two lines in 4:2:0, one in 4:4:4).
        EXPECT_EQ(probe["stream.profile"], c.profile);
        EXPECT_EQ(std::to_string(sps.nLevel), probe["stream.level"]);
        EXPECT_EQ(sps.nProfile, field("profile_idc"));
        EXPECT_EQ(sps.nChromaFormat, field("chroma_format_idc"));
        EXPECT_EQ(sps.nWidthMbs * 16, std::stoi(probe["stream.coded_width"]));
        EXPECT_EQ(sps.nHeightMapUnits * 16, 1088);
        const int unitY = sps.nChromaFormat == 1 ? 2 : 1;
        EXPECT_EQ(sps.nHeightMapUnits * 16 - unitY * (sps.nCropTop + sps.nCropBottom),
                  std::stoi(probe["stream.height"]));
        EXPECT_EQ(sps.nWidthMbs * 16 -
                      (sps.nCropLeft + sps.nCropRight) * (sps.nChromaFormat == 3 ? 1 : 2),
                  std::stoi(probe["stream.width"]));
        EXPECT_EQ(sps.nCropBottom, field("frame_crop_bottom_offset"));
        EXPECT_GT(sps.nCropBottom, 0);
        EXPECT_TRUE(sps.bFrameMbsOnly);

        // The pixels' shape.
        const std::string sar = sps.nAspectIdc == 255 ? std::to_string(sps.nSarWidth) + ":" +
                                                            std::to_string(sps.nSarHeight)
                                                      : TableSar(sps.nAspectIdc);
        if (*c.sar) {
            EXPECT_TRUE(sps.bAspectRatio);
            EXPECT_EQ(sar, c.sar);
            EXPECT_EQ(sar, probe["stream.sample_aspect_ratio"]);
            EXPECT_EQ(sps.nAspectIdc, field("aspect_ratio_idc"));
        }
        if (sps.nAspectIdc == 255) {
            EXPECT_EQ(sps.nSarWidth, field("sar_width"));
            EXPECT_EQ(sps.nSarHeight, field("sar_height"));
        }

        // The colours, as code points and as ffprobe names them.
        EXPECT_EQ(sps.bColourDescription, *c.primaries != 0);
        if (*c.primaries) {
            EXPECT_TRUE(sps.bVideoSignal);
            EXPECT_EQ(probe["stream.color_primaries"], c.primaries);
            EXPECT_EQ(probe["stream.color_transfer"], c.transfer);
            EXPECT_EQ(probe["stream.color_space"], c.matrix);
            EXPECT_EQ(probe["stream.color_range"], c.range);
            EXPECT_EQ(sps.nColourPrimaries, kCodes.at(c.primaries));
            EXPECT_EQ(sps.nTransfer, kCodes.at(c.transfer));
            EXPECT_EQ(sps.nMatrix, kCodes.at(c.matrix));
            EXPECT_EQ(sps.bFullRange, std::string(c.range) == "pc");
            EXPECT_EQ(sps.nColourPrimaries, field("colour_primaries"));
            EXPECT_EQ(sps.nTransfer, field("transfer_characteristics"));
            EXPECT_EQ(sps.nMatrix, field("matrix_coefficients"));
            EXPECT_EQ(sps.bFullRange ? 1 : 0, field("video_full_range_flag"));
        }

        // The scaling matrices (x264 writes them into the picture set) and what follows
        // them, which is only read right when every list was read through.
        EXPECT_EQ(sps.bScalingMatrix ? 1 : 0, field("seq_scaling_matrix_present_flag"));
        EXPECT_EQ(pps.bScalingMatrix ? 1 : 0,
                  std::max(0L, field("pic_scaling_matrix_present_flag")));
        EXPECT_EQ(pps.bScalingMatrix,
                  c.options.size() >= 2 && c.options[c.options.size() - 2] == "-x264-params");
        EXPECT_EQ(pps.bTransform8x8 ? 1 : 0, field("transform_8x8_mode_flag"));
        EXPECT_EQ(pps.nChromaQpOffset, field("chroma_qp_index_offset"));
        EXPECT_EQ(pps.nSecondChromaQpOffset, field("second_chroma_qp_index_offset"));
        EXPECT_EQ(pps.bCabac ? 1 : 0, field("entropy_coding_mode_flag"));
        EXPECT_EQ(pps.nInitQp, 26 + field("pic_init_qp_minus26"));
        // A set with lists differs from one without in the editor's comparison.
        if (pps.bScalingMatrix) {
            H264Pps flat = pps;
            flat.bScalingMatrix = false;
            EXPECT_EQ(v7::media::H264DecodingDifference(sps, pps, sps, flat), "scaling matrices");
        }
    }
}

}  // namespace
