// The trim job of the video trim dialog with an MP4 editor of the test's own, over the
// sample script's recording with chapters of 60 s, on a screen of its own: the status
// receiver's events and the progress window, the segments of the kept ranges, the two
// media written one after the other into one progress window, the document after a trim,
// the cancel and failure tables with every file and info.xml compared byte for byte, and
// the editor's threads reporting while Cancel and close arrive (under ThreadSanitizer in
// scripts/test). Pictures in build/test/artifacts/player_trim.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/gauge.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <random>

#include "app/lumora_player_frame.h"
#include "child_launcher.h"
#include "util/player_ids.h"
#include "app/player_prompts.h"
#include "config/message_box.h"
#include "document/chapter_navigation.h"
#include "document/pl7_info_profile.h"
#include "fake_mp4_editor.h"
#include "media_tools.h"
#include "fake_playback_engine.h"
#include "test_paths.h"
#include "trim/time_edit_ctrl.h"
#include "trim/trim_edit_list.h"
#include "trim/video_trim_dialog.h"
#include "trim/video_trim_progress_dlg.h"
#include "trim_job_support.h"
#include "util/player_log.h"
#include "window_snapshot.h"
#include "wait_until.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

namespace fs = std::filesystem;
using player_trim_test::EditorJournal;
using player_trim_test::EditorScript;
using player_trim_test::TrimRecording;

const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_trim_job_tests", true}));

constexpr int kWaitMs = 60000;
const std::string kDiskFull = "Error: Failed to edit file, please check if your disk is full";

class AnsweringPrompts : public PlayerPrompts {
public:
    int MessageBox(wxWindow*, const wxString& text, const wxString& caption, long) override {
        shown.push_back(std::string((caption + ": " + text).utf8_str()));
        return answer;
    }
    void AboutBox(const wxAboutDialogInfo&) override {}
    int answer = wxID_CANCEL;
    std::vector<std::string> shown;
};

class RecordingBox : public IMessageBox {
public:
    RecordingBox() { SetMessageBox(this); }
    ~RecordingBox() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        shown.push_back(caption + ": " + text);
    }
    std::vector<std::string> shown;
};

