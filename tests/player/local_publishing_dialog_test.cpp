// The local road's windows on the test's X display: the clock control's keys and spin
// arrows, the publication dialog's checks, record and job table, and the MP3 conversion
// of generated recordings measured with ffprobe, its errors, cancel and close. Pictures
// of the dialog converting go to build/test/artifacts/player_local_publishing.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "document/chapter_navigation.h"
#include "document/pl7_info_profile.h"
#include "media_tools.h"
#include "player_test_support.h"
#include "publishing/convert_mp4_to_mp3_dlg.h"
#include "publishing/my_time_ctrl.h"
#include "publishing/publish_info.h"
#include "test_paths.h"
#include "window_grab.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

// The keyboard tests need the focus to stay where they put it, which a screen shared with
// other test programs does not promise. Environments start in the order they are
// registered: this file comes before player_test_support.cpp, whose environment opens
// the display.
const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());

namespace fs = std::filesystem;
using player::ConvertMP4ToMP3Dlg;
using player::MyTimeCtrl;

// OnInit replaces wxApp::OnInit without calling it, so wxWidgets' own parsing of the command line
// does not run; returning true lets the start go on.
class DialogTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
// The lambda runs during static initialisation, before main, and leaves wxWidgets the function
// that makes the application object when the library is started later. The bool only gives that
// call a place to run.
[[maybe_unused]] const bool g_windowedApp = [] {
    wxApp::SetInitializerFunction([]() -> wxAppConsole* { return new DialogTestApp; });
    return true;
}();

// Copies the bytes out of the temporary buffer that utf8_str() gives, so the result does not
// depend on the wxString's lifetime. Comparisons and failure messages in these tests use
// std::string through it.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// The toolkit's log to standard error: its own log window would wait for a person.
void LogToStandardError() {
    // The initialiser of a function-local static runs once per program, so the second and later
    // calls change nothing. SetActiveTarget hands back the previous target, which then belongs to
    // the caller and is deleted here.
    static const bool s_done = [] {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        return true;
    }();
    (void)s_done;
}

// ---- The clock control ----

class TimeCtrlTest : public ::testing::Test {
protected:
    // Builds the clock between two text boxes in one frame. Keyboard navigation follows the order
    // in which siblings are created, so m_before is what Shift+Tab reaches and m_after what Tab
    // reaches; creating them in another order would break the focus test. The ID 77 lets the
    // handler below check where a change event comes from.
    void SetUp() override {
        LogToStandardError();
        m_frame = new wxFrame(nullptr, wxID_ANY, "clock");
        m_before = new wxTextCtrl(m_frame, wxID_ANY, "", wxPoint(0, 0));
        m_time = new MyTimeCtrl(m_frame, 77, "12:59:30 AM", wxPoint(0, 40), wxSize(150, -1));
        m_after = new wxTextCtrl(m_frame, wxID_ANY, "", wxPoint(0, 80));
        // The two checks in this handler run for each change event of each test of the fixture,
        // besides recording the text that the event carries.
        m_frame->Bind(player::wxEVT_MY_TIME_CHANGE, [this](player::MyTimeChangeEvent& event) {
            m_changes.push_back(Utf8(event.GetString()));
            EXPECT_EQ(event.GetId(), 77);
            EXPECT_EQ(event.GetEventObject(), m_time);
        });
        // The window must be on the screen before it can hold the focus, and showing and raising
        // it take effect through events, so some are handled before a test starts.
        m_frame->Show();
        m_frame->Raise();
        v7test::RunEvents(20);
    }
    void TearDown() override {
        // Destroy() on a frame only queues its deletion, which happens once events are handled;
        // without the RunEvents the frame would live on into the next test. The child controls go
        // with the frame, so none is deleted here.
        m_frame->Destroy();
        v7test::RunEvents(10);
    }
    // A key as the text part's character handler gets it.
    void Key(int code, bool shift = false) {
        // Builds the event by hand and hands it straight to the text part's handler. It is
        // processed before Key returns and does not depend on which window has the focus. Codes
        // from 256 up, such as WXK_UP, stand for no character and get a zero m_uniChar; Tab,
        // Backspace and Delete lie below 256 and keep theirs.
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = code;
        event.m_uniChar = code < 256 ? static_cast<wxChar>(code) : 0;
        event.m_shiftDown = shift;
        event.SetEventObject(m_time->GetTextPart());
        m_time->GetTextPart()->GetEventHandler()->ProcessEvent(event);
    }
    void Spin(bool up) {
        // The event carries both the ID and the object of the spin part, as a real arrow click
        // would, so a handler bound either way can match it. It is processed synchronously: the
        // new text can be read right after the call.
        wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, m_time->GetSpinPart()->GetId());
        event.SetEventObject(m_time->GetSpinPart());
        m_time->GetSpinPart()->GetEventHandler()->ProcessEvent(event);
    }
    std::string Text() const { return Utf8(m_time->GetValue()); }

    // These raw pointers own nothing. The frame deletes the three controls, and TearDown disposes
    // of the frame.
    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_before = nullptr;
    MyTimeCtrl* m_time = nullptr;
    wxTextCtrl* m_after = nullptr;
    // The texts of the change events in the order they arrived. The fixture is made anew for each
    // test, so the list starts empty.
    std::vector<std::string> m_changes;
};

