/*
 * Chooses the microphone and loudspeaker, sets them in the engine, then tunes the capture side and
 * publishes whether audio is ready. Init drives the order: audio test, capture device, playback
 * device, tuning, state. A configured device is taken if the engine's list still holds it,
 * otherwise the default one; the list is read afresh for each lookup. Playback trouble only causes
 * a warning, while a missing microphone makes Init return false.
 */
#include "logic/audio_initializer.h"

#include <wx/intl.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "conference_engine/conference_controller.h"
#include "logic/core/conf_config.h"
#include "popups/session_log.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"

namespace {

// No engine list is taken longer than this many devices.
constexpr int32_t kMaxDevices = 256;

void Warn(const wxString& text) { SessionInfoWarn("%s", text.utf8_str().data()); }

}  // namespace

void CopyDeviceText(char16_t (&area)[512], const wxString& text) {
    size_t length = 0;
    for (wxUniChar c : text) {
        const uint32_t code = c.GetValue();
        const size_t units = code > 0xFFFF ? 2 : 1;
        // Both halves of a pair are counted before either is written, so a pair is never split. At
        // length 510 a single unit still fits, but a pair ends the copy.
        if (length + units > 511) break;
        if (units == 2) {
            // Characters above 0xFFFF become a UTF-16 surrogate pair: 0x1F600 gives v = 0xF600,
            // hence 0xD83D and 0xDE00.
            const uint32_t v = code - 0x10000;
            area[length++] = static_cast<char16_t>(0xD800 + (v >> 10));
            area[length++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            area[length++] = static_cast<char16_t>(code);
        }
    }
    // The length is at most 511 here, so the zero always fits in the area.
    area[length] = u'\0';
}

namespace {

// Compares up to the first zero, so leftovers behind it do not matter; an area without a zero is
// compared over all 512 units.
bool SameText(const char16_t (&a)[512], const char16_t (&b)[512]) {
    const auto end = [](const char16_t(&t)[512]) { return std::find(t, t + 512, u'\0'); };
    return std::equal(a, end(a), b, end(b));
}

// Both calls of the list rule; empty when it cannot be read.
std::vector<DeviceInfoRecord> ReadList(IConferenceMedia* media, int kind) {
    std::vector<DeviceInfoRecord> devices;
    if (media == nullptr) return devices;
    const auto list = [media, kind](DeviceInfoRecord* records, int32_t* count) {
        return kind == 0 ? media->GetCaptureDevices(records, count)
                         : media->GetPlaybackDevices(records, count);
    };
    // The first call passes no records and only asks for the count; the second fills the records.
    int32_t count = 0;
    if (!list(nullptr, &count) || count <= 0) return devices;
    count = std::min(count, kMaxDevices);
    devices.assign(static_cast<size_t>(count), DeviceInfoRecord{});
    // Goes in as the capacity and comes back as the number filled; count stays unchanged as the
    // upper bound for the clamp.
    int32_t filled = count;
    if (!list(devices.data(), &filled)) return {};
    // The second call may report another number: of 5 records with 3 filled, 3 remain, and a
    // negative number gives an empty list.
    devices.resize(static_cast<size_t>(std::clamp(filled, 0, count)));
    return devices;
}

meetingdesk::CGeneralConfig& General() {
    return meetingdesk::ConfigHolder::Instance()->GetGeneral();
}

}  // namespace

DeviceInfoRecord AudioInitializer::MakeRecord(const wxString& id, const wxString& name) {
    DeviceInfoRecord record{};
    CopyDeviceText(record.id, id);
    CopyDeviceText(record.name, name);
    return record;
}

bool AudioInitializer::PickDefault(int kind, DeviceInfoRecord* out) {
    if (out == nullptr) return false;
    const std::vector<DeviceInfoRecord> devices =
        ReadList(ConfUIModelMediator::Instance()->GetMedia(), kind);
    for (const DeviceInfoRecord& device : devices) {
        // The first marked device wins. The caller's record is written only on success, so a
        // failed search leaves it as it was.
        if (device.isDefault == 0) continue;
        DeviceInfoRecord record{};
        std::copy(std::begin(device.id), std::end(device.id), record.id);
        std::copy(std::begin(device.name), std::end(device.name), record.name);
        // The areas were copied whole, so the last unit is forced to zero to guarantee that both
        // texts end.
        record.id[511] = record.name[511] = u'\0';
        *out = record;
        return true;
    }
    return false;
}

bool AudioInitializer::PickDefaultCaptureDevice(DeviceInfoRecord* out) {
    return PickDefault(0, out);
}
bool AudioInitializer::PickDefaultPlaybackDevice(DeviceInfoRecord* out) {
    return PickDefault(1, out);
}

// A list that cannot be read counts as not holding the device, which sends the callers on to the
// default one.
bool AudioInitializer::FindDevice(int kind, const DeviceInfoRecord& record) {
    const std::vector<DeviceInfoRecord> devices =
        ReadList(ConfUIModelMediator::Instance()->GetMedia(), kind);
    return std::any_of(devices.begin(), devices.end(), [&record](const DeviceInfoRecord& device) {
        return SameText(device.id, record.id) && SameText(device.name, record.name);
    });
}

bool AudioInitializer::ApplyCaptureDevice(IConferenceMedia* media) {
    if (media == nullptr) return false;
    DeviceInfoRecord record =
        MakeRecord(General().GetAudioCaptureDeviceId(), General().GetAudioCaptureDeviceName());
    // A match keeps the configured record; otherwise PickDefaultCaptureDevice overwrites it with
    // the default. Only when both fail is the engine not asked to set anything.
    if (!FindDevice(0, record) && !PickDefaultCaptureDevice(&record)) return false;
    return media->SetCaptureDevice(&record);
}

bool AudioInitializer::ApplyPlaybackDevice(IConferenceMedia* media) {
    if (media == nullptr) return false;
    DeviceInfoRecord record =
        MakeRecord(General().GetAudioPlaybackDeviceId(), General().GetAudioPlaybackDeviceName());
    if (!FindDevice(1, record) && !PickDefaultPlaybackDevice(&record)) return false;
    return media->SetPlaybackDevice(&record);
}

bool AudioInitializer::Init() {
    IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
    if (media == nullptr) return false;
    // A failed test setup is only logged; the devices are still tried.
    if (!media->PrepareAudioTest(0)) Warn(wxT("Occur error when initialize audio test parameters"));

    meetingdesk::CGeneralConfig& general = General();
    bool captureOk = false;
    // An empty configured name means that no device was chosen, so the lookup is skipped and the
    // default is taken at once.
    if (!general.GetAudioCaptureDeviceName().empty()) {
        captureOk = ApplyCaptureDevice(media);
        if (!captureOk) Warn(_("Could not open/initialize audio device"));
    } else {
        DeviceInfoRecord record{};
        if (PickDefaultCaptureDevice(&record)) {
            media->SetCaptureDevice(&record);
            captureOk = true;
        } else {
            Warn(_("Could not open/initialize audio device"));
        }
    }

    if (!general.GetAudioPlaybackDeviceName().empty()) {
        if (!ApplyPlaybackDevice(media)) Warn(_("Could not open/initialize playback device"));
    } else {
        DeviceInfoRecord record{};
        if (PickDefaultPlaybackDevice(&record))
            media->SetPlaybackDevice(&record);
        else
            Warn(_("Could not open/initialize playback device"));
    }

    bool ready = false;
    bool result = false;
    // Tuning and options are applied only with a capture device; without one, ready and result
    // both stay false.
    if (captureOk) {
        media->SetAudioTuning(static_cast<float>(general.GetAGCFactor()),
                              static_cast<float>(general.GetAGCDefault()), general.GetAudioDelay(),
                              static_cast<float>(general.GetAECRatio()));
        const bool edition =
            meetingdesk::ConfigHolder::Instance()->GetSession().GetModuleType() == wxT("tremlux");
        media->SetAudioOptions(0, 0, edition ? 1 : 0, 1, 1);
        ready = media->IsAudioReady();
        result = media->GetAudioState();
    }
    ConfStateHolder* state = ConfStateHolder::Instance();
    // Runs on both paths, so a failed start replaces an earlier ready state.
    state->SetAudioReady(ready);
    // The engine takes a mute flag, the inverse of the stored setting: speaker on gives 0. It is
    // set even without a microphone.
    media->SetSpeakerMute(state->IsSpeakerOn() ? 0 : 1);
    return result;
}
