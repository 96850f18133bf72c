// The wizard's window over a scripted device logic: its controls as the live
// window tree holds them, the pages, dragging with the real pointer, the
// three endings and the settings they save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
// After GoogleTest and the toolkit: Xlib's macros (None, Bool, Status) would rename their words.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "progress.h"
#include "v7_common/profile_dir.h"
#include "window_test_env.h"
#include "wx_test_app.h"

namespace {

using namespace devprobe_test;

// Builds the wizard's dialog over a device logic that notes its calls instead of driving hardware,
// then checks the controls, the notes and the saved general.ini. Most tests hold a Wizard, which
// opens the dialog and destroys it at scope end, and steer it through a DeviceScript shared with
// the logic: flags go in, call names come out. Clicks, pointer moves and X messages go through the
// toolkit's event loop, so tests wait for a state instead of assuming it. The settings file
// outlives a dialog, so the settings and ending tests put it into a known state before they open
// one.
enum class Kind {
    kDialog,
    kText,
    kPictureButton,
    kPanel,
    kStaticPicture,
    kChoice,
    kCheckBox,
    kSlider,
    kMeter,
    kLine
};

// A dynamic_cast also accepts derived classes, so the kind in a table row is the least a control
// must be. A null window gives false for each kind.
bool IsKind(wxWindow* window, Kind kind) {
    switch (kind) {
        case Kind::kDialog:
            return dynamic_cast<wxDialog*>(window) != nullptr;
        case Kind::kText:
            return dynamic_cast<wxStaticText*>(window) != nullptr;
        case Kind::kPictureButton:
            return dynamic_cast<wxBitmapButton*>(window) != nullptr;
        case Kind::kPanel:
            return dynamic_cast<wxPanel*>(window) != nullptr;
        case Kind::kStaticPicture:
            return dynamic_cast<wxStaticBitmap*>(window) != nullptr;
        case Kind::kChoice:
            return dynamic_cast<wxChoice*>(window) != nullptr;
        case Kind::kCheckBox:
            return dynamic_cast<wxCheckBox*>(window) != nullptr;
        case Kind::kSlider:
            return dynamic_cast<wxSlider*>(window) != nullptr;
        case Kind::kMeter:
            return dynamic_cast<wxProgress*>(window) != nullptr;
        case Kind::kLine:
            return dynamic_cast<wxStaticLine*>(window) != nullptr;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // that warns about unhandled enumerators points here when a kind is added.
    return false;
}

// A control's text as the user meets it: a picture button's tooltip, else its
// label with the wrapping undone.
std::string ShownText(wxWindow* window) {
    // Picture buttons go first because their words are expected in the tooltip; the label path
    // below would miss them.
    if (dynamic_cast<wxBitmapButton*>(window) != nullptr)
        return window->GetToolTipText().utf8_string();
    wxString label = window->GetLabel();
    // Wrapping puts a newline where a space stood, so one space for each newline restores the
    // sentence: "read\nfollowing:" becomes "read following:". The expected texts can then stay
    // independent of where the lines break.
    label.Replace("\n", " ");
    return label.utf8_string();
}

// The background expected of the dialog, the preview page and that page's check box. The other
// three pages are expected to be white.
const wxColour kGrey(192, 192, 192);

// A table holds the expected state, one row for each control with an id of its own. The loop
// checks the rows; the texts and lines that share one id are gathered separately further down.
TEST(WizardWindow, EveryControlHasItsIdKindParentTextAndFirstState) {
    Wizard wizard;
    devprobedlg* dialog = wizard.Get();

    struct Row {
        int id;
        Kind kind;
        int parent;  // 0: none
        const char* text;
        // The window's own flag, not whether it can be seen: the camera list is expected to be
        // shown although the page that holds it is hidden.
        bool shown;
        // The capture volume slider is the single row expected to be disabled at the start.
        bool enabled;
        // Filled for check boxes alone. The loop casts the window statically when a value is
        // present, so a value on a row of another kind would read an object of the wrong type.
        std::optional<bool> checked;
        // Empty leaves the colour unchecked.
        std::optional<wxColour> background;
    };
    const Row rows[] = {
        {ID_DEVPROBEDLG, Kind::kDialog, 0, "Meetingdesk A/V Test", true, true, {}, kGrey},
        {ID_EXIT, Kind::kPictureButton, ID_DEVPROBEDLG, "Exit", true, true, {}, {}},
        {ID_PREVIEW_PAGE_BUTTON,
         Kind::kPictureButton,
         ID_DEVPROBEDLG,
         "Preview",
         true,
         true,
         {},
         {}},
        {ID_VIDEO_PAGE_BUTTON,
         Kind::kPictureButton,
         ID_DEVPROBEDLG,
         "Adjust Video Capture",
         true,
         true,
         {},
         {}},
        {ID_CAPTURE_PAGE_BUTTON,
         Kind::kPictureButton,
         ID_DEVPROBEDLG,
         "Adjust Audio Capture",
         true,
         true,
         {},
         {}},
        {ID_PLAYBACK_PAGE_BUTTON,
         Kind::kPictureButton,
         ID_DEVPROBEDLG,
         "Adjust Audio Playback",
         true,
         true,
         {},
         {}},
        {ID_VIDEO_PAGE, Kind::kPanel, ID_DEVPROBEDLG, "", false, true, {}, *wxWHITE},
        {ID_VIDEO_SIGN, Kind::kStaticPicture, ID_VIDEO_PAGE, "", true, true, {}, {}},
        {ID_CAMERAS, Kind::kChoice, ID_VIDEO_PAGE, "", true, true, {}, {}},
        {ID_VIDEO_PREVIEW_AREA, Kind::kPanel, ID_VIDEO_PAGE, "", true, true, {}, *wxBLACK},
        {ID_SELECT_INPUT, Kind::kPictureButton, ID_VIDEO_PAGE, "Select Input", true, true, {}, {}},
        {ID_VIDEO_SETTING,
         Kind::kPictureButton,
         ID_VIDEO_PAGE,
         "Video Setting",
         true,
         true,
         {},
         {}},
        {ID_VIDEO_ENABLE, Kind::kCheckBox, ID_VIDEO_PAGE, "Enable Video", true, true, true, {}},
        {ID_CAPTURE_PAGE, Kind::kPanel, ID_DEVPROBEDLG, "", false, true, {}, *wxWHITE},
        {ID_CAPTURE_SIGN, Kind::kStaticPicture, ID_CAPTURE_PAGE, "", true, true, {}, {}},
        {ID_MICROPHONES, Kind::kChoice, ID_CAPTURE_PAGE, "", true, true, {}, {}},
        {ID_TEST_MICROPHONE,
         Kind::kPictureButton,
         ID_CAPTURE_PAGE,
         "Test Microphone",
         true,
         true,
         {},
         {}},
        {ID_CAPTURE_VOLUME, Kind::kSlider, ID_CAPTURE_PAGE, "", true, false, {}, {}},
        {ID_ADVANCED_CAPTURE,
         Kind::kPictureButton,
         ID_CAPTURE_PAGE,
         "Advanced Audio Capture Settings",
         true,
         true,
         {},
         {}},
        {ID_CAPTURE_METER, Kind::kMeter, ID_CAPTURE_PAGE, "", true, true, {}, {}},
        {ID_PLAYBACK_PAGE, Kind::kPanel, ID_DEVPROBEDLG, "", false, true, {}, *wxWHITE},
        {ID_PLAYBACK_SIGN, Kind::kStaticPicture, ID_PLAYBACK_PAGE, "", true, true, {}, {}},
        {ID_SPEAKERS, Kind::kChoice, ID_PLAYBACK_PAGE, "", true, true, {}, {}},
        {ID_PLAY_TEST_SOUND,
         Kind::kPictureButton,
         ID_PLAYBACK_PAGE,
         "Play Test Sound",
         true,
         true,
         {},
         {}},
        {ID_PLAYBACK_VOLUME, Kind::kSlider, ID_PLAYBACK_PAGE, "", true, true, {}, {}},
        {ID_ADVANCED_PLAYBACK,
         Kind::kPictureButton,
         ID_PLAYBACK_PAGE,
         "Advanced Audio Playback Settings",
         true,
         true,
         {},
         {}},
        {ID_PLAYBACK_METER, Kind::kMeter, ID_PLAYBACK_PAGE, "", true, true, {}, {}},
        {ID_PREVIEW_PAGE, Kind::kPanel, ID_DEVPROBEDLG, "", true, true, {}, kGrey},
        {ID_PREVIEW_AREA, Kind::kPanel, ID_PREVIEW_PAGE, "", true, true, {}, *wxBLACK},
        {ID_PREVIEW_VIDEO_ENABLE, Kind::kCheckBox, ID_PREVIEW_PAGE, "Enable Video", true, true,
         true, kGrey},
        {ID_PREVIEW_METER, Kind::kMeter, ID_PREVIEW_PAGE, "", true, true, {}, {}},
        {ID_ENTER,
         Kind::kPictureButton,
         ID_DEVPROBEDLG,
         "Enter Conference Room",
         true,
         true,
         {},
         {}},
        {ID_DONT_SHOW_AGAIN,
         Kind::kCheckBox,
         ID_DEVPROBEDLG,
         "Don't show this dialog next time",
         true,
         true,
         true,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // The search goes down through the whole tree, so a control placed on the wrong page is
        // still found and then fails on its parent, which is the more telling message.
        wxWindow* window = row.id == ID_DEVPROBEDLG ? dialog : dialog->FindWindow(row.id);
        // Ends the test here, since the lines below dereference the window.
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsKind(window, row.kind));
        // A window without a parent counts as 0, the value in the dialog's row.
        EXPECT_EQ(window->GetParent() ? window->GetParent()->GetId() : 0, row.parent);
        if (row.id == ID_DEVPROBEDLG) {
            EXPECT_EQ(dialog->GetTitle().utf8_string(), row.text);
        } else {
            EXPECT_EQ(ShownText(window), row.text);
        }
        EXPECT_EQ(window->IsShown(), row.shown);
        EXPECT_EQ(window->IsEnabled(), row.enabled);
        if (row.checked) {
            EXPECT_EQ(static_cast<wxCheckBox*>(window)->GetValue(), *row.checked);
        }
        if (row.background) {
            EXPECT_EQ(window->GetBackgroundColour(), *row.background);
        }
        if (row.kind == Kind::kChoice) {
            // Nothing in the scripted logic offers a device here, so the camera, microphone and
            // speaker lists must all be empty.
            EXPECT_EQ(static_cast<wxChoice*>(window)->GetCount(), 0u);
        }
        if (row.kind == Kind::kSlider) {
            auto* slider = static_cast<wxSlider*>(window);
            EXPECT_EQ(slider->GetValue(), 0);
            EXPECT_EQ(slider->GetMin(), 0);
            EXPECT_EQ(slider->GetMax(), 100);
        }
        if (row.kind == Kind::kMeter) {
            auto* meter = static_cast<wxProgress*>(window);
            EXPECT_EQ(meter->GetValue(), 0);
            EXPECT_EQ(meter->GetRange(), 100);
            EXPECT_EQ(meter->GetSize().GetHeight(), 14);
        }
    }
    // Both areas have a 4:3 shape: 320 / 240 and 240 / 180 give the same ratio.
    EXPECT_EQ(dialog->FindWindow(ID_PREVIEW_AREA)->GetMinSize(), wxSize(320, 240));
    EXPECT_EQ(dialog->FindWindow(ID_VIDEO_PREVIEW_AREA)->GetMinSize(), wxSize(240, 180));
    EXPECT_TRUE(dialog->HasFlag(wxSTAY_ON_TOP));
    // Without a caption there is no title bar to read or to drag. The title is therefore also
    // expected as a static text inside the window, and the drag test moves the window by its
    // background.
    EXPECT_FALSE(dialog->HasFlag(wxCAPTION));
    EXPECT_EQ(dialog->GetName(), "dialog");

    // The static texts and lines (id 5105), by parent in creation order.
    std::map<int, std::vector<std::string>> statics;
    // A std::function and not auto, because the lambda calls itself by name. It visits a parent's
    // children in list order and goes into each child before the next, so every vector keeps the
    // order of creation that the comparison relies on.
    const std::function<void(wxWindow*)> walk = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (child->GetId() == wxID_STATIC) {
                // A line has no text to compare, so a marker stands in its place and its position
                // among the texts is checked too.
                statics[parent->GetId()].push_back(IsKind(child, Kind::kLine) ? std::string("----")
                                                                              : ShownText(child));
            }
            walk(child);
        }
    };
    walk(dialog);
    // A parent without statics gets no key in the map, so a stray text on the video or preview
    // page would fail the comparison as well.
    const std::map<int, std::vector<std::string>> expected = {
        {ID_DEVPROBEDLG, {"Meetingdesk A/V Test"}},
        {ID_CAPTURE_PAGE,
         {"----", "Please click test button and read following:", "I am testing microphone", "----",
          "Please adjust the microphone volume control to get proper audio input level"}},
        {ID_PLAYBACK_PAGE,
         {"----", "----", "Please adjust speakers volume control to get proper audio playback"}},
    };
    EXPECT_EQ(statics, expected);

