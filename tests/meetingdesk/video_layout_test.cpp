// The video panel on the run's display: layout switches and their cells,
// the placing of each layout with the windows' rectangles read back,
// attaching, replacing and detaching, the painted cells and gaps, the
// blinking title bars, and many attach cycles without a window lost.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "popup_test_env.h"
#include "popups/program_folder.h"
#include "video_panel/title_panel.h"
#include "video_panel/video_panel.h"
#include "video_panel/video_wnd.h"
#include "video_test_picture.h"

namespace {

using video_test::Draw;
using video_test::Picture;
using video_test::Realised;

// The panel with the repaints it asked for noted.
class CountingPanel : public wxVideoPanel {
public:
    CountingPanel(wxWindow* parent, const wxSize& size)
        : wxVideoPanel(parent, wxID_ANY, wxPoint(0, 0), size) {}
    // Notes the request and passes it on unchanged, so the panel paints as usual. A call with a
    // rectangle is stored as such, one without counts as a repaint of the whole panel.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override {
        if (rect != nullptr)
            m_cells.push_back(*rect);
        else
            ++m_nWhole;
        wxVideoPanel::Refresh(eraseBackground, rect);
    }
    std::vector<wxRect> m_cells;
    // Useful only as a difference between two moments, because setting up a panel may already ask
    // for repaints.
    int m_nWhole = 0;
};

class VideoLayoutTest : public popup_test::PopupTest {
protected:
    // A panel of that client size in a shown frame, in the layout.
    CountingPanel* MakePanel(const wxSize& size, int layout) {
        wxFrame* frame = MakeParent();
        // The frame is 20 pixels larger each way, so the panel fits in completely. The tests
        // calculate cells from the panel's client size, hence the check that it equals the size
        // asked for.
        frame->SetClientSize(size + wxSize(20, 20));
        auto* panel = new CountingPanel(frame, size);
        EXPECT_EQ(panel->GetClientSize(), size);
        // 0 leaves the panel as constructed, without any layout.
        if (layout != 0) {
            EXPECT_TRUE(panel->SwitchSet(layout));
        }
        return panel;
    }
    // Windows at the positions, attached in order.
    static std::vector<VideoWnd*> Attach(wxVideoPanel* panel, const std::vector<int>& positions) {
        std::vector<VideoWnd*> windows;
        for (int position : positions) {
            VideoWnd* window = panel->CreateVideoWnd(wxID_ANY);
            // The cell is set before attaching, since AttachVideoWnd decides by it whether and
            // where the window is taken. The result keeps the order of the positions given, which
            // need not be the panel's own order.
            window->SetCellPos(position);
            EXPECT_TRUE(panel->AttachVideoWnd(window)) << position;
            windows.push_back(window);
        }
        return windows;
    }
    // True if the text occurs anywhere in one of the messages, so a short text such as "0" matches
    // loosely.
    static bool HasAssertion(const std::vector<std::string>& all, const std::string& text) {
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& a) { return a.find(text) != std::string::npos; });
    }
};

TEST_F(VideoLayoutTest, EveryLayoutIdHasItsCells) {
    CountingPanel* panel = MakePanel(wxSize(300, 200), 0);
    // Before the first switch the id is -1, which is no layout, and there are no cells.
    EXPECT_EQ(panel->GetLayoutId(), -1);
    EXPECT_EQ(panel->GetCellCount(), 0);
    // In the grid layouts the cells are rows times columns, such as 5 x 5 = 25 for 10310. 10311
    // and 10312 are no grids: they have six cells but report 0 rows and 0 columns. 10303 has no
    // cells at all.
    const struct {
        int id, rows, cols, cells;
    } table[] = {{10300, 1, 5, 5}, {10301, 1, 1, 1},  {10302, 4, 1, 4},  {10303, 0, 0, 0},
                 {10304, 2, 1, 2}, {10305, 1, 1, 1},  {10306, 1, 2, 2},  {10307, 2, 2, 4},
                 {10308, 3, 3, 9}, {10309, 4, 4, 16}, {10310, 5, 5, 25}, {10311, 0, 0, 6},
                 {10312, 0, 0, 6}, {10313, 3, 1, 3}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(panel->SwitchSet(row.id));
        EXPECT_EQ(panel->GetRows(), row.rows);
        EXPECT_EQ(panel->GetCols(), row.cols);
        EXPECT_EQ(panel->GetCellCount(), row.cells);
    }
    EXPECT_TRUE(popup_test::TakeAssertions().empty());
}

