// The level meter, drawn into a bitmap and counted by colour, and painted on
// the screen through its own paint handler.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <map>
#include <tuple>

#include "progress.h"
#include "window_snapshot.h"
#include "window_test_env.h"

namespace {

using namespace devprobe_test;

using Rgb = std::tuple<int, int, int>;
// Colours are compared exactly, channel by channel, so a change of one unit in what the meter
// paints fails these tests. Green, yellow and red are the zones; grey is the unlit field, and the
// other two are the dark and light lines of its sunken edge.
const Rgb kGreen{0, 192, 0};
const Rgb kYellow{192, 192, 0};
const Rgb kRed{192, 0, 0};
const Rgb kField{200, 200, 200};
const Rgb kShadow{130, 130, 130};
const Rgb kLight{255, 255, 255};

Rgb At(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// GetBottom and GetRight name the last row and column inside the rectangle, so the + 1 makes the
// loops cover it whole: wxRect(2, 2, 7, 10) visits 70 pixels. The rectangle must lie within the
// image. Callers keep the map non-const because counts[colour] then gives 0 for a colour that did
// not occur.
std::map<Rgb, int> CountColours(const wxImage& image, const wxRect& rect) {
    std::map<Rgb, int> counts;
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
        for (int x = rect.x; x < rect.GetRight() + 1; ++x) ++counts[At(image, x, y)];
    return counts;
}

class MeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "meters");
        // Reading the recorded assertions also empties the list, so a test sees just those raised
        // after this point.
        TakeAssertions();
    }
    void TearDown() override { m_pFrame->Destroy(); }

    // The meter's picture of the given size, as DoDraw paints it.
    wxImage Draw(int width, int height, int value, int range = 100, long style = wxGA_HORIZONTAL) {
        // The meter lives only for this one picture. It is a child of the frame, which needs no
        // showing because the drawing goes to a bitmap.
        auto* meter = new wxProgress(m_pFrame, wxID_ANY, range, wxDefaultPosition,
                                     wxSize(width, height), style);
        meter->SetValue(value);
        const wxImage image = Paint(*meter, width, height);
        meter->Destroy();
        return image;
    }

    static wxImage Paint(wxProgress& meter, int width, int height) {
        // With 24 bits there is no alpha channel, so the image read back holds the plain colours
        // that were painted.
        wxBitmap bitmap(width, height, 24);
        {
            wxMemoryDC dc(bitmap);
            // Black is none of the six colours, so a pixel that DoDraw leaves unpainted shows up
            // as a shortfall in the counts. The inner scope ends the DC and so releases the bitmap
            // before it is converted.
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            meter.DoDraw(dc, wxRect(0, 0, width, height));
        }
        return bitmap.ConvertToImage();
    }

    wxFrame* m_pFrame = nullptr;
};

TEST_F(MeterTest, TheLitSegmentsTakeTheirZonesColours) {
    struct Case {
        int width;
        int value;
        int range;
        int green, yellow, red;  // segments
    };
    // A meter 182 wide has (182 - 2 + 8) / 9 = 20 segments. Green takes the first half, yellow
    // goes on to three quarters and red has the rest: 10, 5 and 5. A value of 60 in 100 lights 12
    // of them, 10 green and 2 yellow.
    const Case cases[] = {
        {182, 0, 100, 0, 0, 0},    {182, 60, 100, 10, 2, 0},
        {182, 100, 100, 10, 5, 5}, {182, 50, 100, 10, 0, 0},
        {182, 0, 0, 0, 0, 0},      {182, 1, 0, 10, 5, 5},  // range 0 counts as 1
        {182, 250, 100, 10, 5, 5},                         // beyond the range: all
    };
    // At height 14 a segment is half the height wide, and two rows are left free above and below
    // it.
    constexpr int kSegmentPixels = 7 * 10;
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value) + " of " + std::to_string(c.range));
        const wxImage image = Draw(c.width, 14, c.value, c.range);
        std::map<Rgb, int> counts = CountColours(image, wxRect(0, 0, c.width, 14));
        EXPECT_EQ(counts[kGreen], c.green * kSegmentPixels);
        EXPECT_EQ(counts[kYellow], c.yellow * kSegmentPixels);
        EXPECT_EQ(counts[kRed], c.red * kSegmentPixels);
    }
    // Neither the range of 0 nor the value beyond the range may raise an assertion.
    EXPECT_TRUE(TakeAssertions().empty());
}

