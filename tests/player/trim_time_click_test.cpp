// Clicks into a trim time field, pressed through the X test extension on the characters
// as GTK lays them out: the field under the pointer is selected whole (the hours, the
// minutes or the seconds, a colon alone), what was typed half is completed first, and
// the keys typed next replace the selected field.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "controls_support.h"
#include "trim/time_edit_ctrl.h"
#include "wx_test_app.h"

namespace {

using player_test::HostFrame;

// The screen point in the middle of the character at `index` of the field's text, as GTK
// lays the text out in the entry.
wxPoint CharacterPoint(wxTextCtrl* edit, int index) {
    GtkEntry* entry = GTK_ENTRY(edit->GetHandle());
    gint offsetX = 0;
    gint offsetY = 0;
    gtk_entry_get_layout_offsets(entry, &offsetX, &offsetY);
    PangoRectangle box;
    // The text is ASCII: a character's index is its byte's.
    pango_layout_index_to_pos(gtk_entry_get_layout(entry), index, &box);
    const int x = offsetX + static_cast<int>((box.x + box.width / 2.0) / PANGO_SCALE);
    const int y = offsetY + (box.y + box.height / 2) / PANGO_SCALE;
    return edit->GetScreenPosition() + wxPoint(x, y);
}

class TimeFieldClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every click is a click of its own, however soon after the last one it comes.
        g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 1, nullptr);
        m_frame = new HostFrame;
        m_edit = new TimeEditCtrl(m_frame->Panel(), 1, "", wxPoint(10, 10), wxSize(160, -1));
        m_other = new wxTextCtrl(m_frame->Panel(), 2, "", wxPoint(200, 10), wxSize(80, -1));
        m_edit->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
            ++m_keyUps;
            e.Skip();
        });
        m_edit->Bind(TimeEditEventType(ID_TIME_EDIT_CHANGED), [this](wxCommandEvent& e) {
            ++m_changed;
            e.Skip();
        });
        ASSERT_TRUE(player_test::ShowAndSettle(m_frame));
    }
    void TearDown() override {
        v7test::RunEvents(50);
        m_frame->Destroy();
        v7test::RunEvents(50);
        g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 400, nullptr);
    }

    void Focus(wxWindow* window) {
        window->SetFocus();
        ASSERT_TRUE(v7test::RunUntil([window] { return wxWindow::FindFocus() == window; }));
        v7test::RunEvents(50);
    }
    // A click on the middle of the character at `index`; returns once the control has
    // handled the press and the release and applied what it posted.
    void ClickAt(int index) {
        m_pointer.Click(m_edit, CharacterPoint(m_edit, index));
        ASSERT_TRUE(v7test::RunUntil([this] { return wxWindow::FindFocus() == m_edit; }));
        v7test::RunEvents(100);
    }
    void Type(int key) {
        const int before = m_keyUps;
        wxUIActionSimulator().Char(key);
        ASSERT_TRUE(v7test::RunUntil([&] { return m_keyUps > before; }));
        v7test::RunEvents(50);
    }
    std::string Selected() const { return std::string(m_edit->GetStringSelection().utf8_str()); }
    std::string Shown() const { return std::string(m_edit->GetValue().utf8_str()); }

    HostFrame* m_frame = nullptr;
    TimeEditCtrl* m_edit = nullptr;
    wxTextCtrl* m_other = nullptr;
    player_test::Pointer m_pointer;
    int m_keyUps = 0;
    int m_changed = 0;
};

