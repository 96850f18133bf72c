/*
 * Shows a red frame over a blue one at the same place, saves the covered one and reads the middle
 * pixel back, so a picture grabbed from the screen would come out red. The test starts and ends
 * the toolkit itself around these steps.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <cstdlib>
#include <string>

#include "window_snapshot.h"
#include "test_temp.h"

namespace {

// A frame filled with one colour, shown at a fixed place on the screen.
wxFrame* ColouredFrame(const wxColour& colour) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "snapshot", wxPoint(50, 50), wxSize(200, 150));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(colour);
    frame->Show();
    return frame;
}

TEST(WindowSnapshot, ShowsTheWindowItselfEvenWhenAnotherCoversIt) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr)
        << "the window tests need an X display (scripts/test gives Xvfb)";
    wxApp::SetInstance(new wxApp);
    int argc = 1;
    char name[] = "window_snapshot_test";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    ASSERT_TRUE(wxTheApp->CallOnInit());
    wxInitAllImageHandlers();

    wxFrame* below = ColouredFrame(*wxBLUE);
    wxFrame* above = ColouredFrame(*wxRED);  // same place, on top
    above->Raise();

    std::string path = v7test::RunTempPath("v7-snapshot-XXXXXX.png");
    // The 4 is the length of ".png", which stays in place while the six X before it are
    // overwritten in the string.
    const int fd = ::mkstemps(path.data(), 4);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(v7test::SaveWindowSnapshot(below, path));

    wxImage image;
    ASSERT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_PNG));
    ::unlink(path.c_str());
    ASSERT_GT(image.GetWidth(), 20);
    const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
    // Blue is (0, 0, 255) and red is (255, 0, 0), so the covering frame would fail both checks.
    EXPECT_EQ(image.GetRed(x, y), 0);
    EXPECT_EQ(image.GetBlue(x, y), 255);

    EXPECT_FALSE(v7test::SaveWindowSnapshot(nullptr, path));
    below->Destroy();
    above->Destroy();
    // Destroy() on a frame only queues its deletion, so events run once more before the toolkit
    // ends.
    wxTheApp->Yield(true);
    wxTheApp->OnExit();
    wxEntryCleanup();
}

}  // namespace
