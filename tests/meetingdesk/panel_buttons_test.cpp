// The owner-drawn panel buttons: the release-inside rule of their mouse
// handling with the events it sends, Enable, the per-state frames and the
// stretched draw read back from a memory picture, creation by class name.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/tglbtn.h>

#include <string>
#include <vector>

#include "popups/panel_buttons.h"
#include "popup_test_env.h"

using namespace popup_test;

namespace {

// Four 10 x 10 frames, each one colour of its own.
const wxColour kFrameColours[4] = {wxColour(200, 0, 0), wxColour(0, 200, 0), wxColour(0, 0, 200),
                                   wxColour(90, 90, 90)};

// Frame i covers x from i * 10 to i * 10 + 9, so frame 2 (blue) is columns 20 to 29. A test can
// tell which frame was drawn from a single pixel.
wxImage Strip() {
    wxBitmap strip(40, 10, 24);
    {
        wxMemoryDC dc(strip);
        // Without this the default pen would outline each rectangle in black, and the edge pixels
        // would no longer have the frame's colour.
        dc.SetPen(*wxTRANSPARENT_PEN);
        for (int i = 0; i < 4; ++i) {
            dc.SetBrush(wxBrush(kFrameColours[i]));
            dc.DrawRectangle(i * 10, 0, 10, 10);
        }
    }
    // The inner block has destroyed the DC by now, which releases the bitmap; a bitmap should not
    // be read while it is still selected into a DC.
    return strip.ConvertToImage();
}

// What the button draws over a client area of the size, as a picture.
wxImage Drawn(wxPanelButtonBase* button, const wxSize& size) {
    wxBitmap picture(size, 24);
    {
        wxMemoryDC dc(picture);
        // White is none of the four frame colours, so a pixel the button leaves unpainted cannot
        // pass for a frame.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // Calling the draw directly needs no paint event and no visible window, and the rectangle
        // may differ from the button's own size.
        button->OnCustomDraw(dc, wxRect(size));
    }
    return picture.ConvertToImage();
}

wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

class PanelButtons : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_frame = MakeParent();
        // Command events propagate from a child to its parent, so handlers on the frame hear every
        // button made in it.
        m_frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { clicks.push_back(e.GetId()); });
        m_frame->Bind(wxEVT_TOGGLEBUTTON,
                      [this](wxCommandEvent& e) { toggles.push_back(e.GetInt()); });
    }
    // The frame is the parent and deletes the button, so tests never do. A refused strip is
    // reported as a failure, but the button is still returned.
    template <typename Button>
    Button* Make(int id) {
        auto* button = new Button(m_frame, id, wxPoint(0, 0), wxSize(10, 10));
        EXPECT_TRUE(button->SetImages(Strip(), 4));
        // Sets 10 x 10 again after the strip is loaded, because the tests' inside and outside
        // points rely on that size.
        button->SetSize(10, 10);
        return button;
    }
    // Delivers the event synchronously, without a real pointer. The default (5, 5) is inside the
    // 10 x 10 button, (50, 50) outside. The event does not report the left button as held, so a
    // motion between press and release has to rely on the press the button remembers.
    static void Mouse(wxWindow* button, wxEventType type, int x = 5, int y = 5) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    wxFrame* m_frame = nullptr;
    std::vector<int> clicks;
    std::vector<int> toggles;
};

TEST_F(PanelButtons, APushButtonClicksOnlyOnAReleaseInsideAfterAPressInside) {
    auto* button = Make<wxPanelButton>(300);
    // Pressed inside, released outside: nothing, and the normal frame again.
    Mouse(button, wxEVT_LEFT_DOWN);
    EXPECT_EQ(button->GetVisualState(), wxPanelButton::kPressed);
    Mouse(button, wxEVT_LEFT_UP, 50, 50);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(button->GetVisualState(), wxPanelButton::kNormal);
    EXPECT_EQ(At(Drawn(button, wxSize(10, 10)), 5, 5), kFrameColours[0]);

    // A press that moves within the button and is released there clicks once.
    Mouse(button, wxEVT_LEFT_DOWN);
    Mouse(button, wxEVT_MOTION, 6, 6);
    EXPECT_EQ(button->GetVisualState(), wxPanelButton::kPressed);
    Mouse(button, wxEVT_LEFT_UP);
    EXPECT_EQ(clicks, std::vector<int>{300});
    // The pointer is still over the button after the click, so it shows hover (frame 2) and not
    // normal (frame 0).
    EXPECT_EQ(button->GetVisualState(), wxPanelButton::kHover);
    EXPECT_EQ(At(Drawn(button, wxSize(10, 10)), 5, 5), kFrameColours[2]);

    // A press that left the button is dropped, even when the release comes back inside.
    Mouse(button, wxEVT_LEFT_DOWN);
    Mouse(button, wxEVT_MOTION, 40, 40);
    Mouse(button, wxEVT_MOTION);
    Mouse(button, wxEVT_LEFT_UP);
    // Still the one click from the step before: returning to (5, 5) does not revive the press
    // dropped at (40, 40).
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(PanelButtons, DisablingShowsTheDisabledFrameAtOnceAndASecondCallChangesNothing) {
    auto* button = Make<wxPanelButton>(301);
    // Lets the events of creation run and then discards any repaint they asked for, so the next
    // check sees only the request made by Enable.
    RunEvents(100);
    (void)v7test::TakeRequestedRepaint(*button);
    EXPECT_TRUE(button->Enable(false));
    EXPECT_TRUE(v7test::TakeRequestedRepaint(*button)) << "the disabled frame is not painted";
    EXPECT_EQ(button->GetVisualState(), wxPanelButton::kDisabled);
    EXPECT_EQ(At(Drawn(button, wxSize(10, 10)), 5, 5), kFrameColours[3]);
    (void)v7test::TakeRequestedRepaint(*button);
    // The result is true here too, unlike wxWindow::Enable, which returns false when the state
    // does not change; only the missing repaint shows that nothing happened.
    EXPECT_TRUE(button->Enable(false));
    EXPECT_FALSE(v7test::TakeRequestedRepaint(*button)) << "the second call painted again";
    // Disabled, it is deaf to the mouse.
    Mouse(button, wxEVT_LEFT_DOWN);
    Mouse(button, wxEVT_LEFT_UP);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(button->GetVisualState(), wxPanelButton::kDisabled);
    // Another disabled index is drawn for the same state.
    button->SetImageDisabled(0);
    EXPECT_EQ(At(Drawn(button, wxSize(10, 10)), 5, 5), kFrameColours[0]);
    EXPECT_TRUE(button->Enable(true));
    EXPECT_EQ(button->GetVisualState(), wxPanelButton::kNormal);
}

TEST_F(PanelButtons, AnIndexWithoutAFrameKeepsTheOldOne) {
    auto* button = Make<wxPanelButton>(302);
    // The strip has frames 0 to 3, so 7 raises an assertion and hovering keeps index 2, as the
    // motion below shows.
    button->SetImageHovering(7);
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"bmp.IsOk()"});
    Mouse(button, wxEVT_MOTION);
    EXPECT_EQ(button->GetShownImage(), 2);
    EXPECT_FALSE(button->SetImages(wxImage(), 4));
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"img.IsOk()"});
}

