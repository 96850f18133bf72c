// The chapter dialog opened from the main frame (Edit > Chapter) with a fake engine, on a
// screen of its own: the tools' states, the moves written as the list shows them, the
// removal of a chapter with its files (and nothing outside the work folder), the merge of
// another recording unpacked on the dialog's thread with its progress, and the merge's
// failures beside a sentinel tree; pictures of the dialog and of the progress window in
// build/test/artifacts/player_chapter_dialog.
#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/clntdata.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/weakref.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/chapter_dialog.h"
#include "chapter_dialog_driving.h"
#include "app/chapter_fold_panel_bar.h"
#include "app/lumora_player_frame.h"
#include "util/player_ids.h"
#include "app/player_prompts.h"
#include "config/message_box.h"
#include "document/chapter_navigation.h"
#include "document/extract_files_thread.h"
#include "document/pl7_info_profile.h"
#include "document/unzip_archive_wrap.h"
#include "document/work_dir.h"
#include "fake_playback_engine.h"
#include "player_test_support.h"
#include "recording_fixture.h"
#include "test_paths.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"
#include "zip_fixture.h"

namespace {

// GoogleTest sets global environments up in the order they were registered and tears them down in
// reverse, so the screen exists before the wx application starts and goes after it has ended.
// Swapping the two registrations would break that.
const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_chapter_dialog_tests", true}));

namespace fs = std::filesystem;
using namespace player;
using player_test::FixtureChapter;
using v7test::RunEvents;
using v7test::RunUntil;

// Gives UTF-8 bytes whatever the locale, so wx texts and paths can be compared with plain string
// literals.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
// The navigator and the profile below are process-wide singletons: what one test loads into them
// is still there for the next unless it is cleared, which SetUp and Recording's destructor do.
ChapterNodeManager* Navigator() { return ChapterNodeManager::GetInstance(); }
PL7InfoProfile* Info() { return PL7InfoProfile::GetInstance(); }

std::string Artifact(const std::string& name) {
    const std::string folder = v7test::ArtifactDir("player_chapter_dialog");
    fs::create_directories(folder);
    return folder + "/" + name;
}

// Reads bytes without any translation. A file that cannot be opened gives an empty string, not an
// error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Md5(const fs::path& path) {
    // Reading through stdin keeps the path out of md5sum's output, whose first 32 characters are
    // then the digest. The path stands in single quotes, so it must not contain one.
    const player_test::CommandResult result =
        player_test::RunCommand("md5sum < '" + path.string() + "'");
    EXPECT_EQ(result.nStatus, 0) << result.strOutput;
    // A failed command is recorded above and the test goes on; substr from position 0 copes with
    // output shorter than 32 characters.
    return result.strOutput.substr(0, 32);
}

// The chapter IDs of an info.xml, in order.
std::vector<std::string> SavedIds(const fs::path& info) {
    // The text needs a name of its own because the regex iterators point into it for the whole
    // loop.
    const std::string xml = ReadText(info);
    // An ID counts where it is the first element inside a Chapter, with nothing but white space
    // between, so an ID elsewhere in the document is not taken for a chapter's.
    static const std::regex id("<Chapter>\\s*<ID>([^<]*)</ID>");
    std::vector<std::string> ids;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), id); it != std::sregex_iterator();
         ++it)
        ids.push_back((*it)[1]);
    return ids;
}

// The text of a leaf element of the recording ("TotalSize").
std::string Total(const fs::path& info, const std::string& name) {
    const std::string xml = ReadText(info);
    const std::regex element("<" + name + ">([^<]*)</" + name + ">");
    std::smatch match;
    return std::regex_search(xml, match, element) ? std::string(match[1]) : std::string("<none>");
}

// Every file below a folder with its bytes, by relative path.
std::map<std::string, std::string> Tree(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    std::error_code ignored;
    // With the error code a folder that does not exist, or an empty path, yields the end iterator
    // and so an empty map instead of an exception.
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        // Folders are entered with a marker, so an empty folder that was added or left behind also
        // shows up when two trees are compared.
        tree[relative] = it->is_regular_file() ? ReadText(it->path()) : std::string("<folder>");
    }
    return tree;
}

std::set<std::string> PlayerFolders() {
    std::set<std::string> names;
    std::error_code ignored;
    // Lists just the direct children of the player folder, where the work folders lie. If it
    // cannot be read, the set is empty.
    for (const auto& entry : fs::directory_iterator(Utf8(GetPlayerFolder()), ignored))
        names.insert(entry.path().filename().string());
    return names;
}

FixtureChapter Chapter(long id, long duration, unsigned long size = 100) {
    FixtureChapter chapter = player_test::SimpleChapter(id);
    chapter.nDuration = duration;
    // The size applies to each medium of the chapter, so a recording's TotalSize can be worked out
    // from the sizes passed here.
    for (auto& medium : chapter.media) medium.nSize = size;
    return chapter;
}

// A: 1, B: 2, C: 10 (an ID whose text sorts before 2).
std::vector<FixtureChapter> ThreeChapters() {
    // Durations are milliseconds: 3723000 is 3600 + 120 + 3 seconds, listed as 01:02:03, and 61000
    // is 00:01:01. The sizes differ so that a total shows which chapter went: 666 without B's 222
    // is 444.
    return {Chapter(1, 5000, 111), Chapter(2, 3723000, 222), Chapter(10, 61000, 333)};
}

// The test's recording as the open document, in a work folder of the profile, with a
// .zyph of it beside the test's other files.
class Recording {
public:
    // EXPECT and not ASSERT, because a fatal assertion returns from its function, which a
    // constructor does not allow.
    Recording() { EXPECT_TRUE(CreateNewWorkDir(m_folder)); }
    // The singletons let go of the document before its files are deleted. The failed-save test
    // takes the write permission off info.xml, so it is given back here. Errors go into a code,
    // because an exception leaving a destructor would end the whole run.
    ~Recording() {
        Navigator()->Clear();
        Info()->Unload();
        std::error_code ignored;
        fs::permissions(InfoPath(), fs::perms::owner_read | fs::perms::owner_write, ignored);
        fs::remove_all(Folder(), ignored);
    }
    fs::path Folder() const { return fs::path(Utf8(m_folder)); }
    fs::path InfoPath() const { return Folder() / "info.xml"; }
    // The order matters: the files must be on disk before the profile loads info.xml, and the
    // navigator is reloaded last, when the profile already has both its document and its work
    // folder.
    void Write(const std::vector<FixtureChapter>& chapters) {
        player_test::WriteRecordingFiles(Folder().string(), chapters);
        ASSERT_TRUE(Info()->Load(m_folder + "/info.xml"));
        Info()->SetWorkDir(m_folder);
        Navigator()->Reload();
    }

private:
    wxString m_folder;
};