TEST_F(TimeCtrlTest, KeysEditTheFieldAtTheCaret) {
    // In "hh:mm:ss AM" a caret at 0 or 1 means the hours, 3 or 4 the minutes, 7 or 8 the seconds
    // and 9 to 11 the AM/PM part. Hours run from 00 to 12 and wrap without touching AM/PM; minutes
    // and seconds wrap without a carry. A typed digit joins the last digit already there: 04 and
    // '9' give 49, 01 and '2' give 12, but 01 and '5' would give 15, past the hours' limit, so 05
    // stays.
    const struct Case {
        const char* name;
        const char* start;
        long caret;
        std::vector<int> keys;
        const char* result;
    } cases[] = {
        {"hours 12 up", "12:00:00 AM", 0, {WXK_UP}, "00:00:00 AM"},
        {"hours 00 down", "00:00:00 AM", 1, {WXK_DOWN}, "12:00:00 AM"},
        {"minutes 59 up", "01:59:00 AM", 3, {WXK_UP}, "01:00:00 AM"},
        {"seconds 00 down", "01:02:00 AM", 7, {WXK_DOWN}, "01:02:59 AM"},
        {"AM up", "01:02:03 AM", 10, {WXK_UP}, "01:02:03 PM"},
        {"PM down", "01:02:03 PM", 9, {WXK_DOWN}, "01:02:03 AM"},
        {"typing 1 into hours", "00:00:00 AM", 0, {'1'}, "01:00:00 AM"},
        {"typing 1 then 5 into hours", "00:00:00 AM", 0, {'1', '5'}, "05:00:00 AM"},
        {"typing 1 then 2 into hours", "00:00:00 AM", 0, {'1', '2'}, "12:00:00 AM"},
        {"typing 4 then 2 into minutes", "00:00:00 AM", 4, {'4', '2'}, "00:42:00 AM"},
        {"caret at 8 edits the seconds", "00:00:00 AM", 8, {'7'}, "00:00:07 AM"},
        {"p in the AM/PM field", "00:00:00 AM", 9, {'p'}, "00:00:00 PM"},
        {"A in the AM/PM field", "00:00:00 PM", 11, {'A'}, "00:00:00 AM"},
        {"P outside the AM/PM field", "00:00:00 AM", 0, {'P'}, "00:00:00 AM"},
        {"digit in the AM/PM field", "00:00:00 AM", 10, {'5'}, "00:00:00 AM"},
        {"Backspace", "03:04:05 PM", 1, {WXK_BACK}, "03:04:05 PM"},
        {"Delete", "03:04:05 PM", 4, {WXK_DELETE}, "03:04:05 PM"},
        {"other letters", "03:04:05 PM", 4, {'x', ' ', '-'}, "03:04:05 PM"},
        {"Right then Up steps the minutes", "03:04:05 PM", 0, {WXK_RIGHT, WXK_UP}, "03:05:05 PM"},
        {"Left from the seconds then Down", "03:04:05 PM", 7, {WXK_LEFT, WXK_DOWN}, "03:03:05 PM"},
        {"Tab then a digit edits the minutes", "03:04:05 PM", 0, {WXK_TAB, '9'}, "03:49:05 PM"},
        {"Right stops at AM/PM", "03:04:05 PM", 10, {WXK_RIGHT, WXK_UP}, "03:04:05 AM"},
        {"Left stops at the hours", "03:04:05 PM", 1, {WXK_LEFT, WXK_LEFT, WXK_UP}, "04:04:05 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ChangeValue sets the text without sending a text event. The list of changes is cleared
        // afterwards all the same, so what it holds at the end of a case comes from that case's
        // keys.
        m_time->GetTextPart()->ChangeValue(c.start);
        m_time->GetTextPart()->SetInsertionPoint(c.caret);
        m_changes.clear();
        for (int key : c.keys) Key(key);
        EXPECT_EQ(Text(), c.result);
        // Each committed change reports the whole text; the swallowed keys report none.
        if (std::string(c.start) != c.result) {
            // Several keys can report several changes, so the last one is compared: typing 1 then
            // 5 passes through 01:00:00 AM before it ends at 05:00:00 AM.
            ASSERT_FALSE(m_changes.empty());
            EXPECT_EQ(m_changes.back(), c.result);
        }
    }
}

TEST_F(TimeCtrlTest, TabOutOfTheLastAndShiftTabOutOfTheFirstFieldMoveTheFocus) {
    const struct Case {
        const char* name;
        long caret;
        bool shift;
        wxWindow* MyTimeCtrlTest_unused;
    } cases[] = {{"Tab in AM/PM", 10, false, nullptr},
                 {"Shift+Tab in the hours", 1, true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_time->GetTextPart()->ChangeValue("03:04:05 PM");
        m_time->GetTextPart()->SetFocus();
        // A focus change completes through events, so it is waited for before the key is sent. The
        // caret is set only after that, because a GTK entry can select its text as it takes the
        // focus.
        ASSERT_TRUE(
            v7test::RunUntil([&] { return wxWindow::FindFocus() == m_time->GetTextPart(); }));
        m_time->GetTextPart()->SetInsertionPoint(c.caret);
        Key(WXK_TAB, c.shift);
        wxWindow* expected =
            c.shift ? static_cast<wxWindow*>(m_before) : static_cast<wxWindow*>(m_after);
        // The spin part takes no focus of its own from the keyboard: the next input is
        // the text after the control.
        EXPECT_TRUE(v7test::RunUntil([&] {
            // The focus is read afresh at each poll, since the move out of the control also
            // completes through events. Going forward, the spin part is accepted as well as
            // m_after; going back, only m_before is.
            wxWindow* focus = wxWindow::FindFocus();
            return focus == expected || (!c.shift && focus == m_time->GetSpinPart());
        })) << (wxWindow::FindFocus() ? Utf8(wxWindow::FindFocus()->GetName()) : "none");
        EXPECT_NE(wxWindow::FindFocus(), m_time->GetTextPart());
        EXPECT_EQ(Text(), "03:04:05 PM");
    }
    // Tab inside the control moves on by one field and keeps the focus.
    m_time->GetTextPart()->SetFocus();
    ASSERT_TRUE(v7test::RunUntil([&] { return wxWindow::FindFocus() == m_time->GetTextPart(); }));
    m_time->GetTextPart()->SetInsertionPoint(1);
    Key(WXK_TAB);
    // Gives a wrongly started focus move time to show itself; checked at once, the next line could
    // pass before the focus had left.
    v7test::RunEvents(20);
    EXPECT_EQ(wxWindow::FindFocus(), m_time->GetTextPart());
    // GetSelection gives the end as the position after the last selected character. From the caret
    // at 1 in the hours, Tab selects the minutes: positions 3 and 4 of "03:04:05 PM", so 3 to 5.
    long from = 0, to = 0;
    m_time->GetTextPart()->GetSelection(&from, &to);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 5);
}

// The arrows act on the field that holds the caret and wrap as the keys do: 12 up gives 00 and
// back again, minute 59 up gives 00 with the hour still 12, and AM down gives PM.
TEST_F(TimeCtrlTest, SpinArrowsStepLikeUpAndDown) {
    m_time->GetTextPart()->ChangeValue("12:59:30 AM");
    m_time->GetTextPart()->SetInsertionPoint(0);
    Spin(true);
    EXPECT_EQ(Text(), "00:59:30 AM");
    Spin(false);
    EXPECT_EQ(Text(), "12:59:30 AM");
    m_time->GetTextPart()->SetInsertionPoint(4);
    Spin(true);
    EXPECT_EQ(Text(), "12:00:30 AM");
    m_time->GetTextPart()->SetInsertionPoint(10);
    Spin(false);
    EXPECT_EQ(Text(), "12:00:30 PM");
    // Four spins, four events: each step reports once, and placing the caret or calling
    // ChangeValue reports nothing.
    EXPECT_EQ(m_changes.size(), 4u);
    // The test never focuses the text part itself, so the focus found there has to come from the
    // control.
    EXPECT_TRUE(v7test::RunUntil([&] { return wxWindow::FindFocus() == m_time->GetTextPart(); }));
}

TEST_F(TimeCtrlTest, SetTimeShowsTwelveHoursAndTheControlPlacesItsParts) {
    // Midnight is shown as hour 00 with AM, not as 12, while noon is 12 with PM and 13 becomes 01
    // with PM.
    const struct {
        int hour, minute, second;
        const char* text;
    } cases[] = {{0, 5, 0, "00:05:00 AM"}, {12, 0, 0, "12:00:00 PM"}, {13, 7, 9, "01:07:09 PM"}};
    for (const auto& c : cases) {
        m_time->SetTime(wxDateTime(15, wxDateTime::Mar, 2012, c.hour, c.minute, c.second));
        EXPECT_EQ(Text(), c.text);
    }
    // The width of the arrows depends on the theme, so the positions below are worked out from it
    // and not written as fixed numbers.
    const int spin = m_time->GetSpinPart()->GetBestSize().x;
    // At its natural size the text shows whole beside the arrows, neither part
    // lower than GTK lays it out in.
    auto* natural = new MyTimeCtrl(m_frame, wxID_ANY, "01:02:03 AM", wxPoint(0, 120));
    // With no size given, the control takes its best size: the text part at its own best width, a
    // gap of 2 pixels, then the arrows. This second control belongs to the frame as well and goes
    // with it.
    const wxSize text = natural->GetTextPart()->GetBestSize();
    EXPECT_EQ(natural->GetSize(), natural->GetBestSize());
    EXPECT_EQ(natural->GetTextPart()->GetSize().x, text.x);
    EXPECT_GE(natural->GetSize().y, text.y);
    EXPECT_GE(natural->GetSpinPart()->GetSize().y, natural->GetSpinPart()->GetBestSize().y);
    EXPECT_EQ(natural->GetSpinPart()->GetPosition().x, text.x + 2);
    // At a given size the arrows keep their width at the right edge and the text gets the rest.
    // With arrows 30 wide, the text would be 150 - 30 - 2 = 118 wide and the arrows would start at
    // 10 + 150 - 30 = 130, which is also 10 + 118 + 2.
    m_time->SetSize(10, 40, 150, 30);
    EXPECT_EQ(m_time->GetTextPart()->GetRect(), wxRect(10, 40, 150 - spin - 2, 30));
    EXPECT_EQ(m_time->GetSpinPart()->GetPosition(), wxPoint(10 + 150 - spin, 40));
    // The parts are siblings of the control, not its children. That is why the rectangles above
    // are in the frame's coordinates and start at (10, 40), and why the control can be disabled
    // while its text part stays enabled.
    EXPECT_EQ(m_time->GetTextPart()->GetParent(), m_frame);
    EXPECT_FALSE(m_time->IsThisEnabled());
    EXPECT_TRUE(m_time->GetTextPart()->IsEnabled());
}

TEST(ClockTextApplyTest, ReadsTheClockTextIntoADate) {
    // Each case starts from 07:07:07, so a 7 in the result means that the part was left alone. An
    // hour over 12 or an incomplete text changes nothing. Minutes or seconds out of range become 0
    // while the hour is still taken: "11:61:75 AM" gives 11:00:00. With AM, both 00 and 12 mean
    // hour 0.
    const struct {
        const char* text;
        int hour, minute, second;
    } cases[] = {
        {"00:05:00 AM", 0, 5, 0}, {"12:30:00 PM", 12, 30, 0}, {"12:00:00 AM", 0, 0, 0},
        {"13:00:00 PM", 7, 7, 7}, {"1:2", 7, 7, 7},           {"11:61:75 AM", 11, 0, 0},
    };
    for (const auto& c : cases) {
        wxDateTime time(15, wxDateTime::Mar, 2012, 7, 7, 7);
        player::ApplyClockText(c.text, time);
        EXPECT_EQ(time.GetHour(), c.hour) << c.text;
        EXPECT_EQ(time.GetMinute(), c.minute) << c.text;
        EXPECT_EQ(time.GetSecond(), c.second) << c.text;
        // The clock text changes the time of day only; the date it is applied to must survive.
        EXPECT_EQ(time.GetDay(), 15) << c.text;
    }
}

// ---- The publication dialog ----

struct Chapter {
    // What a test varies about a chapter; InfoXml fills in the rest with constants.
    int id;
    // The ID of the media file that the chapter plays, not an index into media. It may name an ID
    // that is absent there, which gives a chapter without a file to convert.
    int mp4Source;
    std::vector<std::pair<int, std::string>> media;  // ID, File
};

// Writes a document with one fixed scene and a fixed duration of 10000 for each chapter. File
// names go into the XML unescaped, so a test must not use names with characters such as & or <.
std::string InfoXml(const std::vector<Chapter>& chapters) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info>\n  <Course><Title>Talk</Title></Course>\n"
        << "  <Recording>\n";
    for (const Chapter& c : chapters) {
        xml << "    <Chapter><ID>" << c.id << "</ID><Title>Chapter " << c.id
            << "</Title><Duration>10000</Duration><SceneCount>0</SceneCount><FileCount>"
            << c.media.size() << "</FileCount><MP4Source>" << c.mp4Source
            << "</MP4Source><MP3Source>0</MP3Source><Media>";
        for (const auto& [id, file] : c.media)
            xml << "<MediaFile><ID>" << id << "</ID><HasVideo>1</HasVideo><HasAudio>1</HasAudio>"
                << "<VideoWidth>160</VideoWidth><VideoHeight>120</VideoHeight><AudioBitRate>64</AudioBitRate>"
                << "<VideoBitRate>100</VideoBitRate><FrameRate>10</FrameRate><KeyFrameRate>2</KeyFrameRate><File>"
                << file << "</File><Size>1</Size></MediaFile>";
        xml << "</Media><Scenes><Scene><ID>1</ID><Title>S</Title><File>index/s.jpg</File><Size>1</Size>"
            << "<StartTime>0</StartTime><EndTime>10000</EndTime><Keywords>k</Keywords><Notes>n</Notes></Scene>"
            << "</Scenes></Chapter>\n";
    }
    xml << "  </Recording>\n</Info>\n";
    return xml.str();
}

