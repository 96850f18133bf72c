// The chat panel: the history's lines byte for byte, the 250 ms tick with
// one notification sound, the sound toggle and general.ini, saving the
// history through the answered save selector, the font dialog's answer, and
// the emoticon picker with its cells, choice and animations.

#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/ffile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame/side_panel/face_sel_popup.h"
#include "popups/bitmap_buttons.h"
#include "side_panel_fixture.h"
#include "popups/program_folder.h"
#include "v7_common/program_dir.h"
#include "test_temp.h"

using namespace side_panel_test;

namespace {

// The binary mode keeps the CR LF pairs as they are stored, so the tests can compare files byte
// for byte. A file that can't be opened gives an empty string and no error.
std::string ReadFile(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ChatPanelTest : public SidePanelTest {};

TEST_F(ChatPanelTest, HistoryLinesCarryTheirHeadsByteForByte) {
    MakePanel();
    // The name is the sender's for a received line and the recipient's for a sent private one. In
    // the sent public row it is the name shown in the head, "[Me]".
    struct Case {
        bool incoming, isPrivate;
        const char* name;
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {true, false, "Alice", "hello", "[Alice] hello\r\n"},
        {true, true, "Alice", "hello", "[Alice to you] hello\r\n"},
        {false, true, "Bob", "hi", "[you to Bob] hi\r\n"},
        {false, false, "Me", "\xe4\xbd\xa0\xe5\xa5\xbd", "[Me] \xe4\xbd\xa0\xe5\xa5\xbd\r\n"},
    };
    // The rows share one panel, so the history grows from row to row. Each row is therefore
    // compared with the text found before it plus its own line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string before = History()->GetHistoryText().utf8_string();
        if (c.incoming) {
            // A received text waits for the flush timer and needs the tick below before it can be
            // read from the history. A sent text is there as soon as SendChat returns.
            Chat()->ReceiveChat(wxString::FromUTF8(c.text), c.name, c.isPrivate);
            Tick();
        } else {
            Chat()->SendChat(wxString::FromUTF8(c.text), c.isPrivate, c.name);
        }
        EXPECT_EQ(History()->GetHistoryText().utf8_string(), before + c.line);
    }
    // The control shows the same text (its own line ends).
    EXPECT_NE(History()->GetValue().Find("[you to Bob] hi"), wxNOT_FOUND);
}

TEST_F(ChatPanelTest, AZelSessionPutsTheTimeBetweenHeadAndText) {
    // The session is set before the panel is made, and the two blanks after the value must not
    // keep it from being recognised.
    UseSession("[Properties]\nCustomSession=ZEL  \n");
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 18;
    noon.tm_hour = 12;
    noon.tm_min = 0;
    noon.tm_sec = 5;
    // With -1, mktime itself decides whether summer time applies, so turning the result back into
    // local time gives 12:00:05 in any time zone.
    noon.tm_isdst = -1;
    const std::time_t fixed = std::mktime(&noon);
    // The lambda holds the time by value because the clock belongs to the class, not to one
    // object, and may be called after this local variable is gone.
    wxChatHistoryRich::SetClock([fixed] { return fixed; });
    MakePanel();
    ASSERT_TRUE(History()->ShowsTime());
    Chat()->ReceiveChat("hello", "Alice", false);
    Tick();
    EXPECT_EQ(History()->GetHistoryText().utf8_string(), "[Alice] [12:00:05] hello\r\n");
}

TEST_F(ChatPanelTest, ABurstShowsAtTheNextTickWithOneSound) {
    MakePanel();
    ASSERT_TRUE(History()->GetSound().IsLoaded()) << "notify.wav of the skin";
    Chat()->ReceiveChat("one", "Alice", false);
    // 100 ms is less than the timer's 250 ms interval, so the second text arrives while the first
    // still waits and both come out in one flush.
    popup_test::RunEvents(100);
    Chat()->ReceiveChat("two", "Bob", false);
    EXPECT_TRUE(History()->GetFlushTimer().IsRunning());
    EXPECT_EQ(History()->GetFlushTimer().GetInterval(), 250);
    // Nothing may be shown before the tick, even though both texts have been accepted.
    EXPECT_TRUE(History()->GetHistoryText().empty());
    Tick();
    EXPECT_EQ(History()->GetHistoryText().utf8_string(), "[Alice] one\r\n[Bob] two\r\n");
    // One sound for two lines: it is counted per flush, not per message.
    EXPECT_EQ(NotifyPlays(), 1);
    // The next tick finds nothing: no sound, and the timer stops.
    Tick();
    EXPECT_EQ(NotifyPlays(), 1);
    EXPECT_FALSE(History()->GetFlushTimer().IsRunning());
}

TEST_F(ChatPanelTest, WithTheSoundOffLinesComeSilentlyAndTheToggleShowsPressed) {
    General().SetPlayNotifySound(false);
    MakePanel();
    wxBitmapToggleButtonEx* sound = Chat()->GetCmdPanel()->GetSoundButton();
    // The button's value is the inverse of the setting: pressed means the sound is off. The
    // tooltip names what the next click will do, hence "Enable Sound" here.
    EXPECT_TRUE(sound->GetValue());
    EXPECT_EQ(sound->GetToolTipText(), "Enable Sound");
    Chat()->ReceiveChat("quiet", "Alice", false);
    Tick();
    EXPECT_EQ(History()->GetHistoryText().utf8_string(), "[Alice] quiet\r\n");
    EXPECT_EQ(NotifyPlays(), 0);
}

TEST_F(ChatPanelTest, TogglingTheSoundSavesGeneralIni) {
    MakePanel();
    wxBitmapToggleButtonEx* sound = Chat()->GetCmdPanel()->GetSoundButton();
    ASSERT_FALSE(sound->GetValue());
    EXPECT_EQ(sound->GetToolTipText(), "Disable Sound");
    // The left-button press alone toggles the button; no release follows. The event goes straight
    // to the handler, so the test doesn't depend on the real pointer.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(2, 2));
    sound->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(sound->GetValue());
    EXPECT_FALSE(General().GetPlayNotifySound());
    EXPECT_EQ(sound->GetToolTipText(), "Enable Sound");
    // The file is read back as well as the object in memory, because the toggle must write the
    // setting at once. The font keys, by contrast, stay in memory.
    EXPECT_NE(ReadFile(m_strGeneral).find("PlayNotifySound=0"), std::string::npos)
        << ReadFile(m_strGeneral);
    // The same event object is sent a second time, which brings the button back and turns the
    // sound on.
    sound->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(General().GetPlayNotifySound());
    EXPECT_NE(ReadFile(m_strGeneral).find("PlayNotifySound=1"), std::string::npos);
}

TEST_F(ChatPanelTest, EmptyTextsAreReportedAndNotShown) {
    MakePanel();
    Chat()->SendChat("", false, "Me");
    Chat()->ReceiveChat("", "Alice", false);
    // Each call reports the failed condition once, so two entries are expected, and their text
    // must match the asserted expression exactly.
    EXPECT_EQ(popup_test::TakeAssertions(),
              (std::vector<std::string>{"!chat.IsEmpty()", "!chat.IsEmpty()"}));
    EXPECT_TRUE(History()->GetHistoryText().empty());
    // The received text must not be waiting either, or it would appear as an empty line at the
    // next tick.
    EXPECT_TRUE(History()->GetPendingText().empty());
}

TEST_F(ChatPanelTest, SaveWritesTheHistoryAsUtf8AndCancelWritesNothing) {
    MakePanel();
    Chat()->SendChat("hello", false, "Me");
    Chat()->SendChat(wxString::FromUTF8("\xe4\xb8\xad\xe6\x96\x87\xe8\xa1\x8c"), true, "Bob");
    const wxString path = wxFileName::CreateTempFileName("chat_saved");
    // CreateTempFileName also creates the file. It is removed so that a file found at this path
    // later can only come from the save.
    wxRemoveFile(path);
    m_dialogs.saveAnswer = path;
    wxCommandEvent save(wxEVT_BUTTON, ID_CHAT_SAVE);
    Chat()->GetEventHandler()->ProcessEvent(save);
    ASSERT_EQ(m_dialogs.asked.size(), 1u);
    // The selector must be asked with this title, this proposed name and this filter, in that
    // order.
    EXPECT_EQ(m_dialogs.asked[0],
              std::make_tuple(std::string("Save as..."), std::string("chat_history.txt"),
                              std::string("Text File (*.txt)|*.txt")));
    EXPECT_EQ(ReadFile(path), History()->GetHistoryText().utf8_string());
    // The literal is checked as well as the history, so an error common to the file and the
    // history would still show. The CR LF ends reach the file unchanged.
    EXPECT_EQ(ReadFile(path),
              "[Me] hello\r\n[you to Bob] \xe4\xb8\xad\xe6\x96\x87\xe8\xa1\x8c\r\n");
    wxRemoveFile(path);

    // An empty answer stands for a cancelled selector. The selector is still asked, so the count
    // rises to 2, but no file may appear at the path removed just above.
    m_dialogs.saveAnswer.clear();
    Chat()->GetEventHandler()->ProcessEvent(save);
    EXPECT_EQ(m_dialogs.asked.size(), 2u);
    EXPECT_FALSE(wxFileExists(path));
}

TEST_F(ChatPanelTest, TheFontDialogsAnswerReachesBothControlsAndTheKeysInMemory) {
    MakePanel();
    // A copy of the file from before the dialog, for the check that the choice doesn't reach the
    // disk.
    const std::string before = ReadFile(m_strGeneral);
    wxFont chosen(wxFontInfo(14).FaceName("DejaVu Serif").Bold().Underlined());
    // The height is set in pixels and replaces the 14 points given to the constructor.
    chosen.SetPixelSize(wxSize(0, 19));
    m_dialogs.fontAnswer = chosen;
    m_dialogs.colourAnswer = wxColour(200, 10, 20);
    wxCommandEvent font(wxEVT_BUTTON, ID_CHAT_FONT);
    Chat()->GetEventHandler()->ProcessEvent(font);
    EXPECT_EQ(m_dialogs.nFontAsks, 1);
    // The history and the input have a font each, and both must take the answer.
    for (const wxFont& f :
         {History()->GetChatFontValue(), Chat()->GetInput()->GetChatFontValue()}) {
        EXPECT_EQ(f.GetFaceName(), "DejaVu Serif");
        EXPECT_TRUE(f.GetUnderlined());
    }
    EXPECT_EQ(History()->GetTextColour(), wxColour(200, 10, 20));
    EXPECT_EQ(Chat()->GetInput()->GetTextColour(), wxColour(200, 10, 20));
    EXPECT_EQ(General().GetChatFontFace(), "DejaVu Serif");
    // 700 is the numeric weight of bold, as in wxFONTWEIGHT_BOLD.
    EXPECT_EQ(General().GetChatFontWeight(), 700);
    EXPECT_TRUE(General().GetChatFontUnderLine());
    EXPECT_FALSE(General().GetChatFontStrikeOut());
    // Only the sign is checked, since the exact height depends on the font and the display.
    EXPECT_LT(General().GetChatFontHeight(), 0);
    EXPECT_EQ(wxColour(General().GetChatFontColor()), wxColour(200, 10, 20));
    // In memory only: the file is as it was.
    EXPECT_EQ(ReadFile(m_strGeneral), before);

    // Cancelled: nothing changes.
    m_dialogs.fontAnswer = wxNullFont;
    // The null font set above is the answer of a cancelled dialog. The font chosen earlier must
    // stay, not fall back to a default.
    Chat()->GetEventHandler()->ProcessEvent(font);
    EXPECT_EQ(History()->GetChatFontValue().GetFaceName(), "DejaVu Serif");
}

// ---- Emoticons -----------------------------------------------------------------

TEST_F(ChatPanelTest, ThePickerHasFiftyCellsInTenColumnsWithTheirCodes) {
    MakePanel();
    wxFaceSelPopup* picker = Chat()->GetFacePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetAnimations().size(), 50u);
    for (int i = 0; i < kFaceCount; ++i) {
        ASSERT_NE(picker->GetCell(i), nullptr);
        EXPECT_EQ(picker->GetCell(i)->GetToolTipText(), FaceCodes()[i]) << i;
        // The ids run on without gaps from 13400, so the last cell, index 49, has 13449.
        EXPECT_EQ(picker->GetCell(i)->GetId(), 13400 + i);
    }
    EXPECT_EQ(FaceCodes()[0], ":)");
    // Indexes 13 and 29 carry the same code, so a code alone doesn't identify a picture; the index
    // does.
    EXPECT_EQ(FaceCodes()[13], "8~");
    EXPECT_EQ(FaceCodes()[29], "8~");
    EXPECT_EQ(FaceCodes()[49], "(N)");
    picker->Position(wxPoint(100, 100), wxSize(0, 0));
    picker->Popup();
    // The events are run so that the popup's layout is settled before the cell positions are
    // compared.
    popup_test::RunEvents(100);
    // Ten to a row: cell 10 starts the second row under cell 0.
    EXPECT_EQ(picker->GetCell(10)->GetPosition().x, picker->GetCell(0)->GetPosition().x);
    EXPECT_GT(picker->GetCell(10)->GetPosition().y, picker->GetCell(0)->GetPosition().y);
    // Index 9 is the last cell of the first row: right of cell 8 and level with cell 0.
    EXPECT_GT(picker->GetCell(9)->GetPosition().x, picker->GetCell(8)->GetPosition().x);
    EXPECT_EQ(picker->GetCell(9)->GetPosition().y, picker->GetCell(0)->GetPosition().y);
    picker->Dismiss();
}

