#pragma once
// The conference client's configuration: the general settings of the
// profile's general.ini and the conference parameters that the launcher hands
// over in a file, both owned by one process-wide holder. The names match the
// configuration store's classes, so they live in a namespace of their own.

#include <wx/colour.h>
#include <wx/fileconf.h>
#include <wx/string.h>

#include <memory>
#include <string>

namespace meetingdesk {

// An ini file loaded once into memory and read from there; nothing is written
// back to disk.
class CConfigBase {
public:
    CConfigBase() = default;
    virtual ~CConfigBase();
    CConfigBase(const CConfigBase&) = delete;
    CConfigBase& operator=(const CConfigBase&) = delete;

    // True when open; an open base is not reloaded. False for an empty path,
    // a missing file or one that cannot be read.
    virtual bool Open(const wxString& path);
    virtual bool Read() { return false; }
    virtual void Close();
    virtual bool Flush();
    virtual bool IsOpen() const { return m_bOpen; }

    void SetPath(const wxString& group);
    bool HasGroup(const wxString& group) const;
    wxString GetPath() const;

    // True when the key was found; a missing key stores the default. While
    // closed they return false and leave the output as it is.
    bool ReadBool(const wxString& key, bool* out, bool def) const;
    bool ReadLong(const wxString& key, long* out, long def) const;
    bool ReadDouble(const wxString& key, double* out, double def) const;
    bool ReadInt(const wxString& key, int* out) const;
    bool ReadString(const wxString& key, wxString* out) const;
    bool ReadString(const wxString& key, wxString* out, const wxString& def) const;
    bool WriteBool(const wxString& key, bool value);
    bool WriteLong(const wxString& key, long value);
    bool WriteDouble(const wxString& key, double value);
    bool WriteString(const wxString& key, const wxString& value);

private:
    std::unique_ptr<wxFileConfig> m_pFile;
    bool m_bOpen = false;
};

// The settings of general.ini that the conference side reads, with the
// defaults of a missing key.
class CGeneralConfig {
public:
    CGeneralConfig() = default;
    virtual ~CGeneralConfig() = default;

    // Empty: the profile's config/general.ini.
    void SetFilePath(const wxString& path);
    const wxString& GetFilePath() const { return m_strFilePath; }
    // Reads every key of the file; false when it cannot be read (the values
    // then stay as they were).
    bool ReadConfig();

