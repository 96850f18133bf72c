// The trim dialog's own controls on a screen of their own: the time edit control with
// keys typed through the X test extension, the union of sections and the kept ranges as
// plain arithmetic, and the section list's rows, removal, scrolling and colours (pictures
// in build/test/artifacts/player_trim).
#include <gtest/gtest.h>

#include <wx/scrolbar.h>
#include <wx/uiaction.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/slider_line.h"
#include "controls_support.h"
#include "test_paths.h"
#include "trim/time_edit_ctrl.h"
#include "trim/trim_edit_list.h"
#include "trim/trim_sections.h"
#include "trim/video_trim_dialog.h"
#include "window_grab.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

// gtest takes ownership of both environments and sets them up in the order they were added, which
// is the order of these two lines. The X screen therefore exists before the wxWidgets application
// connects to a display, and it goes away after the application at the end.
const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_trim_controls_tests", true}));

using player_test::HostFrame;

// ---- the time edit control ----

class TimeEditTest : public ::testing::Test {
protected:
    // Builds two time edits and a plain text control on one panel, so that a case can move the
    // focus between edits or leave them altogether. If an assertion in here fails, gtest skips the
    // test body but still runs TearDown.
    void SetUp() override {
        m_frame = new HostFrame;
        m_edit = new TimeEditCtrl(m_frame->Panel(), 1, "ignored", wxPoint(10, 10), wxSize(120, -1));
        m_next = new TimeEditCtrl(m_frame->Panel(), 2, "", wxPoint(150, 10), wxSize(120, -1));
        m_other = new wxTextCtrl(m_frame->Panel(), 3, "", wxPoint(300, 10), wxSize(80, -1));
        // Both edits count key releases, because a key that moves the focus on its press may have
        // its release delivered to the other edit. Skip leaves the event to the control's own
        // handling.
        for (wxWindow* w : {static_cast<wxWindow*>(m_edit), static_cast<wxWindow*>(m_next)})
            w->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
                ++m_keyUps;
                e.Skip();
            });
        m_edit->Bind(TimeEditEventType(ID_TIME_EDIT_CHANGED), [this](wxCommandEvent& e) {
            ++m_changed;
            e.Skip();
        });
        m_next->Bind(TimeEditEventType(ID_TIME_EDIT_TABBED_IN), [this](wxCommandEvent& e) {
            ++m_tabbedIn;
            e.Skip();
        });
        ASSERT_TRUE(player_test::ShowAndSettle(m_frame));
        Focus(m_edit);
    }
    void TearDown() override {
        // The handlers hold the fixture: what they were posted runs before it goes.
        v7test::RunEvents(50);
        // Destroy on a top level window only queues the deletion. The round of events after it
        // carries it out while the fixture still exists.
        m_frame->Destroy();
        v7test::RunEvents(50);
    }

    // Focus changes arrive from the X server later than SetFocus returns, and simulated keys go to
    // whatever holds the focus, so this waits until it has really moved. A failed assertion only
    // ends this helper, not the test that called it.
    void Focus(wxWindow* window) {
        window->SetFocus();
        ASSERT_TRUE(v7test::RunUntil([window] { return wxWindow::FindFocus() == window; }));
        v7test::RunEvents(50);
    }
    // One key pressed and released at the focused control; returns once it has seen the
    // release and the work it queued ran.
    void Type(int key) {
        // The count is taken before the key is sent, so the release of an earlier key cannot end
        // the wait.
        const int before = m_keyUps;
        wxUIActionSimulator().Char(key);
        ASSERT_TRUE(v7test::RunUntil([&] { return m_keyUps > before; }));
        v7test::RunEvents(30);
    }
    // The text as if typed, then the selection the case starts from.
    void Prepare(const wxString& text, int field) {
        // The text is set without any key. Events it raises run before the field is selected, so
        // they cannot disturb the selection. A negative field leaves the selection as SetValue
        // made it.
        m_edit->SetValue(text);
        v7test::RunEvents(30);
        if (field >= 0) m_edit->SelectField(field);
    }

    HostFrame* m_frame = nullptr;
    TimeEditCtrl* m_edit = nullptr;
    TimeEditCtrl* m_next = nullptr;
    wxTextCtrl* m_other = nullptr;
    int m_keyUps = 0;
    int m_changed = 0;
    int m_tabbedIn = 0;
};

