#include "media/video_codec/video_encoder.h"

#include <new>

#include "media/picture/picture_format.h"
#include "media/video_codec/video_encoder_x264.h"
#include "media/video_codec/video_encoder_xvid.h"

CVideoEncoder::~CVideoEncoder() = default;

void CVideoEncoder::SetHardware(bool, int, int) {}
void CVideoEncoder::SetConstrainedRate(bool constrained) { m_bConstrainedRate = constrained; }
bool CVideoEncoder::Reset(int, int, int) { return false; }
bool CVideoEncoder::GetHeaders(uint8_t*, int&, uint8_t*, int&) { return true; }
void CVideoEncoder::SetStorageOptions(bool storage, bool mainProfile) {
    m_bStorage = storage;
    m_bMainProfile = mainProfile;
}
int CVideoEncoder::TakeStorageSample(std::vector<uint8_t>&, bool&) { return 1; }
void CVideoEncoder::SetFixedAnalysis(bool fixed) { m_bFixedAnalysis = fixed; }
void CVideoEncoder::ResetSame() {}
bool CVideoEncoder::SetBitrate(int) { return false; }

bool CVideoEncoder::PrepareConvertor() {
    m_bConvertorReady = false;
    if (m_nInputFormat == kPictureI420 || m_nInputFormat == kPictureYV12) return true;
    if (!m_convertor.Open(m_nWidth, m_nHeight, m_nInputFormat, m_nWidth, m_nHeight, kPictureI420, false))
        return false;
    m_conversion.assign(size_t(GetPictureSize(kPictureI420, m_nWidth, m_nHeight)), 0);
    m_bConvertorReady = true;
    return true;
}

void CVideoEncoder::CloseConvertor() {
    m_convertor.Close();
    m_bConvertorReady = false;
    m_conversion.clear();
    m_conversion.shrink_to_fit();
}

bool CVideoEncoder::ConvertInput(const uint8_t* input, int inputLength, bool swapChroma) {
    if (!m_bConvertorReady || !input || inputLength <= 0) return false;
    return m_convertor.Convert(input, inputLength, m_conversion.data(), swapChroma);
}

CVideoEncoder* CreateVideoEncoder(int codecId) {
    switch (codecId) {
        case 2: return new (std::nothrow) CX264Encoder();
        case 3: return new (std::nothrow) CXVIDEncoder();
        default: return nullptr;
    }
}

void DestroyVideoEncoder(CVideoEncoder* encoder) { delete encoder; }
