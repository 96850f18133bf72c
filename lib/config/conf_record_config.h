#pragma once
// conf_record.ini: how the conference client records a conference. The same
// key names (CodecType, BitRate) stand in /Audio and in /Video and are read
// and written separately. The settings program edits the recording mode and
// the video keys; the conference client reads the file with its own defaults
// (the k...ClientDefault constants).

#include "config/config_base.h"
#include "config/ini_keys.h"
#include "config/singleton.h"

namespace conf_record_ini {

inline constexpr char kFileName[] = "conf_record.ini";
inline constexpr char kRecording[] = "/Recording";
inline constexpr char kAudio[] = "/Audio";
inline constexpr char kVideo[] = "/Video";
inline constexpr char kMisc[] = "/Misc";

inline constexpr IntKey kRecordingMode{kRecording, "RecordingMode", 0};

inline constexpr BoolKey kEnableRecordAudio{kAudio, "EnableRecordAudio", true};
inline constexpr BoolKey kEncodeAudio{kAudio, "EncodeAudio", true};
inline constexpr IntKey kAudioCodecType{kAudio, "CodecType", 0};
inline constexpr IntKey kBitsPerSample{kAudio, "BitsPerSample", 16};
inline constexpr IntKey kSamplesPerSec{kAudio, "SamplesPerSec", 16000};
inline constexpr IntKey kAudioBitRate{kAudio, "BitRate", 30};
inline constexpr IntKey kAudioChannels{kAudio, "AudioChannels", 1};

inline constexpr BoolKey kEnableRecordVideo{kVideo, "EnableRecordVideo", true};
inline constexpr BoolKey kEncodeVideo{kVideo, "EncodeVideo", true};
inline constexpr IntKey kVideoCodecType{kVideo, "CodecType", 0};
inline constexpr IntKey kVideoWidthClientDefault{kVideo, "VideoWidth", 640};  // the client only
inline constexpr IntKey kVideoHeight{kVideo, "VideoHeight", 480};
inline constexpr IntKey kFrameRate{kVideo, "FrameRate", 3};
inline constexpr IntKey kKeyFrameRate{kVideo, "KeyFrameRate", 10};
inline constexpr IntKey kVideoBitRate{kVideo, "BitRate", 256};

// Read by the conference client only.
inline constexpr BoolKey kEnableIndexClientDefault{kMisc, "EnableIndex", true};
inline constexpr IntKey kIndexIntervalClientDefault{kMisc, "IndexInterval", 1};

}  // namespace conf_record_ini

class CConfRecordConfig : public CConfigBase {
public:
    static CConfRecordConfig* GetInstance() {
        return CSingletonHolder<CConfRecordConfig>::GetInstance();
    }
    // Deletes the object without saving it (tests); the next GetInstance makes a new one.
    static void ReleaseInstance() { CSingletonHolder<CConfRecordConfig>::ReleaseInstance(); }

    bool Load() override;

    int GetRecordingMode() const { return m_nRecordingMode; }
    bool GetEnableRecordAudio() const { return m_bEnableRecordAudio; }
    bool GetEncodeAudio() const { return m_bEncodeAudio; }
    int GetAudioCodecType() const { return m_nAudioCodecType; }
    int GetBitsPerSample() const { return m_nBitsPerSample; }
    int GetSamplesPerSec() const { return m_nSamplesPerSec; }
    int GetAudioBitRate() const { return m_nAudioBitRate; }
    int GetAudioChannels() const { return m_nAudioChannels; }
    bool GetEnableRecordVideo() const { return m_bEnableRecordVideo; }
    bool GetEncodeVideo() const { return m_bEncodeVideo; }
    int GetVideoCodecType() const { return m_nVideoCodecType; }
    int GetVideoHeight() const { return m_nVideoHeight; }
    int GetFrameRate() const { return m_nFrameRate; }
    int GetKeyFrameRate() const { return m_nKeyFrameRate; }
    // The video bit rate.
    int GetBitRate() const { return m_nVideoBitRate; }

    bool SetRecordingMode(int value);
    bool SetVideoHeight(int value);
    bool SetFrameRate(int value);
    bool SetKeyFrameRate(int value);
    // The video bit rate; the audio one is never written.
    bool SetBitRate(int value);

private:
    friend class CSingletonHolder<CConfRecordConfig>;
    // A profile's settings file: the owner's alone, as general.ini and server.ini.
    CConfRecordConfig() : CConfigBase(v7::platform::FilePrivacy::kOwnerOnly) {}

    int m_nRecordingMode = 0;
    bool m_bEnableRecordAudio = false;
    bool m_bEncodeAudio = false;
    int m_nAudioCodecType = 0;
    int m_nBitsPerSample = 0;
    int m_nSamplesPerSec = 0;
    int m_nAudioBitRate = 0;
    int m_nAudioChannels = 0;
    bool m_bEnableRecordVideo = false;
    bool m_bEncodeVideo = false;
    int m_nVideoCodecType = 0;
    int m_nVideoHeight = 0;
    int m_nFrameRate = 0;
    int m_nKeyFrameRate = 0;
    int m_nVideoBitRate = 0;
};