    // The test sentence's look; the hints wrap at 250 pixels.
    wxWindow* sentence = nullptr;
    // The sentence shares its id with the other statics, so it is found by its label. This works
    // only while the sentence is short enough to stay unwrapped.
    for (wxWindow* child : dialog->FindWindow(ID_CAPTURE_PAGE)->GetChildren()) {
        if (child->GetLabel() == "I am testing microphone") sentence = child;
    }
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(sentence->GetForegroundColour(), wxColour(0, 128, 255));
    EXPECT_EQ(sentence->GetFont().GetPointSize(), 14);
    EXPECT_EQ(sentence->GetFont().GetFaceName(), "Tahoma");
    EXPECT_EQ(sentence->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(sentence->GetFont().GetStyle(), wxFONTSTYLE_NORMAL);

    // Enter is the default button and has the focus.
    wxWindow* enter = dialog->FindWindow(ID_ENTER);
    EXPECT_EQ(dialog->GetDefaultItem(), enter);
    // GTK is asked for the focus widget of this toplevel. It answers even when the window is not
    // the active one, which matters on a screen that runs without a window manager.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog->GetHandle())), enter->GetHandle());
}

// The size passed to the constructor must have no effect: three very different sizes have to end
// in the same window, compared after the loop.
TEST(WizardWindow, ItOpensAtTheSizeItsLayoutNeedsCentredWhateverSizeItIsGiven) {
    std::vector<wxSize> sizes;
    for (const wxSize& given : {wxSize(400, 300), wxSize(50, 40), wxSize(1200, 900)}) {
        auto script = std::make_shared<DeviceScript>();
        // Made by hand because the Wizard helper has a fixed size of its own.
        auto* dialog = new devprobedlg(nullptr, ID_DEVPROBEDLG, "Meetingdesk A/V Test",
                                       wxDefaultPosition, given, devprobedlg::kStyle,
                                       std::make_unique<ScriptedDeviceLogic>(script));
        dialog->Show();
        Settle(dialog);
        sizes.push_back(dialog->GetSize());
        const wxRect screen = wxDisplay(0u).GetGeometry();
        const wxRect rect = dialog->GetRect();
        // Halving whole numbers can lose half a pixel, hence the tolerance of 1. A window 501 wide
        // on a screen 1024 wide sits at x = 261, so its centre comes out as 261 + 250 = 511
        // against 512.
        EXPECT_NEAR(rect.x + rect.width / 2, screen.width / 2, 1);
        EXPECT_NEAR(rect.y + rect.height / 2, screen.height / 2, 1);
        // Every page fits the window.
        for (int page : {kVideoCapturePage, kAudioCapturePage, kAudioPlaybackPage, kPreviewPage}) {
            // The sizer leaves hidden items out of its minimum, so a page has to be shown before
            // CalcMin can measure what it needs.
            dialog->ShowPage(page);
            EXPECT_TRUE(dialog->GetSizer()->CalcMin().x <= dialog->GetClientSize().x &&
                        dialog->GetSizer()->CalcMin().y <= dialog->GetClientSize().y)
                << page;
        }
        // Destroy on a top-level window only marks it for deletion; the idle pass carries that
        // out. Without it the old dialog could still exist when the next round opens its own.
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
    EXPECT_EQ(sizes[0], sizes[1]);
    EXPECT_EQ(sizes[0], sizes[2]);
}

TEST(WizardSettings, OpeningReadsTheSettingsAndSetsTheDontShowBox) {
    struct Case {
        const char* name;
        // No value means that the file does not exist, which is a different case from a file that
        // lacks some keys.
        std::optional<std::string> file;
        // What LoadSettings has to return: false without a file, true with one.
        bool loaded;
        // The opposite of ShowAVWizard, because the box says "don't show": 1 in the file leaves it
        // clear and 0 checks it. Without a file it is checked.
        bool boxChecked;
        double agcFactor, agcDefault;
        int audioDelay;
        double aecRatio;
    };
    // The starting values depend on whether there is a file. With none, dAGCDefault is 10.0 and
    // dAECRatio 0.0; with a file that lacks their keys, both are 1.0. In the third case "2.50" is
    // read as 2.5.
    const Case cases[] = {
        {"no general.ini", std::nullopt, false, true, 1.0, 10.0, 0, 0.0},
        {"the wizard asked for", "[Conference]\r\nShowAVWizard=1\r\n", true, false, 1.0, 1.0, 0,
         1.0},
        {"the wizard not asked for", "[Conference]\r\nShowAVWizard=0\r\nAGCFactor=2.50\r\n", true,
         true, 2.5, 1.0, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveProfileConfig();
        if (c.file) WriteGeneralIni(*c.file);
        Wizard wizard;  // shown: the dialog's initialisation reads the file
        const DeviceSettings& settings = wizard->Settings();
        EXPECT_EQ(static_cast<wxCheckBox*>(wizard->FindWindow(ID_DONT_SHOW_AGAIN))->GetValue(),
                  c.boxChecked);
        EXPECT_DOUBLE_EQ(settings.dAGCFactor, c.agcFactor);
        EXPECT_DOUBLE_EQ(settings.dAGCDefault, c.agcDefault);
        EXPECT_EQ(settings.nAudioDelay, c.audioDelay);
        EXPECT_DOUBLE_EQ(settings.dAECRatio, c.aecRatio);
        // Showing the dialog must initialise it once; a second run would read the file again and
        // repeat the work of the device logic.
        EXPECT_EQ(wizard.Script().Count("OnInitDialog"), 1);
        // Called last, because it loads the settings anew and the comparisons above are about what
        // the opening itself loaded.
        EXPECT_EQ(wizard->LoadSettings(), c.loaded);
    }
}

// The page buttons over the scripted device logic.
class WizardPages : public ::testing::Test {
protected:
    // The fixture and the logic share one script, so a flag set in the middle of a test is what
    // the logic sees at its next call.
    void SetUp() override { m_pWizard = std::make_unique<Wizard>(m_script); }
    void TearDown() override { m_pWizard.reset(); }

    devprobedlg* Dialog() const { return m_pWizard->Get(); }
    // The calls of the device logic that one press of a page button makes.
    std::vector<std::string> Press(int button) {
        // Drops what the opening or an earlier press left behind, so the result belongs to this
        // press alone. It is returned as a copy, which the next press cannot clear.
        m_script->calls.clear();
        Click(Dialog(), button);
        return m_script->calls;
    }
    bool Calls(const std::vector<std::string>& calls, const std::string& call) const {
        // Compares whole strings, with the argument where the note holds one:
        // "ToggleMicTest(false)" does not match a call with true.
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // Declared before the wizard, so it exists when SetUp hands it over and is destroyed after the
    // wizard.
    std::shared_ptr<DeviceScript> m_script = std::make_shared<DeviceScript>();
    std::unique_ptr<Wizard> m_pWizard;
};

TEST_F(WizardPages, EachPageButtonShowsItsPanelAlone) {
    // The preview page stands last because the wizard opens on it. As the first row its button
    // would change no page, and the row would prove little.
    const struct {
        int button;
        int page;
        int panel;
    } pages[] = {
        {ID_VIDEO_PAGE_BUTTON, kVideoCapturePage, ID_VIDEO_PAGE},
        {ID_CAPTURE_PAGE_BUTTON, kAudioCapturePage, ID_CAPTURE_PAGE},
        {ID_PLAYBACK_PAGE_BUTTON, kAudioPlaybackPage, ID_PLAYBACK_PAGE},
        {ID_PREVIEW_PAGE_BUTTON, kPreviewPage, ID_PREVIEW_PAGE},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        Press(p.button);
        EXPECT_EQ(Dialog()->GetCurrentPage(), p.page);
        // Looks at all four panels, so a page that stays visible behind the new one is caught as
        // well.
        for (int panel : {ID_VIDEO_PAGE, ID_CAPTURE_PAGE, ID_PLAYBACK_PAGE, ID_PREVIEW_PAGE}) {
            EXPECT_EQ(Dialog()->FindWindow(panel)->IsShown(), panel == p.panel) << panel;
        }
        // The shown page takes the whole middle of the window.
        EXPECT_GT(Dialog()->FindWindow(p.panel)->GetSize().y, 150);
        // Its own button again changes nothing and asks nothing of the devices.
        EXPECT_EQ(Press(p.button), std::vector<std::string>{});
        EXPECT_EQ(Dialog()->GetCurrentPage(), p.page);
    }
}

TEST_F(WizardPages, LeavingAPageEndsWhatRunsOnIt) {
    Press(ID_CAPTURE_PAGE_BUTTON);
    std::vector<std::string> calls = Press(ID_PLAYBACK_PAGE_BUTTON);
    // Counted and not just looked for: the microphone test must be ended once, not once by the old
    // page and again by the new one.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ToggleMicTest(false)"), 1);
    EXPECT_TRUE(Calls(calls, "UpdateTestSoundUi"));

    // Stands for a test sound that is playing. It is set while the playback page is shown, so the
    // next press has something to stop.
    m_script->bOutputStarted = true;
    calls = Press(ID_VIDEO_PAGE_BUTTON);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "StopTestSound"), 1);
    // The capture page was left one step earlier, so its clean-up must not run again from here.
    EXPECT_FALSE(Calls(calls, "ToggleMicTest(false)"));

    // The audio capture page stops metering; it only runs there during the microphone test.
    m_script->bOutputStarted = false;
    calls = Press(ID_CAPTURE_PAGE_BUTTON);
    EXPECT_TRUE(Calls(calls, "StopMetering"));
    EXPECT_FALSE(Calls(calls, "StopTestSound"));
}

// The two conditions are independent, so all four combinations run. With a preview and no metering
// both calls are expected; with metering and no preview, neither is.
TEST_F(WizardPages, ThePreviewPageTakesThePreviewAndStartsMeteringWhenItIsOff) {
    const struct {
        bool preview;
        bool metering;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        // Gives the failing case as two digits, the preview first: "10" is a running preview
        // without metering.
        SCOPED_TRACE(std::to_string(c.preview) + std::to_string(c.metering));
        // Leaves the preview page first, because its button does nothing while that page is shown.
        // The flags are set after this press, so they apply to the way back.
        Press(ID_PLAYBACK_PAGE_BUTTON);
        m_script->bPreviewRunning = c.preview;
        m_script->bMeteringRunning = c.metering;
        const std::vector<std::string> calls = Press(ID_PREVIEW_PAGE_BUTTON);
        EXPECT_EQ(Calls(calls, "MovePreview"), c.preview);
        EXPECT_EQ(Calls(calls, "StartMetering"), !c.metering);
        // The target window changes even in the rounds where no preview runs and nothing is moved.
        EXPECT_EQ(Dialog()->GetPreviewWindow(), Dialog()->FindWindow(ID_PREVIEW_AREA));
    }
}

TEST_F(WizardPages, TheVideoPageShowsSelectInputOnlyForARunningCrossbarCamera) {
    const struct {
        bool preview;
        bool crossbar;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.preview) + std::to_string(c.crossbar));
        Press(ID_PREVIEW_PAGE_BUTTON);
        // Select Input needs both flags: with {true, false} the camera runs but has no crossbar,
        // and with {false, true} nothing runs, so the button is hidden in both rounds.
        m_script->bPreviewRunning = c.preview;
        m_script->bCrossbar = c.crossbar;
        const std::vector<std::string> calls = Press(ID_VIDEO_PAGE_BUTTON);
        EXPECT_EQ(Dialog()->FindWindow(ID_SELECT_INPUT)->IsShown(), c.preview && c.crossbar);
        // Unlike Select Input, this button does not depend on the camera's state.
        EXPECT_TRUE(Dialog()->FindWindow(ID_VIDEO_SETTING)->IsShown());
        EXPECT_EQ(Calls(calls, "MovePreview"), c.preview);
        EXPECT_EQ(Dialog()->GetPreviewWindow(), Dialog()->FindWindow(ID_VIDEO_PREVIEW_AREA));
        Press(ID_PREVIEW_PAGE_BUTTON);
    }
}

