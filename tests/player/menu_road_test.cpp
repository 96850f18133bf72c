// The player's document roads as a user drives them through the main frame, over the
// short sample recording (chapter 1 with two media of 4 s, chapter 2 with one of 3 s):
// Edit > Video Trim on each chapter with its true length and first picture and a cut at
// both ends measured with ffprobe, a trim whose description cannot be written, the panes
// after a one-medium chapter, the chapter that Keywords and Play act on after the chapter
// dialog moved and removed chapters, and recordings refused at File > Open for a
// description nested too deep or not well-formed. Pictures of the trim dialog go to
// build/test/artifacts/player_menu_road.
#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/clntdata.h>
#include <wx/listbox.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/chapter_dialog.h"
#include "app/chapter_fold_panel_bar.h"
#include "app/key_words_dialog.h"
#include "util/player_ids.h"
#include "chapter_dialog_driving.h"
#include "document/chapter_navigation.h"
#include "document/pl7_info_profile.h"
#include "menu_road_support.h"
#include "pages/player_note_book_panel.h"
#include "pages/title_panel.h"
#include "player_test_support.h"
#include "picture_signal.h"
#include "playback/picture_lock.h"
#include "test_paths.h"
#include "trim/time_edit_ctrl.h"
#include "trim/trim_edit_list.h"
#include "trim/video_trim_dialog.h"
#include "video_fixtures.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"
#include "zip_fixture.h"

namespace {

const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_menu_road_tests", true}));

namespace fs = std::filesystem;
using namespace menu_road;
using chapter_dialog_driving::Select;
using chapter_dialog_driving::Tool;
using player::ChapterNodeManager;
using v7test::RunEvents;
using v7test::RunUntil;

const std::string kShortSample = V7_SHORT_SAMPLE_RECORDING;
constexpr int kJobMs = 120000;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

std::string Artifact(const std::string& name) {
    const std::string folder = v7test::ArtifactDir("player_menu_road");
    fs::create_directories(folder);
    return folder + "/" + name;
}

// The pictures the trim dialog's engine hands to the dialog for its video window, the last
// one kept (as the play thread posts it, bottom-up BGR).
class DialogPictures {
public:
    void Follow(wxWindow* dialog, int width, int height) {
        m_nBytes = width * height * 3;
        for (const int id : {ID_CMD_RENDER_LEFT, ID_CMD_RENDER_RIGHT}) {
            dialog->Bind(
                wxEVT_MENU,
                [this](wxCommandEvent& event) {
                    const auto* picture = static_cast<const uint8_t*>(event.GetClientData());
                    if (picture && event.GetInt() == m_nBytes) {
                        std::unique_lock<PictureLock> lock(GetPictureLock());
                        m_last.assign(picture, picture + event.GetInt());
                    }
                    event.Skip();
                },
                id);
        }
    }
    // The last picture beside ffmpeg's decoding of the medium's first frame.
    double FirstFramePsnr(const fs::path& medium, int width, int height) const {
        if (m_last.empty()) return 0.0;
        return v7test::PicturePsnr(
            player_video_test::FfmpegFrameBottomUp(medium.string(), 0, width, height), m_last);
    }

private:
    int m_nBytes = 0;
    std::vector<uint8_t> m_last;
};

// While it lives, info.xml of the folder cannot be written: a folder stands in its place
// (permissions would not stop a test run as root). The file comes back afterwards.
class UnwritableDescription {
public:
    explicit UnwritableDescription(const fs::path& folder)
        : m_info(folder / "info.xml"), m_aside(folder / "info.aside") {
        fs::rename(m_info, m_aside);
        fs::create_directory(m_info);
    }
    ~UnwritableDescription() {
        std::error_code error;
        fs::remove_all(m_info, error);
        fs::rename(m_aside, m_info, error);
    }

private:
    fs::path m_info;
    fs::path m_aside;
};

class MenuRoadTest : public FrameRoadTest {
protected:
    void SetUp() override {
        FrameRoadTest::SetUp();
        // The trim's boxes are noted, never waited on.
        VideoTrimDialog::SetPrompts(&m_trimBoxes);
    }
    void TearDown() override {
        VideoTrimDialog::SetRunner(nullptr);
        VideoTrimDialog::SetPrompts(nullptr);
        KeyWordsDialog::SetRunner(nullptr);
        FrameRoadTest::TearDown();
    }

