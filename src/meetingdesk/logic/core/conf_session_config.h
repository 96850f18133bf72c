#pragma once
// The conference parameters that the launcher hands over in a file (the first
// command-line argument): groups /Room and /Properties, read once at start-up
// into the holder's CSessionConfig, with the values derived while reading.
// The file is never written. And the product versions of the program folder's
// config/version.ini.
//
// Both are read on the GUI thread at start-up; afterwards the GUI thread and
// the connection thread read the values without a lock, and only the GUI
// thread changes them. The values the stream-server choice writes on the
// connection thread (SessionID, HostStream, MyStream, HostIIS,
// ChooseMainASGateway, HostStreamOnQMS, StandAlone) are the exception: they
// are kept under a lock of their own and read as copies, from any thread.

#include <wx/string.h>

#include <mutex>
#include <string>

#include "logic/core/conf_config_base.h"

namespace meetingdesk {

class CSessionConfig : public CConfigBase {
public:
    using CConfigBase::Read;
    // Reads both groups; false when no file is open, and for a file with
    // neither a Room nor a Properties group, which is no parameters file.
    // HDMode is 0 after either failure; nothing else changes then.
    bool Read() override;
    // The client never writes this file.
    bool Flush() override { return false; }

    // "host:port" split at ":": with at least two parts the first is the host
    // (UTF-8) and the second, read as a decimal number, the port (0 when it is
    // none or outside 0-65535), and the result is true. A text without ":"
    // changes nothing and gives false.
    static bool SplitLogServer(const wxString& server, std::string* host, int* port);

    // /Room.
    const wxString& GetServer() const { return m_strServer; }
    void SetServer(const wxString& server) { m_strServer = server; }
    wxString GetSessionID() const;
    // Also the log's session tag (util/log_engine.h), and the UTF-8 copy that
    // the connection code hands the engine.
    void SetSessionID(const wxString& id);
    std::string GetSessionIDNarrow() const;
    const wxString& GetHostID() const { return m_strHostID; }
    void SetHostID(const wxString& id) { m_strHostID = id; }
    const wxString& GetHostName() const { return m_strHostName; }
    void SetHostName(const wxString& name) { m_strHostName = name; }
    const wxString& GetHostDisplayName() const { return m_strHostDisplayName; }
    void SetHostDisplayName(const wxString& name) { m_strHostDisplayName = name; }
    const wxString& GetHostCompany() const { return m_strHostCompany; }
    void SetHostCompany(const wxString& company) { m_strHostCompany = company; }
    const wxString& GetClientID() const { return m_strClientID; }
    void SetClientID(const wxString& id) { m_strClientID = id; }
    const wxString& GetClientName() const { return m_strClientName; }
    void SetClientName(const wxString& name) { m_strClientName = name; }
    const wxString& GetClientDisplayName() const { return m_strClientDisplayName; }
    void SetClientDisplayName(const wxString& name) { m_strClientDisplayName = name; }
    const wxString& GetClientCompany() const { return m_strClientCompany; }
    void SetClientCompany(const wxString& company) { m_strClientCompany = company; }
    const wxString& GetTitle() const { return m_strTitle; }
    void SetTitle(const wxString& title) { m_strTitle = title; }
    const wxString& GetDescription() const { return m_strDescription; }
    void SetDescription(const wxString& text) { m_strDescription = text; }
    bool GetSSL() const { return m_bSSL; }
    void SetSSL(bool on) { m_bSSL = on; }
    wxString GetHostStream() const;
    void SetHostStream(const wxString& stream);
    wxString GetMyStream() const;
    void SetMyStream(const wxString& stream);
    int GetPort() const { return m_nPort; }
    void SetPort(int port) { m_nPort = port; }

    // Values without a key, written by the connection sequence and the
    // stream-server choice: the gateway text of the main stream server the
    // server chose; the stream address that belongs to HostStream; whether
    // HostStream is a gateway of the management server's own stream list.
    wxString GetChooseMainASGateway() const;
    void SetChooseMainASGateway(const wxString& gateway);
    wxString GetHostIIS() const;
    void SetHostIIS(const wxString& address);
    bool GetHostStreamOnQMS() const;
    void SetHostStreamOnQMS(bool on);

