// The model base and the presentation frame over the engine stand-in: the
// local user's id, hands, the presenter request, host control and session
// audio and video with their session-log lines, the user queries with and
// without an engine, the cooperation store and the presentation's detach.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "popup_test_env.h"
#include "popups/session_info_wnd.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/view_model.h"

namespace {

using conference_engine::SimulatedEngine;

class TestModel;

// A view that notes its detach.
struct TestView {
    void Detach(int flag) { detached.push_back(flag); }
    std::vector<int> detached;
};

class TestPresentation : public TViewPresentation<TestView, TestModel> {
public:
    void OnGainPresenter() override {}
    void OnLosePresenter() override {}

protected:
    void DetachView(int flag) override { GetView()->Detach(flag); }
};

class TestModel : public AbsViewModel {
public:
    TestModel() {
        m_store.Add(7, this, &TestModel::OnValue);
        m_store.Add(8, this, &TestModel::OnAny);
    }
    void DoCooperation(ICmdArgs* args) override { m_store.Run(args); }
    void Detach() override {
        ++m_nDetached;
        m_pPresentation = nullptr;
    }
    void SetPresentation(IViewPresentation* presentation) { m_pPresentation = presentation; }

    void OnValue(AbsCmdArgs* args) { m_values.push_back(args->GetValue()); }
    void OnAny(ICmdArgs* args) { m_any.push_back(args); }

    CooperationCommandStore m_store;
    IViewPresentation* m_pPresentation = nullptr;
    int m_nDetached = 0;
    std::vector<int> m_values;
    std::vector<ICmdArgs*> m_any;
};

ConferenceStartParams StartParams(uint8_t moderator) {
    ConferenceStartParams params{};
    conference_engine::CopyToArea(params.sessionId, u"session-42");
    params.moderator = moderator;
    conference_engine::CopyToArea(params.clientName, u"C9||Local User");
    conference_engine::CopyToArea(params.myStream, u"127.0.0.1");
    params.port = 7350;
    params.layout = 3;
    params.captureSize = (640u << 16) | 480u;
    return params;
}

class ViewModelTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        // Scenario files stay out of these tests.
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        m_pLog = new wxSessionInfoWnd(nullptr, nullptr);
        ConfUIModelMediator::Instance()->RegisterModel(kMiscPanelModelId, &m_model);
    }
    void TearDown() override {
        ConfUIModelMediator::Instance()->UnregisterModel(kMiscPanelModelId, &m_model);
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        meetingdesk::ConfigHolder::Release();
        PopupTest::TearDown();
    }

    // The engine started and the conference entered as host (moderator 1)
    // or as participant, with the local user 9.
    SimulatedEngine& Enter(uint8_t moderator) {
        ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
        EXPECT_TRUE(mediator->StartController(nullptr));
        SimulatedEngine& engine = *conference_engine::SimulationOf(mediator->GetController());
        engine.SetOwnIdForStart(9);
        const ConferenceStartParams params = StartParams(moderator);
        EXPECT_EQ(mediator->GetController()->StartConference(&params), 0);
        EXPECT_TRUE(engine.WaitIdle());
        engine.Journal().Clear();
        return engine;
    }

    wxString Log() const { return m_pLog->GetEventsLog()->GetValue(); }

    wxSessionInfoWnd* m_pLog = nullptr;
    TestModel m_model;
};

TEST_F(ViewModelTest, WithoutAnEngineTheIdIsZeroAndEveryUserEmpty) {
    EXPECT_EQ(m_model.GetSelfId(), 0);
    for (const auto& user :
         {m_model.GetSelf(), m_model.GetUser(9), m_model.GetPresenter(), m_model.GetHost(),
          m_model.GetBoss(), m_model.GetUserByName("Local User")}) {
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->GetId(), 0);
    }
    EXPECT_FALSE(m_model.RaiseHand());
    EXPECT_FALSE(m_model.RequestPresenter());
    EXPECT_FALSE(m_model.TakeHostControl());
    EXPECT_FALSE(m_model.EnableVideoSession(true));
    EXPECT_FALSE(m_model.CheckCapability(1, 1));
    EXPECT_TRUE(Log().empty());
}

