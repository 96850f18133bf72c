// Speex narrowband (ids 11 to 14, 8000 Hz) and wideband (ids 15 to 20, 16000 Hz)
// at fixed bit rates, two of them variable. Caller PCM at the other of the two
// rates is resampled frame by frame in both directions.

#include <speex/speex.h>

#include <algorithm>
#include <new>

#include "media/codec/audio_codec_family.h"
#include "media/codec/audio_frames.h"
#include "media/codec/audio_resample.h"

namespace v7::media {

namespace {

struct SpeexSettings {
    int mode;     // SPEEX_MODEID_NB or SPEEX_MODEID_WB
    int bitRate;  // bit/s; the ceiling of a variable rate
    bool vbr;
};

SpeexSettings SettingsOf(int codecId) {
    switch (codecId) {
        case kAudioCodecSpeexNB8k:
            return {SPEEX_MODEID_NB, 8000, false};
        case kAudioCodecSpeexNB12k:
            return {SPEEX_MODEID_NB, 12000, false};
        case kAudioCodecSpeexNB16k:
            return {SPEEX_MODEID_NB, 16000, false};
        case kAudioCodecSpeexNB16kVbr:
            return {SPEEX_MODEID_NB, 16000, true};
        case kAudioCodecSpeexWB8k:
            return {SPEEX_MODEID_WB, 8000, false};
        case kAudioCodecSpeexWB12k:
            return {SPEEX_MODEID_WB, 12000, false};
        case kAudioCodecSpeexWB16k:
            return {SPEEX_MODEID_WB, 16000, false};
        case kAudioCodecSpeexWB20k:
            return {SPEEX_MODEID_WB, 20000, false};
        case kAudioCodecSpeexWB24k:
            return {SPEEX_MODEID_WB, 24000, false};
        default:
            return {SPEEX_MODEID_WB, 24000, true};
    }
}

// The most bytes one coded frame may take, and the most a decoding step reads:
// the frames of these modes are far shorter.
constexpr int kMaxFrameBytes = 2000;

class CAudioCodec_Speex final : public CAudioCodec {
public:
    explicit CAudioCodec_Speex(int codecId)
        : CAudioCodec(codecId, SettingsOf(codecId).mode == SPEEX_MODEID_NB ? 8000 : 16000,
                      SettingsOf(codecId).bitRate),
          m_settings(SettingsOf(codecId)) {}
    ~CAudioCodec_Speex() override { Close(); }