TEST_F(MeterTest, SegmentsAreSevenWideNineApartAndTenHighFromTheCorner) {
    const wxImage image = Draw(182, 14, 100);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        // The last segment, i = 19, starts at 2 + 19 * 9 = 173 and ends at 179. Column 180 is
        // still field and 181 is the edge, so the twenty fit without a cut.
        const int left = 2 + i * 9;
        const std::map<Rgb, int> inside = CountColours(image, wxRect(left, 2, 7, 10));
        // A single colour in the whole rectangle shows that no segment straddles two zones or has
        // a gap.
        ASSERT_EQ(inside.size(), 1u);
        EXPECT_EQ(inside.begin()->second, 70);
        EXPECT_NE(inside.begin()->first, kField);
        // The two columns after it and the rows around it are the field.
        EXPECT_EQ(At(image, left + 7, 6), kField);
        EXPECT_EQ(At(image, left + 3, 1), kField);
        EXPECT_EQ(At(image, left + 3, 12), kField);
    }
}

TEST_F(MeterTest, AnEmptyMeterIsTheSunkenFieldAlone) {
    const wxImage image = Draw(182, 14, 0);
    // The light bottom and right edges are drawn last, over the dark ones' ends.
    for (int x = 0; x < 182; ++x) {
        EXPECT_EQ(At(image, x, 0), x == 181 ? kLight : kShadow) << x;
        EXPECT_EQ(At(image, x, 13), kLight) << x;
    }
    // Row 13 is left out because the bottom left corner already belongs to the light edge.
    for (int y = 0; y < 13; ++y) {
        EXPECT_EQ(At(image, 0, y), kShadow) << y;
        EXPECT_EQ(At(image, 181, y), kLight) << y;
    }
    // Inside the one pixel edge, every pixel must be field.
    std::map<Rgb, int> inside = CountColours(image, wxRect(1, 1, 180, 12));
    EXPECT_EQ(inside[kField], 180 * 12);
}

TEST_F(MeterTest, TheLastSegmentIsCutAtTheRightEdge) {
    const wxImage image = Draw(96, 14, 100);
    // 11 segments: the last from x = 92, over the light edge, of which 4 columns lie inside the
    // control.
    EXPECT_EQ(At(image, 91, 6), kField);
    EXPECT_EQ(At(image, 92, 6), kRed);
    EXPECT_EQ(At(image, 95, 6), kRed);
    // Segments begin at row 2, so in row 1 the light edge is still visible above the cut one.
    EXPECT_EQ(At(image, 95, 1), kLight);
    std::map<Rgb, int> counts = CountColours(image, wxRect(0, 0, 96, 14));
    // 11 × 0.5 = 5 green, up to 8 yellow, the rest red.
    EXPECT_EQ(counts[kGreen], 5 * 70);
    EXPECT_EQ(counts[kYellow], 3 * 70);
    // Segments 8 and 9 are whole; segment 10 keeps 4 of its 7 columns, each 10 high.
    EXPECT_EQ(counts[kRed], 2 * 70 + 4 * 10);
}

TEST_F(MeterTest, TheSmoothStyleDrawsNoSegments) {
    // The value is the full range, so an empty field here comes from the style and not from a low
    // value.
    const wxImage image = Draw(182, 14, 100, 100, wxGA_HORIZONTAL | wxGA_SMOOTH);
    std::map<Rgb, int> counts = CountColours(image, wxRect(0, 0, 182, 14));
    EXPECT_EQ(counts.count(kGreen) + counts.count(kYellow) + counts.count(kRed), 0u);
    EXPECT_EQ(counts[kField], 180 * 12);
}