    int GetRenderType() const { return m_nRenderType; }
    void SetRenderType(int type) { m_nRenderType = type; }
    bool GetKeepRatio() const { return m_bKeepRatio; }
    void SetKeepRatio(bool on) { m_bKeepRatio = on; }
    bool GetHardwareEncode() const { return m_bHardwareEncode; }
    void SetHardwareEncode(bool on) { m_bHardwareEncode = on; }
    bool GetHardwareDecode() const { return m_bHardwareDecode; }
    void SetHardwareDecode(bool on) { m_bHardwareDecode = on; }
    int GetHardwareEncodeWidth() const { return m_nHardwareEncodeWidth; }
    int GetHardwareEncodeHeight() const { return m_nHardwareEncodeHeight; }
    void SetHardwareEncodeSize(int width, int height) {
        m_nHardwareEncodeWidth = width;
        m_nHardwareEncodeHeight = height;
    }
    int GetHardwareDecodeWidth() const { return m_nHardwareDecodeWidth; }
    int GetHardwareDecodeHeight() const { return m_nHardwareDecodeHeight; }
    void SetHardwareDecodeSize(int width, int height) {
        m_nHardwareDecodeWidth = width;
        m_nHardwareDecodeHeight = height;
    }
    const wxString& GetVideo1ColorSpace() const { return m_strVideo1ColorSpace; }
    void SetVideo1ColorSpace(const wxString& name) { m_strVideo1ColorSpace = name; }
    int GetIndexInterval() const { return m_nIndexInterval; }
    // Whether the camera size follows the layout (1) or stays what the
    // engine sends (0); forced to 1 without a custom quality of 0-3.
    int GetVideoAutoSize() const { return m_nVideoAutoSize; }
    void SetVideoAutoSize(int value) { m_nVideoAutoSize = value; }
    // The encoder's output size; 0 leaves the capture size.
    int GetOutputVideoWidth() const { return m_nOutputVideoWidth; }
    int GetOutputVideoHeight() const { return m_nOutputVideoHeight; }
    void SetOutputVideoSize(int width, int height) {
        m_nOutputVideoWidth = width;
        m_nOutputVideoHeight = height;
    }
    // A fixed capture size, used only while the flag is set.
    bool GetUseFixedCaptureSize() const { return m_bUseFixedCapture; }
    int GetFixedCaptureWidth() const { return m_nFixedCaptureWidth; }
    int GetFixedCaptureHeight() const { return m_nFixedCaptureHeight; }
    void SetFixedCaptureSize(bool on, int width, int height) {
        m_bUseFixedCapture = on;
        m_nFixedCaptureWidth = width;
        m_nFixedCaptureHeight = height;
    }
    // The audio devices chosen by the user (empty: the engine's default) and
    // the audio tuning values.
    const wxString& GetAudioCaptureDeviceName() const { return m_strAudioCaptureName; }
    const wxString& GetAudioCaptureDeviceId() const { return m_strAudioCaptureId; }
    void SetAudioCaptureDevice(const wxString& id, const wxString& name) {
        m_strAudioCaptureId = id;
        m_strAudioCaptureName = name;
    }
    const wxString& GetAudioPlaybackDeviceName() const { return m_strAudioPlaybackName; }
    const wxString& GetAudioPlaybackDeviceId() const { return m_strAudioPlaybackId; }
    void SetAudioPlaybackDevice(const wxString& id, const wxString& name) {
        m_strAudioPlaybackId = id;
        m_strAudioPlaybackName = name;
    }
    double GetAGCFactor() const { return m_dAGCFactor; }
    double GetAGCDefault() const { return m_dAGCDefault; }
    int GetAudioDelay() const { return m_nAudioDelay; }
    double GetAECRatio() const { return m_dAECRatio; }
    void SetAudioTuning(double agcFactor, double agcDefault, int audioDelay, double aecRatio) {
        m_dAGCFactor = agcFactor;
        m_dAGCDefault = agcDefault;
        m_nAudioDelay = audioDelay;
        m_dAECRatio = aecRatio;
    }
    // The camera chosen by the user; empty name: the first camera.
    const wxString& GetVideoCaptureDeviceName() const { return m_strVideoCaptureName; }
    const wxString& GetVideoCaptureDeviceId() const { return m_strVideoCaptureId; }
    void SetVideoCaptureDevice(const wxString& id, const wxString& name) {
        m_strVideoCaptureId = id;
        m_strVideoCaptureName = name;
    }
    // Writes the chosen camera back to the file; false when it cannot be written.
    bool SaveVideoCaptureDevice();
    // Whether start-up runs the audio/video setup wizard first.
    bool GetShowAVWizard() const { return m_bShowAVWizard; }
    void SetShowAVWizard(bool on) { m_bShowAVWizard = on; }
    // The local camera is not used at all.
    bool GetVideoDisabled() const { return m_bVideoDisabled; }
    void SetVideoDisabled(bool on) { m_bVideoDisabled = on; }
    // The engine adapts the camera's rate to the network on its own.
    bool GetIntelligentControl() const { return m_bIntelligentControl; }
    void SetIntelligentControl(bool on) { m_bIntelligentControl = on; }
    // The tip window beside an opened application share.
    bool GetTipWnd() const { return m_bTipWnd; }
    void SetTipWnd(bool on) { m_bTipWnd = on; }
    // The colours of the participants' name labels and whether their
    // background is see-through; kept in memory.
    const wxColour& GetNameTagTextColour() const { return m_nameTagText; }
    const wxColour& GetNameTagBackColour() const { return m_nameTagBack; }
    bool GetNameTagTransparent() const { return m_bNameTagTransparent; }
    void SetNameTagColours(const wxColour& text, const wxColour& back, bool transparent) {
        m_nameTagText = text;
        m_nameTagBack = back;
        m_bNameTagTransparent = transparent;
    }
    // How often ReadConfig read the file successfully (start-up reads it again
    // after the wizard stored its choices).
    int GetReadCount() const { return m_nReadCount; }

private:
    wxString m_strFilePath;
    bool m_bShowAVWizard = true;
    bool m_bVideoDisabled = false;
    bool m_bIntelligentControl = true;
    bool m_bTipWnd = true;
    int m_nReadCount = 0;
    int m_nRenderType = 6;
    bool m_bKeepRatio = true;
    bool m_bHardwareEncode = false;
    bool m_bHardwareDecode = false;
    int m_nHardwareEncodeWidth = 320;
    int m_nHardwareEncodeHeight = 240;
    int m_nHardwareDecodeWidth = 320;
    int m_nHardwareDecodeHeight = 240;
    wxString m_strVideo1ColorSpace;
    int m_nIndexInterval = 5;
    int m_nVideoAutoSize = 1;
    int m_nOutputVideoWidth = 0;
    int m_nOutputVideoHeight = 0;
    bool m_bUseFixedCapture = false;
    int m_nFixedCaptureWidth = 640;
    int m_nFixedCaptureHeight = 480;
    wxString m_strAudioCaptureName;
    wxString m_strAudioCaptureId;
    wxString m_strAudioPlaybackName;
    wxString m_strAudioPlaybackId;
    double m_dAGCFactor = 1.0;
    double m_dAGCDefault = 1.0;
    int m_nAudioDelay = 0;
    double m_dAECRatio = 0.0;
    wxString m_strVideoCaptureName;
    wxString m_strVideoCaptureId;
    wxColour m_nameTagText{255, 0, 0};
    wxColour m_nameTagBack{255, 255, 255};
    bool m_bNameTagTransparent = false;
};

// The conference parameters, read once from the launcher's file; never
// written. A file with neither a Room nor a Properties group is not one and
// does not read.
class CSessionConfig : public CConfigBase {
public:
    bool Read() override;
    bool Flush() override { return false; }

