// The participant report list: selection with the mouse and by call, the
// item and double-click events, painting on a memory context, the state icons
// and tool tips, and hit tests.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "participant_list/report_ctrl.h"
#include "participant_list_fixture.h"
#include "popup_test_env.h"
#include "window_snapshot.h"

using namespace popup_test;
using namespace participant_list_test;

namespace {

// Builds the common ground of the tests: a frame holding one list of ten participants, where row n
// shows "User n" with id 100 + n. Tests feed mouse events straight into the list with Mouse() and
// read the outcome from Selection(), the focused row and the two vectors that the frame's handlers
// fill. The control reads m_users.list in place, so a test that edits the list changes what the
// next paint or tool tip sees.
class ReportList : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_frame = MakeParent();
        // A small font, inherited by the list, keeps rows at their least height of 20.
        m_frame->SetFont(wxFont(wxFontInfo(6)));
        // At a row height of 20 the ten rows fill 200 of the 260 pixels, which leaves room for
        // clicks below the last row. The frame is the parent and destroys the list with itself.
        m_report = new velReportCtrl(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 260));
        for (int id = 0; id < 10; ++id) m_users.Add(100 + id, wxString::Format(wxT("User %d"), id));
        m_report->SetData(&m_users.list);
        // Command events climb from a window to its parents, so a handler on the frame is enough
        // to record what the list sends.
        m_frame->Bind(wxEVT_PARTICIPANT_CMD, [this](wxCommandEvent& event) {
            m_itemEvents.push_back(
                {event.GetInt(), event.GetString().utf8_string(),
                 static_cast<int>(reinterpret_cast<intptr_t>(event.GetClientData())),
                 event.GetEventObject() == m_report});
        });
        // Mouse events do not climb to the parent by themselves. An entry here therefore means
        // that the list passed the double click on, and its value tells whether the list is still
        // named as the source.
        m_frame->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
            m_doubleClicks.push_back(event.GetEventObject() == m_report);
        });
    }

    // Aims at the middle of a row: row 4 at height 20 gives y = 4 * 20 + 10 = 90. A row number of
    // 10 or more gives a point below the participants. ProcessEvent runs the handlers before it
    // returns, so a test can check the result on its next line without an event loop.
    void Mouse(wxEventType type, int row, int keys = 0, int x = 100) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = row * m_report->GetRowHeight() + m_report->GetRowHeight() / 2;
        event.SetControlDown((keys & kCtrl) != 0);
        event.SetShiftDown((keys & kShift) != 0);
        event.SetAltDown((keys & kAlt) != 0);
        event.SetEventObject(m_report);
        m_report->GetEventHandler()->ProcessEvent(event);
    }
    // Returns the rows in the order the control reports them. That is not sorted: a row added with
    // Ctrl comes last, as in {5, 7, 3}, so comparisons must respect the order.
    std::vector<int> Selection() const {
        std::vector<int> rows;
        m_report->GetSelections(rows);
        return rows;
    }

    // Bits, so that keys can be combined. The click cases below write them as plain numbers: 1 is
    // Ctrl and 2 is Shift.
    static constexpr int kCtrl = 1, kShift = 2, kAlt = 4;
    struct ItemEvent {
        int row;
        std::string name;
        // The id travels as the value of the client data pointer itself, so the handler casts it
        // back to a number and never follows it.
        int id;
        bool fromList;
    };
    wxFrame* m_frame = nullptr;
    velReportCtrl* m_report = nullptr;
    UserList m_users;
    std::vector<ItemEvent> m_itemEvents;
    std::vector<bool> m_doubleClicks;
};

// ---- selection ----------------------------------------------------------------

struct ClickCase {
    const char* name;
    std::vector<int> before;
    int keys;
    int row;
    std::vector<int> after;
    // The focused row expected after the click. The test puts the focus on row 7 first, so a 7
    // here means that the click left it alone.
    int focused;
};

class MultipleSelection : public ReportList, public ::testing::WithParamInterface<ClickCase> {};

// Selection and focus are set separately before the click, which lets a case tell them apart. The
// last check makes sure that clicks without Alt send no item event.
TEST_P(MultipleSelection, FollowsTheClickAndItsKeys) {
    const ClickCase& c = GetParam();
    ASSERT_TRUE(m_report->SetSelection(c.before));
    ASSERT_TRUE(m_report->SetFocused(7));
    Mouse(wxEVT_LEFT_DOWN, c.row, c.keys);
    EXPECT_EQ(Selection(), c.after);
    EXPECT_EQ(m_report->GetFocusedRow(), c.focused);
    EXPECT_TRUE(m_itemEvents.empty());
}

