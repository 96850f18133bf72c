// The chain of message visitors: its order from the head, the first-match
// walk that hands each record to exactly one visitor, and the ownership of
// the chain (deleting the head frees every visitor once).

#include <gtest/gtest.h>

#include <typeindex>
#include <typeinfo>
#include <vector>

#include "logic/core/message_args.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/message_visitor_imp.h"

namespace {

struct Position {
    int id;
    std::type_index type;
};

// From the head: the message id and the class of each position.
const Position kChain[] = {
    {16, typeid(AudioMeterMsgVisitor)},
    {17, typeid(VideoBpsMsgVisitor)},
    {24, typeid(DrawingVideoMsgVisitor)},
    {1, typeid(ChannelMessageVisitor)},
    {3, typeid(EnterConferneceMessageVisitor)},
    {5, typeid(ExitConferenceMsgVisitor)},
    {8, typeid(ParticipantsStateChangedMsgVisitor)},
    {25, typeid(ActiveSpeakerMsgVisitor)},
    {4, typeid(DisconnectedMsgVisitor)},
    {10, typeid(OpenVideoChannelMsgVisitor)},
    {11, typeid(CloseVideoChannelMsgVisitor)},
    {6, typeid(ParticipantEnterMsgVisitor)},
    {7, typeid(ParticipantExitMsgVisitor)},
    {12, typeid(ModeratorChangedMsgVisitor)},
    {13, typeid(BecomeParticipantMsgVisitor)},
    {14, typeid(PresenterChangedMsgVisitor)},
    {15, typeid(SpeakerChangedMsgVisitor)},
    {23, typeid(InviteSpeakerMsgVisitor)},
    {26, typeid(ConfModeChangedMsgVisitor)},
    {27, typeid(MonitoredParticpantMsgVisitor)},
    {28, typeid(BossChangedMsgVisitor)},
    {29, typeid(InviteToPresenterMsgVisitor)},
    {30, typeid(RemoteVideoMsgVisitor)},
    {31, typeid(RemoteAudioMsgVisitor)},
    {20, typeid(LayoutChangedMsgVisitor)},
    {18, typeid(ChatMsgVisitor)},
    {39, typeid(PollingMsgVisitor)},
    {40, typeid(FileTransMsgVistor)},
    {41, typeid(FileTransMsgVistor)},
    {42, typeid(FileTransMsgVistor)},
    {44, typeid(AppShareStatusMsgVisitor)},
    {45, typeid(ReloadTocMsgVisitor)},
    {46, typeid(AppShareGoToTocMsgVisitor)},
    {47, typeid(AppShareVideoDataMsgVisitor)},
    {48, typeid(AppShareDeleteTocMsgVisitor)},
    {49, typeid(ParticipantCheckInMsgVisitor)},
    {50, typeid(ParticipantCheckOutMsgVisitor)},
    {32, typeid(LocalVideoMsgVisitor)},
    {33, typeid(LocalAudioMsgVisitor)},
    {51, typeid(MicVolumeChangedMsgVisitor)},
    {52, typeid(SpeakerVolumeChangedVisitor)},
    {54, typeid(SpeakerMuteChangedMsgVisitor)},
    {53, typeid(MicMuteChangedMsgVisitor)},
    {57, typeid(EnableStartSecondEyeMsgVisitor)},
    {60, typeid(RenderSecondEyeVideoMsgVisitor)},
    {58, typeid(OpenSecondEyeViewSideMsgVisitor)},
    {61, typeid(SecondEyePlayingProgressMsgVisitor)},
    {59, typeid(StopSecondEyeViewSideMsgVisitor)},
    {63, typeid(SecondEyeSpeakerVolumeMsgVisitor)},
    {62, typeid(SecondEyeAudioMeterMsgVisitor)},
    {19, typeid(AttentionMsgVisitor)},
    {70, typeid(RequestUserToStartScreenSharingMsgVisitor)},
    {94, typeid(MulticastConnInfoMsgVisitor)},
    {95, typeid(RestartConferenceMsgVisitor)},
    {91, typeid(MainStreamBreakedMsgVisitor)},
    {92, typeid(FullAppShareViewMsgVisitor)},
    {93, typeid(RestoreShareEncodingSizeMsgVisitor)},
    {90, typeid(RestoreOringalUserNameMsgVisitor)},
    {88, typeid(SetBannerMsgVisitor)},
    {89, typeid(EnableBannerMsgVisitor)},
    {87, typeid(EnableRecordingMsgVisitor)},
    {86, typeid(CloseSpecifiedShareMsgVisitor)},
    {85, typeid(ShowAppShareViewerMsgVisitor)},
    {82, typeid(EnableStartingAppShareMsgVisitor)},
    {83, typeid(OpenAppShareViewerMsgVisitor)},
    {84, typeid(CloseAppShareviewerMsgVisitor)},
    {81, typeid(BigConfViewChangedMsgVisitor)},
    {80, typeid(ResetVideoParentMsgVisitor)},
    {79, typeid(ScreenHolderChangedMsgVisitor)},
    {78, typeid(HandUpStatusChangedMsgVisitor)},
    {77, typeid(LocalVideoSizeChangedMsgVisitor)},
    {76, typeid(RecorderSavingStatusMsgVisitor)},
    {75, typeid(SessionRoomVideoSiezeChangedMsgVisitor)},
    {74, typeid(HardwareGraphicsAcceMsgVisitor)},
    {73, typeid(AppShareOpenStatusMsgVisitor)},
    {71, typeid(ScreenShareMouseMsgVisitor)},
    {72, typeid(ScreenShareKeyboardMsgVisitor)},
    {34, typeid(StartScreenSharingMsgVisitor)},
    {35, typeid(AttachScreenShareViewMsgVisitor)},
    {36, typeid(StopScreenSharingMsgVisitor)},
    {37, typeid(DrawScreenShareVideoMsgVisitor)},
    {64, typeid(ActivateVideoMsgVisitor)},
    {66, typeid(RotationLayoutMsgVisitor)},
    {67, typeid(RotationVideoMsgVisitor)},
    {68, typeid(LockUserMsgVisitor)},
    {69, typeid(LoginInfoMsgVisitor)},
    {56, typeid(EnableSessionAudioMsgVisitor)},
    {55, typeid(EnableSessionVideoMsgVisitor)},
    {65, typeid(PresenterTabItemChangedMsgVisitor)},
    {96, typeid(CustomMsgArgsVisitor)},
};
static_assert(sizeof(kChain) / sizeof(kChain[0]) == 90);

// Notes which position acted on a record and how many probes went.
struct Hits {
    std::vector<int> positions;
    int deleted = 0;
};

// A visitor of the class under test whose reaction only notes its position.
template <typename Visitor>
class Probe : public Visitor {
public:
    Probe(int position, int id, Hits& hits)
        : Visitor(nullptr, id), m_nPosition(position), m_hits(hits) {}
    ~Probe() override { ++m_hits.deleted; }

protected:
    void OnAction(IMessageArgs* /*record*/) override { m_hits.positions.push_back(m_nPosition); }

private:
    const int m_nPosition;
    Hits& m_hits;
};

class ProbeChain {
public:
    explicit ProbeChain(Hits& hits) : m_hits(hits) {
        Add<AudioMeterMsgVisitor>(16);
        Add<VideoBpsMsgVisitor>(17);
        Add<DrawingVideoMsgVisitor>(24);
        Add<ChannelMessageVisitor>(1);
        Add<EnterConferneceMessageVisitor>(3);
        Add<ExitConferenceMsgVisitor>(5);
        Add<ParticipantsStateChangedMsgVisitor>(8);
        Add<ActiveSpeakerMsgVisitor>(25);
        Add<DisconnectedMsgVisitor>(4);
        Add<OpenVideoChannelMsgVisitor>(10);
        Add<CloseVideoChannelMsgVisitor>(11);
        Add<ParticipantEnterMsgVisitor>(6);
        Add<ParticipantExitMsgVisitor>(7);
        Add<ModeratorChangedMsgVisitor>(12);
        Add<BecomeParticipantMsgVisitor>(13);
        Add<PresenterChangedMsgVisitor>(14);
        Add<SpeakerChangedMsgVisitor>(15);
        Add<InviteSpeakerMsgVisitor>(23);
        Add<ConfModeChangedMsgVisitor>(26);
        Add<MonitoredParticpantMsgVisitor>(27);
        Add<BossChangedMsgVisitor>(28);
        Add<InviteToPresenterMsgVisitor>(29);
        Add<RemoteVideoMsgVisitor>(30);
        Add<RemoteAudioMsgVisitor>(31);
        Add<LayoutChangedMsgVisitor>(20);
        Add<ChatMsgVisitor>(18);
        Add<PollingMsgVisitor>(39);
        Add<FileTransMsgVistor>(40);
        Add<FileTransMsgVistor>(41);
        Add<FileTransMsgVistor>(42);
        Add<AppShareStatusMsgVisitor>(44);
        Add<ReloadTocMsgVisitor>(45);
        Add<AppShareGoToTocMsgVisitor>(46);
        Add<AppShareVideoDataMsgVisitor>(47);
        Add<AppShareDeleteTocMsgVisitor>(48);
        Add<ParticipantCheckInMsgVisitor>(49);
        Add<ParticipantCheckOutMsgVisitor>(50);
        Add<LocalVideoMsgVisitor>(32);
        Add<LocalAudioMsgVisitor>(33);
        Add<MicVolumeChangedMsgVisitor>(51);
        Add<SpeakerVolumeChangedVisitor>(52);
        Add<SpeakerMuteChangedMsgVisitor>(54);
        Add<MicMuteChangedMsgVisitor>(53);
        Add<EnableStartSecondEyeMsgVisitor>(57);
        Add<RenderSecondEyeVideoMsgVisitor>(60);
        Add<OpenSecondEyeViewSideMsgVisitor>(58);
        Add<SecondEyePlayingProgressMsgVisitor>(61);
        Add<StopSecondEyeViewSideMsgVisitor>(59);
        Add<SecondEyeSpeakerVolumeMsgVisitor>(63);
        Add<SecondEyeAudioMeterMsgVisitor>(62);
        Add<AttentionMsgVisitor>(19);
        Add<RequestUserToStartScreenSharingMsgVisitor>(70);
        Add<MulticastConnInfoMsgVisitor>(94);
        Add<RestartConferenceMsgVisitor>(95);
        Add<MainStreamBreakedMsgVisitor>(91);
        Add<FullAppShareViewMsgVisitor>(92);
        Add<RestoreShareEncodingSizeMsgVisitor>(93);
        Add<RestoreOringalUserNameMsgVisitor>(90);
        Add<SetBannerMsgVisitor>(88);
        Add<EnableBannerMsgVisitor>(89);
        Add<EnableRecordingMsgVisitor>(87);
        Add<CloseSpecifiedShareMsgVisitor>(86);
        Add<ShowAppShareViewerMsgVisitor>(85);
        Add<EnableStartingAppShareMsgVisitor>(82);
        Add<OpenAppShareViewerMsgVisitor>(83);
        Add<CloseAppShareviewerMsgVisitor>(84);
        Add<BigConfViewChangedMsgVisitor>(81);
        Add<ResetVideoParentMsgVisitor>(80);
        Add<ScreenHolderChangedMsgVisitor>(79);
        Add<HandUpStatusChangedMsgVisitor>(78);
        Add<LocalVideoSizeChangedMsgVisitor>(77);
        Add<RecorderSavingStatusMsgVisitor>(76);
        Add<SessionRoomVideoSiezeChangedMsgVisitor>(75);
        Add<HardwareGraphicsAcceMsgVisitor>(74);
        Add<AppShareOpenStatusMsgVisitor>(73);
        Add<ScreenShareMouseMsgVisitor>(71);
        Add<ScreenShareKeyboardMsgVisitor>(72);
        Add<StartScreenSharingMsgVisitor>(34);
        Add<AttachScreenShareViewMsgVisitor>(35);
        Add<StopScreenSharingMsgVisitor>(36);
        Add<DrawScreenShareVideoMsgVisitor>(37);
        Add<ActivateVideoMsgVisitor>(64);
        Add<RotationLayoutMsgVisitor>(66);
        Add<RotationVideoMsgVisitor>(67);
        Add<LockUserMsgVisitor>(68);
        Add<LoginInfoMsgVisitor>(69);
        Add<EnableSessionAudioMsgVisitor>(56);
        Add<EnableSessionVideoMsgVisitor>(55);
        Add<PresenterTabItemChangedMsgVisitor>(65);
        Add<CustomMsgArgsVisitor>(96);
    }
    ~ProbeChain() { delete m_pHead; }
    IMessageArgsVisitor* Head() const { return m_pHead; }
    void Release() {
        delete m_pHead;
        m_pHead = nullptr;
    }

private:
    template <typename Visitor>
    void Add(int id) {
        auto* probe = new Probe<Visitor>(++m_nCount, id, m_hits);
        EXPECT_EQ(std::type_index(typeid(Visitor)), kChain[m_nCount - 1].type)
            << "position " << m_nCount;
        if (m_pTail == nullptr)
            m_pHead = probe;
        else
            EXPECT_EQ(m_pTail->SetNext(probe), probe);
        m_pTail = probe;
    }

