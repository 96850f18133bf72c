// The status bar's chart: the network bars read back from a memory picture
// for a table of losses (with every limit), the bars' tooltip and double
// click, and the processor chart over a source of the test's own: its
// histories, the plotted line, the labels' colours and the busy-machine log
// line on a clock the test steps.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <gtk/gtk.h>
#include <wx/tooltip.h>

#include <string>
#include <vector>

#include "popups/chart_panel.h"
#include "platform/process/cpu_times.h"
#include "platform/core/tick_clock.h"
#include "popup_test_env.h"

using namespace popup_test;

namespace {

wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

template <typename Draw>
wxImage Picture(const wxSize& size, Draw draw) {
    wxBitmap picture(size, 24);
    {
        wxMemoryDC dc(picture);
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
        draw(dc, wxRect(size));
    }
    return picture.ConvertToImage();
}

const wxColour kRed(255, 0, 0), kYellow(255, 255, 0), kGreen(0, 255, 0), kBlack(0, 0, 0);

struct BarsCase {
    int audio, down, up;
    int bars;
    wxColour colour;
};

class NetBars : public PopupTest {};

TEST_F(NetBars, ShowTheWorstOfTheThreeLossesAsBars) {
    wxFrame* frame = MakeParent();
    auto* panel = new wxAudioNetStatePanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(40, 27));
    const std::vector<BarsCase> cases = {
        {0, 0, 0, 4, kGreen},
        {25, 0, 0, 1, kRed},
        {0, 31, 0, 2, kYellow},
        {0, 0, 16, 3, kGreen},
        // Audio upload: 20/21, 10/11, 5/6.
        {20, 0, 0, 2, kYellow},
        {21, 0, 0, 1, kRed},
        {10, 0, 0, 3, kGreen},
        {11, 0, 0, 2, kYellow},
        {5, 0, 0, 4, kGreen},
        {6, 0, 0, 3, kGreen},
        // Download: 60/61, 30/31, 10/11.
        {0, 60, 0, 2, kYellow},
        {0, 61, 0, 1, kRed},
        {0, 30, 0, 3, kGreen},
        {0, 10, 0, 4, kGreen},
        {0, 11, 0, 3, kGreen},
        // Upload: 60/61, 35/36, 15/16.
        {0, 0, 60, 2, kYellow},
        {0, 0, 61, 1, kRed},
        {0, 0, 35, 3, kGreen},
        {0, 0, 36, 2, kYellow},
        {0, 0, 15, 4, kGreen},
        {3, 45, 12, 2, kYellow},
    };
    // A panel 40 x 27: bars 6 wide with gaps of 3, steps of 5; their middles at
    // x 6, 15, 24, 33, their bottom rows at y 25.
    const int middles[4] = {6, 15, 24, 33};
    for (const BarsCase& c : cases) {
        panel->SetNetState(c.audio, c.down, c.up);
        const std::string name =
            std::to_string(c.audio) + "/" + std::to_string(c.down) + "/" + std::to_string(c.up);
        EXPECT_EQ(panel->GetLevel(), c.bars) << name;
        const wxImage picture =
            Picture(wxSize(40, 27), [&](wxDC& dc, const wxRect& r) { panel->DrawBars(dc, r); });
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(At(picture, middles[i], 25), i < c.bars ? c.colour : kBlack)
                << name << " bar " << i;
        // The tallest bar reaches y 7; above it only the outline of one bar.
        EXPECT_EQ(At(picture, 33, 8), c.bars == 4 ? c.colour : kBlack) << name;
        EXPECT_EQ(At(picture, 20, 0), c.bars == 1 ? kRed : kBlack) << name;
        EXPECT_EQ(At(picture, 0, 13), c.bars == 1 ? kRed : kBlack) << name;
    }
    EXPECT_EQ(panel->GetToolTipText(), "Network:\r\nUpload loss: 12%\r\nDownload loss: 45%");
    // The toolkit lays each "\r\n" out as one line break.
    PangoLayout* layout =
        gtk_widget_create_pango_layout(panel->GetHandle(), panel->GetToolTipText().utf8_str());
    EXPECT_EQ(pango_layout_get_line_count(layout), 3);
    g_object_unref(layout);
}

TEST_F(NetBars, ADoubleClickAsksForTheNetworkWindow) {
    wxFrame* frame = MakeParent();
    auto* panel = new wxAudioNetStatePanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(40, 27));
    std::vector<wxObject*> asked;
    frame->Bind(wxEVT_NET_STATE_CLICKED,
                [&](wxCommandEvent& e) { asked.push_back(e.GetEventObject()); });
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(asked, std::vector<wxObject*>{panel});
}

