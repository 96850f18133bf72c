// The owner-drawn scene list and the scene, title and notes pages on a screen of their own:
// the feeder on an injected clock, the pool of row windows, selection and scrolling, the rows'
// labels, the pages filled from a recording's chapters, the events they queue to the main
// frame, the play-time sync, and pictures of the pages (build/test/artifacts/player_pages).
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "controls/owner_draw_list.h"
#include "document/chapter_navigation.h"
#include "document/main_frame_helper.h"
#include "document/pl7_info_profile.h"
#include "document/work_dir.h"
#include "pages/notes_panel.h"
#include "pages/page_events.h"
#include "pages/title_panel.h"
#include "pages/video_scenes_panel.h"
#include "test_paths.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

// Googletest owns both environments, sets them up in the order they are added and tears them down
// in reverse. The screen therefore has to be added first: the application opens its display on it,
// and it must outlast the application.
const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_scene_pages_tests", true}));

namespace fs = std::filesystem;
using namespace player;
using v7test::RunEvents;
using v7test::RunUntil;

// A feeder clock that lets a wait end only when the test says so (or the feeder is stopped),
// and notes every wait asked of it.
class SteppedClock : public IListFeederClock {
public:
    // Runs on the feeder's thread with the feeder's own lock held. It returns false when a ticket
    // ended the wait and true when the feeder was stopped. A stop is looked at before a ticket, so
    // a feeder that is stopped while a ticket lies ready reports the stop.
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                 std::chrono::milliseconds wait, const std::function<bool()>& stopped) override {
        {
            // The length and the waiting count change under one lock, so WaitForWaits never sees a
            // wait that is listed but not yet counted as under way.
            std::lock_guard<std::mutex> guard(m_mutex);
            m_waits.push_back(static_cast<long>(wait.count()));
            ++m_nWaiting;
        }
        m_changed.notify_all();
        bool wasStopped = false;
        for (;;) {
            if (stopped()) {
                wasStopped = true;
                break;
            }
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                // One ticket ends one wait. A ticket released before the feeder asks is kept and
                // ends its next wait at once.
                if (m_nTickets > 0) {
                    --m_nTickets;
                    break;
                }
            }
            // Release does not signal the feeder's condition variable, so tickets are polled about
            // every millisecond. The wait gives up the feeder's lock meanwhile, which lets another
            // thread take it to ask for a stop.
            wake.wait_for(lock, std::chrono::milliseconds(1), stopped);
        }
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            --m_nWaiting;
            if (wasStopped) ++m_nStopped;
        }
        m_changed.notify_all();
        return wasStopped;
    }

    // Ends the wait under way.
    void Release() {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_nTickets;
    }
    // Blocks (without running the event loop) until count waits were asked for.
    bool WaitForWaits(size_t count) {
        std::unique_lock<std::mutex> guard(m_mutex);
        // Both conditions are needed: the count tells which wait is meant, and m_nWaiting tells
        // that the feeder is sitting in one. As no events are handled here, a tick posted before
        // that wait is still in the queue on return, which the tests of stopped feeders build on.
        // False means 20 seconds passed.
        return m_changed.wait_for(guard, std::chrono::seconds(20),
                                  [&] { return m_waits.size() >= count && m_nWaiting > 0; });
    }
    std::vector<long> Waits() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_waits;
    }
    int Waiting() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_nWaiting;
    }
    int Stopped() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_nStopped;
    }

private:
    // Guards the members below. The feeder's thread takes it while holding its own lock, and the
    // test's side takes this one alone, so the two locks are never taken in opposite orders.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<long> m_waits;
    int m_nWaiting = 0;
    // Releases not yet used up by a wait.
    int m_nTickets = 0;
    // Waits ended by a stop rather than a ticket; the tests read it as the proof that a feeder was
    // told to end.
    int m_nStopped = 0;
};

// The main frame as the pages see it: notes every command queued to it.
class FrameRecorder : public wxEvtHandler {
public:
    struct Post {
        int nId;
        int nValue;
        bool operator==(const Post& other) const {
            return nId == other.nId && nValue == other.nValue;
        }
    };
    // Registered for exactly its own lifetime; the destructor takes the pointer back so that no
    // later post reaches a dead recorder.
    FrameRecorder() { SetMainFrameHandler(this); }
    ~FrameRecorder() override { SetMainFrameHandler(nullptr); }
    // Overrides the queueing itself, so a post is recorded the moment it is made and a test can
    // compare m_posts without running the event loop. Queueing hands over ownership, hence the
    // delete. The cast relies on every event queued here being a command event.
    void QueueEvent(wxEvent* event) override {
        auto* command = static_cast<wxCommandEvent*>(event);
        m_posts.push_back({command->GetId(), command->GetInt()});
        delete event;
    }
    std::vector<Post> m_posts;
};

// Lets googletest print id and value when two lists of posts differ, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const FrameRecorder::Post& post) {
    return out << "{" << post.nId << ", " << post.nValue << "}";
}

// A recording's chapters for the pages.
struct Scene {
    int nId;
    std::string strTitle;
    long nStart;
    long nEnd;
    std::string strFile;  // the picture; empty or missing on disk: none
    std::string strNotes;
};

// Unlike the chapter ids, which count from 1, the scene ids come from the test. That lets ids
// differ from positions, so a mix-up of the two shows. Apart from the chapter count the totals are
// fixed at 1, whatever the scenes add up to.
std::string Xml(const std::vector<std::vector<Scene>>& chapters) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info><Title>Pages</Title><Recording>"
        << "<TotalDuration>1</TotalDuration><TotalScene>1</TotalScene><TotalChapter>"
        << chapters.size() << "</TotalChapter><TotalSize>1</TotalSize>\n";
    int id = 1;
    for (const auto& scenes : chapters) {
        xml << "<Chapter><ID>" << id++ << "</ID><Duration>1000</Duration><SceneCount>"
            << scenes.size()
            << "</SceneCount><FileCount>1</FileCount><MP4Source>1</MP4Source><MP3Source>0</MP3Source>"
            << "<Media><MediaFile><ID>1</ID><HasVideo>1</HasVideo><HasAudio>1</HasAudio><VideoWidth>640</VideoWidth>"
            << "<VideoHeight>480</VideoHeight><AudioBitRate>64</AudioBitRate><VideoBitRate>512</VideoBitRate>"
            << "<FrameRate>25</FrameRate><KeyFrameRate>2</KeyFrameRate><File>media/a.mp4</File><Size>1</Size>"
            << "</MediaFile></Media><Scenes>\n";
        for (const Scene& scene : scenes) {
            xml << "<Scene><ID>" << scene.nId << "</ID><Title>" << scene.strTitle
                << "</Title><File>" << scene.strFile << "</File><Size>1</Size><StartTime>"
                << scene.nStart << "</StartTime><EndTime>" << scene.nEnd
                << "</EndTime><Keywords>k</Keywords><Notes>" << scene.strNotes
                << "</Notes></Scene>\n";
        }
        xml << "</Scenes></Chapter>\n";
    }
    xml << "</Recording></Info>\n";
    return xml.str();
}

