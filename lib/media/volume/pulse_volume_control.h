#pragma once
// CVistaOrLaterVolumeControl: the system volumes of the session's devices over
// PulseAudio: line 0 the sink, line 1 the source, each found by its description
// (equal ignoring case, or containing the name given) or else the server's
// default; volumes 0..100 map linearly onto 0..PA_VOLUME_NORM. Line 2, the
// wave-output line, does not exist on this system.

#include <memory>
#include <string>

#include "media/volume/volume_control.h"

class CPulseConnection;

class CVistaOrLaterVolumeControl final : public IVelAudioVolumeControl {
public:
    // `connection` null: connects to the server of the environment.
    explicit CVistaOrLaterVolumeControl(const char* captureName,
                                        std::shared_ptr<CPulseConnection> connection = nullptr);
    ~CVistaOrLaterVolumeControl() override;

    bool Open(int line) override;
    void SetVolume(int volume, int line) override;
    void GetVolume(short* volume, int line) override;
    void SetMute(char mute, int line) override;
    void GetMute(char* mute, int line) override;
    void SetCaptureName(const char* name) override { m_captureName = name ? name : ""; }
    void SetPlaybackName(const char* name) override { m_playbackName = name ? name : ""; }

    // The sink or source name a line opened on.
    const std::string& DeviceName(int line) const {
        return line == kCaptureLine ? m_source : m_sink;
    }

private:
    struct DeviceState {
        bool found = false;
        int channels = 1;
        int volume = -1;  // 0..100
        int mute = -1;
    };
    bool Find(int line, const std::string& wanted);
    DeviceState Read(int line);

    std::shared_ptr<CPulseConnection> m_pConnection;
    std::string m_captureName;
    std::string m_playbackName;
    std::string m_sink;    // the opened sink's name
    std::string m_source;  // the opened source's name
};

// 0..100 onto PulseAudio's volumes, and back (rounded).
unsigned VolumeToPulse(int volume);
int VolumeFromPulse(unsigned volume);
