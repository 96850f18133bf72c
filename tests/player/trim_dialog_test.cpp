// The video trim dialog over clips ffmpeg makes in the test, with the real playback
// engine, on a screen of its own: the state just after opening with one and with two
// media, the section summary and the buttons as sections change, the still pictures
// beside ffmpeg's decoding, playing all and the sections, mute, the idle states after
// stopping and failures, and closing with and without changes (pictures in
// build/test/artifacts/player_trim).
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/ffile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/player_prompts.h"
#include "config/message_box.h"
#include "controls/slider_ctrl.h"
#include "media/render/video_render_base.h"
#include "media_tools.h"
#include "picture_signal.h"
#include "util/player_ids.h"
#include "playback/picture_lock.h"
#include "playback/video_render_engine.h"
#include "playback/video_render_wnd.h"
#include "test_paths.h"
#include "trim/trim_edit_list.h"
#include "trim/video_trim_dialog.h"
#include "video_fixtures.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

namespace fs = std::filesystem;

const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_trim_dialog_tests", true}));

// An upper limit for waits on decoding and real playback, which depend on the machine. A wait ends
// as soon as its condition holds.
constexpr int kWaitMs = 30000;

// The engine the dialog makes, with the seeks and jumps it was asked for.
class LoggingEngine : public VideoRenderEngine {
public:
    bool PostPlayFrom(double seconds, int stayPaused, bool firstSample) override {
        {
            // The request is noted before the engine handles it, so it counts whatever the engine
            // returns. The lock ends with this block, and the engine's own work never runs under
            // it.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_playFrom.push_back(seconds);
        }
        return VideoRenderEngine::PostPlayFrom(seconds, stayPaused, firstSample);
    }
    // Returns a copy made under the lock, so a caller can read it while further requests are
    // added.
    std::vector<double> PlayFroms() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_playFrom;
    }

private:
    std::mutex m_mutex;
    std::vector<double> m_playFrom;
};

// Catches message boxes for as long as it lives. Its destructor resets the message box to none
// rather than to an earlier one, so two of these must not overlap.
class RecordingBox : public IMessageBox {
public:
    RecordingBox() { SetMessageBox(this); }
    ~RecordingBox() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        // Caption and text are joined by ": ", and the expected strings in the cases follow this
        // form.
        shown.push_back(caption + ": " + text);
    }
    std::vector<std::string> shown;
};

class AnsweringPrompts : public PlayerPrompts {
public:
    // Returns at once with the answer set beforehand, so no modal box waits for a user. The cases
    // may change the answer between two closes.
    int MessageBox(wxWindow*, const wxString& text, const wxString& caption, long) override {
        asked.push_back(caption + ": " + text);
        return answer;
    }
    void AboutBox(const wxAboutDialogInfo&) override {}
    int answer = wxID_CANCEL;
    std::vector<wxString> asked;
};

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The parentheses around the first iterator keep this from being read as a function
    // declaration. A file that cannot be opened gives an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A work folder of the test's own: the clips copied in and an info.xml beside them.
struct WorkFolder {
    explicit WorkFolder(const std::vector<double>& lengths,
                        player_video_test::Coding coding = player_video_test::Coding::kNoBFrames) {
        // The counter gives each folder of this process its own name, since one case makes several
        // of them in turn.
        dir = v7test::TempPath("trim_work_" + std::to_string(++s_count));
        fs::create_directories(dir + "/media");
        // The stream is a temporary and is closed at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(dir + "/info.xml") << "<Info><Chapter ID=\"1\"/></Info>\n";
        for (size_t i = 0; i < lengths.size(); ++i) {
            player_video_test::ClipShape shape{lengths[i], true, false};
            shape.coding = coding;
            const std::string clip = player_video_test::MakeClip(shape);
            const std::string path = dir + "/media/m" + std::to_string(i) + ".mp4";
            // The dialog is given a copy, never the clip MakeClip returned. Overwriting allows for
            // a folder left by an earlier run.
            fs::copy_file(clip, path, fs::copy_options::overwrite_existing);
            paths.push_back(wxString::FromUTF8(path));
        }
    }
    // Every byte of info.xml and the media, and the folder's names (no .tmpbak left).
    std::vector<std::string> Sums() const {
        std::vector<std::string> sums{Contents(dir + "/info.xml")};
        for (const wxString& path : paths) sums.push_back(Contents(path.ToStdString()));
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            sums.push_back(entry.path().string());
        return sums;
    }
    static int s_count;
    std::string dir;
    std::vector<wxString> paths;
};
int WorkFolder::s_count = 0;

class TrimDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog receives the engine and owns it; m_engine only looks at it and must not be
        // used once the dialog has let it go. The factory has to be in place before a dialog is
        // made.
        VideoTrimDialog::SetEngineFactory([this] {
            auto engine = std::make_unique<LoggingEngine>();
            m_engine = engine.get();
            return engine;
        });
        VideoTrimDialog::SetPrompts(&m_prompts);
    }
    void TearDown() override {
        // The dialog goes first and its remaining events run while the prompts are still set. The
        // factory and the prompts are cleared afterwards, since both refer to this fixture, which
        // ends after the case.
        if (m_dialog) m_dialog->Destroy();
        v7test::RunEvents(100);
        VideoTrimDialog::SetEngineFactory(nullptr);
        VideoTrimDialog::SetPrompts(nullptr);
    }

    // Opens the dialog the test made (a VideoTrimDialog of paths unless given).
    VideoTrimDialog* Open(const std::vector<wxString>& paths, VideoTrimDialog* dialog = nullptr) {
        // When a dialog is handed in, the paths are not used here; it was already made with its
        // own.
        m_dialog = dialog != nullptr ? dialog : new VideoTrimDialog(nullptr, paths);
        // Bound before the dialog is shown, so that the first still picture is not missed.
        KeepPictures();
        // Expectations, not assertions: gtest's assertions can only be used in functions that
        // return nothing.
        EXPECT_TRUE(v7test::ShowUntilMapped(*m_dialog));
        // The first section is selected by the event the dialog posted.
        EXPECT_TRUE(
            v7test::RunUntil([&] { return m_dialog->GetSectionList()->GetSelection() == 0; }));
        // The still picture's seek carried out.
        EXPECT_TRUE(v7test::RunUntil(
            [&] { return m_engine->PendingCommands() == 0 && !m_engine->IsSeeking(); }));
        v7test::RunEvents(100);
        return m_dialog;
    }
    // As the button reports a press: through its own handlers up to the dialog.
    void Press(int id) { v7test::Click(m_dialog, id); }
    wxWindow* Control(int id) { return m_dialog->FindWindow(id); }
    wxString Summary() { return m_dialog->GetSummaryText()->GetLabel(); }
    void Type(TimeEditCtrl* ctrl, const wxString& text) {
        // Setting the text raises the edit's change events, and the wait lets them travel through
        // the list to the dialog. A caller can then read the summary or the engine's jumps.
        ctrl->SetValue(text);
        v7test::RunEvents(100);
    }
    // Keeps a copy of every picture handed to the dialog's render window (the shown
    // slot's picture events reach the dialog before its command draws them).
    void KeepPictures() {
        // wxWidgets asks the handler bound last first, so this one sees the picture before the
        // dialog's own. Skip then passes the event on; without it nothing would be drawn.
        m_dialog->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                const auto* picture = static_cast<const uint8_t*>(event.GetClientData());
                // Only pictures of 320 * 240 * 3 = 230400 bytes are kept, the size of the
                // reference frames they are compared with.
                if (picture && event.GetInt() == 320 * 240 * 3) {
                    // The event carries a bare pointer to a buffer it does not own. The picture
                    // lock is held while copying, so that the bytes cannot change halfway.
                    std::unique_lock<PictureLock> lock(GetPictureLock());
                    m_picture.assign(picture, picture + event.GetInt());
                }
                event.Skip();
            },
            ID_CMD_RENDER_RIGHT);
    }
    // The last picture drawn beside ffmpeg's frame of the shown clip.
    double PictureAt(const std::string& clip, int frame) {
        // Zero is below each limit used in the cases, so a wait simply goes on until a first
        // picture has come.
        if (m_picture.empty()) return 0.0;
        // The waits call this again and again for the same frame, and ffmpeg would run each time.
        // The decoded frame is kept until the clip or the frame number changes.
        if (m_reference.first != clip + std::to_string(frame))
            m_reference = {clip + std::to_string(frame),
                           player_video_test::FfmpegFrameBottomUp(clip, frame, 320, 240)};
        return v7test::PicturePsnr(m_reference.second, m_picture);
    }
    // Idle means more than not playing: the stop button must be off and both play buttons on
    // again, so a button left in the wrong state keeps this false.
    bool Idle() {
        return !m_dialog->IsPlaybackStarted() && !Control(ID_TRIM_STOP_PLAY)->IsEnabled() &&
               Control(ID_TRIM_PLAY_ALL)->IsEnabled() && Control(ID_TRIM_PLAY_SECTION)->IsEnabled();
    }
    void Snapshot(const std::string& name) {
        fs::create_directories(v7test::ArtifactDir("player_trim"));
        (void)v7test::SaveWindowSnapshot(m_dialog, v7test::ArtifactDir("player_trim") + "/" + name);
    }

    VideoTrimDialog* m_dialog = nullptr;
    LoggingEngine* m_engine = nullptr;
    std::vector<uint8_t> m_picture;
    std::pair<std::string, std::vector<uint8_t>> m_reference;
    AnsweringPrompts m_prompts;
};

