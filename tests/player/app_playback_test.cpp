// The player's command road with a fake engine on a screen of its own: the command map,
// the picture road, the frame's playback control and its journal of engine calls, the
// chapter and scene menus, the scene jump from stopped, the volume, the playback and
// trim commands, section playback and the video panes.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/lumora_player_frame.h"
#include "app/playback_commands.h"
#include "util/player_ids.h"
#include "app/player_prompts.h"
#include "app/render_commands.h"
#include "app/small_video_panel.h"
#include "app/work_item_command_map.h"
#include "config/message_box.h"
#include "document/chapter_navigation.h"
#include "document/pl7_info_profile.h"
#include "document/remove_dir_traverser.h"
#include "document/work_dir.h"
#include "fake_playback_engine.h"
#include "playback/first_frame_flags.h"
#include "playback/render_command_data.h"
#include "playback/video_render_wnd.h"
#include "recording_fixture.h"
#include "test_paths.h"
#include "window_grab.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

// Registered during static initialisation, in this order: googletest sets environments up in order
// of registration and tears them down in reverse, so the screen is there before the wx application
// starts and outlives it. Googletest owns and deletes both.
const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_playback_app_tests", true}));

namespace fs = std::filesystem;
using namespace player;
using namespace player_test;
using Lines = std::vector<std::string>;

