/*
 * Reads the engine's camera list, opens cameras on video channels and picks the one used at
 * start-up. A switch to another camera and the start-up run both go through PrepareCaptureSize,
 * ApplyCaptureSize and OpenChannel with flag 0, and the chosen size and rates travel between them
 * in a CaptureChoice. The media interface is fetched anew for each operation and tested for null.
 * A camera opened at start-up is entered in the shared VideoDeviceUseList, which FillView asks so
 * that taken cameras are left out.
 */
#include "logic/video_device_loader.h"

#include <algorithm>
#include <stdexcept>

#include "conference_engine/conference_controller.h"
#include "logic/core/conf_config.h"
#include "logic/core/engine_text.h"
#include "logic/audio_initializer.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/video_device_use_list.h"

namespace {

IConferenceMedia* Media() { return ConfUIModelMediator::Instance()->GetMedia(); }
meetingdesk::CGeneralConfig& General() {
    return meetingdesk::ConfigHolder::Instance()->GetGeneral();
}

// Takes a reference to exactly 512 units, so a shorter buffer or a bare pointer does not compile
// and the length handed on is right.
wxString Text(const char16_t (&area)[512]) { return EngineTerminatedText(area, 512); }

// Units behind the first zero do not count, so leftovers in the area cannot make equal texts
// differ. An area without a zero is compared over its 512 units and not beyond. Lengths count too:
// "cam" and "camera" differ.
bool SameText(const char16_t (&a)[512], const char16_t (&b)[512]) {
    const auto end = [](const char16_t(&t)[512]) { return std::find(t, t + 512, u'\0'); };
    return std::equal(a, end(a), b, end(b));
}

// Both calls of the list rule; false when a call fails or nothing is listed.
bool ReadCameras(IConferenceMedia* media, std::vector<DeviceInfoRecord>* out) {
    // The list takes two calls: a null buffer asks for the count, then filled goes in as the
    // buffer's capacity and comes back as the number written.
    int32_t count = 0;
    if (!media->GetVideoDevices(nullptr, &count) || count <= 0) return false;
    count = std::min(count, VideoDeviceLoader::kMaxDevices);
    std::vector<DeviceInfoRecord> devices(static_cast<size_t>(count), DeviceInfoRecord{});
    int32_t filled = count;
    if (!media->GetVideoDevices(devices.data(), &filled)) return false;
    // The second call may report another number than the first. With count 3, a filled of 2 leaves
    // two records, 5 leaves three and -1 leaves none.
    devices.resize(static_cast<size_t>(std::clamp(filled, 0, count)));
    *out = std::move(devices);
    return !out->empty();
}

}  // namespace

// ---- VideoDeviceLoader ---------------------------------------------------------------

bool VideoDeviceLoader::Load() {
    IConferenceMedia* media = Media();
    // Without an engine there is nothing to list: the previous list stays and
    // the caller learns that no fresh list came.
    if (media == nullptr) return false;
    // Unlike in ReadCameras, a count of 0 is a valid answer here: the second call is skipped,
    // m_devices becomes empty and the result is false. So false alone does not tell whether the
    // previous list is still there.
    int32_t count = 0;
    if (!media->GetVideoDevices(nullptr, &count) || count < 0) return false;
    count = std::min(count, kMaxDevices);
    std::vector<DeviceInfoRecord> devices(static_cast<size_t>(count), DeviceInfoRecord{});
    int32_t filled = count;
    if (count > 0 && !media->GetVideoDevices(devices.data(), &filled)) return false;
    devices.resize(static_cast<size_t>(std::clamp(filled, 0, count)));
    // The old list is replaced only here, so each early return above keeps it. References obtained
    // from DeviceAt before this point are invalid afterwards.
    m_devices = std::move(devices);
    return !m_devices.empty();
}

bool VideoDeviceLoader::FillView(IVideoDevicePresentation* view) {
    if (view == nullptr) return false;
    VideoDeviceUseList* used = VideoDeviceUseList::Instance();
    // Filling the view changes the shared list: the first entry of kind 2 goes before the test
    // below, so its camera is offered again unless another entry names it too.
    used->RemoveKind(2);
    for (size_t i = 0; i < m_devices.size(); ++i) {
        if (used->Contains(Text(m_devices[i].id))) continue;
        // The index is the position in m_devices, not the row in the view. With three cameras and
        // the second one taken, the view gets 0 and 2, which DeviceAt understands.
        view->AddDevice(Text(m_devices[i].name), static_cast<int>(i));
    }
    return true;
}

// The reference points into m_devices and lasts until the next successful Load. std::out_of_range
// derives from std::logic_error, so a caller that tells the two apart must catch it first.
DeviceInfoRecord& VideoDeviceLoader::DeviceAt(int index) {
    if (m_devices.empty())
        throw std::logic_error("Must call Locad() method befor call this function");
    if (index < 0 || index >= static_cast<int>(m_devices.size()))
        throw std::out_of_range("invalid index value");
    return m_devices[static_cast<size_t>(index)];
}

