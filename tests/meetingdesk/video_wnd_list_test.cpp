// The video window lists: null and repeated windows, the longest-shown
// window with the speaker mark, floating windows, copying the first windows
// and the rotation the factory hands out.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

#include "video_panel/video_wnd.h"
#include "popup_test_env.h"
#include "logic/video_panel_model.h"
#include "logic/video_rotation.h"
#include "logic/video_wnd_list.h"

namespace {

class VideoWndListTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_pParent = MakeParent();
        for (int i = 0; i < 3; ++i) {
            m_windows.push_back(new VideoWnd(m_pParent, wxID_ANY));
            m_windows.back()->SetRenderId((20 + i) << 16);
        }
    }
    // Each window's shown time in milliseconds, as if it had run that long.
    void Times(std::vector<long> ms) {
        for (size_t i = 0; i < ms.size(); ++i) m_windows[i]->RestartStopWatch(ms[i]);
    }
    std::vector<VideoWnd*> Items(VideoWndList& list) {
        return std::vector<VideoWnd*>(list.Begin(), list.End());
    }

    wxFrame* m_pParent = nullptr;
    std::vector<VideoWnd*> m_windows;
};

TEST_F(VideoWndListTest, NullAndRepeatedWindows) {
    VideoWndList list;
    list.Add(nullptr);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(list.Remove(nullptr));

    VideoWnd* a = m_windows[0];
    list.Add(a);
    a->RestartStopWatch(60000);
    list.Add(m_windows[1]);
    list.Add(a);  // a second time, its stopwatch restarted
    EXPECT_EQ(Items(list), (std::vector<VideoWnd*>{a, m_windows[1], a}));
    EXPECT_LT(a->GetShownTime(), 60000);
    EXPECT_TRUE(list.Remove(a));  // both entries
    EXPECT_EQ(Items(list), (std::vector<VideoWnd*>{m_windows[1]}));
    EXPECT_TRUE(list.Remove(m_windows[2]));  // not held: still true
}

TEST_F(VideoWndListTest, TheLongestShownWindow) {
    VideoWndList list;
    EXPECT_EQ(list.FindLargest(), nullptr);
    for (VideoWnd* window : m_windows) list.Add(window);
    const struct {
        std::vector<long> times;
        int speaker;  // index of the marked window, -1 none
        int largest;
    } cases[] = {
        {{90000, 50000, 70000}, 0, 0},  // the first stands even with the mark
        {{10000, 50000, 30000}, 1, 2},  // a later marked window is passed over
        {{10000, 50000, 30000}, -1, 1},
        {{90000, 50000, 70000}, -1, 0},
    };
    for (const auto& c : cases) {
        Times(c.times);
        for (size_t i = 0; i < m_windows.size(); ++i)
            m_windows[i]->SetActiveSpeaker(static_cast<int>(i) == c.speaker);
        EXPECT_EQ(list.FindLargest(), m_windows[static_cast<size_t>(c.largest)]) << c.largest;
        EXPECT_EQ(list.FindActiveSpeaker(),
                  c.speaker < 0 ? nullptr : m_windows[static_cast<size_t>(c.speaker)]);
    }
    EXPECT_EQ(list.FindByUser(21 << 16), m_windows[1]);
    EXPECT_EQ(list.FindByUser((21 << 16) | 1), nullptr);
}

TEST_F(VideoWndListTest, FloatingWindowsAreNotAttached) {
    VideoWndList list;
    for (VideoWnd* window : m_windows) list.Add(window);
    auto* floating = new wxFrame(nullptr, wxID_ANY, "floating");
    m_windows[1]->SetFloatingWindow(floating);
    EXPECT_EQ(list.CountAttached(), 2);
    Times({10000, 50000, 30000});
    EXPECT_EQ(list.FindLargestDisplay(), m_windows[2]);
    EXPECT_EQ(list.FindLargest(), m_windows[1]);

    VideoWndList target;
    list.CopyFirstTo(target, 2, true);
    EXPECT_EQ(Items(target), (std::vector<VideoWnd*>{m_windows[0], m_windows[2]}));
    m_windows[1]->SetFloatingWindow(nullptr);
}

TEST_F(VideoWndListTest, CopyAssignAndRemoveLists) {
    VideoWndList list;
    for (VideoWnd* window : m_windows) list.Add(window);
    VideoWndList target;
    list.CopyFirstTo(target, 2, false);
    EXPECT_EQ(Items(target), (std::vector<VideoWnd*>{m_windows[0], m_windows[1]}));
    EXPECT_EQ(list.GetCount(), 3u);

    // Assign appends only what is not held, without restarting stopwatches.
    m_windows[2]->RestartStopWatch(40000);
    target.Assign(list);
    EXPECT_EQ(Items(target), (std::vector<VideoWnd*>{m_windows[0], m_windows[1], m_windows[2]}));
    EXPECT_GE(m_windows[2]->GetShownTime(), 40000);

    VideoWndList empty;
    EXPECT_FALSE(list.RemoveList(empty));
    EXPECT_TRUE(list.RemoveList(list));
    EXPECT_EQ(list.GetCount(), 0u);
    target.DestroyAll();
    EXPECT_EQ(target.GetCount(), 0u);
    popup_test::RunEvents(20);
    EXPECT_TRUE(m_pParent->GetChildren().IsEmpty());
}

TEST_F(VideoWndListTest, TheFactoryHandsOutTheGlobalRotationForEveryKind) {
    VideoWndList waiting, shown, opened;
    VideoPanelModel model;
    RotationFactory factory(&waiting, &shown, &opened, &model);
    for (int kind : {1, 2}) {
        std::unique_ptr<IClientVideoRotation> rotation(factory.CreateGlobalRotation(kind));
        ASSERT_NE(dynamic_cast<GlobalRotation*>(rotation.get()), nullptr) << kind;
        // A model without a panel has no cells.
        EXPECT_EQ(rotation->FreeCells(), -1) << kind;
    }
}

}  // namespace
