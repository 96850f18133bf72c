// The device tester's keys of general.ini: any bytes as the file read without
// a toolkit assertion or a crash into finite numbers, and what a save of them
// writes reads back the same, saved again or not.

#include <wx/init.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "device_settings.h"
#include "fuzz_wx_support.h"

namespace {

bool Same(const DeviceSettings& a, const DeviceSettings& b) {
    return a.bShowAVWizard == b.bShowAVWizard && a.bVideoDisabled == b.bVideoDisabled &&
           a.strVideoCaptureDeviceName == b.strVideoCaptureDeviceName &&
           a.strVideoCaptureDeviceIDString == b.strVideoCaptureDeviceIDString &&
           a.strAudioCaptureDeviceName == b.strAudioCaptureDeviceName &&
           a.strAudioCaptureDeviceIDString == b.strAudioCaptureDeviceIDString &&
           a.strAudioPlaybackDeviceName == b.strAudioPlaybackDeviceName &&
           a.strAudioPlaybackDeviceIDString == b.strAudioPlaybackDeviceIDString &&
           a.dAGCFactor == b.dAGCFactor && a.dAGCDefault == b.dAGCDefault &&
           a.nAudioDelay == b.nAudioDelay && a.dAECRatio == b.dAECRatio;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = [] {
        wxInitialize();
        wxSetAssertHandler(&v7fuzz::AbortOnAssertion);
        return true;
    }();
    (void)initialised;

    const std::string input = v7fuzz::WriteInputFile("general.ini", data, size);

    DeviceSettings first;
    if (LoadDeviceSettings(input, first) != DeviceSettingsRead::kRead) return 0;
    V7_FUZZ_CHECK(std::isfinite(first.dAGCFactor) && std::isfinite(first.dAGCDefault) &&
                  std::isfinite(first.dAECRatio));

    // Written once, the values take their two-decimal form; from then on they stay.
    const std::string once = v7fuzz::TempFolder() + "/once.ini";
    const std::string twice = v7fuzz::TempFolder() + "/twice.ini";
    std::remove(once.c_str());
    std::remove(twice.c_str());
    V7_FUZZ_CHECK(SaveDeviceSettings(once, first, true));
    DeviceSettings second;
    V7_FUZZ_CHECK(LoadDeviceSettings(once, second) == DeviceSettingsRead::kRead);
    V7_FUZZ_CHECK(second.bShowAVWizard == first.bShowAVWizard &&
                  second.bVideoDisabled == first.bVideoDisabled);
    V7_FUZZ_CHECK(second.nAudioDelay == first.nAudioDelay);
    V7_FUZZ_CHECK(second.strAudioPlaybackDeviceIDString == first.strAudioPlaybackDeviceIDString);
    V7_FUZZ_CHECK(SaveDeviceSettings(twice, second, true));
    DeviceSettings third;
    V7_FUZZ_CHECK(LoadDeviceSettings(twice, third) == DeviceSettingsRead::kRead);
    V7_FUZZ_CHECK(Same(second, third));
    return 0;
}