TEST_F(TrimDialogTest, JustOpenedOnOneMedium) {
    WorkFolder work({60});
    Open(work.paths);
    EXPECT_EQ(m_dialog->GetDisplayMode(), 0);
    // A clip's length need not be a whole number of seconds, so it is rounded before it is
    // compared.
    EXPECT_DOUBLE_EQ(std::round(m_dialog->GetTotalSeconds()), 60.0);
    TrimEditListCtrl* list = m_dialog->GetSectionList();
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItem(0)->GetStartCtrl()->GetValue(), "00:00:00");
    EXPECT_EQ(list->GetItem(0)->GetEndCtrl()->GetValue(), "00:01:00");
    // The summary's duration is what remains outside the sections. The first section covers the
    // whole minute, 60 - 60 = 0, and so there is nothing to apply yet.
    EXPECT_EQ(Summary(), "1 Section, Duration: 00:00:00");
    EXPECT_FALSE(Control(ID_TRIM_APPLY)->IsEnabled());
    EXPECT_FALSE(Control(ID_TRIM_DELETE_SECTION)->IsEnabled());
    EXPECT_EQ(m_dialog->GetTimeText()->GetLabel(), "00:00:00/00:01:00");
    EXPECT_FALSE(m_dialog->GetSwitchBox()->IsEnabled());
    EXPECT_TRUE(Idle());
    // Each medium has a temporary path beside it, its own name with .tmpbak added.
    EXPECT_EQ(m_dialog->GetTempPaths(), std::vector<wxString>{work.paths[0] + ".tmpbak"});
    Snapshot("just_opened.png");
}

TEST_F(TrimDialogTest, TwoMediaShowTheSecondAndSwitch) {
    WorkFolder work({60, 45});
    Open(work.paths);
    // Of two media the second is shown first, which is mode 1 and explains the 45 s below.
    EXPECT_EQ(m_dialog->GetDisplayMode(), 1);
    EXPECT_DOUBLE_EQ(std::round(m_dialog->GetTotalSeconds()), 45.0);
    EXPECT_EQ(m_dialog->GetTimeText()->GetLabel(), "00:00:00/00:00:45");
    wxCheckBox* box = m_dialog->GetSwitchBox();
    ASSERT_TRUE(box->IsEnabled());
    for (const double expected : {60.0, 45.0}) {
        // SetValue changes the box without raising an event, so the toggle is built and sent by
        // hand. The first round goes to the 60 s medium, the second back to the one of 45 s.
        box->SetValue(!box->GetValue());
        wxCommandEvent toggled(wxEVT_CHECKBOX, ID_TRIM_SWITCH_VIDEO);
        toggled.SetEventObject(box);
        m_dialog->GetEventHandler()->ProcessEvent(toggled);
        EXPECT_DOUBLE_EQ(std::round(m_dialog->GetTotalSeconds()), expected);
    }
    EXPECT_EQ(m_dialog->GetDisplayMode(), 1);
}

