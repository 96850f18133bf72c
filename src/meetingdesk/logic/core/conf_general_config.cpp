/*
 * Moves the general settings between an ini file and the fields of CGeneralConfig. ReadConfig
 * first makes sure the file exists, from the template or from GenDefaultFile, then loads it as an
 * image that ReadFrom copies into the fields. Saving goes the other way: the present file is
 * loaded, single keys are replaced in the image and the whole image is written back. ImageWriter
 * remembers a refused write, so an incomplete image never reaches the disk. The file path has to
 * be known before Save, either through SetFilePath or through an earlier ReadConfig.
 */
#include "logic/core/conf_general_config.h"

#include <sys/stat.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/files/atomic_file.h"
#include "config/general_keys.h"
#include "config/ini_image.h"
#include "config/number_text.h"
#include "logic/core/conf_config.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"

namespace meetingdesk {

namespace {

namespace g = general_ini;

// The client spells this key its own way; a file that has it keeps its spelling.
constexpr TextKey kProxyUserName{g::kProxy, "ProxyUserName", ""};

// Folders of settings are the owner's alone.
constexpr int kPrivateFolderMode = 0700;

wxString FolderOf(const wxString& path) {
    // A bare file name has no folder part; "." lets the folder checks work on the current folder.
    const wxString folder = wxFileName(path).GetPath();
    return folder.empty() ? wxString(wxT(".")) : folder;
}

bool MakeFolder(const wxString& folder) {
    wxLogNull quiet;
    // An existing folder is accepted with the permissions it has; the private mode applies only to
    // folders made here, including missing parents.
    return wxFileName::DirExists(folder) ||
           wxFileName::Mkdir(folder, kPrivateFolderMode, wxPATH_MKDIR_FULL);
}

// The image of the file to rewrite: empty when there is no file yet, null when
// the file is there but cannot be read (it is then left as it is).
std::unique_ptr<CIniImage> LoadForRewrite(const wxString& path) {
    const std::string name = path.utf8_string();
    struct stat info {};
    // lstat looks at the link itself, so a link whose target is gone still counts as a file that
    // is there and is not taken for a new one.
    if (::lstat(name.c_str(), &info) != 0) return CIniImage::FromBytes("");
    return CIniImage::FromFile(name);
}

bool SaveImage(const CIniImage& image, const wxString& path) {
    // The file can hold the proxy password, so it is written for its owner alone.
    return image.SaveTo(path.utf8_string(), v7::platform::FilePrivacy::kOwnerOnly);
}

// The audio tuning values are decimal texts with "." whatever the process's
// locale. Reading takes the number the text starts with, as the other readers
// of the file do; a text without one, or with infinity or NaN, is the default.
double ParseTuning(const std::string& text, double fallback) {
    return number_text::ParseLeadingDecimal(text).value_or(fallback);
}

std::string FormatTuning(double value) { return number_text::FormatTwoDecimals(value); }

double ReadTuning(const CIniImage& image, const TextKey& key) {
    // Two steps back: a text without a number gives the key's default text, and a default without
    // a number gives 0.
    return ParseTuning(image.Read(key), ParseTuning(key.szDefault, 0.0));
}

wxString ReadText(const CIniImage& image, const TextKey& key) {
    return wxString::FromUTF8(image.Read(key));
}

// Every write of a generation or a save, so that one refused write fails it.
class ImageWriter {
public:
    // Only a reference is kept, so the image must outlive the writer.
    explicit ImageWriter(CIniImage& image) : m_image(image) {}
    void Text(const TextKey& key, const wxString& value) {
        // The write stands before the &&, so later keys are still written after a refusal, and one
        // false result sticks until Ok is asked.
        m_bOk = m_image.WriteText(key.szGroup, key.szName, value.utf8_string()) && m_bOk;
    }
    // Skipped when empty: the file's line stays as it is.
    void TextIfSet(const TextKey& key, const wxString& value) {
        // Emptying such a field in memory therefore does not empty its line; a caller that wants
        // the empty value stored uses Text.
        if (!value.empty()) Text(key, value);
    }
    void Raw(const char* group, const std::string& name, const std::string& value) {
        m_bOk = m_image.WriteText(group, name, value) && m_bOk;
    }
    void Int(const char* group, const std::string& name, long value) {
        // The narrowing loses nothing for packed colours, whose largest value is 16777215.
        m_bOk = m_image.WriteInt(group, name, static_cast<int>(value)) && m_bOk;
    }
    void Int(const IntKey& key, long value) { Int(key.szGroup, key.szName, value); }
    void Bool(const char* group, const std::string& name, bool value) {
        m_bOk = m_image.WriteBool(group, name, value) && m_bOk;
    }
    void Bool(const BoolKey& key, bool value) { Bool(key.szGroup, key.szName, value); }
    bool Ok() const { return m_bOk; }

private:
    CIniImage& m_image;
    bool m_bOk = true;
};

// The engine's tuning keys with their place in EngineTuning, in the file's order.
struct TuningKey {
    // The same rows drive reading and writing, so a tuning value added to a table is handled both
    // ways. The reference points at a key constant that must live as long as the table.
    const IntKey& key;
    int EngineTuning::*member;
};
const TuningKey kHttpTuning[] = {
    {g::kHttpMaxRetryCount, &EngineTuning::httpMaxRetryCount},
    {g::kHttpExchangeDataDelay, &EngineTuning::httpExchangeDataDelay},
    {g::kHttpExchangeDataTimeout, &EngineTuning::httpExchangeDataTimeout},
    {g::kHttpExchangeDataMaxSize, &EngineTuning::httpExchangeDataMaxSize},
    {g::kHttpMaxHeaderLength, &EngineTuning::httpMaxHeaderLength},
};
const TuningKey kBufferTuning[] = {
    {g::kSendBufferLength, &EngineTuning::sendBufferLength},
    {g::kRecvBufferLength, &EngineTuning::recvBufferLength},
    {g::kControlBufferLength, &EngineTuning::controlBufferLength},
    {g::kAudioSendBuffer, &EngineTuning::audioSendBuffer},
    {g::kAudioRecvBuffer, &EngineTuning::audioRecvBuffer},
    {g::kVideoSendBuffer, &EngineTuning::videoSendBuffer},
    {g::kVideoRecvBuffer, &EngineTuning::videoRecvBuffer},
    {g::kMaxSendAudioPacketCount, &EngineTuning::maxSendAudioPacketCount},
    {g::kMaxSendControlPacketCount, &EngineTuning::maxSendControlPacketCount},
    {g::kMaxSendVideoPacketCount, &EngineTuning::maxSendVideoPacketCount},
};

// The array is taken by reference so that its length is deduced and no row can be left out.
template <size_t N>
void ReadTuningKeys(const CIniImage& image, const TuningKey (&keys)[N], EngineTuning& tuning) {
    // The dot binds tighter than the pointer-to-member operator, so this selects the field of
    // tuning that k.member names.
    for (const TuningKey& k : keys) tuning.*k.member = image.Read(k.key);
}

template <size_t N>
void WriteTuningKeys(ImageWriter& out, const TuningKey (&keys)[N], const EngineTuning& tuning) {
    // GenDefaultFile passes a fresh EngineTuning to write the defaults, WriteTo passes the current
    // values.
    for (const TuningKey& k : keys) out.Int(k.key, tuning.*k.member);
}

}  // namespace

long PackColour(const wxColour& colour) {
    // Red is the lowest byte: red 16, green 32 and blue 48 give 16 + 8192 + 3145728 = 3153936.
    // Alpha is not stored, so the name tag keeps its own in a separate key.
    return static_cast<long>(colour.Red()) + static_cast<long>(colour.Green()) * 256 +
           static_cast<long>(colour.Blue()) * 65536;
}

wxColour UnpackColour(long packed) {
    // The inverse of PackColour: 3153936 gives 16, 32 and 48 again. Bits above the lowest 24 are
    // ignored, so any stored number yields a valid colour.
    return wxColour(static_cast<unsigned char>(packed & 0xFF),
                    static_cast<unsigned char>((packed >> 8) & 0xFF),
                    static_cast<unsigned char>((packed >> 16) & 0xFF));
}

CGeneralConfig::CGeneralConfig() {
    // Only names are worked out here. The file path itself stays unset, so ReadConfig can tell
    // that no path was chosen and take the default.
    const wxString profile = wxString::FromUTF8(GetPellinord7ProfileDir());
    m_strDefaultPath = JoinConfPath(JoinConfPath(profile, wxT("config")), wxT("general.ini"));
    m_strTemplatePath =
        JoinConfPath(JoinConfPath(wxString::FromUTF8(v7::common::GetProgramDir()), wxT("config")),
                     wxT("general.ini"));
    m_strDefaultAutoSavePath = JoinConfPath(profile, wxT("autosave"));
    m_strDefaultAutoRecvPath = JoinConfPath(profile, wxT("download"));
    m_strDefaultAutoConfPath = JoinConfPath(profile, wxT("autosave"));
    // Set at once, so that the path for conference recordings has a value even before the first
    // read.
    m_strAutoConfPath = m_strDefaultAutoConfPath;
}

CGeneralConfig::~CGeneralConfig() = default;

void CGeneralConfig::SetFilePath(const wxString& path) {
    // Nothing is read here; the fields keep their values until ReadConfig.
    m_strFilePath = path.empty() ? m_strDefaultPath : path;
}

bool CGeneralConfig::ReadConfig() {
    if (m_strFilePath.empty()) m_strFilePath = m_strDefaultPath;
    // The folder comes first because a new file is about to be written into it.
    if (!MakeFolder(FolderOf(m_strFilePath))) return false;
    if (!wxFileName::FileExists(m_strFilePath)) {
        // A new profile starts from the program folder's template, byte for
        // byte, or else from a generated file of defaults.
        bool made = false;
        // A template that is there but cannot be read makes the whole read fail; the generated
        // defaults are used only when there is no template.
        if (wxFileName::FileExists(m_strTemplatePath)) {
            const std::optional<std::string> bytes = ReadConfFileBytes(m_strTemplatePath);
            made =
                bytes && v7::platform::WriteFileAtomically(m_strFilePath.utf8_string(), *bytes,
                                                           v7::platform::FilePrivacy::kOwnerOnly);
        } else {
            made = GenDefaultFile(m_strFilePath);
        }
        if (!made) return false;
    }
    const std::unique_ptr<CIniImage> image = CIniImage::FromFile(m_strFilePath.utf8_string());
    // Every failure returns before ReadFrom, so the fields keep their earlier values.
    // ReloadTransport depends on this.
    if (!image) return false;
    ReadFrom(*image);
    return true;
}

void CGeneralConfig::ReadFrom(const CIniImage& ini) {
    m_nIndexInterval = ini.Read(g::kIndexInterval);
    m_strVideo1ColorSpace = ReadText(ini, g::kVideo1ColorSpace);

    m_strProxyServer = ReadText(ini, g::kProxyServer);
    m_nProxyPort = ini.Read(g::kProxyPort);
    // Not a stored setting: each read switches it off, and WriteTo does not save it.
    m_bRunProxy = false;
    m_nProxyUseType = ini.Read(g::kProxyUseType);
    m_strProxyUserName = ReadText(ini, kProxyUserName);
    m_strProxyPassword = ReadText(ini, g::kProxyPassword);

    m_bShowAVWizard = ini.Read(g::kShowAVWizard);
    m_bVideoDisabled = ini.Read(g::kVideoDisabled);
    m_bUseUDP = ini.Read(g::kUseUDP);
    m_bUseTCP = ini.Read(g::kUseTCP);
    m_bUseHTTP = ini.Read(g::kUseHTTP);
    // Fills only the fields named in the table; the two time-outs of the same structure are read
    // separately below.
    ReadTuningKeys(ini, kHttpTuning, m_tuning);
    m_bSaveLastConType = ini.Read(g::kSaveLastConType);
    m_nLastConType = ini.Read(g::kLastConType);
    m_tuning.conTimeOut = ini.Read(g::kConTimeOut);
    m_tuning.oprTimeOut = ini.Read(g::kOprTimeOut);

    m_strVideoCaptureName = ReadText(ini, g::kVideoCaptureDeviceName);
    m_strVideoCaptureId = ReadText(ini, g::kVideoCaptureDeviceIDString);
    m_strSecondVideoCaptureId = ReadText(ini, g::kSecondVideoCaptureDeviceIDString);
    m_strAudioPlaybackName = ReadText(ini, g::kAudioPlaybackDeviceName);
    m_strAudioPlaybackId = ReadText(ini, g::kAudioPlaybackDeviceIDString);
    m_strAudioCaptureName = ReadText(ini, g::kAudioCaptureDeviceName);
    m_strAudioCaptureId = ReadText(ini, g::kAudioCaptureDeviceIDString);

    ReadTuningKeys(ini, kBufferTuning, m_tuning);

    m_bUseFixedCapture = ini.Read(g::kUseFixeVideoSizeCapture);
    m_nFixedCaptureWidth = ini.Read(g::kFixedCaptureWidth);
    m_nFixedCaptureHeight = ini.Read(g::kFixedCaptureHeight);
    m_nOutputVideoWidth = ini.Read(g::kOutputVideoWidth);
    m_nOutputVideoHeight = ini.Read(g::kOutputVideoHeight);
    // ReadConfig can run more than once, so without this the counts of a second read would be
    // appended to the first.
    m_viewHitFreq.clear();
    for (int i = 0; i < kViewHitFreqCount; ++i)
        // A count that is no number or below zero (a damaged file) counts as none.
        m_viewHitFreq.push_back(
            std::max(ini.ReadNumber(g::kConference, g::ViewHitFreqName(i)).value_or(0), 0));
    m_bRememberLastView = ini.Read(g::kRememberLastView);
    m_nLastView = ini.Read(g::kLastView);
    m_bSyncLayout = ini.Read(g::kSyncLayout);
    // The stored video_auto_size is overridden by the custom quality.
    m_nCustomVideoQuality = ini.Read(g::kCustomVideoQuality);
    // Custom qualities 0 to 3 switch auto size off; -1 or 4 switches it on, and
    // ConfigHolder::GetVideoQuality then uses the conference parameters.
    m_nVideoAutoSize = (m_nCustomVideoQuality < 0 || m_nCustomVideoQuality >= 4) ? 1 : 0;
    m_bKeepRatio = ini.Read(g::kKeepRatio);
    m_bHardwareEncode = ini.Read(g::kHardwareEncode);
    m_bHardwareDecode = ini.Read(g::kHardwareDecode);
    m_nHardwareEncodeWidth = ini.Read(g::kHardwareEncodeWidth);
    m_nHardwareEncodeHeight = ini.Read(g::kHardwareEncodeHeight);
    m_nHardwareDecodeWidth = ini.Read(g::kHardwareDecodeWidth);
    m_nHardwareDecodeHeight = ini.Read(g::kHardwareDecodeHeight);

    m_strChatFontFace = ReadText(ini, g::kChatFontFace);
    m_nChatFontHeight = ini.Read(g::kChatFontHeight);
    m_nChatFontWeight = ini.Read(g::kChatFontWeight);
    m_bChatFontStrikeOut = ini.Read(g::kChatFontStrikeOut);
    m_bChatFontUnderLine = ini.Read(g::kChatFontUnderLine);
    m_nChatFontColor = ini.Read(g::kChatFontColor);
    // Has to follow the reads of face, height, weight and colour, from which the font is built.
    BuildChatFont();

    m_bPlayNotifySound = ini.Read(g::kPlayNotifySound);
    m_bOutlook = ini.Read(g::kOutlook);
    for (int i = 0; i < kFmrpCount; ++i) {
        const std::optional<int> flag = ini.ReadNumber(g::kConference, g::FmrpName(i));
        // A flag that is missing or no number counts as on; of the numbers, only 0 is off.
        m_fmrp[i] = flag ? *flag != 0 : true;
    }
    m_bTipWnd = ini.Read(g::kTipWnd);
    m_bIntelligentControl = ini.Read(g::kIntelligentControl);

    auto defaultFolder = [](wxString& path, const wxString& folder) {
        // A folder named in the file is taken as it stands, without checking or making it; only a
        // default folder is made.
        if (!path.empty()) return;
        path = folder;
        // A folder that cannot be made does not fail the read: saving into it
        // reports the problem where it arises.
        MakeFolder(folder);
    };
    m_strAutoSavePath = ReadText(ini, g::kAutoSavePath);
    defaultFolder(m_strAutoSavePath, m_strDefaultAutoSavePath);
    m_strAutoRecvPath = ReadText(ini, g::kAutoRecvPath);
    defaultFolder(m_strAutoRecvPath, m_strDefaultAutoRecvPath);
    m_strAutoConfPath = ReadText(ini, g::kAutoConfPath);
    // Only the name is filled in here; unlike the two folders above, this one is not made.
    if (m_strAutoConfPath.empty()) m_strAutoConfPath = m_strDefaultAutoConfPath;
    // Trailing slashes go, so "/data/rec//" becomes "/data/rec". The length test keeps the root
    // folder "/" from becoming empty.
    while (m_strAutoConfPath.length() > 1 && m_strAutoConfPath.EndsWith(wxT("/")))
        m_strAutoConfPath.RemoveLast();

    m_dAGCFactor = ReadTuning(ini, g::kAGCFactor);
    m_dAGCDefault = ReadTuning(ini, g::kAGCDefault);
    m_nAudioDelay = ini.Read(g::kAudioDelay);
    m_dAECRatio = ReadTuning(ini, g::kAECRatio);
    m_nRenderType = ini.Read(g::kRenderType);
    m_strTagName = ReadText(ini, g::kTagName);
    // Both colours come in PackColour's form: 255 is pure red, 16777215 is white.
    m_tagForeColour = UnpackColour(ini.Read(g::kTagNameForeClr));
    m_tagBackColour = UnpackColour(ini.Read(g::kTagNameBackClr));
    m_nTagBackAlpha = ini.Read(g::kTagNameBackAlpha);
}

void CGeneralConfig::BuildChatFont() {
    // The height is a pixel height (negative: without the internal leading),
    // taken at 96 dots per inch; 0 is the usual 12 pixels. Sizes past any
    // screen's are held to it, so that a damaged file cannot ask the renderer
    // for a gigantic font.
    const long height = m_nChatFontHeight;
    // The sign is dropped, so -12 and 12 both give 12 pixels, which become 12 * 72 / 96 = 9 points
    // below; 5000 is held to 1000 pixels, or 750 points.
    const long pixels = height == 0 ? 12 : std::clamp(std::labs(height), 1L, 1000L);
    // Zero or a negative weight means the normal one, and larger numbers are held to 1000, the top
    // of the wxWidgets weight scale.
    const int weight =
        m_nChatFontWeight <= 0 ? wxFONTWEIGHT_NORMAL : std::min(m_nChatFontWeight, 1000);
    // Only the font's copy of the face name is cut; m_strChatFontFace keeps the full text, and
    // that is what gets saved.
    m_chatFont.face = m_strChatFontFace.Left(kMaxChatFontFace);
    m_chatFont.encoding = wxFONTENCODING_DEFAULT;
    m_chatFont.font = wxFont(wxFontInfo(static_cast<double>(pixels) * 72.0 / 96.0)
                                 .FaceName(m_chatFont.face)
                                 .Weight(weight)
                                 .Encoding(m_chatFont.encoding));
    m_chatFont.colour = UnpackColour(m_nChatFontColor);
}

bool CGeneralConfig::GenDefaultFile(const wxString& path) {
    // An empty path is refused, as FolderOf would turn it into the current folder.
    if (path.empty()) return false;
    if (!MakeFolder(FolderOf(path))) return false;
    // When a file already exists at the path, its image is the starting point and the keys below
    // are replaced in it; a file that cannot be read is left alone and the call fails.
    const std::unique_ptr<CIniImage> image = LoadForRewrite(path);
    if (!image) return false;
    ImageWriter out(*image);
    out.Text(g::kProxyServer, wxString());
    out.Int(g::kProxyPort, 0);
    out.Text(kProxyUserName, wxString());
    out.Text(g::kProxyPassword, wxString());
    out.Int(g::kProxyUseType, 1);

    // The defaults come from the structure's own initial values, so the generated file and a fresh
    // EngineTuning agree.
    const EngineTuning tuning;
    out.Bool(g::kShowAVWizard, true);
    // A new profile starts without the camera until the device tester chose one.
    out.Bool(g::kVideoDisabled, true);
    out.Bool(g::kUseUDP, true);
    out.Bool(g::kUseTCP, true);
    out.Bool(g::kUseHTTP, true);
    WriteTuningKeys(out, kHttpTuning, tuning);
    out.Bool(g::kSaveLastConType, true);
    out.Int(g::kLastConType, -1);
    out.Int(g::kConTimeOut, tuning.conTimeOut);
    out.Bool(g::kRememberLastView, true);
    // The same view GetLastView falls back to when the stored one is not usable.
    out.Int(g::kLastView, 4);
    out.Bool(g::kSyncLayout, true);
    out.Int(g::kOprTimeOut, tuning.oprTimeOut);
    WriteTuningKeys(out, kBufferTuning, tuning);
    // BuildChatFont turns this into a font of 9 points. No face name is written.
    out.Int(g::kChatFontHeight, -12);
    out.Int(g::kChatFontWeight, 400);
    out.Bool(g::kChatFontStrikeOut, false);
    out.Bool(g::kChatFontUnderLine, false);
    out.Int(g::kChatFontColor, 0);
    out.Bool(g::kPlayNotifySound, true);
    out.Bool(g::kOutlook, true);
    for (int i = 0; i < kFmrpCount; ++i) out.Bool(g::kConference, g::FmrpName(i), true);
    out.Bool(g::kTipWnd, true);
    out.Bool(g::kIntelligentControl, true);
    // Most values here are fixed, but this one, the render type and the conference path come from
    // the current fields, so calling this after a read carries those settings over.
    out.Bool(g::kKeepRatio, m_bKeepRatio);

    out.Text(g::kAutoSavePath, m_strDefaultAutoSavePath);
    out.Text(g::kAutoRecvPath, m_strDefaultAutoRecvPath);
    out.Text(g::kAutoConfPath, m_strAutoConfPath);

    // The tuning values are written as text, since their keys hold decimal numbers and not
    // integers.
    out.Raw(g::kConference, g::kAGCFactor.szName, "1");
    out.Raw(g::kConference, g::kAGCDefault.szName, "1");
    out.Int(g::kAudioDelay, 0);
    out.Raw(g::kConference, g::kAECRatio.szName, "1");
    out.Int(g::kRenderType, m_nRenderType);
    out.Text(g::kTagName, wxString());
    // In PackColour's form this is red text, with a white background on the next line.
    out.Int(g::kTagNameForeClr, 255);
    out.Int(g::kTagNameBackClr, 16777215);
    out.Int(g::kTagNameBackAlpha, 255);
    // A refused key stops the save, and an existing file stays as it was.
    return out.Ok() && SaveImage(*image, path);
}

bool CGeneralConfig::Save() {
    // Unlike ReadConfig, this neither falls back to the default path nor makes the folder, so a
    // save before any path is set returns false.
    if (m_strFilePath.empty() || !wxFileName::DirExists(FolderOf(m_strFilePath))) return false;
    // The file is loaded afresh, so values changed on disk since the last read survive under the
    // keys WriteTo leaves out.
    const std::unique_ptr<CIniImage> image = LoadForRewrite(m_strFilePath);
    if (!image) return false;
    return WriteTo(*image) && SaveImage(*image, m_strFilePath);
}

bool CGeneralConfig::WriteTo(CIniImage& image) const {
    // Not every field that ReadFrom fills is written: the capture and output sizes, the custom
    // quality, the aspect-ratio flag, the hardware coding settings and the render type are among
    // those whose lines in the file stay as they are.
    ImageWriter out(image);
    out.TextIfSet(g::kProxyServer, m_strProxyServer);
    out.Int(g::kProxyPort, m_nProxyPort);
    out.Int(g::kProxyUseType, m_nProxyUseType);
    out.TextIfSet(kProxyUserName, m_strProxyUserName);
    out.TextIfSet(g::kProxyPassword, m_strProxyPassword);

    out.Bool(g::kShowAVWizard, m_bShowAVWizard);
    out.Bool(g::kVideoDisabled, m_bVideoDisabled);
    out.Bool(g::kUseUDP, m_bUseUDP);
    out.Bool(g::kUseTCP, m_bUseTCP);
    out.Bool(g::kUseHTTP, m_bUseHTTP);
    WriteTuningKeys(out, kHttpTuning, m_tuning);
    out.Bool(g::kSaveLastConType, m_bSaveLastConType);
    out.Int(g::kLastConType, m_nLastConType);
    out.Int(g::kConTimeOut, m_tuning.conTimeOut);
    // Both time-outs are written singly, as neither tuning table lists them.
    out.Int(g::kOprTimeOut, m_tuning.oprTimeOut);
    out.TextIfSet(g::kVideoCaptureDeviceName, m_strVideoCaptureName);
    out.TextIfSet(g::kVideoCaptureDeviceIDString, m_strVideoCaptureId);
    out.TextIfSet(g::kSecondVideoCaptureDeviceIDString, m_strSecondVideoCaptureId);
    out.TextIfSet(g::kAudioPlaybackDeviceName, m_strAudioPlaybackName);
    out.TextIfSet(g::kAudioPlaybackDeviceIDString, m_strAudioPlaybackId);
    out.TextIfSet(g::kAudioCaptureDeviceName, m_strAudioCaptureName);
    out.TextIfSet(g::kAudioCaptureDeviceIDString, m_strAudioCaptureId);
    WriteTuningKeys(out, kBufferTuning, m_tuning);
    // Writes as many counts as the list holds, under the names ReadFrom uses for the same indexes.
    for (size_t i = 0; i < m_viewHitFreq.size(); ++i)
        out.Int(g::kConference, g::ViewHitFreqName(static_cast<int>(i)), m_viewHitFreq[i]);
    out.Bool(g::kRememberLastView, m_bRememberLastView);
    out.Int(g::kLastView, m_nLastView);
    out.Bool(g::kSyncLayout, m_bSyncLayout);
    // Written even when empty, unlike the device names above, so a cleared face name reaches the
    // file.
    out.Text(g::kChatFontFace, m_strChatFontFace);
    out.Int(g::kChatFontHeight, m_nChatFontHeight);
    out.Int(g::kChatFontWeight, m_nChatFontWeight);
    out.Bool(g::kChatFontStrikeOut, m_bChatFontStrikeOut);
    out.Bool(g::kChatFontUnderLine, m_bChatFontUnderLine);
    out.Int(g::kChatFontColor, m_nChatFontColor);
    out.Bool(g::kPlayNotifySound, m_bPlayNotifySound);
    for (int i = 0; i < kFmrpCount; ++i) out.Bool(g::kConference, g::FmrpName(i), m_fmrp[i]);
    out.Bool(g::kTipWnd, m_bTipWnd);
    out.Bool(g::kIntelligentControl, m_bIntelligentControl);

    // An empty path is saved as the default one, so the file never receives an empty folder from
    // here.
    out.Text(g::kAutoSavePath,
             m_strAutoSavePath.empty() ? m_strDefaultAutoSavePath : m_strAutoSavePath);
    out.Text(g::kAutoRecvPath,
             m_strAutoRecvPath.empty() ? m_strDefaultAutoRecvPath : m_strAutoRecvPath);
    out.Text(g::kAutoConfPath,
             m_strAutoConfPath.empty() ? m_strDefaultAutoConfPath : m_strAutoConfPath);

    out.Raw(g::kConference, g::kAGCFactor.szName, FormatTuning(m_dAGCFactor));
    out.Raw(g::kConference, g::kAGCDefault.szName, FormatTuning(m_dAGCDefault));
    out.Int(g::kAudioDelay, m_nAudioDelay);
    out.Raw(g::kConference, g::kAECRatio.szName, FormatTuning(m_dAECRatio));
    out.Text(g::kTagName, m_strTagName);
    // The alpha of the colour object is lost in packing; the tag's alpha is saved from its own
    // field two lines below.
    out.Int(g::kTagNameForeClr, PackColour(m_tagForeColour));
    out.Int(g::kTagNameBackClr, PackColour(m_tagBackColour));
    out.Int(g::kTagNameBackAlpha, m_nTagBackAlpha);
    return out.Ok();
}

bool CGeneralConfig::SaveVideoCaptureDevice() {
    // Takes the default path when none is set, so the chosen camera can be stored before the first
    // ReadConfig.
    if (m_strFilePath.empty()) m_strFilePath = m_strDefaultPath;
    const std::unique_ptr<CIniImage> image = LoadForRewrite(m_strFilePath);
    if (!image) return false;
    ImageWriter out(*image);
    // Only these two keys are replaced; other changes in memory wait for Save. Text is used rather
    // than TextIfSet, so an empty choice overwrites the camera stored before.
    out.Text(g::kVideoCaptureDeviceName, m_strVideoCaptureName);
    out.Text(g::kVideoCaptureDeviceIDString, m_strVideoCaptureId);
    return out.Ok() && SaveImage(*image, m_strFilePath);
}

bool CGeneralConfig::ReloadTransport() {
    // The values are copied first because ReadConfig overwrites the fields. It re-reads all
    // settings, not just these three, so changes not yet saved are replaced by the file's values.
    const bool udp = m_bUseUDP;
    const bool tcp = m_bUseTCP;
    const bool http = m_bUseHTTP;
    // A file that cannot be read keeps the values from before, and the comparison below says no
    // change.
    (void)ReadConfig();
    return udp != m_bUseUDP || tcp != m_bUseTCP || http != m_bUseHTTP;
}

void CGeneralConfig::GetFixedCaptureSize(int* width, int* height) const {
    // Either pointer may be null when the caller needs only one of the two sizes.
    if (width) *width = m_nFixedCaptureWidth;
    if (height) *height = m_nFixedCaptureHeight;
}

void CGeneralConfig::GetOutputVideoSize(int* width, int* height) const {
    if (width) *width = m_nOutputVideoWidth;
    if (height) *height = m_nOutputVideoHeight;
}

void CGeneralConfig::SetViewHitFreq(size_t index, int count) {
    // An index past the end is ignored and does not lengthen the list.
    if (index < m_viewHitFreq.size()) m_viewHitFreq[index] = count;
}

int CGeneralConfig::GetLastView() const {
    // Zero, negative numbers, 10 and 12 are answered with 4, while 7 comes back as 7. The field
    // itself is not corrected, so Save writes the number it holds.
    if (m_nLastView <= 0 || m_nLastView == 10 || m_nLastView == 12) return 4;
    return m_nLastView;
}

void CGeneralConfig::SetChatFont(const wxString& face, int height, int weight, bool strikeOut,
                                 bool underLine, const wxColour& colour) {
    // Only the settings are stored, ready for the next save; the font built by BuildChatFont is
    // not rebuilt here.
    m_strChatFontFace = face;
    m_nChatFontHeight = height;
    m_nChatFontWeight = weight;
    m_bChatFontStrikeOut = strikeOut;
    m_bChatFontUnderLine = underLine;
    m_nChatFontColor = PackColour(colour);
}

bool CGeneralConfig::GetFMRPFlag(int index) const {
    if (index < 0 || index >= kFmrpCount) return false;
    // Requests are accepted without asking: none of them prompts.
    if (ConfigHolder::Instance()->GetSession().GetAutoAccept() != 0) return false;
    return m_fmrp[index];
}

void CGeneralConfig::SetFMRPFlag(int index, bool on) {
    // An index out of range is ignored, matching GetFMRPFlag, which answers false for it.
    if (index >= 0 && index < kFmrpCount) m_fmrp[index] = on;
}

const wxString& CGeneralConfig::GetNameTag(wxColour* fore, wxColour* back, int* alpha) const {
    if (fore) *fore = m_tagForeColour;
    if (back) *back = m_tagBackColour;
    if (alpha) *alpha = m_nTagBackAlpha;
    // The text is returned by reference and changes with the next read, so a caller that keeps it
    // needs a copy.
    return m_strTagName;
}

void CGeneralConfig::SetNameTagColours(const wxColour& fore, const wxColour& back, int alpha) {
    m_tagForeColour = fore;
    m_tagBackColour = back;
    m_nTagBackAlpha = alpha;
}

void CGeneralConfig::SetAGCFactor(double factor) {
    // Both limits are excluded: 0.01 and 50 leave the old factor, 49.9 is taken. NaN fails both
    // comparisons and is ignored too.
    if (factor > 0.01 && factor < 50) m_dAGCFactor = factor;
}

void CGeneralConfig::GetAudioTuning(float* agcFactor, float* agcDefault, int* audioDelay,
                                    float* aecRatio) const {
    // The fields are doubles and lose precision here; passing the results back to SetAudioTuning
    // stores the rounded values.
    if (agcFactor) *agcFactor = static_cast<float>(m_dAGCFactor);
    if (agcDefault) *agcDefault = static_cast<float>(m_dAGCDefault);
    if (audioDelay) *audioDelay = m_nAudioDelay;
    if (aecRatio) *aecRatio = static_cast<float>(m_dAECRatio);
}

void CGeneralConfig::SetAudioTuning(float agcFactor, float agcDefault, int audioDelay,
                                    float aecRatio) {
    // All four values are stored as given; the limits of SetAGCFactor are not applied on this
    // path.
    m_dAGCFactor = agcFactor;
    m_dAGCDefault = agcDefault;
    m_nAudioDelay = audioDelay;
    m_dAECRatio = aecRatio;
}

}  // namespace meetingdesk