// The process-wide document over a work folder of the test's own, which the dialog reads.
class OpenRecording {
public:
    // The order matters: info.xml has to exist before Load reads it, and the chapter list is
    // reloaded last, when the document and its work folder are in place. A failure is reported
    // with EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    explicit OpenRecording(const std::vector<Chapter>& chapters) {
        m_work = fs::path(m_folder.Path()) / "work";
        player_test::WriteFile(m_work / "info.xml", InfoXml(chapters));
        player::PL7InfoProfile* document = player::PL7InfoProfile::GetInstance();
        EXPECT_TRUE(document->Load(wxString::FromUTF8((m_work / "info.xml").string())));
        document->SetWorkDir(wxString::FromUTF8(m_work.string()));
        player::ChapterNodeManager::GetInstance()->Reload();
    }
    // Undoes the constructor's changes to the process-wide objects, so the next recording does not
    // start from this one's data. As those objects are shared, two OpenRecording objects must not
    // exist at once. The body runs before m_folder is destroyed.
    ~OpenRecording() {
        player::PL7InfoProfile::GetInstance()->Unload();
        player::PL7InfoProfile::GetInstance()->SetWorkDir(wxString());
        player::ChapterNodeManager::GetInstance()->Clear();
    }
    const fs::path& Work() const { return m_work; }

private:
    player_test::TempFolder m_folder;
    fs::path m_work;
};

// The fixed time that the dialog gets as its clock. It makes the default title predictable: year,
// month and day in two digits each, then the time, as in rec_120315_093000.
const wxDateTime kNow(15, wxDateTime::Mar, 2012, 9, 30, 0);

// One message box that the dialog asked for. The parent tells the kinds apart: the warnings about
// the input belong to the dialog, the conversion error has none.
struct Box {
    std::string text;
    std::string caption;
    wxWindow* parent;
};

class PublicationDialogTest : public ::testing::Test {
protected:
    // Turns GTK's animations off for the whole process, so what is measured and photographed does
    // not depend on a moment within one. The setting belongs to the display, which exists by now
    // because the environments are set up before the first suite. The closing nullptr ends the
    // argument list.
    static void SetUpTestSuite() {
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    }
    void SetUp() override { LogToStandardError(); }

    // Runs after the test's body, so an OpenRecording local to the test is already gone when the
    // dialog is deleted here. The dialog's destructor must therefore get by without an open
    // document.
    void TearDown() override {
        m_dialog.reset();
        v7test::RunEvents(10);
    }

