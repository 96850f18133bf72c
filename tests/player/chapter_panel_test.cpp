// The chapter panel, the chapters' notebooks, the keywords page and the titles, keywords and
// notes dialog, on a screen of their own: the selector and the panels after the navigator's
// notifications, the playback's chapter changes, the play-time sync fed by a fake engine's
// thread, the dialog opened from the main frame's Edit items and the pages' double clicks,
// what OK writes into info.xml (an XML diff of before and after) and what Cancel leaves, and
// pictures of the dialog and the panel (build/test/artifacts/player_chapter_panel).
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/clntdata.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/chapter_fold_panel_bar.h"
#include "app/key_words_dialog.h"
#include "app/lumora_player_frame.h"
#include "util/player_ids.h"
#include "app/player_prompts.h"
#include "app/sync_scenes_keywords_command.h"
#include "config/message_box.h"
#include "controls/owner_draw_list.h"
#include "document/chapter_navigation.h"
#include "document/extract_files_thread.h"
#include "document/info_xml.h"
#include "document/main_frame_helper.h"
#include "document/pl7_info_profile.h"
#include "document/work_dir.h"
#include "fake_playback_engine.h"
#include "pages/keywords_panel.h"
#include "pages/notes_panel.h"
#include "pages/page_icons.h"
#include "pages/player_note_book_panel.h"
#include "pages/title_panel.h"
#include "pages/video_scenes_panel.h"
#include "test_paths.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

// Google Test sets environments up in the order they are added and tears them down in reverse. The
// screen comes first because the toolkit needs a display to start on, and it stays until the
// application has ended. Both objects belong to the framework after the call.
const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_chapter_panel_tests", true}));

namespace fs = std::filesystem;
using namespace player;
using v7test::RunEvents;
using v7test::RunUntil;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
ChapterNodeManager* Navigator() { return ChapterNodeManager::GetInstance(); }
PL7InfoProfile* Info() { return PL7InfoProfile::GetInstance(); }

// Creating a folder that already exists is no error, so each test can ask for its path without
// caring which one ran first.
std::string Artifact(const std::string& name) {
    const std::string folder = v7test::ArtifactDir("player_chapter_panel");
    fs::create_directories(folder);
    return folder + "/" + name;
}

// Reads the bytes unchanged, so that two readings can be compared exactly. A file that can't be
// opened gives an empty string and not a failure.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A recording's chapters: each scene's element texts as written ("<![CDATA[...]]>" and an
// empty element "<Title/>" pass through unescaped).
struct Scene {
    int nId;
    // The text goes into the file unescaped, so it must be well-formed XML by itself. The exact
    // value "<Title/>" stands for the whole element and not for its content.
    std::string strTitleXml;  // the Title element's content as XML
    long nStart;
    long nEnd;
    std::string strKeywords;
    std::string strNotes;
};
struct Chapter {
    int nId;
    long nDuration;
    std::vector<Scene> scenes;
};

// Writes the description as text instead of building it through an XML library, so that a test
// decides the exact form, such as a CDATA section or an empty element. The media block is the same
// for each chapter, and every scene points to the one picture that Recording::Load draws.
std::string Xml(const std::vector<Chapter>& chapters) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info>\n  <Title>Panel</Title>\n  <Recording>\n"
        << "    <TotalChapter>" << chapters.size() << "</TotalChapter>\n";
    for (const Chapter& chapter : chapters) {
        xml << "    <Chapter>\n      <ID>" << chapter.nId << "</ID>\n      <Duration>"
            << chapter.nDuration << "</Duration>\n      <SceneCount>" << chapter.scenes.size()
            << "</SceneCount>\n      <FileCount>1</FileCount>\n      <MP4Source>1</MP4Source>\n"
            << "      <MP3Source>0</MP3Source>\n      <Media>\n        <MediaFile><ID>1</ID><HasVideo>1</HasVideo>"
            << "<HasAudio>1</HasAudio><VideoWidth>640</VideoWidth><VideoHeight>480</VideoHeight>"
            << "<AudioBitRate>64</AudioBitRate><VideoBitRate>512</VideoBitRate><FrameRate>25</FrameRate>"
            << "<KeyFrameRate>2</KeyFrameRate><File>media/a.mp4</File><Size>1</Size></MediaFile>\n      </Media>\n"
            << "      <Scenes>\n";
        for (const Scene& scene : chapter.scenes) {
            // The empty-element form is used as it stands; wrapping it like the others would nest
            // one Title inside another.
            const std::string title = scene.strTitleXml == "<Title/>"
                                          ? "<Title/>"
                                          : "<Title>" + scene.strTitleXml + "</Title>";
            xml << "        <Scene>\n          <ID>" << scene.nId << "</ID>\n          " << title
                << "\n          <File>index/s.png</File>\n          <Size>1</Size>\n          <StartTime>"
                << scene.nStart << "</StartTime>\n          <EndTime>" << scene.nEnd
                << "</EndTime>\n          <Keywords>" << scene.strKeywords
                << "</Keywords>\n          <Notes>" << scene.strNotes
                << "</Notes>\n        </Scene>\n";
        }
        xml << "      </Scenes>\n    </Chapter>\n";
    }
    xml << "  </Recording>\n</Info>\n";
    return xml.str();
}

// Chapter ids 4, 7 and 9 differ from positions 0, 1 and 2, and scene ids differ from scene
// indexes, so code that mixes up an id and a position fails a test. The texts carry the scene id:
// "k7" and "n7" belong to scene 7, at index 1 of the first chapter. Its scenes meet at 4000 and
// 8000 ms, which the play-time tests use as borders.
std::vector<Chapter> ThreeChapters() {
    return {{4,
             12000,
             {{5, "Start", 0, 4000, "k5", "n5"},
              {7, "", 4000, 8000, "k7", "n7"},
              {8, "<![CDATA[Held <kept>]]>", 8000, 12000, "k8", "n8"}}},
            {7,
             3723000,
             {{21, "<Title/>", 0, 5000, "k21", "n21"}, {22, "B", 5000, 9000, "k22", "n22"}}},
            {9, 6000, {{31, "C", 0, 6000, "k31", "n31"}}}};
}

// Every leaf element's text by its path with sibling numbers, "Info/Recording/Chapter[2]/...".
std::map<std::string, std::string> LeafTexts(const fs::path& file) {
    std::map<std::string, std::string> texts;
    wxXmlDocument document;
    // A file that doesn't parse gives an empty map. Two empty maps would compare as equal, so a
    // caller has to check that the first one holds something.
    if (!document.Load(file.string())) return texts;
    // A std::function is needed because the lambda calls itself through the captured name.
    std::function<void(wxXmlNode*, const std::string&)> walk = [&](wxXmlNode* element,
                                                                   const std::string& path) {
        // The numbers count siblings of the same name under one parent, from 1. The third Scene is
        // "Scene[3]" whatever other elements stand between, and counting starts anew in the next
        // chapter.
        std::map<std::string, int> seen;
        bool leaf = true;
        for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
            // Text, CDATA and comment nodes don't count as children, so an element that holds
            // nothing but text is still a leaf and its text is recorded.
            if (child->GetType() != wxXML_ELEMENT_NODE) continue;
            leaf = false;
            const std::string name = Utf8(child->GetName());
            walk(child, path + "/" + name + "[" + std::to_string(++seen[name]) + "]");
        }
        if (leaf) texts[path] = Utf8(GetElementText(element));
    };
    if (document.GetRoot()) walk(document.GetRoot(), "Info");
    return texts;
}

// The paths whose text differs, with the text after.
std::map<std::string, std::string> Diff(const std::map<std::string, std::string>& before,
                                        const std::map<std::string, std::string>& after) {
    std::map<std::string, std::string> changed;
    for (const auto& [path, text] : after) {
        const auto found = before.find(path);
        if (found == before.end() || found->second != text) changed[path] = text;
    }
    // The first loop sees changed and added paths but not removed ones. This second pass reports
    // those as "<gone>", so that an element lost in saving can't go unnoticed.
    for (const auto& [path, text] : before) {
        if (!after.count(path)) changed[path] = "<gone>";
    }
    return changed;
}

std::string ClientText(wxItemContainer* items, unsigned int index) {
    auto* data = dynamic_cast<wxStringClientData*>(items->GetClientObject(index));
    return data ? Utf8(data->GetData()) : std::string("<none>");
}

