// The wizard over the real media engine: the file sound devices (capture from
// a file that ffmpeg made, playback into a file) and the test pattern camera.
// The meters follow the levels the session reported, the preview shows the
// camera's pattern, the test sound lands in the playback file, and each page
// is photographed with the devices listed.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device_test.h"
#include "device_test_access.h"
#include "devprobedlg.h"
#include "media/capture/capture_nodes.h"
#include "media/capture/test_pattern_camera.h"
#include "media/device/audio_backend_file.h"
#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"
#include "media/video_session/vel_video_session.h"
#include "media/video_session/video_session_box.h"
#include "progress.h"
#include "test_paths.h"
#include "video_session_test_access.h"
#include "window_test_env.h"

namespace {

using namespace devprobe_test;

std::vector<int16_t> ReadSamples(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// A picture of the screen's region of `window`, as the user sees it.
bool ScreenPicture(wxWindow* window, const std::string& path) {
    const wxRect r = window->GetScreenRect();
    const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
                                std::to_string(r.y) + " '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// The lit segments of a meter in a picture of it: the segments' middles that
// are not the grey field.
int LitSegments(const std::string& png, int height) {
    wxImage image;
    if (!image.LoadFile(png, wxBITMAP_TYPE_PNG)) return -1;
    const int segment = height / 2;
    const int step = segment + 2;
    const int count = (image.GetWidth() - 2 + step - 1) / step;
    int lit = 0;
    for (int i = 0; i < count; ++i) {
        const int x = std::min(image.GetWidth() - 1, 2 + i * step + segment / 2);
        const int y = image.GetHeight() / 2;
        const bool grey =
            image.GetRed(x, y) == 200 && image.GetGreen(x, y) == 200 && image.GetBlue(x, y) == 200;
        lit += grey ? 0 : 1;
    }
    return lit;
}

// The device test captures 20 ms frames, and each captured frame gives one
// level report: the n-th report is of the sound n frames into the file. That
// holds however late the test's threads run on a loaded machine, where the
// moment a report arrives says little about which part of the file it is of.
constexpr double kFrameSeconds = 0.02;

// Logs the levels the input session reports and hands them on to the wizard's receiver.
class LevelTap : public IVelAudioSessionVolumeEvent {
public:
    explicit LevelTap(IVelAudioSessionVolumeEvent* next) : m_pNext(next) {}
    void OnLevel(int streamId, int level, bool captureSide) override {
        if (captureSide) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_levels.push_back(level);
        }
        m_pNext->OnLevel(streamId, level, captureSide);
    }
    std::vector<int> Levels() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_levels;
    }
    // The seconds of the file reported so far.
    double Reported() {
        std::lock_guard<std::mutex> lock(m_lock);
        return double(m_levels.size()) * kFrameSeconds;
    }
    // The median of the levels reported of the file between two of its moments.
    int MedianBetween(double from, double to) {
        std::vector<int> values;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (size_t i = 0; i < m_levels.size(); ++i) {
                const double at = double(i) * kFrameSeconds;
                if (at >= from && at < to) values.push_back(m_levels[i]);
            }
        }
        if (values.empty()) return -1;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    IVelAudioSessionVolumeEvent* m_pNext;
    std::mutex m_lock;
    std::vector<int> m_levels;
};

class EngineWizard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        RemoveProfileConfig();
        m_strFolder = ArtifactPath("engine");
        std::system(("mkdir -p '" + m_strFolder + "'").c_str());
        // 2 s of 1 kHz at -12 dBFS, 1 s of silence, 2 s at -30 dBFS.
        m_strCapture = m_strFolder + "/capture.raw";
        const std::string ffmpeg =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'sine=frequency=1000:sample_rate=16000:duration=2' "
            "-f lavfi -i 'anullsrc=r=16000:cl=mono' -f lavfi -i 'sine=frequency=1000:sample_rate=16000:duration=2' "
            "-filter_complex '[0]volume=-12dB[a];[1]atrim=duration=1[b];[2]volume=-30dB[c];[a][b][c]concat=n=3:v=0:a=1' "
            "-ac 1 -f s16le '" +
            m_strCapture + "'";
        ASSERT_EQ(std::system(ffmpeg.c_str()), 0);
        m_strPlayback = m_strFolder + "/played.raw";
        SetAudioBackend(std::make_shared<CFileAudioBackend>(
            std::vector<FileAudioEndpoint>{{"file-capture", "Capture file", m_strCapture, true}},
            std::vector<FileAudioEndpoint>{
                {"file-playback", "Playback file", m_strPlayback, true}}));
        v7::media::SetTestCameraEnabled(true);
        m_strSound = v7test::ProgramDir() + "/skin/sound/test.snd";