    void MakeDialog() {
        // If m_dialog still holds an earlier dialog, the new one is built first and the old one
        // deleted on the assignment.
        m_dialog = std::make_unique<ConvertMP4ToMP3Dlg>(nullptr, ConvertMP4ToMP3Dlg::ID_DIALOG,
                                                        "Publish to local disk");
        m_dialog->SetClock([] { return kNow; });
        // Stands in for real message boxes, which would be modal and wait for a click. Each
        // request is recorded and answered with OK at once, so a test can read it as soon as the
        // call that caused it returns.
        m_dialog->SetMessageFunction(
            [this](wxWindow* parent, const wxString& text, const wxString& caption, long) {
                m_boxes.push_back({Utf8(text), Utf8(caption), parent});
                return wxID_OK;
            });
        // The dialog keeps working on this very record, and StorePublishInfo writes the fields
        // back into it.
        m_dialog->SetPublishInfo(&m_record);
    }
    template <typename T>
    T* Find(int id) {
        // Gives null both when no window has the ID and when the window is of another type.
        return dynamic_cast<T*>(m_dialog->FindWindow(id));
    }
    // Shows the dialog modally, running `during` once it is up; the modal result.
    int RunModal(std::function<void()> during) {
        // CallAfter only queues the call. The event loop that ShowModal starts then runs it, so
        // `during` works while the dialog is modal and may handle events itself. ShowModal returns
        // only when the dialog ends, so `during`, or something it sets going, has to end it. What
        // `during` captures by reference stays alive that long, since RunModal does not return
        // earlier.
        m_dialog->CallAfter([during] { during(); });
        return m_dialog->ShowModal();
    }
    void ClickPublish() { v7test::Click(m_dialog.get(), ConvertMP4ToMP3Dlg::ID_PUBLISH); }
    void ClickCancel() { v7test::Click(m_dialog.get(), ConvertMP4ToMP3Dlg::ID_CANCEL); }

    // Declared before m_dialog, so it is destroyed after it: the dialog holds a pointer to this
    // record.
    player::PublishInfo m_record;
    std::unique_ptr<ConvertMP4ToMP3Dlg> m_dialog;
    std::vector<Box> m_boxes;
};

TEST_F(PublicationDialogTest, ChecksTitleAuthorAndEmailBeforeAnythingIsStored) {
    OpenRecording recording({{1, 1, {{1, "media/a.mp4"}}}});
    m_record.authorDisplayName = "Jo";
    m_record.createDate = "2012-03-15 00:05:00";
    MakeDialog();
    // The dialog is not shown modally here, so the step that fills the fields from the record is
    // called directly.
    m_dialog->InitDialog();
    auto* title = Find<wxTextCtrl>(ConvertMP4ToMP3Dlg::ID_TITLE);
    auto* author = Find<wxTextCtrl>(ConvertMP4ToMP3Dlg::ID_AUTHOR);
    auto* email = Find<wxTextCtrl>(ConvertMP4ToMP3Dlg::ID_EMAIL);
    ASSERT_TRUE(title && author && email);
    // No title in the record: the default one of the clock's time.
    EXPECT_EQ(Utf8(title->GetValue()), "rec_120315_093000");
    // Needed for the focus checks below, as a hidden window cannot take the focus.
    m_dialog->Show();
    const struct Case {
        const char* title;
        const char* author;
        const char* email;
        const char* box;  // nullptr: accepted
        wxTextCtrl* focus;
    } cases[] = {
        {"", "Jo", "", "Please enter title", title},
        {"T", "", "", "Please enter Author name", author},
        {"T", "Jo", "a@b.c", " Please enter a valid email address!", email},
        {"T", "Jo", "a@b.abcdefg", " Please enter a valid email address!", email},
        {"T", "Jo", "a b@c.de", " Please enter a valid email address!", email},
        {"T", "Jo", "a@b.co", nullptr, nullptr},
        {"T", "Jo", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + "|" + c.author + "|" + c.email);
        title->SetValue(c.title);
        author->SetValue(c.author);
        email->SetValue(c.email);
        m_boxes.clear();
        EXPECT_EQ(m_dialog->ValidateInput(), c.box == nullptr);
        if (!c.box) {
            EXPECT_TRUE(m_boxes.empty());
            continue;
        }
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, c.box);
        EXPECT_EQ(m_boxes[0].caption, "Warning");
        EXPECT_EQ(m_boxes[0].parent, m_dialog.get());
        EXPECT_TRUE(v7test::RunUntil([&] { return wxWindow::FindFocus() == c.focus; }));
        // A refused address is selected whole, so typing replaces it. The byte count equals the
        // number of characters because the addresses in the table are plain ASCII.
        if (c.focus == email) {
            long from = 0, to = 0;
            email->GetSelection(&from, &to);
            EXPECT_EQ(from, 0);
            EXPECT_EQ(to, static_cast<long>(std::string(c.email).size()));
        }
    }
    // A refused Publish leaves the record as it was and the dialog open.
    m_boxes.clear();
    // Goes through the real Publish button this time. The empty title gives one box and the dialog
    // stays modal, so Cancel has to end it.
    const int result = RunModal([this, title] {
        title->SetValue("");
        ClickPublish();
        EXPECT_EQ(m_boxes.size(), 1u);
        EXPECT_TRUE(m_dialog->IsModal());
        ClickCancel();
    });
    EXPECT_EQ(result, wxID_NO);
    // The record began without a title. The default was put into it when the fields were filled,
    // and it is still there: the input is checked before anything is stored, so the emptied title
    // box did not overwrite it.
    EXPECT_EQ(Utf8(m_record.courseTitle), "rec_120315_093000");
    EXPECT_EQ(Utf8(m_record.authorDisplayName), "Jo");
}

// The text box below a control: the control itself, or the entry of a composite one (the
// date picker's).
wxTextCtrl* TextBoxOf(wxWindow* window) {
    // Searches depth first and returns the first text box in the order of the children, or null
    // when there is none.
    if (auto* text = dynamic_cast<wxTextCtrl*>(window)) return text;
    for (wxWindow* child : window->GetChildren())
        if (wxTextCtrl* text = TextBoxOf(child)) return text;
    return nullptr;
}