// A recording of the test's own in a work folder, loaded as the open document.
class Recording {
public:
    // A fatal ASSERT can't be used in a constructor because it returns from the function, so a
    // failure is noted here and the test goes on.
    Recording() { EXPECT_TRUE(CreateNewWorkDir(m_folder)); }
    // The navigator and the profile let go of the document before its folder is deleted. The
    // file's permissions are put back first, and the error_code forms are used because an
    // exception must not leave a destructor.
    ~Recording() {
        Navigator()->Clear();
        Info()->Unload();
        std::error_code ignored;
        fs::permissions(Folder() / "info.xml", fs::perms::owner_all, ignored);
        fs::remove_all(Folder(), ignored);
    }
    fs::path Folder() const { return fs::path(Utf8(m_folder)); }
    fs::path InfoPath() const { return Folder() / "info.xml"; }
    void Load(const std::vector<Chapter>& chapters) {
        // The unnamed stream is closed at the end of this statement. That puts the whole text on
        // disk before the profile reads it below.
        std::ofstream(InfoPath()) << Xml(chapters);
        // Every scene shows one picture: a blue field.
        fs::create_directories(Folder() / "index");
        wxImage picture(160, 120);
        picture.SetRGB(wxRect(0, 0, 160, 120), 40, 60, 200);
        ASSERT_TRUE(picture.SaveFile((Folder() / "index/s.png").string(), wxBITMAP_TYPE_PNG));
        // The profile has to hold the new file before the navigator reloads from it. A failed
        // ASSERT leaves this function alone: the calling test continues, with the navigator still
        // on what it had before.
        ASSERT_TRUE(Info()->Load(m_folder + "/info.xml"));
        Info()->SetWorkDir(m_folder);
        Navigator()->Reload();
    }

private:
    wxString m_folder;
};

// The main frame as the chapter panel sees it: notes every command queued to it.
class FrameRecorder : public wxEvtHandler {
public:
    FrameRecorder() { SetMainFrameHandler(this); }
    ~FrameRecorder() override { SetMainFrameHandler(nullptr); }
    // Replaces the real queue: the command is noted at once, on the caller's side, and then freed,
    // because QueueEvent takes over ownership. Nothing is dispatched, so a test sees what was
    // asked of the frame without the frame acting on it.
    void QueueEvent(wxEvent* event) override {
        auto* command = static_cast<wxCommandEvent*>(event);
        m_posts.emplace_back(command->GetId(), command->GetInt());
        delete event;
    }
    std::vector<std::pair<int, int>> m_posts;
};

// ProcessEvent runs the handlers before it returns, so a test can check the result of a command
// straight away unless the handler itself queues more. Going through GetEventHandler also reaches
// handlers pushed onto the window.
void SendCommand(wxWindow* window, int id, int value) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetInt(value);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Setting a wxChoice's selection from code sends no event. The selection is therefore set first,
// as a user's pick would leave it, and the event is sent by hand.
void Choose(wxChoice* choice, int item) {
    choice->SetSelection(item);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetInt(item);
    chosen.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(chosen);
}

// The chapter panel alone in a frame of its own.
class BarTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "chapter panel", wxPoint(0, 0), wxSize(340, 720));
        m_bar = new ChapterFoldPanelBar(m_frame, wxID_ANY);
        m_frame->Show();
        m_frame->SetClientSize(340, 720);
        // The window system may apply a new size later than the call that asks for it. Layout
        // checks made before the bar fills the frame would measure an old size.
        ASSERT_TRUE(RunUntil([&] { return m_bar->GetSize() == m_frame->GetClientSize(); }));
        Navigator()->SetRenderEngine(&m_engine);
    }
    void TearDown() override {
        // The posting thread is joined first, so that it can't post to a bar that is being
        // destroyed. A top-level window is deleted later, from the event loop, which is why events
        // run before the engine is taken out of the navigator.
        m_engine.JoinPoster();
        m_frame->Destroy();
        RunEvents(20);
        Navigator()->SetRenderEngine(nullptr);
        Navigator()->SetCurrentChapterIndex(-1);
    }
    // Sends the bar the command that a navigator notification carries, without reloading anything.
    // A key of -1 asks for a rebuild of the whole bar, and another value names one position.
    void Rebuild(int key = -1) {
        SendCommand(m_bar, ChapterFoldPanelBar::kNavigatorEventId, key);
        RunEvents(30);
    }
    PlayerNoteBookPanel* Panel(int position) const { return m_bar->GetPanel(position); }
    std::vector<int> Shown() const {
        std::vector<int> shown;
        for (const auto& [position, panel] : m_bar->GetPanels())
            if (panel->IsShown()) shown.push_back(position);
        return shown;
    }
    // Play times of the engine's thread, in seconds, under 11500 + position.
    void Play(const std::vector<std::pair<int, double>>& times) {
        // The times are posted from the engine's thread, so the steps depend on each other:
        // joining the thread makes sure that everything is queued, and only then do the events run
        // that deliver it. With position 1 and 6.0 seconds the bar gets command 11501.
        std::vector<player_test::FakePicture> pictures;
        for (const auto& [position, seconds] : times) {
            player_test::FakePicture picture;
            picture.nId = ID_CMD_CHAPTER_PLAY_TIME + position;
            picture.fPlayingTime = seconds;
            pictures.push_back(picture);
        }
        m_engine.PostPictures(m_bar, pictures);
        m_engine.JoinPoster();
        RunEvents(50);
    }

    Recording m_recording;
    FrameRecorder m_main;
    player_test::FakePlaybackEngine m_engine;
    wxFrame* m_frame = nullptr;
    ChapterFoldPanelBar* m_bar = nullptr;
};

TEST_F(BarTest, ARebuildListsTheChaptersWithTheirIdsAndMakesEachPanelWhenItsChapterIsFirstShown) {
    m_recording.Load(ThreeChapters());
    // The selector exists from the start but stays out of sight until a notification has filled
    // it.
    EXPECT_FALSE(m_bar->GetSelector()->IsShown()) << "hidden until the first notification";
    EXPECT_EQ(m_bar->GetSelector()->GetMinSize(), wxSize(0, 24));
    Rebuild();
    wxChoice* selector = m_bar->GetSelector();
    ASSERT_EQ(selector->GetCount(), 3u);
    const char* ids[] = {"4", "7", "9"};
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(Utf8(selector->GetString(i)), "Chapter " + std::to_string(i + 1));
        EXPECT_EQ(ClientText(selector, i), ids[i]);
    }
    EXPECT_EQ(selector->GetSelection(), 0);
    EXPECT_TRUE(selector->IsShown());
    EXPECT_EQ(m_bar->GetPanels().size(), 1u) << "only the shown chapter's";
    EXPECT_EQ(m_bar->GetCommandMap().Count(), 1u);
    EXPECT_EQ(Shown(), std::vector<int>{0});
    for (int position = 0; position < 3; ++position) {
        SCOPED_TRACE(position);
        // Position 0 was shown by the rebuild itself. The others must have no panel until the
        // choice makes one, which is checked just before choosing.
        if (position > 0) {
            EXPECT_EQ(Panel(position), nullptr) << "not before its chapter is chosen";
            Choose(selector, position);
        }
        EXPECT_EQ(Shown(), std::vector<int>{position});
        PlayerNoteBookPanel* panel = Panel(position);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetSelection(), 0);
        EXPECT_EQ(panel->GetChapterIndex(), position);
        // Each panel made brings one command under 11500 plus its position, so the command count
        // grows with the panels from 1 to 3.
        EXPECT_NE(m_bar->GetCommandMap().Find(ID_CMD_CHAPTER_PLAY_TIME + position), nullptr);
        // Under the selector, the gap between them.
        EXPECT_EQ(panel->GetPosition().y,
                  selector->GetRect().GetBottom() + ChapterFoldPanelBar::kPanelGap);
    }
    EXPECT_EQ(m_bar->GetCommandMap().Count(), 3u);
    // The engine was asked to post each chapter's play times to the bar.
    const std::vector<std::string> journal = m_engine.Journal();
    // The journal lines carry the id and the thread key. The ids are 11500 plus the position, and
    // the key is 2 for all three.
    for (int id : {11500, 11501, 11502}) {
        EXPECT_NE(
            std::find(journal.begin(), journal.end(), "AddEventSink " + std::to_string(id) + " 2"),
            journal.end())
            << id;
    }
    // Before anything plays, a page shows the text of its chapter's first scene: scene 5 for the
    // first chapter and scene 21 for the second.
    EXPECT_EQ(Panel(0)->GetKeywordsPage()->GetText()->GetLabelText(), "k5");
    EXPECT_EQ(Panel(1)->GetNotesPage()->GetText()->GetLabelText(), "n21");
}

