#include "logic/core/conf_session_config.h"

#include <wx/filename.h>

#include <memory>
#include <optional>

#include "config/ini_image.h"
#include "popups/log_engine.h"
#include "v7_common/program_dir.h"

namespace meetingdesk {

namespace {

// The camera's bit rate of a rotation mode or a video quality 0-4, kbps.
constexpr int kRateOfLevel[] = {384, 512, 768, 1024, 2048};

int RateOfLevel(int level) {
    return level >= 0 && level <= 4 ? kRateOfLevel[level] : kRateOfLevel[0];
}

}  // namespace

// ---- CSessionConfig -----------------------------------------------------------

bool CSessionConfig::Read() {
    m_nHDMode = 0;
    if (!IsOpen() || (!HasGroup(wxT("/Room")) && !HasGroup(wxT("/Properties")))) return false;
    auto text = [this](const wchar_t* key, wxString* out, const wxString& def = wxString()) {
        return ReadString(key, out, def);
    };
    auto number = [this](const wchar_t* key, int* out, int def) { return ReadInt(key, out, def); };
    auto flag = [this](const wchar_t* key, bool* out, bool def) { return ReadBool(key, out, def); };

    text(L"/Room/Server", &m_strServer);
    wxString sessionId;
    text(L"/Room/SessionID", &sessionId);
    SetSessionID(sessionId);
    text(L"/Room/HostID", &m_strHostID);
    text(L"/Room/HostName", &m_strHostName);
    text(L"/Room/HostDisplayName", &m_strHostDisplayName);
    text(L"/Room/HostCompany", &m_strHostCompany);
    text(L"/Room/ClientID", &m_strClientID);
    text(L"/Room/ClientName", &m_strClientName);
    text(L"/Room/ClientDisplayName", &m_strClientDisplayName);
    text(L"/Room/ClientCompany", &m_strClientCompany);
    text(L"/Room/Title", &m_strTitle);
    text(L"/Room/Description", &m_strDescription);
    flag(L"/Room/SSL", &m_bSSL, false);
    text(L"/Room/HostStream", &m_strHostStream);
    text(L"/Room/MyStream", &m_strMyStream);
    number(L"/Room/Port", &m_nPort, 0);

    number(L"/Properties/MaxUser", &m_nMaxUser, 0);
    number(L"/Properties/MaxSpeaker", &m_nMaxSpeaker, 0);
    number(L"/Properties/StartMode", &m_nStartMode, 0);
    number(L"/Properties/ConfMode", &m_nConfMode, 1);
    number(L"/Properties/AVMode", &m_nAVMode, 0);
    number(L"/Properties/BandwidthMode", &m_nBandwidthMode, 0);
    number(L"/Properties/BandwidthModePower", &m_nBandwidthModePower, 0);
    flag(L"/Properties/CallYou", &m_bCallYou, false);
    flag(L"/Properties/CallMe", &m_bCallMe, false);
    flag(L"/Properties/CallOut", &m_bCallOut, false);
    flag(L"/Properties/Moderator", &m_bModerator, false);
    number(L"/Properties/RetryTimes", &m_nRetryTimes, 0);
    flag(L"/Properties/StandAlone", &m_bStandAlone, false);
    text(L"/Properties/BasePath", &m_strBasePath);
    flag(L"/Properties/HasContent", &m_bHasContent, false);
    flag(L"/Properties/AutoClearTOC", &m_bAutoClearTOC, true);
    m_bAutoClearTOC = true;
    flag(L"/Properties/AllowAllRecord", &m_bAllowAllRecord, false);
    flag(L"/Properties/Monitor", &m_bMonitor, false);
    number(L"/Properties/PresenterMode", &m_nPresenterMode, 0);
    text(L"/Properties/AccessCode", &m_strAccessCode);
    flag(L"/Properties/AlreadyStarted", &m_bAlreadyStarted, false);
    number(L"/Properties/QualityPower", &m_nQualityPower, 1);
    number(L"/Properties/video_rotation_mode", &m_nVideoRotationMode, 1);
    // Without a rate of its own the file's rate follows the rotation mode; it
    // only serves as MaxSpeed's default, the quality decides the rate below.
    number(L"/Properties/video_max_bps", &m_nVideoMaxBps, RateOfLevel(m_nVideoRotationMode));
    if (!number(L"/Properties/MaxSpeed", &m_nMaxSpeed, m_nVideoMaxBps) || m_nMaxSpeed == 0)
        m_nMaxSpeed = m_nVideoMaxBps;
    ReadDouble(L"/Properties/VideoQualityFactor", &m_dVideoQualityFactor, 1.0);
    number(L"/Properties/rotation_source", &m_nRotationSource, 0);
    number(L"/Properties/video_frame_rate", &m_nVideoFrameRate, 15);
    number(L"/Properties/VideoQuality", &m_nVideoQuality, 0);
    number(L"/Properties/HDMode", &m_nHDMode, 0);
    if (m_nVideoQuality > m_nQualityPower) m_nVideoQuality = m_nQualityPower;
    if (m_nVideoQuality < 0 || m_nVideoQuality > 4) m_nVideoQuality = 0;
    m_nVideoMaxBps = m_nVideoQuality == 3 && m_nHDMode != 0 ? 2048 : RateOfLevel(m_nVideoQuality);
    text(L"/Properties/ModuleType", &m_strModuleType, wxT("dravenholtium-av"));
    flag(L"/Properties/Show3rdTable", &m_bShow3rdTable, false);
    if (!text(L"/Properties/URL", &m_strURL)) {
        m_strURL.clear();
        m_bShow3rdTable = false;
    }
    flag(L"/Properties/ShowHelpHtml", &m_bShowHelpHtml, true);
    text(L"/Properties/HelpUrl", &m_strHelpUrl);
    text(L"/Properties/CustomSession", &m_strCustomSession);
    text(L"/Properties/QURL", &m_strQURL);
    if (text(L"/Properties/ISP", &m_strISP)) m_strISP.Trim(true);
    flag(L"/Properties/ThirdVideo", &m_bThirdVideo, false);
    number(L"/Properties/AutoAccept", &m_nAutoAccept, 0);
    number(L"/Properties/EncryptAV", &m_nEncryptAV, 0);
    flag(L"/Properties/Minimize", &m_bMinimize, false);
    flag(L"/Properties/AutoClose", &m_bAutoClose, false);
    text(L"/Properties/LogServer", &m_strLogServer);
    std::string host;
    int port = 0;
    if (SplitLogServer(m_strLogServer, &host, &port)) HxLogSetServer(host, port);
    return true;
}

bool CSessionConfig::SplitLogServer(const wxString& server, std::string* host, int* port) {
    const std::string text = server.utf8_string();
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const size_t end = text.find(':', colon + 1);
    const std::string digits =
        text.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    // The number the part starts with; past 65535 it names no port.
    long value = 0;
    size_t at = digits.find_first_not_of(" \t");
    for (; at < digits.size() && digits[at] >= '0' && digits[at] <= '9' && value <= 65535; ++at)
        value = value * 10 + (digits[at] - '0');
    if (host) *host = text.substr(0, colon);
    if (port) *port = value <= 65535 ? static_cast<int>(value) : 0;
    return true;
}

void CSessionConfig::SetSessionID(const wxString& id) {
    const wxScopedCharBuffer utf8 = id.utf8_str();
    std::string narrow(utf8.data(), utf8.length());
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // Copies of their own: the caller's text may belong to another thread.
        m_strSessionID = wxString(id.wc_str());
        m_strSessionIDNarrow = narrow;
    }
    HxLogSetSessionTag(narrow);
}

