/*
 * Declares the link type of a chain of responsibility, generates the chain's classes from a macro
 * list, and declares the decoding of the server's login header. Each link keeps one message id,
 * one mediator and an owning pointer to the next link, so the head that BuildMessageVisitorChain
 * returns owns everything behind it. A record enters at the head and moves from link to link until
 * an id matches. The ids in the rows are all different, so the order of the rows only decides how
 * many links a record passes. The login part turns wire bytes into plain fields, whose command
 * flag decides whether the menu commands run.
 */
#pragma once
// The chain of message visitors: one visitor per handled message id, each
// handing a record it does not take to the next. A record is handled by the
// first visitor whose id matches; one that no visitor takes is dropped.
//
// Conventions every reaction shares: a null record does nothing; models are
// looked up afresh on every call and a step whose model is not registered is
// skipped; a visitor that marks the participants stale does so first; users
// are held only for the call; texts shown to the user are translated, logged
// texts are not; a payload buffer a visitor takes is freed before it returns,
// also without a model.

#include <cstddef>
#include <cstdint>

#include "logic/core/message_args.h"

// Only pointers to the mediator appear in this header, so a forward declaration is enough and
// users of the chain are spared the mediator's own includes.
class ConfUIModelMediator;

// Common part of the links: a subclass supplies its reaction in OnAction, while the id, the
// mediator and the ownership of the tail stay private here, out of the reaction's reach.
class AbsMessageVisitor : public IMessageArgsVisitor {
public:
    // A new link has no successor, so it is a complete chain of one until SetNext is called. The
    // id is passed in and not tied to the class, which lets one class serve several messages, as
    // FileTransMsgVistor does for 40, 41 and 42.
    AbsMessageVisitor(ConfUIModelMediator* mediator, int messageId)
        : m_nMessageId(messageId), m_pMediator(mediator) {}
    // Deletes the rest of the chain.
    ~AbsMessageVisitor() override;
    // A copy would hold the same m_pNext, and both destructors would then delete the same tail.
    AbsMessageVisitor(const AbsMessageVisitor&) = delete;
    // Assignment is ruled out for the same reason; it would also lose the tail this link already
    // owns.
    AbsMessageVisitor& operator=(const AbsMessageVisitor&) = delete;

    // Entry point for a record, normally called on the head. With the rows below, a record with id
    // 41 is passed on by 28 links and taken at position 29; id 2 has no row, so such a record runs
    // through all 90 links and is dropped.
    void Visit(IMessageArgs* record) override;
    // Takes ownership of next and returns it, so that calls can be chained.
    IMessageArgsVisitor* SetNext(IMessageArgsVisitor* next) override;
    // The successor stays owned by this link: a caller may walk along the chain with it but must
    // not delete it. Null marks the last link.
    IMessageArgsVisitor* GetNext() override { return m_pNext; }
    int GetMessageId() const { return m_nMessageId; }

protected:
    // Runs the link's own reaction to a record meant for it. The record is only lent, and handing
    // on is not the reaction's business. The empty default makes the override optional for a
    // subclass, but the classes generated below all declare one and so need a definition.
    virtual void OnAction(IMessageArgs* /*record*/) {}
    // Reactions ask for their models through this pointer at the time of the call. Keeping a model
    // pointer in a visitor instead would leave it dangling once that model is unregistered and
    // destroyed.
    ConfUIModelMediator* GetMediator() const { return m_pMediator; }

private:
    // Owned: deleting this link takes the whole tail with it, so deleting the head is enough to
    // free the chain and no link behind it may be deleted separately.
    IMessageArgsVisitor* m_pNext = nullptr;
    // Const, so the id a link answers to cannot change while the chain is in use.
    const int m_nMessageId;
    // Lent by whoever builds the chain, and shared by its links. The mediator has to outlive the
    // chain, because reactions go through it whenever a message arrives.
    ConfUIModelMediator* const m_pMediator;
};

