#pragma once
// The conference messages: one immutable record per engine notification,
// built on the engine's thread and read on the GUI thread. Every record owns
// what it carries (texts, arrays, pictures, frames, record copies) and frees
// it in its destructor; whoever reads a record only reads it, and releasing
// the last shared pointer frees everything.

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "conference_engine/engine_records.h"

class IMessageArgs;
class wxEvtHandler;

// Message ids, 1 to 96.
enum ConfMessageId : int {
    kMsgChannelConnection = 1,
    kMsgEnterConference = 3,
    kMsgDisconnected = 4,
    kMsgExitConference = 5,
    kMsgParticipantEnter = 6,
    kMsgParticipantExit = 7,
    kMsgParticipantsStateChanged = 8,
    kMsgOpenVideoChannel = 10,
    kMsgCloseVideoChannel = 11,
    kMsgModeratorChanged = 12,
    kMsgBecomeParticipant = 13,
    kMsgPresenterChanged = 14,
    kMsgSpeakerChanged = 15,
    kMsgAudioMeter = 16,
    kMsgVideoBps = 17,
    kMsgChat = 18,
    kMsgAttention = 19,
    kMsgLayoutChanged = 20,
    kMsgInviteSpeaker = 23,
    kMsgDrawingVideo = 24,
    kMsgActiveSpeaker = 25,
    kMsgConfModeChanged = 26,
    kMsgMonitoredParticipant = 27,
    kMsgBossChanged = 28,
    kMsgInviteToPresenter = 29,
    kMsgRemoteVideo = 30,
    kMsgRemoteAudio = 31,
    kMsgLocalVideo = 32,
    kMsgLocalAudio = 33,
    kMsgStartScreenSharing = 34,
    kMsgAttachScreenShareView = 35,
    kMsgStopScreenSharing = 36,
    kMsgDrawScreenShareVideo = 37,
    kMsgPolling = 39,
    kMsgFileTransmission = 40,
    kMsgFileTransProgress = 41,
    kMsgCancelFileTrans = 42,
    kMsgAppShareStatus = 44,
    kMsgReloadToc = 45,
    kMsgAppShareGoToToc = 46,
    kMsgAppShareVideoData = 47,
    kMsgAppShareDeleteToc = 48,
    kMsgParticipantCheckIn = 49,
    kMsgParticipantCheckOut = 50,
    kMsgMicVolumeChanged = 51,
    kMsgSpeakerVolumeChanged = 52,
    kMsgMicMuteChanged = 53,
    kMsgSpeakerMuteChanged = 54,
    kMsgEnableSessionVideo = 55,
    kMsgEnableSessionAudio = 56,
    kMsgEnableStartSecondEye = 57,
    kMsgOpenSecondEyeViewSide = 58,
    kMsgStopSecondEyeViewSide = 59,
    kMsgRenderSecondEyeVideo = 60,
    kMsgSecondEyePlayingProgress = 61,
    kMsgSecondEyeAudioMeter = 62,
    kMsgSecondEyeSpeakerVolume = 63,
    kMsgActivateVideo = 64,
    kMsgPresenterTabItemChanged = 65,
    kMsgRotationLayout = 66,
    kMsgRotationVideo = 67,
    kMsgLockUser = 68,
    kMsgLoginInfo = 69,
    kMsgRequestUserToStartScreenSharing = 70,
    kMsgScreenShareMouse = 71,
    kMsgScreenShareKeyboard = 72,
    kMsgAppShareOpenStatus = 73,
    kMsgHardwareGraphicsAcce = 74,
    kMsgSessionRoomVideoSizeChanged = 75,
    kMsgRecorderSavingStatus = 76,
    kMsgLocalVideoSizeChanged = 77,
    kMsgHandUpStatusChanged = 78,
    kMsgScreenHolderChanged = 79,
    kMsgResetVideoParent = 80,
    kMsgBigConfViewChanged = 81,
    kMsgEnableStartingAppShare = 82,
    kMsgOpenAppShareViewer = 83,
    kMsgCloseAppShareViewer = 84,
    kMsgShowAppShareViewer = 85,
    kMsgCloseSpecifiedShare = 86,
    kMsgEnableRecording = 87,
    kMsgSetBanner = 88,
    kMsgEnableBanner = 89,
    kMsgRestoreOriginalUserName = 90,
    kMsgMainStreamBreaked = 91,
    kMsgFullAppShareView = 92,
    kMsgRestoreShareEncodingSize = 93,
    kMsgMulticastConnInfo = 94,
    kMsgRestartConference = 95,
    kMsgCustomMessage = 96,
};

