// The trim job with the real MP4 editor over the sample script's one-medium chapter of 60 s
// (640x480 H.264 at 25 frames a second, a key frame every 2 s, mono AAC at 44.1 kHz),
// measured beside ffmpeg's own cuts of the same spans: the frame counts, the durations,
// the sound's start against the picture's, the decoded frames (framemd5), a clean decode,
// and, for a span starting between key frames, the re-encoded second's PSNR. Also a cut of
// a recording with B-frames, whose every kept picture is the source's of its place, a
// 20-minute recording, whose trim reports its progress several times before it ends, and
// the failures a person is told of: a cut the editor refuses, and a medium whose copy goes
// onto a full device.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/player_prompts.h"
#include "child_launcher.h"
#include "media_tools.h"
#include "test_paths.h"
#include "trim/time_edit_ctrl.h"
#include "trim/trim_edit_list.h"
#include "trim/video_trim_dialog.h"
#include "trim/video_trim_progress_dlg.h"
#include "trim_job_support.h"
#include "util/player_log.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

namespace fs = std::filesystem;
using player_trim_test::Quoted;
using player_trim_test::Shell;
using player_trim_test::TrimRecording;

const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_trim_output_tests", true}));

constexpr int kJobMs = 300000;
constexpr double kFrame = 0.040;      // one picture at 25 frames a second
constexpr double kAacFrame = 0.0232;  // 1024 samples at 44.1 kHz

class AnsweringPrompts : public PlayerPrompts {
public:
    int MessageBox(wxWindow*, const wxString& text, const wxString& caption, long) override {
        shown.push_back(std::string((caption + ": " + text).utf8_str()));
        return wxID_OK;
    }
    void AboutBox(const wxAboutDialogInfo&) override {}
    std::vector<std::string> shown;
};

int VideoFrames(const std::string& path) {
    const std::string out = Shell(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames -of csv=p=0 " +
        Quoted(path));
    return std::atoi(out.c_str());
}

double StreamValue(const std::string& path, const std::string& stream, const std::string& key) {
    const std::string out = Shell("ffprobe -v error -select_streams " + stream +
                                  " -show_entries stream=" + key + " -of csv=p=0 " + Quoted(path));
    return std::atof(out.c_str());
}

// The md5 of every decoded picture, in order.
std::vector<std::string> FrameHashes(const std::string& path) {
    std::istringstream lines(
        Shell("ffmpeg -nostdin -v error -i " + Quoted(path) + " -map 0:v:0 -f framemd5 -"));
    std::vector<std::string> hashes;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        hashes.push_back(line.substr(line.find_last_of(' ') + 1));
    }
    return hashes;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DecodeComplaints(const std::string& path) {
    return Shell("ffmpeg -nostdin -v error -i " + Quoted(path) + " -f null -");
}

// Every decoded picture, in the order shown, at 80x60 in grey.
std::vector<std::string> SmallPictures(const std::string& path) {
    constexpr size_t kBytes = 80 * 60;
    const std::string out =
        Shell("ffmpeg -nostdin -v error -i " + Quoted(path) +
              " -map 0:v:0 -vf scale=80:60 -vsync passthrough -f rawvideo -pix_fmt gray -");
    std::vector<std::string> pictures;
    for (size_t at = 0; at + kBytes <= out.size(); at += kBytes)
        pictures.push_back(out.substr(at, kBytes));
    return pictures;
}

double Psnr(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(uint8_t(a[i])) - double(uint8_t(b[i]));
        sum += d * d;
    }
    return sum <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

std::string FfmpegCut(const std::string& source, double from, double to, const std::string& name) {
    const std::string out = v7test::TempPath(name);
    std::string command = "ffmpeg -nostdin -v error -y -ss " + std::to_string(from);
    if (to > 0) command += " -to " + std::to_string(to);
    Shell(command + " -i " + Quoted(source) + " -c copy " + Quoted(out));
    return out;
}