// Answers the frame's questions at once and records them, so no modal window stops a test. A test
// sets m_nAnswer or m_strFile before the action that asks, and compares m_asked or m_chosen
// afterwards.
class Prompts : public PlayerPrompts {
public:
    int MessageBox(wxWindow*, const wxString& text, const wxString& caption, long) override {
        // The caption comes first, as in "Confirm: Delete the selected chapter?".
        m_asked.push_back(Utf8(caption) + ": " + Utf8(text));
        return m_nAnswer;
    }
    void AboutBox(const wxAboutDialogInfo&) override {}
    wxString ChooseFile(wxWindow*, const wxString& message, const wxString& wildcard,
                        long style) override {
        // Message, wildcard and style are joined by bars, so one string comparison checks the
        // whole call.
        m_chosen.push_back(Utf8(message) + "|" + Utf8(wildcard) + "|" + std::to_string(style));
        return wxString::FromUTF8(m_strFile);
    }
    std::vector<std::string> m_asked;
    std::vector<std::string> m_chosen;
    std::string m_strFile;
    // Questions are accepted by default; a test that wants a refusal sets wxID_CANCEL.
    int m_nAnswer = wxID_OK;
};

// Receives the messages sent through ShowMessage while it lives. It registers itself on
// construction and takes itself off on destruction, so no pointer to a dead object stays behind
// between tests.
class Boxes : public IMessageBox {
public:
    Boxes() { SetMessageBox(this); }
    ~Boxes() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string&) override {
        m_texts.push_back(text);
    }
    std::vector<std::string> m_texts;
};

std::string ClientText(wxItemContainer* items, unsigned int index) {
    auto* data = dynamic_cast<wxStringClientData*>(items->GetClientObject(index));
    return data ? Utf8(data->GetData()) : std::string("<none>");
}

std::vector<std::string> Labels(wxListBox* list) {
    std::vector<std::string> labels;
    for (unsigned int i = 0; i < list->GetCount(); ++i) labels.push_back(Utf8(list->GetString(i)));
    return labels;
}

std::vector<std::string> Ids(wxItemContainer* items) {
    std::vector<std::string> ids;
    for (unsigned int i = 0; i < items->GetCount(); ++i) ids.push_back(ClientText(items, i));
    return ids;
}