// Each field of the dialog shows the whole of its text as the dialog opens, with the values
// of a sample recording's record and longer ones: the box is as wide as the toolkit says a
// box for that text's extent must be, and nothing of the fields and buttons lies outside the
// dialog (a picture of each in build/test/artifacts/player_local_publishing).
TEST_F(PublicationDialogTest, TheFieldsShowTheirWholeText) {
    OpenRecording recording({{1, 1, {{1, "media/a.mp4"}}}});
    const struct Case {
        const char* name;
        const char* title;
        const char* author;
        const char* email;
        const char* created;
    } cases[] = {
        {"sample", "Sample recording", "Sample Presenter", "sample@example.org",
         "2026-01-01 09:30:00"},
        {"long", "Quarterly results and the plans for the coming year",
         "Maximiliane Oberhauser-Wendtland", "maximiliane.oberhauser-wendtland@example.org",
         "2026-12-31 23:59:58"},
    };
    const std::string pictures = v7test::ArtifactDir("player_local_publishing");
    fs::create_directories(pictures);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh record, so nothing from the previous case remains in members that
        // this one does not set.
        m_record = player::PublishInfo();
        m_record.courseTitle = c.title;
        m_record.authorDisplayName = c.author;
        m_record.authorEmail = c.email;
        m_record.createDate = c.created;
        m_record.publishMp3Local = true;
        MakeDialog();
        const int result = RunModal([&] {
            // Sizes are final only once the dialog is on the screen and its layout events have
            // been handled, so both waits come before the first measurement.
            ASSERT_TRUE(v7test::RunUntil([&] { return m_dialog->IsShownOnScreen(); }));
            v7test::RunEvents(200);
            for (int id : {ConvertMP4ToMP3Dlg::ID_TITLE, ConvertMP4ToMP3Dlg::ID_AUTHOR,
                           ConvertMP4ToMP3Dlg::ID_EMAIL, ConvertMP4ToMP3Dlg::ID_CREATE_DATE}) {
                wxWindow* field = m_dialog->FindWindow(id);
                ASSERT_NE(field, nullptr) << id;
                wxTextCtrl* box = TextBoxOf(field);
                ASSERT_NE(box, nullptr) << id;
                const wxString text = box->GetValue();
                EXPECT_FALSE(text.empty()) << id;
                // GetTextExtent measures the bare text in the box's font, and GetSizeFromTextSize
                // adds the borders and margins the toolkit draws around it. Comparing with the
                // bare text would accept a box that cuts off the last letters.
                const wxSize needed = box->GetSizeFromTextSize(box->GetTextExtent(text).x);
                EXPECT_GE(box->GetSize().x, needed.x)
                    << id << " shows \"" << Utf8(text) << "\" in " << box->GetSize().x << " px";
                // Nothing of the field lies outside the dialog.
                const wxRect inDialog(m_dialog->ScreenToClient(field->GetScreenPosition()),
                                      field->GetSize());
                // The rectangle was taken through screen coordinates, so it is right whatever
                // window the field's direct parent is. Contains asks for the whole rectangle, not
                // just an overlap.
                EXPECT_TRUE(wxRect(m_dialog->GetClientSize()).Contains(inDialog)) << id;
            }
            // Nor anything of the buttons.
            for (int id : {ConvertMP4ToMP3Dlg::ID_PUBLISH, ConvertMP4ToMP3Dlg::ID_CANCEL}) {
                wxWindow* button = m_dialog->FindWindow(id);
                ASSERT_NE(button, nullptr) << id;
                const wxRect inDialog(m_dialog->ScreenToClient(button->GetScreenPosition()),
                                      button->GetSize());
                EXPECT_TRUE(wxRect(m_dialog->GetClientSize()).Contains(inDialog))
                    << id << " at " << inDialog.y << " + " << inDialog.height << " in "
                    << m_dialog->GetClientSize().y;
            }
            // The area is the dialog's client part without the window manager's frame, given in
            // screen coordinates. It has to be taken before Cancel takes the dialog off the
            // screen.
            const v7test::ScreenGrab grab = v7test::GrabScreenArea(
                wxRect(m_dialog->ClientToScreen(wxPoint(0, 0)), m_dialog->GetClientSize()));
            EXPECT_TRUE(v7test::SaveRgbPng(grab.rgb, grab.width, grab.height,
                                           pictures + "/dialog_fields_" + c.name + ".png"));
            ClickCancel();
        });
        EXPECT_EQ(result, wxID_NO);
        m_dialog.reset();
    }
}

// The stored time has 24 hours, the clock control 12 and AM/PM. The three times cover midnight's
// hour, noon's hour and the evening: 23:59:58 has to come back from 11:59:58 PM.
TEST_F(PublicationDialogTest, CreationDatesGoThroughTheClockUnchanged) {
    OpenRecording recording({{1, 1, {{1, "media/a.mp4"}}}});
    for (const char* stored :
         {"2012-03-15 00:05:00", "2012-03-15 12:30:00", "2012-03-15 23:59:58"}) {
        SCOPED_TRACE(stored);
        m_record = player::PublishInfo();
        m_record.courseTitle = "T";
        m_record.authorDisplayName = "Jo";
        m_record.createDate = stored;
        // The two flags get opposite values, so a mix-up of their check boxes would show.
        m_record.publishNotes = true;
        m_record.publishMp3Local = false;
        MakeDialog();
        m_dialog->InitDialog();
        EXPECT_FALSE(Find<wxCheckBox>(ConvertMP4ToMP3Dlg::ID_CREATE_MP3)->GetValue());
        EXPECT_TRUE(Find<wxCheckBox>(ConvertMP4ToMP3Dlg::ID_PUBLISH_NOTES)->GetValue());
        // Emptied first, so the value compared below can only come from the controls and not be a
        // leftover of what was loaded.
        m_record.createDate.clear();
        m_dialog->StorePublishInfo();
        EXPECT_EQ(Utf8(m_record.createDate), stored);
        EXPECT_FALSE(m_record.publishMp3Local);
        EXPECT_TRUE(m_record.publishNotes);
    }
}