TEST_F(WizardPages, TheDeviceControlsReachTheDeviceLogic) {
    // Every handler of the event table goes to the logic and on to the toolkit.
    int forwarded = 0;
    struct Counting : CDeviceLogic {
        // Points to a local of the test, so the dialog that owns this logic has to be gone before
        // the test returns.
        int* count;
        explicit Counting(int* c) : count(c) {}
        void OnVideoDeviceSelected(wxCommandEvent&) override { ++*count; }
        void OnSelectInput(wxCommandEvent&) override { ++*count; }
        void OnVideoSetting(wxCommandEvent&) override { ++*count; }
        // Serves both Enable Video boxes, the one on the video page and the one on the preview
        // page.
        void OnEnableVideo(wxCommandEvent&) override { ++*count; }
        void OnCaptureDeviceSelected(wxCommandEvent&) override { ++*count; }
        void OnTestMicrophone(wxCommandEvent&) override { ++*count; }
        void OnCaptureVolume(wxCommandEvent&) override { ++*count; }
        void OnAdvancedCapture(wxCommandEvent&) override { ++*count; }
        void OnPlaybackDeviceSelected(wxCommandEvent&) override { ++*count; }
        void OnPlayTestSound(wxCommandEvent&) override { ++*count; }
        void OnPlaybackVolume(wxCommandEvent&) override { ++*count; }
        void OnAdvancedPlayback(wxCommandEvent&) override { ++*count; }
        void OnMicTestTimeout(wxTimerEvent&) override { ++*count; }
    };
    // Not shown, since the events below are handed straight to the controls. The constructor alone
    // must have created them all.
    auto* dialog =
        new devprobedlg(nullptr, ID_DEVPROBEDLG, "Meetingdesk A/V Test", wxDefaultPosition,
                        wxDefaultSize, devprobedlg::kStyle, std::make_unique<Counting>(&forwarded));
    const struct {
        wxEventType type;
        int id;
    } events[] = {
        {wxEVT_CHOICE, ID_CAMERAS},
        {wxEVT_BUTTON, ID_SELECT_INPUT},
        {wxEVT_BUTTON, ID_VIDEO_SETTING},
        {wxEVT_CHECKBOX, ID_VIDEO_ENABLE},
        {wxEVT_CHOICE, ID_MICROPHONES},
        {wxEVT_BUTTON, ID_TEST_MICROPHONE},
        {wxEVT_SLIDER, ID_CAPTURE_VOLUME},
        {wxEVT_BUTTON, ID_ADVANCED_CAPTURE},
        {wxEVT_CHOICE, ID_SPEAKERS},
        {wxEVT_BUTTON, ID_PLAY_TEST_SOUND},
        {wxEVT_SLIDER, ID_PLAYBACK_VOLUME},
        {wxEVT_BUTTON, ID_ADVANCED_PLAYBACK},
        {wxEVT_CHECKBOX, ID_PREVIEW_VIDEO_ENABLE},
    };
    for (const auto& e : events) {
        wxCommandEvent event(e.type, e.id);
        event.SetEventObject(dialog->FindWindow(e.id));
        // Starts at the control, not at the dialog. Command events climb from a control through
        // its page to the dialog, so this also checks that no panel on the way swallows them.
        dialog->FindWindow(e.id)->GetEventHandler()->ProcessEvent(event);
    }
    // Twelve handlers take thirteen events, because two check boxes share one handler.
    EXPECT_EQ(forwarded, 13);
    // The timer can fire only while events are handled, which WaitUntil does between its checks.
    // Its one shot raises the count from 13 to 14.
    dialog->MicTestTimer().StartOnce(1);
    EXPECT_TRUE(WaitUntil([&] { return forwarded == 14; }));
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

// The window moves only when its own grey background is dragged.
TEST(WizardDrag, DraggingTheBackgroundMovesTheWindowAndNothingElseDoes) {
    Wizard wizard;
    devprobedlg* dialog = wizard.Get();
    wxUIActionSimulator pointer;
    // Drags with the real pointer from one screen point by an offset. The X server handles pointer
    // moves on its own time, so each move waits, for up to two seconds, until the toolkit reports
    // the new position.
    const auto drag = [&](const wxPoint& from, const wxPoint& by) {
        pointer.MouseMove(from);
        WaitUntil([&] { return wxGetMousePosition() == from; }, 2000);
        pointer.MouseDown();
        // Lets the dialog handle the press before the pointer moves on, or the first motion could
        // arrive before a drag has begun.
        wxTheApp->Yield(true);
        for (int step = 1; step <= 4; ++step) {
            // Multiplies before dividing, so the last step lands exactly on the full offset: 30
            // across gives 7, 15, 22 and 30. Dividing first would give 7 for each quarter and end
            // at 28.
            const wxPoint to = from + wxPoint(by.x * step / 4, by.y * step / 4);
            pointer.MouseMove(to);
            WaitUntil([&] { return wxGetMousePosition() == to; }, 2000);
        }
        pointer.MouseUp();
        wxTheApp->Yield(true);
    };
    // The simulator takes screen coordinates, so the centre is worked out inside the window and
    // then converted.
    const auto centreOf = [&](int id) {
        wxWindow* window = dialog->FindWindow(id);
        return window->ClientToScreen(
            wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
    };
    const wxPoint start = dialog->GetPosition();

    // On the preview page's own grey between its check box and its meter, on the
    // preview area and on a button (the page already shown): the window stays.
    wxWindow* box = dialog->FindWindow(ID_PREVIEW_VIDEO_ENABLE);
    wxWindow* meter = dialog->FindWindow(ID_PREVIEW_METER);
    // Both rectangles are relative to the preview page, so the middle of the gap is too: a box
    // ending at 100 and a meter starting at 140 give 120. That is why the page does the conversion
    // to the screen.
    const int gapX = (box->GetRect().GetRight() + meter->GetRect().GetLeft()) / 2;
    const wxPoint pageGrey =
        dialog->FindWindow(ID_PREVIEW_PAGE)->ClientToScreen(wxPoint(gapX, box->GetRect().y + 2));
    drag(pageGrey, wxPoint(30, 20));
    drag(centreOf(ID_PREVIEW_AREA), wxPoint(30, 20));
    drag(centreOf(ID_PREVIEW_PAGE_BUTTON), wxPoint(30, 20));
    EXPECT_EQ(dialog->GetPosition(), start);

    // On the dialog's background between the title and the Exit button: it moves by the drag.
    wxWindow* exit = dialog->FindWindow(ID_EXIT);
    // A point 12 pixels left of the Exit button and 4 below its top edge. It follows the button,
    // so it stays beside it when the layout changes.
    const wxPoint background =
        dialog->ClientToScreen(wxPoint(exit->GetRect().x - 12, exit->GetRect().y + 4));
    drag(background, wxPoint(-60, 40));
    // A move is a request to the X server, so the new position may show up a little after the
    // button is released.
    EXPECT_TRUE(WaitUntil([&] { return dialog->GetPosition() == start + wxPoint(-60, 40); }))
        << dialog->GetPosition().x << "," << dialog->GetPosition().y;
    // A capture kept after the release would go on sending the pointer's events to the dialog.
    EXPECT_FALSE(dialog->HasCapture());
    // The opening is the one call expected: none of the four drags may reach the device logic, not
    // even the one that starts on a page button.
    EXPECT_EQ(wizard.Script().calls, std::vector<std::string>{"OnInitDialog"});
}

// The WM_DELETE_WINDOW request a window manager sends for a close box or Alt+F4.
void SendCloseRequest(wxWindow* window) {
    // The window must be realised, or there is no GDK window to address, and the display must be
    // X11, since the calls below are specific to it.
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window->GetHandle()));
    Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(gdkWindow));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gdk_x11_window_get_xid(gdkWindow);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Says that the data is a list of 32-bit items, which Xlib takes from the array of longs.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    // XSendEvent only puts the message into Xlib's output buffer; the flush sends it before the
    // caller goes back to waiting for events.
    XFlush(display);
}

