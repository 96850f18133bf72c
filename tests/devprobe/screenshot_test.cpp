// Pictures of the wizard on the screen: its four pages without devices, the
// Enter face a skin puts in place, and the title through a catalogue.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "child_process.h"
#include "test_paths.h"
#include "v7_common/program_dir.h"
#include "window_snapshot.h"
#include "window_test_env.h"

namespace {

using namespace devprobe_test;

// The picture takes a round trip through a PNG file at ArtifactPath, which also stays behind for a
// person to look at. When saving or loading fails, the returned image is not valid, so callers
// test IsOk before they read a pixel.
wxImage Snapshot(wxWindow* window, const std::string& name) {
    const std::string png = ArtifactPath(name);
    wxImage image;
    if (v7test::SaveWindowSnapshot(window, png)) image.LoadFile(png, wxBITMAP_TYPE_PNG);
    return image;
}

wxColour ColourAt(const wxImage& image, const wxPoint& point) {
    return wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y),
                    image.GetBlue(point.x, point.y));
}

// A point of `id`'s window in the dialog's picture, `inset` pixels inside its top-left corner.
wxPoint InPicture(wxWindow* dialog, int id, int inset = 3) {
    wxWindow* window = dialog->FindWindow(id);
    // Going through screen coordinates works at whatever depth the window is nested, while its own
    // position would be relative to its direct parent only.
    return dialog->ScreenToClient(window->ClientToScreen(wxPoint(inset, inset)));
}

TEST(WizardScreenshots, TheFourPagesWithoutDevices) {
    // The program directory is one setting for the whole process, so it is set here explicitly and
    // the cases that change it put it back.
    v7::common::SetProgramDir(v7test::ProgramDir());
    Wizard wizard;
    const struct {
        int page;
        const char* file;
        int area;  // a part of the page that shows its own colour
        wxColour colour;
    } pages[] = {
        {kPreviewPage, "page-0-preview.png", ID_PREVIEW_AREA, *wxBLACK},
        {kVideoCapturePage, "page-1-video-capture.png", ID_VIDEO_PREVIEW_AREA, *wxBLACK},
        {kAudioCapturePage, "page-2-audio-capture.png", ID_CAPTURE_PAGE, *wxWHITE},
        {kAudioPlaybackPage, "page-3-audio-playback.png", ID_PLAYBACK_PAGE, *wxWHITE},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.file);
        wizard->ShowPage(p.page);
        Settle(wizard.Get());
        const wxImage shot = Snapshot(wizard.Get(), p.file);
        // An assertion here ends the whole test, because the pixel reads below need a valid image.
        ASSERT_TRUE(shot.IsOk());
        // Equal sizes are what let InPicture's client coordinates serve as pixel coordinates
        // without scaling.
        EXPECT_EQ(shot.GetSize(), wizard->GetClientSize());
        EXPECT_EQ(ColourAt(shot, InPicture(wizard.Get(), p.area)), p.colour);
        // The dialog's own grey around the page buttons.
        EXPECT_EQ(ColourAt(shot, wxPoint(1, 1)), wxColour(192, 192, 192));
    }
}

TEST(WizardScreenshots, ASkinsEnterFaceIsShownPixelForPixel) {
    v7test::TempDir program;
    const std::string folder = program.Path() + "/skin/images/conference/button";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    // A face no built-in picture has: every pixel differs from its neighbours.
    wxImage face(310, 64);
    // The remainders keep each channel within a byte: pixel (309, 63) becomes red 2163 % 256 =
    // 115, green 2262 % 256 = 214 and blue 19467 % 256 = 11.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 310; ++x)
            face.SetRGB(x, y, (x * 7) % 256, (y * 31 + x) % 256, (x * y) % 256);
    // PNG loses nothing, which the exact comparison further down depends on.
    ASSERT_TRUE(face.SaveFile(folder + "/conference.png", wxBITMAP_TYPE_PNG));
    v7::common::SetProgramDir(program.Path());

    Wizard wizard;
    const wxImage shot = Snapshot(wizard.Get(), "enter-with-skin.png");
    // Put back before the first assertion that can leave the test after the change, so a failed
    // picture does not leave later cases with the temporary folder.
    v7::common::SetProgramDir(v7test::ProgramDir());
    ASSERT_TRUE(shot.IsOk());

    // Find the face inside the Enter button's picture and compare every pixel.
    const wxRect button(InPicture(wizard.Get(), ID_ENTER, 0),
                        wizard->FindWindow(ID_ENTER)->GetSize());
    bool found = false;
    // GetBottom is the last row inside the rectangle, hence the + 1. For a button at y 100 with
    // height 70 it is 169, and top runs from 100 to 106, since 106 + 64 = 170. A button smaller
    // than the face gives no position to try, and found stays false.
    for (int top = button.y; !found && top + 64 <= button.GetBottom() + 1; ++top) {
        for (int left = button.x; !found && left + 310 <= button.GetRight() + 1; ++left) {
            bool same = true;
            for (int y = 0; same && y < 64; ++y)
                for (int x = 0; same && x < 310; ++x)
                    same = shot.GetRed(left + x, top + y) == face.GetRed(x, y) &&
                           shot.GetGreen(left + x, top + y) == face.GetGreen(x, y) &&
                           shot.GetBlue(left + x, top + y) == face.GetBlue(x, y);
            found = same;
        }
    }
    EXPECT_TRUE(found) << "the Enter button does not show conference.png";
}