TEST_F(BarTest, ARefreshOfOnePositionRebuildsOnlyThatPanelAndSelectsIt) {
    m_recording.Load(ThreeChapters());
    Rebuild();
    // All three panels have to exist before the refresh, or there would be nothing whose survival
    // could be checked.
    for (int position : {1, 2}) Choose(m_bar->GetSelector(), position);
    PlayerNoteBookPanel* first = Panel(0);
    PlayerNoteBookPanel* third = Panel(2);
    IWorkItemCommand* firstSync = m_bar->GetCommandMap().Find(11500);
    IWorkItemCommand* thirdSync = m_bar->GetCommandMap().Find(11502);
    // The weak reference turns null when the window is destroyed. Comparing plain pointers
    // wouldn't do, since the new panel could be given the old one's address.
    wxWeakRef<wxWindow> second(Panel(1));
    Rebuild(1);
    EXPECT_FALSE(second) << "the second panel was destroyed";
    // The neighbours keep the same panel and the same command object. A rebuild of everything
    // would give the same counts further down, so identity is what tells the two apart.
    EXPECT_EQ(Panel(0), first);
    EXPECT_EQ(Panel(2), third);
    EXPECT_EQ(m_bar->GetCommandMap().Find(11500), firstSync);
    EXPECT_EQ(m_bar->GetCommandMap().Find(11502), thirdSync);
    EXPECT_NE(m_bar->GetCommandMap().Find(11501), nullptr);
    EXPECT_EQ(m_bar->GetCommandMap().Count(), 3u);
    EXPECT_EQ(m_bar->GetSelector()->GetSelection(), 1);
    EXPECT_EQ(Shown(), std::vector<int>{1});
    // A position the chapters do not have: no panel, nothing selected anew.
    Rebuild(5);
    EXPECT_EQ(m_bar->GetPanels().size(), 3u);
    EXPECT_EQ(m_bar->GetSelector()->GetCount(), 3u);
}

TEST_F(BarTest, ChoosingAChapterShowsItsPanelAndAsksTheFrameToPlayIt) {
    m_recording.Load(ThreeChapters());
    Rebuild();
    // After these two calls position 2 has neither a panel nor a command, so the choice below
    // can't rely on an earlier one and has to make them.
    m_bar->RemoveChapterPanel(2);
    m_bar->GetCommandMap().Remove(11502);
    m_main.m_posts.clear();
    Choose(m_bar->GetSelector(), 2);
    ASSERT_NE(Panel(2), nullptr) << "made on demand";
    EXPECT_EQ(Shown(), std::vector<int>{2});
    // The request to play is command 11100 plus the position, with the value 0. Exactly one is
    // posted for the choice.
    EXPECT_EQ(m_main.m_posts, (std::vector<std::pair<int, int>>{{11102, 0}}));
    Choose(m_bar->GetSelector(), 0);
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_EQ(m_main.m_posts.back(), (std::pair<int, int>{11100, 0}));
}

TEST_F(BarTest, TheChapterChangedCommandSelectsKnownIdsOnly) {
    m_recording.Load(ThreeChapters());
    Rebuild();
    ChapterChangedEvent changed(m_bar);
    Navigator()->SetCurrentChapterIndex(0);
    // The command carries a chapter id, while the selection and the current index are positions.
    // The rows build on each other: 9 moves both to 2, the unknown 99 and -1 leave them there,
    // then 7 and 4 move them to 1 and 0.
    const struct {
        int nId;
        int nSelection;
        int nCurrent;
    } cases[] = {{9, 2, 2}, {99, 2, 2}, {-1, 2, 2}, {7, 1, 1}, {4, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nId);
        wxCommandEvent event(wxEVT_MENU, ID_CMD_CHAPTER_CHANGED);
        event.SetInt(c.nId);
        EXPECT_TRUE(changed.Execute(event));
        EXPECT_EQ(m_bar->GetSelector()->GetSelection(), c.nSelection);
        EXPECT_EQ(Navigator()->GetCurrentChapterIndex(), c.nCurrent);
        EXPECT_EQ(Shown(), std::vector<int>{c.nSelection});
    }
    // Without a bar it does nothing.
    ChapterChangedEvent none(nullptr);
    wxCommandEvent event(wxEVT_MENU, ID_CMD_CHAPTER_CHANGED);
    event.SetInt(9);
    EXPECT_TRUE(none.Execute(event));
    // The last row of the table left the index at 0. Id 9 would have moved it to 2 if the command
    // had worked without a bar.
    EXPECT_EQ(Navigator()->GetCurrentChapterIndex(), 0);
}

TEST_F(BarTest, CommandsWithoutACommandDoNothingAndStayInTheBar) {
    m_recording.Load(ThreeChapters());
    Rebuild();
    // The frame (the bar's parent here) would see a command the bar let through.
    std::vector<int> reached;
    m_frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { reached.push_back(event.GetId()); });
    // A command event climbs to the parent window unless a handler ends it, so an empty list shows
    // that the bar took these ids itself. 11503 is one past the last chapter's play-time id.
    for (int id : {11001, 11503, 11999, 12000}) SendCommand(m_bar, id, 3);
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(m_bar->GetPanels().size(), 1u);
    EXPECT_EQ(m_bar->GetCommandMap().Count(), 1u);
}

TEST_F(BarTest, OneChapterHidesTheSelectorAndThePanelTakesItsPlace) {
    m_recording.Load(ThreeChapters());
    Rebuild();
    // Both heights are taken while the selector is visible, because they are the measure for the
    // layout without it.
    const int selectorHeight = m_bar->GetSelector()->GetSize().y;
    const int multiHeight = Panel(0)->GetSize().y;
    m_recording.Load({ThreeChapters()[1]});
    Rebuild();
    ASSERT_EQ(m_bar->GetPanels().size(), 1u);
    EXPECT_FALSE(m_bar->GetSelector()->IsShown());
    EXPECT_EQ(Panel(0)->GetPosition(), wxPoint(0, 0));
    // The panel gains exactly what the selector gave up: its height and the gap below it.
    EXPECT_EQ(Panel(0)->GetSize().y, multiHeight + selectorHeight + ChapterFoldPanelBar::kPanelGap);
    // A new size keeps the layout: the panel ends where the bar does.
    m_frame->SetClientSize(360, 700);
    ASSERT_TRUE(RunUntil([&] { return m_bar->GetSize() == wxSize(360, 700); }));
    RunEvents(30);
    EXPECT_EQ(Panel(0)->GetPosition(), wxPoint(0, 0));
    EXPECT_FALSE(m_bar->GetSelector()->IsShown());
    // A rectangle's bottom is its last row, so a panel that fills the bar ends at the height minus
    // one. One pixel of difference is allowed.
    EXPECT_NEAR(Panel(0)->GetRect().GetBottom(), m_bar->GetClientSize().y - 1, 1);
    ASSERT_TRUE(v7test::SaveWindowSnapshot(m_frame, Artifact("chapter-panel-one-chapter.png")));
}

TEST_F(BarTest, AfterADeletedChapterTheSelectorNumbersTheRestFromOne) {
    m_recording.Load(ThreeChapters());
    // This test goes through the navigator itself. The notification is queued, so events have to
    // run before the selector can be read.
    Navigator()->ReloadAndNotify(-1);
    RunEvents(50);
    ASSERT_EQ(m_bar->GetSelector()->GetCount(), 3u);
    for (int position : {1, 2}) Choose(m_bar->GetSelector(), position);
    ASSERT_EQ(m_bar->GetCommandMap().Count(), 3u);
    std::vector<Chapter> chapters = ThreeChapters();
    // With chapter 4 gone, ids 7 and 9 move to positions 0 and 1. Labels follow the position and
    // client data the id, so "Chapter 1" now belongs to id 7.
    chapters.erase(chapters.begin());
    m_recording.Load(chapters);
    Navigator()->ReloadAndNotify(-1);
    ASSERT_TRUE(RunUntil([&] { return m_bar->GetSelector()->GetCount() == 2u; }));
    EXPECT_EQ(Utf8(m_bar->GetSelector()->GetString(0)), "Chapter 1");
    EXPECT_EQ(Utf8(m_bar->GetSelector()->GetString(1)), "Chapter 2");
    EXPECT_EQ(ClientText(m_bar->GetSelector(), 0), "7");
    EXPECT_EQ(ClientText(m_bar->GetSelector(), 1), "9");
    // The panels went with the old chapters; the shown one is made again.
    EXPECT_EQ(m_bar->GetPanels().size(), 1u);
    EXPECT_EQ(m_bar->GetCommandMap().Count(), 1u);
    // Three commands existed before. One left under 11502 would still answer play times for a
    // position that the recording no longer has.
    EXPECT_EQ(m_bar->GetCommandMap().Find(11502), nullptr);
}