TEST_F(MeterTest, AZoneBeyondTheBarOrWithoutAColourIsRefused) {
    // A meter on the stack is destroyed when the test body ends, before TearDown destroys its
    // parent frame.
    wxProgress meter(m_pFrame, wxID_ANY, 100, wxDefaultPosition, wxSize(182, 14));
    ASSERT_EQ(meter.GetZones().size(), 3u);
    EXPECT_FALSE(meter.AddZone(1.5f, wxColour(0, 0, 255)));
    // The expected strings are the text of the asserted conditions, so rewording a condition in
    // AddZone breaks this test even if it behaves the same. A limit of exactly 1.0 is accepted, as
    // the last zone below shows.
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"fp <= 1.0f"});
    EXPECT_FALSE(meter.AddZone(0.9f, wxColour()));
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"color.IsOk()"});
    EXPECT_EQ(meter.GetZones().size(), 3u);

    // Without zones every lit segment is green; a zone of its own colours them again.
    meter.ClearZones();
    meter.SetValue(100);
    std::map<Rgb, int> counts = CountColours(Paint(meter, 182, 14), wxRect(0, 0, 182, 14));
    EXPECT_EQ(counts[kGreen], 20 * 70);
    EXPECT_TRUE(meter.AddZone(1.0f, wxColour(0, 0, 255)));
    counts = CountColours(Paint(meter, 182, 14), wxRect(0, 0, 182, 14));
    EXPECT_EQ(counts[Rgb(0, 0, 255)], 20 * 70);
}

TEST_F(MeterTest, ATwoStepMeterKeepsTheGaugeOperations) {
    // The default constructor makes no window; Create does, and it must set up the same three
    // zones as the one-step constructor.
    wxProgress meter;
    ASSERT_TRUE(meter.Create(m_pFrame, wxID_ANY, 50, wxDefaultPosition, wxSize(120, 14)));
    EXPECT_EQ(meter.GetRange(), 50);
    EXPECT_EQ(meter.GetValue(), 0);
    // The range grows first because 120 lies beyond the 50 given to Create.
    meter.SetRange(200);
    meter.SetValue(120);
    EXPECT_EQ(meter.GetRange(), 200);
    EXPECT_EQ(meter.GetValue(), 120);
    EXPECT_FALSE(meter.IsSmooth());
    EXPECT_EQ(meter.GetZones().size(), 3u);
}

TEST_F(MeterTest, MetersOnTheScreenShowTheirValues) {
    // Three meters at 0, 60 and 100, painted by the toolkit through their paint handlers.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    std::vector<wxProgress*> meters;
    for (int value : {0, 60, 100}) {
        auto* meter = new wxProgress(m_pFrame, wxID_ANY, 100, wxDefaultPosition, wxSize(182, 14));
        // The minimum size keeps the sizer from making the meter smaller, so the counts for a 182
        // by 14 meter hold on the screen too.
        meter->SetMinSize(wxSize(182, 14));
        // They start at 0, 30 and 50, so the later calls really change the second and third.
        meter->SetValue(value / 2);
        sizer->Add(meter, 0, wxALL, 4);
        meters.push_back(meter);
    }
    m_pFrame->SetSizerAndFit(sizer);
    m_pFrame->Show();
    Settle(m_pFrame);
    // A new value repaints: the meters are set after they were first shown.
    meters[1]->SetValue(60);
    meters[2]->SetValue(100);
    Settle(m_pFrame);

    const std::string png = ArtifactPath("meters-0-60-100.png");
    ASSERT_TRUE(v7test::SaveWindowSnapshot(m_pFrame, png));
    wxImage shot;
    ASSERT_TRUE(shot.LoadFile(png, wxBITMAP_TYPE_PNG));
    const int expected[3][3] = {{0, 0, 0}, {10, 2, 0}, {10, 5, 5}};
    for (size_t i = 0; i < meters.size(); ++i) {
        SCOPED_TRACE("meter " + std::to_string(i));
        const wxRect rect = meters[i]->GetRect();
        std::map<Rgb, int> counts = CountColours(shot, rect);
        EXPECT_EQ(counts[kGreen], expected[i][0] * 70);
        EXPECT_EQ(counts[kYellow], expected[i][1] * 70);
        EXPECT_EQ(counts[kRed], expected[i][2] * 70);
        // The dark top left corner confirms that the meter's rectangle and the snapshot share one
        // origin.
        EXPECT_EQ(At(shot, rect.x, rect.y), kShadow);
    }
}

}  // namespace