// count scenes of 5 s each, all showing one picture.
std::vector<Scene> ManyScenes(int count) {
    std::vector<Scene> scenes;
    for (int i = 0; i < count; ++i) {
        // Scene i has id i + 1 and runs from i * 5000 to (i + 1) * 5000 ms: scene 2 has id 3,
        // lasts from 10000 to 15000 and carries "note 2".
        scenes.push_back({i + 1, "", i * 5000L, (i + 1) * 5000L, "index/shared.png",
                          "note " + std::to_string(i)});
    }
    return scenes;
}

// A picture of one colour.
void WritePicture(const fs::path& path, int width, int height, unsigned char r, unsigned char g,
                  unsigned char b) {
    fs::create_directories(path.parent_path());
    wxImage picture(width, height);
    picture.SetRGB(wxRect(0, 0, width, height), r, g, b);
    // A failed assertion leaves only this helper, not the calling test, and needs a function that
    // returns void.
    ASSERT_TRUE(picture.SaveFile(path.string(), wxBITMAP_TYPE_PNG));
}

// A list alone in a frame, with one shared thumbnail and the stepped clock in place of real waits,
// so each test decides when the feeder may go on.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame =
            new wxFrame(nullptr, wxID_ANY, "owner-drawn list", wxPoint(0, 0), wxSize(320, 700));
        m_list = new wxOwnerDrawListCtrl(m_frame);
        m_frame->Show();
        m_frame->SetClientSize(320, 700);
        // The window manager may resize the frame some time after Show. The pool is worked out
        // from the panel's height, so the size has to settle before a test adds its first record.
        ASSERT_TRUE(RunUntil([&] {
            return m_list->GetClientSize() == m_frame->GetClientSize() &&
                   m_list->GetClientSize().y > 500;
        })) << m_list->GetClientSize().x
            << " x " << m_list->GetClientSize().y;
        // The list gets a plain pointer and the fixture keeps ownership. The member lives until
        // after TearDown, when the list is gone.
        m_images = std::make_unique<wxImageList>(240, 180, true, 1);
        wxImage picture(240, 180);
        picture.SetRGB(wxRect(0, 0, 240, 180), 200, 40, 40);
        m_images->Add(wxBitmap(picture));
        m_list->SetImageList(m_images.get());
        // Set before any feeder starts, so that even the first wait is asked of this clock.
        Panel()->SetFeederClock(&m_clock);
    }
    void TearDown() override {
        // A frame is not deleted on the spot but when the event loop next gets to it. The events
        // run here so that the list and its feeder end while m_clock and m_images still exist.
        m_frame->Destroy();
        RunEvents(20);
    }
    wxOwnerDrawPanel* Panel() const { return m_list->GetPanel(); }

    // The texts are the right-hand time, the description and the title, in that order. Only record
    // 2 has a title; the others show the default made from their number.
    void AddRecords(int count) {
        for (int i = 0; i < count; ++i) {
            wxArrayString texts;
            texts.Add("00:00:00");
            texts.Add("Duration: 00:00:05 ");
            texts.Add(i == 2 ? "Intro" : "");
            m_list->AddScene(texts);
        }
    }
    // The pool for the panel's height and the first window's.
    int ExpectedPool() const {
        // Whole rows that fit, one more, and another if a part of a row is left over. With a
        // height of 700 and rows of 200 that is 3 + 1 + 1 = 5, with a height of 600 it is 3 + 1 =
        // 4. Row 0 must have a window, so records have to be added first.
        const int visible = Panel()->GetClientSize().y;
        const int row = m_list->GetItemWindow(0)->GetSize().y;
        return visible / row + 1 + (visible % row ? 1 : 0);
    }
    // Feeds every record through the stepped clock, one tick at a time; calls each(tick) after
    // every batch has arrived.
    void FeedAll(const std::function<void()>& each) {
        // Each round releases one wait, then blocks until the feeder asks for the next one, and
        // only then runs the event loop. The feeder thus chooses its next wait before the rows of
        // the tick it just posted are added, which makes the sequence of waits the same in every
        // run.
        const int records = Panel()->GetRecordCount();
        ASSERT_TRUE(m_clock.WaitForWaits(1));
        size_t waits = 1;
        while (Panel()->GetRowCount() < records) {
            const int before = Panel()->GetRowCount();
            m_clock.Release();
            ASSERT_TRUE(m_clock.WaitForWaits(++waits)) << "tick " << waits;
            // The last batch may be short: with 500 records and 485 rows, 500 are expected, not
            // 525.
            const int expected = std::min(records, before + kOwnerDrawBatch);
            ASSERT_TRUE(RunUntil([&] { return Panel()->GetRowCount() == expected; }, 20000))
                << Panel()->GetRowCount() << " rows, " << expected << " expected";
            each();
        }
        // Every record has a row: the next tick ends the feeder.
        m_clock.Release();
    }
    // Handled synchronously, so the offset can be checked on the next line. A negative rotation
    // moves down the list, and the tests expect one pixel for each unit of rotation.
    void Wheel(int rotation) {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = rotation;
        wheel.m_wheelDelta = 120;
        wheel.SetEventObject(Panel());
        Panel()->GetEventHandler()->ProcessEvent(wheel);
    }

    // Owns the list as its child window; destroying the frame ends the list too.
    wxFrame* m_frame = nullptr;
    wxOwnerDrawListCtrl* m_list = nullptr;
    std::unique_ptr<wxImageList> m_images;
    SteppedClock m_clock;
};

