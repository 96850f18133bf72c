#pragma once
// What the participant tests share: a conference on the engine stand-in with
// the local user (id 1) entered, a real frame model and participant list
// model bound to views that record what reaches them, stand-ins for the video
// and misc panel models, and the frame's part played by a sink that records
// the menu commands and session-log lines and, when asked, hands the
// conference messages to the visitors.

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "logic/core/message_args.h"
#include "frame_model_fixture.h"
#include "popup_test_env.h"
#include "recording_frame_view.h"
#include "popups/session_info_wnd.h"
#include "logic/black_list.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/frame_presentation.h"
#include "logic/participant_list_model.h"
#include "logic/user_collection.h"

namespace participant_test {

inline meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}
inline ConfStateHolder& State() { return *ConfStateHolder::Instance(); }

inline size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// How often the log gained the line since `before`.
inline size_t NewLines(const std::string& before, const std::string& part) {
    return Count(popup_test::LogText(), part) - Count(before, part);
}

struct MenuCommand {
    int id;
    int value;
    long extra;
    bool operator==(const MenuCommand& other) const {
        return id == other.id && value == other.value && extra == other.extra;
    }
};
inline std::ostream& operator<<(std::ostream& out, const MenuCommand& c) {
    return out << "{" << c.id << ", " << c.value << ", " << c.extra << "}";
}

// The frame as the mediator's event sink.
class ConferenceSink : public wxEvtHandler {
public:
    ConferenceSink() {
        Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            m_commands.push_back({event.GetId(), event.GetInt(), event.GetExtraLong()});
        });
        Bind(wxEVT_SESSION_INFO_LINE, [this](wxCommandEvent& event) {
            m_lines.emplace_back(event.GetString().utf8_string(), event.GetInt());
        });
        Bind(wxEVT_CONF_MSG_NOTIFICATION, [this](wxConfMsgNotification& event) {
            ++m_nMessages;
            if (m_bDispatch) ConfUIModelMediator::Instance()->Dispatch(event.GetArgs().get());
        });
    }
    // Runs what was posted here, including what that posts.
    void Drain() {
        for (int i = 0; i < 1000 && Pending(); ++i) ProcessPendingEvents();
    }
    bool HasLine(const std::string& text) const {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const auto& line) { return line.first == text; });
    }
    bool m_bDispatch = false;
    int m_nMessages = 0;
    std::vector<MenuCommand> m_commands;
    std::vector<std::pair<std::string, int>> m_lines;

private:
    bool Pending() {
        wxCriticalSectionLocker lock(m_pendingEventsLock);
        return m_pendingEvents != nullptr && !m_pendingEvents->IsEmpty();
    }
};

// The side panel: each call as text, in order.
class RecordingListView : public IParticipantListView {
public:
    void ReloadUserList() override { m_calls.push_back("Reload"); }
    void UnusedOperation2(int) override { m_calls.push_back("Unused2"); }
    void UnusedOperation3(int) override { m_calls.push_back("Unused3"); }
    void ReceiveChat(int sender, int privateFlag, const wxString& text) override {
        m_calls.push_back("Chat " + std::to_string(sender) + " " + std::to_string(privateFlag) +
                          " " + text.utf8_string());
    }
    void UnusedOperation5(int, int) override { m_calls.push_back("Unused5"); }
    void RefreshUserList() override { m_calls.push_back("Refresh"); }
    void RedrawUserList() override { m_calls.push_back("Redraw"); }
    void HostChangedEvent(int userId, bool isHost) override {
        m_calls.push_back("Host " + std::to_string(userId) + " " + (isHost ? "1" : "0"));
    }
    void SetBossView(bool on) override {
        m_calls.push_back(std::string("BossView ") + (on ? "1" : "0"));
    }
    size_t CountOf(const std::string& call) const {
        return static_cast<size_t>(std::count(m_calls.begin(), m_calls.end(), call));
    }
    std::vector<std::string> m_calls;
};

// The video or misc panel model: the calls the visitors make on their common
// base and the cooperation commands, as text in call order.
struct RecordingModel : AbsViewModel {
    explicit RecordingModel(std::string name) : m_name(std::move(name)) {}
    void DoCooperation(ICmdArgs* args) override {
        const auto* value = dynamic_cast<const AbsCmdArgs*>(args);
        m_calls.push_back("Cmd " + std::to_string(args->GetCommand()) +
                          (value ? " " + std::to_string(value->GetValue()) : ""));
    }
    void OnModeChanged(int mode) override { m_calls.push_back("Mode " + std::to_string(mode)); }
    void OnUsersStateChanged(int) override { m_calls.push_back("Users"); }
    void OnPresenterChanged(int id, bool gained) override {
        m_calls.push_back("Presenter " + std::to_string(id) + " " + (gained ? "1" : "0"));
    }
    std::string m_name;
    std::vector<std::string> m_calls;
};

