// The recorder's repair of a recording folder, over folders made from an
// ffmpeg-made movie the way a recorder cut off mid-write leaves them: the
// media file without its index (and with data past the last index), the two
// index copies and ".rev". What ffprobe reads of the repaired movie, and the
// folders that must be refused with nothing written and nothing removed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "conference_engine/recording_repair.h"
#include "conference_engine/simulated_engine.h"
#include "media/mp4/mp4_boxes.h"
#include "media_tools.h"

namespace {

using v7test::Bytes;

struct Movie {
    Bytes media;  // what the recorder had written: the media data without the index
    Bytes moov;
    std::string packets;  // ffprobe's packet count per stream of the whole movie
    std::string duration;
};

std::string ProbeText(const std::string& path, const std::vector<std::string>& what) {
    std::vector<std::string> argv = {"ffprobe", "-v", "error"};
    argv.insert(argv.end(), what.begin(), what.end());
    argv.push_back(path);
    std::string out;
    return v7test::RunTool(argv, &out) ? out : "ffprobe failed";
}

std::string Packets(const std::string& path) {
    return ProbeText(path, {"-count_packets", "-show_entries", "stream=codec_type,nb_read_packets",
                            "-of", "csv=p=0"});
}

std::string Duration(const std::string& path) {
    return ProbeText(path, {"-show_entries", "format=duration", "-of", "csv=p=0"});
}

// Four seconds of testsrc2 in H.264 and a tone in AAC, its index at the end,
// taken apart into what a recorder cut off after writing it all would leave.
const Movie& FourSeconds() {
    static const Movie movie = [] {
        Movie m;
        const std::string path = v7test::TempPath("repair_source.mp4");
        if (!v7test::RunTool(
                {"ffmpeg",  "-v",        "error",    "-y",
                 "-f",      "lavfi",     "-i",       "testsrc2=size=320x240:rate=15",
                 "-f",      "lavfi",     "-i",       "sine=frequency=440:sample_rate=16000",
                 "-t",      "4",         "-c:v",     "libx264",
                 "-preset", "ultrafast", "-bf",      "0",
                 "-g",      "15",        "-pix_fmt", "yuv420p",
                 "-c:a",    "aac",       "-ar",      "16000",
                 "-ac",     "1",         path}))
            return m;
        const Bytes bytes = v7test::ReadBytes(path);
        const auto boxes = v7::media::WalkMp4Boxes(bytes.data(), bytes.size());
        const v7::media::Mp4Box* moov = v7::media::FindMp4Box(boxes, "moov");
        const v7::media::Mp4Box* mdat = v7::media::FindMp4Box(boxes, "mdat");
        if (moov == nullptr || mdat == nullptr || moov->nOffset < mdat->nOffset) return m;
        m.media.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(moov->nOffset));
        // A live recording's media data run to the end of the file: size 0.
        for (int i = 0; i < 4; ++i) m.media[mdat->nOffset + static_cast<size_t>(i)] = 0;
        // Samples written after the last index copy.
        m.media.insert(m.media.end(), 5000, 0x5A);
        m.moov.assign(bytes.begin() + static_cast<std::ptrdiff_t>(moov->nOffset),
                      bytes.begin() + static_cast<std::ptrdiff_t>(moov->nOffset + moov->nSize));
        m.packets = Packets(path);
        m.duration = Duration(path);
        return m;
    }();
    return movie;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    std::string out;
    if (v7test::RunTool({"ls", "-A", folder}, &out)) {
        size_t start = 0;
        for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
            names.insert(out.substr(start, end - start));
    }
    return names;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

class RecordingRepairTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_FALSE(FourSeconds().moov.empty());
        m_base = v7test::TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(v7test::RunTool({"rm", "-rf", m_base}));
        m_folder = m_base + "/rec-1";
        m_outputFolder = m_base + "/out";
        ASSERT_TRUE(v7test::RunTool({"mkdir", "-p", m_folder, m_outputFolder}));
        m_output = m_outputFolder + "/rec-1.zyph";
    }

    // The folder as the recorder left it: ".rev" naming the second copy, the
    // first an older, shorter one; the client's trace beside them.
    void LeaveRecording() {
        const Movie& movie = FourSeconds();
        ASSERT_TRUE(v7test::WriteBytes(m_folder + "/rec.mp4", movie.media));
        ASSERT_TRUE(v7test::WriteBytes(m_folder + "/rec.tmp1",
                                       Bytes(movie.moov.begin(), movie.moov.begin() + 100)));
        ASSERT_TRUE(v7test::WriteBytes(m_folder + "/rec.tmp2", movie.moov));
        Write("rec.rev", m_folder + "/rec.tmp2");
        Write("tmp.ini", "[RecordTraceInfo]\n");
    }

    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(v7test::WriteBytes(m_folder + "/" + name, Bytes(text.begin(), text.end())));
    }

    std::string m_base, m_folder, m_outputFolder, m_output;
};