TEST_F(PublicationDialogTest, OneJobPerMediaFileTheChaptersPlay) {
    // A fixed folder that need not exist: the job table is made from names alone, which keeps the
    // expected paths constant.
    const wxString work = "/w";
    // Jobs are keyed by media ID. Two chapters that play ID 1 share one job, IDs 9 and 2 come out
    // as 2 and 9, and a source ID without a media file gives none. The MP3 name drops the folder
    // and replaces only the last extension: media/b.v1.mp4 becomes mp3/b.v1.mp3.
    const struct Case {
        const char* name;
        std::vector<Chapter> chapters;
        std::vector<std::pair<int, std::string>> jobs;  // media ID, Mp3Path
    } cases[] = {
        {"one MP4Source in two chapters",
         {{1, 1, {{1, "media/a.mp4"}}}, {2, 1, {{1, "media/a.mp4"}}}},
         {{1, "mp3/a.mp3"}}},
        {"a blank in the name", {{1, 3, {{3, "media/clip 1.mp4"}}}}, {{3, "mp3/clip 1.mp3"}}},
        {"media-ID order",
         {{1, 9, {{9, "media/z.mp4"}}}, {2, 2, {{2, "media/b.v1.mp4"}}}},
         {{2, "mp3/b.v1.mp3"}, {9, "mp3/z.mp3"}}},
        {"an MP4Source naming no media", {{1, 5, {{1, "media/a.mp4"}}}}, {}},
        {"no folder in the name", {{1, 1, {{1, "top.mp4"}}}}, {{1, "mp3/top.mp3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenRecording recording(c.chapters);
        const auto jobs = ConvertMP4ToMP3Dlg::BuildJobTable(
            player::ChapterNodeManager::GetInstance()->GetChapterList(), work);
        // Has to stop the test on a mismatch, as the loop below indexes c.jobs by position.
        // Walking both in step also checks the order of the jobs.
        ASSERT_EQ(jobs.size(), c.jobs.size());
        size_t k = 0;
        for (const auto& [id, job] : jobs) {
            EXPECT_EQ(id, c.jobs[k].first);
            EXPECT_EQ(Utf8(job.Mp3Path), c.jobs[k].second);
            EXPECT_EQ(Utf8(job.SourcePath), "/w/" + Utf8(job.File));
            EXPECT_EQ(Utf8(job.Mp3FullPath), "/w/" + c.jobs[k].second);
            EXPECT_EQ(Utf8(job.Mp3Folder), "/w/mp3");
            ++k;
        }
    }
    // A name that climbs out of the work folder gives no source to read.
    EXPECT_TRUE(ConvertMP4ToMP3Dlg::MakeJob("../outside.mp4", work).SourcePath.empty());
    EXPECT_EQ(Utf8(ConvertMP4ToMP3Dlg::MakeJob("media/a.mp4", work).SourceFolder), "/w/media");
}

TEST_F(PublicationDialogTest, WithoutCreateMp3TheListNamesEveryFileAndNothingIsConverted) {
    // The work folder holds info.xml but neither media file, so Publish has only the document to
    // make its list from.
    OpenRecording recording({{1, 7, {{7, "media/b.mp4"}}}, {2, 2, {{2, "media/a.mp4"}}}});
    m_record.courseTitle = "T";
    m_record.authorDisplayName = "Jo";
    m_record.publishMp3Local = false;
    MakeDialog();
    // No Cancel is needed: with nothing to convert, Publish ends the dialog itself with wxID_YES.
    const int result = RunModal([this] { ClickPublish(); });
    EXPECT_EQ(result, wxID_YES);
    // Pins the number behind wxID_YES as well as its name.
    EXPECT_EQ(result, 5103);
    // Ordered by media ID, 2 before 7, although the chapters come the other way round. The first
    // member is the MP3 path and stays empty when none is made.
    const std::vector<player::LocalPlaybackEntry> expected = {{"", "media/a.mp4"},
                                                              {"", "media/b.mp4"}};
    EXPECT_EQ(m_dialog->GetPublishList(), expected);
    EXPECT_FALSE(fs::exists(recording.Work() / "mp3"));
    EXPECT_FALSE(m_dialog->HasWorker());
}

TEST_F(PublicationDialogTest, CancelFirstRemovesNothing) {
    OpenRecording recording({{1, 1, {{1, "media/a.mp4"}}}});
    // An mp3 folder that was there before the dialog. Cancelling a running conversion removes the
    // folder, so this checks that a Cancel without one leaves it alone.
    player_test::WriteFile(recording.Work() / "mp3" / "kept.mp3", "someone's");
    MakeDialog();
    EXPECT_EQ(RunModal([this] { ClickCancel(); }), 5104);
    EXPECT_TRUE(fs::exists(recording.Work() / "mp3" / "kept.mp3"));
    EXPECT_TRUE(m_dialog->GetPublishList().empty());
}

TEST_F(PublicationDialogTest, CreateMp3WithoutRecordingFilesShowsTheProgressAndStaysOpen) {
    // The chapter's source ID 5 matches no media file, so the job table is empty even though MP3
    // files are asked for.
    OpenRecording recording({{1, 5, {{1, "media/a.mp4"}}}});
    m_record.courseTitle = "T";
    m_record.authorDisplayName = "Jo";
    m_record.publishMp3Local = true;
    MakeDialog();
    const int result = RunModal([this] {
        // The click is handled before it returns, so the state can be checked at once: the
        // progress is shown, but no worker was started and the controls stay usable. Nothing will
        // end the dialog by itself here, hence the Cancel.
        ClickPublish();
        EXPECT_TRUE(m_dialog->IsModal());
        EXPECT_TRUE(m_dialog->FindWindow("gauge")->IsShown());
        EXPECT_TRUE(Find<wxButton>(ConvertMP4ToMP3Dlg::ID_PUBLISH)->IsEnabled());
        EXPECT_TRUE(Find<wxCheckBox>(ConvertMP4ToMP3Dlg::ID_CREATE_MP3)->IsEnabled());
        EXPECT_FALSE(m_dialog->HasWorker());
        ClickCancel();
    });
    EXPECT_EQ(result, wxID_NO);
}

TEST(ElapsedTextTest, SplitsMillisecondsIntoTheClock) {
    // 3723004 ms is 1 h (3600000) + 2 min (120000) + 3 s (3000) + 4 ms. The milliseconds are
    // padded to three digits, or left out when the flag is false.
    EXPECT_EQ(Utf8(ConvertMP4ToMP3Dlg::FormatElapsed(3723004, true)), "Time Elapse: 01:02:03.004");
    EXPECT_EQ(Utf8(ConvertMP4ToMP3Dlg::FormatElapsed(3723004, false)), "Time Elapse: 01:02:03");
    EXPECT_EQ(Utf8(ConvertMP4ToMP3Dlg::FormatElapsed(999, true)), "Time Elapse: 00:00:00.999");
}

// ---- Conversions ----

// A recording file: a 440 Hz sine in mono AAC at 44100 Hz for `seconds`, with pictures
// when `video`; only pictures when !sound.
std::string MakeRecordingFile(const fs::path& path, int seconds, bool sound, bool video) {
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-y"};
    if (video)
        command.insert(command.end(), {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10"});
    if (sound)
        command.insert(command.end(),
                       {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"});
    // Placed after the inputs, -t limits the output. The generated sound and picture sources have
    // no end of their own, so without it ffmpeg would not stop.
    command.insert(command.end(), {"-t", std::to_string(seconds)});
    if (video)
        command.insert(command.end(),
                       {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    if (sound) command.insert(command.end(), {"-c:a", "aac", "-b:a", "64k", "-ac", "1"});
    // ffmpeg does not create missing folders for its output.
    fs::create_directories(path.parent_path());
    command.push_back(path.string());
    // An empty string means that the tool failed; callers assert on it before going on.
    return v7test::RunTool(command) ? path.string() : std::string();
}

// A recording file of 30 minutes of the sine in mono AAC at 44100 Hz (about 77,500
// samples), for the cases that act while a conversion runs: the converter rests 20 ms every
// 50 samples, so converting it lasts over 30 s, long past the test's act. Encoding the 30
// minutes outlasted ffmpeg's limit on a loaded machine; instead 10 s are encoded once per
// program and their packets repeated unchanged (a stream copy, a fraction of a second),
// and each case gets a copy of that file.
std::string MakeLongRecordingFile(const fs::path& path) {
    // A failure is remembered as well: an empty s_made makes later calls fail at once without
    // running ffmpeg again. An AAC frame holds 1024 samples, so 1800 s * 44100 / 1024 gives about
    // 77,520 frames; with a rest after each 50 that is some 1,550 rests of 20 ms, or 31 s.
    static const std::string s_made = [] {
        const std::string piece = v7test::TempPath("sine-10s.mp4");
        const std::string whole = v7test::TempPath("sine-30min.mp4");
        if (MakeRecordingFile(piece, 10, true, false).empty()) return std::string();
        // -stream_loop has to come before the input it repeats. With -1 it repeats without end,
        // and -t 1800 after the input ends the output.
        const bool copied = v7test::RunTool({"ffmpeg", "-v", "error", "-y", "-stream_loop", "-1",
                                             "-i", piece, "-t", "1800", "-c", "copy", whole});
        return copied ? whole : std::string();
    }();
    if (s_made.empty()) return std::string();
    fs::create_directories(path.parent_path());
    std::error_code error;
    // The overload with an error code reports a failed copy without throwing, so it becomes the
    // same empty result as the other failures.
    fs::copy_file(s_made, path, fs::copy_options::overwrite_existing, error);
    return error ? std::string() : path.string();
}

// "key=value" lines of ffprobe for the entries.
std::map<std::string, std::string> ProbeLines(const std::string& path, const std::string& entries,
                                              const std::string& stream = std::string()) {
    std::vector<std::string> command = {"ffprobe", "-v", "error"};
    if (!stream.empty()) command.insert(command.end(), {"-select_streams", stream});
    command.insert(command.end(),
                   {"-show_entries", entries, "-of", "default=noprint_wrappers=1", path});
    std::string out;
    std::map<std::string, std::string> values;
    // A failed run gives an empty map, so callers use count() before reading a key.
    if (!v7test::RunTool(command, &out)) return values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first '=', so a value may contain further ones. If a key comes twice, the
        // later line wins.
        const size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

TEST_F(PublicationDialogTest, ConvertsTheSoundOfARecordingIntoMonoMp3) {
    OpenRecording recording({{1, 1, {{1, "media/talk one.mp4"}}}});
    const std::string source =
        MakeRecordingFile(recording.Work() / "media" / "talk one.mp4", 10, true, true);
    ASSERT_FALSE(source.empty());
    m_record.courseTitle = "T";
    m_record.authorDisplayName = "Jo";
    m_record.publishMp3Local = true;
    MakeDialog();
    // The worker reads the clock at the start, the dialog at the end.
    std::atomic<int> reads{0};
    // The first read gives 1000 and each later one 3724004, a difference of 3723004 ms, which is
    // the 01:02:03.004 expected below whatever time the conversion really takes. The counter is
    // atomic because two threads read the clock.
    m_dialog->SetMillisecondClock(
        [&reads] { return reads++ == 0 ? std::int64_t(1000) : std::int64_t(3724004); });
    std::vector<int> percents;
    bool shot = false;
    const std::string pictures = v7test::ArtifactDir("player_local_publishing");
    fs::create_directories(pictures);
    wxTimer watch;
    // The timer ticks inside the dialog's modal loop, on the same thread as the dialog, so it can
    // read the gauge directly. Only changes of the value are recorded.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto* gauge = dynamic_cast<wxGauge*>(m_dialog->FindWindow("gauge"));
        const int value = gauge ? gauge->GetValue() : 0;
        if (percents.empty() || percents.back() != value) percents.push_back(value);
        if (!shot && value >= 20 && value < 100) {
            // Set before the grab, so a tick that comes during it would not take a second picture.
            shot = true;
            // What the screen shows: the progress row and the gauge part way.
            const v7test::ScreenGrab grab = v7test::GrabWindow(m_dialog.get());
            EXPECT_TRUE(v7test::SaveRgbPng(grab.rgb, grab.width, grab.height,
                                           pictures + "/dialog_converting.png"));
        }
    });
    // Nothing here closes the dialog: it ends itself with wxID_YES when the last job is done. The
    // controls are checked right after the click, before the modal loop can deliver the end of the
    // conversion.
    const int result = RunModal([&] {
        ClickPublish();
        EXPECT_FALSE(Find<wxButton>(ConvertMP4ToMP3Dlg::ID_PUBLISH)->IsEnabled());
        EXPECT_FALSE(Find<wxCheckBox>(ConvertMP4ToMP3Dlg::ID_CREATE_MP3)->IsEnabled());
        watch.Start(5);
    });
    watch.Stop();
    // On a failure, the text of the first recorded box is printed as the likely reason.
    ASSERT_EQ(result, wxID_YES) << (m_boxes.empty() ? "" : m_boxes[0].text);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(m_dialog->HasWorker());
    const std::vector<player::LocalPlaybackEntry> expected = {
        {"mp3/talk one.mp3", "media/talk one.mp4"}};
    EXPECT_EQ(m_dialog->GetPublishList(), expected);
    // The progress texts as the converter reported them.
    const auto label = [this](int k) {
        // Finds the progress texts by position, as they share the ID wxID_STATIC: the k-th static
        // text with that ID in the order of creation, leaving out the "*" marks. Another such text
        // created before them would shift the numbers. A position past the end gives an empty
        // string, so the comparison fails instead of reading out of range.
        std::vector<wxStaticText*> texts;
        for (wxWindow* child : m_dialog->GetChildren())
            if (child->GetId() == wxID_STATIC && dynamic_cast<wxStaticText*>(child) &&
                child->GetLabel() != "*")
                texts.push_back(static_cast<wxStaticText*>(child));
        return k < static_cast<int>(texts.size()) ? Utf8(texts[static_cast<size_t>(k)]->GetLabel())
                                                  : std::string();
    };
    EXPECT_EQ(label(0), "Duration: 00:00:10");
    EXPECT_EQ(label(1), "Channels: 1");
    EXPECT_EQ(label(2), "Sample Rate: 44100 Hz");
    EXPECT_EQ(label(3), "Time Elapse: 01:02:03.004");
    EXPECT_EQ(dynamic_cast<wxGauge*>(m_dialog->FindWindow("gauge"))->GetValue(), 100);
    EXPECT_TRUE(shot) << "the gauge was never seen part way";

    // The file, as ffprobe reads it.
    const std::string mp3 = (recording.Work() / "mp3" / "talk one.mp3").string();
    const auto stream = ProbeLines(mp3, "stream=codec_name,channels,sample_rate,bit_rate", "a:0");
    EXPECT_EQ(stream.count("codec_name") ? stream.at("codec_name") : "", "mp3");
    EXPECT_EQ(stream.count("channels") ? stream.at("channels") : "", "1");
    const auto format = ProbeLines(mp3, "format=duration:format_tags");
    // The length of the source's sound track is measured, as the encoded track need not last
    // exactly 10 s.
    const auto sourceSound = ProbeLines(source, "stream=duration", "a:0");
    ASSERT_TRUE(sourceSound.count("duration"));
    // The decoded length (ffmpeg takes the LAME tag's delay and padding off) within one
    // MP3 frame of the sound track.
    std::string pcm;
    ASSERT_TRUE(v7test::RunTool(
        {"ffmpeg", "-v", "error", "-i", mp3, "-f", "s16le", "-ac", "1", "-"}, &pcm));
    // The "0" for a missing value keeps stod from throwing, and the assertion that follows stops
    // the test before the division by the rate.
    const double rate = std::stod(stream.count("sample_rate") ? stream.at("sample_rate") : "0");
    ASSERT_EQ(rate, 44100);
    // The raw output is mono with two bytes a sample, so half the byte count is the number of
    // samples. The tolerance of one frame is 1152 / 44100, about 26 ms.
    const double decoded = static_cast<double>(pcm.size() / 2) / rate;
    EXPECT_NEAR(decoded, std::stod(sourceSound.at("duration")), 1152.0 / rate);
    // The sound's own rate, from the frames' sizes (the tags are not sound). The source's
    // 44100 Hz stays, and MPEG-1 frames at that rate have 32 kbit/s at the least: the
    // average rate of 16 kbit/s the dialog asks for comes out as that floor.
    std::string probed;
    ASSERT_TRUE(v7test::RunTool({"ffprobe", "-v", "error", "-select_streams", "a:0",
                                 "-show_entries", "packet=size", "-of", "csv=p=0", mp3},
                                &probed));
    std::istringstream sizes(probed);
    double bytes = 0;
    for (std::string line; std::getline(sizes, line);)
        if (!line.empty()) bytes += std::stod(line);
    // Bytes to kilobits, divided by the seconds: 40,000 bytes over 10 s give 32. The tolerance of
    // a fifth accepts 25.6 to 38.4.
    const double kbits = bytes * 8 / 1000 / decoded;
    EXPECT_NEAR(kbits, 32.0, 32.0 * 0.2);
    // The tags are constants and do not come from the record, whose title is "T" and whose author
    // is "Jo". The spelling "Artis" is what the file is expected to hold.
    EXPECT_EQ(format.count("TAG:title") ? format.at("TAG:title") : "", "Title");
    EXPECT_EQ(format.count("TAG:artist") ? format.at("TAG:artist") : "", "Artis");
    EXPECT_EQ(format.count("TAG:album") ? format.at("TAG:album") : "", "Album");
    // The year of the day the dialog was made, all four digits.
    EXPECT_EQ(format.count("TAG:date") ? format.at("TAG:date") : "",
              std::to_string(wxDateTime::Now().GetYear()));
    EXPECT_EQ(format.count("TAG:comment") ? format.at("TAG:comment") : "", "Comment");
    // Genre 12 of ID3v1 is "Other".
    EXPECT_EQ(format.count("TAG:genre") ? format.at("TAG:genre") : "", "Other");
    ASSERT_FALSE(percents.empty());
}

TEST_F(PublicationDialogTest, AFileWithoutSoundIsAConvertErrorAndPublishComesBack) {
    OpenRecording recording({{1, 1, {{1, "media/silent.mp4"}}}});
    ASSERT_FALSE(
        MakeRecordingFile(recording.Work() / "media" / "silent.mp4", 2, false, true).empty());
    m_record.courseTitle = "T";
    m_record.authorDisplayName = "Jo";
    m_record.publishMp3Local = true;
    MakeDialog();
    const int result = RunModal([this] {
        ClickPublish();
        // The click only starts the worker, and its error arrives later as an event, so the test
        // handles events until the box is recorded. The error does not end the dialog, which
        // leaves the Cancel to do.
        EXPECT_TRUE(v7test::RunUntil([this] { return !m_boxes.empty(); }));
        EXPECT_TRUE(m_dialog->IsModal());
        EXPECT_TRUE(Find<wxButton>(ConvertMP4ToMP3Dlg::ID_PUBLISH)->IsEnabled());
        ClickCancel();
    });
    EXPECT_EQ(result, wxID_NO);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Convert Error!");
    EXPECT_EQ(m_boxes[0].caption, "Message");
    // Unlike the warnings about the input, this box is asked for without a parent window.
    EXPECT_EQ(m_boxes[0].parent, nullptr);
    EXPECT_FALSE(fs::exists(recording.Work() / "mp3"));
}

TEST_F(PublicationDialogTest, CancelAndCloseDuringALongConversionWaitForTheWorker) {
    OpenRecording recording({{1, 1, {{1, "media/long.mp4"}}}});
    ASSERT_FALSE(MakeLongRecordingFile(recording.Work() / "media" / "long.mp4").empty());
    // Both ways out run against the same recording. The second round also shows that a new dialog
    // can convert again after the first one was cancelled.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close box" : "Cancel");
        m_record.courseTitle = "T";
        m_record.authorDisplayName = "Jo";
        m_record.publishMp3Local = true;
        MakeDialog();
        wxTimer watch;
        bool stopped = false;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            auto* gauge = dynamic_cast<wxGauge*>(m_dialog->FindWindow("gauge"));
            // Acts once, when the gauge shows that the conversion is under way. Without the flag,
            // later ticks would cancel again while the dialog waits for the worker.
            if (stopped || !gauge || gauge->GetValue() < 1) return;
            stopped = true;
            // The partly written file exists at this moment, which gives the check after the
            // dialog its meaning: the folder was there and has been removed.
            EXPECT_TRUE(fs::exists(recording.Work() / "mp3" / "long.mp3"));
            if (close)
                m_dialog->Close();
            else
                ClickCancel();
        });
        const int result = RunModal([&] {
            ClickPublish();
            watch.Start(5);
        });
        watch.Stop();
        EXPECT_TRUE(stopped);
        EXPECT_EQ(result, wxID_NO);
        // The worker must be finished by the time ShowModal returns. A cancelled conversion is not
        // an error either, so no box may have been recorded.
        EXPECT_FALSE(m_dialog->HasWorker());
        EXPECT_FALSE(fs::exists(recording.Work() / "mp3"));
        EXPECT_TRUE(m_boxes.empty());
        // Deletes this round's dialog before the next is made, and the events after it clear away
        // what it left queued.
        m_dialog.reset();
        v7test::RunEvents(20);
    }
}

}  // namespace

namespace {

TEST_F(PublicationDialogTest, ANewRunAfterAnErrorStopsTheEarlierWorkerAndStartsOver) {
    // Job 1 has no sound (an error at once); job 2 is long enough to be running when
    // Publish is pressed again.
    OpenRecording recording({{1, 1, {{1, "media/silent.mp4"}}}, {2, 2, {{2, "media/long.mp4"}}}});
    ASSERT_FALSE(
        MakeRecordingFile(recording.Work() / "media" / "silent.mp4", 2, false, true).empty());
    ASSERT_FALSE(MakeLongRecordingFile(recording.Work() / "media" / "long.mp4").empty());
    m_record.courseTitle = "T";
    m_record.authorDisplayName = "Jo";
    m_record.publishMp3Local = true;
    MakeDialog();
    // Declared outside the lambda, because the polling lambdas inside capture it by reference; it
    // is set once the dialog is up.
    auto* gauge = static_cast<wxGauge*>(nullptr);
    int before = 0;
    const int result = RunModal([&] {
        gauge = dynamic_cast<wxGauge*>(m_dialog->FindWindow("gauge"));
        ClickPublish();
        // The error of job 1 gives Publish back while job 2 goes on.
        ASSERT_TRUE(
            v7test::RunUntil([&] { return m_boxes.size() == 1 && gauge->GetValue() >= 3; }));
        EXPECT_TRUE(Find<wxButton>(ConvertMP4ToMP3Dlg::ID_PUBLISH)->IsEnabled());
        // The progress of the first run, at least 3, kept as the mark against which the second run
        // is measured.
        before = gauge->GetValue();
        ClickPublish();
        // Started over from job 1: its error again, and job 2 from its beginning; what the
        // earlier worker still had on its way does not count.
        EXPECT_TRUE(v7test::RunUntil([&] { return m_boxes.size() == 2; }));
        EXPECT_TRUE(m_dialog->HasWorker());
        EXPECT_TRUE(v7test::RunUntil([&] { return gauge->GetValue() >= 1; }));
        // The second run must not carry on from the first one's progress. With `before` at 3, the
        // gauge has to be below 5 here.
        EXPECT_LT(gauge->GetValue(), before + 2);
        ClickCancel();
    });
    EXPECT_EQ(result, wxID_NO);
    EXPECT_GE(before, 3);
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_FALSE(m_dialog->HasWorker());
    // Cancel also removes what both runs wrote, the partly converted long.mp3 included.
    EXPECT_FALSE(fs::exists(recording.Work() / "mp3"));
}

}  // namespace
