// The name-label dialogs on the run's display: the rename dialog's Ok by its
// rules, the 25-character limit and what each answer sends the engine; the
// colour dialog's sample label (pixel probes of its checkerboard), its
// pickers and box, Ok storing and showing the colours, Cancel and the close
// box telling the frame with 10131 and -99; screenshots of both (the colour
// dialog also with a see-through background).

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "frame/dialogs/name_tag_dialogs.h"
#include "participant_test_env.h"
#include "window_snapshot.h"

namespace {

using namespace participant_test;
using popup_test::ScreenshotPath;

void Click(wxWindow* control, wxEventType type) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) event.SetInt(box->GetValue() ? 1 : 0);
    control->GetEventHandler()->ProcessEvent(event);
}
void Tick(wxCheckBox* box, bool on) {
    box->SetValue(on);
    Click(box, wxEVT_CHECKBOX);
}
void Press(wxButton* button) { Click(button, wxEVT_BUTTON); }

// ---- The rename dialog -----------------------------------------------------------------

class NameTagChangeTest : public ParticipantTest {
protected:
    SimulatedEngine& Open(int userId, const wxString& name) {
        SimulatedEngine& engine = Start(true);
        EXPECT_TRUE(engine.Join(5, "Ann"));
        Reload(engine);
        Clear(engine);
        m_parent = MakeParent();
        m_pDialog = new wxFMNameTagChange(userId, &m_listPresentation, m_parent, name);
        popup_test::RunEvents(50);
        return engine;
    }
    // The dialog went with its answer.
    bool Gone() {
        popup_test::RunEvents(50);
        for (wxWindow* window : wxTopLevelWindows)
            if (window == m_pDialog) return false;
        return true;
    }
    wxFrame* m_parent = nullptr;
    wxFMNameTagChange* m_pDialog = nullptr;
};

TEST_F(NameTagChangeTest, OkFollowsTheNameAndTheBox) {
    Open(5, "Ann");
    wxTextCtrl* name = m_pDialog->GetNameField();
    wxCheckBox* always = m_pDialog->GetAlwaysBox();
    wxButton* ok = m_pDialog->GetOk();
    EXPECT_TRUE(m_pDialog->IsShown());
    EXPECT_EQ(m_pDialog->GetTitle(), "Information");
    EXPECT_EQ(always->GetLabel(), "Always use this display name");
    EXPECT_TRUE(always->GetValue());
    EXPECT_EQ(m_pDialog->GetNameLabel()->GetLabel(), "Display name: ");
    EXPECT_EQ(name->GetValue(), "Ann");
    EXPECT_EQ(ok->GetLabel(), "Ok");
    EXPECT_EQ(m_pDialog->GetCancel()->GetLabel(), "Cancel");
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pDialog, ScreenshotPath("name_tag_change")));

    const struct {
        bool ticked;
        const char* text;
        bool ok;
        bool field;
    } steps[] = {
        {true, "Ann", true, true}, {true, "", false, true}, {false, "", true, false},
        {true, "", false, true},   {true, "B", true, true}, {false, "B", true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.ticked ? "ticked '" : "unticked '") + step.text + "'");
        if (always->GetValue() != step.ticked) Tick(always, step.ticked);
        if (name->GetValue() != step.text) name->SetValue(step.text);
        EXPECT_EQ(ok->IsEnabled(), step.ok);
        EXPECT_EQ(name->IsEnabled(), step.field);
        EXPECT_EQ(m_pDialog->GetNameLabel()->IsEnabled(), step.field);
    }
}

TEST_F(NameTagChangeTest, AnEmptyNameDisablesOkFromTheStart) {
    Open(5, wxString());
    EXPECT_FALSE(m_pDialog->GetOk()->IsEnabled());
}

TEST_F(NameTagChangeTest, TheNameTakesAtMostTwentyFiveCharacters) {
    EXPECT_EQ(kMaxDisplayNameLength, 25);
    Open(5, "Ann");
    wxTextCtrl* name = m_pDialog->GetNameField();
    int refused = 0;
    name->Bind(wxEVT_TEXT_MAXLEN, [&refused](wxCommandEvent&) { ++refused; });
    name->SetFocus();
    name->SetInsertionPointEnd();
    // Typed one character after the other.
    for (int i = 0; i < 40; ++i) name->WriteText("x");
    EXPECT_EQ(name->GetValue(), "Ann" + wxString(wxT('x'), 22));
    EXPECT_EQ(refused, 18);
    EXPECT_TRUE(m_pDialog->GetOk()->IsEnabled());
    // Characters, not bytes.
    name->Clear();
    for (const wxUniChar c : wxString::FromUTF8("Ünïcödé names count characters"))
        name->WriteText(wxString(c));
    EXPECT_EQ(name->GetValue(), wxString::FromUTF8("Ünïcödé names count chara"));
}

