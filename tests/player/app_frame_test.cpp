// The player's main frame on a screen of its own: menus and tools as version.ini and
// the LMS session decide them, the enabled states without a document, the view modes,
// the sash rules over a chapter fixture, the close question, the About box, the picture
// helpers and the render manager's start and release. Snapshots land in
// build/test/artifacts/player_app.
#include <gtest/gtest.h>

#include <wx/aboutdlg.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>
#include <wx/xml/xml.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/lumora_player_about.h"
#include "app/lumora_player_frame.h"
#include "util/player_ids.h"
#include "app/player_prompts.h"
#include "app/product_facts.h"
#include "document/chapter_node.h"
#include "config/message_box.h"
#include "document/info_xml.h"
#include "document/pl7_info_profile.h"
#include "media/render/video_render_factory.h"
#include "media/render/video_render_manager.h"
#include "test_paths.h"
#include "util/lms_session.h"
#include "util/player_helpers.h"
#include "v7_common/program_dir.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"
#include "test_temp.h"

namespace {

// Both environments are registered while the program's statics are set up. Googletest runs their
// SetUp in registration order and their TearDown in reverse, so the screen is there before the wx
// application starts and outlives it. Googletest owns the objects.
const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_app_tests", true}));

namespace fs = std::filesystem;

// A program folder of the test's own, with or without config/version.ini.
class ProgramFolder {
public:
    ProgramFolder() {
        // mkdtemp replaces the XXXXXX in place, so after the call pattern holds the name of the
        // folder actually created.
        std::string pattern = v7test::RunTempPath("player app XXXXXX");
        m_path = ::mkdtemp(pattern.data()) ? pattern : "";
        fs::create_directories(m_path + "/config");
        // The program folder is one setting for the whole process. It is set here, before a test
        // makes a frame, and the destructor clears it again.
        v7::common::SetProgramDir(m_path);
    }
    ~ProgramFolder() {
        v7::common::SetProgramDir("");
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    void WriteVersionIni(const std::string& text) const {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the caller goes on. A second call replaces the earlier text.
        std::ofstream(m_path + "/config/version.ini") << text;
    }

private:
    std::string m_path;
};

// Answers the frame's questions from a script and keeps what it was asked.
class ScriptedPrompts : public PlayerPrompts {
public:
    struct Box {
        wxString text, caption;
        long style;
    };
    // Without a journal the questions are kept in m_boxes alone. A journal shared with a
    // CommandJournal also shows where a question falls among the menu commands.
    explicit ScriptedPrompts(std::vector<std::string>* journal = nullptr) : m_journal(journal) {}
    int MessageBox(wxWindow*, const wxString& text, const wxString& caption, long style) override {
        m_boxes.push_back({text, caption, style});
        if (m_journal) m_journal->push_back("box " + caption.ToStdString());
        // A question beyond the script is answered with Cancel, so a test that sets no answers
        // still gets one and never waits for a user.
        if (m_answers.empty()) return wxID_CANCEL;
        // Answers are used up from the front, one for each box, whatever the box asks. An error
        // box takes its turn like a question does.
        const int answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    }
    // No dialog opens here. The tests check the kept copy, or build the real dialog from it.
    void AboutBox(const wxAboutDialogInfo& info) override { m_abouts.push_back(info); }

    std::vector<int> m_answers;
    std::vector<Box> m_boxes;
    std::vector<wxAboutDialogInfo> m_abouts;

private:
    // Not owned, and may be null. A journal that is given must outlive this object.
    std::vector<std::string>* m_journal;
};

// Keeps the menu commands the frame processes, in order, and lets them on.
class CommandJournal : public wxEvtHandler {
public:
    // Only a reference to the journal is kept, so the vector has to be declared before this
    // handler and live longer.
    explicit CommandJournal(std::vector<std::string>& journal) : m_journal(journal) {
        // Bound without an id, so it sees menu commands of any id, the ones from SendMenuCommand
        // included.
        Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            m_journal.push_back("menu " + std::to_string(event.GetId()));
            // Without Skip the event would end here, and the frame below this handler on the stack
            // would never carry out the command.
            event.Skip();
        });
    }

private:
    std::vector<std::string>& m_journal;
};

// A navigator stand-in whose current chapter has media of the given sizes.
class ChapterFixture : public ICurrentChapterSource {
public:
    // Builds the XML of one chapter and loads it through the real parser. Sizes {640, 480} and
    // {640, 480} give a FileCount of 2 and the media IDs 1 and 2, with the files media/1.mp4 and
    // media/2.mp4.
    explicit ChapterFixture(const std::vector<std::pair<int, int>>& sizes) {
        std::string media;
        int id = 1;
        for (const auto& size : sizes) {
            media +=
                "<MediaFile><ID>" + std::to_string(id) + "</ID><File>media/" + std::to_string(id) +
                ".mp4</File><Size>1</Size><HasAudio>1</HasAudio><HasVideo>1</HasVideo><VideoWidth>" +
                std::to_string(size.first) + "</VideoWidth><VideoHeight>" +
                std::to_string(size.second) +
                "</VideoHeight><FrameRate>25</FrameRate><KeyFrameRate>2</KeyFrameRate>"
                "<VideoBitRate>512</VideoBitRate><AudioBitRate>64</AudioBitRate></MediaFile>";
            ++id;
        }
        // The file count comes from the same vector as the media elements, so the two agree. The
        // single scene spans the whole duration, 0 to 10000.
        const std::string text =
            "<Info><Recording><Chapter><ID>1</ID><Duration>10000</Duration><SceneCount>1</SceneCount>"
            "<FileCount>" +
            std::to_string(sizes.size()) +
            "</FileCount><MP4Source>1</MP4Source>"
            "<MP3Source>0</MP3Source><Media>" +
            media +
            "</Media><Scenes><Scene><ID>1</ID><Title>Intro</Title>"
            "<Keywords/><Notes/><StartTime>0</StartTime><EndTime>10000</EndTime><File>index/1.jpg</File>"
            "<Size>1</Size></Scene></Scenes></Chapter></Recording></Info>";
        // The stream reads the string's own buffer without copying it, so text must stay alive
        // until Load returns.
        wxMemoryInputStream stream(text.data(), text.size());
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and so
        // cannot be used in a constructor.
        EXPECT_TRUE(m_document.Load(stream, "UTF-8", wxXMLDOC_NONE));
        EXPECT_TRUE(
            m_chapter.LoadFrom(player::FindElementByPath(m_document, "Info/Recording/Chapter")));
    }
    // The frame gets a pointer into this fixture. A test therefore has to call
    // SetChapterSource(nullptr) before its fixture goes out of scope, since TearDown destroys the
    // frame later than that.
    const player::ChapterNode* GetCurrentChapter() const override { return &m_chapter; }

private:
    // Declared before m_chapter, so the document is destroyed after the chapter that was loaded
    // from it.
    wxXmlDocument m_document;
    player::ChapterNode m_chapter;
};

