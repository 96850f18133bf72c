// The Conference, Slide Recording and Batch Upload pages in the real dialog,
// on a program folder and a profile of the tests' own, and on an X screen of
// their own: the checks put the keyboard focus into a field.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/listbook.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "config/conf_record_config.h"
#include "config/general_config.h"
#include "config/vel_public_config.h"
#include "page_conference.h"
#include "page_slide.h"
#include "page_uploader.h"
#include "x_screen.h"
#include "settings_dialog.h"
#include "settings_provisioning.h"
#include "settings_startup.h"
#include "page_prompts.h"
#include "settings_test_support.h"
#include "v7_common/program_dir.h"
#include "hostile_catalogue.h"
#include "shown_texts.h"
#include "video_size.h"
#include "window_snapshot.h"
#include "wx_gui_environment.h"
#include "test_paths.h"

using namespace settings_test;

namespace {

// The tests feed control events to the real dialog and compare the saved files with what the pages
// showed. Open writes the templates and the profile's files, takes the mode from a command line
// and opens the configuration; Build then makes the dialog, and the helpers reach its fields,
// boxes and buttons by window id. Saves go through Apply or OK, and General and Record read the
// result back from the two ini files. Message boxes land in m_prompts, together with the page in
// front at that moment. The parameterised fixtures derive from the same base and run one body over
// a table of cases.
[[maybe_unused]] auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager()));
// GoogleTest sets environments up in the order they were added and tears them down in reverse, so
// this one has to stay below the screen: wxWidgets needs a display to connect to when it starts.
// GoogleTest owns and deletes both objects.
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);