TEST_F(VideoLayoutTest, SwitchSetRefusesTheCurrentAndUnknownIds) {
    CountingPanel* panel = MakePanel(wxSize(300, 200), 10307);
    std::vector<VideoWnd*> windows = Attach(panel, {0});
    // The current id: nothing repainted, nothing placed again.
    windows[0]->SetSize(40, 40, 10, 10);
    // Taken after attaching, which may have caused repaints of its own; only a further one would
    // mean that the refused switch did something.
    const int whole = panel->m_nWhole;
    EXPECT_FALSE(panel->SwitchSet(10307));
    EXPECT_EQ(panel->m_nWhole, whole);
    EXPECT_EQ(windows[0]->GetRect(), wxRect(40, 40, 10, 10));

    // "Slide": no rows, no columns, nothing placed and nothing reported.
    EXPECT_TRUE(panel->SwitchSet(10303));
    EXPECT_EQ(panel->GetRows(), 0);
    EXPECT_EQ(panel->GetCols(), 0);
    // Still the rectangle set by hand above: the switch succeeded without moving the window.
    EXPECT_EQ(windows[0]->GetRect(), wxRect(40, 40, 10, 10));
    EXPECT_TRUE(popup_test::TakeAssertions().empty());

    // An unknown id is reported once and kept; rows and columns stay.
    EXPECT_TRUE(panel->SwitchSet(10307));
    EXPECT_FALSE(panel->SwitchSet(10400));
    const std::vector<std::string> reported = popup_test::TakeAssertions();
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(HasAssertion(reported, "Unknown error"));
    EXPECT_EQ(panel->GetLayoutId(), 10400);
    EXPECT_EQ(panel->GetRows(), 2);
    EXPECT_EQ(panel->GetCols(), 2);
    EXPECT_EQ(panel->GetCellCount(), 0);
    // The unknown id was stored by the failed call and is now the current one, so this call is
    // refused for that reason, before anything could be reported again.
    EXPECT_FALSE(panel->SwitchSet(10400));
    EXPECT_TRUE(popup_test::TakeAssertions().empty());
}