// First of all: the frames' video panes take renderers, which start the manager for good.
int ThreadCount() {
    int count = 0;
    // Linux shows one entry here for each thread of the process. Names starting with a dot are the
    // directory's own entries and are not counted. If the directory cannot be opened the count is
    // 0.
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

TEST(RenderManager, StartAtLevelThreeAndReleaseLeaveNothingRunning) {
    // The counts below hold only if nobody has started the manager yet. That is why this test
    // stands before the ones that make frames.
    ASSERT_EQ(CVideoRenderManagerImp::Current(), nullptr);
    // The process may have threads of its own by now, so the end of the test is measured against
    // this number and not against 1.
    const int before = ThreadCount();
    ASSERT_TRUE(StartVideoRenderManager(3));
    CVideoRenderManagerImp* manager = CVideoRenderManagerImp::Current();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->ReferenceCount(), 1);
    EXPECT_EQ(manager->State(), CVideoRenderManagerImp::kReady);
    EXPECT_EQ(manager->PoolSize(), 3);
    // A second start holds a second reference and keeps the larger level.
    ASSERT_TRUE(StartVideoRenderManager(2));
    EXPECT_EQ(manager->ReferenceCount(), 2);
    EXPECT_EQ(manager->PoolSize(), 3);
    // Two starts need two releases. This one takes the count from 2 to 1 and the same manager
    // stays; the next one takes it to 0 and the manager is gone.
    ReleaseVideoRenderManager();
    EXPECT_EQ(CVideoRenderManagerImp::Current(), manager);
    ReleaseVideoRenderManager();
    EXPECT_EQ(CVideoRenderManagerImp::Current(), nullptr);
    v7test::RunEvents(50);
    // A finished thread can stay listed for a moment, so the count is polled. It may also end up
    // below the first number if some other thread has ended meanwhile.
    EXPECT_TRUE(v7test::RunUntil([&] { return ThreadCount() <= before; }))
        << ThreadCount() << " threads, " << before << " before";
    ReleaseVideoRenderManager();  // no manager: nothing
}

// A frame as the application makes it, shown; destroyed at the end unless it closed.
class FrameTest : public ::testing::Test {
protected:
    // The tests that loop over a table also call this by hand after each row, so it has to cope
    // with a frame that is already gone.
    void TearDown() override {
        if (m_frame) {
            m_frame->SetModified(false);
            // wx does not delete a top-level window inside Destroy but puts it on a list that is
            // emptied from the event loop. The wait below lets that happen, and m_frame turns null
            // by itself.
            m_frame->Destroy();
        }
        v7test::RunUntil([this] { return !m_frame; });
        // The session flag is shared by the whole process; left on, it would change the Publish
        // menu of the next frame.
        SetLmsSession(false);
    }

    LumoraPlayerFrame* MakeFrame() {
        m_frame =
            new LumoraPlayerFrame(nullptr, ID_LUMORAPLAYERFRAME, "Fiddlenark Player",
                                  wxDefaultPosition, wxSize(600, 500), LumoraPlayerFrame::kStyle);
        // Set before the frame is shown, so that its questions reach the script and not a real
        // modal box that nobody would answer.
        m_frame->SetPrompts(&m_prompts);
        m_frame->Show();
        // The window manager maps and maximises the window in its own time. The size of 600 x 500
        // given above is therefore not what the tests see once this wait is over.
        EXPECT_TRUE(v7test::RunUntil(
            [this] { return m_frame->IsShownOnScreen() && m_frame->IsMaximized(); }));
        return m_frame;
    }

    // Runs the update handlers now instead of waiting for idle time, so a test can change a state
    // and check menus and tools on the next line.
    void UpdateStates() {
        m_frame->DoMenuUpdates();
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        m_frame->GetToolBar()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    }

    // Lists the tools by position, with -1 for a separator, so that one comparison covers both the
    // order and the grouping.
    std::vector<int> ToolIds() const {
        std::vector<int> ids;
        wxToolBar* toolbar = m_frame->GetToolBar();
        for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = toolbar->GetToolByPos(int(i));
            ids.push_back(tool->IsSeparator() ? -1 : tool->GetId());
        }
        return ids;
    }

    // Gives the ids in menu order. The tests compare the whole list, so a missing, extra or moved
    // item shows up.
    std::vector<int> PublishIds() const {
        std::vector<int> ids;
        for (const wxMenuItem* item : m_frame->GetPublishMenu()->GetMenuItems())
            ids.push_back(item->GetId());
        return ids;
    }

    void Snapshot(wxWindow* window, const std::string& name) {
        const std::string folder = v7test::ArtifactDir("player_app");
        fs::create_directories(folder);
        // The window manager maps and sizes the window a moment after it is shown.
        v7test::RunEvents(500);
        EXPECT_TRUE(v7test::SaveWindowSnapshot(window, folder + "/" + name + ".png")) << name;
    }

    // Declared first, so the program folder is set before the test body makes a frame, and it is
    // removed after the other members are gone.
    ProgramFolder m_folder;
    // The frame keeps a pointer to this object, which lives as long as the fixture and so longer
    // than the frame that TearDown destroys.
    ScriptedPrompts m_prompts;
    // A weak reference becomes null when the window is deleted. That is how the tests and TearDown
    // learn that the frame has closed.
    wxWeakRef<LumoraPlayerFrame> m_frame;
};