    Hits& m_hits;
    IMessageArgsVisitor* m_pHead = nullptr;
    IMessageArgsVisitor* m_pTail = nullptr;
    int m_nCount = 0;
};

int PositionOf(int id) {
    for (int i = 0; i < 90; ++i)
        if (kChain[i].id == id) return i + 1;
    return 0;
}

class VisitorChainTest : public ::testing::Test {
protected:
    void TearDown() override { ConfUIModelMediator::Release(); }
};

TEST_F(VisitorChainTest, TheMediatorsChainHoldsEachVisitorAtItsPosition) {
    IMessageArgsVisitor* visitor = ConfUIModelMediator::Instance()->GetVisitorChain();
    int position = 0;
    for (; visitor != nullptr && position < 100; visitor = visitor->GetNext(), ++position) {
        ASSERT_LT(position, 90);
        const auto* own = dynamic_cast<const AbsMessageVisitor*>(visitor);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->GetMessageId(), kChain[position].id) << "position " << position + 1;
        EXPECT_EQ(std::type_index(typeid(*visitor)), kChain[position].type)
            << "position " << position + 1;
    }
    EXPECT_EQ(position, kMessageVisitorCount);
}

TEST_F(VisitorChainTest, EachIdReachesExactlyTheVisitorAtItsPosition) {
    Hits hits;
    ProbeChain chain(hits);
    for (int id = 0; id <= 97; ++id) {
        AbsMessageArgs record(id, 0);
        record.Accept(chain.Head());
        const int position = PositionOf(id);
        if (position == 0)
            EXPECT_TRUE(hits.positions.empty()) << "id " << id;
        else
            EXPECT_EQ(hits.positions, std::vector<int>{position}) << "id " << id;
        hits.positions.clear();
    }
    for (const int unhandled : {2, 9, 21, 22, 38, 43, 97}) EXPECT_EQ(PositionOf(unhandled), 0);
}