TEST_F(TrimDialogTest, SummaryAndButtonsFollowTheSections) {
    WorkFolder work({60});
    Open(work.paths);
    TrimEditCtrlItem* item = m_dialog->GetSectionList()->GetItem(0);
    Type(item->GetStartCtrl(), "00:00:20");
    Type(item->GetEndCtrl(), "00:00:30");
    // The section from 20 to 30 takes out 10 of 60 s and leaves 50.
    ASSERT_TRUE(v7test::RunUntil([&] { return Summary() == "1 Section, Duration: 00:00:50"; }))
        << Summary();
    EXPECT_TRUE(Control(ID_TRIM_APPLY)->IsEnabled());
    EXPECT_TRUE(m_dialog->IsModified());

    Press(ID_TRIM_ADD_SECTION);
    // A new section covers the whole medium, so together with the first nothing remains, and the
    // duration drops to zero. It is also selected, which makes it the one the delete button
    // removes.
    EXPECT_EQ(Summary(), "2 Sections, Duration: 00:00:00");
    EXPECT_TRUE(Control(ID_TRIM_DELETE_SECTION)->IsEnabled());
    EXPECT_EQ(m_dialog->GetSectionList()->GetSelection(), 1);
    Press(ID_TRIM_DELETE_SECTION);
    EXPECT_EQ(m_dialog->GetSectionList()->GetItemCount(), 1);
    EXPECT_FALSE(Control(ID_TRIM_DELETE_SECTION)->IsEnabled());
    EXPECT_EQ(Summary(), "1 Section, Duration: 00:00:50");
    Press(ID_TRIM_DELETE_SECTION);  // the last one stays
    EXPECT_EQ(m_dialog->GetSectionList()->GetItemCount(), 1);
}

TEST_F(TrimDialogTest, ACutBeginAtTheEndKeepsEarlierEdits) {
    WorkFolder work({60});
    Open(work.paths);
    TrimEditCtrlItem* item = m_dialog->GetSectionList()->GetItem(0);
    Type(item->GetEndCtrl(), "00:00:30");
    ASSERT_TRUE(v7test::RunUntil([&] { return m_dialog->IsModified(); }));
    // Puts the playing position at the very end, where a cut from there would have no length. Such
    // a press must not take back the modified state from the earlier edit.
    m_dialog->GetPlayingSlider()->SetRangeValue(60);
    Press(ID_TRIM_CUT_BEGIN);
    EXPECT_TRUE(m_dialog->IsModified());
    EXPECT_TRUE(Control(ID_TRIM_APPLY)->IsEnabled());
}

// The still picture at opening and after each seek is ffmpeg's picture of that time, also
// where the file codes pictures out of the order they are shown (B-frames).
TEST_F(TrimDialogTest, StillPicturesMatchFfmpegsFrames) {
    using player_video_test::Coding;
    // Each coding gets its own folder, dialog and engine, so no picture or seek of one carries
    // over into the next.
    for (Coding coding : {Coding::kNoBFrames, Coding::kDefaults, Coding::kHighBFrames}) {
        SCOPED_TRACE(player_video_test::CodingName(coding));
        WorkFolder work({14}, coding);
        Open(work.paths);
        const std::string clip = work.paths[0].ToStdString();
        double psnr = 0;
        // The condition stores the value it compares, so a failure message can show the last one
        // reached.
        EXPECT_TRUE(v7test::RunUntil([&] { return (psnr = PictureAt(clip, 0)) >= 35.0; }, kWaitMs))
            << "at opening: " << psnr << " dB";
        double worst = psnr;
        // The seeks jump forwards and backwards, since going back cannot just decode onwards. The
        // largest, 12, lies inside the 14 s clip.
        for (int seconds : {10, 3, 7, 1, 12}) {
            m_dialog->PlayFrom(seconds, false);
            EXPECT_TRUE(v7test::RunUntil(
                [&] {
                    // The time becomes a frame number through the frame rate: at 15 pictures a
                    // second, 10 s is frame 150.
                    return (psnr = PictureAt(clip, seconds * player_video_test::kFrameRate)) >=
                           35.0;
                },
                kWaitMs))
                << "at " << seconds << " s: " << psnr << " dB";
            worst = std::min(worst, psnr);
        }
        std::printf("[ figures  ] %s: still pictures against ffmpeg, the worst %.2f dB\n",
                    player_video_test::CodingName(coding), worst);
        // Seeking to a still picture is not playback, so the controls must not have left the idle
        // state.
        EXPECT_TRUE(Idle());
        m_dialog->Destroy();
        // Cleared because TearDown would otherwise destroy the same dialog again. The events after
        // it finish the deletion before the next dialog is made.
        m_dialog = nullptr;
        v7test::RunEvents(100);
    }
}