// For failure messages: a journal that differs is printed one call to a line.
std::string Join(const Lines& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// What a pane was told, in order.
class RecordingPane : public IPlaybackPane {
public:
    // The third argument is left out of the record, so no expectation in these tests depends on
    // it.
    void SetVideoSize(int w, int h, int) override {
        m_calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    // Written through a stream rather than std::to_string, so 65.44 is recorded as "65.44" and 3.0
    // as "3", which is the form the expected lines use.
    void SetSliderRange(double low, double high) override {
        std::ostringstream line;
        line << "range " << low << " " << high;
        m_calls.push_back(line.str());
    }
    // The two flags are recorded as 1 or 0: "position 3.5 1 0" is a normal position that is not
    // the last. The separate count lets a test check how many pictures got through without
    // spelling out the calls.
    void SetPosition(double seconds, bool normal, bool last) override {
        std::ostringstream line;
        line << "position " << seconds << " " << normal << " " << last;
        m_calls.push_back(line.str());
        ++m_nPositions;
    }
    // Time texts go into a list of their own, so a test that compares m_calls as a whole does not
    // have to list them.
    void SetTimeText(const wxString& text) override { m_texts.push_back(text.ToStdString()); }
    void ShowPlaying() override { m_calls.push_back("playing"); }
    void ShowPaused() override { m_calls.push_back("paused"); }
    void ShowStopped() override { m_calls.push_back("stopped"); }
    void TogglePlayImages() override { m_calls.push_back("toggle"); }
    void EnableNextScene(bool enable) override {
        m_calls.push_back(std::string("next ") + (enable ? "1" : "0"));
    }
    void EnablePreviousScene(bool enable) override {
        m_calls.push_back(std::string("previous ") + (enable ? "1" : "0"));
    }
    void SetVolume(int percent) override { m_calls.push_back("volume " + std::to_string(percent)); }
    void ShowToolBar(bool show) override {
        m_calls.push_back(std::string("toolbar ") + (show ? "1" : "0"));
    }

    Lines m_calls;
    Lines m_texts;
    int m_nPositions = 0;
};

// A frame double for the commands that reach the panes through the main frame.
class PanesFrame : public IPlaybackFrame {
public:
    // The double installs itself as the process-wide playback frame for as long as it lives. It
    // has to exist before a command that looks for the panes through the frame is run, and the
    // destructor clears the pointer so that later tests do not reach a dead object.
    PanesFrame() { SetPlaybackFrame(this); }
    ~PanesFrame() override { SetPlaybackFrame(nullptr); }
    bool OpenNextChapter() override { return false; }
    bool OpenChapter(int) override { return false; }
    bool StartPlayback() override { return false; }
    void RunEngine() override {}
    void StopPlayback() override {}
    void LayoutPlaybackFrame() override {}
    bool SendMenuCommand(int) override { return false; }
    void UpdateFrameUI(bool) override {}
    IPlaybackPane* GetLeftPlaybackPane() override { return &m_left; }
    IPlaybackPane* GetRightPlaybackPane() override { return &m_right; }
    RecordingPane m_left, m_right;
};

// Counts the stop events posted to the dialog.
class DialogHandler : public wxEvtHandler {
public:
    // QueueEvent takes ownership of the event, so it is deleted here. Nothing is dispatched: the
    // count goes up at the moment of posting, and a count of 0 means that no stop has been posted
    // yet, not merely that one is waiting in a queue.
    void QueueEvent(wxEvent* event) override {
        if (event->GetId() == ID_CMD_STOP) ++m_nStops;
        delete event;
    }
    // Atomic because wxWidgets allows QueueEvent to be called from threads other than the main
    // one, while the test reads the count on the main thread.
    std::atomic<int> m_nStops{0};
};

// Stands in for the trim dialog and writes the calls that matter to the tests into one list, so
// their order across several commands can be compared. The scene button calls are ignored.
class RecordingDialog : public IVideoTrimDialog {
public:
    // The time is cut to whole seconds: 10.2 would be recorded as "time 10".
    void OnPlayTime(double playing, double) override {
        m_calls.push_back("time " + std::to_string(int(playing)));
    }
    double GetTotalSeconds() override { return 60.0; }
    void SetTimeText(const wxString& text) override {
        m_calls.push_back("text " + text.ToStdString());
    }
    void EnableNextScene(bool) override {}
    void EnablePreviousScene(bool) override {}
    bool IsPlayingSections() override { return true; }
    // The result is set by the test through m_bStarts. With the default of true a replay from
    // stopped goes on to RunEngine.
    bool StartPlayback() override {
        m_calls.push_back("StartPlayback");
        return m_bStarts;
    }
    void RunEngine() override { m_calls.push_back("RunEngine"); }
    void ShowPlaying() override { m_calls.push_back("ShowPlaying"); }
    void ShowPaused() override { m_calls.push_back("ShowPaused"); }
    void ResetPlayControls() override { m_calls.push_back("ResetPlayControls"); }
    void PlayFrom(double seconds, bool hold) override {
        m_calls.push_back("PlayFrom " + std::to_string(int(seconds)) + " " + (hold ? "1" : "0"));
    }
    void SelectTrimItem(int index) override {
        m_calls.push_back("select " + std::to_string(index));
    }
    wxEvtHandler* GetDialogEventHandler() override { return &m_handler; }
    Lines m_calls;
    bool m_bStarts = true;
    DialogHandler m_handler;
};

// Takes the place of the application's message box while it lives and keeps the texts. A real
// modal box would wait for a user and hang the test.
class Boxes : public IMessageBox {
public:
    Boxes() { SetMessageBox(this); }
    ~Boxes() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string&) override {
        m_texts.push_back(text);
    }
    // Looks for a part of a text, so a test does not depend on the rest of the wording around it.
    bool Saw(const std::string& part) const {
        return std::any_of(m_texts.begin(), m_texts.end(),
                           [&](const auto& t) { return t.find(part) != std::string::npos; });
    }
    Lines m_texts;
};

// Answers every question with No at once, so that no modal prompt stops a test.
class QuietPrompts : public PlayerPrompts {
public:
    int MessageBox(wxWindow*, const wxString&, const wxString&, long) override { return wxID_NO; }
    void AboutBox(const wxAboutDialogInfo&) override {}
};

// A recording in a work folder, loaded as the open description, its chapters in the
// navigator. The first chapter's scenes start at 0 and 2999 ms and are titled "Intro"
// and "".
class Recording {
public:
    // Chapter ids start at 10, so id and index differ: index 1 is chapter 11 and index 12 is
    // chapter 22. The order matters: the folder is made first, the changed description is written
    // over info.xml after the recording's files, and the navigator is reloaded after the
    // description is loaded. The checks are EXPECT because the ASSERT macros return from the
    // function and cannot be used in a constructor.
    explicit Recording(int chapters) {
        EXPECT_TRUE(CreateNewWorkDir(m_folder));
        std::vector<FixtureChapter> list;
        for (int i = 0; i < chapters; ++i) {
            FixtureChapter chapter = SimpleChapter(10 + i);
            if (i == 0) chapter.scenes = {{0, 2998, "index/a.jpg"}, {2999, 5999, "index/b.jpg"}};
            list.push_back(chapter);
        }
        const std::string folder(m_folder.utf8_str());
        WriteRecordingFiles(folder, list);
        std::string xml = RecordingXml(list);
        ReplaceFirst(xml, "<Title>Scene 1</Title>", "<Title>Intro</Title>");
        ReplaceFirst(xml, "<Title>Scene 2</Title>", "<Title></Title>");
        std::ofstream(folder + "/info.xml") << xml;
        EXPECT_TRUE(PL7InfoProfile::GetInstance()->Load(m_folder + "/info.xml"));
        ChapterNodeManager::GetInstance()->Reload();
    }
    // The navigator and the description are singletons that outlive the test, so everything set on
    // them is taken back here. The engine pointer is dropped first: an engine declared after the
    // recording in a test has already been destroyed by now.
    ~Recording() {
        ChapterNodeManager::GetInstance()->SetNavigationEngine(nullptr);
        ChapterNodeManager::GetInstance()->Clear();
        ChapterNodeManager::GetInstance()->SetCurrentChapterIndex(-1);
        PL7InfoProfile::GetInstance()->Unload();
        RemoveFolderTree(m_folder);
    }

private:
    // Changes the first match and leaves later ones, so the same title further on in the
    // description stays as it was. A text without a match is left unchanged.
    static void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    wxString m_folder;
};

// The record is allocated here and the event carries just the pointer. wxCommandEvent does not
// delete its client object and a copy of the event shares the same record, so whatever handles the
// event has to free it, once. The tests check this by comparing RenderCommandData::LiveCount()
// before and after.
wxCommandEvent Picture(const std::string& tag, double playing, const std::string& text = "") {
    wxCommandEvent event(wxEVT_MENU, ID_CMD_RENDER_LEFT);
    auto* record = new RenderCommandData;
    record->SetData(tag);
    record->SetPlayingTime(playing);
    event.SetClientObject(record);
    event.SetString(text);
    return event;
}

// Map rules.

class CountedCommand : public IWorkItemCommand {
public:
    // Both counters belong to the test and are reached by pointer, so they have to outlive the
    // command, and therefore also the map that owns it. The run counter may be null.
    explicit CountedCommand(int* deleted, int* runs = nullptr)
        : m_pDeleted(deleted), m_pRuns(runs) {}
    ~CountedCommand() override { ++*m_pDeleted; }
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent&) override {
        if (m_pRuns) ++*m_pRuns;
        return true;
    }

private:
    int* m_pDeleted;
    int* m_pRuns;
};

