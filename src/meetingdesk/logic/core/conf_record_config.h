#pragma once
// The recording options: read from the profile's conf_record.ini (the
// settings program edits it) into the holder's RecordCfg; written for each
// recording into its working folder's tmp.ini (RecordTraceCfg), so that the
// repair after a crash can hand them back to the recorder as the flat record
// RecordTraceParams (conference_engine/engine_records.h).
//
// RecordCfg is read on the GUI thread. A RecordTraceCfg is made for one read
// or one write, on the GUI thread or on the repair's worker thread, each
// thread with its own object.

#include <wx/string.h>

#include <cstdint>
#include <string>

#include "conference_engine/engine_records.h"
#include "logic/core/conf_config_base.h"

namespace meetingdesk {

// The recorder's options. The codec ids, formats and RecordType mean what the
// recorder makes of them; they are carried unchanged. A new option holds the
// values a tmp.ini without keys gives.
struct RecordOption {
    bool HasAudio = true;
    bool EncodeAudio = true;
    int32_t AudioCodecID = 0;
    int32_t AudioSampleFmt = 2;
    int32_t AudioSampleRate = 16000;
    int32_t AudioBitRate = 16000;
    int32_t AudioChannels = 1;
    bool HasVideo = true;
    bool EncodeVideo = true;
    int32_t VideoCodecID = 0;
    int32_t VideoFmt = 7;
    int32_t VideoFrameRate = 3;
    int32_t VideoKeyRate = 10;
    int32_t VideoBitRate = 192;
    int32_t VideoWidth = 640;
    int32_t VideoHeight = 480;
    bool HasIndex = true;
    int32_t IndexInterval = 5;
    int32_t RecordType = 1;
    bool GenerateMP4 = true;
    std::u16string MP4Folder;
};

// The options of one recording with its folders.
struct RecordTraceOption : RecordOption {
    std::u16string SaveDestFolder;
    std::u16string BannerImagePathName;

    // Fills the flat record; its three texts point into this object's own
    // texts (an empty one to an empty text) and stay valid while it lives
    // unchanged.
    void ExportFlat(RecordTraceParams* params) const;
    // Takes every value of the flat record, the texts copied (a null text is
    // empty; a text is read up to its zero, at most kMaxFlatTextUnits units).
    void ImportFlat(const RecordTraceParams& params);
    static constexpr size_t kMaxFlatTextUnits = 32768;
};

// conf_record.ini's /Audio, /Video and /Misc keys (the settings program's
// other keys are not read here). AudioBitRate, AudioSampleFmt, VideoFmt,
// GenerateMP4 and RecordType have fixed values; MP4Folder is the general
// settings' AutoConfPath.
class RecordCfg : public CConfigBase {
public:
    using CConfigBase::Read;
    // False when no file is open; the options then keep their values.
    bool Read() override;
    bool Flush() override { return false; }
    // Whether a Read filled the options.
    bool IsValid() const { return m_bValid; }
    const RecordOption& GetOption() const { return m_option; }
    RecordOption& GetOption() { return m_option; }

private:
    RecordOption m_option;
    bool m_bValid = false;
};

// One recording folder's tmp.ini: group Option with the 23 values.
class RecordTraceCfg {
public:
    RecordTraceCfg();
    virtual ~RecordTraceCfg();

    // Reads the file; a key that is missing or not a number gives the value of
    // a new option, and a text that cannot be decoded reads as having no
    // keys. False when there is no such file or it cannot be read; the held
    // options keep their values then.
    bool Load(const wxString& path);
    // Writes the options as a new file, owner-only. The file is written once
    // per recording folder: false for an empty path or a file (or anything)
    // already at the path, which is left as it is, and when the file cannot be
    // created or written (nothing then stays behind).
    bool Save(const wxString& path, const RecordTraceOption& options);

    const RecordTraceOption& GetOption() const { return m_option; }

private:
    RecordTraceOption m_option;
};

}  // namespace meetingdesk