// The farthest the playing slider went: read at every play time the dialog is given, since a busy
// machine may handle the last of them and the end together, with no idle moment between.
class FarthestSliderDialog : public VideoTrimDialog {
public:
    using VideoTrimDialog::VideoTrimDialog;
    void OnPlayTime(double playingSeconds, double sampleTime) override {
        // The base class moves the slider, so it is called first; reading before it would miss the
        // last step.
        VideoTrimDialog::OnPlayTime(playingSeconds, sampleTime);
        farthest = std::max(farthest, GetPlayingSlider()->GetRangeValue());
    }
    double farthest = 0;
};

TEST_F(TrimDialogTest, PlayAllEndsIdleOnTheFirstPicture) {
    WorkFolder work({3});
    auto* dialog = new FarthestSliderDialog(nullptr, work.paths);
    Open(work.paths, dialog);
    const std::string clip = work.paths[0].ToStdString();
    Press(ID_TRIM_PLAY_ALL);
    // Checked directly after the press: the controls change with the button, before a picture has
    // been played.
    EXPECT_TRUE(m_dialog->IsPlaybackStarted());
    EXPECT_TRUE(Control(ID_TRIM_STOP_PLAY)->IsEnabled());
    ASSERT_TRUE(v7test::RunUntil([&] { return Idle(); }, kWaitMs));
    double psnr = 0;
    // At the end the dialog seeks back to the start, and that picture comes later than the idle
    // controls, so it is awaited separately.
    EXPECT_TRUE(v7test::RunUntil([&] { return (psnr = PictureAt(clip, 0)) > 30.0; }, kWaitMs))
        << psnr;
    EXPECT_EQ(m_dialog->GetPlayingSlider()->GetRangeValue(), 0.0);
    // The last pictures before the end were shown (a picture lasts 1/15 s).
    EXPECT_GE(dialog->farthest, 3.0 - 0.1 - 2.0 / player_video_test::kFrameRate);
}

TEST_F(TrimDialogTest, PlayAllPressedBeforeTheFirstPictureStillEnds) {
    WorkFolder work({3});
    // Pressed as soon as the dialog is there, while its first still picture is still
    // being sought: the medium plays to its end and the dialog comes back idle.
    m_dialog = new VideoTrimDialog(nullptr, work.paths);
    Press(ID_TRIM_PLAY_ALL);
    m_dialog->Show();
    EXPECT_TRUE(m_dialog->IsPlaybackStarted());
    // Waits for real playback first. The press marks playback as started at once, while the engine
    // is still seeking.
    ASSERT_TRUE(
        v7test::RunUntil([&] { return m_engine->IsPlaying() && !m_engine->IsPaused(); }, kWaitMs))
        << "playing after the seek";
    EXPECT_TRUE(v7test::RunUntil([&] { return Idle(); }, kWaitMs))
        << "the end of the medium was seen";
}

TEST_F(TrimDialogTest, StopAndAMarkerPressLeaveTheControlsIdle) {
    WorkFolder work({20});
    Open(work.paths);
    Press(ID_TRIM_PLAY_ALL);
    // Without this, a playback that never began would let the idle check after the stop pass for
    // nothing. The 20 s clip is long enough not to end by itself in between.
    ASSERT_FALSE(Idle());
    Press(ID_TRIM_STOP_PLAY);
    EXPECT_TRUE(Idle());
    Press(ID_TRIM_PLAY_ALL);
    ASSERT_FALSE(Idle());
    wxCommandEvent pressed(wxEventType(ID_SLIDER_MARKER_PRESSED), ID_SLIDER_MARKER_PRESSED);
    // A command event travels up from the slider to its parents, so the press reaches the dialog
    // as if the marker had been touched.
    m_dialog->GetPlayingSlider()->GetEventHandler()->ProcessEvent(pressed);
    EXPECT_TRUE(Idle());
}

