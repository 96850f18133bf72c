// The client on an English desktop (LANG=en_US.UTF-8, no LANGUAGE), in-process on the run's
// display: the locale and the build's catalogue loaded as the program's start-up loads them,
// and what the windows show read back through the toolkit. The frame in a room on the engine
// stand-in with its menu bar and the other windows of the room, the camera control dialog, the
// attendance table and a box that closes itself show no Chinese; a Chinese desktop keeps the
// Chinese texts.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logic/core/conf_config.h"
#include "frame/dialogs/sign_in_table.h"
#include "popups/fly_message_box.h"
#include "frame_room.h"
#include "hostile_catalogue.h"
#include "frame/main_frame.h"
#include "popup_test_env.h"
#include "frame/dialogs/ptz_config_dialog.h"
#include "logic/ptz/ptz_config_store.h"
#include "shown_texts.h"
#include "test_paths.h"
#include "test_temp.h"
#include "slide_bridge/slide_bridge.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "v7_common/profile_dir.h"
#include "window_snapshot.h"

namespace {

using popup_test::RunEvents;
using v7test::DesktopLanguage;

class RoomFrame : public CMainFrame {
protected:
    wxSize DisplaySize() override { return wxSize(1280, 1024); }
    wxRect WorkArea() override { return wxRect(0, 0, 1280, 1000); }
    void WaitRound() override {}
    void ScheduleDestroy() override {}
};

class EnglishDesktop : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        *ConfStateHolder::Instance() = ConfStateHolder();
    }
    void TearDown() override {
        if (m_pFrame) {
            m_pFrame->StopConferenceController();
            m_pFrame->Destroy();
            RunEvents(100);
            frame_room::LeaveRoom(m_folder);
        }
        PopupTest::TearDown();
    }
    // The frame, shown; in the room with Alice and Bob when asked.
    void MakeFrame(bool room) {
        m_folder = frame_room::MakeSocketFolder("v7-english-desktop");
        ASSERT_FALSE(m_folder.empty());
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        session.SetQualityPower(4);
        session.SetVideoQuality(4);
        m_pFrame = new RoomFrame();
        ASSERT_TRUE(m_pFrame->Create(nullptr, wxID_ANY, "Dravenholtium 7.0 - Weekly",
                                     wxPoint(20, 20), wxSize(1000, 700), wxDEFAULT_FRAME_STYLE));
        m_pFrame->StopStatisticsTimer();
        m_pFrame->Show();
        if (room) {
            ASSERT_NE(frame_room::EnterRoom(*m_pFrame), nullptr);
        }
        RunEvents(300);
    }
    wxString ItemLabel(int id) const {
        const wxMenuItem* item = m_pFrame->GetMenuBar()->FindItem(id);
        return item ? item->GetItemLabelText() : wxString("(no item)");
    }

    RoomFrame* m_pFrame = nullptr;
    std::string m_folder;
};

TEST_F(EnglishDesktop, TheRoomsMenusTitlesAndWindowsShowNoChinese) {
    DesktopLanguage desktop("en_US.UTF-8", "meetingdesk");
    ASSERT_TRUE(desktop.Ready()) << "no en_US.UTF-8 locale";
    ASSERT_TRUE(desktop.HasCatalogue())
        << "no English catalogue in " << v7test::ProgramDir() << "/lang";
    MakeFrame(true);
    const std::vector<v7test::ShownText> shown = v7test::AllShownTexts();
    // The walk reached the menu bar and the room's windows.
    EXPECT_GT(shown.size(), 100u);
    EXPECT_EQ(v7test::CjkTexts(shown), "");
    EXPECT_EQ(ItemLabel(CMainFrame::ID_FULL_SCREEN_MENU).utf8_string(), "Full Screen (F11)");
    EXPECT_EQ(ItemLabel(CMainFrame::ID_FOLD_MENU).utf8_string(),
              "Hide Participant List and Chat (F12)");
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pFrame,
                                           popup_test::ScreenshotPath("meetingdesk_english_room")));
}

