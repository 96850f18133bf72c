#include "logic/core/conf_record_config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <variant>

#include "config/conf_record_config.h"
#include "config/ini_image.h"
#include "logic/core/conf_config.h"
#include "platform/core/text_encoding.h"

namespace meetingdesk {

namespace {

// ---- tmp.ini --------------------------------------------------------------------

constexpr char kTraceGroup[] = "/Option";

using TraceField = std::variant<bool RecordTraceOption::*, int32_t RecordTraceOption::*,
                                std::u16string RecordTraceOption::*>;

struct TraceKey {
    const char* name;
    TraceField field;
};

// In the order the file is written and read.
const TraceKey kTraceKeys[] = {
    {"IndexInterval", &RecordTraceOption::IndexInterval},
    {"HasIndex", &RecordTraceOption::HasIndex},
    {"HasAudio", &RecordTraceOption::HasAudio},
    {"AudioSampleRate", &RecordTraceOption::AudioSampleRate},
    {"AudioChannels", &RecordTraceOption::AudioChannels},
    {"AudioCodecID", &RecordTraceOption::AudioCodecID},
    {"AudioBitRate", &RecordTraceOption::AudioBitRate},
    {"AudioSampleFmt", &RecordTraceOption::AudioSampleFmt},
    {"EncodeAudio", &RecordTraceOption::EncodeAudio},
    {"HasVideo", &RecordTraceOption::HasVideo},
    {"EncodeVideo", &RecordTraceOption::EncodeVideo},
    {"VideoBitRate", &RecordTraceOption::VideoBitRate},
    {"VideoCodecID", &RecordTraceOption::VideoCodecID},
    {"VideoFrameRate", &RecordTraceOption::VideoFrameRate},
    {"VideoKeyRate", &RecordTraceOption::VideoKeyRate},
    {"VideoFmt", &RecordTraceOption::VideoFmt},
    {"VideoWidth", &RecordTraceOption::VideoWidth},
    {"VideoHeight", &RecordTraceOption::VideoHeight},
    {"GenerateMP4", &RecordTraceOption::GenerateMP4},
    {"MP4Folder", &RecordTraceOption::MP4Folder},
    {"BannerImagePathName", &RecordTraceOption::BannerImagePathName},
    {"SaveDestFolder", &RecordTraceOption::SaveDestFolder},
    {"RecordType", &RecordTraceOption::RecordType},
};

// Reads every key into `option`, a missing or damaged one taking the value of
// a new option.
void ReadTraceKeys(const CIniImage& image, RecordTraceOption& option) {
    const RecordTraceOption fallback;
    for (const TraceKey& key : kTraceKeys) {
        if (const auto* flag = std::get_if<bool RecordTraceOption::*>(&key.field)) {
            const std::optional<int> value = image.ReadNumber(kTraceGroup, key.name);
            option.*(*flag) = value ? *value != 0 : fallback.*(*flag);
        } else if (const auto* number = std::get_if<int32_t RecordTraceOption::*>(&key.field)) {
            option.*(*number) =
                image.ReadNumber(kTraceGroup, key.name).value_or(fallback.*(*number));
        } else if (const auto* text =
                       std::get_if<std::u16string RecordTraceOption::*>(&key.field)) {
            // The recorder takes zero-terminated texts: a NUL byte ends one.
            const std::optional<std::string> value = image.ReadValue(kTraceGroup, key.name);
            option.*(*text) = value ? v7::platform::Utf8ToUtf16(value->substr(0, value->find('\0')))
                                    : fallback.*(*text);
        }
    }
}

// False when the image refuses a write or a text has no UTF-8 form.
bool WriteTraceKeys(CIniImage& image, const RecordTraceOption& option) {
    for (const TraceKey& key : kTraceKeys) {
        bool written = false;
        if (const auto* flag = std::get_if<bool RecordTraceOption::*>(&key.field)) {
            written = image.WriteBool(kTraceGroup, key.name, option.*(*flag));
        } else if (const auto* number = std::get_if<int32_t RecordTraceOption::*>(&key.field)) {
            written = image.WriteInt(kTraceGroup, key.name, option.*(*number));
        } else if (const auto* text =
                       std::get_if<std::u16string RecordTraceOption::*>(&key.field)) {
            const std::optional<std::string> utf8 = v7::platform::Utf16ToUtf8(option.*(*text));
            written = utf8 && image.WriteText(kTraceGroup, key.name, *utf8);
        }
        if (!written) return false;
    }
    return true;
}

// Creates the file, failing when anything is at the path already, and writes
// it whole; a file that could not be written whole is removed again.
bool WriteNewFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

std::u16string FlatText(const char16_t* text) {
    if (text == nullptr) return std::u16string();
    size_t length = 0;
    while (length < RecordTraceOption::kMaxFlatTextUnits && text[length] != u'\0') ++length;
    return std::u16string(text, length);
}

}  // namespace

// ---- RecordTraceOption ----------------------------------------------------------

void RecordTraceOption::ExportFlat(RecordTraceParams* params) const {
    if (params == nullptr) return;
    std::memset(params, 0, sizeof(*params));
    params->HasAudio = HasAudio ? 1 : 0;
    params->EncodeAudio = EncodeAudio ? 1 : 0;
    params->AudioCodecID = AudioCodecID;
    params->AudioSampleFmt = AudioSampleFmt;
    params->AudioSampleRate = AudioSampleRate;
    params->AudioBitRate = AudioBitRate;
    params->AudioChannels = AudioChannels;
    params->HasVideo = HasVideo ? 1 : 0;
    params->EncodeVideo = EncodeVideo ? 1 : 0;
    params->VideoCodecID = VideoCodecID;
    params->VideoFmt = VideoFmt;
    params->VideoFrameRate = VideoFrameRate;
    params->VideoKeyRate = VideoKeyRate;
    params->VideoBitRate = VideoBitRate;
    params->VideoWidth = VideoWidth;
    params->VideoHeight = VideoHeight;
    params->HasIndex = HasIndex ? 1 : 0;
    params->IndexInterval = IndexInterval;
    params->RecordType = RecordType;
    params->GenerateMP4 = GenerateMP4 ? 1 : 0;
    params->MP4Folder = MP4Folder.c_str();
    params->SaveDestFolder = SaveDestFolder.c_str();
    params->BannerImagePathName = BannerImagePathName.c_str();
}

void RecordTraceOption::ImportFlat(const RecordTraceParams& params) {
    HasAudio = params.HasAudio != 0;
    EncodeAudio = params.EncodeAudio != 0;
    AudioCodecID = params.AudioCodecID;
    AudioSampleFmt = params.AudioSampleFmt;
    AudioSampleRate = params.AudioSampleRate;
    AudioBitRate = params.AudioBitRate;
    AudioChannels = params.AudioChannels;
    HasVideo = params.HasVideo != 0;
    EncodeVideo = params.EncodeVideo != 0;
    VideoCodecID = params.VideoCodecID;
    VideoFmt = params.VideoFmt;
    VideoFrameRate = params.VideoFrameRate;
    VideoKeyRate = params.VideoKeyRate;
    VideoBitRate = params.VideoBitRate;
    VideoWidth = params.VideoWidth;
    VideoHeight = params.VideoHeight;
    HasIndex = params.HasIndex != 0;
    IndexInterval = params.IndexInterval;
    RecordType = params.RecordType;
    GenerateMP4 = params.GenerateMP4 != 0;
    MP4Folder = FlatText(params.MP4Folder);
    SaveDestFolder = FlatText(params.SaveDestFolder);
    BannerImagePathName = FlatText(params.BannerImagePathName);
}

// ---- RecordCfg ------------------------------------------------------------------

bool RecordCfg::Read() {
    if (!IsOpen()) return false;
    namespace k = conf_record_ini;
    RecordOption& o = m_option;
    Read(k::kEnableRecordAudio, &o.HasAudio);
    Read(k::kEncodeAudio, &o.EncodeAudio);
    Read(k::kAudioCodecType, &o.AudioCodecID);
    Read(k::kSamplesPerSec, &o.AudioSampleRate);
    Read(k::kAudioChannels, &o.AudioChannels);
    // The recorder's audio rate is fixed, whatever the file's BitRate says.
    o.AudioBitRate = 16000;
    Read(k::kEnableRecordVideo, &o.HasVideo);
    Read(k::kEncodeVideo, &o.EncodeVideo);
    Read(k::kVideoCodecType, &o.VideoCodecID);
    Read(k::kVideoWidthClientDefault, &o.VideoWidth);
    Read(k::kVideoHeight, &o.VideoHeight);
    Read(k::kFrameRate, &o.VideoFrameRate);
    Read(k::kKeyFrameRate, &o.VideoKeyRate);
    Read(k::kVideoBitRate, &o.VideoBitRate);
    o.AudioSampleFmt = 2;
    o.VideoFmt = 7;
    o.GenerateMP4 = true;
    o.RecordType = 1;
    o.MP4Folder = v7::platform::Utf8ToUtf16(GetAutoConfPath().utf8_string());
    Read(k::kEnableIndexClientDefault, &o.HasIndex);
    Read(k::kIndexIntervalClientDefault, &o.IndexInterval);
    m_bValid = true;
    return true;
}

// ---- RecordTraceCfg -------------------------------------------------------------

RecordTraceCfg::RecordTraceCfg() = default;

RecordTraceCfg::~RecordTraceCfg() = default;

bool RecordTraceCfg::Load(const wxString& path) {
    const std::optional<std::string> bytes = ReadConfFileBytes(path);
    if (!bytes) return false;
    std::unique_ptr<CIniImage> image = CIniImage::FromBytes(*bytes);
    if (!image) image = CIniImage::FromBytes("");
    if (!image) return false;
    ReadTraceKeys(*image, m_option);
    return true;
}

bool RecordTraceCfg::Save(const wxString& path, const RecordTraceOption& options) {
    if (path.empty()) return false;
    const std::unique_ptr<CIniImage> image = CIniImage::FromBytes("");
    if (!image || !WriteTraceKeys(*image, options)) return false;
    return WriteNewFile(path.utf8_string(), image->ToBytes());
}

}  // namespace meetingdesk