TEST_F(PanelButtons, ALargerButtonShowsItsFrameStretchedOverTheWholeClientArea) {
    auto* button = Make<wxPanelButton>(303);
    // The button itself stays 10 x 10; only the rectangle passed to the draw is 40 x 30.
    // Unstretched, the frame would leave (39, 29) white, and a neighbouring frame's green blended
    // into the right edge would fail the exact comparison.
    const wxImage picture = Drawn(button, wxSize(40, 30));
    for (const wxPoint corner :
         {wxPoint(0, 0), wxPoint(39, 0), wxPoint(0, 29), wxPoint(39, 29), wxPoint(20, 15)})
        EXPECT_EQ(At(picture, corner.x, corner.y), kFrameColours[0]) << corner.x << "," << corner.y;
}

TEST_F(PanelButtons, AToggleButtonFlipsOnAReleaseInsideAfterAPressInside) {
    auto* button = Make<wxPanelToggleButton>(304);
    Mouse(button, wxEVT_LEFT_DOWN);
    Mouse(button, wxEVT_LEFT_UP, 50, 50);
    EXPECT_FALSE(button->IsToggled());
    EXPECT_EQ(button->GetVisualState(), wxPanelToggleButton::kNormal);

    // The pointer may tremble between press and release.
    Mouse(button, wxEVT_LEFT_DOWN);
    Mouse(button, wxEVT_MOTION, 6, 5);
    Mouse(button, wxEVT_LEFT_UP);
    EXPECT_TRUE(button->IsToggled());
    // Once toggled, the button rests in the pressed state, where a push button would go to hover;
    // leaving the window does not change that either.
    EXPECT_EQ(button->GetVisualState(), wxPanelToggleButton::kPressed);
    EXPECT_EQ(At(Drawn(button, wxSize(10, 10)), 5, 5), kFrameColours[1]);
    Mouse(button, wxEVT_LEAVE_WINDOW, 50, 50);
    EXPECT_EQ(button->GetVisualState(), wxPanelToggleButton::kPressed);

    Mouse(button, wxEVT_LEFT_DOWN);
    Mouse(button, wxEVT_LEFT_UP);
    EXPECT_FALSE(button->IsToggled());
    EXPECT_EQ(button->GetVisualState(), wxPanelToggleButton::kHover);
    // One entry per completed click, carrying the new state: 1 for on, then 0 for off. The release
    // at (50, 50) added none.
    EXPECT_EQ(toggles, (std::vector<int>{1, 0}));

    // SetToggled sends nothing.
    button->SetToggled(true);
    EXPECT_TRUE(button->IsToggled());
    EXPECT_EQ(toggles.size(), 2u);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(PanelButtons, AreMadeByTheirClassNames) {
    for (const char* name : {"wxPanelButton", "wxPanelToggleButton"}) {
        // Goes through wxWidgets' run-time class table and the default constructor. An
        // unregistered name gives null, which the assertion below catches before the pointer is
        // used.
        wxObject* made = wxCreateDynamicObject(name);
        auto* button = dynamic_cast<wxPanelButtonBase*>(made);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->IsKindOf(wxCLASSINFO(wxPanel)));
        EXPECT_EQ(button->GetShownImage(), 0);
        // Create was never called, so no parent owns this object and the test must delete it.
        delete made;
    }
    // Two-step creation: from Create on the frame owns this button, so there is no delete here.
    auto* button = new wxPanelButton;
    ASSERT_TRUE(button->Create(m_frame, 305));
    EXPECT_EQ(button->GetName(), "wxPanelButton");
    // A button without a strip paints its background alone.
    EXPECT_EQ(button->GetFrameCount(), 0);
    m_frame->Show();
    button->SetSize(20, 20);
    button->Refresh();
    // Update paints at once instead of waiting for the event loop, so the paint handler runs with
    // no frames inside this test; nothing is compared afterwards.
    button->Update();
}

}  // namespace
