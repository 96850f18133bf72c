// What the data area's users do through its windows and what reaches the
// engine stand-in: the sharer hands control of the shared screen to the
// participant picked in the tip window's list, the file page offers an
// uploaded file to the people chosen on it, and the second video's player is
// driven by its toolbar and sliders. On the run's display.

#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "frame/data_panel/data_panel.h"
#include "frame/data_panel/render_pages.h"
#include "frame/data_panel/screen_share_tip.h"
#include "frame/data_panel/screen_share_tip_wnd.h"
#include "pages/page_event.h"
#include "frame/dialogs/web_browser_win.h"
#include "popup_test_env.h"
#include "stand_in_room.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"

namespace {

using conference_engine::SimulatedEngine;
using popup_test::RunEvents;
using popup_test::RunEventsUntil;

constexpr int kAda = 5;
constexpr int kBob = 6;

// The data panel in a shown frame, in a room with the local user (host and
// presenter), Ada and Bob.
class DataPanelRoadsTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
        session.SetShowHelpHtml(false);
        session.SetShow3rdTable(false);
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "data area", wxPoint(0, 0), wxSize(900, 600));
        m_pPanel = new wxDataPanel(m_pFrame, wxID_ANY);
        m_pFrame->Show();
        RunEvents(50);
        m_pEngine = m_room.Enter();
        ASSERT_NE(m_pEngine, nullptr);
        ASSERT_TRUE(m_pEngine->Join(kAda, "C5||Ada"));
        ASSERT_TRUE(m_pEngine->Join(kBob, "C6||Bob"));
        Settle();
        UserCollection::Instance()->Reload();
        m_pEngine->Journal().Clear();
    }
    void TearDown() override {
        if (m_pPanel) m_pPanel->Shutdown();
        if (m_pFrame) m_pFrame->Destroy();
        RunEvents(30);
        m_room.Leave();
        RunEvents(20);
        PopupTest::TearDown();
    }
    void Settle() {
        ASSERT_TRUE(m_pEngine->WaitIdle());
        RunEvents(40);
        UserCollection::Instance()->Invalidate();
    }
    // The values of each call of the engine's operation since the last look.
    std::vector<std::vector<int64_t>> Calls(const char* operation) {
        std::vector<std::vector<int64_t>> out;
        for (const auto& call : m_pEngine->Journal().Calls(operation)) out.push_back(call.values);
        return out;
    }

    wxFrame* m_pFrame = nullptr;
    wxDataPanel* m_pPanel = nullptr;
    SimulatedEngine* m_pEngine = nullptr;
    stand_in_room::Room m_room;
};

// ---- Control of the shared screen -------------------------------------------------------------

// The local screen share's tip window lists the room; picking a participant
// in it hands him control, once: he who holds it is not asked again.
TEST_F(DataPanelRoadsTest, PickingAParticipantInTheTipsListHandsHimControlOfTheScreen) {
    ConfStateHolder::Instance()->m_nLocalScreenShareState = 2;
    m_pPanel->OnScreenShareStarted();
    auto* tip = dynamic_cast<wxScrShareTipWnd*>(m_pPanel->GetScreenShareTip());
    ASSERT_NE(tip, nullptr);
    m_pPanel->OnParticipantsStateChanged();
    wxBitmapComboBox* users = tip->GetUserCombo();
    // The list comes with the user-list timer's next tick.
    ASSERT_TRUE(RunEventsUntil([&] { return users->GetCount() >= 2; }, 10000));
    const auto pick = [&](int userId) {
        for (unsigned item = 0; item < users->GetCount(); ++item) {
            if (tip->GetItemUserId(item) != userId) continue;
            users->SetSelection(static_cast<int>(item));
            wxCommandEvent picked(wxEVT_COMBOBOX, wxScrShareTipWnd::ID_USERS);
            picked.SetEventObject(users);
            picked.SetInt(static_cast<int>(item));
            users->GetEventHandler()->ProcessEvent(picked);
            return true;
        }
        return false;
    };
    ASSERT_TRUE(pick(kBob));
    Settle();
    EXPECT_EQ(Calls("SetScreenControl"), (std::vector<std::vector<int64_t>>{{kBob, 1}}));
    UserCollection::Instance()->Reload();
    ASSERT_TRUE(UserCollection::Instance()->GetUserById(kBob)->HasScreenControl());
    m_pEngine->Journal().Clear();
    ASSERT_TRUE(pick(kBob));
    Settle();
    EXPECT_TRUE(Calls("SetScreenControl").empty()) << "Bob holds it already";
}

// ---- Files ------------------------------------------------------------------------------------