// The shown zeros are not a value: GetSeconds gives -1 until there is one, and the text handed to
// the constructor does not appear. A limit of -1 means that there is none.
TEST_F(TimeEditTest, StartsAtZeroWithoutValueRangeOrField) {
    EXPECT_EQ(m_edit->GetValue(), "00:00:00");
    EXPECT_EQ(m_edit->GetSeconds(), -1.0);
    EXPECT_EQ(m_edit->GetMin(), -1);
    EXPECT_EQ(m_edit->GetMax(), -1);
    // Without this style wxWidgets may use Tab for its own navigation between controls, and the
    // edit would not see the key.
    EXPECT_TRUE(m_edit->HasFlag(wxWANTS_CHARS));
}

TEST_F(TimeEditTest, TypedKeysAgainstTheRange) {
    struct Case {
        const char* name;
        const char* text;  // as typed before the key
        int field;         // selected with SelectField; -1 keeps the caret set below
        long caret;        // with field -1
        // Both limits are in seconds, and -1 leaves that side open.
        int minimum, maximum;
        std::vector<int> keys;
        const char* shown;
        const char* selected;  // the selection afterwards; null leaves it unchecked
    };
    // A digit is accepted when some time that can still come of it lies in the range. One hour
    // spans 3600 to 7199 and meets 0-5400; two hours start at 7200 and do not. For 43200-54000 a 1
    // is still too low, but it may grow to 12 or 15, so it is taken. A 2 gives 2 or 20-29 hours,
    // all outside. A 7 cannot begin a two-digit minute, so it becomes 07 and the seconds are
    // selected.
    const Case cases[] = {
        {"one hour fits 0-5400", ":00:00", 0, 0, 0, 5400, {'1'}, "1:00:00", nullptr},
        {"two hours do not", ":00:00", 0, 0, 0, 5400, {'2'}, ":00:00", nullptr},
        {"10-19 hours reach 12-15, hours empty",
         ":00:00",
         0,
         0,
         43200,
         54000,
         {'1'},
         "1:00:00",
         nullptr},
        {"10-19 hours reach 12-15, 00 selected",
         "00:00:00",
         0,
         0,
         43200,
         54000,
         {'1'},
         "1:00:00",
         nullptr},
        {"2 hours reach nothing of 12-15",
         "00:00:00",
         0,
         0,
         43200,
         54000,
         {'2'},
         "00:00:00",
         nullptr},
        {"7 in empty minutes", "00::00", 1, 0, -1, -1, {'7'}, "00:07:00", "00"},
        {"Backspace after a colon", "00:00:00", -1, 3, -1, -1, {WXK_BACK}, "00:00:00", nullptr},
        {"Delete before a colon", "00:00:00", -1, 2, -1, -1, {WXK_DELETE}, "00:00:00", nullptr},
        {"letters are swallowed", "00:00:00", 2, 0, -1, -1, {'a'}, "00:00:00", nullptr},
        {"a full field refuses a digit without selection",
         "00:00:00",
         -1,
         8,
         -1,
         -1,
         {'1'},
         "00:00:00",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One control serves the whole table, so both limits are set for each case; otherwise
        // those of the case before would still hold.
        m_edit->SetRange(c.minimum, c.maximum);
        Prepare(c.text, c.field);
        // Placed after Prepare, since setting the text moves the caret.
        if (c.field < 0) m_edit->SetInsertionPoint(c.caret);
        for (int key : c.keys) Type(key);
        EXPECT_EQ(m_edit->GetValue(), c.shown);
        // A case that names a selection is also expected to end in field 2, the seconds. A new
        // case ending in another field needs its own expected field here.
        if (c.selected) {
            EXPECT_EQ(m_edit->GetStringSelection(), c.selected);
            EXPECT_EQ(m_edit->GetCurrentField(), 2);
        }
    }
}

// WriteText replaces the selected minutes without key events, so the check of typed digits is
// bypassed and the text itself has to be put right. 75 is no minute: the 7 stays, is padded to 07,
// and the 5 is dropped.
TEST_F(TimeEditTest, PastedMinutesKeepTheirFirstDigit) {
    Prepare("00:00:00", 1);
    m_edit->WriteText("75");
    v7test::RunEvents(50);
    EXPECT_EQ(m_edit->GetValue(), "00:07:00");
}

TEST_F(TimeEditTest, CompletingTheSecondsMovesOnAndTabSelectsTheNextHours) {
    // Both ways of leaving the last field, completing it with digits and pressing Tab, go to this
    // control.
    m_edit->SetNextCtrl(m_next);
    Prepare("00:00:", 2);
    Type('1');
    // One digit does not complete the seconds, as a second may follow, so the focus has to stay.
    // The second digit makes 12 and moves it.
    EXPECT_EQ(wxWindow::FindFocus(), m_edit);
    Type('2');
    ASSERT_TRUE(v7test::RunUntil([&] { return wxWindow::FindFocus() == m_next; }));
    EXPECT_EQ(m_edit->GetValue(), "00:00:12");
    EXPECT_EQ(m_edit->GetSeconds(), 12.0);

    // The digits have just moved the focus away, so it is brought back before Tab is tried from
    // the seconds.
    Focus(m_edit);
    m_edit->SelectField(2);
    Type(WXK_TAB);
    // The focus and the tabbed-in event are separate signs, so both are awaited. The count must be
    // exactly 1: the earlier move by digits must not have raised the event.
    ASSERT_TRUE(
        v7test::RunUntil([&] { return wxWindow::FindFocus() == m_next && m_tabbedIn == 1; }));
    EXPECT_EQ(m_next->GetCurrentField(), 0);
    EXPECT_EQ(m_next->GetStringSelection(), "00");
}

// Tab goes through the fields before it leaves the control. The three fields hold different
// numbers, so the selected text alone tells which one was reached.
TEST_F(TimeEditTest, TabInTheHoursSelectsTheMinutes) {
    Prepare("01:02:03", 0);
    Type(WXK_TAB);
    EXPECT_EQ(wxWindow::FindFocus(), m_edit);
    EXPECT_EQ(m_edit->GetCurrentField(), 1);
    EXPECT_EQ(m_edit->GetStringSelection(), "02");
}

TEST_F(TimeEditTest, LeavingCompletesTheFieldsOrLiftsToTheMinimum) {
    struct Case {
        int minimum;
        const char* shown;
        double value;
    };
    // The text "1:2:" is one hour and two minutes with empty seconds, 3600 + 120 = 3720. Without a
    // minimum it is filled up to 01:02:00. With a minimum of 4000 it is too early and is lifted to
    // 4000 = 3600 + 6 * 60 + 40, shown as 01:06:40.
    for (const Case& c : {Case{-1, "01:02:00", 3720.0}, Case{4000, "01:06:40", 4000.0}}) {
        SCOPED_TRACE(c.shown);
        // Only an edit that has the focus can lose it, and the round before left the focus on the
        // other control.
        Focus(m_edit);
        m_edit->SetRange(c.minimum, -1);
        Prepare("1:2:", -1);
        v7test::RunEvents(30);
        // Setting the text may itself raise change events, so the count is read after Prepare. The
        // wait then ends on the change made by leaving.
        const int before = m_changed;
        Focus(m_other);
        ASSERT_TRUE(v7test::RunUntil([&] { return m_changed > before; }));
        EXPECT_EQ(m_edit->GetValue(), c.shown);
        EXPECT_EQ(m_edit->GetSeconds(), c.value);
    }
}

// The display drops the fraction and does not round: 3725.9 shows as 01:02:05, while GetSeconds
// returns the number as it was set.
TEST_F(TimeEditTest, SecondsShownWholeAndKeptExact) {
    m_edit->SetSeconds(3725.9);
    EXPECT_EQ(m_edit->GetValue(), "01:02:05");
    EXPECT_DOUBLE_EQ(m_edit->GetSeconds(), 3725.9);
    // 360000 s are 100 hours. The three-digit hours are shown in full, but such a text does not
    // count as complete.
    m_edit->SetSeconds(360000);
    EXPECT_EQ(m_edit->GetValue(), "100:00:00");
    EXPECT_FALSE(m_edit->IsComplete());
}

// ---- the dialog's pictures ----

TEST(TrimPictures, SixteenBuiltInStripsAndThumbs) {
    struct Case {
        const char* name;
        int width, height;
    };
    // The button strips hold four square frames side by side, 4 * 22 = 88 and 4 * 24 = 96, so a
    // picture of another width would put the frame borders in the wrong place.
    const Case cases[] = {
        {"btn_preview_mute.png", 88, 22},
        {"btn_preview_pause.png", 88, 22},
        {"btn_preview_play.png", 88, 22},
        {"btn_preview_stop.png", 88, 22},
        {"btn_preview_unmute.png", 88, 22},
        {"btn_previewbar_end.png", 88, 22},
        {"btn_previewbar_next.png", 88, 22},
        {"btn_previewbar_playall.png", 88, 22},
        {"btn_previewbar_previous.png", 88, 22},
        {"btn_previewbar_start.png", 88, 22},
        {"btn_toolbar_del.png", 96, 24},
        {"btn_toolbar_new.png", 96, 24},
        {"sliderblock_progress_bg_gone.png", 5, 5},
        {"sliderblock_t.png", 21, 7},
        {"sliderblock_volume_t.png", 10, 7},
        {"sliderlinebtn.png", 7, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxBitmap picture = VideoTrimDialog::LoadSkinBitmap(c.name);
        // An assertion, because the size of an invalid bitmap must not be asked for.
        ASSERT_TRUE(picture.IsOk());
        EXPECT_EQ(picture.GetWidth(), c.width);
        EXPECT_EQ(picture.GetHeight(), c.height);
    }
    EXPECT_FALSE(VideoTrimDialog::LoadSkinBitmap("btn_unknown.png").IsOk());
    // The strips' frames differ: normal, pressed, hover and disabled are told apart.
    const wxImage strip = VideoTrimDialog::LoadSkinBitmap("btn_toolbar_new.png").ConvertToImage();
    // Compares the middle of the first frame, x = 12, with the middle of the fourth, x = 3 * 24 +
    // 12 = 84. Only the red channel of this one pixel is looked at.
    EXPECT_NE(strip.GetRed(12, 12), strip.GetRed(24 * 3 + 12, 12));
}

// ---- the arithmetic ----

TEST(TrimSections, UnionKeptRangesAndLength) {
    using Map = player::SectionMap;
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> sections;
        double length;
        Map merged;
        Map kept;
        int total;
    };
    // In the first case 10-20 and 15-30 share 15-20 and become 10-30, with 40-50 apart: 20 + 10 =
    // 30 s. The rest of the 60 s is 0-10, 30-40 and 50-60. Sections that only touch are joined as
    // well, and the order they are given in does not matter. A section without length on a medium
    // without length stays in the union but adds nothing.
    const Case cases[] = {
        {"overlaps merge",
         {{10, 20}, {15, 30}, {40, 50}},
         60,
         {{10, 30}, {40, 50}},
         {{0, 10}, {30, 40}, {50, 60}},
         30},
        {"the whole length", {{0, 60}}, 60, {{0, 60}}, {}, 60},
        {"touching sections", {{30, 40}, {20, 30}}, 60, {{20, 40}}, {{0, 20}, {40, 60}}, 20},
        {"a contained section", {{0, 60}, {10, 20}}, 60, {{0, 60}}, {}, 60},
        {"length 0", {{0, 0}}, 0, {{0, 0}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Map merged = player::UnionOfSections(c.sections);
        EXPECT_EQ(merged, c.merged);
        // CutRanges returns what lies outside the sections, up to the given length. It is handed
        // the union, not the sections as given.
        EXPECT_EQ(player::CutRanges(merged, c.length), c.kept);
        EXPECT_EQ(player::TotalSectionLength(merged), c.total);
    }
}

TEST(TrimSections, SliderValuesGuardAZeroSpan) {
    // The arguments are the time, the slider's steps and the length: 30 of 60 s on 100 steps is
    // 50.
    EXPECT_EQ(player::SliderLineValue(30, 100, 60), 50);
    EXPECT_EQ(player::SliderLineValue(0.3, 100, 60), 1);  // 0.5 rounds up
    // A length of zero or less gives 0 for whatever time is asked, instead of a division by it.
    EXPECT_EQ(player::SliderLineValue(0, 100, 0), 0);
    EXPECT_EQ(player::SliderLineValue(5, 100, 0), 0);
    EXPECT_EQ(player::SliderLineValue(5, 100, -3), 0);
}

TEST(TrimSections, DigitTestOnTheFieldsAsSplit) {
    struct Case {
        const char* name;
        wxString fields[3];
        int field;
        // Positions in the whole text with its colons, not in the field: in "00:00:" the empty
        // seconds begin at 6. Equal from and to mean that nothing is selected, and the digit goes
        // in at the caret.
        long from, to, caret;
        int digit;
        player::TimeRange range;
        bool accepted;
    };
    // A 0 typed after the 1 makes 10 hours, 36000 s and beyond 5400; typed before it, 01 hours,
    // which begin at 3600 and fit. Replacing the 2 of 12 by 5 gives 15 hours = 54000, just at the
    // maximum, while 16 hours pass it. With only a minimum, a first digit of 3 can become 30-39,
    // which holds 35. A first digit of 1 is refused for a minimum of 5, as 10-19 does not hold it.
    const Case cases[] = {
        {"a digit after the hour makes ten hours",
         {"1", "00", "00"},
         0,
         0,
         0,
         1,
         0,
         {0, 5400},
         false},
        {"a digit before it makes one hour", {"1", "00", "00"}, 0, 0, 0, 0, 0, {0, 5400}, true},
        {"no current field", {"00", "", "00"}, -1, 0, 0, 3, 7, {}, false},
        {"one character selected, 15 hours fit",
         {"12", "00", "00"},
         0,
         1,
         2,
         2,
         5,
         {0, 54000},
         true},
        {"one character selected, 16 hours do not",
         {"12", "00", "00"},
         0,
         1,
         2,
         2,
         6,
         {0, 54000},
         false},
        {"only a minimum: the span must hold it", {"00", "00", ""}, 2, 6, 6, 6, 3, {35, -1}, true},
        {"a minimum below the span of the digit", {"00", "00", ""}, 2, 6, 6, 6, 1, {5, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            player::TimeDigitAccepted(c.fields, c.field, c.from, c.to, c.caret, c.digit, c.range),
            c.accepted);
    }
}

// ---- the section list ----

class TrimListTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = new HostFrame;
        // Large enough for the list of 600 by 200 on the panel, so that nothing of it is clipped
        // when the colours are read from the screen.
        m_frame->SetSize(700, 300);
        m_list = new TrimEditListCtrl(m_frame->Panel(), wxID_ANY, wxPoint(0, 0), wxSize(600, 200));
        m_list->Bind(TrimListEventType(ID_TRIM_SELECTION_CHANGED), [this](wxCommandEvent& e) {
            ++m_selections;
            e.Skip();
        });
        m_list->Bind(TrimListEventType(ID_TRIM_START_CHANGED), [this](wxCommandEvent& e) {
            // The cast holds only as long as this event is sent as a TrimTimeChangedEvent. The
            // values are copied out here because the event is gone once the handlers have run.
            auto& changed = static_cast<TrimTimeChangedEvent&>(e);
            m_lastWhich = changed.GetWhich();
            m_lastIndex = changed.GetItemIndex();
            ++m_timeEvents;
            e.Skip();
        });
        ASSERT_TRUE(player_test::ShowAndSettle(m_frame));
    }
    void TearDown() override {
        // The handlers hold the fixture: what they were posted runs before it goes.
        v7test::RunEvents(50);
        m_frame->Destroy();
        v7test::RunEvents(50);
    }

    // Adds a row without selecting it; cases that need a selected row call SelectSection
    // themselves. The ranges are set after the times, with the length of the medium as the upper
    // limit of both edits.
    TrimEditCtrlItem* Add(double start, double end, int length = 60) {
        TrimEditCtrlItem* item = m_list->AddSection();
        item->SetStartSeconds(start);
        item->SetEndSeconds(end);
        item->GetStartCtrl()->SetRange(0, length);
        item->GetEndCtrl()->SetRange(0, length);
        return item;
    }

    HostFrame* m_frame = nullptr;
    TrimEditListCtrl* m_list = nullptr;
    int m_selections = 0;
    int m_timeEvents = 0;
    int m_lastWhich = -1;
    int m_lastIndex = -1;
};

TEST_F(TrimListTest, RowsAreNumberedAndGiveTheirSections) {
    Add(10, 20);
    Add(15, 30);
    Add(40, 50);
    // The list cannot know the length from its sections. Without it the last range, 50-60, could
    // not be worked out.
    m_list->SetTotalLength(60);
    EXPECT_EQ(m_list->GetItemCount(), 3);
    EXPECT_EQ(m_list->GetItem(2)->GetTitleText(), "Section 3");
    EXPECT_EQ(m_list->GetItem(1)->GetPosition().y, TrimEditCtrlItem::kRowHeight);
    // The list hands out the union, so three rows give two sections here. Rows count from 0, their
    // titles from 1.
    EXPECT_EQ(m_list->GetSections(), (player::SectionMap{{10, 30}, {40, 50}}));
    EXPECT_EQ(m_list->GetCutRanges(), (player::SectionMap{{0, 10}, {30, 40}, {50, 60}}));
    EXPECT_EQ(m_list->GetTotalSectionLength(), 30);
    EXPECT_EQ(m_list->GetItem(3), nullptr);
    // The next controls form one chain through the rows: a start leads to the end of its row, an
    // end to the start of the row below.
    EXPECT_EQ(m_list->GetItem(0)->GetStartCtrl()->GetNextCtrl(), m_list->GetItem(0)->GetEndCtrl());
    EXPECT_EQ(m_list->GetItem(0)->GetEndCtrl()->GetNextCtrl(), m_list->GetItem(1)->GetStartCtrl());
}

TEST_F(TrimListTest, AnIncompleteEndTakesTheCompletedStart) {
    TrimEditCtrlItem* item = Add(0, 0);
    (void)m_list->GetPanel()->SelectSection(0);
    item->GetEndCtrl()->SetValue("00:");  // incomplete
    v7test::RunEvents(30);
    ASSERT_EQ(item->GetEndSeconds(), -1.0);
    // Completing the start at 30 while the end is incomplete gives the end the same time, so the
    // section has a duration of zero rather than none. The start also becomes the end's minimum,
    // and 30 of 60 s puts the slider's left marker at 50.
    item->GetStartCtrl()->SetValue("00:00:30");
    // The count of exactly 1 also shows that the unfinished end did not raise this event.
    ASSERT_TRUE(v7test::RunUntil([&] { return m_timeEvents == 1; }));
    EXPECT_EQ(item->GetEndCtrl()->GetValue(), "00:00:30");
    EXPECT_EQ(item->GetDurationText(), "00:00:00");
    EXPECT_EQ(m_lastWhich, 0);
    EXPECT_EQ(m_lastIndex, 0);
    EXPECT_EQ(item->GetEndCtrl()->GetMin(), 30);
    EXPECT_EQ(item->GetSliderLeft(), 50);
}

TEST_F(TrimListTest, AZeroLengthSectionDoesNotDivideByZero) {
    TrimEditCtrlItem* item = Add(0, 0, 0);
    (void)m_list->GetPanel()->SelectSection(0);
    item->GetStartCtrl()->SetValue("00:00:00");
    ASSERT_TRUE(v7test::RunUntil([&] { return m_timeEvents == 1; }));
    EXPECT_EQ(item->GetSliderLeft(), 0);
    m_list->SetTotalLength(0);
    EXPECT_TRUE(m_list->GetCutRanges().empty());
    EXPECT_EQ(m_list->GetTotalSectionLength(), 0);
}

TEST_F(TrimListTest, RemovingSelectsTheSuccessorOrTheNewLast) {
    for (int i = 0; i < 3; ++i) Add(i * 10, i * 10 + 5);
    TrimEditListCtrlPanel* panel = m_list->GetPanel();
    // Taken before the removal, as the row's index changes from 2 to 1 while the row itself stays
    // the same.
    TrimEditCtrlItem* third = m_list->GetItem(2);
    (void)panel->SelectSection(1);
    panel->RemoveSection(1);
    EXPECT_EQ(m_list->GetItemCount(), 2);
    EXPECT_EQ(m_list->GetSelectedItem(), third);
    EXPECT_EQ(third->GetTitleText(), "Section 2");
    EXPECT_EQ(third->GetPosition().y, TrimEditCtrlItem::kRowHeight);
    // The removed row was a link in the chain of next controls, so the first row's end must now
    // lead to the former third row.
    EXPECT_EQ(m_list->GetItem(0)->GetEndCtrl()->GetNextCtrl(), third->GetStartCtrl());
    // This time the removed row is the last, so there is no successor and the selection falls back
    // to row 0, whose end then leads nowhere.
    panel->RemoveSection(1);
    EXPECT_EQ(m_list->GetSelection(), 0);
    EXPECT_EQ(m_list->GetItem(0)->GetEndCtrl()->GetNextCtrl(), nullptr);
    // An index without a row is ignored by RemoveSection. SelectSection answers it with 1, and a
    // valid index with 0.
    panel->RemoveSection(5);
    EXPECT_EQ(m_list->GetItemCount(), 1);
    EXPECT_EQ(panel->SelectSection(7), 1);
    EXPECT_EQ(panel->SelectSection(0), 0);
}

TEST_F(TrimListTest, SelectingTheLastOfTenScrollsItToTheBottom) {
    for (int i = 0; i < 10; ++i) Add(i, i + 1);
    m_list->SetSize(600, 200);
    // Ten rows are higher than the list, so the layout has to show the scroll bar before the
    // panel's height is read.
    m_list->LayOut();
    TrimEditListCtrlPanel* panel = m_list->GetPanel();
    ASSERT_TRUE(m_list->GetScrollBar()->IsShown());
    const int height = panel->GetClientSize().GetHeight();
    (void)panel->SelectSection(9);
    TrimEditCtrlItem* last = m_list->GetItem(9);
    // Row positions are relative to the visible part of the panel. The selected row scrolls just
    // far enough for its lower edge to meet the panel's.
    EXPECT_EQ(last->GetPosition().y + last->GetSize().GetHeight(), height);
    wxScrollBar* bar = m_list->GetScrollBar();
    // A scroll bar is at its end when thumb position plus thumb size equals the range; the
    // position alone never reaches the range.
    EXPECT_EQ(bar->GetThumbPosition() + bar->GetThumbSize(), bar->GetRange());
    (void)panel->SelectSection(0);
    EXPECT_EQ(m_list->GetItem(0)->GetPosition().y, 0);
    EXPECT_EQ(bar->GetThumbPosition(), 0);
    // The selection events may arrive after SelectSection has returned, so they are awaited rather
    // than counted at once.
    ASSERT_TRUE(v7test::RunUntil([&] { return m_selections >= 2; }));
}

TEST_F(TrimListTest, TabFromARowsEndSelectsTheNextRow) {
    Add(0, 10);
    Add(10, 20);
    TrimEditListCtrlPanel* panel = m_list->GetPanel();
    (void)panel->SelectSection(0);
    TimeEditCtrl* end = m_list->GetItem(0)->GetEndCtrl();
    TimeEditCtrl* next = m_list->GetItem(1)->GetStartCtrl();
    EXPECT_FALSE(next->IsShown());  // an unselected row shows plain texts
    end->SetFocus();
    ASSERT_TRUE(v7test::RunUntil([&] { return wxWindow::FindFocus() == end; }));
    end->SelectField(2);
    wxUIActionSimulator().Char(WXK_TAB);
    // Selecting the row and focusing its start are separate steps, and the start cannot take the
    // focus before it is shown, so both are awaited.
    ASSERT_TRUE(v7test::RunUntil(
        [&] { return m_list->GetSelection() == 1 && wxWindow::FindFocus() == next; }));
    EXPECT_TRUE(next->IsShown());
    EXPECT_FALSE(end->IsShown());
    EXPECT_EQ(next->GetCurrentField(), 0);
    // The row left behind hides its edits, and its plain texts must show the times they held.
    EXPECT_EQ(m_list->GetItem(0)->GetStartText()->GetLabel(), "00:00:00");
    EXPECT_EQ(m_list->GetItem(0)->GetEndText()->GetLabel(), "00:00:10");
}

TEST_F(TrimListTest, ColoursOfRowsAndPanel) {
    Add(0, 10);
    Add(10, 20);
    (void)m_list->GetPanel()->SelectSection(0);
    m_list->SetSize(600, 200);
    // Refresh only marks the window as needing paint and Update paints it now. The following wait
    // gives the screen time to show it before the pixels are read.
    m_frame->Refresh();
    m_frame->Update();
    v7test::RunEvents(300);
    const v7test::ScreenGrab grab = v7test::GrabWindow(m_list->GetPanel());
    // Ends the case if the grab is too small to be the panel, before single pixels are read from
    // it.
    ASSERT_GT(grab.width, 500);
    std::filesystem::create_directories(v7test::ArtifactDir("player_trim"));
    (void)v7test::SaveRgbPng(grab.rgb, grab.width, grab.height,
                             v7test::ArtifactDir("player_trim") + "/list.png");
    auto colour = [&](int x, int y) {
        const uint8_t* p = grab.At(x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The three points lie at the left edge in the selected first row, in the unselected second
    // row and on the bare panel below both.
    EXPECT_EQ(colour(3, 25), (std::vector<int>{127, 193, 255}));
    EXPECT_EQ(colour(3, 75), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(colour(3, 150), (std::vector<int>{194, 198, 203}));
}

TEST_F(TrimListTest, SliderMarkersMoveTheSelectedSection) {
    TrimEditCtrlItem* item = Add(0, 60);
    // A null record must be accepted and change nothing.
    m_list->OnSliderAction(nullptr, kSliderActionStart);
    // The first number is the marker's place on the slider and the last the time in seconds. They
    // belong together: 15 of 60 s is 25 of 100.
    SliderActionRecord start{25.0, 0, 0, 15.0};
    m_list->OnSliderAction(&start, kSliderActionStart);
    EXPECT_EQ(item->GetStartCtrl()->GetValue(), "00:00:00");  // nothing selected yet
    (void)m_list->GetPanel()->SelectSection(0);
    m_list->OnSliderAction(&start, kSliderActionStart);
    EXPECT_EQ(item->GetStartCtrl()->GetValue(), "00:00:15");
    EXPECT_EQ(item->GetSliderLeft(), 25);
    // The duration is end minus start, 60 - 15 = 45, and 30 - 15 = 15 once the end marker has
    // moved too.
    EXPECT_EQ(item->GetDurationText(), "00:00:45");
    SliderActionRecord end{50.0, 0, 0, 30.0};
    m_list->OnSliderAction(&end, kSliderActionEnd);
    EXPECT_EQ(item->GetEndCtrl()->GetValue(), "00:00:30");
    EXPECT_EQ(item->GetDurationText(), "00:00:15");
    // Both begin at -1, which is not an expected value, so a call that left them unwritten would
    // be noticed.
    int left = -1, right = -1;
    m_list->GetSelectedSliderValues(left, right);
    EXPECT_EQ(left, 25);
    EXPECT_EQ(right, 50);
}

}  // namespace
