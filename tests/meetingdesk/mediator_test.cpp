// The model mediator: the engine session it starts and stops (read from the
// stand-in's journal), the layout table, the model registry and forwarding.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"

namespace {

using conference_engine::EngineJournal;
using conference_engine::SimulatedEngine;

// Stores the raw pointers in the order they arrive and owns none of them. Tests compare them by
// address, as the forwarding test does with its stack object, so nothing here may be dereferenced
// once the sender's object is gone.
class CooperatingModel : public AbsViewModel {
public:
    void DoCooperation(ICmdArgs* args) override { m_received.push_back(args); }
    std::vector<ICmdArgs*> m_received;
};

// The controller and media calls of a journal as "Operation(values)".
std::vector<std::string> Calls(const EngineJournal& journal) {
    std::vector<std::string> out;
    for (const auto& entry : journal.Entries()) {
        // Entries of other interfaces are skipped, so the exact comparisons below depend on
        // controller and media calls alone. An entry Start with the values 1 and 0 becomes
        // "Start(1,0)"; one without values, such as Leave, becomes "Leave()".
        if (entry.interfaceName != "controller" && entry.interfaceName != "media") continue;
        std::ostringstream text;
        text << entry.operation << '(';
        for (size_t i = 0; i < entry.values.size(); ++i) text << (i ? "," : "") << entry.values[i];
        text << ')';
        out.push_back(text.str());
    }
    return out;
}

// Takes its first list by value, so a shared constant such as kHead is copied and stays as it was.
// Nested calls read from left to right in the engine's call order.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The calls up to the start itself. A start that fails, or one made while model 4 is not
// registered, shows exactly these three and nothing after them.
const std::vector<std::string> kHead = {"SetRenderType(6)", "SetIgnoreAspectRatio(0)",
                                        "Start(1,0)"};
// With the probe made to fail, just the first and the last of these remain: reading and applying
// the caps depend on the probe's result, SetHDMode does not.
const std::vector<std::string> kProbe = {"ProbeHardwareEncoder(0)", "GetHardwareEncoderCaps(18193)",
                                         "ApplyHardwareEncoderCaps(3)",
                                         "GetHardwareEncoderCaps(18193)", "SetHDMode(0)"};
// Six entries, and the hardware codec test counts on that number when it cuts the codec calls out
// of a journal. Change its slice too if a call is added here.
const std::vector<std::string> kCodecsOff = {
    "DisableHardwareEncode(0)", "DisableHardwareEncode(1)", "DisableHardwareEncode(2)",
    "DisableHardwareDecode(0)", "DisableHardwareDecode(1)", "DisableHardwareDecode(2)"};
const std::vector<std::string> kTail = {"SetEncryptAV(0)", "ReleaseHardwareEncoder(18193)"};

// The mediator, the configuration and the user collection are process-wide, so the fixture
// releases them after each test. What an engine did is read from its journal while it lives, and
// from m_releasedCalls once it has been released.
class MediatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_mediator = ConfUIModelMediator::Instance();
        // Both callbacks capture this fixture, which is why TearDown must install an empty
        // watcher. The first runs at creation, early enough for failStart to hit the start that
        // created the engine. It does not reset m_bFailNextStart: later starts fail too until a
        // test clears the flag.
        conference_engine::SetLifecycleWatcher({
            [this](SimulatedEngine& engine) {
                m_receiversAtCreation.push_back(NotificationReceiverImp::LiveCount());
                if (m_bFailNextStart) engine.Faults().failStart = true;
            },
            [this](SimulatedEngine& engine) {
                // Copied here because the journal is reached through the engine, which is about to
                // go; a reference kept for later would dangle.
                m_releasedCalls.push_back(Calls(engine.Journal()));
                m_receiversAtRelease.push_back(NotificationReceiverImp::LiveCount());
            },
        });
    }
    void TearDown() override {
        // Goes first, while the watcher and m_misc still exist: a running engine is released here
        // and reports to the watcher, and the mediator may still hold the address of m_misc.
        ConfUIModelMediator::Release();
        conference_engine::SetLifecycleWatcher({});
        conference_engine::GlobalCreationFaults().failCreate = false;
        meetingdesk::ConfigHolder::Release();
        UserCollectionHolder::Release();
        EXPECT_EQ(NotificationReceiverImp::LiveCount(), 0);
    }

    // StartController applies its options only with a model under this id, so a test that looks at
    // options has to call this before it starts the controller.
    void RegisterMisc() { m_mediator->RegisterModel(kMiscPanelModelId, &m_misc); }
    SimulatedEngine& Engine() {
        // Dereferences the result, so it needs a start that created a controller. Each further
        // StartController replaces the engine, and a reference taken before it must not be used
        // afterwards.
        return *conference_engine::SimulationOf(m_mediator->GetController());
    }
    meetingdesk::CGeneralConfig& General() {
        return meetingdesk::ConfigHolder::Instance()->GetGeneral();
    }
    meetingdesk::CSessionConfig& Session() {
        return meetingdesk::ConfigHolder::Instance()->GetSession();
    }

    ConfUIModelMediator* m_mediator = nullptr;
    CooperatingModel m_misc;
    bool m_bFailNextStart = false;
    std::vector<int> m_receiversAtCreation;
    std::vector<int> m_receiversAtRelease;
    std::vector<std::vector<std::string>> m_releasedCalls;
};