// The deletion count tells who owns what. It is 1 after the refused command is deleted by the
// test, 2 after Remove, still 2 after a second Remove of the same id, and 4 once the map goes out
// of scope with two commands in it.
TEST(CommandMapTest, KeepsTheFirstCommandRunsRegisteredIdsAndDeletesOnRemoveAndAtTheEnd) {
    int deleted = 0;
    int runs = 0;
    {
        WorkItemCommandMap map;
        EXPECT_TRUE(map.Register(11005, new CountedCommand(&deleted, &runs)));
        // The second is not stored: the caller keeps it (and deletes it here).
        std::unique_ptr<CountedCommand> second(new CountedCommand(&deleted, &runs));
        // Passed with get() and not release(), because a refused command stays with the caller.
        // Had the map kept it as well, the reset below would leave the map with a dangling
        // pointer.
        EXPECT_FALSE(map.Register(11005, second.get()));
        second.reset();
        EXPECT_EQ(deleted, 1);
        wxCommandEvent event(wxEVT_MENU, 11005);
        EXPECT_TRUE(map.Run(11005, event));
        EXPECT_FALSE(map.Run(11006, event));
        EXPECT_EQ(runs, 1);
        map.Remove(11005);
        EXPECT_EQ(deleted, 2);
        map.Remove(11005);  // nothing left
        EXPECT_TRUE(map.Register(11005, new CountedCommand(&deleted)));
        EXPECT_TRUE(map.Register(11009, new CountedCommand(&deleted)));
    }
    EXPECT_EQ(deleted, 4);
}

// The picture road.

class PictureRoadTest : public ::testing::Test {
protected:
    // The flag is global to the process. Lowering it here keeps a test that ended early from
    // making the next one wait for a first picture.
    void TearDown() override { RenderVideoWaitForFirstFrame().store(false); }
};

// Each row runs pictures from the fake engine's thread through a real event queue into the command
// and compares what the pane was told. A row gets a recording, engine and pane of its own, but the
// dropping of stale pictures is static state: the first row's picture tagged "1" ends it, which
// the later rows with only "2" pictures rely on.
TEST_F(PictureRoadTest, SequencesThroughTheFakeEnginesThread) {
    struct Case {
        const char* name;
        bool bChapter;
        bool bStopped;
        double fMaxMs;
        std::vector<FakePicture> pictures;
        Lines texts;
        int nPositions;
        Lines positions;  // when not empty, every position call
    };
    auto p = [](const char* tag, double t, const char* text = "", double sample = 0.0) {
        FakePicture picture;
        picture.strTag = tag;
        picture.fPlayingTime = t;
        picture.strText = text;
        picture.fSampleTime = sample;
        return picture;
    };
    // The times run from 7.0 to 7.81 and so share the whole second 7: the position is expected ten
    // times but the text once.
    std::vector<FakePicture> tenInOneSecond;
    for (int i = 0; i < 10; ++i) tenInOneSecond.push_back(p("2", 7.0 + i * 0.09));
    // Times in the text are cut to whole seconds, not rounded: 200999 ms gives 00:03:20 and 65.4 s
    // gives 00:01:05. The position adds the sample time in milliseconds, so 65.4 s and 40 ms make
    // 65.44. A playing time of -1 still gives a position call but no text, and without a current
    // chapter the text has no length after the slash.
    const std::vector<Case> cases = {
        {"stale pictures after a stop are dropped until a first one",
         true,
         true,
         20000.0,
         {p("2", 1.0), p("2", 2.0), p("1", 5.0), p("2", 5.5)},
         {"00:00:05/00:00:20"},
         2,
         {}},
        {"updaterightnow in any case is not normal playing",
         true,
         false,
         20000.0,
         {p("2", 3.0, "updaterightnow"), p("2", 3.0, "UpdateRightNow"), p("2", 3.5)},
         {"00:00:03/00:00:20"},
         3,
         {"position 3 0 0", "position 3 0 0", "position 3.5 1 0"}},
        {"ten pictures within one second",
         true,
         false,
         20000.0,
         tenInOneSecond,
         {"00:00:07/00:00:20"},
         10,
         {}},
        {"no playing time draws and leaves the text",
         true,
         false,
         20000.0,
         {p("2", -1.0)},
         {},
         1,
         {}},
        {"the length of the chapter",
         true,
         false,
         200999.0,
         {p("2", 65.4, "", 40.0)},
         {"00:01:05/00:03:20"},
         1,
         {"position 65.44 1 0"}},
        {"without a current chapter", false, false, 200999.0, {p("2", 65.4)}, {"00:01:05"}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording(1);
        ChapterNodeManager::GetInstance()->SetCurrentChapterIndex(c.bChapter ? 0 : -1);
        FakePlaybackEngine engine;
        engine.m_fMaxMs = c.fMaxMs;
        RecordingPane pane;
        RenderVideoCommand command(nullptr, &pane, &engine);
        if (c.bStopped) RenderVideoCommand::SetDropStale();
        // Taken before any picture is posted, so that an equal count afterwards shows that the
        // records were freed, those of dropped pictures included.
        const int live = RenderCommandData::LiveCount();
        wxEvtHandler window;
        int handled = 0;
        window.Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
            (void)command.Execute(event);
            ++handled;
        });
        // The events are queued from the poster's thread and handled on this one. After the join
        // everything is in the queue, and the wait below has nothing left to do but dispatch it.
        engine.PostPictures(&window, c.pictures);
        engine.JoinPoster();
        EXPECT_TRUE(v7test::RunUntil([&] { return handled == int(c.pictures.size()); }));
        EXPECT_EQ(RenderCommandData::LiveCount(), live);
        EXPECT_EQ(pane.m_texts, c.texts);
        EXPECT_EQ(pane.m_nPositions, c.nPositions);
        // Rows without a list of positions are checked by count alone. Here the other calls, such
        // as those for the scene buttons, are filtered out first.
        if (!c.positions.empty()) {
            Lines positions;
            for (const auto& call : pane.m_calls)
                if (call.rfind("position", 0) == 0) positions.push_back(call);
            EXPECT_EQ(positions, c.positions);
        }
    }
}