// The reader of records; the visitor chain implements it.
class IMessageArgsVisitor {
public:
    virtual ~IMessageArgsVisitor() = default;
    virtual void Visit(IMessageArgs* record) = 0;
    virtual IMessageArgsVisitor* SetNext(IMessageArgsVisitor* next) = 0;
    virtual IMessageArgsVisitor* GetNext() = 0;
};

class IMessageArgs {
public:
    virtual ~IMessageArgs() = default;
    virtual int GetId() const = 0;
    // Hands the record to the visitor; a null visitor does nothing.
    virtual void Accept(IMessageArgsVisitor* visitor) = 0;
};

class AbsMessageArgs : public IMessageArgs {
public:
    AbsMessageArgs(int id, int value);
    AbsMessageArgs(int id, int value, const wxString& text);
    int GetId() const override { return m_nId; }
    void Accept(IMessageArgsVisitor* visitor) override;
    int GetValue() const { return m_nValue; }
    wxString GetText() const { return m_strText; }

private:
    int32_t m_nValue;
    wxString m_strText;
    int32_t m_nId;
};

// A generic record over a tuple of the notification's arguments. Where an
// element points to a copy (a picture, a frame, an array, a record), the copy
// belongs to the record: it lives in the record's payloads and goes with it.
template <typename Tuple>
class TAbsMesssageArg : public AbsMessageArgs {
public:
    // Type-erased owner of one copy.
    using Payload = std::shared_ptr<const void>;

    TAbsMesssageArg(int id, const Tuple& args, std::vector<Payload> payloads = {})
        : AbsMessageArgs(id, 0), m_args(args), m_payloads(std::move(payloads)) {}
    const Tuple& Get() const { return m_args; }

private:
    const Tuple m_args;
    // Held only by this record, so they go when it goes.
    const std::vector<Payload> m_payloads;
};

// The copy of a notification's picture bytes that a screen-share record keeps.
struct ScreenShareVideoCopy {
    int32_t value0 = 0;
    int32_t value4 = 0;
    int32_t length = 0;
    const uint8_t* picture = nullptr;  // into the record's own buffer
};

// The tuples of the generic records, by message id.
using BoolArgs = std::tuple<bool>;                                      // 19, 55, 56, 82, 92
using U16BoolArgs = std::tuple<uint16_t, bool>;                         // 87
using StartScreenShareArgs = std::tuple<ScreenShareStruct, int, bool>;  // 34
using IntArgs = std::tuple<int>;                                    // 36, 59, 65, 70, 76, 83-85, 91
using SecondEyeHeaderArgs = std::tuple<const tagSecondEeyHeader*>;  // 57
using SecondEyeViewSideArgs = std::tuple<int, int, int, int, int, long>;          // 58
using SecondEyeVideoArgs = std::tuple<const tagSecondEyeVideoData*>;              // 60
using LongArgs = std::tuple<long>;                                                // 61
using FloatArgs = std::tuple<float>;                                              // 62
using IntBoolArgs = std::tuple<int, bool>;                                        // 63, 68, 78, 79
using IntIntArgs = std::tuple<int, int>;                                          // 64, 75, 80, 81
using RotationLayoutArgs = std::tuple<int, int, int, int, int>;                   // 66
using RotationVideoArgs = std::tuple<int, int, const tagRotationVideoPosition*>;  // 67
using LoginInfoArgs = std::tuple<tagLoginHeader>;                                 // 69
using ScreenShareVideoArgs = std::tuple<ScreenShareVideoCopy>;                    // 37
using MouseArgs = std::tuple<int, const tag_MouseMsg*, int>;                      // 71
using KeyboardArgs = std::tuple<int, const tag_KeyboardMsg*, int>;                // 72
using HardwareAcceArgs = std::tuple<int, int, bool, int, int>;                    // 74
using LocalVideoSizeArgs = std::tuple<int, _Video_Size_Tag>;                      // 77
using U16U16Args = std::tuple<uint16_t, uint16_t>;                                // 86
using BannerInfoArgs = std::tuple<tag_BannerInfo>;                                // 89
using U16Args = std::tuple<uint16_t>;                                             // 90, 93
using MulticastArgs = std::tuple<tag_MulticastConnInfo>;                          // 94
using U16TextArgs = std::tuple<uint16_t, wxString>;                               // 88
using RestartArgs = std::tuple<wxString, wxString, wxString, int>;                // 95
using OpenStatusArgs = std::tuple<wxString, bool>;                                // 73

