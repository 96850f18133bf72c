#include "config/general_config.h"

#include "account/secret/text_scrambler.h"
#include "config/general_keys.h"

namespace gi = general_ini;

// The file holds scrambled passwords: it stays readable by its owner only.
CGeneralConfig::CGeneralConfig() : CConfigBase(v7::platform::FilePrivacy::kOwnerOnly) {}

bool CGeneralConfig::Load() {
    const CIniImage* image = Image();
    if (image == nullptr) {
        return false;
    }
    m_nProxyUseType = image->Read(gi::kProxyUseType);
    m_strProxyServer = image->Read(gi::kProxyServer);
    m_nProxyPort = image->Read(gi::kProxyPort);
    m_strProxyUsername = image->Read(gi::kProxyUsername);
    m_strProxyPassword = UnscramblePassword(image->Read(gi::kProxyPassword));

    m_bUseUDP = image->Read(gi::kUseUDP);
    m_bUseTCP = image->Read(gi::kUseTCP);
    m_bUseHTTP = image->Read(gi::kUseHTTP);
    m_bSaveLastConnection = image->Read(gi::kSaveLastConnection);
    m_bShowAVWizard = image->Read(gi::kShowAVWizard);
    m_bSyncLayout = image->Read(gi::kSyncLayout);
    m_bRememberLastView = image->Read(gi::kRememberLastView);
    m_bOutlook = image->Read(gi::kOutlook);
    m_bHardwareEncode = image->Read(gi::kHardwareEncode);
    m_bHardwareDecode = image->Read(gi::kHardwareDecode);
    m_bKeepRatio = image->Read(gi::kKeepRatio);

    m_bAutoSave = image->Read(gi::kLumoraAutoSave);
    m_bPromptPause = image->Read(gi::kPromptPause);
    m_bPromptStop = image->Read(gi::kPromptStop);
    for (int n = 1; n <= gi::kHotKeyCount; ++n) {
        HotKey& hotKey = m_hotKeys[n - 1];
        const std::string name = gi::HotKeyName(n);
        const std::string ctrl = gi::HotKeyUseCtrlName(n);
        const std::string shift = gi::HotKeyUseShiftName(n);
        const std::string alt = gi::HotKeyUseAltName(n);
        hotKey.strName = image->Read(
            TextKey{gi::kLumora, name.c_str(), n == gi::kHotKeyCount ? gi::kHotKey5Default : ""});
        hotKey.bUseCtrl = image->Read(BoolKey{gi::kLumora, ctrl.c_str(), false});
        hotKey.bUseShift = image->Read(BoolKey{gi::kLumora, shift.c_str(), false});
        hotKey.bUseAlt = image->Read(BoolKey{gi::kLumora, alt.c_str(), false});
    }

    m_bSlideAutoSave = image->Read(gi::kSlideAutoSave);
    m_bShowAVSetting = image->Read(gi::kShowAVSetting);
    m_bCompressImage = image->Read(gi::kCompressImage);
    m_bScaleImage = image->Read(gi::kScaleImage);
    m_bShowSnapshotHelp = image->Read(gi::kShowSnapshotHelp);
    m_nVideoFrameRate = image->Read(gi::kSlideVideoFrameRate);
    m_nVideoBitRate = image->Read(gi::kSlideVideoBitRate);
    m_nVideoHeight = image->Read(gi::kSlideVideoHeight);

    m_strAuthor = image->Read(gi::kAuthor);
    m_strTitle = image->Read(gi::kTitle);
    m_strCopyright = image->Read(gi::kCopyright);
    m_strMail = image->Read(gi::kMail);
    m_strBannerImagePath = image->Read(gi::kBannerImagePath);

    m_bAudioIndicate = image->Read(gi::kAudioIndicate);
    m_bSwitchToOneVideoWhenNoChange = image->Read(gi::kSwitchToOneVideoWhenNoChange);
    m_bClosePPTWhenStop = image->Read(gi::kClosePPTWhenStop);
    m_bEnableLive = image->Read(gi::kEnableLive);
    m_bLiveOnly = image->Read(gi::kLiveOnly) == gi::kLiveOnlyValue;
    m_nAlertDiskSpace = image->Read(gi::kAlertDiskSpace);

    m_strAutoSavePath = image->Read(gi::kAutoSavePath);
    m_strAutoRecvPath = image->Read(gi::kAutoRecvPath);
    m_strPatchPath = image->Read(gi::kPatchPath);
    m_strAutoConfPath = image->Read(gi::kAutoConfPath);
    m_strAutoSlidePath = image->Read(gi::kAutoSlidePath);
    return true;
}

bool CGeneralConfig::SetProxyUseType(int value) {
    return SetInt(gi::kProxyUseType, value, m_nProxyUseType);
}
bool CGeneralConfig::SetProxyServer(const std::string& value) {
    return SetText(gi::kProxyServer, value, m_strProxyServer);
}
bool CGeneralConfig::SetProxyPort(int value) { return SetInt(gi::kProxyPort, value, m_nProxyPort); }
bool CGeneralConfig::SetProxyUsername(const std::string& value) {
    return SetText(gi::kProxyUsername, value, m_strProxyUsername);
}

bool CGeneralConfig::SetProxyPassword(const std::string& password) {
    return SetPassword(gi::kProxyPassword, password, m_strProxyPassword);
}