TEST_F(MediatorTest, AStartWithTheDefaultsCallsTheEngineInOrder) {
    RegisterMisc();
    ASSERT_TRUE(m_mediator->StartController(nullptr));
    // Compares the whole sequence, so an added, missing or moved call fails the test, not just a
    // wrong value.
    EXPECT_EQ(Calls(Engine().Journal()), Join(Join(Join(kHead, kProbe), kCodecsOff), kTail));
    EXPECT_EQ(UserCollection::Instance()->GetController(), m_mediator->GetController());
    EXPECT_EQ(ConfStateHolder::Instance()->GetHwEncodeCaps(), 3);
    EXPECT_NE(m_mediator->GetCommand(), nullptr);
    EXPECT_NE(m_mediator->GetMedia(), nullptr);
    EXPECT_NE(m_mediator->GetRecorder(), nullptr);
    EXPECT_NE(m_mediator->GetReceiver(), nullptr);
}

TEST_F(MediatorTest, TheVideoSettingsReachTheEngine) {
    RegisterMisc();
    General().SetRenderType(2);
    General().SetKeepRatio(false);
    Session().SetHDMode(1);
    // A value other than 0 and 1, to show that the engine gets a plain switch: 7 arrives as
    // SetEncryptAV(1). Keeping the ratio is passed on inverted in the same way, false becoming
    // SetIgnoreAspectRatio(1).
    Session().SetEncryptAV(7);
    ASSERT_TRUE(m_mediator->StartController(nullptr));
    const auto calls = Calls(Engine().Journal());
    EXPECT_EQ(calls.front(), "SetRenderType(2)");
    EXPECT_EQ(calls[1], "SetIgnoreAspectRatio(1)");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetHDMode(1)"), calls.end());
    // Second from the end, because releasing the encoder comes after it.
    EXPECT_EQ(calls[calls.size() - 2], "SetEncryptAV(1)");
}

TEST_F(MediatorTest, WithoutAnEncoderHandleNoCapsAreReadAndNothingIsReleased) {
    RegisterMisc();
    // Replaces the fixture's own watcher, so receivers and released calls are not recorded in this
    // test. The fault has to be set at creation, since the probe already runs inside
    // StartController.
    conference_engine::SetLifecycleWatcher({
        [](SimulatedEngine& engine) { engine.Faults().FailOperation("ProbeHardwareEncoder"); },
        {},
    });
    ASSERT_TRUE(m_mediator->StartController(nullptr));
    EXPECT_EQ(Calls(Engine().Journal()),
              Join(Join(Join(kHead, {"ProbeHardwareEncoder(0)", "SetHDMode(0)"}), kCodecsOff),
                   {"SetEncryptAV(0)"}));
    m_mediator->StopController();
}