class SettingsPages : public SettingsFoldersTest {
protected:
    void SetUp() override {
        SettingsFoldersTest::SetUp();
        GetSettingsMode() = SettingsMode();
        // Relative folders and emptied fields lean on this program folder.
        v7::common::SetProgramDir(m_where.strProgramDir);
    }
    void TearDown() override {
        m_pDialog.reset();
        v7::common::SetProgramDir("");
        SettingsFoldersTest::TearDown();
    }
    // The shipped templates laid beside the program, the profile's own files
    // (where given) in place, the profile prepared and the mode's files opened.
    void Open(const char* line, const std::string& general = std::string(),
              const std::string& confRecord = std::string()) {
        LayTemplates();
        for (const char* name : {"general.ini", "conf_record.ini"}) {
            // Runs after LayTemplates, so the shipped contents of these two files are what counts,
            // and a test that passes no text of its own starts from the program's real defaults.
            WriteFile(m_where.Template(name), ReadFile(v7test::SourceDir() + "/config/" + name));
        }
        MakeScheduleFolder();
        ::mkdir(m_where.strProfileDir.c_str(), 0755);
        ::mkdir((m_where.strProfileDir + "/config").c_str(), 0755);
        // An empty text writes no file and leaves the profile to ProvisionProfile. The files have
        // to be in place before that call, because a headless run treats a profile that already
        // exists differently from a new one.
        if (!general.empty()) WriteFile(m_where.GeneralIni(), general);
        if (!confRecord.empty()) WriteFile(m_where.ConfRecordIni(), confRecord);
        const SettingsCommandLine read = ReadSettingsCommandLine(line);
        GetSettingsMode() = read.mode;
        m_bFreshGeneral = ProvisionProfile(GetSettingsMode(), read.bHeadless, m_where);
        ASSERT_TRUE(OpenSettingsFiles(GetSettingsMode(), m_where));
    }
    CSettingsDialog& Build() {
        m_pDialog.reset(new CSettingsDialog(nullptr, kIdSettingsDialog, "Settings",
                                            wxDefaultPosition, wxDefaultSize,
                                            kSettingsDialogStyle));
        // The book belongs to the dialog and can be asked for only once the dialog is constructed.
        // A box shown while the first dialog of a test is being built is therefore recorded with
        // page -1.
        m_prompts.m_book = m_pDialog->GetListBook();
        return *m_pDialog;
    }
    // The cast gives null both for an id that is not in the dialog and for a control of another
    // type; either way the failure names the id.
    template <typename T>
    T* Find(int id) const {
        auto* window = dynamic_cast<T*>(m_pDialog->FindWindow(id));
        EXPECT_NE(window, nullptr) << id;
        return window;
    }
    wxTextCtrl* Field(int id) const { return Find<wxTextCtrl>(id); }
    wxCheckBox* Box(int id) const { return Find<wxCheckBox>(id); }
    std::string Value(int id) const { return Text(Field(id)->GetValue()); }
    // What the user's typing and leaving a field does.
    void Type(int id, const char* text) { Field(id)->SetValue(text); }
    // Hands the page a focus-lost event without moving the real focus, so the result does not
    // depend on the window system. Type alone sends no such event, which lets a test look at the
    // state between typing and leaving.
    void LeaveField(int id) {
        wxTextCtrl* field = Field(id);
        wxFocusEvent lost(wxEVT_KILL_FOCUS, id);
        lost.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(lost);
    }
    // SetValue on a check box sends no event, so the new state is set first and the event sent
    // after it, the order a real click has. The box is toggled: two calls with the same id bring
    // it back, unless the page steps in.
    void ClickBox(int id) {
        wxCheckBox* box = Box(id);
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(box);
        event.SetInt(box->GetValue() ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }
    // The event enters at the button and, being a command event, travels up to its parents if the
    // button does not handle it, so handlers bound on the page or the dialog are reached as well.
    void ClickButton(int id) {
        wxWindow* button = m_pDialog->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // Looks at the last box only, since a test may have caused others before. The assertion on the
    // empty list comes first because back() on an empty vector is undefined.
    void Apply() {
        ClickButton(kIdApplyButton);
        ASSERT_FALSE(m_prompts.m_shown.empty());
        EXPECT_EQ(m_prompts.m_shown.back().strText, "Saved successfully");
    }
    // Reads the file on disk and not the open configuration object, so it proves that a save has
    // really written. A key that is not in the file comes back as "<missing>".
    std::string General(const char* group, const char* key) const {
        return Crudini(m_where.GeneralIni(), group, key);
    }
    std::string Record(const char* group, const char* key) const {
        return Crudini(m_where.ConfRecordIni(), group, key);
    }
    std::string Program(const std::string& rest) const { return m_where.strProgramDir + rest; }

    std::unique_ptr<CSettingsDialog> m_pDialog;
    CPagePrompts m_prompts;
    bool m_bFreshGeneral = false;
};

std::string AutoSave() { return Text(CSettingsDialog::GetDefaultAutoSavePath()); }

// The conference width depends on the screen of the run, so the expected value is computed from
// the same display instead of being written down as a number.
double RunDisplayRatio() {
    const wxRect screen = wxDisplay().GetGeometry();
    return HeightToWidthRatio(screen.GetWidth(), screen.GetHeight());
}

TEST_F(SettingsPages, ShowTheShippedDefaultsWithTheirControls) {
    Open("-a");
    CSettingsDialog& dialog = Build();

    for (int id : std::initializer_list<int>{
             kIdConfUseUdp, kIdConfUseTcp, kIdConfUseHttp, kIdConfSaveLastConnection,
             kIdConfShowAvWizard, kIdConfSyncLayout, kIdConfRememberLastView, kIdConfOutlook,
             kIdConfKeepRatio, kIdSlideAutoSave, kIdSlideShowAvSetting, kIdSlideCompressImage,
             kIdSlideScaleImage, kIdSlideShowSnapshotHelp}) {
        EXPECT_TRUE(Box(id)->GetValue()) << id;
    }
    EXPECT_FALSE(Box(kIdConfHardwareEncode)->GetValue());
    EXPECT_FALSE(Box(kIdConfHardwareDecode)->GetValue());
    EXPECT_EQ(Value(kIdConfBitRate), "256");
    EXPECT_EQ(Value(kIdConfVideoHeight), "480");
    EXPECT_EQ(Value(kIdConfFrameRate), "3");
    EXPECT_EQ(Value(kIdConfKeyFrame), "10");
    EXPECT_EQ(Value(kIdConfVideoWidth),
              std::to_string(VideoWidthForHeight(480, RunDisplayRatio())));
    EXPECT_EQ(Value(kIdConfPath), AutoSave());
    EXPECT_EQ(Find<wxChoice>(kIdConfRecordingMode)->GetSelection(), 0);

    EXPECT_EQ(Value(kIdSlideBitRate), "256");
    EXPECT_EQ(Value(kIdSlideVideoHeight), "600");
    EXPECT_EQ(Value(kIdSlideVideoWidth), "800");
    EXPECT_EQ(Value(kIdSlideFrameRate), "3");
    EXPECT_EQ(Value(kIdSlidePath), AutoSave());
    EXPECT_TRUE(Field(kIdSlidePath)->IsEnabled());
    EXPECT_TRUE(dialog.FindWindow(kIdSlidePathBrowse)->IsEnabled());
    EXPECT_EQ(Value(kIdUploaderPath), AutoSave());

    // The hidden controls, the computed widths and the folder fields.
    EXPECT_FALSE(Box(kIdConfSyncLayout)->IsShown());
    EXPECT_FALSE(dialog.FindWindow(kIdConfRecordingMode)->IsShown());
    EXPECT_EQ(Find<wxChoice>(kIdConfRecordingMode)->GetString(1), "Slide");
    for (int id : std::initializer_list<int>{kIdConfVideoWidth, kIdSlideVideoWidth})
        EXPECT_FALSE(Field(id)->IsEnabled()) << id;
    // Not editable keeps the user from typing, so the folder is changed through the chooser.
    // SetValue from code still works, and the test of the emptied field relies on that.
    for (int id : std::initializer_list<int>{kIdConfPath, kIdSlidePath, kIdUploaderPath}) {
        EXPECT_FALSE(Field(id)->IsEditable()) << id;
        EXPECT_EQ(Field(id)->GetBackgroundColour(), wxColour(220, 220, 220)) << id;
    }
    EXPECT_EQ(Box(kIdConfRememberLastView)->GetLabel(), "Remeber last layout");

    dialog.Show();
    const std::string dir = v7test::ScreenshotDir();
    wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL);
    for (const auto& [kind, name] : {std::pair{kPageConference, "conference"},
                                     {kPageSlide, "slide"},
                                     {kPageUploader, "uploader"}}) {
        dialog.ShowPage(kind);
        EXPECT_TRUE(v7test::SaveWindowSnapshot(&dialog, dir + "/settings-page-" + name + ".png"))
            << name;
    }
}

struct SlideWidthCase {
    const char* szHeight;
    const char* szWidth;
};

// GoogleTest finds this overload through the namespace of its argument and uses it to describe the
// parameter. Without it the struct would be printed as raw bytes.
void PrintTo(const SlideWidthCase& c, std::ostream* out) { *out << '"' << c.szHeight << '"'; }

class SlideWidth : public SettingsPages, public ::testing::WithParamInterface<SlideWidthCase> {};

TEST_P(SlideWidth, FollowsTheHeightOnceTheFieldLosesTheFocus) {
    Open("-a");
    Build();
    Type(kIdSlideVideoHeight, GetParam().szHeight);
    EXPECT_EQ(Value(kIdSlideVideoWidth), "800") << "typing alone changes nothing";
    LeaveField(kIdSlideVideoHeight);
    EXPECT_EQ(Value(kIdSlideVideoWidth), GetParam().szWidth);
}

// The widths fit 4/3 of the height, raised to the next even number: 480 gives 640 exactly, 100
// gives 133.3 and so 134, and 8 gives 10.7 and so 12. An empty, non-numeric or negative height
// gives 0 and not the width shown before.
INSTANTIATE_TEST_SUITE_P(Table, SlideWidth,
                         ::testing::Values(SlideWidthCase{"480", "640"},
                                           SlideWidthCase{"720", "960"},
                                           SlideWidthCase{"1080", "1440"},
                                           SlideWidthCase{"100", "134"}, SlideWidthCase{"28", "38"},
                                           SlideWidthCase{"8", "12"}, SlideWidthCase{"", "0"},
                                           SlideWidthCase{"abc", "0"},
                                           SlideWidthCase{"-480", "0"}));

TEST_F(SettingsPages, ConferenceWidthFollowsTheHeightAtTheScreensRatio) {
    Open("-c");
    Build();
    Type(kIdConfVideoHeight, "24");
    LeaveField(kIdConfVideoHeight);
    // Unlike the slide page with its fixed 4:3, this page takes the ratio of the display, so the
    // same height can give another width on another screen.
    EXPECT_EQ(Value(kIdConfVideoWidth), std::to_string(VideoWidthForHeight(24, RunDisplayRatio())));
}

// One field's text and what the page's check makes of it; every other field
// keeps its loaded, valid value.
enum class NumberField { kBitRate, kHeight, kFrameRate, kKeyFrame };

// The two kinds of failure differ in what the user finds afterwards: an empty field gets a request
// to enter a value and has nothing to select, while a bad number is selected whole, ready to be
// typed over.
struct CheckCase {
    const char* szName;
    NumberField field;
    const char* szText;
    const char* szMessage;  // null: the check passes
    bool bSelects;          // a range failure selects the text
};

constexpr char kBitRateRange[] = "Video bit rate should be between 20 and 20480";
constexpr char kHeightRange[] = "Video height should be between 24 and 2400";
constexpr char kHeightStep[] = "Video height must be multiples of 4";
constexpr char kFrameRange[] = "Video frame rate should be between 1 and 30";
constexpr char kKeyRange[] = "Key frame interval should be between 1 and 10";

// Each limit is tried on both sides. Heights 20 and 2404 are multiples of 4, so only the range can
// reject them; 26 and 602 lie within the range, so only the step can. Text counts by its leading
// number: "300kbps" passes as 300, "12abc" fails as 12 and "abc" fails as 0. Blanks are not an
// empty field, so they get the range message.
const CheckCase kChecks[] = {
    {"BitRate20", NumberField::kBitRate, "20", nullptr, false},
    {"BitRate20480", NumberField::kBitRate, "20480", nullptr, false},
    {"BitRate300kbps", NumberField::kBitRate, "300kbps", nullptr, false},
    {"BitRate19", NumberField::kBitRate, "19", kBitRateRange, true},
    {"BitRate20481", NumberField::kBitRate, "20481", kBitRateRange, true},
    {"BitRateAbc", NumberField::kBitRate, "abc", kBitRateRange, true},
    {"BitRate12abc", NumberField::kBitRate, "12abc", kBitRateRange, true},
    {"BitRateBlanks", NumberField::kBitRate, "   ", kBitRateRange, true},
    {"BitRateEmpty", NumberField::kBitRate, "", "Please enter Video Bit Rate.", false},
    {"Height24", NumberField::kHeight, "24", nullptr, false},
    {"Height2400", NumberField::kHeight, "2400", nullptr, false},
    {"Height2404", NumberField::kHeight, "2404", kHeightRange, true},
    {"Height20", NumberField::kHeight, "20", kHeightRange, true},
    {"Height26", NumberField::kHeight, "26", kHeightStep, true},
    {"Height602", NumberField::kHeight, "602", kHeightStep, true},
    {"HeightEmpty", NumberField::kHeight, "", "Please enter Video Size.", false},
    {"FrameRate1", NumberField::kFrameRate, "1", nullptr, false},
    {"FrameRate30", NumberField::kFrameRate, "30", nullptr, false},
    {"FrameRate0", NumberField::kFrameRate, "0", kFrameRange, true},
    {"FrameRate31", NumberField::kFrameRate, "31", kFrameRange, true},
    {"FrameRateEmpty", NumberField::kFrameRate, "", "Please enter Frame Rate.", false},
    {"KeyFrame1", NumberField::kKeyFrame, "1", nullptr, false},
    {"KeyFrame10", NumberField::kKeyFrame, "10", nullptr, false},
    {"KeyFrame0", NumberField::kKeyFrame, "0", kKeyRange, true},
    {"KeyFrame11", NumberField::kKeyFrame, "11", kKeyRange, true},
    {"KeyFrameEmpty", NumberField::kKeyFrame, "", "Please enter Key Frame Interval.", false},
};

struct PageCheckCase {
    PageKind kind;
    CheckCase check;
};

void PrintTo(const PageCheckCase& c, std::ostream* out) {
    *out << GetPageInfo(c.kind).szTitle << " " << c.check.szName;
}

// Runs the one table over both pages, which share their limits and messages. The conference takes
// all 26 rows; the slide page drops the 5 for the key frame and takes 21, so 47 cases come out.
std::vector<PageCheckCase> PageChecks() {
    std::vector<PageCheckCase> cases;
    for (PageKind kind : {kPageConference, kPageSlide}) {
        for (const CheckCase& check : kChecks) {
            // The slide recorder has no key-frame interval.
            if (kind == kPageSlide && check.field == NumberField::kKeyFrame) continue;
            cases.push_back({kind, check});
        }
    }
    return cases;
}

// The key frame has an id on the conference page only and ignores the kind; PageChecks makes sure
// that it is not asked for with the slide page. The return after the switch is reached only by a
// value outside the enumerators.
int FieldId(PageKind kind, NumberField field) {
    const bool conference = kind == kPageConference;
    switch (field) {
        case NumberField::kBitRate:
            return conference ? int{kIdConfBitRate} : int{kIdSlideBitRate};
        case NumberField::kHeight:
            return conference ? int{kIdConfVideoHeight} : int{kIdSlideVideoHeight};
        case NumberField::kFrameRate:
            return conference ? int{kIdConfFrameRate} : int{kIdSlideFrameRate};
        case NumberField::kKeyFrame:
            return kIdConfKeyFrame;
    }
    return 0;
}

class PageCheck : public SettingsPages, public ::testing::WithParamInterface<PageCheckCase> {};

TEST_P(PageCheck, TellsTheFirstBadFieldOnItsOwnPage) {
    const PageKind kind = GetParam().kind;
    const CheckCase& c = GetParam().check;
    Open("-a");
    CSettingsDialog& dialog = Build();
    dialog.Show();
    // Another page is put in front first, so that a failing check has to bring its own page
    // forward. If the checked page were already showing, the page recorded with the box would
    // prove nothing.
    dialog.ShowPage(kPageServer);
    RunEvents(50);
    const int id = FieldId(kind, c.field);
    Type(id, c.szText);

    // Check is called on the one page and no save runs, so the boxes counted below come from this
    // page alone.
    const bool passed = dialog.GetPage(kind)->Check();
    if (!c.szMessage) {
        EXPECT_TRUE(passed);
        EXPECT_TRUE(m_prompts.m_shown.empty());
        // A check that passes must not change pages: the server page, at position 0, is still in
        // front.
        EXPECT_EQ(dialog.GetListBook()->GetSelection(), 0);
        return;
    }
    EXPECT_FALSE(passed);
    ASSERT_EQ(m_prompts.m_shown.size(), 1u);
    EXPECT_EQ(m_prompts.m_shown[0].strText, c.szMessage);
    EXPECT_EQ(m_prompts.m_shown[0].strCaption, "Settings");
    EXPECT_EQ(m_prompts.m_shown[0].icon, MessageIcon::kExclamation);
    // The page is in front before the box shows.
    EXPECT_EQ(m_prompts.m_pages[0], dialog.GetPagePosition(kind));
    EXPECT_TRUE(FocusComesTo(Field(id)));
    long from = 0, to = 0;
    Field(id)->GetSelection(&from, &to);
    // For "12abc" the selection has to run from 0 to 5, the whole text. Where no selection is
    // expected, from and to are equal wherever the cursor stands.
    if (c.bSelects) {
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, static_cast<long>(std::string(c.szText).size()));
    } else {
        EXPECT_EQ(from, to);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PageCheck, ::testing::ValuesIn(PageChecks()),
                         [](const ::testing::TestParamInfo<PageCheckCase>& info) {
                             // Test names within a suite have to be unique, and most rows occur
                             // for both pages; the prefix tells them apart, as in
                             // ConferenceBitRate19 and SlideBitRate19.
                             return std::string(info.param.kind == kPageConference ? "Conference"
                                                                                   : "Slide") +
                                    info.param.check.szName;
                         });

// A German catalogue whose translation of the prompt asks for other arguments (24 strings),
// as an unsigned update could once install one: the prompt is the original, formatted with
// the field's translated name.
TEST_F(SettingsPages, ACatalogueThatAsksForOtherArgumentsShowsTheOriginalPrompt) {
    // The added entry makes sure that the German source contains a translation of the prompt with
    // its placeholder, so that there is a format for the catalogue writer to alter.
    const std::string source = v7test::ReadSourcePo(v7test::SourceDir() + "/lang/settings/de.po") +
                               "\nmsgid \"Please enter %s.\"\nmsgstr \"Bitte %s eingeben.\"\n";
    std::vector<std::string> formats;
    ASSERT_TRUE(v7test::WriteHostileCatalogue(source, m_where.strProgramDir + "/lang", "de",
                                              "settings", &formats));
    ASSERT_EQ(formats, (std::vector<std::string>{"Please enter %s."}));
    v7test::DesktopLanguage desktop("de_DE.UTF-8", "settings", m_where.strProgramDir);
    // Without a loaded catalogue the prompt would be the English original anyway, and the test
    // would pass without having tried anything. The language is therefore set, and checked, before
    // the dialog is built.
    ASSERT_TRUE(desktop.HasCatalogue());
    Open("-a");
    CSettingsDialog& dialog = Build();
    dialog.Show();
    RunEvents(50);
    Type(kIdConfBitRate, "");
    EXPECT_FALSE(dialog.GetPage(kPageConference)->Check());
    ASSERT_EQ(m_prompts.m_shown.size(), 1u);
    // The field's name is looked up in the loaded catalogue here too, so the expected text has the
    // English frame around a translated name.
    EXPECT_EQ(m_prompts.m_shown[0].strText,
              "Please enter " + wxGetTranslation("Video Bit Rate").utf8_string() + ".");
}

TEST_F(SettingsPages, TheOkCheckOfTheConferenceStartPageStopsTheSave) {
    Open("-c -pconference -vp");
    CSettingsDialog& dialog = Build();
    Type(kIdConfFrameRate, "");
    // OK goes through the dialog's own check of the page, not through a direct call of Check. The
    // stored rate 3 then shows that the check came before any write to conf_record.ini.
    ClickButton(kIdOkButton);
    ASSERT_EQ(m_prompts.m_shown.size(), 1u);
    EXPECT_EQ(m_prompts.m_shown[0].strText, "Please enter Frame Rate.");
    EXPECT_EQ(m_prompts.m_pages[0], dialog.GetPagePosition(kPageConference));
    EXPECT_EQ(Record("Video", "FrameRate"), "3") << "nothing was saved";
}

// The clicks are made in the order given, starting from the shipped state in which all three boxes
// are checked. Each click toggles its box, so an id listed twice means off and on again, or two
// attempts to clear it.
struct ProtocolCase {
    const char* szName;
    std::vector<int> clicks;
    size_t nMessages;
    bool bUdp, bTcp, bHttp;  // afterwards
};

void PrintTo(const ProtocolCase& c, std::ostream* out) { *out << c.szName; }

class Protocols : public SettingsPages, public ::testing::WithParamInterface<ProtocolCase> {};

TEST_P(Protocols, KeepOneTransportCheckedByClicks) {
    const ProtocolCase& c = GetParam();
    Open("-c");
    Build();
    for (int id : c.clicks) ClickBox(id);
    ASSERT_EQ(m_prompts.m_shown.size(), c.nMessages);
    for (const auto& shown : m_prompts.m_shown) {
        EXPECT_EQ(shown.strText, "Please check at least one protocol");
        EXPECT_EQ(shown.strCaption, "Settings");
        EXPECT_EQ(shown.icon, MessageIcon::kExclamation);
    }
    EXPECT_EQ(Box(kIdConfUseUdp)->GetValue(), c.bUdp);
    EXPECT_EQ(Box(kIdConfUseTcp)->GetValue(), c.bTcp);
    EXPECT_EQ(Box(kIdConfUseHttp)->GetValue(), c.bHttp);
}

// In the second row UDP and TCP go off without a word; clearing HTTP, the last one, brings one
// message and checks it again. In the third row TCP is the last, and both attempts to clear it are
// answered, which gives two messages and leaves TCP checked.
INSTANTIATE_TEST_SUITE_P(
    Table, Protocols,
    ::testing::Values(
        ProtocolCase{"ClearingUdpWhileTcpIsChecked", {kIdConfUseUdp}, 0, false, true, true},
        ProtocolCase{"ClearingTheLastOneChecksItAgain",
                     {kIdConfUseUdp, kIdConfUseTcp, kIdConfUseHttp},
                     1,
                     false,
                     false,
                     true},
        ProtocolCase{"ClearingTheLastOneTwice",
                     {kIdConfUseHttp, kIdConfUseUdp, kIdConfUseTcp, kIdConfUseTcp},
                     2,
                     false,
                     true,
                     false},
        ProtocolCase{
            "CheckingAgainIsAlwaysAllowed", {kIdConfUseUdp, kIdConfUseUdp}, 0, true, true, true}),
    [](const ::testing::TestParamInfo<ProtocolCase>& info) {
        return std::string(info.param.szName);
    });

// The rule of at least one transport acts on clicks only. Loading must not correct a file in which
// all three are off, and saving without a click must write the three zeros back without a message.
TEST_F(SettingsPages, ThreeStoredZeroTransportsLoadUncheckedAndSaveAsTheyAre) {
    Open("-c", "[Conference]\nUseUDP=0\nUseTCP=0\nUseHTTP=0\n");
    Build();
    for (int id : std::initializer_list<int>{kIdConfUseUdp, kIdConfUseTcp, kIdConfUseHttp})
        EXPECT_FALSE(Box(id)->GetValue()) << id;
    Apply();
    for (const char* key : {"UseUDP", "UseTCP", "UseHTTP"})
        EXPECT_EQ(General("Conference", key), "0") << key;
}

struct ModeCase {
    int nStored;
    int nSelected;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.nStored; }

class RecordingMode : public SettingsPages, public ::testing::WithParamInterface<ModeCase> {};

// The choice has an entry for mode 0 and one for mode 1. Any other number leaves it without a
// selection, and the save has to take that as "keep what is stored" and not write the missing
// selection as a mode.
TEST_P(RecordingMode, ShowsFullScreenOrSlideAndKeepsAnyOtherStoredMode) {
    Open("-c", std::string(),
         "[Recording]\nRecordingMode=" + std::to_string(GetParam().nStored) + "\n");
    Build();
    EXPECT_EQ(Find<wxChoice>(kIdConfRecordingMode)->GetSelection(), GetParam().nSelected);
    Apply();
    // The second save starts from whatever the first one left behind, so a mode that survives one
    // save but is lost in the next is noticed as well.
    Apply();
    EXPECT_EQ(Record("Recording", "RecordingMode"), std::to_string(GetParam().nStored));
}

INSTANTIATE_TEST_SUITE_P(Table, RecordingMode,
                         ::testing::Values(ModeCase{0, 0}, ModeCase{1, 1}, ModeCase{2, wxNOT_FOUND},
                                           ModeCase{-1, wxNOT_FOUND}));

// After a save the files hold every value the pages showed.
TEST_F(SettingsPages, TheFilesHoldWhatThePagesShowedAfterOk) {
    // Nearly every value differs from the shipped one, so a control that was not loaded would show
    // up as a default. The first text is general.ini, the second conf_record.ini.
    Open(
        "-a",
        "[Conference]\nUseUDP=0\nUseTCP=1\nUseHTTP=1\nSaveLastConnection=0\nShowAVWizard=0\nSyncLayout=0\n"
        "RememberLastView=1\nOutlook=0\nHardwareEncode=1\nHardwareDecode=0\nKeepRatio=0\n"
        "[Slide]\nAutoSave=0\nShowAVSetting=0\nCompressImage=1\nScaleImage=0\nShowSnapshotHelp=1\n"
        "VideoFrameRate=5\nVideoBitRate=512\nVideoHeight=720\n"
        "[Paths]\nAutoConfPath=conf\nAutoSlidePath=/srv/slides/\nAutoUploaderPath=\n",
        "[Recording]\nRecordingMode=2\n[Video]\nBitRate=1024\nVideoHeight=720\nFrameRate=15\nKeyFrameRate=5\n");
    CSettingsDialog& dialog = Build();
    struct Shown {
        const char* szFile;
        const char* szGroup;
        const char* szKey;
        std::string strValue;
    };
    // The values are collected from the controls before OK, as the text a file should hold; the
    // comparison after the save therefore needs no second list of expected values. The checks in
    // between make sure that the controls were loaded in the first place.
    std::vector<Shown> shown;
    auto check = [&](int id, const char* group, const char* key) {
        shown.push_back({"general", group, key, Box(id)->GetValue() ? "1" : "0"});
    };
    check(kIdConfUseUdp, "Conference", "UseUDP");
    check(kIdConfUseTcp, "Conference", "UseTCP");
    check(kIdConfUseHttp, "Conference", "UseHTTP");
    check(kIdConfSaveLastConnection, "Conference", "SaveLastConnection");
    check(kIdConfShowAvWizard, "Conference", "ShowAVWizard");
    check(kIdConfSyncLayout, "Conference", "SyncLayout");
    check(kIdConfRememberLastView, "Conference", "RememberLastView");
    check(kIdConfOutlook, "Conference", "Outlook");
    check(kIdConfHardwareEncode, "Conference", "HardwareEncode");
    check(kIdConfHardwareDecode, "Conference", "HardwareDecode");
    check(kIdConfKeepRatio, "Conference", "KeepRatio");
    check(kIdSlideAutoSave, "Slide", "AutoSave");
    check(kIdSlideShowAvSetting, "Slide", "ShowAVSetting");
    check(kIdSlideCompressImage, "Slide", "CompressImage");
    check(kIdSlideScaleImage, "Slide", "ScaleImage");
    check(kIdSlideShowSnapshotHelp, "Slide", "ShowSnapshotHelp");
    shown.push_back({"general", "Slide", "VideoFrameRate", Value(kIdSlideFrameRate)});
    shown.push_back({"general", "Slide", "VideoBitRate", Value(kIdSlideBitRate)});
    shown.push_back({"general", "Slide", "VideoHeight", Value(kIdSlideVideoHeight)});
    shown.push_back({"general", "Paths", "AutoConfPath", Value(kIdConfPath)});
    shown.push_back({"general", "Paths", "AutoSlidePath", Value(kIdSlidePath)});
    shown.push_back({"general", "Paths", "AutoUploaderPath", Value(kIdUploaderPath)});
    shown.push_back({"conf_record", "Video", "BitRate", Value(kIdConfBitRate)});
    shown.push_back({"conf_record", "Video", "VideoHeight", Value(kIdConfVideoHeight)});
    shown.push_back({"conf_record", "Video", "FrameRate", Value(kIdConfFrameRate)});
    shown.push_back({"conf_record", "Video", "KeyFrameRate", Value(kIdConfKeyFrame)});
    // What the files held, as the pages show it.
    EXPECT_EQ(Value(kIdConfPath), Program("/conf"));
    EXPECT_EQ(Value(kIdSlidePath), "/srv/slides");
    EXPECT_EQ(Value(kIdUploaderPath), AutoSave());
    EXPECT_EQ(Value(kIdSlideVideoWidth), "960");
    // The stored AutoSave=0 already takes effect while loading: the folder field is disabled
    // without any click on the box.
    EXPECT_FALSE(Field(kIdSlidePath)->IsEnabled());
    EXPECT_FALSE(Box(kIdConfUseUdp)->GetValue());
    EXPECT_TRUE(Box(kIdConfHardwareEncode)->GetValue());

    // ShowModal does not return until the dialog is closed, so the click on OK has to be queued
    // beforehand. CallAfter runs it from the modal loop, once that loop handles pending events.
    dialog.CallAfter([this] { ClickButton(kIdOkButton); });
    EXPECT_EQ(dialog.ShowModal(), CSettingsDialog::kEndOk);
    for (const Shown& s : shown) {
        const std::string file =
            std::string(s.szFile) == "general" ? m_where.GeneralIni() : m_where.ConfRecordIni();
        EXPECT_EQ(Crudini(file, s.szGroup, s.szKey), s.strValue) << s.szGroup << "/" << s.szKey;
    }
    // Mode 2 has no entry in the choice, so it cannot be collected from a control like the others
    // and is checked separately.
    EXPECT_EQ(Record("Recording", "RecordingMode"), "2");
}

TEST_F(SettingsPages, ASaveOfTheSlideBitRateTakesTheLeadingNumber) {
    Open("-a");
    Build();
    Type(kIdSlideBitRate, "300kbps");
    Type(kIdConfBitRate, "300kbps");
    Apply();
    // The text after the number is dropped: "300kbps" is stored as 300 in both files, although the
    // field held the whole text.
    EXPECT_EQ(General("Slide", "VideoBitRate"), "300");
    EXPECT_EQ(Record("Video", "BitRate"), "300");
    // Out-of-range numbers are stored as read when no check runs (no start-page switch).
    Type(kIdConfFrameRate, "abc");
    Apply();
    EXPECT_EQ(Record("Video", "FrameRate"), "0");
}

TEST_F(SettingsPages, AHeadlessRunOnANewProfileKeepsTheTemplatesWizardChoice) {
    struct Run {
        const char* szName;
        bool bProfileExists;
        const char* szWizard;  // ShowAVWizard in general.ini afterwards
    };
    for (const Run& run :
         {Run{"fresh profile", false, "<missing>"}, Run{"existing profile", true, "1"}}) {
        SCOPED_TRACE(run.szName);
        // The open configurations still hold the values of the round before. They are released
        // before the profile is deleted, so that the second round reads its own files.
        ReleaseConfigs();
        std::system(("rm -rf '" + m_where.strProfileDir + "'").c_str());
        LayTemplates();
        MakeScheduleFolder();
        // A template without the wizard key: a save that wrote it would show.
        WriteFile(m_where.Template("general.ini"), "[Conference]\nUseUDP=0\n[Lumora]\nKey5=F9\n");
        WriteFile(m_where.Template("conf_record.ini"),
                  ReadFile(v7test::SourceDir() + "/config/conf_record.ini"));
        // The two rounds differ only here. The existing profile also lacks the wizard key, so a
        // value found afterwards must have been written by the run itself.
        if (run.bProfileExists) {
            ::mkdir(m_where.strProfileDir.c_str(), 0755);
            ::mkdir((m_where.strProfileDir + "/config").c_str(), 0755);
            WriteFile(m_where.GeneralIni(), "[Conference]\nUseUDP=0\n");
        }
        EXPECT_FALSE(InitSettings(ReadSettingsCommandLine(" -h"), m_where));
        // A headless run has nobody to answer a box, so each one shown counts as a failure and is
        // reported with its text.
        for (const auto& shown : m_prompts.m_shown) ADD_FAILURE() << shown.strText;
        // With a new profile the run leaves the key out, as the template did; with an existing one
        // it writes the default 1. The other keys checked below come out the same in both rounds.
        EXPECT_EQ(General("Conference", "ShowAVWizard"), run.szWizard);
        EXPECT_EQ(General("Conference", "UseUDP"), "0");
        for (const char* key : {"UseTCP", "UseHTTP", "SaveLastConnection", "SyncLayout",
                                "RememberLastView", "Outlook", "KeepRatio"}) {
            EXPECT_EQ(General("Conference", key), "1") << key;
        }
        EXPECT_EQ(General("Conference", "HardwareEncode"), "0");
        EXPECT_EQ(General("Paths", "AutoConfPath"), AutoSave());
        EXPECT_EQ(Record("Video", "KeyFrameRate"), "10");
    }
}

TEST_F(SettingsPages, WithoutTheConferenceThePageIsAbsentAndPassesWhateverItHolds) {
    Open("-t", "[Conference]\nUseUDP=0\n");
    CSettingsDialog& dialog = Build();
    EXPECT_EQ(dialog.GetPagePosition(kPageConference), -1);
    // The panel is still created with its controls, though it is not in the book, so the fields
    // below can be read and set.
    EXPECT_FALSE(dialog.GetPagePanel(kPageConference)->IsShown());
    EXPECT_EQ(Value(kIdConfBitRate), "") << "not loaded";
    EXPECT_TRUE(Box(kIdConfUseUdp)->GetValue()) << "not loaded";
    // Each of these texts would be rejected in either field on a page in use: one is empty, "abc"
    // counts as 0, and 19 and 99999 lie outside both ranges. Here the check has to pass them all.
    for (const char* text : {"", "abc", "19", "99999"}) {
        Type(kIdConfBitRate, text);
        Type(kIdConfVideoHeight, text);
        EXPECT_TRUE(dialog.GetPage(kPageConference)->Check()) << text;
    }
    Apply();
    EXPECT_EQ(General("Conference", "UseUDP"), "0");
    // The save must not add keys of the absent page either, not even with their defaults.
    EXPECT_EQ(General("Paths", "AutoConfPath"), "<missing>");
}

TEST_F(SettingsPages, WithoutSlideRecordingThePageIsNeitherLoadedNorSaved) {
    Open("", "[Slide]\nAutoSave=0\nVideoHeight=720\n");
    CSettingsDialog& dialog = Build();
    EXPECT_EQ(dialog.GetPagePosition(kPageSlide), -1);
    EXPECT_EQ(Value(kIdSlideVideoHeight), "");
    // The file says 0, but the box still has the state it was created with, which shows that
    // nothing was loaded. Only because of that do the stored 0 and 720 below prove that the save
    // left the page out.
    EXPECT_TRUE(Box(kIdSlideAutoSave)->GetValue());
    Type(kIdSlideBitRate, "abc");
    EXPECT_TRUE(dialog.GetPage(kPageSlide)->Check());
    Apply();
    EXPECT_EQ(General("Slide", "AutoSave"), "0");
    EXPECT_EQ(General("Slide", "VideoHeight"), "720");
    EXPECT_EQ(General("Slide", "VideoBitRate"), "<missing>");
}

TEST_F(SettingsPages, WithoutGeneralIniOpenTheConferencePageShowsDefaultsAndStoresNone) {
    // "-m": the scheduler and the conference; general.ini is only read for the shared keys.
    // The profile is provisioned only for one-touch or slide recording, so it has its files
    // already.
    Open("-m",
         "[Conference]\nUseUDP=0\nKeepRatio=0\nHardwareEncode=1\n[Paths]\nAutoConfPath=/srv/conf\n",
         ReadFile(v7test::SourceDir() + "/config/conf_record.ini"));
    // The whole test rests on this: with general.ini open, the page would load the stored values
    // and the checks below would ask for the wrong thing.
    ASSERT_FALSE(CGeneralConfig::GetInstance()->IsOpen());
    CSettingsDialog& dialog = Build();
    EXPECT_GE(dialog.GetPagePosition(kPageConference), 0);
    // The three boxes show the opposite of what the file stores, and the folder is the default
    // one. The bit rate comes from conf_record.ini, which is open, and is shown as stored there.
    EXPECT_TRUE(Box(kIdConfUseUdp)->GetValue());
    EXPECT_TRUE(Box(kIdConfKeepRatio)->GetValue());
    EXPECT_FALSE(Box(kIdConfHardwareEncode)->GetValue());
    EXPECT_EQ(Value(kIdConfPath), AutoSave());
    EXPECT_EQ(Value(kIdConfBitRate), "256");
    Type(kIdConfBitRate, "512");
    Apply();
    // If the save wrote the defaults on the page, the user's own 0, 0 and /srv/conf would be lost.
    // The changed bit rate shows that the save did run and reached the other file.
    EXPECT_EQ(General("Conference", "UseUDP"), "0");
    EXPECT_EQ(General("Conference", "KeepRatio"), "0");
    EXPECT_EQ(General("Paths", "AutoConfPath"), "/srv/conf");
    EXPECT_EQ(Record("Video", "BitRate"), "512");
}

// The three folder fields: what they show for a stored folder, what a chooser
// does to them and what a save stores.
struct FolderCase {
    const char* szName;
    const char* szLine;
    int nField;
    int nBrowse;
    // Given with a leading slash; the code that needs the plain section name skips it by adding 1
    // to the pointer, so the slash must not be left out in the table.
    const char* szGroup;
    const char* szKey;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.szName; }

class FolderField : public SettingsPages, public ::testing::WithParamInterface<FolderCase> {
protected:
    void OpenWith(const std::string& stored) {
        const FolderCase& c = GetParam();
        // For the first row and the folder "uploads" this writes [Paths] and AutoConfPath=uploads,
        // the only contents of general.ini. The stored folder is thus in the file before the
        // dialog loads it.
        Open(c.szLine, std::string("[") + (c.szGroup + 1) + "]\n" + c.szKey + "=" + stored + "\n");
        Build();
    }
    std::string Stored() const { return General(GetParam().szGroup + 1, GetParam().szKey); }
};

TEST_P(FolderField, ShowsAndStoresARelativeFolderUnderTheProgramFolder) {
    OpenWith("uploads");
    EXPECT_EQ(Value(GetParam().nField), Program("/uploads"));
    Apply();
    // The save writes the full path that the field shows, so the relative form is gone from the
    // file afterwards.
    EXPECT_EQ(Stored(), Program("/uploads"));
}

TEST_P(FolderField, ShowsTheAutosaveFolderWhenNothingIsStored) {
    OpenWith("");
    EXPECT_EQ(Value(GetParam().nField), AutoSave());
    Apply();
    EXPECT_EQ(Stored(), AutoSave());
}

TEST_P(FolderField, AnEmptiedFieldStoresTheProgramFolder) {
    OpenWith("/srv/data");
    // An empty field at the time of the save is not the same as an empty entry at loading: the
    // entry shows the autosave folder, while the emptied field becomes the program folder, both in
    // the file and on the page.
    Field(GetParam().nField)->SetValue("");
    Apply();
    EXPECT_EQ(Stored(), m_where.strProgramDir);
    EXPECT_EQ(Value(GetParam().nField), m_where.strProgramDir);
}

TEST_P(FolderField, TheChooserPutsItsPathAsItIsAndTheSaveNormalisesIt) {
    OpenWith("/srv/data");
    // No answer is queued yet, which the prompts treat as a cancelled chooser; the field has to
    // keep its text.
    ClickButton(GetParam().nBrowse);  // cancelled
    EXPECT_EQ(Value(GetParam().nField), "/srv/data");
    m_prompts.m_answers.push_back("/media/disk//recordings/");
    ClickButton(GetParam().nBrowse);
    EXPECT_EQ(Value(GetParam().nField), "/media/disk//recordings/");
    EXPECT_EQ(Stored(), "/srv/data") << "nothing is stored before the save";
    Apply();
    // The save turns the double slash into one, drops the slash at the end and puts the result
    // back into the field, so the page and the file agree again.
    EXPECT_EQ(Value(GetParam().nField), "/media/disk/recordings");
    EXPECT_EQ(Stored(), "/media/disk/recordings");
}

// One body serves the three pages; the switch in each row has to be one that brings the row's page
// into the dialog, because a page left out is neither loaded nor saved.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderField,
    ::testing::Values(
        FolderCase{"Conference", "-c", kIdConfPath, kIdConfPathBrowse, "/Paths", "AutoConfPath"},
        FolderCase{"Slide", "-a", kIdSlidePath, kIdSlidePathBrowse, "/Paths", "AutoSlidePath"},
        FolderCase{"Uploader", "-a", kIdUploaderPath, kIdUploaderPathBrowse, "/Paths",
                   "AutoUploaderPath"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) {
        return std::string(info.param.szName);
    });

TEST_F(SettingsPages, ClearingSlideAutosaveDisablesTheFolderAndStillStoresIt) {
    Open("-a", "[Paths]\nAutoSlidePath=/srv/slides\n");
    Build();
    ClickBox(kIdSlideAutoSave);
    EXPECT_FALSE(Field(kIdSlidePath)->IsEnabled());
    EXPECT_FALSE(m_pDialog->FindWindow(kIdSlidePathBrowse)->IsEnabled());
    Apply();
    EXPECT_EQ(General("Slide", "AutoSave"), "0");
    // A disabled field still counts for the save: the folder is kept, and it is there again when
    // autosave is switched back on.
    EXPECT_EQ(General("Paths", "AutoSlidePath"), "/srv/slides");
    ClickBox(kIdSlideAutoSave);
    EXPECT_TRUE(Field(kIdSlidePath)->IsEnabled());
    EXPECT_TRUE(m_pDialog->FindWindow(kIdSlidePathBrowse)->IsEnabled());
}

TEST_F(SettingsPages, ConferenceOnlyLeavesTheUploaderFolderAsStored) {
    // The stored folder is relative. A save of the page would turn it into a full path under the
    // program folder, so the unchanged text shows that the entry was not touched.
    Open("-c", "[Paths]\nAutoUploaderPath=keep/this\n");
    CSettingsDialog& dialog = Build();
    EXPECT_EQ(dialog.GetPagePosition(kPageUploader), -1);
    EXPECT_EQ(Value(kIdUploaderPath), "");
    Apply();
    EXPECT_EQ(General("Paths", "AutoUploaderPath"), "keep/this");
}

}  // namespace
