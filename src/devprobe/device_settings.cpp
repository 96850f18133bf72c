/*
 * Moves the wizard's settings between a DeviceSettings and the profile's ini file. Loading puts
 * the flags and texts at their resets before it looks for the file, so these are defined on every
 * return. Saving works on an image of the whole file in memory and touches the disk only at the
 * end, once every key has been changed. One table, kDeviceTexts, drives the clearing, reading and
 * writing of the device texts.
 */
#include "device_settings.h"

#include <sys/stat.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <memory>
#include <optional>

#include "config/general_keys.h"
#include "config/ini_image.h"
#include "config/number_text.h"

namespace {

namespace g = general_ini;

// The wizard is not shown again unless the file asks for it.
constexpr BoolKey kShowAVWizard{g::kConference, g::kShowAVWizard.szName,
                                g::kShowAVWizardDeviceTesterDefault};

// Settings folders are the owner's alone.
constexpr int kPrivateFolderMode = 0700;

// Ties a key to the member that holds its text. The key is held by reference, so it has to outlive
// the table.
struct TextField {
    const TextKey& key;
    std::string DeviceSettings::*member;
};

// In the order the file gets them.
const TextField kDeviceTexts[] = {
    {g::kVideoCaptureDeviceName, &DeviceSettings::strVideoCaptureDeviceName},
    {g::kVideoCaptureDeviceIDString, &DeviceSettings::strVideoCaptureDeviceIDString},
    {g::kAudioCaptureDeviceName, &DeviceSettings::strAudioCaptureDeviceName},
    {g::kAudioCaptureDeviceIDString, &DeviceSettings::strAudioCaptureDeviceIDString},
    {g::kAudioPlaybackDeviceName, &DeviceSettings::strAudioPlaybackDeviceName},
    {g::kAudioPlaybackDeviceIDString, &DeviceSettings::strAudioPlaybackDeviceIDString},
};

// The key's text (its default text when it is missing) as a number; the value
// stays as it was when the text holds none.
void ReadDecimal(const CIniImage& image, const TextKey& key, double& value) {
    if (const std::optional<double> read = number_text::ParseLeadingDecimal(image.Read(key)))
        value = *read;
}

void ReadInteger(const CIniImage& image, const IntKey& key, int& value) {
    const std::optional<std::string> text = image.ReadValue(key.szGroup, key.szName);
    // A missing key's default goes through the same parser as a text from the file; a key that is
    // there with no number in it does not fall back to the default.
    const std::string digits = text ? *text : std::to_string(key.nDefault);
    if (const std::optional<int> read = number_text::ParseLeadingInt(digits)) value = *read;
}

bool MakeFolderOf(const std::string& path, std::string* error) {
    const wxString folder = wxFileName(wxString::FromUTF8(path)).GetPath();
    wxLogNull quiet;
    // A bare file name has no folder part and needs nothing made.
    if (folder.empty() || wxFileName::DirExists(folder) ||
        wxFileName::Mkdir(folder, kPrivateFolderMode, wxPATH_MKDIR_FULL)) {
        return true;
    }
    if (error != nullptr) *error = "The folder " + folder.utf8_string() + " cannot be created.";
    return false;
}

}  // namespace

DeviceSettingsRead LoadDeviceSettings(const std::string& path, DeviceSettings& settings,
                                      std::string* error) {
    // The other three numbers are not reset: a fresh DeviceSettings for which there is no file
    // ends with 1.0, 10.0, 0 and 0.0.
    settings.dAGCFactor = 1.0;
    settings.bShowAVWizard = false;
    settings.bVideoDisabled = false;
    for (const TextField& field : kDeviceTexts) (settings.*field.member).clear();

    struct stat info {};
    // Any failure of stat counts as no file, and `error` is not written then.
    if (::stat(path.c_str(), &info) != 0) return DeviceSettingsRead::kNoFile;
    const std::unique_ptr<CIniImage> image = CIniImage::FromFile(path, error);
    if (!image) return DeviceSettingsRead::kUnreadable;

    settings.bShowAVWizard = image->Read(kShowAVWizard);
    settings.bVideoDisabled = image->Read(g::kVideoDisabled);
    for (const TextField& field : kDeviceTexts) settings.*field.member = image->Read(field.key);
    ReadDecimal(*image, g::kAGCFactor, settings.dAGCFactor);
    ReadDecimal(*image, g::kAGCDefault, settings.dAGCDefault);
    ReadInteger(*image, g::kAudioDelay, settings.nAudioDelay);
    ReadDecimal(*image, g::kAECRatio, settings.dAECRatio);
    return DeviceSettingsRead::kRead;
}

bool SaveDeviceSettings(const std::string& path, const DeviceSettings& settings,
                        bool withShowAVWizard, std::string* error) {
    if (!MakeFolderOf(path, error)) return false;
    // Unlike the stat of the load, lstat looks at a link itself: a link whose target is missing
    // counts as a file that is there, and FromFile decides.
    struct stat info {};
    // A file that is there but cannot be read is not replaced by one that
    // holds only these keys.
    const std::unique_ptr<CIniImage> image = ::lstat(path.c_str(), &info) != 0
                                                 ? CIniImage::FromBytes("")
                                                 : CIniImage::FromFile(path, error);
    if (!image) return false;

    // In this order: a key the file lacks is appended to the group.
    bool ok = true;
    const auto decimal = [&](const TextKey& key, double value) {
        const std::string text = number_text::FormatTwoDecimals(value);
        // The write stands before `&& ok` so that it is still tried after an earlier one has
        // failed; the other way round, the first failure would skip all later writes.
        ok = image->WriteText(g::kConference, key.szName, text) && ok;
    };
    const auto flag = [&](const BoolKey& key, bool value) {
        ok = image->WriteBool(g::kConference, key.szName, value) && ok;
    };
    decimal(g::kAGCFactor, settings.dAGCFactor);
    decimal(g::kAGCDefault, settings.dAGCDefault);
    ok = image->WriteInt(g::kConference, g::kAudioDelay.szName, settings.nAudioDelay) && ok;
    decimal(g::kAECRatio, settings.dAECRatio);
    if (withShowAVWizard) flag(kShowAVWizard, settings.bShowAVWizard);
    flag(g::kVideoDisabled, settings.bVideoDisabled);
    for (const TextField& field : kDeviceTexts) {
        ok = image->WriteText(g::kConference, field.key.szName, settings.*field.member) && ok;
    }
    // One failed change gives up the whole save; the file on disk has not been touched yet.
    if (!ok) {
        if (error != nullptr) *error = "The settings of " + path + " cannot be changed.";
        return false;
    }
    return image->SaveTo(path, v7::platform::FilePrivacy::kOwnerOnly, error);
}