TEST_F(FrameTest, MenusHoldEveryItemOfTheTableInOrder) {
    MakeFrame();
    struct Item {
        int id;  // 0: a separator
        const char* label;
        const char* help;
    };
    const struct {
        const char* title;
        std::vector<Item> items;
    } menus[] = {
        {"&File",
         {{10005, "Open...\tCtrl+O", "Open or Merge zyph file"},
          {10006, "Save", "Save"},
          {10007, "Save As...\tCtrl+A", "Save current zyph file as another name"},
          {10008, "Close\tCtrl+C", "Close current zyph file"},
          {0, "", ""},
          {10009, "Exit\tCtrl+E", "Exit Fiddlenark Player"}}},
        {"&Edit",
         {{10061, "Video Trim...\tCtrl+T", "Video Trim"},
          {0, "", ""},
          {10038, "Edit Title...", "Edit Title"},
          {10014, "Edit Keywords...", "Edit Keywords"},
          {10015, "Edit Notes...", "Edit Notes"},
          {0, "", ""},
          {10017, "Edit Chapter...", "Edit Chapter"}}},
        {"&View",
         {{10019, "Dual Video", "Swtich to dual video View to play both video"},
          {10020, "Left Video Only", "Switch to One video view to play left video"},
          {10021, "Right Video Only", "Switch to One video view to play right video"}}},
        {"Play",
         {{10022, "Play/Pause", "Play/Pause"},
          {10023, "Stop", "Stop"},
          {0, "", ""},
          {10024, "Jump To Chapter", ""},
          {10025, "Jump To Scene", ""}}},
        {"&Publish",
         {{10040, "Auto...", "Auto Publish to Tumblevorn Server or to LMS"},
          {10026, "Network...", "Publish to Tumblevorn Server"},
          {10027, "Local...", "Publish to local"}}},
        {"&Options", {{10029, "Settings...", "Settings"}}},
        {"&Help", {{10011, "About...", "About"}}},
    };
    wxMenuBar* bar = m_frame->GetMenuBar();
    // Fatal, because the loop below indexes the expected table with the menu's number.
    ASSERT_EQ(bar->GetMenuCount(), std::size(menus));
    for (size_t m = 0; m < std::size(menus); ++m) {
        SCOPED_TRACE(menus[m].title);
        EXPECT_EQ(bar->GetMenuLabel(m), menus[m].title);
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        // Also fatal: the inner loop steps through the expected items alongside the real ones and
        // relies on equal lengths.
        ASSERT_EQ(items.size(), menus[m].items.size());
        size_t i = 0;
        for (const wxMenuItem* item : items) {
            const Item& expected = menus[m].items[i++];
            if (expected.id == 0) {
                EXPECT_TRUE(item->IsSeparator());
                continue;
            }
            EXPECT_EQ(item->GetId(), expected.id);
            // GetItemLabel returns the raw label with its mnemonic and the part after the tab, so
            // this checks the shortcuts as well.
            EXPECT_EQ(item->GetItemLabel(), expected.label);
            EXPECT_EQ(item->GetHelp(), expected.help);
            if (expected.id >= 10019 && expected.id <= 10021) {
                EXPECT_FALSE(item->IsChecked()) << expected.id;
            }
            // The two jump items have their submenus from the start, but with no document opened
            // there is nothing in them.
            if (expected.id == 10024 || expected.id == 10025) {
                ASSERT_NE(item->GetSubMenu(), nullptr);
                EXPECT_EQ(item->GetSubMenu()->GetMenuItemCount(), 0u);
            }
        }
    }
    EXPECT_EQ(m_frame->GetTitle(), "Fiddlenark Player");
    EXPECT_EQ(m_frame->GetName(), "frame");
}

TEST_F(FrameTest, WithoutADocumentOnlyOpenExitSettingsAndAboutAreUsable) {
    MakeFrame();
    UpdateStates();
    const std::set<int> usable{10005, 10009, 10029, 10011};
    // A std::function rather than auto, because the lambda calls itself for submenus.
    std::function<void(wxMenu*)> check = [&](wxMenu* menu) {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator()) continue;
            // Compares both ways: an item outside the set must be disabled, just as one inside it
            // must be enabled. Items that open a submenu are judged by their own id too.
            EXPECT_EQ(item->IsEnabled(), usable.count(item->GetId()) == 1) << item->GetId();
            if (item->GetSubMenu()) check(item->GetSubMenu());
        }
    };
    wxMenuBar* bar = m_frame->GetMenuBar();
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) check(bar->GetMenu(m));
    wxToolBar* toolbar = m_frame->GetToolBar();
    for (int id : ToolIds()) {
        if (id < 0) continue;
        EXPECT_EQ(toolbar->GetToolEnabled(id), id == 10005 || id == 10029) << id;
    }
    for (int id : {10401, 10402, 10403}) EXPECT_FALSE(toolbar->GetToolEnabled(id)) << id;
    EXPECT_FALSE(m_frame->GetMainPanel()->IsShown());
}

