#include "media/device/media_object_sound.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "media/device/webrtc_voice_processor.h"
#include "platform/core/log.h"

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string FieldText(const char (&field)[512]) {
    return std::string(field, strnlen(field, sizeof(field)));
}

// A device record that names an endpoint by its id alone.
AudioDeviceInfo RecordForId(const char* id) {
    AudioDeviceInfo record;
    CopyDeviceText(record.id, id ? id : "");
    return record;
}

}  // namespace

bool DeviceNameMatches(const std::string& name, const std::string& wanted) {
    if (wanted.empty()) return false;
    return Lower(name).find(Lower(wanted)) !=
           std::string::npos;  // equal ignoring case is contained too
}

int FindEndpointIndex(const std::vector<AudioEndpoint>& endpoints, AudioDirection flow,
                      const AudioDeviceInfo& record, bool useDefault) {
    const std::string id = FieldText(record.id);
    const std::string description = FieldText(record.description);
    for (size_t i = 0; i < endpoints.size(); ++i) {
        const AudioEndpoint& endpoint = endpoints[i];
        if (useDefault && flow == AudioDirection::kPlayback) {
            if (endpoint.isDefault) return int(i);
            continue;
        }
        if (id.empty() && description.empty()) return -1;
        if (!description.empty() && !DeviceNameMatches(endpoint.description, description)) continue;
        if (!id.empty()) {
            const bool idMatches = flow == AudioDirection::kCapture
                                       ? Lower(endpoint.id) == Lower(id)
                                       : endpoint.id.find(id) != std::string::npos;
            if (!idMatches) continue;
        }
        return int(i);
    }
    return -1;
}

int FindEndpointIndex(IAudioBackend& backend, AudioDirection flow, const AudioDeviceInfo& record,
                      bool useDefault) {
    std::vector<AudioEndpoint> endpoints;
    if (!backend.Enumerate(flow, &endpoints)) return -1;
    return FindEndpointIndex(endpoints, flow, record, useDefault);
}

CVelDirectMediaObjectSound::CVelDirectMediaObjectSound(std::shared_ptr<IAudioBackend> backend)
    : CVelSoundDevice(std::move(backend)) {
    m_bPlaybackTickNeedsRunning = false;
}

CVelDirectMediaObjectSound::~CVelDirectMediaObjectSound() { Close(); }

bool CVelDirectMediaObjectSound::Close() {
    CVelSoundDevice::Close();
    m_pProcessor.reset();
    m_ring.Clear();
    return true;
}

bool CVelDirectMediaObjectSound::Open(const char* captureId, const char* playbackId, int rate,
                                      int frameMs, bool useCapture, bool usePlayback) {
    if (!useCapture) m_bCapturePresent = false;
    if (!usePlayback) m_bPlaybackPresent = false;
    if (captureId) {
        m_pProcessor.reset();
        m_nSystemMode = -1;
    }
    if (!captureId && !playbackId) return false;
    if (!m_bPlaybackPresent) m_nEchoCancel = 0;

    std::vector<AudioEndpoint> captureEndpoints;
    std::vector<AudioEndpoint> playbackEndpoints;
    const bool withCapture = m_bCapturePresent && captureId;
    const bool withPlayback = m_bPlaybackPresent && playbackId;
    if (withCapture) Backend().Enumerate(AudioDirection::kCapture, &captureEndpoints);
    if (withCapture || withPlayback)
        Backend().Enumerate(AudioDirection::kPlayback, &playbackEndpoints);
    // An empty playback id, or the one of the default, stands for the default playback endpoint.
    const std::string playbackText = playbackId ? playbackId : "";
    const bool useDefault = playbackText.empty() || playbackText == m_defaultPlaybackId;
    int captureIndex = -1;
    int renderIndex = -1;
    if (withCapture) {
        captureIndex = FindEndpointIndex(captureEndpoints, AudioDirection::kCapture,
                                         RecordForId(captureId), false);
        renderIndex = FindEndpointIndex(playbackEndpoints, AudioDirection::kPlayback,
                                        RecordForId(playbackId), useDefault);
        if (captureIndex < 0 && renderIndex < 0) return false;
    }
    if (withPlayback) {
        renderIndex = FindEndpointIndex(playbackEndpoints, AudioDirection::kPlayback,
                                        RecordForId(playbackId), useDefault);
        if (renderIndex < 0) return false;
    }
    // A capture endpoint that is not found is the default one, as long as the
    // playback side was found.
    std::string captureEndpoint;
    if (withCapture && captureIndex >= 0)
        captureEndpoint = captureEndpoints[size_t(captureIndex)].id;
    const std::string playbackEndpoint =
        renderIndex >= 0 ? playbackEndpoints[size_t(renderIndex)].id : std::string();
    if (!OpenStreams(captureId, playbackId, rate, frameMs, useCapture, usePlayback, captureEndpoint,
                     playbackEndpoint)) {
        return false;
    }
    m_reference.Clear();
    m_ring.Clear();
    if (m_pCaptureStream) {
        if (ProcessorFrameSamples(m_nRate) != m_nSamplesPerFrame) {
            V7_LOG_WARN("audio device", "the voice processor takes no frames of this size");
            m_pCaptureStream.reset();
            return false;
        }
        const bool echoCancel = m_nEchoCancel == 1 && m_pPlaybackStream != nullptr;
        auto processor =
            std::unique_ptr<CWebrtcVoiceProcessor>(new (std::nothrow) CWebrtcVoiceProcessor());
        if (!processor || !processor->Init(m_nRate, echoCancel, m_bNoiseSuppression,
                                           !echoCancel && m_nAutoGain == 1)) {
            m_pCaptureStream.reset();
            return false;
        }
        m_pProcessor = std::move(processor);
        m_nSystemMode = echoCancel ? kModeEchoCancel : kModeNoiseSuppression;
        m_referenceFrame.assign(size_t(m_nBytesPerFrame), 0);
    }
    FinishOpen(captureId != nullptr, playbackId != nullptr);
    return true;
}

void CVelDirectMediaObjectSound::OnCapturedFrame(uint8_t* frame) {
    if (!m_pProcessor) return;
    const int16_t* played = nullptr;
    if (m_nSystemMode == kModeEchoCancel) {
        m_reference.Pop(m_referenceFrame.data(), m_nBytesPerFrame);
        played = reinterpret_cast<const int16_t*>(m_referenceFrame.data());
    }
    m_pProcessor->Process(reinterpret_cast<int16_t*>(frame), played);
    m_ring.Write(frame, m_nBytesPerFrame);  // what does not fit is lost
    while (m_ring.GetDataSize() >= m_nBytesPerFrame) {
        const int got = m_ring.Read(frame, m_nBytesPerFrame);
        if (got < m_nBytesPerFrame) std::memset(frame + got, 0, size_t(m_nBytesPerFrame - got));
        CaptureFrameToSession(frame, m_nBytesPerFrame);
    }
}

void CVelDirectMediaObjectSound::OnPlayedFrame(const uint8_t* frame) {
    if (m_nSystemMode == kModeEchoCancel) m_reference.Push(frame, m_nBytesPerFrame);
}