TEST_F(BarTest, PlayTimesOfTheCurrentChapterMoveItsFourPagesAndOthersAreIgnored) {
    m_recording.Load(ThreeChapters());
    Rebuild();
    // Each chapter is visited so that its panel exists, ending on the first. Otherwise the check
    // that the other panels stay still would have no panel to look at.
    for (int position : {1, 2, 0}) Choose(m_bar->GetSelector(), position);
    Navigator()->SetCurrentChapterIndex(0);
    PlayerNoteBookPanel* panel = Panel(0);
    // 5.0 seconds is 5000 ms, which lies between 4000 and 8000, so the scene at index 1 with id 7
    // becomes the current one on each page and in the navigator.
    Play({{0, 5.0}});
    EXPECT_EQ(Navigator()->GetCurrentSceneIndex(), 1) << "the scene page tells the navigator";
    EXPECT_EQ(panel->GetTitlePage()->GetListBox()->GetSelection(), 1);
    EXPECT_EQ(panel->GetKeywordsPage()->GetText()->GetLabelText(), "k7");
    EXPECT_EQ(panel->GetKeywordsPage()->GetCurrentSceneId(), 7);
    EXPECT_EQ(panel->GetNotesPage()->GetText()->GetLabelText(), "n7");
    EXPECT_EQ(panel->GetNotesPage()->GetShownIndex(), 1);
    // Another chapter's play times: nothing moves, on its panel or on the current one.
    Play({{1, 6.0}, {2, 1.0}});
    // An index of -1 means that no play time has reached the page yet. The two times lie inside
    // real scenes of chapters 1 and 2, so they are ignored because of the chapter and not because
    // of the time.
    EXPECT_EQ(Panel(1)->GetKeywordsPage()->GetShownIndex(), -1);
    EXPECT_EQ(Panel(1)->GetTitlePage()->GetListBox()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(Panel(2)->GetNotesPage()->GetShownIndex(), -1);
    EXPECT_EQ(Navigator()->GetCurrentSceneIndex(), 1);
    Play({{0, 9.0}});
    EXPECT_EQ(panel->GetKeywordsPage()->GetText()->GetLabelText(), "k8");
    EXPECT_EQ(panel->GetNotesPage()->GetText()->GetLabelText(), "n8");
}

TEST_F(BarTest, AfterARefreshAndARebuildEveryPlayTimeReachesLivePages) {
    m_recording.Load(ThreeChapters());
    // The first notification names one chapter: only its panel is made.
    Rebuild(2);
    ASSERT_EQ(m_bar->GetPanels().size(), 1u);
    Rebuild(-1);
    ASSERT_EQ(m_bar->GetPanels().size(), 1u);
    // The command of each position is the one over its new panel, made as the chapter
    // is shown: playing reaches it.
    for (int position = 0; position < 3; ++position) {
        SCOPED_TRACE(position);
        Choose(m_bar->GetSelector(), position);
        Navigator()->SetCurrentChapterIndex(position);
        // The second time, 100 seconds, is past the end of each chapter. The pages must keep the
        // scene that the first time gave them, so the index stays at 0.
        Play({{position, 0.0}, {position, 100.0}});
        EXPECT_EQ(Panel(position)->GetKeywordsPage()->GetShownIndex(), 0);
        EXPECT_EQ(Panel(position)->GetNotesPage()->GetShownIndex(), 0);
    }
    // Refresh, rebuild, then play times for every position and beyond.
    Rebuild(1);
    Rebuild(-1);
    // The loop goes one position past the last chapter. Position 3 has no panel to choose, and its
    // index and play times must pass without effect.
    for (int position = 0; position < 4; ++position) {
        if (position < 3) Choose(m_bar->GetSelector(), position);
        Navigator()->SetCurrentChapterIndex(position);
        Play({{position, 0.0}, {position, 4.0}, {position, 9.0}});
    }
    // For the first chapter the times 0, 4 and 9 seconds lead through scenes 0, 1 and 2, which
    // leaves the text of scene 8. The later turns of the loop must not have changed it.
    EXPECT_EQ(Panel(0)->GetKeywordsPage()->GetText()->GetLabelText(), "k8");
}

// The keywords page alone.
TEST(KeywordsPage, FollowsThePlayTimeAndTakesEditsForThePlayedScene) {
    FrameRecorder main;
    Recording recording;
    recording.Load(ThreeChapters());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "keywords", wxPoint(0, 0), wxSize(300, 300));
    auto* page = new KeywordsPanel(frame, 0);
    frame->Show();
    EXPECT_EQ(page->GetId(), 10113);
    EXPECT_EQ(page->GetText()->GetId(), 10114);
    page->Reload();
    EXPECT_EQ(page->GetText()->GetLabelText(), "k5");
    // Reloading shows the first scene's text but doesn't count as playing it. The double-click
    // check below relies on that difference.
    EXPECT_EQ(page->GetShownIndex(), -1);
    // The text changes only when the time enters another scene.
    const struct {
        int nMs;
        const char* text;
        int nShown;
    } times[] = {{100, "k5", 0},   {3999, "k5", 0}, {4000, "k7", 1}, {7000, "k7", 1},
                 {12000, "k7", 1}, {8000, "k8", 2}, {0, "k5", 0}};
    for (const auto& t : times) {
        page->OnPlayTime(t.nMs);
        EXPECT_EQ(Utf8(page->GetText()->GetLabelText()), t.text) << t.nMs;
        EXPECT_EQ(page->GetShownIndex(), t.nShown) << t.nMs;
    }
    Navigator()->UpdateCurrentScene(0, 100);
    ASSERT_EQ(Navigator()->GetCurrentSceneIndex(), 0);
    // Scene 0 is the one being played, so the control changes at once, while the text for scene 1
    // below is merely stored. GetLabelText removes mnemonic markers, so the ampersand has to be
    // shown as a character to survive the reading.
    page->SetSceneText(0, "shown & at once");
    EXPECT_EQ(page->GetText()->GetLabelText(), "shown & at once");
    page->SetSceneText(1, "stored");
    EXPECT_EQ(page->GetText()->GetLabelText(), "shown & at once");
    EXPECT_EQ(page->GetKeywords()[1], "stored");
    // One index before the list and one past its end: both are ignored, and the list neither grows
    // nor changes.
    for (int outside : {-1, 3}) page->SetSceneText(outside, "never");
    EXPECT_EQ(page->GetKeywords().size(), 3u);
    for (const wxString& text : page->GetKeywords()) EXPECT_NE(text, "never");
    // A double click before anything played asks for scene 0, then for the played one.
    const auto doubleClick = [](KeywordsPanel* target) {
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetEventObject(target->GetText());
        target->GetText()->GetEventHandler()->ProcessEvent(click);
        RunEvents(30);
    };
    // The first page has already played something, so the case without a played scene needs a page
    // of its own.
    auto* fresh = new KeywordsPanel(frame, 0);
    fresh->Reload();
    doubleClick(fresh);
    page->OnPlayTime(5000);
    doubleClick(page);
    // The value sent is the played scene's id and not its index: 5000 ms lies in the scene at
    // index 1, whose id is 7. With nothing played it is 0.
    EXPECT_EQ(main.m_posts, (std::vector<std::pair<int, int>>{{10014, 0}, {10014, 7}}));
    frame->Destroy();
    RunEvents(20);
}

