// The chapter navigator against a recording engine: seeks to scenes, the current scene,
// the neighbouring scenes, the windows told to rebuild and the picture sinks with their
// thread keys; and the frame's chapter list with its cursor.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "config/message_box.h"
#include "document/chapter_navigation.h"
#include "document/pl7_info_profile.h"
#include "document/remove_dir_traverser.h"
#include "document/work_dir.h"
#include "player_test_support.h"
#include "recording_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace player;
using namespace player_test;

// Answers the navigator in the engine's place and keeps each request as a tuple, in call order, so
// that a test can compare a whole call at once. The two flags choose the answers: a seek can be
// refused, and the second file can be given sound.
class RecordingEngine : public INavigatorEngine {
public:
    bool PostPlayFrom(double seconds, int stayPaused, bool firstSample) override {
        // The seek is noted before the answer is given, so a refused one is counted too.
        m_seeks.emplace_back(seconds, stayPaused, firstSample);
        return m_bAccept;
    }
    void AddEventSink(wxEvtHandler* window, int eventId, int key) override {
        m_sinks.emplace_back(window, eventId, key);
    }
    bool SecondaryHasAudio() override { return m_bSecondSound; }

    bool m_bAccept = true;
    bool m_bSecondSound = false;
    std::vector<std::tuple<double, int, bool>> m_seeks;
    std::vector<std::tuple<wxEvtHandler*, int, int>> m_sinks;
};

// Notes every event posted to it, in the order of posting, into one shared list.
class PostedTo : public wxEvtHandler {
public:
    struct Post {
        wxEvtHandler* pTarget;
        int nId;
        int nValue;
    };
    explicit PostedTo(std::vector<Post>& posts) : m_posts(posts) {}
    void QueueEvent(wxEvent* event) override {
        auto* command = static_cast<wxCommandEvent*>(event);
        m_posts.push_back({this, command->GetId(), command->GetInt()});
        // QueueEvent takes over ownership of the event. This override doesn't pass it on to the
        // real queue, so it has to free it here.
        delete event;
    }

private:
    std::vector<Post>& m_posts;
};

class Boxes : public IMessageBox {
public:
    // The registration lasts as long as the object. The destructor sets null and doesn't restore
    // an earlier receiver, so two of these must not overlap.
    Boxes() { SetMessageBox(this); }
    ~Boxes() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string&) override {
        m_texts.push_back(text);
    }
    std::vector<std::string> m_texts;
};

class NavigationTest : public ::testing::Test {
protected:
    // The order matters: the files have to be on disk before the profile loads them, and the
    // profile loaded before the navigator reads it. The result is chapters with ids 1 and 4 at
    // positions 0 and 1. In the first, a scene starts one millisecond after the previous one ends.
    void SetUp() override {
        ASSERT_TRUE(CreateNewWorkDir(m_folder));
        FixtureChapter first = SimpleChapter(1);
        first.scenes = {
            {0, 2998, "index/a.jpg"}, {2999, 5999, "index/b.jpg"}, {6000, 8999, "index/c.jpg"}};
        WriteRecordingFiles(std::string(m_folder.utf8_str()), {first, SimpleChapter(4)});
        ASSERT_TRUE(Info()->Load(m_folder + "/info.xml"));
        m_nav = ChapterNodeManager::GetInstance();
        m_nav->SetNavigationEngine(&m_engine);
        m_nav->Reload();
    }
    void TearDown() override {
        // The navigator is shared and outlives the fixture, while the engine is a member of it, so
        // the pointer is taken back before the engine goes.
        m_nav->SetNavigationEngine(nullptr);
        m_nav->Clear();
        Info()->Unload();
        RemoveFolderTree(m_folder);
    }
    static PL7InfoProfile* Info() { return PL7InfoProfile::GetInstance(); }

    wxString m_folder;
    RecordingEngine m_engine;
    ChapterNodeManager* m_nav = nullptr;
};