TEST_F(ListTest, TheFirstScreenfulComesAtOnceAndTheRestInBatchesOfFortyOnTheFeedersWaits) {
    AddRecords(500);
    const int pool = ExpectedPool();
    EXPECT_EQ(Panel()->GetPoolSize(), pool);
    EXPECT_EQ(Panel()->GetRowCount(), pool);
    EXPECT_EQ(Panel()->GetWindowCount(), pool);
    m_list->StartFeeder();
    FeedAll([&] { EXPECT_LE(Panel()->GetWindowCount(), pool); });
    EXPECT_EQ(Panel()->GetRowCount(), 500);

    // 1.5 s, then one wait per tick by the records still waiting when it was posted.
    std::vector<long> expected = {1500};
    // With a pool of 5, the counts 495 down to 215 give eight waits of 1000 ms, 175 and 135 give
    // 500, 95 and 55 give 200, and the last 15 give 20.
    for (int pending = 500 - pool; pending > 0; pending -= kOwnerDrawBatch) {
        expected.push_back(pending > 200 ? 1000 : pending > 100 ? 500 : pending > 50 ? 200 : 20);
    }
    EXPECT_EQ(m_clock.Waits(), expected);
    // 1 s while more than 200 wait, then 500, 200 and 20 ms, in that order.
    const std::vector<long> waits = m_clock.Waits();
    // Starts behind the opening 1500 ms. Each search goes on from where the last one ended, and
    // all_of checks that no shorter wait came before the first one of this length.
    auto at = waits.begin() + 1;
    for (long step : {1000L, 500L, 200L, 20L}) {
        at = std::find(at, waits.end(), step);
        ASSERT_NE(at, waits.end()) << step;
        EXPECT_TRUE(std::all_of(waits.begin() + 1, at, [step](long w) { return w >= step; }));
    }
    // The feeder ends by itself once every record has a row, so the count of waits falls to zero
    // while no wait was ended by a stop.
    EXPECT_TRUE(RunUntil([&] { return m_clock.Waiting() == 0; }));
    EXPECT_EQ(m_clock.Stopped(), 0);
}

TEST_F(ListTest, FiveThousandRecordsNeverMakeMoreRowWindowsThanThePool) {
    AddRecords(5000);
    const int pool = Panel()->GetPoolSize();
    ASSERT_GT(pool, 1);
    m_list->StartFeeder();
    // Highest number of windows seen, sampled after every batch and again after the jump to the
    // last row and the scrolling both ways, where windows are bound to other rows. Equality at the
    // end also shows that the whole pool was in use.
    int most = 0;
    FeedAll([&] { most = std::max(most, Panel()->GetWindowCount()); });
    EXPECT_EQ(Panel()->GetRowCount(), 5000);
    m_list->SelectItem(4999);
    Wheel(-120);
    Wheel(240);
    most = std::max(most, Panel()->GetWindowCount());
    EXPECT_EQ(most, pool);
}

TEST_F(ListTest, SelectingARowNotYetMadeMakesItAndScrollsItTwentyPixelsBelowTheTop) {
    AddRecords(500);
    // The number is the row count to reach, with the first screenful included, not a number of
    // rows to add.
    m_list->AddPendingRows(120);
    ASSERT_EQ(Panel()->GetRowCount(), 120);
    m_list->SelectItem(300);
    EXPECT_EQ(Panel()->GetRowCount(), 301);
    EXPECT_EQ(m_list->GetSelection(), 300);
    const wxRect row = Panel()->GetItem(300)->GetRect();
    // Offsets are zero or negative: the distance the content has moved up. A row at 1000 in the
    // content needs an offset of -980 to stand 20 pixels below the top.
    EXPECT_EQ(Panel()->GetOffset(), -(row.y - 20));
    wxOwnerDrawPanelItem* window = m_list->GetItemWindow(300);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetPosition().y, 20);
    EXPECT_TRUE(window->IsSelected());
    EXPECT_EQ(window->GetRowIndex(), 300);
    EXPECT_TRUE(m_list->GetScrollBar()->IsShown());
    // Row 300 is now the last one made, so the thumb stands at the end of its range of 100 even
    // though 199 records still wait.
    EXPECT_EQ(m_list->GetScrollBar()->GetThumbPosition() + m_list->GetScrollBar()->GetThumbSize(),
              100);
    // Selecting it again changes nothing; a row beyond every record is ignored.
    m_list->SelectItem(300);
    m_list->SelectItem(500);
    EXPECT_EQ(m_list->GetSelection(), 300);
    EXPECT_EQ(Panel()->GetRowCount(), 301);
}

TEST_F(ListTest, ScrollingByOneRowRebindsTheWindowsAndTheSelectionComesBack) {
    AddRecords(10);
    m_list->AddPendingRows(10);
    m_list->SelectItem(0);
    ASSERT_TRUE(m_list->GetItemWindow(0)->IsSelected());
    // The distance from one row's top to the next, gap included. Scrolling by it puts row 1
    // exactly where row 0 was.
    const int pitch = Panel()->GetItem(1)->GetRect().y - Panel()->GetItem(0)->GetRect().y;
    wxOwnerDrawPanelItem* first = m_list->GetItemWindow(0);

    Wheel(-pitch);
    EXPECT_EQ(Panel()->GetFirstShownRow(), 1);
    EXPECT_EQ(m_list->GetItemWindow(0), nullptr);
    EXPECT_EQ(m_list->GetItemWindow(1), first) << "the same window now shows the next row";
    EXPECT_EQ(first->GetRowIndex(), 1);
    // Selection belongs to the row, not to the window. The window that showed selected row 0 has
    // to drop the mark when it takes row 1 and get it back when row 0 returns.
    EXPECT_FALSE(first->IsSelected());
    EXPECT_EQ(first->GetPosition().y, Panel()->GetItem(1)->GetRect().y - pitch);

    Wheel(pitch);
    EXPECT_EQ(Panel()->GetFirstShownRow(), 0);
    EXPECT_EQ(m_list->GetItemWindow(0), first);
    EXPECT_TRUE(first->IsSelected());
    EXPECT_EQ(first->GetPosition().y, 20);
}

TEST_F(ListTest, TheWheelStopsWithTheLastRowAtTheBottomAndAtTheFirstRow) {
    AddRecords(10);
    m_list->AddPendingRows(10);
    const int height = Panel()->GetClientSize().y;
    // The part of the content that does not fit, and so the furthest the rows may move up.
    const int extra = Panel()->GetContentHeight() - height;
    ASSERT_GT(extra, 0);
    // A hundred turns ask for 12000 pixels, far more than ten rows need, so the offset has to be
    // held at its limit. The same goes for the way back up.
    for (int turn = 0; turn < 100; ++turn) Wheel(-120);
    EXPECT_EQ(Panel()->GetOffset(), -extra);
    wxOwnerDrawPanelItem* last = m_list->GetItemWindow(9);
    ASSERT_NE(last, nullptr);
    // GetBottom is the last pixel inside the rectangle, so one is added to get the edge, which
    // leaves the margin of 20 below it.
    EXPECT_EQ(last->GetRect().GetBottom() + 1, height - 20)
        << "the last row above the bottom margin";
    EXPECT_EQ(m_list->GetScrollBar()->GetThumbPosition() + m_list->GetScrollBar()->GetThumbSize(),
              100);
    for (int turn = 0; turn < 100; ++turn) Wheel(120);
    EXPECT_EQ(Panel()->GetOffset(), 0);
    EXPECT_EQ(m_list->GetItemWindow(0)->GetPosition().y, 20);
    EXPECT_EQ(m_list->GetScrollBar()->GetThumbPosition(), 0);
}