// ---- The capture size ----------------------------------------------------------------------

bool PrepareCaptureSize(DeviceInfoRecord* device, CaptureChoice* choice) {
    IConferenceMedia* media = Media();
    if (media == nullptr || device == nullptr || choice == nullptr) return false;
    ConfCommandDistributor distributor;
    meetingdesk::CGeneralConfig& general = General();
    // Both dimensions must be set; a width of 1280 with a height of 0 applies nothing.
    if (general.GetOutputVideoWidth() > 0 && general.GetOutputVideoHeight() > 0) {
        media->SetOutputSize(general.GetOutputVideoWidth(), general.GetOutputVideoHeight());
        distributor.ApplyConfiguredVideoSize(device);
    }
    std::vector<uint32_t>& sizes = choice->sizes;
    sizes.clear();
    // This reserves capacity only; the engine still receives an empty vector. If its call fails,
    // size, kbps and fps keep their earlier values.
    sizes.reserve(100);
    if (!media->GetCaptureSizes(device, &sizes)) return false;

    const int view = ConfStateHolder::Instance()->GetViewId();
    const int tier = meetingdesk::ConfigHolder::Instance()->GetSession().GetVideoQuality();
    // Repacked because the size is looked up as one 32-bit number. 640 x 480 is 640 | 480 << 16 =
    // 31457920, while swapped halves would give 41943520 and match nothing.
    int32_t size = ConfCommandDistributor::SwapPacking(distributor.GetVideoMode(view, tier));
    int kbps = distributor.GetVideoBps(view, tier);
    // Takes the size by address and may change it, so the test for a supported size has to follow.
    int fps = distributor.GetFrameRateForSize(&size, kbps);
    const bool supported =
        std::find(sizes.begin(), sizes.end(), static_cast<uint32_t>(size)) != sizes.end();
    // FitVideoSize runs only when the size is not in the device's list. The fallback below needs
    // its refusal as well as a list with entries, since it reads sizes.front().
    if (!supported && !distributor.FitVideoSize(&size, &kbps, &fps) && !sizes.empty()) {
        // Two 16-bit halves can give up to 65535 * 65535 = 4294836225, more than an int32_t holds,
        // hence the 64-bit product.
        const auto area = [](uint32_t s) {
            return static_cast<int64_t>(
                       ConfCommandDistributor::SizeWidth(static_cast<int32_t>(s))) *
                   ConfCommandDistributor::SizeHeight(static_cast<int32_t>(s));
        };
        const int64_t first = area(sizes.front());
        size = static_cast<int32_t>(sizes.front());
        for (uint32_t candidate : sizes)
            if (area(candidate) < first) size = static_cast<int32_t>(candidate);
    }
    media->SetFixedCapture(general.GetUseFixedCaptureSize() ? 1 : 0, general.GetFixedCaptureWidth(),
                           general.GetFixedCaptureHeight());
    choice->size = size;
    choice->kbps = kbps;
    choice->fps = fps;
    return true;
}

void ApplyCaptureSize(int channel, CaptureChoice* choice) {
    IConferenceMedia* media = Media();
    if (media == nullptr || choice == nullptr) return;
    // Limits the values in place, so after this call the caller's choice holds what the encoder
    // received. VideoInitializer::Run reports those values to the presentation.
    ConfCommandDistributor().LimitVideoSize(&choice->size, &choice->kbps, &choice->fps);
    media->SetEncoderParams(channel, choice->size, 2, choice->kbps, choice->fps, 2, 4);
}

// ---- VideoDeviceSelector ------------------------------------------------------------------

bool VideoDeviceSelector::CloseChannel(int channel) {
    IConferenceMedia* media = Media();
    return media != nullptr && media->CloseVideoChannel(channel);
}

// Passes flag 1, while the paths that have just set a device pass 0. SelectDevice comes here to
// reopen a channel whose camera stays the same.
bool VideoDeviceSelector::OpenChannel(int channel) {
    IConferenceMedia* media = Media();
    return media != nullptr && media->OpenChannel(channel, 1);
}

// Takes the preview window away but does not close the channel.
void VideoDeviceSelector::StopChannel(int channel) {
    IConferenceMedia* media = Media();
    if (media != nullptr) media->SetPreviewWindow(channel, nullptr);
}

void VideoDeviceSelector::SetChannelControl(int value) {
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    if (controller != nullptr) controller->SetChannelControl(value);
}

bool VideoDeviceSelector::SelectDevice(int index, int channel, void* previewWindow) {
    IConferenceMedia* media = Media();
    if (media == nullptr || m_pLoader == nullptr) return false;
    try {
        // An empty list or a bad index throws here, before the channel is touched, and the handler
        // below turns it into false. The record lies in the loader's list, which must not be
        // reloaded before SetDevice has used it.
        DeviceInfoRecord& record = m_pLoader->DeviceAt(index);
        DeviceInfoRecord current{};
        if (media->GetChannelDevice(channel, &current)) {
            media->CloseVideoChannel(channel);
            SetChannelControl(0);
            // For the same camera the size and encoder steps are skipped; only the preview window
            // is set before the channel reopens.
            if (SameText(current.id, record.id)) {
                media->SetPreviewWindow(channel, previewWindow);
                return OpenChannel(channel);
            }
        }
        CaptureChoice choice;
        if (!PrepareCaptureSize(&record, &choice)) return false;
        ApplyCaptureSize(channel, &choice);
        media->SetDevice(channel, &record);
        media->SetPreviewWindow(channel, previewWindow);
        return media->OpenChannel(channel, 0);
    } catch (const std::exception&) {
        return false;
    }
}

