#pragma once
// Every group and key of general.ini, the suite's shared file of user settings,
// with the default that the settings program uses. Where another program reads a
// key with a different default, a second constant names it. Programs read and
// write their own keys through these names, so a key is spelt the same everywhere.

#include <string>

#include "config/ini_keys.h"

namespace general_ini {

inline constexpr char kFileName[] = "general.ini";

inline constexpr char kProxy[] = "/Proxy";
inline constexpr char kConference[] = "/Conference";
inline constexpr char kLumora[] = "/Lumora";
inline constexpr char kSlide[] = "/Slide";
inline constexpr char kPublish[] = "/Publish";
inline constexpr char kOptions[] = "/Options";
inline constexpr char kAuto[] = "/Auto";
inline constexpr char kPaths[] = "/Paths";
inline constexpr char kPlayer[] = "/Player";

// /Proxy: the transfer library's proxy use type (0 none, 1 system, 2 manual).
inline constexpr IntKey kProxyUseType{kProxy, "ProxyUseType", 1};
inline constexpr int kProxyUseTypePublishDefault = 0;  // the player's publishing code
inline constexpr TextKey kProxyServer{kProxy, "ProxyServer", ""};
inline constexpr IntKey kProxyPort{kProxy, "ProxyPort", 0};
// The conference client spells it "ProxyUserName"; names match without regard to case.
inline constexpr TextKey kProxyUsername{kProxy, "ProxyUsername", ""};
// Scrambled letters (ScramblePassword); an empty password is an empty value.
inline constexpr TextKey kProxyPassword{kProxy, "ProxyPassword", ""};

// /Conference
inline constexpr BoolKey kShowAVWizard{kConference, "ShowAVWizard", true};
inline constexpr bool kShowAVWizardDeviceTesterDefault = false;
inline constexpr TextKey kVideoCaptureDeviceName{kConference, "VideoCaptureDeviceName", ""};
inline constexpr TextKey kVideoCaptureDeviceIDString{kConference, "VideoCaptureDeviceIDString", ""};
inline constexpr TextKey kSecondVideoCaptureDeviceIDString{kConference,
                                                           "SecondVideoCaptureDeviceIDString", ""};
inline constexpr BoolKey kVideoDisabled{kConference, "VideoDisabled", false};
inline constexpr TextKey kAudioPlaybackDeviceName{kConference, "AudioPlaybackDeviceName", ""};
inline constexpr TextKey kAudioPlaybackDeviceIDString{kConference, "AudioPlaybackDeviceIDString",
                                                      ""};
inline constexpr TextKey kAudioCaptureDeviceName{kConference, "AudioCaptureDeviceName", ""};
inline constexpr TextKey kAudioCaptureDeviceIDString{kConference, "AudioCaptureDeviceIDString", ""};
inline constexpr BoolKey kUseUDP{kConference, "UseUDP", true};
inline constexpr BoolKey kUseTCP{kConference, "UseTCP", true};
inline constexpr BoolKey kUseHTTP{kConference, "UseHTTP", true};
inline constexpr IntKey kHttpMaxRetryCount{kConference, "HTTP_MaxRetryCount", 6};
inline constexpr IntKey kHttpExchangeDataDelay{kConference, "HTTP_ExchangeDataDelay", 150};
inline constexpr IntKey kHttpExchangeDataTimeout{kConference, "HTTP_ExchangeDataTimeout", 30000};
inline constexpr IntKey kHttpExchangeDataMaxSize{kConference, "HTTP_ExchangeDataMaxSize", 8};
inline constexpr IntKey kHttpMaxHeaderLength{kConference, "HTTP_MaxHeaderLength", 4};
inline constexpr BoolKey kSaveLastConType{kConference, "SaveLastConType", true};
inline constexpr IntKey kLastConType{kConference, "LastConType", -1};
inline constexpr IntKey kConTimeOut{kConference, "ConTimeOut", 20000};
inline constexpr BoolKey kSaveLastConnection{kConference, "SaveLastConnection", true};
inline constexpr BoolKey kUseFixeVideoSizeCapture{kConference, "UseFixeVideoSizeCapture", true};
inline constexpr IntKey kFixedCaptureWidth{kConference, "FixedCaptureWidth", 640};
inline constexpr IntKey kFixedCaptureHeight{kConference, "FixedCaptureHeight", 480};
inline constexpr IntKey kOutputVideoWidth{kConference, "OutputVideoWidth", 0};
inline constexpr IntKey kOutputVideoHeight{kConference, "OutputVideoHeight", 0};
inline constexpr int kViewHitFreqCount = 14;  // ViewHitFreq0 to ViewHitFreq13, default 0
inline constexpr BoolKey kRememberLastView{kConference, "RememberLastView", true};
inline constexpr IntKey kLastView{kConference, "LastView", 4};
inline constexpr BoolKey kSyncLayout{kConference, "SyncLayout", true};
inline constexpr IntKey kOprTimeOut{kConference, "OprTimeOut", 30000};
inline constexpr IntKey kSendBufferLength{kConference, "SendBufferLength", 8};
inline constexpr IntKey kRecvBufferLength{kConference, "RecvBufferLength", 8};
inline constexpr IntKey kControlBufferLength{kConference, "ControlBufferLength", 64};
inline constexpr IntKey kAudioSendBuffer{kConference, "AudioSendBuffer", 8};
inline constexpr IntKey kAudioRecvBuffer{kConference, "AudioRecvBuffer", 80};
inline constexpr IntKey kVideoSendBuffer{kConference, "VideoSendBuffer", 16};
inline constexpr IntKey kVideoRecvBuffer{kConference, "VideoRecvBuffer", 32};
inline constexpr IntKey kMaxSendAudioPacketCount{kConference, "MaxSendAudioPacketCount", 2};
inline constexpr IntKey kMaxSendControlPacketCount{kConference, "MaxSendControlPacketCount", 2};
inline constexpr IntKey kMaxSendVideoPacketCount{kConference, "MaxSendVideoPacketCount", 1};
inline constexpr BoolKey kVideoAutoSize{kConference, "video_auto_size", true};
inline constexpr IntKey kCustomVideoQuality{kConference, "CustomVideoQuality", -1};
inline constexpr BoolKey kKeepRatio{kConference, "KeepRatio", true};
inline constexpr BoolKey kHardwareEncode{kConference, "HardwareEncode", false};
inline constexpr BoolKey kHardwareDecode{kConference, "HardwareDecode", false};
inline constexpr IntKey kHardwareEncodeWidth{kConference, "HardwareEncodeWidth", 320};
inline constexpr IntKey kHardwareEncodeHeight{kConference, "HardwareEncodeHeight", 240};
inline constexpr IntKey kHardwareDecodeWidth{kConference, "HardwareDecodeWidth", 320};
inline constexpr IntKey kHardwareDecodeHeight{kConference, "HardwareDecodeHeight", 240};
inline constexpr TextKey kChatFontFace{kConference, "ChatFontFace", ""};
inline constexpr IntKey kChatFontHeight{kConference, "ChatFontHeight", -12};
inline constexpr IntKey kChatFontWeight{kConference, "ChatFontWeight", 400};
inline constexpr BoolKey kChatFontStrikeOut{kConference, "ChatFontStrikeOut", false};
inline constexpr BoolKey kChatFontUnderLine{kConference, "ChatFontUnderLine", false};
inline constexpr IntKey kChatFontColor{kConference, "ChatFontColor", 0};  // red in the lowest byte
inline constexpr BoolKey kPlayNotifySound{kConference, "PlayNotifySound", true};
// The invitation maker treats only the exact text "0" as off.
inline constexpr BoolKey kOutlook{kConference, "Outlook", true};
inline constexpr int kFmrpCount = 6;  // FMRP0 to FMRP5, default true
inline constexpr BoolKey kTipWnd{kConference, "TipWnd", true};
inline constexpr BoolKey kIntelligentControl{kConference, "IntelligentControl", true};
// Text numbers: written with "%.02f", read back as numbers.
inline constexpr TextKey kAGCFactor{kConference, "AGCFactor", "1.0"};
inline constexpr TextKey kAGCDefault{kConference, "AGCDefault", "1.0"};
inline constexpr IntKey kAudioDelay{kConference, "AudioDelay", 0};
inline constexpr TextKey kAECRatio{kConference, "AEC_Ratio", "1.0"};
inline constexpr IntKey kRenderType{kConference, "RenderType", 6};
inline constexpr TextKey kTagName{kConference, "TagName", ""};
inline constexpr IntKey kTagNameForeClr{kConference, "TagNameForeClr", 255};
inline constexpr IntKey kTagNameBackClr{kConference, "TagNameBackClr", 16777215};
inline constexpr IntKey kTagNameBackAlpha{kConference, "TagNameBackAlpha", 255};

// /Lumora: keys of the recorder, kept by the settings program.
inline constexpr BoolKey kLumoraAutoSave{kLumora, "AutoSave", false};
inline constexpr BoolKey kPromptPause{kLumora, "PromptPause", false};
inline constexpr BoolKey kPromptStop{kLumora, "PromptStop", false};
inline constexpr int kHotKeyCount =
    5;  // Key1 to Key5 with UseCtrl, UseShift, UseAlt (default false)
inline constexpr char kHotKey5Default[] = "F9";  // Key1 to Key4 default to empty names

// /Slide: slide recording.
inline constexpr BoolKey kSlideAutoSave{kSlide, "AutoSave", true};
inline constexpr BoolKey kShowAVSetting{kSlide, "ShowAVSetting", true};
inline constexpr BoolKey kCompressImage{kSlide, "CompressImage", true};
inline constexpr BoolKey kScaleImage{kSlide, "ScaleImage", true};
inline constexpr BoolKey kShowSnapshotHelp{kSlide, "ShowSnapshotHelp", true};
inline constexpr IntKey kSlideVideoFrameRate{kSlide, "VideoFrameRate", 3};
inline constexpr IntKey kSlideVideoBitRate{kSlide, "VideoBitRate", 256};
inline constexpr IntKey kSlideVideoHeight{kSlide, "VideoHeight", 600};

// /Publish. The player's banner default is template/banner.jpg of the program folder.
inline constexpr TextKey kAuthor{kPublish, "Author", ""};
inline constexpr TextKey kTitle{kPublish, "Title", ""};
inline constexpr TextKey kCopyright{kPublish, "Copyright", ""};
inline constexpr TextKey kMail{kPublish, "Mail", ""};
inline constexpr TextKey kBannerImagePath{kPublish, "BannerImagePath", ""};

// /Options
inline constexpr BoolKey kAudioIndicate{kOptions, "AudioIndicate", true};
inline constexpr BoolKey kSwitchToOneVideoWhenNoChange{kOptions, "SwitchToOneVideoWhenNoChange",
                                                       false};
inline constexpr BoolKey kClosePPTWhenStop{kOptions, "ClosePPTWhenStop", true};
inline constexpr BoolKey kEnableLive{kOptions, "EnableLive", false};
inline constexpr IntKey kLiveOnly{kOptions, "LiveOnly", 2};  // 2 means live only
inline constexpr int kLiveOnlyValue = 2;
inline constexpr IntKey kAlertDiskSpace{kOptions, "AlertDiskSpace", 5000};
inline constexpr IntKey kIndexInterval{kOptions, "IndexInterval", 5};
inline constexpr BoolKey kGainLimit{kOptions, "GainLimit", true};
inline constexpr TextKey kVideo1ColorSpace{kOptions, "Video1ColorSpace", ""};
inline constexpr TextKey kVideo2ColorSpace{kOptions, "Video2ColorSpace",
                                           ""};  // written, never read
inline constexpr BoolKey kUseOcr{kOptions, "UseOcr", false};
inline constexpr IntKey kOcrInterval{kOptions, "OcrInterval", 2};
inline constexpr IntKey kOcrLanguage{kOptions, "OcrLanguage", 9};  // a Windows language identifier
inline constexpr BoolKey kEnableWatermark{kOptions, "EnableWatermark", false};
inline constexpr IntKey kWatermarkAlignType{kOptions, "WatermarkAlignType", 0};
inline constexpr TextKey kWatermarkFilePath{kOptions, "WatermarkFilePath", ""};
inline constexpr TextKey kWatermarkWidth{kOptions, "WatermarkWidth", "25"};
inline constexpr TextKey kWatermarkOpacity{kOptions, "WatermarkOpacity", "100"};

// /Auto
inline constexpr BoolKey kAutoStart{kAuto, "AutoStart", true};
inline constexpr BoolKey kCheckNewVersion{kAuto, "CheckNewVersion", true};

// /Paths. The conference client's defaults are the profile's autosave and
// download folders.
inline constexpr TextKey kAutoSavePath{kPaths, "AutoSavePath", ""};
inline constexpr TextKey kAutoRecvPath{kPaths, "AutoRecvPath", ""};
inline constexpr TextKey kAutoConfPath{kPaths, "AutoConfPath", ""};
inline constexpr TextKey kAutoSlidePath{kPaths, "AutoSlidePath", ""};
inline constexpr TextKey kAutoUploaderPath{kPaths, "AutoUploaderPath", ""};
inline constexpr TextKey kPatchPath{kPaths, "PatchPath", ""};

// /Player: only the player reads and writes these.
inline constexpr BoolKey kIsPublishNotes{kPlayer, "IsPublishNotes", false};
inline constexpr IntKey kAuthType{kPlayer, "AuthType", 2};
// Enciphered with CTextCipher when AuthType is 1.
inline constexpr TextKey kAuthValue{kPlayer, "AuthValue", ""};
inline constexpr IntKey kIsPublishMP3{kPlayer, "IsPublishMP3", 0};
inline constexpr IntKey kIsPublishMP4{kPlayer, "IsPublishMP4", 0};
inline constexpr TextKey kPodcastCat{kPlayer, "PodcastCat", ""};
inline constexpr BoolKey kIsPublishMP3Local{kPlayer, "IsPublishMP3Local", false};
inline constexpr TextKey kBBAuthorName{kPlayer, "BBAuthorName", ""};
inline constexpr TextKey kBBAuthorDisplayName{kPlayer, "BBAuthorDisplayName", ""};
inline constexpr TextKey kBBCourseID{kPlayer, "BBCourseID", ""};
inline constexpr TextKey kBBCourseName{kPlayer, "BBCourseName", ""};
inline constexpr TextKey kBBFolderName{kPlayer, "BBFolderName", ""};
inline constexpr TextKey kBBTitle{kPlayer, "BBTitle", ""};
inline constexpr TextKey kBBEmail{kPlayer, "BBEmail", ""};
inline constexpr TextKey kBBRoom{kPlayer, "BBRoom", ""};
inline constexpr IntKey kBBAvailable{kPlayer, "BBAvailable", 0};
inline constexpr IntKey kPlayerVolume{kPlayer, "PlayerVolume", 100};

// Key names of the numbered families: "ViewHitFreq" + 0..13, "FMRP" + 0..5,
// "Key" + 1..5 and "Key<n>UseCtrl", "Key<n>UseShift", "Key<n>UseAlt".
inline std::string ViewHitFreqName(int index) { return "ViewHitFreq" + std::to_string(index); }
inline std::string FmrpName(int index) { return "FMRP" + std::to_string(index); }
inline std::string HotKeyName(int n) { return "Key" + std::to_string(n); }
inline std::string HotKeyUseCtrlName(int n) { return HotKeyName(n) + "UseCtrl"; }
inline std::string HotKeyUseShiftName(int n) { return HotKeyName(n) + "UseShift"; }
inline std::string HotKeyUseAltName(int n) { return HotKeyName(n) + "UseAlt"; }

}  // namespace general_ini
