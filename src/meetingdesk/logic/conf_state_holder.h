#pragma once
// The conference client's current state, one per process, and the stack of
// menu commands held back while an application share had to close first.
// Both are used on the GUI thread only; nothing but their creation is locked.

#include <wx/colour.h>

#include <cstdint>
#include <map>
#include <vector>

class ConfStateHolder {
public:
    static ConfStateHolder* Instance();

    ConfStateHolder();
    virtual ~ConfStateHolder() = default;
    ConfStateHolder(const ConfStateHolder&) = default;
    ConfStateHolder& operator=(const ConfStateHolder&) = default;

    // Id -1 or the own id addresses the local user's flag.
    void SetUserFlag(int id, bool flag);
    // True for an id never set.
    bool GetUserFlag(int id) const;
    // One word per other user in ascending id order, (id << 16) | flag, then
    // the local user's; returns the vector's element count.
    int ExportUserFlags(std::vector<uint32_t>& words) const;
    // Replaces every flag with the words' (id in the high half, flag in the
    // low half). Words beyond kMaxImportedUserFlags are not read.
    void ImportUserFlags(const uint32_t* words, int count);
    static constexpr int kMaxImportedUserFlags = 65536;

    // Back to the defaults, keeping video send, microphone, own user id,
    // login value and silent restart.
    void Snapshot();

    bool IsAudioReady() const { return m_bAudioReady; }
    void SetAudioReady(bool on) { m_bAudioReady = on; }
    bool IsAppShareOn() const { return m_bAppShareOn; }
    void SetAppShareOn(bool on) { m_bAppShareOn = on; }
    int GetAppShareUserId() const { return m_nAppShareUserId; }
    void SetAppShareUserId(int id) { m_nAppShareUserId = id; }
    int GetConfMode() const { return m_nConfMode; }
    void SetConfMode(int mode) { m_nConfMode = mode; }
    bool IsAudioDeviceStarted() const { return m_bAudioDeviceStarted; }
    void SetAudioDeviceStarted(bool on) { m_bAudioDeviceStarted = on; }
    bool IsVideoDeviceStarted() const { return m_bVideoDeviceStarted; }
    void SetVideoDeviceStarted(bool on) { m_bVideoDeviceStarted = on; }
    bool HasEnteredConference() const { return m_bEnteredConference; }
    void SetEnteredConference(bool on) { m_bEnteredConference = on; }
    void SetLayoutIndex(int index) { m_nLayoutIndex = index; }
    int GetViewId() const { return m_nViewId; }
    void SetViewId(int id) { m_nViewId = id; }
    void SetEnterInfoValue(int value) { m_nEnterValue = value; }
    bool IsSpeakerOn() const { return m_bSpeakerOn; }
    void SetSpeakerOn(bool on) { m_bSpeakerOn = on; }
    bool IsMicOn() const { return m_bMicOn; }
    void SetMicOn(bool on) { m_bMicOn = on; }
    bool IsVideoSendOn() const { return m_bVideoSendOn; }
    void SetVideoSendOn(bool on) { m_bVideoSendOn = on; }
    bool IsIgnoringNotifications() const { return m_bIgnoringNotifications; }
    void SetIgnoreNotifications(bool on) { m_bIgnoringNotifications = on; }
    int GetHwEncodeCaps() const { return m_nHwEncodeCaps; }
    void SetHwEncodeCaps(int caps) { m_nHwEncodeCaps = caps; }
    bool IsSecondVideoOn() const { return m_bSecondVideoOn; }
    void SetSecondVideoOn(bool on) { m_bSecondVideoOn = on; }
    bool IsSecondVideoFlag() const { return m_bSecondVideoFlag; }
    void SetSecondVideoFlag(bool on) { m_bSecondVideoFlag = on; }
    int GetScreenShareUserId() const { return m_nScreenShareUserId; }
    void SetScreenShareUserId(int id) { m_nScreenShareUserId = id; }
    int GetSecondVideoUserId() const { return m_nSecondVideoUserId; }
    void SetSecondVideoUserId(int id) { m_nSecondVideoUserId = id; }
    int GetBigConfViewMain() const { return m_nBigConfViewMain; }
    void SetBigConfViewMain(int view) { m_nBigConfViewMain = view; }
    int GetBigConfViewSecond() const { return m_nBigConfViewSecond; }
    void SetBigConfViewSecond(int view) { m_nBigConfViewSecond = view; }
    int GetLoginInfoValue() const { return m_nLoginInfoValue; }
    void SetLoginInfoValue(int value) { m_nLoginInfoValue = value; }
    const wxColour& GetTagColour() const { return m_tagColour; }
    void SetTagColour(const wxColour& colour) { m_tagColour = colour; }
    const wxColour& GetTagTextColour() const { return m_tagTextColour; }
    void SetTagTextColour(const wxColour& colour) { m_tagTextColour = colour; }
    uint8_t GetNameTagColourMode() const { return m_byTagColourMode; }
    void SetNameTagColourMode(uint8_t mode) { m_byTagColourMode = mode; }
    int GetTagAlpha() const { return m_nTagValue; }
    void SetTagAlpha(int value) { m_nTagValue = value; }
    bool IsPresenterChanging() const { return m_bPresenterChanging; }
    void SetPresenterChanging(bool on) { m_bPresenterChanging = on; }
    bool IsSilentRestart() const { return m_bSilentRestart; }
    void SetSilentRestart(bool on) { m_bSilentRestart = on; }