TEST(NoteBook, FourPagesWithTheirIdsLabelsAndIcons) {
    FrameRecorder main;
    Recording recording;
    recording.Load(ThreeChapters());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "notebook", wxPoint(0, 0), wxSize(340, 600));
    auto* book = new PlayerNoteBookPanel(frame, 1);
    EXPECT_FALSE(book->IsShown()) << "made hidden";
    ASSERT_EQ(book->GetPageCount(), 4u);
    const struct {
        // The last two pages share the id 10113, so a search by id can't tell them apart; the
        // notebook's own getters have to be used.
        int nId;
        const char* label;
    } pages[] = {{10110, "Scene"}, {10112, "Title"}, {10113, "Keywords"}, {10113, "Note"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(book->GetPage(i)->GetId(), pages[i].nId) << i;
        EXPECT_EQ(Utf8(book->GetPageText(i)), pages[i].label);
        EXPECT_EQ(book->GetPageImage(i), static_cast<int>(i));
    }
    EXPECT_EQ(book->GetSelection(), 0);
    ASSERT_NE(book->GetImageList(), nullptr);
    // The strip is 80 pixels wide and 16 high, which makes five pictures for the four pages. Page
    // i uses picture i.
    EXPECT_EQ(book->GetImageList()->GetImageCount(), 5);
    EXPECT_EQ(PageIconStrip().GetSize(), wxSize(80, 16));
    book->ReloadPages();
    EXPECT_EQ(book->GetTitlePage()->GetListBox()->GetCount(), 2u);
    EXPECT_EQ(book->GetKeywordsPage()->GetKeywords().size(), 2u);
    EXPECT_EQ(book->GetNotesPage()->GetNotes()[1], "n22");
    book->Show();
    book->SetSize(frame->GetClientSize());
    frame->Show();
    book->SetSelection(2);
    RunEvents(200);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(frame, Artifact("notebook-tabs.png")));
    // The tabs' icons are drawn: the keywords icon is not all background.
    wxImage icons = PageIconStrip().ConvertToImage();
    int drawn = 0;
    // The third picture of the strip covers the columns 32 to 47. Its opaque pixels are counted,
    // so a blank or fully transparent icon is noticed.
    for (int y = 0; y < 16; ++y)
        for (int x = 32; x < 48; ++x) drawn += icons.IsTransparent(x, y) ? 0 : 1;
    EXPECT_GT(drawn, 20);
    frame->Destroy();
    RunEvents(20);
}

// The main frame with a fake engine and the dialog run by the test.
class Prompts : public PlayerPrompts {
public:
    // Answers at once, so no test waits for a user, and keeps caption and text in one string, as
    // in "Message: Save Failed!".
    int MessageBox(wxWindow*, const wxString& text, const wxString& caption, long) override {
        m_asked.push_back(Utf8(caption) + ": " + Utf8(text));
        return wxID_OK;
    }
    void AboutBox(const wxAboutDialogInfo&) override {}
    wxString ChooseFile(wxWindow*, const wxString&, const wxString&, long) override {
        return wxString();
    }
    std::vector<std::string> m_asked;
};

class Boxes : public IMessageBox {
public:
    // Takes over the message boxes for the lifetime of the object. The texts are kept without
    // their captions, and an empty list shows that nothing was reported.
    Boxes() { SetMessageBox(this); }
    ~Boxes() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string&) override {
        m_texts.push_back(text);
    }
    std::vector<std::string> m_texts;
};

// Copies of what the dialog showed, because its controls can't be read once it is gone. The values
// of -1 differ from any real mode, page or selected index, and bRan tells whether the dialog was
// opened at all.
struct DialogState {
    bool bRan = false;
    int nMode = -1;
    int nPage = -1;
    int nChapter = -1;
    int nScene = -1;
    std::vector<std::string> scenes;
    std::string strEditor;
    std::string strSummary;
};

class EditDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        PL7InfoProfile::GetInstance()->Close();
        Navigator()->Clear();
        // The factory is set before a frame is made, so that the frame's engine is the fake one.
        LumoraPlayerFrame::SetEngineFactory([]() -> std::unique_ptr<IPlaybackEngine> {
            return std::make_unique<player_test::FakePlaybackEngine>();
        });
    }
    void TearDown() override {
        // The runner refers to locals of the test that set it, so it must not outlive that test.
        KeyWordsDialog::SetRunner(nullptr);
        if (m_frame) {
            m_frame->SetModified(false);
            m_frame->Destroy();
        }
        // Destroy puts the deletion off, and the weak reference turns null when it has happened.
        // The frame holds a pointer to the fixture's prompts, so it has to be gone before the
        // fixture is.
        RunUntil([this] { return !m_frame; });
        StopAllExtractions();
        Navigator()->SetCurrentChapterIndex(-1);
        LumoraPlayerFrame::SetEngineFactory(nullptr);
        LumoraPlayerFrame::SetCommandLine({});
    }
    void MakeFrame() {
        m_frame =
            new LumoraPlayerFrame(nullptr, ID_LUMORAPLAYERFRAME, "Fiddlenark Player",
                                  wxDefaultPosition, wxSize(1000, 760), LumoraPlayerFrame::kStyle);
        m_frame->SetPrompts(&m_prompts);
        m_frame->Show();
    }
    // The test's recording as the frame's open document, its chapter panel rebuilt.
    void OpenRecording(const std::vector<Chapter>& chapters) {
        MakeFrame();
        m_recording.Load(chapters);
        m_frame->SetDocumentOpened(true);
        Navigator()->ReloadAndNotify(-1);
        // The notification is queued, so the selector and the first panel appear after a while.
        // Both are awaited, since later steps use them without a check of their own.
        ASSERT_TRUE(RunUntil([&] {
            return Bar()->GetSelector()->GetCount() == chapters.size() && Bar()->GetPanel(0);
        }));
        Navigator()->SetCurrentChapterIndex(0);
        // The play menu's chapters and scenes, as an opening builds them.
        m_frame->RebuildChapterMenu();
        RunEvents(100);
    }
    std::string PlayMenuLabel(int id) const {
        wxMenuItem* item = m_frame->GetPlayMenu()->FindItem(id);
        return item ? Utf8(item->GetItemLabelText()) : std::string("<none>");
    }
    ChapterFoldPanelBar* Bar() const {
        return dynamic_cast<ChapterFoldPanelBar*>(m_frame->GetChapterFoldBar());
    }
    // Runs body with the dialog the frame opens for the menu command.
    void Edit(int id, int value, const std::function<void(KeyWordsDialog&)>& body) {
        bool ran = false;
        // The runner replaces the dialog's modal loop: the body runs inside the SendCommand below,
        // on the shown dialog. It keeps references to this function's locals, so it must be
        // replaced before another dialog opens after this call.
        KeyWordsDialog::SetRunner([&](KeyWordsDialog& dialog) {
            ran = true;
            EXPECT_TRUE(v7test::ShowUntilMapped(dialog));
            RunEvents(100);
            body(dialog);
            return 0;
        });
        SendCommand(m_frame, id, value);
        // Without this check a command that opened no dialog would skip the body, and its
        // expectations would pass unseen.
        EXPECT_TRUE(ran);
    }
    static DialogState Read(KeyWordsDialog& dialog) {
        DialogState state;
        state.bRan = true;
        state.nMode = dialog.GetMode();
        state.nPage = dialog.GetNotebook()->GetSelection();
        state.nChapter = dialog.GetChapterChoice()->GetSelection();
        state.nScene = dialog.GetSceneList()->GetSelection();
        for (unsigned int i = 0; i < dialog.GetSceneList()->GetCount(); ++i)
            state.scenes.push_back(Utf8(dialog.GetSceneList()->GetString(i)));
        const int mode = dialog.GetMode();
        // Mode 1 is the keywords editor and 2 the notes editor; anything else reads the title
        // editor.
        wxTextCtrl* editor = mode == 1   ? dialog.GetKeywordsText()
                             : mode == 2 ? dialog.GetNotesText()
                                         : dialog.GetTitleText();
        state.strEditor = Utf8(editor->GetValue());
        state.strSummary = Utf8(dialog.GetSummary()->GetValue());
        return state;
    }
    // Sends the click straight to the button, so neither the pointer nor the focus matters. A
    // missing button ends this helper but not the test.
    static void Press(KeyWordsDialog& dialog, int id) {
        wxWindow* button = dialog.FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        RunEvents(50);
    }

    Prompts m_prompts;
    Boxes m_boxes;
    Recording m_recording;
    wxWeakRef<LumoraPlayerFrame> m_frame;
};

const std::string kSample = V7_SAMPLE_RECORDING;