    // /Properties.
    int GetMaxUser() const { return m_nMaxUser; }
    void SetMaxUser(int count) { m_nMaxUser = count; }
    int GetMaxSpeaker() const { return m_nMaxSpeaker; }
    void SetMaxSpeaker(int count) { m_nMaxSpeaker = count; }
    int GetStartMode() const { return m_nStartMode; }
    void SetStartMode(int mode) { m_nStartMode = mode; }
    // The conference mode; kept here when the mode changes.
    int GetConfMode() const { return m_nConfMode; }
    void SetConfMode(int mode) { m_nConfMode = mode; }
    int GetAVMode() const { return m_nAVMode; }
    void SetAVMode(int mode) { m_nAVMode = mode; }
    int GetBandwidthMode() const { return m_nBandwidthMode; }
    void SetBandwidthMode(int mode) { m_nBandwidthMode = mode; }
    int GetBandwidthModePower() const { return m_nBandwidthModePower; }
    void SetBandwidthModePower(int power) { m_nBandwidthModePower = power; }
    bool GetCallYou() const { return m_bCallYou; }
    void SetCallYou(bool on) { m_bCallYou = on; }
    bool GetCallMe() const { return m_bCallMe; }
    void SetCallMe(bool on) { m_bCallMe = on; }
    bool GetCallOut() const { return m_bCallOut; }
    void SetCallOut(bool on) { m_bCallOut = on; }
    bool GetModerator() const { return m_bModerator; }
    void SetModerator(bool on) { m_bModerator = on; }
    int GetRetryTimes() const { return m_nRetryTimes; }
    void SetRetryTimes(int times) { m_nRetryTimes = times; }
    bool GetStandAlone() const;
    void SetStandAlone(bool on);
    const wxString& GetBasePath() const { return m_strBasePath; }
    void SetBasePath(const wxString& path) { m_strBasePath = path; }
    bool GetHasContent() const { return m_bHasContent; }
    void SetHasContent(bool on) { m_bHasContent = on; }
    // Always true once read, whatever the file holds.
    bool GetAutoClearTOC() const { return m_bAutoClearTOC; }
    void SetAutoClearTOC(bool on) { m_bAutoClearTOC = on; }
    bool GetAllowAllRecord() const { return m_bAllowAllRecord; }
    void SetAllowAllRecord(bool on) { m_bAllowAllRecord = on; }
    bool GetMonitor() const { return m_bMonitor; }
    void SetMonitor(bool on) { m_bMonitor = on; }
    int GetPresenterMode() const { return m_nPresenterMode; }
    void SetPresenterMode(int mode) { m_nPresenterMode = mode; }
    // The conference's access code.
    const wxString& GetAccessCode() const { return m_strAccessCode; }
    void SetAccessCode(const wxString& code) { m_strAccessCode = code; }
    bool GetAlreadyStarted() const { return m_bAlreadyStarted; }
    void SetAlreadyStarted(bool on) { m_bAlreadyStarted = on; }
    // The highest video quality allowed.
    int GetQualityPower() const { return m_nQualityPower; }
    void SetQualityPower(int power) { m_nQualityPower = power; }
    // 0: every layout sends the tier's native size.
    int GetVideoRotationMode() const { return m_nVideoRotationMode; }
    void SetVideoRotationMode(int mode) { m_nVideoRotationMode = mode; }
    // The camera's bit rate of the video quality, kbps (384, 512, 768, 1024
    // or 2048); the file's own value only serves as MaxSpeed's default.
    int GetVideoMaxBps() const { return m_nVideoMaxBps; }
    void SetVideoMaxBps(int kbps) { m_nVideoMaxBps = kbps; }
    // The bandwidth cap of the camera, kbps; a file without one (or with 0)
    // takes the file's video_max_bps, or the rotation mode's rate.
    int GetMaxSpeed() const { return m_nMaxSpeed; }
    void SetMaxSpeed(int kbps) { m_nMaxSpeed = kbps; }
    double GetVideoQualityFactor() const { return m_dVideoQualityFactor; }
    void SetVideoQualityFactor(double factor) { m_dVideoQualityFactor = factor; }
    // Where the rotated videos come from, as the server's login names it.
    int GetRotationSource() const { return m_nRotationSource; }
    void SetRotationSource(int source) { m_nRotationSource = source; }
    int GetVideoFrameRate() const { return m_nVideoFrameRate; }
    void SetVideoFrameRate(int rate) { m_nVideoFrameRate = rate; }
    // The capture quality 0-4, never above the quality power.
    int GetVideoQuality() const { return m_nVideoQuality; }
    void SetVideoQuality(int quality) { m_nVideoQuality = quality; }
    // Takes the capture-size index as the quality and raises the quality
    // power to it when it is higher.
    void UpdateCurrentAndMax(int index);
    int GetHDMode() const { return m_nHDMode; }
    void SetHDMode(int mode) { m_nHDMode = mode; }
    const wxString& GetModuleType() const { return m_strModuleType; }
    void SetModuleType(const wxString& type) { m_strModuleType = type; }
    // 0 whenever URL is missing.
    bool GetShow3rdTable() const { return m_bShow3rdTable; }
    void SetShow3rdTable(bool on) { m_bShow3rdTable = on; }
    const wxString& GetURL() const { return m_strURL; }
    void SetURL(const wxString& url) { m_strURL = url; }
    bool GetShowHelpHtml() const { return m_bShowHelpHtml; }
    void SetShowHelpHtml(bool on) { m_bShowHelpHtml = on; }
    const wxString& GetHelpUrl() const { return m_strHelpUrl; }
    void SetHelpUrl(const wxString& url) { m_strHelpUrl = url; }
    // The custom-session code.
    const wxString& GetCustomSession() const { return m_strCustomSession; }
    void SetCustomSession(const wxString& code) { m_strCustomSession = code; }
    // The custom session "ZEL", exactly (trailing blanks do not count): it
    // switches on its own host change, layouts and menus.
    bool IsZELSession() const;
    const wxString& GetQURL() const { return m_strQURL; }
    void SetQURL(const wxString& url) { m_strQURL = url; }
    // Without trailing blanks.
    const wxString& GetISP() const { return m_strISP; }
    void SetISP(const wxString& isp) { m_strISP = isp; }
    bool GetThirdVideo() const { return m_bThirdVideo; }
    void SetThirdVideo(bool on) { m_bThirdVideo = on; }
    // Requests of the other participants are accepted without asking (not 0).
    int GetAutoAccept() const { return m_nAutoAccept; }
    void SetAutoAccept(int value) { m_nAutoAccept = value; }
    int GetEncryptAV() const { return m_nEncryptAV; }
    void SetEncryptAV(int value) { m_nEncryptAV = value; }
    bool GetMinimize() const { return m_bMinimize; }
    void SetMinimize(bool on) { m_bMinimize = on; }
    bool GetAutoClose() const { return m_bAutoClose; }
    void SetAutoClose(bool on) { m_bAutoClose = on; }
    // The log server as the file gives it, "host:port"; reading hands host and
    // port to the log (util/log_engine.h).
    const wxString& GetLogServer() const { return m_strLogServer; }

private:
    // Guards the values the stream-server choice writes.
    mutable std::mutex m_streamMutex;
    wxString m_strServer;
    wxString m_strSessionID;
    std::string m_strSessionIDNarrow;
    wxString m_strHostID;
    wxString m_strHostName;
    wxString m_strHostDisplayName;
    wxString m_strHostCompany;
    wxString m_strClientID;
    wxString m_strClientName;
    wxString m_strClientDisplayName;
    wxString m_strClientCompany;
    wxString m_strTitle;
    wxString m_strDescription;
    bool m_bSSL = false;
    wxString m_strHostStream;
    wxString m_strMyStream;
    int m_nPort = 0;

