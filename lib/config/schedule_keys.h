#pragma once
// Groups and keys of schedule.ini, the machine-wide settings of scheduled
// recording in the program folder's schedule/config folder, with the defaults
// of the settings program. The keys shared with general.ini (/Auto AutoStart,
// the /Options recording keys, /Paths AutoUploaderPath, /Publish) are those of
// general_keys.h.

#include "config/ini_keys.h"

namespace schedule_ini {

inline constexpr char kFileName[] = "schedule.ini";

inline constexpr char kAuto[] = "/Auto";
inline constexpr char kServer[] = "/Server";
inline constexpr char kProxy[] = "/Proxy";
inline constexpr char kPublish[] = "/Publish";
inline constexpr char kOptions[] = "/Options";
inline constexpr char kPaths[] = "/Paths";

inline constexpr TextKey kRoomID{kAuto, "RoomID", ""};
inline constexpr BoolKey kEnableSchedulePublication{kAuto, "EnableSchedulePublication", true};
inline constexpr TextKey kPublishStartTime{kAuto, "PublishStartTime", ""};
inline constexpr TextKey kPublishEndTime{kAuto, "PublishEndTime", ""};
inline constexpr BoolKey kAutoSave{kAuto, "AutoSave", true};
inline constexpr BoolKey kAutoPublish{kAuto, "AutoPublish", true};
inline constexpr BoolKey kDeleteLocaleCopy{kAuto, "DeleteLocaleCopy", true};
inline constexpr IntKey kDeleteWaitDays{kAuto, "DeleteWaitDays", 7};

inline constexpr TextKey kName{kServer, "Name", ""};
inline constexpr TextKey kDescription{kServer, "Description", ""};
inline constexpr TextKey kIP{kServer, "IP", ""};
inline constexpr TextKey kCompany{kServer, "Company", ""};
inline constexpr BoolKey kSSL{kServer, "SSL", false};

inline constexpr IntKey kProxyUseType{kProxy, "ProxyUseType", 0};
inline constexpr int kProxyUseTypeUpdaterDefault = 1;
inline constexpr TextKey kProxyServer{kProxy, "ProxyServer", ""};
inline constexpr IntKey kProxyPort{kProxy, "ProxyPort", 0};
inline constexpr TextKey kProxyUsername{kProxy, "ProxyUsername", ""};
// Scrambled letters (ScramblePassword); an empty password is an empty value.
inline constexpr TextKey kProxyPassword{kProxy, "ProxyPassword", ""};

inline constexpr TextKey kAuthor{kPublish, "Author", ""};
inline constexpr TextKey kTitle{kPublish, "Title", ""};
inline constexpr TextKey kCopyright{kPublish, "Copyright", ""};
inline constexpr TextKey kBannerImagePath{kPublish, "BannerImagePath", ""};

inline constexpr IntKey kAlertDiskSpace{kOptions, "AlertDiskSpace", 5000};
// The monitoring intervals never go below this many (seconds).
inline constexpr int kMinInterval = 60;
inline constexpr IntKey kIntervalOnIdle{kOptions, "IntervalOnIdle", kMinInterval};
inline constexpr IntKey kIntervalOnBusy{kOptions, "IntervalOnBusy", kMinInterval};
inline constexpr BoolKey kEnableLive{kOptions, "EnableLive", true};

inline constexpr TextKey kAutoSavePath{kPaths, "AutoSavePath", ""};
inline constexpr TextKey kPublishPath{kPaths, "PublishPath", ""};

}  // namespace schedule_ini