TEST_F(ListTest, TheScrollBarMovesTheRowsAndItsFirstStepBackFromTheBottomOnlyLeavesIt) {
    AddRecords(10);
    m_list->AddPendingRows(10);
    wxScrollBar* bar = m_list->GetScrollBar();
    ASSERT_TRUE(bar->IsShown());
    const int extra = Panel()->GetContentHeight() - Panel()->GetClientSize().y;
    // Hands the list the event a dragged thumb would cause, without moving the thumb. The list
    // acts on the position in the event.
    const auto thumbTo = [&](int position) {
        wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), position, wxVERTICAL);
        scroll.SetEventObject(bar);
        m_list->GetEventHandler()->ProcessEvent(scroll);
    };
    thumbTo(40);
    // The position is a percentage of the extra height in whole numbers: with 905 pixels extra,
    // position 40 gives 36200 / 100 = 362.
    EXPECT_EQ(Panel()->GetOffset(), -(extra * 40 / 100));
    // The furthest a thumb can go is 100 less its own size. That position must give the full extra
    // height, not the smaller share its percentage would give.
    thumbTo(100 - bar->GetThumbSize());
    EXPECT_EQ(Panel()->GetOffset(), -extra);
    // Reached through the class rather than this list, so the state is not tied to one list
    // object.
    EXPECT_TRUE(wxOwnerDrawListCtrl::BottomState().IsSet());
    thumbTo(50);
    EXPECT_EQ(Panel()->GetOffset(), -extra) << "the first step from the bottom does not scroll";
    thumbTo(50);
    EXPECT_EQ(Panel()->GetOffset(), -(extra * 50 / 100));
}

TEST_F(ListTest, RowsShowTheirNumberAndTitleAndALongTitleEndsInDotsClearOfTheRightText) {
    AddRecords(4);
    // Far too wide for the row, so the shown text has to be cut. The title kept in the row stays
    // whole, as the last check shows.
    m_list->SetSceneTitle(3, wxString('W', 200));
    EXPECT_EQ(m_list->GetItemWindow(0)->GetShownTitle(), "1. Scene 1");
    EXPECT_EQ(m_list->GetItemWindow(2)->GetShownTitle(), "3. Intro");
    wxOwnerDrawPanelItem* window = m_list->GetItemWindow(3);
    const wxString shown = window->GetShownTitle();
    EXPECT_TRUE(shown.StartsWith("4. W")) << shown;
    EXPECT_TRUE(shown.EndsWith("...")) << shown;
    int width = 0;
    int height = 0;
    int descent = 0;
    Panel()->Measure(shown, width, height, descent);
    // The shown text starts 10 pixels in and must end at least 30 pixels before the right-hand
    // text.
    EXPECT_LE(10 + width, window->GetRightTextX() - 30);
    EXPECT_EQ(Panel()->GetItem(3)->GetTitle(), wxString('W', 200));
}

TEST_F(ListTest, AClickSelectsItsRowAndTellsTheOwnerEveryTimeAndThePointerHighlights) {
    AddRecords(3);
    std::vector<int> clicked;
    // The list reports a click as a menu command with the id given to SetOwnerAndId and the row as
    // its integer.
    m_frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent& event) { clicked.push_back(event.GetInt()); }, 4321);
    m_list->SetOwnerAndId(m_frame, 4321);
    wxOwnerDrawPanelItem* window = m_list->GetItemWindow(1);
    const auto send = [&](wxEventType type) {
        wxMouseEvent mouse(type);
        mouse.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(mouse);
    };
    // The second click lands on a row already selected. The list still reports it, and it is left
    // to the owner to ignore a repeat, as the scene page does.
    send(wxEVT_LEFT_DOWN);
    send(wxEVT_LEFT_DOWN);
    RunEvents(30);
    EXPECT_EQ(clicked, (std::vector<int>{1, 1}));
    EXPECT_EQ(m_list->GetSelection(), 1);
    EXPECT_TRUE(window->IsSelected());
    send(wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(window->IsHover());
    send(wxEVT_LEAVE_WINDOW);
    EXPECT_FALSE(window->IsHover());
}

TEST_F(ListTest, RemovingARowRestacksTheRestAndKeepsTheSelectionOnItsRow) {
    AddRecords(5);
    m_list->AddPendingRows(5);
    m_list->SelectItem(3);
    const int secondTop = Panel()->GetItem(1)->GetRect().y;
    // The rows behind the removed one move up and are numbered anew: old row 2 takes the top and
    // index of row 1, and the selection goes from 3 to 2 because its row did. Removing that row
    // then leaves no selection.
    m_list->RemoveItem(1);
    m_list->RemoveItem(7);  // ignored
    EXPECT_EQ(Panel()->GetRowCount(), 4);
    EXPECT_EQ(Panel()->GetItem(1)->GetRect().y, secondTop);
    EXPECT_EQ(Panel()->GetItem(1)->GetIndex(), 1);
    EXPECT_EQ(m_list->GetSelection(), 2);
    m_list->RemoveItem(2);
    EXPECT_EQ(m_list->GetSelection(), -1);
}

TEST_F(ListTest, ClearDropsTheWaitingRecordsAndStopsTheFeeder) {
    AddRecords(500);
    m_list->StartFeeder();
    ASSERT_TRUE(m_clock.WaitForWaits(1));
    m_clock.Release();  // a tick is posted ...
    ASSERT_TRUE(m_clock.WaitForWaits(2));
    m_list->Clear();  // ... and left in the queue when the feeder stops
    EXPECT_FALSE(Panel()->IsFeeding());
    // Checked without waiting: by the time Clear returns, the feeder has left its wait.
    EXPECT_EQ(m_clock.Stopped(), 1);
    EXPECT_EQ(m_clock.Waiting(), 0);
    EXPECT_EQ(Panel()->GetRecordCount(), 0);
    EXPECT_EQ(Panel()->GetPendingCount(), 0);
    // New records after the clear are what the old tick could wrongly act on. Three fit in the
    // first screenful and get their rows at once, so the counts must still be three after the
    // queue has run.
    AddRecords(3);
    RunEvents(100);
    EXPECT_EQ(Panel()->GetRowCount(), 3);
    EXPECT_EQ(Panel()->GetRecordCount(), 3);
}

