#pragma once
// The conference client's view of the profile's general.ini: proxy, transport
// and buffer tuning of the engine, the chosen devices, video sizes and quality,
// the chat font, the name tag, the folders for saved and received files, audio
// tuning values and a few interface flags. The file is shared with the
// settings program and the device tester (the keys' names are
// config/general_keys.h); reading and saving go through the configuration
// store's ini image, so every key and group this class does not know keeps its
// bytes, and a save replaces the file whole and leaves it owner-only (0600).
//
// One object lives in the configuration holder (conf_config.h). Start-up
// points it at its file and reads it; it is read again after the device tester
// or the settings program ran, and saved when the user changes a setting in
// the client. The file is only open during a read, a generation or a save.
// GUI thread; the connection thread reads the transport and proxy values while
// a connection is made.

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include <vector>

#include "config/general_keys.h"

class CIniImage;

namespace meetingdesk {

// A colour as general.ini keeps it: red + green × 256 + blue × 65536.
long PackColour(const wxColour& colour);
// Only the lowest three bytes count.
wxColour UnpackColour(long packed);

// The engine's transport limits and buffer sizes, passed on as they stand.
struct EngineTuning {
    int httpMaxRetryCount = 6;
    int httpExchangeDataDelay = 150;
    int httpExchangeDataTimeout = 30000;
    int httpExchangeDataMaxSize = 8;
    int httpMaxHeaderLength = 4;
    int conTimeOut = 20000;  // milliseconds
    int oprTimeOut = 30000;  // milliseconds
    int sendBufferLength = 8;
    int recvBufferLength = 8;
    int controlBufferLength = 64;
    int audioSendBuffer = 8;
    int audioRecvBuffer = 80;
    int videoSendBuffer = 16;
    int videoRecvBuffer = 32;
    int maxSendAudioPacketCount = 2;
    int maxSendControlPacketCount = 2;
    int maxSendVideoPacketCount = 1;
};

// The chat font as ReadConfig builds it from the chat keys.
struct ChatFont {
    wxFont font;
    wxColour colour{0, 0, 0};
    wxString face;  // at most kMaxChatFontFace characters
    wxFontEncoding encoding = wxFONTENCODING_DEFAULT;
};

class CGeneralConfig {
public:
    // The font's face is cut to this many characters (the held face text is not).
    static constexpr size_t kMaxChatFontFace = 31;
    static constexpr int kViewHitFreqCount = general_ini::kViewHitFreqCount;
    static constexpr int kFmrpCount = general_ini::kFmrpCount;

    // The constructor's values; the default paths follow the profile and the
    // program folder.
    CGeneralConfig();
    virtual ~CGeneralConfig();

    // Empty: the default path (the profile's config/general.ini).
    void SetFilePath(const wxString& path);
    const wxString& GetFilePath() const { return m_strFilePath; }
    const wxString& GetDefaultPath() const { return m_strDefaultPath; }
    // The program folder's config/general.ini, copied into a profile without one.
    const wxString& GetTemplatePath() const { return m_strTemplatePath; }

    // Makes sure the file exists (its folder made for the owner only, the file
    // copied byte for byte from the template or else generated), then reads
    // every key. False when the folder, the copy or the generated file cannot
    // be made, or the file cannot be read; the values are then those from
    // before the call.
    bool ReadConfig();
    // Writes a file of defaults at the path, keeping what a file already there
    // holds besides. False for an empty path or when it cannot be written.
    bool GenDefaultFile(const wxString& path);
    // Writes the held values into the file; every other key keeps its value.
    // False for an empty path, a missing folder, a file that is there but
    // cannot be read, or a failed write (the old file is then whole).
    bool Save();
    // Reads the file again; true when UseUDP, UseTCP or UseHTTP changed,
    // whatever the read's result.
    bool ReloadTransport();

    // /Options
    int GetIndexInterval() const { return m_nIndexInterval; }
    const wxString& GetVideo1ColorSpace() const { return m_strVideo1ColorSpace; }
    void SetVideo1ColorSpace(const wxString& name) { m_strVideo1ColorSpace = name; }

