#pragma once
// Moves the conference to the machine's next camera, microphone or playback
// device: the list comes from the engine, the configured device is found by
// its id, the next one (wrapping round) is stored in general.ini, and the
// local device is restarted through the frame presentation, a running
// recording paused around the restart. A configured device that is not in
// the list (unplugged) changes nothing. GUI thread only.

#include <wx/string.h>

#include <vector>

#include "conference_engine/engine_records.h"

class FramePresentation;

class DeviceSwitcher {
public:
    virtual ~DeviceSwitcher() = default;
    virtual void Switch() = 0;

    void SetTarget(FramePresentation* target) { m_pTarget = target; }
    // Index of the first device with the record's id (or name), compared with
    // case; -1 when there is none.
    int FindById(const DeviceInfoRecord& record) const;
    int FindByName(const DeviceInfoRecord& record) const;
    size_t GetCount() const { return m_devices.size(); }

protected:
    enum class Kind { Video, AudioCapture, AudioPlayback };
    explicit DeviceSwitcher(Kind kind) : m_kind(kind) {}
    // Reads the list from the engine; true when at least one device was read.
    // On failure the old list stays.
    bool LoadDevices();
    void SwitchDevice();
    bool m_bSwitched = false;

private:
    Kind m_kind;
    FramePresentation* m_pTarget = nullptr;
    std::vector<DeviceInfoRecord> m_devices;
};

class VideoDevSwitcher : public DeviceSwitcher {
public:
    VideoDevSwitcher() : DeviceSwitcher(Kind::Video) {}
    void Switch() override { SwitchDevice(); }
    // The camera did not run before the switch and runs now.
    bool IsSwitched() const { return m_bSwitched; }
};

class AudioCaptureSwitcher : public DeviceSwitcher {
public:
    AudioCaptureSwitcher() : DeviceSwitcher(Kind::AudioCapture) {}
    void Switch() override { SwitchDevice(); }
    bool IsSwitched() const { return m_bSwitched; }
};

// Never marks a switch: the playback device has no running state to compare.
class AudioPlaybackSwitcher : public DeviceSwitcher {
public:
    AudioPlaybackSwitcher() : DeviceSwitcher(Kind::AudioPlayback) {}
    void Switch() override { SwitchDevice(); }
};