TEST_F(VideoLayoutTest, TheLayoutsPlaceTheWindowsInTheirCells) {
    {
        SCOPED_TRACE("Normal, 511 x 100");
        CountingPanel* panel = MakePanel(wxSize(511, 100), 10300);
        std::vector<VideoWnd*> windows = Attach(panel, {0, 1, 2, 3, 4});
        // Five cells and six gaps of one pixel: (511 - 6) / 5 = 101, so the cells start 102 apart,
        // and the height is 100 - 2 = 98.
        const int xs[] = {1, 103, 205, 307, 409};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(windows[i]->GetRect(), wxRect(xs[i], 1, 101, 98)) << i;
            EXPECT_TRUE(windows[i]->IsShown());
        }
    }
    {
        SCOPED_TRACE("1 + 5, 304 x 304");
        CountingPanel* panel = MakePanel(wxSize(304, 304), 10311);
        std::vector<VideoWnd*> windows = Attach(panel, {0, 1, 2, 3, 4, 5});
        // One unit is (304 - 4) / 3 = 100. The large cell covers two units and the gap between
        // them, 201, and the small ones start at 1, 102 and 203.
        const wxRect cells[] = {{1, 1, 201, 201},   {203, 1, 100, 100},   {203, 102, 100, 100},
                                {1, 203, 100, 100}, {102, 203, 100, 100}, {203, 203, 100, 100}};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(windows[i]->GetRect(), cells[i]) << i;
        // A full-screen window fills the client area where it stands.
        windows[2]->SetFullScreen(true);
        panel->ApplyCurrentLayout();
        EXPECT_EQ(windows[2]->GetRect(), wxRect(203, 102, 304, 304));
    }
    {
        SCOPED_TRACE("1 + N, seven windows on 606 x 500");
        CountingPanel* panel = MakePanel(wxSize(606, 500), 10312);
        // The last two windows both name cell 5. A cell inside the layout is accepted even if
        // another window has it, so all seven are attached.
        std::vector<VideoWnd*> windows = Attach(panel, {0, 1, 2, 3, 4, 5, 5});
        // An odd rectangle that no layout would produce: if it is still there after the layout,
        // the seventh window was not placed.
        windows[6]->SetSize(7, 9, 33, 44);
        panel->ApplyCurrentLayout();
        // The main window fills the panel except for one pixel on each side. The row of small
        // windows therefore lies over its lower part instead of below it.
        EXPECT_EQ(windows[0]->GetRect(), wxRect(1, 1, 604, 498));
        // sw = (606 - 6) / 5 = 120, sh = 120 x 3 / 4 + 32 = 122, top = 500 - 122 - 23.
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(windows[size_t(i)]->GetRect(), wxRect(1 + (i - 1) * 121, 355, 120, 122)) << i;
        EXPECT_EQ(windows[6]->GetRect(), wxRect(7, 9, 33, 44));
        windows[3]->SetFullScreen(true);
        panel->ApplyCurrentLayout();
        EXPECT_EQ(windows[3]->GetSize(), wxSize(606, 500));
    }
    {
        SCOPED_TRACE("4 Video keeps a full-screen window in its cell");
        CountingPanel* panel = MakePanel(wxSize(201, 101), 10307);
        std::vector<VideoWnd*> windows = Attach(panel, {0, 3});
        windows[1]->SetFullScreen(true);
        panel->ApplyCurrentLayout();
        // (201 - 3) / 2 = 99 and (101 - 3) / 2 = 49, with the second column at 101 and the second
        // row at 51. Unlike in the two layouts before, the full-screen mark has no influence here.
        EXPECT_EQ(windows[0]->GetRect(), wxRect(1, 1, 99, 49));
        EXPECT_EQ(windows[1]->GetRect(), wxRect(101, 51, 99, 49));
    }
}

TEST_F(VideoLayoutTest, AttachingTakesTheLastCellOnlyWhenFree) {
    CountingPanel* panel = MakePanel(wxSize(300, 200), 10307);
    // Cell 7 does not exist among four cells, so that window is moved to the last one, 3, which is
    // still free.
    std::vector<VideoWnd*> windows = Attach(panel, {1, 7});
    EXPECT_EQ(windows[1]->GetCellPos(), 3);
    EXPECT_EQ(panel->GetVideoWnds(), (std::vector<VideoWnd*>{windows[0], windows[1]}));
    VideoWnd* late = panel->CreateVideoWnd(wxID_ANY);
    // Also beyond the layout, but now cell 3 is taken: the window is refused and not held.
    late->SetCellPos(9);
    EXPECT_FALSE(panel->AttachVideoWnd(late));
    EXPECT_EQ(panel->GetVideoWnds().size(), 2u);
    // Attached again, a window is not held twice; the vector stays sorted.
    VideoWnd* first = panel->CreateVideoWnd(wxID_ANY);
    first->SetCellPos(0);
    EXPECT_TRUE(panel->AttachVideoWnd(first));
    EXPECT_TRUE(panel->AttachVideoWnd(first));
    // Sorted by cell: 0, 1 and 3. The window attached last comes first, and its second attachment
    // left no second entry.
    EXPECT_EQ(panel->GetVideoWnds(), (std::vector<VideoWnd*>{first, windows[0], windows[1]}));
    // Null is refused quietly, as the empty assertion record shows.
    EXPECT_FALSE(panel->AttachVideoWnd(nullptr));
    EXPECT_TRUE(popup_test::TakeAssertions().empty());
}