    // Edit > Video Trim with the dialog shown as the frame made it, handed to body.
    void Trim(const std::function<void(VideoTrimDialog&)>& body) { Trim({}, body); }
    // The same, with `watch` given the dialog before it is shown: the dialog draws its first
    // picture while the window system maps it, and draws it only once.
    void Trim(const std::function<void(VideoTrimDialog&)>& watch,
              const std::function<void(VideoTrimDialog&)>& body) {
        bool ran = false;
        VideoTrimDialog::SetRunner([&](VideoTrimDialog& dialog) {
            ran = true;
            if (watch) watch(dialog);
            EXPECT_TRUE(v7test::ShowUntilMapped(dialog));
            body(dialog);
            return dialog.GetReturnCode();
        });
        Send(ID_MENU_VIDEO_TRIM);
        EXPECT_TRUE(ran) << "the trim dialog opened";
        RunEvents(100);
    }
    static void SetTimes(TrimEditCtrlItem* item, const char* start, const char* end) {
        item->GetStartCtrl()->SetValue(start);
        RunEvents(100);
        item->GetEndCtrl()->SetValue(end);
        RunEvents(100);
    }

    // Edit > Chapter with the dialog handed to body.
    void EditChapters(const std::function<void(ChapterDialog&)>& body) {
        EXPECT_TRUE(chapter_dialog_driving::EditChapters(m_frame, body));
        RunEvents(100);
    }

    // The chapter the chapter panel shows: the selector's chapter ID and the titles of
    // the scenes on the shown panel's title page.
    struct Shown {
        int nId = -1;
        std::vector<std::string> titles;
    };
    Shown ShownChapter() const {
        Shown shown;
        auto* bar = dynamic_cast<ChapterFoldPanelBar*>(m_frame->GetChapterFoldBar());
        if (!bar) return shown;
        wxChoice* selector = bar->GetSelector();
        const int selection = selector->GetSelection();
        if (selection != wxNOT_FOUND) {
            if (auto* data =
                    dynamic_cast<wxStringClientData*>(selector->GetClientObject(selection)))
                shown.nId = std::atoi(Utf8(data->GetData()).c_str());
        }
        for (const auto& [position, panel] : bar->GetPanels()) {
            if (!panel->IsShown()) continue;
            wxListBox* titles = panel->GetTitlePage()->GetListBox();
            for (unsigned int i = 0; i < titles->GetCount(); ++i)
                shown.titles.push_back(Utf8(titles->GetString(i)));
        }
        return shown;
    }
    // The scenes Edit > Keywords lists.
    std::vector<std::string> KeywordsScenes() {
        std::vector<std::string> scenes;
        bool ran = false;
        KeyWordsDialog::SetRunner([&](KeyWordsDialog& dialog) {
            ran = true;
            for (unsigned int i = 0; i < dialog.GetSceneList()->GetCount(); ++i)
                scenes.push_back(Utf8(dialog.GetSceneList()->GetString(i)));
            return 0;
        });
        Send(ID_MENU_EDIT_KEYWORDS);
        EXPECT_TRUE(ran);
        return scenes;
    }
    ScriptedPrompts m_trimBoxes;