    // /Proxy. The password is the scrambler's letters (account/secret), stored
    // and returned unchanged: the dialogs scramble, the users unscramble.
    const wxString& GetProxyServer() const {
        return m_bRunProxy ? m_strRunProxyServer : m_strProxyServer;
    }
    void SetProxyServer(const wxString& server) {
        m_strProxyServer = server;
        m_bRunProxy = false;
    }
    int GetProxyPort() const { return m_bRunProxy ? m_nRunProxyPort : m_nProxyPort; }
    void SetProxyPort(int port) {
        m_nProxyPort = port;
        m_bRunProxy = false;
    }
    // A proxy found for this run only (the system's, or one an auto-configuration script
    // names): the getters give it until the next SetProxyServer, SetProxyPort or read,
    // while general.ini keeps what the user chose.
    void SetRunProxy(const wxString& server, int port) {
        m_strRunProxyServer = server;
        m_nRunProxyPort = port;
        m_bRunProxy = true;
    }
    const wxString& GetProxyUserName() const { return m_strProxyUserName; }
    void SetProxyUserName(const wxString& name) { m_strProxyUserName = name; }
    const wxString& GetProxyPassword() const { return m_strProxyPassword; }
    void SetProxyPassword(const wxString& scrambled) { m_strProxyPassword = scrambled; }
    // 0 direct, 1 the system's settings, 2 the proxy above.
    int GetProxyUseType() const { return m_nProxyUseType; }
    void SetProxyUseType(int type) { m_nProxyUseType = type; }

    // /Conference: start-up and transports.
    // Whether start-up runs the audio/video setup wizard first.
    bool GetShowAVWizard() const { return m_bShowAVWizard; }
    void SetShowAVWizard(bool on) { m_bShowAVWizard = on; }
    // The local camera is not used at all.
    bool GetVideoDisabled() const { return m_bVideoDisabled; }
    void SetVideoDisabled(bool on) { m_bVideoDisabled = on; }
    bool GetUseUDP() const { return m_bUseUDP; }
    void SetUseUDP(bool on) { m_bUseUDP = on; }
    bool GetUseTCP() const { return m_bUseTCP; }
    void SetUseTCP(bool on) { m_bUseTCP = on; }
    bool GetUseHTTP() const { return m_bUseHTTP; }
    void SetUseHTTP(bool on) { m_bUseHTTP = on; }
    // Whether the transport that connected last is tried first next time.
    bool GetSaveLastConType() const { return m_bSaveLastConType; }
    void SetSaveLastConType(bool on) { m_bSaveLastConType = on; }
    int GetLastConType() const { return m_nLastConType; }
    void SetLastConType(int type) { m_nLastConType = type; }
    const EngineTuning& GetEngineTuning() const { return m_tuning; }
    void SetEngineTuning(const EngineTuning& tuning) { m_tuning = tuning; }

    // /Conference: devices (the device tester writes them too). Empty: the
    // engine's default device.
    const wxString& GetVideoCaptureDeviceName() const { return m_strVideoCaptureName; }
    const wxString& GetVideoCaptureDeviceId() const { return m_strVideoCaptureId; }
    void SetVideoCaptureDevice(const wxString& id, const wxString& name) {
        m_strVideoCaptureId = id;
        m_strVideoCaptureName = name;
    }
    const wxString& GetSecondVideoCaptureDeviceId() const { return m_strSecondVideoCaptureId; }
    void SetSecondVideoCaptureDeviceId(const wxString& id) { m_strSecondVideoCaptureId = id; }
    const wxString& GetAudioPlaybackDeviceName() const { return m_strAudioPlaybackName; }
    const wxString& GetAudioPlaybackDeviceId() const { return m_strAudioPlaybackId; }
    void SetAudioPlaybackDevice(const wxString& id, const wxString& name) {
        m_strAudioPlaybackId = id;
        m_strAudioPlaybackName = name;
    }
    const wxString& GetAudioCaptureDeviceName() const { return m_strAudioCaptureName; }
    const wxString& GetAudioCaptureDeviceId() const { return m_strAudioCaptureId; }
    void SetAudioCaptureDevice(const wxString& id, const wxString& name) {
        m_strAudioCaptureId = id;
        m_strAudioCaptureName = name;
    }
    // Writes only the chosen camera's two keys back to the file; false when it
    // cannot be written.
    bool SaveVideoCaptureDevice();