// The buttons are set from the navigator's current scene and not from the picture's own time, and
// they are set before the position. The whole list is compared, so a change in that order shows.
TEST_F(PictureRoadTest, SceneButtonsFollowTheNavigator) {
    Recording recording(1);
    ChapterNodeManager* navigator = ChapterNodeManager::GetInstance();
    navigator->SetCurrentChapterIndex(0);
    RecordingPane pane;
    FakePlaybackEngine engine;
    RenderVideoCommand command(nullptr, &pane, &engine);
    wxCommandEvent first = Picture("1", 0.5);
    (void)command.Execute(first);
    // 4000 ms lies in the second scene, which runs from 2999 to 5999 ms. With no scene after it,
    // next goes off and previous comes on.
    navigator->UpdateCurrentScene(0, 4000);  // the last scene
    wxCommandEvent second = Picture("2", 4.0);
    (void)command.Execute(second);
    const Lines expected = {"next 1", "previous 0", "position 0.5 1 0",
                            "next 0", "previous 1", "position 4 1 0"};
    EXPECT_EQ(pane.m_calls, expected);
}

// The frame with the fake engine.

class FrameTest : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side out of each other's settings. The
    // volume of 70 is what the frame starts with, and the author and title are there to show that
    // saving the volume leaves other keys alone.
    void SetUp() override {
        m_settings = fs::temp_directory_path() / ("player playback " + std::to_string(::getpid()));
        fs::create_directories(m_settings);
        std::ofstream(m_settings / "general.ini")
            << "[Player]\nAuthor=Ann\nPlayerVolume=70\nTitle=Talk\n";
    }
    // Destroy on a top-level window only schedules the deletion, so the loop runs until the weak
    // reference is empty. This has to come before the factory is cleared and the folder removed,
    // and before the prompts and boxes the frame uses are destroyed with the fixture.
    void TearDown() override {
        if (m_frame) m_frame->Destroy();
        v7test::RunUntil([this] { return !m_frame; });
        LumoraPlayerFrame::SetEngineFactory(nullptr);
        std::error_code ignored;
        fs::remove_all(m_settings, ignored);
    }
    // The factory has to be set before the frame is built. The frame owns the engine and m_engine
    // only borrows it, so it must not be used once the frame has gone. With withEngine false the
    // pointer is not touched and may still be that of an earlier frame.
    LumoraPlayerFrame* MakeFrame(bool withEngine = true) {
        LumoraPlayerFrame::SetEngineFactory(
            [this, withEngine]() -> std::unique_ptr<IPlaybackEngine> {
                if (!withEngine) return nullptr;
                auto engine = std::make_unique<FakePlaybackEngine>();
                m_engine = engine.get();
                return engine;
            });
        m_frame =
            new LumoraPlayerFrame(nullptr, ID_LUMORAPLAYERFRAME, "Fiddlenark Player",
                                  wxDefaultPosition, wxSize(600, 500), LumoraPlayerFrame::kStyle);
        m_frame->SetPrompts(&m_prompts);
        m_frame->SetSettingsFolder(m_settings.string());
        // Bound after the frame's own handlers, so this one sees the event first. Skip hands it
        // on; without it the recorder would swallow the menu commands and the frame would do
        // nothing.
        m_frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            if (event.GetId() == ID_CMD_GO_TO_CHAPTER) m_goTo.push_back(event.GetInt());
            if (event.GetId() == ID_CMD_CHAPTER_CHANGED) m_changed.push_back(event.GetInt());
            event.Skip();
        });
        return m_frame;
    }
    // ProcessEvent runs the handlers before it returns, so a test may read the journal straight
    // after. Whatever a handler queues still needs the event loop.
    void Send(int id, int value = 0) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(value);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
    wxString PlayLabel() const { return m_frame->GetPlayMenu()->GetLabel(ID_MENU_PLAY_PAUSE); }
    static wxMenu* Submenu(LumoraPlayerFrame* frame, int id) {
        return frame->GetPlayMenu()->FindItem(id)->GetSubMenu();
    }
    std::string GeneralIni() const {
        std::ifstream in(m_settings / "general.ini");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path m_settings;
    QuietPrompts m_prompts;
    Boxes m_boxes;
    wxWeakRef<LumoraPlayerFrame> m_frame;
    FakePlaybackEngine* m_engine = nullptr;
    std::vector<int> m_goTo;
    std::vector<int> m_changed;
};

// The journal is compared as a whole, so a call that is added, lost or moved fails the test. The
// 0.7 is the PlayerVolume of 70 from the ini file divided by 100.
TEST_F(FrameTest, PlayPauseFromStoppedPlayingAndPaused) {
    Recording recording(1);
    MakeFrame();
    m_engine->SetOpened(true);
    // With no size to be read from the engine, the pane is expected to get 320 by 240.
    m_engine->m_bSizeReadable = false;
    m_engine->ClearJournal();
    Send(ID_MENU_PLAY_PAUSE);
    const Lines started = {"BuildThreads", "AddEventSink 11002 2", "AddEventSink 11003 32",
                           "SetVolume 0.7", "Play"};
    EXPECT_EQ(m_engine->Journal(), started) << Join(m_engine->Journal());
    EXPECT_EQ(PlayLabel(), "Pause");
    EXPECT_EQ(m_frame->GetLeftVideoPane()->GetLastVideoSize(), wxSize(320, 240));
    EXPECT_EQ(m_frame->GetLeftVideoPane()->GetToolBar()->GetVolume(), 70);

    m_engine->ClearJournal();
    Send(ID_MENU_PLAY_PAUSE);
    EXPECT_EQ(m_engine->Journal(), Lines{"Pause 0"});
    EXPECT_EQ(PlayLabel(), "Play");
    Send(ID_MENU_PLAY_PAUSE);
    // The journal was not cleared after the pause, so that line is still in front of the resume.
    EXPECT_EQ(m_engine->Journal(), (Lines{"Pause 0", "Resume"}));
    EXPECT_EQ(PlayLabel(), "Pause");
}