        auto logic = std::make_unique<CDeviceTest>(DeviceSessionMakers{}, m_strSound);
        m_pTest = logic.get();
        CDeviceTestTestAccess::SetMeterObserver(*m_pTest, [this](int id, int value) {
            if (id == ID_PREVIEW_METER) m_shown.push_back(value);
            if (id == ID_PLAYBACK_METER && value > 0) ++m_nPlaybackMoves;
        });
        m_start = std::chrono::steady_clock::now();
        m_pDialog =
            new devprobedlg(nullptr, ID_DEVPROBEDLG, "Meetingdesk A/V Test", wxDefaultPosition,
                            wxSize(400, 300), devprobedlg::kStyle, std::move(logic));
        m_pDialog->Show();
        m_pTap = std::make_unique<LevelTap>(CDeviceTestTestAccess::InputVolumeEvent(*m_pTest));
        CDeviceTestTestAccess::InputSession(*m_pTest)->SetVolumeEvent(m_pTap.get());
        Settle(m_pDialog);
    }

    void TearDown() override {
        if (m_pDialog != nullptr) {
            m_pTest->StopDevices();
            CDeviceTestTestAccess::InputSession(*m_pTest)->SetVolumeEvent(
                CDeviceTestTestAccess::InputVolumeEvent(*m_pTest));
            m_pDialog->Destroy();
            wxTheApp->ProcessIdle();
        }
        v7::media::SetTestCameraEnabled(false);
        SetAudioBackend(nullptr);
        RemoveProfileConfig();
    }

    double Elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

    std::string Picture(const std::string& name) const { return m_strFolder + "/" + name + ".png"; }
    // The play button offers to stop the sound while it plays.
    bool SoundShownPlaying() const {
        return m_pDialog->FindWindow(ID_PLAY_TEST_SOUND)->GetToolTipText() == "Stop Test Sound";
    }

    std::string m_strFolder, m_strCapture, m_strPlayback, m_strSound;
    CDeviceTest* m_pTest = nullptr;
    devprobedlg* m_pDialog = nullptr;
    std::vector<int> m_shown;
    int m_nPlaybackMoves = 0;
    std::unique_ptr<LevelTap> m_pTap;
    std::chrono::steady_clock::time_point m_start;
};