TEST_F(ListTest, ANewFeederStopsAndJoinsTheRunningOneAndOnlyItsTicksAddRows) {
    AddRecords(500);
    const int pool = Panel()->GetRowCount();
    m_list->StartFeeder();
    ASSERT_TRUE(m_clock.WaitForWaits(1));
    m_clock.Release();  // the first feeder's tick is queued
    ASSERT_TRUE(m_clock.WaitForWaits(2));
    m_list->StartFeeder();
    EXPECT_EQ(m_clock.Stopped(), 1);
    ASSERT_TRUE(m_clock.WaitForWaits(3));
    // The first feeder asked for 1500 and, with more than 200 records pending, for 1000. The
    // second begins again with its own 1500.
    EXPECT_EQ(m_clock.Waits(), (std::vector<long>{1500, 1000, 1500}));
    RunEvents(100);
    EXPECT_EQ(Panel()->GetRowCount(), pool) << "the stopped feeder's tick adds nothing";
    m_clock.Release();
    ASSERT_TRUE(m_clock.WaitForWaits(4));
    // One released wait of the new feeder brings exactly one batch on top of the pool.
    EXPECT_TRUE(RunUntil([&] { return Panel()->GetRowCount() == pool + kOwnerDrawBatch; }));
}

TEST_F(ListTest, DestroyingTheListMidFeedStopsAndJoinsItsFeeder) {
    AddRecords(500);
    m_list->StartFeeder();
    ASSERT_TRUE(m_clock.WaitForWaits(1));
    // A child window is deleted at once, unlike a frame, so the counts can be checked right away.
    // m_list dangles from here on; TearDown uses only the frame.
    m_list->Destroy();  // the clock never lets the wait end: only the stop does
    EXPECT_EQ(m_clock.Stopped(), 1);
    EXPECT_EQ(m_clock.Waiting(), 0);
}

// The pages over a recording of the test's own.
class PagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateNewWorkDir(m_folder));
        m_frame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(0, 0), wxSize(330, 760));
        // Mapped, and so placed by the window manager, before a test clicks at a page's place.
        ASSERT_TRUE(v7test::ShowUntilMapped(*m_frame));
        m_frame->SetClientSize(330, 760);
    }
    void TearDown() override {
        // The pages go first, since they read the profile and the navigator. Those two are single
        // instances that outlive the test and have to be emptied for the next one. The folder goes
        // last, and the error code keeps a failed removal from throwing.
        m_frame->Destroy();
        RunEvents(20);
        Navigator()->Clear();
        Info()->Unload();
        std::error_code ignored;
        fs::remove_all(std::string(m_folder.utf8_str()), ignored);
    }
    static PL7InfoProfile* Info() { return PL7InfoProfile::GetInstance(); }
    static ChapterNodeManager* Navigator() { return ChapterNodeManager::GetInstance(); }
    fs::path Folder() const { return fs::path(std::string(m_folder.utf8_str())); }

    // The order matters: the stream is a temporary and closes the file at the end of its
    // statement, before the profile reads it, and the navigator is reloaded from a profile that
    // already holds the new recording. Calling it again within a test replaces the recording.
    void Load(const std::vector<std::vector<Scene>>& chapters) {
        std::ofstream(Folder() / "info.xml") << Xml(chapters);
        ASSERT_TRUE(Info()->Load(m_folder + "/info.xml"));
        Info()->SetWorkDir(m_folder);
        Navigator()->Reload();
        Navigator()->SetCurrentChapterIndex(0);
    }
    // A page that fills the frame.
    template <typename Page>
    Page* Show(Page* page) {
        // Sized by hand, because a frame stretches a child over itself only while it has a single
        // one, and some tests show two pages.
        page->SetSize(m_frame->GetClientSize());
        RunEvents(50);
        return page;
    }
    void Click(VideoScenesPanel* page, int row) {
        wxOwnerDrawPanelItem* window = page->GetList()->GetItemWindow(row);
        ASSERT_NE(window, nullptr) << row;
        // Goes straight to the row's window, so neither the real pointer nor the window's place on
        // the screen matters.
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(down);
        RunEvents(30);  // the list's event reaches the page
    }

    wxString m_folder;
    wxFrame* m_frame = nullptr;
    // Built with the fixture and destroyed after TearDown, so the pages have a main frame to post
    // to throughout their life.
    FrameRecorder m_main;
};

// Two chapters: the first with a picture missing, titles and times to show.
std::vector<std::vector<Scene>> TwoChapters() {
    // The second scene ends before it starts, 77000 to 70000, to test a duration that would be
    // negative. The third names a picture that is never written, so on the scene page rows and
    // scene indexes part ways after it. The ids match neither.
    return {{{7, "Intro", 65000, 77000, "index/a.png", "first line\nsecond line"},
             {9, "", 77000, 70000, "index/b.png", "two"},
             {11, "Gone", 80000, 85000, "index/missing.png", "three"},
             {12, "Last", 85000, 90000, "index/d.png", "four"}},
            {{21, "", 0, 5000, "index/a.png", "x"},
             {22, "B", 5000, 9000, "index/b.png", "y"},
             {23, "C", 9000, 12000, "index/d.png", "z"}}};
}

class ScenePagesTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // Three sizes of the same 4:3 shape and three colours: the page has to scale each one to
        // its thumbnail, and a colour tells which picture a row got.
        WritePicture(Folder() / "index/a.png", 64, 48, 200, 30, 30);
        WritePicture(Folder() / "index/b.png", 320, 240, 30, 200, 30);
        WritePicture(Folder() / "index/d.png", 24, 18, 30, 30, 200);
        Load(TwoChapters());
    }
};

TEST_F(ScenePagesTest, TheScenePageShowsEachSceneWithAPictureWithItsTimesAndTitle) {
    auto* page = Show(new VideoScenesPanel(m_frame, 0));
    page->Reload();
    wxOwnerDrawPanel* rows = page->GetList()->GetPanel();
    ASSERT_EQ(rows->GetRowCount(), 3) << "the scene without a picture is left out";
    struct Row {
        const char* right;
        const char* description;
        const char* title;
    };
    // 65000 ms is 1:05 and 77000 - 65000 is 12 s. The scene that ends before it starts shows a
    // duration of zero. 80000 is absent because that scene has no picture.
    const Row expected[] = {{"00:01:05", "Duration: 00:00:12 ", "Intro"},
                            {"00:01:17", "Duration: 00:00:00 ", ""},
                            {"00:01:25", "Duration: 00:00:05 ", "Last"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows->GetItem(i)->GetRightText(), expected[i].right) << i;
        EXPECT_EQ(rows->GetItem(i)->GetDescription(), expected[i].description) << i;
        EXPECT_EQ(rows->GetItem(i)->GetTitle(), expected[i].title) << i;
    }
    // Maps each row to its scene: row 2 is scene 3, as scene 2 got no row.
    EXPECT_EQ(page->GetRowScenes(), (std::vector<int>{0, 1, 3}));
    wxImageList* images = page->GetImageList();
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->GetImageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        int width = 0;
        int height = 0;
        ASSERT_TRUE(images->GetSize(i, width, height));
        EXPECT_EQ(wxSize(width, height), wxSize(240, 180));
    }
    // Each thumbnail is its scene's picture: the blue one of the last row.
    const wxImage last = images->GetBitmap(2).ConvertToImage();
    // The middle of the 240 by 180 thumbnail, where scaling a picture of one colour leaves the
    // colour unchanged.
    EXPECT_EQ(last.GetBlue(120, 90), 200);
    EXPECT_EQ(last.GetRed(120, 90), 30);
    EXPECT_EQ(page->GetList()->GetItemWindow(1)->GetShownTitle(), "2. Scene 2");

    // A reload replaces the rows and reuses the image list.
    page->Reload();
    EXPECT_EQ(rows->GetRowCount(), 3);
    // The same object as before with three pictures, not six: the reload empties the list before
    // it fills it again.
    EXPECT_EQ(page->GetImageList(), images);
    EXPECT_EQ(images->GetImageCount(), 3);
}

