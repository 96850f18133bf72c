#include "media/device/audio_backend_alsa.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/sound/sound_library_messages.h"

namespace {

std::string TakeHint(void* hint, const char* what) {
    char* value = snd_device_name_get_hint(hint, what);
    std::string text = value ? value : "";
    std::free(value);
    return text;
}

class AlsaStream final : public IAudioStream {
public:
    AlsaStream(snd_pcm_t* pcm, AudioDirection direction, snd_pcm_uframes_t bufferFrames)
        : m_pPcm(pcm), m_direction(direction), m_nBufferFrames(bufferFrames) {}
    ~AlsaStream() override { snd_pcm_close(m_pPcm); }

    bool BytesReady(int* bytes) override {
        snd_pcm_sframes_t avail = snd_pcm_avail_update(m_pPcm);
        if (avail < 0) {
            if (snd_pcm_recover(m_pPcm, int(avail), 1) < 0) return false;
            if (m_direction == AudioDirection::kCapture) snd_pcm_start(m_pPcm);
            avail = snd_pcm_avail_update(m_pPcm);
            if (avail < 0) return false;
        }
        if (m_direction == AudioDirection::kCapture) {
            *bytes = int(avail) * 2;
        } else {
            *bytes = int(snd_pcm_sframes_t(m_nBufferFrames) > avail
                             ? snd_pcm_sframes_t(m_nBufferFrames) - avail
                             : 0) *
                     2;
        }
        return true;
    }

    bool Read(uint8_t* data, int bytes) override {
        snd_pcm_sframes_t got = snd_pcm_readi(m_pPcm, data, snd_pcm_uframes_t(bytes / 2));
        if (got < 0 && snd_pcm_recover(m_pPcm, int(got), 1) == 0)
            got = snd_pcm_readi(m_pPcm, data, snd_pcm_uframes_t(bytes / 2));
        return got == bytes / 2;
    }

    void Skip(int bytes) override {
        snd_pcm_forward(m_pPcm, snd_pcm_uframes_t(std::max(bytes, 0) / 2));
    }

    bool Write(const uint8_t* data, int bytes) override {
        snd_pcm_sframes_t put = snd_pcm_writei(m_pPcm, data, snd_pcm_uframes_t(bytes / 2));
        if (put == -EAGAIN) return true;  // full: the frame is late, not lost to an error
        if (put < 0 && snd_pcm_recover(m_pPcm, int(put), 1) == 0)
            put = snd_pcm_writei(m_pPcm, data, snd_pcm_uframes_t(bytes / 2));
        return put >= 0;
    }

    void Discard() override {
        snd_pcm_drop(m_pPcm);
        snd_pcm_prepare(m_pPcm);
    }

private:
    snd_pcm_t* m_pPcm;
    AudioDirection m_direction;
    snd_pcm_uframes_t m_nBufferFrames;
};

}  // namespace

bool CAlsaAudioBackend::Enumerate(AudioDirection direction, std::vector<AudioEndpoint>* endpoints) {
    v7::platform::QuietSoundLibraries();
    if (!endpoints) return false;
    endpoints->clear();
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return false;
    const char* wanted = direction == AudioDirection::kCapture ? "Input" : "Output";
    for (void** hint = hints; *hint; ++hint) {
        const std::string io = TakeHint(*hint, "IOID");  // empty: both directions
        if (!io.empty() && io != wanted) continue;
        std::string name = TakeHint(*hint, "NAME");
        if (name.empty()) continue;
        std::string description = TakeHint(*hint, "DESC");
        for (char& c : description) {
            if (c == '\n') c = ' ';
        }
        const bool isDefault = name == "default";
        endpoints->push_back({std::move(name), std::move(description), isDefault});
    }
    snd_device_name_free_hint(hints);
    return true;
}

std::unique_ptr<IAudioStream> CAlsaAudioBackend::Open(AudioDirection direction,
                                                      const std::string& id,
                                                      const AudioStreamFormat& format) {
    v7::platform::QuietSoundLibraries();
    if (format.rate <= 0 || format.bufferBytes <= 0) return nullptr;
    snd_pcm_t* pcm = nullptr;
    const std::string name = id.empty() ? "default" : id;
    const snd_pcm_stream_t stream =
        direction == AudioDirection::kCapture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
    if (snd_pcm_open(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK) < 0) {
        V7_LOG_WARN("audio device", "no ALSA device '%s' answers", name.c_str());
        return nullptr;
    }
    const unsigned latencyUs = unsigned(int64_t(format.bufferBytes / 2) * 1000000 / format.rate);
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           unsigned(format.rate), 1, latencyUs) < 0 ||
        snd_pcm_get_params(pcm, &bufferFrames, &periodFrames) < 0 ||
        (direction == AudioDirection::kCapture && snd_pcm_start(pcm) < 0)) {
        V7_LOG_ERROR("audio device", "ALSA device '%s' did not open", name.c_str());
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaStream>(pcm, direction, bufferFrames);
}