TEST_F(TrimDialogTest, AMediumThatCannotBeOpenedIsReportedAndLeavesIdle) {
    // In place before the dialog is opened, because the failure is reported during opening.
    RecordingBox box;
    const wxString missing = wxString::FromUTF8(v7test::TempPath("no_such_medium.mp4"));
    Open({missing});
    // An assertion, since front on an empty list is undefined.
    ASSERT_FALSE(box.shown.empty());
    EXPECT_EQ(box.shown.front(), "Error: Error : Cannot open " + missing.ToStdString() + " file!");
    Press(ID_TRIM_PLAY_ALL);
    EXPECT_TRUE(Idle());
}

TEST_F(TrimDialogTest, SectionPlaybackReplaysBeforeAnEditedEnd) {
    WorkFolder work({60});
    Open(work.paths);
    TrimEditCtrlItem* item = m_dialog->GetSectionList()->GetItem(0);
    Type(item->GetStartCtrl(), "00:00:40");
    Press(ID_TRIM_PLAY_SECTION);
    // Kind 1 is the playback of the selected section. Editing the end replays only while this kind
    // is running.
    ASSERT_EQ(m_dialog->GetPlayKind(), 1);
    struct Case {
        const char* start;
        const char* end;
        double from;
    };
    // With the start at 40 the replay begins 3 s before the new end, 50 - 3 = 47. With the start
    // at 49 that point would lie before the section, and the jump goes to the end itself, 50.
    for (const Case& c : {Case{"00:00:40", "00:00:50", 47.0}, Case{"00:00:49", "00:00:50", 50.0}}) {
        SCOPED_TRACE(c.start);
        // The end is put back to a minute first. The round before left it at 50, and the new start
        // must have room below it.
        Type(item->GetEndCtrl(), "00:01:00");
        Type(item->GetStartCtrl(), c.start);
        // The edits above may ask for jumps of their own, so the count is read after them and only
        // a jump caused by the new end finishes the wait.
        const size_t before = m_engine->PlayFroms().size();
        Type(item->GetEndCtrl(), c.end);
        ASSERT_TRUE(v7test::RunUntil([&] { return m_engine->PlayFroms().size() > before; }));
        EXPECT_DOUBLE_EQ(m_engine->PlayFroms().back(), c.from);
    }
}

TEST_F(TrimDialogTest, MuteAndUnmuteRestoreTheVolume) {
    WorkFolder work({5});
    Open(work.paths);
    // Read rather than assumed, so the case holds for whatever volume the engine starts with.
    const double before = m_engine->GetVolume();
    Press(ID_TRIM_MUTE);
    EXPECT_TRUE(m_dialog->IsMuted());
    EXPECT_EQ(m_engine->GetVolume(), 0.0);
    Press(ID_TRIM_MUTE);
    EXPECT_FALSE(m_dialog->IsMuted());
    EXPECT_DOUBLE_EQ(m_engine->GetVolume(), before);
}