// ---- VideoInitializer ------------------------------------------------------------------------

bool VideoInitializer::ChooseDevice(DeviceInfoRecord* chosen) {
    IConferenceMedia* media = Media();
    if (media == nullptr || chosen == nullptr) return false;
    m_devices.clear();
    if (!ReadCameras(media, &m_devices)) {
        m_devices.clear();
        return false;
    }
    meetingdesk::CGeneralConfig& general = General();
    // Needs a list with entries, which the successful ReadCameras above guarantees. Only id and
    // name are copied; the record's other fields stay zero.
    const auto takeFirst = [this, chosen]() {
        const DeviceInfoRecord& first = m_devices.front();
        *chosen = DeviceInfoRecord{};
        std::copy(std::begin(first.id), std::end(first.id), chosen->id);
        std::copy(std::begin(first.name), std::end(first.name), chosen->name);
        chosen->id[511] = chosen->name[511] = u'\0';
        // A camera without a name or an id cannot be told apart later.
        return chosen->id[0] != u'\0' && chosen->name[0] != u'\0';
    };
    // With no camera configured the first one is used but not saved, unlike the fallback at the
    // end of this method.
    if (general.GetVideoCaptureDeviceName().empty()) return takeFirst();

    *chosen = AudioInitializer::MakeRecord(general.GetVideoCaptureDeviceId(),
                                           general.GetVideoCaptureDeviceName());
    // The id decides first and the name is the second try. If "Cam" is configured with id "a" and
    // the list has "Cam" with id "b", the loop after this one takes "b" and saves it.
    for (const DeviceInfoRecord& device : m_devices)
        if (SameText(device.id, chosen->id)) return true;
    for (const DeviceInfoRecord& device : m_devices) {
        if (!SameText(device.name, chosen->name)) continue;
        std::copy(std::begin(device.id), std::end(device.id), chosen->id);
        chosen->id[511] = u'\0';
        general.SetVideoCaptureDevice(Text(device.id), general.GetVideoCaptureDeviceName());
        general.SaveVideoCaptureDevice();
        return chosen->id[0] != u'\0';
    }
    // Saved only after takeFirst succeeded, so no empty id or name from the list reaches the
    // configuration.
    if (!takeFirst()) return false;
    general.SetVideoCaptureDevice(Text(chosen->id), Text(chosen->name));
    general.SaveVideoCaptureDevice();
    return true;
}

bool VideoInitializer::Run() {
    IConferenceMedia* media = Media();
    void* preview =
        m_pPresentation != nullptr ? m_pPresentation->GetPreviewRenderWindow() : nullptr;
    DeviceInfoRecord record{};
    if (!ChooseDevice(&record)) {
        // Even without a camera, channel 0 gets the preview window.
        if (media != nullptr && preview != nullptr) media->SetPreviewWindow(0, preview);
        return false;
    }
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    if (media == nullptr || controller == nullptr) return false;

    meetingdesk::CGeneralConfig& general = General();
    CaptureChoice choice;
    bool ok = false;
    if (PrepareCaptureSize(&record, &choice)) {
        media->SetDevice(0, &record);
        ApplyCaptureSize(0, &choice);
        if (preview != nullptr) media->SetPreviewWindow(0, preview);
        if (general.GetHardwareEncode())
            media->SetHardwareEncodeSize(general.GetHardwareEncodeWidth(),
                                         general.GetHardwareEncodeHeight());
        else
            media->UseSoftwareEncode();
        // Opened last, once the device, encoder values, preview window and encoder kind are set.
        ok = media->OpenChannel(0, 0);
    }
    if (m_pPresentation != nullptr) {
        if (ok) {
            m_pPresentation->BuildCaptureSizeMenu(choice.sizes);
            m_pPresentation->SetVideoDeviceEnabled(1);
            m_pPresentation->SetCaptureSizeEnabled(1);
            m_pPresentation->SetChosenBitRate(choice.kbps);
            m_pPresentation->SetChosenSize(choice.size);
        } else {
            m_pPresentation->SetVideoDeviceEnabled(0);
            m_pPresentation->SetCaptureSizeEnabled(0);
        }
    }
    // Registered only after the channel opened, so a camera that failed stays selectable. A second
    // successful run adds a second entry of kind 0.
    if (ok)
        VideoDeviceUseList::Instance()->Add(
            std::make_unique<VideoDeviceUseEntry>(0, Text(record.id)));
    return ok;
}