// Readings that advance by the same ticks each time.
class StepSource : public v7::platform::ICpuTimesSource {
public:
    bool Read(v7::platform::CpuTimes* times) override {
        now.nOwn += own;
        now.nTotal += total;
        now.nIdle += idle;
        *times = now;
        return true;
    }
    v7::platform::CpuTimes now{1000, 100000, 50000};
    uint64_t own = 50, total = 100, idle = 80;  // own 50 %, machine 20 %
};

class CpuChart : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        wxCpuUsagePanel::SetCpuSource(&m_source);
        m_frame = MakeParent();
        m_panel = new wxCpuUsagePanel(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(120, 30));
    }
    void TearDown() override {
        wxCpuUsagePanel::SetCpuSource(nullptr);
        PopupTest::TearDown();
    }
    void Resize(int width, int height) {
        wxSizeEvent size(wxSize(width, height));
        size.SetEventObject(m_panel);
        m_panel->GetEventHandler()->ProcessEvent(size);
    }
    StepSource m_source;
    wxFrame* m_frame = nullptr;
    wxCpuUsagePanel* m_panel = nullptr;
};

TEST_F(CpuChart, KeepsOneValueBeforeTheFirstSizeAndHalfItsPlotWidthAfter) {
    ASSERT_EQ(m_panel->GetMaxHistory(), 0);
    m_panel->Sample();
    // The first reading has nothing to compare with: 0, recorded as 1.
    EXPECT_EQ(m_panel->GetOwnHistory(), std::deque<int>{1});
    EXPECT_EQ(m_panel->GetAllHistory(), std::deque<int>{1});
    m_panel->Sample();
    m_panel->Sample();
    EXPECT_EQ(m_panel->GetOwnHistory(), std::deque<int>{50});
    EXPECT_EQ(m_panel->GetAllHistory(), std::deque<int>{20});
    EXPECT_EQ(m_panel->GetToolTipText(), "CPU:\r\nAll Processes: 20%\r\nCurrent Process: 50%");

    Resize(120, 30);
    EXPECT_EQ(m_panel->GetMaxHistory(), 45);
    for (int i = 0; i < 60; ++i) m_panel->Sample();
    EXPECT_EQ(m_panel->GetOwnHistory().size(), 45u);
    EXPECT_EQ(m_panel->GetAllHistory().size(), 45u);
}

TEST_F(CpuChart, PlotsHalfLoadHalfWayUp) {
    Resize(60, 30);
    for (int i = 0; i < 3; ++i) m_panel->Sample();
    ASSERT_EQ(m_panel->GetOwnHistory(), (std::deque<int>{1, 50, 50}));
    const wxImage picture =
        Picture(wxSize(60, 30), [&](wxDC& dc, const wxRect& r) { m_panel->DrawChart(dc, r); });
    // The own line from (32, 14) to (34, 14): 29 - 50 x 30 / 100.
    EXPECT_EQ(At(picture, 33, 14), kGreen);
    EXPECT_NE(At(picture, 33, 13), kGreen);
    EXPECT_NE(At(picture, 33, 15), kGreen);
    // The machine's line at 29 - 20 x 0.3 = 23, the grid on black.
    EXPECT_EQ(At(picture, 33, 23), kYellow);
    EXPECT_EQ(At(picture, 34, 3), wxColour(0, 64, 128));
    EXPECT_EQ(At(picture, 51, 27), kBlack);
}

TEST_F(CpuChart, LabelsTurnYellowAtHalfAndRedAtFourFifths) {
    const std::vector<std::pair<int, wxColour>> cases = {
        {1, *wxWHITE}, {49, *wxWHITE}, {50, kYellow}, {79, kYellow}, {80, kRed}, {100, kRed}};
    for (const auto& [percent, colour] : cases)
        EXPECT_EQ(wxCpuUsagePanel::LabelColour(percent), colour) << percent;
}

TEST_F(CpuChart, ABusyMachineIsLoggedAtMostOnceInFiveSeconds) {
    v7::platform::ManualTickClock clock(1000000);
    m_source.own = 30;
    m_source.idle = 5;  // own 30 %, machine 95 %
    const std::string line = "CPU Usage[Meetingdesk=30%, All=95%]";
    const size_t before = LogText().size();
    auto count = [&] {
        const std::string log = LogText().substr(before);
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    };
    std::vector<int> loggedAt;
    for (int second = 0; second <= 12; ++second) {
        const size_t lines = count();
        m_panel->Sample();
        if (count() != lines) loggedAt.push_back(second);
        clock.Advance(1000);
    }
    // The first reading says nothing; then the first busy one and every fifth second after it.
    EXPECT_EQ(loggedAt, (std::vector<int>{1, 6, 11}));
    // A busy machine with little of our own is no reason to write.
    m_source.own = 10;
    clock.Advance(10000);
    const size_t lines = count();
    m_panel->Sample();
    EXPECT_EQ(count(), lines);
}

}  // namespace
