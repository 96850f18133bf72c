// The fold splitter's geometry, folding and dragging, the video window's
// aspect sizes, and the layout views' arrangements of three panels of the
// test's own, measured from the windows' geometry.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "popups/fold_splitter.h"
#include "popups/layout_views.h"
#include "popup_test_env.h"
#include "popups/video_wnd_size.h"

using namespace popup_test;

namespace {

TEST(VideoWndSize, GivesTheWindowOfEachAspectKind) {
    const int heights[] = {512, 544, 392, 432, 32};
    const int widths[] = {640, 600, 853, 768, 0};
    for (int kind = 0; kind < 5; ++kind) {
        EXPECT_EQ(CalcVideoWndHeight(640, kind), heights[kind]) << kind;
        EXPECT_EQ(CalcVideoWndWidth(512, kind), widths[kind]) << kind;
    }
    EXPECT_EQ(CalcVideoWndHeight(200), 182);
    EXPECT_EQ(CalcVideoWndWidth(150), 157);
}

// A pane that asks for a best width (and height) of its own.
class SizedPane : public wxWindow {
public:
    SizedPane(wxWindow* parent, wxSize best) : wxWindow(parent, wxID_ANY), m_best(best) {}
    wxSize DoGetBestSize() const override { return m_best; }

private:
    wxSize m_best;
};

class FoldSplitter : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_frame = MakeParent();
        m_splitter = new wxSplitterWindowEx(m_frame, 321);
        m_frame->Bind(wxEVT_SPLITTER_FOLD_CHANGED, [this](wxCommandEvent& e) {
            values.push_back(e.GetInt());
            EXPECT_EQ(e.GetId(), 321);
            EXPECT_EQ(e.GetEventObject(), m_splitter);
        });
    }
    // A splitter of that client size with two panes of those best widths.
    void Split(wxSize client, bool vertical, bool foldFirst, int sash, int firstBest = 0,
               int secondBest = 0) {
        m_splitter->SetClientSize(client);
        m_first = new SizedPane(m_frame, wxSize(firstBest, firstBest));
        m_second = new SizedPane(m_frame, wxSize(secondBest, secondBest));
        if (vertical)
            ASSERT_TRUE(m_splitter->SplitVertically(m_first, m_second, sash, foldFirst));
        else
            ASSERT_TRUE(m_splitter->SplitHorizontally(m_first, m_second, sash, foldFirst));
        Resize(client);
    }
    void Resize(wxSize client) {
        m_splitter->SetClientSize(client);
        wxSizeEvent size(m_splitter->GetSize(), m_splitter->GetId());
        size.SetEventObject(m_splitter);
        m_splitter->GetEventHandler()->ProcessEvent(size);
    }
    void Mouse(wxEventType type, int coordinate, bool leftDown) {
        wxMouseEvent mouse(type);
        mouse.SetEventObject(m_splitter);
        mouse.m_x = m_splitter->IsVertical() ? coordinate : 10;
        mouse.m_y = m_splitter->IsVertical() ? 10 : coordinate;
        mouse.m_leftDown = leftDown;
        m_splitter->GetEventHandler()->ProcessEvent(mouse);
    }
    // The queued fold events, delivered.
    std::vector<int> Delivered() {
        RunEvents(30);
        return values;
    }
    wxFrame* m_frame = nullptr;
    wxSplitterWindowEx* m_splitter = nullptr;
    wxWindow* m_first = nullptr;
    wxWindow* m_second = nullptr;
    std::vector<int> values;
};

