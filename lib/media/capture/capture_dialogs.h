#pragma once
// The capture device's own settings in place of its property pages: a
// modeless dialog over the device's V4L2 controls (an integer control is a
// slider, a boolean one a check box, a menu a choice) and an input selector.
// Each is made on the GUI thread, changes the device as the person moves a
// control, and is closed when the capture manager that opened it goes.

#include <memory>
#include <string>

#include "platform/devices/v4l2_device.h"

class wxDialog;
class wxWindow;

namespace v7::media {

class CaptureDialogs {
public:
    CaptureDialogs();
    // Closes the dialogs still open (on the GUI thread).
    ~CaptureDialogs();
    CaptureDialogs(const CaptureDialogs&) = delete;
    CaptureDialogs& operator=(const CaptureDialogs&) = delete;

    // Opens (or brings up again) the controls dialog; false when it could not be made.
    bool ShowControls(std::shared_ptr<v7::platform::IV4l2Device> device,
                      const std::string& deviceName, wxWindow* parent);
    bool ShowInputs(std::shared_ptr<v7::platform::IV4l2Device> device,
                    const std::string& deviceName, wxWindow* parent);
    // The open dialogs, null when closed; for the GUI thread.
    wxDialog* Controls() const;
    wxDialog* Inputs() const;

    // How long a call from another thread waits for the GUI thread.
    static constexpr int kGuiWaitMs = 5000;

private:
    struct Windows;
    std::unique_ptr<Windows> m_windows;
};

// The title of the controls dialog and of the input selector of a device.
std::string ControlsDialogTitle(const std::string& deviceName);
std::string InputsDialogTitle(const std::string& deviceName);

}  // namespace v7::media