    // /Conference: video and views.
    // A fixed capture size, used only while the flag is set.
    bool GetUseFixedCaptureSize() const { return m_bUseFixedCapture; }
    int GetFixedCaptureWidth() const { return m_nFixedCaptureWidth; }
    int GetFixedCaptureHeight() const { return m_nFixedCaptureHeight; }
    void GetFixedCaptureSize(int* width, int* height) const;
    void SetFixedCaptureSize(bool on, int width, int height) {
        m_bUseFixedCapture = on;
        m_nFixedCaptureWidth = width;
        m_nFixedCaptureHeight = height;
    }
    // The encoder's output size; 0 leaves the capture size.
    int GetOutputVideoWidth() const { return m_nOutputVideoWidth; }
    int GetOutputVideoHeight() const { return m_nOutputVideoHeight; }
    void GetOutputVideoSize(int* width, int* height) const;
    void SetOutputVideoSize(int width, int height) {
        m_nOutputVideoWidth = width;
        m_nOutputVideoHeight = height;
    }
    // How often each view was chosen: kViewHitFreqCount counters once read
    // (ViewHitFreq0 to ViewHitFreq13), empty before; Save writes one key per
    // held counter. An index outside the list is ignored.
    const std::vector<int>& GetViewHitFreq() const { return m_viewHitFreq; }
    void SetViewHitFreq(size_t index, int count);
    bool GetRememberLastView() const { return m_bRememberLastView; }
    void SetRememberLastView(bool on) { m_bRememberLastView = on; }
    // The last view, with 4 in place of a value at or below 0 and of 10 and
    // 12, which are no views of their own.
    int GetLastView() const;
    void SetLastView(int view) { m_nLastView = view; }
    bool GetSyncLayout() const { return m_bSyncLayout; }
    void SetSyncLayout(bool on) { m_bSyncLayout = on; }
    // Whether the camera size follows the layout (1) or stays the custom
    // quality (0); derived from CustomVideoQuality at each read (missing or
    // negative, or 4 and above: 1), whatever the file's own key says.
    int GetVideoAutoSize() const { return m_nVideoAutoSize; }
    void SetVideoAutoSize(int value) { m_nVideoAutoSize = value; }
    // The user's quality 0-4; -1 none.
    int GetCustomVideoQuality() const { return m_nCustomVideoQuality; }
    void SetCustomVideoQuality(int quality) { m_nCustomVideoQuality = quality; }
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
    // The engine's renderer; its meaning lies with the engine.
    int GetRenderType() const { return m_nRenderType; }
    void SetRenderType(int type) { m_nRenderType = type; }

    // /Conference: chat. The font object is rebuilt from the six values only
    // by ReadConfig.
    const ChatFont& GetChatFont() const { return m_chatFont; }
    const wxString& GetChatFontFace() const { return m_strChatFontFace; }
    int GetChatFontHeight() const {
        return m_nChatFontHeight;
    }  // pixels; negative: the character height
    int GetChatFontWeight() const { return m_nChatFontWeight; }  // 100-900, 400 normal
    bool GetChatFontStrikeOut() const { return m_bChatFontStrikeOut; }
    bool GetChatFontUnderLine() const { return m_bChatFontUnderLine; }
    long GetChatFontColor() const { return m_nChatFontColor; }  // packed
    void SetChatFont(const wxString& face, int height, int weight, bool strikeOut, bool underLine,
                     const wxColour& colour);

    // /Conference: prompts and flags.
    bool GetPlayNotifySound() const { return m_bPlayNotifySound; }
    void SetPlayNotifySound(bool on) { m_bPlayNotifySound = on; }
    // Invitations go through the desktop's calendar client.
    bool GetOutlook() const { return m_bOutlook; }
    // The flag of FMRP0 to FMRP5; false for any index while the conference
    // parameters accept automatically (AutoAccept), and outside 0-5.
    bool GetFMRPFlag(int index) const;
    void SetFMRPFlag(int index, bool on);
    // The tip window beside an opened application share.
    bool GetTipWnd() const { return m_bTipWnd; }
    void SetTipWnd(bool on) { m_bTipWnd = on; }
    // The engine adapts the camera's rate to the network on its own.
    bool GetIntelligentControl() const { return m_bIntelligentControl; }
    void SetIntelligentControl(bool on) { m_bIntelligentControl = on; }

    // /Conference: the name tag over the local video.
    // The TagName text, with the colours and the back alpha (0-255) where asked.
    const wxString& GetNameTag(wxColour* fore = nullptr, wxColour* back = nullptr,
                               int* alpha = nullptr) const;
    void SetTagName(const wxString& name) { m_strTagName = name; }
    void SetNameTagColours(const wxColour& fore, const wxColour& back, int alpha);
    // The text the own video's banner shows instead of the own name (empty:
    // the name); kept in memory.
    const wxString& GetBannerText() const { return m_strBannerText; }
    void SetBannerText(const wxString& text) { m_strBannerText = text; }