TEST_F(MediatorTest, EachColourSpaceNameSetsItsCodeAndNoOtherTextSetsOne) {
    struct Case {
        const char* name;
        int code;  // 0: none set
    } cases[] = {{"YUY2", 3}, {"UYVY", 5},  {"RGB24", 6}, {"MJPG", 12}, {"I420", 1},  {"YV12", 2},
                 {"YVYU", 4}, {"RGB32", 7}, {"RGB16", 8}, {"I422", 10}, {"I444", 11}, {"CROP", 13},
                 {"yuy2", 0}, {"Auto", 0},  {"", 0},      {"YUY2 ", 0}};
    RegisterMisc();
    // Every round starts again without a stop. The new engine brings an empty journal, so the
    // count of one below covers this round alone. Lower case, a trailing blank and the empty text
    // set nothing: names must match exactly.
    for (const Case& c : cases) {
        General().SetVideo1ColorSpace(c.name);
        ASSERT_TRUE(m_mediator->StartController(nullptr));
        const auto spaces = Engine().Journal().Calls("SetCaptureColorSpace");
        if (c.code == 0) {
            EXPECT_TRUE(spaces.empty()) << c.name;
        } else {
            ASSERT_EQ(spaces.size(), 1u) << c.name;
            EXPECT_EQ(spaces[0].values, (std::vector<int64_t>{1, c.code})) << c.name;
            // Before the encoder probe.
            EXPECT_EQ(Calls(Engine().Journal())[3],
                      "SetCaptureColorSpace(1," + std::to_string(c.code) + ")");
        }
    }
}

TEST_F(MediatorTest, HardwareCodecsFollowTheSettingsAndTheModuleType) {
    struct Case {
        bool encode;
        bool decode;
        const char* moduleType;
        std::vector<std::string> calls;
    } cases[] = {
        {false, false, "dravenholtium-av", kCodecsOff},
        {true,
         false,
         "dravenholtium-av",
         {"EnableHardwareEncode(0,640,360)", "DisableHardwareEncode(1)",
          "EnableHardwareEncode(2,640,360)", "DisableHardwareDecode(0)", "DisableHardwareDecode(1)",
          "DisableHardwareDecode(2)"}},
        {false,
         true,
         "dravenholtium-av",
         {"DisableHardwareEncode(0)", "DisableHardwareEncode(1)", "DisableHardwareEncode(2)",
          "EnableHardwareDecode(0,640,360)", "EnableHardwareDecode(2,640,360)",
          "DisableHardwareDecode(1)"}},
        {false, true, "tremlux", kCodecsOff},
        {true,
         true,
         "Tremlux",
         {"EnableHardwareEncode(0,640,360)", "DisableHardwareEncode(1)",
          "EnableHardwareEncode(2,640,360)", "EnableHardwareDecode(0,640,360)",
          "EnableHardwareDecode(2,640,360)", "DisableHardwareDecode(1)"}},
    };
    RegisterMisc();
    General().SetHardwareEncodeSize(640, 360);
    // Decoding takes the encoder's size, never its own.
    General().SetHardwareDecodeSize(111, 222);
    // The table also fixes the order. Encoders are handled as 0, 1, 2, but with decoding on,
    // decoders 0 and 2 are enabled before 1 is disabled. The fourth case has decoding switched on
    // and still gets all codecs off because of its module type; the last one, spelled with a
    // capital, does not.
    for (const Case& c : cases) {
        General().SetHardwareEncode(c.encode);
        General().SetHardwareDecode(c.decode);
        Session().SetModuleType(c.moduleType);
        ASSERT_TRUE(m_mediator->StartController(nullptr));
        const auto calls = Calls(Engine().Journal());
        // The last two calls are those of kTail and the six before them are the codec calls, hence
        // the range from end - 8 to end - 2.
        const std::vector<std::string> codecs(calls.end() - 8, calls.end() - 2);
        EXPECT_EQ(codecs, c.calls) << c.encode << c.decode << c.moduleType;
    }
}

TEST_F(MediatorTest, FailedStartsKeepWhatWasCreatedAndApplyNoOption) {
    // No controller.
    conference_engine::GlobalCreationFaults().failCreate = true;
    RegisterMisc();
    EXPECT_FALSE(m_mediator->StartController(nullptr));
    EXPECT_EQ(m_mediator->GetController(), nullptr);
    // The receiver exists although no controller does, so it is made before the controller and
    // kept when creation fails.
    EXPECT_NE(m_mediator->GetReceiver(), nullptr);
    conference_engine::GlobalCreationFaults().failCreate = false;

    // A negative start.
    m_bFailNextStart = true;
    EXPECT_FALSE(m_mediator->StartController(nullptr));
    ASSERT_NE(m_mediator->GetController(), nullptr);
    EXPECT_EQ(
        Calls(Engine().Journal()),
        (std::vector<std::string>{"SetRenderType(6)", "SetIgnoreAspectRatio(0)", "Start(1,0)"}));
    // The controller of a failed start stays with the mediator, but the user collection is not
    // given it.
    EXPECT_EQ(UserCollection::Instance()->GetController(), nullptr);
    m_bFailNextStart = false;

    // No model 4: started, but no option.
    m_mediator->UnregisterModel(kMiscPanelModelId, &m_misc);
    EXPECT_TRUE(m_mediator->StartController(nullptr));
    EXPECT_EQ(Calls(Engine().Journal()), kHead);
    EXPECT_EQ(UserCollection::Instance()->GetController(), nullptr);
}

