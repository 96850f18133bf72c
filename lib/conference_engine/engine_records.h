#pragma once
// The fixed-size records that cross the conference engine's interface, in both
// directions. Integers are little-endian; 2-byte texts are char16_t arrays,
// zero-terminated inside their area. Records without pointers keep the exact
// sizes and offsets that their senders and readers count on, and the
// static_asserts hold them there. Records that carry a pointer hold a native
// pointer, so their size and every offset after the pointer follow the
// platform; readers use the field names, never offsets past a pointer.

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Channel connection ---------------------------------------------------

// Channel types of the connection callbacks.
enum ConferenceChannelType : uint16_t {
    kChannelUnknown = 0,
    kChannelControl = 1,
    kChannelAudio = 2,
    kChannelVideo = 3,
    kChannelScreen = 4,
};

// One channel's connection parameters, handed to the connection callbacks.
struct ChannelConnectionPara {
    int32_t protocol;      // 0 UDP, 1 TCP, 2 HTTP, 3 HTTPS, 8 HTTP proxy ...
    char16_t server[512];  // the server address
    int32_t port;
    char16_t text2[512];
    int32_t value3;
    char16_t text3[512];
    int32_t value4;
    char16_t text4[512];
    char16_t text5[512];
};
static_assert(sizeof(ChannelConnectionPara) == 5136);
static_assert(offsetof(ChannelConnectionPara, port) == 1028);
static_assert(offsetof(ChannelConnectionPara, value3) == 2056);
static_assert(offsetof(ChannelConnectionPara, text3) == 2060);
static_assert(offsetof(ChannelConnectionPara, value4) == 3084);
static_assert(offsetof(ChannelConnectionPara, text5) == 4112);

// One transport for the engine to try, handed to the connection interface.
struct ConnectionCandidate {
    int32_t kind;  // 0 UDP, 1 TCP, 2 HTTP, 8 through the proxy
    char16_t streamServer[512];
    int32_t port;
    uint8_t zero[1028];
    char16_t proxyServer[512];
    int32_t proxyPort;
    char16_t proxyUserName[512];
    char16_t proxyPassword[512];
};
static_assert(sizeof(ConnectionCandidate) == 5136);
static_assert(offsetof(ConnectionCandidate, port) == 1028);
static_assert(offsetof(ConnectionCandidate, proxyServer) == 2060);
static_assert(offsetof(ConnectionCandidate, proxyPort) == 3084);
static_assert(offsetof(ConnectionCandidate, proxyUserName) == 3088);
static_assert(offsetof(ConnectionCandidate, proxyPassword) == 4112);

// The start (or restart) record of controller operation 2.
struct ConferenceStartParams {
    char16_t sessionId[512];
    uint8_t moderator;  // 1: the local user starts as host
    uint8_t pad1;
    char16_t clientName[1024];  // "ClientID||shown name"
    char16_t hostStream[512];
    char16_t myStream[512];
    uint8_t pad2[2];
    int32_t port;
    uint8_t zero1[1028];
    uint16_t autoClearToc;
    uint16_t confMode;
    uint16_t avMode;
    uint8_t pad3[2];
    uint16_t allowAllRecord;
    uint8_t pad4[2];
    int32_t maxUser;
    int32_t maxSpeaker;
    int32_t maxSpeed;
    char16_t hostId[2050];
    char16_t chooseMainAsGateway[512];
    uint8_t zero2;
    uint8_t zero3;
    uint16_t retryTimes;
    uint16_t rotationSource;
    uint16_t videoRotationMode;
    uint32_t captureSize;  // width << 16 | height
    uint16_t videoMaxBps;
    uint8_t pad5[6];
    uint32_t loginValue;
    uint16_t layout;  // engine layout number, 0 none
    uint8_t pad6[2];
};
static_assert(sizeof(ConferenceStartParams) == 11332);
static_assert(offsetof(ConferenceStartParams, moderator) == 1024);
static_assert(offsetof(ConferenceStartParams, clientName) == 1026);
static_assert(offsetof(ConferenceStartParams, hostStream) == 3074);
static_assert(offsetof(ConferenceStartParams, myStream) == 4098);
static_assert(offsetof(ConferenceStartParams, port) == 5124);
static_assert(offsetof(ConferenceStartParams, autoClearToc) == 6156);
static_assert(offsetof(ConferenceStartParams, allowAllRecord) == 6164);
static_assert(offsetof(ConferenceStartParams, maxUser) == 6168);
static_assert(offsetof(ConferenceStartParams, hostId) == 6180);
static_assert(offsetof(ConferenceStartParams, chooseMainAsGateway) == 10280);
static_assert(offsetof(ConferenceStartParams, retryTimes) == 11306);
static_assert(offsetof(ConferenceStartParams, captureSize) == 11312);
static_assert(offsetof(ConferenceStartParams, videoMaxBps) == 11316);
static_assert(offsetof(ConferenceStartParams, loginValue) == 11324);
static_assert(offsetof(ConferenceStartParams, layout) == 11328);