TEST_F(FrameTest, WithADocumentTheDocumentItemsAndThePublishRulesApply) {
    MakeFrame();
    m_frame->SetDocumentOpened(true);
    UpdateStates();
    wxMenuBar* bar = m_frame->GetMenuBar();
    // Auto and Network publishing are left out of this list on purpose, since an opened document
    // alone does not enable them. They follow below.
    for (int id : {10006, 10007, 10008, 10061, 10038, 10014, 10015, 10017, 10022, 10027, 10019,
                   10020, 10021})
        EXPECT_TRUE(bar->IsEnabled(id)) << id;
    for (int id : {10401, 10402, 10403})
        EXPECT_TRUE(m_frame->GetToolBar()->GetToolEnabled(id)) << id;
    EXPECT_TRUE(m_frame->GetMainPanel()->IsShown());
    // Auto and Network want info.xml loaded; Auto also a server room and no LMS session,
    // Network no LMS session.
    EXPECT_FALSE(bar->IsEnabled(ID_MENU_AUTO_PUBLISH));
    EXPECT_FALSE(bar->IsEnabled(ID_MENU_PUBLISH_NETWORK));
    const std::string info = fs::temp_directory_path().string() + "/player-app-info.xml";
    std::ofstream(info) << "<Info><ServerSetting><Room/></ServerSetting></Info>";
    // The profile is a single shared object, so it is unloaded at the end; otherwise later tests
    // would find info.xml loaded.
    player::PL7InfoProfile& profile = *player::PL7InfoProfile::GetInstance();
    ASSERT_TRUE(profile.Load(wxString::FromUTF8(info)));
    // With a room and no LMS session both commands are enabled. Without a room Auto goes and
    // Network stays. With an LMS session both go, even though there is a room.
    const struct {
        bool noRoom, lms, autoEnabled, networkEnabled;
    } rules[] = {
        {false, false, true, true}, {true, false, false, true}, {false, true, false, false}};
    for (const auto& rule : rules) {
        m_frame->SetNoServerRoom(rule.noRoom);
        SetLmsSession(rule.lms);
        UpdateStates();
        // The blocked state follows the missing room alone. The LMS session disables Auto by a
        // separate condition, as the third row shows: not blocked, yet disabled.
        EXPECT_EQ(m_frame->IsAutoPublishBlocked(), rule.noRoom);
        EXPECT_EQ(bar->IsEnabled(ID_MENU_AUTO_PUBLISH), rule.autoEnabled)
            << rule.noRoom << rule.lms;
        EXPECT_EQ(bar->IsEnabled(ID_MENU_PUBLISH_NETWORK), rule.networkEnabled)
            << rule.noRoom << rule.lms;
    }
    SetLmsSession(false);
    profile.Unload();
    fs::remove(info);
    EXPECT_FALSE(m_frame->IsAutoPublishBlocked()) << "blocked only while info.xml is loaded";
}

// Inside the frame idle events go only to windows that ask for them, while every
// window's own idle work goes on (the toolbar follows the document's state); a dialog
// of the frame still gets them for all its windows, and the mode is left as it was.
TEST_F(FrameTest, IdleEventsReachOnlyTheFramesWindowsThatAskAndEveryWindowOfADialog) {
    MakeFrame();
    // The two panels have the same parent and differ just in the extra style set below, so a
    // difference in their counts comes from that style.
    auto* plain = new wxPanel(m_frame->GetMainPanel(), wxID_ANY);
    auto* asking = new wxPanel(m_frame->GetMainPanel(), wxID_ANY);
    asking->SetExtraStyle(asking->GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    auto* dialog = new wxDialog(m_frame, wxID_ANY, "Idle", wxDefaultPosition, wxSize(200, 150));
    auto* inDialog = new wxPanel(dialog, wxID_ANY);
    int plainCount = 0, askingCount = 0, dialogCount = 0;
    plain->Bind(wxEVT_IDLE, [&](wxIdleEvent& event) {
        ++plainCount;
        event.Skip();
    });
    asking->Bind(wxEVT_IDLE, [&](wxIdleEvent& event) {
        ++askingCount;
        event.Skip();
    });
    inDialog->Bind(wxEVT_IDLE, [&](wxIdleEvent& event) {
        ++dialogCount;
        event.Skip();
    });
    dialog->Show();
    // UpdateStates is not called in this test. Tool 10401 can become enabled only through the idle
    // work of the event loop, which is what the wait below looks for.
    m_frame->SetDocumentOpened(true);
    wxToolBar* toolbar = m_frame->GetToolBar();
    EXPECT_TRUE(v7test::RunUntil([&] {
        // An idle loop falls asleep when nothing happens, so each poll asks for another idle
        // round. Otherwise the counts might stop growing.
        wxWakeUpIdle();
        // Waiting for more than three events in each window shows that they keep coming, and gives
        // the plain panel several chances to be sent one by mistake.
        return askingCount > 3 && dialogCount > 3 && toolbar->GetToolEnabled(10401);
    })) << askingCount
        << " " << dialogCount;
    EXPECT_EQ(plainCount, 0);
    // The idle mode is a static of wxIdleEvent and applies to the whole application. Left changed,
    // it would starve windows outside the frame.
    EXPECT_EQ(wxIdleEvent::GetMode(), wxIDLE_PROCESS_ALL);
    // The handlers hold references to the counters on this stack, so the windows must not outlive
    // the test body.
    dialog->Destroy();
    plain->Destroy();
    asking->Destroy();
}

TEST_F(FrameTest, TheFrameWithoutADocumentIsMaximisedWithTwelveToolsAndTwoStatusFields) {
    MakeFrame();
    EXPECT_TRUE(m_frame->IsMaximized());
    // Sixteen entries: twelve tools and four separators, written as -1.
    const std::vector<int> expected{10005, 10006, -1,    10061, 10038, 10014, 10015, 10017,
                                    -1,    10401, 10402, 10403, -1,    10026, -1,    10029};
    EXPECT_EQ(ToolIds(), expected);
    wxToolBar* toolbar = m_frame->GetToolBar();
    EXPECT_EQ(toolbar->GetId(), ID_TOOLBAR);
    EXPECT_EQ(toolbar->GetName(), "toolbar");
    EXPECT_EQ(toolbar->GetToolShortHelp(10026), "Publish");
    EXPECT_EQ(toolbar->GetToolShortHelp(10029), "Setting");
    for (int id : {10401, 10402, 10403})
        EXPECT_FALSE(toolbar->GetToolState(id)) << "no view chosen yet: " << id;
    wxStatusBar* status = m_frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetId(), ID_STATUSBAR);
    EXPECT_EQ(status->GetName(), "statusBar");
    ASSERT_EQ(status->GetFieldsCount(), 2);
    // A negative width is a share of the free space, so the first field takes what the second,
    // fixed at 120 pixels, leaves over.
    EXPECT_EQ(status->GetStatusWidth(0), -1);
    EXPECT_EQ(status->GetStatusWidth(1), 120);
    EXPECT_EQ(m_frame->GetMinSize(), wxSize(600, 500));
    Snapshot(m_frame, "frame-no-document");
}