using conference_engine::SimulatedEngine;

class ParticipantTest : public popup_test::PopupTest {
protected:
    static constexpr uint16_t kOwnId = 1;

    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        State() = ConfStateHolder();
        ResetBlackList();
        SetPrivilegeMode(false);
        m_pLog = new wxSessionInfoWnd(nullptr, &m_sink);
        m_strSessionFile = wxFileName::CreateTempFileName("participant_session");
    }
    void TearDown() override {
        m_listPresentation.Detach(0);
        m_pList.reset();
        m_framePresentation.Detach(0);
        m_pFrame.reset();
        frame_test::ReleaseConference(&m_misc, &m_video);
        ResetBlackList();
        SetPrivilegeMode(false);
        wxRemoveFile(m_strSessionFile);
        PopupTest::TearDown();
    }
    static void ResetBlackList() {
        BlackList* list = BlackList::Instance();
        list->Stop();
        list->Clear();
        list->SetBossFlag(false);
    }

    // The conference parameters of the room (an ini text).
    void UseSession(const std::string& ini) {
        {
            std::ofstream out(m_strSessionFile.utf8_string(), std::ios::trunc);
            out << "[Room]\nTitle=Room\n" << ini;
        }
        meetingdesk::CSessionConfig& session = Session();
        session.Close();
        ASSERT_TRUE(session.Open(m_strSessionFile));
        ASSERT_TRUE(session.Read());
    }

    // The stand-in's room with the local user "Local User" (id 1; host and
    // presenter when moderator) in the mode, the models bound to their views;
    // the messages of the start are not dispatched, the journal and the views
    // are empty. With dispatch, later conference messages reach the visitors.
    SimulatedEngine& Start(bool moderator, int mode = 1, bool dispatch = false) {
        SimulatedEngine& engine = frame_test::StartController(&m_sink, &m_misc, &m_video);
        engine.SetOwnIdForStart(kOwnId);
        ConferenceStartParams params{};
        conference_engine::CopyToArea(params.clientName, u"C1||Local User");
        params.moderator = moderator ? 1 : 0;
        params.confMode = static_cast<uint16_t>(mode);
        EXPECT_EQ(ConfUIModelMediator::Instance()->GetController()->StartConference(&params), 0);
        Settle(engine);
        State().SetConfMode(mode);
        State().m_nOwnUserId = kOwnId;
        m_pFrame = std::make_unique<FrameModel>();
        m_framePresentation.Init(&m_view, m_pFrame.get());
        m_pList = std::make_unique<ParticipantListModel>();
        m_listPresentation.Init(&m_listView, m_pList.get());
        UserCollection::Instance()->Reload();
        Clear(engine);
        m_sink.m_bDispatch = dispatch;
        return engine;
    }
    // Everything the engine sent has reached the sink and, with dispatch, the
    // visitors.
    void Settle(SimulatedEngine& engine) {
        ASSERT_TRUE(engine.WaitIdle());
        m_sink.Drain();
    }
    // The room as the engine has it now, read again by the collection.
    void Reload(SimulatedEngine& engine) {
        Settle(engine);
        UserCollection::Instance()->Invalidate();
        ASSERT_TRUE(UserCollection::Instance()->Reload());
    }
    void Clear(SimulatedEngine& engine) {
        engine.Journal().Clear();
        m_view.m_calls.clear();
        m_view.m_invitations.clear();
        m_listView.m_calls.clear();
        m_video.m_calls.clear();
        m_misc.m_calls.clear();
        m_sink.m_commands.clear();
        m_sink.m_lines.clear();
    }
    static void Dispatch(IMessageArgs&& record) {
        ConfUIModelMediator::Instance()->Dispatch(&record);
    }

    ConferenceSink m_sink;
    wxSessionInfoWnd* m_pLog = nullptr;  // a top-level window, destroyed with the others
    wxString m_strSessionFile;
    RecordingModel m_video{"video"};
    RecordingModel m_misc{"misc"};
    frame_test::RecordingFrameView m_view;
    FramePresentation m_framePresentation;
    std::unique_ptr<FrameModel> m_pFrame;
    RecordingListView m_listView;
    ParticipantListPresentation m_listPresentation;
    std::unique_ptr<ParticipantListModel> m_pList;
};

}  // namespace participant_test
