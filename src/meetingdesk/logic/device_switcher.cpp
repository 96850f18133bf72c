/*
 * Steps the configured camera, microphone or playback device to its neighbour in the engine's
 * list. SwitchDevice carries the whole move: it fills the cached list through LoadDevices when
 * that is empty, looks up the configured id with FindById, saves the successor in the general
 * config and then stops and restarts the local device through the target. The save has to come
 * before the restart, because the config is read back between the stop and the start and must hold
 * the new choice by then.
 */
#include "logic/device_switcher.h"

#include <wx/event.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "logic/core/conf_config.h"
#include "platform/core/text_encoding.h"
#include "logic/audio_initializer.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_presentation.h"
#include "logic/video_device_use_list.h"

namespace {

// The menu command of the "Pause Record" toggle.
constexpr int kPauseRecordCommand = 10133;

std::u16string Text(const char16_t* text, size_t capacity) {
    // Ends at the first zero or, when the field is full and has no terminator, at its capacity, so
    // the array is not read past its end.
    return std::u16string(text, std::find(text, text + capacity, u'\0'));
}

wxString ToWx(const char16_t* text, size_t capacity) {
    const std::optional<std::string> utf8 = v7::platform::Utf16ToUtf8(Text(text, capacity));
    return utf8 ? wxString::FromUTF8(*utf8) : wxString();
}

void RunPauseRecordCommand() {
    wxEvtHandler* sink = ConfUIModelMediator::Instance()->GetEventSink();
    if (sink == nullptr) return;
    wxCommandEvent event(wxEVT_MENU, kPauseRecordCommand);
    // ProcessEvent runs the handler before it returns, so the pause has been handled before the
    // caller takes the device down.
    sink->ProcessEvent(event);
}

}  // namespace

int DeviceSwitcher::FindById(const DeviceInfoRecord& record) const {
    const std::u16string id = Text(record.id, 512);
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (Text(m_devices[i].id, 512) == id) return static_cast<int>(i);
    return -1;
}

int DeviceSwitcher::FindByName(const DeviceInfoRecord& record) const {
    const std::u16string name = Text(record.name, 512);
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (Text(m_devices[i].name, 512) == name) return static_cast<int>(i);
    return -1;
}

bool DeviceSwitcher::LoadDevices() {
    IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
    if (media == nullptr) return false;
    // One call shape for the three kinds, since the engine is asked twice: with a null buffer for
    // the count, then for the records.
    auto list = [this, media](DeviceInfoRecord* records, int32_t* count) {
        switch (m_kind) {
            case Kind::Video:
                return media->GetVideoDevices(records, count);
            case Kind::AudioCapture:
                return media->GetCaptureDevices(records, count);
            case Kind::AudioPlayback:
                return media->GetPlaybackDevices(records, count);
        }
        return false;
    };
    int32_t count = 0;
    // A count from the engine is capped before it allocates.
    constexpr int32_t kMaxDevices = 256;
    if (!list(nullptr, &count) || count <= 0) return false;
    count = std::min(count, kMaxDevices);
    std::vector<DeviceInfoRecord> devices(static_cast<size_t>(count));
    for (DeviceInfoRecord& device : devices) device = DeviceInfoRecord{};
    int32_t filled = count;
    if (!list(devices.data(), &filled)) return false;
    // The second answer may differ from the first. With room for 3 records, an answer of 5 keeps 3
    // and a negative one keeps none.
    devices.resize(static_cast<size_t>(std::clamp<int32_t>(filled, 0, count)));
    if (devices.empty()) return false;
    m_devices = std::move(devices);
    return true;
}

void DeviceSwitcher::SwitchDevice() {
    if (m_devices.empty()) LoadDevices();
    // Reset first, so that an early return below reports no switch.
    m_bSwitched = false;
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    wxString id;
    wxString name;
    switch (m_kind) {
        case Kind::Video:
            id = general.GetVideoCaptureDeviceId();
            name = general.GetVideoCaptureDeviceName();
            break;
        case Kind::AudioCapture:
            id = general.GetAudioCaptureDeviceId();
            name = general.GetAudioCaptureDeviceName();
            break;
        case Kind::AudioPlayback:
            id = general.GetAudioPlaybackDeviceId();
            name = general.GetAudioPlaybackDeviceName();
            break;
    }
    if (m_devices.size() <= 1 || name.empty()) return;
    DeviceInfoRecord key = AudioInitializer::MakeRecord(id, name);
    key.kind = m_kind == Kind::Video ? 1 : 0;
    const int current = FindById(key);
    if (current < 0) return;
    // With three devices, index 2 gives 3, which is past the end, so the next one is index 0.
    const int next = static_cast<size_t>(current + 1) < m_devices.size() ? current + 1 : 0;
    const DeviceInfoRecord& chosen = m_devices[static_cast<size_t>(next)];
    const wxString nextId = ToWx(chosen.id, 512);
    const wxString nextName = ToWx(chosen.name, 512);
    switch (m_kind) {
        case Kind::Video:
            general.SetVideoCaptureDevice(nextId, nextName);
            break;
        case Kind::AudioCapture:
            general.SetAudioCaptureDevice(nextId, nextName);
            break;
        case Kind::AudioPlayback:
            general.SetAudioPlaybackDevice(nextId, nextName);
            break;
    }
    general.Save();
    // The choice is already saved here, so without a target it still counts for the next start of
    // the device.
    if (next == current || m_pTarget == nullptr) return;

    bool paused = false;
    // The menu command is a toggle: sent to a recording that is already paused it would resume it.
    // The local flag remembers that the pause came from here and has to be undone.
    if (m_pTarget->IsRecording() && !m_pTarget->QueryRecorderState()) {
        RunPauseRecordCommand();
        paused = true;
    }
    ConfStateHolder* state = ConfStateHolder::Instance();
    const bool video = m_kind == Kind::Video;
    const bool ranBefore = video ? state->IsVideoDeviceStarted() : state->IsAudioDeviceStarted();
    if (video)
        m_pTarget->DisableLocalVideo();
    else
        m_pTarget->DisableLocalAudio();
    general.ReadConfig();
    if (video)
        m_pTarget->StartLocalVideo(true);
    else
        m_pTarget->StartLocalAudio(true);
    if (state->IsAudioDeviceStarted() && paused) RunPauseRecordCommand();
    const bool runsNow = video ? state->IsVideoDeviceStarted() : state->IsAudioDeviceStarted();
    if (m_kind != Kind::AudioPlayback && !ranBefore && runsNow) m_bSwitched = true;
    if (video) {
        VideoDeviceUseList* uses = VideoDeviceUseList::Instance();
        // The old camera's entry goes even when the new camera did not start; a new entry is added
        // just for a running one.
        uses->RemoveKind(0);
        if (state->IsVideoDeviceStarted())
            uses->Add(std::make_unique<VideoDeviceUseEntry>(0, general.GetVideoCaptureDeviceId()));
    }
}