// version.ini and the LMS session decide the Publish menu, the Publish tool and the
// About box's version line.
TEST_F(FrameTest, VersionIniTable) {
    // Each row makes a new frame. The provider is compared with its case: "zel" removes Network
    // and the Publish tool, "ZEL" changes nothing. An LMS session replaces the whole menu with
    // item 10341 but does not touch the tool. The version line needs Version, Load and Patch
    // together.
    const struct {
        const char* name;
        const char* versionIni;  // null: no file
        bool lmsSession;
        std::vector<int> publish;
        bool publishTool;
        bool versionLine;
    } cases[] = {
        {"missing", nullptr, false, {10040, 10026, 10027}, true, false},
        {"zel", "[conference]\nprovider=zel\n", false, {10040, 10027}, false, false},
        {"ZEL", "[conference]\nprovider=ZEL\n", false, {10040, 10026, 10027}, true, false},
        {"LMS session", nullptr, true, {10341}, true, false},
        {"LMS session, zel", "[conference]\nprovider=zel\n", true, {10341}, false, false},
        {"version",
         "[lumora]\nVersion=7.1.2\nLoad=15\nPatch=3\n",
         false,
         {10040, 10026, 10027},
         true,
         true},
        {"no Patch",
         "[lumora]\nVersion=7.1.2\nLoad=15\n",
         false,
         {10040, 10026, 10027},
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // The file of the row before would still be there. Rows with a null text need it gone, and
        // removing a file that does not exist is no error here.
        fs::remove(VersionIniPath(), ignored);
        if (c.versionIni) m_folder.WriteVersionIni(c.versionIni);
        // File and session are both set before the frame is made, so the frame meets them from its
        // start.
        SetLmsSession(c.lmsSession);
        MakeFrame();
        EXPECT_EQ(PublishIds(), c.publish);
        if (c.lmsSession) {
            const wxMenuItem* item = m_frame->GetPublishMenu()->FindItem(ID_MENU_PUBLISH_LMS);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetItemLabel(), "LMS...");
            EXPECT_EQ(item->GetHelp(), "Publish to LMS");
        }
        const std::vector<int> tools = ToolIds();
        const int count =
            int(std::count_if(tools.begin(), tools.end(), [](int id) { return id >= 0; }));
        EXPECT_EQ(count, c.publishTool ? 12 : 11);
        // Without the Publish tool one separator goes as well: 16 entries become 14, while the
        // tools go from 12 to 11.
        EXPECT_EQ(tools.size(), c.publishTool ? 16u : 14u)
            << "the separator goes with the Publish tool";
        // The Publish tool carries the id of the Network menu item, 10026, also when the menu
        // holds the LMS item instead.
        EXPECT_EQ(m_frame->GetToolBar()->FindById(ID_MENU_PUBLISH_NETWORK) != nullptr,
                  c.publishTool);
        if (c.publishTool) {
            UpdateStates();
            EXPECT_FALSE(m_frame->GetToolBar()->GetToolEnabled(ID_MENU_PUBLISH_NETWORK));
        }
        if (std::string(c.name) == "zel") Snapshot(m_frame, "frame-provider-zel");

        m_frame->SendMenuCommand(ID_MENU_ABOUT);
        ASSERT_EQ(m_prompts.m_abouts.size(), 1u);
        // A copy, because the vector is emptied on the next line. Emptying it lets every row
        // expect exactly one About box.
        const wxAboutDialogInfo info = m_prompts.m_abouts.back();
        m_prompts.m_abouts.clear();
        EXPECT_EQ(info.GetName(), "Fiddlenark Player");
        EXPECT_EQ(info.HasVersion(), c.versionLine);
        if (c.versionLine) {
            EXPECT_EQ(info.GetVersion(), "7.1.2");
            EXPECT_EQ(info.GetLongVersion(), "Version: 7.1.2 (Load: 15, Patch: 3)");
        }
        // Ends the row's frame and session before the next row. Googletest's own call after the
        // last row then finds no frame and does nothing more than reset the session.
        TearDown();
    }
}

