#pragma once
// The settings program's view of general.ini (keys and defaults in
// general_keys.h). The proxy password is plain in memory and scrambled in the
// file. Keys that the settings program shares with schedule.ini (the /Publish
// values, SwitchToOneVideoWhenNoChange and the others of CVelPublicConfig) are
// read here but written through CVelPublicConfig.

#include <array>
#include <string>

#include "config/config_base.h"
#include "config/singleton.h"

class CGeneralConfig : public CConfigBase {
public:
    static CGeneralConfig* GetInstance() { return CSingletonHolder<CGeneralConfig>::GetInstance(); }
    static void ReleaseInstance() { CSingletonHolder<CGeneralConfig>::ReleaseInstance(); }

    bool Load() override;

    // /Proxy
    int GetProxyUseType() const { return m_nProxyUseType; }
    const std::string& GetProxyServer() const { return m_strProxyServer; }
    int GetProxyPort() const { return m_nProxyPort; }
    const std::string& GetProxyUsername() const { return m_strProxyUsername; }
    // Plain; empty when the stored letters are damaged or were written with another key.
    const std::string& GetProxyPassword() const { return m_strProxyPassword; }
    bool SetProxyUseType(int value);
    bool SetProxyServer(const std::string& value);
    bool SetProxyPort(int value);
    bool SetProxyUsername(const std::string& value);
    // Stores the scrambled letters, or an empty value for an empty password.
    bool SetProxyPassword(const std::string& password);

    // /Conference
    bool GetUseUDP() const { return m_bUseUDP; }
    bool GetUseTCP() const { return m_bUseTCP; }
    bool GetUseHTTP() const { return m_bUseHTTP; }
    bool GetSaveLastConnection() const { return m_bSaveLastConnection; }
    bool GetShowAVWizard() const { return m_bShowAVWizard; }
    bool GetSyncLayout() const { return m_bSyncLayout; }
    bool GetRememberLastView() const { return m_bRememberLastView; }
    bool GetOutlook() const { return m_bOutlook; }
    bool GetHardwareEncode() const { return m_bHardwareEncode; }
    bool GetHardwareDecode() const { return m_bHardwareDecode; }
    bool GetKeepRatio() const { return m_bKeepRatio; }
    void SetUseUDP(bool value);
    void SetUseTCP(bool value);
    void SetUseHTTP(bool value);
    void SetSaveLastConnection(bool value);
    void SetShowAVWizard(bool value);
    void SetSyncLayout(bool value);
    void SetRememberLastView(bool value);
    void SetOutlook(bool value);
    void SetHardwareEncode(bool value);
    void SetHardwareDecode(bool value);
    void SetKeepRatio(bool value);

    // /Options and /Lumora switches
    bool GetSwitchToOneVideoWhenNoChange() const { return m_bSwitchToOneVideoWhenNoChange; }
    bool GetClosePPTWhenStop() const { return m_bClosePPTWhenStop; }
    bool GetPromptPause() const { return m_bPromptPause; }
    bool GetPromptStop() const { return m_bPromptStop; }
    bool SetClosePPTWhenStop(bool value);
    bool SetPromptPause(bool value);
    bool SetPromptStop(bool value);

    // /Lumora hot keys 1 to 5
    const std::string& GetKey1() const { return m_hotKeys[0].strName; }
    const std::string& GetKey2() const { return m_hotKeys[1].strName; }
    const std::string& GetKey3() const { return m_hotKeys[2].strName; }
    const std::string& GetKey4() const { return m_hotKeys[3].strName; }
    const std::string& GetKey5() const { return m_hotKeys[4].strName; }
    bool GetKey1UseCtrl() const { return m_hotKeys[0].bUseCtrl; }
    bool GetKey2UseCtrl() const { return m_hotKeys[1].bUseCtrl; }
    bool GetKey3UseCtrl() const { return m_hotKeys[2].bUseCtrl; }
    bool GetKey4UseCtrl() const { return m_hotKeys[3].bUseCtrl; }
    bool GetKey5UseCtrl() const { return m_hotKeys[4].bUseCtrl; }
    bool GetKey1UseShift() const { return m_hotKeys[0].bUseShift; }
    bool GetKey2UseShift() const { return m_hotKeys[1].bUseShift; }
    bool GetKey3UseShift() const { return m_hotKeys[2].bUseShift; }
    bool GetKey4UseShift() const { return m_hotKeys[3].bUseShift; }
    bool GetKey5UseShift() const { return m_hotKeys[4].bUseShift; }
    bool GetKey1UseAlt() const { return m_hotKeys[0].bUseAlt; }
    bool GetKey2UseAlt() const { return m_hotKeys[1].bUseAlt; }
    bool GetKey3UseAlt() const { return m_hotKeys[2].bUseAlt; }
    bool GetKey4UseAlt() const { return m_hotKeys[3].bUseAlt; }
    bool GetKey5UseAlt() const { return m_hotKeys[4].bUseAlt; }
    bool SetKey1(const std::string& value) { return SetHotKeyName(1, value); }
    bool SetKey2(const std::string& value) { return SetHotKeyName(2, value); }
    bool SetKey3(const std::string& value) { return SetHotKeyName(3, value); }
    bool SetKey5(const std::string& value) { return SetHotKeyName(5, value); }
    bool SetKey1UseCtrl(bool value) { return SetHotKeyUseCtrl(1, value); }
    bool SetKey2UseCtrl(bool value) { return SetHotKeyUseCtrl(2, value); }
    bool SetKey3UseCtrl(bool value) { return SetHotKeyUseCtrl(3, value); }
    bool SetKey5UseCtrl(bool value) { return SetHotKeyUseCtrl(5, value); }