TEST_F(NavigationTest, GoToSceneSeeksToTheWholeSecondAtOrBeforeTheSceneStart) {
    EXPECT_EQ(ChapterNodeManager::GetInstance(), m_nav);
    ASSERT_TRUE(m_nav->GoToScene(0, 1));
    ASSERT_EQ(m_engine.m_seeks.size(), 1u);
    // The scene starts at 2999 ms, which is 2.999 s; the whole second before it is 2. The seek
    // therefore lands 999 ms early, inside scene 0, yet the current scene is 1 at once.
    EXPECT_EQ(m_engine.m_seeks[0], std::make_tuple(2.0, 0, false));
    EXPECT_EQ(m_nav->GetCurrentChapterIndex(), 0);
    EXPECT_EQ(m_nav->GetCurrentSceneIndex(), 1);

    m_engine.m_bAccept = false;
    EXPECT_FALSE(m_nav->GoToScene(0, 2));
    EXPECT_EQ(m_nav->GetCurrentSceneIndex(), 1);
    m_engine.m_bAccept = true;
    EXPECT_FALSE(m_nav->GoToScene(0, 3));  // past the last scene
    EXPECT_FALSE(m_nav->GoToScene(-1, 0));
    EXPECT_FALSE(m_nav->GoToScene(2, 0));  // past the last chapter
    m_nav->SetNavigationEngine(nullptr);
    EXPECT_FALSE(m_nav->GoToScene(0, 0));
    // The two are the accepted jump to scene 1 and the refused one to scene 2. The bad indexes
    // were turned down without asking the engine.
    EXPECT_EQ(m_engine.m_seeks.size(), 2u);
}

TEST_F(NavigationTest, TheCurrentSceneFollowsTheTimeAndTheNeighboursAreCopies) {
    ASSERT_TRUE(m_nav->GoToScene(0, 1));
    m_nav->UpdateCurrentScene(0, 4000);  // inside the current scene
    EXPECT_EQ(m_nav->GetCurrentSceneIndex(), 1);
    m_nav->UpdateCurrentScene(0, 99999);  // in no scene
    EXPECT_EQ(m_nav->GetCurrentSceneIndex(), 1);
    m_nav->UpdateCurrentScene(0, 2998);  // the end time belongs to the next scene
    EXPECT_EQ(m_nav->GetCurrentSceneIndex(), 1);
    // Scene 0 ends at 2998 with that time excluded: 2998 left the index at 1, and one millisecond
    // less moves it to 0.
    m_nav->UpdateCurrentScene(0, 2997);
    EXPECT_EQ(m_nav->GetCurrentSceneIndex(), 0);

    EXPECT_EQ(m_nav->GetPreviousScene(), nullptr);
    const SceneNode* next = m_nav->GetNextScene();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->nStartTime, 2999u);
    m_nav->UpdateCurrentScene(0, 7000);
    EXPECT_EQ(m_nav->GetNextScene(), nullptr);
    const SceneNode* previous = m_nav->GetPreviousScene();
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->strFile, "index/b.jpg");

    EXPECT_EQ(m_nav->GetCurrentChapter().GetId(), 1);
    EXPECT_EQ(m_nav->GetCurrentChapterNode()->GetId(), 1);
    EXPECT_EQ(m_nav->FindChapterIndexById(4), 1);
    EXPECT_EQ(m_nav->FindChapterIndexById(2), -1);
    // A position past the end shows in two ways: by value it gives a chapter with id -1, by
    // pointer it gives null.
    EXPECT_EQ(m_nav->GetChapter(5).GetId(), -1);
    EXPECT_EQ(m_nav->GetChapterSceneNode(5), nullptr);
    ASSERT_NE(m_nav->GetChapterScenes(1), nullptr);
    EXPECT_EQ(m_nav->GetChapterScenes(1)->size(), 2u);
}

TEST_F(NavigationTest, AReloadPostsToEveryListenerInMapOrderAndDropsTheSinkOfItsKey) {
    std::vector<PostedTo::Post> posts;
    PostedTo a(posts);
    PostedTo b(posts);
    m_nav->AddChapterListener(&b, 11000);
    m_nav->AddChapterListener(&a, 11000);
    m_nav->AddChapterListener(&a, 11777);  // a keeps its first id
    m_nav->AddVideoSink(&a, -1);
    m_nav->AddVideoSink(&b, 11500);

    // The value is both sent to the listeners and used as a sink id: the sink added under -1 is
    // dropped, so the reattaching below finds 11500 alone.
    m_nav->ReloadAndNotify(-1);
    EXPECT_TRUE(m_nav->IsLoaded());
    ASSERT_EQ(posts.size(), 2u);
    wxEvtHandler* lower = std::min<wxEvtHandler*>(&a, &b);
    EXPECT_EQ(posts[0].pTarget, lower);
    EXPECT_NE(posts[1].pTarget, lower);
    for (const PostedTo::Post& post : posts) {
        EXPECT_EQ(post.nId, 11000);
        EXPECT_EQ(post.nValue, -1);
    }
    m_engine.m_sinks.clear();
    m_nav->ReattachVideoSinks();
    ASSERT_EQ(m_engine.m_sinks.size(), 1u);
    EXPECT_EQ(std::get<1>(m_engine.m_sinks[0]), 11500);

    // Both handlers are locals, so they must leave the shared navigator before this scope ends.
    // The count staying at 2 after another reload proves that they did.
    m_nav->RemoveChapterListener(&a);
    m_nav->RemoveChapterListener(&b);
    m_nav->RemoveVideoSink(11500);
    m_nav->ReloadAndNotify(0);
    EXPECT_EQ(posts.size(), 2u);
    m_engine.m_sinks.clear();
    m_nav->ReattachVideoSinks();
    EXPECT_TRUE(m_engine.m_sinks.empty());
}