    bool Open() override;
    void Close() override;
    int Encode(const uint8_t* pcm, int pcmBytes, uint8_t* out, int outCapacity) override;
    int Decode(const uint8_t* data, int dataBytes, uint8_t* pcm, int pcmCapacity) override;

private:
    const SpeexSettings m_settings;
    void* m_pEncoder = nullptr;
    void* m_pDecoder = nullptr;
    SpeexBits m_encodeBits{};
    SpeexBits m_decodeBits{};
    bool m_bBits = false;
    FrameResampler m_resampler;
    std::unique_ptr<int16_t[]> m_pDecoded;  // one frame as the decoder gives it
};

bool CAudioCodec_Speex::Open() {
    if (m_bOpen) return true;
    const SpeexMode* mode = speex_lib_get_mode(m_settings.mode);
    m_pEncoder = speex_encoder_init(mode);
    m_pDecoder = speex_decoder_init(mode);
    if (!m_pEncoder || !m_pDecoder) {
        Close();
        return false;
    }
    speex_encoder_ctl(m_pEncoder, SPEEX_GET_FRAME_SIZE, &m_nFrameSize);
    spx_int32_t quality = 8;
    spx_int32_t complexity = 3;
    // The rate the coder really works at: the caller's PCM reaches it resampled.
    // The bit rate is chosen against this rate, so a narrowband codec told 16000 Hz
    // would pick a mode of half the id's bit rate.
    spx_int32_t rate = m_nCodecRate;
    spx_int32_t bitRate = m_settings.bitRate;
    speex_encoder_ctl(m_pEncoder, SPEEX_SET_QUALITY, &quality);
    speex_encoder_ctl(m_pEncoder, SPEEX_SET_COMPLEXITY, &complexity);
    speex_encoder_ctl(m_pEncoder, SPEEX_SET_SAMPLING_RATE, &rate);
    speex_encoder_ctl(m_pEncoder, SPEEX_SET_BITRATE, &bitRate);
    if (m_settings.vbr) {
        spx_int32_t on = 1;
        speex_encoder_ctl(m_pEncoder, SPEEX_SET_VBR, &on);
        speex_encoder_ctl(m_pEncoder, SPEEX_SET_VBR_MAX_BITRATE, &bitRate);
    }
    spx_int32_t enhance = 1;
    speex_decoder_ctl(m_pDecoder, SPEEX_SET_ENH, &enhance);
    speex_decoder_ctl(m_pDecoder, SPEEX_SET_SAMPLING_RATE, &rate);
    speex_bits_init(&m_encodeBits);
    speex_bits_init(&m_decodeBits);
    m_bBits = true;
    m_pDecoded.reset(new (std::nothrow) int16_t[static_cast<size_t>(m_nFrameSize)]);
    if (m_nFrameSize <= 0 || !m_pDecoded || !AllocateStaging() ||
        !m_resampler.Prepare(m_nCallerRate, m_nCodecRate, m_nFrameSize)) {
        Close();
        return false;
    }
    m_bOpen = true;
    return true;
}

void CAudioCodec_Speex::Close() {
    if (m_pEncoder) speex_encoder_destroy(m_pEncoder);
    if (m_pDecoder) speex_decoder_destroy(m_pDecoder);
    m_pEncoder = m_pDecoder = nullptr;
    if (m_bBits) {
        speex_bits_destroy(&m_encodeBits);
        speex_bits_destroy(&m_decodeBits);
        m_bBits = false;
    }
    m_resampler.Free();
    m_pDecoded.reset();
    FreeStaging();
    m_bOpen = false;
}

int CAudioCodec_Speex::Encode(const uint8_t* pcm, int pcmBytes, uint8_t* out, int outCapacity) {
    if (!pcm || pcmBytes <= 0 || !out || outCapacity < 0 || !Open()) return kAudioCodecFailed;
    int written = 0;
    return CodeWholeFrames(
        m_encodeStaging, pcm, pcmBytes, m_resampler.CallerFrameBytes(), [&](const uint8_t* frame) {
            speex_bits_reset(&m_encodeBits);
            speex_encode_int(m_pEncoder, m_resampler.ToCodec(frame), &m_encodeBits);
            speex_bits_insert_terminator(&m_encodeBits);
            const int bytes = speex_bits_nbytes(&m_encodeBits);
            if (bytes > kMaxFrameBytes || bytes > outCapacity - written)
                return static_cast<int>(kAudioCodecFailed);
            const int n =
                speex_bits_write(&m_encodeBits, reinterpret_cast<char*>(out + written), bytes);
            if (n < 1) return static_cast<int>(kAudioCodecFailed);
            written += n;
            return n;
        });
}

// Frames of Speex carry no length: each step decodes one frame from the bytes
// left and counts what the decoder read. Decoding goes on while the bytes left
// are at least the last frame's; fewer stay staged for the next call.
int CAudioCodec_Speex::Decode(const uint8_t* data, int dataBytes, uint8_t* pcm, int pcmCapacity) {
    if (!data || dataBytes <= 0 || !pcm || pcmCapacity < 0 || !Open()) return kAudioCodecFailed;
    const uint8_t* begin = nullptr;
    int total = 0;
    const int taken = m_decodeStaging.Take(data, dataBytes, &begin, &total);
    if (taken < 0) return taken;
    const int frameOut = m_resampler.CallerFrameBytes();
    int written = 0;
    int at = 0;
    int consumed = 0;
    do {
        const int left = total - at;
        const int read = std::min(left, kMaxFrameBytes);
        speex_bits_reset(&m_decodeBits);
        speex_bits_read_from(&m_decodeBits,
                             reinterpret_cast<char*>(const_cast<uint8_t*>(begin + at)), read);
        const int result = speex_decode_int(m_pDecoder, &m_decodeBits, m_pDecoded.get());
        const int bitsLeft = speex_bits_remaining(&m_decodeBits);
        if (result == -2 || (bitsLeft < 0 && read < left)) {
            // A corrupt frame, or one longer than any frame can be.
            m_decodeStaging.Drop();
            return kAudioCodecFailed;
        }
        if (result == -1) {
            // The stream's end mark: nothing after it is audio.
            at = total;
            break;
        }
        if (bitsLeft < 0) break;  // the frame goes on past these bytes: wait for the rest
        consumed = read - bitsLeft / 8;
        if (consumed <= 0) break;
        if (frameOut > pcmCapacity - written) {
            m_decodeStaging.Drop();
            return kAudioCodecFailed;
        }
        at += consumed;
        written += m_resampler.ToCaller(m_pDecoded.get(), pcm + written);
    } while (total - at > 0 && total - at >= consumed);
    m_decodeStaging.Keep(begin + at, total - at);
    return written;
}

}  // namespace

CAudioCodec* NewSpeexCodec(int codecId) {
    if (codecId < kAudioCodecSpeexNB8k || codecId > kAudioCodecSpeexWB24kVbr) return nullptr;
    return new (std::nothrow) CAudioCodec_Speex(codecId);
}

}  // namespace v7::media