// Each test calls Open for a frame with a recording loaded, then Edit with a body that drives the
// dialog, and checks files and frame afterwards. Tests that run a table of cases call Reset
// between two Opens. An ASSERT inside a body leaves that body alone; the code after Edit still
// runs.
class ChapterDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Whatever an earlier test left in the singletons goes first, and the fake engine's
        // factory is in place before Open creates a frame.
        Info()->Close();
        Navigator()->Clear();
        LumoraPlayerFrame::SetEngineFactory([]() -> std::unique_ptr<IPlaybackEngine> {
            return std::make_unique<player_test::FakePlaybackEngine>();
        });
    }
    void TearDown() override {
        // The runner and the free-space probe are static hooks. They are taken back here even if
        // the test ended early, so that they cannot act in the next one.
        ChapterDialog::SetRunner(nullptr);
        UnzipArchiveWrap::SetDefaultFreeSpaceProbe(nullptr);
        if (m_frame) {
            // The modified mark is cleared before the frame is destroyed, as edits in the tests
            // set it.
            m_frame->SetModified(false);
            m_frame->Destroy();
        }
        // Destroy on a top-level window only schedules its deletion. Events run until the weak
        // reference turns null, so the frame is gone before the fixture members it points to, such
        // as m_prompts and the bound handler's this.
        RunUntil([this] { return !m_frame; });
        StopAllExtractions();
        Navigator()->SetCurrentChapterIndex(-1);
        LumoraPlayerFrame::SetEngineFactory(nullptr);
    }
    void Open(const std::vector<FixtureChapter>& chapters) {
        m_frame =
            new LumoraPlayerFrame(nullptr, ID_LUMORAPLAYERFRAME, "Fiddlenark Player",
                                  wxDefaultPosition, wxSize(1000, 760), LumoraPlayerFrame::kStyle);
        m_frame->SetPrompts(&m_prompts);
        m_frame->Show();
        // Counts the command that announces an edit of the chapters. Skip passes the event on, so
        // the frame's own handling still takes place.
        m_frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            if (event.GetId() == ID_CMD_CHAPTER_EDIT) ++m_nChapterEdits;
            event.Skip();
        });
        m_recording->Write(chapters);
        m_frame->SetDocumentOpened(true);
        Navigator()->ReloadAndNotify(-1);
        // The panel is not taken as filled when the notification returns: events run until the
        // selector has one entry per chapter and the first panel exists.
        ASSERT_TRUE(RunUntil([&] {
            return Bar()->GetSelector()->GetCount() == chapters.size() && Bar()->GetPanel(0);
        }));
        Navigator()->SetCurrentChapterIndex(0);
        m_frame->RebuildChapterMenu();
        m_frame->GetChapterCursor().Clear();
        (void)m_frame->GetChapterCursor().Load();
        RunEvents(100);
        // Taken when the recording's own work folder already exists, this is the baseline against
        // which a merge's leftover folder would stand out.
        m_workFolders = PlayerFolders();
    }
    // The frame and the recording gone, for the next case of a table.
    void Reset() {
        m_frame->SetModified(false);
        m_frame->Destroy();
        RunUntil([this] { return !m_frame; });
        // The new Recording is built before the old one is destroyed, so the old destructor clears
        // the singletons after the new folder was made. That does no harm, since the new recording
        // is written into them only in the next Open.
        m_recording = std::make_unique<Recording>();
    }
    ChapterFoldPanelBar* Bar() const {
        return dynamic_cast<ChapterFoldPanelBar*>(m_frame->GetChapterFoldBar());
    }

    // Runs body with the dialog the frame opens for Edit > Chapter.
    void Edit(const std::function<void(ChapterDialog&)>& body) {
        // Fails if the menu item opened no dialog; otherwise a body that never ran would pass
        // unnoticed.
        EXPECT_TRUE(chapter_dialog_driving::EditChapters(m_frame, body));
    }
    static void Select(ChapterDialog& dialog, int item) {
        chapter_dialog_driving::Select(dialog, item);
    }
    static void Tool(ChapterDialog& dialog, int id) { chapter_dialog_driving::Tool(dialog, id); }
    static void PressOk(ChapterDialog& dialog) {
        wxWindow* button = dialog.FindWindow(ChapterDialog::ID_OK_BUTTON);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, ChapterDialog::ID_OK_BUTTON);
        click.SetEventObject(button);
        // The click is handed straight to the button's handler and, being a command event, climbs
        // to the dialog from there. No mouse or focus is involved.
        button->GetEventHandler()->ProcessEvent(click);
        RunEvents(50);
    }
    // Add, Remove, Move Up, Move Down: 'E' enabled or 'D' disabled.
    static std::string ToolStates(ChapterDialog& dialog) {
        std::string states;
        for (int id : {ChapterDialog::ID_TOOL_ADD, ChapterDialog::ID_TOOL_REMOVE,
                       ChapterDialog::ID_TOOL_MOVE_UP, ChapterDialog::ID_TOOL_MOVE_DOWN})
            states += dialog.GetToolBar()->GetToolEnabled(id) ? 'E' : 'D';
        return states;
    }
    // The panel, the frame's chapter cursor and its jump menu all list these IDs.
    void ExpectFrameShows(const std::vector<std::string>& ids) {
        // The panel is refreshed through events, so it is waited for. The checks after it compare
        // at once, when the notification has gone round.
        ASSERT_TRUE(RunUntil([&] { return Ids(Bar()->GetSelector()) == ids; })) << "chapter panel";
        std::vector<std::string> cursor;
        for (const ChapterNode& chapter : m_frame->GetChapterCursor().GetChapters().GetChapters())
            cursor.push_back(std::to_string(chapter.GetId()));
        EXPECT_EQ(cursor, ids) << "chapter cursor";
        wxMenuItem* jump = m_frame->GetPlayMenu()->FindItem(ID_MENU_JUMP_CHAPTER);
        ASSERT_NE(jump, nullptr);
        ASSERT_NE(jump->GetSubMenu(), nullptr);
        size_t chapterItems = 0;
        // The IDs 11100 to 11110 are counted as chapter items and anything else in the submenu is
        // passed over. Only their number is compared, not their order.
        for (wxMenuItem* item : jump->GetSubMenu()->GetMenuItems())
            if (item->GetId() >= 11100 && item->GetId() < 11111) ++chapterItems;
        EXPECT_EQ(chapterItems, ids.size()) << "jump menu";
        std::vector<std::string> navigator;
        for (const ChapterNode& chapter : Navigator()->GetChapterList().GetChapters())
            navigator.push_back(std::to_string(chapter.GetId()));
        EXPECT_EQ(navigator, ids) << "navigator";
    }
    // Nothing but the open recording's work folder in <profile>/player.
    void ExpectNoMergeFolderLeft() { EXPECT_EQ(PlayerFolders(), m_workFolders); }

    Prompts m_prompts;
    Boxes m_boxes;
    // Made with the fixture, before SetUp runs, so the work folder exists when Open writes into
    // it.
    std::unique_ptr<Recording> m_recording = std::make_unique<Recording>();
    // Turns null by itself when wx deletes the frame, which is what TearDown and Reset wait for.
    wxWeakRef<LumoraPlayerFrame> m_frame;
    int m_nChapterEdits = 0;
    std::set<std::string> m_workFolders;
};

TEST_F(ChapterDialogTest, ToolStatesFollowTheSelection) {
    // The states read Add, Remove, Up, Down. The first of three chapters gives EEDE, as nothing
    // stands above it, and the last gives EEED. A lone chapter gives EDDD even when selected: it
    // can be neither moved nor removed.
    const struct {
        size_t nChapters;
        int nSelection;
        const char* states;
    } cases[] = {{1, wxNOT_FOUND, "EDDD"}, {1, 0, "EDDD"}, {3, wxNOT_FOUND, "EDDD"},
                 {3, 0, "EEDE"},           {3, 1, "EEEE"}, {3, 2, "EEED"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.nChapters << " chapters, selection " << c.nSelection);
        std::vector<FixtureChapter> chapters = ThreeChapters();
        chapters.resize(c.nChapters);
        Open(chapters);
        Edit([&](ChapterDialog& dialog) {
            EXPECT_EQ(ToolStates(dialog), "EDDD") << "nothing selected after filling";
            // wxNOT_FOUND sends a selection event with -1, so the dialog's handler is also run for
            // a selection that has been cleared.
            Select(dialog, c.nSelection);
            EXPECT_EQ(ToolStates(dialog), c.states);
        });
        Reset();
    }
}