TEST(WizardScreenshots, TheBuiltInEnterFaceWithoutASkin) {
    v7test::TempDir program;  // no skin folder at all
    v7::common::SetProgramDir(program.Path());
    Wizard wizard;
    // Restored as soon as the wizard stands, so this case counts on the pictures being chosen
    // during construction.
    v7::common::SetProgramDir(v7test::ProgramDir());
    const DevprobePictures& pictures = wizard->Pictures();
    EXPECT_EQ(pictures.enter.GetSize(), wxSize(310, 64));
    EXPECT_EQ(pictures.exit.GetSize(), wxSize(20, 20));
    for (const wxBitmap& page : pictures.pages) EXPECT_EQ(page.GetSize(), wxSize(64, 64));
    for (const wxBitmap& small : pictures.small) EXPECT_EQ(small.GetSize(), wxSize(30, 30));
    EXPECT_TRUE(Snapshot(wizard.Get(), "enter-built-in.png").IsOk());
}

TEST(WizardTranslation, TheTitleFollowsTheCatalogueAndIsEnglishWithoutOne) {
    v7test::TempDir lang;
    ASSERT_EQ(::mkdir((lang.Path() + "/de").c_str(), 0755), 0);
    // The entry with the empty msgid is the catalogue's header and names the charset of the texts.
    // The literal is split after \xbc because the f that follows is a hex digit and would be read
    // as part of the escape.
    lang.Write("devprobe.po",
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
               "msgid \"Meetingdesk A/V Test\"\nmsgstr \"Meetingdesk A/V-Pr\xc3\xbc"
               "fung\"\n\n"
               "msgid \"Exit\"\nmsgstr \"Beenden\"\n");
    ASSERT_EQ(std::system(("msgfmt -o '" + lang.Path() + "/de/devprobe.mo' '" + lang.Path() +
                           "/devprobe.po'")
                              .c_str()),
              0);
    auto* translations = new wxTranslations;
    // Set takes ownership of the object, so nothing here deletes it.
    wxTranslations::Set(translations);
    // The prefix has to be known before AddCatalog searches; wx then finds de/devprobe.mo beneath
    // it.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(lang.Path()));
    translations->SetLanguage("de");
    ASSERT_TRUE(translations->AddCatalog("devprobe"));
    {
        // The enclosing block destroys this wizard before its translations are removed.
        Wizard wizard;
        EXPECT_EQ(wizard->GetTitle().utf8_string(),
                  "Meetingdesk A/V-Pr\xc3\xbc"
                  "fung");
        bool titleShown = false;
        for (wxWindow* child : wizard->GetChildren()) {
            titleShown = titleShown || child->GetLabel().utf8_string() ==
                                           "Meetingdesk A/V-Pr\xc3\xbc"
                                           "fung";
        }
        EXPECT_TRUE(titleShown);
        EXPECT_EQ(wizard->FindWindow(ID_EXIT)->GetToolTipText(), "Beenden");
        EXPECT_TRUE(Snapshot(wizard.Get(), "title-translated.png").IsOk());
    }
    // This deletes the German translations, and with none set the source texts themselves are
    // shown.
    wxTranslations::Set(nullptr);
    Wizard english;
    EXPECT_EQ(english->GetTitle(), "Meetingdesk A/V Test");
    EXPECT_EQ(english->FindWindow(ID_EXIT)->GetToolTipText(), "Exit");
}

}  // namespace