TEST_F(FrameTest, ViewModesAndTools) {
    // Both fixtures hold media of equal size, so the layouts below differ by the number of media
    // and not by their aspect.
    ChapterFixture one({{640, 480}});
    ChapterFixture two({{640, 480}, {640, 480}});
    MakeFrame();
    m_frame->SetDocumentOpened(true);
    wxSplitterWindow* outer = m_frame->GetOuterSplitter();
    wxSplitterWindow* inner = m_frame->GetInnerSplitter();

    m_frame->SetChapterSource(&two);
    wxToolBar* toolbar = m_frame->GetToolBar();
    EXPECT_TRUE(toolbar->GetToolState(ID_TOOL_DUAL_VIDEO)) << "a document puts Dual Video down";
    // The command comes from the tool, but the menu has to follow it. Tools and menu items have
    // different ids, so the frame must keep the two sets in step and clear the previous choice in
    // both.
    m_frame->SendMenuCommand(ID_TOOL_LEFT_VIDEO);
    EXPECT_TRUE(m_frame->GetViewMenu()->IsChecked(ID_MENU_LEFT_VIDEO));
    EXPECT_FALSE(m_frame->GetViewMenu()->IsChecked(ID_MENU_DUAL_VIDEO));
    EXPECT_TRUE(toolbar->GetToolState(ID_TOOL_LEFT_VIDEO));
    EXPECT_FALSE(toolbar->GetToolState(ID_TOOL_DUAL_VIDEO));
    // In the left view neither splitter is divided: the left column fills the outer one, and
    // inside it the video pane fills the inner one, leaving no room for the chapter panel.
    EXPECT_FALSE(outer->IsSplit());
    EXPECT_FALSE(inner->IsSplit());
    EXPECT_EQ(outer->GetWindow1(), m_frame->GetLeftColumn());
    EXPECT_EQ(inner->GetWindow1(), m_frame->GetLeftPane());

    m_frame->SendMenuCommand(ID_TOOL_RIGHT_VIDEO);
    EXPECT_TRUE(m_frame->GetViewMenu()->IsChecked(ID_MENU_RIGHT_VIDEO));
    EXPECT_FALSE(m_frame->GetViewMenu()->IsChecked(ID_MENU_LEFT_VIDEO));
    EXPECT_TRUE(toolbar->GetToolState(ID_TOOL_RIGHT_VIDEO));
    EXPECT_FALSE(toolbar->GetToolState(ID_TOOL_LEFT_VIDEO));
    EXPECT_FALSE(outer->IsSplit());
    // A splitter that is not split reports its single window as the first one, so the right pane
    // is expected here although it is the second window in the dual view.
    EXPECT_EQ(outer->GetWindow1(), m_frame->GetRightPane());

    m_frame->SendMenuCommand(ID_TOOL_DUAL_VIDEO);
    EXPECT_TRUE(m_frame->GetViewMenu()->IsChecked(ID_MENU_DUAL_VIDEO));
    EXPECT_TRUE(outer->IsSplit());
    EXPECT_GE(outer->GetSashPosition(), 304);
    EXPECT_TRUE(inner->IsSplit());
    // With two media the left column is divided again, the video pane first and the chapter panel
    // second.
    EXPECT_EQ(inner->GetWindow1(), m_frame->GetLeftPane());
    EXPECT_EQ(inner->GetWindow2(), m_frame->GetChapterPanel());

    // One medium in dual mode: the chapter panel fills the left column.
    m_frame->SetChapterSource(&one);
    // Sent with the menu's id this time. Dual Video is already the current mode, yet choosing it
    // again has to lay the windows out for the new chapter.
    m_frame->SendMenuCommand(ID_MENU_DUAL_VIDEO);
    EXPECT_TRUE(outer->IsSplit());
    EXPECT_FALSE(inner->IsSplit());
    EXPECT_EQ(inner->GetWindow1(), m_frame->GetChapterPanel());
    // The fixtures are destroyed when this body ends, before TearDown deletes the frame, so the
    // frame must let go of them here.
    m_frame->SetChapterSource(nullptr);
}

TEST_F(FrameTest, SashRulesOnTwoMediaOf640By480) {
    ChapterFixture two({{640, 480}, {640, 480}});
    ChapterFixture noWidth({{0, 480}, {640, 480}});
    MakeFrame();
    m_frame->SetDocumentOpened(true);
    wxSplitterWindow* outer = m_frame->GetOuterSplitter();
    wxSplitterWindow* inner = m_frame->GetInnerSplitter();
    // The sash positions below need a wide window; at over 1000 pixels a sash at 400 is well away
    // from the right edge.
    ASSERT_TRUE(v7test::RunUntil([&] { return outer->GetClientSize().GetWidth() > 1000; }));
    // Sends the event a finished drag would cause, without moving the sash itself. Any change in
    // position seen afterwards is therefore the work of the frame's handler.
    auto sash = [](wxSplitterWindow* splitter, int position) {
        wxSplitterEvent event(wxEVT_SPLITTER_SASH_POS_CHANGED, splitter);
        event.SetSashPosition(position);
        splitter->GetEventHandler()->ProcessEvent(event);
    };
    m_frame->SetChapterSource(&two);
    // A starting value other than the expected 300, so that the result cannot come from the sash
    // having been there already.
    inner->SetSashPosition(500);
    sash(outer, 400);
    EXPECT_EQ(inner->GetSashPosition(), 300) << "480 x 400 / 640";

    // An outer sash too close to the right edge changes nothing.
    inner->SetSashPosition(500);
    // Leaves 299 pixels to the right of the sash. If the rule failed, a width of 1200 would give
    // 480 x 901 / 640, about 675, instead of the 500 kept here.
    sash(outer, outer->GetClientSize().GetWidth() - 299);
    EXPECT_EQ(inner->GetSashPosition(), 500);

    // A first medium without a width (audio only): no aspect, no division.
    m_frame->SetChapterSource(&noWidth);
    sash(outer, 400);
    EXPECT_EQ(inner->GetSashPosition(), 500);

    // The inner sash has a lower limit: 200 is raised to 300, while 420 is taken as it is. The
    // sash stood at 300 before the second event, so the handler does place it.
    sash(inner, 200);
    EXPECT_EQ(inner->GetSashPosition(), 300);
    sash(inner, 420);
    EXPECT_EQ(inner->GetSashPosition(), 420);
    m_frame->SetChapterSource(nullptr);
}