    // Fields without accessors, read and written directly.
    int32_t m_nAttentionState = 0;         // 0 off, 1 request sent, 2 on
    int32_t m_nHandUpState = 0;            // 1 request sent, 2 raised, 3 lowered
    int32_t m_nLocalScreenShareState = 0;  // 2 while the local screen share runs
    bool m_bSessionVideoEnabled = true;
    bool m_bSessionAudioEnabled = true;
    int32_t m_nOwnUserId = 0;
    int32_t m_nLoginValue = 0;
    bool m_bRecordingAllowed = false;
    bool m_bModeratorOption = false;  // recording stays with the moderator's grant
    bool m_bSlideShow = false;
    bool m_bLayoutSwitch = false;

private:
    static void DestroyInstance();

    std::map<int32_t, bool> m_userFlags;
    bool m_bOwnUserFlag = true;
    bool m_bAudioReady = false;
    bool m_bAppShareOn = false;
    int32_t m_nAppShareUserId = 0;
    int32_t m_nConfMode = 0;
    bool m_bAudioDeviceStarted = false;
    bool m_bVideoDeviceStarted = false;
    bool m_bEnteredConference = false;
    int32_t m_nLayoutIndex = 0;
    int32_t m_nViewId = 0;
    int32_t m_nEnterValue = 0;
    bool m_bSpeakerOn = true;
    bool m_bMicOn = true;
    bool m_bVideoSendOn = true;
    bool m_bIgnoringNotifications = false;
    int32_t m_nHwEncodeCaps = 1;
    bool m_bSecondVideoOn = false;
    bool m_bSecondVideoFlag = false;
    int32_t m_nScreenShareUserId = 0;
    int32_t m_nSecondVideoUserId = 0;
    int32_t m_nBigConfViewMain = -1;
    int32_t m_nBigConfViewSecond = -1;
    int32_t m_nLoginInfoValue = -1;
    wxColour m_tagColour;
    wxColour m_tagTextColour;
    uint8_t m_byTagColourMode = 0;
    int32_t m_nTagValue = 255;
    bool m_bPresenterChanging = true;
    bool m_bSilentRestart = false;
};

class ConfCommandCache {
public:
    static ConfCommandCache* Instance();

    virtual ~ConfCommandCache() = default;
    void Push(int commandId) { m_commands.push_back(commandId); }
    bool HasCommands() const { return !m_commands.empty(); }
    // The most recently pushed id, removed; 0 when none is held.
    int Pop();

private:
    static void DestroyInstance();

    std::vector<int32_t> m_commands;
};