// The file page's offer of an uploaded file (what it posts once the upload
// has its token) goes to the engine with the people chosen on the page, and
// through the engine to each of them.
TEST_F(DataPanelRoadsTest, AnOfferOfTheFilePageGoesToThePeopleChosenOnIt) {
    const struct {
        std::string file;
        std::vector<uint16_t> receivers;
    } cases[] = {{"minutes.odt", {kAda, kBob}}, {"slides.pdf", {kBob}}};
    int fileId = 7;
    for (const auto& c : cases) {
        m_pEngine->Journal().Clear();
        wxWebBrowserWinEvent offer(wxEVT_WEBBROWSERWIN, 14500);
        offer.SetEventObject(m_pPanel->GetBrowser(wxDataPanel::eFileTransPage));
        offer.SetInt(wxWebBrowserWinEvent::kFileOfferAdded);
        offer.SetNumbers({fileId, 3000});
        offer.SetTexts({c.file, "token-42"});
        offer.SetReceivers(c.receivers);
        m_pPanel->GetEventHandler()->ProcessEvent(offer);
        Settle();
        const auto calls = m_pEngine->Journal().Calls("OfferFile");
        ASSERT_EQ(calls.size(), 1u) << fileId;
        EXPECT_EQ(calls[0].values,
                  (std::vector<int64_t>{fileId, 3000, static_cast<int64_t>(c.receivers.size())}));
        const std::u16string file(c.file.begin(), c.file.end());
        EXPECT_EQ(calls[0].texts, (std::vector<std::u16string>{file, u"token-42"}));
        std::vector<uint16_t> reached;
        for (const conference_engine::DeliveredMessage& delivered : m_pEngine->Snapshot().delivered)
            if (delivered.kind == "file" && delivered.text == file) reached.push_back(delivered.to);
        EXPECT_EQ(reached, c.receivers) << fileId;
        ++fileId;
    }
}

// ---- The second video's player ----------------------------------------------------------------

// A media file of the local user's plays as the second video: the toolbar's
// play and pause, video and audio sending and mute, and the seek and volume
// sliders, each reach the engine with its value, and the page shows which
// the play button does next.
TEST_F(DataPanelRoadsTest, TheSecondVideosToolsAndSlidersDriveTheEngine) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->SetSecondVideoOn(true);
    state->SetSecondVideoFlag(true);
    state->SetSecondVideoUserId(UserCollection::Instance()->GetSelf()->GetId());
    m_pPanel->ShowSecondVideo(0, 1, 1);
    m_pPanel->SetSecondVideoDuration(0, 200);
    auto* page = static_cast<wx2ndVideoPage*>(m_pPanel->GetPage(wxDataPanel::e2ndVideoPage));
    wxToolBar* bar = page->GetToolBar();
    // A click on a tool, as the toolbar reports it: a check tool flips first.
    const auto click = [bar](int id) {
        ASSERT_TRUE(bar->GetToolEnabled(id)) << id;
        if (bar->FindById(id)->CanBeToggled()) bar->ToggleTool(id, !bar->GetToolState(id));
        bar->OnLeftClick(id, bar->GetToolState(id));
    };

    const struct {
        int tool;
        const char* operation;
        int64_t value;
    } tools[] = {
        {wx2ndVideoPage::ID_PLAY, "SetSecondVideoPlaying", 1},  // pause
        {wx2ndVideoPage::ID_PLAY, "SetSecondVideoPlaying", 0},  // play on
        {wx2ndVideoPage::ID_VIDEO, "SetSecondVideoRepeat", 0},  // video sending off
        {wx2ndVideoPage::ID_VIDEO, "SetSecondVideoRepeat", 1},  // and on again
        {wx2ndVideoPage::ID_AUDIO, "SetSecondVideoMute", 0},    // audio sending off
        {wx2ndVideoPage::ID_AUDIO, "SetSecondVideoMute", 1},
        {wx2ndVideoPage::ID_MUTE, "SetMarkerState", 0},  // muted
        {wx2ndVideoPage::ID_MUTE, "SetMarkerState", 1},
    };
    const std::vector<std::string> playHelp = {"Play", "Pause"};
    for (size_t i = 0; i < std::size(tools); ++i) {
        m_pEngine->Journal().Clear();
        click(tools[i].tool);
        Settle();
        EXPECT_EQ(Calls(tools[i].operation), (std::vector<std::vector<int64_t>>{{tools[i].value}}))
            << "tool " << tools[i].tool << ", click " << i;
        if (tools[i].tool == wx2ndVideoPage::ID_PLAY) {
            EXPECT_EQ(page->IsPausedByUser(), tools[i].value == 1) << i;
            EXPECT_EQ(bar->GetToolShortHelp(wx2ndVideoPage::ID_PLAY).utf8_string(), playHelp[i])
                << i;
        }
    }

    // The sliders, moved by the user: a share of their range.
    const struct {
        wxSlider* slider;
        int value;
        const char* operation;
        std::vector<int64_t> values;
    } sliders[] = {
        {page->GetSeekSlider(), 50, "SeekSecondVideo", {250}},
        {page->GetVolumeSlider(), 40, "SetSecondVideoVolume", {400, 1}},
    };
    for (const auto& row : sliders) {
        m_pEngine->Journal().Clear();
        row.slider->SetValue(row.value);
        wxCommandEvent moved(wxEVT_SLIDER, row.slider->GetId());
        moved.SetEventObject(row.slider);
        moved.SetInt(row.value);
        row.slider->GetEventHandler()->ProcessEvent(moved);
        Settle();
        EXPECT_EQ(Calls(row.operation), (std::vector<std::vector<int64_t>>{row.values}))
            << row.operation;
    }

    // Stop: the engine stops it, and the page goes back to its start.
    m_pEngine->Journal().Clear();
    click(wx2ndVideoPage::ID_STOP);
    Settle();
    EXPECT_EQ(m_pEngine->Journal().Count("StopSecondVideo"), 1u);
    EXPECT_FALSE(bar->GetToolEnabled(wx2ndVideoPage::ID_STOP));
    EXPECT_FALSE(state->IsSecondVideoOn());
}

}  // namespace