    wxString m_strChooseMainASGateway;
    wxString m_strHostIIS;
    bool m_bHostStreamOnQMS = false;

    int m_nMaxUser = 0;
    int m_nMaxSpeaker = 0;
    int m_nStartMode = 0;
    int m_nConfMode = 1;
    int m_nAVMode = 0;
    int m_nBandwidthMode = 0;
    int m_nBandwidthModePower = 0;
    bool m_bCallYou = false;
    bool m_bCallMe = false;
    bool m_bCallOut = false;
    bool m_bModerator = false;
    int m_nRetryTimes = 0;
    bool m_bStandAlone = false;
    wxString m_strBasePath;
    bool m_bHasContent = false;
    bool m_bAutoClearTOC = true;
    bool m_bAllowAllRecord = false;
    bool m_bMonitor = false;
    int m_nPresenterMode = 0;
    wxString m_strAccessCode;
    bool m_bAlreadyStarted = false;
    int m_nQualityPower = 1;
    int m_nVideoRotationMode = 1;
    int m_nVideoMaxBps = 384;
    int m_nMaxSpeed = 2048;
    double m_dVideoQualityFactor = 1.0;
    int m_nRotationSource = 0;
    int m_nVideoFrameRate = 15;
    int m_nVideoQuality = 0;
    int m_nHDMode = 0;
    wxString m_strModuleType = wxT("dravenholtium-av");
    bool m_bShow3rdTable = false;
    wxString m_strURL;
    bool m_bShowHelpHtml = true;
    wxString m_strHelpUrl;
    wxString m_strCustomSession;
    wxString m_strQURL;
    wxString m_strISP;
    bool m_bThirdVideo = false;
    int m_nAutoAccept = 0;
    int m_nEncryptAV = 0;
    bool m_bMinimize = false;
    bool m_bAutoClose = false;
    wxString m_strLogServer;
};

// What the client needs of the program folder's config/version.ini (the
// updater's file): the conference version texts and whether the recorder's
// and the scheduler's groups carry a version.
class CVersionConfig {
public:
    CVersionConfig();
    virtual ~CVersionConfig();

    // Empty: the program folder's config/version.ini.
    void SetFilePath(const wxString& path);
    const wxString& GetFilePath() const { return m_strFilePath; }
    // Always true: a missing or unreadable file keeps the values as they are.
    bool Read();

    // /conference Version, Load, Patch.
    const wxString& GetConfVersion() const { return m_strConfVersion; }
    const wxString& GetConfLoad() const { return m_strConfLoad; }
    const wxString& GetConfPatch() const { return m_strConfPatch; }
    // Whether /lumora (the recorder) and /scheduler carry a Version key.
    bool HasLumoraVersion() const { return m_bLumoraVersion; }
    bool HasSchedulerVersion() const { return m_bSchedulerVersion; }

private:
    wxString m_strConfVersion = wxT("7.0");
    wxString m_strConfLoad;
    wxString m_strConfPatch;
    bool m_bLumoraVersion = false;
    bool m_bSchedulerVersion = false;
    wxString m_strDefaultPath;
    wxString m_strFilePath;
};

}  // namespace meetingdesk