TEST_F(MediatorTest, ASecondStartReleasesTheFirstControllerWithoutLeavingAndItsReceiverFirst) {
    RegisterMisc();
    ASSERT_TRUE(m_mediator->StartController(nullptr));
    IConferenceController* first = m_mediator->GetController();
    ASSERT_TRUE(m_mediator->StartController(nullptr));
    EXPECT_NE(m_mediator->GetController(), nullptr);
    ASSERT_EQ(m_releasedCalls.size(), 1u);
    EXPECT_EQ(std::count(m_releasedCalls[0].begin(), m_releasedCalls[0].end(), "Leave()"), 0);
    // The old receiver was still there when its controller went, and gone
    // when the next controller was created.
    EXPECT_EQ(m_receiversAtRelease, (std::vector<int>{1}));
    // One receiver at each creation: the second 1 is the new receiver. A 2 would mean that the old
    // one was still alive when the next controller was made.
    EXPECT_EQ(m_receiversAtCreation, (std::vector<int>{1, 1}));
    EXPECT_EQ(NotificationReceiverImp::LiveCount(), 1);
    EXPECT_EQ(UserCollection::Instance()->GetController(), m_mediator->GetController());
    (void)first;
}

TEST_F(MediatorTest, AReleasedControllerDoesNotStayInTheCollection) {
    RegisterMisc();
    ASSERT_TRUE(m_mediator->StartController(nullptr));
    // Set between the two starts, so the first one has already handed its controller to the
    // collection. The second releases that engine and then fails before handing over its own, and
    // a pointer left in the collection would dangle.
    m_bFailNextStart = true;
    EXPECT_FALSE(m_mediator->StartController(nullptr));
    // The failed start left the collection without the released engine.
    EXPECT_EQ(UserCollection::Instance()->GetController(), nullptr);
    EXPECT_EQ(UserCollection::Instance()->GetUserCount(), 0u);
}

TEST_F(MediatorTest, AStartThatCannotCreateAControllerKeepsNoInterfaceOfTheReleasedOne) {
    RegisterMisc();
    ASSERT_TRUE(m_mediator->StartController(nullptr));
    // Creation fails only after a good start, so the command, media and recorder pointers were set
    // from the engine that is now released and have to be cleared with it.
    conference_engine::GlobalCreationFaults().failCreate = true;
    EXPECT_FALSE(m_mediator->StartController(nullptr));
    EXPECT_EQ(m_releasedCalls.size(), 1u);
    EXPECT_EQ(m_mediator->GetController(), nullptr);
    EXPECT_EQ(m_mediator->GetCommand(), nullptr);
    EXPECT_EQ(m_mediator->GetMedia(), nullptr);
    EXPECT_EQ(m_mediator->GetRecorder(), nullptr);
    EXPECT_EQ(UserCollection::Instance()->GetController(), nullptr);
    // Stopping now touches no released engine.
    m_mediator->StopController();
    EXPECT_EQ(m_releasedCalls.size(), 1u);
}

TEST_F(MediatorTest, StopLeavesReleasesAndForgetsEverything) {
    RegisterMisc();
    ASSERT_TRUE(m_mediator->StartController(nullptr));
    m_mediator->StopController();
    ASSERT_EQ(m_releasedCalls.size(), 1u);
    // Leaving is the last controller or media call before the release. A second start and the
    // mediator's own Release both skip it.
    EXPECT_EQ(m_releasedCalls[0].back(), "Leave()");
    EXPECT_EQ(m_mediator->GetController(), nullptr);
    EXPECT_EQ(m_mediator->GetReceiver(), nullptr);
    EXPECT_EQ(m_mediator->GetCommand(), nullptr);
    EXPECT_EQ(m_mediator->GetMedia(), nullptr);
    EXPECT_EQ(m_mediator->GetRecorder(), nullptr);
    EXPECT_EQ(UserCollection::Instance()->GetController(), nullptr);
}