// The key is chosen when a sink is handed to the engine: 2 normally, 32 while the second file has
// sound. Reattaching asks again, so both sinks go back to 2, and 11501 comes before 11502 although
// it was added later.
TEST_F(NavigationTest, SinksTakeTheSecondaryKeyWhenTheSecondFileHasSoundAndReattachInIdOrder) {
    EventRecorder first;
    EventRecorder second;
    m_nav->AddVideoSink(&first, 11502);
    m_engine.m_bSecondSound = true;
    m_nav->AddVideoSink(&second, 11501);
    m_nav->AddVideoSink(&first, 11501);  // the id keeps its window
    ASSERT_EQ(m_engine.m_sinks.size(), 3u);
    EXPECT_EQ(m_engine.m_sinks[0], std::make_tuple(static_cast<wxEvtHandler*>(&first), 11502, 2));
    EXPECT_EQ(m_engine.m_sinks[1], std::make_tuple(static_cast<wxEvtHandler*>(&second), 11501, 32));
    EXPECT_EQ(m_engine.m_sinks[2], std::make_tuple(static_cast<wxEvtHandler*>(&second), 11501, 32));

    m_engine.m_sinks.clear();
    m_engine.m_bSecondSound = false;
    m_nav->ReattachVideoSinks();
    ASSERT_EQ(m_engine.m_sinks.size(), 2u);
    EXPECT_EQ(m_engine.m_sinks[0], std::make_tuple(static_cast<wxEvtHandler*>(&second), 11501, 2));
    EXPECT_EQ(m_engine.m_sinks[1], std::make_tuple(static_cast<wxEvtHandler*>(&first), 11502, 2));
    // A reload drops the sink of its key, which takes the two local recorders out of the navigator
    // before they are destroyed.
    m_nav->ReloadAndNotify(11501);
    m_nav->ReloadAndNotify(11502);
}

TEST_F(NavigationTest, TheFramesChapterListIteratesAndMissingDescriptionsAreReported) {
    ChapterManipulator chapters;
    chapters.Rewind();
    EXPECT_FALSE(chapters.HasNextChapter());
    ASSERT_TRUE(chapters.Load());
    std::vector<int> ids;
    for (chapters.Rewind(); chapters.HasNextChapter();)
        ids.push_back(chapters.NextChapter().GetId());
    EXPECT_EQ(ids, (std::vector<int>{1, 4}));
    chapters.Clear();
    EXPECT_FALSE(chapters.IsLoaded());
    chapters.Rewind();
    EXPECT_FALSE(chapters.HasNextChapter());

    Boxes boxes;
    CapturedLog quiet;
    WriteFile(fs::path(std::string(m_folder.utf8_str())) / "bare.xml",
              "<Info><Title>t</Title></Info>");
    ASSERT_TRUE(Info()->Load(m_folder + "/bare.xml"));
    EXPECT_FALSE(chapters.Load());
    const size_t before = m_nav->GetChapterList().GetCount();
    m_nav->Reload();  // no chapters: reported, and the list becomes what loaded
    EXPECT_EQ(m_nav->GetChapterList().GetCount(), 0u);
    EXPECT_EQ(before, 2u);
    Info()->Unload();
    EXPECT_FALSE(chapters.Load());
    m_nav->ReloadAndNotify(-1);
    // The texts come in the order of the failing steps: two while bare.xml is loaded, which has no
    // Recording element, and two after the profile is unloaded.
    EXPECT_EQ(boxes.m_texts,
              (std::vector<std::string>{"Error : Cannot find Info/Recording node in info.xml.",
                                        "Error : Can not load image list!",
                                        "Error : Cannot open info.xml!",
                                        "Error : Can not load image list!"}));
}

}  // namespace