// Ok renames; unticked it restores the original name; Cancel sends nothing.
TEST_F(NameTagChangeTest, EachAnswerSendsWhatItSays) {
    const struct {
        const char* name;
        bool ticked;
        bool ok;
        std::vector<int64_t> values;  // SetUserName's, empty: not called
        std::u16string text;
    } cases[] = {
        {"Anna B.", true, true, {5, 7}, u"Anna B."},
        {"Anna B.", false, true, {5, 0}, u""},
        {"Anna B.", true, false, {}, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ok ? "ok " : "cancel ") + (c.ticked ? "ticked" : "unticked"));
        SimulatedEngine& engine = Open(5, "Ann");
        m_pDialog->GetNameField()->SetValue(c.name);
        if (!c.ticked) Tick(m_pDialog->GetAlwaysBox(), false);
        Press(c.ok ? m_pDialog->GetOk() : m_pDialog->GetCancel());
        EXPECT_TRUE(Gone());
        const auto calls = engine.Journal().Calls("SetUserName");
        if (c.values.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].values, c.values);
            if (!c.text.empty()) {
                EXPECT_EQ(calls[0].texts, std::vector<std::u16string>{c.text});
            }
        }
        TearDown();
        SetUp();
    }
}

// The local user's cleared name becomes the configured display name.
TEST_F(NameTagChangeTest, AnOwnEmptyNameBecomesTheConfiguredOne) {
    SimulatedEngine& engine = Open(kOwnId, "Local User");
    Session().SetClientDisplayName("Configured");
    Tick(m_pDialog->GetAlwaysBox(), false);
    Press(m_pDialog->GetOk());
    EXPECT_TRUE(Gone());
    const auto calls = engine.Journal().Calls("SetUserName");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].texts, std::vector<std::u16string>{u"Configured"});
}

// ---- The colour dialog -----------------------------------------------------------------

// The frame's presentation with the label calls recorded.
class LabelPresentation : public FramePresentation {
public:
    bool ShowNameTag(int on, int text, int back, int alpha) override {
        m_calls.push_back({on, text, back, alpha});
        return true;
    }
    std::vector<std::vector<int>> m_calls;
};

class NameTagColourTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_parent = MakeParent();
        m_parent->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            m_commands.emplace_back(event.GetId(), event.GetInt());
        });
    }
    void TearDown() override {
        meetingdesk::ConfigHolder::Release();
        PopupTest::TearDown();
    }
    wxFMNameTagClrSel* Open(const wxColour& fore, const wxColour& back, int alpha) {
        auto* dialog = new wxFMNameTagClrSel(&m_presentation, m_parent, fore, back, alpha);
        popup_test::RunEvents(50);
        return dialog;
    }
    bool Gone(wxWindow* dialog) {
        popup_test::RunEvents(50);
        for (wxWindow* window : wxTopLevelWindows)
            if (window == dialog) return false;
        return true;
    }
    // The sample label painted into a bitmap of its own.
    static wxImage Paint(wxNameSimplePanel* sample, const wxSize& size) {
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            sample->Render(dc, wxRect(size));
        }
        return bitmap.ConvertToImage();
    }
    static wxColour At(const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxFrame* m_parent = nullptr;
    LabelPresentation m_presentation;
    std::vector<std::pair<int, int>> m_commands;
};

TEST_F(NameTagColourTest, TheDialogShowsItsControlsAndTheSample) {
    wxFMNameTagClrSel* dialog = Open(wxColour(255, 0, 0), wxColour(255, 255, 255), 255);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetForePicker()->GetColour(), wxColour(255, 0, 0));
    EXPECT_EQ(dialog->GetBackPicker()->GetColour(), wxColour(255, 255, 255));
    EXPECT_FALSE(dialog->GetTransparentBox()->GetValue());
    EXPECT_TRUE(dialog->GetBackPicker()->IsEnabled());
    EXPECT_EQ(dialog->GetTransparentBox()->GetLabel(), "Background Transparent");
    wxNameSimplePanel* sample = dialog->GetSample();
    EXPECT_EQ(sample->GetLabel(), "My Name");
    EXPECT_EQ(sample->GetAlpha(), 255);
    // Room for eight wide letters of the label's font.
    EXPECT_GE(sample->GetSize().x, sample->GetBestSize().x);
    EXPECT_GT(sample->GetBestSize().x, sample->GetBestSize().y);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(dialog, ScreenshotPath("name_tag_colours")));
}

// The checkerboard: at alpha 255 both of its colours are the background, at
// 0 black and white cells alternate; the text in the middle is the text
// colour.
TEST_F(NameTagColourTest, TheSamplesCheckerboardFollowsTheAlpha) {
    wxFMNameTagClrSel* dialog = Open(wxColour(255, 0, 0), wxColour(0, 0, 200), 255);
    wxNameSimplePanel* sample = dialog->GetSample();
    const wxSize size(160, 80);  // cells of 20 x 10
    const struct {
        int alpha;
        wxColour dark, light;
    } cases[] = {
        {255, wxColour(0, 0, 200), wxColour(0, 0, 200)},
        {0, wxColour(0, 0, 0), wxColour(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        sample->SetAlpha(c.alpha);
        sample->SetLabel(wxString());
        const wxImage board = Paint(sample, size);
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                const wxColour expected = row % 2 == column % 2 ? c.dark : c.light;
                EXPECT_EQ(At(board, column * 20 + 10, row * 10 + 5), expected)
                    << row << "," << column;
            }
        }
        // The label leaves the corners alone and paints its text colour.
        sample->SetLabel("WWWW");
        const wxImage labelled = Paint(sample, size);
        EXPECT_EQ(At(labelled, 2, 2), c.dark);
        EXPECT_EQ(At(labelled, 25, 2), c.light);
        int red = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                if (At(labelled, x, y) == wxColour(255, 0, 0)) ++red;
        EXPECT_GT(red, 20);
    }
}

