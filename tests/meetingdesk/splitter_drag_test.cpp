// A drag of the fold splitter's sash with the X server's pointer (xdotool):
// the tracker line on the screen during the drag, none after the release.
// The pointer is the display's, so the run lets nothing else run beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "popups/fold_splitter.h"
#include "popup_test_env.h"
#include "window_grab.h"

using namespace popup_test;

namespace {

class SplitterDrag : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_frame = MakeParent();
        m_frame->SetPosition(wxPoint(700, 600));
        m_frame->SetClientSize(500, 300);
        m_splitter = new wxSplitterWindowEx(m_frame, wxID_ANY);
        m_splitter->SetSize(0, 0, 500, 300);
        auto* first = new wxWindow(m_frame, wxID_ANY);
        auto* second = new wxWindow(m_frame, wxID_ANY);
        first->SetBackgroundColour(*wxWHITE);
        second->SetBackgroundColour(*wxWHITE);
        ASSERT_TRUE(m_splitter->SplitVertically(first, second, 150, true));
        RunEvents(100);
    }
    wxFrame* m_frame = nullptr;
    wxSplitterWindowEx* m_splitter = nullptr;
};

// The screen's pixels of the splitter hold a black column at x (the tracker line).
bool BlackColumnAt(const v7test::ScreenGrab& grab, int x) {
    if (x < 0 || x >= grab.width || grab.height == 0) return false;
    for (int y = 0; y < grab.height; y += 7) {
        const uint8_t* p = grab.At(x, y);
        if (p[0] > 20 || p[1] > 20 || p[2] > 20) return false;
    }
    return true;
}

bool Xdotool(const std::string& arguments) {
    return std::system(("timeout 10 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(SplitterDrag, ADragOnTheScreenShowsTheTrackerLineUntilRelease) {
    if (!Xdotool("getmouselocation")) GTEST_SKIP() << "xdotool cannot reach the display";
    m_frame->Raise();
    RunEvents(200);
    const wxPoint sash = m_splitter->ClientToScreen(wxPoint(152, 150));
    const wxPoint target = m_splitter->ClientToScreen(wxPoint(300, 150));
    ASSERT_TRUE(Xdotool("mousemove " + std::to_string(sash.x) + " " + std::to_string(sash.y) +
                        " mousedown 1"));
    ASSERT_TRUE(RunEventsUntil([&] { return m_splitter->IsDragging(); }, 5000));
    // In steps, as a hand moves it.
    for (int x = sash.x + 10; x <= target.x; x += 37) {
        ASSERT_TRUE(Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(target.y)));
        RunEvents(30);
    }
    ASSERT_TRUE(Xdotool("mousemove " + std::to_string(target.x) + " " + std::to_string(target.y)));
    ASSERT_TRUE(
        RunEventsUntil([&] { return wxSplitterWindowEx::GetTrackerWindow() != nullptr; }, 5000));
    bool shown = false;
    RunEventsUntil([&] { return shown = BlackColumnAt(v7test::GrabWindow(m_splitter), 300); },
                   5000);
    const v7test::ScreenGrab during = v7test::GrabWindow(m_splitter);
    v7test::SaveRgbPng(during.rgb, during.width, during.height, ScreenshotPath("splitter-drag"));
    EXPECT_TRUE(shown) << "the tracker line at the pointer";
    EXPECT_EQ(m_splitter->GetSashPosition(), 150) << "the sash waits for the release";
    ASSERT_TRUE(Xdotool("mouseup 1"));
    ASSERT_TRUE(RunEventsUntil([&] { return !m_splitter->IsDragging(); }, 5000));
    RunEvents(200);
    EXPECT_EQ(m_splitter->GetSashPosition(), 300);
    EXPECT_EQ(wxSplitterWindowEx::GetTrackerWindow(), nullptr);
    EXPECT_FALSE(BlackColumnAt(v7test::GrabWindow(m_splitter), 300)) << "no line after the release";
}

}  // namespace