// The classes of the chain.
#define V7_MESSAGE_VISITOR_CLASSES(X)            \
    X(AudioMeterMsgVisitor)                      \
    X(VideoBpsMsgVisitor)                        \
    X(DrawingVideoMsgVisitor)                    \
    X(ChannelMessageVisitor)                     \
    X(EnterConferneceMessageVisitor)             \
    X(ExitConferenceMsgVisitor)                  \
    X(ParticipantsStateChangedMsgVisitor)        \
    X(ActiveSpeakerMsgVisitor)                   \
    X(DisconnectedMsgVisitor)                    \
    X(OpenVideoChannelMsgVisitor)                \
    X(CloseVideoChannelMsgVisitor)               \
    X(ParticipantEnterMsgVisitor)                \
    X(ParticipantExitMsgVisitor)                 \
    X(ModeratorChangedMsgVisitor)                \
    X(BecomeParticipantMsgVisitor)               \
    X(PresenterChangedMsgVisitor)                \
    X(SpeakerChangedMsgVisitor)                  \
    X(InviteSpeakerMsgVisitor)                   \
    X(ConfModeChangedMsgVisitor)                 \
    X(MonitoredParticpantMsgVisitor)             \
    X(BossChangedMsgVisitor)                     \
    X(InviteToPresenterMsgVisitor)               \
    X(RemoteVideoMsgVisitor)                     \
    X(RemoteAudioMsgVisitor)                     \
    X(LayoutChangedMsgVisitor)                   \
    X(ChatMsgVisitor)                            \
    X(PollingMsgVisitor)                         \
    X(FileTransMsgVistor)                        \
    X(AppShareStatusMsgVisitor)                  \
    X(ReloadTocMsgVisitor)                       \
    X(AppShareGoToTocMsgVisitor)                 \
    X(AppShareVideoDataMsgVisitor)               \
    X(AppShareDeleteTocMsgVisitor)               \
    X(ParticipantCheckInMsgVisitor)              \
    X(ParticipantCheckOutMsgVisitor)             \
    X(LocalVideoMsgVisitor)                      \
    X(LocalAudioMsgVisitor)                      \
    X(MicVolumeChangedMsgVisitor)                \
    X(SpeakerVolumeChangedVisitor)               \
    X(SpeakerMuteChangedMsgVisitor)              \
    X(MicMuteChangedMsgVisitor)                  \
    X(EnableStartSecondEyeMsgVisitor)            \
    X(RenderSecondEyeVideoMsgVisitor)            \
    X(OpenSecondEyeViewSideMsgVisitor)           \
    X(SecondEyePlayingProgressMsgVisitor)        \
    X(StopSecondEyeViewSideMsgVisitor)           \
    X(SecondEyeSpeakerVolumeMsgVisitor)          \
    X(SecondEyeAudioMeterMsgVisitor)             \
    X(AttentionMsgVisitor)                       \
    X(RequestUserToStartScreenSharingMsgVisitor) \
    X(MulticastConnInfoMsgVisitor)               \
    X(RestartConferenceMsgVisitor)               \
    X(MainStreamBreakedMsgVisitor)               \
    X(FullAppShareViewMsgVisitor)                \
    X(RestoreShareEncodingSizeMsgVisitor)        \
    X(RestoreOringalUserNameMsgVisitor)          \
    X(SetBannerMsgVisitor)                       \
    X(EnableBannerMsgVisitor)                    \
    X(EnableRecordingMsgVisitor)                 \
    X(CloseSpecifiedShareMsgVisitor)             \
    X(ShowAppShareViewerMsgVisitor)              \
    X(EnableStartingAppShareMsgVisitor)          \
    X(OpenAppShareViewerMsgVisitor)              \
    X(CloseAppShareviewerMsgVisitor)             \
    X(BigConfViewChangedMsgVisitor)              \
    X(ResetVideoParentMsgVisitor)                \
    X(ScreenHolderChangedMsgVisitor)             \
    X(HandUpStatusChangedMsgVisitor)             \
    X(LocalVideoSizeChangedMsgVisitor)           \
    X(RecorderSavingStatusMsgVisitor)            \
    X(SessionRoomVideoSiezeChangedMsgVisitor)    \
    X(HardwareGraphicsAcceMsgVisitor)            \
    X(AppShareOpenStatusMsgVisitor)              \
    X(ScreenShareMouseMsgVisitor)                \
    X(ScreenShareKeyboardMsgVisitor)             \
    X(StartScreenSharingMsgVisitor)              \
    X(AttachScreenShareViewMsgVisitor)           \
    X(StopScreenSharingMsgVisitor)               \
    X(DrawScreenShareVideoMsgVisitor)            \
    X(ActivateVideoMsgVisitor)                   \
    X(RotationLayoutMsgVisitor)                  \
    X(RotationVideoMsgVisitor)                   \
    X(LockUserMsgVisitor)                        \
    X(LoginInfoMsgVisitor)                       \
    X(EnableSessionAudioMsgVisitor)              \
    X(EnableSessionVideoMsgVisitor)              \
    X(PresenterTabItemChangedMsgVisitor)         \
    X(CustomMsgArgsVisitor)