// 60 s of testsrc2 at 640x480 and 25 frames a second with a key frame every 2 s, coded by
// x264 as the recorder codes its recordings (no B-frames, no CABAC, no 8x8 transform: the
// editor re-encodes around a cut only with parameter sets equal to the file's), and an
// 880 Hz tone in mono AAC at 44.1 kHz, the video counting in the sound's units.
const std::string& RecorderClip() {
    static const std::string path = [] {
        const std::string clip = v7test::TempPath("recorder_60s.mp4");
        int status = 0;
        const std::string out = Shell(
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x480:rate=25,setsar=0 -f lavfi -i "
            "sine=frequency=880:sample_rate=44100 -t 60 -c:v libx264 -preset faster -tune zerolatency -bf 0 -g 50 "
            "-keyint_min 50 -sc_threshold 0 -b:v 512k -x264-params cabac=0:8x8dct=0 -pix_fmt yuv420p -c:a aac "
            "-ar 44100 -ac 1 -video_track_timescale 44100 " +
                Quoted(clip),
            &status);
        if (status != 0) std::fprintf(stderr, "ffmpeg failed: %s\n", out.c_str());
        return status == 0 ? clip : std::string();
    }();
    return path;
}

class TrimOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        VideoTrimDialog::SetPrompts(&m_prompts);
        VideoTrimDialog::SetJobPauseMs(0);
    }
    void TearDown() override {
        if (m_dialog) m_dialog->Destroy();
        v7test::RunEvents(100);
        m_recording.reset();
        VideoTrimDialog::SetPrompts(nullptr);
        VideoTrimDialog::SetJobPauseMs(1000);
    }
    // The one-medium chapter, its medium kept aside as the source to compare with, and
    // optionally replaced by another clip first; the dialog opens the medium at `shownAt`
    // when given (a link to it elsewhere), so that the trimmed copy is written there.
    void Open(std::string replacement = "", const std::string& shownAt = "") {
        if (replacement.empty()) replacement = RecorderClip();
        ASSERT_FALSE(replacement.empty());
        m_recording = std::make_unique<TrimRecording>(1);
        ASSERT_TRUE(m_recording->Ok());
        m_medium = m_recording->Media()[0].ToStdString();
        fs::copy_file(replacement, m_medium, fs::copy_options::overwrite_existing);
        m_source = v7test::TempPath("source_" + std::to_string(++m_count) + ".mp4");
        fs::copy_file(m_medium, m_source, fs::copy_options::overwrite_existing);
        std::vector<wxString> media = m_recording->Media();
        if (!shownAt.empty()) {
            fs::create_symlink(m_medium, shownAt);
            media = {wxString::FromUTF8(shownAt)};
        }
        m_dialog = new VideoTrimDialog(nullptr, media);
        m_dialog->Show();
        ASSERT_TRUE(v7test::RunUntil([&] { return m_dialog->IsShownOnScreen(); }));
        ASSERT_TRUE(
            v7test::RunUntil([&] { return m_dialog->GetSectionList()->GetSelection() == 0; }));
        v7test::RunEvents(100);
    }
    static wxString Clock(int seconds) {
        return wxString::Format("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
    // Cuts [start, end] away with Apply, waits for the job to end and expects it to have
    // ended well.
    void Trim(int start, int end) {
        RunTrim(start, end);
        EXPECT_TRUE(m_prompts.shown.empty()) << m_prompts.shown.front();
        EXPECT_FALSE(fs::exists(m_medium + ".tmpbak"));
    }
    // Cuts [start, end] away with Apply and waits for the job to end.
    void RunTrim(int start, int end) {
        TrimEditCtrlItem* item = m_dialog->GetSectionList()->GetItem(0);
        item->GetEndCtrl()->SetValue(Clock(end));
        v7test::RunEvents(50);
        item->GetStartCtrl()->SetValue(Clock(start));
        v7test::RunEvents(50);
        ASSERT_TRUE(v7test::RunUntil([&] { return m_dialog->IsModified(); }));
        m_dialog->Bind(wxEventTypeTag<wxCommandEvent>(11012), [this](wxCommandEvent& event) {
            ++m_reports;
            m_percents.push_back(event.GetInt());
            if (m_reports == 1) m_firstReport = std::chrono::steady_clock::now();
            event.Skip();
        });
        v7test::Click(m_dialog, ID_TRIM_APPLY);
        ASSERT_NE(m_dialog->GetStatusReceiver(), nullptr) << m_dialog->GetTrimFailure();
        ASSERT_TRUE(v7test::RunUntil(
            [&] { return !m_dialog->GetStatusReceiver() && !m_dialog->GetEditor(); }, kJobMs));
        m_jobEnd = std::chrono::steady_clock::now();
    }
    // The job ended with one box of `text` (its caption "Error"), which the player's log
    // holds too, and left the medium as it was with no copy beside it.
    void ExpectFailure(const std::string& text, const std::string& copy) {
        ASSERT_EQ(m_prompts.shown.size(), 1u);
        EXPECT_EQ(m_prompts.shown[0], "Error: " + text);
        EXPECT_NE(FileText(player::LogFilePath()).find("video trim failed: " + text + "\n"),
                  std::string::npos)
            << FileText(player::LogFilePath());
        EXPECT_EQ(player_trim_test::Md5(m_medium), player_trim_test::Md5(m_source));
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_TRUE(m_dialog->IsShown());
        EXPECT_TRUE(m_dialog->IsModified());
    }
    void ExpectCleanAndInStep(const std::string& path) {
        EXPECT_EQ(DecodeComplaints(path), "");
        const double offset =
            StreamValue(path, "a:0", "start_time") - StreamValue(path, "v:0", "start_time");
        EXPECT_LE(std::fabs(offset), kAacFrame) << path;
    }

    std::unique_ptr<TrimRecording> m_recording;
    VideoTrimDialog* m_dialog = nullptr;
    AnsweringPrompts m_prompts;
    std::string m_medium, m_source;
    // The progress reports the dialog was given, their shares, and when the first came and the job
    // ended.
    int m_reports = 0;
    std::vector<int> m_percents;
    std::chrono::steady_clock::time_point m_firstReport, m_jobEnd;
    static int m_count;
};
int TrimOutputTest::m_count = 0;

TEST_F(TrimOutputTest, OneSpanFromAKeyFrameEqualsFfmpegsCopy) {
    Open();
    Trim(0, 30);
    const std::string reference = FfmpegCut(m_source, 30, 60, "copy_30_60.mp4");
    const int ours = VideoFrames(m_medium);
    const int theirs = VideoFrames(reference);
    std::printf("[ figures  ] 30-60 s: %d frames ours, %d ffmpeg's -c copy\n", ours, theirs);
    EXPECT_NEAR(ours, 750, 1);
    EXPECT_NEAR(theirs, 750, 1);
    EXPECT_NEAR(StreamValue(m_medium, "v:0", "duration"), StreamValue(reference, "v:0", "duration"),
                kFrame);
    ExpectCleanAndInStep(m_medium);
    ExpectCleanAndInStep(reference);
    const auto a = FrameHashes(m_medium);
    const auto b = FrameHashes(reference);
    const size_t common = std::min(a.size(), b.size());
    ASSERT_GE(common, 749u);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + common, b.begin()));
}