TEST_F(ChapterDialogTest, TheDialogListsTheChaptersWithTheirDurationsAndIds) {
    Open(ThreeChapters());
    Edit([&](ChapterDialog& dialog) {
        EXPECT_EQ(dialog.GetId(), 10090);
        EXPECT_EQ(Utf8(dialog.GetTitle()), "Edit Chapters");
        EXPECT_EQ(dialog.GetSize(), wxSize(400, 400));
        EXPECT_EQ(dialog.GetToolBar()->GetId(), 10091);
        EXPECT_EQ(dialog.GetChapterList()->GetId(), 10095);
        // The number in a label is the chapter's position, not its ID: the chapter with ID 10 is
        // listed as Chapter 3. The IDs are compared separately below.
        EXPECT_EQ(Labels(dialog.GetChapterList()),
                  (std::vector<std::string>{"Chapter 1: Duration 00:00:05",
                                            "Chapter 2: Duration 01:02:03",
                                            "Chapter 3: Duration 00:01:01"}));
        EXPECT_EQ(Ids(dialog.GetChapterList()), (std::vector<std::string>{"1", "2", "10"}));
        const struct {
            int nId;
            const char* label;
            const char* help;
        } tools[] = {{10092, "Add", "Append new chapter"},
                     {10093, "Remove", "Remove Selected Chapter"},
                     {10094, "Move Up", "Move Selected Chapter Up"},
                     {10096, "Move Down", "Move Selected Chapter Down"}};
        for (const auto& tool : tools) {
            wxAuiToolBarItem* item = dialog.GetToolBar()->FindTool(tool.nId);
            ASSERT_NE(item, nullptr) << tool.nId;
            EXPECT_EQ(Utf8(item->GetLabel()), tool.label);
            EXPECT_EQ(Utf8(item->GetShortHelp()), tool.help);
            const wxImage normal = item->GetBitmapFor(dialog.GetToolBar()).ConvertToImage();
            const wxImage disabled =
                item->GetDisabledBitmapFor(dialog.GetToolBar()).ConvertToImage();
            EXPECT_EQ(normal.GetSize(), wxSize(24, 24));
            EXPECT_EQ(disabled.GetSize(), wxSize(24, 24));
            // Every picture has its middle drawn: in colour, and grey when disabled.
            const int x = 11;
            // The sampled point must lie on the drawn part of the icon, and for Move Down that
            // part is higher up, hence row 8 instead of 14.
            const int y = tool.nId == 10096 ? 8 : 14;
            // Equal red, green and blue would be a grey, so at least one pair has to differ for
            // the enabled picture to count as coloured.
            EXPECT_FALSE(normal.GetRed(x, y) == normal.GetGreen(x, y) &&
                         normal.GetGreen(x, y) == normal.GetBlue(x, y))
                << tool.label;
            EXPECT_EQ(disabled.GetRed(x, y), 160) << tool.label;
            EXPECT_EQ(disabled.GetBlue(x, y), 160) << tool.label;
        }
        Select(dialog, 2);
        RunEvents(100);
        EXPECT_TRUE(
            v7test::SaveWindowSnapshot(&dialog, Artifact("chapter-dialog-last-selected.png")));
    });
}