TEST_F(EngineWizard, MetersPreviewTestSoundAndPages) {
    // Each session is ready: the microphone test and the test sound are offered,
    // and the camera is listed (below).
    ASSERT_TRUE(m_pDialog->FindWindow(ID_TEST_MICROPHONE)->IsEnabled());
    ASSERT_TRUE(m_pDialog->FindWindow(ID_PLAY_TEST_SOUND)->IsEnabled());
    EXPECT_TRUE(m_pTest->IsMeteringRunning());
    EXPECT_TRUE(m_pTest->IsPreviewRunning());
    auto* cameras = static_cast<wxChoice*>(m_pDialog->FindWindow(ID_CAMERAS));
    ASSERT_NE(cameras->FindString(v7::media::kTestCameraName), wxNOT_FOUND);
    EXPECT_EQ(cameras->GetStringSelection(), v7::media::kTestCameraName);
    EXPECT_EQ(static_cast<wxChoice*>(m_pDialog->FindWindow(ID_MICROPHONES))->GetStringSelection(),
              "Capture file");
    EXPECT_EQ(static_cast<wxChoice*>(m_pDialog->FindWindow(ID_SPEAKERS))->GetStringSelection(),
              "Playback file");

    // The tone: the meter and its picture.
    ASSERT_TRUE(WaitUntil([&] { return Elapsed() > 1.2; }, 10000));
    ScreenPicture(m_pDialog, Picture("devprobe-engine-preview"));
    const std::string meterPng = Picture("devprobe-engine-meter-tone");
    auto* meter = m_pDialog->FindWindow(ID_PREVIEW_METER);
    const int toneValue = static_cast<wxProgress*>(meter)->GetValue();
    const bool meterPictured = ScreenPicture(meter, meterPng);

    // The camera's picture in area 10010 against the pattern it drew.
    auto* session = dynamic_cast<CVelVideoSession*>(CDeviceTestTestAccess::VideoSession(*m_pTest));
    ASSERT_NE(session, nullptr);
    std::vector<uint8_t> picture;
    int format = 0, width = 0, height = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return CVelVideoSessionBoxTestAccess::CopyPicture(
                *CVelVideoSessionTestAccess::Box(*session), 999, 0, picture, format, width, height);
        },
        10000));
    std::vector<uint8_t> i420(size_t(GetPictureSize(kPictureI420, width, height)));
    if (format == kPictureI420) {
        i420 = picture;
    } else {
        CFormatConvertor convertor;
        ASSERT_TRUE(convertor.Open(width, height, format, width, height, kPictureI420, false));
        ASSERT_TRUE(convertor.Convert(picture.data(), int(picture.size()), i420.data()));
    }
    const int64_t number = v7::media::ReadTestPatternFrame(i420.data(), width, height, width, 1);
    ASSERT_GE(number, 0);
    // The pattern as drawn at the preview's size, and as drawn at the camera's
    // larger size and scaled down, as a capture at the preferred size gives it.
    auto psnrAgainst = [&](const std::vector<uint8_t>& pattern) {
        double sum = 0;
        const int rows = height * 5 / 6;  // the band of noise at the bottom is left out
        for (int i = 0; i < width * rows; ++i) {
            const double d = double(pattern[size_t(i)]) - double(i420[size_t(i)]);
            sum += d * d;
        }
        const double mse = sum / double(width * rows);
        return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    };
    std::vector<uint8_t> pattern;
    v7::media::DrawTestPattern(pattern, width, height, uint32_t(number));
    std::vector<uint8_t> large;
    v7::media::DrawTestPattern(large, 640, 480, uint32_t(number));
    std::vector<uint8_t> scaled(size_t(GetPictureSize(kPictureI420, width, height)));
    CFormatConvertor scaler;
    ASSERT_TRUE(scaler.Open(640, 480, kPictureI420, width, height, kPictureI420, false));
    ASSERT_TRUE(scaler.Convert(large.data(), int(large.size()), scaled.data()));
    const double psnr = std::max(psnrAgainst(pattern), psnrAgainst(scaled));
    std::printf("preview %dx%d frame %lld: %.1f dB (drawn at its size), %.1f dB (640x480 scaled)\n",
                width, height, static_cast<long long>(number), psnrAgainst(pattern),
                psnrAgainst(scaled));
    EXPECT_GE(psnr, 30.0);

    // Silence, then the quiet tone, then the file's end.
    // The levels are of the file's parts; the meter shows what was reported (below).
    ASSERT_TRUE(WaitUntil([&] { return m_pTap->Reported() > 5.6; }, 20000));
    const int tone = m_pTap->MedianBetween(0.5, 1.8);
    const int silence = m_pTap->MedianBetween(2.4, 2.9);
    const int quiet = m_pTap->MedianBetween(3.5, 4.8);
    // What the session reported, and what the meter showed of it: the largest
    // of every three reports, times 400 / 32767, at most 100.
    const std::vector<int> levels = m_pTap->Levels();
    std::vector<int> expected;
    CLevelReduction reduction;
    for (int level : levels) {
        const int shown = reduction.Add(level);
        if (shown >= 0) expected.push_back(std::min(100, shown * 400 / 32767));
    }
    const std::vector<int> seen = m_shown;
    std::string logged;
    for (size_t i = 0; i < levels.size(); ++i) logged += (i ? " " : "") + std::to_string(levels[i]);
    std::printf("levels reported: %s\n", logged.c_str());
    std::printf("meter 10011: tone %d, silence %d, quiet %d (shown %zu times, %zu reports)\n", tone,
                silence, quiet, m_shown.size(), levels.size());
    ASSERT_GE(seen.size(), 30u);
    // The reports after the last one shown are still being reduced.
    ASSERT_GE(expected.size(), seen.size());
    expected.resize(seen.size());
    EXPECT_EQ(seen, expected);
    EXPECT_GT(*std::max_element(seen.begin(), seen.begin() + std::ptrdiff_t(seen.size() / 3)), 0);
    EXPECT_EQ(silence, 0);
    if (meterPictured) {
        // A meter of n segments lights value x n / 100 of them.
        const int n = (meter->GetClientSize().x - 2 + 8) / 9;
        EXPECT_NEAR(LitSegments(meterPng, meter->GetClientSize().y), toneValue * n / 100, 1)
            << toneValue;
    }

    // The four pages with their devices, and the microphone test running.
    for (int page : {kVideoCapturePage, kAudioCapturePage, kAudioPlaybackPage, kPreviewPage}) {
        m_pDialog->ShowPage(page);
        Settle(m_pDialog);
        v7test::RunEvents(300);
        EXPECT_TRUE(
            ScreenPicture(m_pDialog, Picture("devprobe-engine-page-" + std::to_string(page))));
    }
    m_pDialog->ShowPage(kAudioCapturePage);
    Click(m_pDialog, ID_TEST_MICROPHONE);
    EXPECT_TRUE(m_pTest->IsMicTestRunning());
    Settle(m_pDialog);
    v7test::RunEvents(300);
    EXPECT_TRUE(ScreenPicture(m_pDialog, Picture("devprobe-engine-mic-test")));
    Click(m_pDialog, ID_TEST_MICROPHONE);

    // The test sound, played to its end into the playback file.
    m_pDialog->ShowPage(kAudioPlaybackPage);
    Click(m_pDialog, ID_PLAY_TEST_SOUND);
    ASSERT_TRUE(SoundShownPlaying());
    ASSERT_TRUE(WaitUntil([&] { return !SoundShownPlaying(); }, 20000));
    EXPECT_FALSE(m_pTest->IsOutputStarted());
    EXPECT_GT(m_nPlaybackMoves, 0);
    EXPECT_EQ(static_cast<wxProgress*>(m_pDialog->FindWindow(ID_PLAYBACK_METER))->GetValue(), 0);
    const std::vector<int16_t> sound = ReadSamples(m_strSound);
    const std::vector<int16_t> played = ReadSamples(m_strPlayback);
    ASSERT_FALSE(sound.empty());
    const auto first = std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(first, played.end());
    // The sound begins with a fade from 0: its first non-zero sample marks where it started.
    const auto soundFirst =
        std::find_if(sound.begin(), sound.end(), [](int16_t s) { return s != 0; });
    const size_t lead = size_t(first - played.begin()) - size_t(soundFirst - sound.begin());
    const size_t whole = sound.size() / 320 * 320;  // whole 20 ms frames only
    ASSERT_GE(played.size(), lead + whole);
    EXPECT_TRUE(std::equal(sound.begin(), sound.begin() + std::ptrdiff_t(whole),
                           played.begin() + std::ptrdiff_t(lead)));
}

}  // namespace
