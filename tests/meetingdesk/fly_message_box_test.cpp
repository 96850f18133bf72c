// The floating message box: its buttons, focus and picture by style, the
// answers of the modal call (a click, the close box, the countdown) and the
// presenter question.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/artprov.h>
#include <wx/checkbox.h>

#include <vector>

#include "popups/fly_message_box.h"
#include "popup_test_env.h"
#include "window_snapshot.h"

using namespace popup_test;

namespace {

// The child that holds the keyboard focus inside a top-level window, as the
// toolkit keeps it whether or not the window is the active one.
wxWindow* FocusedChild(wxWindow* top) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top->GetHandle()));
    for (wxWindow* child : top->GetChildren()) {
        if (child->GetHandle() == focus) return child;
    }
    return nullptr;
}

bool SameImage(const wxBitmap& a, const wxBitmap& b) {
    const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
    return x.GetSize() == y.GetSize() &&
           memcmp(x.GetData(), y.GetData(), 3u * x.GetWidth() * x.GetHeight()) == 0;
}

struct ButtonCase {
    const char* name;
    long style;
    std::vector<int> buttons;  // left to right
};

class MessageBoxButtons : public PopupTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MessageBoxButtons, InOrderOnTheRightWithTheFocusOnTheFirst) {
    const ButtonCase& c = GetParam();
    wxFMMsgDlg* box = ShowFlyMessageBox(nullptr, "Do you want to continue?", "Question",
                                        c.style | wxICON_QUESTION);
    RunEvents(50);
    EXPECT_EQ(box->GetButtonCount(), static_cast<int>(c.buttons.size()));
    int left = -1;
    for (int id : {ID_FLY_YES, ID_FLY_NO, ID_FLY_OK, ID_FLY_CANCEL}) {
        const bool expected = std::find(c.buttons.begin(), c.buttons.end(), id) != c.buttons.end();
        EXPECT_EQ(box->GetButton(id) != nullptr, expected) << id;
    }
    for (int id : c.buttons) {
        ASSERT_NE(box->GetButton(id), nullptr);
        const int x = box->GetButton(id)->GetPosition().x;
        EXPECT_GT(x, left) << "button " << id << " out of order";
        left = x;
    }
    wxButton* last = box->GetButton(c.buttons.back());
    EXPECT_GE(last->GetRect().GetRight(), box->GetClientSize().x - 10)
        << "the buttons do not sit on the right";
    // The toolkit hands the focus to the first button once the box is realised.
    wxWindow* first = box->GetButton(c.buttons.front());
    EXPECT_TRUE(RunEventsUntil([&] { return FocusedChild(box) == first; }, v7test::kWindowStateMs));
    EXPECT_TRUE(
        v7test::SaveWindowSnapshot(box, ScreenshotPath(std::string("message_box_") + c.name)));
}

INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxButtons,
    ::testing::Values(
        ButtonCase{"Plain", 0, {ID_FLY_OK}}, ButtonCase{"Ok", wxOK | wxCENTRE, {ID_FLY_OK}},
        ButtonCase{"YesNo", wxYES | wxNO, {ID_FLY_YES, ID_FLY_NO}},
        ButtonCase{"YesNoCancel", wxYES | wxNO | wxCANCEL, {ID_FLY_YES, ID_FLY_NO, ID_FLY_CANCEL}},
        ButtonCase{"NoCancel", wxNO | wxCANCEL, {ID_FLY_NO, ID_FLY_CANCEL}},
        ButtonCase{"All",
                   wxYES | wxNO | wxOK | wxCANCEL,
                   {ID_FLY_YES, ID_FLY_NO, ID_FLY_OK, ID_FLY_CANCEL}}),
    [](const auto& info) { return std::string(info.param.name); });

struct IconCase {
    const char* name;
    long style;
    const char* art;
};

class MessageBoxIcon : public PopupTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(MessageBoxIcon, TheStyleChoosesThePicture) {
    wxFMMsgDlg* box = ShowFlyMessageBox(nullptr, "Text", "Title", wxOK | GetParam().style);
    ASSERT_NE(box->GetIconBitmap(), nullptr);
    EXPECT_EQ(box->GetBusyAnimation(), nullptr);
    const wxBitmap expected =
        wxArtProvider::GetBitmap(GetParam().art, wxART_MESSAGE_BOX, wxSize(32, 32));
    EXPECT_TRUE(SameImage(box->GetIconBitmap()->GetBitmap(), expected));
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        box, ScreenshotPath(std::string("message_box_icon_") + GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxIcon,
    ::testing::Values(IconCase{"Information", 0, wxART_INFORMATION},
                      IconCase{"Error", wxICON_ERROR, wxART_ERROR},
                      IconCase{"Warning", wxICON_WARNING, wxART_WARNING},
                      IconCase{"WarningBeforeError", wxICON_WARNING | wxICON_ERROR, wxART_WARNING},
                      IconCase{"QuestionBeforeWarning", wxICON_QUESTION | wxICON_WARNING,
                               wxART_QUESTION}),
    [](const auto& info) { return std::string(info.param.name); });

using MessageBox = PopupTest;

TEST_F(MessageBox, TheBusyStylePlaysTheWaitPictureInPlaceOfTheIcon) {
    wxFMMsgDlg* box =
        ShowFlyMessageBox(nullptr, "Please wait", "Busy", wxCANCEL | wxFM_BUSY | wxICON_ERROR);
    ASSERT_NE(box->GetBusyAnimation(), nullptr);
    EXPECT_EQ(box->GetIconBitmap(), nullptr);
    EXPECT_TRUE(box->GetBusyAnimation()->GetAnimation().IsOk()) << "icon/wait.gif was not found";
    EXPECT_TRUE(box->GetBusyAnimation()->IsPlaying());
    EXPECT_TRUE(v7test::SaveWindowSnapshot(box, ScreenshotPath("message_box_busy")));
}

TEST_F(MessageBox, AnUnknownButtonKeepsTheBoxOpen) {
    wxFMMsgDlg* box = ShowFlyMessageBox(nullptr, "Text", "Title", wxOK);
    EXPECT_TRUE(box->BtnsOP(12345));
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"false"});
    EXPECT_EQ(box->GetResult(), 12345);
    EXPECT_TRUE(box->IsShown());
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(box));
}