// These setters answer nothing: SetBool fails only on a closed configuration,
// which keeps no setting.
void CGeneralConfig::SetUseUDP(bool value) { (void)SetBool(gi::kUseUDP, value, m_bUseUDP); }
void CGeneralConfig::SetUseTCP(bool value) { (void)SetBool(gi::kUseTCP, value, m_bUseTCP); }
void CGeneralConfig::SetUseHTTP(bool value) { (void)SetBool(gi::kUseHTTP, value, m_bUseHTTP); }
void CGeneralConfig::SetSaveLastConnection(bool value) {
    (void)SetBool(gi::kSaveLastConnection, value, m_bSaveLastConnection);
}
void CGeneralConfig::SetShowAVWizard(bool value) {
    (void)SetBool(gi::kShowAVWizard, value, m_bShowAVWizard);
}
void CGeneralConfig::SetSyncLayout(bool value) {
    (void)SetBool(gi::kSyncLayout, value, m_bSyncLayout);
}
void CGeneralConfig::SetRememberLastView(bool value) {
    (void)SetBool(gi::kRememberLastView, value, m_bRememberLastView);
}
void CGeneralConfig::SetOutlook(bool value) { (void)SetBool(gi::kOutlook, value, m_bOutlook); }
void CGeneralConfig::SetHardwareEncode(bool value) {
    (void)SetBool(gi::kHardwareEncode, value, m_bHardwareEncode);
}
void CGeneralConfig::SetHardwareDecode(bool value) {
    (void)SetBool(gi::kHardwareDecode, value, m_bHardwareDecode);
}
void CGeneralConfig::SetKeepRatio(bool value) {
    (void)SetBool(gi::kKeepRatio, value, m_bKeepRatio);
}

bool CGeneralConfig::SetClosePPTWhenStop(bool value) {
    return SetBool(gi::kClosePPTWhenStop, value, m_bClosePPTWhenStop);
}
bool CGeneralConfig::SetPromptPause(bool value) {
    return SetBool(gi::kPromptPause, value, m_bPromptPause);
}
bool CGeneralConfig::SetPromptStop(bool value) {
    return SetBool(gi::kPromptStop, value, m_bPromptStop);
}

bool CGeneralConfig::SetHotKeyName(int n, const std::string& value) {
    const std::string name = gi::HotKeyName(n);
    return SetText(TextKey{gi::kLumora, name.c_str(), ""}, value, m_hotKeys[n - 1].strName);
}

bool CGeneralConfig::SetHotKeyUseCtrl(int n, bool value) {
    const std::string name = gi::HotKeyUseCtrlName(n);
    return SetBool(BoolKey{gi::kLumora, name.c_str(), false}, value, m_hotKeys[n - 1].bUseCtrl);
}

bool CGeneralConfig::SetAudioIndicate(bool value) {
    return SetBool(gi::kAudioIndicate, value, m_bAudioIndicate);
}

bool CGeneralConfig::SetLiveOnly(bool value) {
    CIniImage* image = Image();
    if (image == nullptr) {
        return false;
    }
    const int current = image->Read(gi::kLiveOnly);
    const int next = value ? gi::kLiveOnlyValue : (current == gi::kLiveOnlyValue ? 0 : current);
    if (!image->WriteInt(gi::kLiveOnly.szGroup, gi::kLiveOnly.szName, next)) {
        return false;
    }
    m_bLiveOnly = value;
    return true;
}

bool CGeneralConfig::SetAutoSave(bool value) {
    return SetBool(gi::kLumoraAutoSave, value, m_bAutoSave);
}

bool CGeneralConfig::SetAutoSavePath(const std::string& value) {
    return SetText(gi::kAutoSavePath, value, m_strAutoSavePath);
}
bool CGeneralConfig::SetAutoRecvPath(const std::string& value) {
    return SetText(gi::kAutoRecvPath, value, m_strAutoRecvPath);
}
bool CGeneralConfig::SetAutoConfPath(const std::string& value) {
    return SetText(gi::kAutoConfPath, value, m_strAutoConfPath);
}
bool CGeneralConfig::SetAutoSlidePath(const std::string& value) {
    return SetText(gi::kAutoSlidePath, value, m_strAutoSlidePath);
}

bool CGeneralConfig::SetSlideAutoSave(bool value) {
    return SetBool(gi::kSlideAutoSave, value, m_bSlideAutoSave);
}
bool CGeneralConfig::SetShowAVSetting(bool value) {
    return SetBool(gi::kShowAVSetting, value, m_bShowAVSetting);
}
bool CGeneralConfig::SetCompressImage(bool value) {
    return SetBool(gi::kCompressImage, value, m_bCompressImage);
}
bool CGeneralConfig::SetScaleImage(bool value) {
    return SetBool(gi::kScaleImage, value, m_bScaleImage);
}
bool CGeneralConfig::SetShowSnapshotHelp(bool value) {
    return SetBool(gi::kShowSnapshotHelp, value, m_bShowSnapshotHelp);
}
bool CGeneralConfig::SetVideoHeight(int value) {
    return SetInt(gi::kSlideVideoHeight, value, m_nVideoHeight);
}
bool CGeneralConfig::SetVideoFrameRate(int value) {
    return SetInt(gi::kSlideVideoFrameRate, value, m_nVideoFrameRate);
}
bool CGeneralConfig::SetVideoBitRate(int value) {
    return SetInt(gi::kSlideVideoBitRate, value, m_nVideoBitRate);
}

bool CGeneralConfig::SetAlertDiskSpace(int value) {
    return SetInt(gi::kAlertDiskSpace, value, m_nAlertDiskSpace);
}