// The player's log of today, as a person would read it.
std::string LogText() {
    std::ifstream in(player::LogFilePath());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One status record handed to a receiver as the editor hands it.
void Report(IVelMP4EditorStatusEvent& receiver, int kind, const void* data, uint32_t size) {
    VelMP4EditorStatus status;
    status.nKind = kind;
    status.pData = data;
    status.nSize = size;
    receiver.OnStatus(status);
}

// The job's events as the dialog receives them.
struct PostedEvents {
    explicit PostedEvents(wxWindow* window) {
        for (const int type : {11011, 11012, 11014, 11015, 11016})
            window->Bind(wxEventTypeTag<wxCommandEvent>(type), [this](wxCommandEvent& event) {
                ids.push_back(event.GetId());
                values.push_back(event.GetInt());
                texts.push_back(std::string(event.GetString().utf8_str()));
                event.Skip();
            });
    }
    int Count(int id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
    std::vector<int> ids, values;
    std::vector<std::string> texts;
};

TEST(TrimProgressTest, TheReceiverTurnsStatusesIntoEventsAndTheWindowShowsThem) {
    auto* trim = new wxDialog(nullptr, wxID_ANY, "trim", wxDefaultPosition, wxSize(550, 600));
    trim->Show();
    PostedEvents posted(trim);
    {
        VideoTrimCallBackProgressDlg receiver(trim, "clip.mp4");
        const float half = 0.5f;
        Report(receiver, kEditorProgress, &half, sizeof half);  // no window yet: dropped
        v7test::RunEvents(50);
        EXPECT_TRUE(posted.ids.empty());

        ASSERT_TRUE(receiver.ShowProgressDialog());
        VideoTrimProgressDlg* window = receiver.GetProgressDialog();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetTitle(), "Save file");
        EXPECT_EQ(window->GetSize(), wxSize(500, 150));
        EXPECT_EQ(window->GetMessage()->GetLabel(), "");  // the first SetProgress emptied it
        EXPECT_EQ(window->GetGauge()->GetRange(), 100);
        EXPECT_FALSE(trim->IsEnabled());

        struct Case {
            float fraction;
            int percent;
        };
        for (const Case& c : {Case{0.426f, 42}, Case{0.999f, 99}, Case{1.0f, 100}, Case{0.0f, 0}}) {
            posted.ids.clear(), posted.values.clear(), posted.texts.clear();
            Report(receiver, kEditorProgress, &c.fraction, sizeof c.fraction);
            ASSERT_TRUE(v7test::RunUntil([&] { return !posted.ids.empty(); })) << c.fraction;
            EXPECT_EQ(posted.ids, std::vector<int>{11012});
            EXPECT_EQ(posted.values.front(), c.percent);
            EXPECT_EQ(posted.texts.front(),
                      "Saving file clip.mp4 " + std::to_string(c.percent) + "% ...");
        }
        receiver.SetProgress(42, "Saving file clip.mp4 42% ...");
        EXPECT_EQ(window->GetGauge()->GetValue(), 42);
        EXPECT_EQ(window->GetLastProgress(), 42);
        EXPECT_EQ(window->GetMessage()->GetLabel(), "Saving file clip.mp4 42% ...");

        posted.ids.clear();
        Report(receiver, 7, &half, sizeof half);  // an unknown kind
        const VelMP4EditorFinished finished{5000000001ULL, 30040, 0};
        Report(receiver, kEditorFinished, &finished, sizeof finished);
        Report(receiver, kEditorFinished, nullptr, 0);  // keeps the results
        Report(receiver, kEditorStopped, nullptr, 0);
        posted.values.clear(), posted.texts.clear();
        Report(receiver, kEditorFailed, nullptr, 0);
        // A failure's reason and kind become the event's text and value.
        const VelMP4EditorFailed failed{"video sample 7 gave no picture", kEditorFailureVideo};
        Report(receiver, kEditorFailed, &failed, sizeof failed);
        ASSERT_TRUE(v7test::RunUntil([&] { return posted.ids.size() == 5; }));
        EXPECT_EQ(posted.ids, (std::vector<int>{11011, 11011, 11015, 11016, 11016}));
        EXPECT_EQ(posted.values,
                  (std::vector<int>{0, 0, 0, kEditorFailureOther, kEditorFailureVideo}));
        EXPECT_EQ(posted.texts.back(), "video sample 7 gave no picture");
        EXPECT_EQ(posted.texts[3], "");
        EXPECT_EQ((uint64_t(receiver.GetSizeHigh()) << 32) | receiver.GetSizeLow(), 5000000001ULL);
        EXPECT_EQ(receiver.GetDuration(), 30040u);

        // Cancel hides the window and gives the trim dialog back at once; later progress is
        // dropped.
        receiver.EnableCancel(false);
        EXPECT_FALSE(window->GetCancelButton()->IsEnabled());
        receiver.EnableCancel(true);
        v7test::Click(window, wxID_CANCEL);
        EXPECT_FALSE(window->IsShown());
        EXPECT_TRUE(trim->IsEnabled());
        posted.ids.clear();
        Report(receiver, kEditorProgress, &half, sizeof half);
        v7test::RunEvents(50);
        EXPECT_TRUE(posted.ids.empty());
        // Showing it again shows the same window.
        ASSERT_TRUE(receiver.ShowProgressDialog());
        EXPECT_EQ(receiver.GetProgressDialog(), window);
        EXPECT_TRUE(window->IsShown());
    }
    // The receiver's window went with it and gave the trim dialog back.
    EXPECT_TRUE(trim->IsEnabled());
    trim->Destroy();
    v7test::RunEvents(50);
}

// Clears the calling thread's power to write where file permissions forbid it, so that a
// read-only folder is read-only for a test run as root too; restored on leaving.
class NoPermissionOverride {
public:
    NoPermissionOverride() {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct changed[2] = {m_saved[0], m_saved[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_FOWNER}) changed[0].effective &= ~(1u << cap);
        m_bChanged = syscall(SYS_capset, &m_header, changed) == 0;
    }
    ~NoPermissionOverride() {
        if (m_bChanged) (void)syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_bChanged = false;
};

class TrimJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_journal = std::make_shared<EditorJournal>();
        VideoTrimDialog::SetEditorFactory(
            [journal = m_journal] { return player_trim_test::MakeFakeEditor(journal); });
        VideoTrimDialog::SetPrompts(&m_prompts);
        VideoTrimDialog::SetJobPauseMs(0);
    }
    void TearDown() override {
        m_journal->Release();
        if (m_dialog) m_dialog->Destroy();
        v7test::RunEvents(100);
        if (m_frame) {
            m_frame->SetModified(false);
            m_frame->Destroy();
            v7test::RunEvents(100);
        }
        m_recording.reset();
        VideoTrimDialog::SetEditorFactory(nullptr);
        VideoTrimDialog::SetPrompts(nullptr);
        VideoTrimDialog::SetJobPauseMs(1000);
        LumoraPlayerFrame::SetEngineFactory(nullptr);
    }

    // The recording with chapter `chapter` (0: two media, 1: one) current, and the dialog over it.
    void Open(int chapter, const std::vector<EditorScript>& scripts = {EditorScript()}) {
        m_journal->scripts = scripts;
        m_recording = std::make_unique<TrimRecording>(chapter);
        ASSERT_TRUE(m_recording->Ok());
        m_before = m_recording->Fingerprint();
        m_dialog = new VideoTrimDialog(nullptr, m_recording->Media());
        ASSERT_TRUE(v7test::ShowUntilMapped(*m_dialog));
        ASSERT_TRUE(
            v7test::RunUntil([&] { return m_dialog->GetSectionList()->GetSelection() == 0; }));
        v7test::RunEvents(100);
    }
    // The main frame of the program around the dialog, with an engine of the test's.
    void MakeFrame() {
        LumoraPlayerFrame::SetEngineFactory([]() -> std::unique_ptr<IPlaybackEngine> {
            return std::make_unique<player_test::FakePlaybackEngine>();
        });
        m_frame =
            new LumoraPlayerFrame(nullptr, ID_LUMORAPLAYERFRAME, "Fiddlenark Player",
                                  wxDefaultPosition, wxSize(800, 600), LumoraPlayerFrame::kStyle);
        m_frame->SetPrompts(&m_prompts);
        m_frame->SetDocumentOpened(true);
    }
    static wxString Clock(int seconds) {
        return wxString::Format("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
    // The only section becomes [start, end].
    void Cut(int start, int end) {
        TrimEditCtrlItem* item = m_dialog->GetSectionList()->GetItem(0);
        item->GetEndCtrl()->SetValue(Clock(end));
        v7test::RunEvents(50);
        item->GetStartCtrl()->SetValue(Clock(start));
        v7test::RunEvents(50);
        ASSERT_TRUE(v7test::RunUntil([&] { return m_dialog->IsModified(); }));
    }
    VideoTrimProgressDlg* Window() const {
        return m_dialog->GetStatusReceiver() ? m_dialog->GetStatusReceiver()->GetProgressDialog()
                                             : nullptr;
    }
    bool JobOver() const { return !m_dialog->GetStatusReceiver() && !m_dialog->GetEditor(); }
    bool Holding(int editors) {
        std::lock_guard<std::mutex> lock(m_journal->mutex);
        return m_journal->holding && m_journal->made == editors;
    }
    // The media and info.xml as the test opened them, every name included (no copy left).
    void ExpectUnchanged() { EXPECT_EQ(m_recording->Fingerprint(), m_before); }
    std::vector<std::pair<wxString, wxString>> Sections() const {
        std::vector<std::pair<wxString, wxString>> sections;
        TrimEditListCtrl* list = m_dialog->GetSectionList();
        for (int i = 0; i < list->GetItemCount(); ++i)
            sections.emplace_back(list->GetItem(i)->GetStartCtrl()->GetValue(),
                                  list->GetItem(i)->GetEndCtrl()->GetValue());
        return sections;
    }
    void Snapshot(wxWindow* window, const std::string& name) {
        fs::create_directories(v7test::ArtifactDir("player_trim"));
        (void)v7test::SaveWindowSnapshot(window, v7test::ArtifactDir("player_trim") + "/" + name);
    }

    std::shared_ptr<EditorJournal> m_journal;
    std::unique_ptr<TrimRecording> m_recording;
    std::map<std::string, std::string> m_before;
    VideoTrimDialog* m_dialog = nullptr;
    LumoraPlayerFrame* m_frame = nullptr;
    AnsweringPrompts m_prompts;
};

TEST_F(TrimJobTest, TheKeptRangesBecomeSampleRanges) {
    struct Case {
        int start, end;
        std::vector<std::pair<uint32_t, uint32_t>> segments;  // 1-based, inclusive video samples
    };
    // 25 frames a second: second s begins at sample 25 s + 1; a range ends before the
    // sample that begins the next cut, and the last one at the track's last sample.
    for (const Case& c : {Case{0, 30, {{751, 1500}}}, Case{20, 30, {{1, 500}, {751, 1500}}},
                          Case{0, 13, {{326, 1500}}}, Case{50, 60, {{1, 1250}}}}) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
        m_journal = std::make_shared<EditorJournal>();
        VideoTrimDialog::SetEditorFactory(
            [journal = m_journal] { return player_trim_test::MakeFakeEditor(journal); });
        EditorScript script;
        script.holdAfter = 0;
        Open(1, {script});
        Cut(c.start, c.end);
        v7test::Click(m_dialog, ID_TRIM_APPLY);
        ASSERT_TRUE(v7test::RunUntil([&] { return Holding(1); }, kWaitMs));
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (const VelMP4EditorDataParam& s : m_journal->segments.at(0)) {
            got.emplace_back(s.nFirst, s.nLast);
            EXPECT_EQ(s.nKind, 0);
            EXPECT_EQ(s.bAudioOnly, 0);
        }
        EXPECT_EQ(got, c.segments);
        const MP4EditorParams& params = m_journal->params.at(0);
        EXPECT_EQ(params.strSourcePath, m_recording->Media()[0].ToStdString());
        EXPECT_EQ(params.strTargetPath, m_recording->Media()[0].ToStdString() + ".tmpbak");
        EXPECT_EQ(params.bHasVideo, 1);
        EXPECT_EQ(params.bHasAudio, 1);
        EXPECT_EQ(params.nWidth, 640);
        EXPECT_EQ(params.nHeight, 480);
        EXPECT_EQ(params.nFrameRate, 25);
        EXPECT_EQ(params.nKeyInterval, 2);
        EXPECT_EQ(params.nVideoBitRate, 512u);
        EXPECT_EQ(params.nAudioSampleRate, 44100);
        EXPECT_GE(params.nAudioConfigLength, 2);   // an AudioSpecificConfig
        EXPECT_EQ(params.audioConfig[0] >> 3, 2);  // AAC LC
        EXPECT_GT(params.nSpsLength, 0);
        EXPECT_GT(params.nPpsLength, 0);
        m_journal->Release();
        ASSERT_TRUE(v7test::RunUntil([&] { return JobOver(); }, kWaitMs));
        m_dialog->Destroy();
        m_dialog = nullptr;
        v7test::RunEvents(50);
        m_recording.reset();
    }
}

TEST_F(TrimJobTest, ProgressWindowAtFortyTwoPercentOverTheDisabledDialog) {
    EditorScript script;
    script.fractions = {0.426f};
    script.holdAfter = 0;
    Open(1, {script});
    Cut(0, 30);
    v7test::Click(m_dialog, ID_TRIM_APPLY);
    ASSERT_TRUE(v7test::RunUntil([&] { return Window() && Window()->GetGauge()->GetValue() == 42; },
                                 kWaitMs));
    EXPECT_EQ(Window()->GetMessage()->GetLabel(), "Saving file c2_1.mp4 42% ...");
    EXPECT_FALSE(m_dialog->IsEnabled());
    EXPECT_TRUE(Window()->GetCancelButton()->IsEnabled());
    Snapshot(m_dialog, "job_dialog_disabled.png");
    Snapshot(Window(), "job_progress_42.png");
}

TEST_F(TrimJobTest, TwoMediaAreWrittenInOneWindowBeforeEitherIsReplaced) {
    EditorScript first;
    first.size = 1111;
    first.duration = 30000;
    EditorScript second;
    second.fractions = {0.25f};
    second.holdAfter = 0;
    second.size = 2222;
    second.duration = 30040;
    Open(0, {first, second});
    const auto& media = m_recording->Media();
    Cut(0, 30);
    v7test::Click(m_dialog, ID_TRIM_APPLY);
    VideoTrimProgressDlg* window = nullptr;
    ASSERT_TRUE(v7test::RunUntil([&] { return (window = Window()) != nullptr; }));
    ASSERT_TRUE(v7test::RunUntil([&] { return Holding(2); }, kWaitMs));
    EXPECT_EQ(m_journal->targets, (std::vector<std::string>{media[0].ToStdString() + ".tmpbak",
                                                            media[1].ToStdString() + ".tmpbak"}));
    // The same window, naming the second file from its first report on. The first file's
    // reports, 25 % among them, may still be on their way to the window: the test waits for
    // the second's.
    ASSERT_TRUE(v7test::RunUntil([&] {
        return Window() && Window()->GetMessage()->GetLabel() == "Saving file c1_right.mp4 25% ...";
    })) << (Window() ? Window()->GetMessage()->GetLabel() : wxString("no window"));
    EXPECT_EQ(Window(), window);
    EXPECT_EQ(Window()->GetLastProgress(), 25);
    // Neither medium nor info.xml has changed while the second is written.
    auto now = m_recording->Fingerprint();
    EXPECT_TRUE(now.count("media/c1_left.mp4.tmpbak"));
    for (const char* name : {"info.xml", "media/c1_left.mp4", "media/c1_right.mp4"})
        EXPECT_EQ(now[name], m_before[name]);

    m_journal->Release();
    ASSERT_TRUE(v7test::RunUntil([&] { return JobOver(); }, kWaitMs));
    now = m_recording->Fingerprint();
    EXPECT_NE(now["media/c1_left.mp4"], m_before["media/c1_left.mp4"]);
    EXPECT_NE(now["media/c1_right.mp4"], m_before["media/c1_right.mp4"]);
    for (const auto& [name, sum] : now) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    EXPECT_EQ(m_recording->DiskValue("Info/Recording/Chapter[1]/Media/MediaFile[1]/Size"), "1111");
    EXPECT_EQ(m_recording->DiskValue("Info/Recording/Chapter[1]/Media/MediaFile[2]/Size"), "2222");
}

// The document before and after a trim of 0-30 s: one medium (its single scene kept,
// shortened) and two media (the first scene, in the cut part, gone with its picture).
TEST_F(TrimJobTest, TheDocumentFollowsTheTrim) {
    struct Case {
        int chapter;
        std::string id;
        std::vector<std::string> mediaIds;  // unique in the recording
        std::vector<EditorScript> scripts;
        long duration, scenes;
        unsigned long long size;
        std::vector<std::string> scenesAfter;  // StartTime-EndTime
        std::vector<std::string> picturesGone;
    };
    EditorScript a;
    a.size = 1111;
    a.duration = 30000;
    EditorScript b;
    b.size = 2222;
    b.duration = 30040;
    const std::vector<Case> cases = {
        {1, "2", {"3"}, {a}, 30000, 1, 1111, {"0-30000"}, {}},
        {0, "1", {"1", "2"}, {a, b}, 30000, 1, 3333, {"0-29999"}, {"index/c1_1.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("chapter " + c.id);
        m_journal = std::make_shared<EditorJournal>();
        VideoTrimDialog::SetEditorFactory(
            [journal = m_journal] { return player_trim_test::MakeFakeEditor(journal); });
        MakeFrame();
        Open(c.chapter, c.scripts);
        auto value = [&](const std::string& path) {
            return std::stoll("0" + m_recording->DiskValue(path));
        };
        const std::string chapter = "Info/Recording/Chapter[" + c.id + "]/";
        const long long totalDuration = value("Info/Recording/TotalDuration");
        const long long totalScene = value("Info/Recording/TotalScene");
        const long long totalSize = value("Info/Recording/TotalSize");
        const long long oldDuration = value(chapter + "Duration");
        const long long oldScenes = value(chapter + "SceneCount");
        long long oldSize = 0;
        for (const std::string& medium : c.mediaIds)
            oldSize += value(chapter + "Media/MediaFile[" + medium + "]/Size");
        std::printf(
            "[ figures  ] chapter %s before: Duration %lld SceneCount %lld Size %lld; totals %lld %lld %lld\n",
            c.id.c_str(), oldDuration, oldScenes, oldSize, totalDuration, totalScene, totalSize);
        for (const std::string& picture : c.picturesGone)
            EXPECT_TRUE(fs::exists(m_recording->Dir() + "/" + picture));

        Cut(0, 30);
        v7test::Click(m_dialog, ID_TRIM_APPLY);
        ASSERT_TRUE(v7test::RunUntil([&] { return JobOver(); }, kWaitMs));

        EXPECT_EQ(value(chapter + "Duration"), c.duration);
        EXPECT_EQ(value(chapter + "SceneCount"), c.scenes);
        EXPECT_EQ(value("Info/Recording/TotalDuration"), totalDuration + c.duration - oldDuration);
        EXPECT_EQ(value("Info/Recording/TotalScene"), totalScene + c.scenes - oldScenes);
        EXPECT_EQ(value("Info/Recording/TotalSize"), totalSize + (long long)c.size - oldSize);
        std::printf(
            "[ figures  ] chapter %s after: Duration %lld SceneCount %lld; totals %lld %lld %lld\n",
            c.id.c_str(), value(chapter + "Duration"), value(chapter + "SceneCount"),
            value("Info/Recording/TotalDuration"), value("Info/Recording/TotalScene"),
            value("Info/Recording/TotalSize"));
        std::vector<std::string> scenes;
        const player::ChapterNode current =
            player::ChapterNodeManager::GetInstance()->GetCurrentChapter();
        for (const player::SceneNode& scene : current.GetScenes().GetScenes())
            scenes.push_back(std::to_string(scene.nStartTime) + "-" +
                             std::to_string(scene.nEndTime));
        EXPECT_EQ(scenes, c.scenesAfter);
        for (const std::string& picture : c.picturesGone)
            EXPECT_FALSE(fs::exists(m_recording->Dir() + "/" + picture));
        // The frame reopened the chapter, stopped, with the document marked changed.
        EXPECT_TRUE(m_frame->IsModified());
        EXPECT_FALSE(m_frame->GetEngine()->IsPlaying());
        EXPECT_EQ(player::ChapterNodeManager::GetInstance()->GetCurrentChapter().GetId(),
                  std::stoi(c.id));
        // Apply mode: the dialog back with one section over the new length.
        EXPECT_TRUE(m_dialog->IsShown());
        EXPECT_TRUE(m_dialog->IsEnabled());
        EXPECT_EQ(Sections().size(), 1u);
        EXPECT_FALSE(m_dialog->FindWindow(ID_TRIM_APPLY)->IsEnabled());
        EXPECT_TRUE(m_prompts.shown.empty()) << m_prompts.shown.front();

        m_dialog->Destroy();
        m_dialog = nullptr;
        m_frame->SetModified(false);
        m_frame->Destroy();
        m_frame = nullptr;
        v7test::RunEvents(100);
        m_recording.reset();
    }
}

// Cancel at each moment leaves the recording byte for byte as it was, with no copy left.
TEST_F(TrimJobTest, CancelLeavesTheRecordingAsItWas) {
    enum Mode { kApply, kOk };
    struct Case {
        std::string name;
        Mode mode;
        int heldEditor;  // the editor that holds: 1 the first medium's, 2 the second's
        bool dialogShown;
    };
    for (const Case& c :
         {Case{"apply, first medium", kApply, 1, true},
          Case{"apply, second medium", kApply, 2, true}, Case{"OK, first medium", kOk, 1, false}}) {
        SCOPED_TRACE(c.name);
        m_journal = std::make_shared<EditorJournal>();
        VideoTrimDialog::SetEditorFactory(
            [journal = m_journal] { return player_trim_test::MakeFakeEditor(journal); });
        EditorScript holds;
        holds.holdAfter = 1;
        std::vector<EditorScript> scripts = c.heldEditor == 1
                                                ? std::vector<EditorScript>{holds}
                                                : std::vector<EditorScript>{EditorScript(), holds};
        Open(0, scripts);
        Cut(20, 30);
        const auto sections = Sections();
        PostedEvents posted(m_dialog);
        v7test::Click(m_dialog, c.mode == kApply ? ID_TRIM_APPLY : ID_TRIM_OK);
        ASSERT_TRUE(v7test::RunUntil([&] { return Holding(c.heldEditor); }, kWaitMs));
        ASSERT_NE(Window(), nullptr);
        v7test::Click(Window(), wxID_CANCEL);
        EXPECT_TRUE(m_dialog->IsEnabled());  // at once, before the editor stopped
        ASSERT_TRUE(v7test::RunUntil([&] { return JobOver(); }, kWaitMs));
        v7test::RunEvents(100);
        EXPECT_EQ(posted.Count(11014), 1);
        EXPECT_EQ(m_journal->stops, 1);
        ExpectUnchanged();
        EXPECT_TRUE(m_prompts.shown.empty());
        EXPECT_EQ(m_dialog->IsShown(), c.dialogShown);
        if (c.mode == kApply) {
            EXPECT_EQ(Sections(), sections);
            EXPECT_TRUE(m_dialog->IsModified());
            EXPECT_TRUE(m_dialog->FindWindow(ID_TRIM_APPLY)->IsEnabled());
        }
        m_journal->Release();
        m_dialog->Destroy();
        m_dialog = nullptr;
        v7test::RunEvents(50);
        m_recording.reset();
    }
}

// A job the close question started: Cancel is disabled, and closing the window asks for
// one cancel unless the window already shows more than 99.
TEST_F(TrimJobTest, ClosingTheWindowOfAJobTheCloseQuestionStarted) {
    struct Case {
        float fraction;
        int cancels;
        bool trimmed;
    };
    for (const Case& c : {Case{0.5f, 1, false}, Case{1.0f, 0, true}}) {
        SCOPED_TRACE(c.fraction);
        m_journal = std::make_shared<EditorJournal>();
        VideoTrimDialog::SetEditorFactory(
            [journal = m_journal] { return player_trim_test::MakeFakeEditor(journal); });
        EditorScript script;
        script.fractions = {c.fraction};
        script.holdAfter = 0;
        Open(1, {script});
        Cut(0, 30);
        PostedEvents posted(m_dialog);
        m_prompts.answer = wxID_YES;
        m_dialog->Close();
        ASSERT_TRUE(v7test::RunUntil([&] { return Holding(1); }, kWaitMs));
        ASSERT_TRUE(v7test::RunUntil(
            [&] { return Window() && Window()->GetLastProgress() == int(c.fraction * 100); }));
        EXPECT_FALSE(Window()->GetCancelButton()->IsEnabled());
        Window()->Close();
        v7test::RunEvents(100);
        EXPECT_EQ(posted.Count(11014), c.cancels);
        m_journal->Release();
        ASSERT_TRUE(v7test::RunUntil([&] { return JobOver(); }, kWaitMs));
        v7test::RunEvents(100);
        EXPECT_FALSE(m_dialog->IsShown());  // a save-and-close job closes the dialog either way
        EXPECT_EQ(m_recording->Fingerprint() != m_before, c.trimmed);
        m_dialog->Destroy();
        m_dialog = nullptr;
        v7test::RunEvents(50);
        m_recording.reset();
        m_prompts.shown.clear();
    }
}

// Each failure leaves the recording as it was and says so, in the box and in the player's
// log: the editor's reason (of the video, or of anything else), the disk-full text only for
// a full device.
TEST_F(TrimJobTest, FailuresLeaveTheRecordingAsItWas) {
    struct Case {
        std::string name;
        int chapter;
        std::vector<EditorScript> scripts;
        std::function<void(TrimJobTest&)> during;  // while the last editor holds
        std::string message;                       // the start of the box's text
        bool readOnly;
    };
    EditorScript fails;
    fails.fail = true;
    EditorScript videoFails = fails;
    videoFails.failure = kEditorFailureVideo;
    videoFails.failureReason =
        "the editor has no encoder whose parameter sets equal the file's (they differ in: "
        "picture order count)";
    EditorScript soundFails = fails;
    soundFails.failure = kEditorFailureOther;
    soundFails.failureReason = "the editor could not read sound sample 12: a short read";
    EditorScript diskFull = fails;
    diskFull.failure = kEditorFailureDiskFull;
    diskFull.failureReason = "the output could not be written: its device is full";
    EditorScript refuses;
    refuses.refuseStart = true;
    EditorScript holds;
    holds.holdAfter = 0;
    EditorScript folder;
    folder.targetIsFolder = true;
    const std::vector<Case> cases = {
        {"the editor reports a failure without a reason",
         1,
         {fails},
         nullptr,
         "Error: The recording cannot be cut here.",
         false},
        {"the editor cannot re-encode the video",
         1,
         {videoFails},
         nullptr,
         "Error: The recording's video cannot be cut here: " + videoFails.failureReason,
         false},
        {"the editor cannot read the sound",
         1,
         {soundFails},
         nullptr,
         "Error: The recording cannot be cut here: " + soundFails.failureReason,
         false},
        {"the output's device is full", 1, {diskFull}, nullptr, kDiskFull, false},
        {"the second medium's output's device is full",
         0,
         {EditorScript(), diskFull},
         nullptr,
         kDiskFull,
         false},
        {"the second start refused",
         0,
         {EditorScript(), refuses},
         nullptr,
         "Error: The recording cannot be cut here.",
         false},
        {"a read-only media folder at replacement",
         1,
         {holds},
         nullptr,
         "Error: Cannot replace ",
         true},
        {"the first medium cannot be replaced after the second was",
         0,
         {folder, EditorScript()},
         nullptr,
         "Error: Cannot replace ",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_journal = std::make_shared<EditorJournal>();
        VideoTrimDialog::SetEditorFactory(
            [journal = m_journal] { return player_trim_test::MakeFakeEditor(journal); });
        m_prompts.shown.clear();
        const size_t logged = LogText().size();
        Open(c.chapter, c.scripts);
        Cut(0, 30);
        const std::string mediaDir = m_recording->Dir() + "/media";
        v7test::Click(m_dialog, ID_TRIM_APPLY);
        std::unique_ptr<NoPermissionOverride> noOverride;
        if (c.readOnly) {
            ASSERT_TRUE(v7test::RunUntil([&] { return Holding(1); }, kWaitMs));
            ASSERT_EQ(::chmod(mediaDir.c_str(), 0555), 0);
            noOverride = std::make_unique<NoPermissionOverride>();
            m_journal->Release();
        }
        ASSERT_TRUE(v7test::RunUntil([&] { return JobOver(); }, kWaitMs));
        v7test::RunEvents(100);
        noOverride.reset();
        ASSERT_EQ(m_prompts.shown.size(), 1u);
        EXPECT_EQ(m_prompts.shown[0].rfind(c.message, 0), 0u) << m_prompts.shown[0];
        const std::string line =
            "video trim failed: " + m_prompts.shown[0].substr(std::string("Error: ").size());
        EXPECT_NE(LogText().substr(logged).find(line + "\n"), std::string::npos) << LogText();
        if (c.readOnly) {
            ::chmod(mediaDir.c_str(), 0755);
            // The copy could not be removed from the read-only folder; nothing else changed.
            auto now = m_recording->Fingerprint();
            now.erase("media/c2_1.mp4.tmpbak");
            EXPECT_EQ(now, m_before);
        } else {
            ExpectUnchanged();
        }
        EXPECT_TRUE(m_dialog->IsShown());
        EXPECT_TRUE(m_dialog->IsEnabled());
        EXPECT_TRUE(m_dialog->IsModified());
        m_dialog->Destroy();
        m_dialog = nullptr;
        v7test::RunEvents(50);
        m_recording.reset();
    }
}

// A cancel that meets an editor which has just finished (its "done" still queued) ends the
// job there: nothing is applied and no copy stays, and the "done" that follows is ignored.
TEST_F(TrimJobTest, ACancelAfterTheEditorFinishedEndsTheJob) {
    EditorScript quick;
    quick.progressPeriodMs = 0;
    Open(1, {quick});
    Cut(0, 30);
    v7test::Click(m_dialog, ID_TRIM_APPLY);
    ASSERT_TRUE(v7test::WaitUntil([&] { return m_journal->finished == 1; }, kWaitMs));
    wxCommandEvent cancel(TrimJobEventType(ID_TRIM_JOB_CANCEL), ID_TRIM_JOB_CANCEL);
    m_dialog->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_TRUE(JobOver());
    v7test::RunEvents(200);
    EXPECT_EQ(m_journal->stops, 0);
    ExpectUnchanged();
    EXPECT_TRUE(m_dialog->IsShown());
    EXPECT_TRUE(m_dialog->IsModified());
}

// Nothing left to keep: the trim does not start, nothing is written, the reason goes back.
TEST_F(TrimJobTest, CuttingTheWholeLengthStartsNothing) {
    Open(1);
    TrimEditListCtrl* list = m_dialog->GetSectionList();
    ASSERT_EQ(list->GetItemCount(), 1);  // the first section covers the whole medium
    EXPECT_FALSE(m_dialog->StartTrim(0));
    EXPECT_EQ(m_dialog->GetTrimFailure(), "The sections leave nothing of the medium to keep.");
    EXPECT_TRUE(m_journal->segments.empty());
    EXPECT_EQ(m_dialog->GetStatusReceiver(), nullptr);
    ExpectUnchanged();
}

// The dialog going away while the editor runs (the player closing): the editor stops
// with its receiver detached, and no copy stays.
TEST_F(TrimJobTest, TheDialogGoingAwayStopsTheEditor) {
    EditorScript holds;
    holds.holdAfter = 0;
    holds.progressPeriodMs = 0;  // only the worker reports: its one progress, then nothing
    Open(0, {holds});
    Cut(0, 30);
    v7test::Click(m_dialog, ID_TRIM_APPLY);
    ASSERT_TRUE(v7test::RunUntil([&] { return Holding(1); }, kWaitMs));
    const int statuses = m_journal->statuses;
    delete m_dialog;
    m_dialog = nullptr;
    EXPECT_EQ(m_journal->stops, 1);
    EXPECT_EQ(m_journal->statuses, statuses);  // the stop reported to nobody
    v7test::RunEvents(100);
    ExpectUnchanged();
}

// The editor's two threads report while Cancel and the window's close arrive.
TEST_F(TrimJobTest, ReportsFromTwoThreadsWhileCancelAndCloseArrive) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        m_journal = std::make_shared<EditorJournal>();
        VideoTrimDialog::SetEditorFactory(
            [journal = m_journal] { return player_trim_test::MakeFakeEditor(journal); });
        EditorScript busy;
        busy.fractions.clear();
        for (int i = 1; i <= 400; ++i) busy.fractions.push_back(i / 1000.0f);
        // The worker holds at its end so that the cancel comes while it runs; the progress
        // thread goes on reporting meanwhile.
        busy.holdAfter = 399;
        busy.progressPeriodMs = 1;
        Open(0, {busy});
        Cut(10, 20);
        v7test::Click(m_dialog, round % 2 ? ID_TRIM_OK : ID_TRIM_APPLY);
        ASSERT_TRUE(
            v7test::RunUntil([&] { return m_journal->statuses > 20 + 10 * round; }, kWaitMs));
        if (VideoTrimProgressDlg* window = Window()) {
            v7test::Click(window, wxID_CANCEL);
            window->Close();
        }
        ASSERT_TRUE(v7test::RunUntil([&] { return JobOver(); }, kWaitMs));
        v7test::RunEvents(50);
        ExpectUnchanged();
        m_dialog->Destroy();
        m_dialog = nullptr;
        v7test::RunEvents(50);
        m_recording.reset();
    }
}

// The process killed at any moment while it replaces media by their copies leaves every
// medium whole: each is one of its two versions and reads as an MP4.
TEST(TrimReplacementTest, AKilledReplacementLeavesEveryMediumWhole) {
    TrimRecording recording(0);
    ASSERT_TRUE(recording.Ok());
    const std::string dir = v7test::TempPath("killed_replacement");
    fs::create_directories(dir);
    std::vector<std::string> argv{v7test::TestProgramDir() + "/trim_replace_child"};
    std::vector<std::string> media;
    std::vector<std::set<std::string>> versions;
    for (size_t i = 0; i < recording.Media().size(); ++i) {
        const std::string source = recording.Media()[i].ToStdString();
        const std::string medium = dir + "/m" + std::to_string(i) + ".mp4";
        const std::string other = dir + "/other" + std::to_string(i) + ".mp4";
        fs::copy_file(source, medium, fs::copy_options::overwrite_existing);
        const std::string out = player_trim_test::Shell(
            "ffmpeg -nostdin -v error -y -ss 30 -i " + player_trim_test::Quoted(source) +
            " -c copy " + player_trim_test::Quoted(other));
        ASSERT_TRUE(fs::exists(other)) << out;
        versions.push_back({player_trim_test::Md5(medium), player_trim_test::Md5(other)});
        media.push_back(medium);
        argv.push_back(medium);
        argv.push_back(other);
    }
    std::mt19937 random(99);
    int replaced = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const std::string log = dir + "/child.log";
        fs::remove(log);
        v7test::ChildLaunch launch;
        launch.argv = argv;
        launch.stdoutPath = log;
        launch.stderrToStdout = true;
        std::string error;
        const pid_t pid = v7test::LaunchChild(launch, error);
        ASSERT_GT(pid, 0) << error;
        ASSERT_TRUE(v7test::WaitUntil([&] {
            std::ifstream in(log);
            std::string word;
            return in >> word && word == "ready";
        }));
        // A moment of the loop's own choosing: the copies, the renames or between them.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 120)(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        v7test::ChildReaped(pid);
        EXPECT_TRUE(WIFSIGNALED(status))
            << player_trim_test::Shell("cat " + player_trim_test::Quoted(log));
        for (size_t i = 0; i < media.size(); ++i) {
            const std::string sum = player_trim_test::Md5(media[i]);
            EXPECT_TRUE(versions[i].count(sum)) << media[i];
            if (sum != *versions[i].begin() && sum != "") ++replaced;
        }
    }
    for (const std::string& medium : media) {
        int status = 0;
        const std::string out =
            player_trim_test::Shell("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                        player_trim_test::Quoted(medium),
                                    &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_GT(std::atof(out.c_str()), 25.0) << out;
    }
    std::printf("[ figures  ] %d medium checks found the other version\n", replaced);
}

}  // namespace
