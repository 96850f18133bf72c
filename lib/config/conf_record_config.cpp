#include "config/conf_record_config.h"

namespace cr = conf_record_ini;

bool CConfRecordConfig::Load() {
    const CIniImage* image = Image();
    if (image == nullptr) {
        return false;
    }
    m_nRecordingMode = image->Read(cr::kRecordingMode);

    m_bEnableRecordAudio = image->Read(cr::kEnableRecordAudio);
    m_bEncodeAudio = image->Read(cr::kEncodeAudio);
    m_nAudioCodecType = image->Read(cr::kAudioCodecType);
    m_nBitsPerSample = image->Read(cr::kBitsPerSample);
    m_nSamplesPerSec = image->Read(cr::kSamplesPerSec);
    m_nAudioBitRate = image->Read(cr::kAudioBitRate);
    m_nAudioChannels = image->Read(cr::kAudioChannels);

    m_bEnableRecordVideo = image->Read(cr::kEnableRecordVideo);
    m_bEncodeVideo = image->Read(cr::kEncodeVideo);
    m_nVideoCodecType = image->Read(cr::kVideoCodecType);
    m_nVideoHeight = image->Read(cr::kVideoHeight);
    m_nFrameRate = image->Read(cr::kFrameRate);
    m_nKeyFrameRate = image->Read(cr::kKeyFrameRate);
    m_nVideoBitRate = image->Read(cr::kVideoBitRate);
    return true;
}

bool CConfRecordConfig::SetRecordingMode(int value) {
    return SetInt(cr::kRecordingMode, value, m_nRecordingMode);
}
bool CConfRecordConfig::SetVideoHeight(int value) {
    return SetInt(cr::kVideoHeight, value, m_nVideoHeight);
}
bool CConfRecordConfig::SetFrameRate(int value) {
    return SetInt(cr::kFrameRate, value, m_nFrameRate);
}
bool CConfRecordConfig::SetKeyFrameRate(int value) {
    return SetInt(cr::kKeyFrameRate, value, m_nKeyFrameRate);
}
bool CConfRecordConfig::SetBitRate(int value) {
    return SetInt(cr::kVideoBitRate, value, m_nVideoBitRate);
}
