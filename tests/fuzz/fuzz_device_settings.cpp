// The device tester's keys of general.ini: any bytes as the file read without
// a toolkit assertion or a crash into finite numbers, and what a save of them
// writes reads back the same, saved again or not.

#include <unistd.h>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/string.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "device_settings.h"
#include "fuzz_support.h"

namespace {

void AbortOnAssertion(const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
    std::fprintf(stderr, "toolkit assertion at %s:%d: %s %s\n", file.utf8_string().c_str(), line,
                 cond.utf8_string().c_str(), msg.utf8_string().c_str());
    std::abort();
}

struct TempFolder {
    TempFolder() {
        char pattern[] = "/tmp/v7-fuzz-devprobe-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) v7fuzz::Fail("no temporary folder");
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& Folder() {
    static const TempFolder folder;
    return folder.path;
}

bool Same(const DeviceSettings& a, const DeviceSettings& b) {
    return a.bShowAVWizard == b.bShowAVWizard && a.bVideoDisabled == b.bVideoDisabled &&
           a.strVideoCaptureDeviceName == b.strVideoCaptureDeviceName &&
           a.strVideoCaptureDeviceIDString == b.strVideoCaptureDeviceIDString &&
           a.strAudioCaptureDeviceName == b.strAudioCaptureDeviceName &&
           a.strAudioCaptureDeviceIDString == b.strAudioCaptureDeviceIDString &&
           a.strAudioPlaybackDeviceName == b.strAudioPlaybackDeviceName &&
           a.strAudioPlaybackDeviceIDString == b.strAudioPlaybackDeviceIDString && a.dAGCFactor == b.dAGCFactor &&
           a.dAGCDefault == b.dAGCDefault && a.nAudioDelay == b.nAudioDelay && a.dAECRatio == b.dAECRatio;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = [] {
        wxInitialize();
        wxSetAssertHandler(&AbortOnAssertion);
        return true;
    }();
    (void)initialised;

    const std::string input = Folder() + "/general.ini";
    std::FILE* file = std::fopen(input.c_str(), "wb");
    if (file == nullptr) v7fuzz::Fail("input file not written");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    DeviceSettings first;
    if (LoadDeviceSettings(input, first) != DeviceSettingsRead::kRead) return 0;
    V7_FUZZ_CHECK(std::isfinite(first.dAGCFactor) && std::isfinite(first.dAGCDefault) &&
                  std::isfinite(first.dAECRatio));

    // Written once, the values take their two-decimal form; from then on they stay.
    const std::string once = Folder() + "/once.ini";
    const std::string twice = Folder() + "/twice.ini";
    std::remove(once.c_str());
    std::remove(twice.c_str());
    V7_FUZZ_CHECK(SaveDeviceSettings(once, first, true));
    DeviceSettings second;
    V7_FUZZ_CHECK(LoadDeviceSettings(once, second) == DeviceSettingsRead::kRead);
    V7_FUZZ_CHECK(second.bShowAVWizard == first.bShowAVWizard && second.bVideoDisabled == first.bVideoDisabled);
    V7_FUZZ_CHECK(second.nAudioDelay == first.nAudioDelay);
    V7_FUZZ_CHECK(second.strAudioPlaybackDeviceIDString == first.strAudioPlaybackDeviceIDString);
    V7_FUZZ_CHECK(SaveDeviceSettings(twice, second, true));
    DeviceSettings third;
    V7_FUZZ_CHECK(LoadDeviceSettings(twice, third) == DeviceSettingsRead::kRead);
    V7_FUZZ_CHECK(Same(second, third));
    return 0;
}
