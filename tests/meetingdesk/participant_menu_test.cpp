// The participant list's context menu: for every role of the local user,
// both label sets of the modes and each kind of selection, the items a real
// menu gets, in their order and with their labels and ids; then the single
// rules (co-host, boss, recording) and what each chosen item does on the
// engine stand-in.

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "participant_test_env.h"
#include "logic/participant_list_menu.h"

namespace {

using namespace participant_test;

// A presentation that answers from records the test writes.
class FakePresentation : public IViewPresentation {
public:
    std::map<int, UserRecord> m_users;
    int m_nOwn = 1;

    UserRecord& User(int id) {
        UserRecord& record = m_users[id];
        record.id = static_cast<uint16_t>(id);
        return record;
    }
    void Detach(int) override {}
    void ExecuteCommand(ICmdArgs*) override {}
    int GetSelfId() override { return m_nOwn; }
    std::shared_ptr<IUser> GetSelf() override { return GetUser(m_nOwn); }
    std::shared_ptr<IUser> GetUser(int id) override {
        const auto found = m_users.find(id);
        return found == m_users.end() ? std::make_shared<UserImp>()
                                      : std::make_shared<UserImp>(found->second);
    }
    std::shared_ptr<IUser> GetPresenter() override { return std::make_shared<UserImp>(); }
    std::shared_ptr<IUser> GetHost() override { return std::make_shared<UserImp>(); }
    bool CheckCapability(int, int) override { return false; }
    bool RefreshUsers(std::vector<IUser*>&) override { return false; }
    void OnGainPresenter() override {}
    void OnLosePresenter() override {}
};

enum class Role { kParticipant, kPresenter, kHost, kHostPresenter };
enum class Selection { kNone, kOwn, kSpeaking, kSilent, kTwo };

const char* Name(Role role) {
    switch (role) {
        case Role::kParticipant:
            return "Participant";
        case Role::kPresenter:
            return "Presenter";
        case Role::kHost:
            return "Host";
        case Role::kHostPresenter:
            return "HostPresenter";
    }
    return "";
}
const char* Name(Selection selection) {
    switch (selection) {
        case Selection::kNone:
            return "Nothing";
        case Selection::kOwn:
            return "Own";
        case Selection::kSpeaking:
            return "OtherSpeaking";
        case Selection::kSilent:
            return "OtherSilent";
        case Selection::kTwo:
            return "Two";
    }
    return "";
}

constexpr int kSpeaker = 5;  // speaks, does not ask, may become participant
constexpr int kAsker = 6;    // silent, asks to speak, may not become participant

// The local user (1) in the role and the two others.
void Populate(FakePresentation& p, Role role) {
    UserRecord& self = p.User(1);
    const bool host = role == Role::kHost || role == Role::kHostPresenter;
    const bool presenter = role == Role::kPresenter || role == Role::kHostPresenter;
    self.role = host ? kRoleHost : kRoleParticipant;
    self.presenter = presenter ? 1 : 0;
    self.speaking = presenter ? 1 : 0;
    self.mayBecomeParticipant = host ? 1 : 0;
    UserRecord& speaker = p.User(kSpeaker);
    speaker.speaking = 1;
    speaker.mayBecomeParticipant = 1;
    UserRecord& asker = p.User(kAsker);
    asker.asksToSpeak = 1;
}

std::vector<int> Ids(Selection selection) {
    switch (selection) {
        case Selection::kNone:
            return {};
        case Selection::kOwn:
            return {1};
        case Selection::kSpeaking:
            return {kSpeaker};
        case Selection::kSilent:
            return {kAsker};
        case Selection::kTwo:
            return {kSpeaker, kAsker};
    }
    return {};
}

// The items' labels with their ids.
const std::map<std::string, int> kItemIds = {
    {"Set as host", 13053},
    {"Set as secretary", 13053},
    {"Take host control...", 13060},
    {"Take secretary control...", 13060},
    {"Set as boss", 13056},
    {"Set as Co-host", 13062},
    {"Take presenter control", 13058},
    {"Set as presenter", 13057},
    {"Invite to present", 13059},
    {"Invite to speak", 13052},
    {"Set as participant", 13055},
    {"Grant", 13054},
    {"Revoke", 13051},
    {"Request to control computer", 13061},
    {"Kick Out", 13050},
    {"Enable recording", 13063},
    {"Change name", 13064},
    {"Private Chat", 13065},
};

struct MenuCase {
    Role role;
    int mode;
    Selection selection;
    std::vector<std::string> labels;
};

std::string CaseName(const ::testing::TestParamInfo<MenuCase>& info) {
    return std::string(Name(info.param.role)) + "Mode" + std::to_string(info.param.mode) +
           Name(info.param.selection);
}

// What the menu's rules give, worked out by hand for each case.
std::vector<MenuCase> MenuCases() {
    const std::string TH = "Take host control...", TS = "Take secretary control...",
                      PC = "Private Chat", CN = "Change name", RC = "Request to control computer",
                      SP = "Set as presenter", TP = "Take presenter control", SH = "Set as host",
                      SS = "Set as secretary", CO = "Set as Co-host", PART = "Set as participant",
                      REV = "Revoke", KICK = "Kick Out", ER = "Enable recording",
                      IP = "Invite to present", IS = "Invite to speak", GRANT = "Grant",
                      BOSS = "Set as boss";
    using R = Role;
    using S = Selection;
    return {
        {R::kParticipant, 1, S::kNone, {TH, PC}},
        {R::kParticipant, 1, S::kOwn, {TH, CN}},
        {R::kParticipant, 1, S::kSpeaking, {TH, RC, PC}},
        {R::kParticipant, 1, S::kSilent, {TH, PC}},
        {R::kParticipant, 1, S::kTwo, {}},
        {R::kParticipant, 3, S::kNone, {TS, PC}},
        {R::kParticipant, 3, S::kOwn, {TS, CN}},
        {R::kParticipant, 3, S::kSpeaking, {TS, PC}},
        {R::kParticipant, 3, S::kSilent, {TS, PC}},
        {R::kParticipant, 3, S::kTwo, {}},

        {R::kPresenter, 1, S::kNone, {TH, PC}},
        {R::kPresenter, 1, S::kOwn, {TH, CN}},
        {R::kPresenter, 1, S::kSpeaking, {TH, SP, RC, PC}},
        {R::kPresenter, 1, S::kSilent, {TH, PC}},
        {R::kPresenter, 1, S::kTwo, {}},
        {R::kPresenter, 3, S::kNone, {TS, PC}},
        {R::kPresenter, 3, S::kOwn, {TS, CN}},
        {R::kPresenter, 3, S::kSpeaking, {TS, PC}},
        {R::kPresenter, 3, S::kSilent, {TS, PC}},
        {R::kPresenter, 3, S::kTwo, {}},

        {R::kHost, 1, S::kNone, {TP, PC}},
        {R::kHost, 1, S::kOwn, {TP, CN}},
        {R::kHost, 1, S::kSpeaking, {SH, CO, TP, SP, PART, REV, RC, KICK, ER, CN, PC}},
        {R::kHost, 1, S::kSilent, {SH, CO, TP, IP, IS, GRANT, KICK, ER, CN, PC}},
        {R::kHost, 1, S::kTwo, {CO, KICK, CN}},
        {R::kHost, 3, S::kNone, {PC}},
        {R::kHost, 3, S::kOwn, {BOSS, CN}},
        {R::kHost, 3, S::kSpeaking, {SS, BOSS, SP, PART, REV, RC, KICK, ER, CN, PC}},
        {R::kHost, 3, S::kSilent, {SS, BOSS, IP, IS, GRANT, RC, KICK, ER, CN, PC}},
        {R::kHost, 3, S::kTwo, {KICK, CN}},

        {R::kHostPresenter, 1, S::kNone, {PC}},
        {R::kHostPresenter, 1, S::kOwn, {CN}},
        {R::kHostPresenter, 1, S::kSpeaking, {SH, CO, SP, PART, REV, RC, KICK, ER, CN, PC}},
        {R::kHostPresenter, 1, S::kSilent, {SH, CO, IP, IS, GRANT, KICK, ER, CN, PC}},
        {R::kHostPresenter, 1, S::kTwo, {CO, KICK, CN}},
        {R::kHostPresenter, 3, S::kNone, {PC}},
        {R::kHostPresenter, 3, S::kOwn, {BOSS, CN}},
        {R::kHostPresenter, 3, S::kSpeaking, {SS, BOSS, SP, PART, REV, RC, KICK, ER, CN, PC}},
        {R::kHostPresenter, 3, S::kSilent, {SS, BOSS, SP, IS, GRANT, RC, KICK, ER, CN, PC}},
        {R::kHostPresenter, 3, S::kTwo, {KICK, CN}},
    };
}

class ContextMenuTest : public ParticipantTest {
protected:
    // The menu's items as labels; each is a normal item with an empty help
    // text and the id of its label.
    std::vector<std::string> Load(const std::vector<int>& selection) {
        ParticipantListContextMenuLoader loader(&m_menu, &m_presentation);
        EXPECT_TRUE(loader.Load(selection));
        std::vector<std::string> labels;
        for (wxMenuItem* item : m_menu.GetMenuItems()) {
            const std::string label = item->GetItemLabelText().utf8_string();
            labels.push_back(label);
            const auto id = kItemIds.find(label);
            if (id == kItemIds.end()) {
                ADD_FAILURE() << "unknown item " << label;
                continue;
            }
            EXPECT_EQ(item->GetId(), id->second) << label;
            EXPECT_EQ(item->GetKind(), wxITEM_NORMAL) << label;
            EXPECT_TRUE(item->GetHelp().empty()) << label;
        }
        return labels;
    }
    wxMenu m_menu;
    FakePresentation m_presentation;
};

class ContextMenuRules : public ContextMenuTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ContextMenuRules, OffersTheItemsOfTheRolesModeAndSelection) {
    const MenuCase& c = GetParam();
    Populate(m_presentation, c.role);
    State().SetConfMode(c.mode);
    EXPECT_EQ(Load(Ids(c.selection)), c.labels);
}