TEST_F(ChapterDialogTest, OkWritesTheOrderTheListShows) {
    // Traced from 1, 2, 10: C up gives 1, 10, 2 and up again gives 10, 1, 2. In the second case A,
    // still item 0 after C's move, goes down and the same order results by another path.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> moves;  // (item selected, tool)
        std::vector<std::string> ids;
    } cases[] = {
        {"C up twice",
         {{2, ChapterDialog::ID_TOOL_MOVE_UP}, {1, ChapterDialog::ID_TOOL_MOVE_UP}},
         {"10", "1", "2"}},
        {"C up once, A down once",
         {{2, ChapterDialog::ID_TOOL_MOVE_UP}, {0, ChapterDialog::ID_TOOL_MOVE_DOWN}},
         {"10", "1", "2"}},
        {"B down", {{1, ChapterDialog::ID_TOOL_MOVE_DOWN}}, {"1", "10", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(ThreeChapters());
        // The counter belongs to the fixture and not to the frame, so Reset does not clear it and
        // each case starts it anew.
        m_nChapterEdits = 0;
        std::vector<std::string> listed;
        bool closed = false;
        Edit([&](ChapterDialog& dialog) {
            for (const auto& [item, tool] : c.moves) {
                Select(dialog, item);
                Tool(dialog, tool);
            }
            listed = Ids(dialog.GetChapterList());
            EXPECT_EQ(SavedIds(m_recording->InfoPath()), (std::vector<std::string>{"1", "2", "10"}))
                << "moves wait for OK";
            PressOk(dialog);
            // Read inside the body, while the dialog is sure to exist, and checked after Edit.
            closed = !dialog.IsShown();
        });
        EXPECT_EQ(listed, c.ids);
        EXPECT_EQ(SavedIds(m_recording->InfoPath()), c.ids);
        EXPECT_TRUE(closed);
        // One command however many moves were made: the moves are announced together when OK saves
        // them.
        EXPECT_EQ(m_nChapterEdits, 1);
        EXPECT_TRUE(m_frame->IsModified());
        ExpectFrameShows(c.ids);
        Reset();
    }
}

TEST_F(ChapterDialogTest, OkWithoutAMoveOrAfterMovesThatCancelOutTouchesNothing) {
    Open(ThreeChapters());
    const std::string before = Md5(m_recording->InfoPath());
    for (bool moveAndBack : {false, true}) {
        SCOPED_TRACE(moveAndBack);
        Edit([&](ChapterDialog& dialog) {
            if (moveAndBack) {
                Select(dialog, 1);
                Tool(dialog, ChapterDialog::ID_TOOL_MOVE_UP);
                // There is no second Select: Move Down acts on the chapter just moved up, so the
                // test also relies on the selection following the moved item. The order goes 1, 2,
                // 10, then 2, 1, 10, then back.
                Tool(dialog, ChapterDialog::ID_TOOL_MOVE_DOWN);
            }
            PressOk(dialog);
            EXPECT_FALSE(dialog.IsShown());
        });
        // The digest shows that the file's bytes stayed the same, which a comparison of the IDs
        // alone would not.
        EXPECT_EQ(Md5(m_recording->InfoPath()), before);
        EXPECT_EQ(m_nChapterEdits, 0);
        EXPECT_FALSE(m_frame->IsModified());
    }
}

TEST_F(ChapterDialogTest, AnOkWhoseSaveFailsLeavesInfoXmlAndKeepsTheDialogOpenWithItsList) {
    Open(ThreeChapters());
    const std::string before = Md5(m_recording->InfoPath());
    // Without write permission on info.xml the save behind OK has to fail. Recording's destructor
    // gives the permission back.
    fs::permissions(m_recording->InfoPath(), fs::perms::owner_read | fs::perms::group_read);
    Edit([&](ChapterDialog& dialog) {
        Select(dialog, 2);
        Tool(dialog, ChapterDialog::ID_TOOL_MOVE_UP);
        Tool(dialog, ChapterDialog::ID_TOOL_MOVE_UP);
        PressOk(dialog);
        EXPECT_TRUE(dialog.IsShown());
        EXPECT_EQ(Ids(dialog.GetChapterList()), (std::vector<std::string>{"10", "1", "2"}));
        // The selection is still on the moved chapter, now at the top, so the user can go on from
        // where the failed save left the list.
        EXPECT_EQ(dialog.GetChapterList()->GetSelection(), 0);
    });
    EXPECT_EQ(Md5(m_recording->InfoPath()), before);
    EXPECT_EQ(m_nChapterEdits, 0);
    // The frame keeps the saved order, not the one still standing in the dialog.
    ExpectFrameShows({"1", "2", "10"});
}

TEST_F(ChapterDialogTest, RemovingTheMiddleChapterTakesItsFilesAndTotals) {
    Open(ThreeChapters());
    const fs::path folder = m_recording->Folder();
    const fs::path info = m_recording->InfoPath();
    // The fixture: durations 5000 + 3723000 + 61000, two scenes each, media of 111, 222, 333 bytes.
    EXPECT_EQ(Total(info, "TotalDuration"), "3789000");
    EXPECT_EQ(Total(info, "TotalScene"), "6");
    EXPECT_EQ(Total(info, "TotalChapter"), "3");
    EXPECT_EQ(Total(info, "TotalSize"), "666");
    // The whole tree with its bytes is kept, as the reference for both the refused and the
    // accepted removal.
    const auto tree = Tree(folder);
    // The files must be there beforehand, or their absence after the removal would prove nothing.
    for (const char* file : {"media/c2.mp4", "index/c2_1.jpg", "index/c2_2.jpg"})
        ASSERT_TRUE(tree.count(file)) << file;

    // Cancel in the question leaves everything.
    m_prompts.m_nAnswer = wxID_CANCEL;
    Edit([&](ChapterDialog& dialog) {
        Select(dialog, 1);
        Tool(dialog, ChapterDialog::ID_TOOL_REMOVE);
        EXPECT_EQ(dialog.GetChapterList()->GetCount(), 3u);
    });
    EXPECT_EQ(Tree(folder), tree);
    EXPECT_EQ(m_prompts.m_asked,
              (std::vector<std::string>{"Confirm: Delete the selected chapter?"}));

    m_prompts.m_nAnswer = wxID_OK;
    Edit([&](ChapterDialog& dialog) {
        Select(dialog, 1);
        Tool(dialog, ChapterDialog::ID_TOOL_REMOVE);
        EXPECT_TRUE(dialog.IsShown()) << "the dialog stays open";
        EXPECT_EQ(Labels(dialog.GetChapterList()),
                  (std::vector<std::string>{"Chapter 1: Duration 00:00:05",
                                            "Chapter 2: Duration 00:01:01"}));
        // Nothing is selected after a removal, so a second press of Remove cannot take the next
        // chapter unasked.
        EXPECT_EQ(ToolStates(dialog), "EDDD");
    });
    EXPECT_EQ(SavedIds(info), (std::vector<std::string>{"1", "10"}));
    // What is left of A and C: 5000 + 61000 = 66000 ms, 2 + 2 scenes and 111 + 333 = 444 bytes.
    EXPECT_EQ(Total(info, "TotalDuration"), "66000");
    EXPECT_EQ(Total(info, "TotalScene"), "4");
    EXPECT_EQ(Total(info, "TotalChapter"), "2");
    EXPECT_EQ(Total(info, "TotalSize"), "444");
    auto expected = tree;
    for (const char* file : {"media/c2.mp4", "index/c2_1.jpg", "index/c2_2.jpg"})
        expected.erase(file);
    // The removal rewrites info.xml, so it is left out on both sides. Every other file must match
    // byte for byte.
    expected.erase("info.xml");
    auto after = Tree(folder);
    after.erase("info.xml");
    EXPECT_EQ(after, expected) << "the other chapters' files untouched";
    // One edit for two visits to the dialog: the cancelled removal announced nothing.
    EXPECT_EQ(m_nChapterEdits, 1);
    ExpectFrameShows({"1", "10"});
}

TEST_F(ChapterDialogTest, RemovalTouchesNothingOutsideAndLeavesAFileThatWillNotGo) {
    std::vector<FixtureChapter> chapters = ThreeChapters();
    // From the work folder this path leads one level up, into the player folder, where deleting
    // the medium by its listed name would hit the sentinel.
    chapters[1].media = {{"../outside.mp4", "", 5}};
    chapters[2].media = {{"media/stuck.mp4", "", 5}};
    Open(chapters);
    const fs::path outside = m_recording->Folder().parent_path() / "outside.mp4";
    // Written after Open, so the sentinel's text is what lies there when the removal starts,
    // whatever the fixture wrote under that name.
    player_test::WriteFile(outside, "sentinel");
    // A folder where the medium should be: no one can delete it as a file, root neither.
    fs::remove(m_recording->Folder() / "media/stuck.mp4");
    fs::create_directories(m_recording->Folder() / "media/stuck.mp4/inside");
    m_prompts.m_nAnswer = wxID_OK;
    // Item 1 both times: once B is removed, C has moved up to its place.
    for (int item : {1, 1}) {
        Edit([&](ChapterDialog& dialog) {
            Select(dialog, item);
            Tool(dialog, ChapterDialog::ID_TOOL_REMOVE);
        });
    }
    // C leaves the recording although its medium could not be deleted; a file that will not go
    // does not hold the removal up.
    EXPECT_EQ(SavedIds(m_recording->InfoPath()), (std::vector<std::string>{"1"}));
    EXPECT_EQ(ReadText(outside), "sentinel");
    EXPECT_TRUE(fs::is_directory(m_recording->Folder() / "media/stuck.mp4/inside")) << "left";
    EXPECT_EQ(m_nChapterEdits, 2);
    // The sentinel lies beside the work folder, so Recording's destructor would not remove it.
    fs::remove(outside);
}

// A .zyph made by hand: info.xml of these chapters first, then their files.
std::string MakeZyph(const player_test::TempFolder& temp, const std::string& name,
                     const std::vector<FixtureChapter>& chapters) {
    const fs::path source = temp.Path() / (name + "-files");
    player_test::WriteRecordingFiles(source.string(), chapters);
    // The order of the entries is fixed by hand because the merge tests count on info.xml being
    // unpacked before anything else. The remaining entries follow in the sorted order of Tree's
    // map.
    std::vector<v7test::ZipFixtureEntry> entries{{"info.xml", ReadText(source / "info.xml")}};
    for (const auto& [relative, bytes] : Tree(source)) {
        // Folder markers are dropped: the archive holds files alone, which keeps the number of
        // entries, and so the progress steps, predictable.
        if (relative != "info.xml" && bytes != "<folder>") entries.push_back({relative, bytes});
    }
    const std::string path = temp / (name + ".zyph");
    EXPECT_TRUE(v7test::WriteZipFixture(path, entries));
    return path;
}

// Two chapters of one medium and one scene picture each: five entries.
std::vector<FixtureChapter> MergedChapters() {
    std::vector<FixtureChapter> chapters;
    // Both IDs are free in ThreeChapters, yet the merged chapters come out as 11 and 12, so a
    // merge that kept the old IDs would be noticed.
    for (long id : {3, 4}) {
        FixtureChapter chapter;
        chapter.nId = id;
        chapter.nDuration = 7000;
        chapter.media = {{"media/m" + std::to_string(id) + ".mp4", "", 50}};
        chapter.scenes = {{0, 6999, "index/m" + std::to_string(id) + ".jpg"}};
        chapters.push_back(chapter);
    }
    return chapters;
}

TEST_F(ChapterDialogTest, AMergeReportsEachEntryAndAppliesTheOtherChaptersAtTheEnd) {
    Open(ThreeChapters());
    player_test::TempFolder temp;
    m_prompts.m_strFile = MakeZyph(temp, "other", MergedChapters());
    std::vector<int> progress;
    std::vector<size_t> chaptersThen;
    Edit([&](ChapterDialog& dialog) {
        // This handler is bound later than the dialog's own and sees each event first, so info.xml
        // is read before the dialog acts on it. Skip then lets the dialog do its work; without it
        // the merge would never be applied.
        dialog.Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
            if (event.GetId() == ChapterDialog::kExtractEventId) {
                progress.push_back(event.GetInt());
                chaptersThen.push_back(SavedIds(m_recording->InfoPath()).size());
            }
            event.Skip();
        });
        Tool(dialog, ChapterDialog::ID_TOOL_ADD);
        // The value 100 is recorded before the dialog has handled that event, so a few more events
        // run before the result is looked at.
        ASSERT_TRUE(RunUntil([&] { return !progress.empty() && progress.back() == 100; }));
        RunEvents(50);
        EXPECT_EQ(dialog.GetProgressDialog(), nullptr);
        EXPECT_TRUE(dialog.GetMergeWorkDir().empty());
        EXPECT_EQ(Labels(dialog.GetChapterList()),
                  (std::vector<std::string>{
                      "Chapter 1: Duration 00:00:05", "Chapter 2: Duration 01:02:03",
                      "Chapter 3: Duration 00:01:01", "Chapter 4: Duration 00:00:07",
                      "Chapter 5: Duration 00:00:07"}));
    });
    EXPECT_EQ(m_prompts.m_chosen,
              (std::vector<std::string>{"Open|Fiddlenark files (*.zyph)|*.zyph|" +
                                        std::to_string(wxFD_OPEN)}));
    // Five entries give steps of a fifth, one report after each: 20, 40, 60, 80, 100.
    EXPECT_EQ(progress, (std::vector<int>{20, 40, 60, 80, 100}));
    // The round brackets matter: this is five elements of value 3, while braces would make the two
    // elements 5 and 3. Even at the report of 100 the file still had its three chapters.
    EXPECT_EQ(chaptersThen, (std::vector<size_t>(5, 3)))
        << "nothing merged before the last event was handled";
    // The new IDs go on from the largest one present, 10, and not from the number of chapters, 3.
    EXPECT_EQ(SavedIds(m_recording->InfoPath()),
              (std::vector<std::string>{"1", "2", "10", "11", "12"}));
    // The merged files under fresh names, the texts naming them.
    const std::string xml = ReadText(m_recording->InfoPath());
    // Each merged chapter brings one medium and one picture, so each folder must have two names of
    // fifteen letters or digits, and a file must exist under each of them.
    for (const char* folder : {"media", "index"}) {
        const std::regex fresh(std::string("<File>(") + folder +
                               "/[A-Za-z0-9]{15}\\.(mp4|jpg))</File>");
        int found = 0;
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), fresh);
             it != std::sregex_iterator(); ++it) {
            ++found;
            EXPECT_TRUE(fs::is_regular_file(m_recording->Folder() / std::string((*it)[1])))
                << (*it)[1];
        }
        EXPECT_EQ(found, 2) << folder;
    }
    // The old name must be gone from the text, or the recording would point at a file that is not
    // in its folder.
    EXPECT_EQ(xml.find("media/m3.mp4"), std::string::npos);
    EXPECT_EQ(Total(m_recording->InfoPath(), "TotalChapter"), "5");
    EXPECT_EQ(m_nChapterEdits, 1);
    ExpectFrameShows({"1", "2", "10", "11", "12"});
    ExpectNoMergeFolderLeft();
    EXPECT_TRUE(m_boxes.m_texts.empty());
}