TEST_F(ScenePagesTest, APictureNamedOutsideTheWorkFolderOrUnreadableCountsAsMissing) {
    // The file does exist and is a valid picture, so only its name, which leads out of the work
    // folder, can be the reason it gets no row.
    fs::path outside = Folder().parent_path() / "outside-picture.png";
    WritePicture(outside, 10, 10, 1, 2, 3);
    std::ofstream(Folder() / "index/bad.png") << "not a picture";
    Load({{{1, "", 0, 1000, "../outside-picture.png", ""},
           {2, "", 1000, 2000, "index/a.png", ""},
           {3, "", 2000, 3000, "index/bad.png", ""}}});
    auto* page = Show(new VideoScenesPanel(m_frame, 0));
    page->Reload();
    EXPECT_EQ(page->GetList()->GetPanel()->GetRowCount(), 1) << "nor does an unreadable one count";
    EXPECT_EQ(page->GetRowScenes(), (std::vector<int>{1}));
    // Lies beside the work folder, where the clean-up in TearDown does not reach.
    fs::remove(outside);
}

TEST_F(ScenePagesTest, TheTitlePageNumbersTitlesWithDurationsAndEditsByTheScenesId) {
    auto* page = Show(new TitlePanel(m_frame, 0));
    page->Reload();
    wxListBox* titles = page->GetListBox();
    ASSERT_EQ(titles->GetCount(), 4u) << "every scene, with a picture or not";
    EXPECT_EQ(titles->GetString(0), "1 Intro (Duration: 00:00:12)");
    // An untitled scene is listed as plain "Scene", since the number already stands in front; the
    // scene page shows "Scene 2" instead.
    EXPECT_EQ(titles->GetString(1), "2 Scene (Duration: 00:00:00)");
    EXPECT_EQ(titles->GetString(2), "3 Gone (Duration: 00:00:05)");
    page->SetTitleText(0, "Start");
    EXPECT_EQ(titles->GetString(0), "1 Start (Duration: 00:00:12)");
    page->SetTitleText(9, "ignored");

    wxCommandEvent doubleClick(wxEVT_LISTBOX_DCLICK, TitlePanel::kListBoxId);
    // Item 2 is the scene with id 11. The command carries that id, not the position.
    doubleClick.SetInt(2);
    doubleClick.SetEventObject(titles);
    titles->GetEventHandler()->ProcessEvent(doubleClick);
    EXPECT_EQ(m_main.m_posts, (std::vector<FrameRecorder::Post>{{10038, 11}}));
}

TEST_F(ScenePagesTest, AnUntitledSceneOfFiveSecondsIsListedAsScene) {
    Load({{{1, "Intro", 0, 12000, "", ""}, {2, "", 12000, 17000, "", ""}}});
    auto* page = Show(new TitlePanel(m_frame, 0));
    page->Reload();
    ASSERT_EQ(page->GetListBox()->GetCount(), 2u);
    EXPECT_EQ(page->GetListBox()->GetString(0), "1 Intro (Duration: 00:00:12)");
    EXPECT_EQ(page->GetListBox()->GetString(1), "2 Scene (Duration: 00:00:05)");
}