INSTANTIATE_TEST_SUITE_P(RoleModeSelection, ContextMenuRules, ::testing::ValuesIn(MenuCases()),
                         CaseName);

// The single rules on one selected user, as host in mode 1 unless said.
TEST_F(ContextMenuTest, CoHostsBossesAndRecordingRemoveTheirItems) {
    const struct {
        const char* name;
        int mode;
        std::function<void(FakePresentation&)> change;
        int selected;
        std::string absent;
        std::string present;  // the item that shows the rest still stands
    } cases[] = {
        {"co-host", 1, [](FakePresentation& p) { p.User(kSpeaker).role = kRoleCoHost; }, kSpeaker,
         "Set as Co-host", "Set as host"},
        {"recording on", 1, [](FakePresentation& p) { p.User(kSpeaker).recordingEnabled = 1; },
         kSpeaker, "Enable recording", "Kick Out"},
        {"recording excluded", 1,
         [](FakePresentation& p) { p.User(kSpeaker).recordingExcluded = 1; }, kSpeaker,
         "Enable recording", "Kick Out"},
        {"boss", 3, [](FakePresentation& p) { p.User(kSpeaker).boss = 1; }, kSpeaker, "Set as boss",
         "Set as secretary"},
        {"own boss", 3, [](FakePresentation& p) { p.User(1).boss = 1; }, 1, "Set as boss",
         "Change name"},
        {"presenter", 1, [](FakePresentation& p) { p.User(kAsker).presenter = 1; }, kAsker,
         "Invite to present", "Invite to speak"},
        {"presenter speaking", 1, [](FakePresentation& p) { p.User(kSpeaker).presenter = 1; },
         kSpeaker, "Set as presenter", "Revoke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_presentation.m_users.clear();
        Populate(m_presentation, Role::kHost);
        State().SetConfMode(c.mode);
        std::vector<std::string> labels = Load({c.selected});
        EXPECT_NE(std::find(labels.begin(), labels.end(), c.absent), labels.end())
            << "before the change";
        c.change(m_presentation);
        labels = Load({c.selected});
        EXPECT_EQ(std::find(labels.begin(), labels.end(), c.absent), labels.end());
        EXPECT_NE(std::find(labels.begin(), labels.end(), c.present), labels.end());
    }
}

TEST_F(ContextMenuTest, EveryoneMayRecordWhenTheConferenceSaysSo) {
    Populate(m_presentation, Role::kHost);
    State().SetConfMode(1);
    UseSession("[Properties]\nAllowAllRecord=1\n");
    const std::vector<std::string> labels = Load({kSpeaker});
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "Enable recording"), labels.end());
    EXPECT_EQ(labels.size(), 10u);
}