TEST_F(ChapterDialogTest, TheGeneratedShortSampleMergesAsTwoMoreChapters) {
    Open(ThreeChapters());
    m_prompts.m_strFile = V7_SHORT_SAMPLE_RECORDING;
    Edit([&](ChapterDialog& dialog) {
        Tool(dialog, ChapterDialog::ID_TOOL_ADD);
        // Waits for the list itself to grow, with up to a minute for unpacking a real recording
        // instead of a few bytes.
        ASSERT_TRUE(RunUntil([&] { return dialog.GetChapterList()->GetCount() == 5u; }, 60000));
        EXPECT_EQ(Utf8(dialog.GetChapterList()->GetString(3)), "Chapter 4: Duration 00:00:04");
        EXPECT_EQ(Utf8(dialog.GetChapterList()->GetString(4)), "Chapter 5: Duration 00:00:03");
    });
    EXPECT_EQ(SavedIds(m_recording->InfoPath()).size(), 5u);
    ExpectNoMergeFolderLeft();
    EXPECT_TRUE(m_boxes.m_texts.empty());
}

TEST_F(ChapterDialogTest, MergeFailuresSayWhyAndLeaveNoFolderAndNothingOutside) {
    player_test::TempFolder temp;
    const std::string zyph = MakeZyph(temp, "good", MergedChapters());
    // A valid info.xml goes first into the archives below, so a failure there comes from the entry
    // after it and not from the recording's description.
    const std::string info = ReadText(temp.Path() / "good-files/info.xml");
    const std::string text = temp / "notes.zyph";
    player_test::WriteFile(text, "plain text, no archive");
    const std::string climbing = temp / "climbing.zyph";
    // Unpacked literally, ../x would land beside the merge folder, in the player folder; the check
    // for x at the end of each case looks there.
    ASSERT_TRUE(v7test::WriteZipFixture(
        climbing, {{"info.xml", info}, {"../x", "escaped"}, {"media/m4.mp4", "m"}}));
    const std::string link = temp / "link.zyph";
    // The entry's content is the path the link points to: the sentinel, which must come through
    // unchanged.
    ASSERT_TRUE(v7test::WriteZipFixture(
        link, {{"info.xml", info},
               {"media/m3.mp4", (temp.Path() / "sentinel/kept").string(), false, true}}));
    const std::string large = temp / "large.zyph";
    // The entries hold one byte each and only their declared sizes are patched, so the disk check
    // can be tried without a large file.
    ASSERT_TRUE(v7test::WriteZipFixture(
        large, {{"info.xml", info}, {"media/m3.mp4", "a"}, {"media/m4.mp4", "b"}}));
    // 2.5 GiB declared twice: 5 GiB with the rest.
    ASSERT_TRUE(v7test::PatchZipEntry(large, "media/m3.mp4", v7test::ZipFixturePatch::DeclaredSize,
                                      2684354560u));
    ASSERT_TRUE(v7test::PatchZipEntry(large, "media/m4.mp4", v7test::ZipFixturePatch::DeclaredSize,
                                      2684354560u));
    player_test::WriteFile(temp.Path() / "sentinel/kept", "sentinel");

    // atError lists the files in the merge folder when the error event arrives: info.xml where the
    // second entry failed, nothing where no unpacking error is expected. The messages name the
    // entry without its folders, so ../x is reported as x.
    const struct {
        const char* name;
        std::string strFile;
        std::vector<std::string> boxes;  // through ShowMessage
        std::vector<std::string> asked;  // through the frame's prompts
        std::set<std::string> atError;   // the merge folder when the error arrived
    } cases[] = {
        {"the open document", "<open>", {}, {"Message: Cannot add the same file!"}, {}},
        {"a missing file",
         temp / "missing.zyph",
         {"Error : The " + (temp / "missing.zyph") + " file is not existent"},
         {},
         {}},
        {"a text file", text, {}, {}, {}},
        {"an entry climbing out", climbing, {"Error : Can not extract file : x"}, {}, {"info.xml"}},
        {"a link entry", link, {"Error : Can not extract file : m3.mp4"}, {}, {"info.xml"}},
        {"5 GiB on 4.5 GiB free",
         large,
         {"Error : No enough disk space to process the file!"},
         {},
         {"info.xml"}},
    };
    // Reports 4.5 GiB free for any folder. One declared 2.5 GiB entry would fit into that; the two
    // together, 5 GiB, do not.
    UnzipArchiveWrap::SetDefaultFreeSpaceProbe(
        [](const wxString&) -> std::uint64_t { return 4831838208ull; });
    Open(ThreeChapters());
    const fs::path open = temp.Path() / "open.zyph";
    fs::copy_file(zyph, open);
    // The open document is given a path of its own, a copy of the good archive, so the refusal in
    // the first case can come only from the path being the same.
    Info()->SetFilePath(wxString::FromUTF8(open.string()));
    // Taken when the archives, the copy and the sentinel are all in place, so any later change in
    // the folder is caused by a merge.
    const auto sentinel = Tree(temp.Path());
    const std::string before = Md5(m_recording->InfoPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.m_texts.clear();
        m_prompts.m_asked.clear();
        m_prompts.m_strFile = c.strFile == "<open>" ? open.string() : c.strFile;
        std::set<std::string> atError;
        bool errorSeen = false;
        Edit([&](ChapterDialog& dialog) {
            dialog.Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
                // A negative value announces a failed extraction. This handler runs before the
                // dialog's, so the merge folder can still be looked at.
                if (event.GetId() == ChapterDialog::kExtractEventId && event.GetInt() < 0) {
                    errorSeen = true;
                    for (const auto& [relative, bytes] : Tree(Utf8(dialog.GetMergeWorkDir())))
                        if (bytes != "<folder>") atError.insert(relative);
                }
                event.Skip();
            });
            Tool(dialog, ChapterDialog::ID_TOOL_ADD);
            // Cases that expect no files at the error send no failure event to wait for: they are
            // refused before any entry is unpacked.
            if (!c.atError.empty()) {
                ASSERT_TRUE(RunUntil([&] { return errorSeen; }));
            }
            RunEvents(50);
            EXPECT_EQ(dialog.GetProgressDialog(), nullptr);
            EXPECT_EQ(dialog.GetChapterList()->GetCount(), 3u);
        });
        EXPECT_EQ(m_boxes.m_texts, c.boxes);
        EXPECT_EQ(m_prompts.m_asked, c.asked);
        EXPECT_EQ(atError, c.atError);
        ExpectNoMergeFolderLeft();
        EXPECT_EQ(Tree(temp.Path()), sentinel);
        EXPECT_FALSE(fs::exists(fs::path(Utf8(GetPlayerFolder())) / "x"));
        EXPECT_EQ(Md5(m_recording->InfoPath()), before);
        // The cases share one frame and the count is never reset, so zero here speaks for all the
        // cases so far.
        EXPECT_EQ(m_nChapterEdits, 0);
    }
}