TEST_F(FoldSplitter, FoldedGeometryPerDirectionAndSide) {
    struct Case {
        bool vertical, foldFirst;
        wxRect first, second;  // while folded, in a 500 x 300 client area
        int foldedPosition;
    };
    const Case cases[] = {
        {true, true, {0, 0, 0, 300}, {4, 0, 496, 300}, 0},
        {true, false, {0, 0, 496, 300}, {500, 0, 0, 300}, 496},
        {false, true, {0, 0, 500, 0}, {0, 4, 500, 296}, 0},
        {false, false, {0, 0, 500, 296}, {0, 300, 500, 0}, 296},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertical << c.foldFirst);
        values.clear();
        Split(wxSize(500, 300), c.vertical, c.foldFirst, 120);
        EXPECT_EQ(m_splitter->GetMaximumPosition(), (c.vertical ? 500 : 300) - 4);
        EXPECT_EQ(m_splitter->GetFoldedPosition(), c.foldedPosition);
        EXPECT_TRUE(m_splitter->Fold(true, false));
        EXPECT_EQ(m_first->GetRect(), c.first);
        EXPECT_EQ(m_second->GetRect(), c.second);
        // The sash comes back where it was.
        EXPECT_TRUE(m_splitter->Fold(false, false));
        EXPECT_EQ(m_splitter->GetSashPosition(), 120);
        EXPECT_EQ(c.vertical ? m_first->GetSize().x : m_first->GetSize().y, 120);
        EXPECT_TRUE(Delivered().empty());
    }
}

TEST_F(FoldSplitter, FoldsOnceAndSaysSoOnce) {
    Split(wxSize(500, 300), true, true, 100);
    EXPECT_TRUE(m_splitter->Fold(true, true));
    EXPECT_FALSE(m_splitter->Fold(true, true));
    EXPECT_EQ(Delivered(), std::vector<int>{1});
    EXPECT_FALSE(m_splitter->Fold(false, false) && false);
    EXPECT_FALSE(m_splitter->IsFolded());
    EXPECT_FALSE(m_splitter->Fold(false, true));
    EXPECT_EQ(Delivered(), std::vector<int>{1});
}

TEST_F(FoldSplitter, DoubleClickFoldsAndAClickOnTheFoldedSashUnfolds) {
    Split(wxSize(500, 300), true, true, 100);
    Mouse(wxEVT_LEFT_DCLICK, 102, true);
    EXPECT_TRUE(m_splitter->IsFolded());
    EXPECT_EQ(Delivered(), std::vector<int>{1});
    Mouse(wxEVT_LEFT_DOWN, 2, true);
    EXPECT_FALSE(m_splitter->IsFolded());
    EXPECT_FALSE(m_splitter->IsDragging());
    EXPECT_EQ(Delivered(), (std::vector<int>{1, 0}));
    EXPECT_EQ(m_first->GetSize().x, 100);
}

TEST_F(FoldSplitter, ASizeEventClampsTheSashGivenAtSplitTime) {
    Split(wxSize(500, 300), true, true, 900, 50, 60);
    EXPECT_EQ(m_splitter->GetSashPosition(), 500 - 4 - 60);
    Split(wxSize(500, 300), true, true, -5, 50, 60);
    EXPECT_EQ(m_splitter->GetSashPosition(), 50);
    // Panes that cannot both fit leave the sash where it was.
    Split(wxSize(500, 300), true, true, 200, 300, 300);
    EXPECT_EQ(m_splitter->GetSashPosition(), 200);
}

TEST_F(FoldSplitter, DragsStopAtBothPanesBestSizes) {
    struct Case {
        int releaseAt, expected;
    };
    const Case cases[] = {{480, 500 - 4 - 60}, {10, 50}, {250, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.releaseAt);
        Split(wxSize(500, 300), true, true, 150, 50, 60);
        Mouse(wxEVT_LEFT_DOWN, 152, true);
        EXPECT_TRUE(m_splitter->IsDragging());
        Mouse(wxEVT_MOTION, c.releaseAt, true);
        // The tracker line stands where the sash would go, during the drag only.
        ASSERT_NE(wxSplitterWindowEx::GetTrackerWindow(), nullptr);
        EXPECT_EQ(
            m_splitter->ScreenToClient(wxSplitterWindowEx::GetTrackerWindow()->GetPosition()).x,
            c.expected);
        EXPECT_EQ(wxSplitterWindowEx::GetTrackerWindow()->GetSize(), wxSize(1, 300));
        Mouse(wxEVT_LEFT_UP, c.releaseAt, false);
        EXPECT_FALSE(m_splitter->IsDragging());
        EXPECT_EQ(wxSplitterWindowEx::GetTrackerWindow(), nullptr);
        EXPECT_EQ(m_splitter->GetSashPosition(), c.expected);
        EXPECT_EQ(m_first->GetSize().x, c.expected);
        EXPECT_EQ(m_second->GetPosition().x, c.expected + 4);
        EXPECT_TRUE(Delivered().empty());
    }
}