// The chain from its head: (position, message id, class).
#define V7_MESSAGE_VISITOR_CHAIN(X)                      \
    X(1, 16, AudioMeterMsgVisitor)                       \
    X(2, 17, VideoBpsMsgVisitor)                         \
    X(3, 24, DrawingVideoMsgVisitor)                     \
    X(4, 1, ChannelMessageVisitor)                       \
    X(5, 3, EnterConferneceMessageVisitor)               \
    X(6, 5, ExitConferenceMsgVisitor)                    \
    X(7, 8, ParticipantsStateChangedMsgVisitor)          \
    X(8, 25, ActiveSpeakerMsgVisitor)                    \
    X(9, 4, DisconnectedMsgVisitor)                      \
    X(10, 10, OpenVideoChannelMsgVisitor)                \
    X(11, 11, CloseVideoChannelMsgVisitor)               \
    X(12, 6, ParticipantEnterMsgVisitor)                 \
    X(13, 7, ParticipantExitMsgVisitor)                  \
    X(14, 12, ModeratorChangedMsgVisitor)                \
    X(15, 13, BecomeParticipantMsgVisitor)               \
    X(16, 14, PresenterChangedMsgVisitor)                \
    X(17, 15, SpeakerChangedMsgVisitor)                  \
    X(18, 23, InviteSpeakerMsgVisitor)                   \
    X(19, 26, ConfModeChangedMsgVisitor)                 \
    X(20, 27, MonitoredParticpantMsgVisitor)             \
    X(21, 28, BossChangedMsgVisitor)                     \
    X(22, 29, InviteToPresenterMsgVisitor)               \
    X(23, 30, RemoteVideoMsgVisitor)                     \
    X(24, 31, RemoteAudioMsgVisitor)                     \
    X(25, 20, LayoutChangedMsgVisitor)                   \
    X(26, 18, ChatMsgVisitor)                            \
    X(27, 39, PollingMsgVisitor)                         \
    X(28, 40, FileTransMsgVistor)                        \
    X(29, 41, FileTransMsgVistor)                        \
    X(30, 42, FileTransMsgVistor)                        \
    X(31, 44, AppShareStatusMsgVisitor)                  \
    X(32, 45, ReloadTocMsgVisitor)                       \
    X(33, 46, AppShareGoToTocMsgVisitor)                 \
    X(34, 47, AppShareVideoDataMsgVisitor)               \
    X(35, 48, AppShareDeleteTocMsgVisitor)               \
    X(36, 49, ParticipantCheckInMsgVisitor)              \
    X(37, 50, ParticipantCheckOutMsgVisitor)             \
    X(38, 32, LocalVideoMsgVisitor)                      \
    X(39, 33, LocalAudioMsgVisitor)                      \
    X(40, 51, MicVolumeChangedMsgVisitor)                \
    X(41, 52, SpeakerVolumeChangedVisitor)               \
    X(42, 54, SpeakerMuteChangedMsgVisitor)              \
    X(43, 53, MicMuteChangedMsgVisitor)                  \
    X(44, 57, EnableStartSecondEyeMsgVisitor)            \
    X(45, 60, RenderSecondEyeVideoMsgVisitor)            \
    X(46, 58, OpenSecondEyeViewSideMsgVisitor)           \
    X(47, 61, SecondEyePlayingProgressMsgVisitor)        \
    X(48, 59, StopSecondEyeViewSideMsgVisitor)           \
    X(49, 63, SecondEyeSpeakerVolumeMsgVisitor)          \
    X(50, 62, SecondEyeAudioMeterMsgVisitor)             \
    X(51, 19, AttentionMsgVisitor)                       \
    X(52, 70, RequestUserToStartScreenSharingMsgVisitor) \
    X(53, 94, MulticastConnInfoMsgVisitor)               \
    X(54, 95, RestartConferenceMsgVisitor)               \
    X(55, 91, MainStreamBreakedMsgVisitor)               \
    X(56, 92, FullAppShareViewMsgVisitor)                \
    X(57, 93, RestoreShareEncodingSizeMsgVisitor)        \
    X(58, 90, RestoreOringalUserNameMsgVisitor)          \
    X(59, 88, SetBannerMsgVisitor)                       \
    X(60, 89, EnableBannerMsgVisitor)                    \
    X(61, 87, EnableRecordingMsgVisitor)                 \
    X(62, 86, CloseSpecifiedShareMsgVisitor)             \
    X(63, 85, ShowAppShareViewerMsgVisitor)              \
    X(64, 82, EnableStartingAppShareMsgVisitor)          \
    X(65, 83, OpenAppShareViewerMsgVisitor)              \
    X(66, 84, CloseAppShareviewerMsgVisitor)             \
    X(67, 81, BigConfViewChangedMsgVisitor)              \
    X(68, 80, ResetVideoParentMsgVisitor)                \
    X(69, 79, ScreenHolderChangedMsgVisitor)             \
    X(70, 78, HandUpStatusChangedMsgVisitor)             \
    X(71, 77, LocalVideoSizeChangedMsgVisitor)           \
    X(72, 76, RecorderSavingStatusMsgVisitor)            \
    X(73, 75, SessionRoomVideoSiezeChangedMsgVisitor)    \
    X(74, 74, HardwareGraphicsAcceMsgVisitor)            \
    X(75, 73, AppShareOpenStatusMsgVisitor)              \
    X(76, 71, ScreenShareMouseMsgVisitor)                \
    X(77, 72, ScreenShareKeyboardMsgVisitor)             \
    X(78, 34, StartScreenSharingMsgVisitor)              \
    X(79, 35, AttachScreenShareViewMsgVisitor)           \
    X(80, 36, StopScreenSharingMsgVisitor)               \
    X(81, 37, DrawScreenShareVideoMsgVisitor)            \
    X(82, 64, ActivateVideoMsgVisitor)                   \
    X(83, 66, RotationLayoutMsgVisitor)                  \
    X(84, 67, RotationVideoMsgVisitor)                   \
    X(85, 68, LockUserMsgVisitor)                        \
    X(86, 69, LoginInfoMsgVisitor)                       \
    X(87, 56, EnableSessionAudioMsgVisitor)              \
    X(88, 55, EnableSessionVideoMsgVisitor)              \
    X(89, 65, PresenterTabItemChangedMsgVisitor)         \
    X(90, 96, CustomMsgArgsVisitor)

