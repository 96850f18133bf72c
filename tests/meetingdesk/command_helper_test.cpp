// The conference command helper over the engine stand-in: nothing without an
// engine, the arguments of every method against the journal, the refused id
// 0, the presenter request before a revoke in Boss/Secretary mode, the
// participant name as UTF-8 and the rules for showing a user's video.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic_test_env.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"

namespace {

using conference_engine::SimulatedEngine;

// A video panel model whose participants the test sets; the local user is 9.
class PanelModel : public AbsViewModel {
public:
    void DoCooperation(ICmdArgs* /*args*/) override {}
    int GetSelfId() override { return 9; }
    std::shared_ptr<IUser> GetSelf() override { return GetUser(9); }
    // An unknown id gives a default user, not null, so callers can use the result unchecked. Each
    // call builds a new object from the record, so a change made through Set shows at the next
    // GetUser.
    std::shared_ptr<IUser> GetUser(int id) override {
        const auto found = m_users.find(id);
        return found == m_users.end() ? std::make_shared<UserImp>()
                                      : std::make_shared<UserImp>(found->second);
    }
    // Makes the record at the first call and returns the same one later. References into a
    // std::map survive further insertions, so a test can hold the records of two users and change
    // them between calls.
    UserRecord& Set(int id) {
        UserRecord& record = m_users[id];
        record.id = static_cast<uint16_t>(id);
        return record;
    }
    std::map<int, UserRecord> m_users;
};

class CommandHelperTest : public ::testing::Test {
protected:
    logic_test::SilentModel m_misc;
    // Undoes the process-wide state the tests touch. The models are members of the fixture and die
    // with it, so they are unregistered before the mediator is released. This also runs for tests
    // that never registered the panel model.
    void TearDown() override {
        ConfUIModelMediator::Instance()->UnregisterModel(kMiscPanelModelId, &m_misc);
        ConfUIModelMediator::Instance()->UnregisterModel(kVideoPanelModelId, &m_panel);
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        meetingdesk::ConfigHolder::Release();
        // The custom sender of one test captures a local variable by reference and must not
        // outlive that test.
        ConfCommandHelper::SetCustomSender(nullptr);
    }

    // Enters the conference as the local host with six guests, and leaves the journal empty. Calls
    // made by the test itself are then the first entries.
    SimulatedEngine& Start() {
        SimulatedEngine& engine = logic_test::EnterAsLocalHost(&m_misc);
        for (uint16_t id : {21, 22, 30, 31, 32, 33}) engine.Join(id, "Guest " + std::to_string(id));
        // The joins must be finished before the journal is cleared, or a late entry could end up
        // in a test's comparison. EXPECT is used because ASSERT can't be used in a function that
        // returns a value.
        EXPECT_TRUE(engine.WaitIdle());
        engine.Journal().Clear();
        return engine;
    }

    // Every journal entry of the command and controller interfaces as
    // "Operation/slot(values)".
    static std::vector<std::string> Calls(SimulatedEngine& engine) {
        std::vector<std::string> out;
        for (const auto& entry : engine.Journal().Entries()) {
            // An entry for operation SetSpeaking, slot 4, with the values 21 and 1 becomes
            // "SetSpeaking/4(21,1)". One without values ends in "()".
            std::string text = entry.operation + "/" + std::to_string(entry.slot) + "(";
            for (size_t i = 0; i < entry.values.size(); ++i)
                text += (i ? "," : "") + std::to_string(entry.values[i]);
            out.push_back(text + ")");
        }
        return out;
    }