// Close requests with the document changed, as a table of answers.
TEST_F(FrameTest, CloseAsksAboutChangesFirst) {
    const struct {
        const char* name;
        // True sends the Exit command, false asks the window to close as its close box does. The
        // two differ in the commands they record.
        bool exitMenu;
        int answer;
        bool closes;
    } cases[] = {
        {"close box, Cancel", false, wxID_CANCEL, false},
        {"close box, No", false, wxID_NO, true},
        // Without a container to save to, the save fails and the window stays.
        {"close box, Yes", false, wxID_YES, false},
        {"Exit, Cancel", true, wxID_CANCEL, false},
        {"Exit, No", true, wxID_NO, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made new for each row and declared before the prompts and the command journal, which
        // both write to it.
        std::vector<std::string> journal;
        ScriptedPrompts prompts(&journal);
        prompts.m_answers = {c.answer};
        MakeFrame();
        m_frame->SetPrompts(&prompts);
        CommandJournal commands(journal);
        // A pushed handler gets events before the window does, so a command is recorded before the
        // frame acts on it. Commands thus come before the boxes they lead to.
        m_frame->PushEventHandler(&commands);
        m_frame->SetModified(true);
        m_frame->SetNoServerRoom(true);
        if (c.exitMenu)
            m_frame->SendMenuCommand(ID_MENU_EXIT);
        else
            m_frame->Close(false);
        // Traced for Yes on the close box: 10023, the Save question, 10006, the Error box. For No
        // on Exit: 10009, 10023, the Save question, 10023.
        std::vector<std::string> asked{"menu 10023", "box Save"};
        if (c.exitMenu) asked.insert(asked.begin(), "menu 10009");
        // Yes saves the description and processes Save at once, before the close goes on;
        // its failure is shown.
        if (c.answer == wxID_YES) {
            asked.push_back("menu 10006");
            asked.push_back("box Error");
        }
        // Exit's own close request stops once more, and asks nothing when No cleared the flag.
        if (c.exitMenu && c.closes) asked.push_back("menu 10023");
        EXPECT_EQ(journal, asked) << "Stop is processed before the question";
        // Yes leads to the question and the error. The single answer is spent by then, so the
        // error box gets the default Cancel.
        ASSERT_EQ(prompts.m_boxes.size(), c.answer == wxID_YES ? 2u : 1u);
        EXPECT_EQ(prompts.m_boxes[0].text,
                  "This document has been changed. Do you want to save it?");
        EXPECT_EQ(prompts.m_boxes[0].caption, "Save");
        // Masked, so that just the buttons are compared and an icon flag in the style does not
        // matter.
        EXPECT_EQ(prompts.m_boxes[0].style & (wxYES_NO | wxCANCEL), wxYES_NO | wxCANCEL);
        // Has to come before the frame is deleted: wx asserts when a window dies with handlers
        // still pushed, and this handler is a local of the loop.
        m_frame->PopEventHandler();
        if (c.closes) {
            EXPECT_TRUE(v7test::RunUntil([this] { return !m_frame; })) << "the window is destroyed";
        } else {
            // Destruction would be delayed, so the loop runs for a while before the test concludes
            // that the window stays.
            v7test::RunEvents(100);
            ASSERT_TRUE(m_frame);
            EXPECT_TRUE(m_frame->IsShown());
            // The document still counts as changed after a refused close or a failed save, so the
            // next close would ask again.
            EXPECT_TRUE(m_frame->IsModified());
            // The row's prompts end with this pass of the loop; the frame goes back to the ones
            // that live as long as the fixture.
            m_frame->SetPrompts(&m_prompts);
        }
        TearDown();
    }
}

TEST_F(FrameTest, PublishFailuresAndSettingsWithoutTheProgram) {
    // Fails every request and keeps its kind, so the test sees both which kind a command asks for
    // and which message the failure brings.
    struct Failing : IFramePublishing {
        bool Publish(int kind) override {
            kinds.push_back(kind);
            return false;
        }
        std::vector<int> kinds;
    } publishing;
    MakeFrame();
    m_frame->SetPublishing(&publishing);
    std::vector<std::string> journal;
    CommandJournal commands(journal);
    m_frame->PushEventHandler(&commands);
    // No document is opened, so these menu items are disabled or not in the menu at all.
    // SendMenuCommand reaches the handlers all the same.
    for (int id : {ID_MENU_AUTO_PUBLISH, ID_MENU_PUBLISH_NETWORK, ID_MENU_PUBLISH_LOCAL,
                   ID_MENU_PUBLISH_LMS})
        m_frame->SendMenuCommand(id);
    m_frame->PopEventHandler();
    // The publisher is a local of this test, and the frame lives on until TearDown.
    m_frame->SetPublishing(nullptr);
    // In the order sent: Auto is 0, Network 1, Local 3 and LMS 2. The kinds do not follow the
    // order of the menu.
    EXPECT_EQ(publishing.kinds, (std::vector<int>{0, 1, 3, 2}));
    // Each publish command brings a Stop, 10023, right after it, even though the publishing itself
    // fails.
    const std::vector<std::string> order{"menu 10040", "menu 10023", "menu 10026", "menu 10023",
                                         "menu 10027", "menu 10023", "menu 10341", "menu 10023"};
    EXPECT_EQ(journal, order);
    std::vector<std::string> texts;
    for (const auto& box : m_prompts.m_boxes) {
        EXPECT_EQ(box.caption, "Message");
        texts.push_back(box.text.ToStdString());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Fail to publish.", "Fail to publish to network.",
                                               "Fail to publish to local disk.",
                                               "Fail to publish to BB."}));

    // Settings without the settings program: the error, nothing started.
    struct Boxes : IMessageBox {
        void ShowMessage(const std::string& text, const std::string& caption) override {
            shown.push_back(caption + ": " + text);
        }
        std::vector<std::string> shown;
    } boxes;
    // The message box is a process-wide setting that points at a local here, so it is reset as
    // soon as the command returns.
    SetMessageBox(&boxes);
    m_frame->SendMenuCommand(ID_MENU_SETTINGS);
    SetMessageBox(nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The first "Error" is the caption joined on by the recorder; the text proper starts at "Error
    // : Cannot find". The program folder is the test's own and holds no settings program.
    EXPECT_EQ(boxes.shown[0],
              "Error: Error : Cannot find file: " + v7::common::GetProgramDir() + "/settings.");
}