// The box makes the background see-through and takes the picker away; the
// pickers recolour the sample.
TEST_F(NameTagColourTest, TheBoxAndThePickersChangeTheSample) {
    wxFMNameTagClrSel* dialog = Open(wxColour(255, 0, 0), wxColour(255, 255, 255), 255);
    Tick(dialog->GetTransparentBox(), true);
    popup_test::RunEvents(300);  // the box's tick is drawn with an animation
    EXPECT_TRUE(v7test::SaveWindowSnapshot(dialog, ScreenshotPath("name_tag_colours_transparent")));
    EXPECT_EQ(dialog->GetSample()->GetAlpha(), 0);
    EXPECT_FALSE(dialog->GetBackPicker()->IsEnabled());
    EXPECT_FALSE(dialog->GetBackLabel()->IsEnabled());
    Tick(dialog->GetTransparentBox(), false);
    EXPECT_EQ(dialog->GetSample()->GetAlpha(), 255);
    EXPECT_TRUE(dialog->GetBackPicker()->IsEnabled());

    for (wxColourPickerCtrl* picker : {dialog->GetForePicker(), dialog->GetBackPicker()}) {
        const wxColour colour =
            picker == dialog->GetForePicker() ? wxColour(0, 128, 0) : wxColour(10, 20, 30);
        picker->SetColour(colour);
        wxColourPickerEvent event(picker, picker->GetId(), colour);
        picker->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(dialog->GetSample()->GetTextColour(), wxColour(0, 128, 0));
    EXPECT_EQ(dialog->GetSample()->GetBackColour(), wxColour(10, 20, 30));

    // A transparent start shows the box ticked and the picker off (one fake
    // dialog at a time).
    dialog->Dismiss();
    ASSERT_TRUE(Gone(dialog));
    wxFMNameTagClrSel* clear = Open(wxColour(1, 2, 3), wxColour(4, 5, 6), 0);
    EXPECT_TRUE(clear->GetTransparentBox()->GetValue());
    EXPECT_FALSE(clear->GetBackPicker()->IsEnabled());
    EXPECT_EQ(clear->GetSample()->GetAlpha(), 0);
}

// Ok stores the colours and shows the labels with them (red in the low
// byte); only Cancel and the close box tell the frame it was cancelled.
TEST_F(NameTagColourTest, OkShowsTheLabelsAndOnlyCancellingSendsMinusNinetyNine) {
    const struct {
        const char* answer;
        bool transparent;
    } cases[] = {{"ok", false}, {"ok", true}, {"cancel", false}, {"close", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.transparent ? " transparent" : ""));
        m_commands.clear();
        m_presentation.m_calls.clear();
        meetingdesk::ConfigHolder::Release();
        wxFMNameTagClrSel* dialog =
            Open(wxColour(0x11, 0x22, 0x33), wxColour(0x44, 0x55, 0x66), 255);
        if (c.transparent) Tick(dialog->GetTransparentBox(), true);
        const std::string answer = c.answer;
        if (answer == "ok")
            Press(dialog->GetOk());
        else if (answer == "cancel")
            Press(dialog->GetCancel());
        else
            dialog->Close();
        EXPECT_TRUE(Gone(dialog));
        const meetingdesk::CGeneralConfig& general =
            meetingdesk::ConfigHolder::Instance()->GetGeneral();
        wxColour fore;
        wxColour back;
        int alpha = -1;
        general.GetNameTag(&fore, &back, &alpha);
        if (answer == "ok") {
            EXPECT_TRUE(m_commands.empty());
            EXPECT_EQ(
                m_presentation.m_calls,
                (std::vector<std::vector<int>>{{1, 0x332211, 0x665544, c.transparent ? 0 : 255}}));
            EXPECT_EQ(fore, wxColour(0x11, 0x22, 0x33));
            EXPECT_EQ(back, wxColour(0x44, 0x55, 0x66));
            EXPECT_EQ(alpha, c.transparent ? 0 : 255);
        } else {
            EXPECT_EQ(m_commands,
                      (std::vector<std::pair<int, int>>{{kNameTagMenuCommand, kNameTagCancelled}}));
            EXPECT_TRUE(m_presentation.m_calls.empty());
            EXPECT_EQ(fore, wxColour(255, 0, 0)) << "left as it was";
        }
    }
    EXPECT_EQ(kNameTagMenuCommand, 10131);
    EXPECT_EQ(kNameTagCancelled, -99);
}

}  // namespace