TEST_F(ContextMenuTest, LoadEmptiesTheMenuFirstAndNeedsAMenuAndAPresentation) {
    Populate(m_presentation, Role::kHost);
    m_menu.Append(4711, "Left over");
    m_menu.AppendSeparator();
    EXPECT_EQ(Load({}), (std::vector<std::string>{"Take presenter control", "Private Chat"}));
    EXPECT_EQ(Load({}).size(), 2u) << "loading again does not add";
    EXPECT_FALSE(ParticipantListContextMenuLoader(nullptr, &m_presentation).Load({}));
    EXPECT_FALSE(ParticipantListContextMenuLoader(&m_menu, nullptr).Load({}));
    ParticipantListContextMenuLoader loader(&m_menu, &m_presentation);
    ASSERT_TRUE(loader.Load({kAsker}));
    const auto& slots = loader.GetSlots();
    // Inviting to present is offered, setting the presenter is not.
    EXPECT_TRUE(slots[9]);
    EXPECT_FALSE(slots[7]);
}

// ---- What a chosen item does ------------------------------------------------------------

class MenuItemTest : public ParticipantTest {};

TEST_F(MenuItemTest, EachItemRunsItsOperationOnTheUser) {
    const struct {
        int item;
        const char* operation;
        std::vector<int64_t> values;
    } cases[] = {
        {kMenuKickOut, "KickOut", {5}},
        {kMenuRevoke, "SetSpeaking", {5, 0}},
        {kMenuInviteToSpeak, "InviteToSpeak", {5, 1}},
        {kMenuSetHost, "SetHost", {5}},
        {kMenuGrant, "SetSpeaking", {5, 1}},
        {kMenuSetParticipant, "SetParticipant", {5}},
        {kMenuSetBoss, "SetBoss", {5, 1}},
        {kMenuSetPresenter, "SetPresenter", {5}},
        {kMenuTakePresenterControl, "RequestPresenter", {1}},
        {kMenuInviteToPresent, "InviteToPresent", {5, 1}},
        {kMenuSetCoHost, "SetCoHost", {5}},
        {kMenuEnableRecording, "EnableRecordingFor", {5, 1}},
        {kMenuRequestControl, "RequestScreenControl", {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        SimulatedEngine& engine = Start(true);
        ASSERT_TRUE(engine.Join(5, "Ann"));
        Reload(engine);
        Clear(engine);
        const bool result = RunParticipantMenuItem(&m_listPresentation, c.item, 5);
        // Asking for control answers false whatever happens.
        EXPECT_EQ(result, c.item != kMenuRequestControl);
        EXPECT_EQ(engine.Journal().ValuesOf(c.operation),
                  (std::vector<std::vector<int64_t>>{c.values}));
        TearDown();
        SetUp();
    }
}

TEST_F(MenuItemTest, HostControlIsTheFramesCommandAndTheWindowsAreThePanels) {
    SimulatedEngine& engine = Start(false);
    ASSERT_TRUE(RunParticipantMenuItem(&m_listPresentation, kMenuTakeHostControl, 5));
    m_sink.Drain();
    EXPECT_EQ(m_sink.m_commands, (std::vector<MenuCommand>{{kTakeHostControlCommand, 0, 0}}));
    for (int item : {static_cast<int>(kMenuChangeName), static_cast<int>(kMenuPrivateChat), 4711})
        EXPECT_FALSE(RunParticipantMenuItem(&m_listPresentation, item, 5)) << item;
    EXPECT_FALSE(RunParticipantMenuItem(nullptr, kMenuKickOut, 5));
    for (const auto& entry : engine.Journal().Entries())
        EXPECT_NE(entry.interfaceName, "command") << entry.operation;
}

}  // namespace