// Into the field that has the focus: where the pointer lands decides the selection, and
// two digits typed then replace that field (the third goes on into the seconds).
TEST_F(TimeFieldClickTest, AClickSelectsTheFieldUnderThePointerAndTypingReplacesIt) {
    struct Case {
        const char* name;
        int from;   // the field selected before the click
        int index;  // of the character clicked, in "01:02:03"
        const char* selected;
        int field;  // the current field afterwards
        std::vector<int> keys;
        const char* shown;  // after the keys
        double seconds;
    };
    // The hit test gives the character under the pointer; the first digit after a colon
    // counts as the colon's end, where the colon alone is taken and no digit replaces it.
    const Case cases[] = {
        {"the hours' first digit, in the selected hours",
         0,
         0,
         "01",
         0,
         {'1', '2'},
         "12:02:03",
         43323.0},
        {"the hours' second digit, in the selected hours",
         0,
         1,
         "01",
         0,
         {'0', '5'},
         "05:02:03",
         18123.0},
        {"the minutes' second digit", 2, 4, "02", 1, {'4', '5'}, "01:45:03", 6303.0},
        {"the seconds' second digit", 0, 7, "03", 2, {'5', '9'}, "01:02:59", 3779.0},
        {"the minutes' first digit", 0, 3, ":", 0, {'7'}, "01:02:03", 3723.0},
        {"the seconds' first digit", 0, 6, ":", 0, {'7'}, "01:02:03", 3723.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Focus(m_edit);
        m_edit->SetSeconds(3723.0);
        m_edit->SelectField(c.from);
        v7test::RunEvents(30);
        ClickAt(c.index);
        EXPECT_TRUE(v7test::RunUntil([&] { return Selected() == c.selected; }, 3000)) << Selected();
        EXPECT_EQ(m_edit->GetCurrentField(), c.field);
        for (int key : c.keys) Type(key);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(m_edit->GetSeconds(), c.seconds);
    }
}

// A click from another control: the focus comes with it, and the field under the pointer
// is the one selected and typed into.
TEST_F(TimeFieldClickTest, AClickFromAnotherControlSelectsTheFieldUnderThePointer) {
    m_edit->SetSeconds(3723.0);
    Focus(m_other);
    ClickAt(7);
    EXPECT_TRUE(v7test::RunUntil([&] { return Selected() == "03"; }, 3000)) << Selected();
    EXPECT_EQ(m_edit->GetCurrentField(), 2);
    Type('4');
    Type('1');
    EXPECT_EQ(Shown(), "01:02:41");
    EXPECT_EQ(m_edit->GetSeconds(), 3761.0);
}

// A field typed half is completed by the click before anything is selected, and told
// once; a value below the minimum is lifted to it.
TEST_F(TimeFieldClickTest, AClickCompletesWhatWasTypedHalf) {
    struct Case {
        int minimum;
        const char* shown;
        double seconds;
    };
    for (const Case& c : {Case{-1, "01:02:00", 3720.0}, Case{4000, "01:06:40", 4000.0}}) {
        SCOPED_TRACE(c.shown);
        Focus(m_edit);
        m_edit->SetRange(c.minimum, -1);
        m_edit->SetValue("1:2:");
        v7test::RunEvents(50);
        EXPECT_EQ(m_edit->GetSeconds(), -1.0);
        const int before = m_changed;
        // On the minutes' "2".
        ClickAt(2);
        EXPECT_TRUE(v7test::RunUntil([&] { return m_changed == before + 1; }));
        v7test::RunEvents(50);
        EXPECT_EQ(m_changed, before + 1);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(m_edit->GetSeconds(), c.seconds);
    }
}

// A click and the keys typed right after it reach a busy program together: the keys
// replace the field the click selected, not the text around the caret the toolkit placed.
TEST_F(TimeFieldClickTest, KeysThatCameWithTheClickReplaceTheFieldItSelected) {
    m_edit->SetValue("01:02:03");
    v7test::RunEvents(50);
    Focus(m_other);
    m_pointer.MoveTo(m_edit, CharacterPoint(m_edit, 4));
    const int before = m_keyUps;
    wxUIActionSimulator simulator;
    simulator.MouseClick();
    for (int key : {'4', '5'}) simulator.Char(key);
    ASSERT_TRUE(v7test::RunUntil([&] { return m_keyUps >= before + 2; }));
    v7test::RunEvents(100);
    EXPECT_EQ(Shown(), "01:45:03");
    EXPECT_EQ(m_edit->GetCurrentField(), 2);
    EXPECT_EQ(Selected(), "03");
}

}  // namespace