TEST(WizardEndings, EachEndingStopsTheDevicesThenSavesAndGivesItsCode) {
    enum class Way { kEnter, kExit, kCloseRequest };
    const struct {
        const char* name;
        Way way;
        // The numeric values of wxID_OK and wxID_CANCEL, written out so that the codes themselves
        // are pinned.
        int code;
        bool writesWizardFlag;
    } endings[] = {
        {"Enter Conference Room", Way::kEnter, 5100, true},
        {"Exit", Way::kExit, 5101, false},
        {"a close request of the window manager", Way::kCloseRequest, 5101, false},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        // A file from an earlier round would make the check at the stop of the devices report a
        // save that had not yet happened.
        RemoveProfileConfig();
        auto script = std::make_shared<DeviceScript>();
        // Left hidden, because ShowModal shows the dialog itself.
        Wizard wizard(script, false);
        devprobedlg* dialog = wizard.Get();
        // ShowModal blocks until the dialog ends, so the ending is queued first and runs inside
        // the modal loop. The closure copies the pointer and the way and needs nothing else from
        // this scope.
        dialog->CallAfter([dialog, way = ending.way] {
            if (way == Way::kEnter) Click(dialog, ID_ENTER);
            if (way == Way::kExit) Click(dialog, ID_EXIT);
            if (way == Way::kCloseRequest) SendCloseRequest(dialog);
        });
        EXPECT_EQ(dialog->ShowModal(), ending.code);
        // A second ending behind the first changes nothing.
        Click(dialog, ending.way == Way::kEnter ? ID_EXIT : ID_ENTER);
        EXPECT_EQ(dialog->GetReturnCode(), ending.code);
        EXPECT_EQ(script->Count("StopDevices"), 1);
        // Empty if StopDevices was not called; the assertion protects the dereference that
        // follows.
        ASSERT_TRUE(script->settingsFileAtStop.has_value());
        EXPECT_FALSE(*script->settingsFileAtStop);  // saved only after the devices stopped

        // The folders and the file are made for the owner alone.
        struct stat info {};
        ASSERT_EQ(::stat(GeneralIniPath().c_str(), &info), 0);
        // The mask keeps the permission, set-id and sticky bits and drops the file type, so 0600
        // also means that no special bit is set.
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        ASSERT_EQ(::stat((GetPellinord7ProfileDir() + "/config").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);

        // The box was left as it opened (checked): the wizard is not shown again.
        const std::string saved = ReadGeneralIni();
        EXPECT_NE(saved.find("AGCFactor=1.00\r\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("AGCDefault=10.00\r\n"), std::string::npos);
        EXPECT_NE(saved.find("AudioDelay=0\r\n"), std::string::npos);
        EXPECT_NE(saved.find("AEC_Ratio=0.00\r\n"), std::string::npos);
        EXPECT_NE(saved.find("VideoDisabled=0\r\n"), std::string::npos);
        EXPECT_NE(saved.find("AudioPlaybackDeviceIDString=\r\n"), std::string::npos);
        EXPECT_EQ(saved.find("ShowAVWizard=0\r\n") != std::string::npos, ending.writesWizardFlag);
        // Searches for the bare key as well, because after Exit or a close request it has to be
        // absent, not merely hold a value other than 0.
        EXPECT_EQ(saved.find("ShowAVWizard") != std::string::npos, ending.writesWizardFlag);
    }
}

TEST(WizardEndings, TheSaveKeepsTheStoredCameraWithoutOneAndTakesTheChosenDevices) {
    const std::string stored =
        "[Conference]\r\nVideoDisabled=1\r\nVideoCaptureDeviceName=Old Camera\r\n"
        "VideoCaptureDeviceIDString=/dev/old\r\nAudioCaptureDeviceName=Old Microphone\r\n";
    const struct {
        const char* name;
        int cameras;
        bool chosen;
        const char* videoDisabled;
        const char* cameraName;
        const char* microphoneName;
    } cases[] = {
        {"no camera, no device lists", 0, false, "1", "Old Camera", "Old Microphone"},
        {"a camera and the lists", 1, true, "0", "New Camera", "New Microphone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, since the save at the end of the first one changes the
        // file.
        WriteGeneralIni(stored);
        auto script = std::make_shared<DeviceScript>();
        script->nCameraCount = c.cameras;
        // The script is filled before the dialog is built, so the choices are in place from the
        // opening on.
        if (c.chosen) {
            script->camera = SelectedDevice{"New Camera", "/dev/video0"};
            script->microphone = SelectedDevice{"New Microphone", "alsa_input.0"};
            script->speaker = SelectedDevice{"New Speaker", "alsa_output.0"};
        }
        Wizard wizard(script);
        Click(wizard.Get(), ID_EXIT);
        const std::string saved = ReadGeneralIni();
        // Starts from a std::string, as two C strings cannot be joined with +. Without a camera
        // the stored 1 and "Old Camera" must survive; with one, the file must say 0 and "New
        // Camera".
        EXPECT_NE(saved.find(std::string("VideoDisabled=") + c.videoDisabled + "\r\n"),
                  std::string::npos)
            << saved;
        EXPECT_NE(saved.find(std::string("VideoCaptureDeviceName=") + c.cameraName + "\r\n"),
                  std::string::npos);
        EXPECT_NE(saved.find(std::string("AudioCaptureDeviceName=") + c.microphoneName + "\r\n"),
                  std::string::npos);
        EXPECT_EQ(saved.find("VideoCaptureDeviceIDString=/dev/video0") != std::string::npos,
                  c.chosen);
        EXPECT_EQ(saved.find("AudioPlaybackDeviceName=New Speaker") != std::string::npos, c.chosen);
        EXPECT_EQ(wizard->GetReturnCode(), wxID_CANCEL);
    }
}

TEST(WizardEndings, ASaveThatFailsWritesADiagnosticLineAndTheWizardStillEnds) {
    RemoveProfileConfig();
    // Puts a plain file where the folder has to be, so the save fails whatever rights the user
    // has. Removing write permission would not stop a test that runs as root.
    std::ofstream(GetPellinord7ProfileDir() + "/config") << "a file where the folder belongs";
    // Opened before the capture starts, so messages from the opening do not mix with those of the
    // save.
    Wizard wizard;
    ::testing::internal::CaptureStderr();
    Click(wizard.Get(), ID_ENTER);
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(diagnostics.find("devprobe: the device settings were not saved"), std::string::npos)
        << diagnostics;
    EXPECT_EQ(wizard->GetReturnCode(), wxID_OK);
    // Takes the blocking file away, or later tests could not create the folder.
    RemoveProfileConfig();
}

}  // namespace