    // The media Play opens from stopped.
    std::vector<std::string> PlayOpens() {
        m_engine->ClearOpened();
        Send(ID_MENU_PLAY_PAUSE);
        EXPECT_TRUE(RunUntil([&] { return m_engine->IsPlaying(); }));
        RunEvents(100);
        return m_engine->Opened();
    }
};

TEST_F(MenuRoadTest, VideoTrimShowsEachChapterAndCutsASecondAtBothEnds) {
    OpenRecording(kShortSample);
    struct Case {
        int position;
        int chapterId;
        const char* length;  // of the medium the dialog shows
        int displayMode;
        const char* shown;
        int width, height;
        std::vector<std::string> media;
    };
    const Case cases[] = {
        {1, 2, "00:00:03", 0, "media/c2_1.mp4", 640, 480, {"media/c2_1.mp4"}},
        {0,
         1,
         "00:00:04",
         1,
         "media/c1_right.mp4",
         1024,
         768,
         {"media/c1_left.mp4", "media/c1_right.mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapterId));
        GoToChapter(c.position);
        const bool cut = c.position == 0;
        DialogPictures pictures;
        const auto follow = [&](VideoTrimDialog& dialog) {
            pictures.Follow(&dialog, c.width, c.height);
        };
        Trim(follow, [&](VideoTrimDialog& dialog) {
            EXPECT_EQ(dialog.GetDisplayMode(), c.displayMode);
            ASSERT_TRUE(RunUntil([&] {
                return Utf8(dialog.GetTimeText()->GetLabel()) ==
                       std::string("00:00:00/") + c.length;
            })) << Utf8(dialog.GetTimeText()->GetLabel());
            TrimEditListCtrl* list = dialog.GetSectionList();
            ASSERT_EQ(list->GetItemCount(), 1);
            EXPECT_EQ(Utf8(list->GetItem(0)->GetDurationText()), c.length);
            // The summary tells what the cut leaves: nothing, while the first section spans the
            // medium.
            EXPECT_EQ(Utf8(dialog.GetSummaryText()->GetLabel()), "1 Section, Duration: 00:00:00");
            EXPECT_TRUE(RunUntil([&] {
                return pictures.FirstFramePsnr(WorkDir() / c.shown, c.width, c.height) > 30.0;
            })) << "the first picture of the shown medium: "
                << pictures.FirstFramePsnr(WorkDir() / c.shown, c.width, c.height) << " dB";
            (void)v7test::SaveWindowSnapshot(
                &dialog, Artifact("trim_chapter" + std::to_string(c.chapterId) + ".png"));
            if (!cut) {
                v7test::Click(&dialog, ID_TRIM_CANCEL);
                return;
            }
            // A second off the start and a second off the end: 1 s to 3 s stays.
            SetTimes(list->GetItem(0), "00:00:00", "00:00:01");
            v7test::Click(&dialog, ID_TRIM_ADD_SECTION);
            ASSERT_EQ(list->GetItemCount(), 2);
            SetTimes(list->GetItem(1), "00:00:03", "00:00:04");
            EXPECT_EQ(Utf8(dialog.GetSummaryText()->GetLabel()), "2 Sections, Duration: 00:00:02");
            v7test::Click(&dialog, ID_TRIM_OK);
            EXPECT_TRUE(RunUntil([&] { return !dialog.IsShown(); }, kJobMs))
                << "the trim ends and the dialog closes";
        });
        if (!cut) {
            for (const std::string& medium : c.media)
                EXPECT_NEAR(ProbedSeconds(WorkDir() / medium), 3.0, 0.1) << medium << " untouched";
            continue;
        }
        for (const std::string& medium : c.media)
            EXPECT_NEAR(ProbedSeconds(WorkDir() / medium), 2.0, 0.1) << medium;
        const std::string info = DiskInfo();
        EXPECT_NEAR(std::atof(ChapterValue(info, 1, "Duration").c_str()), 2000.0, 100.0);
        // The scenes on the new timeline, each ending at its last millisecond.
        EXPECT_EQ(ChapterScenes(info, 1), (std::vector<std::string>{"0-999", "1000-2000"}));
        EXPECT_EQ(ChapterValue(info, 2, "Duration"), "3000")
            << "the other chapter keeps its length";
    }
    // The player stays up, its document changed, and plays the trimmed chapter.
    ASSERT_TRUE(m_frame);
    EXPECT_TRUE(m_frame->IsDocumentOpened());
    EXPECT_TRUE(m_frame->IsModified());
    EXPECT_TRUE(m_boxes.shown.empty()) << m_boxes.shown.front();
    EXPECT_TRUE(m_trimBoxes.asked.empty()) << m_trimBoxes.asked.front();
    EXPECT_EQ(PlayOpens(),
              (std::vector<std::string>{"primary c1_left.mp4", "secondary c1_right.mp4"}));
}

TEST_F(MenuRoadTest, ATrimWhoseDescriptionCannotBeWrittenKeepsTheMedia) {
    OpenRecording(kShortSample);
    GoToChapter(1);
    const std::string infoBefore = DiskInfo();
    const std::string mediumBefore = player_test::ReadFile(WorkDir() / "media/c2_1.mp4");
    {
        UnwritableDescription unwritable(WorkDir());
        Trim([&](VideoTrimDialog& dialog) {
            ASSERT_TRUE(RunUntil(
                [&] { return Utf8(dialog.GetTimeText()->GetLabel()) == "00:00:00/00:00:03"; }));
            SetTimes(dialog.GetSectionList()->GetItem(0), "00:00:00", "00:00:01");
            v7test::Click(&dialog, ID_TRIM_OK);
            EXPECT_TRUE(RunUntil([&] { return !dialog.IsShown(); }, kJobMs));
        });
    }
    EXPECT_EQ(m_trimBoxes.asked, std::vector<std::string>{"Error: Save Failed!"});
    EXPECT_TRUE(player_test::ReadFile(WorkDir() / "media/c2_1.mp4") == mediumBefore)
        << "the medium is the old one";
    for (const fs::directory_entry& entry : fs::directory_iterator(WorkDir() / "media"))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    // What the player holds is the recording on disk: saved now, it is the file it was.
    EXPECT_EQ(ChapterNodeManager::GetInstance()->GetCurrentChapter().nDuration, 3000u);
    EXPECT_FALSE(m_frame->IsModified());
    ASSERT_TRUE(player::PL7InfoProfile::GetInstance()->Save());
    EXPECT_EQ(ChapterValue(DiskInfo(), 2, "Duration"), "3000");
    EXPECT_EQ(ChapterScenes(DiskInfo(), 2), ChapterScenes(infoBefore, 2));
    EXPECT_EQ(ChapterValue(DiskInfo(), 0, "TotalDuration"),
              ChapterValue(infoBefore, 0, "TotalDuration"));
}

TEST_F(MenuRoadTest, TheLeftPaneComesBackWhereItWasAfterAOneMediumChapter) {
    OpenRecording(kShortSample);
    wxSplitterWindow* inner = m_frame->GetInnerSplitter();
    const wxRect left = m_frame->GetLeftPane()->GetRect();
    const wxRect chapters = m_frame->GetChapterPanel()->GetRect();
    ASSERT_TRUE(inner->IsSplit());
    ASSERT_GT(left.width, 200);
    EXPECT_EQ(inner->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_LT(left.GetBottom(), chapters.GetTop()) << "the left video above the chapter panel";

    GoToChapter(1);
    EXPECT_FALSE(m_frame->GetLeftPane()->IsShown()) << "one medium: no left pane";
    GoToChapter(0);
    ASSERT_TRUE(RunUntil([&] { return m_frame->GetLeftPane()->GetRect() == left; }))
        << "left " << m_frame->GetLeftPane()->GetRect().x << ","
        << m_frame->GetLeftPane()->GetRect().y << " " << m_frame->GetLeftPane()->GetRect().width
        << "x" << m_frame->GetLeftPane()->GetRect().height;
    EXPECT_EQ(m_frame->GetChapterPanel()->GetRect(), chapters);
    EXPECT_EQ(inner->GetSplitMode(), wxSPLIT_HORIZONTAL);
    // The view items keep it so.
    Send(ID_MENU_DUAL_VIDEO);
    RunEvents(100);
    EXPECT_EQ(m_frame->GetLeftPane()->GetRect(), left);
}

TEST_F(MenuRoadTest, KeywordsAndPlayFollowTheShownChapterAfterChapterEdits) {
    OpenRecording(kShortSample);
    const std::vector<std::string> first{"1 Opening (Duration: 00:00:02)",
                                         "2 Second half (Duration: 00:00:02)"};
    const std::vector<std::string> second{"1 Higher tone (Duration: 00:00:03)"};
    EXPECT_EQ(ShownChapter().titles, first) << "each scene's length to the nearest second";
    GoToChapter(1);
    ASSERT_EQ(ShownChapter().nId, 2);

    // Chapter 2 moved before chapter 1: the chapter shown and acted on is the same one.
    EditChapters([&](ChapterDialog& dialog) {
        Select(dialog, 1);
        Tool(dialog, ChapterDialog::ID_TOOL_MOVE_UP);
        v7test::Click(&dialog, wxID_OK);
    });
    const Shown moved = ShownChapter();
    EXPECT_EQ(moved.nId, 2);
    EXPECT_EQ(moved.titles, second);
    EXPECT_EQ(KeywordsScenes(), (std::vector<std::string>{"Higher tone"}));
    EXPECT_EQ(PlayOpens(), std::vector<std::string>{"secondary c2_1.mp4"});

    // The shown chapter removed: the other one is shown, Keywords lists its scenes, Play plays it.
    m_prompts.answers = {wxID_OK};
    EditChapters([&](ChapterDialog& dialog) {
        Select(dialog, 0);
        Tool(dialog, ChapterDialog::ID_TOOL_REMOVE);
        EXPECT_EQ(dialog.GetChapterList()->GetCount(), 1u);
        v7test::Click(&dialog, wxID_CANCEL);
    });
    const Shown left = ShownChapter();
    EXPECT_EQ(left.nId, 1);
    EXPECT_EQ(left.titles, first);
    EXPECT_EQ(KeywordsScenes(), (std::vector<std::string>{"Opening", "Second half"}));
    EXPECT_EQ(PlayOpens(),
              (std::vector<std::string>{"primary c1_left.mp4", "secondary c1_right.mp4"}));
}

TEST_F(MenuRoadTest, ARemovalWhoseDescriptionCannotBeWrittenKeepsTheChapter) {
    OpenRecording(kShortSample);
    m_prompts.answers = {wxID_OK};
    {
        UnwritableDescription unwritable(WorkDir());
        EditChapters([&](ChapterDialog& dialog) {
            Select(dialog, 1);
            Tool(dialog, ChapterDialog::ID_TOOL_REMOVE);
            EXPECT_EQ(dialog.GetChapterList()->GetCount(), 2u);
            v7test::Click(&dialog, wxID_CANCEL);
        });
    }
    // The document in memory keeps the chapter as the file does: a later save writes both.
    ASSERT_TRUE(player::PL7InfoProfile::GetInstance()->Save());
    EXPECT_EQ(ChapterValue(DiskInfo(), 2, "ID"), "2");
    EXPECT_EQ(ChapterValue(DiskInfo(), 0, "TotalChapter"), "2");
    EXPECT_EQ(ChapterValue(DiskInfo(), 0, "TotalDuration"), "7000");
    EXPECT_TRUE(fs::exists(WorkDir() / "media/c2_1.mp4"));
}

TEST_F(MenuRoadTest, FileOpenRefusesADescriptionNestedTooDeepOrNotWellFormed) {
    player_test::TempFolder folder;
    std::string deep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    for (int i = 0; i < 30000; ++i) deep += "<a>";
    for (int i = 0; i < 30000; ++i) deep += "</a>";
    struct Case {
        const char* name;
        std::string info;
        const char* message;
    };
    const Case cases[] = {
        {"deep", deep,
         "Error : The file 'info.xml' nests its elements deeper than 64 levels (line 1)."},
        {"broken", "<?xml version=\"1.0\"?>\n<Info><Recording></Info>\n",
         "Error : The file 'info.xml' is not a valid description: mismatched tag (line 2)."},
    };
    OpenRecording(kShortSample);
    const wxString title = m_frame->GetTitle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string zyph = folder / (std::string(c.name) + ".zyph");
        ASSERT_TRUE(
            v7test::WriteZipFixture(zyph, {{"info.xml", c.info}, {"media/a.mp4", "not a film"}}));
        m_boxes.shown.clear();
        m_prompts.files = {zyph};
        const auto started = std::chrono::steady_clock::now();
        Send(ID_MENU_OPEN);
        const auto took = std::chrono::steady_clock::now() - started;
        std::printf("[ figures  ] %s description refused after %lld ms\n", c.name,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        EXPECT_EQ(m_boxes.shown, std::vector<std::string>{std::string("Error: ") + c.message});
        RunEvents(200);
        // The recording open before is the one still open, with its chapters.
        EXPECT_TRUE(m_frame->IsDocumentOpened());
        EXPECT_EQ(m_frame->GetTitle(), title);
        EXPECT_EQ(ChapterNodeManager::GetInstance()->GetChapterList().GetCount(), 2u);
        EXPECT_TRUE(fs::exists(WorkDir() / "media/c1_left.mp4"));
    }
}

TEST_F(MenuRoadTest, ARecordingRefusedAtStartLeavesNoDocumentOpen) {
    player_test::TempFolder folder;
    const std::string zyph = folder / "broken.zyph";
    ASSERT_TRUE(v7test::WriteZipFixture(zyph, {{"info.xml", "<Info><Recording>"}}));
    LumoraPlayerFrame::SetCommandLine({wxString::FromUTF8(zyph)});
    m_frame =
        new LumoraPlayerFrame(nullptr, ID_LUMORAPLAYERFRAME, "Fiddlenark Player", wxDefaultPosition,
                              wxSize(1000, 760), LumoraPlayerFrame::kStyle);
    m_frame->SetPrompts(&m_prompts);
    m_frame->Show();
    ASSERT_TRUE(RunUntil([&] { return !m_boxes.shown.empty(); }));
    RunEvents(300);
    EXPECT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_NE(m_boxes.shown.front().find("is not a valid description"), std::string::npos)
        << m_boxes.shown.front();
    EXPECT_FALSE(m_frame->IsDocumentOpened());
    EXPECT_FALSE(m_frame->GetMainPanel()->IsShown());
    EXPECT_FALSE(m_frame->GetFrameToolBar()->GetToolEnabled(ID_TOOL_DUAL_VIDEO))
        << "no tools for a document not open";
}

}  // namespace
