/*
 * Keeps a typed copy of the scheduling settings in private members, shared across the process
 * through a singleton holder. Load fills the members, the getters hand them out without going to
 * the file, and the setters pass a new value on together with its member. Until a Load has
 * succeeded the getters give empty texts, zeros and false, so its result has to be checked before
 * the values are relied on.
 */
#pragma once
// The settings program's view of schedule.ini (keys in schedule_keys.h). The
// proxy password is plain in memory and scrambled in the file, so the file is
// kept readable by its owner and the owner's group only. The /Publish keys are
// read here and written through CVelPublicConfig.

#include <string>

#include "config/config_base.h"
#include "config/singleton.h"

// A new setting needs a member, a getter and a line in Load, and a setter if it is to be written
// from here. A member left out of Load would keep its initial value however often the file is
// read.
class CScheduleConfig : public CConfigBase {
public:
    static CScheduleConfig* GetInstance() {
        return CSingletonHolder<CScheduleConfig>::GetInstance();
    }
    static void ReleaseInstance() { CSingletonHolder<CScheduleConfig>::ReleaseInstance(); }

    // The monitoring intervals below 60 read as 60; the file keeps its value.
    bool Load() override;

    // The text getters return references to the members, not copies. A later Load can change the
    // text behind such a reference, and it must not outlive the object, so copy a value that has
    // to stay as it was read.
    const std::string& GetRoomID() const { return m_strRoomID; }
    bool GetEnableSchedulePublication() const { return m_bEnableSchedulePublication; }
    const std::string& GetPublishStartTime() const { return m_strPublishStartTime; }
    const std::string& GetPublishEndTime() const { return m_strPublishEndTime; }
    bool GetAutoSave() const { return m_bAutoSave; }
    bool GetAutoPublish() const { return m_bAutoPublish; }
    bool GetDeleteLocaleCopy() const { return m_bDeleteLocaleCopy; }
    int GetDeleteWaitDays() const { return m_nDeleteWaitDays; }
    const std::string& GetName() const { return m_strName; }
    const std::string& GetDescription() const { return m_strDescription; }
    const std::string& GetIP() const { return m_strIP; }
    const std::string& GetCompany() const { return m_strCompany; }
    bool GetSSL() const { return m_bSSL; }
    int GetProxyUseType() const { return m_nProxyUseType; }
    const std::string& GetProxyServer() const { return m_strProxyServer; }
    int GetProxyPort() const { return m_nProxyPort; }
    const std::string& GetProxyUsername() const { return m_strProxyUsername; }
    // Gives the password in plain text, not the scrambled letters of the file, so it does not
    // belong in a trace or a message.
    const std::string& GetProxyPassword() const { return m_strProxyPassword; }
    const std::string& GetAuthor() const { return m_strAuthor; }
    const std::string& GetTitle() const { return m_strTitle; }
    const std::string& GetCopyright() const { return m_strCopyright; }
    const std::string& GetBannerImagePath() const { return m_strBannerImagePath; }
    int GetAlertDiskSpace() const { return m_nAlertDiskSpace; }
    // At least 60 after a successful Load but 0 before the first one, so a timer must not take its
    // period from here earlier.
    int GetIntervalOnIdle() const { return m_nIntervalOnIdle; }
    int GetIntervalOnBusy() const { return m_nIntervalOnBusy; }
    bool GetEnableLive() const { return m_bEnableLive; }
    const std::string& GetAutoSavePath() const { return m_strAutoSavePath; }
    const std::string& GetPublishPath() const { return m_strPublishPath; }

    bool SetRoomID(const std::string& value);
    bool SetEnableSchedulePublication(bool value);
    bool SetPublishStartTime(const std::string& value);
    bool SetPublishEndTime(const std::string& value);
    bool SetAutoSave(bool value);
    bool SetAutoPublish(bool value);
    bool SetDeleteLocaleCopy(bool value);
    bool SetDeleteWaitDays(int value);
    bool SetName(const std::string& value);
    bool SetDescription(const std::string& value);
    bool SetIP(const std::string& value);
    bool SetCompany(const std::string& value);
    bool SetSSL(bool value);
    bool SetProxyUseType(int value);
    bool SetProxyServer(const std::string& value);
    bool SetProxyPort(int value);
    bool SetProxyUsername(const std::string& value);
    // Stores the scrambled letters, or an empty value for an empty password.
    bool SetProxyPassword(const std::string& password);
    bool SetAlertDiskSpace(int value);
    bool SetIntervalOnIdle(int value);
    bool SetIntervalOnBusy(int value);
    bool SetEnableLive(bool value);
    bool SetAutoSavePath(const std::string& value);
    bool SetPublishPath(const std::string& value);

private:
    // The constructor is private, so the holder needs this friendship to create the object, and
    // other code has to go through GetInstance.
    friend class CSingletonHolder<CScheduleConfig>;
    CScheduleConfig();

    std::string m_strRoomID;
    // A successful Load assigns every member, so the initial values count only until then. The
    // numbers and flags need them, since a getter called early would otherwise read an
    // indeterminate value; the strings start empty by themselves.
    bool m_bEnableSchedulePublication = false;
    std::string m_strPublishStartTime;
    std::string m_strPublishEndTime;
    bool m_bAutoSave = false;
    bool m_bAutoPublish = false;
    bool m_bDeleteLocaleCopy = false;
    int m_nDeleteWaitDays = 0;
    std::string m_strName;
    std::string m_strDescription;
    std::string m_strIP;
    std::string m_strCompany;
    bool m_bSSL = false;
    int m_nProxyUseType = 0;
    std::string m_strProxyServer;
    int m_nProxyPort = 0;
    std::string m_strProxyUsername;
    std::string m_strProxyPassword;
    std::string m_strAuthor;
    std::string m_strTitle;
    std::string m_strCopyright;
    std::string m_strBannerImagePath;
    int m_nAlertDiskSpace = 0;
    int m_nIntervalOnIdle = 0;
    int m_nIntervalOnBusy = 0;
    bool m_bEnableLive = false;
    std::string m_strAutoSavePath;
    std::string m_strPublishPath;
};