TEST_F(EnglishDesktop, TheCameraControlDialogShowsNoChinese) {
    DesktopLanguage desktop("en_US.UTF-8", "meetingdesk");
    ASSERT_TRUE(desktop.HasCatalogue());
    PtzConfigStore::ReleaseInstance();
    std::remove((GetPellinord7ProfileDir() + "/config/ptz.ini").c_str());
    wxObject* object = wxCreateDynamicObject("CPtzConfig");
    auto* dialog = dynamic_cast<CPtzConfig*>(object);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->Create(MakeParent(), wxID_ANY, "PTZ"));
    dialog->Show();
    RunEvents(200);
    std::vector<v7test::ShownText> shown;
    v7test::CollectShownTexts(dialog, shown);
    EXPECT_EQ(v7test::CjkTexts(shown), "");
    std::vector<std::string> labels;
    for (const v7test::ShownText& text : shown) labels.push_back(text.text.utf8_string());
    for (const char* english :
         {"Up", "Zoom Out", "Defocus", "Speed", "Presets", "Decoder Parameters"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), english), labels.end()) << english;
    EXPECT_TRUE(
        v7test::SaveWindowSnapshot(dialog, popup_test::ScreenshotPath("meetingdesk_english_ptz")));
    dialog->Destroy();
    RunEvents(100);
    PtzConfigStore::ReleaseInstance();
}

// The attendance table, made by its class name as the room makes it: its columns, a
// participant who has not joined and one who has, its buttons, and their labels while a fetch
// runs and after it failed (no report server is set up); and the export's proposed file name.
TEST_F(EnglishDesktop, TheAttendanceTableShowsNoChinese) {
    DesktopLanguage desktop("en_US.UTF-8", "meetingdesk");
    ASSERT_TRUE(desktop.HasCatalogue());
    auto* table = dynamic_cast<HxSignInTable*>(wxCreateDynamicObject("HxSignInTable"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->Create(MakeParent()));
    std::string error;
    ASSERT_TRUE(
        table->GetRows().Parse("<report><detail><i name=\"Alice\" num=\"0\"/>"
                               "<i name=\"Bob\" num=\"2\" time=\"1420000000000\" seconds=\"65\"/>"
                               "</detail></report>",
                               error))
        << error;
    table->FillList();
    table->GetParent()->Layout();
    RunEvents(200);
    std::vector<std::string> labels;
    const auto noChinese = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<v7test::ShownText> shown;
        v7test::CollectShownTexts(table, shown);
        EXPECT_EQ(v7test::CjkTexts(shown), "");
        for (const v7test::ShownText& text : shown) labels.push_back(text.text.utf8_string());
    };
    noChinese("listed");
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        table->GetParent(), popup_test::ScreenshotPath("meetingdesk_english_attendance")));
    wxButton* update = table->GetUpdateButton();
    wxCommandEvent click(wxEVT_BUTTON, HxSignInTable::ID_UPDATE);
    click.SetEventObject(update);
    update->GetEventHandler()->ProcessEvent(click);
    noChinese("fetching");
    EXPECT_TRUE(popup_test::RunEventsUntil([&] { return update->IsEnabled(); }, 10000));
    noChinese("failed");
    for (const char* english :
         {"User Name", "Times Joined", "Time Joined", "Time in Meeting", "Not joined",
          "Export to Excel Table", "Updating, please wait", "Update failed"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), english), labels.end()) << english;
    EXPECT_EQ(SignInExportName(wxDateTime(25, wxDateTime::Dec, 2026)).utf8_string(),
              "2026_12_25_meeting_attendance.xls");
    table->Destroy();
    RunEvents(100);
}

// The question of a second start, as the start-up asks it: the box counts down in its title.
TEST_F(EnglishDesktop, ABoxThatClosesItselfCountsDownInEnglish) {
    DesktopLanguage desktop("en_US.UTF-8", "meetingdesk");
    ASSERT_TRUE(desktop.HasCatalogue());
    ShowFlyMessageBoxModal(false, 10, ID_FLY_YES, nullptr, "Weekly review", "Information",
                           wxYES_NO);
    wxFMMsgDlg* box = nullptr;
    ASSERT_TRUE(popup_test::RunEventsUntil(
        [&] { return (box = dynamic_cast<wxFMMsgDlg*>(wxFakeDialog::GetCurrent())) != nullptr; },
        3000));
    EXPECT_EQ(box->GetTitle().utf8_string(), "Information(closes automatically in 10 s)");
    std::vector<v7test::ShownText> shown;
    v7test::CollectShownTexts(box, shown);
    EXPECT_EQ(v7test::CjkTexts(shown), "");
    box->BtnsOP(ID_FLY_NO);
    popup_test::RunEventsUntil([] { return wxFakeDialog::GetCurrent() == nullptr; }, 3000);
}