// The parameters of one channel's connection, as the connection callbacks
// hand them over, with the state and the channel type.
class ConnectionParaAdvisor {
public:
    enum State { kConnected = 0, kFailed = 1, kConnecting = 2 };

    // A null record gives zero values and empty texts.
    ConnectionParaAdvisor(int state, const ChannelConnectionPara* para, int channelType);
    virtual ~ConnectionParaAdvisor() = default;

    int GetResult() const { return m_nState; }
    int GetChannelType() const { return m_nChannelType; }
    int GetProtocol() const { return m_para.protocol; }
    int GetPort() const { return m_para.port; }
    int GetFourthValue() const { return m_para.value4; }
    const ChannelConnectionPara& GetPara() const { return m_para; }
    wxString GetServerText() const;
    wxString GetThirdText() const;

    static wxString GetProtocolName(unsigned kind);
    static wxString GetChannelTypeName(int type);

private:
    ChannelConnectionPara m_para;
    int32_t m_nState;
    int32_t m_nChannelType;
};

class ChannelConnectionMsgArg : public IMessageArgs {
public:
    explicit ChannelConnectionMsgArg(const ConnectionParaAdvisor& advisor) : m_advisor(advisor) {}
    int GetId() const override { return m_nId; }
    void Accept(IMessageArgsVisitor* visitor) override;
    const ConnectionParaAdvisor& GetAdvisor() const { return m_advisor; }

private:
    const int32_t m_nId = kMsgChannelConnection;
    const ConnectionParaAdvisor m_advisor;
};

class EnterConferenceMsgArg : public IMessageArgs {
public:
    EnterConferenceMsgArg(bool success, int errorCode, int extra)
        : m_bSuccess(success), m_nErrorCode(errorCode), m_nExtra(extra) {}
    int GetId() const override { return m_nId; }
    void Accept(IMessageArgsVisitor* visitor) override;
    bool IsSuccess() const { return m_bSuccess; }
    int GetErrorCode() const { return m_nErrorCode; }
    int GetExtraValue() const { return m_nExtra; }

private:
    const bool m_bSuccess;
    const int32_t m_nErrorCode;
    const int32_t m_nId = kMsgEnterConference;
    const int32_t m_nExtra;
};

class ParticipantStateChangedMsgArg : public IMessageArgs {
public:
    ParticipantStateChangedMsgArg() = default;
    int GetId() const override { return m_nId; }
    void Accept(IMessageArgsVisitor* visitor) override;
    // Appends the ids in order; nothing for a count of 0 or a null array.
    void AddUserIds(uint16_t count, const uint16_t* ids);
    const std::vector<uint16_t>& GetUserIds() const { return m_userIds; }

private:
    std::vector<uint16_t> m_userIds;
    const int32_t m_nId = kMsgParticipantsStateChanged;
};

class CustomMsgArgs : public IMessageArgs {
public:
    CustomMsgArgs(wxEvtHandler* sink, uint16_t firstWord, uint16_t kind, uint16_t sender,
                  const char* data, uint16_t length);
    int GetId() const override { return m_nId; }
    void Accept(IMessageArgsVisitor* visitor) override;
    wxEvtHandler* GetEventSink() const { return m_pSink; }
    uint16_t GetFirstWord() const { return m_wFirst; }
    uint16_t GetKind() const { return m_wKind; }
    uint16_t GetSender() const { return m_wSender; }
    uint16_t GetLength() const { return m_wLength; }
    const std::vector<char>& GetData() const { return m_data; }

private:
    wxEvtHandler* const m_pSink;  // not owned
    const uint16_t m_wFirst;
    const uint16_t m_wKind;
    const uint16_t m_wSender;
    const uint16_t m_wLength;
    const std::vector<char> m_data;
    const int32_t m_nId = kMsgCustomMessage;
};