TEST_F(TrimOutputTest, TwoSpansEqualFfmpegsCopiesJoined) {
    Open();
    Trim(20, 30);
    const std::string first = FfmpegCut(m_source, 0, 20, "copy_0_20.mp4");
    const std::string second = FfmpegCut(m_source, 30, 60, "copy_30_60b.mp4");
    const std::string list = v7test::TempPath("concat.txt");
    {
        std::ofstream out(list);
        out << "file " << Quoted(first) << "\nfile " << Quoted(second) << "\n";
    }
    const std::string joined = v7test::TempPath("joined.mp4");
    Shell("ffmpeg -nostdin -v error -y -f concat -safe 0 -i " + Quoted(list) + " -c copy " +
          Quoted(joined));
    const int ours = VideoFrames(m_medium);
    std::printf("[ figures  ] kept 0-20 and 30-60 s: %d frames ours, %d ffmpeg's joined copies\n",
                ours, VideoFrames(joined));
    std::printf(
        "[ figures  ] picture and sound: %.3f s and %.3f s ours, %.3f s and %.3f s ffmpeg's; the source's %.3f s "
        "and %.3f s\n",
        StreamValue(m_medium, "v:0", "duration"), StreamValue(m_medium, "a:0", "duration"),
        StreamValue(joined, "v:0", "duration"), StreamValue(joined, "a:0", "duration"),
        StreamValue(m_source, "v:0", "duration"), StreamValue(m_source, "a:0", "duration"));
    EXPECT_EQ(ours, 1250);
    const double video = StreamValue(m_medium, "v:0", "duration");
    EXPECT_NEAR(video, 50.0, kFrame);
    // Each span's sound ends within half a sound frame of its pictures (the source's priming
    // frame stays hidden behind the edit list); ffmpeg's copies end within a frame of theirs.
    EXPECT_NEAR(StreamValue(m_medium, "a:0", "duration"), video, kAacFrame);
    EXPECT_NEAR(StreamValue(m_medium, "a:0", "duration"), StreamValue(joined, "a:0", "duration"),
                2 * kAacFrame);
    ExpectCleanAndInStep(m_medium);
    EXPECT_EQ(FrameHashes(m_medium), FrameHashes(joined));
}