// The server's login header, sent after entry.
struct tagLoginHeader {
    uint16_t rotationSource;
    uint16_t videoRotationMode;
    uint32_t captureSize;  // 16 bits per side
    uint16_t reserved8;
    uint16_t ownId;
    uint32_t loginValue;
    uint16_t layoutMessageId;
    int16_t loginInfoValue;
    uint8_t commandFlag;
    uint8_t reserved21[3];
};
static_assert(sizeof(tagLoginHeader) == 24);
static_assert(offsetof(tagLoginHeader, ownId) == 10);
static_assert(offsetof(tagLoginHeader, loginValue) == 12);
static_assert(offsetof(tagLoginHeader, layoutMessageId) == 16);
static_assert(offsetof(tagLoginHeader, commandFlag) == 20);

// ---- Participants -------------------------------------------------------

enum UserRole : uint16_t { kRoleParticipant = 0, kRoleHost = 1, kRoleCoHost = 2, kRoleThree = 3 };

// The engine's participant record. Every state byte is a truth value.
struct UserRecord {
    uint16_t id;              // 0: no user
    uint16_t role;            // UserRole
    uint8_t audioPresent[2];  // per channel
    uint8_t videoPresent[2];
    uint8_t audioFlag[2];
    uint8_t videoFlag[2];
    uint8_t presenter;
    uint8_t speaking;
    uint8_t sharingScreen;
    uint8_t screenControl;
    uint8_t asksToSpeak;
    uint8_t asksForControl;
    uint8_t audioOpen[2];
    uint8_t videoOpen[2];
    uint8_t remoteAudioOn[2];
    uint8_t remoteVideoOn[2];
    uint8_t reserved26[3];
    uint8_t boss;
    uint8_t flag30;
    uint8_t recordingEnabled;
    uint8_t recordingExcluded;
    uint8_t reserved33;
    uint8_t mayBecomeParticipant;
    uint8_t reserved35;
    uint8_t videoLocked;
    uint8_t reserved37;
    uint16_t reserved38;
    char16_t name[512];  // "ClientID||shown name"
};
static_assert(sizeof(UserRecord) == 1064);
static_assert(offsetof(UserRecord, presenter) == 12);
static_assert(offsetof(UserRecord, audioOpen) == 18);
static_assert(offsetof(UserRecord, remoteVideoOn) == 24);
static_assert(offsetof(UserRecord, boss) == 29);
static_assert(offsetof(UserRecord, recordingEnabled) == 31);
static_assert(offsetof(UserRecord, mayBecomeParticipant) == 34);
static_assert(offsetof(UserRecord, videoLocked) == 36);
static_assert(offsetof(UserRecord, name) == 40);

// ---- Devices and video parameters -----------------------------------------

enum DeviceKind : uint16_t { kDeviceAudio = 0, kDeviceCamera = 1 };

struct DeviceInfoRecord {
    uint16_t kind;  // DeviceKind
    char16_t id[512];
    char16_t name[512];
    uint8_t isDefault;
    uint8_t customOutput;
    uint16_t customOutputWidth;
    uint16_t customOutputHeight;
};
static_assert(sizeof(DeviceInfoRecord) == 2056);
static_assert(offsetof(DeviceInfoRecord, name) == 1026);
static_assert(offsetof(DeviceInfoRecord, isDefault) == 2050);
static_assert(offsetof(DeviceInfoRecord, customOutputWidth) == 2052);

// Video parameters for a layout, command slot 19.
struct LayoutVideoParams {
    uint8_t layout;  // engine layout number 1-15
    uint8_t cellCount;
    uint8_t constant10;
    uint8_t reserved3;
    uint32_t videoSize;  // width << 16 | height
    uint16_t kbps;
    uint8_t fps;
    uint8_t reserved11;
};
static_assert(sizeof(LayoutVideoParams) == 12);
static_assert(offsetof(LayoutVideoParams, videoSize) == 4);
static_assert(offsetof(LayoutVideoParams, kbps) == 8);
static_assert(offsetof(LayoutVideoParams, fps) == 10);