// With rows 5 and 7 selected, Shift above them selects from the clicked row to 7, and Shift inside
// or below selects from 5 to the clicked row. Row 6 gives {5, 6} although the focus is on 7, so
// the range does not start at the focus. Ctrl on a selected row takes it out of the selection but
// still moves the focus there, while a plain click on a selected row changes neither.
INSTANTIATE_TEST_SUITE_P(
    Clicks, MultipleSelection,
    ::testing::Values(ClickCase{"ShiftAboveTheSelection", {5, 7}, 2, 2, {2, 3, 4, 5, 6, 7}, 2},
                      ClickCase{"ShiftBelowIt", {5, 7}, 2, 9, {5, 6, 7, 8, 9}, 9},
                      ClickCase{"ShiftInsideIt", {5, 7}, 2, 6, {5, 6}, 6},
                      ClickCase{"ShiftWithNothingSelected", {}, 2, 4, {4}, 4},
                      ClickCase{"CtrlOnASelectedRowRemovesIt", {5, 7}, 1, 5, {7}, 5},
                      ClickCase{"CtrlOnAnotherRowAddsIt", {5, 7}, 1, 3, {5, 7, 3}, 3},
                      ClickCase{"PlainOnAnotherRow", {5, 7}, 0, 3, {3}, 3},
                      ClickCase{"PlainOnASelectedRowChangesNothing", {5, 7}, 0, 5, {5, 7}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportList, ARightClickOnASelectedRowKeepsAMultipleSelection) {
    ASSERT_TRUE(m_report->SetSelection(std::vector<int>{2, 4}));
    Mouse(wxEVT_RIGHT_DOWN, 4);
    EXPECT_EQ(Selection(), (std::vector<int>{2, 4}));
}

// SetSelection(-1) empties the selection but leaves the focus on row 3. The next two clicks on row
// 3 select nothing, which shows that single selection compares the clicked row with the focused
// one, not with the selected one. A right click on another row moves both.
TEST_F(ReportList, SingleSelectionMovesOnlyOnAnotherRow) {
    m_report->SetSingleSelection(true);
    Mouse(wxEVT_LEFT_DOWN, 3);
    EXPECT_EQ(Selection(), std::vector<int>{3});
    EXPECT_EQ(m_report->GetFocusedRow(), 3);
    // The focused row clicked again with Ctrl or Shift: nothing changes.
    ASSERT_TRUE(m_report->SetSelection(-1));
    Mouse(wxEVT_LEFT_DOWN, 3, kCtrl);
    Mouse(wxEVT_LEFT_DOWN, 3, kShift);
    EXPECT_TRUE(Selection().empty());
    Mouse(wxEVT_RIGHT_DOWN, 6);
    EXPECT_EQ(Selection(), std::vector<int>{6});
    EXPECT_EQ(m_report->GetFocusedRow(), 6);
}

TEST_F(ReportList, AltClickSendsOneItemEventAndChangesNothing) {
    // Alt is handled alike in both selection modes. The recorded events are cleared in each round
    // so that the count of one holds for that round alone.
    for (const bool single : {false, true}) {
        m_report->SetSingleSelection(single);
        ASSERT_TRUE(m_report->SetSelection(1));
        ASSERT_TRUE(m_report->SetFocused(1));
        m_itemEvents.clear();
        Mouse(wxEVT_LEFT_DOWN, 4, kAlt);
        ASSERT_EQ(m_itemEvents.size(), 1u) << single;
        EXPECT_EQ(m_itemEvents[0].row, 4);
        EXPECT_EQ(m_itemEvents[0].name, "User 4");
        EXPECT_EQ(m_itemEvents[0].id, 104);
        EXPECT_TRUE(m_itemEvents[0].fromList);
        EXPECT_EQ(Selection(), std::vector<int>{1});
        EXPECT_EQ(m_report->GetFocusedRow(), 1);
    }
    // Below the last row: the event for no participant.
    m_itemEvents.clear();
    // Row 11 lies at y = 230, below the ten rows that end at 200. The event is still sent, with
    // row -1, an empty name and id 0, so a receiver must be ready for those values.
    Mouse(wxEVT_LEFT_DOWN, 11, kAlt);
    ASSERT_EQ(m_itemEvents.size(), 1u);
    EXPECT_EQ(m_itemEvents[0].row, -1);
    EXPECT_EQ(m_itemEvents[0].name, "");
    EXPECT_EQ(m_itemEvents[0].id, 0);
    // Without Alt a click on no row does nothing.
    Mouse(wxEVT_LEFT_DOWN, 11);
    // The count stays at the one event from the Alt click before, and the selection made in the
    // loop survives.
    EXPECT_EQ(m_itemEvents.size(), 1u);
    EXPECT_EQ(Selection(), std::vector<int>{1});
}

TEST_F(ReportList, ADoubleClickSelectsFocusesAndReachesTheParent) {
    ASSERT_TRUE(m_report->SetSelection(std::vector<int>{1, 2}));
    Mouse(wxEVT_LEFT_DCLICK, 5);
    EXPECT_EQ(Selection(), std::vector<int>{5});
    EXPECT_EQ(m_report->GetFocusedRow(), 5);
    EXPECT_EQ(m_doubleClicks, std::vector<bool>{true});
    // A double click below the rows clears both selection and focus, unlike the single click,
    // which leaves them as they are.
    Mouse(wxEVT_LEFT_DCLICK, 12);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(m_report->GetFocusedRow(), -1);
}

// The events go directly to the handler and so bypass the system's own blocking of disabled
// windows. The list itself has to notice that its parent is disabled, for the Alt click as well.
TEST_F(ReportList, ADisabledListIgnoresTheMouse) {
    m_frame->Enable(false);
    Mouse(wxEVT_LEFT_DOWN, 3);
    Mouse(wxEVT_LEFT_DOWN, 4, kAlt);
    EXPECT_TRUE(Selection().empty());
    EXPECT_TRUE(m_itemEvents.empty());
    m_frame->Enable(true);
}

TEST_F(ReportList, SettersCheckTheirRows) {
    ASSERT_TRUE(m_report->SetSelection(std::vector<int>{3, 4}));
    ASSERT_TRUE(m_report->SetFocused(4));
    // -1 is a valid argument meaning no row. It clears the selection and leaves the focus where it
    // was.
    EXPECT_TRUE(m_report->SetSelection(-1));
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(m_report->GetFocusedRow(), 4);

    // With ten rows the accepted range is -1 to 9, so 10 and -2 are the nearest values outside it.
    EXPECT_FALSE(m_report->SetSelection(10));
    EXPECT_FALSE(m_report->SetSelection(-2));
    EXPECT_FALSE(m_report->SetFocused(10));
    // The parentheses make a vector of eleven zeros, one entry more than there are rows. Row 0
    // itself is valid, so it is the size check that answers.
    EXPECT_FALSE(m_report->SetSelection(std::vector<int>(11, 0)));
    // The texts are the failed conditions in the order of the four calls above: three range
    // checks, then the size check. Rewording a condition in the control means changing the string
    // here too.
    EXPECT_EQ(TakeAssertions(), (std::vector<std::string>{
                                    "item>=-1&&item<itemCount", "item>=-1&&item<itemCount",
                                    "item>=-1&&item<itemCount", "sels.size()<=m_pData->size()"}));
    EXPECT_EQ(m_report->GetFocusedRow(), 4);

    // New data clears the selection and keeps the focused row.
    ASSERT_TRUE(m_report->SetSelection(2));
    m_report->SetData(&m_users.list);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(m_report->GetFocusedRow(), 4);
}

TEST_F(ReportList, WithoutDataTheListIsWhiteAndEverySetterFails) {
    UserList many;
    for (int id = 0; id < 30; ++id) many.Add(id + 1, wxT("p"));
    m_report->SetData(&many.list);
    // Thirty rows of 20 need 600 pixels, more than the window is high, so the list has something
    // to scroll before the data is taken away.
    EXPECT_EQ(m_report->GetVirtualSize().y, 30 * m_report->GetRowHeight());
    // The control works on the caller's list, and this one is local to the test. Detaching it here
    // also keeps the control from reading it after the test's body ends.
    m_report->SetData(nullptr);
    // Nothing to scroll to beyond the client area.
    EXPECT_EQ(m_report->GetVirtualSize().y, m_report->GetClientSize().y);
    EXPECT_FALSE(m_report->SetSelection(0));
    // -1 is accepted while there is data, but without data even clearing the selection or the
    // focus reports failure.
    EXPECT_FALSE(m_report->SetSelection(-1));
    EXPECT_FALSE(m_report->SetFocused(-1));
    EXPECT_EQ(m_report->GetItem(0), nullptr);
    int col = 99;
    EXPECT_EQ(m_report->HitTest(wxPoint(50, 5), col), -1);

    const wxString path = wxFileName::CreateTempFileName(wxT("report"));
    ASSERT_TRUE(v7test::SaveWindowSnapshot(m_report, path.utf8_string()));
    wxImage picture(path, wxBITMAP_TYPE_PNG);
    wxRemoveFile(path);
    ASSERT_TRUE(picture.IsOk());
    // The points lie where rows 0, 6 and 10 would be, so leftovers of the thirty rows would show
    // as grey.
    for (const wxPoint& at : {wxPoint(150, 10), wxPoint(150, 130), wxPoint(20, 200)})
        EXPECT_EQ(wxColour(picture.GetRed(at.x, at.y), picture.GetGreen(at.x, at.y),
                           picture.GetBlue(at.x, at.y)),
                  *wxWHITE);
}

// ---- painting -----------------------------------------------------------------

class ReportPainting : public ReportList {
protected:
    // Draws the list into a white memory bitmap over the given box to repaint.
    void Paint(int boxTop, int boxHeight) {
        const int h = m_report->GetRowHeight();
        // Twelve rows high, two more than there are participants, so that the space below the last
        // row can be examined too.
        m_bitmap = wxBitmap(kWidth, 12 * h, 24);
        wxMemoryDC dc(m_bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        // White is neither of the row greys nor the selection blue, so a pixel that is still white
        // was not painted by a row.
        dc.Clear();
        dc.SetFont(m_report->GetFont());
        m_report->DrawItemsInBox(dc, wxRect(0, 0, kWidth, 12 * h),
                                 wxRect(0, boxTop, kWidth, boxHeight));
        // The bitmap must be released from the DC before it is converted, since a bitmap still
        // selected into a DC may not be readable.
        dc.SelectObject(wxNullBitmap);
        m_image = m_bitmap.ConvertToImage();
    }
    wxColour At(int x, int y) const {
        return wxColour(m_image.GetRed(x, y), m_image.GetGreen(x, y), m_image.GetBlue(x, y));
    }
    // A point of the row's background: the left edge of the name column,
    // away from the icons and the centred name.
    wxColour RowColour(int row) const {
        // Two pixels down is also clear of the focus frame, which runs one pixel inside the row.
        return At(m_report->GetColumnWidth(velReportCtrl::kColRole) + 2,
                  row * m_report->GetRowHeight() + 2);
    }
    // Whether anything but the row's background was drawn in the name column.
    bool NameColumnDrawn(int row) const {
        // Scans the column pixel by pixel against the sampled background and stops at the first
        // difference. A result of false means that the whole cell has one colour.
        const int left = m_report->GetColumnWidth(velReportCtrl::kColRole);
        const int width = m_report->GetColumnWidth(velReportCtrl::kColName);
        const wxColour background = RowColour(row);
        for (int x = left; x < left + width; ++x)
            for (int y = row * m_report->GetRowHeight(); y < (row + 1) * m_report->GetRowHeight();
                 ++y)
                if (At(x, y) != background) return true;
        return false;
    }
    static constexpr int kWidth = 300;
    wxBitmap m_bitmap;
    wxImage m_image;
};

TEST_F(ReportPainting, OnlyTheRowsOfTheBoxAreDrawnInAlternatingGreys) {
    // The box below is given in pixels and relies on this height: rows 1, 2 and 3 span y 20 to 79.
    ASSERT_EQ(m_report->GetRowHeight(), 20);
    // The box from y 30 to 69 touches rows 1 to 3.
    Paint(30, 40);
    EXPECT_EQ(RowColour(0), *wxWHITE);
    // The sample for row 1 is at y = 22, above the box that starts at 30. A row that the box only
    // touches is therefore drawn whole. Odd rows are the darker grey, even rows the lighter one.
    EXPECT_EQ(RowColour(1), wxColour(150, 150, 150));
    EXPECT_EQ(RowColour(2), wxColour(208, 208, 208));
    EXPECT_EQ(RowColour(3), wxColour(150, 150, 150));
    EXPECT_EQ(RowColour(4), *wxWHITE);
}

TEST_F(ReportPainting, SelectionFocusAndNumberSeparator) {
    const int h = m_report->GetRowHeight();
    // Row 8 is selected but lies outside the five painted rows. The focus is on an unselected row
    // so that the frame and the selection colour can be checked apart.
    ASSERT_TRUE(m_report->SetSelection(std::vector<int>{2, 8}));
    ASSERT_TRUE(m_report->SetFocused(3));
    m_report->SetShowNumbers(true);
    Paint(0, 5 * h);
    EXPECT_EQ(RowColour(2), wxColour(51, 153, 255));
    EXPECT_EQ(RowColour(1), wxColour(150, 150, 150));
    // The dotted frame of the focused row, one pixel inside it: dark dots
    // along its top with the row's grey between them.
    const auto dark = [](const wxColour& c) {
        // The limit of 100 is below both row greys, 150 and 208, and the selection blue fails it
        // by its green and blue parts.
        return c.Red() < 100 && c.Green() < 100 && c.Blue() < 100;
    };
    int dots = 0;
    for (int x = 2; x < kWidth - 2; ++x)
        if (dark(At(x, 3 * h + 1))) ++dots;
    // Of the 296 pixels scanned, more than 60 must be dark, so there is a line, but not all of
    // them, so it is dotted and not solid.
    EXPECT_GT(dots, kWidth / 5);
    EXPECT_LT(dots, kWidth - 4);
    // Dots alternate with gaps, so one of two neighbouring pixels on the left edge has to be dark.
    EXPECT_TRUE(dark(At(1, 3 * h + h / 2)) || dark(At(1, 3 * h + h / 2 + 1)));
    EXPECT_FALSE(dark(At(1, 2 * h + h / 2)));
    // The separator right of the number column, down to the last drawn row.
    const auto separator = [](const wxColour& c) {
        // These bounds leave out the white background at 255, the row greys at 150 and 208, and
        // the selection blue, so only the line's own colour passes.
        return c.Red() > 215 && c.Red() < 240 && c.Blue() < 240;
    };
    EXPECT_TRUE(separator(At(velReportCtrl::kNumberColumnWidth, h / 2)));
    // With rows of 20 this is y = 98, inside the last drawn row. The next check at y = 101 finds
    // white, so the line ends with the rows.
    EXPECT_TRUE(separator(At(velReportCtrl::kNumberColumnWidth, 5 * h - 2)));
    EXPECT_EQ(At(velReportCtrl::kNumberColumnWidth, 5 * h + 1), *wxWHITE);
}

TEST_F(ReportPainting, ANameIsDrawnOnlyInAColumnWiderThanTheEllipsisAndTenPixels) {
    // The exact limit: at the ellipsis width plus 10 the name is left out, and one pixel more
    // brings it in. The comparison in the control must therefore stay strict.
    const int narrow = m_report->GetEllipsisWidth() + 10;
    m_report->SetColumn(velReportCtrl::kColName, narrow, wxEmptyString);
    Paint(0, 2 * m_report->GetRowHeight());
    EXPECT_FALSE(NameColumnDrawn(0));
    m_report->SetColumn(velReportCtrl::kColName, narrow + 1, wxEmptyString);
    Paint(0, 2 * m_report->GetRowHeight());
    EXPECT_TRUE(NameColumnDrawn(0));
}

TEST_F(ReportPainting, ALongNameIsCutToFitAndEndsInAnEllipsis) {
    wxMemoryDC dc;
    dc.SetFont(m_report->GetFont());
    const wxString name = wxT("A participant with a rather long name");
    const int ellipsis = dc.GetTextExtent(wxT("...")).x;
    // Half of the full width forces a cut whatever font the machine provides.
    const int available = dc.GetTextExtent(name).x / 2;
    const wxString shown = FitTextWithEllipsis(dc, name, available, ellipsis);
    ASSERT_TRUE(shown.EndsWith(wxT("...")));
    EXPECT_LE(dc.GetTextExtent(shown).x, available);
    const wxString kept = shown.Left(shown.length() - 3);
    EXPECT_TRUE(name.StartsWith(kept));
    // One more character would not have fitted.
    EXPECT_GT(dc.GetTextExtent(name.Left(kept.length() + 1)).x + ellipsis, available);
    // A name that already fits comes back unchanged, without dots.
    EXPECT_EQ(FitTextWithEllipsis(dc, wxT("Bob"), available, ellipsis), wxT("Bob"));
}

TEST_F(ReportPainting, AMissingParticipantIsReportedAndSkipped) {
    // The original pointer is put back right after painting, because the list draws from this same
    // vector whenever it repaints.
    IUser* const missing = m_users.list[1];
    m_users.list[1] = nullptr;
    Paint(0, 3 * m_report->GetRowHeight());
    m_users.list[1] = missing;
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"pUser"});
    // Row 2 still gets its colour, so the empty entry in row 1 skips that row and does not end the
    // loop.
    EXPECT_EQ(RowColour(2), wxColour(208, 208, 208));
}

// ---- icons and tool tips -----------------------------------------------------

struct IconCase {
    const char* name;
    UserState user;
    int column;
    int expected;
    int mode = 4;
    // At 2 the speaking column changes its images: a speaking host or presenter gets 8 and another
    // speaker 7. At 1 a speaker keeps the usual 6.
    int attention = 0;
    bool audioAll = true;
    bool videoAll = true;
    // Matters for the video column in modes 0, 1 and 3. In mode 3 a silent participant whose video
    // is on and open shows 13 when this is false but 4 when it is true. Without a frame model the
    // ordinary rule applies, as in mode 0 with the result 4.
    std::optional<bool> selfBoss = std::nullopt;  // no frame model when empty
};

// Starts from a default state and lets the function change it, so a case can build its participant
// within one expression and name only the fields that matter.
UserState With(std::function<void(UserState&)> set) {
    UserState state;
    set(state);
    return state;
}

class ColumnImage : public ReportList, public ::testing::WithParamInterface<IconCase> {};

TEST_P(ColumnImage, FollowsTheParticipantAndTheConference) {
    const IconCase& c = GetParam();
    // A case without a boss value takes the model out of the mediator again, so that the control's
    // lookup meets the state without a frame model.
    FrameModelScope frame;
    if (c.selfBoss.has_value())
        frame.SetSelfBoss(*c.selfBoss);
    else
        ConfUIModelMediator::Instance()->UnregisterModel(kFrameModelId, &frame.model);
    // The holder is shared by the whole process. The four settings are written for each case, so
    // none depends on what the case before it left behind.
    ConfStateHolder& state = *ConfStateHolder::Instance();
    state.SetConfMode(c.mode);
    state.m_nAttentionState = c.attention;
    state.m_bSessionAudioEnabled = c.audioAll;
    state.m_bSessionVideoEnabled = c.videoAll;
    // This participant is not in the list. The image follows from the object passed in, though the
    // list must have data for an answer.
    const auto user = MakeUser(7, wxT("x"), c.user);
    EXPECT_EQ(m_report->GetItemColumnImage(user.get(), c.column), c.expected);
}

// Speaking participants with a device, the starting point of most audio and video cases. Assigning
// one replaces the whole state, so a case's lambda copies it first and sets further flags
// afterwards.
const UserState kAudio = With([](UserState& s) { s.hasAudio = s.speaking = true; });
const UserState kVideo = With([](UserState& s) { s.hasVideo = s.speaking = true; });

// Audio and video follow the same pattern. Without the device the image is 17, whatever the other
// flags say. For a speaker, open and on together give 3 for audio and 4 for video, provided the
// session setting is true. Open without on, or with the session setting off, gives 12 or 11; not
// open gives 14 or 13. For example, kAudio with only audioOn set gives 14. A silent participant
// gets 14 for audio even with both flags set.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnImage,
    ::testing::Values(
        // role
        IconCase{"BossAndHost", With([](UserState& s) { s.boss = true, s.role = kRoleHost; }), 1,
                 16},
        IconCase{"Host", With([](UserState& s) { s.role = kRoleHost; }), 1, 0},
        IconCase{"CoHost", With([](UserState& s) { s.role = kRoleCoHost; }), 1, 1},
        IconCase{"Participant", {}, 1, 2},
        IconCase{"NoRole", With([](UserState& s) { s.role = kRoleParticipant; }), 1, 17},
        // speaking
        IconCase{"Speaker", With([](UserState& s) { s.speaking = true; }), 3, 6},
        IconCase{"Requesting", With([](UserState& s) { s.requesting = true; }), 3, 5},
        IconCase{"Silent", {}, 3, 17},
        IconCase{"AttentionSpeakingHost",
                 With([](UserState& s) { s.speaking = true, s.role = kRoleHost; }), 3, 8, 4, 2},
        IconCase{"AttentionSpeakingPresenter",
                 With([](UserState& s) { s.speaking = s.presenter = true; }), 3, 8, 4, 2},
        IconCase{"AttentionSpeakingParticipant", With([](UserState& s) { s.speaking = true; }), 3,
                 7, 4, 2},
        IconCase{"AttentionRequestSent", With([](UserState& s) { s.speaking = true; }), 3, 6, 4, 1},
        // presenter
        IconCase{"Presenter", With([](UserState& s) { s.presenter = true; }), 4, 9},
        IconCase{"NoPresenter", {}, 4, 17},
        // audio
        IconCase{"NoAudio", With([](UserState& s) { s.speaking = s.audioOpen = s.audioOn = true; }),
                 5, 17},
        IconCase{"AudioNotSpeaking",
                 With([](UserState& s) { s.hasAudio = s.audioOpen = s.audioOn = true; }), 5, 14},
        IconCase{"AudioSendingEnabled",
                 With([](UserState& s) { s = kAudio, s.audioOpen = s.audioOn = true; }), 5, 3},
        IconCase{"AudioOffForAll",
                 With([](UserState& s) { s = kAudio, s.audioOpen = s.audioOn = true; }), 5, 12, 4,
                 0, false},
        IconCase{"AudioEnabledNotSending", With([](UserState& s) { s = kAudio, s.audioOn = true; }),
                 5, 14},
        IconCase{"AudioSendingNotEnabled",
                 With([](UserState& s) { s = kAudio, s.audioOpen = true; }), 5, 12},
        IconCase{"AudioNeither", kAudio, 5, 14},
        // video
        IconCase{"NoVideo", With([](UserState& s) { s.speaking = s.videoOpen = s.videoOn = true; }),
                 6, 17},
        IconCase{"VideoSendingEnabled",
                 With([](UserState& s) { s = kVideo, s.videoOpen = s.videoOn = true; }), 6, 4},
        IconCase{"VideoOffForAll",
                 With([](UserState& s) { s = kVideo, s.videoOpen = s.videoOn = true; }), 6, 11, 4,
                 0, true, false},
        IconCase{"VideoEnabledNotSending", With([](UserState& s) { s = kVideo, s.videoOn = true; }),
                 6, 13},
        IconCase{"VideoSendingNotEnabled",
                 With([](UserState& s) { s = kVideo, s.videoOpen = true; }), 6, 11},
        IconCase{"VideoNeither", kVideo, 6, 13},
        // modes 0, 1 and 3 for a local user who is not the boss: a silent
        // participant's video shows only whether it has a camera
        IconCase{"HostControlSilentWithVideo",
                 With([](UserState& s) { s.hasVideo = s.videoOpen = s.videoOn = true; }), 6, 13, 0,
                 0, true, true, false},
        IconCase{"InteractiveSilentWithoutVideo", {}, 6, 17, 1, 0, true, true, false},
        IconCase{"BossModeSilentWithVideo",
                 With([](UserState& s) { s.hasVideo = s.videoOpen = s.videoOn = true; }), 6, 13, 3,
                 0, true, true, false},
        IconCase{"BossModeSpeakerKeepsTheRule",
                 With([](UserState& s) { s = kVideo, s.videoOpen = s.videoOn = true; }), 6, 4, 3, 0,
                 true, true, false},
        IconCase{"BossModeForTheBoss",
                 With([](UserState& s) { s.hasVideo = s.videoOpen = s.videoOn = true; }), 6, 4, 3,
                 0, true, true, true},
        IconCase{"VideoConferenceMode",
                 With([](UserState& s) { s.hasVideo = s.videoOpen = s.videoOn = true; }), 6, 4, 4,
                 0, true, true, false},
        IconCase{"NoFrameModel",
                 With([](UserState& s) { s.hasVideo = s.videoOpen = s.videoOn = true; }), 6, 4, 0},
        // no icon
        IconCase{"NumberColumn", {}, 0, -1}, IconCase{"NameColumn", {}, 2, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportList, AnUnknownColumnOrNoParticipantGivesNoIcon) {
    const auto user = MakeUser(7, wxT("x"));
    // Columns run from 0 to 6, so 7 ends in the control's assertion for unknown columns and still
    // returns -1.
    EXPECT_EQ(m_report->GetItemColumnImage(user.get(), 7), -1);
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"false"});
    EXPECT_EQ(m_report->GetItemColumnImage(nullptr, 1), -1);
    m_report->SetData(nullptr);
    EXPECT_EQ(m_report->GetItemColumnImage(user.get(), 1), -1);
}