class VideoChannelOperationMsgArg : public AbsMessageArgs {
public:
    VideoChannelOperationMsgArg(int id, int userId, int channel)
        : AbsMessageArgs(id, userId), m_nChannel(channel) {}
    int GetChannel() const { return m_nChannel; }

private:
    const int32_t m_nChannel;
};

class AudioMeterMsgArg : public AbsMessageArgs {
public:
    AudioMeterMsgArg(int userId, int level)
        : AbsMessageArgs(kMsgAudioMeter, userId), m_nLevel(level) {}
    int GetLevel() const { return m_nLevel; }

private:
    const int32_t m_nLevel;
};

class VideoBpsMsgArg : public AbsMessageArgs {
public:
    VideoBpsMsgArg(int value, int second, double rate)
        : AbsMessageArgs(kMsgVideoBps, value), m_nSecond(second), m_dRate(rate) {}
    int GetSecondValue() const { return m_nSecond; }
    double GetRate() const { return m_dRate; }
    // " [" + the rate in units of 1024, cut towards zero + "k]".
    wxString GetRateText() const;

private:
    const int32_t m_nSecond;
    const double m_dRate;
};

class ChatMsg : public AbsMessageArgs {
public:
    ChatMsg(int senderId, int chatKind, const wxString& text)
        : AbsMessageArgs(kMsgChat, senderId, text), m_nChatKind(chatKind) {}
    int GetSenderId() const { return GetValue(); }
    int GetChatKind() const { return m_nChatKind; }

private:
    const int32_t m_nChatKind;
};

// The picture a drawing-video record carries.
struct DrawingVideoData {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;
};

class DrawingVideoMsgArg : public AbsMessageArgs {
public:
    explicit DrawingVideoMsgArg(std::unique_ptr<DrawingVideoData> data)
        : AbsMessageArgs(kMsgDrawingVideo, 0), m_pData(std::move(data)) {}
    const DrawingVideoData* GetDrawingVideo() const { return m_pData.get(); }

private:
    const std::unique_ptr<DrawingVideoData> m_pData;
};

class ParticipantRoleChangedMsgArg : public AbsMessageArgs {
public:
    ParticipantRoleChangedMsgArg(int id, int userId, bool flag)
        : AbsMessageArgs(id, userId), m_bFlag(flag) {}
    bool GetFlag() const { return m_bFlag; }

private:
    const bool m_bFlag;
};

class MonitoredParticipantChanged : public AbsMessageArgs {
public:
    MonitoredParticipantChanged(int userId, bool flag, int second)
        : AbsMessageArgs(kMsgMonitoredParticipant, userId), m_bFlag(flag), m_nSecond(second) {}
    bool GetFlag() const { return m_bFlag; }
    int GetSecondValue() const { return m_nSecond; }

private:
    const bool m_bFlag;
    const int32_t m_nSecond;
};

class BossChangedMsg : public AbsMessageArgs {
public:
    BossChangedMsg(int userId, bool flag)
        : AbsMessageArgs(kMsgBossChanged, userId), m_bFlag(flag) {}
    bool GetFlag() const { return m_bFlag; }

private:
    const bool m_bFlag;
};

// Remote video, remote audio and local video: value, second value, flag.
template <int kId>
class MediaStateMsg : public AbsMessageArgs {
public:
    MediaStateMsg(int value, int second, bool flag)
        : AbsMessageArgs(kId, value), m_nSecond(second), m_bFlag(flag) {}
    int GetSecondValue() const { return m_nSecond; }
    bool GetFlag() const { return m_bFlag; }

private:
    const int32_t m_nSecond;
    const bool m_bFlag;
};
class RemoteVideoMsg : public MediaStateMsg<kMsgRemoteVideo> {
    using MediaStateMsg::MediaStateMsg;
};
class RemoteAudioMsg : public MediaStateMsg<kMsgRemoteAudio> {
    using MediaStateMsg::MediaStateMsg;
};
class LocalVideoMsg : public MediaStateMsg<kMsgLocalVideo> {
    using MediaStateMsg::MediaStateMsg;
};

class LocalAudioMsg : public AbsMessageArgs {
public:
    LocalAudioMsg(int value, bool flag) : AbsMessageArgs(kMsgLocalAudio, value), m_bFlag(flag) {}
    bool GetFlag() const { return m_bFlag; }

private:
    const bool m_bFlag;
};

