/*
 * Fills the members from the ini image in one pass and writes settings back one at a time. Load
 * changes two kinds of value on the way in: the proxy password is unscrambled, and the two
 * monitoring intervals are raised to a minimum. Each setter passes its key, the new value and the
 * matching member to a shared helper for the value's type and returns the helper's bool unchanged.
 */
#include "config/schedule_config.h"

#include <algorithm>

#include "account/secret/text_scrambler.h"
#include "config/schedule_keys.h"

namespace sc = schedule_ini;

// The file holds a scrambled proxy password; the scheduling service may run
// under another account of the owner's group.
CScheduleConfig::CScheduleConfig() : CConfigBase(v7::platform::FilePrivacy::kOwnerAndGroup) {}

bool CScheduleConfig::Load() {
    const CIniImage* image = Image();
    // Without an image the load ends before any member is touched, so the getters go on giving
    // what they held: the initial values before a first load, the earlier ones afterwards.
    if (image == nullptr) {
        return false;
    }
    m_strRoomID = image->Read(sc::kRoomID);
    m_bEnableSchedulePublication = image->Read(sc::kEnableSchedulePublication);
    m_strPublishStartTime = image->Read(sc::kPublishStartTime);
    m_strPublishEndTime = image->Read(sc::kPublishEndTime);
    m_bAutoSave = image->Read(sc::kAutoSave);
    m_bAutoPublish = image->Read(sc::kAutoPublish);
    m_bDeleteLocaleCopy = image->Read(sc::kDeleteLocaleCopy);
    m_nDeleteWaitDays = image->Read(sc::kDeleteWaitDays);

    m_strName = image->Read(sc::kName);
    m_strDescription = image->Read(sc::kDescription);
    m_strIP = image->Read(sc::kIP);
    m_strCompany = image->Read(sc::kCompany);
    m_bSSL = image->Read(sc::kSSL);

    m_nProxyUseType = image->Read(sc::kProxyUseType);
    m_strProxyServer = image->Read(sc::kProxyServer);
    m_nProxyPort = image->Read(sc::kProxyPort);
    m_strProxyUsername = image->Read(sc::kProxyUsername);
    // From here on the member holds plain text; the scrambled form goes no further than this line.
    m_strProxyPassword = UnscramblePassword(image->Read(sc::kProxyPassword));

    // These four have a getter but no setter in this class, so a change written elsewhere shows
    // here at the earliest with the next Load.
    m_strAuthor = image->Read(sc::kAuthor);
    m_strTitle = image->Read(sc::kTitle);
    m_strCopyright = image->Read(sc::kCopyright);
    m_strBannerImagePath = image->Read(sc::kBannerImagePath);

    m_nAlertDiskSpace = image->Read(sc::kAlertDiskSpace);
    // Only the member is raised, not the stored value: with the minimum of 60, a stored 10 becomes
    // 60 and a stored 300 stays 300. std::max takes two arguments of one type, so kMinInterval
    // must keep the type that Read gives for these keys.
    m_nIntervalOnIdle = std::max(image->Read(sc::kIntervalOnIdle), sc::kMinInterval);
    m_nIntervalOnBusy = std::max(image->Read(sc::kIntervalOnBusy), sc::kMinInterval);
    m_bEnableLive = image->Read(sc::kEnableLive);

    m_strAutoSavePath = image->Read(sc::kAutoSavePath);
    m_strPublishPath = image->Read(sc::kPublishPath);
    return true;
}

// The key and the member here must be the pair that Load uses, as in the setters below. A mismatch
// compiles whenever the types agree, and the getter and the file would then tell different things.
bool CScheduleConfig::SetRoomID(const std::string& value) {
    return SetText(sc::kRoomID, value, m_strRoomID);
}
bool CScheduleConfig::SetEnableSchedulePublication(bool value) {
    return SetBool(sc::kEnableSchedulePublication, value, m_bEnableSchedulePublication);
}
bool CScheduleConfig::SetPublishStartTime(const std::string& value) {
    return SetText(sc::kPublishStartTime, value, m_strPublishStartTime);
}
bool CScheduleConfig::SetPublishEndTime(const std::string& value) {
    return SetText(sc::kPublishEndTime, value, m_strPublishEndTime);
}
bool CScheduleConfig::SetAutoSave(bool value) { return SetBool(sc::kAutoSave, value, m_bAutoSave); }
bool CScheduleConfig::SetAutoPublish(bool value) {
    return SetBool(sc::kAutoPublish, value, m_bAutoPublish);
}
bool CScheduleConfig::SetDeleteLocaleCopy(bool value) {
    return SetBool(sc::kDeleteLocaleCopy, value, m_bDeleteLocaleCopy);
}
bool CScheduleConfig::SetDeleteWaitDays(int value) {
    return SetInt(sc::kDeleteWaitDays, value, m_nDeleteWaitDays);
}
bool CScheduleConfig::SetName(const std::string& value) {
    return SetText(sc::kName, value, m_strName);
}
bool CScheduleConfig::SetDescription(const std::string& value) {
    return SetText(sc::kDescription, value, m_strDescription);
}
bool CScheduleConfig::SetIP(const std::string& value) { return SetText(sc::kIP, value, m_strIP); }
bool CScheduleConfig::SetCompany(const std::string& value) {
    return SetText(sc::kCompany, value, m_strCompany);
}
bool CScheduleConfig::SetSSL(bool value) { return SetBool(sc::kSSL, value, m_bSSL); }
bool CScheduleConfig::SetProxyUseType(int value) {
    return SetInt(sc::kProxyUseType, value, m_nProxyUseType);
}
bool CScheduleConfig::SetProxyServer(const std::string& value) {
    return SetText(sc::kProxyServer, value, m_strProxyServer);
}
bool CScheduleConfig::SetProxyPort(int value) {
    return SetInt(sc::kProxyPort, value, m_nProxyPort);
}
bool CScheduleConfig::SetProxyUsername(const std::string& value) {
    return SetText(sc::kProxyUsername, value, m_strProxyUsername);
}

// Goes through SetPassword and not SetText because Load unscrambles whatever stands under this
// key; plain text stored there would be put through that step too.
bool CScheduleConfig::SetProxyPassword(const std::string& password) {
    return SetPassword(sc::kProxyPassword, password, m_strProxyPassword);
}

bool CScheduleConfig::SetAlertDiskSpace(int value) {
    return SetInt(sc::kAlertDiskSpace, value, m_nAlertDiskSpace);
}
// The value is passed on as given. The floor is applied in Load alone, so a 10 stored here reads
// as 60 after the next Load.
bool CScheduleConfig::SetIntervalOnIdle(int value) {
    return SetInt(sc::kIntervalOnIdle, value, m_nIntervalOnIdle);
}
bool CScheduleConfig::SetIntervalOnBusy(int value) {
    return SetInt(sc::kIntervalOnBusy, value, m_nIntervalOnBusy);
}
bool CScheduleConfig::SetEnableLive(bool value) {
    return SetBool(sc::kEnableLive, value, m_bEnableLive);
}
bool CScheduleConfig::SetAutoSavePath(const std::string& value) {
    return SetText(sc::kAutoSavePath, value, m_strAutoSavePath);
}
bool CScheduleConfig::SetPublishPath(const std::string& value) {
    return SetText(sc::kPublishPath, value, m_strPublishPath);
}
