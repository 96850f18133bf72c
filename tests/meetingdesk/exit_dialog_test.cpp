// The exit and host-transfer dialogs: the size rule as a table, both forms of
// the exit dialog with the commands they post to their parent, the candidates
// without the own id, and the transfer dialog's answers.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include <cairo.h>
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "participant_list/report_ctrl.h"
#include "participant_list/user_panel.h"
#include "frame/dialogs/exit_dialog.h"
#include "participant_list_fixture.h"
#include "popup_test_env.h"
#include "window_snapshot.h"

namespace {

using participant_list_test::MakeUser;

// The width is the text's plus 62, but no less than 80 per button plus 70. The height is lines
// times line height plus 44, but no less than 150, and a shown list adds its 150 after that floor:
// in the fifth row 2 x 17 + 44 = 78 is raised to 150 and ends as 300.
TEST(ExitDialogSizeTest, TheSizeRuleAsATable) {
    struct Case {
        int width, lineHeight, lines, buttons;
        bool panel;
        wxSize expected;
    };
    const Case cases[] = {
        {200, 17, 1, 2, false, {262, 150}},  // one line: the height is 150
        {50, 17, 1, 2, false, {230, 150}},   // at least 80 x 2 + 70 wide
        {50, 17, 1, 3, false, {310, 150}},   // at least 80 x 3 + 70 wide
        {400, 40, 3, 3, false, {462, 164}},  // three tall lines: 120 + 44
        {400, 17, 2, 3, true, {462, 300}},   // the shown list adds 150
        {10, 5, 1, 2, false, {230, 150}},    // 32 at least for the text: still 150
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExitDialogSize(c.width, c.lineHeight, c.lines, c.buttons, c.panel), c.expected)
            << c.width << " " << c.lines << " " << c.buttons;
}

// The line count comes back through the pointer and is set anew by each call: it reads 1 after the
// second call, not 3. A "\r\n" pair counts as one break.
TEST(ExitDialogSizeTest, TheLongestLineByCharacters) {
    int lines = 0;
    EXPECT_EQ(LongestLine(wxT("short\r\na much longer second line"), &lines),
              wxT("a much longer second line"));
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(LongestLine(wxT("one line"), &lines), wxT("one line"));
    EXPECT_EQ(lines, 1);
}

// A parent that records the button commands the dialogs post.
class CommandSink : public wxFrame {
public:
    CommandSink() : wxFrame(nullptr, wxID_ANY, "sink", wxPoint(20, 20), wxSize(300, 200)) {
        // The handler does not skip the event, so a command that reaches the sink goes no further.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            received.push_back({event.GetId(), event.GetInt()});
            if (event.GetId() == wxExitDialog::ID_YES)
                yesFrom = dynamic_cast<wxExitDialog*>(event.GetEventObject());
        });
    }
    // Pairs of button id and the command's int, in order of arrival. Nothing here removes entries,
    // so a test that expects the same pair twice has to clear the list in between.
    std::vector<std::pair<int, int>> received;
    // The dialog named by the latest ID_YES command, not owned; null until one has come.
    wxExitDialog* yesFrom = nullptr;
};

class ExitDialogTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_pSink = new CommandSink();
        m_pSink->Show();
        // The ids follow the list order, so a case can read off who was left out: own id 1 must
        // leave 2 and 3.
        for (int id : {1, 2, 3}) {
            // release() gives up the maker's ownership and the shared pointer takes it over, typed
            // as the interface the candidate list holds.
            std::shared_ptr<IUser> user(
                MakeUser(id, wxString::Format(wxT("user %d"), id)).release());
            m_users.push_back(user);
        }
    }
    void TearDown() override {
        // Commands still queued are delivered here, while the sink and the user list they may
        // touch are alive.
        popup_test::RunEvents(100);
        PopupTest::TearDown();
    }
    // Sends the command straight into the dialog's handler, without a mouse and whether or not the
    // button is visible. The dialog's own handler has run on return, but its answer to the parent
    // is posted, so a test must then wait with Received().
    void Click(wxWindow* dialog, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(click);
    }
    // Runs the event loop until the pair has been recorded, and gives false if it has not come
    // within the limit. The whole list is searched, so an older entry with the same pair satisfies
    // it as well.
    bool Received(int id, int value) {
        return popup_test::RunEventsUntil(
            [&] {
                for (const auto& command : m_pSink->received)
                    if (command.first == id && command.second == value) return true;
                return false;
            },
            10000);
    }
    CommandSink* m_pSink = nullptr;
    CandidateList m_users;
};