TEST_F(VideoLayoutTest, ReplacingTakesTheSlotAndDetachingHides) {
    CountingPanel* panel = MakePanel(wxSize(300, 200), 10307);
    std::vector<VideoWnd*> windows = Attach(panel, {0, 1, 2});
    // A window of another parent is adopted, keeps its own cell and shows.
    auto* elsewhere = new wxPanel(panel->GetParent());
    auto* next = new VideoWnd(elsewhere, wxID_ANY);
    next->SetCellPos(3);
    EXPECT_TRUE(panel->ReplaceWndEvent(next, windows[1]));
    // The new window takes the old one's index, not the index of its own cell: it stands at 1 with
    // cell 3, ahead of the window with cell 2.
    EXPECT_EQ(panel->GetVideoWnds(), (std::vector<VideoWnd*>{windows[0], next, windows[2]}));
    EXPECT_EQ(next->GetParent(), panel);
    EXPECT_EQ(next->GetCellPos(), 3);
    EXPECT_TRUE(next->IsShown());
    // Cell 3 is the lower right one: (300 - 3) / 2 = 148 wide and (200 - 3) / 2 = 98 high, rounded
    // down, starting at 150 and 100.
    EXPECT_EQ(next->GetRect(), wxRect(150, 100, 148, 98));
    EXPECT_EQ(next->GetPresentation(), &panel->GetPresentation());

    // Not attached: reported, refused.
    EXPECT_FALSE(panel->ReplaceWndEvent(next, windows[1]));
    // Reading the messages also clears them, so the check at the end of the test sees only what
    // comes later.
    EXPECT_TRUE(HasAssertion(popup_test::TakeAssertions(), "0"));
    // No new window: only the layout again.
    windows[0]->SetSize(50, 50, 5, 5);
    EXPECT_TRUE(panel->ReplaceWndEvent(nullptr, windows[0]));
    EXPECT_EQ(windows[0]->GetRect(), wxRect(1, 1, 148, 98));
    EXPECT_EQ(panel->GetVideoWnds().size(), 3u);

    // The place of a cell: refused for null, a negative cell and a cell not
    // below the window count; otherwise the window held there.
    VideoWnd* probe = panel->CreateVideoWnd(wxID_ANY);
    EXPECT_EQ(panel->MoveToCell(nullptr), nullptr);
    // Three windows are attached. Cell 3 exists in the layout but is not below that count, so it
    // is refused like 4, which the layout does not have.
    for (int position : {-1, 3, 4}) {
        probe->SetCellPos(position);
        EXPECT_EQ(panel->MoveToCell(probe), nullptr) << position;
    }
    probe->SetCellPos(2);
    // The cell serves as an index into the attached windows. The probe takes the place and the
    // former holder is returned, which is no longer attached; that is why detaching it fails
    // below.
    EXPECT_EQ(panel->MoveToCell(probe), windows[2]);
    EXPECT_EQ(panel->GetVideoWnds()[2], probe);

    EXPECT_FALSE(panel->DetachVideoWnd(windows[2]));
    EXPECT_TRUE(panel->DetachVideoWnd(probe));
    // Detaching a single window leaves it visible; only DetachAll hides the windows it lets go.
    EXPECT_TRUE(probe->IsShown());
    panel->DetachAll();
    EXPECT_TRUE(panel->GetVideoWnds().empty());
    for (VideoWnd* window : {windows[0], next}) EXPECT_FALSE(window->IsShown());
    EXPECT_TRUE(popup_test::TakeAssertions().empty());
}