    // /Conference: audio tuning, held in double precision.
    double GetAGCFactor() const { return m_dAGCFactor; }
    double GetAGCDefault() const { return m_dAGCDefault; }
    int GetAudioDelay() const { return m_nAudioDelay; }
    double GetAECRatio() const { return m_dAECRatio; }
    // Stores the factor only when it lies strictly between 0.01 and 50.
    void SetAGCFactor(double factor);
    void GetAudioTuning(float* agcFactor, float* agcDefault, int* audioDelay,
                        float* aecRatio) const;
    void SetAudioTuning(float agcFactor, float agcDefault, int audioDelay, float aecRatio);

    // /Paths. ReadConfig puts the default folder in place of an empty one and
    // removes a trailing "/" of AutoConfPath.
    const wxString& GetAutoSavePath() const { return m_strAutoSavePath; }
    void SetAutoSavePath(const wxString& path) { m_strAutoSavePath = path; }
    const wxString& GetAutoRecvPath() const { return m_strAutoRecvPath; }
    void SetAutoRecvPath(const wxString& path) { m_strAutoRecvPath = path; }
    // Where recordings of conferences go.
    const wxString& GetAutoConfPath() const { return m_strAutoConfPath; }
    void SetAutoConfPath(const wxString& path) { m_strAutoConfPath = path; }

private:
    void ReadFrom(const CIniImage& image);
    // False when the image refused a write.
    [[nodiscard]] bool WriteTo(CIniImage& image) const;
    void BuildChatFont();

    wxString m_strFilePath;
    wxString m_strDefaultPath;
    wxString m_strTemplatePath;
    wxString m_strDefaultAutoSavePath;
    wxString m_strDefaultAutoRecvPath;
    wxString m_strDefaultAutoConfPath;
    wxString m_strBannerText;

    int m_nIndexInterval = 5;
    wxString m_strVideo1ColorSpace;

    wxString m_strProxyServer;
    int m_nProxyPort = 0;
    bool m_bRunProxy = false;
    wxString m_strRunProxyServer;
    int m_nRunProxyPort = 0;
    wxString m_strProxyUserName;
    wxString m_strProxyPassword;
    int m_nProxyUseType = 1;

    bool m_bShowAVWizard = true;
    bool m_bVideoDisabled = false;
    bool m_bUseUDP = true;
    bool m_bUseTCP = true;
    bool m_bUseHTTP = true;
    bool m_bSaveLastConType = true;
    int m_nLastConType = -1;
    EngineTuning m_tuning;

    wxString m_strVideoCaptureName;
    wxString m_strVideoCaptureId;
    wxString m_strSecondVideoCaptureId;
    wxString m_strAudioPlaybackName;
    wxString m_strAudioPlaybackId;
    wxString m_strAudioCaptureName;
    wxString m_strAudioCaptureId;

    bool m_bUseFixedCapture = true;
    int m_nFixedCaptureWidth = 640;
    int m_nFixedCaptureHeight = 480;
    int m_nOutputVideoWidth = 0;
    int m_nOutputVideoHeight = 0;
    std::vector<int> m_viewHitFreq;
    bool m_bRememberLastView = true;
    int m_nLastView = 4;
    bool m_bSyncLayout = true;
    int m_nVideoAutoSize = 1;
    int m_nCustomVideoQuality = -1;
    bool m_bKeepRatio = true;
    bool m_bHardwareEncode = false;
    bool m_bHardwareDecode = false;
    int m_nHardwareEncodeWidth = 320;
    int m_nHardwareEncodeHeight = 240;
    int m_nHardwareDecodeWidth = 320;
    int m_nHardwareDecodeHeight = 240;
    int m_nRenderType = 6;

    wxString m_strChatFontFace;
    int m_nChatFontHeight = -12;
    int m_nChatFontWeight = 400;
    bool m_bChatFontStrikeOut = false;
    bool m_bChatFontUnderLine = false;
    long m_nChatFontColor = 0;
    ChatFont m_chatFont;

    bool m_bPlayNotifySound = true;
    bool m_bOutlook = true;
    bool m_fmrp[kFmrpCount] = {true, true, true, true, true, true};
    bool m_bTipWnd = true;
    bool m_bIntelligentControl = true;

    wxString m_strTagName;
    wxColour m_tagForeColour{255, 0, 0};
    wxColour m_tagBackColour{255, 255, 255};
    int m_nTagBackAlpha = 255;

    double m_dAGCFactor = 1.0;
    double m_dAGCDefault = 1.0;
    int m_nAudioDelay = 0;
    double m_dAECRatio = 0.0;

    wxString m_strAutoSavePath;
    wxString m_strAutoRecvPath;
    wxString m_strAutoConfPath;
};

}  // namespace meetingdesk