// The catalogue follows the desktop's language: English for any English desktop, the
// texts of the code where no catalogue of that language exists.
TEST_F(EnglishDesktop, ThePanelMenuFollowsTheDesktopsLanguage) {
    const struct {
        const char* lang;
        const char* fullScreen;
        const char* fold;
    } cases[] = {
        {"en_US.UTF-8", "Full Screen (F11)", "Hide Participant List and Chat (F12)"},
        {"en_GB.UTF-8", "Full Screen (F11)", "Hide Participant List and Chat (F12)"},
        {"zh_CN.UTF-8", "\u5168\u5c4f (F11)",
         "\u9690\u85cf\u53c2\u4e0e\u8005\u5217\u8868\u548c\u804a\u5929 (F12)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        DesktopLanguage desktop(c.lang, "meetingdesk");
        ASSERT_TRUE(desktop.Ready());
        MakeFrame(false);
        EXPECT_EQ(ItemLabel(CMainFrame::ID_FULL_SCREEN_MENU).utf8_string(), c.fullScreen);
        EXPECT_EQ(ItemLabel(CMainFrame::ID_FOLD_MENU).utf8_string(), c.fold);
        m_pFrame->Destroy();
        m_pFrame = nullptr;
        RunEvents(100);
        frame_room::LeaveRoom(m_folder);
    }
}

// A catalogue whose every translation of a format asks for other arguments (24 strings, a
// %n, numbers for strings), as an unsigned update could once install one: the box that
// counts down and the attendance file's name show their originals, formatted, and the
// catalogue's other translations stay.
TEST_F(EnglishDesktop, ACatalogueThatAsksForOtherArgumentsCostsOnlyThoseTranslations) {
    std::string folder = v7test::RunTempPath("v7-hostile-catalogue-XXXXXX");
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    std::vector<std::string> formats;
    std::vector<std::string> kept;
    ASSERT_TRUE(v7test::WriteHostileCatalogue(
        v7test::ReadSourcePo(v7test::SourceDir() + "/lang/meetingdesk/en.po"), folder + "/lang",
        "en", "meetingdesk", &formats, &kept));
    ASSERT_EQ(formats.size(), 2u);
    {
        DesktopLanguage desktop("en_US.UTF-8", "meetingdesk", folder);
        ASSERT_TRUE(desktop.HasCatalogue());
        for (const std::string& original : formats)
            EXPECT_EQ(wxGetTranslation(wxString::FromUTF8(original)).utf8_string(), original);
        ASSERT_FALSE(kept.empty());
        EXPECT_NE(wxGetTranslation(wxString::FromUTF8(kept[0])).utf8_string(), kept[0]);

        ShowFlyMessageBoxModal(false, 10, ID_FLY_YES, nullptr, "Weekly review", "Information",
                               wxYES_NO);
        wxFMMsgDlg* box = nullptr;
        ASSERT_TRUE(popup_test::RunEventsUntil(
            [&] {
                return (box = dynamic_cast<wxFMMsgDlg*>(wxFakeDialog::GetCurrent())) != nullptr;
            },
            3000));
        EXPECT_EQ(box->GetTitle().utf8_string(),
                  "Information(10\u79d2\u540e\u81ea\u52a8\u7ec8\u6b62)");
        box->BtnsOP(ID_FLY_NO);
        popup_test::RunEventsUntil([] { return wxFakeDialog::GetCurrent() == nullptr; }, 3000);
        EXPECT_EQ(SignInExportName(wxDateTime(25, wxDateTime::Dec, 2026)).utf8_string(),
                  "2026_12_25_\u4f1a\u8bae\u7b7e\u5230\u8868.xls");
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