TEST_F(ViewModelTest, TheLocalUserComesFromTheEngine) {
    Enter(1);
    EXPECT_EQ(m_model.GetSelfId(), 9);
    const auto self = m_model.GetSelf();
    EXPECT_EQ(self->GetId(), 9);
    EXPECT_TRUE(self->IsHost());
    EXPECT_EQ(m_model.GetHost()->GetId(), 9);
    EXPECT_EQ(m_model.GetUserByName("Local User")->GetId(), 9);
    EXPECT_EQ(m_model.GetUserCount(), 1u);
}

TEST_F(ViewModelTest, HandsGoUpAndDownThroughTheEngine) {
    SimulatedEngine& engine = Enter(0);
    ConfStateHolder::Instance()->m_nHandUpState = 0;
    EXPECT_TRUE(m_model.RaiseHand());
    EXPECT_EQ(ConfStateHolder::Instance()->m_nHandUpState, 1);
    ConfStateHolder::Instance()->m_nHandUpState = 2;
    EXPECT_TRUE(m_model.LowerHand());
    EXPECT_EQ(ConfStateHolder::Instance()->m_nHandUpState, 1);
    EXPECT_EQ(engine.Journal().ValuesOf("RaiseHand"),
              (std::vector<std::vector<int64_t>>{{1}, {0}}));

    // Refused: the state stays.
    engine.Faults().FailOperation("RaiseHand");
    ConfStateHolder::Instance()->m_nHandUpState = 3;
    EXPECT_FALSE(m_model.RaiseHand());
    EXPECT_EQ(ConfStateHolder::Instance()->m_nHandUpState, 3);
}

TEST_F(ViewModelTest, ThePresenterRequestAsksOnce) {
    SimulatedEngine& engine = Enter(0);
    EXPECT_TRUE(m_model.RequestPresenter());
    EXPECT_EQ(engine.Journal().ValuesOf("RequestPresenter"),
              (std::vector<std::vector<int64_t>>{{1}}));
    engine.Faults().FailOperation("RequestPresenter");
    EXPECT_FALSE(m_model.RequestPresenter());
}

TEST_F(ViewModelTest, HostControlIsAskedForTheLocalUserAndAFailureIsLogged) {
    SimulatedEngine& engine = Enter(0);
    EXPECT_TRUE(m_model.TakeHostControl());
    EXPECT_EQ(engine.Journal().ValuesOf("SetHost"), (std::vector<std::vector<int64_t>>{{9}}));
    EXPECT_TRUE(Log().empty());

    engine.Faults().FailOperation("SetHost");
    EXPECT_FALSE(m_model.TakeHostControl());
    EXPECT_NE(Log().Find("Error: Failed to take host control"), wxNOT_FOUND) << Log();
}

TEST_F(ViewModelTest, SessionVideoAndAudioAreSwitchedByTheHostOnly) {
    SimulatedEngine& engine = Enter(1);
    ConfStateHolder* state = ConfStateHolder::Instance();
    EXPECT_TRUE(m_model.EnableVideoSession(false));
    EXPECT_FALSE(state->m_bSessionVideoEnabled);
    EXPECT_TRUE(m_model.EnableAudioSession(false));
    EXPECT_FALSE(state->m_bSessionAudioEnabled);
    EXPECT_EQ(engine.Journal().ValuesOf("EnableSessionVideo"),
              (std::vector<std::vector<int64_t>>{{0}}));
    EXPECT_EQ(engine.Journal().ValuesOf("EnableSessionAudio"),
              (std::vector<std::vector<int64_t>>{{0}}));

    struct Case {
        bool video;
        bool on;
        const char* line;
    } failures[] = {
        {true, true, "Error: Failed to enable video session"},
        {true, false, "Error: Failed to disable video session"},
        {false, true, "Error: Failed to enable audio session"},
        {false, false, "Error: Failed to disable audio session"},
    };
    engine.Faults().FailOperation("EnableSessionVideo");
    engine.Faults().FailOperation("EnableSessionAudio");
    for (const Case& c : failures) {
        state->m_bSessionVideoEnabled = state->m_bSessionAudioEnabled = !c.on;
        EXPECT_FALSE(c.video ? m_model.EnableVideoSession(c.on) : m_model.EnableAudioSession(c.on));
        EXPECT_NE(Log().Find(c.line), wxNOT_FOUND) << c.line;
        EXPECT_EQ(c.video ? state->m_bSessionVideoEnabled : state->m_bSessionAudioEnabled, !c.on);
    }
}

