#pragma once
// What the device tester hands to the conference client through the profile's
// general.ini: the chosen camera, microphone and speaker, whether video is off,
// whether the wizard is shown again, and the audio processing values that the
// microphone test measured. Only these keys of group /Conference are read and
// written; the file is read whole, changed key by key and written back whole,
// so every other group and key keeps its bytes.

#include <string>

struct DeviceSettings {
    bool bShowAVWizard = false;
    bool bVideoDisabled = false;
    std::string strVideoCaptureDeviceName;
    std::string strVideoCaptureDeviceIDString;
    std::string strAudioCaptureDeviceName;
    std::string strAudioCaptureDeviceIDString;
    std::string strAudioPlaybackDeviceName;
    std::string strAudioPlaybackDeviceIDString;
    // Before anything is read; a file without the keys gives 1.0, 1.0, 0, 1.0.
    double dAGCFactor = 10.0;
    double dAGCDefault = 10.0;
    int nAudioDelay = 0;
    double dAECRatio = 0.0;
};

enum class DeviceSettingsRead {
    kRead,        // the file was there and was read
    kNoFile,      // there is no file: the values are the defaults
    kUnreadable,  // the file is there but cannot be read: the defaults, and `error` says why
};

// Resets the flags and device texts and sets AGCFactor to 1.0, then reads the
// keys of the file at `path`. A number text is taken up to where the number
// ends ("120ms" is 120); a text that does not begin with a number, or whose
// number is out of range, leaves the value as it was before the call.
DeviceSettingsRead LoadDeviceSettings(const std::string& path, DeviceSettings& settings,
                                      std::string* error = nullptr);

// Writes every key but ShowAVWizard, which only `withShowAVWizard` writes.
// Missing folders of the path are made for the owner alone (0700) and the file
// is left owner-only (0600): it holds the scrambled proxy password. False, with
// the reason in `error`, when a folder cannot be made, a file that is there
// cannot be read (it is then left as it is) or the file cannot be written.
[[nodiscard]] bool SaveDeviceSettings(const std::string& path, const DeviceSettings& settings,
                                      bool withShowAVWizard, std::string* error = nullptr);