TEST_F(EditDialogTest, OnTheSampleKeywordsOpensOnTheFirstSceneAndTitleOnTheGivenOne) {
    LumoraPlayerFrame::SetCommandLine({wxString::FromUTF8(kSample)});
    MakeFrame();
    ASSERT_TRUE(RunUntil([&] {
        // Opening goes on while events run. The playing chapter, the selector's two entries and
        // the first panel come about separately, so all three are awaited.
        return Navigator()->GetCurrentChapterIndex() == 0 &&
               Bar()->GetSelector()->GetCount() == 2 && Bar()->GetPanel(0);
    })) << "opened and playing the first chapter";
    RunEvents(200);
    DialogState keywords;
    Edit(ID_MENU_EDIT_KEYWORDS, 0, [&](KeyWordsDialog& dialog) {
        keywords = Read(dialog);
        EXPECT_EQ(dialog.GetId(), 10036);
        EXPECT_EQ(Utf8(dialog.GetTitle()), "Edit");
        // The toolkit may lay a shown window out small before the screen answers with
        // its size; the size asked for is the one it settles on, but for a few pixels of
        // height that its pages may ask for beyond it (600x504 once, on a loaded machine).
        EXPECT_TRUE(RunUntil([&] {
            const wxSize size = dialog.GetSize();
            return size.x == 600 && size.y >= 500 && size.y <= 508;
        })) << dialog.GetSize().x
            << "x" << dialog.GetSize().y;
        // The summary: the labels bold and black, the values blue.
        wxRichTextCtrl* summary = dialog.GetSummary();
        const auto at = [&](const wxString& part, long offset) {
            wxRichTextAttr style;
            // The offset counts from the start of the part searched for. "Scenes: " has eight
            // characters, so offset 9 is past the label and reads the style of its value.
            EXPECT_TRUE(summary->GetStyle(summary->GetValue().Find(part) + offset, style)) << part;
            return style;
        };
        EXPECT_EQ(at("Duration: ", 1).GetFontWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(at("Duration: ", 1).GetTextColour(), *wxBLACK);
        EXPECT_EQ(at("00:00:10", 1).GetTextColour(), wxColour(0, 0, 255));
        EXPECT_NE(at("00:00:10", 1).GetFontWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(at("Scenes: ", 1).GetFontWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(at("Scenes: ", 9).GetTextColour(), wxColour(0, 0, 255));
        EXPECT_TRUE(v7test::SaveWindowSnapshot(&dialog, Artifact("dialog-keywords-sample.png")));
    });
    EXPECT_EQ(keywords.nMode, 1);
    EXPECT_EQ(keywords.nPage, 1);
    EXPECT_EQ(keywords.nChapter, 0);
    EXPECT_EQ(keywords.nScene, 0);
    EXPECT_EQ(keywords.scenes, (std::vector<std::string>{"Opening", "Second half"}));
    EXPECT_EQ(keywords.strEditor, "pattern;tone");
    // The sample's first chapter: ten seconds, two scenes.
    EXPECT_EQ(keywords.strSummary, "Duration: 00:00:10\nScenes: 2\n");

    DialogState title;
    // The value is a scene id and not an index: 2 selects the second scene. The 0 used for the
    // keywords opens the first one.
    Edit(ID_MENU_EDIT_TITLE, 2, [&](KeyWordsDialog& dialog) {
        title = Read(dialog);
        EXPECT_TRUE(v7test::SaveWindowSnapshot(&dialog, Artifact("dialog-title-scene-2.png")));
    });
    EXPECT_EQ(title.nMode, 0);
    EXPECT_EQ(title.nPage, 0);
    EXPECT_EQ(title.nScene, 1);
    EXPECT_EQ(title.strEditor, "Second half");
    EXPECT_TRUE(m_boxes.m_texts.empty());
    // Opening the dialog fills its editors from code. That alone must not mark the document as
    // changed.
    EXPECT_FALSE(m_frame->IsModified());
}

TEST_F(EditDialogTest, TypingMarksTheDocumentChangedAndCancelLeavesInfoXmlAsItWas) {
    OpenRecording(ThreeChapters());
    const std::string before = ReadText(m_recording.InfoPath());
    Edit(ID_MENU_EDIT_NOTES, 0, [&](KeyWordsDialog& dialog) {
        EXPECT_EQ(Utf8(dialog.GetNotesText()->GetValue()), "n5");
        EXPECT_FALSE(m_frame->IsModified());
        // SetValue sends the same text event as typing does, so the handler under test runs before
        // the next line.
        dialog.GetNotesText()->SetValue("typed");
        EXPECT_TRUE(m_frame->IsModified()) << "at once";
        Press(dialog, KeyWordsDialog::ID_CANCEL_BUTTON);
        EXPECT_FALSE(dialog.IsShown());
    });
    EXPECT_EQ(ReadText(m_recording.InfoPath()), before);
    // Cancel throws the edit away but doesn't take back the mark that typing set.
    EXPECT_TRUE(m_frame->IsModified());
    EXPECT_EQ(Bar()->GetPanel(0)->GetNotesPage()->GetNotes()[0], "n5");
}

TEST_F(EditDialogTest, OkWritesTheEditedTextsAndNothingElse) {
    OpenRecording(ThreeChapters());
    const auto before = LeafTexts(m_recording.InfoPath());
    ASSERT_FALSE(before.empty());
    const std::string menuBefore = PlayMenuLabel(ID_SCENE_ITEM_FIRST + 2);
    EXPECT_EQ(menuBefore, "3 Held <kept>");
    Edit(ID_MENU_EDIT_KEYWORDS, 0, [&](KeyWordsDialog& dialog) {
        dialog.GetKeywordsText()->SetValue("first keywords");
        // Notes of the second scene, twice: one entry, the last text.
        dialog.GetNotebook()->SetSelection(2);
        RunEvents(30);
        // Selecting a list row from code sends no event, so the dialog learns of the new scene
        // from the event made below.
        dialog.GetSceneList()->SetSelection(1);
        wxCommandEvent selected(wxEVT_LISTBOX, dialog.GetSceneList()->GetId());
        selected.SetInt(1);
        selected.SetEventObject(dialog.GetSceneList());
        dialog.GetSceneList()->GetEventHandler()->ProcessEvent(selected);
        EXPECT_EQ(Utf8(dialog.GetNotesText()->GetValue()), "n7");
        dialog.GetNotesText()->SetValue("draft");
        dialog.GetNotesText()->SetValue("final notes");
        EXPECT_EQ(dialog.GetNotesEdits().size(), 1u);
        // The key is the chapter's position and the scene's index, counted from 0, so "0,1" is the
        // second scene of the first chapter.
        EXPECT_EQ(dialog.GetNotesEdits().at("0,1"), "final notes");
        // The CDATA title of the third scene.
        dialog.GetNotebook()->SetSelection(0);
        RunEvents(30);
        dialog.GetSceneList()->SetSelection(2);
        // The event still carries 1 while the list stands on row 2. The third scene's title
        // appears in the editor, so the dialog goes by the list's selection.
        dialog.GetSceneList()->GetEventHandler()->ProcessEvent(selected);
        EXPECT_EQ(Utf8(dialog.GetTitleText()->GetValue()), "Held <kept>");
        dialog.GetTitleText()->SetValue("Changed <title>");
        // The second chapter: its first scene's Title has no text node.
        Choose(dialog.GetChapterChoice(), 1);
        // Opened with scene 0: each chapter shown starts at its first scene.
        EXPECT_EQ(dialog.GetSceneList()->GetSelection(), 0);
        EXPECT_EQ(Utf8(dialog.GetTitleText()->GetValue()), "");
        dialog.GetTitleText()->SetValue("New title");
        EXPECT_TRUE(dialog.AreTitlesChanged());
        Press(dialog, KeyWordsDialog::ID_OK_BUTTON);
        EXPECT_FALSE(dialog.IsShown());
    });
    const auto after = LeafTexts(m_recording.InfoPath());
    const std::map<std::string, std::string> expected = {
        {"Info/Recording[1]/Chapter[1]/Scenes[1]/Scene[1]/Keywords[1]", "first keywords"},
        {"Info/Recording[1]/Chapter[1]/Scenes[1]/Scene[2]/Notes[1]", "final notes"},
        {"Info/Recording[1]/Chapter[1]/Scenes[1]/Scene[3]/Title[1]", "Changed <title>"},
        {"Info/Recording[1]/Chapter[2]/Scenes[1]/Scene[1]/Title[1]", "New title"},
    };
    // The whole difference is compared, so a change to any other element, or one added or lost,
    // fails as well.
    EXPECT_EQ(Diff(before, after), expected);
    // The CDATA section itself holds the new title: no second text is left behind.
    const std::string written = ReadText(m_recording.InfoPath());
    EXPECT_EQ(written.find("Held"), std::string::npos);
    EXPECT_NE(written.find("<![CDATA[Changed <title>]]>"), std::string::npos);
    // The panels show the edits: the played scene's notes at once, the others stored.
    ChapterFoldPanelBar* bar = Bar();
    EXPECT_EQ(bar->GetPanel(0)->GetKeywordsPage()->GetKeywords()[0], "first keywords");
    EXPECT_EQ(bar->GetPanel(0)->GetNotesPage()->GetNotes()[1], "final notes");
    EXPECT_EQ(Utf8(bar->GetPanel(0)->GetTitlePage()->GetListBox()->GetString(2))
                  .rfind("3 Changed <title>", 0),
              0u);
    // The navigator read the new texts; the menu of the current chapter's scenes too.
    EXPECT_EQ(Utf8(Navigator()->GetChapterScenes(0)->at(2).strTitle), "Changed <title>");
    // The menu label is the scene's number and title. It was read before the edit too, which
    // proves that it was rebuilt and not right from the start.
    EXPECT_EQ(PlayMenuLabel(ID_SCENE_ITEM_FIRST + 2), "3 Changed <title>");
    EXPECT_TRUE(m_prompts.m_asked.empty());
    // The second chapter's notebook, made when it is first shown, reads the new title.
    EXPECT_EQ(bar->GetPanel(1), nullptr);
    Choose(bar->GetSelector(), 1);
    ASSERT_NE(bar->GetPanel(1), nullptr);
    EXPECT_EQ(
        Utf8(bar->GetPanel(1)->GetTitlePage()->GetListBox()->GetString(0)).rfind("1 New title", 0),
        0u);
}

TEST_F(EditDialogTest, AnUntitledSceneIsNumberedAndRelabelledWhenItsTitleEditorLosesFocus) {
    OpenRecording(ThreeChapters());
    Edit(ID_MENU_EDIT_TITLE, 7, [&](KeyWordsDialog& dialog) {
        EXPECT_EQ(Utf8(dialog.GetSceneList()->GetString(1)), "Scene 2");
        EXPECT_EQ(dialog.GetSceneList()->GetSelection(), 1);
        dialog.GetTitleText()->SetValue("Named now");
        EXPECT_EQ(Utf8(dialog.GetSceneList()->GetString(1)), "Scene 2")
            << "until the editor loses focus";
        // The event is sent by hand, because whether a window really gets or loses the focus
        // depends on the screen it runs on.
        wxFocusEvent lost(wxEVT_KILL_FOCUS, dialog.GetTitleText()->GetId());
        lost.SetEventObject(dialog.GetTitleText());
        dialog.GetTitleText()->GetEventHandler()->ProcessEvent(lost);
        EXPECT_EQ(Utf8(dialog.GetSceneList()->GetString(1)), "Named now");
        EXPECT_EQ(dialog.GetTitlesEdits().at("0,1"), "Named now");
        Press(dialog, KeyWordsDialog::ID_CANCEL_BUTTON);
    });
}

TEST_F(EditDialogTest, AnInfoXmlThatCannotBeWrittenGivesSaveFailedAndTheDialogStillCloses) {
    OpenRecording(ThreeChapters());
    // info.xml is replaced whole through a new file, so a read-only mode alone (or root)
    // would not stop it: a folder in its place does, for anyone.
    const fs::path info = m_recording.InfoPath();
    fs::remove(info);
    fs::create_directory(info);
    bool closed = false;
    Edit(ID_MENU_EDIT_KEYWORDS, 0, [&](KeyWordsDialog& dialog) {
        dialog.GetKeywordsText()->SetValue("not saved");
        Press(dialog, KeyWordsDialog::ID_OK_BUTTON);
        closed = !dialog.IsShown();
    });
    EXPECT_EQ(m_prompts.m_asked, (std::vector<std::string>{"Message: Save Failed!"}));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(fs::is_directory(info)) << "nothing written in its place";
    // A failed save doesn't hold back the edit: the panels take it, the dialog closes, and the
    // document stays marked as changed.
    EXPECT_EQ(Bar()->GetPanel(0)->GetKeywordsPage()->GetKeywords()[0], "not saved")
        << "the panels show it anyway";
    EXPECT_TRUE(m_frame->IsModified());
    fs::remove(info);
}

// The title, keywords and notes editors take no more than the description's reader:
// a text typed or pasted over the bound is cut to it (its first part kept, the caret
// after it), a text at the bound stays whole, and OK writes a file that opens again.
TEST_F(EditDialogTest, TheEditorsHoldNoLongerTextThanTheReaderTakesAndTheSavedFileOpens) {
    OpenRecording(ThreeChapters());
    const size_t bound = PL7InfoProfile::kMaxSceneTextLength;
    // Four characters over the bound. A cut at the end keeps "head", and a cut at the front would
    // lose it, so the expected text shows which part stays.
    const wxString over = "head" + wxString('w', bound);
    // The bound counts characters. This text has exactly that many but takes three times as many
    // bytes, so a limit measured in bytes would cut it.
    const wxString atBound(wxUniChar(0x4E2D), bound);  // three bytes a character in the file
    const auto paste = [](wxTextCtrl* editor, const wxString& text) {
        editor->SetFocus();
        editor->SetInsertionPointEnd();
        {
            // The locker closes the clipboard at the end of this block, which has to happen before
            // Paste opens it again. The clipboard takes over the data object.
            wxClipboardLocker open;
            if (!open || !wxTheClipboard->SetData(new wxTextDataObject(text))) return false;
        }
        const wxString before = editor->GetValue();
        editor->Paste();
        // The toolkit asks the clipboard's owner, this program, through the X server.
        const bool pasted = RunUntil([&] { return editor->GetValue() != before; });
        // Given back while this program still owns the clipboard: its data is freed at once. The
        // test programs share one X display, and a clipboard taken by another after the last
        // events ran would keep the data to the end, where it counts as a leak.
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        return pasted;
    };
    struct Case {
        const char* name;
        int command;
        // The editor is named by a member function, since the dialog it belongs to exists only
        // while Edit runs.
        wxTextCtrl* (KeyWordsDialog::*editor)() const;
        const char* element;
        bool pasted;
        wxString text;
        wxString kept;
    } cases[] = {
        {"title typed over", ID_MENU_EDIT_TITLE, &KeyWordsDialog::GetTitleText, "Title", false,
         over, over.Left(bound)},
        {"keywords pasted over", ID_MENU_EDIT_KEYWORDS, &KeyWordsDialog::GetKeywordsText,
         "Keywords", true, over, "k5" + over.Left(bound - 2)},
        {"notes pasted over", ID_MENU_EDIT_NOTES, &KeyWordsDialog::GetNotesText, "Notes", true,
         over, "n5" + over.Left(bound - 2)},
        {"title typed at the bound", ID_MENU_EDIT_TITLE, &KeyWordsDialog::GetTitleText, "Title",
         false, atBound, atBound},
        {"keywords typed over", ID_MENU_EDIT_KEYWORDS, &KeyWordsDialog::GetKeywordsText, "Keywords",
         false, over, over.Left(bound)},
        {"notes typed at the bound", ID_MENU_EDIT_NOTES, &KeyWordsDialog::GetNotesText, "Notes",
         false, atBound, atBound},
    };
    // Each case saves into the same file, so the order counts: the pasted cases expect the first
    // texts "k5" and "n5" in front and have to come before the typed ones, which replace the whole
    // text. Those two characters use up part of the bound, hence the bound minus 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(c.command, 0, [&](KeyWordsDialog& dialog) {
            wxTextCtrl* editor = (dialog.*c.editor)();
            if (c.pasted) {
                ASSERT_TRUE(paste(editor, c.text));
                EXPECT_EQ(editor->GetInsertionPoint(), static_cast<long>(c.kept.length()));
            } else {
                editor->SetValue(c.text);
            }
            EXPECT_EQ(editor->GetValue(), c.kept);
            Press(dialog, KeyWordsDialog::ID_OK_BUTTON);
        });
        // The first scene's text, as the player's reader opens the file again.
        PL7InfoProfile reopened;
        ASSERT_TRUE(reopened.Load(wxString(m_recording.InfoPath().string())));
        // The path names no numbers and leads to the first scene of the first chapter, the one
        // that the command's value 0 opened.
        EXPECT_EQ(GetElementText(reopened.FindNode("Info/Recording/Chapter/Scenes/Scene/" +
                                                   wxString(c.element))),
                  c.kept);
    }
    EXPECT_TRUE(m_prompts.m_asked.empty());
}