TEST_F(ChapterDialogTest, AMergedInfoXmlThatDoesNotLoadLeavesNoFolder) {
    player_test::TempFolder temp;
    const std::string broken = temp / "broken.zyph";
    // The archive itself is sound and unpacks to the end; the XML with its unclosed elements fails
    // only when it is loaded. That path ends without a message, as the empty m_texts below shows.
    ASSERT_TRUE(v7test::WriteZipFixture(
        broken, {{"info.xml", "<Info><Recording>"}, {"media/m3.mp4", "m"}}));
    Open(ThreeChapters());
    m_prompts.m_strFile = broken;
    const std::string before = Md5(m_recording->InfoPath());
    Edit([&](ChapterDialog& dialog) {
        Tool(dialog, ChapterDialog::ID_TOOL_ADD);
        // The list stays at three chapters and no box appears, so the end of the merge can be seen
        // only from the thread having finished and the progress window having closed.
        ASSERT_TRUE(
            RunUntil([&] { return !dialog.IsExtracting() && !dialog.GetProgressDialog(); }));
        RunEvents(50);
        EXPECT_EQ(dialog.GetChapterList()->GetCount(), 3u);
    });
    EXPECT_TRUE(m_boxes.m_texts.empty());
    EXPECT_EQ(Md5(m_recording->InfoPath()), before);
    ExpectNoMergeFolderLeft();
}

