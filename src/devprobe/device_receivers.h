#pragma once
// The six receivers of the engine's callbacks. Each forwards to the device
// test of the wizard through a CDeviceTestHandle, which the device test clears
// when the wizard ends.
//
// The engine calls them on its own threads (level reports and verdicts on its
// processing threads, mixer changes on its volume poll): there a receiver
// hands its values to the GUI thread with CallAfter, where they apply in the
// order they came, unless the handle was cleared by then. Called on the GUI
// thread (the end of a test sound stopped by the wizard itself) a receiver
// applies its effect at once.

#include <memory>

#include "media/audio/audio_session.h"

class CDeviceTest;

// The device test that the receivers reach, cleared (on the GUI thread) when
// the wizard ends, so that updates still queued then are dropped. Read and
// written on the GUI thread only.
class CDeviceTestHandle {
public:
    explicit CDeviceTestHandle(CDeviceTest* test) : m_pTest(test) {}
    CDeviceTest* Get() const { return m_pTest; }
    void Clear() { m_pTest = nullptr; }

private:
    CDeviceTest* m_pTest;
};

using DeviceTestHandle = std::shared_ptr<CDeviceTestHandle>;

// Level reports of one direction, reduced to the largest of every three: the
// first report is shown at once, then one in three.
class CLevelReduction {
public:
    // The level to show, or -1 when this report is not shown.
    int Add(int level);

private:
    int m_nCounter = 3;
    int m_nMaximum = 0;
};

class CAudioInputVolumeEvent final : public IVelAudioSessionVolumeEvent {
public:
    explicit CAudioInputVolumeEvent(DeviceTestHandle handle) : m_handle(std::move(handle)) {}
    // Captured frames only.
    void OnLevel(int streamId, int level, bool captureSide) override;

private:
    DeviceTestHandle m_handle;
    CLevelReduction m_reduction;  // the capture tick's thread only
};

class CAudioOutputVolumeEvent final : public IVelAudioSessionVolumeEvent {
public:
    explicit CAudioOutputVolumeEvent(DeviceTestHandle handle) : m_handle(std::move(handle)) {}
    // Played frames only.
    void OnLevel(int streamId, int level, bool captureSide) override;

private:
    DeviceTestHandle m_handle;
    CLevelReduction m_reduction;  // the playback tick's thread only
};

class CAudioInputTestEvent final : public IVelAudioSessionTestEvent {
public:
    explicit CAudioInputTestEvent(DeviceTestHandle handle) : m_handle(std::move(handle)) {}
    void OnTestResult(bool passed) override;

private:
    DeviceTestHandle m_handle;
};

class CAudioOutputTestEvent final : public IVelAudioSessionOutputTestEvent {
public:
    explicit CAudioOutputTestEvent(DeviceTestHandle handle) : m_handle(std::move(handle)) {}
    void OnTestSoundEnd(bool ended) override;

private:
    DeviceTestHandle m_handle;
};

class CAudioInputMixerEvent final : public IVelAudioMixerEvent {
public:
    explicit CAudioInputMixerEvent(DeviceTestHandle handle) : m_handle(std::move(handle)) {}
    void OnMixerChange(int captureMute, int playbackMute, int captureVolume,
                       int playbackVolume) override;

private:
    DeviceTestHandle m_handle;
};

class CAudioOutputMixerEvent final : public IVelAudioMixerEvent {
public:
    explicit CAudioOutputMixerEvent(DeviceTestHandle handle) : m_handle(std::move(handle)) {}
    void OnMixerChange(int captureMute, int playbackMute, int captureVolume,
                       int playbackVolume) override;

private:
    DeviceTestHandle m_handle;
};