TEST_F(TrimOutputTest, ASpanBetweenKeyFramesStartsExactlyThere) {
    Open();
    Trim(0, 13);
    const std::string reference = FfmpegCut(m_source, 13, 0, "copy_13.mp4");
    const int ours = VideoFrames(m_medium);
    const int theirs = VideoFrames(reference);
    const int packets =
        std::atoi(Shell("ffprobe -v error -count_packets -select_streams v:0 -show_entries "
                        "stream=nb_read_packets -of csv=p=0 " +
                        Quoted(reference))
                      .c_str());
    std::printf(
        "[ figures  ] from 13 s: %d frames ours; ffmpeg's -c copy holds %d pictures from the 12 s key frame "
        "and shows %d\n",
        ours, packets, theirs);
    EXPECT_EQ(packets, 1200);
    EXPECT_NEAR(ours, 1175, 1);
    ExpectCleanAndInStep(m_medium);
    // From 14 s on (the next key frame) the pictures are the source's own.
    const auto a = FrameHashes(m_medium);
    const auto b = FrameHashes(m_source);
    ASSERT_GE(a.size(), 1174u);
    ASSERT_EQ(b.size(), 1500u);
    const size_t tail = std::min(a.size() - 25, b.size() - 350);
    EXPECT_TRUE(std::equal(a.begin() + 25, a.begin() + 25 + tail, b.begin() + 350));
    // The second re-encoded from 13 s, beside the source's.
    std::istringstream stats(Shell(
        "ffmpeg -nostdin -v error -i " + Quoted(m_medium) + " -i " + Quoted(m_source) +
        " -filter_complex '[0:v]trim=end_frame=25,setpts=PTS-STARTPTS[a];"
        "[1:v]trim=start_frame=325:end_frame=350,setpts=PTS-STARTPTS[b];[a][b]psnr=stats_file=-' -f null -"));
    double sum = 0;
    int frames = 0;
    std::string line;
    while (std::getline(stats, line)) {
        const size_t at = line.find("psnr_avg:");
        if (at == std::string::npos) continue;
        const double value = std::atof(line.c_str() + at + 9);
        sum += std::isfinite(value) ? std::min(value, 100.0) : 100.0;
        ++frames;
    }
    ASSERT_EQ(frames, 25);
    std::printf("[ figures  ] the re-encoded second: %.2f dB PSNR against the source\n",
                sum / frames);
    EXPECT_GT(sum / frames, 30.0);
}

