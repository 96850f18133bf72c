// The AAC decoder (id 23): FAAD2, set up from the stream's AudioSpecificConfig
// (CodecConfig) and fed one raw access unit per Decode. The rate and the channels
// come from the configuration; the PCM is interleaved 16-bit.

#include <neaacdec.h>

#include <cstring>
#include <new>

#include "media/codec/audio_codec_family.h"

namespace v7::media {

namespace {

// The channel configuration of an AudioSpecificConfig (0: set by a program
// element inside the stream), or -1 when the bytes end before it.
int ConfiguredChannels(const uint8_t* config, int length) {
    int bit = 0;
    const auto read = [&](int count) {
        int value = 0;
        for (int i = 0; i < count; ++i, ++bit) {
            if (bit >= length * 8) return -1;
            value = value << 1 | ((config[bit / 8] >> (7 - bit % 8)) & 1);
        }
        return value;
    };
    if (read(5) == 31 && read(6) < 0) return -1;   // an object type past 30 takes six bits more
    if (read(4) == 15 && read(24) < 0) return -1;  // a rate given in full rather than by index
    return read(4);
}

class CAudioCodec_FAAD2 final : public CAudioCodec {
public:
    explicit CAudioCodec_FAAD2(int codecId) : CAudioCodec(codecId, 16000, 16000) {}
    ~CAudioCodec_FAAD2() override { Close(); }

    bool Open() override;
    void Close() override;
    int Encode(const uint8_t*, int, uint8_t*, int) override { return kAudioCodecFailed; }
    int Decode(const uint8_t* data, int dataBytes, uint8_t* pcm, int pcmCapacity) override;

private:
    NeAACDecHandle m_pDecoder = nullptr;
};

bool CAudioCodec_FAAD2::Open() {
    if (m_bOpen) return true;
    AudioCodecConfig config = CodecConfig();  // FAAD2 takes the bytes as writable
    if (config.length <= 0) return false;
    const unsigned long configBytes = static_cast<unsigned long>(config.length);
    const int configured = ConfiguredChannels(config.bytes, config.length);
    mp4AudioSpecificConfig specific{};
    if (configured < 0 || NeAACDecAudioSpecificConfig(config.bytes, configBytes, &specific) < 0)
        return false;
    m_pDecoder = NeAACDecOpen();
    if (!m_pDecoder) return false;
    NeAACDecConfigurationPtr settings = NeAACDecGetCurrentConfiguration(m_pDecoder);
    settings->outputFormat = FAAD_FMT_16BIT;
    settings->downMatrix = 0;
    // A plain AAC-LC stream at 24 kHz or less plays at its own rate: FAAD2 would
    // otherwise assume hidden SBR and hand out twice the samples at twice the rate.
    settings->dontUpSampleImplicitSBR = 1;
    unsigned long rate = 0;
    unsigned char channels = 0;
    if (!NeAACDecSetConfiguration(m_pDecoder, settings) ||
        NeAACDecInit2(m_pDecoder, config.bytes, configBytes, &rate, &channels) < 0 || rate == 0 ||
        channels == 0) {
        Close();
        return false;
    }
    // FAAD2 reports the rate and the channels it would give with hidden SBR and
    // parametric stereo (a mono stream comes out as two equal channels); the
    // configuration's own are what the caller gets.
    const bool explicitSbr = specific.sbr_present_flag == 1;
    if (specific.forceUpSampling && !explicitSbr) rate /= 2;
    m_nCallerRate = static_cast<int>(rate);
    m_nCodecRate = m_nCallerRate;
    m_nChannels = configured > 0 ? configured : channels;
    m_nFrameSize = specific.frameLengthFlag ? 960 : 1024;
    if (explicitSbr) m_nFrameSize *= 2;
    m_bOpen = true;
    return true;
}

void CAudioCodec_FAAD2::Close() {
    if (m_pDecoder) NeAACDecClose(m_pDecoder);
    m_pDecoder = nullptr;
    m_bOpen = false;
}

// One access unit into interleaved PCM of the configured channels. The decoder's
// first unit gives no samples yet (0); a unit that does not decode gives -1.
int CAudioCodec_FAAD2::Decode(const uint8_t* data, int dataBytes, uint8_t* pcm, int pcmCapacity) {
    if (!data || dataBytes <= 0 || !pcm || pcmCapacity < 0 || !Open()) return kAudioCodecFailed;
    NeAACDecFrameInfo info{};
    const auto* samples = static_cast<const int16_t*>(NeAACDecDecode(
        m_pDecoder, &info, const_cast<uint8_t*>(data), static_cast<unsigned long>(dataBytes)));
    m_nLastError = info.error;
    if (!samples || info.error != 0) return kAudioCodecFailed;
    if (info.samples == 0) return 0;
    const int frameChannels = info.channels;
    if (frameChannels < m_nChannels || frameChannels <= 0) return kAudioCodecFailed;
    const long perChannel = static_cast<long>(info.samples) / frameChannels;
    // A unit decodes whole or not at all: a cut frame would be a wrong one.
    if (perChannel * m_nChannels > pcmCapacity / 2) return kAudioCodecFailed;
    if (frameChannels == m_nChannels) {
        std::memcpy(pcm, samples, static_cast<size_t>(perChannel * m_nChannels) * 2);
    } else {
        for (long i = 0; i < perChannel; ++i) {
            std::memcpy(pcm + 2 * i * m_nChannels, samples + i * frameChannels,
                        static_cast<size_t>(m_nChannels) * 2);
        }
    }
    return static_cast<int>(perChannel * m_nChannels * 2);
}

}  // namespace

CAudioCodec* NewAacDecoder(int codecId) {
    return codecId == kAudioCodecAACDecoder ? new (std::nothrow) CAudioCodec_FAAD2(codecId)
                                            : nullptr;
}

}  // namespace v7::media