    int GetHDMode() const { return m_nHDMode; }
    void SetHDMode(int mode) { m_nHDMode = mode; }
    const wxString& GetModuleType() const { return m_strModuleType; }
    void SetModuleType(const wxString& type) { m_strModuleType = type; }
    int GetEncryptAV() const { return m_nEncryptAV; }
    void SetEncryptAV(int value) { m_nEncryptAV = value; }
    const wxString& GetClientDisplayName() const { return m_strClientDisplayName; }
    void SetClientDisplayName(const wxString& name) { m_strClientDisplayName = name; }
    // The log server as "host:port".
    const wxString& GetLogServer() const { return m_strLogServer; }
    const wxString& GetTitle() const { return m_strTitle; }
    void SetTitle(const wxString& title) { m_strTitle = title; }
    // The room's ids; a restart order replaces the session, the host and the title.
    const wxString& GetClientID() const { return m_strClientID; }
    void SetClientID(const wxString& id) { m_strClientID = id; }
    const wxString& GetHostID() const { return m_strHostID; }
    void SetHostID(const wxString& id) { m_strHostID = id; }
    const wxString& GetSessionID() const { return m_strSessionID; }
    // Also keeps the UTF-8 copy that the connection code hands the engine.
    void SetSessionID(const wxString& id);
    const std::string& GetSessionIDNarrow() const { return m_strSessionIDNarrow; }
    int GetSSL() const { return m_nSSL; }
    // The capture quality 0-4, never above the quality power.
    int GetVideoQuality() const { return m_nVideoQuality; }
    void SetVideoQuality(int quality) { m_nVideoQuality = quality; }
    int GetQualityPower() const { return m_nQualityPower; }
    void SetQualityPower(int power) { m_nQualityPower = power; }
    // Takes the capture-size index as the quality and raises the quality
    // power to it when it is higher.
    void UpdateCurrentAndMax(int index);
    bool GetThirdVideo() const { return m_bThirdVideo; }
    void SetThirdVideo(bool on) { m_bThirdVideo = on; }
    const wxString& GetCustomSession() const { return m_strCustomSession; }
    void SetCustomSession(const wxString& code) { m_strCustomSession = code; }
    // The custom session "ZEL" (trailing blanks do not count).
    bool IsZELSession() const;
    // The bandwidth cap of the camera, kbps; a file without one (or with 0)
    // takes video_max_bps.
    int GetMaxSpeed() const { return m_nMaxSpeed; }
    void SetMaxSpeed(int kbps) { m_nMaxSpeed = kbps; }
    // 0: every layout sends the tier's native size.
    int GetVideoRotationMode() const { return m_nVideoRotationMode; }
    void SetVideoRotationMode(int mode) { m_nVideoRotationMode = mode; }
    // Where the rotated videos come from, as the server's login names it.
    int GetRotationSource() const { return m_nRotationSource; }
    void SetRotationSource(int source) { m_nRotationSource = source; }
    // The conference mode, kept here when the mode changes.
    int GetConfMode() const { return m_nConfMode; }
    void SetConfMode(int mode) { m_nConfMode = mode; }

private:
    wxString m_strClientDisplayName;
    wxString m_strLogServer;
    wxString m_strTitle;
    wxString m_strClientID;
    wxString m_strHostID;
    wxString m_strSessionID;
    std::string m_strSessionIDNarrow;
    int m_nSSL = 0;
    int m_nVideoQuality = 0;
    int m_nQualityPower = 1;
    bool m_bThirdVideo = false;
    wxString m_strCustomSession;
    int m_nHDMode = 0;
    wxString m_strModuleType = wxT("dravenholtium-av");
    int m_nEncryptAV = 0;
    int m_nMaxSpeed = 2048;
    int m_nVideoRotationMode = 1;
    int m_nRotationSource = 0;
    int m_nConfMode = 1;
};

// The installed versions of the suite's products (the program folder's
// config/version.ini unless told otherwise); start-up only needs it readable.
class CVersionConfig : public CConfigBase {
public:
    // Empty: the program folder's config/version.ini.
    void SetFilePath(const wxString& path);
    const wxString& GetFilePath() const { return m_strFilePath; }
    bool Read() override;
    bool Flush() override { return false; }

private:
    wxString m_strFilePath;
};

// How the client records a conference (conf_record.ini).
class RecordCfg : public CConfigBase {
public:
    bool Read() override;
    bool Flush() override { return false; }
    bool IsValid() const { return m_bValid; }
    int GetVideoWidth() const { return m_nVideoWidth; }
    int GetVideoHeight() const { return m_nVideoHeight; }

private:
    bool m_bValid = false;
    int m_nVideoWidth = 640;
    int m_nVideoHeight = 480;
};

// conf_record.ini in the profile's config folder, and its template in the
// program folder's config folder.
wxString GetConfRecordIniPath();
wxString GetConfRecordTemplatePath();

class ConfigHolder {
public:
    // The process's holder, built on first use from any thread; never null.
    static ConfigHolder* Instance();
    // Deletes the holder; nothing when there is none.
    static void Release();

    CGeneralConfig& GetGeneral() { return m_general; }
    CSessionConfig& GetSession() { return m_session; }
    CVersionConfig& GetVersion() { return m_version; }
    RecordCfg& GetRecord() { return m_record; }
    // The conference-parameters file used when the command line names none.
    static wxString GetDefaultSessionPath();

private:
    ConfigHolder();
    ~ConfigHolder();

    CGeneralConfig m_general;
    CSessionConfig m_session;
    CVersionConfig m_version;
    RecordCfg m_record;
};

}  // namespace meetingdesk