    // /Publish (read only here)
    const std::string& GetAuthor() const { return m_strAuthor; }
    const std::string& GetTitle() const { return m_strTitle; }
    const std::string& GetCopyright() const { return m_strCopyright; }
    const std::string& GetMail() const { return m_strMail; }
    const std::string& GetBannerImagePath() const { return m_strBannerImagePath; }

    // /Options, /Lumora
    bool GetAudioIndicate() const { return m_bAudioIndicate; }
    bool GetEnableLive() const { return m_bEnableLive; }
    // True when LiveOnly holds 2.
    bool GetLiveOnly() const { return m_bLiveOnly; }
    bool GetAutoSave() const { return m_bAutoSave; }  // /Lumora AutoSave
    bool SetAudioIndicate(bool value);
    // True writes 2; false writes 0 when the file holds 2 and keeps any other value.
    bool SetLiveOnly(bool value);
    bool SetAutoSave(bool value);

    // /Paths
    const std::string& GetAutoSavePath() const { return m_strAutoSavePath; }
    const std::string& GetAutoRecvPath() const { return m_strAutoRecvPath; }
    const std::string& GetPatchPath() const { return m_strPatchPath; }
    const std::string& GetAutoConfPath() const { return m_strAutoConfPath; }
    const std::string& GetAutoSlidePath() const { return m_strAutoSlidePath; }
    bool SetAutoSavePath(const std::string& value);
    bool SetAutoRecvPath(const std::string& value);
    bool SetAutoConfPath(const std::string& value);
    bool SetAutoSlidePath(const std::string& value);

    // /Slide
    bool GetSlideAutoSave() const { return m_bSlideAutoSave; }
    bool GetShowAVSetting() const { return m_bShowAVSetting; }
    bool GetCompressImage() const { return m_bCompressImage; }
    bool GetScaleImage() const { return m_bScaleImage; }
    bool GetShowSnapshotHelp() const { return m_bShowSnapshotHelp; }
    int GetVideoHeight() const { return m_nVideoHeight; }
    int GetVideoFrameRate() const { return m_nVideoFrameRate; }
    int GetVideoBitRate() const { return m_nVideoBitRate; }
    bool SetSlideAutoSave(bool value);
    bool SetShowAVSetting(bool value);
    bool SetCompressImage(bool value);
    bool SetScaleImage(bool value);
    bool SetShowSnapshotHelp(bool value);
    bool SetVideoHeight(int value);
    bool SetVideoFrameRate(int value);
    bool SetVideoBitRate(int value);

    // /Options
    int GetAlertDiskSpace() const { return m_nAlertDiskSpace; }
    bool SetAlertDiskSpace(int value);

private:
    friend class CSingletonHolder<CGeneralConfig>;
    CGeneralConfig();

    struct HotKey {
        std::string strName;
        bool bUseCtrl = false;
        bool bUseShift = false;
        bool bUseAlt = false;
    };

    bool SetHotKeyName(int n, const std::string& value);
    bool SetHotKeyUseCtrl(int n, bool value);

    int m_nProxyUseType = 0;
    std::string m_strProxyServer;
    int m_nProxyPort = 0;
    std::string m_strProxyUsername;
    std::string m_strProxyPassword;

    bool m_bUseUDP = false;
    bool m_bUseTCP = false;
    bool m_bUseHTTP = false;
    bool m_bSaveLastConnection = false;
    bool m_bShowAVWizard = false;
    bool m_bSyncLayout = false;
    bool m_bRememberLastView = false;
    bool m_bOutlook = false;
    bool m_bHardwareEncode = false;
    bool m_bHardwareDecode = false;
    bool m_bKeepRatio = false;

    bool m_bSwitchToOneVideoWhenNoChange = false;
    bool m_bClosePPTWhenStop = false;
    bool m_bPromptPause = false;
    bool m_bPromptStop = false;

    std::array<HotKey, 5> m_hotKeys;

    std::string m_strAuthor;
    std::string m_strTitle;
    std::string m_strCopyright;
    std::string m_strMail;
    std::string m_strBannerImagePath;

    bool m_bAudioIndicate = false;
    bool m_bEnableLive = false;
    bool m_bLiveOnly = false;
    bool m_bAutoSave = false;

    std::string m_strAutoSavePath;
    std::string m_strAutoRecvPath;
    std::string m_strPatchPath;
    std::string m_strAutoConfPath;
    std::string m_strAutoSlidePath;

    bool m_bSlideAutoSave = false;
    bool m_bShowAVSetting = false;
    bool m_bCompressImage = false;
    bool m_bScaleImage = false;
    bool m_bShowSnapshotHelp = false;

    int m_nVideoHeight = 0;
    int m_nVideoFrameRate = 0;
    int m_nVideoBitRate = 0;
    int m_nAlertDiskSpace = 0;
};