// Three frames follow one another: one whose engine cannot build its threads, one without a loaded
// description and one without an engine. Each failure has its own text, and the boxes are cleared
// in between so that an old text cannot satisfy a later check.
TEST_F(FrameTest, FailuresOfStartingAndOpening) {
    {
        Recording recording(2);
        MakeFrame();
        m_engine->SetOpened(true);
        m_engine->m_bBuildThreads = false;
        Send(ID_MENU_PLAY_PAUSE);
        EXPECT_TRUE(m_boxes.Saw("Cannot create thread!"));
        EXPECT_FALSE(m_engine->IsPlaying());
        // An ID no chapter has: false and no box.
        m_boxes.m_texts.clear();
        EXPECT_FALSE(m_frame->OpenChapter(999));
        EXPECT_TRUE(m_boxes.m_texts.empty());
        // One medium: the left-video tool goes; the sliders follow the durations.
        m_engine->m_fPrimaryMs = 10000.0;
        m_engine->m_fSecondaryMs = 20000.0;
        EXPECT_TRUE(m_frame->OpenChapter(11));
        EXPECT_FALSE(m_frame->GetFrameToolBar()->GetToolEnabled(ID_TOOL_LEFT_VIDEO));
        EXPECT_EQ(m_frame->GetLeftVideoPane()->GetToolBar()->GetSliderHigh(), 10.0);
        EXPECT_EQ(m_frame->GetRightVideoPane()->GetToolBar()->GetSliderHigh(), 20.0);
        // The change is announced by a queued event, so the loop has to run before it is seen. It
        // carries the chapter's id, 11, and not its index, 1.
        EXPECT_TRUE(v7test::RunUntil([this] { return !m_changed.empty(); }));
        EXPECT_EQ(m_changed, std::vector<int>{11});
        m_frame->Destroy();
        // The first frame has to be gone before MakeFrame puts the next one into m_frame;
        // otherwise nothing would wait for its deletion any more. It also has to go before the
        // recording does at the end of this block.
        v7test::RunUntil([this] { return !m_frame; });
    }
    // A cursor that cannot load: no description.
    MakeFrame();
    m_boxes.m_texts.clear();
    EXPECT_FALSE(m_frame->OpenChapter(10));
    EXPECT_TRUE(m_boxes.Saw("Load chapter failure!"));
    m_frame->Destroy();
    v7test::RunUntil([this] { return !m_frame; });
    // No engine.
    MakeFrame(false);
    EXPECT_FALSE(m_frame->OpenChapter(10));
    EXPECT_TRUE(m_boxes.Saw("Can not open video file!"));
}

TEST_F(FrameTest, TheFrameDeletesEveryCommandWhenItGoes) {
    MakeFrame();
    int deleted = 0;
    // The frame's own Play command stays; the refused one remains the test's.
    CountedCommand refused(&deleted);
    // The refused command lives on the stack. Were the map to take it, it would delete an object
    // that was never allocated with new; the final count of 2 shows that it did not.
    EXPECT_FALSE(m_frame->GetCommandMap().Register(ID_CMD_PLAY, &refused));
    EXPECT_TRUE(m_frame->GetCommandMap().Register(11900, new CountedCommand(&deleted)));
    EXPECT_TRUE(m_frame->GetCommandMap().Register(11901, new CountedCommand(&deleted)));
    m_frame->Destroy();
    EXPECT_TRUE(v7test::RunUntil([this] { return !m_frame; }));
    EXPECT_EQ(deleted, 2);
    deleted = 0;
}

TEST_F(FrameTest, PicturesWithoutACommandOrAfterTheEngineWentAreFreed) {
    MakeFrame();
    const int live = RenderCommandData::LiveCount();
    // Two ways for a picture to end: an id for which no command is registered, and the left
    // picture command itself. The cast gives both entries the same type, which the braced list
    // needs.
    for (int id : {11004, int(ID_CMD_RENDER_LEFT)}) {
        wxCommandEvent event = Picture("1", 1.0);
        event.SetId(id);
        m_frame->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(RenderCommandData::LiveCount(), live) << id;
    }
    // Closing deletes the engine; a picture still queued is freed all the same.
    wxCommandEvent late = Picture("2", 2.0);
    // QueueEvent takes ownership, so it gets a clone on the heap. Clone and original point to the
    // same record, which has to be freed exactly once although the frame is closed before the loop
    // gets to the event.
    m_frame->GetEventHandler()->QueueEvent(late.Clone());
    // Forced, so the close cannot be vetoed.
    m_frame->Close(true);
    EXPECT_TRUE(v7test::RunUntil([this] { return !m_frame; }));
    EXPECT_EQ(RenderCommandData::LiveCount(), live);
}

// Chapter items are numbered from 11100, and the scene items here are 11111 and 11112. The second
// scene has an empty title, so its "2 Scene 2" is made from its number, while the first shows the
// title it has.
TEST_F(FrameTest, ChapterAndSceneMenusAndTheirJumps) {
    Recording recording(3);
    MakeFrame();
    m_frame->RebuildChapterMenu();
    wxMenu* chapters = Submenu(m_frame, ID_MENU_JUMP_CHAPTER);
    ASSERT_EQ(chapters->GetMenuItemCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        wxMenuItem* item = chapters->FindItemByPosition(i);
        EXPECT_EQ(item->GetId(), 11100 + i);
        EXPECT_TRUE(item->IsRadio());
        EXPECT_EQ(item->GetItemLabelText(), wxString::Format("Chapter %d", i + 1));
    }
    wxMenu* scenes = Submenu(m_frame, ID_MENU_JUMP_SCENE);
    ASSERT_EQ(scenes->GetMenuItemCount(), 2u);
    EXPECT_EQ(scenes->FindItem(11111)->GetItemLabelText(), "1 Intro");
    EXPECT_EQ(scenes->FindItem(11112)->GetItemLabelText(), "2 Scene 2");

    ChapterNodeManager::GetInstance()->SetCurrentChapterIndex(0);
    m_engine->ClearJournal();
    // A jump to the chapter that is already current does nothing: no engine call and no event.
    Send(11100);
    EXPECT_TRUE(m_engine->Journal().empty());
    EXPECT_TRUE(m_goTo.empty());
    Send(11101);
    ASSERT_FALSE(m_engine->Journal().empty());
    EXPECT_EQ(m_engine->Journal().front(), "Close");
    // The event carries the id of the second chapter, 10 + 1, while the navigator holds the index
    // 1.
    EXPECT_EQ(m_goTo, std::vector<int>{11});
    EXPECT_EQ(ChapterNodeManager::GetInstance()->GetCurrentChapterIndex(), 1);
}