TEST_F(ChapterDialogTest, ALargeMergeShowsItsProgressAndAClosedDialogStopsAndJoinsItsThread) {
    player_test::TempFolder temp;
    // 200 MB stored in ten entries after info.xml.
    std::vector<FixtureChapter> chapters = MergedChapters();
    // Only info.xml of these files goes into the archive. Its chapters are never merged, as the
    // unpacking does not reach its end in the first run and the dialog closes during the second.
    player_test::WriteRecordingFiles((temp.Path() / "files").string(), chapters);
    std::vector<v7test::ZipFixtureEntry> entries{
        {"info.xml", ReadText(temp.Path() / "files/info.xml")}};
    for (int i = 0; i < 10; ++i)
        entries.push_back({"media/part" + std::to_string(i) + ".bin",
                           std::string(20 << 20, static_cast<char>('a' + i))});
    const std::string large = temp / "large.zyph";
    ASSERT_TRUE(v7test::WriteZipFixture(large, entries));
    // Lets go of some 200 MB of strings that are not needed once the archive is written.
    entries.clear();
    Open(ThreeChapters());
    m_prompts.m_strFile = large;
    const std::string before = Md5(m_recording->InfoPath());
    std::vector<int> progress;
    bool stopPartWay = true;
    bool stopped = false;
    Edit([&](ChapterDialog& dialog) {
        dialog.Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
            if (event.GetId() == ChapterDialog::kExtractEventId) {
                // What the unpacking had queued before it was stopped (on a busy machine the
                // rest of it, up to its end) is kept from the window, which holds still.
                if (stopped) return;
                // The event that triggers the stop is itself passed on below, so the progress
                // window shows its value; only later ones are held back.
                progress.push_back(event.GetInt());
                // Part way: the rest of the unpacking is stopped here, so that the window
                // holds still for its picture.
                if (stopPartWay && event.GetInt() > 0 && event.GetInt() < 100) {
                    dialog.StopExtraction();
                    stopped = true;
                }
            }
            event.Skip();
        });
        Tool(dialog, ChapterDialog::ID_TOOL_ADD);
        // One recorded event is enough: the first value strictly between 0 and 100 stops the
        // thread, and the waiting after it lets the window draw.
        ASSERT_TRUE(RunUntil([&] { return !progress.empty(); }, 60000));
        RunEvents(200);
        ASSERT_NE(dialog.GetProgressDialog(), nullptr);
        EXPECT_TRUE(dialog.GetProgressDialog()->IsShown());
        EXPECT_EQ(Utf8(dialog.GetProgressDialog()->GetTitle()), "Open file");
        EXPECT_EQ(Utf8(dialog.GetProgressDialog()->GetMessage()), "Analysing media file...");
        EXPECT_GT(dialog.GetProgressDialog()->GetValue(), 0);
        EXPECT_LT(dialog.GetProgressDialog()->GetValue(), 100);
        EXPECT_TRUE(
            v7test::SaveWindowSnapshot(dialog.GetProgressDialog(), Artifact("merge-progress.png")));
        // Stopping ends the thread but leaves the progress window open, which is what makes the
        // picture possible.
        EXPECT_FALSE(dialog.IsExtracting());

        // Again, and the dialog goes while its thread unpacks.
        progress.clear();
        // Both flags are reset, so this time the events reach the dialog and nothing stops the
        // unpacking except the dialog's own end.
        stopPartWay = false;
        stopped = false;
        Tool(dialog, ChapterDialog::ID_TOOL_ADD);
        // Either the thread is still at work or it has already reported something, which allows
        // for a machine that unpacks very fast. The body then returns at once, with no wait, so
        // that the dialog goes in the middle of it.
        EXPECT_TRUE(dialog.IsExtracting() || !progress.empty());
    });
    // The frame destroyed the dialog when the runner returned: the thread was joined and
    // the folder it unpacked into is gone; nothing arrives later.
    RunEvents(300);
    ExpectNoMergeFolderLeft();
    EXPECT_EQ(Md5(m_recording->InfoPath()), before);
    EXPECT_EQ(m_nChapterEdits, 0);
}

}  // namespace
