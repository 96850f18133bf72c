#pragma once
// The wizard's window calls everything that touches the devices (sessions,
// device lists, preview, level metering, microphone test, test sound and
// volumes) through this one interface. This base class does nothing and
// reports that nothing runs and nothing was found: the wizard then shows its
// pages without devices and saves the device keys it read unchanged.
//
// Everything here runs on the GUI thread.

#include <optional>
#include <string>

class devprobedlg;
class wxCommandEvent;
class wxTimerEvent;

// One selected device as general.ini keeps it: its name and its id text.
struct SelectedDevice {
    std::string strName;
    std::string strId;
};

class CDeviceLogic {
public:
    virtual ~CDeviceLogic() = default;

    // Start-up, when the dialog is initialised; the settings are loaded and
    // the "Don't show this dialog next time" box is set before this is called.
    virtual void OnInitDialog(devprobedlg& /*dialog*/) {}
    // Before the wizard ends and its settings are saved.
    virtual void StopDevices() {}

    // State the page switch asks about.
    virtual bool IsPreviewRunning() const { return false; }
    virtual bool IsMeteringRunning() const { return false; }
    virtual bool IsOutputStarted() const { return false; }
    // Whether the selected camera has a crossbar (a choice of inputs).
    virtual bool SelectedCameraHasCrossbar() const { return false; }

    // Moves a running preview into the dialog's current preview window.
    virtual void MovePreview() {}
    virtual void StartMetering() {}
    virtual void StopMetering() {}
    // false ends a running microphone test; either way the test display is refreshed.
    virtual void ToggleMicTest(bool /*start*/) {}
    virtual void StopTestSound() {}
    virtual void UpdateTestSoundUi() {}

    // What the save writes: the number of cameras found (VideoDisabled is
    // written only when there is one) and the selected device of each list,
    // none when that list was not read.
    virtual int CameraCount() const { return 0; }
    virtual std::optional<SelectedDevice> SelectedCamera() const { return std::nullopt; }
    virtual std::optional<SelectedDevice> SelectedMicrophone() const { return std::nullopt; }
    virtual std::optional<SelectedDevice> SelectedSpeaker() const { return std::nullopt; }

    // The controls' handlers; the dialog lets each event go on to the
    // toolkit's default processing afterwards.
    virtual void OnVideoDeviceSelected(wxCommandEvent& /*event*/) {}
    virtual void OnSelectInput(wxCommandEvent& /*event*/) {}
    virtual void OnVideoSetting(wxCommandEvent& /*event*/) {}
    virtual void OnEnableVideo(wxCommandEvent& /*event*/) {}
    virtual void OnCaptureDeviceSelected(wxCommandEvent& /*event*/) {}
    virtual void OnTestMicrophone(wxCommandEvent& /*event*/) {}
    virtual void OnCaptureVolume(wxCommandEvent& /*event*/) {}
    virtual void OnAdvancedCapture(wxCommandEvent& /*event*/) {}
    virtual void OnPlaybackDeviceSelected(wxCommandEvent& /*event*/) {}
    virtual void OnPlayTestSound(wxCommandEvent& /*event*/) {}
    virtual void OnPlaybackVolume(wxCommandEvent& /*event*/) {}
    virtual void OnAdvancedPlayback(wxCommandEvent& /*event*/) {}
    // The microphone test's one-shot timer (ID_MIC_TEST_TIMER) ran out.
    virtual void OnMicTestTimeout(wxTimerEvent& /*event*/) {}
};