TEST_F(EditDialogTest, WithoutADocumentTheDialogSaysSoAndOffersNoChapter) {
    MakeFrame();
    Edit(ID_MENU_EDIT_KEYWORDS, -3, [&](KeyWordsDialog& dialog) {
        EXPECT_EQ(dialog.GetChapterChoice()->GetCount(), 0u);
        EXPECT_EQ(dialog.GetSceneList()->GetCount(), 0u);
        // The text event fires here as well, but with no chapter and no scene there is nothing to
        // attach the edit to.
        dialog.GetKeywordsText()->SetValue("nothing to edit");
        Press(dialog, KeyWordsDialog::ID_CANCEL_BUTTON);
    });
    EXPECT_EQ(m_boxes.m_texts, (std::vector<std::string>{"Error : Can not load image list!"}));
    EXPECT_FALSE(m_frame->IsModified()) << "no scene was selected";
}

TEST_F(EditDialogTest, DoubleClicksOnTheKeywordsAndNotesPagesEditThePlayedScene) {
    OpenRecording(ThreeChapters());
    // The pages are taken from the first chapter's panel, the one that the play times below are
    // sent to.
    PlayerNoteBookPanel* panel = Bar()->GetPanel(0);
    const auto doubleClick = [&](SceneTextPage* page) {
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetEventObject(page->GetText());
        page->GetText()->GetEventHandler()->ProcessEvent(click);
    };
    struct Case {
        SceneTextPage* pPage;
        int nSeconds;  // -1: nothing played
        int nMode;
        int nScene;
        std::string strEditor;
    };
    const Case cases[] = {{panel->GetKeywordsPage(), -1, 1, 0, "k5"},
                          {panel->GetKeywordsPage(), 5, 1, 1, "k7"},
                          {panel->GetNotesPage(), 6, 2, 1, "n7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMode * 100 + c.nSeconds);
        if (c.nSeconds >= 0) {
            wxCommandEvent time(wxEVT_MENU, ID_CMD_CHAPTER_PLAY_TIME);
            // Play times reach the bar as whole seconds in the extra long. 5 and 6 seconds both
            // lie in the scene from 4000 to 8000 ms, at index 1.
            time.SetExtraLong(c.nSeconds);
            Bar()->GetEventHandler()->ProcessEvent(time);
        }
        DialogState state;
        KeyWordsDialog::SetRunner([&](KeyWordsDialog& dialog) {
            state = Read(dialog);
            return 0;
        });
        doubleClick(c.pPage);
        // The double click posts a command, so the dialog opens while events run and not within
        // the call. The flag in the state shows that the runner has been there.
        ASSERT_TRUE(RunUntil([&] { return state.bRan; }));
        EXPECT_EQ(state.nMode, c.nMode);
        // The notebook's page has the same number as the mode: 1 for keywords and 2 for notes.
        EXPECT_EQ(state.nPage, c.nMode);
        EXPECT_EQ(state.nScene, c.nScene);
        EXPECT_EQ(state.strEditor, c.strEditor);
    }
}

TEST_F(EditDialogTest,
       ThePanelSetsTheOuterSashFromTheFirstSceneRowAndThreeChaptersShowTheSelector) {
    OpenRecording(ThreeChapters());
    ChapterFoldPanelBar* bar = Bar();
    ASSERT_TRUE(bar->GetSelector()->IsShown());
    wxWindow* row = bar->GetPanel(0)->GetScenesPage()->GetList()->GetItemWindow(0);
    // The sash follows the width of the first scene row but is never less than 304. A row 280 wide
    // gives 304, one 350 wide gives 350, and a missing row counts as 0.
    const int expected = std::max(row ? row->GetSize().x : 0, 304);
    EXPECT_EQ(m_frame->GetOuterSplitter()->GetSashPosition(), expected);
    // 11020 marks the document changed.
    EXPECT_FALSE(m_frame->IsModified());
    SendCommand(m_frame, ID_CMD_CHAPTER_EDIT, 0);
    EXPECT_TRUE(m_frame->IsModified());
    // 11013 from the playback selects the chapter.
    SendCommand(m_frame, ID_CMD_CHAPTER_CHANGED, 9);
    EXPECT_EQ(bar->GetSelector()->GetSelection(), 2);
    // The value is a chapter id again: 4 brings back the first chapter before the picture is
    // taken.
    SendCommand(m_frame, ID_CMD_CHAPTER_CHANGED, 4);
    RunEvents(200);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_frame->GetChapterPanel(),
                                           Artifact("chapter-panel-three-chapters.png")));
}