TEST_F(TrimOutputTest, ALongRecordingReportsSeveralTimes) {
    const std::string clip = v7test::TempPath("twenty_minutes.mp4");
    int status = 0;
    const std::string out = Shell(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i "
        "sine=frequency=880:sample_rate=44100 -t 1200 -c:v libx264 -preset ultrafast -bf 0 -g 50 -keyint_min 50 "
        "-sc_threshold 0 -pix_fmt yuv420p -c:a aac -b:a 32k -ar 44100 -ac 1 " +
            Quoted(clip),
        &status);
    ASSERT_EQ(status, 0) << out;
    Open(clip);
    Trim(0, 2);
    // The editor tells its share every half second for as long as it runs, so how many reports
    // come follows the job's own length, not the machine's speed: at least one for every whole
    // second from the first report to the job's end (half the editor's rate, for a busy
    // machine), with shares that only grow.
    ASSERT_GE(m_reports, 1);
    const double ran = std::chrono::duration<double>(m_jobEnd - m_firstReport).count();
    std::printf("[ figures  ] 20 minutes trimmed with %d progress reports over %.2f s\n", m_reports,
                ran);
    EXPECT_GE(m_reports, static_cast<int>(ran));
    EXPECT_TRUE(std::is_sorted(m_percents.begin(), m_percents.end()));
    EXPECT_LE(m_percents.back(), 100);
    EXPECT_NEAR(VideoFrames(m_medium), 1198 * 25, 1);
}

// libx264 at its defaults (B-frames: pictures coded out of the order they are shown), 10 s,
// 3 to 5 s cut away: the kept pictures are the source's shown from 0 to 3 s and from 5 s on,
// each in its place (nearer its own source picture than the ones beside it), where the
// cut at 5 s falls between key frames and the first kept span ends inside a group.
TEST_F(TrimOutputTest, ACutOfABFrameRecordingKeepsItsPicturesInTheirPlaces) {
    const std::string clip = v7test::TempPath("bframes_10s.mp4");
    int status = 0;
    const std::string out = Shell(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25,setsar=1 -f lavfi -i "
        "sine=frequency=880:sample_rate=44100 -t 10 -c:v libx264 -preset faster -g 50 -pix_fmt yuv420p -c:a aac "
        "-ar 44100 -ac 1 -video_track_timescale 44100 " +
            Quoted(clip),
        &status);
    ASSERT_EQ(status, 0) << out;
    Open(clip);
    Trim(3, 5);
    ExpectCleanAndInStep(m_medium);
    const std::vector<std::string> source = SmallPictures(m_source);
    const std::vector<std::string> ours = SmallPictures(m_medium);
    ASSERT_EQ(source.size(), 250u);
    std::vector<size_t> wanted;
    for (size_t p = 0; p < source.size(); ++p)
        if (p < 75 || p >= 125) wanted.push_back(p);
    ASSERT_EQ(ours.size(), wanted.size());
    double worst = 99;
    for (size_t k = 0; k < ours.size(); ++k) {
        const double own = Psnr(ours[k], source[wanted[k]]);
        worst = std::min(worst, own);
        EXPECT_GT(own, 30.0) << "picture " << k;
        for (size_t other : {wanted[k] - 1, wanted[k] + 1}) {
            if (other < source.size()) {
                EXPECT_GT(own, Psnr(ours[k], source[other])) << "picture " << k;
            }
        }
    }
    std::printf(
        "[ figures  ] B-frames, 3-5 s cut away: %zu pictures, the worst %.1f dB from its source picture\n",
        ours.size(), worst);
}