// Counting on from 11100, the thirteenth chapter would get 11100 + 12 = 11112, which is the id of
// the second scene. It must get another id, and choosing it must open chapter 10 + 12 = 22 rather
// than seek to a scene.
TEST_F(FrameTest, TheThirteenthOfFourteenChaptersIsAChapterItem) {
    Recording recording(14);
    MakeFrame();
    ChapterNodeManager::GetInstance()->SetCurrentChapterIndex(0);
    m_frame->RebuildChapterMenu();
    wxMenu* chapters = Submenu(m_frame, ID_MENU_JUMP_CHAPTER);
    ASSERT_EQ(chapters->GetMenuItemCount(), 14u);
    const int id = chapters->FindItemByPosition(12)->GetId();
    EXPECT_EQ(chapters->FindItemByPosition(12)->GetItemLabelText(), "Chapter 13");
    EXPECT_NE(id, 11112);
    m_engine->ClearJournal();
    Send(id);
    EXPECT_EQ(m_goTo, std::vector<int>{22});
    for (const auto& line : m_engine->Journal())
        EXPECT_EQ(line.find("PostPlayFrom"), std::string::npos) << line;
}

// A jump from stopped first starts playback muted and paused, and seeks later from the event loop.
// The size check guards the end() - 3 below.
TEST_F(FrameTest, SceneJumpFromStoppedWaitsWithoutBlockingTheLoop) {
    Recording recording(1);
    MakeFrame();
    ChapterNodeManager::GetInstance()->SetCurrentChapterIndex(0);
    m_engine->SetOpened(true);
    m_engine->ClearJournal();
    Send(11112);  // the second scene, at 2999 ms
    Lines journal = m_engine->Journal();
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(Lines(journal.end() - 3, journal.end()), (Lines{"Play", "SetVolume 0", "Pause 0"}))
        << Join(journal);
    // The chapter panel registers its chapters' play times with the engine meanwhile.
    const auto withoutSinks = [](Lines lines) {
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& line) {
                                       return line.rfind("AddEventSink 115", 0) == 0;
                                   }),
                    lines.end());
        return lines;
    };
    journal = withoutSinks(journal);
    bool ranMeanwhile = false;
    bool seekedBefore = true;
    // Runs on the first pass of the loop. If the jump had waited inside its handler, the seek
    // would already be in the journal by now. Both flags start at the failing value, so the test
    // also fails when this is not run at all.
    m_frame->CallAfter([&] {
        ranMeanwhile = true;
        seekedBefore = withoutSinks(m_engine->Journal()).size() != journal.size();
    });
    EXPECT_TRUE(v7test::RunUntil(
        [&] { return withoutSinks(m_engine->Journal()).size() >= journal.size() + 2; }));
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_FALSE(seekedBefore);
    journal = withoutSinks(m_engine->Journal());
    // The volume comes back to the ini file's 70 before the seek. The scene's start of 2999 ms is
    // passed on as 2, in whole seconds and cut, not rounded.
    EXPECT_EQ(Lines(journal.end() - 2, journal.end()),
              (Lines{"SetVolume 0.7", "PostPlayFrom 2 0 0"}));
}