TEST_F(ReportList, ToolTipsNameTheIconAndTheSecretaryInBossMode) {
    FrameModelScope frame;
    // Owned by the fixture: the list still paints it after the test's body.
    m_users.owned.push_back(
        MakeUser(50, wxT("Chair"), With([](UserState& s) { s.role = kRoleHost; })));
    // Replaces the participant in row 2 without a new SetData call. The list entry is a plain
    // pointer, so its owner has to outlive the last paint.
    m_users.list[2] = m_users.owned.back().get();
    EXPECT_EQ(m_report->UpdateToolTip(2, velReportCtrl::kColRole), "Host");
    EXPECT_EQ(m_report->GetToolTipText(), "Host");
    // The name column shows the participant's own name as the tip, where the icon columns describe
    // the icon.
    EXPECT_EQ(m_report->UpdateToolTip(2, velReportCtrl::kColName), "Chair");
    EXPECT_EQ(m_report->UpdateToolTip(3, velReportCtrl::kColRole), "Participant");
    EXPECT_EQ(m_report->UpdateToolTip(3, velReportCtrl::kColPresenter), "");
    // The mode is read when a tip is updated, so the same host in the same row now gets a
    // different text.
    ConfStateHolder::Instance()->SetConfMode(3);
    EXPECT_EQ(m_report->UpdateToolTip(2, velReportCtrl::kColRole), "Secretary");
    EXPECT_EQ(m_report->GetToolTipText(), "Secretary");
    // A missing row or column, given as -1, yields an empty tip and needs no check by the caller.
    EXPECT_EQ(m_report->UpdateToolTip(-1, velReportCtrl::kColRole), "");
    EXPECT_EQ(m_report->UpdateToolTip(2, -1), "");
}