class PollingMsg : public AbsMessageArgs {
public:
    PollingMsg(int value, int second) : AbsMessageArgs(kMsgPolling, value), m_nSecond(second) {}
    int GetSecondValue() const { return m_nSecond; }

private:
    const int32_t m_nSecond;
};

class FileTransmissionMsg : public AbsMessageArgs {
public:
    FileTransmissionMsg(int value, int second, int third, const wxString& fileText,
                        const wxString& secondFileText)
        : AbsMessageArgs(kMsgFileTransmission, value),
          m_nSecond(second),
          m_nThird(third),
          m_strFile(fileText),
          m_strSecondFile(secondFileText) {}
    int GetSecondValue() const { return m_nSecond; }
    int GetThirdValue() const { return m_nThird; }
    wxString GetFileText() const { return m_strFile; }
    wxString GetSecondFileText() const { return m_strSecondFile; }

private:
    const int32_t m_nSecond;
    const int32_t m_nThird;
    const wxString m_strFile;
    const wxString m_strSecondFile;
};

class FileTransProgressMsg : public AbsMessageArgs {
public:
    FileTransProgressMsg(int userId, int second, int third)
        : AbsMessageArgs(kMsgFileTransProgress, 0),
          m_nUserId(userId),
          m_nSecond(second),
          m_nThird(third) {}
    int GetUserId() const { return m_nUserId; }
    int GetSecondValue() const { return m_nSecond; }
    int GetThirdValue() const { return m_nThird; }

private:
    const int32_t m_nUserId;
    const int32_t m_nSecond;
    const int32_t m_nThird;
};

class CancelFileTransMsg : public AbsMessageArgs {
public:
    CancelFileTransMsg(int value, int second)
        : AbsMessageArgs(kMsgCancelFileTrans, value), m_nSecond(second) {}
    int GetSecondValue() const { return m_nSecond; }

private:
    const int32_t m_nSecond;
};

class AppShareStatusMsg : public AbsMessageArgs {
public:
    AppShareStatusMsg(int first, int second)
        : AbsMessageArgs(kMsgAppShareStatus, 0), m_nFirst(first), m_nSecond(second) {}
    int GetFirstValue() const { return m_nFirst; }
    int GetSecondValue() const { return m_nSecond; }
    // The translated text of a status code.
    static wxString GetStatusText(int status);

private:
    const int32_t m_nFirst;
    const int32_t m_nSecond;
};

class ReloadTocMsg : public AbsMessageArgs {
public:
    explicit ReloadTocMsg(const TocReloadInfo& toc)
        : AbsMessageArgs(kMsgReloadToc, 0), m_toc(toc) {}
    const TocReloadInfo& GetToc() const { return m_toc; }

private:
    const TocReloadInfo m_toc;
};

class AppShareGoToTocMsg : public AbsMessageArgs {
public:
    AppShareGoToTocMsg(int first, int second, int third, int value)
        : AbsMessageArgs(kMsgAppShareGoToToc, value),
          m_nFirst(first),
          m_nSecond(second),
          m_nThird(third) {}
    int GetFirstValue() const { return m_nFirst; }
    int GetSecondValue() const { return m_nSecond; }
    int GetThirdValue() const { return m_nThird; }

private:
    const int32_t m_nFirst;
    const int32_t m_nSecond;
    const int32_t m_nThird;
};

class AppShareVideoDataMsg : public AbsMessageArgs {
public:
    // Copies the frame record and its picture (`length` bytes of it).
    explicit AppShareVideoDataMsg(const AppShareVideoFrame& frame);
    // The copy; its picture pointer points into the record's own buffer.
    const AppShareVideoFrame* GetFrame() const { return m_pFrame.get(); }

private:
    std::unique_ptr<uint8_t[]> m_pPicture;
    std::unique_ptr<AppShareVideoFrame> m_pFrame;
};

class AppShareDeleteTocMsg : public AbsMessageArgs {
public:
    AppShareDeleteTocMsg(int value, int second)
        : AbsMessageArgs(kMsgAppShareDeleteToc, value), m_nSecond(second) {}
    int GetSecondValue() const { return m_nSecond; }

private:
    const int32_t m_nSecond;
};

// The text for an enter-conference result code; empty outside 2 to 21.
wxString GetEnterConferenceErrorText(int code);