// Generates one class per name, with a constructor that passes both values straight to the base.
// To add a message, define the class's OnAction, list the class once in
// V7_MESSAGE_VISITOR_CLASSES, give it a row with an unused id in V7_MESSAGE_VISITOR_CHAIN and
// raise kMessageVisitorCount with the rows. Without the OnAction definition the program does not
// link.
#define V7_DECLARE_MESSAGE_VISITOR(Class)                   \
    class Class : public AbsMessageVisitor {                \
    public:                                                 \
        Class(ConfUIModelMediator* mediator, int messageId) \
            : AbsMessageVisitor(mediator, messageId) {}     \
                                                            \
    protected:                                              \
        void OnAction(IMessageArgs* record) override;       \
    };
// Gives 88 classes for 90 rows, because FileTransMsgVistor fills three rows. This is why the class
// list is kept apart from the chain: generating classes from the rows would define that one three
// times and fail to compile.
V7_MESSAGE_VISITOR_CLASSES(V7_DECLARE_MESSAGE_VISITOR)
#undef V7_DECLARE_MESSAGE_VISITOR

constexpr int kMessageVisitorCount = 90;

// Builds the whole chain for the mediator and returns its head (owned by the caller).
IMessageArgsVisitor* BuildMessageVisitorChain(ConfUIModelMediator* mediator);

// A second video's length as "hh:mm:ss".
wxString SecondVideoDurationText(unsigned seconds);

// The parts of the server's login header that the client uses.
struct LoginHeaderFields {
    // These members hold decoded values and are not an image of the wire bytes: they add up to 19
    // bytes before padding, while the header has 24. Copying the buffer over the struct would
    // therefore fill them wrongly; ParseLoginHeader is the way in. As an example of the packed
    // capture size, 1280 by 720 is 0x050002D0, with 0x0500 as the width and 0x02D0 as the height.
    uint16_t wRotationSource = 0;
    uint16_t wVideoRotationMode = 0;
    // The camera size the server chose, width in the high half.
    uint32_t dwCaptureSize = 0;
    // Sixteen bits wide, so it widens without loss to the int ids used by the models, where 0
    // stands for nobody.
    uint16_t wOwnUserId = 0;
    uint32_t dwLoginValue = 0;
    uint16_t wLayoutMessageId = 0;
    // Signed, and the one member that does not start at zero: -1 keeps a struct that no header has
    // filled apart from one whose header carried 0.
    int16_t nLoginInfoValue = -1;
    // Gates the LoginMenuCommand values below. It starts as false, and a failed parse leaves the
    // struct untouched, so a fresh struct never triggers them after a bad header.
    bool bCommandFlag = false;
};

// The header's length on the wire.
constexpr size_t kLoginHeaderSize = 24;

// Reads the header's fields, little-endian whatever the machine; false (and
// `out` untouched) for a null buffer or one shorter than kLoginHeaderSize.
[[nodiscard]] bool ParseLoginHeader(const uint8_t* bytes, size_t length, LoginHeaderFields& out);

// The menu commands that a login header with its command flag makes the frame run.
enum LoginMenuCommand : int {
    // The values are written out because they have to equal the ids the frame handles; the order
    // of the entries means nothing, and renumbering one here alone would make the frame miss it.
    kLoginCmdBossSecretary = 11004,
    kLoginCmdLectureLayout = 10301,
    // Goes together with kCustomSessionToolValue: the event for this id has to carry that integer,
    // so sending the bare id is not enough.
    kLoginCmdCustomSessionTool = 13105,
};
// The integer that the custom-session tool's command carries.
constexpr int kCustomSessionToolValue = 99;