TEST_F(RecordingRepairTest, TheLastIndexJoinedToTheDataIsTheWholeMovie) {
    LeaveRecording();
    const conference_engine::RepairOutcome outcome =
        conference_engine::RepairRecordingFolder(m_folder, m_output);
    ASSERT_TRUE(outcome.repaired) << outcome.why;
    EXPECT_EQ(Packets(m_output), FourSeconds().packets);
    EXPECT_EQ(Duration(m_output), FourSeconds().duration);
    std::string errors;
    EXPECT_TRUE(v7test::RunTool(
        {"sh", "-c", "ffmpeg -nostdin -v error -i '" + m_output + "' -f null - 2>&1"}, &errors));
    EXPECT_EQ(errors, "");
    // The folder is used up; beside the output only the output.
    EXPECT_FALSE(Exists(m_folder));
    EXPECT_EQ(Names(m_outputFolder), std::set<std::string>{"rec-1.zyph"});
}

struct RefusedCase {
    const char* name;
    const char* why;                                   // part of the reason given
    std::function<void(RecordingRepairTest&)> damage;  // after LeaveRecording
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedRepair : public RecordingRepairTest,
                      public ::testing::WithParamInterface<RefusedCase> {};

// Each leaves the folder as it was and nothing at or beside the output.
TEST_P(RefusedRepair, WritesNothingAndRemovesNothing) {
    LeaveRecording();
    GetParam().damage(*this);
    const std::set<std::string> before = Names(m_folder);
    const std::set<std::string> outputsBefore = Names(m_outputFolder);
    const conference_engine::RepairOutcome outcome =
        conference_engine::RepairRecordingFolder(m_folder, m_output);
    EXPECT_FALSE(outcome.repaired);
    EXPECT_NE(outcome.why.find(GetParam().why), std::string::npos) << outcome.why;
    EXPECT_EQ(Names(m_folder), before);
    EXPECT_EQ(Names(m_outputFolder), outputsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedRepair,
    ::testing::Values(
        RefusedCase{"no .rev", "no .rev in the folder",
                    [](RecordingRepairTest& t) { ::unlink((t.m_folder + "/rec.rev").c_str()); }},
        RefusedCase{".rev naming a file outside the folder", "names no index copy",
                    [](RecordingRepairTest& t) {
                        const std::string outside = t.m_folder + "/../outside.tmp2";
                        ASSERT_TRUE(v7test::WriteBytes(outside, FourSeconds().moov));
                        t.Write("rec.rev", outside);
                    }},
        RefusedCase{".rev naming another file of the folder", "names no index copy",
                    [](RecordingRepairTest& t) { t.Write("rec.rev", "tmp.ini"); }},
        RefusedCase{"an index copy that is a link", "rec.tmp2 holds no index",
                    [](RecordingRepairTest& t) {
                        const std::string outside = t.m_folder + "/../linked.tmp2";
                        ASSERT_TRUE(v7test::WriteBytes(outside, FourSeconds().moov));
                        ::unlink((t.m_folder + "/rec.tmp2").c_str());
                        ASSERT_EQ(::symlink(outside.c_str(), (t.m_folder + "/rec.tmp2").c_str()),
                                  0);
                    }},
        RefusedCase{"the named copy cut short", "rec.tmp1 holds no whole index",
                    [](RecordingRepairTest& t) { t.Write("rec.rev", t.m_folder + "/rec.tmp1"); }},
        RefusedCase{"an index copy that is no index", "rec.tmp2 holds no index",
                    [](RecordingRepairTest& t) { t.Write("rec.tmp2", std::string(64, 'x')); }},
        RefusedCase{"media data shorter than the index says", "data outside the media file",
                    [](RecordingRepairTest& t) {
                        const Bytes& media = FourSeconds().media;
                        ASSERT_TRUE(v7test::WriteBytes(
                            t.m_folder + "/rec.mp4", Bytes(media.begin(), media.begin() + 20000)));
                    }},
        RefusedCase{"no media file", "no media file rec.mp4",
                    [](RecordingRepairTest& t) { ::unlink((t.m_folder + "/rec.mp4").c_str()); }},
        RefusedCase{"a media file without media data", "has no media data",
                    [](RecordingRepairTest& t) {
                        t.Write("rec.mp4", std::string("\0\0\0\x10"
                                                       "ftypisom\0\0\0\0",
                                                       16));
                    }},
        RefusedCase{"a file at the output already", "at the output path already",
                    [](RecordingRepairTest& t) {
                        ASSERT_TRUE(v7test::WriteBytes(t.m_output, Bytes{'k', 'e', 'e', 'p'}));
                    }}));

// The stand-in's recorder slot repairs through the same road; a repair the test
// makes fail looks at nothing.
TEST_F(RecordingRepairTest, TheStandInRepairsWhatTheFolderHolds) {
    LeaveRecording();
    conference_engine::SimulatedEngine engine;
    const std::u16string folder(m_folder.begin(), m_folder.end());
    const std::u16string output(m_output.begin(), m_output.end());
    RecorderRepairParams params{};
    params.mp4Folder = folder.c_str();
    params.outputPath = output.c_str();
    engine.SetRepairSucceeds(false);
    EXPECT_FALSE(engine.RepairRecording(&params));
    EXPECT_TRUE(Exists(m_folder + "/rec.mp4"));
    engine.SetRepairSucceeds(true);
    EXPECT_TRUE(engine.RepairRecording(&params));
    EXPECT_EQ(Packets(m_output), FourSeconds().packets);
    EXPECT_FALSE(engine.RepairRecording(&params)) << "the folder is used up";
    const auto calls = engine.Journal().Calls("RepairRecording");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].texts.at(1), output);
}

}  // namespace
