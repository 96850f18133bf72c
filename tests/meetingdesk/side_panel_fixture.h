#pragma once
// What the side panel tests share: the participant fixture's conference on
// the engine stand-in with a side panel of its own in a shown frame, the
// counting sound fake, answered chat dialogs, a fixed clock and the proxy's
// way to the custom page recorded.

#include <wx/sizer.h>

#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "frame/side_panel/chat_panel.h"
#include "frame/side_panel/control_panel.h"
#include "participant_list/report_ctrl.h"
#include "participant_list/user_panel_ex.h"
#include "participant_test_env.h"
#include "platform/sound/sound_player.h"

namespace side_panel_test {

using conference_engine::SimulatedEngine;

// The dialogs as a test answers them, with what they were asked.
struct AnsweredDialogs : IChatDialogs {
    bool ChooseFont(wxWindow* /*parent*/, wxFontData& data) override {
        ++nFontAsks;
        if (!fontAnswer.IsOk()) return false;
        data.SetChosenFont(fontAnswer);
        data.SetColour(colourAnswer);
        return true;
    }
    wxString SelectSaveFile(const wxString& title, const wxString& name,
                            const wxString& filter) override {
        asked.emplace_back(title.utf8_string(), name.utf8_string(), filter.utf8_string());
        return saveAnswer;
    }
    wxFont fontAnswer;
    wxColour colourAnswer;
    wxString saveAnswer;
    int nFontAsks = 0;
    std::vector<std::tuple<std::string, std::string, std::string>> asked;
};

struct ProxyCall {
    std::string server, user, password;
    int port;
};

class SidePanelTest : public participant_test::ParticipantTest {
protected:
    void SetUp() override {
        ParticipantTest::SetUp();
        v7::platform::UseFakeSound(true);
        v7::platform::ResetFakeSound();
        wxControlPanel::ResetProxyOnce();
        wxControlPanel::SetProxySink(
            [this](const wxString& s, const wxString& u, const wxString& p, int port) {
                m_proxyCalls.push_back({s.utf8_string(), u.utf8_string(), p.utf8_string(), port});
            });
        wxControlPanel::SetMenuPopup(nullptr);
        wxChatPanel::SetDialogs(&m_dialogs);
        wxChatHistoryRich::SetClock(nullptr);
        General().SetPlayNotifySound(true);
        m_strGeneral = wxFileName::CreateTempFileName("side_general");
        General().SetFilePath(m_strGeneral);
    }
    void TearDown() override {
        if (m_pPanel != nullptr) m_pPanel->Destroy();
        m_pPanel = nullptr;
        popup_test::RunEvents(20);
        wxControlPanel::SetProxySink(nullptr);
        wxControlPanel::SetMenuPopup(nullptr);
        wxChatPanel::SetDialogs(nullptr);
        wxChatHistoryRich::SetClock(nullptr);
        v7::platform::ResetFakeSound();
        wxRemoveFile(m_strGeneral);
        ParticipantTest::TearDown();
    }
    static meetingdesk::CGeneralConfig& General() {
        return meetingdesk::ConfigHolder::Instance()->GetGeneral();
    }

    // A side panel in a shown frame of the client size; made after Start so
    // that its model is the one the conference reaches.
    wxControlPanel* MakePanel(const wxSize& size = wxSize(320, 600)) {
        m_pWindow = MakeParent();
        m_pPanel = new wxControlPanel(m_pWindow, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_pPanel, 1, wxEXPAND);
        m_pWindow->SetSizer(sizer);
        m_pWindow->SetClientSize(size);
        m_pWindow->Layout();
        popup_test::RunEvents(50);
        return m_pPanel;
    }
    // A room with the local user (host when asked) and the others, shown in the panel.
    SimulatedEngine& Room(const std::vector<std::pair<uint16_t, std::string>>& others,
                          bool moderator = true) {
        SimulatedEngine& engine = Start(moderator, 1, true);
        for (const auto& [id, name] : others) EXPECT_TRUE(engine.Join(id, name));
        Reload(engine);
        MakePanel();
        m_pPanel->RefreshUserList();
        Clear(engine);
        return engine;
    }
    wxChatPanel* Chat() const { return m_pPanel->GetChatPanel(); }
    wxChatHistoryRich* History() const { return Chat()->GetHistory(); }
    // Runs the history's tick as its timer would.
    void Tick() {
        wxTimerEvent tick(History()->GetFlushTimer());
        History()->OnFlushTimer(tick);
    }
    int NotifyPlays() const {
        return v7::platform::FakeSoundPlays(History()->GetSound().GetPath());
    }
    // The row of a participant in the panel's list, -1 for none.
    int RowOf(int userId) const {
        const std::vector<IUser*>& list = m_pPanel->GetCurrentList();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->GetId() == userId) return static_cast<int>(i);
        return -1;
    }
    void Select(const std::vector<int>& userIds) {
        velReportCtrl* report = m_pPanel->GetUserPanel()->GetReport();
        report->SetSingleSelection(userIds.size() < 2);
        std::vector<int> rows;
        for (int id : userIds) rows.push_back(RowOf(id));
        ASSERT_TRUE(report->SetSelection(rows));
        ASSERT_TRUE(report->SetFocused(rows.front()));
    }
    // The engine operations that act (its queries, "Get...", left out), in call order.
    static std::vector<std::string> Actions(SimulatedEngine& engine) {
        std::vector<std::string> actions;
        for (const std::string& operation : engine.Journal().Operations())
            if (operation.rfind("Get", 0) != 0) actions.push_back(operation);
        return actions;
    }
    // The user ids of an engine operation's calls (its first value).
    static std::vector<int64_t> Ids(SimulatedEngine& engine, const std::string& operation) {
        std::vector<int64_t> ids;
        for (const auto& values : engine.Journal().ValuesOf(operation))
            ids.push_back(values.empty() ? -1 : values[0]);
        return ids;
    }

    AnsweredDialogs m_dialogs;
    std::vector<ProxyCall> m_proxyCalls;
    wxString m_strGeneral;
    wxFrame* m_pWindow = nullptr;
    wxControlPanel* m_pPanel = nullptr;
};

}  // namespace side_panel_test