TEST_F(ViewModelTest, AParticipantSwitchesNoSessionMediaAndSendsNothing) {
    SimulatedEngine& engine = Enter(0);
    EXPECT_FALSE(m_model.EnableVideoSession(true));
    EXPECT_FALSE(m_model.EnableAudioSession(false));
    EXPECT_EQ(engine.Journal().Count("EnableSessionVideo"), 0u);
    EXPECT_EQ(engine.Journal().Count("EnableSessionAudio"), 0u);
    EXPECT_TRUE(Log().empty());
}

TEST_F(ViewModelTest, RefreshUsersReplacesTheOldUsersAndEmptiesThemWhenNoneAreLeft) {
    SimulatedEngine& engine = Enter(1);
    ASSERT_TRUE(engine.Join(5, "Ann"));
    UserCollection::Instance()->Invalidate();
    UserPtrVector users;
    users.push_back(new UserImp());
    EXPECT_TRUE(m_model.RefreshUsers(users));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1]->GetId(), 5);

    // An empty collection: the stale users go and the answer is false.
    ConfUIModelMediator::Instance()->StopController();
    EXPECT_FALSE(m_model.RefreshUsers(users));
    EXPECT_TRUE(users.empty());
}

TEST_F(ViewModelTest, TheCooperationStoreRunsOnlyRegisteredCommandsWithTheArgumentsAsTheyCame) {
    AbsCmdArgs value(7, 42);
    AbsCmdArgs any(8);
    AbsCmdArgs unknown(9, 1);
    ConfUIModelMediator::Instance()->ForwardToModel(kMiscPanelModelId, &value);
    ConfUIModelMediator::Instance()->ForwardToModel(kMiscPanelModelId, &any);
    ConfUIModelMediator::Instance()->ForwardToModel(kMiscPanelModelId, &unknown);
    m_model.DoCooperation(nullptr);
    EXPECT_EQ(m_model.m_values, std::vector<int>{42});
    EXPECT_EQ(m_model.m_any, std::vector<ICmdArgs*>{&any});

    PanelsCooperationCommand<TestModel, AbsCmdArgs> orphan(nullptr, &TestModel::OnValue);
    orphan.Execute(&value);
    EXPECT_EQ(m_model.m_values, std::vector<int>{42});
}

TEST_F(ViewModelTest, APresentationForwardsUntilDetachedAndThenAnswersEmpty) {
    Enter(1);
    TestView view;
    TestPresentation presentation;
    presentation.Init(&view, &m_model);
    EXPECT_EQ(m_model.m_pPresentation, &presentation);
    EXPECT_EQ(presentation.GetSelfId(), 9);
    EXPECT_EQ(presentation.GetSelf()->GetId(), 9);

    presentation.Detach(3);
    EXPECT_EQ(view.detached, std::vector<int>{3});
    EXPECT_EQ(m_model.m_nDetached, 1);
    EXPECT_EQ(m_model.m_pPresentation, nullptr);

    const auto self = presentation.GetSelf();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetId(), 0);
    EXPECT_NE(presentation.GetSelf(), self);  // a new one each time
    EXPECT_EQ(presentation.GetUser(9)->GetId(), 0);
    EXPECT_EQ(presentation.GetSelfId(), 0);
    UserPtrVector users;
    EXPECT_FALSE(presentation.RefreshUsers(users));
    EXPECT_FALSE(presentation.CheckCapability(0, 0));
    presentation.Detach(4);
    EXPECT_EQ(view.detached, std::vector<int>{3});
}

TEST_F(ViewModelTest, TheBaseButtonUpdateOnlyAsserts) {
    m_model.UpdateButtonState(1, 4);
    EXPECT_EQ(popup_test::TakeAssertions(), std::vector<std::string>{"0"});
}

TEST(ConfModeNameTest, EachModeHasItsNameAndAnyOtherIsDefault) {
    const std::pair<int, const char*> names[] = {{0, "Host Control"},   {1, "Interactive"},
                                                 {3, "Boss/Secretary"}, {4, "Video Conference"},
                                                 {2, "Default"},        {-1, "Default"}};
    for (const auto& [mode, name] : names) EXPECT_EQ(GetConfModeName(mode), name) << mode;
}

}  // namespace
