#pragma once
// The system volume and mute of the session's devices, and the system's sound
// panel.
//
// IVelAudioVolumeControl reaches one device per line: 0 playback, 1 capture, 2
// the wave-output line that follows the playback values where the system has
// one. The session makes its control with CreateAudioVolumeControl when its
// caller opens the volume controls, and polls it every 200 ms for changes made
// elsewhere. It makes a CVistaOrLaterVolumeControl over PulseAudio
// (pulse_volume_control.h) unless a test installed a maker of its own with
// SetAudioVolumeControlMaker. The sound panel is pavucontrol.

#include <functional>
#include <string>

namespace v7::platform {
class IProgramLauncher;
}

struct AudioDeviceInfo;

class IVelAudioVolumeControl {
public:
    enum Line { kPlaybackLine = 0, kCaptureLine = 1, kWaveLine = 2 };

    IVelAudioVolumeControl() = default;
    IVelAudioVolumeControl(const IVelAudioVolumeControl&) = delete;
    IVelAudioVolumeControl& operator=(const IVelAudioVolumeControl&) = delete;

    virtual ~IVelAudioVolumeControl() = default;  // slot 0: releases every handle
    // Slot 1: finds the line's device by the names given before; false when none.
    virtual bool Open(int line) = 0;
    virtual void SetVolume(int volume, int line) = 0;  // slot 2: 0..100
    // Slot 3: 0..100, or -1 when it cannot be read.
    virtual void GetVolume(short* volume, int line) = 0;
    virtual void SetMute(char mute, int line) = 0;  // slot 4
    // Slot 5: -1 when it cannot be read (taken as muted).
    virtual void GetMute(char* mute, int line) = 0;
    virtual void SetCaptureName(const char* name) = 0;   // slot 6: UTF-8
    virtual void SetPlaybackName(const char* name) = 0;  // slot 7: UTF-8
    // Slot 8: the number the session stores right after making the control: 0 for
    // the endpoint-volume kind it makes (the only one on this system).
    virtual int GetKind() { return m_nKind; }

    void SetKind(int kind) { m_nKind = kind; }

private:
    int m_nKind = -1;
};

// A control for the session's devices, `captureName` the capture device's
// description (null or empty: none named); null when none can be made.
// `newerSystem` picks the endpoint-volume kind; it is always true here.
IVelAudioVolumeControl* CreateAudioVolumeControl(bool newerSystem, const char* captureName);

// What CreateAudioVolumeControl makes; an empty function restores the default (none).
using AudioVolumeControlMaker =
    std::function<IVelAudioVolumeControl*(bool newerSystem, const char* captureName)>;
void SetAudioVolumeControlMaker(AudioVolumeControlMaker maker);

// Shows the system's sound settings for the direction of `record` (capture or
// playback), not waiting for them: pavucontrol on its recording or playback tab,
// found in PATH; without it a trace line says so.
void OpenSystemVolumePanel(const AudioDeviceInfo* record, bool capture);
// The same through `launcher`, with the panel program at `program` (an absolute
// path; empty: none there).
void OpenSystemVolumePanel(const AudioDeviceInfo* record, bool capture,
                           v7::platform::IProgramLauncher& launcher, const std::string& program);
// The absolute path of a program found in PATH, or empty.
std::string FindProgramInPath(const std::string& name);