TEST_F(ScenePagesTest, ClicksAndSelectionsAskTheFrameToPlayTheirScene) {
    using Post = FrameRecorder::Post;
    struct Case {
        const char* what;
        int chapter;  // the page's
        int row;      // clicked, or for the title list the item selected
        bool title;
        std::vector<Post> posts;
    };
    // For the current chapter the command id is 11111 plus the scene index and the value is 0. For
    // another chapter it is 11100 plus the chapter, with the scene as the value. Row 2 of chapter
    // 0 stands for scene 3 and so gives 11114.
    const Case cases[] = {
        {"a row of the current chapter", 1, 1, false, {{11112, 0}}},
        {"a row of another chapter", 1, 2, false, {{11101, 2}}},
        {"a row after a scene without a picture", 0, 2, false, {{11114, 0}}},
        {"a title of the current chapter", 1, 1, true, {{11112, 0}}},
        {"a title of another chapter", 1, 2, true, {{11101, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wording of the case decides: with "another" in it, chapter 0 is made current while
        // the page shows chapter 1.
        const bool current = std::string(c.what).find("another") == std::string::npos;
        Navigator()->SetCurrentChapterIndex(current ? c.chapter : 0);
        m_main.m_posts.clear();
        if (c.title) {
            auto* page = Show(new TitlePanel(m_frame, c.chapter));
            page->Reload();
            // Setting the selection from code raises no event, so the one a user's choice would
            // cause is sent by hand.
            page->GetListBox()->SetSelection(c.row);
            wxCommandEvent selected(wxEVT_LISTBOX, TitlePanel::kListBoxId);
            selected.SetInt(c.row);
            selected.SetEventObject(page->GetListBox());
            page->GetListBox()->GetEventHandler()->ProcessEvent(selected);
            page->GetListBox()->GetEventHandler()->ProcessEvent(
                selected);  // the same again: nothing
            EXPECT_EQ(m_main.m_posts, c.posts);
            page->Destroy();
        } else {
            auto* page = Show(new VideoScenesPanel(m_frame, c.chapter));
            page->Reload();
            Click(page, c.row);
            EXPECT_EQ(page->GetList()->GetSelection(), c.row);
            Click(page, c.row);  // the row already selected: nothing more
            EXPECT_EQ(m_main.m_posts, c.posts);
            page->Destroy();
        }
        RunEvents(10);
    }
}

TEST_F(PagesTest, PlayRequestsStayClearOfTheIdsOfOtherCommands) {
    using Post = FrameRecorder::Post;
    Navigator()->SetCurrentChapterIndex(0);
    // 11111 + 388 = 11499 is the last id free for scenes; 389 would give 11500 and is dropped.
    PostPlayScene(0, 388);
    PostPlayScene(0, 389);  // 11500 and on are the chapters' play-time events
    // Chapter 10 gives 11110, the last id below the scenes' own range. Chapter 11 is moved to
    // 11700, with the scene still in the value. With the negative scene dropped too, five calls
    // leave three posts.
    PostPlayScene(10, 4);
    PostPlayScene(11, 4);  // 11111 would be the first scene's item
    PostPlayScene(0, -1);
    EXPECT_EQ(m_main.m_posts, (std::vector<Post>{{11499, 0}, {11110, 4}, {11700, 4}}));
}

TEST_F(ScenePagesTest, SyncToTimeSelectsTheSceneOnBothPagesAndAlwaysTellsTheNavigator) {
    auto* scenes = Show(new VideoScenesPanel(m_frame, 0));
    scenes->Reload();
    auto* titles = Show(new TitlePanel(m_frame, 0));
    titles->Reload();
    // Moved off the pages' chapter on purpose: the sync has to bring the navigator back to chapter
    // 0 as well as to the scene.
    Navigator()->SetCurrentChapterIndex(1);

    // 86000 falls in the scene from 85000 to 90000, index 3. The scene page has it at row 2, while
    // the title page lists every scene and has it at item 3.
    scenes->SyncToTime(86000);  // the last scene, row 2
    titles->SyncToTime(86000);
    EXPECT_EQ(scenes->GetList()->GetSelection(), 2);
    EXPECT_EQ(titles->GetListBox()->GetSelection(), 3);
    EXPECT_EQ(Navigator()->GetCurrentChapterIndex(), 0);
    EXPECT_EQ(Navigator()->GetCurrentSceneIndex(), 3);

    scenes->SyncToTime(66000);
    titles->SyncToTime(66000);
    EXPECT_EQ(scenes->GetList()->GetSelection(), 0);
    EXPECT_EQ(titles->GetListBox()->GetSelection(), 0);
    EXPECT_EQ(Navigator()->GetCurrentSceneIndex(), 0);

    // The navigator moved elsewhere: the page, already on its scene, still tells it.
    Navigator()->UpdateCurrentScene(0, 86000);
    ASSERT_EQ(Navigator()->GetCurrentSceneIndex(), 3);
    scenes->SyncToTime(66000);
    EXPECT_EQ(scenes->GetList()->GetSelection(), 0);
    EXPECT_EQ(Navigator()->GetCurrentSceneIndex(), 0);
    EXPECT_TRUE(m_main.m_posts.empty()) << "following the time plays nothing";
}

TEST_F(PagesTest, AReloadWhileAnotherChapterIsStillFedShowsOnlyTheNewScenes) {
    WritePicture(Folder() / "index/shared.png", 24, 18, 90, 90, 90);
    Load({ManyScenes(500)});
    SteppedClock clock;
    auto* page = Show(new VideoScenesPanel(m_frame, 0));
    // Has to come before Reload, which starts the feeder. The clock is a local that ends before
    // the page does, so no feeder may still be waiting on it when the test returns.
    page->GetList()->GetPanel()->SetFeederClock(&clock);
    page->Reload();
    wxOwnerDrawPanel* rows = page->GetList()->GetPanel();
    ASSERT_TRUE(rows->IsFeeding());
    ASSERT_TRUE(clock.WaitForWaits(1));
    clock.Release();  // a tick of chapter A's feeder waits in the queue
    ASSERT_TRUE(clock.WaitForWaits(2));

    Load({ManyScenes(3)});
    page->Reload();
    EXPECT_EQ(clock.Stopped(), 1);
    // Delivers the old feeder's tick, which must neither add rows nor bring back old records.
    RunEvents(200);
    EXPECT_EQ(rows->GetRowCount(), 3);
    EXPECT_EQ(rows->GetRecordCount(), 3);
    EXPECT_FALSE(rows->IsFeeding());
    int shown = 0;
    for (int i = 0; i < 3; ++i)
        shown += page->GetList()->GetItemWindow(i) && page->GetList()->GetItemWindow(i)->IsShown();
    EXPECT_EQ(shown, 3);
    // A window for row 3 would be left over from the longer chapter.
    EXPECT_EQ(page->GetList()->GetItemWindow(3), nullptr);
}

TEST_F(PagesTest, DestroyingThePageMidFeedReturnsAndJoinsItsFeeder) {
    WritePicture(Folder() / "index/shared.png", 24, 18, 90, 90, 90);
    Load({ManyScenes(500)});
    SteppedClock clock;
    auto* page = Show(new VideoScenesPanel(m_frame, 0));
    page->GetList()->GetPanel()->SetFeederClock(&clock);
    page->Reload();
    ASSERT_TRUE(clock.WaitForWaits(1));
    clock.Release();
    ASSERT_TRUE(clock.WaitForWaits(2));  // mid-feed, between two ticks
    // Deleted directly, so the destructor has run, and the feeder has been joined, before the next
    // line.
    delete page;
    EXPECT_EQ(clock.Stopped(), 1);
    EXPECT_EQ(clock.Waiting(), 0);
    RunEvents(50);  // the tick still queued went with the page
}

TEST_F(PagesTest, TheNotesPageFollowsThePlayingTimeAndEditsTheNotesOfThePlayedScene) {
    Load({{{7, "", 0, 5000, "", "first line\nsecond line"},
           {8, "", 5000, 9000, "", "two"},
           {9, "", 9000, 12000, "", "three"}}});
    auto* page = Show(new NotesPanel(m_frame, 0));
    page->Reload();
    EXPECT_EQ(page->GetText()->GetLabelText(), "first line\nsecond line");
    // The first scene's text is shown before anything has played, but it does not count as the
    // played scene yet.
    EXPECT_EQ(page->GetShownIndex(), -1);

    // A real double click on the text, before anything played: scene 0.
    m_frame->Raise();
    RunEvents(100);
    wxUIActionSimulator mouse;
    // Whether the page posted a command. On a busy machine the two clicks may reach the
    // toolkit further apart than its double-click time, as two single clicks, or the
    // window manager may still move the frame after the first look at the text's place:
    // the user then double-clicks again where the text is now.
    const auto doubleClick = [&] {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const wxPoint centre = page->GetText()->GetScreenRect().GetPosition() + wxPoint(10, 6);
            const wxPoint away = page->GetScreenRect().GetPosition() + wxPoint(200, 400);
            // A click far from the text first, so that the toolkit counts the next two anew.
            mouse.MouseMove(away);
            // The pointer moves on the display server and not at once. Clicking before it arrives
            // would hit the old place.
            RunUntil([&] { return wxGetMousePosition() == away; }, 5000);
            mouse.MouseClick();
            RunEvents(20);
            mouse.MouseMove(centre);
            RunUntil([&] { return wxGetMousePosition() == centre; }, 5000);
            mouse.MouseDblClick();
            if (RunUntil([&] { return !m_main.m_posts.empty(); }, 5000)) return true;
        }
        return false;
    };
    ASSERT_TRUE(doubleClick());
    // The value is the id of the played scene. Nothing has played, so it is 0 and not 7, the id of
    // the scene whose text is shown; after OnPlayTime(100) the same double click gives 7.
    EXPECT_EQ(m_main.m_posts, (std::vector<FrameRecorder::Post>{{10015, 0}}));

    page->OnPlayTime(6000);
    EXPECT_EQ(page->GetText()->GetLabelText(), "two");
    page->OnPlayTime(100);
    EXPECT_EQ(page->GetText()->GetLabelText(), "first line\nsecond line");
    EXPECT_EQ(page->GetCurrentSceneId(), 7);
    m_main.m_posts.clear();
    ASSERT_TRUE(doubleClick());
    EXPECT_EQ(m_main.m_posts.front(), (FrameRecorder::Post{10015, 7}));

    // Edits: shown at once for the navigator's current scene, stored only for another.
    Navigator()->UpdateCurrentScene(0, 100);
    ASSERT_EQ(Navigator()->GetCurrentSceneIndex(), 0);
    // GetLabelText leaves out mnemonic markers, so the ampersand comes back only if the page
    // escaped it when it set the label.
    page->SetSceneText(0, "edited & shown");
    EXPECT_EQ(page->GetText()->GetLabelText(), "edited & shown");
    page->SetSceneText(2, "stored");
    EXPECT_EQ(page->GetText()->GetLabelText(), "edited & shown");
    EXPECT_EQ(page->GetNotes()[2], "stored");
    page->SetSceneText(3, "out of range");
    page->SetSceneText(-1, "out of range");
    EXPECT_EQ(page->GetNotes().size(), 3u);
    // 10000 lies in the third scene, so the text stored above while another scene was current is
    // shown now.
    page->OnPlayTime(10000);
    EXPECT_EQ(page->GetText()->GetLabelText(), "stored");

    // A chapter the navigator does not know: nothing, and the text stays.
    auto* unknown = new NotesPanel(m_frame, 5);
    unknown->Reload();
    EXPECT_TRUE(unknown->GetNotes().empty());
    unknown->OnPlayTime(100);
    EXPECT_EQ(unknown->GetText()->GetLabelText(), "");
}

// The colour of a picture's pixel.
wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

std::string Artifact(const std::string& name) {
    const std::string folder = v7test::ArtifactDir("player_pages");
    fs::create_directories(folder);
    return folder + "/" + name;
}

TEST_F(ScenePagesTest, PicturesOfTheScenePageTheTitlePageAndTheNotesPage) {
    // Out of the pointer's way: no row shows the hover colours.
    wxUIActionSimulator mouse;
    mouse.MouseMove(1200, 1000);
    RunUntil([&] { return wxGetMousePosition() == wxPoint(1200, 1000); }, 5000);

    // Each scene of this chapter has its picture, so row i is scene i and the colours can be
    // checked by row.
    auto* scenes = Show(new VideoScenesPanel(m_frame, 1));
    scenes->Reload();
    scenes->GetList()->SelectItem(1);
    RunEvents(100);
    ASSERT_TRUE(v7test::SaveWindowSnapshot(scenes, Artifact("scene-page.png")));
    wxOwnerDrawPanel* rows = scenes->GetList()->GetPanel();
    const std::string rowsPath = Artifact("scene-rows.png");
    ASSERT_TRUE(v7test::SaveWindowSnapshot(rows, rowsPath));
    // Read back from the saved file; PNG loses nothing, so colours can be compared exactly.
    wxImage picture(rowsPath, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(picture.IsOk());
    for (int i = 0; i < 3; ++i) {
        // The snapshot is of the rows' panel, so a row window's rectangle within the panel gives
        // picture coordinates directly.
        const wxRect row = scenes->GetList()->GetItemWindow(i)->GetRect();
        SCOPED_TRACE(i);
        // The band between the title and the right-hand text, the border, the corner.
        EXPECT_EQ(At(picture, row.x + row.width / 2 + 10, row.y + 12),
                  i == 1 ? wxColour(0, 132, 169) : wxColour(141, 153, 160));
        // The edges have the panel's own background colour. GetRight and GetBottom give the last
        // pixel inside the row, so the samples are the border and not the gap next to it.
        EXPECT_EQ(At(picture, row.x, row.y + row.height / 2), wxColour(128, 135, 139));
        EXPECT_EQ(At(picture, row.GetRight(), row.y + row.height / 2), wxColour(128, 135, 139));
        EXPECT_EQ(At(picture, row.x + row.width / 2, row.GetBottom()), wxColour(128, 135, 139));
        // The panel's background between the rows.
        EXPECT_EQ(At(picture, row.x + row.width / 2, row.y - 10), wxColour(128, 135, 139));
        EXPECT_EQ(At(picture, 3, row.y + row.height / 2), wxColour(128, 135, 139));
    }
    // The thumbnails: the first red, the second green.
    const wxRect first = scenes->GetList()->GetItemWindow(0)->GetRect();
    // A point inside the thumbnail, red like index/a.png, the picture of this chapter's first
    // scene.
    EXPECT_EQ(At(picture, first.x + first.width / 2, first.y + 25 + 72), wxColour(200, 30, 30));
    scenes->Destroy();

    auto* titles = Show(new TitlePanel(m_frame, 0));
    titles->Reload();
    titles->GetListBox()->SetSelection(1);
    RunEvents(100);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(titles, Artifact("title-page.png")));
    titles->Destroy();

    auto* notes = Show(new NotesPanel(m_frame, 0));
    notes->Reload();
    notes->Layout();
    RunEvents(100);
    EXPECT_EQ(notes->GetText()->GetLabelText(), "first line\nsecond line");
    // A text that kept its line break needs about two line heights, with 2 pixels of tolerance.
    // Joined into one line it would need about half of that and fail.
    EXPECT_GT(notes->GetText()->GetBestSize().y, 2 * notes->GetText()->GetCharHeight() - 2)
        << "two lines";
    EXPECT_TRUE(v7test::SaveWindowSnapshot(notes, Artifact("notes-page.png")));
}

}  // namespace