// This form asks its question with ID_OK and ID_CANCEL relabelled "Yes" and "No"; the real ID_YES
// and ID_NO buttons stay hidden, as they belong to the host form.
TEST_F(ExitDialogTest, TheNonHostFormAsksYesOrNo) {
    wxExitDialog* dialog = CreateExitDialog(m_pSink, false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), wxT("Confirm Exit"));
    EXPECT_EQ(dialog->GetMessage()->GetLabel(), wxT("Do you want to exit this session?"));
    EXPECT_FALSE(dialog->GetButton(wxExitDialog::ID_YES)->IsShown());
    EXPECT_FALSE(dialog->GetButton(wxExitDialog::ID_NO)->IsShown());
    EXPECT_EQ(dialog->GetButton(wxExitDialog::ID_OK)->GetLabel(), wxT("Yes"));
    EXPECT_EQ(dialog->GetButton(wxExitDialog::ID_CANCEL)->GetLabel(), wxT("No"));
    EXPECT_EQ(dialog->GetClientSize().y, 150);
    EXPECT_GE(dialog->GetClientSize().x, 80 * 2 + 70);
    EXPECT_EQ(dialog->GetUserPanel(), nullptr);
    // The list is not taken outside the host form.
    dialog->SetCandidates(&m_users, 1);
    // Own id 1 would leave two of the three users, so an empty list shows that the call was
    // ignored.
    EXPECT_TRUE(dialog->GetCandidates().empty());
    ASSERT_TRUE(
        v7test::SaveWindowSnapshot(dialog, popup_test::ScreenshotPath("exit_dialog_plain")));
    Click(dialog, wxExitDialog::ID_OK);
    // With no list to choose from, the answer carries -1 in place of a user id.
    EXPECT_TRUE(Received(wxExitDialog::ID_OK, -1));
}

TEST_F(ExitDialogTest, TheHostTransfersToTheChosenParticipantOrToNobody) {
    // The first round keeps the selection the dialog makes itself, the second clears it.
    for (int choose : {1, 0}) {
        // Both rounds wait for (ID_YES, -1); without the clear the second would be satisfied by
        // the first round's entry.
        m_pSink->received.clear();
        wxExitDialog* dialog = CreateExitDialog(m_pSink, true);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->GetButton(wxExitDialog::ID_YES)->IsShown());
        EXPECT_TRUE(dialog->GetButton(wxExitDialog::ID_NO)->IsShown());
        EXPECT_FALSE(dialog->GetButton(wxExitDialog::ID_OK)->IsShown());
        EXPECT_GE(dialog->GetClientSize().x, 80 * 3 + 70);
        if (choose) {
            ASSERT_TRUE(
                v7test::SaveWindowSnapshot(dialog, popup_test::ScreenshotPath("exit_dialog_host")));
        }
        Click(dialog, wxExitDialog::ID_YES);
        // The frame hears "Yes" and answers with the candidates.
        ASSERT_TRUE(Received(wxExitDialog::ID_YES, -1));
        // The command names its dialog as event object, which is how the parent knows which one to
        // give the candidates to.
        EXPECT_EQ(m_pSink->yesFrom, dialog);
        EXPECT_EQ(dialog->GetTitle(), wxT("Transfer host control to"));
        EXPECT_TRUE(dialog->GetUserPanel()->IsShown());
        EXPECT_EQ(dialog->GetButton(wxExitDialog::ID_OK)->GetLabel(), wxT("OK"));
        // The transfer form has a fixed client size, in place of the one derived from the text and
        // buttons.
        EXPECT_EQ(dialog->GetClientSize(), wxSize(350, 350));
        dialog->SetCandidates(&m_users, 1);
        ASSERT_EQ(dialog->GetCandidates().size(), 2u);
        EXPECT_EQ(dialog->GetCandidates()[0]->GetId(), 2);
        EXPECT_EQ(dialog->GetCandidates()[1]->GetId(), 3);
        if (choose) {
            ASSERT_TRUE(v7test::SaveWindowSnapshot(
                dialog, popup_test::ScreenshotPath("exit_dialog_transfer")));
        } else {
            // An empty selection must be made by hand, since filling the list leaves the first
            // candidate selected.
            dialog->GetUserPanel()->GetReport()->SetSelection(std::vector<int>());
        }
        Click(dialog, wxExitDialog::ID_OK);
        // Nobody is picked by the test in the first round, yet id 2 comes back: the first
        // candidate once own id 1 is left out. With the selection cleared it is -1.
        EXPECT_TRUE(Received(wxExitDialog::ID_OK, choose ? 2 : -1));
        popup_test::RunEvents(50);
    }
}