struct _Video_Size_Tag {
    uint16_t width;
    uint16_t height;
};
static_assert(sizeof(_Video_Size_Tag) == 4);

// Start of the second local video source, command slot 28.
struct SecondVideoStartParams {
    uint16_t kind;  // always 1
    uint8_t pad1[2];
    DeviceInfoRecord video;
    DeviceInfoRecord audio;
    int32_t fps;
    int32_t width;
    int32_t height;
    int32_t kbps;
    int32_t fixed16;
    uint8_t audioListLoaded;
    uint8_t videoListLoaded;
    uint8_t pad2[2];
    int32_t hwEncodeCaps;
};
static_assert(sizeof(SecondVideoStartParams) == 4144);
static_assert(offsetof(SecondVideoStartParams, video) == 4);
static_assert(offsetof(SecondVideoStartParams, audio) == 2060);
static_assert(offsetof(SecondVideoStartParams, fps) == 4116);
static_assert(offsetof(SecondVideoStartParams, audioListLoaded) == 4136);
static_assert(offsetof(SecondVideoStartParams, hwEncodeCaps) == 4140);

// One ordering record of command slot 79.
struct ParticipantViewOrder {
    int32_t a;
    int32_t b;
    uint16_t userId;
    uint8_t zero[2];
    int32_t c;
};
static_assert(sizeof(ParticipantViewOrder) == 16);

// ---- Rotation and layout orders ---------------------------------------------

struct RotationLayoutInfo {
    uint8_t layoutMessageId;
    uint8_t pad1[3];
    uint32_t packedSize;
    uint16_t kbps;
    uint8_t fps;
    uint8_t pad2;
};
static_assert(sizeof(RotationLayoutInfo) == 12);
static_assert(offsetof(RotationLayoutInfo, packedSize) == 4);
static_assert(offsetof(RotationLayoutInfo, kbps) == 8);
static_assert(offsetof(RotationLayoutInfo, fps) == 10);

// One entry of a rotation list; cells count from 1.
struct tagRotationVideoPosition {
    uint16_t userId;
    uint16_t channel;
    uint16_t cell;
};
static_assert(sizeof(tagRotationVideoPosition) == 6);

// ---- Sharing, remote input and documents --------------------------------

// Share description and the sender object's parameter record.
struct ScreenShareStruct {
    int32_t value0;
    int32_t value4;
    int32_t fps;
    int32_t kbps;
    int32_t value16;
    int32_t value20;
    int32_t encodedWidth;
    int32_t encodedHeight;
    int32_t captureWidth;
    int32_t captureHeight;
};
static_assert(sizeof(ScreenShareStruct) == 40);

struct _ScreenShareVideoData {
    int32_t value0;
    int32_t value4;
    int32_t length;  // bytes of picture
    const uint8_t* picture;
};

struct AppShareVideoFrame {
    uint16_t value0;
    uint16_t value2;
    uint16_t width;
    uint16_t height;
    uint16_t value8;
    uint8_t pad[2];
    uint32_t length;  // bytes of picture
    const uint8_t* picture;
};
static_assert(offsetof(AppShareVideoFrame, length) == 12);

struct TocReloadInfo {
    int32_t value0;
    int32_t value4;
    int32_t value8;
};
static_assert(sizeof(TocReloadInfo) == 12);

struct tag_MouseMsg {
    uint16_t nMouseMsg;  // 512 move ... 522 wheel
    uint16_t x;          // ten-thousandths of the view
    uint16_t y;
    int16_t wheel;
    uint32_t modifiers;  // bit 0 Control, bit 1 Shift
};
static_assert(sizeof(tag_MouseMsg) == 12);

struct tag_KeyboardMsg {
    uint16_t message;  // 256 down, 257 up
    uint16_t reserved;
    int32_t keyCode;
    int32_t repeat;
    uint32_t modifiers;
};
static_assert(sizeof(tag_KeyboardMsg) == 16);

// ---- Second video -----------------------------------------------------------

struct tagSecondEeyHeader {
    uint8_t flag;
    uint8_t pad[3];
    int32_t value4;
    int32_t value8;
    int32_t value12;
    int32_t value16;
    int32_t value20;
};
static_assert(sizeof(tagSecondEeyHeader) == 24);

