#pragma once
// CVelDirectMediaObjectSound: the echo-cancelling device. Captured frames run
// through webrtc's audio processing in two 10 ms halves, the frames played as its
// reverse stream: mode 0 (echo cancelling, with noise suppression) when echo
// cancelling is on and a playback direction is open, else mode 5 (noise
// suppression, with gain control when auto gain is on). The processed sound goes
// through a CByteRingBuffer and is cut into session frames; playback is the plain
// device's.
//
// Endpoints are found with FindEndpointIndex. Open fails when neither the
// capture nor the playback endpoint is found (a capture endpoint not found is
// the default one), when playback is wanted on an endpoint that is not there,
// and when the processor's frame (two of its 10 ms blocks) is not the device's
// (legacy mode, 1,024 samples at 22,050 Hz).

#include <memory>
#include <string>

#include "media/device/echo_reference.h"
#include "media/device/sound_device.h"
#include "media/queue/byte_ring_buffer.h"

class CWebrtcVoiceProcessor;

class CVelDirectMediaObjectSound final : public CVelSoundDevice {
public:
    enum SystemMode { kModeEchoCancel = 0, kModeNoiseSuppression = 5 };

    explicit CVelDirectMediaObjectSound(std::shared_ptr<IAudioBackend> backend);
    ~CVelDirectMediaObjectSound() override;

    bool Open(const char* captureId, const char* playbackId, int rate, int frameMs, bool useCapture,
              bool usePlayback) override;
    bool Close() override;
    bool IsEchoCancel() override { return m_nEchoCancel == 1; }
    bool IsAutoGain() override { return m_nAutoGain == 1; }

    // The mode the last Open set, -1 without capture.
    int SystemMode() const { return m_nSystemMode; }
    // The processor's frame in samples: two of its 10 ms blocks.
    static int ProcessorFrameSamples(int rate) { return 2 * (rate / 100); }

private:
    void OnCapturedFrame(uint8_t* frame) override;
    void OnPlayedFrame(const uint8_t* frame) override;

    std::unique_ptr<CWebrtcVoiceProcessor> m_pProcessor;  // made by Open, used on the capture tick
    CByteRingBuffer m_ring;  // processed sound on its way to the session
    CEchoReference m_reference;
    std::vector<uint8_t> m_referenceFrame;  // the capture tick's
    int m_nSystemMode = -1;
};

// The index among the endpoints of `flow` that `record` names, or -1. With
// `useDefault` the default endpoint; otherwise every text the record holds must
// match: its description equals the endpoint's ignoring case or occurs in it,
// and its id equals the endpoint's ignoring case (capture) or occurs in it
// (playback). A record with neither text names nothing.
int FindEndpointIndex(IAudioBackend& backend, AudioDirection flow, const AudioDeviceInfo& record,
                      bool useDefault);
// The same over a list of endpoints.
int FindEndpointIndex(const std::vector<AudioEndpoint>& endpoints, AudioDirection flow,
                      const AudioDeviceInfo& record, bool useDefault);
// `name` matches `wanted`: equal ignoring case, or `wanted` occurs in it ignoring case.
bool DeviceNameMatches(const std::string& name, const std::string& wanted);