TEST_F(MediatorTest, StopWithoutAStartOnlyClearsTheCollectionsController) {
    SimulatedEngine other;
    // Put into the collection directly, so the mediator knows nothing of this engine: stopping
    // must drop the pointer without making a single call on it.
    UserCollection::Instance()->SetController(&other);
    m_mediator->StopController();
    EXPECT_EQ(UserCollection::Instance()->GetController(), nullptr);
    EXPECT_EQ(other.Journal().Size(), 0u);
    EXPECT_TRUE(m_releasedCalls.empty());
}

TEST_F(MediatorTest, TheExitHandlerReleasesWithoutLeaving) {
    RegisterMisc();
    ASSERT_TRUE(m_mediator->StartController(nullptr));
    ConfUIModelMediator::Release();
    ASSERT_EQ(m_releasedCalls.size(), 1u);
    EXPECT_EQ(std::count(m_releasedCalls[0].begin(), m_releasedCalls[0].end(), "Leave()"), 0);
    EXPECT_EQ(NotificationReceiverImp::LiveCount(), 0);
    // The next use makes a fresh mediator.
    m_mediator = ConfUIModelMediator::Instance();
    EXPECT_EQ(m_mediator->GetController(), nullptr);
    EXPECT_EQ(m_mediator->GetModel(kMiscPanelModelId), nullptr);
}

TEST_F(MediatorTest, MapLayoutPairsBothWays) {
    // No fixed offset links the two columns: 12 and 13 cross over (10312 and 10311), and 15 maps
    // to 10709, far from the rest. One function can serve both directions because the two number
    // ranges do not overlap; 0 means no partner.
    const int table[][2] = {{1, 10300},  {2, 10301},  {3, 10302},  {4, 10303},  {5, 10304},
                            {6, 10305},  {7, 10306},  {8, 10307},  {9, 10308},  {10, 10309},
                            {11, 10310}, {12, 10312}, {13, 10311}, {14, 10313}, {15, 10709}};
    for (const auto& pair : table) {
        EXPECT_EQ(m_mediator->MapLayout(pair[0]), pair[1]) << pair[0];
        EXPECT_EQ(m_mediator->MapLayout(pair[1]), pair[0]) << pair[1];
    }
    for (const int other : {0, 16, -1, 10299, 10314, 10708})
        EXPECT_EQ(m_mediator->MapLayout(other), 0) << other;
}

TEST_F(MediatorTest, TheRegistryKeepsOneModelPerIdAndOnlyItsOwnerRemovesIt) {
    CooperatingModel first;
    CooperatingModel second;
    m_mediator->RegisterModel(kVideoPanelModelId, &first);
    // Registering null is ignored and does not remove the model; removal goes through
    // UnregisterModel, which also checks that the caller is the registered one.
    m_mediator->RegisterModel(kVideoPanelModelId, nullptr);
    EXPECT_EQ(m_mediator->GetModel(kVideoPanelModelId), &first);
    m_mediator->RegisterModel(kVideoPanelModelId, &second);
    EXPECT_EQ(m_mediator->GetModel(kVideoPanelModelId), &second);
    // The replaced model going away leaves its successor registered.
    m_mediator->UnregisterModel(kVideoPanelModelId, &first);
    EXPECT_EQ(m_mediator->GetModel(kVideoPanelModelId), &second);
    m_mediator->UnregisterModel(kVideoPanelModelId, &second);
    EXPECT_EQ(m_mediator->GetModel(kVideoPanelModelId), nullptr);
    EXPECT_EQ(m_mediator->GetModel(kFrameModelId), nullptr);
}

TEST_F(MediatorTest, ForwardingReachesOnlyTheModelOfTheId) {
    CooperatingModel frame;
    m_mediator->RegisterModel(kFrameModelId, &frame);
    AbsCmdArgs args(12, 3);
    m_mediator->ForwardToModel(kParticipantListModelId, &args);
    EXPECT_TRUE(frame.m_received.empty());
    m_mediator->ForwardToModel(kFrameModelId, &args);
    EXPECT_EQ(frame.m_received, (std::vector<ICmdArgs*>{&args}));
    // The mediator outlives this local model until TearDown, so its address has to be taken out
    // before the function ends.
    m_mediator->UnregisterModel(kFrameModelId, &frame);
}

}  // namespace