TEST_F(MessageBox, AnAnswerEndsTheBoxAndEnablesTheParent) {
    wxFrame* parent = MakeParent();
    wxFMMsgDlg* box = ShowFlyMessageBox(parent, "Text", "Title", wxYES | wxNO);
    EXPECT_FALSE(parent->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, ID_FLY_NO);
    click.SetEventObject(box->GetButton(ID_FLY_NO));
    box->GetButton(ID_FLY_NO)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(box->GetResult(), ID_FLY_NO);
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(box));
    EXPECT_TRUE(parent->IsEnabled());
}

// The modal call answered from inside its loop.
int ModalAnswered(const std::function<void(wxFMMsgDlg*)>& answer, int seconds = 10) {
    wxTheApp->CallAfter([answer] {
        auto* box = dynamic_cast<wxFMMsgDlg*>(wxFakeDialog::GetCurrent());
        ASSERT_NE(box, nullptr);
        answer(box);
    });
    return ShowFlyMessageBoxModal(true, seconds, ID_FLY_YES, nullptr, "Leave the conference?",
                                  "Question", wxYES | wxNO);
}

TEST_F(MessageBox, ModalReturnsTheClickedButton) {
    EXPECT_EQ(ModalAnswered([](wxFMMsgDlg* box) {
                  wxCommandEvent click(wxEVT_BUTTON, ID_FLY_NO);
                  box->GetButton(ID_FLY_NO)->GetEventHandler()->ProcessEvent(click);
              }),
              ID_FLY_NO);
    RunEvents(20);
}

TEST_F(MessageBox, ModalClosedByTheCloseBoxReturnsZero) {
    EXPECT_EQ(ModalAnswered([](wxFMMsgDlg* box) { box->Close(); }), 0);
    RunEvents(20);
    EXPECT_EQ(ShownFakeDialogs(), 0);
}

TEST_F(MessageBox, ModalAnswersItselfAfterTheCountdownShowingEachSecond) {
    // The countdown ticks once a second; the test stops its timer and gives
    // the ticks itself, each after the title it left was seen, so the ten
    // seconds take as long as the loop needs to show them.
    std::vector<wxString> titles;
    int interval = 0;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxFakeDialog* box = wxFakeDialog::GetCurrent();
        HxAutoCloseTimer* countdown = box ? box->GetAutoCloseTimer() : nullptr;
        if (!countdown || countdown->IsFinished()) return;
        if (titles.empty()) {
            interval = countdown->GetInterval();
            countdown->Stop();
        }
        titles.push_back(box->GetLabel());
        countdown->Notify();
    });
    watch.Start(20);
    const int result = ShowFlyMessageBoxModal(
        true, 10, ID_FLY_YES, nullptr, "Another instance runs. End it?", "Question", wxYES | wxNO);
    watch.Stop();
    EXPECT_EQ(result, ID_FLY_YES);
    EXPECT_EQ(interval, 1000);
    std::vector<wxString> expected;
    for (int n = 10; n >= 1; --n)
        expected.push_back(wxString::Format(wxString::FromUTF8("Question(%d秒后自动终止)"), n));
    EXPECT_EQ(titles, expected);
    RunEvents(20);
}

// ---------------------------------------------------------------------------

class RobPresenter : public wxFMRobPresenter {
public:
    bool BtnsOP(int buttonId) override {
        answers.push_back(buttonId);
        Dismiss();
        return true;
    }
    std::vector<int> answers;
};

TEST_F(MessageBox, ThePresenterQuestionOffersYesNoAndTheCheckBox) {
    wxFrame* parent = MakeParent();
    auto* question = new RobPresenter;
    ASSERT_TRUE(question->Create(parent));
    EXPECT_TRUE(question->IsShown());
    EXPECT_FALSE(parent->IsEnabled());
    EXPECT_NE(dynamic_cast<wxCheckBox*>(question->FindWindow(wxFMRobPresenter::ID_DONT_SHOW_AGAIN)),
              nullptr);
    wxWindow* yes = question->FindWindow(ID_FLY_YES);
    ASSERT_NE(yes, nullptr);
    EXPECT_TRUE(
        RunEventsUntil([&] { return FocusedChild(question) == yes; }, v7test::kWindowStateMs));
    EXPECT_TRUE(v7test::SaveWindowSnapshot(question, ScreenshotPath("presenter_question")));
    wxCommandEvent click(wxEVT_BUTTON, ID_FLY_YES);
    question->FindWindow(ID_FLY_YES)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(question->answers, std::vector<int>{ID_FLY_YES});
    EXPECT_TRUE(parent->IsEnabled());
}

}  // namespace