// 50 percent reaches the engine as 0.5 and the panes as 50. The file is read directly after the
// event, so it has to be written by then, with the old value replaced and the other keys kept.
TEST_F(FrameTest, VolumeEventReachesEnginePanesAndGeneralIni) {
    MakeFrame();
    m_engine->ClearJournal();
    Send(ID_CMD_VOLUME, 50);
    EXPECT_EQ(m_engine->Journal(), Lines{"SetVolume 0.5"});
    EXPECT_EQ(m_frame->GetLeftVideoPane()->GetToolBar()->GetVolume(), 50);
    EXPECT_EQ(m_frame->GetRightVideoPane()->GetToolBar()->GetVolume(), 50);
    const std::string ini = GeneralIni();
    EXPECT_NE(ini.find("PlayerVolume=50"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Author=Ann"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Title=Talk"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("PlayerVolume=70"), std::string::npos) << ini;
}

TEST_F(FrameTest, EndOfMediaPlaysTheNextChapterAndStopsAfterTheLast) {
    Recording recording(2);
    MakeFrame();
    Send(ID_CMD_PLAY);
    EXPECT_TRUE(m_engine->IsPlaying());
    // Completion by itself only stops the engine; it is the play command after it that moves on.
    // In round 0 this opens the second chapter, in round 1 there is none left and the engine is
    // closed.
    for (int round = 0; round < 2; ++round) {
        m_engine->ClearJournal();
        Send(ID_CMD_COMPLETE_PLAYING);
        EXPECT_EQ(m_engine->Journal(), Lines{"Stop"});
        Send(ID_CMD_PLAY);
    }
    // After the last chapter: stopped.
    EXPECT_FALSE(m_engine->IsPlaying());
    EXPECT_EQ(m_engine->Journal().back(), "Close");
    EXPECT_EQ(PlayLabel(), "Play");
}

TEST_F(FrameTest, ScreenshotWithTheTestPatternInBothPanes) {
    Recording recording(1);
    MakeFrame();
    m_frame->SetDocumentOpened(true);
    m_frame->Show();
    ASSERT_TRUE(v7test::RunUntil([this] { return m_frame->IsShownOnScreen(); }));
    for (wxSmallVideoPanel* pane : {m_frame->GetLeftVideoPane(), m_frame->GetRightVideoPane()}) {
        pane->SetVideoSize(FakePlaybackEngine::kPictureWidth, FakePlaybackEngine::kPictureHeight,
                           6);
        pane->ShowPlaying();  // the renderer shows pictures from here on
    }
    RenderVideoWaitForFirstFrame().store(false);
    m_engine->m_fMaxMs = 10000.0;
    ChapterNodeManager::GetInstance()->SetCurrentChapterIndex(0);
    FakePicture left;
    left.strTag = "1";
    left.fPlayingTime = 3.2;
    FakePicture right = left;
    right.nId = ID_CMD_RENDER_RIGHT;
    m_engine->PostPictures(m_frame, {left, right});
    // The right picture is posted after the left one, so once its text is there the left has been
    // handled too and needs no wait of its own. 3.2 s is shown as 3 and 10000 ms as 10.
    EXPECT_TRUE(v7test::RunUntil([this] {
        return m_frame->GetRightVideoPane()->GetToolBar()->GetTimeText() == "00:00:03/00:00:10";
    }));
    EXPECT_EQ(m_frame->GetLeftVideoPane()->GetToolBar()->GetTimeText(), "00:00:03/00:00:10");
    // The quarters on the screen: red at the top left, white at the bottom right.
    auto shows = [](wxWindow* window) {
        const v7test::ScreenGrab grab = v7test::GrabWindow(window);
        if (grab.width < 8 || grab.height < 8) return false;
        const uint8_t* topLeft = grab.At(grab.width / 4, grab.height / 4);
        const uint8_t* bottomRight = grab.At(grab.width * 3 / 4, grab.height * 3 / 4);
        return topLeft[0] > 200 && topLeft[1] < 60 && topLeft[2] < 60 && bottomRight[0] > 200 &&
               bottomRight[1] > 200 && bottomRight[2] > 200;
    };
    EXPECT_TRUE(
        v7test::RunUntil([&] { return shows(m_frame->GetLeftVideoPane()->GetRenderWnd()); }));
    EXPECT_TRUE(
        v7test::RunUntil([&] { return shows(m_frame->GetRightVideoPane()->GetRenderWnd()); }));
    const std::string folder = v7test::ArtifactDir("player_app");
    fs::create_directories(folder);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_frame, folder + "/frame_test_pattern.png"));
}

// Playback commands without a frame.

