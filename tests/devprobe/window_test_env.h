#pragma once
// The wizard's window tests: one application on an X screen of the suite's
// own (the drags move the real pointer), a home folder of its own for the
// profile, a device logic whose answers a case scripts and whose calls it
// counts, and small helpers over the live window.

#include <gtest/gtest.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device_logic.h"
#include "devprobedlg.h"
#include "wx_test_app.h"

namespace devprobe_test {

// What the scripted device logic answers, and every call it got, in order.
struct DeviceScript {
    bool bPreviewRunning = false;
    bool bMeteringRunning = false;
    bool bOutputStarted = false;
    bool bCrossbar = false;
    int nCameraCount = 0;
    std::optional<SelectedDevice> camera;
    std::optional<SelectedDevice> microphone;
    std::optional<SelectedDevice> speaker;

    std::vector<std::string> calls;
    // Whether general.ini existed when StopDevices was called.
    std::optional<bool> settingsFileAtStop;

    int Count(const std::string& call) const;
};

class ScriptedDeviceLogic : public CDeviceLogic {
public:
    explicit ScriptedDeviceLogic(std::shared_ptr<DeviceScript> script)
        : m_script(std::move(script)) {}

    void OnInitDialog(devprobedlg&) override { Note("OnInitDialog"); }
    void StopDevices() override;
    bool IsPreviewRunning() const override {
        return Note("IsPreviewRunning"), m_script->bPreviewRunning;
    }
    bool IsMeteringRunning() const override {
        return Note("IsMeteringRunning"), m_script->bMeteringRunning;
    }
    bool IsOutputStarted() const override {
        return Note("IsOutputStarted"), m_script->bOutputStarted;
    }
    bool SelectedCameraHasCrossbar() const override {
        return Note("SelectedCameraHasCrossbar"), m_script->bCrossbar;
    }
    void MovePreview() override { Note("MovePreview"); }
    void StartMetering() override { Note("StartMetering"); }
    void StopMetering() override { Note("StopMetering"); }
    void ToggleMicTest(bool start) override {
        Note(start ? "ToggleMicTest(true)" : "ToggleMicTest(false)");
    }
    void StopTestSound() override { Note("StopTestSound"); }
    void UpdateTestSoundUi() override { Note("UpdateTestSoundUi"); }
    int CameraCount() const override { return Note("CameraCount"), m_script->nCameraCount; }
    std::optional<SelectedDevice> SelectedCamera() const override {
        return Note("SelectedCamera"), m_script->camera;
    }
    std::optional<SelectedDevice> SelectedMicrophone() const override {
        return Note("SelectedMicrophone"), m_script->microphone;
    }
    std::optional<SelectedDevice> SelectedSpeaker() const override {
        return Note("SelectedSpeaker"), m_script->speaker;
    }

private:
    void Note(const char* call) const { m_script->calls.emplace_back(call); }
    std::shared_ptr<DeviceScript> m_script;
};

// A shown wizard over the scripted logic; destroyed with the object.
class Wizard {
public:
    explicit Wizard(std::shared_ptr<DeviceScript> script = std::make_shared<DeviceScript>(),
                    bool show = true);
    ~Wizard();
    devprobedlg* operator->() const { return m_pDialog; }
    devprobedlg* Get() const { return m_pDialog; }
    DeviceScript& Script() const { return *m_script; }

private:
    std::shared_ptr<DeviceScript> m_script;
    devprobedlg* m_pDialog = nullptr;
};

// The profile's general.ini, and its text ("" when missing).
std::string GeneralIniPath();
std::string ReadGeneralIni();
void WriteGeneralIni(const std::string& text);
// Removes the profile's config folder with everything in it.
void RemoveProfileConfig();

using v7test::Click;
// Lets pending events run until `ready` holds, at most `timeoutMs`.
bool WaitUntil(const std::function<bool()>& ready, int timeoutMs = 5000);
// Lets the window be drawn: pending paints and size allocations.
void Settle(wxWindow* window);

// Debug assertions reported since the last call.
std::vector<std::string> TakeAssertions();

// Where screenshots of the suite go (created on first use).
std::string ArtifactPath(const std::string& name);

}  // namespace devprobe_test