TEST_F(VisitorChainTest, TheThreeFileTransferVisitorsTakeOnlyTheirOwnId) {
    Hits hits;
    ProbeChain chain(hits);
    const int expected[][2] = {{40, 28}, {41, 29}, {42, 30}};
    for (const auto& pair : expected) {
        AbsMessageArgs record(pair[0], 0);
        chain.Head()->Visit(&record);
        EXPECT_EQ(hits.positions, std::vector<int>{pair[1]}) << pair[0];
        hits.positions.clear();
    }
}

TEST_F(VisitorChainTest, DeletingTheHeadFreesEveryVisitorOnce) {
    Hits hits;
    ProbeChain chain(hits);
    chain.Release();
    EXPECT_EQ(hits.deleted, 90);
}

TEST_F(VisitorChainTest, SetNextReturnsItsArgumentSoCallsChain) {
    auto* head = new ChatMsgVisitor(nullptr, kMsgChat);
    auto* second = new PollingMsgVisitor(nullptr, kMsgPolling);
    auto* third = new CustomMsgArgsVisitor(nullptr, kMsgCustomMessage);
    EXPECT_EQ(head->SetNext(second)->SetNext(third), third);
    EXPECT_EQ(head->GetNext(), second);
    EXPECT_EQ(second->GetNext(), third);
    EXPECT_EQ(third->GetNext(), nullptr);
    delete head;
}

TEST_F(VisitorChainTest, TheMediatorDispatchesEveryIdAndANullRecordSafely) {
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    for (int id = 0; id <= 97; ++id) {
        AbsMessageArgs record(id, 0);
        mediator->Dispatch(&record);
    }
    mediator->Dispatch(nullptr);
    mediator->GetVisitorChain()->Visit(nullptr);
}

}  // namespace
