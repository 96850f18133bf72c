#pragma once
// The cameras the engine's media interface reports: loading the list and
// feeding a list view, opening, closing and re-targeting video channels, and
// the start-up choice of the configured camera opened on channel 0 with a
// capture size that suits the layout. GUI thread only.

#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "conference_engine/engine_records.h"

class IVideoDevicePresentation {
public:
    virtual ~IVideoDevicePresentation() = default;
    virtual void AddDevice(const wxString& name, int index) = 0;
};

class VideoDeviceLoader {
public:
    VideoDeviceLoader() = default;
    virtual ~VideoDeviceLoader() = default;

    // False without a media interface or when a call fails (the previous
    // list then stays); otherwise whether any camera is listed.
    bool Load();
    // Every camera not taken for another purpose, in order; false for a null view.
    bool FillView(IVideoDevicePresentation* view);
    // std::logic_error before a load that listed cameras, std::out_of_range
    // for an index outside the list.
    DeviceInfoRecord& DeviceAt(int index);
    int GetCount() const { return static_cast<int>(m_devices.size()); }

    // No engine list is taken longer than this.
    static constexpr int32_t kMaxDevices = 256;

private:
    std::vector<DeviceInfoRecord> m_devices;
};

class VideoDeviceSelector {
public:
    explicit VideoDeviceSelector(VideoDeviceLoader* loader) : m_pLoader(loader) {}

    bool CloseChannel(int channel);
    bool OpenChannel(int channel);
    void StopChannel(int channel);
    void SetChannelControl(int value);
    // Opens the loader's camera at index on the channel with the preview window.
    bool SelectDevice(int index, int channel, void* previewWindow);

private:
    VideoDeviceLoader* m_pLoader;
};

// What the start-up camera choice tells the frame presentation.
class IVideoInitializerReport {
public:
    virtual ~IVideoInitializerReport() = default;
    // The local preview's render window; null when there is none.
    virtual void* GetPreviewRenderWindow() = 0;
    // The capture sizes (width | height << 16) the opened camera supports.
    virtual void BuildCaptureSizeMenu(const std::vector<uint32_t>& sizes) = 0;
    virtual void SetVideoDeviceEnabled(int enabled) = 0;
    virtual void SetCaptureSizeEnabled(int enabled) = 0;
    virtual void SetChosenBitRate(int kbps) = 0;
    virtual void SetChosenSize(int32_t size) = 0;
};

class VideoInitializer {
public:
    explicit VideoInitializer(IVideoInitializerReport* presentation)
        : m_pPresentation(presentation) {}
    virtual ~VideoInitializer() = default;

    // Chooses the configured camera (or the first) and opens it on channel 0.
    bool Run();
    // The choice alone, into chosen; false without a usable camera.
    bool ChooseDevice(DeviceInfoRecord* chosen);

private:
    IVideoInitializerReport* m_pPresentation;
    std::vector<DeviceInfoRecord> m_devices;
};

// The capture-size choice for a camera, in two halves. The first: the
// configured output size, the device's sizes (into choice.sizes; false when
// they cannot be read), the layout's size and rates fitted to the device and
// the fixed capture. The second: the bandwidth cap and the channel's encoder
// parameters.
struct CaptureChoice {
    std::vector<uint32_t> sizes;
    int32_t size = 0;  // width | height << 16
    int kbps = 128;
    int fps = 15;
};
bool PrepareCaptureSize(DeviceInfoRecord* device, CaptureChoice* choice);
void ApplyCaptureSize(int channel, CaptureChoice* choice);