// The chapter notebooks that exist below a window, as its window tree holds them.
void CollectNotebooks(wxWindow* window, std::vector<PlayerNoteBookPanel*>& found) {
    // Walks the real window tree instead of asking the bar for its panels, so a notebook that the
    // bar has lost track of is found too. The search goes on below a match.
    if (auto* book = dynamic_cast<PlayerNoteBookPanel*>(window)) found.push_back(book);
    for (wxWindow* child : window->GetChildren()) CollectNotebooks(child, found);
}
std::vector<PlayerNoteBookPanel*> NotebooksBelow(wxWindow* window) {
    std::vector<PlayerNoteBookPanel*> found;
    CollectNotebooks(window, found);
    return found;
}
PlayerNoteBookPanel* ShownNotebook(wxWindow* window) {
    // IsShownOnScreen also needs every parent to be visible, so a notebook inside a hidden window
    // doesn't count. Null means that none is visible.
    for (PlayerNoteBookPanel* book : NotebooksBelow(window))
        if (book->IsShownOnScreen()) return book;
    return nullptr;
}

// A recording of 2,000 chapters opens with the first chapter's notebook alone in the
// frame's window tree, and each other one is made when its chapter is chosen: the last
// one shows its own scene, title, keywords and notes.
TEST_F(EditDialogTest, TwoThousandChaptersOpenWithOneNotebookAndTheLastIsMadeWhenChosen) {
    std::vector<Chapter> chapters;
    // Ids start at 1 and positions at 0, so chapter 2000 stands at position 1999. The number is
    // part of each text, which shows whose data a page holds.
    for (int n = 1; n <= 2000; ++n) {
        const std::string number = std::to_string(n);
        chapters.push_back(
            {n, 5000, {{1, "Title " + number, 0, 5000, "k" + number, "n" + number}}});
    }
    OpenRecording(chapters);
    ChapterFoldPanelBar* bar = Bar();
    ASSERT_EQ(bar->GetSelector()->GetCount(), 2000u);
    EXPECT_EQ(Utf8(bar->GetSelector()->GetString(1999)), "Chapter 2000");
    EXPECT_EQ(NotebooksBelow(m_frame).size(), 1u) << "only the shown chapter's notebook is made";
    PlayerNoteBookPanel* first = ShownNotebook(m_frame);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetKeywordsPage()->GetText()->GetLabelText(), "k1");

    Choose(bar->GetSelector(), 1999);
    // The old notebook stays in the tree, merely hidden, so waiting for any visible one could end
    // on it. The wait needs one that differs from the first.
    ASSERT_TRUE(
        RunUntil([&] { return ShownNotebook(m_frame) && ShownNotebook(m_frame) != first; }));
    // Choosing adds one notebook and keeps the first. The chapters between them are still without
    // one, although the selector lists all 2000.
    EXPECT_EQ(NotebooksBelow(m_frame).size(), 2u);
    PlayerNoteBookPanel* last = ShownNotebook(m_frame);
    EXPECT_EQ(last->GetChapterIndex(), 1999);
    EXPECT_EQ(last->GetPageCount(), 4u);
    ASSERT_EQ(last->GetTitlePage()->GetListBox()->GetCount(), 1u);
    EXPECT_EQ(Utf8(last->GetTitlePage()->GetListBox()->GetString(0)).rfind("1 Title 2000", 0), 0u);
    EXPECT_EQ(last->GetKeywordsPage()->GetText()->GetLabelText(), "k2000");
    ASSERT_EQ(last->GetNotesPage()->GetNotes().size(), 1u);
    EXPECT_EQ(last->GetNotesPage()->GetNotes()[0], "n2000");
    EXPECT_EQ(last->GetScenesPage()->GetList()->GetPanel()->GetRecordCount(), 1);
    EXPECT_FALSE(first->IsShown());
}

}  // namespace