namespace {
// A copy whose buffer shares nothing with the stored text.
wxString Copy(const wxString& text) { return wxString(text.wc_str()); }
}  // namespace

wxString CSessionConfig::GetSessionID() const {
    std::lock_guard<std::mutex> lock(m_streamMutex);
    return Copy(m_strSessionID);
}

std::string CSessionConfig::GetSessionIDNarrow() const {
    std::lock_guard<std::mutex> lock(m_streamMutex);
    return m_strSessionIDNarrow;
}

#define V7_STREAM_TEXT(Name, member)                        \
    wxString CSessionConfig::Get##Name() const {            \
        std::lock_guard<std::mutex> lock(m_streamMutex);    \
        return Copy(member);                                \
    }                                                       \
    void CSessionConfig::Set##Name(const wxString& value) { \
        std::lock_guard<std::mutex> lock(m_streamMutex);    \
        member = Copy(value);                               \
    }
V7_STREAM_TEXT(HostStream, m_strHostStream)
V7_STREAM_TEXT(MyStream, m_strMyStream)
V7_STREAM_TEXT(ChooseMainASGateway, m_strChooseMainASGateway)
V7_STREAM_TEXT(HostIIS, m_strHostIIS)
#undef V7_STREAM_TEXT

bool CSessionConfig::GetHostStreamOnQMS() const {
    std::lock_guard<std::mutex> lock(m_streamMutex);
    return m_bHostStreamOnQMS;
}

void CSessionConfig::SetHostStreamOnQMS(bool on) {
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_bHostStreamOnQMS = on;
}

bool CSessionConfig::GetStandAlone() const {
    std::lock_guard<std::mutex> lock(m_streamMutex);
    return m_bStandAlone;
}

void CSessionConfig::SetStandAlone(bool on) {
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_bStandAlone = on;
}

void CSessionConfig::UpdateCurrentAndMax(int index) {
    m_nVideoQuality = index;
    if (index > m_nQualityPower) m_nQualityPower = index;
}

bool CSessionConfig::IsZELSession() const {
    wxString code = m_strCustomSession;
    code.Trim(true);
    return code == wxT("ZEL");
}

// ---- CVersionConfig -----------------------------------------------------------

CVersionConfig::CVersionConfig()
    : m_strDefaultPath(
          JoinConfPath(JoinConfPath(wxString::FromUTF8(v7::common::GetProgramDir()), wxT("config")),
                       wxT("version.ini"))),
      m_strFilePath(m_strDefaultPath) {}

CVersionConfig::~CVersionConfig() = default;

void CVersionConfig::SetFilePath(const wxString& path) {
    m_strFilePath = path.empty() ? m_strDefaultPath : path;
}

bool CVersionConfig::Read() {
    if (m_strFilePath.empty()) m_strFilePath = m_strDefaultPath;
    if (!wxFileName::FileExists(m_strFilePath)) return true;
    const std::unique_ptr<CIniImage> image = CIniImage::FromFile(m_strFilePath.utf8_string());
    if (!image) return true;
    auto text = [&image](const char* key, const char* def) {
        return wxString::FromUTF8(image->ReadValue("/conference", key).value_or(def));
    };
    m_strConfVersion = text("Version", "7.0");
    m_strConfLoad = text("Load", "");
    m_strConfPatch = text("Patch", "");
    m_bLumoraVersion = image->ReadValue("/lumora", "Version").has_value();
    m_bSchedulerVersion = image->ReadValue("/scheduler", "Version").has_value();
    return true;
}

}  // namespace meetingdesk