TEST_F(FrameTest, AboutBoxShowsNameVersionDescriptionAndCopyrightSign) {
    m_folder.WriteVersionIni("[lumora]\nVersion=7.1.2\nLoad=15\nPatch=3\n");
    MakeFrame();
    m_frame->SendMenuCommand(ID_MENU_ABOUT);
    ASSERT_EQ(m_prompts.m_abouts.size(), 1u);
    // The prompts kept the information and showed nothing, so the dialog is built here from it. It
    // is on the heap because Destroy deletes it.
    auto* dialog = new CLumoraPlayerAboutDialog(m_prompts.m_abouts[0]);
    dialog->Show();
    ASSERT_TRUE(v7test::RunUntil([&] { return dialog->IsShownOnScreen(); }));
    EXPECT_EQ(dialog->GetTitle(), "About Fiddlenark Player");
    EXPECT_EQ(dialog->GetName(), "dialog");
    std::vector<wxString> lines;
    wxString copyright;
    bool bitmap = false;
    // Visits the children in the order they were added, each one's own children next, so the lines
    // come out as the dialog built them.
    std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (child->GetName() == "staticText")
                lines.push_back(static_cast<wxStaticText*>(child)->GetLabel());
            if (child->GetName() == "staticBitmap") bitmap = true;
            if (auto* text = dynamic_cast<wxStaticText*>(child);
                text && text->GetLabel().Contains(wxUniChar(0xA9)))
                copyright = text->GetLabel();
            walk(child);
        }
    };
    walk(dialog);
    // Name, copyright, then the added lines: the version line and the description.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Fiddlenark Player");
    EXPECT_EQ(lines[2], "Version: 7.1.2 (Load: 15, Patch: 3)");
    EXPECT_EQ(lines[3], "Player, Editor and Publisher for Fiddlenark 7 recording files");
    EXPECT_TRUE(copyright.StartsWith(wxString(wxUniChar(0xA9)))) << copyright;
    EXPECT_FALSE(copyright.Contains("(C)"));
    EXPECT_TRUE(bitmap) << "the program icon";
    EXPECT_NE(dialog->FindWindow(wxID_OK), nullptr);
    Snapshot(dialog, "about");
    dialog->Destroy();

    EXPECT_EQ(CopyrightWithSign("(c) 2026 and (C) 2027"),
              wxString::FromUTF8("\xC2\xA9 2026 and \xC2\xA9 2027"));
}

TEST(AboutDialog, AddControlRequiresCreateAndAWindow) {
    // Static because a wx assert handler is a plain function pointer: the lambda can capture
    // nothing but can still reach a static. It is cleared first, since its contents would survive
    // a repeated run.
    static std::vector<std::string> messages;
    messages.clear();
    // The handler collects the messages, so a failed wx assertion neither opens a dialog nor stops
    // the test. The previous handler is put back before the results are compared.
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString& message) {
            messages.push_back(message.ToStdString());
        });
    {
        CLumoraPlayerAboutDialog uncreated;
        // The panel needs a parent that is not the dialog, which has no window yet. Destroying the
        // owner then removes the refused panel too.
        auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
        uncreated.AddControl(new wxPanel(owner), wxSizerFlags());
        owner->Destroy();
    }
    wxAboutDialogInfo info;
    info.SetName("Fiddlenark Player");
    auto* dialog = new CLumoraPlayerAboutDialog(info);
    // This dialog is created, so the complaint is about the null window and no longer about the
    // missing Create.
    dialog->AddControl(nullptr, wxSizerFlags());
    dialog->AddText("");  // nothing for an empty text
    dialog->Destroy();
    wxSetAssertHandler(previous);
    // Exactly two messages: the empty text added above raises none.
    EXPECT_EQ(messages, (std::vector<std::string>{"can only be called after Create()",
                                                  "can't add NULL window to about dialog"}));
}

TEST(PlayerHelpers, FitRectToAspectTable) {
    // A picture of 640 x 480 in a 400 x 100 area would be 133.3 wide; the result is 134 at x 133,
    // with 133 left on both sides. In 100 x 400 the height would be 75; the result is 76 at y 172,
    // with 162 free above and below.
    const struct {
        wxRect rect;
        int pw, ph;
        // An area without a positive width and height gives the empty rectangle at 0,0. A picture
        // size that is zero or negative gives no aspect, and the area comes back unchanged,
        // position included.
        wxRect fitted;
    } cases[] = {
        {{0, 0, 400, 300}, 640, 480, {0, 0, 400, 300}},
        {{0, 0, 400, 100}, 640, 480, {133, 0, 134, 100}},
        {{10, 10, 100, 400}, 640, 480, {10, 172, 100, 76}},
        {{0, 0, 0, 300}, 640, 480, {0, 0, 0, 0}},
        {{3, 4, 400, -1}, 640, 480, {0, 0, 0, 0}},
        {{0, 0, 400, 300}, 0, 0, {0, 0, 400, 300}},
        {{7, 8, 400, 300}, 640, 0, {7, 8, 400, 300}},
        {{7, 8, 400, 300}, -640, 480, {7, 8, 400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x"
                                        << c.rect.height << " for " << c.pw << "x" << c.ph);
        EXPECT_EQ(FitRectToAspect(c.rect, c.pw, c.ph), c.fitted);
    }
}

TEST(PlayerHelpers, PixelFormatForTheScreenDepth) {
    // Depths 8, 16, 24 and 32 each have their own value. Depths 30 and 15 stand for the rest and
    // get the same 6 as 24.
    const std::pair<int, int> cases[] = {{8, -2}, {16, 8}, {24, 6}, {32, 7}, {30, 6}, {15, 6}};
    for (const auto& c : cases) EXPECT_EQ(PixelFormatForDepth(c.first), c.second) << c.first;
    // The value expected below holds for this depth, so a screen of another depth has to stop the
    // test here with a clear reason.
    ASSERT_EQ(wxDisplayDepth(), 24) << "the test's screen is 24 bits deep";
    EXPECT_EQ(PixelFormatForScreen(), 6);
}

}  // namespace