TEST_F(ChatPanelTest, AnimationsRunOnlyWhileThePickerIsShown) {
    MakePanel();
    wxFaceSelPopup* picker = Chat()->GetFacePicker();
    // Counts the cells whose animation plays at the moment of the call, so the same lambda serves
    // before, during and after the popup.
    auto playing = [picker] {
        int count = 0;
        for (int i = 0; i < kFaceCount; ++i) count += picker->GetCell(i)->IsPlaying() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(playing(), 0);
    // The picker is opened through the panel's command this time, which covers the button's path
    // as well as the popup itself.
    wxCommandEvent open(wxEVT_BUTTON, ID_CHAT_FACE);
    Chat()->GetEventHandler()->ProcessEvent(open);
    popup_test::RunEvents(50);
    EXPECT_TRUE(picker->IsShown());
    EXPECT_EQ(playing(), 50);
    picker->Dismiss();
    popup_test::RunEvents(50);
    EXPECT_EQ(playing(), 0);
}

TEST_F(ChatPanelTest, ClickingCellThirtyInsertsItsOwnPictureDespiteTheSharedCode) {
    MakePanel();
    wxFaceSelPopup* picker = Chat()->GetFacePicker();
    picker->Position(wxPoint(100, 100), wxSize(0, 0));
    picker->Popup();
    popup_test::RunEvents(50);
    wxAnimationCtrl* cell = picker->GetCell(29);  // "30.gif", code "8~" as cell 14's
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    // An event made by hand has no source. Setting it gives a handler that asks for the event
    // object the clicked cell.
    click.SetEventObject(cell);
    cell->GetEventHandler()->ProcessEvent(click);
    popup_test::RunEvents(50);
    EXPECT_FALSE(picker->IsShown());
    const std::vector<wxString>& inserted = Chat()->GetInput()->GetInsertedPictures();
    ASSERT_EQ(inserted.size(), 1u);
    // File numbers start at 1 and indexes at 0, so cell 29 gives 30.gif. A lookup by the code "8~"
    // could have found 14.gif instead.
    EXPECT_EQ(inserted[0], GetConferenceImageFolder() + "face/30.gif");
    // The picture sits in the input.
    EXPECT_FALSE(Chat()->GetInput()->IsEmpty());
}

TEST_F(ChatPanelTest, AMissingPictureStillLeavesFiftyCells) {
    // A program folder of the test's own, whose skin lacks one picture: the build's folder is
    // shared with the programs of other tests, and a build beside them would put it back.
    namespace fs = std::filesystem;
    // mkdtemp replaces the X characters in the string itself, so it needs a writable buffer, and
    // afterwards the pattern holds the real folder name.
    std::string pattern = v7test::RunTempPath("v7-md-skin-XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path program = pattern;
    const std::string shared = v7::common::GetProgramDir();
    fs::copy(fs::path(GetProgramFolder().utf8_string()) / "skin", program / "skin",
             fs::copy_options::recursive);
    // fs::remove is false when there was nothing to remove, so the assertion also proves that the
    // copied skin had this picture.
    ASSERT_TRUE(fs::remove(program / "skin/images/conference/face/07.gif"));
    // The test's folder is in force only while the panel is made. The shared one is put back at
    // once, and the copy is deleted before the checks, which therefore see what was loaded by
    // then.
    v7::common::SetProgramDir(program.string());
    MakePanel();
    v7::common::SetProgramDir(shared);
    fs::remove_all(program);
    wxFaceSelPopup* picker = Chat()->GetFacePicker();
    EXPECT_EQ(picker->GetAnimations().size(), 50u);
    for (int i = 0; i < kFaceCount; ++i) EXPECT_NE(picker->GetCell(i), nullptr);
    // 07.gif belongs to index 6. Its entry exists but holds no valid animation, while its
    // neighbour at index 7 is unaffected.
    EXPECT_FALSE(picker->GetAnimations().at(6)->animation->IsOk());
    EXPECT_TRUE(picker->GetAnimations().at(7)->animation->IsOk());
    // The cell without a picture keeps the size of the others, so the grid stays even.
    EXPECT_EQ(picker->GetCell(6)->GetSize(), picker->GetCell(7)->GetSize());
}

}  // namespace