TEST_F(VideoLayoutTest, CellsAndGapsArePainted) {
    const wxColour grey(128, 128, 128);
    const wxColour plain(197, 220, 223);
    {
        SCOPED_TRACE("without the cell picture");
        CountingPanel* panel = MakePanel(wxSize(201, 101), 10307);
        // An empty path takes the picture away, so the cells show their plain colour.
        panel->LoadCellPicture(wxEmptyString);
        ASSERT_TRUE(Realised(panel));
        const Picture picture = Draw(panel);
        // Cells of 99 x 49 at x 1 and 101, y 1 and 51.
        EXPECT_EQ(picture.At(0, 0), grey);
        EXPECT_EQ(picture.At(100, 30), grey);
        EXPECT_EQ(picture.At(50, 50), grey);
        EXPECT_EQ(picture.At(200, 100), grey);
        // The first and the last pixel of the first cell, the first pixel of the last cell, and
        // one point inside each of the other two: a cell shifted or sized wrongly by a pixel shows
        // up here.
        for (const wxPoint& p :
             {wxPoint(1, 1), wxPoint(99, 49), wxPoint(101, 51), wxPoint(150, 20), wxPoint(20, 80)})
            EXPECT_EQ(picture.At(p.x, p.y), plain) << p.x << "," << p.y;
    }
    {
        SCOPED_TRACE("1 + 5 without the picture");
        CountingPanel* panel = MakePanel(wxSize(304, 304), 10311);
        panel->LoadCellPicture(wxEmptyString);
        ASSERT_TRUE(Realised(panel));
        const Picture picture = Draw(panel);
        // The large cell ends at x = 201 and the right column starts at 203, so 202 is the gap.
        // The two points after it lie inside the large cell and inside the last small one.
        EXPECT_EQ(picture.At(202, 100), grey);
        EXPECT_EQ(picture.At(100, 100), plain);
        EXPECT_EQ(picture.At(250, 250), plain);
    }
    {
        SCOPED_TRACE("with logo/blank.png");
        CountingPanel* panel = MakePanel(wxSize(201, 101), 10307);
        // The panel has its picture from the start; nothing in the test loads it.
        ASSERT_TRUE(panel->HasCellPicture());
        ASSERT_TRUE(Realised(panel));
        const Picture picture = Draw(panel);
        wxImage blank(GetConferenceImageFolder() + "logo/blank.png");
        ASSERT_TRUE(blank.IsOk());
        // The picture's corner colour, scaled into every cell.
        const wxColour corner(blank.GetRed(2, 2), blank.GetGreen(2, 2), blank.GetBlue(2, 2));
        // Two pixels inside each cell, as the cells start at 1 or 101 and at 1 or 51. This relies
        // on the picture having one colour around its corner, so that scaling does not change it.
        for (const wxPoint& p : {wxPoint(3, 3), wxPoint(103, 3), wxPoint(3, 53), wxPoint(103, 53)})
            EXPECT_EQ(picture.At(p.x, p.y), corner) << p.x << "," << p.y;
        EXPECT_EQ(picture.At(100, 30), grey);
    }
}