// A recording whose parameter sets no encoder here can code pictures under (x264's High
// 4:4:4, which the editor's encoders do not make), cut between key frames: the editor
// refuses the job, and the box and the log say what of the video it could not do.
TEST_F(TrimOutputTest, ARefusedCutSaysWhyInTheBoxAndTheLog) {
    const std::string clip = v7test::TempPath("high444_60s.mp4");
    int status = 0;
    const std::string out = Shell(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x480:rate=25,setsar=0 -f lavfi -i "
        "sine=frequency=880:sample_rate=44100 -t 60 -c:v libx264 -preset faster -bf 0 -g 50 -keyint_min 50 "
        "-sc_threshold 0 -b:v 512k -pix_fmt yuv444p -c:a aac -ar 44100 -ac 1 -video_track_timescale 44100 " +
            Quoted(clip),
        &status);
    ASSERT_EQ(status, 0) << out;
    Open(clip);
    RunTrim(0, 13);
    ExpectFailure(
        "The recording's video cannot be cut here: the editor has no encoder whose parameter sets "
        "equal the file's (they differ in: profile)",
        m_medium + ".tmpbak");
}

// The copy of the medium goes onto a device that is full: the box says so, as the one
// failure a person can mend by freeing space. The case runs again in a mount namespace of
// its own (unshare -rm), where a 64 KiB tmpfs holds a link to the medium that the dialog
// opens, so that the editor writes its copy there.
constexpr char kFullDiskFolder[] = "V7_TRIM_FULL_DISK_FOLDER";

TEST_F(TrimOutputTest, ACopyOntoAFullDeviceSaysTheDiskIsFull) {
    if (const char* folder = std::getenv(kFullDiskFolder)) {
        const std::string shownAt = std::string(folder) + "/medium.mp4";
        Open("", shownAt);
        RunTrim(0, 30);
        ExpectFailure("Failed to edit file, please check if your disk is full",
                      shownAt + ".tmpbak");
        return;
    }
    if (const std::string why = v7test::WhyNoPrivateMounts(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_FALSE(RecorderClip().empty());
    const std::string dir = v7test::TempPath("full_disk");
    const std::string mountPoint = dir + "/mnt";
    fs::create_directories(mountPoint);
    const std::string report = dir + "/report.txt";
    fs::remove(report);
    const std::string self = v7test::TestProgramDir() + "/player_trim_output_tests";
    v7test::ChildLaunch launch;
    launch.argv = {v7test::FindProgram("unshare"), "-rm", "sh", "-c",
                   "mount -t tmpfs -o size=64k tmpfs " + Quoted(mountPoint) + " && exec " +
                       Quoted(self) +
                       " --gtest_filter=TrimOutputTest.ACopyOntoAFullDeviceSaysTheDiskIsFull"};
    launch.environment = {std::string(kFullDiskFolder) + "=" + mountPoint};
    launch.stdoutPath = report;
    launch.stderrToStdout = true;
    std::string error;
    const pid_t pid = v7test::LaunchChild(launch, error);
    ASSERT_GT(pid, 0) << error;
    int childStatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kJobMs);
    pid_t reaped = 0;
    while ((reaped = ::waitpid(pid, &childStatus, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        v7test::RunEvents(100);
    if (reaped == pid) {
        v7test::ChildReaped(pid);
    } else {
        childStatus = v7test::EndChild(pid, 1000);
    }
    const std::string text = FileText(report);
    if (text.find("[ RUN      ]") == std::string::npos && text.find("mount") != std::string::npos)
        GTEST_SKIP() << "no tmpfs of our own here: " << text;
    EXPECT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0) << text;
    EXPECT_NE(text.find("[  PASSED  ] 1 test."), std::string::npos) << text;
}

}  // namespace