TEST_F(ReportList, TheIconsComeFromTheSkinStrip) {
    EXPECT_EQ(m_report->GetIcons().GetImageCount(), velReportCtrl::kIconCount);
    EXPECT_EQ(m_report->GetIconWidth(), m_report->GetIconHeight());
    EXPECT_GE(m_report->GetRowHeight(),
              std::max(velReportCtrl::kMinRowHeight, m_report->GetIconHeight()));
    // A list made without a size of its own asks for five icons and "..." by two rows.
    auto* fresh = new velReportCtrl(m_frame, wxID_ANY);
    EXPECT_EQ(fresh->GetBestSize(), wxSize(5 * fresh->GetIconWidth() + fresh->GetEllipsisWidth(),
                                           2 * fresh->GetRowHeight()));
}

// ---- hit tests ------------------------------------------------------------------

TEST_F(ReportList, HitTestFindsRowAndColumn) {
    // A fixed name width makes the column borders below computable: role ends at icon, name at
    // icon + 100.
    m_report->SetColumn(velReportCtrl::kColName, 100, wxEmptyString);
    const int icon = m_report->GetIconWidth();
    const int h = m_report->GetRowHeight();
    struct Hit {
        int x;
        int y;
        int row;
        int col;
    };
    // The pixel on a border belongs to no column, so x = 0, icon and icon + 100 give column -1
    // while the row is still found. The name column thus answers from icon + 1 to icon + 99. The
    // last column has no right end: icon + 100 + 4 * icon + 1 lies just past its own width and
    // still gives 6, as does x = 299.
    for (const Hit& hit :
         {Hit{1, 1, 0, 1}, Hit{0, 1, 0, -1}, Hit{icon, h + 1, 1, -1}, Hit{icon + 1, h, 1, 2},
          Hit{icon + 99, 2 * h, 2, 2}, Hit{icon + 100, 2 * h, 2, -1}, Hit{icon + 101, 2 * h, 2, 3},
          Hit{icon + 100 + 4 * icon + 1, 0, 0, 6}, Hit{299, 9 * h + h - 1, 9, 6}}) {
        // 99 is no valid column, so a value that HitTest failed to write would show up in the
        // comparison.
        int col = 99;
        EXPECT_EQ(m_report->HitTest(wxPoint(hit.x, hit.y), col), hit.row) << hit.x << "," << hit.y;
        EXPECT_EQ(col, hit.col) << hit.x << "," << hit.y;
    }
    int col = 99;
    // y = 10 * h is the first pixel below the last row. The result is -1 and col is not written,
    // so callers must test the row before they use the column.
    EXPECT_EQ(m_report->HitTest(wxPoint(5, 10 * h), col), -1);
    EXPECT_EQ(col, 99);
    // With numbers the number column comes first.
    m_report->SetShowNumbers(true);
    EXPECT_EQ(m_report->HitTest(wxPoint(10, 1), col), 0);
    EXPECT_EQ(col, 0);
    // The border after the number column behaves like the others: the row is found, the column is
    // negative, and the role column begins one pixel further right.
    EXPECT_EQ(m_report->HitTest(wxPoint(velReportCtrl::kNumberColumnWidth, 1), col), 0);
    EXPECT_LT(col, 0);
    EXPECT_EQ(m_report->HitTest(wxPoint(velReportCtrl::kNumberColumnWidth + 1, 1), col), 0);
    EXPECT_EQ(col, 1);
}

TEST_F(ReportList, TheNameColumnTakesWhatTheOthersLeave) {
    m_report->SetSize(wxSize(320, 200));
    m_report->SendSizeEvent();
    // The window may take on its new size only while events are running, so the condition is tried
    // again until it holds or the time runs out. The client width is read afresh on each try. With
    // a client width of 320 and icons of, say, 16 pixels, the name column would get 320 - 5 * 16 =
    // 240.
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            return m_report->GetColumnWidth(velReportCtrl::kColName) ==
                   m_report->GetClientSize().x - 5 * m_report->GetIconWidth();
        },
        v7test::kWindowStateMs));
    m_report->SetShowNumbers(true);
    m_report->SendSizeEvent();
    // Showing the numbers takes their fixed width from the name column alone; the five icon
    // columns keep theirs.
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            return m_report->GetColumnWidth(velReportCtrl::kColName) ==
                   m_report->GetClientSize().x - 5 * m_report->GetIconWidth() -
                       velReportCtrl::kNumberColumnWidth;
        },
        v7test::kWindowStateMs));
}

}  // namespace