TEST_F(VideoLayoutTest, BlinkingTitleBarsShowTheirFrameOnEverySecondRepaint) {
    wxFrame* frame = MakeParent();
    auto* blinking = new wxTitlePanel(frame, "Ann");
    auto* steady = new wxTitlePanel(frame, "Bob");
    blinking->SetSize(0, 0, 120, 20);
    steady->SetSize(0, 30, 120, 20);
    blinking->SetBlink(true);
    ASSERT_TRUE(Realised(blinking));
    ASSERT_TRUE(Realised(steady));
    const wxColour& green = wxTitlePanel::BlinkColour();
    std::vector<bool> framed;
    // Pixel (1, 1) lies on the frame. Each drawing switches the blinking bar to its other state,
    // while the steady bar must never show the colour.
    for (int i = 0; i < 4; ++i) {
        framed.push_back(Draw(blinking).At(1, 1) == green);
        EXPECT_NE(Draw(steady).At(1, 1), green) << i;
    }
    // Only the alternation is checked, not whether the first drawing has the frame.
    EXPECT_NE(framed[0], framed[1]);
    EXPECT_EQ(framed[0], framed[2]);
    EXPECT_EQ(framed[1], framed[3]);

    // The panel's timer repaints only the blinking bars.
    CountingPanel* panel = MakePanel(wxSize(300, 200), 10307);
    std::vector<VideoWnd*> windows = Attach(panel, {0, 1});
    // Marking the title is what makes this window's bar blink; the other window stays steady for
    // comparison.
    windows[1]->SetTitleMarked(true);
    for (VideoWnd* window : windows) ASSERT_TRUE(Realised(window->GetTitleBar()));
    EXPECT_TRUE(panel->GetBlinkTimer().IsRunning());
    EXPECT_EQ(panel->GetBlinkTimer().GetInterval(), 700);
    // The ticks are the test's own: the running timer would add one every 700 ms.
    panel->GetBlinkTimer().Stop();
    wxTitlePanel* steadyBar = windows[0]->GetTitleBar();
    wxTitlePanel* blinkingBar = windows[1]->GetTitleBar();
    (void)v7test::TakeRequestedRepaint(*steadyBar);
    (void)v7test::TakeRequestedRepaint(*blinkingBar);
    // Requests from the setup have been taken away before, so what is found here comes from the
    // tick. Each tick must ask for a repaint, since the bar changes its look by being repainted.
    for (int tick = 1; tick <= 3; ++tick) {
        panel->GetBlinkTimer().Notify();
        EXPECT_TRUE(v7test::TakeRequestedRepaint(*blinkingBar)) << tick;
        EXPECT_FALSE(v7test::TakeRequestedRepaint(*steadyBar)) << tick;
    }
}

TEST_F(VideoLayoutTest, ManyAttachReplaceAndDetachCyclesLoseNoWindow) {
    // This layout has 25 cells, so the positions 0 to 24 are all valid and each window has a cell
    // of its own.
    CountingPanel* panel = MakePanel(wxSize(300, 200), 10310);
    std::vector<VideoWnd*> windows;
    for (int i = 0; i < 25; ++i) {
        windows.push_back(panel->CreateVideoWnd(wxID_ANY));
        windows.back()->SetCellPos(i);
    }
    // Counted once all 25 windows exist. Attaching, replacing and detaching must leave this number
    // alone: a window taken out stays a child of the panel and can be attached again.
    const size_t children = panel->GetChildren().GetCount();
    // The two windows always differ, being 7 places apart among 25. The first is attached, the
    // second takes its place and is detached, so the panel is empty again after each cycle and the
    // next attachment finds its cell free.
    for (int cycle = 0; cycle < 10000; ++cycle) {
        VideoWnd* shown = windows[size_t(cycle % 25)];
        VideoWnd* next = windows[size_t((cycle + 7) % 25)];
        ASSERT_TRUE(panel->AttachVideoWnd(shown)) << cycle;
        ASSERT_TRUE(panel->ReplaceWndEvent(next, shown)) << cycle;
        ASSERT_TRUE(panel->DetachVideoWnd(next)) << cycle;
        // Runs after every thousandth cycle, the last included, on a panel that holds nothing,
        // which must be harmless.
        if (cycle % 1000 == 999) panel->DetachAll();
    }
    EXPECT_TRUE(panel->GetVideoWnds().empty());
    EXPECT_EQ(panel->GetChildren().GetCount(), children);
    EXPECT_TRUE(popup_test::TakeAssertions().empty());
}

}  // namespace