struct SecondEyeViewSideInfo {
    int32_t value[6];
};
static_assert(sizeof(SecondEyeViewSideInfo) == 24);

struct tagSecondEyeVideoData {
    const uint8_t* frame;
    int32_t length;
};

// ---- Messages, banner, multicast ------------------------------------------

// An incoming custom message.
struct CustomMessageData {
    uint16_t unused;
    uint16_t kind;  // 1000 + command type
    uint16_t sender;
    uint16_t length;  // bytes of data
    const char* data;
};
static_assert(offsetof(CustomMessageData, length) == 6);

// An outgoing custom message, handed to the command interface.
struct CustomMessageOut {
    uint16_t zero;
    uint16_t kind;  // 1000 + command type
    uint16_t reserved4;
    uint16_t sender;
    uint16_t reserved8[3];
    uint16_t receiverCount;
    const uint16_t* receivers;
    uint16_t payloadLength;  // characters
    const char* payload;
};
static_assert(offsetof(CustomMessageOut, kind) == 2);
static_assert(offsetof(CustomMessageOut, sender) == 6);
static_assert(offsetof(CustomMessageOut, receiverCount) == 14);

struct tag_BannerInfo {
    uint8_t colour1[3];
    uint8_t colour2[3];
    uint8_t on;
    uint8_t pad;
    int32_t value;
};
static_assert(sizeof(tag_BannerInfo) == 12);

struct tag_MulticastConnInfo {
    int32_t value0;
    int32_t value1;
    std::string address;
};

// ---- Recorder -------------------------------------------------------------

// The recording options handed to the recorder when a recording starts (and
// kept in the recording folder's tmp.ini for a later repair). The fields up to
// GenerateMP4 keep the offsets of the 32-bit record; the three texts follow as
// native pointers from offset 72, so the record is 96 bytes on this platform.
// Each points to a zero-terminated UTF-16 text; an empty text is a pointer to
// an empty text, never null.
struct RecordTraceParams {
    uint8_t HasAudio;  // 0 or 1, as every flag here
    uint8_t EncodeAudio;
    uint8_t reserved2[2];
    int32_t AudioCodecID;
    int32_t AudioSampleFmt;
    int32_t AudioSampleRate;
    int32_t AudioBitRate;
    int32_t AudioChannels;
    uint8_t HasVideo;
    uint8_t EncodeVideo;
    uint8_t reserved26[2];
    int32_t VideoCodecID;
    int32_t VideoFmt;
    int32_t VideoFrameRate;
    int32_t VideoKeyRate;
    int32_t VideoBitRate;
    int32_t VideoWidth;
    int32_t VideoHeight;
    uint8_t HasIndex;
    uint8_t reserved57[3];
    int32_t IndexInterval;
    int32_t RecordType;
    uint8_t GenerateMP4;
    uint8_t reserved69[3];
    const char16_t* MP4Folder;
    const char16_t* SaveDestFolder;
    const char16_t* BannerImagePathName;
};
static_assert(offsetof(RecordTraceParams, EncodeAudio) == 1);
static_assert(offsetof(RecordTraceParams, AudioCodecID) == 4);
static_assert(offsetof(RecordTraceParams, AudioChannels) == 20);
static_assert(offsetof(RecordTraceParams, HasVideo) == 24);
static_assert(offsetof(RecordTraceParams, EncodeVideo) == 25);
static_assert(offsetof(RecordTraceParams, VideoCodecID) == 28);
static_assert(offsetof(RecordTraceParams, VideoHeight) == 52);
static_assert(offsetof(RecordTraceParams, HasIndex) == 56);
static_assert(offsetof(RecordTraceParams, IndexInterval) == 60);
static_assert(offsetof(RecordTraceParams, RecordType) == 64);
static_assert(offsetof(RecordTraceParams, GenerateMP4) == 68);
static_assert(offsetof(RecordTraceParams, MP4Folder) == 72);
static_assert(offsetof(RecordTraceParams, SaveDestFolder) == 80);
static_assert(offsetof(RecordTraceParams, BannerImagePathName) == 88);
static_assert(sizeof(RecordTraceParams) == 96);

// The recorder's start takes the recording options as they are.
using RecorderStartParams = RecordTraceParams;

// What the recorder needs to finish a left-over recording folder.
struct RecorderRepairParams {
    const char16_t* mp4Folder;
    const char16_t* outputPath;
    int32_t recordAudio;
    int32_t recordVideo;
    int32_t videoWidth;
    int32_t videoHeight;
};