TEST(PlaybackCommandTest, SliderDragByEngineState) {
    struct Case {
        const char* name;
        bool bPlaying, bPaused, bSeeking, bSeekingAfterSeek;
        long nExtra;
        Lines journal;
    };
    const std::vector<Case> cases = {
        {"stopped", false, false, false, false, 0, {}},
        {"paused", true, true, false, false, 0, {"PostSeek 12.5"}},
        {"paused, the seek turns into a play-from",
         true,
         true,
         false,
         true,
         1,
         {"PostSeek 12.5", "PostPlayFrom 12.5 1 0"}},
        {"paused while seeking", true, true, true, false, 1, {"PostPlayFrom 12.5 1 0"}},
        {"playing", true, false, false, false, 0, {"PostPlayFrom 12.5 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlaybackEngine engine;
        // m_bSeekingAfterSeek makes the fake report a seek under way after PostSeek; the command
        // is then expected to follow up with PostPlayFrom. If a seek was already under way
        // beforehand, PostSeek is left out.
        engine.m_bPlaying = c.bPlaying;
        engine.m_bPaused = c.bPaused;
        engine.m_bSeeking = c.bSeeking;
        engine.m_bSeekingAfterSeek = c.bSeekingAfterSeek;
        DragDropSliderCommand command(&engine);
        const int live = RenderCommandData::LiveCount();
        wxCommandEvent event(wxEVT_MENU, ID_CMD_DRAG_SLIDER);
        auto* record = new RenderCommandData;
        record->SetPlayingTime(12.5);
        event.SetClientObject(record);
        event.SetExtraLong(c.nExtra);
        EXPECT_TRUE(command.Execute(event));
        EXPECT_EQ(engine.Journal(), c.journal);
        EXPECT_EQ(RenderCommandData::LiveCount(), live);
    }
}

TEST(PlaybackCommandTest, NextAndPreviousSceneAtTheEndsSeekNothingButShowPlaying) {
    Recording recording(1);
    ChapterNodeManager* navigator = ChapterNodeManager::GetInstance();
    navigator->UpdateCurrentScene(0, 4000);  // the last scene
    // The two commands are given no pane. They find both through the frame, so this double has to
    // be in place before they run.
    PanesFrame frame;
    FakePlaybackEngine engine;
    GotoNextSceneCommand next(&engine);
    wxCommandEvent event(wxEVT_MENU, ID_CMD_NEXT_SCENE);
    EXPECT_TRUE(next.Execute(event));
    EXPECT_TRUE(engine.Journal().empty());
    EXPECT_EQ(frame.m_left.m_calls, Lines{"playing"});
    EXPECT_EQ(frame.m_right.m_calls, Lines{"playing"});
    GotoPreSceneCommand previous(&engine);
    EXPECT_TRUE(previous.Execute(event));
    // Back from the second scene to the start of the first, at 0 s.
    EXPECT_EQ(engine.Journal(), Lines{"PostPlayFrom 0 0 0"});
}

// The engine and dialog lists run on through all the commands, so the order between them is
// checked as well. Starting from stopped goes through the dialog and leaves nothing in the
// engine's journal, which is why Resume comes straight after the pause there.
TEST(PlaybackCommandTest, TrimDialogCommands) {
    FakePlaybackEngine engine;
    RecordingDialog dialog;
    wxCommandEvent event(wxEVT_MENU);
    EXPECT_TRUE(PauseVideoTrimCommand(&engine, &dialog).Execute(event));
    EXPECT_TRUE(ReplayVideoTrimCommand(&engine, &dialog).Execute(event));  // stopped: starts
    engine.m_bPlaying = true;
    EXPECT_TRUE(ReplayVideoTrimCommand(&engine, &dialog).Execute(event));  // playing: resumes
    EXPECT_TRUE(CompletePlayingVideoTrimEvent(&engine, &dialog).Execute(event));
    EXPECT_TRUE(StopPlayVideoTrimCommand(&engine, &dialog).Execute(event));
    EXPECT_EQ(engine.Journal(), (Lines{"Pause 0", "Resume", "Stop", "Stop"}));
    const Lines calls = {"ShowPaused",        "StartPlayback", "RunEngine",        "ShowPlaying",
                         "ResetPlayControls", "PlayFrom 0 0",  "ResetPlayControls"};
    EXPECT_EQ(dialog.m_calls, calls);
    // Without an engine the command reports false.
    EXPECT_FALSE(PauseVideoTrimCommand(nullptr, &dialog).Execute(event));
}

// Times count for a section only after one near its start has been seen: 10.2 is accepted for the
// start at 10, while 8.5 and 30 are not. The section ends half a second early: 19.4 changes
// nothing, 19.5 selects the next.
TEST(PlaybackCommandTest, SectionPlayback) {
    FakePlaybackEngine engine;
    RecordingDialog dialog;
    PlaySectionsCommand sections(&engine, &dialog);
    PlaySection first;
    first.fStart = 10.0;
    first.fEnd = 20.0;
    PlaySection second;
    second.fStart = 40.0;
    second.fEnd = 50.0;
    sections.AddSection(first);
    sections.AddSection(second);
    sections.Start(0);
    EXPECT_EQ(engine.Journal(), Lines{"PostPlayFrom 10 0 1"});
    auto feed = [&](const char* text) {
        wxCommandEvent event(wxEVT_MENU, ID_CMD_PLAY_TIME);
        event.SetString(text);
        (void)sections.Execute(event);
    };
    // From before the jump, far from 10 s, and a text that is no number (0).
    for (const char* t : {"30.000000", "8.500000", "nonsense", "19.600000"}) feed(t);
    EXPECT_TRUE(dialog.m_calls.empty());
    for (const char* t : {"10.200000", "15.000000", "19.400000"}) feed(t);
    EXPECT_TRUE(dialog.m_calls.empty());
    feed("19.500000");
    EXPECT_EQ(dialog.m_calls, Lines{"select 1"});
    // 20.0 still belongs to the first section and is ignored while the second waits for its start
    // at 40. From 49.5 on three times lie past the end of the last section, but only one stop may
    // come of them.
    for (const char* t :
         {"20.000000", "40.100000", "45.000000", "49.500000", "49.600000", "49.700000"})
        feed(t);
    EXPECT_EQ(dialog.m_calls, Lines{"select 1"});
    // The stop is posted with a delay and not from within Execute, so the count is still 0 here.
    // The extra 700 ms after the first stop would let a second one show up.
    EXPECT_EQ(dialog.m_handler.m_nStops, 0);
    EXPECT_TRUE(v7test::RunUntil([&] { return dialog.m_handler.m_nStops > 0; }));
    v7test::RunEvents(700);
    EXPECT_EQ(dialog.m_handler.m_nStops, 1);
}

// The panes.

TEST(VideoPaneTest, DefaultPaneDoesNothingAndAHiddenToolbarGivesItsHeightAway) {
    wxSmallVideoPanel empty;
    empty.ShowToolBar(false);
    empty.SetVideoSize(1, 1, 6);
    empty.SetSliderRange(0, 1);
    empty.SetPosition(1, true, true);
    empty.SetTimeText("x");
    empty.ShowPlaying();
    empty.ShowPaused();
    empty.ShowStopped();
    empty.TogglePlayImages();
    empty.EnableNextScene(true);
    empty.EnablePreviousScene(true);
    empty.SetVolume(3);
    empty.ShowPicture("/nothing.png");
    empty.SetRendererOption(1);
    empty.RepaintVideo();
    empty.RefreshPane();
    EXPECT_EQ(empty.GetRenderWnd(), nullptr);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "panes", wxDefaultPosition, wxSize(500, 400));
    // Asking for the next id does not use it up: the first pane gets this very id and the second
    // the one after. It has to be read before the panes are made.
    const int firstId = wxSmallVideoPanel::NextRenderWindowId();
    auto* pane = new wxSmallVideoPanel(frame, wxID_ANY);
    auto* other = new wxSmallVideoPanel(frame, wxID_ANY);
    EXPECT_EQ(pane->GetRenderWnd()->GetId(), firstId);
    EXPECT_EQ(other->GetRenderWnd()->GetId(), firstId + 1);
    other->Hide();
    frame->Show();
    pane->SetSize(400, 300);
    pane->Layout();
    EXPECT_EQ(pane->GetToolBar()->GetSize().GetHeight(), PlayerToolBar::kHeight);
    EXPECT_EQ(pane->GetRenderWnd()->GetSize().GetHeight(), 300 - PlayerToolBar::kHeight);
    // Showing or hiding the bar has to lay the pane out by itself, as the test does not call
    // Layout again: the picture goes from 300 - kHeight to 300 and back.
    pane->ShowToolBar(false);
    EXPECT_EQ(pane->GetRenderWnd()->GetSize().GetHeight(), 300);
    pane->ShowToolBar(true);
    EXPECT_EQ(pane->GetRenderWnd()->GetSize().GetHeight(), 300 - PlayerToolBar::kHeight);
    frame->Destroy();
    // The frame is deleted from the event loop, so the loop is given a moment to do it before the
    // next test.
    v7test::RunEvents(50);
}

}  // namespace