TEST_F(TrimDialogTest, ClosingWithChangesAsks) {
    WorkFolder work({60});
    // Taken before the dialog opens, so that files touched during opening would show as well.
    const std::vector<std::string> sums = work.Sums();
    Open(work.paths);
    TrimEditCtrlItem* item = m_dialog->GetSectionList()->GetItem(0);
    Type(item->GetEndCtrl(), "00:00:30");
    ASSERT_TRUE(v7test::RunUntil([&] { return m_dialog->IsModified(); }));

    m_prompts.answer = wxID_CANCEL;
    // Close returns false when the dialog refuses to close, which is what Cancel asks for. The
    // edits must outlast the refusal.
    EXPECT_FALSE(m_dialog->Close());
    ASSERT_EQ(m_prompts.asked.size(), 1u);
    EXPECT_EQ(m_prompts.asked[0], "Trim: You have trimed the file, do you want to save it ? ");
    EXPECT_TRUE(m_dialog->IsShown());
    EXPECT_EQ(item->GetEndCtrl()->GetValue(), "00:00:30");

    // Yes and OK cannot trim here yet: the reason is shown and the sections stay.
    RecordingBox box;
    m_prompts.answer = wxID_YES;
    EXPECT_FALSE(m_dialog->Close());
    EXPECT_TRUE(m_dialog->IsShown());
    EXPECT_TRUE(m_dialog->IsModified());
    Press(ID_TRIM_OK);
    EXPECT_TRUE(m_dialog->IsShown());
    // One message from answering Yes and one from the OK button.
    ASSERT_EQ(box.shown.size(), 2u);
    // rfind with position 0 matches only at the beginning, so this tests the prefix and leaves the
    // reason after it open.
    EXPECT_EQ(box.shown[0].rfind("Error: Error : ", 0), 0u) << box.shown[0];
    EXPECT_EQ(item->GetEndCtrl()->GetValue(), "00:00:30");

    m_prompts.answer = wxID_NO;
    (void)m_dialog->Close();
    // The window's disappearance is what counts here; the result of Close is left unread on
    // purpose and the hiding is awaited.
    EXPECT_TRUE(v7test::RunUntil([&] { return !m_dialog->IsShown(); }));
    // Closing releases the engine, so m_engine no longer points to anything from here on.
    EXPECT_EQ(m_dialog->GetEngine(), nullptr);
    // Contents and file names are the same as before: answering No leaves the media and info.xml
    // untouched and no temporary file behind.
    EXPECT_EQ(work.Sums(), sums);
}

TEST_F(TrimDialogTest, CancelReleasesTheEngine) {
    WorkFolder work({10});
    Open(work.paths);
    // Cancel is pressed during playback, so the engine has to be stopped and released while it is
    // at work.
    Press(ID_TRIM_PLAY_ALL);
    Press(ID_TRIM_CANCEL);
    // Checked before any events run: the press itself releases the engine, while the window may
    // disappear later.
    EXPECT_EQ(m_dialog->GetEngine(), nullptr);
    EXPECT_TRUE(v7test::RunUntil([&] { return !m_dialog->IsShown(); }));
}

TEST_F(TrimDialogTest, ThreeSectionsWithTheSecondSelected) {
    WorkFolder work({60});
    Open(work.paths);
    TrimEditListCtrl* list = m_dialog->GetSectionList();
    Type(list->GetItem(0)->GetEndCtrl(), "00:00:10");
    Press(ID_TRIM_ADD_SECTION);
    Type(list->GetItem(1)->GetStartCtrl(), "00:00:20");
    Type(list->GetItem(1)->GetEndCtrl(), "00:00:35");
    Press(ID_TRIM_ADD_SECTION);
    // Only the start is typed; the end of a new section already stands at the end of the medium,
    // so this one is 50-60.
    Type(list->GetItem(2)->GetStartCtrl(), "00:00:50");
    (void)list->GetPanel()->SelectSection(1);
    // The playing slider takes its markers from the selected row, and the selection reaches it
    // through an event, hence the wait.
    ASSERT_TRUE(v7test::RunUntil([&] {
        return m_dialog->GetPlayingSlider()->GetLeftValue() == list->GetItem(1)->GetSliderLeft() &&
               m_dialog->GetPlayingSlider()->GetRightValue() == list->GetItem(1)->GetSliderRight();
    }));
    // 20 of 60 s is 33.3 of 100 and 35 of 60 s is 58.3, rounded to 33 and 58.
    EXPECT_EQ(list->GetItem(1)->GetSliderLeft(), 33);
    EXPECT_EQ(list->GetItem(1)->GetSliderRight(), 58);
    // The sections take 10 + 15 + 10 = 35 s, and 25 of the 60 remain.
    EXPECT_EQ(Summary(), "3 Sections, Duration: 00:00:25");
    v7test::RunEvents(300);
    Snapshot("three_sections.png");
}

}  // namespace