    PanelModel m_panel;
};

// One helper method with fixed arguments and the one journal entry it should leave.
struct Case {
    const char* name;
    std::function<bool(ConfCommandHelper&)> call;
    const char* journal;  // "" when nothing reaches the engine
};

// The table serves two tests: without an engine the same calls must be false, and with one they
// must leave the listed entry. The 73 rows take no user id; theirs come from the state holder,
// which the test has to fill first.
std::vector<Case> Cases() {
    return {
        {"1", [](ConfCommandHelper& h) { return h.CommandSlot1(21); }, "SetHost/1(21)"},
        {"2", [](ConfCommandHelper& h) { return h.CommandSlot2(21); }, "SetCoHost/2(21)"},
        {"3", [](ConfCommandHelper& h) { return h.CommandSlot3(21); }, "SetPresenter/3(21)"},
        {"4On", [](ConfCommandHelper& h) { return h.CommandSlot4On(21); }, "SetSpeaking/4(21,1)"},
        {"4Checked", [](ConfCommandHelper& h) { return h.CommandSlot4Checked(21); },
         "SetSpeaking/4(21,0)"},
        {"5", [](ConfCommandHelper& h) { return h.CommandSlot5(21); }, "SetParticipant/5(21)"},
        {"6", [](ConfCommandHelper& h) { return h.CommandSlot6(21); }, "SetBoss/6(21,1)"},
        {"8", [](ConfCommandHelper& h) { return h.CommandSlot8(21); },
         "EnableRecordingFor/8(21,1)"},
        {"10", [](ConfCommandHelper& h) { return h.CommandSlot10(21); },
         "InviteToPresent/10(21,1)"},
        {"11", [](ConfCommandHelper& h) { return h.CommandSlot11(); },
         "AcceptPresenterInvitation/11()"},
        {"13", [](ConfCommandHelper& h) { return h.CommandSlot13(21); }, "InviteToSpeak/13(21,1)"},
        {"14", [](ConfCommandHelper& h) { return h.CommandSlot14(); },
         "AcceptSpeakInvitation/14()"},
        {"17", [](ConfCommandHelper& h) { return h.CommandSlot17(22); }, "KickOut/17(22)"},
        {"21", [](ConfCommandHelper& h) { return h.CommandSlot21(); }, "EndLocalAppShare/21()"},
        {"26On", [](ConfCommandHelper& h) { return h.CommandSlot26On(); }, "SetShareFollow/26(1)"},
        {"26Off", [](ConfCommandHelper& h) { return h.CommandSlot26Off(); },
         "SetShareFollow/26(0)"},
        {"47", [](ConfCommandHelper& h) { return h.CommandSlot47(21, 3); },
         "SetRemoteAudio/47(21,3)"},
        {"66", [](ConfCommandHelper& h) { return h.CommandSlot66(21, true); },
         "LockUserVideo/66(21,1)"},
        {"69", [](ConfCommandHelper& h) { return h.CommandSlot69(4); }, "SetMarkerState/69(4)"},
        {"73-1", [](ConfCommandHelper& h) { return h.CommandSlot73Mode1(); },
         "AskToCloseShare/73(31,1)"},
        {"73-4", [](ConfCommandHelper& h) { return h.CommandSlot73Mode4(); },
         "AskToCloseShare/73(32,4)"},
        {"73-2", [](ConfCommandHelper& h) { return h.CommandSlot73Mode2(); },
         "AskToCloseShare/73(33,2)"},
        {"80", [](ConfCommandHelper& h) { return h.CommandSlot80(21, 2); },
         "CloseSecondVideoFor/80(21,2)"},
        {"54",
         [](ConfCommandHelper& h) {
             // This method has no result, so the lambda supplies true to fit the table. The test
             // without an engine must skip such rows for that reason.
             h.ControllerSlot54();
             return true;
         },
         "StartControllerShare/54()"},
        {"55",
         [](ConfCommandHelper& h) {
             h.ControllerSlot55();
             return true;
         },
         "StopControllerShare/55()"},
    };
}

TEST_F(CommandHelperTest, WithoutAnEngineEveryMethodIsFalse) {
    ConfCommandHelper helper;
    for (const Case& c : Cases()) {
        // Their true comes from the lambda, not from the helper, and would fail the check below.
        if (std::string(c.name) == "54" || std::string(c.name) == "55") continue;  // no result
        EXPECT_FALSE(c.call(helper)) << c.name;
    }
    EXPECT_FALSE(helper.CommandSlot25ForSelf());
    EXPECT_FALSE(helper.CommandSlot48(21, true));
    EXPECT_FALSE(helper.SendStringList(21, "Name"));
    EXPECT_FALSE(helper.SendCustomMessage(21, 1, 2));
    // These two return nothing; it is enough that they come back without an engine.
    helper.ShowUserVideo(21, 0, true);
    helper.ControllerSlot54();
}

TEST_F(CommandHelperTest, EachMethodPassesItsArguments) {
    SimulatedEngine& engine = Start();
    // Three different ids, so that the 73 rows show which sharer each mode addresses: 31 for mode
    // 1, 32 for mode 4 and 33 for mode 2.
    ConfStateHolder::Instance()->SetAppShareUserId(31);
    ConfStateHolder::Instance()->SetScreenShareUserId(32);
    ConfStateHolder::Instance()->SetSecondVideoUserId(33);
    ConfCommandHelper helper;
    for (const Case& c : Cases()) {
        // Cleared for each row, since the comparison expects exactly one entry and would also
        // catch an extra call.
        engine.Journal().Clear();
        EXPECT_TRUE(c.call(helper)) << c.name;
        EXPECT_EQ(Calls(engine), std::vector<std::string>{c.journal}) << c.name;
    }
    // A refusal is false.
    engine.Faults().FailOperation("KickOut");
    // User 30 is used because 22 was already the target of the KickOut row in the table.
    EXPECT_FALSE(helper.CommandSlot17(30));
}

TEST_F(CommandHelperTest, UserIdZeroIsRefusedWithoutACall) {
    SimulatedEngine& engine = Start();
    ConfCommandHelper helper;
    EXPECT_FALSE(helper.CommandSlot3(0));
    EXPECT_FALSE(helper.CommandSlot4On(0));
    // The empty journal shows that the id was refused in the helper, not by the engine.
    EXPECT_TRUE(Calls(engine).empty());
}

TEST_F(CommandHelperTest, RevokingThePresenterInBossModeFirstRequestsThePresenterRole) {
    SimulatedEngine& engine = Start();
    // The roles of the local user and the target are set in this model, so it has to be registered
    // before the helper is called.
    ConfUIModelMediator::Instance()->RegisterModel(kVideoPanelModelId, &m_panel);
    m_panel.Set(9).role = kRoleHost;
    m_panel.Set(21).presenter = 1;
    // Makes a record with default values: a known user who isn't the presenter.
    m_panel.Set(22);
    ConfCommandHelper helper;
    // The extra request needs both conditions. Mode 3 with presenter 21 gives the request for the
    // local user 9 and then the revoke. Mode 3 with 22, who isn't presenter, and mode 1 with 21
    // give the revoke alone.
    const struct {
        int mode, target;
        std::vector<std::string> journal;
    } cases[] = {
        {3, 21, {"RequestPresenter/9(1)", "SetSpeaking/4(21,0)"}},
        {3, 22, {"SetSpeaking/4(22,0)"}},
        {1, 21, {"SetSpeaking/4(21,0)"}},
    };
    for (const auto& c : cases) {
        ConfStateHolder::Instance()->SetConfMode(c.mode);
        engine.Journal().Clear();
        EXPECT_TRUE(helper.CommandSlot4Checked(c.target));
        // Comparing whole vectors also checks the order: the request must come before the revoke.
        EXPECT_EQ(Calls(engine), c.journal) << c.mode << " " << c.target;
    }
}

TEST_F(CommandHelperTest, NamesGoAsUtf8) {
    SimulatedEngine& engine = Start();
    ConfCommandHelper helper;
    // An empty name isn't refused; the call still reaches the engine.
    EXPECT_TRUE(helper.SendStringList(21, wxString()));
    EXPECT_TRUE(helper.SendStringList(22, wxString::FromUTF8("Zoë 李")));
    const auto calls = engine.Journal().Calls("SetUserName");
    ASSERT_EQ(calls.size(), 2u);
    // Slot numbers repeat between operations: ShowRender is journaled with 74 too. The calls are
    // therefore picked by name and the slot is checked separately.
    EXPECT_EQ(calls[0].slot, 74);
    // (id, pointer given, length): the empty name is (null, 0).
    ASSERT_GE(calls[0].values.size(), 2u);
    EXPECT_EQ(calls[0].values.front(), 21);
    EXPECT_EQ(calls[0].values.back(), 0);
    EXPECT_EQ(calls[1].values.front(), 22);
    EXPECT_EQ(calls[1].values.back(), 8);  // "Zoë 李": 3 + 2 + 1 + 3 bytes
}

TEST_F(CommandHelperTest, ScreenControlBackOnlyForASharerWithoutIt) {
    SimulatedEngine& engine = Start();
    ConfUIModelMediator::Instance()->RegisterModel(kVideoPanelModelId, &m_panel);
    ConfCommandHelper helper;
    // A reference to the model's own record, so the assignments below change what the helper sees
    // at its next call.
    UserRecord& self = m_panel.Set(9);
    EXPECT_FALSE(helper.CommandSlot25ForSelf());  // not sharing
    self.sharingScreen = 1;
    self.screenControl = 1;
    EXPECT_FALSE(helper.CommandSlot25ForSelf());  // holds it already
    // Neither of the two refusals above may have reached the engine.
    EXPECT_TRUE(Calls(engine).empty());
    self.screenControl = 0;
    EXPECT_TRUE(helper.CommandSlot25ForSelf());
    // The method takes no id; the 9 is the local user's, and the 1 switches the control on.
    EXPECT_EQ(Calls(engine), std::vector<std::string>{"SetScreenControl/25(9,1)"});
}

TEST_F(CommandHelperTest, OpeningAUsersVideoThenShowsItsRender) {
    SimulatedEngine& engine = Start();
    ConfCommandHelper helper;
    // Two calls in a fixed order: the video is opened first and its render shown after.
    // SetRemoteVideo journals the user before the channel, ShowRender the channel before the user.
    EXPECT_TRUE(helper.CommandSlot48(21, true));
    EXPECT_EQ(Calls(engine),
              (std::vector<std::string>{"SetRemoteVideo/48(21,0,1)", "ShowRender/74(0,21)"}));
    engine.Journal().Clear();
    // The refused call is still journaled, but no render call may follow it, and the helper's
    // result is false.
    engine.Faults().FailOperation("SetRemoteVideo");
    EXPECT_FALSE(helper.CommandSlot48(21, false));
    EXPECT_EQ(Calls(engine), std::vector<std::string>{"SetRemoteVideo/48(21,0,0)"});
}

TEST_F(CommandHelperTest, ShowUserVideoRules) {
    SimulatedEngine& engine = Start();
    ConfUIModelMediator::Instance()->RegisterModel(kVideoPanelModelId, &m_panel);
    ConfCommandHelper helper;
    UserRecord& self = m_panel.Set(9);
    UserRecord& other = m_panel.Set(21);
    // The rows build on one another, because what arrange sets stays set. "Open and received"
    // relies on videoOpen from the row before, and the boss flag remains on for the rows about the
    // local user. Moving a row can change its result.
    const struct {
        const char* what;
        std::function<void()> arrange;
        int user, channel;
        bool show;
        const char* journal;
    } cases[] = {
        {"other without video", [] {}, 21, 0, true, "HideRender/75(0,21)"},
        {"other open only", [&] { other.videoOpen[0] = 1; }, 21, 0, true, "HideRender/75(0,21)"},
        {"other open and received", [&] { other.remoteVideoOn[0] = 1; }, 21, 0, true,
         "ShowRender/74(0,21)"},
        {"other asked hidden", [] {}, 21, 0, false, "HideRender/75(0,21)"},
        {"boss sees a silent user", [&] { self.boss = 1; }, 21, 1, true, "ShowRender/74(1,21)"},
        {"self channel 0 not sending", [] {}, 9, 0, true, "HideRender/75(0,9)"},
        {"self sending",
         [&] {
             // Sending is kept in the state holder, not in the user record, so this row has to set
             // both.
             ConfStateHolder::Instance()->SetVideoSendOn(true);
             self.remoteVideoOn[0] = 1;
         },
         9, 0, true, "ShowRender/74(0,9)"},
        {"self second channel", [] { ConfStateHolder::Instance()->SetVideoSendOn(false); }, 9, 1,
         true, "ShowRender/74(1,9)"},
    };
    for (const auto& c : cases) {
        c.arrange();
        // Cleared after arrange and before the call, so the single entry expected is the one from
        // ShowUserVideo.
        engine.Journal().Clear();
        helper.ShowUserVideo(c.user, c.channel, c.show);
        EXPECT_EQ(Calls(engine), std::vector<std::string>{c.journal}) << c.what;
    }
    // Without the video panel model the request is followed as asked.
    ConfUIModelMediator::Instance()->UnregisterModel(kVideoPanelModelId, &m_panel);
    // User 30 has no record in the model, which no longer matters once the model is unregistered.
    engine.Journal().Clear();
    helper.ShowUserVideo(30, 0, true);
    EXPECT_EQ(Calls(engine), std::vector<std::string>{"ShowRender/74(0,30)"});
}

TEST_F(CommandHelperTest, CustomMessagesGoToTheSender) {
    // No engine is started: with a sender in place the message doesn't need one. Without a sender
    // and an engine the same method is false, as the first test of this suite shows.
    ConfCommandHelper helper;
    std::vector<int> seen;
    ConfCommandHelper::SetCustomSender([&seen](int receiver, int action, int selector) {
        seen = {receiver, action, selector};
        return true;
    });
    // The helper's result is the true returned by the sender, and the three numbers arrive in the
    // order given.
    EXPECT_TRUE(helper.SendCustomMessage(21, 5, 6));
    EXPECT_EQ(seen, (std::vector<int>{21, 5, 6}));
}

}  // namespace