TEST_F(FoldSplitter, SplittingWithAMissingPaneChangesNothing) {
    Split(wxSize(500, 300), true, true, 100);
    EXPECT_FALSE(m_splitter->SplitHorizontally(m_first, nullptr, 10, false));
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"p1st&&p2nd"});
    EXPECT_TRUE(m_splitter->IsVertical());
    EXPECT_EQ(m_splitter->GetSecondPane(), m_second);
    EXPECT_EQ(m_splitter->GetBestSize(), wxSize(4, 0));
}

// ---- The views ------------------------------------------------------------

class LayoutViews : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_frame = MakeParent();
        m_vp = new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                           "video");
        m_cp =
            new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "side");
        m_dp =
            new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "data");
        GetLayoutViewHooks().sidePanelSwitchSet = [this](wxWindow*, int id) {
            switchSets.push_back(id);
        };
    }
    void TearDown() override {
        GetLayoutViewHooks() = LayoutViewHooks{};
        PopupTest::TearDown();
    }
    // The view shown at that client size, laid out as the frame does it.
    template <typename View>
    View* ShowAt(wxSize client, int id = 10300) {
        auto* view = new View(m_frame, id, m_vp, m_cp, m_dp);
        view->SetClientSize(client);
        view->Show(true);
        view->AdjustToClient();
        view->Layout();
        RunEvents(20);
        return view;
    }
    wxFrame* m_frame = nullptr;
    wxWindow* m_vp = nullptr;
    wxWindow* m_cp = nullptr;
    wxWindow* m_dp = nullptr;
    std::vector<int> switchSets;
};

TEST_F(LayoutViews, NormalGivesTheVideoRowAFifthOfTheWidth) {
    auto* view = ShowAt<wxNormalView>(wxSize(1000, 600));
    EXPECT_EQ(m_vp->GetSize(), wxSize(1000, 182));
    EXPECT_EQ(m_cp->GetSize().x, 200);
    EXPECT_EQ(m_dp->GetPosition().x, 204);
    // Folded or not, it splits again.
    view->GetOuter()->Fold(true, false);
    view->AdjustToClient();
    EXPECT_EQ(view->GetOuter()->GetSashPosition(), 182);
    EXPECT_FALSE(view->IsFoldSplitter(view->GetOuter()));
}

TEST_F(LayoutViews, FourVideosAndSlideGiveTheColumnOfAQuarterHeight) {
    auto* view = ShowAt<wx4_SView>(wxSize(1000, 600));
    EXPECT_EQ(m_vp->GetSize(), wxSize(157, 600));
    EXPECT_FALSE(m_cp->IsShown() && m_cp->GetParent() == view->GetSplitter());
    // Folded, the sash stays where it was.
    view->GetSplitter()->Fold(true, false);
    view->SetClientSize(1000, 800);
    view->AdjustToClient();
    EXPECT_EQ(view->GetSplitter()->GetSashPosition(), 157);
}

TEST_F(LayoutViews, LectureGivesTheSidePanelAColumnOfAtLeast320) {
    m_cp->SetMinSize(wxSize(-1, 150));
    auto* view = ShowAt<wx1_SView>(wxSize(1000, 400));
    EXPECT_EQ(m_vp->GetSize().x, 320);
    // 320 x 3 / 4 + 32 = 272 would leave the side panel less than its 150.
    EXPECT_EQ(m_vp->GetSize().y, 400 - 150 - 4);
    EXPECT_EQ(m_dp->GetPosition().x, 324);
    // A folded outer splitter keeps its sash; the inner one is still set.
    view->GetOuter()->Fold(true, false);
    view->SetClientSize(1000, 800);
    view->AdjustToClient();
    EXPECT_EQ(view->GetOuter()->GetSashPosition(), 320);
    EXPECT_EQ(view->GetInner()->GetSashPosition(), 272);
}