// Drawn right after "Yes" grew it, before the X server has answered the new size: the
// picture waits for the answer and shows the dialog at its new size.
TEST_F(ExitDialogTest, TheTransferFormDrawnAsItGrowsShowsItsNewSize) {
    wxExitDialog* dialog = CreateExitDialog(m_pSink, true);
    ASSERT_NE(dialog, nullptr);
    auto* widget = static_cast<GtkWidget*>(dialog->GetHandle());
    // The window must be realized and on screen at its old size first, or there would be no growth
    // to wait for.
    ASSERT_TRUE(v7test::RunUntil(
        [&] { return gtk_widget_get_realized(widget) && dialog->IsShownOnScreen(); }));
    Click(dialog, wxExitDialog::ID_YES);
    // The surface is larger than the 350 x 350 form, so the grown dialog fits on it whole.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 400);
    cairo_t* cr = cairo_create(surface);
    // No events are run by the test between the click and this call, so the waiting for the new
    // size is left to DrawLaidOut.
    v7test::DrawLaidOut(widget, cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_EQ(gtk_widget_get_allocated_width(dialog->m_wxwindow), 350);
    EXPECT_EQ(gtk_widget_get_allocated_height(dialog->m_wxwindow), 350);
    // Looked for only after the drawing, because Received() runs the event loop and could let the
    // new size arrive early.
    EXPECT_TRUE(Received(wxExitDialog::ID_YES, -1));
    Click(dialog, wxExitDialog::ID_CANCEL);
    EXPECT_TRUE(Received(wxExitDialog::ID_CANCEL, -1));
}

TEST_F(ExitDialogTest, NoEndsTheConferenceAndCancelChangesNothing) {
    wxExitDialog* dialog = CreateExitDialog(m_pSink, true);
    Click(dialog, wxExitDialog::ID_NO);
    EXPECT_TRUE(Received(wxExitDialog::ID_NO, -1));
    // Gives the answered dialog time to finish before the next one is created on the same parent.
    popup_test::RunEvents(50);
    dialog = CreateExitDialog(m_pSink, true);
    Click(dialog, wxExitDialog::ID_CANCEL);
    EXPECT_TRUE(Received(wxExitDialog::ID_CANCEL, -1));
}

TEST_F(ExitDialogTest, TheTransferDialogCarriesTheSelectionOrNone) {
    // The own id is 2 here, from the middle of the list, so the rest must close up in order as 1
    // and 3.
    wxChangeHostDlg* dialog = ShowChangeHostDlg(m_pSink, &m_users, 2);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), wxT("Transfer Host Control"));
    // This is the whole window's size, whereas the exit dialog's 350 x 350 is its client area.
    EXPECT_EQ(dialog->GetSize(), wxSize(350, 350));
    ASSERT_EQ(dialog->GetCandidates().size(), 2u);
    EXPECT_EQ(dialog->GetCandidates()[0]->GetId(), 1);
    EXPECT_EQ(dialog->GetCandidates()[1]->GetId(), 3);
    ASSERT_TRUE(
        v7test::SaveWindowSnapshot(dialog, popup_test::ScreenshotPath("change_host_dialog")));
    Click(dialog, wxChangeHostDlg::ID_OK);
    // As in the exit dialog, the first candidate is selected without any choice by the test.
    EXPECT_TRUE(Received(wxChangeHostDlg::ID_OK, 1));
    popup_test::RunEvents(50);
    // An own id not in the list removes nobody; Cancel carries -1.
    dialog = ShowChangeHostDlg(m_pSink, &m_users, 9);
    EXPECT_EQ(dialog->GetCandidates().size(), 3u);
    Click(dialog, wxChangeHostDlg::ID_CANCEL);
    EXPECT_TRUE(Received(wxChangeHostDlg::ID_CANCEL, -1));
}

}  // namespace