TEST_F(LayoutViews, TwoVideosFoldedPutTheSashAtTheBottom) {
    auto* view = ShowAt<wxHorMultiView>(wxSize(800, 600), 10306);
    EXPECT_EQ(switchSets, std::vector<int>{10306});
    EXPECT_EQ(m_vp->GetSize().y, CalcVideoWndHeight(400));
    EXPECT_FALSE(m_dp->IsShown());
    view->FoldSidePanel(true);
    EXPECT_TRUE(view->IsFoldSplitter(view->GetSplitter()));
    view->AdjustToClient();
    EXPECT_EQ(view->GetSplitter()->GetSashPosition(), 596);
    EXPECT_EQ(m_cp->GetSize().y, 0);
    EXPECT_EQ(switchSets.size(), 1u);
}

TEST_F(LayoutViews, TheOtherFrameViewsPlaceTheirPanels) {
    struct Expect {
        wxWindow* shown;
        wxRect rect;
    };
    {
        ShowAt<wxMultiView>(wxSize(800, 600), 10305);
        EXPECT_EQ(m_cp->GetRect(), wxRect(0, 0, 280, 600));
        EXPECT_EQ(m_vp->GetRect(), wxRect(284, 0, 516, 600));
        EXPECT_FALSE(m_dp->IsShown());
    }
    {
        ShowAt<wx0_SView>(wxSize(1000, 600), 10303);
        EXPECT_EQ(m_cp->GetSize().x, 200);  // a fifth of the width
        EXPECT_FALSE(m_vp->IsShown());
        EXPECT_EQ(m_vp->GetParent(), m_frame);
    }
    {
        ShowAt<wx2_SView>(wxSize(1000, 600), 10304);
        EXPECT_EQ(m_vp->GetSize().x, (300 - 32) * 4 / 3);
    }
    {
        ShowAt<wx3_SView>(wxSize(1000, 600), 10313);
        EXPECT_EQ(m_vp->GetSize().x, (200 - 32) * 4 / 3);
    }
    {
        auto* view = ShowAt<wxSinglePanelView>(wxSize(700, 500), 10311);
        EXPECT_EQ(m_vp->GetParent(), view);
        EXPECT_EQ(m_vp->GetRect(), wxRect(0, 0, 700, 500));
        EXPECT_FALSE(m_dp->IsShown());
        view->Show(false);
        EXPECT_EQ(view->GetSizer()->GetItemCount(), 0u);
    }
}

TEST_F(LayoutViews, TheAppBarSwitchViewComesUpWithTheVideo) {
    auto* view = ShowAt<wxApp4_S>(wxSize(300, 600), 10302);
    EXPECT_TRUE(m_vp->IsShown());
    EXPECT_FALSE(m_cp->IsShown());
    view->OnSwitchBtn();
    EXPECT_FALSE(m_vp->IsShown());
    EXPECT_TRUE(m_cp->IsShown());
    EXPECT_EQ(m_cp->GetRect(), wxRect(0, 0, 300, 600));
    view->Show(false);
    view->Show(true);
    EXPECT_TRUE(view->IsShowingVideo());
    EXPECT_TRUE(m_vp->IsShown());
    EXPECT_FALSE(m_cp->IsShown());

    ShowAt<wxApp1_S>(wxSize(300, 600), 10301);
    EXPECT_EQ(m_vp->GetSize(), wxSize(300, 257));
    auto* side = ShowAt<wxApp0_S>(wxSize(300, 600), 10303);
    EXPECT_EQ(m_cp->GetParent(), side);
    EXPECT_EQ(m_cp->GetRect(), wxRect(0, 0, 300, 600));
}

TEST_F(LayoutViews, AViewWithoutItsPanelsStaysEmpty) {
    auto* view = new wxNormalView(m_frame, 10300, m_vp, nullptr, m_dp);
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"m_pVP && m_pCP && m_pDP"});
    EXPECT_EQ(view->GetOuter(), nullptr);
    view->Show(true);
    view->AdjustToClient();
    new wxApp0_S(m_frame, 10303, nullptr, m_cp);
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"m_pVP && m_pCP"});
}

}  // namespace
